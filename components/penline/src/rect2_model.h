#pragma once
// The box's own values (everything but its frame line), their ranges, the 20 bytes that
// follow the frame's record in the 26-byte box record, and the JSON form of the box.
#include <platform/com/types.h>

#include <array>
#include <optional>
#include <span>

#include "attr_json.h"
#include "line2_model.h"

namespace penline {

struct Rect2Values {
    OLE_COLOR fore_color = 0;
    OLE_COLOR back_color = 0xFFFFFF;  // the window colour, set by the owner at construction
    SHORT fill_pattern = 0;           // 0 solid, 1 gradient, 3 hatch, 5 none
    SHORT pattern_ext = -1;           // gradient kind 0..7 or hatch kind 0..5
    VARIANT_BOOL is_shadow = VARIANT_FALSE;
    OLE_COLOR shadow_color = 0xC0C0C0;
    SHORT shadow_offset_x = 0;
    SHORT shadow_offset_y = 0;

    friend bool operator==(const Rect2Values&, const Rect2Values&) = default;
};

namespace rect2 {

constexpr SHORT kMaxFillPattern = 5;
// The record keeps the fill pattern in 3 bits.
constexpr SHORT kMaxRecordFillPattern = 7;
constexpr SHORT kMaxShadowOffset = 10;
constexpr SHORT kGradientKinds = 8;
constexpr SHORT kHatchKinds = 6;

constexpr bool fill_pattern_in_range(SHORT p)
{
    return p >= 0 && p <= kMaxFillPattern;
}
constexpr bool shadow_offset_in_range(SHORT o)
{
    return o >= -kMaxShadowOffset && o <= kMaxShadowOffset;
}
// The record knows a shadow only as on (VARIANT_TRUE) or off; other values would not survive.
constexpr bool shadow_flag_valid(VARIANT_BOOL b)
{
    return b == VARIANT_TRUE || b == VARIANT_FALSE;
}
constexpr bool record_can_hold(const Rect2Values& v)
{
    return v.fill_pattern >= 0 && v.fill_pattern <= kMaxRecordFillPattern && shadow_flag_valid(v.is_shadow);
}

// The kind stored for a pattern extension under a fill pattern: kept when the pattern has
// kinds and the value (taken unsigned) names one of them, else -1.
SHORT pattern_ext_for(SHORT fill_pattern, SHORT value);
// The kind a getter answers for the stored value (-1 outside the pattern's kinds).
SHORT pattern_ext_answer(SHORT fill_pattern, SHORT stored);

constexpr std::size_t kTailSize = 20;
constexpr std::size_t kRecordSize = line2::kRecordSize + kTailSize;
using Tail = std::array<BYTE, kTailSize>;

Tail to_tail(const Rect2Values& v);
Rect2Values from_tail(std::span<const BYTE, kTailSize> bytes);

// The resolved colours of the JSON form.
struct Rect2Rgb {
    COLORREF fore = 0, back = 0, shadow = 0;
};
// {"backcolor","fillpat","forecolor","frame","is_shadow","patext","shadowcolor","shoff_x","shoff_y"}
Json to_json(const Json& frame, const Rect2Values& v, const Rect2Rgb& rgb);

struct Rect2Json {
    Json frame;
    Rect2Values values;
};
// The box values of a JSON object; nullopt when "frame" is missing or a value does not fit
// the record (the frame's own members are read by the frame).
std::optional<Rect2Json> from_json(const Json& j);

}  // namespace rect2
}  // namespace penline
