#pragma once
// The values of a current-generation line attribute, their ranges, their 6-byte stream record
// and their JSON form. Everything here is plain data; the COM object wraps it.
#include <platform/com/types.h>

#include <array>
#include <optional>
#include <span>

#include "attr_json.h"

namespace penline {

struct Line2Values {
    SHORT style = 0;  // line style code
    SHORT width = 1;  // width in 0.1 mm
    OLE_COLOR color = 0;

    friend bool operator==(const Line2Values&, const Line2Values&) = default;
};

namespace line2 {

// The style codes the setter offers (solid, dotted, dash-dot, double, wavy, thick).
constexpr SHORT kMaxStyle = 5;
// The record keeps the style in 4 bits and the width in 6; wider lines would come back wrong
// from a saved file, so the setters refuse them instead of losing them on save.
constexpr SHORT kMaxRecordStyle = 15;
constexpr SHORT kMaxWidth = 63;

constexpr bool style_in_range(SHORT s)
{
    return s >= 0 && s <= kMaxStyle;
}
constexpr bool width_in_range(SHORT w)
{
    return w >= 0 && w <= kMaxWidth;
}
// What the stream record can hold (style codes beyond the setter's range come from files).
constexpr bool record_can_hold(const Line2Values& v)
{
    return v.style >= 0 && v.style <= kMaxRecordStyle && width_in_range(v.width);
}

constexpr std::size_t kRecordSize = 6;
using Record = std::array<BYTE, kRecordSize>;

// Word 0: width << 4 | style; then the colour as stored. Callers check record_can_hold first.
Record to_record(const Line2Values& v);
Line2Values from_record(std::span<const BYTE, kRecordSize> bytes);

// {"color": {"b","g","r"}, "style", "width"}; `rgb` is the colour already resolved.
Json to_json(const Line2Values& v, COLORREF rgb);
// The values of a JSON object, or nullopt when the read fails: "style" and "width" must be
// integers the record can hold; a missing or malformed "color" reads as black.
std::optional<Line2Values> from_json(const Json& j);

}  // namespace line2
}  // namespace penline
