// An item row's property pages in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the tests'
// small project, a planner's script right-clicks the third item row, chooses its property entry,
// names the row's heading on "文字列" and sets its height, looks at the "データ" page's tree and
// closes the frame with OK. The item area shows the new name on a taller row, and Ctrl+Z puts
// both back.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;
using veltax_test::ink;


}  // namespace

TEST(HeadingPagesInTheProgram, TheRowsNameAndHeightAreShownInTheItemAreaAndUndoPutsThemBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the item area's name column runs from x 290 to 400, and row 3 (two
    // units high) is at y 297. The command 32789 is the item row's property entry; on the frame,
    // 1013 is the name box, 202 the height and 221 the tab bar.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1600,1000\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "shot opened\n"
                                                                 "click right 330,297\n"
                                                                 "idle\n"
                                                                 "choose 32789\n"
                                                                 "idle\n"
                                                                 "click left #1013 20,10\n"
                                                                 "key ctrl+a\n"
                                                                 "ime \"基礎工事\"\n"
                                                                 "click left #202 10,5\n"
                                                                 "key ctrl+a\n"
                                                                 "type \"4\"\n"
                                                                 "idle\n"
                                                                 "shot dialog page\n"
                                                                 "click left #221 95,10\n"
                                                                 "idle\n"
                                                                 "shot dialog data\n"
                                                                 "click left #1 5,5\n"
                                                                 "idle\n"
                                                                 "shot edited\n"
                                                                 "key ctrl+z\n"
                                                                 "idle\n"
                                                                 "shot undone\n"
                                                                 "answer IDNO\n"
                                                                 "quit\n",
                                                                 {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing was refused, and nothing was asked: the undo took the project back to the state it
    // was opened in, so quitting asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage page(home.filePath(QStringLiteral("page.png")));
    const QImage data(home.filePath(QStringLiteral("data.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&opened, &page, &data, &edited, &undone})
        ASSERT_FALSE(shot->isNull());

    // The text page with the typed name and height, and the data page whose tree shows the item
    // by its new name already (the name is written while it is typed).
    expect_golden(page, "heading_page", page.width() * page.height() / 100);
    expect_golden(data, "heading_data_page", data.width() * data.height() / 100);
    const QRect area(255, 225, 215, 320);
    expect_golden(edited.copy(area), "heading_item_area", area.width() * area.height() / 30);

    // The name in row 3's name cell after OK, none before it nor after the undo.
    const QRect name(288, 287, 100, 18);
    EXPECT_GT(ink(edited, name), ink(opened, name) + 20);
    EXPECT_EQ(ink(undone, name), ink(opened, name));
    // The taller row pushes the rows below it down; the undo brings the area back as it was.
    const auto same = platform::ui::compare_images(undone.copy(area), opened.copy(area), {.channel = 48, .pixels = 40},
                                                   "heading_item_area_undone");
    EXPECT_TRUE(same.passed) << same.message;
    const auto changed = platform::ui::compare_images(edited.copy(area), opened.copy(area),
                                                      {.channel = 48, .pixels = 40}, "heading_item_area_edited");
    EXPECT_FALSE(changed.passed);
}

TEST(HeadingPagesInTheProgram, TheProjectsSubItemPageShowsTheMainItemAreaWhenThereAreNoMasters)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // The project frame (command 32992); its second tab is "補助項目". Cancel closes it.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1600,1000\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "command 32992\n"
                                                                 "waitfor \"プロジェクトのプロパティ\"\n"
                                                                 "click left #221 95,10\n"
                                                                 "idle\n"
                                                                 "shot dialog subitems\n"
                                                                 "click left #2 5,5\n"
                                                                 "idle\n"
                                                                 "quit\n",
                                                                 {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("subitems.png")));
    ASSERT_FALSE(shot.isNull());
    // The page below the tabs: "項目域" chosen with the area's name beside it, the master controls
    // off, and the main area's tree (its root and the ten rows' items) shown read-only.
    const QRect page(0, 45, shot.width(), 380);
    expect_golden(shot.copy(page), "sub_items_page", page.width() * page.height() / 100);
}
