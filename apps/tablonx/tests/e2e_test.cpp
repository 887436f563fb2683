// The form editor end to end: a user opens a copy of the sample form, draws a rectangle with the
// mouse, saves it as a JSON form file and with Ctrl+S; the next starts open the saved form file
// and the JSON file, and the box is in both.
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The part of the form around the new box in a 1200 × 800 window: the schedule's grid and the
// box, clear of the sample dates (which are the day's).
constexpr QRect kBoxArea(600, 477, 480, 240);

void expect_box(const QImage& shot)
{
    ASSERT_FALSE(shot.isNull());
    tablonx_test::expect_golden(shot.copy(kBoxArea), "e2e_box", 200);
}

// A click on the box just drawn, which is already the only selection, changes nothing and is no
// step: the Ctrl+Z after it takes the box away again, and the form is the sample's once more.
TEST(TablonXInTheProgram, AClickThatChangesNothingLeavesCtrlZToTheLastRealChange)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name)); };
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n" + save_json("sample") +
                              "command 32787\ndrag left 700,507 to 900,607 steps 6\n"
                              "click left 760,540\nkey ctrl+z\n" +
                              save_json("undone") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto objects = [&](const char* name) {
        QFile f(json(name) + QStringLiteral(".json"));
        if (!f.open(QIODevice::ReadOnly)) return QJsonValue();
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs"));
    };
    ASSERT_TRUE(objects("sample").isArray());
    EXPECT_EQ(objects("undone"), objects("sample"));
}

TEST(TablonXInTheProgram, ABoxDrawnWithTheMouseIsSavedAndOpensFromTheFormFileAndTheJson)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString json = home.filePath(QStringLiteral("様式"));

    // The rectangle tool's command, a drag on the form, the JSON save ("様式" gets
    // ".json"), then Ctrl+S over the form file.
    const QByteArray first = "size 1200,800\nwaitfor ライブラリ\nshot opened\ncommand 32787\n"
                             "drag left 700,507 to 900,607 steps 6\nfile \"" +
                             json.toUtf8() + "\"\ncommand 33046\nkey ctrl+s\nquit\n";
    const auto edit = tablonx_test::run_tablonx(home, first, {file});
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString();
    // Saved without a question or a failure.
    EXPECT_FALSE(edit.ui_log.contains(QStringLiteral("box\t"))) << edit.ui_log.toStdString();

    // The JSON file's picture is a PDF of one page.
    QFile saved_json(json + QStringLiteral(".json"));
    ASSERT_TRUE(saved_json.open(QIODevice::ReadOnly)) << edit.ui_log.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(saved_json.readAll()).object();
    EXPECT_EQ(object.value(QStringLiteral("version")).toString(), QStringLiteral("1.1"));
    const QByteArray pdf = QByteArray::fromBase64(
        object.value(QStringLiteral("view")).toObject().value(QStringLiteral("data")).toString().toLatin1());
    const QString pdf_path = home.filePath(QStringLiteral("view.pdf"));
    QFile out(pdf_path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf_path});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // The sample as it opened: no box yet. The whole window as the checked-in picture shows it,
    // the sample dates (the day's), the status text (naming the test's folder) and the library's
    // folder tree (the machine's folders) painted over.
    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    ASSERT_FALSE(opened.isNull());
    const QImage window = tablonx_test::masked_window(opened);
    tablonx_test::expect_golden(window, "e2e_opened", 400);

    // The saved form file and the JSON file each show the box, as the checked-in picture does.
    const auto reopen =
        tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\nshot reopened\nquit\n", {file});
    ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    expect_box(reopened);
    // The printer set-up is the printer service's dialog (`shot dialog` fails without one).
    const auto converted = tablonx_test::run_tablonx(
        home,
        "size 1200,800\nwaitfor ライブラリ\nshot converted\ncommand 57606\nidle\nshot dialog setup\n"
        "key escape\nquit\n",
        {json + QStringLiteral(".json")});
    ASSERT_EQ(converted.exit_code, 0) << converted.output.toStdString();
    expect_box(QImage(home.filePath(QStringLiteral("converted.png"))));
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("setup.png"))).isNull());
    // Without the box the same place differs.
    EXPECT_FALSE(platform::ui::compare_images(opened.copy(kBoxArea), reopened.copy(kBoxArea),
                                              {.channel = 48, .pixels = 200}, "e2e_no_box")
                     .passed);
}

