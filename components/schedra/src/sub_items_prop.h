#pragma once
// CSubItemsProp (coclass SubItemsProp): the "補助項目" page of a project. It chooses the source of
// the heading items, the project's main item area or one of its sub-item masters, shows a copy
// of the chosen source's item tree in the item tree control (edits there change only the copy),
// and deletes masters. The choice is written at Apply; a deletion happens at once.
#include <platform/com/com_ptr.h>

#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/isubitems.h>
#include <string>

#include "item_tree_site.h"
#include "net_prop_page.h"

namespace schedra {

class CSubItemsProp final : public NetPropPage<CSubItemsProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_SubItemsProp;

    // Control ids of the page's template.
    static constexpr int kMainArea = 1142;
    static constexpr int kMasters = 1143;
    static constexpr int kPrimaryName = 1141;
    static constexpr int kMasterList = 1138;
    static constexpr int kAdd = 1139;
    static constexpr int kDelete = 1140;
    static constexpr int kSaveMaster = 227;
    static constexpr int kTree = 1193;

    CSubItemsProp();
    ~CSubItemsProp() override;

    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;

    SHORT current() const noexcept { return current_; }
    platform::ComPtr<IRostelTreeView> tree() const { return tree_.view(); }
    // The item document the tree shows (always a copy made for the page); null before one is shown.
    IUnknown* shown_document() const noexcept { return shown_.get(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnDestroy() override;
    HRESULT OnApply() override;

private:
    void fill_masters();
    void update_controls();
    void show_main_area();
    bool show_master(SHORT index);
    bool show_copy(IRostelDocument* source);
    void delete_master();
    SHORT master_count() const;

    std::u16string primary_name_;
    std::u16string data_source_;
    HIMAGELIST images_ = nullptr;
    bool main_chosen_ = true;
    platform::ComPtr<ISubItems> subs_;
    platform::ComPtr<IUnknown> shown_;
    platform::ComPtr<IPlanwork> document_;
    ItemTreeSite tree_;
    SHORT current_ = -1;
    bool filling_ = true;
};

}  // namespace schedra
