#include "line1_model.h"

namespace penline::line1 {

namespace {

void put_u32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}
DWORD get_u32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

SHORT solid_code_for_width(SHORT width)
{
    if (width <= 1) return 0;
    if (width <= 3) return 1;
    if (width <= 6) return 2;
    if (width <= 10) return 3;
    if (width <= 14) return 4;
    return 0;
}

SHORT code_from_pair(SHORT style, SHORT width)
{
    switch (style) {
    case pen_style::Solid:
        return solid_code_for_width(width);
    case pen_style::Dash:
        return 6;
    case pen_style::Dot:
        return 5;
    case pen_style::DashDot:
        return 7;
    case pen_style::DashDotDot:
        return 8;
    case pen_style::Null:
        return 9;
    default:
        return 0;
    }
}

PenPair pair_from_code(SHORT code)
{
    switch (code) {
    case 1:
        return {pen_style::Solid, 2};
    case 2:
        return {pen_style::Solid, 4};
    case 3:
        return {pen_style::Solid, 8};
    case 4:
        return {pen_style::Solid, 12};
    case 5:
        return {pen_style::Dot, 0};
    case 6:
        return {pen_style::Dash, 0};
    case 7:
        return {pen_style::DashDot, 0};
    case 8:
        return {pen_style::DashDotDot, 0};
    case 9:
        return {pen_style::Null, 0};
    default:
        return {pen_style::Solid, 1};
    }
}

LineRecord to_record(const LineValues& v)
{
    LineRecord r{};
    r[0] = static_cast<BYTE>(static_cast<USHORT>(v.style) & 0xFF);
    r[1] = static_cast<BYTE>(static_cast<USHORT>(v.style) >> 8);
    put_u32(&r[2], v.color);
    return r;
}

LineValues from_record(std::span<const BYTE, kLineRecordSize> b)
{
    LineValues v;
    v.style = static_cast<SHORT>(b[0] | (b[1] << 8));
    v.color = get_u32(&b[2]);
    return v;
}

RectRecord to_record(const RectValues& v)
{
    RectRecord r{};
    r[0] = static_cast<BYTE>(static_cast<USHORT>(v.style) & 0xFF);
    r[1] = static_cast<BYTE>(static_cast<USHORT>(v.style) >> 8);
    put_u32(&r[2], v.fill_color);
    put_u32(&r[6], v.frame_color);
    put_u32(&r[10], static_cast<DWORD>(v.hatch));
    return r;
}

RectValues from_record(std::span<const BYTE, kRectRecordSize> b)
{
    RectValues v;
    v.style = static_cast<SHORT>(b[0] | (b[1] << 8));
    v.fill_color = get_u32(&b[2]);
    v.frame_color = get_u32(&b[6]);
    v.hatch = static_cast<LONG>(get_u32(&b[10]));
    return v;
}

Json to_json(const LineValues& v, COLORREF rgb)
{
    Json j = Json::object();
    j["id"] = v.style;
    j["color"] = color_to_json(rgb);
    return j;
}

std::optional<LineValues> from_json(const Json& j)
{
    LineValues v;
    const auto id = json_int(j, "id");
    if (id && (*id < INT16_MIN || *id > INT16_MAX)) return std::nullopt;
    v.style = id ? static_cast<SHORT>(*id) : SHORT(0);
    v.color = json_member_color(j, "color", 0);
    return v;
}

}  // namespace penline::line1