// Save As under a name of another kind keeps it ("様式.txt"), and a name the program would open
// as a JSON form file gets the form extension ("写し.json" becomes "写し.json.lytx"); the window
// takes the name written, and both files open again with the box drawn.
TEST(TablonXInTheProgram, SaveAsUnderOtherNamesWritesFormFilesThatOpenAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString text_named = home.filePath(QStringLiteral("様式.txt"));
    const QString json_named = home.filePath(QStringLiteral("写し.json"));
    const QByteArray first = "size 1200,800\nwaitfor ライブラリ\ncommand 32787\ndrag left 700,507 to 900,607 steps 6\n"
                             "file \"" +
                             text_named.toUtf8() + "\"\ncommand 57604\nfile \"" + json_named.toUtf8() +
                             "\"\ncommand 57604\nquit\n";
    const auto edit = tablonx_test::run_tablonx(home, first, {file});
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString() << edit.ui_log.toStdString();
    // Saved without a question or a failure, and nothing written under the JSON name.
    EXPECT_FALSE(edit.ui_log.contains(QStringLiteral("box\t"))) << edit.ui_log.toStdString();
    EXPECT_FALSE(QFile::exists(json_named));
    for (const QString& saved : {text_named, json_named + QStringLiteral(".lytx")}) {
        SCOPED_TRACE(saved.toStdString());
        const auto reopen =
            tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\nshot reopened\nquit\n", {saved});
        ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString();
        EXPECT_FALSE(reopen.ui_log.contains(QStringLiteral("box\t"))) << reopen.ui_log.toStdString();
        expect_box(QImage(home.filePath(QStringLiteral("reopened.png"))));
    }
}

// File > 閉じる (57602) closes the active form as its tab's close box does: it asks about the box
// drawn, Cancel keeps the form and No closes it, so that quitting then asks nothing. The
// command had no handler and stayed greyed.
TEST(TablonXInTheProgram, FileCloseAsksAboutChangesAndClosesTheForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 32787\ndrag left 700,507 to 900,607 steps 6\n"
                              "answer IDCANCEL\ncommand 57602\nshot kept\nanswer IDNO\ncommand 57602\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("「印刷書式1」への変更を保存しますか")), 2) << run.ui_log.toStdString();
    // The first question was cancelled: the window was still there for the shot.
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("kept.png"))).isNull());
}

// Started on an empty file, on random bytes named as a form file or on a file that is not there,
// the program gives its message with the splash already gone (nothing kept above all windows
// covers the box) and goes on with its window and no form, as after a failed open from the menu,
// where it ended with status 1.
TEST(TablonXInTheProgram, AFileThatCannotBeOpenedAtTheStartIsToldAndTheWindowStays)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const struct {
        const char* name;
        QByteArray bytes;
        bool make;
        const char* message;
    } files[] = {
        {"空.lytx", QByteArray(), true, "は形式が正しくないか、壊れているため開けませんでした。"},
        {"雑音.lytx", QByteArray::fromHex("9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f86c6a11d0c18e95"), true,
         "は形式が正しくないか、壊れているため開けませんでした。"},
        {"無い.lytx", QByteArray(), false, "が見つかりません。"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = home.filePath(QString::fromUtf8(f.name));
        if (f.make) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes);
            out.close();
        }
        QFile::remove(home.filePath(QStringLiteral("after.png")));
        const auto run =
            tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\nshot after\nquit\n", {path});
        EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_TRUE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
        EXPECT_TRUE(run.ui_log.contains(QStringLiteral("ファイル「") + path + QStringLiteral("」") +
                                        QString::fromUtf8(f.message)))
            << run.ui_log.toStdString();
        EXPECT_FALSE(run.ui_log.contains(QStringLiteral("covered\t"))) << run.ui_log.toStdString();
        // No question about changes: there is no form.
        EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
        EXPECT_FALSE(QImage(home.filePath(QStringLiteral("after.png"))).isNull());
    }
}

// A Save As into a folder that does not exist fails with its message; the box drawn is still an
// unsaved change, so quitting asks about it (cancelled: the program stays), and the form file
// is untouched.
TEST(TablonXInTheProgram, AFailedSaveAsLeavesTheFormModifiedSoQuittingStillAsks)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString missing = home.filePath(QStringLiteral("無い/様式.lytx"));
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 32787\n"
                              "drag left 700,507 to 900,607 steps 6\nfile \"" +
                              missing.toUtf8() +
                              "\"\ncommand 57604\nanswer IDCANCEL\nquit\nshot kept\n"
                              "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("を保存できませんでした"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("への変更を保存しますか")), 2) << run.ui_log.toStdString();
    // The first question was cancelled: the window was still there for the shot.
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("kept.png"))).isNull());
    QFile original(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")));
    QFile kept(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original.readAll());
}

}  // namespace

