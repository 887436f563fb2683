// The about box: the version line from a file version, and the caption and product line each
// program gives it.
#include <platform/testing/when_shown.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include "about_dlg.h"

namespace {

TEST(AboutBox, TheVersionLineShowsReleaseAndBuildOrThatTheVersionIsUnknown)
{
    // The first three numbers form the release and the fourth the build. The unknown cases are too
    // few parts, a part that is not a number, a part above the 16-bit limit of 65535 and no
    // version at all.
    const struct {
        const char16_t* file_version;
        const char16_t* shown;
    } versions[] = {
        {u"1.0.0.57", u"バージョン 1.0.0 (ビルド 57)"},
        {u"2.1.3.0", u"バージョン 2.1.3 (ビルド 0)"},
        {u"1.0", u"バージョン不明"},
        {u"1.0.0.x", u"バージョン不明"},
        {u"1.0.0.70000", u"バージョン不明"},
        {nullptr, u"バージョン不明"},
    };
    for (const auto& v : versions)
        EXPECT_EQ(apps_common::AboutVersionText(v.file_version), v.shown);
}

TEST(AboutBox, ShowsTheCaptionAndProductLineTheProgramGives)
{
    apps_common::CAboutDlg about(u"バージョン情報 TablonX64", u"TablonX64");
    std::u16string caption, product, notice;
    // Registered before DoModal, which blocks until the dialog ends. The texts are copied while
    // the dialog's windows exist and are compared afterwards.
    platform::testing::when_shown([&](QDialog* d) {
        caption = d->windowTitle().toStdU16String();
        const HWND dialog = platform::ui::window_from_widget(d);
        product = platform::ui::window_text(GetDlgItem(dialog, apps_common::CAboutDlg::kProductText));
        notice = platform::ui::window_text(GetDlgItem(dialog, apps_common::CAboutDlg::kNoticeText));
        // The button is found by its object name, which is the command id as decimal text.
        // Clicking it ends the modal loop, and DoModal then returns IDOK.
        auto* ok = d->findChild<QPushButton*>(QString::number(IDOK));
        ASSERT_TRUE(ok);
        ok->click();
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(caption, u"バージョン情報 TablonX64");
    EXPECT_EQ(product, u"TablonX64");
    EXPECT_EQ(notice, u"Copyright (C) QUELLARCorp. All rights reserved.");
}

}  // namespace
