// The item-master editor end to end: a user opens a copy of the sample, adds two items, names
// them in the property pane, links one, moves through the tree, undoes and redoes, and saves;
// a second start opens the file and shows the new items in the tree and in the exported JSON.
// Another user sets up the printer, picks a style that the next start keeps and inserts one of
// the suite's objects.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "rostelx_run.h"

namespace {

// The value cell of a property pane row in a 1200 × 800 window: three clicks select the row,
// open its editor and put the caret in it; the typed text replaces the old one.
QByteArray edit_property(int y, const char* text)
{
    const QByteArray at = "click left 1160," + QByteArray::number(y) + "\nidle\n";
    return at + at + at + "key home\nkey shift+end\nime \"" + text + "\"\nkey return\nidle\n";
}

constexpr int kNameRow = 177;
constexpr int kUrlRow = 195;

TEST(RostelXInTheProgram, ItemsAddedNamedLinkedAndMovedAreSavedAndShownOnTheNextStart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());

    // The root is current after opening: 244 goes to its first child, 247 adds a sibling after
    // it, 235 gives that one a child and 244 makes the child current. 243, 246 and 245 walk
    // back up, to the next group and back; the undo (Ctrl+Z) takes back the last edit (the link) and the
    // redo puts it back.
    const QByteArray first = "size 1200,800\nwaitfor プロパティ\n"
                             "command 244\ncommand 247\n" +
                             edit_property(kNameRow, "電気設備") + "command 235\ncommand 244\n" +
                             edit_property(kNameRow, "配線") +
                             edit_property(kUrlRow, "https://www.quellar.example/items/wiring") +
                             "command 243\ncommand 246\ncommand 245\n"
                             "key ctrl+z\nfile \"" +
                             home.filePath(QStringLiteral("undone.json")).toUtf8() +
                             "\"\ncommand 32857\ncommand 57644\n"
                             "command 57603\nquit\n";
    const auto edit = rostelx_test::run_rostelx(home, first, {file});
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString();
    // Saved: no question at the end, no failure.
    EXPECT_FALSE(edit.ui_log.contains(QStringLiteral("box\t"))) << edit.ui_log.toStdString();

    // The undo took back the link alone.
    QFile undone(home.filePath(QStringLiteral("undone.json")));
    ASSERT_TRUE(undone.open(QIODevice::ReadOnly)) << edit.ui_log.toStdString();
    const QString undone_text = QString::fromUtf8(undone.readAll());
    EXPECT_TRUE(undone_text.contains(QStringLiteral("配線"))) << undone_text.toStdString();
    EXPECT_FALSE(undone_text.contains(QStringLiteral("items/wiring"))) << undone_text.toStdString();

    const QString json = home.filePath(QStringLiteral("out.json"));
    const QByteArray second =
        "size 1200,800\nwaitfor プロパティ\nshot reopened\nfile \"" + json.toUtf8() + "\"\ncommand 32857\nquit\n";
    const auto reopen = rostelx_test::run_rostelx(home, second, {file});
    ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString();

    QFile exported(json);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << reopen.ui_log.toStdString();
    const QString text = QString::fromUtf8(exported.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("電気設備"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("配線"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("https://www.quellar.example/items/wiring"))) << text.toStdString();

    // The tree of the reopened file, as the checked-in picture shows it.
    const QImage shot(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_FALSE(shot.isNull());
    const QImage tree = shot.copy(QRect(206, 130, 200, 420));
    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_tree.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(tree.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto result = platform::ui::compare_images(tree, expected, {.channel = 48, .pixels = 200}, "e2e_tree");
    EXPECT_TRUE(result.passed) << result.message;
}

// A Save As into a folder that does not exist fails with its message; the item added is still
// an unsaved change, so quitting asks about it (cancelled: the program stays), and the file is
// untouched.
TEST(RostelXInTheProgram, AFailedSaveAsLeavesTheItemsModifiedSoQuittingStillAsks)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("資材.itm"));
    const QString sample = QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm"));
    ASSERT_TRUE(QFile::copy(sample, file));
    const QString missing = home.filePath(QStringLiteral("無い/資材.itm"));
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 244\ncommand 247\nfile \"" +
                              missing.toUtf8() +
                              "\"\ncommand 57604\nanswer IDCANCEL\nquit\nshot kept\n"
                              "answer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("を保存できませんでした"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("への変更を保存しますか")), 2) << run.ui_log.toStdString();
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("kept.png"))).isNull());
    QFile original(sample);
    QFile kept(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original.readAll());
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A name cleared in the property pane is refused with a message: the item keeps its name, no
// step is recorded, and the items are as they were.
TEST(RostelXInTheProgram, ANameClearedInThePropertyPaneIsRefusedAndTheItemKeepsItsName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString before = home.filePath(QStringLiteral("before.json"));
    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray at = "click left 1160," + QByteArray::number(kNameRow) + "\nidle\n";
    const QByteArray script =
        "size 1200,800\nwaitfor プロパティ\ncommand 244\nfile \"" + before.toUtf8() + "\"\ncommand 32857\n" + at + at +
        at + "key home\nkey shift+end\nkey delete\nkey return\nfile \"" + after.toUtf8() + "\"\ncommand 32857\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("名称が入力されていないため、変更されません")), 1)
        << run.ui_log.toStdString();
    // Nothing changed: no question about saving at the end either.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
    const QByteArray kept = read_file(before);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(read_file(after), kept);
}

