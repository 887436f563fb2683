// The form editor's property pane end to end: a planner draws a rectangle and gives its frame a
// colour from the command bar, draws a text and types its words into the pane, left-aligns the two,
// moves them, undoes and redoes the move, sets the paper to A3 landscape in the pane (keeping
// the fonts) and saves; the next start shows the form as the checked-in picture does, and its
// JSON holds the two objects on a 4200 × 2970 paper.

#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The part of the form with the two new objects in a 1200 × 800 window after the paper change,
// clear of the sample's dates (which are the day's).
constexpr QRect kObjectsArea(600, 326, 390, 330);

TEST(TablonXInTheProgram, ObjectsEditedInThePropertyPaneAndAPaperChangeAreSavedAndOpenAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    // The property pane is brought in front of the print pane by its tab (1040, 760); its grid
    // lies on the right with rows 18 pixels apart from y = 195. With a text selected 文字列 is at
    // y = 393; with nothing selected 用紙の種類 is at y = 213. A double click opens an item's
    // editor. The new rectangle's frame turns red from the command bar's design tab (its
    // frame-colour palette at (507, 45), the standard red at (508, 233)). The rectangle and the
    // text are left-aligned (32862), the pair dragged, the drag undone and redone; a click on the
    // paper's empty corner clears the selection.
    const QByteArray edit_script = "size 1200,800\nwaitfor ライブラリ\n"
                                   "click left 1040,760\nidle\n"
                                   "command 32787\ndrag left 700,506 to 900,606 steps 6\nidle\n"
                                   "click left 507,45\nidle\nclick left 508,233\nidle\n"
                                   "command 32791\nidle\ndrag left 300,356 to 500,396 steps 6\nidle\n"
                                   "dblclick left 1150,393\nidle\nime \"工程会議\"\nkey return\nidle\n"
                                   "hold shift\nclick left 800,556\nfree\nidle\n"
                                   "command 32862\nidle\n"
                                   "drag left 800,536 to 830,556 steps 6\nidle\n"
                                   "key ctrl+z\nidle\nkey ctrl+y\nidle\n"
                                   "click left 230,214\nidle\n"
                                   "dblclick left 1150,213\nidle\nkey A\nkey 3\nkey down\n"
                                   "answer IDNO\nkey return\nidle\n"
                                   "key ctrl+s\nidle\nquit\n";
    const auto edit = tablonx_test::run_tablonx(home, edit_script, {file});
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString();
    // The one question is the paper change's, about the fonts; nothing failed.
    EXPECT_EQ(edit.ui_log.count(QStringLiteral("box\t")), 1) << edit.ui_log.toStdString();
    EXPECT_TRUE(edit.ui_log.contains(QStringLiteral("フォントの大きさを変更しますか"))) << edit.ui_log.toStdString();

    // The saved form opens with the objects on the larger paper; its JSON is written too.
    const QString json = home.filePath(QStringLiteral("様式"));
    const auto reopen = tablonx_test::run_tablonx(
        home, "size 1200,800\nwaitfor ライブラリ\nshot reopened\nfile \"" + json.toUtf8() + "\"\ncommand 33046\nquit\n",
        {file});
    ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_FALSE(reopened.isNull());
    const QImage area = reopened.copy(kObjectsArea).convertToFormat(QImage::Format_RGB32);
    tablonx_test::expect_golden(area, "e2e_property_pane", 300);

    QFile saved(json + QStringLiteral(".json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << reopen.ui_log.toStdString();
    const QJsonObject form = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_EQ(form.value(QStringLiteral("sz_p_x")).toInt(), 4200);
    EXPECT_EQ(form.value(QStringLiteral("sz_p_y")).toInt(), 2970);
    const QJsonArray objects = form.value(QStringLiteral("objs")).toArray();
    ASSERT_GE(objects.size(), 2);
    const QJsonObject box = objects.at(objects.size() - 2).toObject();
    const QJsonObject text = objects.at(objects.size() - 1).toObject();
    const auto at = [](const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toInt(); };
    // The rectangle with its red frame, the text with its words; both where the planner left
    // them (in 0.1 mm, grown with the paper from A4 to A3), their left edges aligned.
    EXPECT_EQ(at(box, "type"), 4);
    const QJsonObject frame_color =
        box.value(QStringLiteral("frm_attr")).toObject().value(QStringLiteral("color")).toObject();
    EXPECT_GT(at(frame_color, "r"), 180);
    EXPECT_LT(at(frame_color, "g"), 60);
    EXPECT_LT(at(frame_color, "b"), 60);
    EXPECT_EQ(at(text, "type"), 8);
    EXPECT_EQ(text.value(QStringLiteral("text")).toString(), QStringLiteral("工程会議"));
    // The text tool gives the form font of the shipped defaults: the size of the standard form's
    // body text, so that a new text reads as large as the form's own.
    const QJsonObject font = text.value(QStringLiteral("textfont")).toObject().value(QStringLiteral("font")).toObject();
    EXPECT_EQ(at(font, "height"), 36);
    EXPECT_EQ(font.value(QStringLiteral("face")).toString(), QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(at(box, "pos_x1"), at(text, "pos_x1"));
    const struct {
        const QJsonObject& object;
        int x1, y1, x2, y2;
    } expected_positions[] = {{box, 2758, 1839, 3889, 2404}, {text, 2758, 990, 3818, 1202}};
    for (const auto& e : expected_positions) {
        EXPECT_NEAR(at(e.object, "pos_x1"), e.x1, 10);
        EXPECT_NEAR(at(e.object, "pos_y1"), e.y1, 10);
        EXPECT_NEAR(at(e.object, "pos_x2"), e.x2, 10);
        EXPECT_NEAR(at(e.object, "pos_y2"), e.y2, 10);
    }
}

// How much ink the value cell of the pane's 文字列 row holds (a selected text, the pane in front).
int text_value_ink(const QImage& shot)
{
    const QImage cell = shot.copy(QRect(1102, 386, 84, 16)).convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (qGray(cell.pixel(x, y)) < 128) ++ink;
    return ink;
}

// Words typed into the pane for a new text, then Ctrl+Z and Ctrl+Y: the pane shows the words go
// and come back with the form, where it kept showing the words after they had left the form.
TEST(TablonXInTheProgram, UndoAndRedoOfAnEditMadeInThePaneShowInThePane)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\n"
                              "command 32791\ndrag left 260,590 to 400,620 steps 6\nidle\nshot drawn\n"
                              "click left 1150,394\nidle\ntype \"工事名\"\nkey return\nidle\n"
                              "key ctrl+z\nidle\nshot undone\nkey ctrl+y\nidle\nshot redone\n"
                              "command 57643\nidle\nshot undone_by_command\n"
                              "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto ink = [&](const char* name) {
        const QImage shot(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        EXPECT_FALSE(shot.isNull()) << name;
        return shot.isNull() ? -1 : text_value_ink(shot);
    };
    EXPECT_EQ(ink("drawn"), 0);
    EXPECT_EQ(ink("undone"), 0);
    EXPECT_GT(ink("redone"), 20);
    EXPECT_EQ(ink("undone_by_command"), 0);
}

// A text drawn and given its words, then a face chosen in the pane's フォント名 row (two rows
// below 文字列): the row offers the command bar's font names, so the first of them replaces the
// standard form's face, and the bar's font-name box shows it. The row was built for the new
// selection before the idle step showed the bar's design category, and so had no names to
// offer: the face could not be changed there. The bar's box kept the old face, as a pane edit
// sends the frame no command.
TEST(TablonXInTheProgram, TheFontNameRowOffersTheBarsFontsForANewSelection)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\n"
                              "command 32791\ndrag left 260,590 to 400,620 steps 6\nidle\n"
                              "click left 1150,394\nidle\ntype \"工事名\"\nkey return\nidle\n"
                              "shot named\ndblclick left 1150,430\nidle\nkey down\nkey return\nidle\n"
                              "shot faced\n" +
                              tablonx_test::save_json_lines(home, "form") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    QFile saved(home.filePath(QStringLiteral("form.json")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << run.ui_log.toStdString();
    const QJsonArray objects =
        QJsonDocument::fromJson(saved.readAll()).object().value(QStringLiteral("objs")).toArray();
    ASSERT_FALSE(objects.isEmpty());
    const QJsonObject text = objects.last().toObject();
    EXPECT_EQ(text.value(QStringLiteral("text")).toString(), QStringLiteral("工事名"));
    const QString face = text.value(QStringLiteral("textfont"))
                             .toObject()
                             .value(QStringLiteral("font"))
                             .toObject()
                             .value(QStringLiteral("face"))
                             .toString();
    EXPECT_FALSE(face.isEmpty());
    EXPECT_NE(face, QStringLiteral("ＭＳ Ｐ明朝"));
    // The bar's font-name box follows the face chosen in the pane.
    const QImage named(home.filePath(QStringLiteral("named.png")));
    const QImage faced(home.filePath(QStringLiteral("faced.png")));
    ASSERT_FALSE(named.isNull());
    ASSERT_FALSE(faced.isNull());
    EXPECT_GT(apps_test::differing(named, faced, QRect(8, 34, 125, 16)), 20);
}

// A text given the size 72 in the pane's サイズ row and printed to the PDF printer: the row names
// the unit a size step prints at (it said "pt", and 72 printed 27 pt tall), and the word prints
// 72 × 0.378 pt tall, the height the standard form's boxes are made for.
TEST(TablonXInTheProgram, TheSizeRowNamesTheUnitATextPrintsIn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pdf = home.filePath(QStringLiteral("sized.pdf"));
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\n"
                              "command 32791\ndrag left 260,590 to 400,620 steps 6\nidle\n"
                              "click left 1150,394\nidle\ntype \"工事名\"\nkey return\nidle\n"
                              "dblclick left 1150,448\nidle\nkey ctrl+a\ntype \"72\"\nkey return\nidle\n"
                              "shot sized\nclick left 1150,760\nidle\nfile \"" +
                              pdf.toUtf8() + "\"\nclick left 1058,203\nwaitfile \"" + pdf.toUtf8() + "\" 30000\nanswer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage sized(home.filePath(QStringLiteral("sized.png")));
    ASSERT_FALSE(sized.isNull());
    // The pane's description of the chosen row names the unit in full.
    tablonx_test::expect_golden(sized.copy(QRect(1000, 678, 200, 62)), "property_size_description", 200);
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    const auto text = platform::testing::run_process({"pdftotext", "-bbox", pdf.toStdString(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>工事名</word>"));
    const QRegularExpressionMatch m = word.match(QString::fromStdString(text.output));
    ASSERT_TRUE(m.hasMatch()) << text.output;
    // An ideograph's advance is one em: three of them are three times the font's size.
    const double em = (m.captured(2).toDouble() - m.captured(1).toDouble()) / 3;
    EXPECT_NEAR(em, 72 * 96.0 / 254.0, 1.0) << text.output;
}

// A date object's 日付 row opens the date picker on its date: the calendar shows the whole week,
// 日 to 土, in the font the program uses (it was cut off after 金).
TEST(TablonXInTheProgram, TheDateRowsPickerShowsTheWholeWeek)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A form of one date object on 15 May 2027 (a Saturday).
    const QString form = home.filePath(QStringLiteral("日付.json"));
    QFile file(form);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"is_meta":false,"objs":[{"align":0,"date":{"day":15,"hour":0,"min":0,"month":5,"sec":0,"year":2027},)"
        R"("dformat":"%Y/%mm/%dd","is_corner":false,"is_date":true,"is_edit":true,"is_fill":false,"is_frame":false,)"
        R"("is_object":false,"is_pdate":false,"is_sys":false,"is_text":false,"is_url":false,"name":"","pos_x1":1850,)"
        R"("pos_x2":2650,"pos_y1":1200,"pos_y2":1350,"textfont":{"back_color":{"b":255,"g":255,"r":255},)"
        R"("color":{"b":0,"g":0,"r":0},"font":{"bold":false,"chset":1,"face":"ＭＳ Ｐ明朝","height":36,)"
        R"("italic":false,"strike":false,"under":false,"weight":400}},"type":9}],"sz_p_x":2970,"sz_p_y":2100})");
    file.close();
    // The property pane in front, the object selected; 日付 is the pane's row at y = 393 and its
    // button at x = 1189.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                              "click left 800,527\nidle\nclick left 1150,393\nidle\nclick left 1189,393\nidle\n"
                              "shot dialog picker\nkey escape\nidle\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {form});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage picker(home.filePath(QStringLiteral("picker.png")));
    ASSERT_FALSE(picker.isNull()) << run.output.toStdString();
    tablonx_test::expect_golden(picker, "date_picker", 100);
}

}  // namespace

namespace {

// The pane follows a change made in the command bar: the title 工程表 of a new form selected, the
// size 110 typed into the bar's size box and its 斜体 button clicked, the pane shows サイズ 110
// and 斜体 はい at once, as it shows them when the title is selected again. It showed 72 and いいえ
// until then.
TEST(TablonXInTheProgram, ThePaneFollowsAFontChangeMadeInTheBar)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The pane in front; the bar's size box at (170, 42), its 斜体 button at (241, 42); a click on
    // the paper's empty corner clears the selection.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                              "click left 600,240\nidle\nshot before\n"
                              "dblclick left 170,42\ntype \"110\"\nkey return\nidle\nshot sized\n"
                              "click left 241,42\nidle\nshot italic\n"
                              "click left 230,214\nidle\nclick left 600,240\nidle\nshot reselected\n"
                              "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto shot = [&](const char* name) {
        return QImage(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shot("before"), sized = shot("sized"), italic = shot("italic"),
                 reselected = shot("reselected");
    ASSERT_FALSE(before.isNull() || sized.isNull() || italic.isNull() || reselected.isNull());
    // The values of the サイズ row (y = 466) and the 斜体 row (y = 502).
    const QRect size_value(1100, 458, 80, 16), italic_value(1100, 494, 80, 16);
    EXPECT_GT(apps_test::differing(before, sized, size_value), 20);
    EXPECT_EQ(apps_test::differing(before, sized, italic_value), 0);
    EXPECT_GT(apps_test::differing(sized, italic, italic_value), 20);
    // The whole grid as a fresh selection shows it.
    EXPECT_EQ(apps_test::differing(italic, reselected, QRect(1000, 186, 200, 380)), 0);
}

}  // namespace
