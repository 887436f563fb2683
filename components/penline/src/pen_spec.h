#pragma once
// Which pen or brush an attribute asks the drawing layer for. Kept apart from the drawing
// layer so that the style tables can be checked value by value.
#include <platform/com/types.h>

#include <optional>
#include <vector>

namespace penline {

enum class PenLine { Solid, Dash, Dot, DashDot, DashDotDot, Null, User };

// The two style tables a line follows: the plain one (style 3 double and 4 wavy are drawn by
// the caller with a solid pen, 5 is a thick solid line) and the extended one (5 is no line).
enum class PenFamily { Plain, Ex };

struct PenSpec {
    bool indirect = false;  // a simple pen for metafiles instead of a geometric one
    PenLine line = PenLine::Solid;
    int width = 1;
    std::vector<DWORD> dashes;  // only for PenLine::User

    friend bool operator==(const PenSpec&, const PenSpec&) = default;
};

// The base width of a pen: the width itself for a printer, a third of it (at least 1) for the
// screen.
int pen_base_width(SHORT width, bool is_print);

// The pen of a style code. `width` is the attribute's width; hide pens of a thick (style 5)
// line are made twice as wide, which the caller asks for with `double_width`.
PenSpec pen_spec(SHORT style, SHORT width, bool is_print, bool is_meta, PenFamily family, bool double_width = false);

// The style that a hide type selects; nullopt for hide type 3 (no hide pen) and for unknown
// types, which the caller tells apart.
std::optional<SHORT> hide_style(SHORT hide_type, PenFamily family);

// The normal pen of a line and a hide pen of a line, everything applied.
PenSpec line_pen(SHORT style, SHORT width, bool is_print, bool is_meta, PenFamily family);
std::optional<PenSpec> hide_pen(SHORT hide_type, SHORT style, SHORT width, bool is_print, bool is_meta,
                                PenFamily family);

enum class BrushKind { Solid, Hatched, Null, None };
struct BrushSpec {
    BrushKind kind = BrushKind::Solid;
    LONG hatch = 0;  // hatch index for BrushKind::Hatched (not checked here)

    friend bool operator==(const BrushSpec&, const BrushSpec&) = default;
};

// The fill brush of a box by its fill pattern (0..2 solid, 3..4 hatched, 5 null, above none).
BrushSpec fill_brush(SHORT fill_pattern, SHORT pattern_ext);

}  // namespace penline
