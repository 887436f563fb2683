#pragma once
// The face through which the item page and the item views reach the browser pane of their host:
// its current address and navigation to another one. The host's web companion answers it under
// the interface id below.
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IRostelWebView, IUnknown, "A0D6DF20-3B92-416D-AA0C-437A9C727857")
{
    // The address shown now, allocated with CoTaskMemAlloc.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPOLESTR * uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCOLESTR uri) = 0;
};
