#pragma once
// IProjCellTexts: the item-list cell texts of one activity, a row at a time. Each text is the one
// IRostelColumn::get_ColName answers for the column index; what get_ColName looks up for every
// cell (the project, the layer list's column identifiers, the time scale) is looked up once for
// the row. A list of thousands of activities asks once per row instead of once per cell.
#include <platform/com/unknown.h>

#include <string>

PLATFORM_INTERFACE(IProjCellTexts, IUnknown, "449F4F8F-03A8-477B-AE5D-EED83D07D97C")
{
    // For i in [0, count): texts[i] the text of column indexes[i], answered[i] whether there is
    // one (get_ColName would answer S_OK); a column without one leaves texts[i] empty.
    virtual HRESULT STDMETHODCALLTYPE GetCellTexts(const SHORT* indexes, LONG count, std::u16string* texts,
                                                   BOOL* answered) = 0;
};
