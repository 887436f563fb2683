// The outline view's layout, painting and scrolling.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>
#include <platform/ui/controls.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <penline/iqline2.h>
#include <presetta/irostelfield.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojnode.h>

#include "outline_view.h"
#include "shared_gdi.h"
#include "treepane_strings.h"

namespace treepane {

using platform::ComPtr;

// ---- the shared GDI objects ----

namespace {

// Works out where the outlines lie, paints them and scrolls them. Layout reads the sheet's
// measures into layout_, and CellOf, the paint steps and the mouse handlers calculate from those
// numbers, so they are right only after a Layout call. OnDraw passes to Draw, which chooses
// between the back buffer and the target and runs paint_steps; that lays out afresh and paints
// from the background up to the bars. The scroll handlers change top_row_ or the sheet's left
// column, lay out again and invalidate. The pens and brushes in g_shared serve all views, and
// g_shared_users counts who holds them.
int g_shared_users = 0;
SharedGdi g_shared;

// Scales an 8-bit channel to 16 bits, about 1.12 times brighter than the plain factor 256: 192
// gives 54912 instead of 49152. The cap above 228 keeps the product within 16 bits, since 230 *
// 286 is 65780 and would wrap round to nearly black.
COLOR16 light_shade(BYTE c)
{
    return c > 228 ? COLOR16{0xFF00} : static_cast<COLOR16>(c * 286);
}

// The factor 228 in place of 256 darkens to about 89 percent: 192 gives 43776. Even 255 gives
// 58140, so no cap is needed.
COLOR16 dark_shade(BYTE c)
{
    return static_cast<COLOR16>(c * 228);
}

// Shades r from one end (`light_first`: light) to the other, across (horizontal) or down.
void shade(HDC dc, RECT r, COLORREF colour, bool horizontal, bool light_first)
{
    // Insetting a strip by one pixel leaves nothing when it is two pixels wide or less; such
    // rectangles are skipped.
    if (r.right <= r.left || r.bottom <= r.top) return;
    auto vertex = [&](LONG x, LONG y, bool light) {
        auto f = light ? light_shade : dark_shade;
        return TRIVERTEX{x, y, f(GetRValue(colour)), f(GetGValue(colour)), f(GetBValue(colour)), 0};
    };
    // Two opposite corners are enough for GradientFill. The mode decides whether the colour runs
    // along x or along y between them.
    TRIVERTEX v[2] = {vertex(r.left, r.top, light_first), vertex(r.right, r.bottom, !light_first)};
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

RECT inset(RECT r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Resolves system colour indexes as well as plain RGB values. If the translation fails, the result
// stays 0, which is black.
COLORREF rgb_of(OLE_COLOR colour)
{
    COLORREF rgb = 0;
    OleTranslateColor(colour, nullptr, &rgb);
    return rgb;
}

// LineTo leaves out the end point itself. The former pen is put back so that a shared pen is not
// left selected in the context.
void line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// The handle stays the property of the font object and must not be deleted by the caller. Null
// comes back for a missing object or one without IFont.
HFONT font_handle(IUnknown* font_object)
{
    ComPtr<IFont> font;
    if (!font_object || FAILED(font_object->QueryInterface(IID_IFont, font.put_void())) || !font) return nullptr;
    HFONT handle = nullptr;
    font->get_hFont(&handle);
    return handle;
}

// Keeps the DC's state for one clipped drawing step.
class ClipStep {
public:
    // SaveDC runs in the initialiser list, before the body narrows the clip, so the saved state
    // still has the old region. Clipping can only shrink within one state, so the destructor's
    // restore is what widens it again for the next step.
    ClipStep(HDC dc, const RECT& clip) : dc_(dc), saved_(SaveDC(dc))
    {
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    }
    ~ClipStep() { RestoreDC(dc_, saved_); }
    ClipStep(const ClipStep&) = delete;
    ClipStep& operator=(const ClipStep&) = delete;

private:
    HDC dc_;
    int saved_;
};

}  // namespace

// The first user creates the objects and later ones just raise the count. The system colours are
// read at that moment and stay until the last user has gone and a new one arrives.
void SharedGdi::acquire()
{
    if (g_shared_users++ > 0) return;
    g_shared.highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    g_shared.shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    g_shared.workspace = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
    g_shared.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

void SharedGdi::release()
{
    // A release without a matching acquire is ignored, so the count cannot go below zero.
    if (g_shared_users <= 0 || --g_shared_users > 0) return;
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(g_shared.highlight), static_cast<HGDIOBJ>(g_shared.shadow),
                           static_cast<HGDIOBJ>(g_shared.workspace), static_cast<HGDIOBJ>(g_shared.face)})
        if (object) DeleteObject(object);
    // Blanking the handles keeps get() from handing out deleted objects.
    g_shared = SharedGdi{};
}

const SharedGdi& SharedGdi::get()
{
    return g_shared;
}

// ---- fonts ----

LOGFONTW OutlineDrawingFont(LOGFONTW lf, bool display, int dpi, SHORT screen_font_size)
{
    // Brings a display font back to 96 dots per inch: a height of -20 at 120 dpi becomes -16.
    if (display && dpi > 0 && dpi != 96) lf.lfHeight = MulDiv(lf.lfHeight, 96, dpi);
    // Zero or more is taken as the height itself, while a negative size divides the font's own
    // height: -16 with a size of -2 gives -8. As zero goes to the first branch, the division never
    // meets it.
    if (screen_font_size >= 0)
        lf.lfHeight = screen_font_size;
    else
        lf.lfHeight = -(lf.lfHeight / screen_font_size);
    // GDI reads a positive height as the cell height and a negative one as the character height.
    // Forcing the sign makes both branches mean the character height.
    if (lf.lfHeight > 0) lf.lfHeight = -lf.lfHeight;
    // Width 0 lets the font mapper choose the width that suits the new height, instead of keeping
    // one that belonged to the old height.
    lf.lfWidth = 0;
    return lf;
}

// Makes a new font from the object's LOGFONT, scaled for this context. The caller owns the handle
// and must cope with null, which comes back when there is no usable font object. The dpi
// correction applies to raster displays, not to printers.
HFONT COutlineView::make_font(HDC dc, IUnknown* font_object) const
{
    HFONT handle = font_handle(font_object);
    LOGFONTW lf{};
    if (!handle || !GetObjectW(handle, sizeof lf, &lf)) return nullptr;
    const bool display = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
    const LOGFONTW made = OutlineDrawingFont(lf, display, GetDeviceCaps(dc, LOGPIXELSY), screen_font_size_);
    return CreateFontIndirectW(&made);
}

// The first item column; the column set lends it without a reference.
ComPtr<IRostelField> COutlineView::first_column() const
{
    // A plain pointer, because a ComPtr would release a reference that the set never gave.
    // QueryInterface then takes a reference of its own for the caller.
    IUnknown* lent = nullptr;
    if (!fields_ || FAILED(fields_->get_Item(0, &lent)) || !lent) return {};
    ComPtr<IRostelField> column;
    lent->QueryInterface(IID_IRostelField, column.put_void());
    return column;
}

// ---- layout ----

SHORT COutlineView::outline_count() const
{
    SHORT count = 0;
    if (auto list = outlines()) list->get_Count(&count);
    // No list and a negative count both end as 0, so loops over the rows need no check of their
    // own.
    return std::max<SHORT>(count, 0);
}

// A rectangle that was set explicitly wins over the client area. With neither, the result is
// empty, and paint_steps then falls back on the drawing bounds.
RECT COutlineView::visible_rect() const
{
    if (has_visible_) return visible_;
    RECT r{0, 0, 0, 0};
    if (HWND window = control_window()) GetClientRect(window, &r);
    return r;
}

void COutlineView::relayout()
{
    Layout(visible_rect());
}

// The order matters: the row count bounds top_row_, and both the scroll bars and the lower extent
// need the bounded value. Without a sheet, fixed measures stand in.
void COutlineView::Layout(const RECT& visible)
{
    OutlineLayout& l = layout_;
    if (sheet_) {
        sheet_->get_Columns(0, &l.columns);
        sheet_->get_RowHeaderWidth(0, &l.W);
        sheet_->get_ColumnHeaderHeight(0, &l.H);
        sheet_->get_ColumnUnitWidth(0, &l.cu);
        sheet_->get_RowUnitHeight(0, &l.r);
        sheet_->get_UnitPerPage(&l.unit_per_page);
        sheet_->get_LeftColumn(0, &l.left_column);
        sheet_->get_RightColumn(0, &l.right_column);
        sheet_->get_ItemFieldWidth(0, &l.item_field_width);
        l.title_len = 30;
        if (fields_) fields_->get_TitleLen(&l.title_len);
    } else {
        l.columns = 100;
        l.cu = 20;
        l.r = 20;
        l.W = 200;
        l.H = 2 * GetSystemMetrics(SM_CYHSCROLL);
        l.unit_per_page = 100;
        l.left_column = 0;
        l.right_column = 99;
        l.title_len = 30;
    }
    // Guards the division that follows. With W at 200 and 30 characters, char_width is 6.
    if (l.title_len <= 0) l.title_len = 30;
    l.char_width = l.W / l.title_len;
    // Each outline takes two row units, so three outlines make 6 rows. The top row may go as far
    // as the row count, which scrolls the last outline out of view.
    l.rows = 2 * outline_count();
    l.max_top_row = l.rows;
    top_row_ = std::clamp<LONG>(top_row_, 0, l.max_top_row);
    // With a row unit of 20 the radius is 5 and the arrow 15 long; very small units still get a
    // radius of 1.
    l.node_radius = std::max<LONG>(l.r / 4, 1);
    l.arrow_length = 3 * l.node_radius;
    // A page covers about 210 pixels of columns: a unit width of 20 gives 11, as MulDiv rounds
    // 10.5 up.
    l.h_page = l.cu > 0 ? MulDiv(30, 7, l.cu) : 1;
    l.h_line = 4;
    l.v_line = 1;
    l.v_page = 5;
    update_scroll_bars();
    l.right_extent = visible.right;
    // The chart ends where its columns run out, if that comes before the visible edge. With W 200,
    // unit 20, 100 columns and left column 90, ten columns remain; in a view 500 wide the extent
    // is 400.
    if (l.cu > 0 && (visible.right - l.W) / l.cu >= l.columns - l.left_column)
        l.right_extent = l.W + l.cu * (l.columns - l.left_column);
    l.bottom_extent = visible.bottom;
    // The same rule for rows: with H 40, unit 20, 6 rows and top row 4, two rows remain and the
    // extent ends at 80.
    if (l.r > 0 && (visible.bottom - l.H) / l.r >= l.rows - top_row_) l.bottom_extent = l.H + l.r * (l.rows - top_row_);
}

void COutlineView::update_scroll_bars()
{
    HWND window = control_window();
    // Without a window there are no bars to set, but the layout itself stays usable.
    if (!window) return;
    const OutlineLayout& l = layout_;
    SCROLLINFO h{};
    h.cbSize = sizeof h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    h.nMax = l.columns;
    h.nPage = static_cast<UINT>(l.columns >= l.h_page ? l.h_page : 1);
    h.nPos = l.left_column;
    SetScrollInfo(window, SB_HORZ, &h, TRUE);
    SCROLLINFO v{};
    v.cbSize = sizeof v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.nMin = 0;
    v.nMax = l.rows - 1;
    v.nPage = l.rows > 5 ? 5 : 1;
    v.nPos = top_row_;
    vertical_bar_ = v;
    SetScrollInfo(window, SB_VERT, &v, TRUE);
}

// Gives the name cell in view coordinates, without clipping it to the header. With H 40, unit 20
// and top row 3, outline 2 spans 60 to 100, while outline 0 starts at -20.
RECT COutlineView::CellOf(int index) const
{
    const OutlineLayout& l = layout_;
    const LONG top = l.H - l.r * top_row_ + 2 * l.r * index;
    return RECT{0, top, l.W, top + 2 * l.r};
}

// Right and bottom edges are excluded, so a point on a shared edge belongs to one outline.
// Scrolled cells reach up behind the header, so the caller must rule out points above H first, as
// on_double_click does.
int COutlineView::OutlineAt(POINT pt) const
{
    const int count = outline_count();
    for (int i = 0; i < count; ++i) {
        const RECT cell = CellOf(i);
        if (pt.x >= cell.left && pt.x < cell.right && pt.y >= cell.top && pt.y < cell.bottom) return i;
    }
    return -1;
}

// ---- painting ----

HRESULT COutlineView::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    if (!di.prcBounds || !di.hdcDraw) return S_OK;
    const RECT R{static_cast<LONG>(di.prcBounds->left), static_cast<LONG>(di.prcBounds->top),
                 static_cast<LONG>(di.prcBounds->right), static_cast<LONG>(di.prcBounds->bottom)};
    // Windowless with no rectangle set, the view remembers the bounds it is drawn in. has_visible_
    // stays unset, so the next drawing replaces them.
    if (!has_visible_ && !control_window()) visible_ = R;
    Draw(di.hdcDraw, R);
    return S_OK;
}

void COutlineView::Draw(HDC target, const RECT& R)
{
    // With no project or sheet attached there is nothing to lay out, and the area is filled grey.
    if (!document_ || !sheet_) {
        FillRect(target, &R, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        return;
    }
    HDC dc = target;
    if (back_buffer_on_) {
        // The buffer has the virtual screen's size, or the drawing's when that is larger (a
        // window may reach past a small screen).
        const LONG need_w = R.right - R.left, need_h = R.bottom - R.top;
        if (buffer_dc_ && (need_w > buffer_size_.cx || need_h > buffer_size_.cy)) {
            // A bitmap cannot be deleted while it is selected in a context, so the original one
            // goes back in before both are dropped.
            SelectObject(buffer_dc_.get(), buffer_old_);
            buffer_dc_.reset();
            buffer_bitmap_.reset();
        }
        if (!buffer_dc_) {
            // The minimum of 1 avoids a zero size, for which GDI would hand out a one-pixel
            // monochrome bitmap.
            const int w = std::max<int>({GetSystemMetrics(SM_CXVIRTUALSCREEN), static_cast<int>(need_w), 1});
            const int h = std::max<int>({GetSystemMetrics(SM_CYVIRTUALSCREEN), static_cast<int>(need_h), 1});
            buffer_dc_.reset(CreateCompatibleDC(target));
            // Made from the target, not from the new memory context, whose initial bitmap is
            // monochrome and would yield a buffer without colours.
            if (buffer_dc_) buffer_bitmap_.reset(CreateCompatibleBitmap(target, w, h));
            if (buffer_dc_ && buffer_bitmap_) {
                buffer_old_ = SelectObject(buffer_dc_.get(), buffer_bitmap_.get());
                buffer_size_ = SIZE{w, h};
            } else {
                // Half a buffer is of no use: both parts are dropped and this drawing goes
                // straight to the target.
                buffer_dc_.reset();
                buffer_bitmap_.reset();
            }
        }
        if (buffer_dc_) dc = buffer_dc_.get();
    }
    const int saved = dc != target ? SaveDC(dc) : 0;
    if (dc != target) {
        // Moves the origin so that the painting code can use view coordinates unchanged: with
        // R.left at 30, x 30 lands in column 0 of the buffer.
        SetViewportOrgEx(dc, -R.left, -R.top, nullptr);
        SetBrushOrgEx(dc, R.left % 8, R.top % 8, nullptr);
        RECT clip{};
        if (GetClipBox(target, &clip) != NULLREGION && GetClipBox(target, &clip) != ERROR)
            IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    }
    paint_steps(dc, R);
    if (dc != target) {
        // Restoring first removes the moved origin and the clip, so that the copy reads the buffer
        // from 0, 0.
        RestoreDC(dc, saved);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        BitBlt(target, R.left, R.top, R.right - R.left, R.bottom - R.top, dc, 0, 0, SRCCOPY);
    }
}

void COutlineView::paint_steps(HDC dc, const RECT& R)
{
    // Laying out on each paint picks up sheet values changed since the last one. An empty visible
    // rectangle is replaced by the drawing bounds.
    Layout(visible_rect().right > visible_rect().left ? visible_rect() : R);
    const OutlineLayout& l = layout_;
    const SharedGdi& gdi = SharedGdi::get();

    // The network area, white.
    const RECT network{l.W, l.H, l.right_extent, l.bottom_extent};
    FillRect(dc, &network, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    // The item strip and the header strip.
    const RECT strip{R.left, R.top, R.left + l.W, l.bottom_extent};
    const RECT header{l.W, R.top, l.right_extent, l.H};
    // These values hold when there is no attribute object.
    SHORT bar1 = 50, bar2 = 50, bar_left = 0, bar_right = 0;
    if (attr_) {
        OLE_COLOR item_area = 0, calendar_area = 0;
        attr_->get_ItemArea(&item_area);
        attr_->get_CalendarArea(&calendar_area);
        HBRUSH fill = CreateSolidBrush(rgb_of(item_area));
        // The gradient that follows is inset by one pixel, so this solid fill supplies the border
        // around it.
        FillRect(dc, &strip, fill);
        DeleteObject(fill);
        shade(dc, inset(strip, 1), rgb_of(item_area), true, false);
        shade(dc, inset(header, 1), rgb_of(calendar_area), false, true);
        attr_->get_BarHeight1(&bar1);
        attr_->get_BarHeight2(&bar2);
        attr_->get_BarLeft(&bar_left);
        attr_->get_BarRight(&bar_right);
    } else {
        shade(dc, inset(strip, 1), GetSysColor(COLOR_BTNFACE), true, false);
        shade(dc, inset(header, 1), GetSysColor(COLOR_BTNFACE), false, true);
    }
    if (helper_) {
        // The helper gets the general bar settings here; paint_bars later replaces the first
        // height and both limits with the outline list's own.
        helper_->put_BarHeight1(bar1);
        helper_->put_BarHeight2(bar2);
        helper_->put_LeftLim(bar_left);
        helper_->put_RightLim(bar_right);
    }

    // Beyond the extents.
    if (l.right_extent < R.right) {
        const RECT right{l.right_extent, R.top, R.right, R.bottom};
        FillRect(dc, &right, gdi.workspace);
    }
    if (l.bottom_extent < R.bottom) {
        // Ends at the right extent because the rectangle beyond it has already been filled down to
        // the bottom.
        const RECT below{R.left, l.bottom_extent, std::min(l.right_extent, R.right), R.bottom};
        FillRect(dc, &below, gdi.workspace);
    }

    // Raised edges.
    line(dc, gdi.highlight, R.left, R.top, l.right_extent, R.top);
    line(dc, gdi.highlight, R.left, R.top, R.left, l.bottom_extent);
    line(dc, gdi.shadow, R.left, R.top + l.H - 1, l.right_extent, R.top + l.H - 1);
    line(dc, gdi.shadow, R.left + l.W - 1, R.top, R.left + l.W - 1, l.bottom_extent);
    SetBkMode(dc, TRANSPARENT);

    // The title cell.
    if (fields_ && sheet_) {
        const RECT title{0, 0, l.W, l.H};
        shade(dc, inset(title, 1), GetSysColor(COLOR_BTNFACE), false, true);
        ComPtr<IUnknown> root;
        if (auto items = document_.query<IRostelDocument>()) items->get_Root(root.put());
        // The title is written only when the project has a root item, in the font and colour of
        // the first column; otherwise the cell keeps just its shading.
        if (auto column = root ? first_column() : ComPtr<IRostelField>()) {
            ComPtr<IUnknown> font;
            column->get_Font(font.put());
            OLE_COLOR colour = 0;
            column->get_TextColor(&colour);
            HFONT made = make_font(dc, font.get());
            HGDIOBJ old = made ? SelectObject(dc, made) : nullptr;
            SetTextColor(dc, rgb_of(colour));
            RECT text = title;
            DrawTextW(dc, strings::kOutlineTitle, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (old) SelectObject(dc, old);
            if (made) DeleteObject(made);
        }
    }

    // Captions come first, then the holidays, and the bars last, so that the holiday drawing does
    // not cover them.
    paint_calendar(dc, false);
    if (sheet_ && scale_ && l.W < l.right_extent) paint_calendar(dc, true);
    if (sheet_ && fields_) paint_names(dc, R);
    paint_bars(dc);
}

// Uses the sheet as a cursor: CalInit sets the start column and area, each draw call advances
// until one returns something other than S_OK, and CalRelease ends the run. The same loop serves
// captions and holidays, but the calendar font is needed just for the captions.
void COutlineView::paint_calendar(HDC dc, bool holidays)
{
    const OutlineLayout& l = layout_;
    if (!sheet_) return;
    ClipStep clip(dc, RECT{l.W, -0x7FFF, 0x7FFF, 0x7FFF});
    SHORT kind = 0;
    if (cal_set_) cal_set_->get_DateLine1(&kind);
    RECT area{l.W, 0, l.right_extent, l.bottom_extent};
    HFONT made = nullptr;
    HGDIOBJ old = nullptr;
    if (!holidays && plan_) {
        ComPtr<IFontDisp> font;
        plan_->get_CalFont(font.put());
        made = make_font(dc, font.get());
        if (made) old = SelectObject(dc, made);
    }
    sheet_->CalInit(kind, static_cast<SHORT>(l.left_column), &area, 1, 0);
    // The bound keeps a sheet that never reports an end from hanging the painting.
    for (int guard = 0; guard < 100000; ++guard) {
        // The draw call takes a writable rectangle, so each round starts from a fresh copy of the
        // area.
        RECT r = area;
        const HRESULT hr = holidays ? sheet_->DrawHoliday(dc, &r, 0) : sheet_->DrawCalText(dc, &r, 0);
        if (hr != S_OK) break;
    }
    sheet_->CalRelease();
    if (old) SelectObject(dc, old);
    if (made) DeleteObject(made);
}

void COutlineView::paint_names(HDC dc, const RECT& R)
{
    auto list = outlines();
    if (!list) return;
    const OutlineLayout& l = layout_;
    const SharedGdi& gdi = SharedGdi::get();
    // Keeps a half-scrolled outline from painting over the header.
    ClipStep clip(dc, RECT{-0x7FFF, l.H, 0x7FFF, 0x7FFF});
    auto column = first_column();
    HFONT made = nullptr;
    HGDIOBJ old = nullptr;
    if (column) {
        ComPtr<IUnknown> font;
        column->get_Font(font.put());
        made = make_font(dc, font.get());
        if (made) old = SelectObject(dc, made);
        OLE_COLOR colour = 0;
        column->get_TextColor(&colour);
        SetTextColor(dc, rgb_of(colour));
    }
    ComPtr<IUnknown> item_line;
    sheet_->get_ItemLine(0, item_line.put());
    if (auto line2 = item_line.query<IQLine2>()) line2->put_IsExType(1);
    // Whole characters only, so the strip can end short of W: 30 characters of 6 pixels make 180
    // where W is 200.
    const LONG strip_right = l.title_len * l.char_width;
    const int count = outline_count();
    for (int i = 0; i < count; ++i) {
        const LONG top = l.H - l.r * top_row_ + 2 * l.r * i;
        // Outlines run downwards, so the first one below the extent ends the loop, while one
        // hidden behind the header is merely skipped.
        if (top >= l.bottom_extent) break;
        const LONG bottom = top + 2 * l.r;
        if (bottom <= l.H) continue;
        platform::Bstr name;
        list->get_ItemName(static_cast<SHORT>(i), name.put());
        // Half a character is left free at the sides and a quarter row unit above and below: with
        // a unit of 20, the 40-pixel cell gives the text 30 pixels of height.
        RECT text{R.left + l.char_width / 2, top + l.r / 4, strip_right - l.char_width / 2, bottom - l.r / 4};
        if (name.get()) DrawTextW(dc, name.get(), -1, &text, DT_WORDBREAK);
        line(dc, gdi.highlight, R.left, top, strip_right - 2, top);
        line(dc, gdi.shadow, R.left, bottom - 1, strip_right - 2, bottom - 1);
        if (helper_ && item_line)
            helper_->DrawQLine2(dc, POINT{l.W, bottom - 1}, POINT{l.right_extent, bottom - 1}, item_line.get());
    }
    // The old font goes back first, because a font still selected in a context must not be
    // deleted.
    if (old) SelectObject(dc, old);
    if (made) DeleteObject(made);
}

// Sets up the shared helper once for all bars, then draws one bar per outline between its start
// and end nodes. It runs after paint_steps has given the helper its general settings, and
// overrides part of them.
void COutlineView::paint_bars(HDC dc)
{
    const OutlineLayout& l = layout_;
    auto list = outlines();
    if (!helper_ || !list || !plan_) return;
    ClipStep clip(dc, RECT{l.W, l.H, 0x7FFF, 0x7FFF});
    ComPtr<IFontDisp> font;
    plan_->get_ActivityFont(font.put());
    OLE_COLOR colour = 0;
    plan_->get_ActivityFontColor(&colour);
    HFONT made = make_font(dc, font.get());
    HGDIOBJ old = made ? SelectObject(dc, made) : nullptr;
    SetTextColor(dc, rgb_of(colour));
    helper_->put_PrintImage(0);
    helper_->put_DispMode(2);
    helper_->put_NodeRadius(static_cast<SHORT>(l.node_radius));
    helper_->put_BarOffset(0);
    helper_->put_ArrowLength(static_cast<SHORT>(l.arrow_length));
    helper_->put_UnitWidth(l.cu);
    helper_->put_UnitHeight(l.r);
    helper_->put_HideType(3);
    SHORT bar1 = 0, bar_left = 0, bar_right = 0;
    list->get_BarHeight1(&bar1);
    list->get_BarLeft(&bar_left);
    list->get_BarRight(&bar_right);
    helper_->put_BarHeight1(bar1);
    helper_->put_LeftLim(bar_left);
    helper_->put_RightLim(bar_right);
    ComPtr<IUnknown> attribute;
    list->get_DrawAttribute(0, attribute.put());
    helper_->put_SelectedQRect2(attribute.get());
    const int count = outline_count();
    for (int i = 0; i < count; ++i) {
        ComPtr<IUnknown> start_unk, end_unk;
        list->get_ItemStart(static_cast<SHORT>(i), start_unk.put());
        list->get_ItemEnd(static_cast<SHORT>(i), end_unk.put());
        auto start = start_unk.query<IProjNode>();
        auto end = end_unk.query<IProjNode>();
        // An outline lacking either node gets no bar, but its row stays in place because y depends
        // on the index.
        if (!start || !end) continue;
        POINT p1{}, p2{};
        start->RecalcPosition(0, &p1);
        end->RecalcPosition(0, &p2);
        // The nodes supply just x; y is the middle of the outline's two rows. With H 40, unit 20
        // and top row 3, outline 2 gets (4 - 3 + 1) * 20 + 40 = 80, the centre of its cell from 60
        // to 100.
        const LONG y = (2 * i - top_row_ + 1) * l.r + l.H;
        helper_->DrawActivity2(dc, POINT{p1.x, y}, POINT{p2.x, y}, 0);
    }
    if (old) SelectObject(dc, old);
    if (made) DeleteObject(made);
}

// ---- scrolling ----

void COutlineView::on_vscroll(int code, int thumb)
{
    LONG row = top_row_;
    switch (code) {
    case SB_LINEUP:
    // The top and bottom codes move by a single line here; they do not jump to the ends.
    case SB_TOP: row -= layout_.v_line; break;
    case SB_LINEDOWN:
    case SB_BOTTOM: row += layout_.v_line; break;
    case SB_PAGEUP: row -= layout_.v_page; break;
    case SB_PAGEDOWN: row += layout_.v_page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = thumb; break;
    // Other codes, such as the end-of-scroll notice, change nothing and cause no repaint.
    default: return;
    }
    top_row_ = std::clamp<LONG>(row, 0, layout_.max_top_row);
    relayout();
    invalidate(false);
}

void COutlineView::on_wheel(int delta, bool shift)
{
    // Only the sign of the delta counts: each wheel message moves one row, or five with Shift,
    // however large the delta is.
    const LONG step = shift ? 5 : 1;
    if (delta > 0)
        top_row_ -= step;
    else if (delta < 0)
        top_row_ += step;
    top_row_ = std::clamp<LONG>(top_row_, 0, layout_.max_top_row);
    relayout();
    invalidate(true);
}

// The left column is kept in the sheet, not in the view. The new value is written there, and
// relayout reads it back into layout_ before the repaint.
void COutlineView::on_hscroll(int code, int thumb)
{
    LONG left = layout_.left_column;
    switch (code) {
    case SB_LINELEFT:
    case SB_TOP: left = std::max<LONG>(left - layout_.h_line, 0); break;
    case SB_LINERIGHT:
    case SB_BOTTOM: left = std::min<LONG>(left + layout_.h_line, layout_.right_column); break;
    case SB_PAGELEFT: left = std::max<LONG>(left - layout_.h_page, 0); break;
    case SB_PAGERIGHT: left = std::min<LONG>(left + layout_.h_page, layout_.right_column); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: left = thumb; break;
    default: return;
    }
    // Without a sheet the left column is fixed at 0 by Layout, so there is nothing to scroll.
    if (!sheet_) return;
    sheet_->put_LeftColumn(0, left);
    relayout();
    invalidate(true);
    if (plan_) plan_->RequestNotify(static_cast<IOutlineView*>(this), -3);
}

}  // namespace treepane
