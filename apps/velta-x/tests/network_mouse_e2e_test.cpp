// The network view's mouse in the real program, started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the tests'
// small project of two activities, where a planner found it failing: a group move that undo
// could not take back, property dialogs from the context menu that took no click, scroll bars
// whose click drew on the sheet, a start node of single input that nothing let go, and an undo
// that scrolled the schedule away.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "network_run.h"
#include "program_run.h"

// A named namespace: in a unity unit the other tests' file-wide helpers share the file.
namespace network_mouse {

using veltax_test::differing;
using veltax_test::expect_golden;
using veltax_test::ink;

using network_run::act_count;
using network_run::exported_layer;
using network_run::export_json;
using network_run::node_cells;
using network_run::project_copy;
using network_run::run_on;

QImage shot(const QTemporaryDir& home, const char* name)
{
    return QImage(home.filePath(QString::fromUtf8(name) + ".png"));
}

}  // namespace network_mouse

using namespace network_mouse;

namespace network_mouse {

// In a 1600 × 1000 window the project's activities 基礎 and the one after it run along item row
// 2 (y 297) through the nodes of columns 2, 7 and 12 at x 502, 591 and 682, a column being 18
// pixels; the first activity's anchor, where its group move starts, is at (547, 297). Below item
// row 10 (y 508) the sheet ends; the vertical scroll bar runs at x 1286, the horizontal one at
// y 936. The status bar's text stands in the strip below.
const QRect kStatus(0, 977, 420, 18);
const std::vector<std::pair<int, int>> kNodes{{2, 2}, {7, 2}, {12, 2}};

}  // namespace network_mouse

TEST(NetworkMouseInTheProgram, AGroupPlacedWhereItWasPickedUpIsAStepCtrlZTakesBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = project_copy(home);
    // A double click on the anchor picks the group up and places it at once, its first node on
    // the anchor's column; Escape ends the move. Then a move placed away is ended by Ctrl+Z.
    run_on(home, file,
           "move 547,297\n"
           "dblclick left 547,297\n"
           "idle\n"
           "shot moving\n"
           "key escape\n"
           "idle\n" +
               export_json(home, "moved") +
               "key ctrl+z\n"
               "idle\n" +
               export_json(home, "undone") +
               "click left 547,297\n"
               "idle\n"
               "click left 620,350\n"
               "idle\n"
               "key ctrl+z\n"
               "idle\n"
               "shot ended\n" +
               export_json(home, "ended"));
    const auto moved = node_cells(exported_layer(home, "moved"));
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0], (std::pair<int, int>{4, 2})) << "the group's first node lands on the anchor's column";
    EXPECT_EQ(moved[1], (std::pair<int, int>{9, 2}));
    EXPECT_EQ(node_cells(exported_layer(home, "undone")), kNodes) << "Ctrl+Z takes the placement back";
    EXPECT_EQ(node_cells(exported_layer(home, "ended")), kNodes) << "Ctrl+Z during the move takes its placement back";

    // While the move waits for its places, the status bar says how it ends; afterwards it names
    // the input mode again.
    const QImage moving = shot(home, "moving"), ended = shot(home, "ended");
    ASSERT_FALSE(moving.isNull());
    ASSERT_FALSE(ended.isNull());
    expect_golden(moving.copy(kStatus), "network_move_prompt", 40);
    expect_golden(ended.copy(kStatus), "network_status_select", 40);
}

TEST(NetworkMouseInTheProgram, APropertyDialogFromTheContextMenuTakesTheMouse)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = project_copy(home);
    // The pointer rests on the middle node (the view highlights it and takes the mouse), the
    // node's menu opens 結合点のプロパティ (32820); its date display check box (1153) and OK
    // (1) are clicked.
    run_on(home, file,
           "shot opened\n"
           "move 591,297\n"
           "idle\n"
           "click right 591,297\n"
           "idle\n"
           "choose 32820\n"
           "waitfor \"結合点のプロパティ\"\n"
           "move 591,297\n"
           "click left #1153 5,5\n"
           "idle\n"
           "click left #1 5,5\n"
           "idle\n"
           "shot edited\n");
    // The node's date is shown right of it, above the line.
    const QRect date_text(566, 278, 60, 15);
    EXPECT_GT(ink(shot(home, "edited"), date_text), ink(shot(home, "opened"), date_text) + 20);
}

