// A planner's first minutes with the real program: it is started as the README starts it (the
// build's registry store, the shipped defaults, nothing registered by the test), a new project is
// made from the new-project dialog with a name typed through the input method and a term of 90
// days, and the main window must then show the project's sheet: the calendar header over the
// network, the item rows and the open item area, where a new project used to show an empty grey
// pane. Then activities are drawn in a chain and named in their name boxes through the input
// method, a node is moved, the move undone and redone, the project saved and opened again.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::ProgramRun;
using veltax_test::run_program;

// How many pixels of the rectangle are near black (text and lines) and near white (sheet cells).
struct Ink {
    int dark = 0;
    int white = 0;
};
Ink ink_in(const QImage& image, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int light = (c.red() + c.green() + c.blue()) / 3;
            if (light < 80) ++ink.dark;
            if (c.red() > 245 && c.green() > 245 && c.blue() > 245) ++ink.white;
        }
    return ink;
}

// The new-project dialog opened and the project named through the input method.
constexpr char kNamedInTheDialog[] = "size 1600,1000\n"
                                     "waitfor \"プロジェクト - Velta-X\"\n"
                                     "command 57600\n"
                                     "waitfor \"新規プロジェクトのプロパティ\"\n"
                                     "click left #1051 5,5\n"
                                     "key ctrl+a\n"
                                     "ime \"市民会館新築工事\"\n";

// A new project of 90 calendar days from the new-project dialog, named through the input method.
QByteArray new_project_script()
{
    return QByteArray(kNamedInTheDialog) +
           "click left #258 5,5\n"
           "click left #1045 5,5\n"
           "key ctrl+a\n"
           "type \"90\"\n"
           "click left #1144 5,5\n"
           "idle\n"
           "key return\n"
           "idle\n";
}

}  // namespace

TEST(FirstHour, ANewProjectFromTheDialogShowsItsCalendarHeaderAndItemRows)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The network view control is 0xE900; the dialog's name 1051, calendar-days choice 258, days
    // 1045 and its calculate button 1144.
    const ProgramRun run = run_program(home, new_project_script() + "shot new_project\n"
                                             "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("new_project.png")));
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    // The network pane lies right of the side panes, under the ribbon and the input-mode bar.
    // Its top strip is the calendar header (months over days), drawn in dark text; below it the
    // sheet's item rows show white cells. An empty pane is a grey gradient with neither.
    const Ink header = ink_in(shot, QRect(480, 185, 800, 60));
    const Ink rows = ink_in(shot, QRect(480, 250, 800, 200));
    EXPECT_GT(header.dark, 300) << "no calendar header over the network";
    EXPECT_GT(rows.white, 50000) << "no sheet rows under the header";
    // Left of it the item area stands open: its title, columns and row numbers.
    const Ink items = ink_in(shot, QRect(262, 200, 190, 280));
    EXPECT_GT(items.dark, 50) << "the item area shows no names or numbers (" << items.dark << ")";
}

// Clicks along the second item row make a chain of three activities; each one's name box opens
// at once and takes the name from the input method (a composition first, then the committed
// text) and Return. The names show over the arrows. The run then ends while a fourth name box is
// still open: the program must still end, where its name box used to wait for ever.
TEST(FirstHour, ActivitiesOfAChainAreNamedThroughTheInputMethodAsTheyAreMade)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = run_program(home, new_project_script() + "shot empty\n"
                                             "click right 700,330\n"
                                             "idle\n"
                                             "key esc\n"
                                             "click left 560,268\n"
                                             "click left 760,268\n"
                                             "idle\n"
                                             "preedit \"かせつ\"\n"
                                             "ime \"仮設工事\"\n"
                                             "key return\n"
                                             "idle\n"
                                             "click left 960,268\n"
                                             "idle\n"
                                             "ime \"基礎工事\"\n"
                                             "key return\n"
                                             "idle\n"
                                             "click left 1160,268\n"
                                             "idle\n"
                                             "ime \"躯体工事\"\n"
                                             "key return\n"
                                             "idle\n"
                                             "shot named\n"
                                             "click left 1360,268\n"
                                             "idle\n"
                                             "ime \"設備\"\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage empty(home.filePath(QStringLiteral("empty.png")));
    const QImage named(home.filePath(QStringLiteral("named.png")));
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(named.isNull());
    // Each name is drawn above its arrow, centred between the clicked nodes.
    for (const int centre : {654, 852, 1050}) {
        const QRect label(centre - 35, 254, 70, 14);
        EXPECT_GT(ink_in(named, label).dark - ink_in(empty, label).dark, 60) << "no name over the arrow at x " << centre;
    }
}

