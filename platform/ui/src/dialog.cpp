/*
 * Builds dialogs from templates on Qt widgets and drives them with window messages. DoModal and
 * Create make a host widget, and build attaches a window to it, adds the controls and sends
 * WM_INITDIALOG. Messages then reach DialogProc, which offers them to the virtual On... handlers,
 * whose defaults for OK and Cancel call EndDialog. teardown undoes build and must cope with being
 * called from inside one of those handlers; a nesting count and a shared alive flag serve that
 * purpose. A map from window to dialog lets the free functions at the end find the object.
 */
#include <platform/ui/dialog.h>
#include <platform/ui/capture.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <map>

#include "controls_internal.h"

namespace platform::ui {

namespace {

// build adds an entry and teardown removes it, so a window is found here only while its dialog is
// up.
std::map<const Window*, Dialog*>& dialogs()
{
    static std::map<const Window*, Dialog*> m;
    return m;
}

// The top-level widget of a dialog: Escape and the close box ask the dialog for IDCANCEL and
// Return without a default button for IDOK, as the dialog manager does.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* parent) : QDialog(parent) {}
    // Null until build has returned. Until then, and after the window is gone, the overrides below
    // fall back to plain QDialog behaviour or send nothing.
    HWND hwnd = nullptr;
    bool* ended = nullptr;

    void reject() override
    {
        if (!IsWindow(hwnd)) return QDialog::reject();
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // The dialog decides whether to close. EndDialog closes a modal one through done, not
        // reject, so this does not run again.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    }

protected:
    // A frame dragged or maximised: the dialog hears its new client size, as on the desktop.
    void resizeEvent(QResizeEvent* e) override
    {
        QDialog::resizeEvent(e);
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(e->size().width(), e->size().height()));
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!IsWindow(hwnd)) return QDialog::closeEvent(e);
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        // A dialog still visible after WM_CLOSE has declined to close, so Qt must not hide it.
        if (isVisible()) e->ignore();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // QDialog itself clicks a default button on Return. IDOK is sent only when no visible,
        // enabled default button exists, otherwise the key could act twice.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && IsWindow(hwnd)) {
            bool has_default = false;
            for (auto* b : findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible() && b->isEnabled()) has_default = true;
            if (!has_default) {
                SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDOK)));
                return;
            }
        }
        QDialog::keyPressEvent(e);
    }
};

}  // namespace

// Guarded pointers: the widget may go away first (DestroyWindow deletes it from the event loop).
struct Dialog::TopLevel {
    QPointer<QWidget> widget;
    QPointer<QDialog> modal;
    // While this is above 0, teardown defers deleting the widgets, because a handler further up
    // the stack may still use them.
    int depth = 0;  // handlers of this dialog running now
};

Dialog::Dialog(DialogTemplate tmpl)
    : template_(std::move(tmpl)), top_(std::make_unique<TopLevel>()), alive_(std::make_shared<bool>(true))
{}

Dialog::~Dialog()
{
    *alive_ = false;
    // The alive flag is already false, so the window's handler answers 0 to messages sent from
    // here on and no virtual method runs on a half-destroyed object.
    teardown();
}

QWidget* Dialog::widget() const noexcept
{
    return IsWindow(hwnd_) ? hwnd_->widget() : nullptr;
}

SIZE Dialog::pixel_size() const
{
    // Before the dialog exists the units come from its template's font.
    DialogUnits u = units_;
    if (!IsWindow(hwnd_)) {
        QFont font(QString::fromStdU16String(template_.font_face));
        // The fallback of 9 points must match the one in build, or the size foretold here would
        // differ from the real one.
        font.setPointSize(template_.font_points > 0 ? template_.font_points : 9);
        u = DialogUnits::of(font);
    }
    return SIZE{u.x(template_.cx), u.y(template_.cy)};
}

