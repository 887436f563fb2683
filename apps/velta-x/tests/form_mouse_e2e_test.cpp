// Editing the print form with the mouse in the real program: on a copy of the sample project the
// フォーム pane (at 100 %) gets a box drawn with the rectangle tool, a Shift-click adds the start
// date to the selection, and both are dragged 10 mm right as one move; Ctrl+C and Ctrl+V paste
// copies of both, and Ctrl+Z takes the paste back. The project's form, exported as JSON after
// each stage, holds the box at its whole-millimetre position; the pane's picture is compared.
// A second run copies the whole schedule (its picture among its formats) and pastes it into the
// form pane: it becomes one picture object of at most a third of the paper, which Ctrl+Z takes back.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using veltax_test::form_objects;

// The plain rectangles (kind 4) of a form.
std::vector<nlohmann::json> boxes(const nlohmann::json& objs)
{
    std::vector<nlohmann::json> out;
    for (const auto& o : objs)
        if (o.value("type", 0) == 4 && !o.value("is_sys", false)) out.push_back(o);
    return out;
}

// The pictures (kind 11) of a form.
std::vector<nlohmann::json> pictures(const nlohmann::json& objs)
{
    std::vector<nlohmann::json> out;
    for (const auto& o : objs)
        if (o.value("type", 0) == 11) out.push_back(o);
    return out;
}

// The system object with that field id.
nlohmann::json field(const nlohmann::json& objs, int sysid)
{
    for (const auto& o : objs)
        if (o.value("is_sys", false) && o.value("sysid", -1) == sysid) return o;
    return {};
}

}  // namespace

