/*
 * Shows a document page by page in a dialog with a button row and a scrollable child window that
 * paints the page through the caller's draw callback. Buttons, keys, wheel and mouse all end in
 * GoToPage, Zoom or scroll_by, which change the page number, zoom step or scroll offset and then
 * go through update_bars. That clamps the offset, sets the bars and invalidates the view, so the
 * next paint picks up the new state. Page size and bars are not stored but computed afresh by
 * geometry from the view's current client area.
 */
#include <platform/com/color.h>
#include <platform/frame/print_preview.h>
#include <platform/gdi/api.h>
#include <platform/ui.h>
#include <platform/ui/menu.h>

#include <algorithm>
#include <string>

namespace platform::frame {

using namespace platform::ui;

namespace {

// The grey around the page and the page's margin to the window, in pixels.
constexpr int kMargin = 12;
// Pixels one wheel notch or arrow key scrolls a zoomed page.
constexpr int kScrollStep = 40;
// The page view's place in the window as first shown, in dialog units: under the buttons.
constexpr RECT kViewArea{4, 22, 456, 326};

// Positions are in dialog units. The buttons are 52 wide and start every 56, which leaves gaps of
// 4; the page text follows at 344. The closing button carries IDCANCEL, so it takes the same path
// as a cancelled dialog.
DialogTemplate preview_template(std::u16string title)
{
    DialogTemplate d;
    d.caption = std::move(title);
    d.cx = 460;
    d.cy = 330;
    d.style = WS_POPUP | WS_CAPTION;
    auto button = [](int id, int x, std::u16string text) {
        return control(id, ControlKind::Button, x, 4, 52, 14, std::move(text), BS_PUSHBUTTON | WS_TABSTOP);
    };
    d.controls = {
        button(kPreviewPrint, 4, u"印刷(&P)..."),
        button(kPreviewNext, 60, u"次ページ(&N)"),
        button(kPreviewPrev, 116, u"前ページ(&V)"),
        button(kPreviewZoomIn, 172, u"拡大(&I)"),
        button(kPreviewZoomOut, 228, u"縮小(&O)"),
        button(IDCANCEL, 284, u"閉じる(&C)"),
        control(kPreviewPageText, ControlKind::Static, 344, 7, 110, 8),
    };
    return d;
}

// Page 2 of 5 gives "ページ 2 / 5". The digits are plain ASCII, so widening them char by char is
// enough.
std::u16string page_text(int page, int count)
{
    auto digits = [](int n) {
        const std::string d = std::to_string(n);
        return std::u16string(d.begin(), d.end());
    };
    return u"ページ " + digits(page) + u" / " + digits(count);
}

}  // namespace

PrintPreview::PrintPreview(std::u16string title, PreviewPages pages)
    : Dialog(preview_template(std::move(title))), pages_(std::move(pages))
{
    // At least one page and a paper of at least 1 by 1: GoToPage clamps between 1 and the count,
    // which needs a count not below 1, and geometry divides by the paper size.
    pages_.count = std::max(pages_.count, 1);
    pages_.paper.cx = std::max<LONG>(pages_.paper.cx, 1);
    pages_.paper.cy = std::max<LONG>(pages_.paper.cy, 1);
}

PrintPreview::~PrintPreview() = default;

BOOL PrintPreview::OnInitDialog()
{
    // Must come before view_area, which measures the growth of the window against this first
    // client size.
    GetClientRect(hwnd(), &initial_client_);
    view_ = create_window(
        hwnd(), view_area(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL,
        [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return view_proc(h, msg, wp, lp); }, kPreviewPageView);
    refresh();
    if (view_) SetFocus(view_);
    // FALSE because the focus was set here; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

RECT PrintPreview::view_area() const
{
    // The template's place, its right and bottom margins kept as the window grows.
    RECT area = kViewArea;
    MapDialogRect(hwnd(), &area);
    RECT client{};
    GetClientRect(hwnd(), &client);
    // With a first client width of 920 and a template edge at 912, a window grown to 1000 gives
    // 992: the margin of 8 stays. The later max keeps the view at least one pixel wide and high
    // when the window is very small.
    const LONG right = client.right - (initial_client_.right - area.right);
    const LONG bottom = client.bottom - (initial_client_.bottom - area.bottom);
    return RECT{area.left, area.top, std::max(right, area.left + 1), std::max(bottom, area.top + 1)};
}

PrintPreview::Geometry PrintPreview::geometry() const
{
    RECT client{};
    if (view_) GetClientRect(view_, &client);
    Geometry g;
    // The whole page fits the view at 100; a larger one scrolls under the view's bars.
    const double room_x = std::max<LONG>(client.right - 2 * kMargin, 1);
    const double room_y = std::max<LONG>(client.bottom - 2 * kMargin, 1);
    // The smaller ratio wins so that both directions fit. A view of 424 by 624 leaves 400 by 600
    // inside the margins; paper of 2000 by 3000 then gets 0.2 and fills it exactly.
    const double fit = std::min(room_x / pages_.paper.cx, room_y / pages_.paper.cy);
    const double scale = fit * kZoomSteps[zoom_step_] / 100.0;
    g.width = std::max(1, static_cast<int>(pages_.paper.cx * scale));
    g.height = std::max(1, static_cast<int>(pages_.paper.cy * scale));
    // A bar along one edge takes room from the other direction, which may then need its bar too.
    for (int pass = 0; pass < 2; ++pass) {
        // In that example, 400 plus both margins is just 424 and needs no bar, but once a vertical
        // bar takes its width the same page no longer fits across. The second pass catches this.
        g.across = g.width + 2 * kMargin > client.right - (g.down ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        g.down = g.height + 2 * kMargin > client.bottom - (g.across ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    }
    g.seen_x = std::max<int>(client.right - (g.down ? GetSystemMetrics(SM_CXVSCROLL) : 0), 1);
    g.seen_y = std::max<int>(client.bottom - (g.across ? GetSystemMetrics(SM_CYHSCROLL) : 0), 1);
    return g;
}

RECT PrintPreview::page_rect() const
{
    const Geometry g = geometry();
    // A page smaller than the view stands in its middle; a larger one scrolls.
    const int x = g.across ? kMargin - scroll_.x : (g.seen_x - g.width) / 2;
    const int y = g.down ? kMargin - scroll_.y : (g.seen_y - g.height) / 2;
    return RECT{x, y, x + g.width, y + g.height};
}

void PrintPreview::update_bars()
{
    if (!view_) return;
    const Geometry g = geometry();
    // The one place where offsets are limited, so callers may overshoot freely. A direction
    // without a bar is reset to 0, which also makes dragging a fully visible page do nothing.
    scroll_.x = g.across ? std::clamp<LONG>(scroll_.x, 0, g.width + 2 * kMargin - g.seen_x) : 0;
    scroll_.y = g.down ? std::clamp<LONG>(scroll_.y, 0, g.height + 2 * kMargin - g.seen_y) : 0;
    const struct {
        int bar;
        bool shown;
        int extent, seen, pos;
    } bars[] = {{SB_HORZ, g.across, g.width + 2 * kMargin, g.seen_x, scroll_.x},
                {SB_VERT, g.down, g.height + 2 * kMargin, g.seen_y, scroll_.y}};
    for (const auto& b : bars)
        platform::ui::show_window_scroll_bar(view_, b.bar, b.shown, b.extent, b.seen, b.pos);
    InvalidateRect(view_, nullptr, TRUE);
}

void PrintPreview::scroll_bar(int bar, WORD code, int track)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(view_, bar, &si)) return;
    const int page = static_cast<int>(si.nPage);
    int to = si.nPos;
    switch (code) {
    case SB_LINEUP:
        to -= kScrollStep;
        break;
    case SB_LINEDOWN:
        to += kScrollStep;
        break;
    case SB_PAGEUP:
        to -= page;
        break;
    case SB_PAGEDOWN:
        to += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        to = track;
        break;
    case SB_TOP:
        to = si.nMin;
        break;
    case SB_BOTTOM:
        to = si.nMax;
        break;
    default:
        return;
    }
    // The target position becomes a distance from the current offset, so bar movements share
    // scroll_by and its clamping. SB_BOTTOM may therefore aim past the last valid position.
    const LONG now = bar == SB_HORZ ? scroll_.x : scroll_.y;
    scroll_by(bar == SB_HORZ ? to - now : 0, bar == SB_VERT ? to - now : 0);
}

void PrintPreview::GoToPage(int page)
{
    // Out-of-range requests stay on the first or last page, so callers pass page_ + 1 or page_ - 1
    // unchecked. The scroll offset is kept from page to page.
    page_ = std::clamp(page, 1, pages_.count);
    refresh();
}

void PrintPreview::Zoom(int steps)
{
    const int last = static_cast<int>(std::size(kZoomSteps)) - 1;
    zoom_step_ = std::clamp(zoom_step_ + steps, 0, last);
    // The old offset was in pixels of the previous page size, so a new zoom starts at the top left
    // corner.
    scroll_ = POINT{0, 0};
    refresh();
}

void PrintPreview::refresh()
{
    SetDlgItemText(kPreviewPageText, page_text(page_, pages_.count));
    EnableDlgItem(kPreviewNext, page_ < pages_.count);
    EnableDlgItem(kPreviewPrev, page_ > 1);
    EnableDlgItem(kPreviewZoomIn, zoom_step_ + 1 < static_cast<int>(std::size(kZoomSteps)));
    EnableDlgItem(kPreviewZoomOut, zoom_step_ > 0);
    update_bars();
}

void PrintPreview::scroll_by(int dx, int dy)
{
    scroll_.x += dx;
    scroll_.y += dy;
    update_bars();
}

bool PrintPreview::OnCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case kPreviewPrint:
        // Nothing is printed here: the dialog ends with this id as its result, which tells a print
        // request from a plain close.
        EndDialog(kPreviewPrint);
        return true;
    case kPreviewClose:
    case IDCANCEL:
        EndDialog(IDCANCEL);
        return true;
    case kPreviewNext:
        GoToPage(page_ + 1);
        break;
    case kPreviewPrev:
        GoToPage(page_ - 1);
        break;
    case kPreviewZoomIn:
        Zoom(+1);
        break;
    case kPreviewZoomOut:
        Zoom(-1);
        break;
    default:
        return false;
    }
    // The keys keep working after a button was used.
    if (view_) SetFocus(view_);
    return true;
}

bool PrintPreview::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Serves key presses that reach the dialog itself; view_proc calls the same key method while
    // the page view has the focus.
    if (msg == WM_KEYDOWN && key(static_cast<UINT>(wp))) {
        result = 0;
        return true;
    }
    // Without the view there is nothing to move yet, and initial_client_ may not be set.
    if (msg == WM_SIZE && view_) {
        // The page view fills the window under the buttons; the page is fitted to it again.
        const RECT area = view_area();
        MoveWindow(view_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        update_bars();
    }
    return false;
}

bool PrintPreview::key(UINT vk)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Only with Ctrl: a plain P falls through the switch and is left unhandled.
    if (ctrl && vk == 'P') return OnCommand(kPreviewPrint, 0, nullptr);
    switch (vk) {
    case VK_NEXT:
    case VK_RIGHT:
    case 'N':
        GoToPage(page_ + 1);
        return true;
    case VK_PRIOR:
    case VK_LEFT:
    case 'V':
        GoToPage(page_ - 1);
        return true;
    case VK_HOME:
        GoToPage(1);
        return true;
    case VK_END:
        GoToPage(pages_.count);
        return true;
    case VK_ADD:
    case 0xBB:  // the main keyboard's + (=) key
        Zoom(+1);
        return true;
    case VK_SUBTRACT:
    case 0xBD:  // the main keyboard's - key
        Zoom(-1);
        return true;
    case VK_DOWN:
        scroll_by(0, kScrollStep);
        return true;
    case VK_UP:
        scroll_by(0, -kScrollStep);
        return true;
    case VK_ESCAPE:
        EndDialog(IDCANCEL);
        return true;
    default:
        return false;
    }
}

