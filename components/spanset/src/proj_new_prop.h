#pragma once
// CProjNewProp: the term page of a project template (ProjNewProp). It shows the template's
// term in its controls and hands each control event to a TermCalculator, which keeps the day
// counts, checks the limits and writes the template on Apply; the page then shows the result.
#include <platform/ui/propertypage.h>

#include <spanset/ids.h>

#include "term_calc.h"
#include "term_images.h"

namespace spanset {

class CProjNewProp : public platform::ui::PropertyPageImpl<CProjNewProp> {
public:
    // Control ids of dialog 178.
    static constexpr int kName = 1051;
    static constexpr int kStart = 256;
    static constexpr int kEnd = 257;
    static constexpr int kCalendarRadio = 258;
    static constexpr int kDays = 1045;
    static constexpr int kWorkingRadio = 259;
    static constexpr int kWorkDays = 1046;
    static constexpr int kCalculate = 1144;
    static constexpr int kSlotSize = 1059;
    static constexpr int kUnit = 1060;
    static constexpr int kYearMaster = 253;
    static constexpr int kWeekMaster = 1014;
    static constexpr int kHappy = 203;
    static constexpr int kErrorTarget = 202;

    CProjNewProp();

    // Apply runs even while the page is clean: it then tells the user there was nothing to do.
    HRESULT Apply() override;

    const TermCalculator& calculator() const { return calc_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;

private:
    void fill_units();
    void fill_slot_sizes();
    // Writes the calculator's fields into the controls (without hearing them as edits).
    void show_fields();
    void set_date(int id, DATE day);
    void set_number(int id, LONG value);
    void set_ime(int id, bool open);

    TermCalculator calc_;
    ImageListOwner images_;
    bool filling_ = false;
};

}  // namespace spanset
