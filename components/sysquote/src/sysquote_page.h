#pragma once
// CQSysquoteProp (QSysquoteProp): the page that lists a system strings table with a check box
// for each entry's visibility, and adds, deletes and edits entries. Additions, deletions and
// edits reach the table at once; the check boxes are written at Apply. When an object handed to
// the page also answers IQSysObj, the page shows that host's own values of its fields.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>

namespace sysquote {

class CQSysquoteProp : public platform::ui::PropertyPageImpl<CQSysquoteProp> {
public:
    static constexpr int kList = 201;
    static constexpr int kAdd = 203;
    static constexpr int kDelete = 204;
    static constexpr int kEdit = 205;

    CQSysquoteProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    HWND list() const { return GetDlgItem(kList); }
    int selected_row() const;
    // The entry a row stands for (the table's own pointer, no reference of the row's).
    platform::ComPtr<ISysquoteItem> entry_of(int row) const;
    bool row_checked(int row) const;

    void fill_list();
    void update_buttons();
    void select_row(int row);
    void changed();

    void add_entry();
    void delete_entry();
    void edit_entry();

    platform::ComPtr<IQSysquote> table_;
    platform::ComPtr<IQSysObj> host_;
    SHORT highest_id_ = 0;
    bool filling_ = false;
};

}  // namespace sysquote