// Fills the host widget from the template and returns the window, or null if a WM_INITDIALOG
// handler destroyed it. The font is set before the units are taken, since all positions and sizes
// scale with it.
HWND Dialog::build(QWidget* host)
{
    QFont font(QString::fromStdU16String(template_.font_face));
    font.setPointSize(template_.font_points > 0 ? template_.font_points : 9);
    host->setFont(font);
    units_ = DialogUnits::of(host->font());
    host->resize(units_.x(template_.cx), units_.y(template_.cy));
    if (!template_.caption.empty()) host->setWindowTitle(qstr(template_.caption));

    // The handler holds the flag weakly, so it can tell that the Dialog is gone even after the
    // object's memory has been freed.
    std::weak_ptr<bool> alive = alive_;
    hwnd_ = attach_window(host, [this, alive](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (alive.expired() || !*alive.lock()) return 0;
        ++top_->depth;
        const LRESULT r = DialogProc(msg, wp, lp);
        // DialogProc may have deleted this Dialog, and top_ with it, so the flag is checked again
        // before the count is touched.
        if (!alive.expired() && *alive.lock()) --top_->depth;
        return r;
    });
    // Registered before the controls and WM_INITDIALOG, so that handlers running during the build
    // can already use EndDialog and MapDialogRect.
    dialogs()[hwnd_] = this;

    // Controls in table order; auto radio buttons form groups that start at WS_GROUP.
    HWND previous = nullptr;
    QButtonGroup* radio_group = nullptr;
    HWND first_tab = nullptr;
    for (const ControlSpec& spec : template_.controls) {
        HWND c = create_control(hwnd_, spec, units_);
        if (!c) continue;
        const bool auto_radio = spec.kind == ControlKind::Button && (spec.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        // A group ends at WS_GROUP or at any control that is not an auto radio button. Radios A
        // (WS_GROUP), B, C (WS_GROUP), D form {A, B} and {C, D}; a check box between A and B would
        // separate them.
        if ((spec.style & WS_GROUP) || !auto_radio) radio_group = nullptr;
        if (auto_radio) {
            if (!radio_group) {
                radio_group = new QButtonGroup(host);
                radio_group->setExclusive(true);
            }
            if (auto* b = qobject_cast<QAbstractButton*>(c->widget())) radio_group->addButton(b);
        }
        // The buddy is the control created just before this one in table order, so reordering the
        // template changes the pairing.
        if (spec.kind == ControlKind::UpDown) detail::attach_auto_buddy(c, previous);
        if ((spec.kind == ControlKind::ListBox && (spec.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) ||
            ((spec.kind == ControlKind::ComboBox || spec.kind == ControlKind::ComboBoxEx) &&
             (spec.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))))
            detail::measure_owner_draw(c);
        if (spec.kind == ControlKind::ListView && (spec.style & LVS_OWNERDRAWFIXED)) detail::measure_list_view(c);
        if (!first_tab && (spec.style & WS_TABSTOP) && !spec.hidden && !spec.disabled) first_tab = c;
        previous = c;
    }
    // The handler receives the first usable tab stop in wp. A nonzero answer asks for the focus to
    // be set there; zero means that the handler has placed it. The control is checked again
    // because the handler may have destroyed it.
    const LRESULT focus = hwnd_->dispatch(WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab), 0);
    if (focus && IsWindow(first_tab)) first_tab->widget()->setFocus(Qt::OtherFocusReason);
    return hwnd_;
}

// Runs the dialog in its own event loop and returns the value given to EndDialog, IDCANCEL if the
// loop ended without one, or -1 if this object already has a window.
INT_PTR Dialog::DoModal(HWND owner)
{
    if (IsWindow(hwnd_)) return -1;
    cancel_capture_for_modal();
    QWidget* parent = IsWindow(owner) ? owner->widget()->window() : QApplication::activeWindow();
    auto* dlg = new DialogWidget(parent);  // deleted below
    QPointer<QWidget> guard(dlg);
    top_->widget = dlg;
    // Set before build, so that EndDialog called from WM_INITDIALOG already finds the modal
    // widget.
    top_->modal = dlg;
    modal_ = true;
    ended_ = false;
    result_ = IDCANCEL;
    dlg->setModal(true);
    dlg->ended = &ended_;
    dlg->hwnd = build(dlg);
    // If WM_INITDIALOG has ended the dialog, entering the loop would show it again with nothing
    // left to close it.
    if (!ended_) dlg->exec();
    // Read before teardown, whose messages can still run handlers.
    const INT_PTR result = result_;
    teardown();
    modal_ = false;
    return result;
}

