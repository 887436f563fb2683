#pragma once
// CPrintRangesProp (coclass PrintRangesProp): the page on which the user keeps a project's print
// ranges: the list of ranges, adding, deleting and generating monthly or weekly ones, the
// selected range's name, slots (with the managed span inside them) and rows, which range is the
// document's current one (none: the whole project), and the document's print header row, footer
// row and automatic relocation.
//
// Choosing a range or the whole range, adding, deleting and generating act on the document at
// once; Apply writes the selected range's edits and the three document settings. A managed span
// is never shorter than the minimum span (6 slots apart with day slots, 7 otherwise).
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>

#include <chronoruler/iqtimescale.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>

#include <string>

#include "net_prop_page.h"

namespace schedra {

class CPrintRangesProp final : public NetPropPage<CPrintRangesProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_PrintRangesProp;

    // Control ids of the page's template and the toolbar's commands.
    static constexpr int kList = 1025;
    static constexpr int kNumber = 1032;
    static constexpr int kName = 1050;
    static constexpr int kLinked = 239;
    static constexpr int kStartDate = 1046;
    static constexpr int kEndDate = 1047;
    static constexpr int kStartMonthSpin = 211;
    static constexpr int kEndMonthSpin = 212;
    static constexpr int kStartWeekSpin = 213;
    static constexpr int kEndWeekSpin = 214;
    static constexpr int kStartRow = 1048;
    static constexpr int kEndRow = 1049;
    static constexpr int kHeader = 1051;
    static constexpr int kFooter = 1057;
    static constexpr int kClearHeader = 230;
    static constexpr int kClearFooter = 231;
    static constexpr int kManagedStart = 1058;
    static constexpr int kManagedEnd = 1059;
    static constexpr int kAdd = 1052;
    static constexpr int kDelete = 1053;
    static constexpr int kWholeRange = 1062;
    static constexpr int kAutoRelocate = 1054;
    static constexpr int kMonthly = 1063;
    static constexpr int kWeekly = 1064;

    CPrintRangesProp();
    ~CPrintRangesProp() override;

    // What the page holds, for its tests.
    SHORT current_index() const noexcept { return index_; }
    LONG start_slot() const noexcept { return start_; }
    LONG end_slot() const noexcept { return end_; }
    LONG managed_start() const noexcept { return managed_start_; }
    LONG managed_end() const noexcept { return managed_end_; }
    SHORT header_row() const noexcept { return header_; }
    SHORT footer_row() const noexcept { return footer_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    class Quiet;

    bool usable() const;
    void fill_list();
    void load_controls();
    void disable_range_controls();
    void enable_after_refill();
    void select_combo(int id, LONG value);
    void refuse(UINT message);
    void apply_now();
    void selection_changed();
    void choose_whole_range();
    void add_range();
    void delete_range();
    void generate(bool monthly);
    void combo_changed(int id);
    void header_footer_changed(int id);
    void spin(int id, int delta);
    std::u16string date_text(LONG slot) const;

    platform::ComPtr<IPlanwork> document_;
    platform::ComPtr<IQTimeScale> scale_;
    platform::ComPtr<IPrintRanges> ranges_;
    platform::ComPtr<IPrintRange> current_;
    platform::ComPtr<IUnknown> items_root_;
    SHORT index_ = -1;
    std::u16string name_;
    SHORT start_row_ = 0, end_row_ = 0;
    LONG start_ = 0, end_ = 0;
    LONG managed_start_ = 0, managed_end_ = 0;
    bool linked_ = true;
    LONG last_slot_ = 0;
    SHORT last_row_ = -1;
    LONG show_holiday_ = 1;
    SHORT time_unit_ = 0;
    bool auto_relocate_ = true;
    SHORT header_ = -1, footer_ = -1;
    SHORT min_span_ = 7;
    HIMAGELIST icons_ = nullptr;
    HIMAGELIST tool_images_ = nullptr;
};

}  // namespace schedra
