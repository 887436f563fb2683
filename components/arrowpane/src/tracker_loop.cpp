// The modal loop of the drag trackers and the auto-scroll at the network pane's edges.
#include <platform/ui/controls.h>
#include <platform/ui/ime.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <schedra/iqsheetdc.h>

#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

namespace {

// Keeps the input method away from the window while a loop runs.
class LoopInputMethodOff {
public:
    // With `off` false the stored handle stays null, so neither the constructor nor the destructor
    // touches the input context.
    LoopInputMethodOff(HWND hwnd, bool off) : hwnd_(off ? hwnd : nullptr)
    {
        if (hwnd_) previous_ = ImmAssociateContext(hwnd_, nullptr);
    }
    ~LoopInputMethodOff()
    {
        // A message dispatched by the loop may have destroyed the window, so it is checked before
        // the old context goes back.
        if (hwnd_ && IsWindow(hwnd_)) ImmAssociateContext(hwnd_, previous_);
    }
    LoopInputMethodOff(const LoopInputMethodOff&) = delete;
    LoopInputMethodOff& operator=(const LoopInputMethodOff&) = delete;

private:
    HWND hwnd_;
    HIMC previous_ = nullptr;
};

// Reads the live cursor, not the message's coordinates, so a queued or reposted move is handled at
// the pointer's present place. A cursor at client (100, 50) with offset (3, -2) gives (103, 48).
POINT loop_pointer(HWND hwnd, POINT offset)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    return POINT{p.x + offset.x, p.y + offset.y};
}

}  // namespace

// The context is fetched on first request and kept for the rest of the step; a step that draws
// nothing fetches none.
HDC DragStep::dc() const
{
    if (!dc_ && drawn) dc_ = GetDC(drawn);
    return dc_;
}