// Renaming in the tree (F2) is a step of its own: the undo of an item added afterwards takes
// back that item alone and the new name stays. A label cleared to nothing is refused.
TEST(RostelXInTheProgram, ATreeRenameOutlivesTheUndoOfTheNextStepAndABlankOneIsRefused)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString json = home.filePath(QStringLiteral("out.json"));
    // The second row of the tree is the sample's first leaf (足場), the first its group.
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\nclick left 290,165\nkey f2\n"
                              "key home\nkey shift+end\nkey delete\nkey return\n"
                              "click left 290,187\nkey f2\nime \"仮設足場\"\nkey return\n"
                              "command 235\nkey ctrl+z\nfile \"" +
                              json.toUtf8() + "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("名称が入力されていないため、変更されません")), 1)
        << run.ui_log.toStdString();
    const QString text = QString::fromUtf8(read_file(json));
    EXPECT_TRUE(text.contains(QStringLiteral("\"仮設足場\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"仮設工事\""))) << text.toStdString();
    // The rename is still unsaved: quitting asks.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
}

// A label editor opened and closed without a change (F2 then Enter, or a second click on the
// selected item and a click elsewhere) renames nothing: quitting asks nothing and no step can be
// undone, where each such close counted as a change.
TEST(RostelXInTheProgram, ALabelClosedUnchangedLeavesTheItemMasterUnmodified)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\nclick left 290,165\nkey f2\nkey return\n"
                              "click left 290,143\nkey f2\nkey return\ncommand 57643\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
    EXPECT_EQ(read_file(file),
              read_file(QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm"))));
}

// A new item master's items added from the command bar's buttons: 追加 (445, 45) adds under the
// root, 同一レベル追加 (516, 45) beside the item added. The buttons were greyed for good when the
// bar was first updated before the document window existed, and a click on them did nothing.
TEST(RostelXInTheProgram, TheBarsAddButtonsAddItemsToANewItemMaster)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString json = home.filePath(QStringLiteral("out.json"));
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\nclick left 445,45\nclick left 516,45\nfile \"" +
                              json.toUtf8() + "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(read_file(json)).object();
    const QJsonArray items = root.value(QStringLiteral("children")).toArray();
    ASSERT_EQ(items.size(), 2) << read_file(json).toStdString();
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("項目 2"));
    EXPECT_EQ(items.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("項目 3"));
}

// Two items added and one taken back: the item master still differs from its file, so quitting
// asks (answered no: the file stays as it was).
TEST(RostelXInTheProgram, AfterAnUndoQuittingStillAsksAboutTheChangesLeft)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 235\ncommand 235\nkey ctrl+z\n"
                              "answer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
    EXPECT_EQ(read_file(file),
              read_file(QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm"))));
}

// Opening a JSON item master over an item added and not saved asks first; cancelled, the item
// master stays as it was.
TEST(RostelXInTheProgram, OpeningAJsonFileOverUnsavedItemsAsksAndCancelKeepsThem)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString other = home.filePath(QStringLiteral("他.json"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"name\":\"取込\",\"children\":[]}");
    }
    const QString before = home.filePath(QStringLiteral("before.json"));
    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 235\nfile \"" + before.toUtf8() +
                              "\"\ncommand 32857\nfile \"" + other.toUtf8() +
                              "\"\nanswer IDCANCEL\ncommand 32858\nfile \"" + after.toUtf8() +
                              "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Asked at the open (cancelled) and again at the end.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("への変更を保存しますか")), 2) << run.ui_log.toStdString();
    const QByteArray kept = read_file(before);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(read_file(after), kept);
}

