// The unsaved mark of a form in the program, on a copy of the sample with the text 上記のとおり…
// selected: every kind of font command (the command bar's size box, B, I, U and S, its font-name
// list, the property pane's font rows) puts "*" before the form's name and closing then asks to
// save; undo and redo take the mark away exactly where the form is as saved; and the property
// pane after an undo or a redo shows what it shows when the text is selected again.

#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

constexpr char kSaveQuestion[] = "への変更を保存しますか";

// A copy of the sample form in the test's folder, writable.
QString sample_copy(const QTemporaryDir& home)
{
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

QByteArray bytes_of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window at 1200 × 800 with the property pane in front (its tab at 1040, 760), then a click
// on the text 上記のとおり… at the form's foot: the デザイン tab shows.
const QByteArray kSelectText = "size 1200,800\nwaitfor \"様式.lytx - Tablon-X\"\n"
                               "click left 1040,760\nidle\nclick left 320,669\nidle\n";
// Each wait is on the caption: a caption that never shows the state fails the script.
const QByteArray kMarked = "idle\nwaitfor \"*様式.lytx - Tablon-X\"\n";
const QByteArray kClean = "idle\nwaitfor \"様式.lytx - Tablon-X\"\n";

TEST(TablonXUnsavedMarkInTheProgram, EveryKindOfFontCommandMarksTheFormAndClosingAsksToSaveIt)
{
    const struct {
        const char* command;
        QByteArray steps;
    } cases[] = {
        {"size box and Enter", "dblclick left 170,42\ntype \"14\"\nkey return\n"},
        {"B", "click left @B\n"},
        {"I", "click left @I\n"},
        {"U", "click left @U\n"},
        {"S", "click left @S\n"},
        // The font-name box's list dropped by its arrow; its second entry.
        {"font name from the list", "click left 144,42\nidle\nclick left 75,74\n"},
        // The pane's 斜体 row (y = 502): its list opened by a double click on the value, はい
        // above いいえ.
        {"pane 斜体", "dblclick left 1140,502\nidle\nkey up\nkey return\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const QByteArray before = bytes_of(file);
        const auto run = tablonx_test::run_tablonx(home, kSelectText + c.steps + kMarked + "answer IDYES\nquit\n",
                                                   {file});
        // A failed wait for the marked caption ends the script: the next case is tried all the same.
        EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        if (run.exit_code != 0) continue;
        EXPECT_EQ(run.ui_log.count(QString::fromUtf8(kSaveQuestion)), 1) << run.ui_log.toStdString();
        EXPECT_NE(bytes_of(file), before) << "closing did not save the change";
    }
}

}  // namespace

namespace {

// The sequence of the report around I (italic), with a frame colour from the bar (the palette at
// 507, 45, its standard red at 508, 233) as the other edit: each state's caption in turn. The
// last state is the saved one, so quitting asks nothing.
TEST(TablonXUnsavedMarkInTheProgram, UndoAndRedoAfterAFontChangeMarkTheFormExactlyWhereItDiffersFromTheFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray red_frame = "click left 507,45\nidle\nclick left 508,233\n";
    const QByteArray script = kSelectText + "click left @I\n" + kMarked +  // italic: to save
                              red_frame + kMarked +                        // and a red frame
                              "key ctrl+z\n" + kMarked +                   // the frame undone, italic stays
                              "key ctrl+z\n" + kClean +                    // as opened
                              "key ctrl+y\n" + kMarked +                   // italic again
                              "key ctrl+s\n" + kClean +                    // saved with italic
                              "key ctrl+z\n" + kMarked +                   // upright: not as saved
                              "key ctrl+y\n" + kClean +                    // as saved
                              "quit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QString::fromUtf8(kSaveQuestion)), 0) << run.ui_log.toStdString();
}

// The property pane's grid (its rows from 太字 down to 打消線 and their values), as shot.
QImage pane_rows(const QTemporaryDir& home, const char* shot)
{
    const QImage picture(home.filePath(QString::fromLatin1(shot) + QStringLiteral(".png")));
    return picture.isNull() ? picture : picture.copy(QRect(1002, 186, 196, 380)).convertToFormat(QImage::Format_RGB32);
}

// I from the command bar, then Ctrl+Z with the keys in the form: the pane shows what it shows
// once the text is selected again (a click on the paper's empty corner, then on the text). The
// same after Ctrl+Y (italic once more first: selecting again dropped the redo).
TEST(TablonXUnsavedMarkInTheProgram, ThePaneAfterAnUndoOrARedoShowsWhatSelectingTheTextAgainShows)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray reselect = "click left 230,214\nidle\nclick left 320,669\nidle\n";
    const QByteArray script = kSelectText + "click left @I\nidle\nshot italic\n"
                              "key ctrl+z\nidle\nshot undone\n" +
                              reselect + "shot undone_reselected\n"
                              "click left @I\nidle\nkey ctrl+z\nidle\nkey ctrl+y\nidle\nshot redone\n" +
                              reselect + "shot redone_reselected\nanswer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage italic = pane_rows(home, "italic");
    ASSERT_FALSE(italic.isNull());
    const QImage undone = pane_rows(home, "undone");
    const QImage redone = pane_rows(home, "redone");
    EXPECT_TRUE(undone != italic) << "the pane still shows the italic text after the undo";
    EXPECT_TRUE(undone == pane_rows(home, "undone_reselected")) << "the pane after the undo";
    EXPECT_TRUE(redone == pane_rows(home, "redone_reselected")) << "the pane after the redo";
    EXPECT_TRUE(redone == italic) << "the pane after the redo";
}

}  // namespace
