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

}  // namespace veltax