namespace {

// How many pixels of the rectangle differ between two pictures of the same size.
int changed_pixels(const QImage& a, const QImage& b, const QRect& area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
    return changed;
}

// A new project of 90 calendar days from 2026-04-01 (the date field #256 takes the whole date
// typed over its selected text), named through the input method, with a chain of three
// activities along the second item row named as they are made; the input mode is then back to
// selecting.
QByteArray named_chain_script()
{
    return QByteArray(kNamedInTheDialog) +
           "click left #256 12,8\n"
           "key ctrl+a\n"
           "type \"2026/04/01\"\n"
           "click left #258 5,5\n"
           "click left #1045 5,5\n"
           "key ctrl+a\n"
           "type \"90\"\n"
           "click left #1144 5,5\n"
           "idle\n"
           "key return\n"
           "idle\n"
           "click right 700,330\n"
           "idle\n"
           "key esc\n"
           "click left 560,268\n"
           "click left 760,268\n"
           "idle\n"
           "ime \"仮設工事\"\n"
           "key return\n"
           "idle\n"
           "click left 960,268\n"
           "idle\n"
           "ime \"基礎工事\"\n"
           "key return\n"
           "idle\n"
           "click left 1160,268\n"
           "idle\n"
           "ime \"躯体工事\"\n"
           "key return\n"
           "idle\n"
           "key esc\n"
           "idle\n"
           "shot named\n"
           "click left 291,183\n"  // the input-mode bar's 選択指示
           "idle\n";
}

}  // namespace

// The rest of a planner's first hour: the node between the second and third activities is
// dragged two rows down, the move undone and redone; the project is saved under a name and the
// program closed without a question. Started again on the file, it opens without any message
// and shows the network as it was left.
TEST(FirstHour, AMovedUndoneAndRedoneChainIsSavedAndOpensAgainAsItWasLeft)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("市民会館.veltax"));
    const ProgramRun run = run_program(home, named_chain_script() +
                                                 "click left 951,268\n"
                                                 "idle\n"
                                                 "shot selected\n"
                                                 "drag left 951,268 to 951,318 steps 4\n"
                                                 "idle\n"
                                                 "shot moved\n"
                                                 "key ctrl+z\n"
                                                 "idle\n"
                                                 "shot undone\n"
                                                 "key ctrl+y\n"
                                                 "idle\n"
                                                 "shot redone\n"
                                                 "file \"" +
                                                 file.toUtf8() +
                                                 "\"\n"
                                                 "command 57604\n"
                                                 "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(file)) << run.ui_log.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png"))),
        moved(home.filePath(QStringLiteral("moved.png"))), undone(home.filePath(QStringLiteral("undone.png"))),
        redone(home.filePath(QStringLiteral("redone.png")));
    for (const QImage* shot : {&selected, &moved, &undone, &redone})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    // The sheet's rows under the calendar header, where the chain lies.
    const QRect network(470, 225, 800, 270);
    EXPECT_GT(changed_pixels(selected, moved, network), 500) << "the drag moved nothing";
    EXPECT_LT(changed_pixels(selected, undone, network), 100) << "undo did not put the node back";
    EXPECT_LT(changed_pixels(moved, redone, network), 100) << "redo did not move the node again";

    // A second start on the saved file.
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again =
        run_program(home, "size 1600,1000\nwaitfor \"市民会館.veltax - Velta-X\"\nshot reopened\nquit\n", {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString();
    EXPECT_EQ(again.ui_log, QString()) << "the saved project opened with a message or had changes";
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_EQ(reopened.size(), redone.size());
    EXPECT_LT(changed_pixels(redone, reopened, network), 100) << "the reopened network differs from the one saved";

    // The item area, the calendar header from April 2026 and the chain as it was saved.
    const QRect sheet(255, 195, 1020, 300);
    const QImage area = reopened.copy(sheet);
    const QString golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/first_hour_reopened.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(area.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto result = platform::ui::compare_images(
        area, expected, {.channel = 48, .pixels = area.width() * area.height() / 50}, "first_hour_reopened");
    EXPECT_TRUE(result.passed) << result.message;
}

// Saving and closing the program while an activity's name box is still open (the box runs a
// message loop of its own) ends the program cleanly: the edit finishing after the document
// closed used to reach the closed document.
TEST(FirstHour, SavingAndClosingWithANameBoxOpenEndsCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("open_box.veltax"));
    const ProgramRun run = run_program(home, named_chain_script() +
                                                 "click left 350,183\n"  // 単入力
                                                 "idle\n"
                                                 "click left 560,380\n"
                                                 "click left 760,380\n"
                                                 "idle\n"
                                                 "file \"" +
                                                 file.toUtf8() +
                                                 "\"\n"
                                                 "command 57604\n"
                                                 "quit\n");
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(file)) << run.ui_log.toStdString();
}

