#pragma once
// The about box: the program's caption and product line, the program's version from its
// version block and the maker's notice, with an OK button.
#include <platform/ui/dialog.h>

#include <string>

namespace apps_common {

class CAboutDlg : public platform::ui::Dialog {
public:
    static constexpr UINT kDialogId = 300;
    static constexpr int kProductText = 1001;
    static constexpr int kVersionText = 1002;
    static constexpr int kNoticeText = 1003;

    // The caption and the product line are the program's own.
    CAboutDlg(std::u16string_view caption, std::u16string_view product);

protected:
    BOOL OnInitDialog() override;
};

// The version line of the about box for a file version ("1.0.0.57" gives
// "バージョン 1.0.0 (ビルド 57)"); "バージョン不明" without one.
std::u16string AboutVersionText(const char16_t* file_version);

// The build number of a program: the lowest part of its file version, empty when unknown.
std::u16string BuildNumberOf(std::u16string_view file_version);

}  // namespace apps_common

#include "apps_common.h"
