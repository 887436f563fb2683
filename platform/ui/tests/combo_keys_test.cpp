// The extended combo box's edit field takes its keys itself; a caller that runs its own message
// loop over the box (an in-place name box) still reads Return and Escape from the queue.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <platform/ui/ime.h>

#include "test_support.h"

using namespace platform::ui;
using ui_test::ProbeDialog;

namespace {

// Runs a message loop until a key message arrives while `keys` are sent to the edit field;
// answers the key messages seen (the window and the key).
std::vector<std::pair<HWND, WPARAM>> combo_keys_loop(HWND edit, std::vector<std::pair<int, QString>> keys)
{
    std::vector<std::pair<HWND, WPARAM>> seen;
    QTimer::singleShot(0, [edit, keys] {
        for (const auto& [key, text] : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(edit->widget(), &press);
        }
    });
    QTimer watchdog;  // ends a loop that sees no key, only while the loop runs
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { PostMessage(nullptr, WM_NULL, 0, 0); });
    watchdog.start(2000);
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN) {
            seen.emplace_back(msg.hwnd, msg.wParam);
            break;
        }
        if (msg.message == WM_NULL && !msg.hwnd) break;
        DispatchMessage(&msg);
    }
    return seen;
}

TEST(ComboBoxExKeys, ReturnAndEscapeOfTheEditFieldReachAMessageLoop)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {control(103, ControlKind::ComboBoxEx, 5, 5, 150, 100, u"", CBS_DROPDOWN | CBS_AUTOHSCROLL)};
    ProbeDialog dlg(t);
    dlg.open();
    HWND edit = reinterpret_cast<HWND>(dlg.SendDlgItemMessage(103, CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    const std::vector<std::pair<HWND, WPARAM>> ret{{edit, VK_RETURN}};
    EXPECT_EQ(combo_keys_loop(edit, {{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_Return, QStringLiteral("\r")}}), ret);
    const std::vector<std::pair<HWND, WPARAM>> esc{{edit, VK_ESCAPE}};
    EXPECT_EQ(combo_keys_loop(edit, {{Qt::Key_Escape, QString()}}), esc);
    // Outside a message loop the keys stay with the edit field.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit->widget(), &enter);
    MSG msg{};
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
}

// The edit field's text messages read and write what the field shows: typed letters and
// input-method text sent to the focused box alike, and a composition finished on request.
TEST(ComboBoxExKeys, TheEditFieldsTextIsWhatTheFieldShowsInputMethodTextIncluded)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {control(103, ControlKind::ComboBoxEx, 5, 5, 150, 100, u"", CBS_DROPDOWN | CBS_AUTOHSCROLL)};
    ProbeDialog dlg(t);
    dlg.open();
    HWND edit = reinterpret_cast<HWND>(dlg.SendDlgItemMessage(103, CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(dlg.SendDlgItemMessage(103, CBEM_GETEDITCONTROL)), edit);
    set_window_text(edit, u"a");
    SendMessage(edit, EM_SETSEL, 1, 1);
    QApplication::setActiveWindow(edit->widget()->window());
    QApplication::processEvents();
    SetFocus(edit);
    QObject* focus = QApplication::focusObject();
    ASSERT_NE(focus, nullptr);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("基礎"));
    QApplication::sendEvent(focus, &committed);
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(focus, &b);
    EXPECT_EQ(window_text(edit), u"a基礎b");
    EXPECT_EQ(GetWindowTextLength(edit), 4);
    QInputMethodEvent composing(QStringLiteral("こうじ"), {});
    QApplication::sendEvent(focus, &composing);
    EXPECT_EQ(window_text(edit), u"a基礎b");  // not the text until it is finished
    HIMC context = ImmGetContext(edit);
    EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    ImmReleaseContext(edit, context);
    EXPECT_EQ(window_text(edit), u"a基礎bこうじ");
    // The box itself reads the same text.
    EXPECT_EQ(window_text(dlg.GetDlgItem(103)), u"a基礎bこうじ");
}

}  // namespace

namespace {

// Sends a key press to what holds the keyboard while the box's list is dropped: the popup.
void key_to_popup(int key, const QString& text = {})
{
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

}  // namespace

// With its list dropped the box still types into its edit field: letters and input-method text
// sent where the keyboard goes go into the field, the arrow keys move through the list and put
// the item in the field, and Return closes the list and reaches the message loop.
TEST(ComboBoxExKeys, TheEditFieldTypesWhileTheListIsDropped)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {control(103, ControlKind::ComboBoxEx, 5, 5, 150, 100, u"", CBS_DROPDOWN | CBS_AUTOHSCROLL)};
    ProbeDialog dlg(t);
    dlg.open();
    HWND box = dlg.GetDlgItem(103);
    for (const char16_t* name : {u"仮設工事", u"基礎工事"}) {
        std::u16string text = name;
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = reinterpret_cast<LPWSTR>(text.data());
        SendMessage(box, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    HWND edit = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    SendMessage(box, CB_SHOWDROPDOWN, TRUE);
    ASSERT_TRUE(SendMessage(box, CB_GETDROPPEDSTATE));

    key_to_popup(Qt::Key_A, QStringLiteral("a"));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("躯体"));
    QApplication::sendEvent(popup->focusWidget() ? popup->focusWidget() : popup, &committed);
    EXPECT_EQ(window_text(edit), u"a躯体");

    std::vector<std::pair<HWND, WPARAM>> seen;
    QTimer::singleShot(0, [] { key_to_popup(Qt::Key_Return, QStringLiteral("\r")); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { PostMessage(nullptr, WM_NULL, 0, 0); });
    watchdog.start(2000);
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN) {
            seen.emplace_back(msg.hwnd, msg.wParam);
            break;
        }
        if (msg.message == WM_NULL && !msg.hwnd) break;
        DispatchMessage(&msg);
    }
    const std::vector<std::pair<HWND, WPARAM>> ret{{edit, VK_RETURN}};
    EXPECT_EQ(seen, ret);
    EXPECT_FALSE(SendMessage(box, CB_GETDROPPEDSTATE));
    EXPECT_EQ(window_text(edit), u"a躯体") << "Return put the list's item over the typed text";

    SendMessage(box, CB_SHOWDROPDOWN, TRUE);
    key_to_popup(Qt::Key_Down);
    const std::u16string pointed = window_text(edit);
    EXPECT_TRUE(pointed == u"仮設工事" || pointed == u"基礎工事") << "the field shows no item of the list";
    SendMessage(box, CB_SHOWDROPDOWN, FALSE);
}
