#pragma once
// The two small modal dialogs the print ranges page shows before it has the document generate
// ranges: CMonthGenDlg asks how far each monthly range reaches before and after its month
// (0 none, 1 a whole month, 2 from or to the 15th), CWeekGenDlg whether each weekly range takes
// in the week before and the week after. Each only collects its two values; OK takes them from
// the controls, Cancel leaves them as they were given.
#include <platform/ui/dialog.h>

namespace schedra {

class CMonthGenDlg final : public platform::ui::Dialog {
public:
    static constexpr int kBefore = 225;
    static constexpr int kAfter = 226;

    CMonthGenDlg();
    LONG months_before = 0;
    LONG months_after = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CWeekGenDlg final : public platform::ui::Dialog {
public:
    static constexpr int kPrevWeek = 234;
    static constexpr int kNextWeek = 235;

    CWeekGenDlg();
    LONG prev_week = 1;
    LONG next_week = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace schedra
