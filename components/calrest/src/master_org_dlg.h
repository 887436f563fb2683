#pragma once
// The organise dialogs of the holiday libraries (CYMstOrgDlg, dialog 202, and CWMstOrgDlg,
// dialog 203): a tree of the library's entry names beside the editor control of its kind. The
// user creates, copies, renames and deletes entries and toggles the flags of the selected one;
// each change goes to the library at once. OK hands back the name of the selected entry; Cancel
// puts the library back as it was when the dialog opened (its JSON text, taken at the start).
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/ui/dialog.h>
#include <platform/ui/imagelist.h>

#include <calrest/ids.h>
#include <calrest/imasterlib.h>
#include <calrest/imstview.h>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "control_host.h"
#include "master_records.h"

namespace calrest {

struct YearOrganiseKind {
    using Library = IYMasterLib;
    using View = IYMstView;
    using Record = CYearObj;
    static constexpr const CLSID& view_clsid() { return CLSID_YMstView; }
    static constexpr int kEditor = 219;
    static constexpr int kProgress = 202;
    static constexpr bool kYearly = true;
};

struct WeekOrganiseKind {
    using Library = IWMasterLib;
    using View = IWMstView;
    using Record = CWeekObj;
    static constexpr const CLSID& view_clsid() { return CLSID_WMstView; }
    static constexpr int kEditor = 216;
    static constexpr int kProgress = 226;
    static constexpr bool kYearly = false;
};

template <typename K> class MasterOrgDlg : public platform::ui::Dialog {
public:
    // Control ids of both dialogs; the editor control's id is the kind's.
    static constexpr int kOk = 6;
    static constexpr int kTree = 220;
    static constexpr int kCreate = 221;
    static constexpr int kRename = 222;
    static constexpr int kDelete = 223;
    static constexpr int kCopy = 224;
    static constexpr int kEditor = K::kEditor;

    // `preselect` names the entry selected at the start (the library's default name).
    MasterOrgDlg(typename K::Library* library, std::u16string preselect);
    ~MasterOrgDlg() override;

    // After OK: the name of the entry the user picked.
    const std::u16string& chosen_name() const { return chosen_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    // Refills the tree from the library's names; answers the first item (null when empty).
    HTREEITEM fill_tree();
    HTREEITEM item_at(int position) const;
    int position_of(HTREEITEM item) const;
    HTREEITEM caret() const;
    // Attaches the master of entry `position` to the editor control.
    void show_entry(int position);
    // Adds `master` as a new entry named after the pattern with Count + 1; the library takes
    // the reference over. The new position, or -1 when nothing was added.
    int add_entry(platform::ComPtr<IUnknown> master);
    // After create or copy: refill, and select, show and edit the new entry.
    void after_add(int position);
    void copy_entry();
    void delete_entry();

    platform::ComPtr<typename K::Library> library_;
    std::u16string chosen_;
    platform::Bstr snapshot_;
    int preselect_ = 0;
    HostedControl editor_;
    struct ImageListDeleter {
        void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
    };
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter> images_;
};

using CYMstOrgDlg = MasterOrgDlg<YearOrganiseKind>;
using CWMstOrgDlg = MasterOrgDlg<WeekOrganiseKind>;

extern template class MasterOrgDlg<YearOrganiseKind>;
extern template class MasterOrgDlg<WeekOrganiseKind>;

}  // namespace calrest
