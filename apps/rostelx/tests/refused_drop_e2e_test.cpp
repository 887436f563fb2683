// Drops the item master refuses, in the real program: beside the root (the top or bottom strip of
// its label), a folder onto its own child (its icon, or the middle of its label, where a drop
// the master takes would ask first), a row of the list onto the root's strip, and another
// program's item beside the root. Each leaves the master as it was: the dragged item stays where
// it was, nothing is asked or marked changed, and 元に戻す has nothing to take back. A refused
// drop used to tell the drag's source "moved", which then deleted the item. Each run first makes
// a drop the master takes and takes it back, so that a drag that never started fails the test.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace refused_drop_e2e {

// The drop taken first changed the master (taken.json differs from before.json); the master
// exported before the refused drop (before.json) and after it (after.json) is the same, the
// program asked nothing (not even on quitting: nothing changed), and 元に戻す, on the shot
// "dropped", has nothing to take back.
void expect_left_as_it_was(const QTemporaryDir& home, const rostelx_test::ProgramRun& run);

// The script's first steps: the master exported (before.json), a drop the master takes (the leaf
// 足場 moved below 仮囲い) exported (taken.json) and taken back by 元に戻す.
QByteArray taken_drop_then_undone(const QTemporaryDir& home);

// In a 1200 × 800 window on the sample: the root's label, its top and bottom strips; the folder
// 基礎工事 and the icon of its child 鉄筋 in the tree; the list's first row while the root is
// current (仮設工事).
constexpr const char* kRootLabel = "298,143";
constexpr const char* kRootTopStrip = "310,133";
constexpr const char* kRootBottomStrip = "310,152";
constexpr const char* kLeaf = "300,187";
constexpr const char* kFoundations = "295,231";
constexpr const char* kRebarIcon = "277,275";
// The folder 仮設工事 and the middle of the label of its child 足場; the bottom strip of the
// label of 仮囲い, the leaf after 足場.
constexpr const char* kTemporaryWorks = "290,165";
constexpr const char* kLeafLabelMiddle = "310,187";
constexpr const char* kOtherLeafBottomStrip = "310,219";
constexpr const char* kListFirstRow = "440,200";
// 元に戻す's caption on the command bar: dark once there is a step to take back.
const QRect kUndoCaption(282, 37, 60, 16);

struct RefusedDrop {
    const char* what;
    const char* before;  // steps that choose what is dragged
    const char* from;
    const char* to;
};

TEST(RostelXRefusedDrops, ARefusedDropKeepsTheDraggedItemAndRecordsNothing)
{
    const RefusedDrop cases[] = {
        {"a leaf onto the root's top strip", "", kLeaf, kRootTopStrip},
        {"a leaf onto the root's bottom strip", "", kLeaf, kRootBottomStrip},
        {"a folder onto its own child", "", kFoundations, kRebarIcon},
        {"a folder onto the middle of its own child's label", "", kTemporaryWorks, kLeafLabelMiddle},
        {"a row of the list onto the root's top strip", "click left 298,143\nidle\n", kListFirstRow, kRootTopStrip},
    };
    for (const RefusedDrop& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = rostelx_test::copy_sample(home);
        ASSERT_FALSE(file.isEmpty());
        const QString after = home.filePath(QStringLiteral("after.json"));
        const QByteArray script = taken_drop_then_undone(home) + c.before + "drag left " + c.from + " to " + c.to +
                                  " steps 8\nidle\nshot dropped\nfile \"" + after.toUtf8() +
                                  "\"\ncommand 32857\nquit\n";
        expect_left_as_it_was(home, rostelx_test::run_rostelx(home, script, {file}));
    }
}

// Another program's item let go on the root's top strip: the master stays as it was and is not
// marked changed.
TEST(RostelXRefusedDrops, AnItemFromAnotherProgramDroppedBesideTheRootIsRefused)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const auto copied = rostelx_test::run_rostelx(home,
                                                  QByteArray("size 1200,800\nwaitfor プロパティ\nclick left ") + kLeaf +
                                                      "\nidle\nkey ctrl+c\nidle\n"
                                                      "clipboard carried\nquit\n",
                                                  {file});
    ASSERT_EQ(copied.exit_code, 0) << copied.output.toStdString() << copied.ui_log.toStdString();

    const QString after = home.filePath(QStringLiteral("after.json"));
    const QByteArray script = taken_drop_then_undone(home) + "click left " + kRootLabel + "\nidle\ndrop \"" +
                              home.filePath(QStringLiteral("carried")).toUtf8() + "\" " + kRootTopStrip +
                              "\nidle\nshot dropped\nfile \"" + after.toUtf8() + "\"\ncommand 32857\nquit\n";
    expect_left_as_it_was(home, rostelx_test::run_rostelx(home, script, {file}));
}

QByteArray taken_drop_then_undone(const QTemporaryDir& home)
{
    return QByteArray("size 1200,800\nwaitfor プロパティ\nfile \"") +
           home.filePath(QStringLiteral("before.json")).toUtf8() + "\"\ncommand 32857\ndrag left " + kLeaf + " to " +
           kOtherLeafBottomStrip + " steps 8\nidle\nfile \"" + home.filePath(QStringLiteral("taken.json")).toUtf8() +
           "\"\ncommand 32857\ncommand 57643\nidle\n";
}

void expect_left_as_it_was(const QTemporaryDir& home, const rostelx_test::ProgramRun& run)
{
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QByteArray kept = rostelx_test::read_bytes(home.filePath(QStringLiteral("before.json")));
    ASSERT_FALSE(kept.isEmpty());
    const QByteArray taken = rostelx_test::read_bytes(home.filePath(QStringLiteral("taken.json")));
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_NE(taken, kept) << "the drop taken first changed nothing: did the drag start?";
    EXPECT_EQ(rostelx_test::read_bytes(home.filePath(QStringLiteral("after.json"))), kept);
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage dropped(home.filePath(QStringLiteral("dropped.png")));
    ASSERT_FALSE(dropped.isNull());
    EXPECT_EQ(rostelx_test::ink(dropped, kUndoCaption), 0);
}

}  // namespace refused_drop_e2e
