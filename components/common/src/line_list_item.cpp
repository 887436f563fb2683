#include <common/line_list_item.h>
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>

namespace common {

namespace {

RECT shrunk(const RECT& r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

COLORREF DrawLineListEntry(const DRAWITEMSTRUCT& dis, std::u16string_view label, const RECT& label_area,
                           const LineListLook& look, COLORREF colour)
{
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const RECT area = shrunk(dis.rcItem, look.inset);
    const COLORREF normal = look.window_colour ? GetSysColor(COLOR_WINDOW) : RGB(255, 255, 255);
    platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : normal));
    FillRect(dis.hDC, &area, brush.get());
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text_rc = label_area;
    const std::u16string text(label);
    DrawTextW(dis.hDC, text.c_str(), -1, &text_rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colour;
}

void DrawLineListSample(HDC dc, const LineSample& sample)
{
    platform::GdiOwner<HPEN> pen(CreatePen(sample.pen_style, sample.width, sample.colour));
    platform::GdiSelection selection(dc, pen.get());
    MoveToEx(dc, sample.from.x, sample.from.y, nullptr);
    LineTo(dc, sample.to.x, sample.to.y);
}

void DrawLineListFocus(const DRAWITEMSTRUCT& dis, const LineListLook& look)
{
    if (!look.focus_rectangle || (dis.itemState & ODS_FOCUS) == 0) return;
    const RECT focus = shrunk(dis.rcItem, look.inset + 1);
    DrawFocusRect(dis.hDC, &focus);
}

}  // namespace common
