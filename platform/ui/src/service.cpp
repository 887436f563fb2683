#include <platform/ui/menu.h>
#include <platform/ui/capture.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

#include "internal.h"
#include "qt_text.h"
#include "strings.h"

namespace platform::ui {

void UiService::bring_to_front(HWND window)
{
    if (!IsWindow(window)) return;
    QWidget* top = window->widget()->window();
    if (top->isMinimized()) top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    top->show();
    top->raise();
    top->activateWindow();
}

namespace {

std::shared_ptr<UiService>& current()
{
    static std::shared_ptr<UiService> s;
    return s;
}

std::u16string& app_title()
{
    static std::u16string t;
    return t;
}

std::string utf8(std::u16string_view s)
{
    return qstr(s).toStdString();
}

HWND window_of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (HWND h = window_from_widget(w); IsWindow(h)) return h;
    return nullptr;
}

}  // namespace

std::vector<int> buttons_of(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int default_answer(UINT type)
{
    const auto b = buttons_of(type);
    const size_t n = (type & MB_DEFMASK) >> 8;
    // A default button beyond the last one falls back to the first.
    return n < b.size() ? b[n] : b.front();
}

// ---- desktop ----

int DesktopUiService::message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    QWidget* parent = IsWindow(owner) ? owner->widget()->window() : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setText(qstr(text));
    box.setWindowTitle(qstr(caption));
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const auto ids = buttons_of(type);
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (int id : ids) {
        const char16_t* label = strings::kOk;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        switch (id) {
        case IDCANCEL:
            label = strings::kCancel;
            role = QMessageBox::RejectRole;
            break;
        case IDYES:
            label = strings::kYes;
            role = QMessageBox::YesRole;
            break;
        case IDNO:
            label = strings::kNo;
            role = QMessageBox::NoRole;
            break;
        case IDABORT:
            label = strings::kAbort;
            role = QMessageBox::RejectRole;
            break;
        case IDRETRY:
            label = strings::kRetry;
            break;
        case IDIGNORE:
            label = strings::kIgnore;
            break;
        case IDTRYAGAIN:
            label = strings::kTryAgain;
            break;
        case IDCONTINUE:
            label = strings::kContinue;
            break;
        default:
            break;
        }
        map.emplace_back(box.addButton(qstr(label), role), id);
    }
    const int def = default_answer(type);
    for (auto& [b, id] : map) {
        if (id == def) box.setDefaultButton(static_cast<QPushButton*>(b));
        // Escape answers Cancel when there is one, OK for a lone OK button.
        if (id == IDCANCEL || (ids.size() == 1 && id == IDOK)) box.setEscapeButton(b);
    }
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    for (auto& [b, id] : map)
        if (box.clickedButton() == b) return id;
    return def;
}

void DesktopUiService::beep(UINT)
{
    QApplication::beep();
}

HWND DesktopUiService::active_window()
{
    return window_of(QApplication::activeWindow());
}

namespace {

void fill_menu(QMenu* q, HMENU menu)
{
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            QMenu* sub = q->addMenu(mnemonic_text(item.text));
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            if (is_menu(item.submenu)) fill_menu(sub, item.submenu);
            continue;
        }
        QAction* a = q->addAction(mnemonic_text(item.text));
        a->setData(item.id);
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (item.flags & MF_DEFAULT) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
    }
}

void collect_texts(HMENU menu, std::vector<std::u16string>& out)
{
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) continue;
        out.push_back(item.text);
        if ((item.flags & MF_POPUP) && is_menu(item.submenu)) collect_texts(item.submenu, out);
    }
}

}  // namespace

UINT DesktopUiService::track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    QMenu q(IsWindow(owner) ? owner->widget() : nullptr);
    fill_menu(&q, menu);
    const QSize size = q.sizeHint();
    QPoint at(x, y);
    if (flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    else if (flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    if (flags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    else if (flags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    QAction* chosen = q.exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}

// ---- headless ----

int HeadlessUiService::message_box(HWND, std::u16string_view text, std::u16string_view caption, UINT type)
{
    const int answer = default_answer(type);
    std::fprintf(stderr, "[message box] %s: %s (flags 0x%X) -> %d\n", utf8(caption).c_str(), utf8(text).c_str(), type,
                 answer);
    return answer;
}

void HeadlessUiService::beep(UINT type)
{
    std::fprintf(stderr, "[beep] 0x%X\n", type);
}

HWND HeadlessUiService::active_window()
{
    return QCoreApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance())
               ? window_of(QApplication::activeWindow())
               : nullptr;
}

UINT HeadlessUiService::track_popup_menu(HMENU, UINT, int, int, HWND)
{
    return 0;
}

// ---- recording ----

int RecordingUiService::message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    int answer = default_answer(type);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    boxes.push_back(Box{std::u16string(text), std::u16string(caption), type, owner, answer});
    return answer;
}

void RecordingUiService::beep(UINT type)
{
    beeps.push_back(type);
}

HWND RecordingUiService::active_window()
{
    return active;
}

UINT RecordingUiService::track_popup_menu(HMENU menu, UINT, int, int, HWND)
{
    std::vector<std::u16string> texts;
    collect_texts(menu, texts);
    menus.push_back(std::move(texts));
    if (menu_choices.empty()) return 0;
    const UINT c = menu_choices.front();
    menu_choices.pop_front();
    return c;
}

// ---- selection ----

UiService& service()
{
    auto& s = current();
    if (!s) {
        const bool app = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        const QString platform = app ? QGuiApplication::platformName() : QString();
        if (!app || platform == "offscreen" || platform == "minimal")
            s = std::make_shared<HeadlessUiService>();
        else
            s = std::make_shared<DesktopUiService>();
    }
    return *s;
}

std::shared_ptr<UiService> set_service(std::shared_ptr<UiService> s)
{
    std::shared_ptr<UiService> old = std::move(current());
    current() = std::move(s);
    return old;
}

void set_application_title(std::u16string_view title)
{
    app_title() = std::u16string(title);
}
std::u16string application_title()
{
    return app_title();
}

}  // namespace platform::ui

using namespace platform::ui;

namespace {

// A start-up splash stays above every other window, so a message asked while it shows (a
// backup to restore, a file that could not be opened) would lie under it out of the user's
// sight: the splash steps aside for the box. Its owner still takes it down as before.
void hide_splash_screens()
{
    if (!qApp) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::SplashScreen) w->hide();
}

}  // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A missing caption reads "Error" on the desktop; keep the program's title instead.
    const std::u16string cap = caption ? std::u16string(caption) : application_title();
    cancel_capture_for_modal();
    hide_splash_screens();
    return service().message_box(IsWindow(owner) ? owner : nullptr, view_of(text), cap, type);
}

int AfxMessageBox(std::u16string_view text, UINT type, UINT)
{
    cancel_capture_for_modal();
    hide_splash_screens();
    return service().message_box(service().active_window(), text, application_title(), type);
}

BOOL MessageBeep(UINT type)
{
    service().beep(type);
    return TRUE;
}

HWND GetActiveWindow()
{
    return service().active_window();
}