// An empty file and a file of random bytes are refused with the same message, and the item
// master open before, with its unsaved item, is still there: quitting asks about it.
TEST(RostelXInTheProgram, UnreadableFilesGetOneMessageAndTheOpenItemMasterStays)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString empty = home.filePath(QStringLiteral("空.itm"));
    const QString noise = home.filePath(QStringLiteral("雑音.itm"));
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f86c6a11d0c18e95"));
    }
    const QString before = home.filePath(QStringLiteral("before.json"));
    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 235\nfile \"" + before.toUtf8() +
                              "\"\ncommand 32857\nfile \"" + empty.toUtf8() + "\"\ncommand 57601\nfile \"" +
                              noise.toUtf8() + "\"\ncommand 57601\nfile \"" + after.toUtf8() +
                              "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    for (const QString& bad : {empty, noise})
        EXPECT_TRUE(run.ui_log.contains(QStringLiteral("ファイル「") + bad +
                                        QStringLiteral("」は形式が正しくないか、壊れているため開けませんでした。")))
            << run.ui_log.toStdString();
    const QByteArray kept = read_file(before);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(read_file(after), kept);
    // The JSON export cleared the modified flag only; the item added still asks at the end.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか"))) << run.ui_log.toStdString();
}

// The mean lightness of a picture (0 black .. 255 white).
double lightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++count)
            sum += QColor(image.pixel(x, y)).lightness();
    return count ? sum / count : 0;
}

TEST(RostelXInTheProgram, PrinterSetUpStyleAndANewObjectOfTheSuite)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());

    // The printer set-up is the printer service's dialog (`shot dialog` fails without one),
    // cancelled; the black style; an object of the suite's control class in the first child,
    // whose frame the insert opens, cancelled, and the first verb command opens again, cancelled;
    // the changes are not saved.
    const QByteArray first =
        "size 1200,800\nwaitfor プロパティ\nshot blue\ncommand 57606\nidle\nshot dialog setup\n"
        "key escape\nidle\ncommand 216\nidle\nshot black\n"
        "command 244\nidle\nshot bare\ninsert \"RDOMCtl Class\"\ncommand 57856\nidle\n"
        "shot dialog inserted_frame\nclick left #2 5,5\nidle\nshot inserted\n"
        "command 57872\nidle\nshot dialog verb\nclick left #2 5,5\nidle\n"
        "answer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, first, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage setup(home.filePath(QStringLiteral("setup.png")));
    ASSERT_FALSE(setup.isNull());
    EXPECT_LT(setup.width(), 800);
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("insert\tRDOMCtl Class\tファイルから作成\tRDOMCtl Class\n")))
        << run.ui_log.toStdString();
    // Both the insert and the verb opened the control's frame.
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("inserted_frame.png"))).isNull());
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("verb.png"))).isNull());
    // The inserted object made the document modified: the question came and was answered no.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか?"))) << run.ui_log.toStdString();

    // The property pane's object row tells of the new object ("あり") where it said "なし".
    const QRect object_value(1080, 206, 110, 16);
    const QImage bare(home.filePath(QStringLiteral("bare.png")));
    const QImage inserted(home.filePath(QStringLiteral("inserted.png")));
    ASSERT_FALSE(bare.isNull());
    ASSERT_FALSE(inserted.isNull());
    EXPECT_NE(bare.copy(object_value), inserted.copy(object_value));
    const QImage rows = inserted.copy(QRect(1000, 151, 200, 92));
    const QString rows_golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_object_row.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(rows.save(rows_golden));
    } else {
        const QImage expected(rows_golden);
        ASSERT_FALSE(expected.isNull()) << "missing golden " << rows_golden.toStdString();
        const auto result =
            platform::ui::compare_images(rows, expected, {.channel = 48, .pixels = 40}, "e2e_object_row");
        EXPECT_TRUE(result.passed) << result.message;
    }

    const QImage blue(home.filePath(QStringLiteral("blue.png")));
    const QImage black(home.filePath(QStringLiteral("black.png")));
    ASSERT_FALSE(blue.isNull());
    ASSERT_FALSE(black.isNull());
    EXPECT_LT(lightness(black), lightness(blue) - 60);

    // The next start comes up in the style chosen.
    const auto again = rostelx_test::run_rostelx(home, "size 1200,800\nwaitfor プロパティ\nshot kept\nquit\n", {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString();
    const QImage kept(home.filePath(QStringLiteral("kept.png")));
    ASSERT_FALSE(kept.isNull());
    EXPECT_LT(std::abs(lightness(kept) - lightness(black)), 10);
}

}  // namespace

