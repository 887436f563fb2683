// The form view control's window: painting the paper, the paper mapping for the two display
// modes, scroll bars, the wheel (scrolling, and zooming with Ctrl), middle-button panning, the
// command table, the keyboard and the drawing gate.
#include <platform/gdi/api.h>
#include <platform/text/number.h>
#include <platform/ui/control_site.h>
#include <platform/ui/controls.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <mutex>
#include <tablonpane/ids.h>
#include <tablonstore/iqdrawobj.h>

#include "draw_tool.h"
#include "tablon_tracker.h"
#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// Orders a rectangle's edges so that left <= right and top <= bottom. LPtoDP can return corners in
// reverse order when a mapping flips an axis, and the width, height and hit tests below subtract
// or compare edges without checking the order.
RECT normalized(RECT r)
{
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// The object verbs of an embedded object, by command id.
constexpr WORD kFirstVerb = 57872, kLastVerb = 57887;
// The message by which an embedded object's server reports that the object's content changed.
constexpr UINT kEmbeddedContentMessage = WM_USER + 1;

}  // namespace

CLSID CTablonView::control_class_id()
{
    return CLSID_TablonView;
}

void CTablonView::invalidate()
{
    if (HWND w = control_window(); w && IsWindow(w)) InvalidateRect(w, nullptr, TRUE);
}

HRESULT CTablonView::Refresh()
{
    invalidate();
    return S_OK;
}

// Each failure shows its own message box and returns E_NOINTERFACE: no in-place frame obtained, a
// null frame, or a record that comes back with no interface in it.
HRESULT CTablonView::Init()
{
    // The host that wants the control's dispatch interface answers the request on the parent of
    // the in-place frame; it may put another interface in the record.
    IOleClientSite* site = control_core().client_site();
    HWND frame = nullptr;
    if (!site || FAILED(platform::ui::GetInPlaceFrameWindow(site, &frame))) {
        AfxMessageBox(strings::kInitFailed[0], MB_OK | MB_ICONEXCLAMATION);
        return E_NOINTERFACE;
    }
    if (!frame) {
        AfxMessageBox(strings::kInitFailed[1], MB_OK | MB_ICONEXCLAMATION);
        return E_NOINTERFACE;
    }
    HWND parent = GetParent(frame);
    platform::ui::HostObjectRequest request{};
    request.hdr.hwndFrom = parent;
    IDispatch* own = static_cast<IDispatch*>(static_cast<ITablonView*>(this));
    // The record carries one counted reference through the message. Whichever interface stands in
    // it afterwards, this control's or one the host put there, is released once at the end. When
    // the frame has no parent, nothing is sent and that release just undoes this AddRef.
    own->AddRef();
    request.punk = own;
    if (parent) SendMessage(parent, WM_NOTIFY, 39004, reinterpret_cast<LPARAM>(&request));
    if (!request.punk) {
        AfxMessageBox(strings::kInitFailed[2], MB_OK | MB_ICONEXCLAMATION);
        return E_NOINTERFACE;
    }
    request.punk->Release();
    return S_OK;
}

// ---- mapping -----------------------------------------------------------------------------------

PaperView CTablonView::paper_view() const
{
    PaperView view;
    // At least 1 in each direction, so that a form with no size yet does not give the mapping a
    // zero extent.
    view.paper_width = std::max<LONG>(paper_width_, 1);
    view.paper_height = std::max<LONG>(paper_height_, 1);
    view.full = full_ != 0;
    view.scale = scale_;
    HWND w = control_window();
    // The scroll bars themselves hold the scroll position; no member keeps a copy. A change to a
    // bar therefore takes effect at the next mapping, and without a window the view keeps its
    // default scroll.
    if (w && IsWindow(w)) view.scroll = {GetScrollPos(w, SB_HORZ), GetScrollPos(w, SB_VERT)};
    view.multi_paper = multi_paper_ != 0;
    view.layout = layout_;
    return view;
}

// Sets the paper mapping on `dc` and leaves it there, so a caller that needs the old mapping saves
// and restores the context. In fitted mode it also overwrites scale_, a side effect on_mouse_move
// has to undo.
void CTablonView::map_paper(HDC dc, const RECT& target)
{
    PaperView view = paper_view();
    map_form(dc, view, nullptr, target);
    // The zoom the fitted paper comes out at.
    if (view.full && view.scale > 0) scale_ = std::clamp<SHORT>(view.scale, 1, 1000);
}

// ---- layout and scroll bars --------------------------------------------------------------------