TEST(FormMouseEditInTheProgram, ABoxAndADateMovedCopiedAndPastedAndThePasteUndone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto path = [&](const char* name) { return home.filePath(QString::fromUtf8(name)); };
    // In a 1920 × 900 window the form pane's paper at 100 % shows its top left from (400, 662);
    // the start date 開始日 stands at (600, 784), with free paper right of it.
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"project.veltax - Velta-X\"\n"
                              "command 32950\n"
                              "waitfor \"フォーム\"\n"
                              "command 35014\n"
                              "idle\n"
                              "file \"" +
                              path("before.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "command 35004\n"
                              "idle\n"
                              "drag left 1120,745 to 1240,810 steps 6\n"
                              "idle\n"
                              "hold shift\n"
                              "click left 600,784\n"
                              "free\n"
                              "idle\n"
                              "drag left 1180,777 to 1218,777 steps 6\n"
                              "idle\n"
                              "key ctrl+c\n"
                              "idle\n"
                              "key ctrl+v\n"
                              "idle\n"
                              "file \"" +
                              path("pasted.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "key ctrl+z\n"
                              "idle\n"
                              "shot undone\n"
                              "file \"" +
                              path("final.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "answer IDNO\n"
                              "quit\n";
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script, {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The only message is the question whether to save the project on leaving.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    const auto before = form_objects(path("before.json"));
    const auto pasted = form_objects(path("pasted.json"));
    const auto final_objs = form_objects(path("final.json"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(boxes(before).empty());
    // The box and the date were pasted as copies, and one undo took both back.
    EXPECT_EQ(pasted.size(), before.size() + 3);
    EXPECT_EQ(boxes(pasted).size(), 2u);
    ASSERT_EQ(final_objs.size(), before.size() + 1);
    const auto box = boxes(final_objs);
    ASSERT_EQ(box.size(), 1u);
    // Drawn at 190 mm from the left, moved 10 mm right: whole millimetres, 35 mm by 20 mm.
    EXPECT_EQ(box[0].value("pos_x1", 0), 2000);
    EXPECT_EQ(box[0].value("pos_y1", 0), 200);
    EXPECT_EQ(box[0].value("pos_x2", 0), 2350);
    EXPECT_EQ(box[0].value("pos_y2", 0), 400);
    // The start date moved with it.
    const auto date_before = field(before, 4), date_after = field(final_objs, 4);
    ASSERT_FALSE(date_before.is_null());
    ASSERT_FALSE(date_after.is_null());
    EXPECT_EQ(date_after.value("pos_x1", 0) - date_before.value("pos_x1", 0), 100);
    EXPECT_EQ(date_after.value("pos_y1", 0), date_before.value("pos_y1", 0));

    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(undone.isNull());
    const QRect pane(0, 664, 1900, 176);
    veltax_test::expect_golden(undone.copy(pane), "form_edit_moved_box", pane.width() * pane.height() / 200);
}

TEST(FormMouseEditInTheProgram, TheCopiedSchedulePastesIntoTheFormAsAPictureThatOneUndoTakesBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto path = [&](const char* name) { return home.filePath(QString::fromUtf8(name)); };
    // 33053 copies the whole schedule; a click on free paper of the form pane (at 100 %) gives it
    // the focus, so Ctrl+V pastes there.
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"project.veltax - Velta-X\"\n"
                              "command 32950\n"
                              "waitfor \"フォーム\"\n"
                              "command 35014\n"
                              "idle\n"
                              "file \"" +
                              path("before.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "command 33053\n"
                              "idle\n"
                              "click left 1300,830\n"
                              "idle\n"
                              "key ctrl+v\n"
                              "idle\n"
                              "shot pasted\n"
                              "file \"" +
                              path("pasted.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "key ctrl+z\n"
                              "idle\n"
                              "file \"" +
                              path("final.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "answer IDNO\n"
                              "quit\n";
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script, {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // No message: the undo took the project back to the state it was opened in, so leaving asks
    // nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const auto before = form_objects(path("before.json"));
    const auto pasted = form_objects(path("pasted.json"));
    const auto final_objs = form_objects(path("final.json"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(pictures(before).empty());
    ASSERT_EQ(pasted.size(), before.size() + 1);
    const auto picture = pictures(pasted);
    ASSERT_EQ(picture.size(), 1u);
    // At 10 mm from the paper's top left, at most a third of the A4 landscape paper each way,
    // and as large as that allows in one direction.
    const int x1 = picture[0].value("pos_x1", 0), y1 = picture[0].value("pos_y1", 0);
    const int w = picture[0].value("pos_x2", 0) - x1, h = picture[0].value("pos_y2", 0) - y1;
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 100);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_LE(w, 2970 / 3);
    EXPECT_LE(h, 2100 / 3);
    EXPECT_TRUE(w == 2970 / 3 || h == 2100 / 3) << w << " x " << h;
    EXPECT_EQ(final_objs.size(), before.size());
    EXPECT_TRUE(pictures(final_objs).empty());

    const QImage shot(home.filePath(QStringLiteral("pasted.png")));
    ASSERT_FALSE(shot.isNull());
    const QRect pane(0, 664, 1900, 176);
    veltax_test::expect_golden(shot.copy(pane), "form_pasted_schedule_picture", pane.width() * pane.height() / 200);
}

// A click that only selects an element of the form is no step of the project's undo: Ctrl+Z
// after it takes back the box drawn before it.
TEST(FormMouseEditInTheProgram, AClickThatOnlySelectsLeavesCtrlZToTheBoxDrawnBeforeIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto path = [&](const char* name) { return home.filePath(QString::fromUtf8(name)); };
    // The start date stands at (600, 784).
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"project.veltax - Velta-X\"\n"
                              "command 32950\n"
                              "waitfor \"フォーム\"\n"
                              "command 35014\n"
                              "idle\n"
                              "file \"" +
                              path("before.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "command 35004\n"
                              "idle\n"
                              "drag left 1120,745 to 1240,810 steps 6\n"
                              "idle\n"
                              "click left 600,784\n"
                              "idle\n"
                              "key ctrl+z\n"
                              "idle\n"
                              "file \"" +
                              path("undone.json").toUtf8() +
                              "\"\n"
                              "command 40185\n"
                              "answer IDNO\n"
                              "quit\n";
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script, {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto before = form_objects(path("before.json"));
    const auto undone = form_objects(path("undone.json"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(boxes(undone).empty()) << "the undo did not take the box back";
    EXPECT_EQ(undone.size(), before.size());
}

// Network and form edits share the project's undo. An activity deleted in the network, then a box
// drawn on the form: the first Ctrl+Z takes the box back and leaves the activity deleted, the
// second brings the activity back; Ctrl+Y twice deletes it again and puts the box back.
TEST(FormMouseEditInTheProgram, UndoAndRedoTakeTurnsOverANetworkEditAndAFormEdit)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto path = [&](const char* name) { return home.filePath(QString::fromUtf8(name)); };
    const auto save_json = [&](const char* name) { return "file \"" + path(name).toUtf8() + "\"\ncommand 40185\n"; };
    // 準備工事 is the first activity of row 1 at (502, 249); Delete takes it out of the network.
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"project.veltax - Velta-X\"\n"
                              "command 32950\n"
                              "waitfor \"フォーム\"\n"
                              "command 35014\n"
                              "idle\n"
                              "click left 502,249\n"
                              "idle\n"
                              "key delete\n"
                              "idle\n"
                              "command 35004\n"
                              "idle\n"
                              "drag left 1120,745 to 1240,810 steps 6\n"
                              "idle\n"
                              "key ctrl+z\n"
                              "idle\n" +
                              save_json("undone.json") +
                              "key ctrl+z\n"
                              "idle\n" +
                              save_json("twice.json") +
                              "key ctrl+y\n"
                              "idle\n" +
                              save_json("redone.json") +
                              "key ctrl+y\n"
                              "idle\n" +
                              save_json("again.json") +
                              "answer IDNO\n"
                              "quit\n";
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script, {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    struct Stage {
        const char* json;
        bool box;
        bool activity;
    };
    for (const Stage& stage : {Stage{"undone.json", false, false}, Stage{"twice.json", false, true},
                               Stage{"redone.json", false, false}, Stage{"again.json", true, false}}) {
        QFile f(path(stage.json));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << stage.json;
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_EQ(text.contains(QStringLiteral("準備工事")), stage.activity) << stage.json;
        EXPECT_EQ(boxes(form_objects(path(stage.json))).size(), stage.box ? 1u : 0u) << stage.json;
    }
}
