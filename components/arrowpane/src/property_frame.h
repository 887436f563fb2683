#pragma once
// The property frames of the network view library: every frame is the stock frame, shown over
// one object. Tests put a frame of their own in its place.
#include <platform/com/ole.h>
#include <platform/com/unknown.h>

#include <functional>

namespace arrowpane {

using PropertyFrameFn =
    std::function<HRESULT(HWND owner, LPCOLESTR caption, IUnknown* object, ULONG page_count, const CLSID* pages,
                          IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases)>;

// Shows the pages over the object; S_OK after OK, S_FALSE after Cancel, E_FAIL when the stock
// frame's library cannot be had.
HRESULT ShowPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown* object, ULONG page_count, const CLSID* pages,
                          IUnknown* context, LPCOLESTR color_aliases = nullptr, LPCOLESTR font_aliases = nullptr);

// Replaces the frame (an empty function restores the stock frame); answers the previous one.
PropertyFrameFn SetPropertyFrame(PropertyFrameFn frame);

}  // namespace arrowpane
