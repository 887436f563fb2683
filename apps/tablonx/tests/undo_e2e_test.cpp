// Undo and redo in the program around a change of the whole form: a new form gets the A3 paper
// from the property pane, everything is selected with Ctrl+A, and the paper change is undone and
// redone. The undo replaces every object of the form; the selection kept the replaced ones and
// the next look at it (the ribbon's, at the next idle moment) read freed objects. The steps
// recorded around the paper change go on naming the form's objects after it is undone or redone:
// a deletion redone after it deletes them, and undone puts back no second copy.

#include <platform/testing/paths.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The form saved as JSON, without the picture of it (a PDF that carries the time it was made).
QJsonObject json_in(const QString& file)
{
    QFile f(file);
    QJsonObject form = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    form.remove(QStringLiteral("view"));
    return form;
}

int paper_width_in(const QString& json)
{
    return json_in(json).value(QStringLiteral("sz_p_x")).toInt(-1);
}

// A new form given the A3 paper through the property pane (用紙の種類, its row at y = 213 with
// nothing selected), with `fonts` the answer to the font question, and then a click on the
// paper's empty corner.
QByteArray a3_paper(const char* fonts)
{
    return QByteArray("size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                      "click left 230,214\nidle\ndblclick left 1150,213\nidle\n"
                      "key A\nkey 3\nkey down\nanswer ") +
           fonts + "\nkey return\nidle\nclick left 230,214\nidle\n";
}

QByteArray keys(std::initializer_list<const char*> chords)
{
    QByteArray out;
    for (const char* chord : chords)
        out += QByteArray("key ") + chord + "\nidle\n";
    return out;
}

// The sequence of the report: the A3 paper with the fonts scaled, every object deleted, then
// twice undo, select all, redo, select all, three undos and four redos. The form ends as it was
// after the deletion, and so does the file saved then, opened again.
TEST(TablonXUndoInTheProgram, UndoAndRedoAroundAPaperChangeGiveBackTheFormWithoutCopies)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString saved = home.filePath(QStringLiteral("用紙変更.lytx"));
    const QByteArray round = keys(
        {"ctrl+z", "ctrl+a", "ctrl+y", "ctrl+a", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+y", "ctrl+y", "ctrl+y", "ctrl+y"});
    const QByteArray script = a3_paper("IDYES") + tablonx_test::save_json_lines(home, "new") +
                              keys({"ctrl+a", "delete"}) + tablonx_test::save_json_lines(home, "deleted") + round +
                              round + tablonx_test::save_json_lines(home, "rounds") + "shot rounds\nfile \"" +
                              saved.toUtf8() + "\"\ncommand 57604\nidle\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QJsonObject fresh = json_in(home.filePath(QStringLiteral("new.json")));
    const QJsonObject deleted = json_in(home.filePath(QStringLiteral("deleted.json")));
    const QJsonObject rounds = json_in(home.filePath(QStringLiteral("rounds.json")));
    ASSERT_FALSE(deleted.isEmpty());
    EXPECT_EQ(fresh.value(QStringLiteral("sz_p_x")).toInt(), 4200);
    const auto objects = [](const QJsonObject& form) { return form.value(QStringLiteral("objs")).toArray().size(); };
    EXPECT_LT(objects(deleted), objects(fresh));
    EXPECT_EQ(objects(rounds), objects(deleted));
    EXPECT_EQ(rounds, deleted) << QJsonDocument(rounds).toJson().toStdString();

    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    const auto reopened_run = tablonx_test::run_tablonx(again,
                                                        "size 1200,800\nwaitfor ライブラリ\nidle\n" +
                                                            tablonx_test::save_json_lines(again, "reopened") + "quit\n",
                                                        {saved});
    ASSERT_EQ(reopened_run.exit_code, 0) << reopened_run.output.toStdString();
    const QJsonObject reopened = json_in(again.filePath(QStringLiteral("reopened.json")));
    EXPECT_EQ(objects(reopened), objects(deleted));
    EXPECT_EQ(reopened.value(QStringLiteral("objs")), deleted.value(QStringLiteral("objs")));
}

// Redo stays possible: after A3, Ctrl+A, Delete and two undos, two redos delete again; two undos
// later (the deletion and the paper, which leaves nothing selected) a click on the empty paper
// changes nothing and keeps the redo list.
TEST(TablonXUndoInTheProgram, RedoAfterAPaperChangeIsKeptAndRedoesTheDeletion)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script =
        a3_paper("IDNO") + keys({"ctrl+a", "delete"}) + tablonx_test::save_json_lines(home, "deleted") +
        keys({"ctrl+z", "ctrl+z", "ctrl+y", "ctrl+y"}) + tablonx_test::save_json_lines(home, "redone") +
        keys({"ctrl+z", "ctrl+z"}) + "click left 230,214\nidle\n" + keys({"ctrl+y", "ctrl+y"}) +
        tablonx_test::save_json_lines(home, "clicked") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QJsonObject deleted = json_in(home.filePath(QStringLiteral("deleted.json")));
    ASSERT_FALSE(deleted.isEmpty());
    EXPECT_EQ(json_in(home.filePath(QStringLiteral("redone.json"))), deleted);
    EXPECT_EQ(json_in(home.filePath(QStringLiteral("clicked.json"))), deleted);
}

