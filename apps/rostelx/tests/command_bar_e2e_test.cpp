// The item-master editor's command bar in a narrow window, in the real program: at 700 pixels
// wide the panels that do not fit are collapsed into buttons, each with a picture of its own
// beside its caption (the bar of text buttons is too low for a large one), and the bar keeps its
// height; the 表示 button drops its panel down, whose ライブラリ ビュー hides the library pane.
// At 400 pixels more panels are collapsed, their captions whole.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace {

TEST(RostelXCommandBarInTheProgram, ANarrowWindowCollapsesPanelsIntoPicturedButtonsThatStillWork)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // The collapsed 表示 button stands at (497, 45); its panel drops below it in full, with
    // ライブラリ ビュー around (420, 75).
    const auto run = rostelx_test::run_rostelx(home,
                                               "size 700,600\n"
                                               "idle\n"
                                               "shot narrow\n"
                                               "click left 497,45\n"
                                               "idle\n"
                                               "click left 420,75\n"
                                               "idle\n"
                                               "shot hidden\n"
                                               "size 400,600\n"
                                               "idle\n"
                                               "shot narrow400\n"
                                               "answer IDNO\n"
                                               "quit\n",
                                               {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage narrow(home.filePath(QStringLiteral("narrow.png")));
    const QImage hidden(home.filePath(QStringLiteral("hidden.png")));
    const QImage narrow400(home.filePath(QStringLiteral("narrow400.png")));
    ASSERT_FALSE(narrow.isNull());
    ASSERT_FALSE(hidden.isNull());
    ASSERT_FALSE(narrow400.isNull());
    const QImage bar = narrow.convertToFormat(QImage::Format_RGB32).copy(0, 0, 700, 100);
    rostelx_test::expect_golden(bar, "command_bar_narrow", bar.width() * bar.height() / 100);
    const QImage bar400 = narrow400.convertToFormat(QImage::Format_RGB32).copy(0, 0, 400, 100);
    rostelx_test::expect_golden(bar400, "command_bar_narrow_400", bar400.width() * bar400.height() / 100);
    // The library pane at the left of the window is gone.
    const QRect pane(0, 110, 190, 300);
    EXPECT_GT(rostelx_test::differing(narrow, hidden, pane), pane.width() * pane.height() / 10);
}

}  // namespace

// The collapsed データ編集 panel drops down with 展開／隠す whole although the toggle read 隠す when
// the panel last dropped down: the drop-down measures the panel again each time it opens.
TEST(RostelXCommandBarInTheProgram, ACollapsedPanelDropsDownWithItsLabelsWholeAfterOneGrew)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // At 1000 pixels データ編集 is collapsed at (480, 45). The root is current first (its children
    // shown: 隠す); 足場 at (303, 187) has no children (展開／隠す).
    const auto run = rostelx_test::run_rostelx(home,
                                               "size 1000,600\n"
                                               "idle\n"
                                               "click left 480,45\n"
                                               "idle\n"
                                               "key Escape\n"
                                               "idle\n"
                                               "click left 303,187\n"
                                               "idle\n"
                                               "click left 480,45\n"
                                               "idle\n"
                                               "shot dropped\n"
                                               "key Escape\n"
                                               "answer IDNO\n"
                                               "quit\n",
                                               {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage dropped(home.filePath(QStringLiteral("dropped.png")));
    ASSERT_FALSE(dropped.isNull());
    const QImage panel = dropped.convertToFormat(QImage::Format_RGB32).copy(280, 55, 530, 55);
    rostelx_test::expect_golden(panel, "command_bar_dropped_toggle", panel.width() * panel.height() / 100);
}