TEST(NetworkMouseInTheProgram, ClicksOffTheSheetInSingleInputMakeNothingAndTheScrollBarsScroll)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = project_copy(home);
    // A right click beside the network switches to 単入力; a click on the first node makes it the
    // start. The pointer passes the grey area below the rows onto the vertical scroll bar, which
    // is clicked, then the horizontal one; then the grey area itself is clicked.
    run_on(home, file,
           "click right 800,450\n"
           "idle\n"
           "click left 502,297\n"
           "idle\n"
           "shot pending\n"
           "move 700,600\n"
           "move 1000,700\n"
           "move 1286,700\n"
           "click left 1286,700\n"
           "idle\n"
           "move 900,936\n"
           "click left 900,936\n"
           "idle\n"
           "shot scrolled\n" +
               export_json(home, "bars") +
               "click left 700,600\n"
               "idle\n" +
               export_json(home, "grey"));
    for (const char* name : {"bars", "grey"}) {
        const auto layer = exported_layer(home, name);
        EXPECT_EQ(node_cells(layer), kNodes) << name;
        EXPECT_EQ(act_count(layer), 2u) << name;
    }
    const QImage pending = shot(home, "pending"), scrolled = shot(home, "scrolled");
    ASSERT_FALSE(pending.isNull());
    ASSERT_FALSE(scrolled.isNull());
    // Both bars moved the sheet: the item rows and the day columns shown are others.
    EXPECT_GT(differing(pending, scrolled, QRect(256, 200, 760, 300)), 2000);
    expect_golden(pending.copy(kStatus), "network_status_pending", 40);
}

TEST(NetworkMouseInTheProgram, EscapeLetsGoOfTheStartOfSingleInput)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = project_copy(home);
    // In 単入力 a press dragged along row 4 leaves a node at the press as the start of the next
    // activity; Escape lets it go, so the next click makes a node of its own and no activity.
    run_on(home, file,
           "click right 800,450\n"
           "idle\n"
           "shot single\n"
           "drag left 700,350 to 800,350\n"
           "idle\n" +
               export_json(home, "dragged") +
               "key escape\n"
               "idle\n"
               "shot escaped\n"
               "click left 800,400\n"
               "idle\n" +
               export_json(home, "clicked") +
               "click right 800,450\n"
               "idle\n"
               "shot select\n");
    const auto dragged = exported_layer(home, "dragged"), clicked = exported_layer(home, "clicked");
    EXPECT_EQ(node_cells(dragged).size(), 4u);
    EXPECT_EQ(act_count(dragged), 2u);
    EXPECT_EQ(node_cells(clicked).size(), 5u);
    EXPECT_EQ(act_count(clicked), 2u) << "no activity from the start let go";
    // The status bar names the mode the right click switched to.
    const QImage single = shot(home, "single"), escaped = shot(home, "escaped"), select = shot(home, "select");
    ASSERT_FALSE(single.isNull());
    ASSERT_FALSE(escaped.isNull());
    ASSERT_FALSE(select.isNull());
    expect_golden(single.copy(kStatus), "network_status_single", 40);
    EXPECT_EQ(differing(single, escaped, kStatus), 0);
    expect_golden(select.copy(kStatus), "network_status_select", 40);
}

TEST(NetworkMouseInTheProgram, UndoKeepsTheViewWhereThePlannerLooksAndShowsTheChange)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = project_copy(home);
    // A click in the horizontal scroll bar's track shows the days from the 13th; a node made
    // there in 単入力 is undone and redone. Then the first activity is moved as a group, the view
    // scrolled away from it again, and the move undone.
    run_on(home, file,
           "move 900,936\n"
           "click left 900,936\n"
           "idle\n"
           "shot scrolled\n"
           "click right 800,450\n"
           "idle\n"
           "click left 700,350\n"
           "idle\n"
           "click right 800,450\n"
           "idle\n"
           "shot edited\n"
           "key ctrl+z\n"
           "idle\n"
           "shot undone\n"
           "key ctrl+y\n"
           "idle\n"
           "shot redone\n"
           "move 300,936\n"
           "click left 300,936\n"
           "idle\n"
           "move 547,297\n"
           "click left 547,297\n"
           "idle\n"
           "click left 620,350\n"
           "key escape\n"
           "idle\n"
           "move 900,936\n"
           "click left 900,936\n"
           "idle\n" +
               export_json(home, "away") +
               "key ctrl+z\n"
               "idle\n" +
               export_json(home, "back"));
    const QImage scrolled = shot(home, "scrolled"), edited = shot(home, "edited"), undone = shot(home, "undone"),
                 redone = shot(home, "redone");
    ASSERT_FALSE(scrolled.isNull());
    ASSERT_FALSE(undone.isNull());
    // The rows and days shown stay; only the node comes and goes.
    const QRect network(466, 228, 320, 280);
    EXPECT_GT(differing(scrolled, edited, network), 10);
    EXPECT_EQ(differing(scrolled, undone, network), 0);
    EXPECT_EQ(differing(edited, redone, network), 0);

    // The move's nodes lay left of the days shown: the undo brings them into view.
    // (The node made before stays, redone.)
    auto moved_back = node_cells(exported_layer(home, "back"));
    ASSERT_EQ(moved_back.size(), 4u);
    moved_back.pop_back();
    EXPECT_EQ(moved_back, kNodes);
    QFile f(home.filePath(QStringLiteral("back.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    const auto project = nlohmann::json::parse(raw.mid(raw.indexOf('{')).toStdString(), nullptr, false);
    ASSERT_TRUE(project.is_object());
    EXPECT_LE(project["sheetDC"].value("pt0_x", 99), 2) << "the first day shown is at or before the moved nodes";
}
