#pragma once
// The small zoom dialog that opens under the status bar's zoom pane: a slider from 10 % to
// 200 %, a button back to 100 % and the percentage as text.
#include <platform/ui/dialog.h>

namespace apps_common {

class OpticalZoomDlg : public platform::ui::Dialog {
public:
    static constexpr int kSlider = 2001;
    static constexpr int kReset = 2002;
    static constexpr int kValue = 2003;
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 200;

    OpticalZoomDlg();

    // The screen rectangle of the pane the dialog opens under: its top-left corner goes to the
    // rectangle's left and bottom.
    RECT m_rcPane{};
    // The zoom in percent: given by the caller, read back after IDOK.
    int m_nZoom = 100;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;

private:
    void show_zoom();
};

}  // namespace apps_common

#include "apps_common.h"
