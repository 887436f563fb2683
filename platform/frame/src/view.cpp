#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/view.h>
#include <platform/ui/window.h>

namespace platform::frame {

View::View() = default;

View::~View()
{
    if (doc_) doc_->RemoveView(this);
    if (IsWindow(hwnd_)) {
        // The window may outlive the object for a moment (deleted from the event loop).
        hwnd_->set_proc({});
        ::DestroyWindow(hwnd_);
    }
}

BOOL View::Create(HWND parent, int id)
{
    RECT r{0, 0, 100, 100};
    if (IsWindow(parent)) GetClientRect(parent, &r);
    hwnd_ = platform::ui::create_window(
        parent, r, WS_CHILD | WS_VISIBLE, [this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); }, id);
    return hwnd_ ? TRUE : FALSE;
}

void View::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, LPARAM, void*)
{
    if (IsWindow(hwnd_)) InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT View::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // Commands from the view's own children travel the frame's routing.
    if (msg == WM_COMMAND && frame_ && frame_->OnCommand(wp, lp)) return 0;
    return DefWindowProc(hwnd_, msg, wp, lp);
}

BOOL View::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL View::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    if (dispatch_own(id, code, ui)) return TRUE;
    return doc_ && doc_->OnCmdMsg(id, code, ui);
}

}  // namespace platform::frame
