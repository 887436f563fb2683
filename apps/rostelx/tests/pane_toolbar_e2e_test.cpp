// The property pane's toolbar in the real program: すべて展開 opens the grid's group again,
// 名前順に並べ替え sorts the rows by name (checked while sorted) and back, the link button shows
// the item's hyperlink in the document window's web view, and the page button takes the page the
// web view shows as the hyperlink of another item, as one edit that Ctrl+Z takes back. Without a
// document window the page button only beeps.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace pane_toolbar_e2e {

// In a 1200 × 800 window: the tree's 足場 (linked to the maker's page) and 仮囲い (no link); the
// pane's toolbar buttons すべて展開, 名前順に並べ替え, the link's page and the page as the link;
// the expand box of the grid's group データ.
constexpr const char* kLeaf = "300,187";
constexpr const char* kOtherLeaf = "300,209";
constexpr const char* kExpandAll = "1016,133";
constexpr const char* kSort = "1040,133";
constexpr const char* kGoToLink = "1066,133";
constexpr const char* kTakeLink = "1091,133";
constexpr const char* kGroupBox = "1008,159";
// The pane (toolbar and grid) and the web view's address box.
const QRect kPane(1000, 118, 200, 140);
const QRect kAddress(472, 442, 380, 17);
const QString kScaffoldLink = QStringLiteral("https://www.quellar.example/items/scaffold");

QImage shot(const QTemporaryDir& home, const char* name)
{
    return QImage(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")))
        .convertToFormat(QImage::Format_RGB32);
}

TEST(RostelXPaneToolBar, ExpandSortAndTheLinkWithTheWebView)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString taken = home.filePath(QStringLiteral("taken.json"));
    const QString undone = home.filePath(QStringLiteral("undone.json"));
    const QByteArray script =
        QByteArray("size 1200,800\nwaitfor \"Rostel-Xへようこそ\" 30000\nclick left ") + kLeaf + "\nidle\nshot pane\n" +
        "click left " + kSort + "\nidle\nshot sorted\nclick left " + kSort + "\nidle\nshot unsorted\n" + "click left " +
        kGroupBox + "\nidle\nshot collapsed\nclick left " + kExpandAll + "\nidle\nshot expanded\n" + "click left " +
        kGoToLink + "\nidle\nshot linked\nclick left " + kOtherLeaf + "\nidle\nclick left " + kTakeLink +
        "\nidle\nshot taken\nfile \"" + taken.toUtf8() + "\"\ncommand 32857\nclick left " + kOtherLeaf +
        "\nkey ctrl+z\nidle\nfile \"" + undone.toUtf8() + "\"\ncommand 32857\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("beep\t"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();

    const QImage pane = shot(home, "pane").copy(kPane);
    ASSERT_FALSE(pane.isNull());
    rostelx_test::expect_golden(pane, "e2e_pane_toolbar", 150);
    // Sorted by name the rows change places and the button is checked; sorted back and expanded
    // again after a collapse, the pane is as it was.
    const QImage sorted = shot(home, "sorted").copy(kPane);
    rostelx_test::expect_golden(sorted, "e2e_pane_toolbar_sorted", 150);
    // The grid below the toolbar (whose buttons light up under the mouse).
    const QRect grid(0, 30, kPane.width(), kPane.height() - 30);
    EXPECT_GT(rostelx_test::differing(pane, sorted, grid), 100);
    EXPECT_EQ(rostelx_test::differing(pane, shot(home, "unsorted").copy(kPane), grid), 0);
    EXPECT_GT(rostelx_test::differing(pane, shot(home, "collapsed").copy(kPane), grid), 100);
    EXPECT_EQ(rostelx_test::differing(pane, shot(home, "expanded").copy(kPane), grid), 0);

    // The link's page in the web view: its address box shows it, as after F12 in the tree.
    rostelx_test::expect_golden(shot(home, "linked").copy(kAddress), "e2e_web_tree_linked", 40);

    // 仮囲い took the page shown as its hyperlink, as one step.
    const QString with_link = rostelx_test::read_text(taken);
    EXPECT_EQ(with_link.count(kScaffoldLink), 2) << with_link.toStdString();
    const QString without = rostelx_test::read_text(undone);
    EXPECT_EQ(without.count(kScaffoldLink), 1) << without.toStdString();
}

// With no document window the page button has no page to take: it beeps; the link button stays
// disabled with no item and does nothing.
TEST(RostelXPaneToolBar, WithoutADocumentWindowThePageButtonBeeps)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray script = QByteArray("size 1200,800\nwaitfor プロパティ\ncommand 57602\nidle\nclick left ") +
                              kTakeLink + "\nidle\nclick left " + kGoToLink + "\nidle\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("beep\t")), 1) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
}

}  // namespace pane_toolbar_e2e