// Makes a modeless dialog and returns at once. A child is a plain widget inside its parent and is
// always shown; a top-level one is shown only if the template has WS_VISIBLE. Returns null if a
// window already exists or a child has no valid parent.
HWND Dialog::Create(HWND parent, bool child)
{
    if (IsWindow(hwnd_)) return nullptr;
    modal_ = false;
    ended_ = false;
    if (child) {
        if (!IsWindow(parent)) return nullptr;
        auto* w = new QWidget(parent->widget());  // owned by the parent; torn down by this dialog
        w->setAttribute(Qt::WA_StyledBackground);
        build(w);
        w->show();
        return hwnd_;
    }
    auto* dlg = new DialogWidget(IsWindow(parent) ? parent->widget()->window() : nullptr);
    top_->widget = dlg;
    dlg->hwnd = build(dlg);
    dlg->ended = &ended_;
    if (template_.style & WS_VISIBLE) dlg->show();
    return hwnd_;
}

BOOL Dialog::EndDialog(INT_PTR result)
{
    if (!IsWindow(hwnd_)) return FALSE;
    // A modal dialog answers what ended it: a close or a cancel that arrives before its loop has
    // returned (a close event queued behind the click on Print) does not replace the answer.
    if (modal_ && ended_) return TRUE;
    // For a modeless dialog this only records the result and hides the window; the widgets stay
    // until DestroyWindow or the destructor.
    result_ = result;
    ended_ = true;
    if (modal_ && top_->modal)
        top_->modal->done(0);
    else
        hwnd_->widget()->hide();
    return TRUE;
}

BOOL Dialog::DestroyWindow()
{
    if (!IsWindow(hwnd_)) return FALSE;
    teardown();
    return TRUE;
}

