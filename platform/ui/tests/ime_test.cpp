#include <platform/ui/ime.h>

#include <QLineEdit>
#include <gtest/gtest.h>

#include "test_support.h"

using namespace platform::ui;
using ui_test::ProbeDialog;

namespace {

TEST(Ime, OpenAndCloseMapToLatinHints)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {control(1013, ControlKind::Edit, 5, 5, 100, 14),
                  control(202, ControlKind::Edit, 5, 25, 40, 14, u"", ES_NUMBER)};
    ProbeDialog dlg(t);
    HWND h = dlg.open();
    auto* name = qobject_cast<QLineEdit*>(ui_test::control(h, 1013));
    auto* number = qobject_cast<QLineEdit*>(ui_test::control(h, 202));

    HIMC c = ImmGetContext(GetDlgItem(h, 202));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(ImmSetOpenStatus(c, FALSE));
    EXPECT_FALSE(ImmGetOpenStatus(c));
    ImmReleaseContext(GetDlgItem(h, 202), c);
    EXPECT_TRUE(number->inputMethodHints() & Qt::ImhPreferLatin);

    c = ImmGetContext(GetDlgItem(h, 1013));
    ImmSetOpenStatus(c, FALSE);
    ImmSetOpenStatus(c, TRUE);
    EXPECT_FALSE(name->inputMethodHints() & Qt::ImhPreferLatin);
    EXPECT_TRUE(number->inputMethodHints() & Qt::ImhPreferLatin);  // each window has its own context

    // Without a context the window takes Latin input only; the old context comes back.
    HIMC old = ImmAssociateContext(GetDlgItem(h, 1013), nullptr);
    EXPECT_EQ(old, c);
    EXPECT_TRUE(name->inputMethodHints() & Qt::ImhLatinOnly);
    EXPECT_EQ(ImmGetContext(GetDlgItem(h, 1013)), nullptr);
    EXPECT_FALSE(ImmSetOpenStatus(nullptr, TRUE));
    EXPECT_TRUE(ImmNotifyIME(ImmGetContext(GetDlgItem(h, 202)), NI_COMPOSITIONSTR, CPS_CANCEL, 0));
}

}  // namespace
