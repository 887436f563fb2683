// The paper dialog in the program: a user opens a copy of the sample form, sets 300 × 200 mm in
// the paper dialog (任意のサイズ below the paper gallery) and saves the form as JSON, which holds
// the new paper.

#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

TEST(TablonXPaperInTheProgram, ThePaperDialogSetsThreeHundredByTwoHundredMillimetresIntoTheJson)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("用紙.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString json = home.filePath(QStringLiteral("用紙"));

    // The dialog from its command, both sides typed, OK; the fonts keep their size.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 32891\nidle\nshot dialog paper\n"
                              "click left #1003 5,5\nkey ctrl+a\ntype \"300\"\n"
                              "click left #1004 5,5\nkey ctrl+a\ntype \"200\"\n"
                              "answer IDNO\nkey return\nidle\nfile \"" +
                              json.toUtf8() + "\"\ncommand 33046\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The question about the fonts' size, once, and no correction of the sides.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("フォントの大きさを変更しますか")), 1) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("範囲外"))) << run.ui_log.toStdString();

    QFile saved(json + QStringLiteral(".json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << run.ui_log.toStdString();
    const QJsonObject form = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_EQ(form.value(QStringLiteral("sz_p_x")).toInt(), 3000) << form.keys().join(',').toStdString();
    EXPECT_EQ(form.value(QStringLiteral("sz_p_y")).toInt(), 2000);

    // The dialog as it opened: the sample's own size in the fields of the custom entry.
    const QImage dialog(home.filePath(QStringLiteral("paper.png")));
    ASSERT_FALSE(dialog.isNull());
    tablonx_test::expect_golden(dialog, "paper_dialog", 200);
}

}  // namespace
