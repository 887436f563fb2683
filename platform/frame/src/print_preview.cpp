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
    pages_.count = std::max(pages_.count, 1);
    pages_.paper.cx = std::max<LONG>(pages_.paper.cx, 1);
    pages_.paper.cy = std::max<LONG>(pages_.paper.cy, 1);
}

PrintPreview::~PrintPreview() = default;

BOOL PrintPreview::OnInitDialog()
{
    RECT area{4, 22, 456, 326};
    MapDialogRect(hwnd(), &area);
    view_ = create_window(
        hwnd(), area, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
        [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return view_proc(h, msg, wp, lp); }, kPreviewPageView);
    refresh();
    if (view_) SetFocus(view_);
    return FALSE;
}

RECT PrintPreview::page_rect() const
{
    RECT client{};
    if (view_) GetClientRect(view_, &client);
    const double room_x = std::max<LONG>(client.right - 2 * kMargin, 1);
    const double room_y = std::max<LONG>(client.bottom - 2 * kMargin, 1);
    const double fit = std::min(room_x / pages_.paper.cx, room_y / pages_.paper.cy);
    const double scale = fit * kZoomSteps[zoom_step_] / 100.0;
    const int w = std::max(1, static_cast<int>(pages_.paper.cx * scale));
    const int h = std::max(1, static_cast<int>(pages_.paper.cy * scale));
    // A page narrower than the window stands in its middle; a wider one scrolls.
    const int x = w + 2 * kMargin <= client.right ? (client.right - w) / 2 : kMargin - scroll_.x;
    const int y = h + 2 * kMargin <= client.bottom ? (client.bottom - h) / 2 : kMargin - scroll_.y;
    return RECT{x, y, x + w, y + h};
}

void PrintPreview::GoToPage(int page)
{
    page_ = std::clamp(page, 1, pages_.count);
    refresh();
}

void PrintPreview::Zoom(int steps)
{
    const int last = static_cast<int>(std::size(kZoomSteps)) - 1;
    zoom_step_ = std::clamp(zoom_step_ + steps, 0, last);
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
    if (view_) InvalidateRect(view_, nullptr, TRUE);
}

void PrintPreview::scroll_by(int dx, int dy)
{
    RECT client{};
    GetClientRect(view_, &client);
    const RECT page = page_rect();
    const LONG w = page.right - page.left, h = page.bottom - page.top;
    scroll_.x = std::clamp<LONG>(scroll_.x + dx, 0, std::max<LONG>(0, w + 2 * kMargin - client.right));
    scroll_.y = std::clamp<LONG>(scroll_.y + dy, 0, std::max<LONG>(0, h + 2 * kMargin - client.bottom));
    InvalidateRect(view_, nullptr, TRUE);
}

bool PrintPreview::OnCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case kPreviewPrint:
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
    if (msg == WM_KEYDOWN && key(static_cast<UINT>(wp))) {
        result = 0;
        return true;
    }
    return false;
}

bool PrintPreview::key(UINT vk)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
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
        FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
        const RECT page = page_rect();
        const RECT shadow{page.left + 4, page.top + 4, page.right + 4, page.bottom + 4};
        FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (pages_.draw) {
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
        return 0;
    case WM_MOUSEWHEEL:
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
