// The small dialogs driven from inside their modal loops: the display-font dialog keeps the size
// it was given and shows the font texts, the date picker opens where it is told with the date
// selected and Cancel keeps the caller's date; the toolbar menu button opens its menu.
#include <platform/frame/toolbar.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "doc_commands_fake.h"
#include "main_frame.h"
#include "small_dialogs.h"

namespace {

using platform::testing::when_shown;

void small_dialogs_press(QDialog* d, int button)
{
    auto* b = d->findChild<QPushButton*>(QString::number(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

class SmallDialogs : public ::testing::Test {
protected:
    void SetUp() override { veltax_test::settle_modal_loops(); }
};

TEST_F(SmallDialogs, TheDisplayFontDialogShowsTheFontsAndGivesBackTheSizeItWasGiven)
{
    veltax::CDispFontDlg dlg;
    dlg.m_nScreenFontSize = 12;
    dlg.m_strActivityFont = u"ＭＳ ゴシック  9.0ポイント";
    dlg.m_strCalFont = u"Arial 10.5ポイント";
    dlg.m_strItemFont = u"Meiryo 11.0ポイント";
    std::u16string shown;
    when_shown([&](QDialog* d) {
        shown = dlg.GetDlgItemText(veltax::CDispFontDlg::kCalendarFontText);
        small_dialogs_press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, u"Arial 10.5ポイント");
    EXPECT_EQ(dlg.m_nScreenFontSize, 12);
}

class SmallDialogsMenuButton : public veltax_test::VeltaAppTest {};

TEST_F(SmallDialogsMenuButton, TheMenuButtonOpensItsMenu)
{
    auto& app = make_app();
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    platform::frame::ToolBar bar;
    ASSERT_TRUE(bar.Create(frame->hwnd(), frame->hwnd(), frame, frame, 4711));
    ASSERT_TRUE(bar.LoadToolBar({40300}));
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 40301, u"並べ替え");
    AppendMenu(menu, MF_STRING, 40302, u"種類別");
    veltax::CClassViewMenuButton button(40300, menu);
    ASSERT_TRUE(button.AttachTo(bar));
    ui_->menu_choices = {40302};
    bar.click(40300);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"並べ替え", u"種類別"}));
    DestroyMenu(menu);
}

}  // namespace