TEST(TablonXInTheProgram, TwoFormsOpenedFromTheLibraryShowAsTabsAndThePrintPanePrintsTheActiveOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* name : {"a.lytx", "b.lytx"}) {
        const QString copy = home.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The library lists the started folder's form files; a double click on each opens it in a
    // tab of its own. The print pane's Print button prints the active form on the PDF printer.
    const QString pdf = home.filePath(QStringLiteral("printed.pdf"));
    const QByteArray script = "size 1200,800\nidle\ndblclick left 42,531\nidle\ndblclick left 42,549\n"
                              "idle\nshot both\nfile \"" +
                              pdf.toUtf8() + "\"\nclick left 1058,203\nwaitfile \"" + pdf.toUtf8() + "\" 30000\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
    // The sample's paper: A4 across.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts")))) << text.toStdString();

    // The window with the new form and both copies in tabs, the second in front, the library on
    // the left and the print pane in front of the property pane on the right.
    const QImage both = tablonx_test::masked_window(QImage(home.filePath(QStringLiteral("both.png"))));
    ASSERT_FALSE(both.isNull());
    tablonx_test::expect_golden(both, "e2e_two_forms", 400);
}

// Beside a new form, at the print pane's first width, the print panel shows whole: the copies'
// box with its up-down and the printer list, which the pane cut off (they were reached only by
// scrolling the panel). A click on the up-down's upper arrow raises the copies to 2.
TEST(TablonXInTheProgram, ThePrintPaneShowsTheWholePanelAtItsFirstWidth)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor \"印刷 ビュー\"\nclick left 1181,197\nidle\nshot whole\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage shot(home.filePath(QStringLiteral("whole.png")));
    ASSERT_FALSE(shot.isNull());
    tablonx_test::expect_golden(shot.convertToFormat(QImage::Format_RGB32).copy(QRect(1000, 140, 200, 610)),
                                "print_pane_whole", 100);
}

// The box of the system field `id` (tenths of a millimetre from the paper's corner) in a form's
// JSON, searched through every object and group it holds; an empty rectangle when none shows it.
QRect system_box(const QJsonValue& value, int id)
{
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (const QRect r = system_box(v, id); !r.isNull()) return r;
        return {};
    }
    if (!value.isObject()) return {};
    const QJsonObject o = value.toObject();
    if (o.value(QStringLiteral("is_sys")).toBool() && o.value(QStringLiteral("sysid")).toInt(-1) == id)
        return QRect(QPoint(o.value(QStringLiteral("pos_x1")).toInt(), o.value(QStringLiteral("pos_y1")).toInt()),
                     QPoint(o.value(QStringLiteral("pos_x2")).toInt(), o.value(QStringLiteral("pos_y2")).toInt()));
    for (const QJsonValue& v : o)
        if (const QRect r = system_box(v, id); !r.isNull()) return r;
    return {};
}

