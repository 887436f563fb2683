// The undo history of the real program, started as the README starts it (the build's registry
// store, the shipped defaults) on a copy of the sample project: each action is one step that undo
// takes back and redo does again, and the caption's unsaved mark follows whether the project
// differs from the state it was last saved in.
#include <common/json_same.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "network_run.h"
#include "program_run.h"

namespace history {

// In a 1600 × 1000 window the sample's first row (仮設工事, y 256) holds 準備工事, 仮囲い and
// 仮設電気; the node between 仮囲い and 仮設電気 stands at x 608 (column 8). Dragged two columns
// right it stands at x 643, and 仮設電気's name at (676, 249).
constexpr char kDragNode[] = "drag left 608,256 to 643,256 steps 6\nidle\n";
constexpr char kCaption[] = "駅前ビル.veltax - Velta-X";

QByteArray keys(std::initializer_list<const char*> chords)
{
    QByteArray out;
    for (const char* chord : chords)
        out += QByteArray("key ") + chord + "\nidle\n";
    return out;
}

// The script line that waits for the caption with or without the unsaved mark.
QByteArray caption(bool marked)
{
    return QByteArray("waitfor \"") + (marked ? "*" : "") + kCaption + "\"\n";
}

}  // namespace history

// The node ending 仮囲い is dragged two days right (仮囲い grows, what follows moves), 仮設電気 is
// picked and deleted. Each undo takes back one of the two actions, each redo does one again,
// and the project is each time the one seen after that action. 仮設電気 is picked by its name,
// or by the mark on its line, which picks it up with its nodes to be moved as a group: the
// Delete pressed while the group waits for its place asks first, in a box shown as to a user
// (its own message loop), and deletes the three as a step of its own, not inside the move's.
TEST(HistoryInTheProgram, AMoveThenADeleteAreTwoStepsEachUndoneAndRedone)
{
    const struct {
        const char* how;
        QByteArray delete_lines;
    } cases[] = {
        {"by its name", "click left 676,249\nidle\nkey delete\nidle\n"},
        {"by the mark on its line",
         "click left 672,254\nidle\nanswer shown\nkey delete\nwaitfor Velta-X\nclick left @はい\nidle\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = veltax_test::sample_copy(home);
        const auto save = [&home](const char* name) { return network_run::export_json(home, name); };
        const QByteArray script = QByteArray("size 1600,1000\nwaitfor \"") + history::kCaption + "\"\nidle\n" +
                                  save("opened") + history::kDragNode + save("moved") + c.delete_lines +
                                  save("deleted") + history::keys({"ctrl+z"}) + save("undo1") +
                                  history::keys({"ctrl+z"}) + save("undo2") + history::keys({"ctrl+y"}) +
                                  save("redo1") + history::keys({"ctrl+y"}) + save("redo2") +
                                  history::keys({"ctrl+y"}) + save("redo3") + "answer IDNO\nquit\n";
        const auto run = veltax_test::run_editor(home, script, file);
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        const auto layer = [&home](const char* name) {
            nlohmann::json l = network_run::exported_layer(home, name);
            EXPECT_TRUE(l.is_object()) << name;
            // Where the selection and the current objects are is the view's, not the project's.
            if (l.is_object())
                for (const char* view : {"cur_act", "cur_cmt", "cur_node"})
                    l.erase(view);
            return l;
        };
        const auto opened = layer("opened"), moved = layer("moved"), deleted = layer("deleted");
        ASSERT_NE(network_run::node_cells(moved), network_run::node_cells(opened)) << "the drag moved the node";
        ASSERT_EQ(network_run::act_count(deleted) + 1, network_run::act_count(moved)) << "仮設電気 was deleted";
        const struct {
            const char* name;
            const nlohmann::json& expected;
        } steps[] = {{"undo1", moved}, {"undo2", opened}, {"redo1", moved}, {"redo2", deleted}, {"redo3", deleted}};
        for (const auto& step : steps)
            EXPECT_TRUE(common::JsonSameValue(layer(step.name), step.expected)) << step.name;
    }
}

// Undo and redo that come back to the state the project was opened or last saved in take the
// mark away, and away from it put it back; quitting asks to save only a project marked so.
TEST(HistoryInTheProgram, TheUnsavedMarkFollowsTheSavedStateThroughUndoAndRedo)
{
    const struct {
        const char* what;
        QByteArray steps;
        bool marked;
    } cases[] = {
        {"moved, undone: as opened", history::kDragNode + history::keys({"ctrl+z"}), false},
        {"moved twice, one undone", history::kDragNode + QByteArray("drag left 643,256 to 677,256 steps 6\nidle\n") +
                                        history::keys({"ctrl+z"}),
         true},
        {"moved, saved, undone", history::kDragNode + history::keys({"ctrl+s", "ctrl+z"}), true},
        {"moved, saved, undone, redone: as saved", history::kDragNode + history::keys({"ctrl+s", "ctrl+z", "ctrl+y"}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = veltax_test::sample_copy(home);
        const QByteArray script = QByteArray("size 1600,1000\nwaitfor \"") + history::kCaption + "\"\n" + c.steps +
                                  history::caption(c.marked) + "answer IDNO\nquit\n";
        const auto run = veltax_test::run_editor(home, script, file);
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_EQ(run.ui_log.count(QStringLiteral("への変更を保存しますか")), c.marked ? 1 : 0)
            << run.ui_log.toStdString();
    }
}

// A project opened from its Velta-JSON file has no file of its own: Ctrl+S offers 名前を付けて保存
// in the JSON file's folder. Saved there, moved and undone, it is as saved; redone and saved once
// more, it is unmarked again, and quitting asks nothing.
TEST(HistoryInTheProgram, AProjectOpenedFromJsonIsOfferedItsFoldersNameAndSavedUnmarked)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("受領")));
    const QString json = home.filePath(QStringLiteral("受領/計画.json"));
    const auto exported = veltax_test::run_editor(home,
                                                  QByteArray("size 1600,1000\nwaitfor \"") + history::kCaption +
                                                      "\"\nfile \"" + json.toUtf8() + "\"\ncommand 40185\nidle\nquit\n",
                                                  file);
    ASSERT_EQ(exported.exit_code, 0) << exported.output.toStdString() << exported.ui_log.toStdString();

    const QString saved = home.filePath(QStringLiteral("受領/計画.veltax"));
    const QByteArray script = "size 1600,1000\nwaitfor \"計画 - Velta-X\"\nidle\nfile \"" + saved.toUtf8() +
                              "\"\nkey ctrl+s\nwaitfor \"計画.veltax - Velta-X\"\n" + history::kDragNode +
                              "waitfor \"*計画.veltax - Velta-X\"\n" + history::keys({"ctrl+z"}) +
                              "waitfor \"計画.veltax - Velta-X\"\n" + history::keys({"ctrl+y"}) +
                              "waitfor \"*計画.veltax - Velta-X\"\n" + history::keys({"ctrl+s"}) +
                              "waitfor \"計画.veltax - Velta-X\"\nquit\n";
    const auto run = veltax_test::run_editor(home, script, json);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The save dialog's line (after the export's, in the same home): title, the chosen file, the
    // types, and where it started.
    const QStringList offered = run.ui_log.section(u'\n', 1, 1).split(u'\t');
    ASSERT_EQ(offered.size(), 5) << run.ui_log.toStdString();
    EXPECT_EQ(offered[0], QStringLiteral("file"));
    EXPECT_EQ(offered[1], QStringLiteral("名前を付けて保存"));
    EXPECT_EQ(offered[4], saved) << "offered in the JSON file's own folder";
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
    EXPECT_TRUE(QFile::exists(saved));
}
