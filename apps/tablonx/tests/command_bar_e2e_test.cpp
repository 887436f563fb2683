// The command bar in the program: on a copy of the sample a Shift-click selects two texts and
// the デザイン tab appears; a frame colour and a font size from the bar each change both texts as
// one step; two undos give the first form back; the A3 item of the paper gallery resizes the
// paper after its question, and the window shows as the checked-in picture.

#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// A saved JSON form without its picture (a PDF of the day).
QJsonObject form_of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonObject form = QJsonDocument::fromJson(f.readAll()).object();
    form.remove(QStringLiteral("view"));
    return form;
}

TEST(TablonXCommandBarInTheProgram, TheDesignTabFormatsTwoTextsAsOneStepEachAndTheGalleryTakesA3)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name)); };
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };

    // The two texts at the foot of the form: 上記のとおり… and 発注者…, the second with Shift. A
    // framed sample style first gives them frames (the first form is saved after it); then the
    // standard red of the frame-colour button's palette and 14 typed over the size box's text.
    // A click on the form's tab takes the keys back from the size box for Ctrl+Z.
    const QByteArray script = "size 1200,800\nidle\n"
                              "click left 320,669\nhold shift\nclick left 285,708\nfree\nidle\nshot design\n"
                              "click left 393,60\nidle\nclick left 377,215\nidle\n" +
                              save_json("first") +
                              "click left 507,45\nidle\nclick left 508,233\nidle\n"
                              "dblclick left 170,42\ntype \"14\"\nkey return\nidle\n" +
                              save_json("formatted") +
                              "click left 235,151\nidle\nkey ctrl+z\nidle\nkey ctrl+z\nidle\n" + save_json("undone") +
                              "click left 392,14\nidle\nclick left @用紙サイズ\nidle\nanswer IDNO\n"
                              "click left @item-3\nidle\nshot a3\n" +
                              save_json("a3") + "quit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The question about the fonts' size, once, for the paper.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("フォントの大きさを変更しますか")), 1) << run.ui_log.toStdString();

    const QJsonObject first = form_of(json("first.json"));
    const QJsonObject formatted = form_of(json("formatted.json"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(formatted.isEmpty());
    EXPECT_NE(formatted, first);
    // Two undos: the first form again.
    EXPECT_EQ(form_of(json("undone.json")), first);
    // The formatted texts: both framed in red.
    int red = 0;
    for (const QJsonValue& o : formatted.value(QStringLiteral("objs")).toArray()) {
        const QJsonObject color = o.toObject().value(QStringLiteral("frm_attr")).toObject().value(QStringLiteral("color")).toObject();
        if (color.value(QStringLiteral("r")).toInt() == 255 && color.value(QStringLiteral("g")).toInt() == 20 &&
            color.value(QStringLiteral("b")).toInt() == 24)
            ++red;
    }
    EXPECT_EQ(red, 2);

    // A3 across, as the sample lies.
    const QJsonObject a3 = form_of(json("a3.json"));
    EXPECT_EQ(a3.value(QStringLiteral("sz_p_x")).toInt(), 4200);
    EXPECT_EQ(a3.value(QStringLiteral("sz_p_y")).toInt(), 2970);

    // The design tab with the two texts selected.
    const QImage design(home.filePath(QStringLiteral("design.png")));
    ASSERT_FALSE(design.isNull());
    const QImage window = tablonx_test::masked_window(design);
    tablonx_test::expect_golden(window, "command_bar_design", 400);
}

}  // namespace

namespace {

// In a window 700 pixels wide the ホーム tab's 要素 panel shows its tools as pictures alone, every
// panel within the bar; at 300 pixels it is collapsed into a button with its picture, which drops
// the panel down: its 矩形 tool takes a drag on the form (the window wide again), and the saved
// form has one more object than the sample. At 400 pixels the 編集 panel shows its pictures alone
// too, and the tabs keep their room: the quick commands beside the file button give way. With the
// drawn box selected at 400 pixels, the デザイン tab's panels are shrunk or collapsed, each
// collapsed one with its own picture.
TEST(TablonXCommandBarInTheProgram, ANarrowWindowCollapsesAPanelWhoseDropDownStillWorks)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name)); };
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    // The collapsed 要素 button drops its panel down below it, compact (in full it is wider than
    // the screen of 800 pixels), with the 矩形 tool in it.
    const QByteArray script = "size 700,600\nidle\n" + save_json("sample") +
                              "shot narrow\n"
                              "size 400,600\nidle\nshot narrow400\nsize 300,600\nidle\n"
                              "click left @要素\nidle\n"
                              "click left @矩形\nidle\nsize 700,600\nidle\n"
                              "drag left 300,380 to 380,430 steps 6\nidle\n" +
                              save_json("drawn") + "size 400,600\nidle\nshot design400\nanswer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto objects = [&](const char* name) {
        return form_of(json(name) + QStringLiteral(".json")).value(QStringLiteral("objs")).toArray().size();
    };
    ASSERT_GT(objects("sample"), 0);
    EXPECT_EQ(objects("drawn"), objects("sample") + 1);

    // The narrow bar: 要素 with its pictures alone, the other panels in full.
    const QImage narrow(home.filePath(QStringLiteral("narrow.png")));
    ASSERT_FALSE(narrow.isNull());
    const QImage bar = narrow.convertToFormat(QImage::Format_RGB32).copy(0, 0, 700, 130);
    tablonx_test::expect_golden(bar, "command_bar_narrow", 200);
    const QImage narrow400(home.filePath(QStringLiteral("narrow400.png")));
    ASSERT_FALSE(narrow400.isNull());
    const QImage bar400 = narrow400.convertToFormat(QImage::Format_RGB32).copy(0, 0, 400, 130);
    tablonx_test::expect_golden(bar400, "command_bar_narrow_400", 200);
    const QImage design400(home.filePath(QStringLiteral("design400.png")));
    ASSERT_FALSE(design400.isNull());
    tablonx_test::expect_golden(design400.convertToFormat(QImage::Format_RGB32).copy(0, 0, 400, 130),
                                "command_bar_design_400", 200);
}

