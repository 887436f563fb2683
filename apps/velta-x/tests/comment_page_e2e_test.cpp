// A comment's property page in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the tests'
// small project, a planner's script spans a comment on the network and gives it a text through
// its property entry; then opens the entry again, types a new text, pushes it to the right and
// closes the frame with OK. The network shows the new text on the right, and Ctrl+Z brings the
// comment back as the first OK left it.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "program_run.h"

namespace {

using veltax_test::run_editor;
using ProgramRun = veltax_test::ProgramRun;

using veltax_test::expect_golden;

// How far right the dark pixels of the text reach inside the comment's box, and how far left.
std::pair<int, int> ink_span(const QImage& shot, const QRect& box)
{
    int left = box.right(), right = box.left() - 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

}  // namespace

TEST(CommentPageInTheProgram, ATextTypedAndPushedRightOnThePageIsShownAndUndoBringsTheCommentBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window, the item area open, the network's day columns start at x 466,
    // 18 pixels each, and its second row lies at y 272. Command 33075 is the comment input mode,
    // 33072 selection; 32849 is the property entry of a comment's menu. The page's text box is 207, its "右詰 " 1040.
    const ProgramRun run = run_editor(home,
                                      "size 1600,1000\n"
                                      "waitfor \"現場.veltax - Velta-X\"\n"
                                      "command 33075\n"
                                      "idle\n"
                                      "drag left 510,272 to 700,272 steps 6\n"
                                      "idle\n"
                                      "command 33072\n"
                                      "idle\n"
                                      "click right 600,272\n"
                                      "idle\n"
                                      "choose 32849\n"
                                      "waitfor \"注釈のプロパティ\"\n"
                                      "click left #207 50,20\n"
                                      "ime \"左の文\"\n"
                                      "click left #1 5,5\n"
                                      "idle\n"
                                      "shot first\n"
                                      "click right 600,272\n"
                                      "idle\n"
                                      "choose 32849\n"
                                      "waitfor \"注釈のプロパティ\"\n"
                                      "click left #207 50,20\n"
                                      "key ctrl+a\n"
                                      "ime \"右へ寄せた注釈\"\n"
                                      "click left #1040 5,5\n"
                                      "idle\n"
                                      "shot dialog page\n"
                                      "click left #1 5,5\n"
                                      "idle\n"
                                      "shot edited\n"
                                      "key ctrl+z\n"
                                      "idle\n"
                                      "shot undone\n"
                                      "answer IDNO\n"
                                      "quit\n",
                                      file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing was refused; the only question is the save question at the end, answered No.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    const QImage first(home.filePath(QStringLiteral("first.png")));
    const QImage page(home.filePath(QStringLiteral("page.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(edited.isNull());
    ASSERT_FALSE(undone.isNull());

    // The page with the new text pushed right, and the comment on the network after OK.
    expect_golden(page, "comment_page", page.width() * page.height() / 100);
    const QRect around(495, 250, 215, 40);
    expect_golden(edited.copy(around), "comment_page_network", around.width() * around.height() / 30);

    // Inside the box: the first text at its left edge, the new one at its right edge, and after
    // the undo the first one where it was.
    const QRect inside(505, 260, 192, 21);
    const auto [first_left, first_right] = ink_span(first, inside);
    const auto [edited_left, edited_right] = ink_span(edited, inside);
    const auto [undone_left, undone_right] = ink_span(undone, inside);
    EXPECT_LT(first_left, inside.left() + 10);
    EXPECT_LT(first_right, inside.left() + 80);
    EXPECT_GT(edited_right, inside.right() - 10);
    EXPECT_GT(edited_left, inside.left() + 60);
    EXPECT_NEAR(undone_left, first_left, 1);
    EXPECT_NEAR(undone_right, first_right, 1);
}
