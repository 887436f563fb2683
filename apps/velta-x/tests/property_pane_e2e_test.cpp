// The property pane in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test) on a copy of the tests' small
// project, a planner's script types a new project name into the pane and picks a later end date in
// the date item's calendar; the pane and the network follow, and Ctrl+Z twice brings both back.
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

#include "program_run.h"

namespace {

using veltax_test::run_editor;
using veltax_test::same_picture;
using PaneRun = veltax_test::ProgramRun;

// The rightmost column of the network's sheet: the last near-white pixel of a row of cells.
int sheet_right_edge(const QImage& shot, int y)
{
    int right = -1;
    for (int x = 260; x < 1280; ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 240 && c.green() > 240 && c.blue() > 240) right = x;
    }
    return right;
}

// A part of a shot checked against its checked-in picture, up to one pixel in fifty differing.
struct PaneGolden {
    const QImage& shot;
    QRect area;
    const char* name;
};

void expect_pane_goldens(std::initializer_list<PaneGolden> goldens)
{
    for (const auto& g : goldens) {
        SCOPED_TRACE(g.name);
        const QImage area = g.shot.copy(g.area);
        veltax_test::expect_golden(area, g.name, area.width() * area.height() / 50);
    }
}

}  // namespace

TEST(PropertyPaneInTheProgram, ANameAndALaterEndTypedIntoThePaneAreShownAndTwoUndosBringThemBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    // The pane stands on the right of a 1600 × 1000 window: the project name's value at
    // (1500, 245), the end date's button at (1590, 282). The first click selects the row, the
    // second opens its editor, the third puts the caret in it. The date dialog's calendar is
    // control 1003; its last row lies in May.
    const PaneRun run = run_editor(home,
                                   "size 1600,1000\n"
                                   "waitfor \"現場.veltax - Velta-X\"\n"
                                   "shot opened\n"
                                   "click left 1500,245\n"
                                   "idle\n"
                                   "click left 1500,245\n"
                                   "idle\n"
                                   "click left 1500,245\n"
                                   "idle\n"
                                   "key home\n"
                                   "key shift+end\n"
                                   "ime \"市民会館\"\n"
                                   "key return\n"
                                   "idle\n"
                                   "click left 1590,282\n"
                                   "idle\n"
                                   "click left #1003 180,178\n"
                                   "idle\n"
                                   "click left #1 5,5\n"
                                   "idle\n"
                                   "shot edited\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "shot undone\n"
                                   "answer IDNO\n"
                                   "quit\n",
                                   file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // Nothing was refused, and nothing was asked: the undos took the project back to the state it
    // was opened in, so quitting asks nothing.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("変更できません"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(opened.isNull());
    ASSERT_FALSE(edited.isNull());
    ASSERT_FALSE(undone.isNull());

    // The pane after the two edits, as the checked-in picture shows it.
    const QRect pane(1300, 215, 300, 340);
    const QImage area = edited.copy(pane);
    veltax_test::expect_golden(area, "e2e_property_pane", area.width() * area.height() / 50);

    // The network's sheet grew to the later end, and came back with the undos.
    const int row = 320;
    EXPECT_GT(sheet_right_edge(edited, row), sheet_right_edge(opened, row) + 50);
    EXPECT_EQ(sheet_right_edge(undone, row), sheet_right_edge(opened, row));

    // The name and the term rows of the pane (not selected in any of the pictures): changed by
    // the edits, as they were after the undos.
    const QRect name_row(1450, 237, 150, 16), term_row(1450, 292, 150, 16);
    EXPECT_FALSE(same_picture(opened, edited, name_row));
    EXPECT_FALSE(same_picture(opened, edited, term_row));
    EXPECT_TRUE(same_picture(opened, undone, name_row));
    EXPECT_TRUE(same_picture(opened, undone, term_row));
}

TEST(PropertyPaneInTheProgram, AnActivityGetsAThickerLineAndANameFromThePaneTwoUndosTakeBothBackACommentIsPlaced)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("作業.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    // The item area open, the activity 基礎 runs along y 297 from x 502 to 591; the comment box
    // stands above it at (680, 242). Selecting either shows the activity category in the pane: the activity's name
    // value at (1497, 425), its style group's expander at (1335, 641) and the line width's value
    // at (1497, 695); the comment's style group at (1335, 479) and its text position at
    // (1497, 497). Down arrows in an open list step through its options: the seventh after
    // 0.1 mm is 1.5 mm, the eighth after 左端上 is 右端下.
    const PaneRun run = run_editor(home,
                                   "size 1600,1000\n"
                                   "waitfor \"作業.veltax - Velta-X\"\n"
                                   "click left 535,297\n"
                                   "idle\n"
                                   "shot opened\n"
                                   "click left 1335,641\n"
                                   "idle\n"
                                   "click left 1497,695\n"
                                   "idle\n"
                                   "click left 1497,695\n"
                                   "idle\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key return\n"
                                   "idle\n"
                                   "click left 1497,425\n"
                                   "idle\n"
                                   "click left 1497,425\n"
                                   "idle\n"
                                   "click left 1497,425\n"
                                   "idle\n"
                                   "key home\n"
                                   "key shift+end\n"
                                   "ime \"型枠工事\"\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot edited\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "click left 535,297\n"
                                   "idle\n"
                                   "shot undone\n"
                                   "click left 680,242\n"
                                   "idle\n"
                                   "click left 1335,479\n"
                                   "idle\n"
                                   "click left 1497,497\n"
                                   "idle\n"
                                   "click left 1497,497\n"
                                   "idle\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot comment\n"
                                   "answer IDNO\n"
                                   "quit\n",
                                   file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    const QImage comment(home.filePath(QStringLiteral("comment.png")));
    for (const QImage* shot : {&opened, &edited, &undone, &comment})
        ASSERT_FALSE(shot->isNull());

    // The activity's line with its name in the network: changed by the two edits, back as it
    // was after the two undos. The pane's name and width rows changed back with them (the
    // selection bar of the last edited row aside, the opened picture has the style group shut).
    const QRect line(480, 280, 140, 30), name_value(1455, 417, 140, 16), width_value(1455, 687, 140, 16);
    EXPECT_FALSE(same_picture(opened, edited, line));
    EXPECT_TRUE(same_picture(opened, undone, line));
    EXPECT_FALSE(same_picture(edited, undone, name_value));
    EXPECT_FALSE(same_picture(edited, undone, width_value));

    // The pane after the edits and after the comment's new position, and the network after the
    // edits, as the checked-in pictures show them.
    expect_pane_goldens({
        {edited, QRect(1300, 215, 300, 640), "e2e_activity_pane"},
        {edited, QRect(435, 200, 575, 310), "e2e_activity_network"},
        {comment, QRect(1300, 215, 300, 420), "e2e_comment_pane"},
    });
}

TEST(PropertyPaneInTheProgram, TheSecondLayerShownAsBarsAndATallerThirdRowComeBackWithTwoUndos)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("層.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_layers.veltax")), file));
    // The project has two layers, each with one activity: the first on the third item row, the
    // second's on the fifth. The second layer's tab stands at (326, 958); once it is current the
    // pane shows its layer rows, the activity shape's value at (1486, 317), whose list's next
    // option after ネット is バー. A click on the third item row of the item area (345, 297)
    // opens that row in the pane: its height's value at (1486, 587).
    const PaneRun run = run_editor(home,
                                   "size 1600,1000\n"
                                   "waitfor \"層.veltax - Velta-X\"\n"
                                   "click left 326,958\n"
                                   "idle\n"
                                   "shot second\n"
                                   "click left 1486,317\n"
                                   "idle\n"
                                   "click left 1486,317\n"
                                   "idle\n"
                                   "key down\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot bars\n"
                                   "click left 345,297\n"
                                   "idle\n"
                                   "click left 1486,587\n"
                                   "idle\n"
                                   "click left 1486,587\n"
                                   "idle\n"
                                   "click left 1486,587\n"
                                   "idle\n"
                                   "key home\n"
                                   "key shift+end\n"
                                   "type \"4\"\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot edited\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "shot undone\n"
                                   "answer IDNO\n"
                                   "answer IDNO\n"
                                   "quit\n",
                                   file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // Nothing was refused: the only questions are about saving at the end.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("範囲"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("できません"))) << run.ui_log.toStdString();

    // The second layer's tab is a step of its own: the two undos lead back to the picture with
    // the second layer current.
    const QImage second(home.filePath(QStringLiteral("second.png")));
    const QImage bars(home.filePath(QStringLiteral("bars.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&second, &bars, &edited, &undone})
        ASSERT_FALSE(shot->isNull());

    // The second layer's activity turned from a line into a bar, and back with the undos; the
    // first layer's stayed as it was.
    const QRect second_act(500, 330, 200, 40), first_act(480, 280, 140, 30);
    EXPECT_FALSE(same_picture(second, bars, second_act));
    EXPECT_TRUE(same_picture(second, bars, first_act));
    EXPECT_TRUE(same_picture(second, undone, second_act));
    // The third row grew: the rows below it moved down, and came back.
    const QRect lower_rows(256, 330, 750, 180);
    EXPECT_FALSE(same_picture(bars, edited, lower_rows));
    EXPECT_TRUE(same_picture(second, undone, lower_rows));

    // The pane with the third row open after the height, and the network with the bars and the
    // taller row, as the checked-in pictures show them.
    expect_pane_goldens({
        {edited, QRect(1300, 215, 300, 600), "e2e_item_band_pane"},
        {bars, QRect(1300, 215, 300, 280), "e2e_layer_pane"},
        {edited, QRect(256, 200, 750, 360), "e2e_layer_network"},
    });
}

TEST(PropertyPaneInTheProgram, TheCalendarHeaderShowsItsRowsAMonthlyPeriodAndAWiderUnitComeBackWithTwoUndos)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("暦.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_layers.veltax")), file));
    // A click on the calendar header (700, 220) shows the calendar rows in the pane: the period
    // display's value at (1486, 354), whose list holds 日, 週, 旬, 月１ …, the unit width's value
    // at (1486, 371).
    const PaneRun run = run_editor(home,
                                   "size 1600,1000\n"
                                   "waitfor \"暦.veltax - Velta-X\"\n"
                                   "click left 700,220\n"
                                   "idle\n"
                                   "shot header\n"
                                   "click left 1486,354\n"
                                   "idle\n"
                                   "click left 1486,354\n"
                                   "idle\n"
                                   "key down\n"
                                   "key down\n"
                                   "key down\n"
                                   "key return\n"
                                   "idle\n"
                                   "click left 1486,371\n"
                                   "idle\n"
                                   "click left 1486,371\n"
                                   "idle\n"
                                   "click left 1486,371\n"
                                   "idle\n"
                                   "key home\n"
                                   "key shift+end\n"
                                   "type \"40\"\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot edited\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "key ctrl+z\n"
                                   "idle\n"
                                   "shot undone\n"
                                   "answer IDNO\n"
                                   "answer IDNO\n"
                                   "quit\n",
                                   file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("範囲外"))) << run.ui_log.toStdString();

    const QImage header(home.filePath(QStringLiteral("header.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&header, &edited, &undone})
        ASSERT_FALSE(shot->isNull());

    // The header's rows and the network's columns changed, and came back with the undos.
    const QRect rows(465, 201, 540, 26);
    EXPECT_FALSE(same_picture(header, edited, rows));
    EXPECT_TRUE(same_picture(header, undone, rows));
    const int row = 320;
    EXPECT_GT(sheet_right_edge(edited, row), sheet_right_edge(header, row) + 100);
    EXPECT_EQ(sheet_right_edge(undone, row), sheet_right_edge(header, row));

    expect_pane_goldens({
        {edited, QRect(1300, 215, 300, 380), "e2e_calendar_pane"},
        {edited, QRect(256, 200, 1024, 40), "e2e_calendar_header"},
    });
}

TEST(PropertyPaneInTheProgram, TheFormCategoryShowsThePaperTheFormFontAndTheViewsGuidesAndTakesATypedPage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("書式.veltax"));
    // The sample's four months lie on four pages of its A4 landscape form, so page 3 can be typed
    // (a shorter project on one page keeps page 1 whatever is typed).
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // The pane's category combo at (1353, 200) lists プロジェクト, 書式, …. In 書式 the paper group
    // shows the project's A4 landscape form (kind, width and height rows), so the form font's
    // button stands at (1590, 318) and the page's value at (1500, 335); below them the guides of
    // the print-form pane's view. The font dialog of a scripted run is answered "cancelled".
    const PaneRun run = run_editor(home,
                                   "size 1600,1000\n"
                                   "waitfor \"書式.veltax - Velta-X\"\n"
                                   "click left 1353,200\n"
                                   "idle\n"
                                   "key down\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot form\n"
                                   "click left 1500,318\n"
                                   "idle\n"
                                   "click left 1590,318\n"
                                   "idle\n"
                                   "click left 1500,335\n"
                                   "idle\n"
                                   "click left 1500,335\n"
                                   "idle\n"
                                   "click left 1500,335\n"
                                   "idle\n"
                                   "key home\n"
                                   "key shift+end\n"
                                   "type \"3\"\n"
                                   "key return\n"
                                   "idle\n"
                                   "shot paged\n"
                                   "answer IDNO\n"
                                   "quit\n",
                                   file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // The font dialog was asked for; nothing was refused; the page made the project changed, so
    // the end asks to save it.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("font"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("保存しますか"))) << run.ui_log.toStdString();

    const QImage form(home.filePath(QStringLiteral("form.png")));
    const QImage paged(home.filePath(QStringLiteral("paged.png")));
    ASSERT_FALSE(form.isNull());
    ASSERT_FALSE(paged.isNull());
    // The page's value changed from 1 to 3.
    EXPECT_FALSE(same_picture(form, paged, QRect(1450, 327, 150, 16)));

    const QRect pane(1300, 215, 300, 180);
    const QImage area = form.copy(pane);
    veltax_test::expect_golden(area, "e2e_property_form", area.width() * area.height() / 50);
}

// The form category's font and a system string of the project's print form: typed into the pane
// they make the project changed (closing asks to save it), a save leaves it unchanged (closing
// asks nothing), and the saved project opens with them.
TEST(PropertyPaneInTheProgram, AFormFontAndASystemStringChangeTheProjectAndAreSavedWithIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("書式文字.veltax"));
    // In the 書式 category of a 1600 × 1000 window the form font's button stands at (1590, 318)
    // and the value of the system string 作成者 at (1486, 767).
    const QByteArray open_form_category = "size 1600,1000\n"
                                          "waitfor \"書式文字.veltax - Velta-X\"\n"
                                          "click left 1353,200\n"
                                          "idle\n"
                                          "key down\n"
                                          "key return\n"
                                          "idle\n";
    const QByteArray edit = "font \"DejaVu Serif\" 12\n"
                            "click left 1500,318\n"
                            "idle\n"
                            "click left 1590,318\n"
                            "idle\n"
                            "click left 1486,767\n"
                            "idle\n"
                            "click left 1486,767\n"
                            "idle\n"
                            "click left 1486,767\n"
                            "idle\n"
                            "key home\n"
                            "key shift+end\n"
                            "ime \"山田太郎\"\n"
                            "key return\n"
                            "idle\n";
    const QRect rows(1300, 310, 300, 16), author(1300, 760, 300, 16);
    const auto copy_sample = [&] {
        QFile::remove(home.filePath(QStringLiteral("ui.log")));  // each run's log on its own
        QFile::remove(file);
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    };

    // Edited and closed: the end asks to save the project; no is answered.
    copy_sample();
    const PaneRun changed = run_editor(home, open_form_category + "shot before\n" + edit + "answer IDNO\nquit\n", file);
    ASSERT_EQ(changed.exit_code, 0) << changed.output.toStdString();
    EXPECT_TRUE(changed.ui_log.contains(QStringLiteral("font\tDejaVu Serif\t-16"))) << changed.ui_log.toStdString();
    EXPECT_EQ(changed.ui_log.count(QStringLiteral("box\t")), 1) << changed.ui_log.toStdString();
    EXPECT_TRUE(changed.ui_log.contains(QStringLiteral("保存しますか"))) << changed.ui_log.toStdString();
    const QImage before(home.filePath(QStringLiteral("before.png")));
    ASSERT_FALSE(before.isNull());

    // Edited and saved: closing asks nothing.
    copy_sample();
    const PaneRun saved = run_editor(home, open_form_category + edit + "command 57603\nidle\nshot saved\nquit\n", file);
    ASSERT_EQ(saved.exit_code, 0) << saved.output.toStdString();
    EXPECT_EQ(saved.ui_log.count(QStringLiteral("box\t")), 0) << saved.ui_log.toStdString();
    const QImage after(home.filePath(QStringLiteral("saved.png")));
    ASSERT_FALSE(after.isNull());
    EXPECT_FALSE(same_picture(before, after, rows));

    // Opened again: the pane shows the font and the string as they were saved.
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const PaneRun reopened = run_editor(home, open_form_category + "shot reopened\nquit\n", file);
    ASSERT_EQ(reopened.exit_code, 0) << reopened.output.toStdString();
    EXPECT_EQ(reopened.ui_log.count(QStringLiteral("box\t")), 0) << reopened.ui_log.toStdString();
    const QImage shown(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(same_picture(after, shown, rows));
    EXPECT_FALSE(same_picture(before, shown, author));
    // 提出日 shows the day the form is printed, today: its value stays out of the golden.
    QImage pane = shown.copy(QRect(1300, 215, 300, 600));
    QPainter(&pane).fillRect(QRect(100, 400, 200, 18), Qt::white);
    veltax_test::expect_golden(pane, "e2e_property_form_strings", 300);
}
