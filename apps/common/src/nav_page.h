#pragma once
// A page of the navigation bar: a child window with its control id, created into the bar. The
// editors' pages (folder, library, favourites) derive from it; the frame creates every page
// through it.
#include <platform/ui/types.h>

namespace apps_common {

class CNavigationPage {
public:
    CNavigationPage() = default;
    virtual ~CNavigationPage();
    CNavigationPage(const CNavigationPage&) = delete;
    CNavigationPage& operator=(const CNavigationPage&) = delete;

    // A plain child window of `parent` with the id; a page with contents makes its own.
    virtual BOOL Create(HWND parent, UINT id);
    HWND hwnd() const { return hwnd_; }

protected:
    HWND hwnd_ = nullptr;
};

}  // namespace apps_common

#include "apps_common.h"
