// Undo and redo in the program around a change of the whole form: a new form gets the A3 paper
// from the property pane, everything is selected with Ctrl+A, and the paper change is undone and
// redone. The undo replaces every object of the form; the selection kept the replaced ones and
// the next look at it (the ribbon's, at the next idle moment) read freed objects.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

int paper_width_in(const QString& json)
{
    QFile f(json);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("sz_p_x")).toInt(-1);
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