TEST(TablonXUndoInTheProgram, UndoAndRedoOfAPaperChangeWithEverythingSelectedKeepThePaperAndTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The property pane in front (its tab at 1040, 760); with nothing selected 用紙の種類 is its
    // row at y = 213, where A3 is typed and the fonts are left as they are. A click on the
    // paper's empty corner, Ctrl+A, then Ctrl+Z and Ctrl+Y, each followed by a JSON save.
    const QByteArray select_all = "click left 230,214\nidle\nkey ctrl+a\nidle\n";
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                              "click left 230,214\nidle\ndblclick left 1150,213\nidle\n"
                              "key A\nkey 3\nkey down\nanswer IDNO\nkey return\nidle\n" +
                              select_all + "key ctrl+z\nidle\n" + tablonx_test::save_json_lines(home, "undone") +
                              select_all + "key ctrl+y\nidle\n" + tablonx_test::save_json_lines(home, "redone") +
                              select_all + "key ctrl+z\nidle\nkey ctrl+y\nidle\nshot last\n" +
                              "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(paper_width_in(home.filePath(QStringLiteral("undone.json"))), 2970);
    EXPECT_EQ(paper_width_in(home.filePath(QStringLiteral("redone.json"))), 4200);
}

}  // namespace

namespace {

// Undoing back to the state last saved leaves nothing to save: a copy of the sample gets a
// rectangle, is saved with Ctrl+S, and the rectangle is undone and redone; the program then quits
// without asking. After an undo alone, away from the saved state, it asks once.
TEST(TablonXUndoInTheProgram, BackAtTheSavedStateTheFormHasNothingToSave)
{
    const struct {
        const char* keys;
        int questions;
    } cases[] = {
        {"ctrl+z", 0},                // the rectangle undone: as opened
        {"ctrl+s ctrl+z ctrl+y", 0},  // saved, undone and redone: as saved
        {"ctrl+s ctrl+z", 1},         // saved and undone: one change to save
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = home.filePath(QStringLiteral("見本.lytx"));
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray script =
            "size 1200,800\nwaitfor ライブラリ\ncommand 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n";
        for (const QByteArray& chord : QByteArray(c.keys).split(' '))
            script += "key " + chord + "\nidle\n";
        script += "shot end\nanswer IDNO\nquit\n";
        const auto run = tablonx_test::run_tablonx(home, script, {file});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_EQ(run.ui_log.count(QStringLiteral("への変更を保存しますか")), c.questions) << run.ui_log.toStdString();
    }
}

}  // namespace