bool RunDragLoop(const DragLoopSettings& s, const std::function<bool(const DragStep&)>& step)
{
    // If a window of this thread already has the capture, no step runs and the caller is told by
    // false.
    if (GetCapture()) return false;
    HWND hwnd = s.capture;
    LoopInputMethodOff ime(hwnd, s.input_method_off);
    SetCapture(hwnd);
    // Pending paints are done before the first step draws: a later one would wipe feedback that a
    // step expects to erase by drawing it again.
    UpdateWindow(hwnd);
    if (s.clip && s.clip != hwnd) UpdateWindow(s.clip);
    DragStep d;
    d.drawn = s.clip ? s.clip : hwnd;
    // Gives the step's context back, however the step ends.
    struct StepDone {
        DragStep& d;
        ~StepDone()
        {
            if (d.dc_) ReleaseDC(d.drawn, d.dc_);
            d.dc_ = nullptr;
        }
    };
    // Losing the capture also ends the loop, and the step then gets neither Cancel nor End.
    while (GetCapture() == hwnd) {
        // Built anew for each message, so its destructor gives the context back on `continue` and
        // `break` too.
        StepDone done{d};
        if (!GetMessage(&d.msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the outer message loop also sees it.
            PostQuitMessage(static_cast<int>(d.msg.wParam));
            break;
        }
        const UINT m = d.msg.message;
        const bool cancel = s.can_cancel && ((m == WM_KEYDOWN && d.msg.wParam == VK_ESCAPE) || m == WM_RBUTTONDOWN);
        if (cancel) {
            d.kind = DragStep::Cancel;
            d.pt = loop_pointer(hwnd, s.pointer_offset);
            step(d);
            break;
        }
        // Key presses are swallowed, including Escape when `can_cancel` is off.
        if (m == WM_KEYDOWN) continue;
        if (m == WM_MOUSEMOVE || m == s.end_message) {
            d.kind = m == s.end_message ? DragStep::End : DragStep::Move;
            d.pt = loop_pointer(hwnd, s.pointer_offset);
            // An End step finishes the loop whatever the step answers; a Move step goes on only
            // while it answers true.
            if (!step(d) || d.kind == DragStep::End) break;
            continue;
        }
        if (m == WM_LBUTTONDOWN && s.drop_left_press) continue;
        DispatchMessage(&d.msg);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    return true;
}

RECT AutoScrollZone(const CProjView& view)
{
    const ViewLayout& l = view.layout();
    RECT client{0, 0, 0, 0};
    GetClientRect(view.control_window(), &client);
    // The right and bottom limits lie half a cell inside the client area: a width of 800 with
    // columns of 40 puts the right limit at 780.
    return RECT{l.item_area_width, l.header_height, client.right - l.column_width / 2,
                client.bottom - l.row_height / 2};
}

bool InsideZone(POINT pt, const RECT& zone)
{
    return pt.x >= zone.left && pt.x < zone.right && pt.y >= zone.top && pt.y < zone.bottom;
}

AutoScrollResult AutoScrollToward(CProjView& view, POINT pt, const RECT& zone, unsigned axes, const MSG& move)
{
    AutoScrollResult r;
    r.outside = !InsideZone(pt, zone);
    if (!r.outside) return r;
    ViewLayout& l = view.layout();
    IQSheetDC* sheet = view.sheet();
    LONG left = l.left_column, top = l.top_row;
    if (axes & kScrollSideways) {
        if (pt.x < zone.left) left = std::max<LONG>(0, left - l.h_line_step);
        // The outer `max` keeps a view already past the last column from jumping back: at column
        // 10 with last column 8 and step 3, the result stays 10.
        if (pt.x >= zone.right) left = std::max(l.left_column, std::min(l.right_column, left + l.h_line_step));
    }
    if (axes & kScrollUpDown) {
        if (pt.y < zone.top) top = std::max<LONG>(0, top - l.v_line_step);
        if (pt.y >= zone.bottom) top = std::max(l.top_row, std::min(l.bottom_row, top + l.v_line_step));
    }
    r.columns = left - l.left_column;
    r.rows = top - l.top_row;
    // At a scroll limit both differences are zero, so there is no repaint and no reposted message.
    if (!r.scrolled()) return r;
    if (r.columns) {
        l.left_column = left;
        if (sheet) sheet->put_LeftColumn(0, left);
    }
    if (r.rows) {
        l.top_row = top;
        if (sheet) sheet->put_TopRow(0, top);
    }
    HWND hwnd = view.control_window();
    // The repaint finishes before this returns, so callers may draw their feedback afresh straight
    // away.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Posting the move again keeps the scroll going while the pointer rests outside the zone.
    PostMessage(hwnd, move.message, move.wParam, move.lParam);
    return r;
}

PointDragResult RunPointDrag(CProjView& view, const DragLoopSettings& settings, unsigned axes, POINT& point,
                             const std::function<void(POINT&, POINT)>& move, const std::function<void()>& each)
{
    PointDragResult r;
    const RECT zone = AutoScrollZone(view);
    r.ran = RunDragLoop(settings, [&](const DragStep& d) {
        if (d.kind == DragStep::Cancel) {
            r.cancelled = true;
            return false;
        }
        r.ended = d.kind == DragStep::End;
        r.moved = r.moved || d.kind == DragStep::Move;
        const AutoScrollResult scroll = AutoScrollToward(view, d.pt, zone, axes, d.msg);
        // Outside the zone `move` is not called; `each` still runs.
        if (!scroll.outside && (d.pt.x != point.x || d.pt.y != point.y)) {
            POINT p = d.pt;
            move(p, point);
            // `move` may have snapped or refused the point, so its version, not the raw pointer,
            // is what the next step compares with.
            point = p;
        }
        each();
        return true;
    });
    return r;
}

DragTip::DragTip(HWND owner, std::u16string_view text) : owner_(owner), text_(text)
{
    tip_ = CreateWindowEx(0, u"tooltips_class32", nullptr, WS_POPUP, 0, 0, 0, 0, owner, nullptr);
    if (!tip_) return;
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_TRACK;
    info.hwnd = owner_;
    // The owner window and id 0 together identify the tool; the later update and delete calls must
    // pass the same pair.
    info.uId = 0;
    info.lpszText = text_.data();
    SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    SendMessage(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

DragTip::~DragTip()
{
    // The tip is owned by `owner_`, and Windows destroys it along with that window.
    if (!tip_ || !IsWindow(tip_)) return;
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner_;
    info.uId = 0;
    SendMessage(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
    DestroyWindow(tip_);
}

void DragTip::set_text(std::u16string_view text)
{
    text_ = text;
    if (!tip_) return;
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner_;
    info.uId = 0;
    info.lpszText = text_.data();
    SendMessage(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

void DragTip::move_to(POINT screen)
{
    // The message carries two 16-bit halves; a negative coordinate, as on a monitor left of the
    // primary one, keeps its low word, so -5 travels as 0xFFFB.
    if (tip_) SendMessage(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

SIZE DragTip::size() const
{
    RECT r{0, 0, 0, 0};
    if (tip_) GetWindowRect(tip_, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace arrowpane
