#pragma once
// Small drawing helpers of the owner-drawn lists and buttons.
#include <platform/gdi.h>

#include <string_view>

namespace stockpage {

inline void fill_solid(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

inline void frame_black(HDC dc, const RECT& rect)
{
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

inline void draw_line_text(HDC dc, std::u16string_view text, RECT rect, COLORREF color, UINT align)
{
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old_color = SetTextColor(dc, color);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, align | DT_SINGLELINE | DT_VCENTER);
    SetTextColor(dc, old_color);
    SetBkMode(dc, old_mode);
}

inline RECT deflated(RECT r, int dx, int dy)
{
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    return r;
}

}  // namespace stockpage
