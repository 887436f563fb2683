#include "line2_model.h"

namespace penline::line2 {

Record to_record(const Line2Values& v)
{
    const auto word = static_cast<WORD>((static_cast<unsigned>(v.width) << 4) | static_cast<unsigned>(v.style));
    return {static_cast<BYTE>(word & 0xFF),
            static_cast<BYTE>(word >> 8),
            static_cast<BYTE>(v.color & 0xFF),
            static_cast<BYTE>((v.color >> 8) & 0xFF),
            static_cast<BYTE>((v.color >> 16) & 0xFF),
            static_cast<BYTE>((v.color >> 24) & 0xFF)};
}

Line2Values from_record(std::span<const BYTE, kRecordSize> b)
{
    const unsigned word = b[0] | (static_cast<unsigned>(b[1]) << 8);
    Line2Values v;
    v.style = static_cast<SHORT>(word & 0x0F);
    v.width = static_cast<SHORT>((word >> 4) & 0x3F);
    v.color = static_cast<OLE_COLOR>(b[2]) | (static_cast<OLE_COLOR>(b[3]) << 8) |
              (static_cast<OLE_COLOR>(b[4]) << 16) | (static_cast<OLE_COLOR>(b[5]) << 24);
    return v;
}

Json to_json(const Line2Values& v, COLORREF rgb)
{
    Json j = Json::object();
    j["style"] = v.style;
    j["width"] = v.width;
    j["color"] = color_to_json(rgb);
    return j;
}

std::optional<Line2Values> from_json(const Json& j)
{
    const auto style = json_int(j, "style");
    const auto width = json_int(j, "width");
    if (!style || *style < 0 || *style > kMaxRecordStyle) return std::nullopt;
    if (!width || *width < 0 || *width > kMaxWidth) return std::nullopt;
    Line2Values v;
    v.style = static_cast<SHORT>(*style);
    v.width = static_cast<SHORT>(*width);
    v.color = json_member_color(j, "color", 0);
    return v;
}

}  // namespace penline::line2
