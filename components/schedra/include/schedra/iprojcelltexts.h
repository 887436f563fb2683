#pragma once
// IProjCellTexts: the item-list cell texts of one activity, a row at a time. Each text is the one
// IRostelColumn::get_ColName answers for the column index; what get_ColName looks up for every
// cell (the project, the layer list's column identifiers, the time scale) is looked up once for
// the row. A list of thousands of activities asks once per row instead of once per cell, and a
// pass over them all shares those look-ups between its rows.
#include <platform/com/unknown.h>

#include <string>

PLATFORM_INTERFACE(IProjCellTexts, IUnknown, "5722F3FF-BBBA-4A54-BCEE-0775EB435D10")
{
    // For i in [0, count): texts[i] the text of column indexes[i], answered[i] whether there is
    // one (get_ColName would answer S_OK); a column without one leaves texts[i] empty.
    virtual HRESULT STDMETHODCALLTYPE GetCellTexts(const SHORT* indexes, LONG count, std::u16string* texts,
                                                   BOOL* answered) = 0;
    // The same for one row of a pass over many rows, during which nothing changes. `pass` carries
    // what the rows share (the project, the column identifiers, the time scale, the layer's name,
    // the item names of the heading rows) from one row to the next: null before the first row,
    // made by that call, handed in again for every further row, released by the caller after the
    // pass. A row of another layer looks them up afresh. E_INVALIDARG for a pass this call did
    // not make.
    virtual HRESULT STDMETHODCALLTYPE GetPassCellTexts(const SHORT* indexes, LONG count, std::u16string* texts,
                                                       BOOL* answered, IUnknown** pass) = 0;
};
