/*
 * Answers the view's sheet queries from a FakeSheet held in `figures`, which supplies the
 * geometry, row heights and row objects, and adds only what the item area needs on top. A test
 * calls set_rows first, then attaches the object as the document's sheet. Heights written through
 * the interface land in `figures`, so the forwarded queries and the row search work from the same
 * data as the tests that read or change it directly.
 */
#pragma once
// A sheet geometry for the item-area tests: the figures, rows and row positions of FakeSheet
// (view_fixture.h), with item texts, heights that can be set, and rows found by their object.
#include <string>
#include <vector>

#include "view_fixture.h"

namespace arrowpane_test {

// Row i is described by three lists, `figures->heights`, `figures->items` and `texts`, which
// set_rows fills to one length. Code that adds or removes rows must keep them in step, since the
// methods check only the list they use.
class ItemSheetFake final : public platform::ComObject<ItemSheetFake, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    ComPtr<FakeSheet> figures = FakeSheet::make();
    std::vector<std::u16string> texts;  // the first column's text of each row

    // `rows` rows of `height` units in a network right of x 200 and below y 40 (FakeSheet's
    // network_sheet figures), each with an object of its own and the text "row<n>".
    void set_rows(std::size_t rows, SHORT height, const arrowpane::SheetFigures& f)
    {
        figures->f = f;
        figures->heights.assign(rows, height);
        // Dropping the old objects makes pointers taken earlier from row() stale, so a test
        // fetches them again after a second set_rows.
        figures->items.clear();
        texts.clear();
        for (std::size_t i = 0; i < rows; ++i) {
            figures->items.push_back(ComPtr<IUnknown>(static_cast<IPropertyNotifySink*>(RecordingSink::make().get())));
            // The number is one character, '0' + i, so it is a digit only for rows 0 to 9: i = 3
            // gives "row3".
            texts.push_back(u"row" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        }
    }
    // The pointer is lent, kept alive by `figures->items`, and i must be below the row count.
    IUnknown* row(std::size_t i) const { return figures->items[i].query<IUnknown>().get(); }

    HRESULT get_Columns(LONG p, LONG* v) override { return figures->get_Columns(p, v); }
    HRESULT get_Rows(LONG p, LONG* v) override { return figures->get_Rows(p, v); }
    HRESULT get_RowHeaderWidth(LONG p, LONG* v) override { return figures->get_RowHeaderWidth(p, v); }
    HRESULT get_ColumnHeaderHeight(LONG p, LONG* v) override { return figures->get_ColumnHeaderHeight(p, v); }
    HRESULT get_ColumnUnitWidth(LONG p, LONG* v) override { return figures->get_ColumnUnitWidth(p, v); }
    HRESULT get_RowUnitHeight(LONG p, LONG* v) override { return figures->get_RowUnitHeight(p, v); }
    HRESULT get_UnitPerPage(LONG* v) override { return figures->get_UnitPerPage(v); }
    HRESULT get_LeftColumn(LONG p, LONG* v) override { return figures->get_LeftColumn(p, v); }
    HRESULT get_RightColumn(LONG p, LONG* v) override { return figures->get_RightColumn(p, v); }
    HRESULT get_TopRow(LONG p, LONG* v) override { return figures->get_TopRow(p, v); }
    HRESULT get_BottomRow(LONG p, LONG* v) override { return figures->get_BottomRow(p, v); }
    HRESULT get_ItemFieldWidth(LONG p, LONG* v) override { return figures->get_ItemFieldWidth(p, v); }
    HRESULT get_ItemCount(SHORT* v) override { return figures->get_ItemCount(v); }
    HRESULT get_ItemHeight(SHORT i, SHORT* v) override { return figures->get_ItemHeight(i, v); }
    HRESULT put_ItemHeight(SHORT i, SHORT v) override
    {
        if (i < 0 || i >= static_cast<SHORT>(figures->heights.size())) return E_INVALIDARG;
        figures->heights[static_cast<std::size_t>(i)] = v;
        return S_OK;
    }
    HRESULT get_ItemObject(SHORT i, IUnknown** v) override { return figures->get_ItemObject(i, v); }
    HRESULT get_ItemVisibility(SHORT i, LONG* v) override { return figures->get_ItemVisibility(i, v); }
    HRESULT get_ItemFont(SHORT, IFontDisp** v) override { return *v = nullptr, S_OK; }
    HRESULT get_ItemText(SHORT i, SHORT column, BSTR* v) override
    {
        // Column 0 is the only one with texts.
        if (i < 0 || i >= static_cast<SHORT>(texts.size()) || column != 0) return E_INVALIDARG;
        *v = SysAllocStringLen(texts[i].data(), static_cast<UINT>(texts[i].size()));
        return S_OK;
    }
    HRESULT put_ItemText(SHORT i, SHORT column, BSTR v) override
    {
        if (i < 0 || i >= static_cast<SHORT>(texts.size()) || column != 0) return E_INVALIDARG;
        // A null BSTR counts as the empty text.
        texts[i] = v ? std::u16string(v, SysStringLen(v)) : std::u16string();
        return S_OK;
    }
    HRESULT _SHtoLP(SHORT d, LONG s, LONG o, LONG* v, LONG p) override { return figures->_SHtoLP(d, s, o, v, p); }
    // Rows only: the row a y lies in and the pixels below its top.
    HRESULT _LPtoSH(SHORT dir, LONG y, LONG* seg, LONG* off, LONG, LONG) override
    {
        if (dir != 1) return E_NOTIMPL;
        for (LONG i = 0; i < static_cast<LONG>(figures->heights.size()); ++i) {
            LONG top = 0, bottom = 0;
            _SHtoLP(1, i, 0, &top, 0);
            _SHtoLP(1, i + 1, 0, &bottom, 0);
            // The bottom edge belongs to the next row: with row 1 from y 60 to 80, y 70 gives row
            // 1 and offset 10, while y 80 gives row 2 and offset 0.
            if (y >= top && y < bottom) return *seg = i, *off = y - top, S_OK;
        }
        return E_FAIL;
    }
    SHORT FindItemIndex(IUnknown* row) override
    {
        // COM identity holds only between IUnknown pointers, so both sides are queried for it
        // before comparing.
        for (std::size_t i = 0; i < figures->items.size(); ++i)
            if (this->row(i) == ComPtr<IUnknown>(row).query<IUnknown>().get()) return static_cast<SHORT>(i);
        return -1;
    }
};

}  // namespace arrowpane_test
