#pragma once
// CQCalDispProp (QCalDispProp): the page of the calendar display defaults: the time grid, how
// holidays show, the named calendars of each display mode (added, removed and named on the
// display at once), the default calendar, and the rows of each calendar, which the page keeps in
// a set of its own, read from and written to the calendar's registry key as the user moves
// between calendars.
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/propertypage.h>

#include <memory>
#include <presetta/iqcaldisplay.h>
#include <presetta/iqcalset.h>
#include <type_traits>

#include "cal_row_list.h"

namespace presetta {

class CQCalDispProp : public platform::ui::PropertyPageImpl<CQCalDispProp> {
public:
    // Control ids of dialog 143 besides the row list's.
    static constexpr int kTimeGrid = 208;
    static constexpr int kViewHoliday = 209;
    static constexpr int kHolidayFill = 206;
    static constexpr int kTree = 213;
    static constexpr int kTreeAdd = 217;
    static constexpr int kTreeDelete = 219;
    static constexpr int kTreeEdit = 221;

    CQCalDispProp();

    // The identifier of the calendar whose rows the page holds; 0 for none.
    SHORT shown_calendar() const { return current_id_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    struct ImageListDeleter {
        void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
    };

    HWND tree() const { return GetDlgItem(kTree); }
    LPARAM item_data(HTREEITEM item) const;
    // Rebuilds the tree for the time grid and answers the item of the default calendar.
    HTREEITEM build_tree();
    // Selects the item without hearing it as the user's choice.
    void select_item(HTREEITEM item, bool scroll_to_top);
    // The tree's selection moved to `item`.
    void entered(HTREEITEM item);
    // Stores the rows of the calendar the page holds.
    void leave_calendar();
    void update_tree_buttons(SHORT id);

    void add_calendar();
    void delete_calendar();
    void edit_name();
    bool end_name_edit(const TVITEMW& item);

    CalRowList rows_;
    platform::ComPtr<IQCalDisplay> display_;
    platform::ComPtr<IUnknown> system_;  // only held
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter> images_;
    SHORT time_grid_ = 0;
    SHORT default_id_ = 0;
    SHORT current_id_ = 0;
    bool building_ = false;
};

}  // namespace presetta