// Takes the dialog out of the map, destroys the window and deletes the widgets. The widget
// pointers are fetched first, because hwnd_ can no longer supply them afterwards.
void Dialog::teardown()
{
    if (hwnd_) dialogs().erase(hwnd_);
    QPointer<QWidget> w = IsWindow(hwnd_) ? hwnd_->widget() : nullptr;
    if (IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    QPointer<QWidget> top = top_->widget;
    top_->widget = nullptr;
    top_->modal = nullptr;
    // A dialog that ends itself from one of its own handlers keeps its widgets until the
    // handler has returned.
    if (top_->depth > 0) {
        if (w) w->deleteLater();
        if (top) top->deleteLater();
        return;
    }
    // For a top-level dialog both pointers name the same widget. Deleting it through the first
    // clears the second, so it is not deleted twice.
    delete w.data();
    delete top.data();
}

// OnMessage sees every message first and, by returning true, ends the handling with its own
// result. The rest are unpacked for the specific handlers.
LRESULT Dialog::DialogProc(UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (OnMessage(msg, wp, lp, result)) return result;
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        // The low word is the control, the high word the notification. A wp of 1 gives IDOK with
        // code 0, BN_CLICKED, and leads to OnOK unless OnCommand claims it.
        const WORD id = LOWORD(wp), code = HIWORD(wp);
        if (OnCommand(id, code, reinterpret_cast<HWND>(lp))) return 0;
        if (code == BN_CLICKED) {
            if (id == IDOK)
                OnOK();
            else if (id == IDCANCEL)
                OnCancel();
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        if (nm && OnNotify(static_cast<int>(wp), nm, result)) return result;
        return 0;
    }
    case WM_DRAWITEM:
        return OnDrawItem(static_cast<int>(wp), reinterpret_cast<DRAWITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    case WM_MEASUREITEM:
        return OnMeasureItem(static_cast<int>(wp), reinterpret_cast<MEASUREITEMSTRUCT*>(lp)) ? TRUE : FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position is signed: a high word of 0xFFFF arrives as -1.
        OnScroll(msg, LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_TIMER:
        OnTimer(wp);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_CLOSE:
        // Closing is sent as a click on Cancel, so OnCommand can intercept it just like the
        // button.
        SendMessage(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
        return 0;
    default:
        // OnMessage may have destroyed the window before declining the message.
        return IsWindow(hwnd_) ? hwnd_->default_proc(msg, wp, lp) : 0;
    }
}

// TRUE lets build focus the first tab stop; an override that sets the focus itself returns FALSE.
BOOL Dialog::OnInitDialog()
{
    return TRUE;
}
void Dialog::OnOK()
{
    EndDialog(IDOK);
}
void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
// Returning true claims the command and keeps OnOK and OnCancel from running.
bool Dialog::OnCommand(WORD, WORD, HWND)
{
    return false;
}
bool Dialog::OnNotify(int, NMHDR*, LRESULT&)
{
    return false;
}
bool Dialog::OnDrawItem(int, DRAWITEMSTRUCT*)
{
    return false;
}
bool Dialog::OnMeasureItem(int, MEASUREITEMSTRUCT*)
{
    return false;
}
void Dialog::OnScroll(UINT, WORD, int, HWND) {}
void Dialog::OnTimer(UINT_PTR) {}
void Dialog::OnDestroy() {}
bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

HWND Dialog::GetDlgItem(int id) const
{
    return ::GetDlgItem(hwnd_, id);
}
BOOL Dialog::SetDlgItemText(int id, std::u16string_view text) const
{
    // A view need not end in a terminator, which the call below relies on, so the text is copied.
    std::u16string s(text);
    return ::SetDlgItemText(hwnd_, id, s.c_str());
}
std::u16string Dialog::GetDlgItemText(int id) const
{
    return window_text(GetDlgItem(id));
}
BOOL Dialog::SetDlgItemInt(int id, int value, bool is_signed) const
{
    return ::SetDlgItemInt(hwnd_, id, static_cast<UINT>(value), is_signed ? TRUE : FALSE);
}
// The value passes through UINT, so an unsigned reading above 2147483647 comes back negative.
int Dialog::GetDlgItemInt(int id, BOOL* translated, bool is_signed) const
{
    return static_cast<int>(::GetDlgItemInt(hwnd_, id, translated, is_signed ? TRUE : FALSE));
}
BOOL Dialog::CheckDlgButton(int id, UINT check) const
{
    return ::CheckDlgButton(hwnd_, id, check);
}
UINT Dialog::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(hwnd_, id);
}
BOOL Dialog::CheckRadioButton(int first, int last, int check) const
{
    return ::CheckRadioButton(hwnd_, first, last, check);
}
LRESULT Dialog::SendDlgItemMessage(int id, UINT msg, WPARAM wp, LPARAM lp) const
{
    return ::SendDlgItemMessage(hwnd_, id, msg, wp, lp);
}
// The answer tells whether the control exists, not whether it was enabled before.
BOOL Dialog::EnableDlgItem(int id, bool enable) const
{
    HWND h = GetDlgItem(id);
    if (!h) return FALSE;
    ::EnableWindow(h, enable ? TRUE : FALSE);
    return TRUE;
}
BOOL Dialog::ShowDlgItem(int id, bool show) const
{
    HWND h = GetDlgItem(id);
    if (!h) return FALSE;
    ::ShowWindow(h, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

}  // namespace platform::ui

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto& m = platform::ui::dialogs();
    auto it = m.find(dialog);
    return it == m.end() ? FALSE : it->second->EndDialog(result);
}

// Converts a rectangle from dialog units to pixels in place, using the units build took from the
// dialog's font. It fails for a null rectangle or a window that is not a dialog in the map.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    auto& m = platform::ui::dialogs();
    auto it = m.find(dialog);
    if (it == m.end() || !rect) return FALSE;
    const auto& u = it->second->units();
    *rect = RECT{u.x(rect->left), u.y(rect->top), u.x(rect->right), u.y(rect->bottom)};
    return TRUE;
}
