// The about box (see about_dlg.h).
#include "about_dlg.h"

#include <platform/version.h>

#include "common_strings.h"

namespace apps_common {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The version line starts without text because it depends on the running program; OnInitDialog
// fills it once the controls exist.
platform::ui::DialogTemplate about_template(std::u16string_view caption, std::u16string_view product)
{
    platform::ui::DialogTemplate t;
    t.caption = std::u16string(caption);
    t.cx = 235;
    t.cy = 80;
    t.controls = {
        control(CAboutDlg::kProductText, ControlKind::Static, 40, 10, 188, 10, std::u16string(product)),
        control(CAboutDlg::kVersionText, ControlKind::Static, 40, 24, 188, 10),
        control(CAboutDlg::kNoticeText, ControlKind::Static, 40, 38, 188, 10, strings::kAboutNotice),
        control(IDOK, ControlKind::Button, 178, 59, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

}  // namespace

std::u16string BuildNumberOf(std::u16string_view file_version)
{
    // "major.minor.patch.build": the build is the fourth part, shown as a plain decimal.
    std::size_t dots = 0, start = std::u16string_view::npos;
    // A fourth dot leaves start where it was but takes dots to 4, so the next test turns down
    // "1.2.3.4.5".
    for (std::size_t i = 0; i < file_version.size(); ++i)
        if (file_version[i] == u'.' && ++dots == 3) start = i + 1;
    if (dots != 3 || start >= file_version.size()) return {};
    unsigned long value = 0;
    for (char16_t c : file_version.substr(start)) {
        if (c < u'0' || c > u'9') return {};
        value = value * 10 + static_cast<unsigned long>(c - u'0');
        // Tested after each digit, so the value is at most 65535 before it is multiplied by ten
        // and a long run of digits cannot overflow it.
        if (value > 0xFFFF) return {};
    }
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string AboutVersionText(const char16_t* file_version)
{
    const std::u16string version = file_version ? file_version : u"";
    const std::u16string build = BuildNumberOf(version);
    if (build.empty()) return strings::kAboutNoVersion;
    const std::u16string release = version.substr(0, version.rfind(u'.'));
    return std::u16string(strings::kAboutVersion) + release + u" (" + strings::kAboutBuild + build + u")";
}

CAboutDlg::CAboutDlg(std::u16string_view caption, std::u16string_view product)
    : Dialog(about_template(caption, product))
{}

BOOL CAboutDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const platform::ModuleVersion& version = platform::module_version();
    SetDlgItemText(kVersionText, AboutVersionText(version.has_block ? version.file_version : nullptr));
    return TRUE;
}

}  // namespace apps_common
