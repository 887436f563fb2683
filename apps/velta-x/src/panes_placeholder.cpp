// The panes and pages whose contents come later (see panes_placeholder.h).
#include "panes_placeholder.h"

#include <platform/ui/window.h>

#include "velta_app.h"

namespace veltax {

int CWebView::OnCreate()
{
    // The splash has shown start-up until the main frame stands; it goes with the next messages.
    if (CVeltaXApp* app = theApp(); app && IsWindow(app->m_hSplash)) PostMessage(app->m_hSplash, WM_CLOSE, 0, 0);
    return PanePlaceholder::OnCreate();
}

PagePlaceholder::~PagePlaceholder()
{
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

BOOL PagePlaceholder::Create(HWND parent, UINT id)
{
    hwnd_ = platform::ui::create_window(parent, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, {}, static_cast<int>(id));
    return hwnd_ ? TRUE : FALSE;
}

}  // namespace veltax
