// The layer page in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test) on a copy of the tests' small
// project of one layer, a planner's script opens レイヤ設定 from the プロジェクト category, adds a
// layer with 新規作成, picks it, names it and chooses the bar for it, and closes the frame with
// OK: a tab of that name appears beside the first layer's. Ctrl+Z takes the layer and its tab
// away again.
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
using veltax_test::differing;


}  // namespace

TEST(LayerPageInTheProgram, ANewBarLayerGetsItsTabAndUndoTakesItAway)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the プロジェクト category's tab stands at (351, 14) and its
    // レイヤ設定 button at (332, 45). On the page the toolbar is 1000 (新規作成 first), the layer
    // list 1025 (18-pixel rows), the name box 1031 and the drawing samples 1041 (the bar on the
    // right). The layer tabs run along the bottom of the sheet from x 255.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1600,1000\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "shot opened\n"
                                                                 "click left 351,14\n"
                                                                 "idle\n"
                                                                 "click left 332,45\n"
                                                                 "waitfor \"プロジェクトのプロパティ\"\n"
                                                                 "click left #1000 12,12\n"
                                                                 "idle\n"
                                                                 "click left #1025 40,27\n"
                                                                 "idle\n"
                                                                 "click left #1031 20,5\n"
                                                                 "key home\n"
                                                                 "key shift+end\n"
                                                                 "type \"鉄骨\"\n"
                                                                 "idle\n"
                                                                 "click left #1041 130,20\n"
                                                                 "waitfor \"プロジェクトのプロパティ\"\n"
                                                                 "shot dialog page\n"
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
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(opened.isNull());
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(edited.isNull());
    ASSERT_FALSE(undone.isNull());

    // The page with the new layer named and shown as bars, the drawing samples' list scrolled to
    // the clicked sample with the click.
    expect_golden(page, "layer_page", page.width() * page.height() / 100);
    // The second tab, named after the new layer, after OK; only the first one after the undo.
    const QRect tabs(255, 948, 200, 22);
    expect_golden(edited.copy(tabs), "layer_page_tabs", tabs.width() * tabs.height() / 30);
    EXPECT_GT(differing(opened, edited, tabs), 40);
    EXPECT_EQ(differing(opened, undone, tabs), 0);
}
