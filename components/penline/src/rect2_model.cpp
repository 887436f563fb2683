#include "rect2_model.h"

namespace penline::rect2 {

namespace {

void put_u16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
}
void rect_put_u32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}
unsigned get_u16(const BYTE* p)
{
    return p[0] | (static_cast<unsigned>(p[1]) << 8);
}
DWORD rect_get_u32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

std::optional<SHORT> json_short(const Json& j, const char* key, SHORT fallback, bool& ok)
{
    const auto v = json_int(j, key);
    if (!v) return fallback;
    if (*v < INT16_MIN || *v > INT16_MAX) {
        ok = false;
        return std::nullopt;
    }
    return static_cast<SHORT>(*v);
}

}  // namespace

SHORT pattern_ext_for(SHORT fill_pattern, SHORT value)
{
    const auto u = static_cast<USHORT>(value);
    if (fill_pattern == 1) return u < kGradientKinds ? value : SHORT(-1);
    if (fill_pattern == 3) return u < kHatchKinds ? value : SHORT(-1);
    return -1;
}

SHORT pattern_ext_answer(SHORT fill_pattern, SHORT stored)
{
    if (fill_pattern == 1) return stored >= 0 && stored < kGradientKinds ? stored : SHORT(-1);
    if (fill_pattern == 3) return stored >= 0 && stored < kHatchKinds ? stored : SHORT(-1);
    return -1;
}

Tail to_tail(const Rect2Values& v)
{
    Tail t{};
    rect_put_u32(&t[0], v.fore_color);
    rect_put_u32(&t[4], v.back_color);
    put_u16(&t[8], static_cast<USHORT>(v.fill_pattern) + (v.is_shadow == VARIANT_TRUE ? 0x0100u : 0u));
    put_u16(&t[10], static_cast<USHORT>(v.pattern_ext));
    rect_put_u32(&t[12], v.shadow_color);
    put_u16(&t[16], static_cast<USHORT>(v.shadow_offset_x));
    put_u16(&t[18], static_cast<USHORT>(v.shadow_offset_y));
    return t;
}

Rect2Values from_tail(std::span<const BYTE, kTailSize> t)
{
    Rect2Values v;
    v.fore_color = rect_get_u32(&t[0]);
    v.back_color = rect_get_u32(&t[4]);
    const unsigned flags = get_u16(&t[8]);
    v.fill_pattern = static_cast<SHORT>(flags & 0x07);
    v.is_shadow = (flags & 0x0100) ? VARIANT_TRUE : VARIANT_FALSE;
    v.pattern_ext = static_cast<SHORT>(get_u16(&t[10]));
    v.shadow_color = rect_get_u32(&t[12]);
    v.shadow_offset_x = static_cast<SHORT>(get_u16(&t[16]));
    v.shadow_offset_y = static_cast<SHORT>(get_u16(&t[18]));
    return v;
}

Json to_json(const Json& frame, const Rect2Values& v, const Rect2Rgb& rgb)
{
    Json j = Json::object();
    j["frame"] = frame;
    j["forecolor"] = color_to_json(rgb.fore);
    j["backcolor"] = color_to_json(rgb.back);
    j["shadowcolor"] = color_to_json(rgb.shadow);
    j["fillpat"] = v.fill_pattern;
    j["patext"] = v.pattern_ext;
    j["is_shadow"] = v.is_shadow == VARIANT_TRUE;
    j["shoff_x"] = v.shadow_offset_x;
    j["shoff_y"] = v.shadow_offset_y;
    return j;
}

std::optional<Rect2Json> from_json(const Json& j)
{
    if (!j.is_object()) return std::nullopt;
    const auto frame = j.find("frame");
    if (frame == j.end()) return std::nullopt;

    Rect2Json out;
    out.frame = *frame;
    Rect2Values& v = out.values;
    bool ok = true;
    v.fore_color = json_member_color(j, "forecolor", 0);
    v.back_color = json_member_color(j, "backcolor", 0xFFFFFF);
    const auto fill = json_int(j, "fillpat");
    if (fill && (*fill < 0 || *fill > kMaxRecordFillPattern)) return std::nullopt;
    v.fill_pattern = fill ? static_cast<SHORT>(*fill) : SHORT(0);
    v.pattern_ext = json_short(j, "patext", 0, ok).value_or(0);
    const auto shadow = j.find("is_shadow");
    v.is_shadow = (shadow != j.end() && shadow->is_boolean() && shadow->get<bool>()) ? VARIANT_TRUE : VARIANT_FALSE;
    v.shadow_color = json_member_color(j, "shadowcolor", 0x404040);
    v.shadow_offset_x = json_short(j, "shoff_x", 0, ok).value_or(0);
    v.shadow_offset_y = json_short(j, "shoff_y", 0, ok).value_or(0);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace penline::rect2
