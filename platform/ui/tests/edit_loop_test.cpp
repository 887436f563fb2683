// A multi-line edit whose input a caller's own message loop reads: the messages reach the loop
// in order, the ones it dispatches still edit, the ones it keeps back do not, and finishing or
// dropping an input-method composition.
#include <platform/ui.h>
#include <platform/ui/ime.h>
#include <platform/ui/input_player.h>

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 300, 200}, WS_POPUP | WS_VISIBLE, {});
        QApplication::setActiveWindow(host_->widget());
        edit_ = CreateWindowEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 10, 10, 200,
                               80, host_, reinterpret_cast<HMENU>(0x100));
        ASSERT_TRUE(IsWindow(edit_));
        edit_->set_translate_input(true);
        SetFocus(edit_);
    }
    void TearDown() override
    {
        if (IsWindow(host_)) DestroyWindow(host_);
        platform::ui::pump_messages();
    }
    std::u16string text() const { return platform::ui::window_text(edit_); }

    HWND host_ = nullptr;
    HWND edit_ = nullptr;
};

TEST_F(EditLoopTest, TheLoopSeesKeysInOrderAndWhatItDispatchesStillTypes)
{
    // The script plays while the loop below waits for messages, as it would during an edit.
    bool played = false;
    QTimer::singleShot(0, [&] {
        platform::ui::InputPlayer player(host_);
        played = player.play("type \"ab\"\nkey ctrl+return\ntype \"c\"\nkey return\ntype \"d\"", 5000);
        EXPECT_TRUE(played) << player.error();
    });
    // Gives up after a while, so that a loop that misses its end cannot hang the test; only
    // while this test runs, or the quit would end a later test's loop.
    QObject scope;
    QTimer::singleShot(4000, &scope, [] { PostQuitMessage(0); });
    std::vector<UINT> seen;
    bool ctrl = false;  // as the messages tell it: the keyboard has moved on meanwhile
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.hwnd == edit_ && msg.message == WM_KEYDOWN) seen.push_back(static_cast<UINT>(msg.wParam));
        if (msg.hwnd == edit_ && msg.wParam == VK_CONTROL) ctrl = msg.message == WM_KEYDOWN;
        // A plain Return ends the loop and is never handed to the edit.
        if (msg.hwnd == edit_ && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && !ctrl) break;
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(text(), u"ab\nc");
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), UINT('A'));
    EXPECT_EQ(seen.back(), UINT(VK_RETURN));
    // What the loop left in the queue after it ended is not typed once it is answered.
    platform::ui::pump_messages();
    EXPECT_EQ(text(), u"ab\ncd");
}

TEST_F(EditLoopTest, ACompositionIsFinishedOrDropped)
{
    for (const DWORD action : {CPS_COMPLETE, CPS_CANCEL}) {
        SetWindowText(edit_, u"x");
        QInputMethodEvent composing(QStringLiteral("かな"), {});
        QCoreApplication::sendEvent(edit_->widget(), &composing);
        EXPECT_EQ(text(), u"x");  // what is being composed is not the text yet
        HIMC context = ImmGetContext(edit_);
        EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, action, 0));
        ImmReleaseContext(edit_, context);
        EXPECT_EQ(text(), action == CPS_COMPLETE ? u"かなx" : u"x") << action;
        // Nothing is left to finish afterwards.
        ImmNotifyIME(ImmGetContext(edit_), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        EXPECT_EQ(text(), action == CPS_COMPLETE ? u"かなx" : u"x") << action;
    }
}

// Input-method text reaches an edit whose loop reads its input, single-line or multi-line, in
// its place among the typed keys: composed text is not the text yet, committed text replaces it.
TEST_F(EditLoopTest, InputMethodTextTypesWhileTheLoopRuns)
{
    for (const DWORD multiline : {DWORD(ES_MULTILINE), DWORD(0)}) {
        ShowWindow(edit_, SW_HIDE);
        edit_ = CreateWindowEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | multiline | ES_AUTOHSCROLL, 10, 100, 200, 80,
                               host_, reinterpret_cast<HMENU>(0x101 + multiline));
        ASSERT_TRUE(IsWindow(edit_));
        edit_->set_translate_input(true);
        SetWindowText(edit_, u"a");
        SendMessage(edit_, EM_SETSEL, 1, 1);
        platform::ui::pump_messages();  // the window is shown and active before the edit takes the focus
        SetFocus(edit_);
        bool played = false;
        std::u16string while_composing;
        QTimer::singleShot(0, [&] {
            platform::ui::InputPlayer player(host_);
            played = player.play("preedit \"きそ\"", 5000);
            EXPECT_TRUE(played) << player.error();
            while_composing = text();
            // The key typed between two commits waits in the loop's queue: the second commit waits
            // behind it.
            played = played && player.play("ime \"基礎\"\ntype \"b\"\nime \"工事\"\nkey return", 5000);
            EXPECT_TRUE(played) << player.error();
        });
        // Gives up after a while, so that a loop that misses its end cannot hang the test.
        QTimer give_up;
        give_up.setSingleShot(true);
        QObject::connect(&give_up, &QTimer::timeout, [] { PostQuitMessage(0); });
        give_up.start(4000);
        MSG msg{};
        while (GetMessage(&msg, nullptr, 0, 0)) {
            if (msg.hwnd == edit_ && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        EXPECT_TRUE(played) << multiline;
        EXPECT_EQ(text(), u"a基礎b工事") << multiline;
        // The text being composed is shown in the edit (a multi-line edit lays it out in its
        // lines; a single-line one draws it in place), and it is not yet part of the text.
        EXPECT_EQ(while_composing, u"a") << multiline;
        HIMC context = ImmGetContext(edit_);
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);  // nothing left to finish
        ImmReleaseContext(edit_, context);
        EXPECT_EQ(text(), u"a基礎b工事") << multiline;
    }
}

}  // namespace