// In the new project, a click on an activity and the Delete key take the activity away, and one
// Ctrl+Z brings it back. With no window manager to activate the main window again once the
// new-project dialog ended, the click's focus never reached the network, and Delete did nothing
// (keys went on to the view's host window), where the same key worked on an opened project.
TEST(FirstHour, TheDeleteKeyTakesAnActivityOfTheNewProjectAwayAndUndoBringsItBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = run_program(home, named_chain_script() + "click left 860,268\n"
                                                                    "idle\n"
                                                                    "shot selected\n"
                                                                    "key delete\n"
                                                                    "idle\n"
                                                                    "shot deleted\n"
                                                                    "key ctrl+z\n"
                                                                    "idle\n"
                                                                    "shot undone\n"
                                                                    "answer IDNO\n"
                                                                    "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png"))),
        deleted(home.filePath(QStringLiteral("deleted.png"))), undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&selected, &deleted, &undone})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    // 基礎工事's arrow and name, between the second and third nodes of the chain.
    const QRect activity(775, 250, 170, 30);
    EXPECT_GT(ink_in(selected, activity).dark - ink_in(deleted, activity).dark, 100) << "Delete took nothing away";
    EXPECT_GT(ink_in(undone, activity).dark - ink_in(deleted, activity).dark, 100) << "one undo did not bring it back";
}

// Item cells as a planner walks them: a double click opens a cell, Return confirms it and opens
// the same column of the next row, and Escape or a click away ends the walk. Cells passed
// through unchanged are no edit: the saved project is not marked modified by them (closing asks
// nothing), and after a name typed into one cell a single Ctrl+Z takes the name away, where the
// unchanged next cell used to record a step of its own that the first Ctrl+Z undid invisibly.
TEST(FirstHour, ItemCellsPassedThroughUnchangedAreNoEditAndOneUndoTakesATypedNameAway)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("items.veltax"));
    // The name cell of the second item row.
    const QByteArray cell = "dblclick left 340,270\n"
                            "idle\n";
    const ProgramRun walked = run_program(home, named_chain_script() + "file \"" + file.toUtf8() +
                                                    "\"\n"
                                                    "command 57604\n" +
                                                    cell +
                                                    "key return\n"
                                                    "idle\n"
                                                    "key esc\n"
                                                    "idle\n" +
                                                    cell +
                                                    "click left 700,400\n"
                                                    "idle\n"
                                                    "answer IDNO\n"
                                                    "quit\n");
    ASSERT_EQ(walked.exit_code, 0) << walked.output.toStdString();
    ASSERT_TRUE(QFile::exists(file)) << walked.ui_log.toStdString();
    EXPECT_FALSE(walked.ui_log.contains(QStringLiteral("box\t"))) << "unchanged cells marked the project modified:\n"
                                                                  << walked.ui_log.toStdString();

    const ProgramRun typed = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"items.veltax - Velta-X\"\n"
                                         "shot opened\n" +
                                             cell +
                                             "ime \"仮設\"\n"
                                             "key return\n"
                                             "idle\n"
                                             "click left 700,400\n"
                                             "idle\n"
                                             "shot typed\n"
                                             "key ctrl+z\n"
                                             "idle\n"
                                             "shot undone\n"
                                             "answer IDNO\n"
                                             "quit\n",
                                         {file});
    ASSERT_EQ(typed.exit_code, 0) << typed.output.toStdString();
    const QImage opened(home.filePath(QStringLiteral("opened.png"))), named(home.filePath(QStringLiteral("typed.png"))),
        undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&opened, &named, &undone})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    const QRect name_cell(290, 258, 110, 24);
    EXPECT_GT(changed_pixels(opened, named, name_cell), 60) << "the typed name does not show";
    EXPECT_LT(changed_pixels(opened, undone, name_cell), 20) << "one Ctrl+Z did not take the typed name away";
}

