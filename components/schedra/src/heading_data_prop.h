#pragma once
// CHeadingDataProp (coclass HeadingDataProp): the "データ" page of an item row. It shows the
// items below the row's item in the item tree control, where the user edits them in place, and
// its delete button empties the item's subtree. Every change reaches the item document at once,
// so Apply writes nothing; the frame's host keeps the undo step and puts the items back on
// Cancel. While the page exists the item (and, for the root, its top-level items) is in edit
// mode 1; the modes it had come back when the page goes.
#include <platform/com/com_ptr.h>

#include <rostelstore/irostel.h>
#include <schedra/ids.h>
#include <schedra/iprojitem.h>
#include <vector>

#include "item_tree_site.h"
#include "net_prop_page.h"

namespace schedra {

class CHeadingDataProp final : public NetPropPage<CHeadingDataProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_HeadingDataProp;

    // Control ids of the page's template.
    static constexpr int kTree = 1193;
    static constexpr int kDelete = 1056;
    static constexpr int kProperties = 1054;
    static constexpr int kAdd = 1055;
    static constexpr int kImport = 236;

    CHeadingDataProp();

    // The tree control's face while the page shows one.
    platform::ComPtr<IRostelTreeView> tree() const { return tree_.view(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnDestroy() override;

private:
    // Sites the tree over the item's subtree; false, with the edit modes left alone, when there
    // is no tree control to show it in.
    bool show_tree();
    void set_modes(SHORT mode);

    platform::ComPtr<IProjItem> heading_;
    platform::ComPtr<IRostel> item_;
    ItemTreeSite tree_;
    bool is_root_ = false;
    bool modes_set_ = false;
    SHORT saved_mode_ = 2;
    // The root's top-level items and the modes they had, when the page opened on the root.
    std::vector<std::pair<platform::ComPtr<IRostel>, SHORT>> children_;
};

}  // namespace schedra
