#pragma once
// The suite's modal property frame, which lives in the stock-page library. That library is not
// linked: it is loaded for each call and unloaded right after. It is found through the registry
// store, by the absolute path registered for its colour page class, never by a bare file name
// or a search path.
#include <platform/com/ole.h>
#include <platform/com/unknown.h>

#include <string>

namespace common {

// The stock page library's colour page (QStd64ColorProp), whose registration names the library.
inline constexpr CLSID kStockPageLibraryClass = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");

// The frame exported by the stock page library (C linkage, name "QStd64PropertyFrame"):
// owner, caption, object count, objects, page count, pages, context, colour alias JSON text,
// font alias JSON text (both may be null). S_OK after OK, S_FALSE after Cancel, E_FAIL otherwise.
using QStd64PropertyFrameFn = HRESULT (*)(HWND owner, LPCOLESTR caption, ULONG object_count, IUnknown** objects,
                                          ULONG page_count, const CLSID* pages, IUnknown* context,
                                          LPCOLESTR color_aliases, LPCOLESTR font_aliases);

// Shows the pages over the objects in the stock frame and answers its result; E_FAIL when the
// library is not registered, its path is not absolute, it cannot be loaded or it lacks the
// export. The alias lists ([{"key": property, "alias": label}, ...]) label the colour and font
// properties; callers without labels pass none.
HRESULT ShowStockPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown** objects, ULONG object_count,
                               const CLSID* pages, ULONG page_count, IUnknown* context,
                               LPCOLESTR color_aliases = nullptr, LPCOLESTR font_aliases = nullptr);

// The registered absolute path of the stock page library; empty when there is none.
std::u16string StockPageLibraryPath();

}  // namespace common