// Logging out or shutting the machine down ends the program with SIGTERM while a project has an
// unsaved edit. The program backs the project up before it ends, and the next start offers the
// backup (its default answer, Yes) and shows the edit again, marked unsaved; the signal used to
// end the program at once, with no backup and the edit lost.
TEST(FirstHour, AnEditUnsavedWhenTheSessionEndsIsOfferedAtTheNextStartAndComesBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("session.veltax"));
    const ProgramRun saved = run_program(home, named_chain_script() + "file \"" + file.toUtf8() +
                                                   "\"\n"
                                                   "command 57604\n"
                                                   "quit\n");
    ASSERT_EQ(saved.exit_code, 0) << saved.output.toStdString();
    ASSERT_TRUE(QFile::exists(file)) << saved.ui_log.toStdString();

    const ProgramRun ended = apps_test::run_scripted(home,
                                                     "size 1600,1000\n"
                                                     "waitfor \"session.veltax - Velta-X\"\n"
                                                     "shot opened\n"
                                                     "dblclick left 340,270\n"
                                                     "idle\n"
                                                     "ime \"仮設\"\n"
                                                     "key return\n"
                                                     "idle\n"
                                                     "click left 700,400\n"
                                                     "idle\n"
                                                     "shot edited\n"
                                                     "wait 60000\n"
                                                     "quit\n",
                                                     {.binary = QStringLiteral("velta-x"),
                                                      .args = {file},
                                                      .fresh_log = true,
                                                      .signal_number = SIGTERM,
                                                      .signal_after_file = QStringLiteral("edited.png")});
    EXPECT_EQ(ended.exit_code, 128 + SIGTERM) << "the program did not end by its own hand:\n"
                                              << ended.output.toStdString();

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again = run_program(home, "size 1600,1000\n"
                                               "idle\n"
                                               "shot restored\n"
                                               "answer IDNO\n"
                                               "quit\n");
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString();
    EXPECT_TRUE(again.ui_log.startsWith(
        QStringLiteral("box\tVelta-X\t前回正常に終了しなかったときの自動保存ファイルがあります。\\n"
                       "「") +
        file + QStringLiteral("」を復元しますか?\t6\n")))
        << "no backup offered:\n"
        << again.ui_log.toStdString();
    EXPECT_TRUE(again.ui_log.contains(QStringLiteral("への変更を保存しますか?")))
        << "the restored edit is not marked unsaved:\n"
        << again.ui_log.toStdString();
    const QImage opened(home.filePath(QStringLiteral("opened.png"))),
        edited(home.filePath(QStringLiteral("edited.png"))), restored(home.filePath(QStringLiteral("restored.png")));
    for (const QImage* shot : {&opened, &edited, &restored})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    const QRect name_cell(290, 258, 110, 24);
    ASSERT_GT(changed_pixels(opened, edited, name_cell), 60) << "the typed name does not show";
    EXPECT_LT(changed_pixels(edited, restored, name_cell), 20) << "the restored project lacks the edit";
}

