/*
 * Lists a frame's child windows in a dialog, where the user can activate one of them or save or
 * close several at once. fill() takes a snapshot of the child frames and adds one row for each, so
 * row i stands for listed_[i]. selected() turns the highlighted rows back into frames, and
 * enable_buttons() sets the buttons from their number. The snapshot can go stale while the dialog
 * is open, so OnCommand looks each chosen frame up among the frame's present children before
 * acting on it, and refills the list after a save or close.
 */
#include <platform/frame/command.h>
#include <platform/frame/mdi.h>
#include <platform/frame/windows_dialog.h>
#include <platform/ui.h>

#include <QMainWindow>
#include <QTabWidget>

#include <algorithm>

namespace platform::frame {

using namespace platform::ui;

namespace {

DialogTemplate windows_template()
{
    DialogTemplate d;
    d.caption = u"ウィンドウ";
    d.cx = 292;
    d.cy = 150;
    d.style = WS_POPUP | WS_CAPTION;
    // The buttons share one column; tops 18 apart with a height of 14 leave a gap of 4, so the
    // next after 16 is at 34.
    auto button = [](int id, int y, std::u16string text, DWORD kind = BS_PUSHBUTTON) {
        return control(id, ControlKind::Button, 202, y, 84, 14, std::move(text), kind | WS_TABSTOP);
    };
    // LBS_NOTIFY is what makes the list send the LBN_ codes OnCommand waits for, and
    // LBS_EXTENDEDSEL allows several rows to be selected.
    d.controls = {
        control(-1, ControlKind::Static, 6, 6, 190, 8, u"ウィンドウの選択(&W):"),
        control(kWindowsList, ControlKind::ListBox, 6, 16, 190, 128, u"",
                LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        button(kWindowsActivate, 16, u"有効にする(&A)", BS_DEFPUSHBUTTON),
        button(IDOK, 34, u"OK"),
        button(kWindowsSave, 52, u"保存(&S)"),
        button(kWindowsClose, 70, u"ウィンドウを閉じる(&C)"),
    };
    return d;
}

}  // namespace

WindowsDialog::WindowsDialog(MDIFrameWindow* frame) : Dialog(windows_template()), frame_(frame) {}

WindowsDialog::~WindowsDialog() = default;

BOOL WindowsDialog::OnInitDialog()
{
    fill();
    if (HWND list = GetDlgItem(kWindowsList)) SetFocus(list);
    // FALSE says the focus is already set, so the default choice of control does not replace the
    // list.
    return FALSE;
}

void WindowsDialog::fill()
{
    // Rows and listed_ must be rebuilt together, because selected() matches them by index; the
    // list has no sorting style, so rows stay in the order added.
    SendDlgItemMessage(kWindowsList, LB_RESETCONTENT);
    listed_ = frame_ ? frame_->child_frames() : std::vector<ChildFrame*>{};
    QTabWidget* tabs = frame_ ? frame_->tabs() : nullptr;
    ChildFrame* active = frame_ ? frame_->MDIGetActive() : nullptr;
    for (size_t i = 0; i < listed_.size(); ++i) {
        // The list names each window as its tab does.
        std::u16string title;
        if (tabs) {
            const int index = tabs->indexOf(listed_[i]->main_window());
            // A window without a tab still gets a row, with an empty title, or the later rows
            // would no longer match listed_.
            if (index >= 0) title = tabs->tabText(index).toStdU16String();
        }
        SendDlgItemMessage(kWindowsList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        if (listed_[i] == active) SendDlgItemMessage(kWindowsList, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    }
    // Selecting a row by message sends no LBN_SELCHANGE, so the buttons are brought up to date
    // here.
    enable_buttons();
}

std::vector<ChildFrame*> WindowsDialog::selected() const
{
    std::vector<ChildFrame*> chosen;
    for (size_t i = 0; i < listed_.size(); ++i)
        if (SendDlgItemMessage(kWindowsList, LB_GETSEL, static_cast<WPARAM>(i)) > 0) chosen.push_back(listed_[i]);
    return chosen;
}

void WindowsDialog::enable_buttons()
{
    // With no row all three buttons are off; with three rows Save and Close are on and Activate is
    // off.
    const size_t count = selected().size();
    EnableDlgItem(kWindowsActivate, count == 1);
    EnableDlgItem(kWindowsSave, count > 0);
    EnableDlgItem(kWindowsClose, count > 0);
}

bool WindowsDialog::OnCommand(WORD id, WORD code, HWND control)
{
    // A window closed while the dialog is open (by another path) is no longer acted on.
    const auto still_open = [this](ChildFrame* child) {
        // The children are read afresh on each call, since closing one window changes them; the
        // old pointer is only compared, not followed.
        const std::vector<ChildFrame*> open = frame_ ? frame_->child_frames() : std::vector<ChildFrame*>{};
        return std::find(open.begin(), open.end(), child) != open.end();
    };
    switch (id) {
    case kWindowsList:
        if (code == LBN_SELCHANGE) enable_buttons();
        if (code != LBN_DBLCLK) return true;
        [[fallthrough]];
    case kWindowsActivate: {
        const std::vector<ChildFrame*> chosen = selected();
        // A double click can arrive with no row or several selected. The size is tested first
        // because front() needs an element, and still_open() is false without a frame, so frame_
        // can be used below.
        if (chosen.size() != 1 || !still_open(chosen.front())) return true;
        frame_->MDIActivate(chosen.front());
        EndDialog(IDOK);
        return true;
    }
    case kWindowsSave:
        for (ChildFrame* child : selected())
            if (still_open(child)) child->OnCmdMsg(ID_FILE_SAVE, CommandCode::command, nullptr);
        fill();
        return true;
    case kWindowsClose:
        // SendMessage returns once the window has handled WM_CLOSE, so fill() then lists whichever
        // windows are still there.
        for (ChildFrame* child : selected())
            if (still_open(child)) SendMessage(child->hwnd(), WM_CLOSE, 0, 0);
        fill();
        return true;
    default:
        return Dialog::OnCommand(id, code, control);
    }
}

}  // namespace platform::frame
