#pragma once
// The about box: the product name, the program's version from its version block and the
// maker's notice, with an OK button.
#include <platform/ui/dialog.h>

#include <string>

namespace veltax {

class CAboutDlg : public platform::ui::Dialog {
public:
    static constexpr UINT kDialogId = 300;
    static constexpr int kProductText = 1001;
    static constexpr int kVersionText = 1002;
    static constexpr int kNoticeText = 1003;

    CAboutDlg();

protected:
    BOOL OnInitDialog() override;
};

// The version line of the about box for a file version ("1.0.0.57" gives
// "バージョン 1.0.0 (ビルド 57)"); "バージョン不明" without one.
std::u16string AboutVersionText(const char16_t* file_version);

}  // namespace veltax
