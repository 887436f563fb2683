#pragma once
// The property sheet of one draw object: what the stock frame is given (the object it edits, the
// caption, the pages and the colour and font labels), the choice of a field for a system text or
// date that has none, and what a cancelled sheet is rolled back to.
#include <platform/com/guid.h>
#include <platform/com/ole.h>

#include <functional>
#include <string>
#include <tablonstore/iqdrawobj.h>
#include <vector>

namespace tablonstore {

// Shows the sheet of `element` (IQDrawObj::ShowProperty).
HRESULT ShowDrawObjectSheet(IQDrawObj* element, HWND owner);

// The frame the sheet calls (the arguments of common::ShowStockPropertyFrame); tests put one in
// its place to see what the sheet hands over and to answer for it. Null restores the stock frame.
using DrawSheetFrame =
    std::function<HRESULT(HWND owner, LPCOLESTR caption, IUnknown** objects, ULONG count, const CLSID* pages,
                          ULONG page_count, IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases)>;
void SetDrawSheetFrameForTests(DrawSheetFrame frame);

}  // namespace tablonstore
