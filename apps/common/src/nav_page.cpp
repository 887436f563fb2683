// A page of the navigation bar (see nav_page.h).
#include "nav_page.h"

#include <platform/ui/window.h>

namespace apps_common {

CNavigationPage::~CNavigationPage()
{
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

BOOL CNavigationPage::Create(HWND parent, UINT id)
{
    hwnd_ = platform::ui::create_window(parent, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, {}, static_cast<int>(id));
    return hwnd_ ? TRUE : FALSE;
}

}  // namespace apps_common