void CTablonView::set_steps(const RECT& client)
{
    page_x_ = std::abs(client.right - client.left);
    page_y_ = std::abs(client.bottom - client.top);
    line_x_ = page_x_ / 4;
    line_y_ = page_y_ / 4;
    const LONG ew = extent_.right - extent_.left, eh = extent_.bottom - extent_.top;
    if (page_x_ == 0) page_x_ = ew / 10;
    if (line_x_ == 0) line_x_ = ew / 10;
    if (page_y_ == 0) page_y_ = eh / 10;
    if (line_y_ == 0) line_y_ = eh / 10;
}

// Recomputes everything that depends on the window size, in dependent order: bars reset for a
// fitted paper, sheet layout, mapping, extent_, steps, then scroll bars. Without a window or a
// document it leaves all of it as it was.
void CTablonView::relayout_window()
{
    HWND w = control_window();
    if (!w || !IsWindow(w) || !document_tablon_) return;
    RECT client{};
    GetClientRect(w, &client);
    if (full_) {
        // The fitted paper never scrolls.
        SetScrollPos(w, SB_HORZ, 0, TRUE);
        SetScrollPos(w, SB_VERT, 0, TRUE);
        ShowScrollBar(w, SB_HORZ, FALSE);
        ShowScrollBar(w, SB_VERT, FALSE);
        scroll_h_ = scroll_v_ = false;
    }
    if (multi_paper_ && service_) {
        LONG cols = 0, rows = 0;
        SHORT orientation = 0, paper = 0;
        SIZE phys{}, overlap{};
        // Runs before map_paper, since paper_view() copies layout_ into the mapping. If the call
        // fails, the previous layout stays. Columns and rows are kept at 1 or more, and a sheet
        // size that is not positive in both directions is ignored.
        if (SUCCEEDED(service_->DoPreparePrinting(paper_width_, paper_height_, 1, nullptr, &cols, &rows, &orientation,
                                                  &paper, &phys, &overlap))) {
            layout_.columns = std::max<LONG>(cols, 1);
            layout_.rows = std::max<LONG>(rows, 1);
            layout_.orientation = orientation;
            if (phys.cx > 0 && phys.cy > 0) {
                layout_.sheet_width = phys.cx;
                layout_.sheet_height = phys.cy;
            }
            layout_.overlap_width = overlap.cx;
            layout_.overlap_height = overlap.cy;
        }
    }
    // Only the mapping is read here, and a window's context measures as the screen's. A hidden
    // view (one made to draw the form into another context) is measured on the screen's: its own
    // context would first make the window's whole surface, the paper's size in pixels, for nothing.
    const HWND measured = IsWindowVisible(w) ? w : nullptr;
    HDC dc = GetDC(measured);
    map_paper(dc, client);
    POINT corners[2] = {{0, 0}, {static_cast<LONG>(paper_width_), static_cast<LONG>(paper_height_)}};
    LPtoDP(dc, corners, 2);
    ReleaseDC(measured, dc);
    // The paper's rectangle in device units at the current scroll position. Its size drives the
    // bars and steps; its position serves the cursor tip's hit test and Zoom.
    extent_ = normalized(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    set_steps(client);
    recalc_scroll_bars();
}

// Gives each axis a bar when the paper is longer than the room for it, and records the outcome in
// scroll_h_ and scroll_v_. It works from extent_, which must be set first.
void CTablonView::recalc_scroll_bars()
{
    HWND w = control_window();
    if (!w || !IsWindow(w) || recalculating_) return;
    // Showing or hiding a bar changes the client area, and Windows reports that with messages sent
    // during the call. The flag turns any nested entry into a no-op until this pass is done.
    recalculating_ = true;
    RECT client{};
    GetClientRect(w, &client);
    struct Axis {
        int bar;
        LONG client, extent;
        bool* in_use;
        int other_bar;
        int other_metric;
    };
    Axis axes[] = {
        {SB_HORZ, client.right - client.left, extent_.right - extent_.left, &scroll_h_, SB_VERT, SM_CXVSCROLL},
        {SB_VERT, client.bottom - client.top, extent_.bottom - extent_.top, &scroll_v_, SB_HORZ, SM_CYHSCROLL},
    };
    for (auto& a : axes) {
        SCROLLINFO other{};
        other.cbSize = sizeof other;
        other.fMask = SIF_RANGE;
        LONG room = a.client;
        // A bar not in use is left with the range 0..0 by the else branch below, so nMax > 0 tells
        // that the other bar takes up space.
        if (GetScrollInfo(w, a.other_bar, &other) && other.nMax > 0) room -= GetSystemMetrics(a.other_metric);
        SCROLLINFO old{};
        old.cbSize = sizeof old;
        old.fMask = SIF_ALL;
        GetScrollInfo(w, a.bar, &old);
        if (!full_ && a.extent > room) {
            const int max = static_cast<int>(a.extent - 2);
            // Keeps the relative position when the range changes. At position 200 of 998, an
            // extent growing to 2000 gives max 1998 and position 400; with a room of 600 the upper
            // limit is then 1398. An old position or range of 0 starts at 0, which also avoids
            // dividing by zero.
            int pos = old.nPos > 0 && old.nMax > 0 ? MulDiv(old.nPos, max, old.nMax) : 0;
            pos = std::clamp(pos, 0, std::max(0, max - static_cast<int>(room)));
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            si.nMax = max;
            si.nPage = static_cast<UINT>(std::max<LONG>(room, 0));
            si.nPos = pos;
            ShowScrollBar(w, a.bar, TRUE);
            SetScrollInfo(w, a.bar, &si, TRUE);
            *a.in_use = true;
        } else {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_POS;
            // The zeroed structure clears range and position, so that later reads see 0 on this
            // axis instead of the last scrolled place.
            SetScrollInfo(w, a.bar, &si, TRUE);
            ShowScrollBar(w, a.bar, FALSE);
            *a.in_use = false;
        }
    }
    recalculating_ = false;
    InvalidateRect(w, nullptr, TRUE);
}

// The relayout follows the core's call because it measures the window's client area. Focus is then
// handed to the parent window, and the result is the core's, whatever the relayout did.
HRESULT CTablonView::SetObjectRects(LPCRECT pos, LPCRECT clip)
{
    const HRESULT hr = control_core().set_object_rects(pos, clip);
    relayout_for_paper();
    if (HWND w = control_window(); w && IsWindow(w))
        if (HWND parent = GetParent(w)) SetFocus(parent);
    return hr;
}

// ---- scrolling and zoom ------------------------------------------------------------------------

LRESULT CTablonView::ScrollByCode(UINT codes, int pos)
{
    HWND w = control_window();
    if (full_ || !w) return 0;
    const int moved[2] = {static_cast<int>(codes & 0xFF), static_cast<int>((codes >> 8) & 0xFF)};
    const int bars[2] = {SB_HORZ, SB_VERT};
    const LONG lines[2] = {line_x_, line_y_}, pages[2] = {page_x_, page_y_};
    int olds[2] = {0, 0}, news[2] = {0, 0};
    bool handled[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        int last = 0;
        if (GetScrollInfo(w, bars[i], &si))
            last = si.nMax - static_cast<int>(si.nPage);
        else
            last = si.nMax;
        olds[i] = news[i] = GetScrollPos(w, bars[i]);
        int& p = news[i];
        const int step = static_cast<int>(lines[i]), page = static_cast<int>(pages[i]);
        switch (moved[i]) {
        case SB_LINEUP:
            p = std::max(0, p - step);
            break;
        case SB_LINEDOWN:
            // The far end is last + 1, the largest position Windows allows for a bar with a page
            // size. With nMax 998 and nPage 600, last is 398; a step of 150 from 300 would reach
            // 450, so it stops at 399.
            p = p + step < last ? p + step : last + 1;
            break;
        case SB_PAGEUP:
            p = std::max(0, p - page);
            break;
        case SB_PAGEDOWN:
            p = p + page < last ? p + page : last + 1;
            break;
        case SB_THUMBTRACK:
            p = pos;
            break;
        default:
            // Codes such as the end of scrolling or the released thumb change nothing; tracking
            // has already moved the view by then.
            continue;
        }
        handled[i] = true;
    }
    if (!handled[0] && !handled[1]) return 0;
    // The content moves against the position: going from 100 to 140 shifts the picture by -40.
    ScrollWindow(w, olds[0] - news[0], olds[1] - news[1], nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
        if (handled[i] && news[i] != olds[i]) SetScrollPos(w, bars[i], news[i], TRUE);
    InvalidateRect(w, nullptr, FALSE);
    // Must come after SetScrollPos, since painting reads the position back from the bars. Painting
    // at once keeps the picture in step with a dragged thumb.
    UpdateWindow(w);
    return 0;
}

// Moves by pixels, for middle-button panning. An axis without a bar stays put, and the result is
// false when neither position changed, for instance when already at the edge. Unlike ScrollByCode
// it leaves the repaint to the next paint message.
bool CTablonView::ScrollByDelta(int dx, int dy)
{
    HWND w = control_window();
    if (!w) return false;
    const int deltas[2] = {dx, dy};
    const bool on[2] = {scroll_h_, scroll_v_};
    const int bars[2] = {SB_HORZ, SB_VERT};
    int olds[2] = {0, 0}, news[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        olds[i] = news[i] = GetScrollPos(w, bars[i]);
        if (!on[i]) continue;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(w, bars[i], &si);
        news[i] = std::clamp(olds[i] + deltas[i], 0, std::max(0, si.nMax - static_cast<int>(si.nPage)));
    }
    if (news[0] == olds[0] && news[1] == olds[1]) return false;
    ScrollWindow(w, olds[0] - news[0], olds[1] - news[1], nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
        if (news[i] != olds[i]) SetScrollPos(w, bars[i], news[i], TRUE);
    InvalidateRect(w, nullptr, FALSE);
    return true;
}

// Changes the scale while holding the client point `p` in place. It measures the paper, scales
// that rectangle about `p`, applies the new scale, and turns the scaled edges into scroll
// positions.
void CTablonView::Zoom(POINT p, int old_scale, int new_scale)
{
    // The old scale is the divisor in the calculations below.
    if (old_scale <= 0) return;
    HWND w = control_window();
    RECT client{};
    if (w) GetClientRect(w, &client);
    if (w && IsWindow(w) && !full_) {
        // The paper's device rectangle at the present scroll positions.
        HDC dc = GetDC(w);
        const int saved = SaveDC(dc);
        map_paper(dc, client);
        POINT corners[2] = {{0, 0}, {static_cast<LONG>(paper_width_), static_cast<LONG>(paper_height_)}};
        LPtoDP(dc, corners, 2);
        RestoreDC(dc, saved);
        ReleaseDC(w, dc);
        extent_ = normalized(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
    // The paper's device rectangle scaled about `p`.
    RECT scaled = extent_;
    scaled.top = p.y - MulDiv(p.y - extent_.top, new_scale, old_scale);
    scaled.bottom = p.y + MulDiv(extent_.bottom - p.y, new_scale, old_scale);
    // Distances from `p` grow by new/old. With p.x 300, a left edge at -100 and a scale going from
    // 100 to 200, the distance 400 becomes 800 and the edge lands at -500, which asks for scroll
    // position 500.
    scaled.left = p.x - MulDiv(p.x - extent_.left, new_scale, old_scale);
    scaled.right = p.x + MulDiv(extent_.right - p.x, new_scale, old_scale);
    scaled = normalized(scaled);
    put_Scale(static_cast<SHORT>(new_scale));
    // Assigned after put_Scale, so that the steps and bars below are worked out from the scaled
    // rectangle whatever that call left in extent_.
    extent_ = scaled;
    set_steps(client);
    if (!w || !IsWindow(w)) return;
    recalc_scroll_bars();
    // Each bar is set so that the scaled paper's leading edge lies where the scaling about `p`
    // put it: the paper point under `p` stays under it, as far as the bar's range allows.
    const int bars[2] = {SB_HORZ, SB_VERT};
    const LONG edges[2] = {scaled.left, scaled.top};
    const bool on[2] = {scroll_h_, scroll_v_};
    for (int i = 0; i < 2; ++i) {
        int pos = 0;
        if (on[i]) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(w, bars[i], &si);
            // A leading edge left of or above the client area is negative, and its distance is the
            // scroll position. A positive edge, where the paper starts inside the window, clamps
            // to 0.
            pos = std::clamp(static_cast<int>(-edges[i]), 0, std::max(0, si.nMax - static_cast<int>(si.nPage)));
        }
        SetScrollPos(w, bars[i], pos, TRUE);
    }
    // The paper's rectangle at the positions taken.
    relayout_window();
    InvalidateRect(w, nullptr, TRUE);
}

// Chooses the scale at which the given form rectangle fits the window, then scrolls towards it.
// The corners may come in either order, but a rectangle with no width or no height is refused.
HRESULT CTablonView::SetContentsPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2)
{
    const LONG rw = std::abs(nX2 - nX1), rh = std::abs(nY2 - nY1);
    if (rw == 0 || rh == 0) return E_INVALIDARG;
    // Fitted mode has to end first, because there the mapping writes its own zoom over scale_ and
    // the bars are off.
    if (full_) put_Full(0);
    HWND w = control_window();
    RECT client{};
    if (w) GetClientRect(w, &client);
    const LONG cw = client.right - client.left, ch = client.bottom - client.top;
    if (cw <= 0 || ch <= 0) return S_OK;
    // The rectangle fills the window on the axis where the window is relatively narrower.
    const bool by_height = static_cast<long long>(cw) * rh > static_cast<long long>(rw) * ch;
    const int zoom = by_height ? MulDiv(static_cast<int>(ch), 254, static_cast<int>(rh))
                               : MulDiv(static_cast<int>(cw), 254, static_cast<int>(rw));
    put_Scale(static_cast<SHORT>(std::clamp(zoom, 10, 1000)));
    set_steps(client);
    recalc_scroll_bars();
    // Each bar is set so that the rectangle's centre comes into view.
    const LONG paper[2] = {std::max<LONG>(paper_width_, 1), std::max<LONG>(paper_height_, 1)};
    const LONG centre[2] = {(nX1 + nX2) / 2, (nY1 + nY2) / 2};
    const LONG pages[2] = {page_x_, page_y_};
    const int bars[2] = {SB_HORZ, SB_VERT};
    for (int i = 0; i < 2; ++i) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        // An axis whose bar has no range has nothing to scroll and is skipped.
        if (!GetScrollInfo(w, bars[i], &si) || si.nMax <= 0) continue;
        const int pos =
            MulDiv(static_cast<int>(centre[i]), si.nMax, static_cast<int>(paper[i])) - 2 * static_cast<int>(pages[i]);
        SetScrollPos(w, bars[i], std::clamp(pos, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1)), TRUE);
    }
    invalidate();
    return S_OK;
}

// Ctrl zooms, Shift scrolls sideways, and the plain wheel scrolls vertically; Ctrl wins when both
// keys are down. Only the sign of the wheel delta counts, so a message is one step however large
// its delta. A fitted paper swallows the wheel.
bool CTablonView::on_wheel(WPARAM wp, LPARAM lp)
{
    if (full_) return true;
    const short delta = GET_WHEEL_DELTA_WPARAM(wp);
    const WPARAM keys = LOWORD(wp);
    HWND w = control_window();
    RECT client{};
    if (w) GetClientRect(w, &client);
    if (keys & MK_CONTROL) {
        const int now = scale_;
        // Steps of 10 held within 10 to 1000: from 100 up to 110, from 15 down to 10.
        const int next = delta <= 0 ? std::max(10, now - 10) : std::min(1000, now + 10);
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        // Wheel messages carry screen coordinates, unlike the other mouse messages, while Zoom
        // expects a client point. The casts to short above keep coordinates negative on a monitor
        // left of or above the primary one.
        if (w) ScreenToClient(w, &p);
        Zoom(p, now, next);
        return true;
    }
    if (keys & MK_SHIFT) {
        // Skipped when the paper is no wider than the window, as there is nothing to scroll to.
        if (client.right - client.left < extent_.right - extent_.left)
            ScrollByCode((delta < 0 ? SB_LINEDOWN : SB_LINEUP) | (0xFF << 8), 0);
        return true;
    }
    if (client.bottom - client.top < extent_.bottom - extent_.top)
        ScrollByCode(0xFF | ((delta < 0 ? SB_LINEDOWN : SB_LINEUP) << 8), 0);
    return true;
}

// ---- painting ----------------------------------------------------------------------------------

HRESULT CTablonView::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    if (!is_draw_) return S_FALSE;
    HDC dc = di.hdcDraw;
    if (!dc || !di.prcBounds) return S_FALSE;
    const RECT bounds{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    if (document_tablon_) load_view_settings();
    OnDrawForm(dc, bounds);
    return S_OK;
}

// Gathers the document, mapping, guides and display switches into one request and hands it to
// paint_form. Nothing is scrolled or laid out here; the scroll position comes in through
// paper_view().
void CTablonView::OnDrawForm(HDC dc, const RECT& bounds)
{
    PaintRequest request;
    request.document = document_tablon_.get();
    request.view = paper_view();
    request.guides.paper_width = request.view.paper_width;
    request.guides.paper_height = request.view.paper_height;
    request.guides.grid_width = grid_width_;
    request.guides.grid_height = grid_height_;
    request.guides.margins = RECT{margin_left_, margin_top_, margin_right_, margin_bottom_};
    request.guides.layout = layout_;
    request.pens = &pens_;
    request.can_edit = can_edit_ != 0;
    request.grid = grid_ != 0;
    request.printer_offset = printer_offset_ != 0;
    request.center_line = center_line_ != 0;
    request.multi_paper = multi_paper_ != 0;
    // Each selected editable object shows its tracker: the hatched border and the handles.
    if (can_edit_ && !selection_.empty())
        request.mark = [this](HDC target, IQDrawObj* object) { mark_selected(target, object); };
    renderer_.set_target(dc);
    paint_form(renderer_, dc, bounds, request);
    // In fitted mode the scale worked out during painting is kept as the current one, within the
    // same limits as in map_paper.
    if (request.view.full && request.view.scale > 0) scale_ = std::clamp<SHORT>(request.view.scale, 1, 1000);
}

// Renders the form into a caller's context and rectangle, without guides or selection marks.
// Switched-off drawing gives S_FALSE; a missing document or context gives S_OK with nothing drawn.
HRESULT CTablonView::Draw(HDC hOleDC, LONG nLeft, LONG nTop, LONG nRight, LONG nBottom)
{
    if (!is_draw_) return S_FALSE;
    if (!document_tablon_ || !hOleDC) return S_OK;
    // One rendering through any form view at a time: the renderer's target flags and the
    // objects' selected pens and fonts belong to the context being drawn.
    static std::recursive_mutex drawing;
    // The mutex is recursive, so a rendering that re-enters Draw on the same thread does not block
    // itself. It is static, hence shared by all the views, and stays held until the function
    // returns.
    const std::lock_guard<std::recursive_mutex> lock(drawing);
    const int saved = SaveDC(hOleDC);
    // Drawn as a printed page, the whole paper: the view's own zoom and scroll play no part.
    PaperView view = paper_view();
    // These switches are set on a local copy, and the fitted scale is not copied back, so the view
    // on screen keeps its own scale_.
    view.printing = true;
    view.full = true;
    const RECT target{nLeft, nTop, nRight, nBottom};
    map_form(hOleDC, view, &target, target);
    SelectObject(hOleDC, GetStockObject(BLACK_PEN));
    SelectObject(hOleDC, GetStockObject(WHITE_BRUSH));
    // Fills the paper white with a black outline. It comes before the document, which would
    // otherwise be covered.
    Rectangle(hOleDC, 1, 1, view.paper_width, view.paper_height);
    renderer_.set_target(hOleDC);
    renderer_.draw_document(hOleDC, document_tablon_.get());
    // Puts back the caller's mapping, pen and brush together.
    RestoreDC(hOleDC, saved);
    return S_OK;
}

// Draws the tracker for `object` if it is in the selection and allows editing. The selection holds
// IUnknown pointers, so each entry is asked for IQDrawObj before the pointers are compared.
void CTablonView::mark_selected(HDC dc, IQDrawObj* object)
{
    bool selected = false;
    for (IUnknown* entry : selection_) {
        platform::ComPtr<IQDrawObj> draw;
        if (SUCCEEDED(entry->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw.get() == object) {
            selected = true;
            break;
        }
    }
    LONG editable = 0;
    if (!selected || FAILED(object->get_WithEdit(&editable)) || !editable) return;
    RECT r{};
    SHORT kind = 0;
    object->GetPosition(&r);
    object->get_Type(&kind);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // The tracker works in device units, so that its border and handles keep their size at any
    // zoom.
    LPtoDP(dc, corners, 2);
    CDrawTracker tracker;
    tracker.kind = kind;
    tracker.m_rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    tracker.m_nStyle = CDrawTracker::hatchedBorder | CDrawTracker::resizeOutside;
    // For a line the order of the corners tells which diagonal it runs along, so its rectangle is
    // left as it came; sorting the edges could mirror the line.
    if (!CDrawTracker::IsLineKind(kind)) tracker.m_rect = normalized(tracker.m_rect);
    // A group is marked one pixel larger to the right and the bottom.
    if (kind == 15) {
        ++tracker.m_rect.right;
        ++tracker.m_rect.bottom;
    }
    tracker.Draw(dc);
}

// ---- messages ----------------------------------------------------------------------------------

bool CTablonView::on_command(WORD id)
{
    HRESULT hr = S_OK;
    switch (id) {
    case 32767:
        hr = OnNavigate();
        break;
    case 32777:
        hr = OnObjectGroup();
        invalidate();
        break;
    case 32778:
        OnMoveBack();
        invalidate();
        break;
    case 32779:
        OnMoveFront();
        invalidate();
        break;
    case 32780:
        OnMoveToBack();
        invalidate();
        break;
    case 32781:
        OnMoveToFront();
        invalidate();
        break;
    case 32782:
        OnProperty(control_window());
        break;
    case 32783:
        OnDelete();
        break;
    case 32784:
        OnTextFitSize();
        break;
    case 57634:
        DoCopy();
        break;
    case 57635:
        DoCut();
        break;
    case 57637:
        DoPaste();
        break;
    case 57639:
        DoPasteSpecial();
        break;
    case 57643:
    case 57644:
        // Undo and redo run here only while the control keeps its own history.
        if (history_->HasEngine()) {
            // The host's engine keeps the history: the host undoes and redoes, so the command
            // goes to the control's container.
            if (HWND w = control_window(); w && GetParent(w)) SendMessage(GetParent(w), WM_COMMAND, id, 0);
            break;
        }
        id == 57643 ? Undo() : Redo();
        invalidate();
        break;
    default:
        if (id >= kFirstVerb && id <= kLastVerb) {
            // A verb needs exactly one selected object; with none or several, the command is
            // consumed without effect. The id becomes an index by subtraction: 57874 gives 2, the
            // third entry of menu_verbs_ if the list is that long, else verb number 2.
            if (selection_.size() == 1) {
                platform::ComPtr<IQDrawObj> draw;
                if (SUCCEEDED(selection_[0]->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw) {
                    // The verbs the object menu listed; without one, the command's own number.
                    const std::size_t index = id - kFirstVerb;
                    const LONG verb = index < menu_verbs_.size() ? menu_verbs_[index] : static_cast<LONG>(index);
                    draw->ObjectActivate(static_cast<SHORT>(verb), control_window());
                }
            }
            return true;
        }
        return false;
    }
    (void)hr;
    return true;
}

void CTablonView::on_destroy()
{
    // The tip is a popup owned by this window, and Windows destroys owned windows along with their
    // owner, so the handle may be dead already.
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
    tip_ = nullptr;
    tip_shown_ = false;
    release_service();
    DetachAll();
    DetachAttr();
}

// Sends a message on a change of state alone, so it can be called for every mouse move. The tool
// is found by window handle and id 0, which must match the pair used when it was added.
void CTablonView::show_cursor_tip(bool show)
{
    if (!tip_ || show == tip_shown_) return;
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = control_window();
    info.uId = 0;
    SendMessage(tip_, TTM_TRACKACTIVATE, show ? TRUE : FALSE, reinterpret_cast<LPARAM>(&info));
    tip_shown_ = show;
}

// Shows the paper coordinates under the pointer while the option is on, a document is present and
// the pointer is over the paper. The right and bottom edges count as outside.
void CTablonView::on_mouse_move(POINT at)
{
    HWND w = control_window();
    if (!w) return;
    const bool inside = at.x >= extent_.left && at.x < extent_.right && at.y >= extent_.top && at.y < extent_.bottom;
    LONG wanted = 0;
    get_CursorPosition(&wanted);
    if (!wanted || !inside || !document_tablon_) {
        show_cursor_tip(false);
        return;
    }
    if (!tip_) {
        // Created on first need and kept until on_destroy; if creation fails, the next move tries
        // again.
        tip_ = CreateWindowEx(0, u"tooltips_class32", nullptr, WS_POPUP, 0, 0, 0, 0, w, nullptr);
        if (!tip_) return;
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        info.hwnd = w;
        info.uId = 0;
        info.lpszText = tip_text_.data();
        SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    }
    // The point on the paper, in form units.
    RECT client{};
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    const int saved = SaveDC(dc);
    // map_paper replaces scale_ in fitted mode. Moving the mouse is just a measurement, so the
    // value is put back.
    const SHORT kept_scale = scale_;
    map_paper(dc, client);
    scale_ = kept_scale;
    POINT on_paper = at;
    DPtoLP(dc, &on_paper, 1);
    RestoreDC(dc, saved);
    ReleaseDC(w, dc);
    const std::string numbers = std::to_string(on_paper.x) + "," + std::to_string(on_paper.y) + ")";
    // Digits, comma, minus sign and bracket are plain ASCII, so copying each char into a char16_t
    // is a correct conversion.
    tip_text_ = std::u16string(strings::kCursorTipPrefix) + std::u16string(numbers.begin(), numbers.end());
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = w;
    info.uId = 0;
    info.lpszText = tip_text_.data();
    // Text first, then activation, then position, so the tip does not appear with the previous
    // coordinates.
    SendMessage(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
    show_cursor_tip(true);
    POINT screen = at;
    ClientToScreen(w, &screen);
    // The tip sits 15 pixels right of and below the pointer, clear of it: a pointer at (100, 200)
    // puts it at (115, 215).
    SendMessage(tip_, TTM_TRACKPOSITION, 0,
                MAKELPARAM(static_cast<WORD>(screen.x + 15), static_cast<WORD>(screen.y + 15)));
}

// Returns true when the message is finished, with its answer in `result`; false passes it on for
// further handling, as with destruction and showing, where this code does just its own share.
bool CTablonView::on_message(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
    case WM_INITMENUPOPUP:
        // No background is erased here; the repaint covers the window, which avoids a flash
        // between the two.
        result = 0;
        return true;
    case WM_MBUTTONDOWN:
        panning_ = true;
        pan_from_ = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        result = 0;
        return true;
    case WM_MBUTTONUP:
        panning_ = false;
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        // While panning in fitted mode neither branch runs: the paper does not move and the tip is
        // not updated.
        if (panning_ && !full_) {
            const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            int dx = 0, dy = 0;
            if (scroll_h_ && at.x != pan_from_.x) {
                // Each move passes on just the distance since the last one. Dragging from x 200 to
                // 190 gives dx 10, the position rises by 10, and the paper follows the hand to the
                // left. The start point advances only on an axis that has a bar.
                dx = pan_from_.x - at.x;
                pan_from_.x = at.x;
            }
            if (scroll_v_ && at.y != pan_from_.y) {
                dy = pan_from_.y - at.y;
                pan_from_.y = at.y;
            }
            if (dx || dy) ScrollByDelta(dx, dy);
        } else if (!panning_) {
            on_mouse_move(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        }
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        // The tool is a temporary that lasts for this one message, so state needed between
        // messages cannot be kept in it.
        CDrawTool(*this).OnLButtonDown(wp, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        result = 0;
        return true;
    case WM_LBUTTONDBLCLK:
        CDrawTool(*this).OnLButtonDblClk();
        result = 0;
        return true;
    case WM_RBUTTONDOWN:
        CDrawTool(*this).OnRButtonDown(wp, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        result = 0;
        return true;
    case WM_SETCURSOR:
        if (CDrawTool(*this).OnSetCursor(LOWORD(lp))) {
            result = TRUE;
            return true;
        }
        return false;
    case WM_LBUTTONUP:
        result = 0;
        return true;
    case WM_MOUSEWHEEL:
        on_wheel(wp, lp);
        result = 0;
        return true;
    case WM_HSCROLL:
        // 0xFF in the other axis's byte keeps that axis still; the vertical case below mirrors
        // this.
        result = ScrollByCode(LOWORD(wp) | (0xFF << 8), static_cast<short>(HIWORD(wp)));
        return true;
    case WM_VSCROLL:
        result = ScrollByCode(0xFF | (LOWORD(wp) << 8), static_cast<short>(HIWORD(wp)));
        return true;
    case WM_SHOWWINDOW:
        if (wp) {
            // Set before the redraw, which paints immediately: OnDraw would refuse while the flag
            // is still 0.
            is_draw_ = 1;
            if (HWND w = control_window()) {
                RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            }
        } else if (lp <= 4) {
            // From here OnDraw and Draw return S_FALSE until the window is shown again.
            is_draw_ = 0;
        }
        return false;
    case WM_KEYDOWN:
        // Delete is the one key acted on; other key presses are consumed as well.
        if (wp == VK_DELETE) OnDelete();
        result = 0;
        return true;
    case WM_COMMAND:
        if (on_command(LOWORD(wp))) {
            result = 0;
            return true;
        }
        return false;
    case kEmbeddedContentMessage: {
        // The embedded object's server replaced its content: one step records it.
        auto* object = reinterpret_cast<IUnknown*>(lp);
        platform::ComPtr<IQDrawObj> draw;
        if (object && SUCCEEDED(object->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw) {
            // Nest(true) and Nest(false) must stay paired around the step, with Commit after them.
            // When the host's engine keeps the history, no step is added here, but the bracket and
            // the commit still run.
            history_->Nest(true);
            if (!history_->HasEngine())
                history_->Add(std::make_unique<CCommandDrawObj>(strings::kMoveStep, kEmbeddedChanged, object, this));
            history_->Nest(false);
            history_->Commit();
        }
        result = 0;
        return true;
    }
    case WM_DESTROY:
        // Cleans up while the window handle is still valid; returning false then lets the normal
        // destruction continue.
        on_destroy();
        return false;
    default:
        return false;
    }
}

}  // namespace tablonpane
