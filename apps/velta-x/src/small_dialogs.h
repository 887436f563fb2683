#pragma once
// Small dialogs of the editor: the display-font dialog of the document's screen-font command,
// the page command's dialog, and the toolbar button that opens a menu. The property pane's date
// picker is the shared library's (date_dialog.h).
#include <platform/ui/dialog.h>

#include "date_dialog.h"

#include <string>

struct IPlanwork;

namespace platform::frame {
class ToolBar;
}

namespace veltax {

// The screen font size with the descriptions of the project's three fonts. The caller fills the
// members before DoModal and reads the size back after OK.
class CDispFontDlg : public platform::ui::Dialog {
public:
    static constexpr int kSpinFirst = 1001;
    static constexpr int kSpinSecond = 1002;
    static constexpr int kActivityFontText = 1003;
    static constexpr int kCalendarFontText = 1004;
    static constexpr int kItemFontText = 1005;

    CDispFontDlg();

    std::u16string m_strActivityFont;
    std::u16string m_strCalFont;
    std::u16string m_strItemFont;
    SHORT m_nScreenFontSize = 0;

protected:
    BOOL OnInitDialog() override;
};

// The dialog of the page command: OK and Cancel on an otherwise empty page, opened for a project.
class CPageDlg : public platform::ui::Dialog {
public:
    // The project is not held: the dialog lives inside the command that holds it.
    CPageDlg(HWND parent, IPlanwork* project);

    // Runs modally over the parent it was made with.
    INT_PTR DoModal() { return Dialog::DoModal(m_hParent); }

    HWND m_hParent;
    IPlanwork* m_pProject;
};

// A toolbar button that opens a menu; the chosen item is the command sent to the bar's owner.
class CClassViewMenuButton {
public:
    CClassViewMenuButton(UINT id, HMENU menu) : id_(id), menu_(menu) {}
    // Puts the button in place of the bar's button with the id.
    BOOL AttachTo(platform::frame::ToolBar& bar) const;
    UINT id() const { return id_; }

private:
    UINT id_;
    HMENU menu_;
};

}  // namespace veltax