// On the sample, an outline is made between two nodes of 仮設工事 (アウトライン入力, two clicks
// and its name) and shows in the outline pane. Its name is then opened there by a double click
// and confirmed unchanged: that is no edit, so one Ctrl+Z takes the outline itself away, where
// the unchanged name used to be a step of its own that the first Ctrl+Z undid invisibly.
TEST(FirstHour, AnOutlineNameConfirmedUnchangedIsNoEditAndOneUndoTakesTheOutlineAway)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("outline.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 33051 shows the outline pane; the input-mode bar's アウトライン入力 is at 640,183.
    const ProgramRun run = run_program(home,
                                       "size 1600,1000\n"
                                       "waitfor \"outline.veltax - Velta-X\"\n"
                                       "command 33051\n"
                                       "idle\n"
                                       "shot before\n"
                                       "click left 640,183\n"
                                       "idle\n"
                                       "click left 537,256\n"
                                       "idle\n"
                                       "click left 609,256\n"
                                       "idle\n"
                                       "ime \"仮設\"\n"
                                       "key return\n"
                                       "idle\n"
                                       "shot made\n"
                                       "dblclick left 60,769\n"
                                       "idle\n"
                                       "key return\n"
                                       "idle\n"
                                       "key ctrl+z\n"
                                       "idle\n"
                                       "shot undone\n"
                                       "answer IDNO\n"
                                       "quit\n",
                                       {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage before(home.filePath(QStringLiteral("before.png"))), made(home.filePath(QStringLiteral("made.png"))),
        undone(home.filePath(QStringLiteral("undone.png")));
    for (const QImage* shot : {&before, &made, &undone})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    // The outline pane's first row: the name and the summary bar.
    const QRect row(0, 760, 400, 22);
    ASSERT_GT(changed_pixels(before, made, row), 100) << "no outline in the pane";
    EXPECT_LT(changed_pixels(before, undone, row), 20) << "one Ctrl+Z did not take the outline away";
}

// On the sample, an outline is made (アウトライン入力, two clicks and its name), the project is
// saved with Ctrl+S and the program quit: the save wrote everything, so quitting asks nothing,
// where the outline pane's refresh after the save left the project counted as changed. An undo
// after the save is a change again, and quitting then asks.
TEST(FirstHour, AProjectSavedAfterAnOutlineIsMadeQuitsWithoutAskingToSave)
{
    struct Case {
        const char* after_save;
        bool asks;
    };
    for (const Case& c : {Case{"", false}, Case{"key ctrl+z\nidle\n", true}}) {
        SCOPED_TRACE(c.after_save);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = home.filePath(QStringLiteral("outline.veltax"));
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray original = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const ProgramRun run = run_program(home,
                                           QByteArray("size 1600,1000\n"
                                                      "waitfor \"outline.veltax - Velta-X\"\n"
                                                      "click left 640,183\n"
                                                      "idle\n"
                                                      "click left 537,256\n"
                                                      "idle\n"
                                                      "click left 609,256\n"
                                                      "idle\n"
                                                      "ime \"仮設\"\n"
                                                      "key return\n"
                                                      "idle\n"
                                                      "key ctrl+s\n") +
                                               c.after_save +
                                               "answer IDNO\n"
                                               "quit\n",
                                           {file});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_NE(saved.readAll(), original) << "the outline was not saved:\n" << run.ui_log.toStdString();
        EXPECT_EQ(run.ui_log.contains(QStringLiteral("への変更を保存しますか?")), c.asks)
            << "the question on quitting is wrong:\n"
            << run.ui_log.toStdString();
    }
}

// On the sample with the form pane shown, the print form fits its whole page into the pane and
// the status bar's zoom follows the pane: its text, slider and "−"/"+" buttons stand disabled, and
// a click on "+" changes nothing, where they used to look ready and then do nothing. With the
// whole page switched off (全体表示) they come back, and "+" zooms the form in one step.
TEST(FirstHour, TheStatusBarZoomStandsDisabledWhileTheFormShowsItsWholePage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("駅前ビル.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 32950 shows the form pane, 35014 switches its whole page; the status bar's "+" stands at
    // (1587, 987) of a 1600 × 1000 window.
    const ProgramRun run = run_program(home,
                                       "size 1600,1000\n"
                                       "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                       "command 32950\n"
                                       "waitfor \"フォーム\"\n"
                                       "idle\n"
                                       "shot whole\n"
                                       "click left 1587,987\n"
                                       "idle\n"
                                       "shot whole_plus\n"
                                       "command 35014\n"
                                       "idle\n"
                                       "shot scaled\n"
                                       "click left 1587,987\n"
                                       "idle\n"
                                       "shot scaled_plus\n"
                                       "quit\n",
                                       {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage whole(home.filePath(QStringLiteral("whole.png")));
    const QImage whole_plus(home.filePath(QStringLiteral("whole_plus.png")));
    const QImage scaled(home.filePath(QStringLiteral("scaled.png")));
    const QImage scaled_plus(home.filePath(QStringLiteral("scaled_plus.png")));
    for (const QImage* shot : {&whole, &whole_plus, &scaled, &scaled_plus})
        ASSERT_EQ(shot->size(), QSize(1600, 1000));
    // The zoom text ("21%", "100%") and the "+" sign: dark while enabled, grey while disabled.
    const QRect text(1390, 979, 60, 16);
    const QRect plus(1579, 979, 16, 16);
    const QRect zoom(1380, 975, 220, 25);
    EXPECT_EQ(veltax_test::ink(whole, text), 0) << "the zoom text is not disabled";
    EXPECT_EQ(veltax_test::ink(whole, plus), 0) << "the \"+\" button is not disabled";
    EXPECT_EQ(veltax_test::differing(whole, whole_plus, text), 0);
    EXPECT_GT(veltax_test::ink(scaled, text), 0) << "the zoom text stays disabled";
    EXPECT_GT(veltax_test::ink(scaled, plus), 0) << "the \"+\" button stays disabled";
    EXPECT_GT(veltax_test::differing(scaled, scaled_plus, text), 0) << "\"+\" did not zoom the form";
    EXPECT_GT(veltax_test::differing(whole, scaled, zoom), 0);
}
