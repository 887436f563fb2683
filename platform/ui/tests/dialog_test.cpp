/*
 * Runs dialogs built from in-memory templates through their life: opening, answering, laying out
 * controls and being destroyed. A modal test has to hand its actions to when_shown before it calls
 * DoModal, because that call blocks until something inside its loop ends the dialog. Modeless
 * tests call open() and act on the window directly, pumping messages where something was posted.
 * ProbeDialog supplies the hooks, an initialisation handler and a record of commands, and tests
 * derive from it to override the OK, cancel and destroy handlers. The last test checks how a modal
 * dialog and a message box treat the mouse capture.
 */
#include <platform/testing/when_shown.h>
#include <platform/ui/capture.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "test_support.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#endif

using namespace platform::ui;
using ui_test::ProbeDialog;

namespace {

// Positions and sizes are in dialog units, so pixel checks have to convert them first. Control 206
// is the edit field whose text the tests set and read.
DialogTemplate text_input_template()
{
    DialogTemplate t;
    t.caption = u"文字列入力";
    t.cx = 186;
    t.cy = 95;
    t.controls = {
        control(206, ControlKind::Edit, 7, 20, 172, 48, u"", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 74, 74, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 129, 74, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

// The modal dialog runs its own loop; the test acts from inside it.
using platform::testing::when_shown;

TEST(Dialog, ModalDialogAnswersTheButtonThatEndedIt)
{
    struct Case {
        const char* name;
        int button;  // 0: Escape
        INT_PTR result;
    };
    for (const Case c : {Case{"ok", IDOK, IDOK}, Case{"cancel", IDCANCEL, IDCANCEL}, Case{"escape", 0, IDCANCEL}}) {
        ProbeDialog dlg(text_input_template());
        std::u16string seen;
        // Runs during initialisation, before the when_shown action, so the action can check that
        // text set here is already in the control.
        dlg.init_handler = [&] { dlg.SetDlgItemText(206, u"一行目"); };
        when_shown([&, c](QDialog* d) {
            // The "?" stands for a missing control, so the comparison below fails with a readable
            // value and no null window is asked for its text.
            seen = GetDlgItem(window_from_widget(d), 206) ? window_text(GetDlgItem(window_from_widget(d), 206)) : u"?";
            if (c.button)
                d->findChild<QPushButton*>(QString::number(c.button))->click();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        EXPECT_EQ(seen, u"一行目") << c.name;
        EXPECT_EQ(dlg.hwnd(), nullptr);
    }
}

TEST(Dialog, EndDialogDuringInitialisationSkipsTheLoopAndOnOkCanRefuse)
{
    ProbeDialog early(text_input_template());
    // No when_shown action is set for this dialog: if DoModal entered its loop in spite of the
    // early end, nothing here would close it.
    early.init_handler = [&] { early.EndDialog(-1); };
    EXPECT_EQ(early.DoModal(), -1);

    // A dialog that keeps itself open on OK until its text is not empty.
    struct Checked : ProbeDialog {
        using ProbeDialog::ProbeDialog;
        int refusals = 0;
        void OnOK() override
        {
            if (GetDlgItemText(206).empty()) {
                ++refusals;
                // Returning without EndDialog is what keeps the dialog open; the loop simply goes
                // on.
                return;
            }
            EndDialog(7);
        }
    } dlg(text_input_template());
    when_shown([](QDialog* d) {
        HWND h = window_from_widget(d);
        // The field is still empty, so this OK is refused and counted. After the text is set to
        // "x" the second one ends the dialog with 7, leaving one refusal.
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        SetDlgItemText(h, 206, u"x");
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.refusals, 1);
}

// The first answer stands: a close or a cancel that reaches a modal dialog after it has ended,
// before its loop returned, does not replace the answer.
TEST(Dialog, ACloseArrivingAfterTheDialogEndedKeepsItsAnswer)
{
    ProbeDialog dlg(text_input_template());
    when_shown([](QDialog* d) {
        HWND h = window_from_widget(d);
        // The answer is fixed here while the loop is still running. The three requests that follow
        // would each give a different result if the last one counted.
        EndDialog(h, 7);
        SendMessage(h, WM_CLOSE, 0, 0);
        d->reject();
        EndDialog(h, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), 7);
}

// A repeated test (--gtest_repeat) is the same test to gtest: the watchdog of a dialog already
// closed must not cancel a later dialog of the same test.
TEST(Dialog, TheWatchdogOfAClosedDialogLeavesALaterOneOfTheSameTestOpen)
{
    // The first dialog closes at once but has a watchdog of 150 ms. The later one stays open for
    // 400 ms, so that watchdog falls due while it is showing; if it acted on the wrong dialog,
    // DoModal would return IDCANCEL.
    ProbeDialog first(text_input_template());
    when_shown([](QDialog* d) { d->findChild<QPushButton*>(QString::number(IDOK))->click(); },
               std::chrono::milliseconds(150));
    EXPECT_EQ(first.DoModal(), IDOK);
    ProbeDialog later(text_input_template());
    when_shown([](QDialog* d) {
        QTimer::singleShot(400, d, [d] { d->findChild<QPushButton*>(QString::number(IDOK))->click(); });
    });
    EXPECT_EQ(later.DoModal(), IDOK);
}

TEST(Dialog, ControlsSitAtTheirDialogUnits)
{
    ProbeDialog dlg(text_input_template());
    HWND h = dlg.open();
    const DialogUnits& u = dlg.units();
    EXPECT_GT(u.base_x, 0);
    EXPECT_GT(u.base_y, 0);
    // The OK button of the template as edges: 74 + 50 is 124 and 74 + 14 is 88. MapDialogRect
    // turns them into pixels in place, and the widget must sit exactly there.
    RECT r{74, 74, 124, 88};
    ASSERT_TRUE(MapDialogRect(h, &r));
    QWidget* ok = ui_test::control(h, IDOK);
    EXPECT_EQ(ok->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    EXPECT_EQ(dlg.widget()->size(), QSize(u.x(186), u.y(95)));
    EXPECT_EQ(dlg.widget()->windowTitle(), QString::fromUtf16(u"文字列入力"));
    // Control 206 is found by its id as object name.
    EXPECT_NE(dlg.widget()->findChild<QWidget*>("206"), nullptr);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(h, 206)), 206);
    EXPECT_EQ(GetParent(GetDlgItem(h, 206)), h);

    EXPECT_TRUE(dlg.EnableDlgItem(206, false));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 206)));
    EXPECT_TRUE(dlg.ShowDlgItem(IDCANCEL, false));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDCANCEL)));
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
}

TEST(Dialog, DeferredCommandToAHiddenStatic)
{
    // A page posts itself a command to a hidden control and handles it after initialisation.
    DialogTemplate t;
    t.cx = 100;
    t.cy = 50;
    t.controls = {control(1500, ControlKind::Static, 0, 0, 10, 10)};
    t.controls[0].hidden = true;
    ProbeDialog dlg(t);
    dlg.init_handler = [&] {
        // Posted, not sent: the command waits in the queue, so it is absent right after open() and
        // arrives with the first pump. Being hidden does not keep the control from being named as
        // its sender.
        PostMessage(dlg.hwnd(), WM_COMMAND, MAKEWPARAM(1500, 0), reinterpret_cast<LPARAM>(dlg.GetDlgItem(1500)));
    };
    dlg.open();
    EXPECT_TRUE(dlg.commands.empty());
    pump_messages();
    ASSERT_EQ(dlg.commands.size(), 1u);
    EXPECT_EQ(dlg.commands[0].id, 1500);
    EXPECT_FALSE(IsWindowVisible(dlg.GetDlgItem(1500)));
}

TEST(Dialog, CreateWindowExByClassName)
{
    ProbeDialog dlg(text_input_template());
    HWND h = dlg.open();
    // For a child window the menu argument carries the control id, here 256, which GetDlgItem then
    // finds.
    HWND edit = CreateWindowEx(WS_EX_NOPARENTNOTIFY, u"EDIT", u"abc",
                               WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_CENTER, 5, 5, 80, 40, h,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(256)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetDlgItem(h, 256), edit);
    EXPECT_EQ(window_text(edit), u"abc");
    EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", nullptr, WS_CHILD, 0, 0, 1, 1, h, nullptr), nullptr);
}

}  // namespace

