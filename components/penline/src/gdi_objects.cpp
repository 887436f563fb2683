#include "gdi_objects.h"

#include <platform/com/color.h>

namespace penline {

namespace {

DWORD pen_line_style(PenLine line)
{
    switch (line) {
    case PenLine::Solid:
        return PS_SOLID;
    case PenLine::Dash:
        return PS_DASH;
    case PenLine::Dot:
        return PS_DOT;
    case PenLine::DashDot:
        return PS_DASHDOT;
    case PenLine::DashDotDot:
        return PS_DASHDOTDOT;
    case PenLine::Null:
        return PS_NULL;
    case PenLine::User:
        return PS_USERSTYLE;
    }
    return PS_SOLID;
}

bool is_stock(HGDIOBJ object)
{
    for (int index : {BLACK_PEN, LTGRAY_BRUSH, NULL_BRUSH})
        if (object == GetStockObject(index)) return true;
    return false;
}

}  // namespace

COLORREF resolve_color(OLE_COLOR color)
{
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &rgb))) return 0;
    return rgb;
}

HPEN make_pen(const PenSpec& spec, COLORREF color)
{
    HPEN pen = nullptr;
    if (spec.indirect) {
        LOGPEN lp{};
        lp.lopnStyle = pen_line_style(spec.line);
        lp.lopnWidth.x = spec.width;
        lp.lopnColor = color;
        pen = CreatePenIndirect(&lp);
    } else {
        LOGBRUSH lb{};
        lb.lbStyle = BS_SOLID;
        lb.lbColor = color;
        const DWORD style = PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_SQUARE | pen_line_style(spec.line);
        const bool user = spec.line == PenLine::User;
        pen = ExtCreatePen(style, static_cast<DWORD>(spec.width), &lb,
                           user ? static_cast<DWORD>(spec.dashes.size()) : 0, user ? spec.dashes.data() : nullptr);
    }
    if (!pen) pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    return pen;
}

HBRUSH make_brush(const BrushSpec& spec, COLORREF color)
{
    LOGBRUSH lb{};
    lb.lbColor = color;
    switch (spec.kind) {
    case BrushKind::None:
        return nullptr;
    case BrushKind::Solid:
        lb.lbStyle = BS_SOLID;
        break;
    case BrushKind::Null:
        lb.lbStyle = BS_NULL;
        break;
    case BrushKind::Hatched:
        lb.lbStyle = BS_HATCHED;
        lb.lbHatch = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(spec.hatch));
        break;
    }
    HBRUSH brush = CreateBrushIndirect(&lb);
    if (!brush) brush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    return brush;
}

void delete_gdi_object(HGDIOBJ object)
{
    if (object && !is_stock(object)) DeleteObject(object);
}

HPEN& PenCache::hide(bool print, int type)
{
    auto& array = hide_[print ? 1 : 0];
    if (!array) array = std::make_unique<std::array<HPEN, 3>>();
    return (*array)[static_cast<std::size_t>(type)];
}

void PenCache::clear()
{
    for (HPEN& pen : normal_) {
        delete_gdi_object(pen);
        pen = nullptr;
    }
    for (auto& array : hide_) {
        if (!array) continue;
        for (HPEN pen : *array)
            delete_gdi_object(pen);
        array.reset();
    }
}

}  // namespace penline
