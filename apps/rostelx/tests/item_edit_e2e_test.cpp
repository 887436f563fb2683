// The item-master editor's edits as a user meets them in the real program: the command bar
// stays where it is while the current item changes between a folder and a leaf; 下層 on a leaf
// says that it added an item; 上書き貼り付け (Ctrl+V) says what it replaced; a drop onto an item
// asks once, naming both items; and the web companion keeps the tree's naming rule and the
// view's address rule.
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace {

QString read_text(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// In a 1200 × 800 window on the sample: the tree's root, its first folder (仮設工事), the first
// leaf (足場) and a second leaf (仮囲い).
constexpr const char* kRoot = "298,143";
constexpr const char* kFolder = "290,165";
constexpr const char* kLeaf = "300,187";
constexpr const char* kOtherLeaf = "300,209";
// The middle of that leaf's label; in a 1600 × 1000 window, where the command bar's buttons
// right of the data panel's move buttons begin; the status bar's height.
constexpr const char* kOtherLeafLabel = "310,209";
constexpr int kRightOfMovesX = 890;
constexpr int kStatusHeight = 24;
// The item tree.
const QRect kTree(206, 130, 200, 420);

TEST(RostelXItemEdits, TheCommandBarStaysPutBetweenAFolderAndALeaf)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = QByteArray("size 1600,1000\nwaitfor プロパティ\nclick left ") + kRoot +
                              "\nidle\nshot folder\nclick left " + kLeaf + "\nidle\nshot leaf\nclick left " +
                              kRoot + "\nidle\nshot again\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage folder(home.filePath(QStringLiteral("folder.png")));
    const QImage leaf(home.filePath(QStringLiteral("leaf.png")));
    const QImage again(home.filePath(QStringLiteral("again.png")));
    ASSERT_FALSE(folder.isNull());
    ASSERT_FALSE(leaf.isNull());
    // Right of the data panel's move buttons (プロパティ and the panels after it) nothing moves:
    // the toggle's label changes in a button of one width.
    const QRect right_of_moves(kRightOfMovesX, 28, 1600 - kRightOfMovesX, 72);
    const auto same = platform::ui::compare_images(folder.copy(right_of_moves), leaf.copy(right_of_moves),
                                                   {.channel = 8, .pixels = 0}, "command_bar_leaf");
    EXPECT_TRUE(same.passed) << same.message;
    EXPECT_EQ(folder.copy(right_of_moves), again.copy(right_of_moves));
}

// A paste over the current item and 下層 on a leaf both change the master: the status bar says
// what they did (the paste replaced the item and its branch; 下層 added the item it moved to).
TEST(RostelXItemEdits, APasteThatReplacesAndADownMoveThatAddsSaySoInTheStatusBar)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString pasted = home.filePath(QStringLiteral("pasted.json"));
    const QString moved = home.filePath(QStringLiteral("moved.json"));
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kLeaf +
                              "\nidle\nkey ctrl+c\nclick left " + kOtherLeaf +
                              "\nidle\nkey ctrl+v\nidle\nshot pasted\nfile \"" + pasted.toUtf8() +
                              "\"\ncommand 32857\nclick left " + kLeaf + "\nidle\ncommand 244\nidle\nshot moved\nfile \"" +
                              moved.toUtf8() + "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // 仮囲い was replaced by a copy of 足場.
    const QString after_paste = read_text(pasted);
    EXPECT_EQ(after_paste.count(QStringLiteral("\"足場\"")), 2) << after_paste.toStdString();
    EXPECT_FALSE(after_paste.contains(QStringLiteral("\"仮囲い\""))) << after_paste.toStdString();
    // 下層 on the leaf gave it a child.
    EXPECT_GT(read_text(moved).size(), after_paste.size());

    const QImage shot_pasted(home.filePath(QStringLiteral("pasted.png")));
    const QImage shot_moved(home.filePath(QStringLiteral("moved.png")));
    ASSERT_FALSE(shot_pasted.isNull());
    ASSERT_FALSE(shot_moved.isNull());
    const QRect status(0, 800 - kStatusHeight, 760, kStatusHeight);
    rostelx_test::expect_golden(shot_pasted.copy(status), "e2e_status_paste_replaced", 60);
    rostelx_test::expect_golden(shot_moved.copy(status), "e2e_status_child_added", 60);
}

// After a paste that replaced an item, 追加貼り付け says what it did itself, where the status
// bar kept the replacement's text.
TEST(RostelXItemEdits, AnAddingPasteSaysSo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kLeaf +
                              "\nidle\nkey ctrl+c\nclick left " + kOtherLeaf +
                              "\nidle\nkey ctrl+v\nidle\ncommand 252\nidle\nshot pasted\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage shot(home.filePath(QStringLiteral("pasted.png")));
    ASSERT_FALSE(shot.isNull());
    rostelx_test::expect_golden(shot.copy(QRect(0, 800 - kStatusHeight, 760, kStatusHeight)), "e2e_status_paste_added",
                                60);
}