#ifdef PLATFORM_UI_HAVE_GDI

namespace {

TEST(Dialog, WmSetFontAppliesTheLogicalFont)
{
    ProbeDialog dlg(text_input_template());
    HWND h = dlg.open();
    LOGFONTW lf{};
    // A negative height asks for a character height in pixels, so -20 becomes a pixel size of 20.
    // The weight of 700 is what makes the font bold.
    lf.lfHeight = -20;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    HFONT font = CreateFontIndirect(&lf);
    HWND edit = GetDlgItem(h, 206);
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT)), font);
    const QFont f = edit->widget()->font();
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    // The edit control still uses the font handle, so its window goes before the font is deleted.
    dlg.DestroyWindow();
    DeleteObject(font);
}

}  // namespace
#endif

namespace {

TEST(Dialog, DestroyWindowFromOutsideLeavesTheDialogObjectSafe)
{
    // Declared outside the inner block because OnDestroy writes through a pointer to it, and it is
    // read after the window has gone.
    bool destroyed = false;
    {
        struct Watch : ProbeDialog {
            using ProbeDialog::ProbeDialog;
            bool* flag = nullptr;
            void OnDestroy() override { *flag = true; }
        } dlg(text_input_template());
        dlg.flag = &destroyed;
        HWND h = dlg.open();
        EXPECT_TRUE(DestroyWindow(h));
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(dlg.widget(), nullptr);
        // Carries out pending deleteLater calls now, so the widget is really gone before the
        // destructor of `dlg` runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }  // the dialog object goes after its widget
    SUCCEED();
}

}  // namespace

namespace {

TEST(Dialog, ModelessDialogMayDestroyItselfFromItsCancelButton)
{
    struct Modeless : ProbeDialog {
        using ProbeDialog::ProbeDialog;
        // Ends the window from inside the button's own click(). The widgets must stay valid until
        // that call has returned, so the deferred deletions are run only afterwards.
        void OnCancel() override { DestroyWindow(); }
    } dlg(text_input_template());
    HWND h = dlg.open();
    qobject_cast<QPushButton*>(ui_test::control(h, IDCANCEL))->click();
    EXPECT_FALSE(IsWindow(h));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dlg.widget(), nullptr);
}

}  // namespace

// A window that holds the mouse capture (a view's hover highlight) loses it when a modal dialog
// or a message box opens: told with WM_CANCELMODE, it keeps no capture that would take the
// dialog's clicks away from its buttons.
TEST(Dialog, AModalDialogOrMessageBoxTakesTheCaptureFromTheWindowHoldingIt)
{
    int cancel_modes = 0;
    HWND holder = create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP, [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_CANCELMODE) ++cancel_modes;
        return DefWindowProc(h, msg, wp, lp);
    });
    ASSERT_NE(holder, nullptr);

    SetCapture(holder);
    ProbeDialog dlg(text_input_template());
    // Starts as the holder and not as null, so the check for null below also proves that the
    // action ran.
    HWND captured_inside = holder;
    when_shown([&](QDialog* d) {
        captured_inside = GetCapture();
        d->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(captured_inside, nullptr);
    EXPECT_EQ(cancel_modes, 1);

    // The dialog took the capture away, so it is set again for the message box, which has to send
    // a second WM_CANCELMODE and bring the count to 2.
    SetCapture(holder);
    MessageBox(nullptr, u"確認", u"Velta-X", MB_OK);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(cancel_modes, 2);
    DestroyWindow(holder);
}
