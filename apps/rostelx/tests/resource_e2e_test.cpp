// The resource control in the real item-master editor: started as scripts/run-rostelx.sh starts it
// (the build's registry store, the shipped defaults, nothing registered by the test) on a copy of
// the sample, the first item gets a new RDOMCtl from the suite's insert chooser, which opens the
// "ＶＥＬＴＡリソース" frame; "足場" at 1500 yen × 2.5 is added through the resource dialog, the list
// page shows it, OK and Ctrl+S keep it; the next start opens the item's object again by its verb
// command and the list page still shows the resource.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace {

using rostelx_test::expect_golden;

// 244 moves to the first item (仮設工事), 57856 inserts a new object there and opens it, 57872 is
// the first object verb. On the frame, 210 is the list page's 追加 and 1 OK; on the resource
// dialog 201 is the name, 206 the price and 207 the quantity, 1 its OK.
TEST(ResourceControlInTheProgram, AResourceAddedInTheDialogIsListedSavedAndListedAgainOnTheNextStart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());

    const QByteArray first = "size 1200,800\nwaitfor プロパティ\n"
                             "command 244\nidle\n"
                             "insert \"RDOMCtl Class\"\ncommand 57856\nidle\n"
                             "shot dialog empty\n"
                             "click left #210 5,5\nidle\n"
                             "click left #201 20,5\nime \"足場\"\n"
                             "click left #206 20,5\ntype \"1500\"\n"
                             "click left #207 20,5\ntype \"2.5\"\nidle\n"
                             "click left #1 5,5\nidle\n"
                             "shot dialog listed\n"
                             "click left #1 5,5\nidle\n"
                             "key ctrl+s\nidle\n"
                             "quit\n";
    const auto run = rostelx_test::run_rostelx(home, first, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("insert\tRDOMCtl Class\tファイルから作成\tRDOMCtl Class\n")))
        << run.ui_log.toStdString();
    // Saved with Ctrl+S: no question on quitting.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage empty(home.filePath(QStringLiteral("empty.png")));
    const QImage listed(home.filePath(QStringLiteral("listed.png")));
    ASSERT_FALSE(empty.isNull()) << "the insert opened the frame";
    ASSERT_FALSE(listed.isNull());
    expect_golden(listed, "resource_list_page", listed.width() * listed.height() / 100);

    const QByteArray second = "size 1200,800\nwaitfor プロパティ\n"
                              "command 244\nidle\n"
                              "command 57872\nidle\n"
                              "shot dialog again\n"
                              "click left #2 5,5\nidle\n"
                              "quit\n";
    const auto again = rostelx_test::run_rostelx(home, second, {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    // Moving to the item and cancelling its frame changed nothing: no question on quitting.
    EXPECT_FALSE(again.ui_log.contains(QStringLiteral("box\t"))) << again.ui_log.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("again.png")));
    ASSERT_FALSE(reopened.isNull()) << "the item's object opened again";
    expect_golden(reopened, "resource_list_page_reopened", reopened.width() * reopened.height() / 100);
    // The list's first row holds the resource where the new control's list was empty.
    const QRect first_row(30, 75, 430, 16);
    EXPECT_GT(rostelx_test::differing(empty, reopened, first_row), 100);
}

// Quitting while the frame of a newly inserted control is still open: the frame closes, the
// program asks to save the unsaved insert, and the answer Yes keeps it with the resource added.
TEST(ResourceControlInTheProgram, QuittingWithTheFrameOpenAsksToSaveTheInsert)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const qint64 original_size = QFileInfo(file).size();

    const QByteArray first = "size 1200,800\nwaitfor プロパティ\n"
                             "command 244\nidle\n"
                             "insert \"RDOMCtl Class\"\ncommand 57856\nidle\n"
                             "click left #210 5,5\nidle\n"
                             "click left #201 20,5\nime \"足場\"\n"
                             "click left #206 20,5\ntype \"1500\"\n"
                             "click left #207 20,5\ntype \"2.5\"\nidle\n"
                             "click left #1 5,5\nidle\n"
                             "answer IDYES\n"
                             "quit\n";
    const auto run = rostelx_test::run_rostelx(home, first, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("box\tRostel-X\t")) && run.ui_log.contains(QStringLiteral("変更を保存しますか")))
        << run.ui_log.toStdString();
    EXPECT_NE(QFileInfo(file).size(), original_size) << "the insert was saved";

    const QByteArray second = "size 1200,800\nwaitfor プロパティ\n"
                              "command 244\nidle\n"
                              "command 57872\nidle\n"
                              "shot dialog again\n"
                              "click left #2 5,5\nidle\n"
                              "quit\n";
    const auto again = rostelx_test::run_rostelx(home, second, {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("again.png")));
    ASSERT_FALSE(reopened.isNull()) << "the saved item holds the object";
    expect_golden(reopened, "resource_list_page_reopened", reopened.width() * reopened.height() / 100);
}

}  // namespace
