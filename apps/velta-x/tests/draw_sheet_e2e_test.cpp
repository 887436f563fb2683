// A draw object's property sheet in the real program: started as the README starts it (the
// build's registry store, the shipped defaults, nothing registered by the test) on a copy of the
// sample, the フォーム pane shown at 100 %, a double click on the rule under the title label opens
// the line's sheet; its width list set to 1.5mm and OK draws the thick rule, and Ctrl+Z gives back
// the first picture and the form as it was. Set to 1.5mm, applied and cancelled, the form keeps
// its thin rule and the pane draws it thin again.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::form_of;
using veltax_test::differing;
using veltax_test::expect_golden;

// The widths of the form's plain horizontal lines (kind 1); the sample's form has one, the rule
// under "タイトル：".
std::vector<int> rule_widths(const QJsonObject& form)
{
    std::vector<int> widths;
    for (const QJsonValue& o : form.value(QStringLiteral("objs")).toArray())
        if (o[QStringLiteral("type")].toInt() == 1 && !o[QStringLiteral("is_sys")].toBool())
            widths.push_back(o[QStringLiteral("frm_attr")][QStringLiteral("width")].toInt());
    return widths;
}

// In a 1920 × 900 window, 32950 shows the フォーム pane and 35014 takes its paper from the whole
// page to 100 %, its top left at (400, 662); the rule runs from (438, 756) to (961, 756). On the
// line page the width list is 222, its entries 0.1mm to 3.0mm: 1.5mm is seven down from 0.1mm.
// The frame's OK is 1, キャンセル 2 and 適用 6; 40185 writes the project as JSON.
QByteArray script(const QTemporaryDir& home, const QByteArray& close_with)
{
    const auto json = [&](const char* name) {
        return "file \"" + home.filePath(QString::fromUtf8(name) + ".json").toUtf8() + "\"\ncommand 40185\n";
    };
    return "size 1920,900\n"
           "waitfor \"project.veltax - Velta-X\"\n"
           "command 32950\n"
           "waitfor \"フォーム\"\n"
           "command 35014\n"
           "idle\n"
           "shot first\n" +
           json("first") +
           "dblclick left 700,756\n"
           "idle\n"
           "click left #222 30,5\n"
           "idle\n"
           "key down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\n"
           "key return\n"
           "idle\n"
           "shot dialog chosen\n" +
           close_with +
           "idle\n"
           "shot edited\n" +
           json("edited") +
           "key ctrl+z\n"
           "idle\n"
           "shot undone\n" +
           json("undone") +
           "answer IDNO\n"
           "quit\n";
}

// The form pane's client area.
const QRect kPane(0, 664, 1900, 176);

}  // namespace

TEST(DrawSheetInTheProgram, TheRuleSetToOneAndAHalfMillimetresIsDrawnAndOneUndoTakesItBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto run = veltax_test::run_program(home, script(home, "click left #1 5,5\n"), {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // No message box: the undo took the project back to the state it was opened in, so quitting
    // asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const auto form = [&](const char* name) { return form_of(home.filePath(QString::fromUtf8(name) + ".json")); };
    const QJsonObject first = form("first"), edited = form("edited"), undone = form("undone");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(rule_widths(first), std::vector<int>{1});
    EXPECT_EQ(rule_widths(edited), std::vector<int>{15});
    EXPECT_EQ(undone, first) << "one undo takes the whole sheet back";

    const auto shot = [&](const char* name) { return QImage(home.filePath(QString::fromUtf8(name) + ".png")); };
    const QImage dialog = shot("chosen"), first_shot = shot("first"), edited_shot = shot("edited"),
                 undone_shot = shot("undone");
    ASSERT_FALSE(dialog.isNull());
    ASSERT_FALSE(first_shot.isNull());
    ASSERT_FALSE(edited_shot.isNull());
    ASSERT_FALSE(undone_shot.isNull());
    expect_golden(dialog, "draw_sheet_line_page", dialog.width() * dialog.height() / 100);
    expect_golden(edited_shot.copy(kPane), "draw_sheet_thick_rule", kPane.width() * kPane.height() / 200);
    // The rule is drawn some five pixels thick, where it was one.
    const QRect rule(440, 750, 500, 12);
    EXPECT_GT(differing(first_shot, edited_shot, rule), 4 * 400);
    EXPECT_EQ(differing(first_shot, undone_shot, kPane, 1), 0);
}

TEST(DrawSheetInTheProgram, CancelAfterApplyLeavesTheFormAsItWas)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto run =
        veltax_test::run_program(home, script(home, "click left #6 5,5\nidle\nclick left #2 5,5\n"), {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    const auto form = [&](const char* name) { return form_of(home.filePath(QString::fromUtf8(name) + ".json")); };
    const QJsonObject first = form("first"), edited = form("edited");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(edited, first);
    EXPECT_EQ(rule_widths(edited), std::vector<int>{1});
    const QImage first_shot(home.filePath(QStringLiteral("first.png"))), edited_shot(home.filePath(QStringLiteral("edited.png")));
    ASSERT_FALSE(first_shot.isNull());
    ASSERT_FALSE(edited_shot.isNull());
    // The rule is drawn thin again once the sheet is cancelled; the line stays selected, with its
    // two 4 × 4 handles at its ends.
    EXPECT_EQ(differing(first_shot, edited_shot, QRect(440, 745, 515, 20), 1), 0);
    EXPECT_LE(differing(first_shot, edited_shot, kPane, 1), 2 * 16);
}
