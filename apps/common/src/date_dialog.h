#pragma once
// The date picker of the editors' date properties.
#include <platform/com/datetime.h>
#include <platform/ui/dialog.h>

namespace apps_common {

// A month calendar shown at a screen position with a date selected; OK takes the calendar's
// date, Cancel leaves the caller's.
class CQDateDlg : public platform::ui::Dialog {
public:
    static constexpr int kCalendar = 1003;

    CQDateDlg();

    platform::DateTime m_date;
    int m_x = 0;
    int m_y = 0;
    // The height of what the picker opens below (the date's row): without room below the
    // picker opens above it. The picker is always kept on the screen.
    int m_anchor_height = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace apps_common

#include "apps_common.h"
