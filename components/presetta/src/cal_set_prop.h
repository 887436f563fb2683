#pragma once
// CQCalSetProp (QCalSetProp): the page that edits the calendar header of one object: the rows of
// its set, the two date lines with their counting bases, and keeping the set as the stored
// standard of its display mode or among the mode's named calendars. Rows, date-line kinds and
// base modes change on the set at once; the date lines' own start dates are written at Apply.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <array>
#include <presetta/iqcalset.h>
#include <string>

#include "cal_row_list.h"
#include "cal_rows.h"

namespace presetta {

class CQCalSetProp : public platform::ui::PropertyPageImpl<CQCalSetProp> {
public:
    // Control ids of dialog 172 besides the row list's.
    static constexpr int kStoreStandard = 272;
    static constexpr int kAddToList = 273;
    static constexpr int kBaseMode1 = 294;
    static constexpr int kBaseMode2 = 292;
    static constexpr int kBaseDate1 = 295;
    static constexpr int kBaseDate2 = 293;

    CQCalSetProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    // Fills the list and the date-line base lists and pickers.
    void fill();
    void show_base_controls();
    void store_standard();
    void add_to_list();

    CalRowList rows_;
    platform::ComPtr<IUnknown> system_;  // only held
    std::array<SHORT, 2> base_mode_{0, 0};
    std::array<Moment, 2> base_date_{};
};

}  // namespace presetta
