#pragma once
// The first-generation line and box attributes: a pen code from a fixed list of eleven pens,
// their records (6 and 14 bytes), the line's JSON form and the mapping between pen codes and
// GDI pen terms (a pen style and a width).
#include <platform/com/types.h>

#include <array>
#include <optional>
#include <span>

#include "attr_json.h"

namespace penline {

// GDI pen styles as GetProperty and SetProperty speak them.
namespace pen_style {
constexpr SHORT Solid = 0;
constexpr SHORT Dash = 1;
constexpr SHORT Dot = 2;
constexpr SHORT DashDot = 3;
constexpr SHORT DashDotDot = 4;
constexpr SHORT Null = 5;
}  // namespace pen_style

struct LineValues {
    SHORT style = 0;
    OLE_COLOR color = 0;
    friend bool operator==(const LineValues&, const LineValues&) = default;
};

struct RectValues {
    SHORT style = 0;
    OLE_COLOR frame_color = 0;
    OLE_COLOR fill_color = 0;
    LONG hatch = 1;  // nonzero: filled with the fill colour
    friend bool operator==(const RectValues&, const RectValues&) = default;
};

namespace line1 {

constexpr SHORT kMaxCode = 10;
constexpr bool code_in_range(SHORT c)
{
    return static_cast<USHORT>(c) <= static_cast<USHORT>(kMaxCode);
}

struct PenPair {
    SHORT style;
    SHORT width;
    friend bool operator==(const PenPair&, const PenPair&) = default;
};

// The pen code of a GDI pen style and width (solid pens by width, the others by style).
SHORT code_from_pair(SHORT pen_style, SHORT width);
// The GDI pen style and width of a pen code; (solid, 1) outside 1..9.
PenPair pair_from_code(SHORT code);

// The code of a solid pen by its width: up to 1, 2..3, 4..6, 7..10, 11..14; 15 and more fall
// back to the thinnest.
SHORT solid_code_for_width(SHORT width);

constexpr std::size_t kLineRecordSize = 6;
constexpr std::size_t kRectRecordSize = 14;
using LineRecord = std::array<BYTE, kLineRecordSize>;
using RectRecord = std::array<BYTE, kRectRecordSize>;

LineRecord to_record(const LineValues& v);
LineValues from_record(std::span<const BYTE, kLineRecordSize> b);
// Style, fill colour, frame colour, fill flag: the fill colour comes first.
RectRecord to_record(const RectValues& v);
RectValues from_record(std::span<const BYTE, kRectRecordSize> b);

// {"color": {"b","g","r"}, "id": style}
Json to_json(const LineValues& v, COLORREF rgb);
// "id" (0 when missing or no integer) and "color" (black on any error); nullopt only for an
// "id" that does not fit the 16-bit field.
std::optional<LineValues> from_json(const Json& j);

}  // namespace line1
}  // namespace penline
