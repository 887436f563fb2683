// A group waiting for its place in the real program, started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the sample:
// a click on the mark in the middle of an activity's line picks the activity up with its nodes,
// and while it waits the network view holds the mouse, so that every click in the program comes
// to the view first, as the window system delivers it under a grab. Only a click on the sheet
// places the group; a click anywhere else (a command, a tab, a pane, the item column) places
// nothing and is not passed on, and the group still waits for its place or for Escape.
#include <common/json_same.h>

#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "network_run.h"
#include "program_run.h"

namespace group_move {

// In a 1600 × 1000 window the sample's first row (仮設工事, y 256) holds 仮設電気 from its node
// at x 608 (column 8) to the one of column 11; the mark in the middle of its line, which picks it
// up, is at (634, 256). A click at (900, 600) places the pair on columns 24 and 27 of row 6.
constexpr char kPickUp[] = "move 634,256\nclick left 634,256\nidle\n";
constexpr char kPlace[] = "click left 900,600\nidle\n";
constexpr char kCaption[] = "駅前ビル.veltax - Velta-X";
// Around the view: the command bar with its tabs, the panes on the left and the property pane
// on the right, where what a click there did shows; and the status bar's text, which asks for the
// group's place while the group waits.
const struct {
    const char* what;
    QRect part;
} kAroundTheView[] = {{"the command bar", {0, 0, 1600, 130}},
                      {"the left panes", {0, 165, 255, 800}},
                      {"the property pane", {1300, 165, 300, 800}},
                      {"the status bar", {0, 977, 420, 18}}};

nlohmann::json layer(const QTemporaryDir& home, const char* name)
{
    nlohmann::json l = network_run::exported_layer(home, name);
    EXPECT_TRUE(l.is_object()) << name;
    if (!l.is_object()) return l;
    // Where the selection and the current objects are is the view's, not the project's.
    for (const char* view : {"cur_act", "cur_cmt", "cur_node"})
        l.erase(view);
    // A line that is not an arc (shape 3 or 4) stands on its node's sub-row, compared with the
    // nodes; its own copy is written as it was last read, which painting does at its own time.
    for (auto& act : l["acts"])
        if (act.value("shape", 0) != 3 && act.value("shape", 0) != 4) act.erase("std_y");
    return l;
}

}  // namespace group_move

// Each click off the sheet, played as the window system delivers it while the view holds the
// mouse, leaves everything around the view as it stood (no tab changed, no command run, the
// status bar still asking for the place) and the project as it was once Escape ends the move.
TEST(GroupMoveInTheProgram, AClickOffTheSheetPlacesNothingAndIsNotPassedOn)
{
    const struct {
        const char* where;
        const char* click;
    } cases[] = {
        {"the command bar's 太字", "grabbed click left @太字\n"},
        {"the 表示 tab", "grabbed click left 147,14\n"},
        {"the property pane", "grabbed click left 1400,800\n"},
        {"the library pane's bar", "grabbed click left 60,895\n"},
        {"the item column of the view itself", "grabbed click left 320,420\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = veltax_test::sample_copy(home);
        const auto save = [&home](const char* name) { return network_run::export_json(home, name); };
        const QByteArray script = QByteArray("size 1600,1000\nwaitfor \"") + group_move::kCaption + "\"\nidle\n" +
                                  save("opened") + group_move::kPickUp + "shot picked\n" + c.click +
                                  "idle\nshot clicked\nkey escape\nidle\n" + save("escaped") + "answer IDNO\nquit\n";
        const auto run = veltax_test::run_editor(home, script, file);
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

        const QImage picked(home.filePath(QStringLiteral("picked.png"))),
            clicked(home.filePath(QStringLiteral("clicked.png")));
        ASSERT_FALSE(picked.isNull());
        for (const auto& around : group_move::kAroundTheView)
            EXPECT_EQ(veltax_test::differing_pixels(picked, clicked, around.part), 0) << around.what << " changed";
        EXPECT_TRUE(common::JsonSameValue(group_move::layer(home, "escaped"), group_move::layer(home, "opened")))
            << "the click placed the group";
    }
}

// After a click off the sheet the group still waits: the next click on the sheet places it there.
TEST(GroupMoveInTheProgram, AfterAClickOffTheSheetAClickOnItPlacesTheGroup)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const auto save = [&home](const char* name) { return network_run::export_json(home, name); };
    const QByteArray script = QByteArray("size 1600,1000\nwaitfor \"") + group_move::kCaption + "\"\nidle\n" +
                              save("opened") + group_move::kPickUp + "grabbed click left @太字\nidle\n" +
                              group_move::kPlace + "key escape\nidle\n" + save("placed") + "answer IDNO\nquit\n";
    const auto run = veltax_test::run_editor(home, script, file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    auto expected = network_run::node_cells(group_move::layer(home, "opened"));
    ASSERT_GE(expected.size(), 4u);
    expected[2] = {24, 6};
    expected[3] = {27, 6};
    EXPECT_EQ(network_run::node_cells(group_move::layer(home, "placed")), expected);
}

// Pasted objects wait for their places the same way: while 仮設電気, copied, waits to be pasted,
// a click on 太字 merges no copy, and the click on the sheet after it merges one.
TEST(GroupMoveInTheProgram, APasteMergesACopyOnlyForAClickOnTheSheet)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const auto save = [&home](const char* name) { return network_run::export_json(home, name); };
    // 仮設電気 is selected by its name and copied; Ctrl+V with the pointer on the sheet starts the
    // placement of its copies.
    const QByteArray script = QByteArray("size 1600,1000\nwaitfor \"") + group_move::kCaption + "\"\nidle\n" +
                              save("opened") + "click left 640,249\nidle\nkey ctrl+c\nidle\nmove 900,600\n" +
                              "key ctrl+v\nidle\ngrabbed click left @太字\nidle\n" + group_move::kPlace +
                              "key escape\nidle\n" + save("pasted") + "answer IDNO\nquit\n";
    const auto run = veltax_test::run_editor(home, script, file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(network_run::act_count(group_move::layer(home, "pasted")),
              network_run::act_count(group_move::layer(home, "opened")) + 1);
}
