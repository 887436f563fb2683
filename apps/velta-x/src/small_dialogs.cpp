// The editor's small dialogs and the toolbar menu button (see small_dialogs.h).
#include "small_dialogs.h"

#include <platform/frame/toolbar.h>
#include <platform/ui/window.h>

namespace veltax {

namespace {

using platform::ui::ControlKind;
using platform::ui::control;

// Both templates below share these captions, so a change here shows in the two dialogs alike.
constexpr char16_t kSdOk[] = u"OK";
constexpr char16_t kSdCancel[] = u"キャンセル";

// The three static texts start empty and OnInitDialog fills them by id. Rows stand 20 units apart
// (y 14, 34, 54), and a text ends at 14 + 220 = 234, which leaves 6 units before the spin controls
// at x 240.
platform::ui::DialogTemplate disp_font_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"ダイアログ";
    t.cx = 320;
    t.cy = 200;
    t.controls = {
        control(CDispFontDlg::kActivityFontText, ControlKind::Static, 14, 14, 220, 12),
        control(CDispFontDlg::kCalendarFontText, ControlKind::Static, 14, 34, 220, 12),
        control(CDispFontDlg::kItemFontText, ControlKind::Static, 14, 54, 220, 12),
        control(CDispFontDlg::kSpinFirst, ControlKind::UpDown, 240, 14, 12, 14),
        control(CDispFontDlg::kSpinSecond, ControlKind::UpDown, 240, 34, 12, 14),
        control(IDOK, ControlKind::Button, 206, 178, 50, 14, kSdOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 263, 178, 50, 14, kSdCancel, WS_TABSTOP),
    };
    return t;
}

platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"ダイアログ";
    t.cx = 320;
    t.cy = 200;
    t.controls = {
        control(IDOK, ControlKind::Button, 209, 179, 50, 14, kSdOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 263, 179, 50, 14, kSdCancel, WS_TABSTOP),
    };
    return t;
}

}  // namespace

CDispFontDlg::CDispFontDlg() : Dialog(disp_font_template()) {}

// The base class runs first, then the caller's strings go into the texts, so the members must be
// set before DoModal. Returning TRUE leaves the initial focus to the dialog manager.
BOOL CDispFontDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetDlgItemText(kActivityFontText, m_strActivityFont);
    SetDlgItemText(kCalendarFontText, m_strCalFont);
    SetDlgItemText(kItemFontText, m_strItemFont);
    return TRUE;
}

// The parent is just stored here; DoModal passes it on, so the window must still exist at that
// point.
CPageDlg::CPageDlg(HWND parent, IPlanwork* project) : Dialog(page_template()), m_hParent(parent), m_pProject(project) {}

BOOL CClassViewMenuButton::AttachTo(platform::frame::ToolBar& bar) const
{
    return bar.SetMenuButton(id_, menu_);
}

}  // namespace veltax
