#pragma once
// CHeadingSubProp (coclass HeadingSubProp): the "文字列" page of an item row. It edits the row's
// item name (written to the item while the user types), the texts of the row's further item
// columns, the row height and whether the row is printed (these three at Apply), and can give
// every row this row's line at once. While open it listens to the item document, so a rename
// made elsewhere (the tree of the data page on the same frame) shows in the name box.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>

#include <presetta/irostelfieldset.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <schedra/iprojitem.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "net_prop_page.h"

namespace schedra {

class CHeadingSubProp final : public NetPropPage<CHeadingSubProp, IRostelNotifySink> {
public:
    static constexpr const CLSID& kClassId = CLSID_HeadingSubProp;

    // Control ids of the page's template.
    static constexpr int kName = 1013;
    static constexpr int kSubData = 1154;
    static constexpr int kHeight = 202;
    static constexpr int kSpin = 203;
    static constexpr int kAllLines = 204;
    static constexpr int kMinHeight = 205;
    static constexpr int kPrint = 229;

    // The row heights Apply stores and the spin reaches.
    static constexpr int kLowestHeight = 2;
    static constexpr int kHighestHeight = 50;
    static constexpr std::size_t kMaxName = 4096;

    CHeadingSubProp();

    // IRostelNotifySink: whatever changed, the name box shows the item's name again.
    HRESULT STDMETHODCALLTYPE OnChanged(LONG lCHID, IUnknown* pUnk) override;

    // Gives every other row a copy of this row's line; false (after a beep) when the row has
    // none. The page's dirty state stays as it was.
    bool give_all_rows_this_line();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnDestroy() override;
    HRESULT OnApply() override;

private:
    void fill_sub_data();
    void edit_sub_data();
    void listen();
    void stop_listening();
    SHORT column_count() const;

    platform::ComPtr<IProjItem> heading_;
    SHORT row_ = -1;
    bool is_title_ = true;
    SHORT min_height_ = kLowestHeight;
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IRostelFieldSet> fields_;
    platform::ComPtr<IRostel> item_;
    platform::ComPtr<IUnknown> document_;
    std::u16string name_;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace schedra