// A new form's page field ("＆Page ページ" until a schedule fills it) prints whole inside its box
// in the top right corner, where its right-aligned words were wider than the box in the
// installed Mincho face and the clip cut their beginning off ("'age ページ").
TEST(TablonXInTheProgram, ANewFormsPageFieldPrintsWholeInsideItsBox)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pdf = home.filePath(QStringLiteral("new.pdf"));
    const QString json = home.filePath(QStringLiteral("new"));
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 57600\nidle\nfile \"" + json.toUtf8() +
                              "\"\ncommand 33046\nfile \"" + pdf.toUtf8() +
                              "\"\nclick left 1058,203\nwaitfile \"" + pdf.toUtf8() + "\" 30000\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();

    QFile saved_json(json + QStringLiteral(".json"));
    ASSERT_TRUE(saved_json.open(QIODevice::ReadOnly)) << run.ui_log.toStdString();
    const QRect box = system_box(QJsonDocument::fromJson(saved_json.readAll()).object(), 6);
    ASSERT_FALSE(box.isNull());
    // The PDF's words with their boxes, in points from the paper's corner.
    const auto text = platform::testing::run_process({"pdftotext", "-bbox", pdf.toStdString(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const QString words = QString::fromStdString(text.output);
    const auto word_x = [&](const QString& word) {
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>") +
                                    QRegularExpression::escape(word) + QStringLiteral("</word>"));
        const QRegularExpressionMatch m = re.match(words);
        return m.hasMatch() ? std::pair{m.captured(1).toDouble(), m.captured(2).toDouble()} : std::pair{-1.0, -1.0};
    };
    const auto [page_left, page_right] = word_x(QStringLiteral("＆Page"));
    const auto [kana_left, kana_right] = word_x(QStringLiteral("ページ"));
    ASSERT_GE(page_left, 0) << text.output;
    ASSERT_GE(kana_left, 0) << text.output;
    const auto points = [](int tenths) { return tenths * 72.0 / 254.0; };
    EXPECT_GE(page_left, points(box.left())) << text.output;
    EXPECT_LE(kana_right, points(box.right()) + 0.5) << text.output;
    EXPECT_LT(page_right, kana_left);
}

// A picture element gets its picture through its property sheet: the ピクチャー page's 参照...
// opens the desktop's file dialog, and OK puts the chosen bitmap into the element, which then
// draws it, takes it back with Ctrl+Z and again with Ctrl+Y, and keeps it in the saved form
// file. The page could not hand the picture over (the element did not answer the standard
// picture identifier), and 参照... asked for a typed path in a box of its own.
TEST(TablonXInTheProgram, APictureChosenInItsSheetIsDrawnAndSavedWithTheForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // 40 × 20 pixels, the left half red and the right half blue.
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            bitmap.setPixel(x, y, qRgb(255, 0, 0));
    const QString picture = home.filePath(QStringLiteral("写真.bmp"));
    ASSERT_TRUE(bitmap.save(picture, "BMP"));
    const QString form = home.filePath(QStringLiteral("plan.lytx"));
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    // The ピクチャー tool of the home tab, a drag, a double-click for the sheet; its third tab
    // lies 117 px left of and 452 px above the sheet's OK button.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 322,14\nclick left @ピクチャー\n"
                              "drag left 580,560 to 700,640 steps 4\ndblclick left 640,600\n"
                              "click left #1 -117,-452\nfile \"" +
                              picture.toUtf8() + "\"\nclick left #218 5,5\nclick left #1 5,5\nshot pictured\n" +
                              save_json("pictured") + "key ctrl+z\n" + save_json("undone") + "key ctrl+y\nfile \"" +
                              form.toUtf8() + "\"\ncommand 57604\nquit\n";
    const auto edit = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString() << edit.ui_log.toStdString();
    EXPECT_FALSE(edit.ui_log.contains(QStringLiteral("box\t"))) << edit.ui_log.toStdString();
    // The dialog lists the pictures by their patterns, PNG among them.
    EXPECT_TRUE(edit.ui_log.contains(QStringLiteral("\t画像ファイル (*.bmp *.jpg *.jpeg *.gif *.png)|")))
        << edit.ui_log.toStdString();

    const auto picture_of = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return QJsonObject();
        for (const QJsonValue& o :
             QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray())
            if (o.toObject().value(QStringLiteral("type")).toInt() == 11)
                return o.toObject().value(QStringLiteral("pic")).toObject();
        return QJsonObject();
    };
    const QJsonObject pictured = picture_of("pictured");
    EXPECT_GE(pictured.value(QStringLiteral("pictype")).toInt(-1), 1);
    EXPECT_GT(pictured.value(QStringLiteral("cx")).toInt(), 0);
    EXPECT_FALSE(pictured.value(QStringLiteral("data")).toString().isEmpty());
    EXPECT_EQ(picture_of("undone").value(QStringLiteral("pictype")).toInt(), -1);

    const auto reopen = tablonx_test::run_tablonx(
        home, "size 1200,800\nwaitfor ライブラリ\nshot reopened\n" + save_json("reopened") + "quit\n", {form});
    ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString() << reopen.ui_log.toStdString();
    EXPECT_EQ(picture_of("reopened").value(QStringLiteral("data")), pictured.value(QStringLiteral("data")));
    // The element's rectangle, red on the left and blue on the right, as drawn and as reopened.
    const QRect element(570, 550, 140, 100);
    const QImage drawn(home.filePath(QStringLiteral("pictured.png")));
    ASSERT_FALSE(drawn.isNull());
    tablonx_test::expect_golden(drawn.copy(element), "e2e_picture", 60);
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_FALSE(reopened.isNull());
    EXPECT_EQ(reopened.pixelColor(590, 620), QColor(255, 0, 0));
    EXPECT_EQ(reopened.pixelColor(670, 620), QColor(0, 0, 255));
}