// An item of the sample dragged in the tree, 仮囲い (300, 209) onto the icon of 足場 (278, 187),
// becomes 足場's child: one step, so 元に戻す lights up at once, and Ctrl+Z takes the move back.
// The bar followed only at the next input, because the drop ended the drag's own loop and was
// recorded after it.
TEST(RostelXInTheProgram, ADropInTheTreeLightsUndoAtOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString json = home.filePath(QStringLiteral("out.json"));
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\nshot opened\n"
                              "drag left 300,209 to 278,187 steps 8\nidle\nshot dropped\nfile \"" +
                              json.toUtf8() +
                              "\"\ncommand 32857\nkey ctrl+z\nidle\nshot undone\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The moved item under 足場 in the exported item master.
    const QJsonObject site =
        QJsonDocument::fromJson(read_file(json)).object().value(QStringLiteral("children")).toArray().at(0).toObject();
    const QJsonArray scaffolds = site.value(QStringLiteral("children")).toArray();
    ASSERT_EQ(scaffolds.size(), 1) << read_file(json).toStdString();
    EXPECT_EQ(scaffolds.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("足場"));
    EXPECT_EQ(scaffolds.at(0).toObject().value(QStringLiteral("children")).toArray().size(), 1);
    // 元に戻す's caption on the bar: grey while there is nothing to undo, dark once there is.
    const QRect undo(282, 37, 60, 16);
    const auto ink_at = [&](const char* shot) {
        return apps_test::ink(QImage(home.filePath(QString::fromLatin1(shot) + ".png")), undo);
    };
    EXPECT_EQ(ink_at("opened"), 0);
    EXPECT_GT(ink_at("dropped"), 20);
    EXPECT_EQ(ink_at("undone"), 0);
}

// With the item master closed the property pane has no item to give an edit to: a name typed into
// its 名称 row is not applied, and the row shows no name afterwards, where it kept the typed name,
// marked as changed, as if some item had taken it.
TEST(RostelXInTheProgram, ANameTypedIntoThePaneWithNoItemMasterOpenDoesNotStayInThePane)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // 57602 closes the item master; a click on the group's caption (1100, 158) leaves the 名称 row
    // unselected, so its value shows dark on white.
    const QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 57602\nidle\n" +
                              edit_property(kNameRow, "足場工") + "click left 1100,158\nidle\nshot typed\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage typed(home.filePath(QStringLiteral("typed.png")));
    ASSERT_FALSE(typed.isNull());
    EXPECT_EQ(apps_test::ink(typed, QRect(1120, kNameRow - 7, 75, 14)), 0);
}

// An item master opened once is listed in the application menu under 最近使ったドキュメント in a
// later run, and choosing it opens it again. The list was kept but the menu never showed it.
TEST(RostelXInTheProgram, TheApplicationMenuReopensARecentItemMaster)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const auto opened = rostelx_test::run_rostelx(home, "size 1200,800\nwaitfor プロパティ\nquit\n", {file});
    ASSERT_EQ(opened.exit_code, 0) << opened.output.toStdString() << opened.ui_log.toStdString();

    // The ファイル button, then the first entry below the list's title; its JSON export.
    const QString json = home.filePath(QStringLiteral("reopened.json"));
    const auto reopened = rostelx_test::run_rostelx(home, "size 1200,800\nwaitfor プロパティ\nclick left 30,14\n"
                                                          "idle\nclick left 110,216\nidle\nfile \"" +
                                                              json.toUtf8() + "\"\ncommand 32857\nquit\n");
    ASSERT_EQ(reopened.exit_code, 0) << reopened.output.toStdString() << reopened.ui_log.toStdString();
    QFile exported(json);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << reopened.ui_log.toStdString();
    EXPECT_TRUE(QString::fromUtf8(exported.readAll()).contains(QStringLiteral("足場")));
}

// The 表示 panel's ドキュメント button opens the windows dialog (131): it lists the open item
// masters, the active one selected, and ウィンドウを閉じる closes that one (unchanged: no
// question) and lists what is left. The program had neither the button nor the dialog.
TEST(RostelXInTheProgram, TheDocumentButtonOpensTheWindowsDialog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // At 1200 pixels the 表示 panel is collapsed at (1060, 45); its ドキュメント button drops
    // below it at (740, 75). In the dialog 4099 is ウィンドウを閉じる.
    const auto run = rostelx_test::run_rostelx(home,
                                               "size 1200,800\nwaitfor プロパティ\ncommand 57600\nidle\n"
                                               "click left 1060,45\nidle\nclick left 740,75\nidle\n"
                                               "shot dialog windows_two\nclick left #4099 5,5\nidle\n"
                                               "shot dialog windows_one\nkey escape\nidle\nquit\n",
                                               {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    rostelx_test::expect_golden(QImage(home.filePath(QStringLiteral("windows_two.png"))), "windows_two", 200);
    rostelx_test::expect_golden(QImage(home.filePath(QStringLiteral("windows_one.png"))), "windows_one", 200);
}
