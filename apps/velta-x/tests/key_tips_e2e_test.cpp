// The command bar's key tips in the real program: Alt alone shows the tips of the application
// button and the tabs, the ホーム tab's tip "H" shows the tips of its elements, and "SW" opens the
// first of them that can be used, the 線の色 button's palette, as a click on it does.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;

TEST(KeyTipsInTheProgram, AltThenTheHomeTabsTipThenAnElementsTipOpensItsPalette)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")),
        QStringLiteral("現場.veltax"));
    ASSERT_FALSE(file.isEmpty());
    const auto run = veltax_test::run_program(home,
                                              "size 1280,700\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "keydown alt\n"
                                              "keyup alt\n"
                                              "waitfor keytip-H\n"
                                              "shot tabs\n"
                                              "key h\n"
                                              "waitfor keytip-SW\n"
                                              "shot home\n"
                                              "key s\n"
                                              "key w\n"
                                              // The palette's black, shown once it is open.
                                              "waitfor color-000000\n"
                                              "key escape\n"
                                              "idle\n"
                                              "shot after\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    for (const char* name : {"tabs", "home"}) {
        const QImage shot(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        ASSERT_FALSE(shot.isNull()) << name;
        const QImage bar = shot.convertToFormat(QImage::Format_RGB32).copy(0, 0, 1280, 135);
        expect_golden(bar, (std::string("key_tips_") + name).c_str(), bar.width() * bar.height() / 100);
    }
    // The tips are gone once the palette was opened and closed.
    const QImage home_tips(home.filePath(QStringLiteral("home.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(veltax_test::differing(home_tips, after, QRect(0, 0, 1280, 135)), 100);
}

}  // namespace