LRESULT PrintPreview::view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        if (!dc) return 0;
        RECT client{};
        GetClientRect(hwnd, &client);
        // Paints the whole client area, which is why WM_ERASEBKGND below reports the background as
        // done: erasing first would only add flicker.
        FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
        const RECT page = page_rect();
        const RECT shadow{page.left + 4, page.top + 4, page.right + 4, page.bottom + 4};
        FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (pages_.draw) {
            // The saved state undoes the clipping and whatever the callback selects or changes in
            // the device context. The callback gets the 1-based page number and the full page
            // rectangle, which may reach beyond the view when zoomed.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
            pages_.draw(dc, page_, page);
            RestoreDC(dc, saved);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        // A zoomed page is dragged about with the mouse.
        drag_from_ = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        dragging_ = true;
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_ && (wp & MK_LBUTTON)) {
            const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Dragging from x 100 to 90 adds 10 to the offset, which moves the page 10 pixels left
            // with the pointer. The start point then moves along, so each message scrolls just its
            // own distance.
            scroll_by(drag_from_.x - at.x, drag_from_.y - at.y);
            drag_from_ = at;
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (dragging_) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
            // procedure; that nested call then finds no drag to end.
            dragging_ = false;
            if (msg == WM_LBUTTONUP) ReleaseCapture();
        }
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        scroll_bar(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_MOUSEWHEEL:
        // Above the lowest zoom step the wheel scrolls, at the lowest it turns pages. Only the
        // sign of the delta counts: 240 moves no further than 120, and a positive one goes up or
        // back.
        if (zoom_step_ > 0)
            scroll_by(0, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -kScrollStep : kScrollStep);
        else
            GoToPage(page_ + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : 1));
        return 0;
    case WM_KEYDOWN:
        if (key(static_cast<UINT>(wp))) return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace platform::frame
