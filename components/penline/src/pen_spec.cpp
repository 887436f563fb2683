#include "pen_spec.h"

namespace penline {

namespace {

// a * 1 / 3 rounded half away from zero, as the system's MulDiv rounds.
int third_rounded(int a)
{
    return a >= 0 ? (a + 1) / 3 : -((-a + 1) / 3);
}

PenSpec user(int w, std::initializer_list<int> factors)
{
    PenSpec p;
    p.line = PenLine::User;
    p.width = w;
    for (int f : factors)
        p.dashes.push_back(static_cast<DWORD>(f * w));
    return p;
}

PenSpec simple(PenLine line, int w)
{
    PenSpec p;
    p.indirect = true;
    p.line = line;
    p.width = w;
    return p;
}

PenSpec solid(int w)
{
    PenSpec p;
    p.width = w;
    return p;
}

PenSpec null_pen(bool indirect, int w)
{
    PenSpec p;
    p.indirect = indirect;
    p.line = PenLine::Null;
    p.width = w;
    return p;
}

PenSpec plain_pen(SHORT style, int w, bool meta)
{
    if (meta) {
        switch (style) {
        case 1:
            return simple(PenLine::Dot, w);
        case 2:
            return simple(PenLine::DashDot, w);
        case 5:
            return simple(PenLine::Solid, 2 * w);
        case -1:
            return null_pen(true, w);
        case -2:
            return simple(PenLine::Dash, w);
        default:
            return simple(PenLine::Solid, w);
        }
    }
    switch (style) {
    case 0:
    case 3:
    case 4:
        return solid(w);
    case 1:
        return user(w, {3, 3});
    case 2:
        return user(w, {9, 3, 3, 3});
    case 5:
        return solid(2 * w);
    case -1:
        return null_pen(false, w);
    default:
        return user(w, {6, 3});
    }
}

PenSpec ex_pen(SHORT style, int w, bool meta)
{
    if (meta) {
        switch (style) {
        case 0:
            return simple(PenLine::Solid, w);
        case 1:
            return simple(PenLine::Dash, w);
        case 2:
            return simple(PenLine::Dot, w);
        case 3:
            return simple(PenLine::DashDot, w);
        case 4:
            return simple(PenLine::DashDotDot, w);
        case 5:
            return null_pen(true, w);
        default:
            return simple(PenLine::Solid, w);
        }
    }
    switch (style) {
    case 0:
        return solid(w);
    case 1:
        return user(w, {6, 3});
    case 2:
        return user(w, {3, 3});
    case 3:
        return user(w, {9, 3, 3, 3});
    case 4:
        return user(w, {8, 2, 2, 2, 2, 2});
    case 5:
        return null_pen(false, w);
    default:
        return user(w, {6, 3});
    }
}

}  // namespace

int pen_base_width(SHORT width, bool is_print)
{
    if (is_print) return width;
    const int w = third_rounded(width);
    return w < 1 ? 1 : w;
}

PenSpec pen_spec(SHORT style, SHORT width, bool is_print, bool is_meta, PenFamily family, bool double_width)
{
    int w = pen_base_width(width, is_print);
    if (double_width) w *= 2;
    return family == PenFamily::Plain ? plain_pen(style, w, is_meta) : ex_pen(style, w, is_meta);
}

std::optional<SHORT> hide_style(SHORT hide_type, PenFamily family)
{
    static constexpr SHORT plain[3] = {-1, 1, -2};
    static constexpr SHORT ex[3] = {5, 1, 2};
    if (hide_type < 0 || hide_type > 2) return std::nullopt;
    return family == PenFamily::Plain ? plain[hide_type] : ex[hide_type];
}

PenSpec line_pen(SHORT style, SHORT width, bool is_print, bool is_meta, PenFamily family)
{
    return pen_spec(style, width, is_print, is_meta, family);
}

std::optional<PenSpec> hide_pen(SHORT hide_type, SHORT style, SHORT width, bool is_print, bool is_meta,
                                PenFamily family)
{
    const auto hs = hide_style(hide_type, family);
    if (!hs) return std::nullopt;
    // Hidden forms of a thick line stay as wide as the line itself.
    const bool twice = family == PenFamily::Plain && style == 5;
    return pen_spec(*hs, width, is_print, is_meta, family, twice);
}

BrushSpec fill_brush(SHORT fill_pattern, SHORT pattern_ext)
{
    switch (fill_pattern) {
    case 0:
    case 1:
    case 2:
        return {BrushKind::Solid, 0};
    case 3:
    case 4:
        return {BrushKind::Hatched, pattern_ext};
    case 5:
        return {BrushKind::Null, 0};
    default:
        return {BrushKind::None, 0};
    }
}

}  // namespace penline