// The 要素 drop-down of a 300-pixel window runs past the window's right edge, where its last
// item, システム日付, stands: the drop-down is a window of its own on the screen, so that item is
// still reached there. Its face takes the system-date tool, and a drag (the window wide again)
// draws a system date.
TEST(TablonXCommandBarInTheProgram, TheLastItemOfANarrowWindowsDropDownIsReachedPastTheWindowsEdge)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name) + ".json"); };
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    // The collapsed 要素 button, then the システム日付 face in its drop-down.
    const QByteArray script = "size 300,600\nwaitfor ライブラリ\n" + save_json("sample") +
                              "click left @要素\nidle\n"
                              "click left @システム日付 8,8\nidle\nsize 700,600\nidle\n"
                              "drag left 300,380 to 380,430 steps 6\nidle\n" +
                              save_json("drawn") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QJsonArray before = form_of(json("sample")).value(QStringLiteral("objs")).toArray();
    const QJsonArray after = form_of(json("drawn")).value(QStringLiteral("objs")).toArray();
    ASSERT_GT(before.size(), 0);
    ASSERT_EQ(after.size(), before.size() + 1);
    const QJsonObject drawn = after.last().toObject();
    EXPECT_EQ(drawn.value(QStringLiteral("type")).toInt(), 9);
    EXPECT_TRUE(drawn.value(QStringLiteral("is_sys")).toBool());
}

}  // namespace

namespace {

// The システム文字 and 貼り付け buttons are split: the face runs the element's own command and
// only the arrow opens the menu. The システム文字 face takes the system-text tool and a drag draws
// one; Ctrl+C, the ホーム tab (the drawing showed デザイン) and the 貼り付け face paste a second
// copy of it. Faces that only opened their menu
// drew and pasted nothing.
TEST(TablonXCommandBarInTheProgram, TheFacesOfTheSplitButtonsRunTheirCommands)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name) + ".json"); };
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    // The faces are clicked at their top left corners, away from their arrows.
    const QByteArray script = "size 1200,800\nidle\n" + save_json("new") +
                              "click left @システム文字 8,8\nidle\n"
                              "drag left 700,245 to 800,280 steps 6\nidle\n" +
                              save_json("drawn") +
                              "key ctrl+c\nidle\nclick left 323,14\nidle\nclick left @貼り付け 8,8\nidle\n" +
                              save_json("pasted") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto objects = [&](const char* name) { return form_of(json(name)).value(QStringLiteral("objs")).toArray(); };
    const auto system_texts = [](const QJsonArray& objs) {
        int n = 0;
        for (const QJsonValue& o : objs)
            if (o.toObject().value(QStringLiteral("is_sys")).toBool()) ++n;
        return n;
    };
    const QJsonArray fresh = objects("new");
    ASSERT_FALSE(fresh.isEmpty());
    const QJsonArray drawn = objects("drawn");
    ASSERT_EQ(drawn.size(), fresh.size() + 1);
    const QJsonObject made = drawn.last().toObject();
    EXPECT_TRUE(made.value(QStringLiteral("is_sys")).toBool());
    EXPECT_EQ(made.value(QStringLiteral("type")).toInt(), 8);
    const QJsonArray pasted = objects("pasted");
    EXPECT_EQ(pasted.size(), drawn.size() + 1);
    EXPECT_EQ(system_texts(pasted), system_texts(drawn) + 1);
    EXPECT_EQ(pasted.last().toObject().value(QStringLiteral("sysid")), made.value(QStringLiteral("sysid")));
}

}  // namespace
