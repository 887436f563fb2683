// The form editor's file dialogs in the program: they start in the folder of the form worked on,
// not in the folder the program was started from, and show each filter's patterns in the form the
// dialog reads. The JSON save proposes the form's name with the JSON extension; the library's
// path box opens a form typed into it, which ファイル > 開く (routed to the library) points to.

#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The UI log's file-dialog lines: title, chosen path, filters, starting place.
QStringList dialog_lines(const QString& log)
{
    QStringList out;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("file\t"))) out << line;
    return out;
}

TEST(TablonXFileDialogsInTheProgram, SaveDialogsStartBesideTheFormAndProposeItsJsonName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("書式")));
    const QString form = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")),
        QStringLiteral("書式/様式.lytx"));
    ASSERT_FALSE(form.isEmpty());
    // Save As and the JSON save, both cancelled: the program runs in the test's folder.
    const auto run = tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\ncommand 57604\ncommand 33046\nquit\n",
                                               {form});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QStringList lines = dialog_lines(run.ui_log);
    ASSERT_EQ(lines.size(), 2) << run.ui_log.toStdString();
    const QString folder = home.filePath(QStringLiteral("書式"));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t") + folder + QStringLiteral("/様式.lytx"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\tTablon-X ファイル (*.lytx)|"))) << lines[0].toStdString();
    // The JSON name beside the form, where "様式.lytx.json" was proposed.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t") + folder + QStringLiteral("/様式.json"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\tJSON形式ファイル (*.json)|"))) << lines[1].toStdString();
}

TEST(TablonXFileDialogsInTheProgram, OpenPointsToTheLibrarysPathBoxWhichOpensATypedForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("他所")));
    const QString form = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")),
        QStringLiteral("他所/様式.lytx"));
    const QString json = home.filePath(QStringLiteral("opened"));
    ASSERT_FALSE(form.isEmpty());
    // ファイル > 開く with the library shown: the message, then the path typed goes to the box
    // that has the focus; Enter opens the form. A name that is not there is told.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 57601\ntype \"" + home.filePath(QStringLiteral("無い.lytx")).toUtf8() +
                              "\"\nkey return\ncommand 57601\ntype \"" + form.toUtf8() +
                              "\"\nkey return\nidle\n" + tablonx_test::save_json_lines(home, "opened") + "quit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("ライブラリ ビューは既に表示されています")), 2) << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("が見つかりません"))) << run.ui_log.toStdString();
    EXPECT_TRUE(QFile::exists(json + QStringLiteral(".json"))) << run.ui_log.toStdString();
    // The JSON save was the opened form's: it proposed the name beside the file typed.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("\t") + home.filePath(QStringLiteral("他所/様式.json"))))
        << run.ui_log.toStdString();
}

}  // namespace

namespace {

// Two copies printed on the PDF printer from the print pane: one file dialog, proposing the
// form's name in the form's folder (not the print job's line, "…文書<…>の印刷【ページ：1-1】.pdf"),
// and one PDF holding both copies with the form's name as its title. It asked for a file per
// copy, and the PDF had no title.
TEST(TablonXFileDialogsInTheProgram, TwoCopiesOnThePdfPrinterMakeOneFileNamedAndTitledAfterTheForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString form = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")),
        QStringLiteral("工程様式.lytx"));
    ASSERT_FALSE(form.isEmpty());
    const QString pdf = home.filePath(QStringLiteral("出力.pdf"));
    // The copies' up arrow at (1181, 197), the panel's 印刷 at (1058, 203).
    const QByteArray script = "size 1200,800\nwaitfor \"印刷 ビュー\"\nclick left 1181,197\nidle\nfile \"" + pdf.toUtf8() +
                              "\"\nclick left 1058,203\nwaitfile \"" + pdf.toUtf8() + "\" 30000\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {form});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QStringList lines = dialog_lines(run.ui_log);
    ASSERT_EQ(lines.size(), 1) << run.ui_log.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t") + home.filePath(QStringLiteral("工程様式.pdf"))))
        << lines[0].toStdString();
    const auto info = platform::testing::run_process({"pdfinfo", pdf.toStdString()});
    ASSERT_EQ(info.exit_code, 0) << info.output;
    const QString text = QString::fromStdString(info.output);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Title:\\s+工程様式\\n")))) << info.output;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.output;
}

}  // namespace
