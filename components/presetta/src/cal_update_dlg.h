#pragma once
// CCalUpdateDlg: asks for the name under which the calendar set page lists its set among the
// named calendars of a display mode. It has only OK: nothing else closes it.
#include <platform/ui/dialog.h>

#include <string>

namespace presetta {

class CCalUpdateDlg : public platform::ui::Dialog {
public:
    // Control ids of dialog 180.
    static constexpr int kMode = 268;
    static constexpr int kName = 271;
    static constexpr std::size_t kNameLimit = 259;

    explicit CCalUpdateDlg(std::u16string mode_name);

    std::u16string mode_name;
    std::u16string name;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
};

}  // namespace presetta