// 追加 adds under the current item and leaves it current: a second 追加 adds beside the first,
// where the first became current and took the second as its child.
TEST(RostelXItemEdits, AddTwiceAddsTwoItemsUnderTheSameCurrentItem)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString before = home.filePath(QStringLiteral("before.json"));
    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kFolder +
                              "\nidle\nfile \"" + before.toUtf8() + "\"\ncommand 32857\ncommand 235\ncommand 235\nidle\nfile \"" +
                              after.toUtf8() + "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto folder = [](const QString& path) {
        const QJsonArray top =
            QJsonDocument::fromJson(rostelx_test::read_bytes(path)).object().value(QStringLiteral("children")).toArray();
        return top.isEmpty() ? QJsonObject() : top.at(0).toObject();
    };
    const QJsonObject was = folder(before), now = folder(after);
    ASSERT_EQ(was.value(QStringLiteral("name")).toString(), QStringLiteral("仮設工事"));
    ASSERT_EQ(now.value(QStringLiteral("name")).toString(), QStringLiteral("仮設工事"));
    const QJsonArray was_children = was.value(QStringLiteral("children")).toArray();
    const QJsonArray children = now.value(QStringLiteral("children")).toArray();
    ASSERT_EQ(children.size(), was_children.size() + 2) << rostelx_test::read_text(after).toStdString();
    // The two new items are the folder's last children, each without children of its own.
    const auto text = [](const QJsonValue& v) { return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact); };
    for (qsizetype i = 0; i < was_children.size(); ++i) EXPECT_EQ(text(children.at(i)), text(was_children.at(i)));
    for (qsizetype i = was_children.size(); i < children.size(); ++i)
        EXPECT_TRUE(children.at(i).toObject().value(QStringLiteral("children")).toArray().isEmpty())
            << rostelx_test::read_text(after).toStdString();
}

// A step taken back to the state the file holds leaves the item master unmodified: the title
// loses its "*" and quitting asks nothing. The selection stays on the item the step touched: the
// leaf deleted and brought back is selected again, as before the deletion, where the selection
// went to the root and the "*" stayed.
TEST(RostelXItemEdits, AnUndoBackToTheSavedStateClearsTheMarkAndKeepsTheSelection)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kLeaf +
                              "\nidle\nshot selected\ncommand 237\nwaitfor \"*資材.itm - Rostel-X\"\n"
                              "key ctrl+z\nwaitfor \"資材.itm - Rostel-X\"\nidle\nshot undone\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(selected.isNull());
    ASSERT_FALSE(undone.isNull());
    EXPECT_EQ(rostelx_test::differing(selected, undone, kTree), 0);
}

// Escape in a name's editor cancels the rename: the item keeps its name and the master is not
// changed, where the editor stayed open and the next click took the typed name.
TEST(RostelXItemEdits, EscapeCancelsARename)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString json = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kLeaf +
                              "\nidle\nkey f2\nime \"zzz\"\nkey escape\nidle\nclick left " + kRoot + "\nidle\nfile \"" +
                              json.toUtf8() + "\"\ncommand 32857\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QString text = read_text(json);
    EXPECT_FALSE(text.contains(QStringLiteral("zzz"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"足場\""))) << text.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}

// A drop onto the middle of an item's label replaces it and its branch: the one question names
// both items, and one No ends it with the master as it was.
TEST(RostelXItemEdits, ADropOntoAnItemAsksOnceNamingBothAndNoLeavesTheMaster)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString before = home.filePath(QStringLiteral("before.json"));
    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\nfile \"") + before.toUtf8() +
                              "\"\ncommand 32857\nanswer IDNO\ndrag left " + kLeaf + " to " + kOtherLeafLabel +
                              " steps 6\nidle\nfile \"" + after.toUtf8() + "\"\ncommand 32857\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral(
        "box\t確認\t「仮囲い」とその下の項目すべてを、ドロップした「足場」とその下の項目で置き換えます。\\n"
        "上書きしてもよろしいですか？\t7")))
        << run.ui_log.toStdString();
    EXPECT_EQ(read_text(after), read_text(before));
}

// The web companion's 名前を変更 with an empty box is refused as the tree refuses it, and an
// address typed into the view's box that is no web page nor the program's own is not opened.
TEST(RostelXItemEdits, TheWebPageKeepsTheNameRuleAndTheAddressBoxTheAddressRule)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString json = home.filePath(QStringLiteral("after.json"));
    const QByteArray script =
        QByteArray("size 1200,800\nwaitfor \"Rostel-Xへようこそ\" 30000\nclick left 675,640\nidle\n"
                   "click left 600,450\nkey ctrl+a\ntype \"file:///etc/passwd\"\nkey return\nidle\nshot typed\nfile \"") +
        json.toUtf8() + "\"\ncommand 32857\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("名称が入力されていないため、変更されません")))
        << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("このアドレスは表示できません"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
    EXPECT_TRUE(read_text(json).contains(QStringLiteral("\"建築資材マスター\""))) << run.ui_log.toStdString();
}

}  // namespace
