// The form's keys after the command bar was used: a command of the bar, and an undo that brings
// the デザイン tab forward, leave the keyboard with the form, and a box of the bar keeps it only
// while it is typed in (Enter or Escape hands it back). The デザイン tab brought forward by an
// undo took the keys into its font-name box: further Ctrl+Z and Delete went there and did
// nothing.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The form saved as JSON under the name, without its picture (a PDF that carries the time it was
// made).
QJsonObject form_in(const QTemporaryDir& home, const char* name)
{
    QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
    QJsonObject form = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    form.remove(QStringLiteral("view"));
    return form;
}

qsizetype objects_in(const QTemporaryDir& home, const char* name)
{
    return form_in(home, name).value(QStringLiteral("objs")).toArray().size();
}

// A new form turned upright from the 用紙/表示 tab's 用紙の向き gallery (its 縦向き item, the
// fonts left), its title 工程表 clicked and deleted with the デザイン tab's 削除; Ctrl+Z brings
// the title and the tab back, and two more take back the click and the paper: the form lies
// across again.
TEST(TablonXKeysInTheProgram, UndoAfterAnUndoThatBroughtTheDesignTabForwardReachesThePaper)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n" + save_json("new") +
                              "click left 392,14\nidle\nclick left @用紙の向き\nidle\nanswer IDNO\n"
                              "click left @item-1\nidle\n" +
                              save_json("upright") + "click left 600,215\nidle\nclick left @削除\nidle\n" +
                              save_json("deleted") + "key ctrl+z\nidle\n" + save_json("title_back") +
                              "key ctrl+z\nidle\nkey ctrl+z\nidle\n" + save_json("across") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QJsonObject fresh = form_in(home, "new");
    const QJsonObject upright = form_in(home, "upright");
    ASSERT_GT(fresh.value(QStringLiteral("sz_p_x")).toInt(), fresh.value(QStringLiteral("sz_p_y")).toInt());
    ASSERT_LT(upright.value(QStringLiteral("sz_p_x")).toInt(), upright.value(QStringLiteral("sz_p_y")).toInt());
    EXPECT_EQ(objects_in(home, "deleted"), objects_in(home, "upright") - 1);
    EXPECT_EQ(form_in(home, "title_back"), upright);
    EXPECT_EQ(form_in(home, "across"), fresh);
}

// The title selected, deleted and brought back with Ctrl+Z (the デザイン tab comes forward with
// it); then a size typed into the bar's size box and confirmed with Enter, or typed and dropped
// with Escape: Delete deletes the title, and Ctrl+Z brings it back.
TEST(TablonXKeysInTheProgram, DeleteReachesTheFormAfterASizeTypedIntoTheBar)
{
    const struct {
        const char* key;
        int height;  // the title's font size after the key
    } cases[] = {{"return", 110}, {"escape", 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
        // The size box of the デザイン tab at (170, 42). Ctrl+Z after Delete brings the title back
        // with the size it had.
        const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n" + save_json("new") +
                                  "click left 600,240\nidle\nclick left @削除\nidle\nkey ctrl+z\nidle\n"
                                  "dblclick left 170,42\ntype \"110\"\nkey " +
                                  c.key + "\nidle\nkey delete\nidle\n" + save_json("deleted") +
                                  "key ctrl+z\nidle\n" + save_json("undone") + "answer IDNO\nquit\n";
        const auto run = tablonx_test::run_tablonx(home, script);
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_EQ(objects_in(home, "deleted"), objects_in(home, "new") - 1);
        ASSERT_EQ(objects_in(home, "undone"), objects_in(home, "new"));
        // The title's size: the typed one taken with Enter, the old one kept with Escape.
        const QJsonArray undone = form_in(home, "undone").value(QStringLiteral("objs")).toArray();
        const QJsonArray deleted = form_in(home, "deleted").value(QStringLiteral("objs")).toArray();
        QJsonObject title;
        for (const QJsonValue& o : undone)
            if (!deleted.contains(o)) title = o.toObject();
        EXPECT_EQ(title.value(QStringLiteral("textfont"))
                      .toObject()
                      .value(QStringLiteral("font"))
                      .toObject()
                      .value(QStringLiteral("height"))
                      .toInt(),
                  c.height)
            << QJsonDocument(title).toJson().toStdString();
    }
}

}  // namespace
