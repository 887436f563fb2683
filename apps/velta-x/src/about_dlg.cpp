// The about box (see about_dlg.h).
#include "about_dlg.h"

#include <platform/version.h>

#include "library_strings.h"
#include "velta_app.h"

namespace veltax {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// Builds the layout in dialog units. The version line gets no text here because it is known only
// at run time; OnInitDialog fills it in.
platform::ui::DialogTemplate about_template()
{
    platform::ui::DialogTemplate t;
    t.caption = strings::kAboutCaption;
    t.cx = 235;
    t.cy = 80;
    t.controls = {
        control(CAboutDlg::kProductText, ControlKind::Static, 40, 10, 188, 10, strings::kAboutProduct),
        control(CAboutDlg::kVersionText, ControlKind::Static, 40, 24, 188, 10),
        control(CAboutDlg::kNoticeText, ControlKind::Static, 40, 38, 188, 10, strings::kAboutNotice),
        control(IDOK, ControlKind::Button, 178, 59, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

}  // namespace

// A null version is treated as an empty one, and a version without a build number gives the "no
// version" text.
std::u16string AboutVersionText(const char16_t* file_version)
{
    const std::u16string version = file_version ? file_version : u"";
    const std::u16string build = BuildNumberOf(version);
    if (build.empty()) return strings::kAboutNoVersion;
    const std::u16string release = version.substr(0, version.rfind(u'.'));
    return std::u16string(strings::kAboutVersion) + release + u" (" + strings::kAboutBuild + build + u")";
}

CAboutDlg::CAboutDlg() : Dialog(about_template()) {}

BOOL CAboutDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const platform::ModuleVersion& version = platform::module_version();
    // Without a version block null is passed on, so the line says the version is unknown.
    SetDlgItemText(kVersionText, AboutVersionText(version.has_block ? version.file_version : nullptr));
    return TRUE;
}

}  // namespace veltax