// The application menu lists the forms saved before under 最近使ったドキュメント, in a later run
// too: choosing the entry opens the form again; an entry whose file is gone gives the message
// and leaves the list. The list was kept in the profile but the menu never showed it.
TEST(TablonXInTheProgram, TheApplicationMenuReopensARecentForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString form = home.filePath(QStringLiteral("plan.lytx"));
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    const auto objects = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return QJsonArray();
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
    };
    const auto saved =
        tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\ncommand 32787\n"
                                        "drag left 700,507 to 900,607 steps 6\nfile \"" +
                                            form.toUtf8() + "\"\ncommand 57604\n" + save_json("saved") + "quit\n");
    ASSERT_EQ(saved.exit_code, 0) << saved.output.toStdString() << saved.ui_log.toStdString();
    ASSERT_FALSE(objects("saved").isEmpty());

    // The ファイル button, then the first entry below the list's title.
    const QByteArray choose_first = "click left 30,14\nidle\nclick left 110,194\n";
    const auto reopened =
        tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\n" + choose_first +
                                            "waitfor \"plan.lytx - Tablon-X\"\n" + save_json("reopened") + "quit\n");
    ASSERT_EQ(reopened.exit_code, 0) << reopened.output.toStdString() << reopened.ui_log.toStdString();
    EXPECT_EQ(objects("reopened"), objects("saved"));

    ASSERT_TRUE(QFile::remove(form));
    const auto gone = tablonx_test::run_tablonx(home, "size 1200,800\nwaitfor ライブラリ\n" + choose_first +
                                                          "idle\n" + choose_first + "idle\nquit\n");
    ASSERT_EQ(gone.exit_code, 0) << gone.output.toStdString() << gone.ui_log.toStdString();
    const QString message = QStringLiteral("ファイル「") + form +
                            QStringLiteral("」を開けませんでした。最近使ったファイルの一覧から削除します。");
    EXPECT_EQ(gone.ui_log.count(message), 1) << gone.ui_log.toStdString();
}

// A text's property sheet: its 色 page lists the text's colours (枠線, 塗潰, 文字) and its フォント
// page the text's font, whose 太字 and 斜体 take effect with OK and go again with Ctrl+Z. Both
// pages were empty: the element did not say which of its properties belong to them.
TEST(TablonXInTheProgram, TheColourAndFontPagesOfATextsSheetListItsPropertiesAndSetThem)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    // The 文字列 box and the 色 and フォント tabs, placed from the sheet's OK button; 202 is a
    // page's list, 208 and 209 the font page's 太字 and 斜体.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 32791\n"
                              "drag left 400,560 to 560,600 steps 4\ndblclick left 480,580\n"
                              "click left #1 45,-226\ntype \"工事名称\"\nclick left #1 -177,-452\n"
                              "shot dialog colours\nclick left #1 -123,-452\nclick left #202 20,12\n"
                              "click left #208 5,5\nclick left #209 5,5\nclick left #1 5,5\n" +
                              save_json("set") + "key ctrl+z\n" + save_json("undone") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    const auto text_of = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return QJsonObject();
        const QJsonArray objects =
            QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
        return objects.isEmpty() ? QJsonObject() : objects.last().toObject();
    };
    const QJsonObject set = text_of("set");
    EXPECT_EQ(set.value(QStringLiteral("text")).toString(), QStringLiteral("工事名称"));
    const QJsonObject font = set.value(QStringLiteral("textfont")).toObject().value(QStringLiteral("font")).toObject();
    EXPECT_TRUE(font.value(QStringLiteral("bold")).toBool());
    EXPECT_TRUE(font.value(QStringLiteral("italic")).toBool());
    const QJsonObject undone = text_of("undone");
    EXPECT_EQ(undone.value(QStringLiteral("type")).toInt(), 8);
    EXPECT_FALSE(undone.value(QStringLiteral("textfont"))
                     .toObject()
                     .value(QStringLiteral("font"))
                     .toObject()
                     .value(QStringLiteral("bold"))
                     .toBool());

    // The 色 page's list, as the checked-in picture shows it: the three colours with their
    // swatches.
    const QImage colours(home.filePath(QStringLiteral("colours.png")));
    ASSERT_FALSE(colours.isNull());
    tablonx_test::expect_golden(colours.copy(QRect(28, 54, 210, 90)), "e2e_sheet_colours", 60);
}
