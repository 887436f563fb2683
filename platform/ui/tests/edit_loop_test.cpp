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
    // Gives up after a while, so that a loop that misses its end cannot hang the test.
    QTimer::singleShot(4000, [] { PostQuitMessage(0); });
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

}  // namespace
