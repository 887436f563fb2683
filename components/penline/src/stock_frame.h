#pragma once
// Showing an attribute's pages in the suite's stock property frame.
#include <platform/com/ole.h>

#include <array>

namespace penline {

// The suite's colour page, shown next to an attribute's own page.
inline constexpr CLSID kQStd64ColorProp = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");

// Calls the stock property frame with the owner (the active window when null), the caption,
// one object (also the context object) and two pages. Answers the frame's result: S_OK after
// OK, S_FALSE after Cancel; E_FAIL when the frame library or its entry cannot be found.
HRESULT show_stock_frame(HWND owner, BSTR caption, IUnknown* object, const std::array<CLSID, 2>& pages);

// Replaces the frame for tests (nullptr restores the real one).
using StockFrameFn = HRESULT (*)(HWND owner, BSTR caption, IUnknown* object, const std::array<CLSID, 2>& pages);
void set_stock_frame_for_testing(StockFrameFn fn);

}  // namespace penline
