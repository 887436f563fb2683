// A planner's walk through the real program, started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test), where an earlier walk
// found the program failing its user.
#include <common/testing/json_same.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/testing/paths.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

#include "program_run.h"

using common::testing::same_json;

// A named namespace: in a unity unit the other tests' file-wide helpers share the file.
namespace planner_walk {

using veltax_test::file_bytes;
using veltax_test::sample_copy;

// Writes `revision` over the revision the layer named `layer` stores in the project's Contents
// stream, found from the record itself so that a rewritten sample keeps the damage where the
// reader meets it. The layer's record runs: flags (0x0400: a revision follows), the revision,
// its draw attributes, its colour, seven settings and its name as a counted string; with
// attributes that are their mask alone (no pens, no boxes) the revision stands 22 bytes before
// the name.
void damage_layer_revision(const QString& file, std::u16string_view layer, std::uint16_t revision)
{
    platform::ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(file.toStdU16String().c_str(), nullptr,
                             STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, root.put()),
              S_OK);
    platform::ComPtr<IStream> contents;
    ASSERT_EQ(root->OpenStream(u"Contents", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, contents.put()), S_OK);
    std::string bytes;
    char chunk[4096];
    ULONG got = 0;
    while (SUCCEEDED(contents->Read(chunk, sizeof chunk, &got)) && got > 0)
        bytes.append(chunk, got);

    std::string name;
    const auto put_u16 = [&name](unsigned v) {
        name.push_back(static_cast<char>(v & 0xFF));
        name.push_back(static_cast<char>(v >> 8));
    };
    put_u16(static_cast<unsigned>((layer.size() + 1) * 2));
    put_u16(0);
    for (char16_t c : layer)
        put_u16(c);
    put_u16(0);
    const std::size_t name_at = bytes.find(name);
    ASSERT_NE(name_at, std::string::npos) << "the sample has no layer of that name";
    ASSERT_EQ(bytes.find(name, name_at + 1), std::string::npos) << "the layer's name is stored twice";
    ASSERT_GE(name_at, 24u);
    const auto u16_at = [&bytes](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const std::size_t revision_at = name_at - 22;
    ASSERT_NE(u16_at(revision_at - 2) & 0x0400, 0u) << "the layer's record carries no revision";
    ASSERT_EQ(u16_at(revision_at), 2u) << "the layer's record is not of revision 2";
    ASSERT_EQ(u16_at(revision_at + 2) & 0x0F, 0u) << "the layer's draw attributes carry pens or boxes";

    const unsigned char written[2] = {static_cast<unsigned char>(revision & 0xFF),
                                      static_cast<unsigned char>(revision >> 8)};
    ASSERT_EQ(contents->Seek(platform::make_large(static_cast<LONGLONG>(revision_at)), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(contents->Write(written, 2, &got), S_OK);
    contents.reset();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

// Plays the script on a copy of the sample, in a window of 1600 by 1000 with 根切り selected by a
// click.
apps_test::ProgramRun run_with_ground_work_selected(const QTemporaryDir& home, const QByteArray& script)
{
    return veltax_test::run_program(home,
                                    "size 1600,1000\n"
                                    "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                    "click left 628,311\n"
                                    "idle\n" +
                                        script,
                                    {sample_copy(home)});
}

// The item rows of the project as the JSON export wrote it (after its signature of 128
// hexadecimal digits); null when there is no such file.
nlohmann::json exported_items(const QString& path)
{
    const QByteArray content = file_bytes(path);
    if (content.size() <= 128) return nullptr;
    const auto project = nlohmann::json::parse(content.mid(128).toStdString(), nullptr, false);
    return project.is_object() ? project.value(nlohmann::json::json_pointer("/sheetDC/recItems"), nlohmann::json())
                               : nlohmann::json();
}

}  // namespace planner_walk

using planner_walk::damage_layer_revision;
using planner_walk::exported_items;
using planner_walk::file_bytes;
using planner_walk::run_with_ground_work_selected;
using planner_walk::sample_copy;

// Run by the superuser (as in a container) with the browser's sandbox left on, the browser pane
// cannot have its browser: the browser engine used to end the whole program the moment the pane
// was shown, and the planner's unsaved edit with it. The program now goes on without the
// browser, and the edit is saved.
TEST(PlannerWalk, ShowingTheBrowserPaneAsTheSuperuserKeepsTheProgramAndTheUnsavedEdit)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser meets the sandbox's refusal";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray before = file_bytes(file);
    // The label of 根切り is dragged a row down; 32845 shows the browser pane.
    const auto run = apps_test::run_scripted(
        home,
        "size 1600,1000\n"
        "waitfor \"駅前ビル.veltax - Velta-X\"\n"
        "drag left 668,311 to 668,365 steps 6\n"
        "idle\n"
        "command 32845\n"
        "waitfor web-pane 30000\n"
        "shot browser\n"
        "key ctrl+s\n"
        "idle\n"
        "quit\n",
        {.binary = QStringLiteral("velta-x"),
         .args = {file},
         .env_removed = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")}});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("browser.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    const QByteArray after = file_bytes(file);
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before) << "the edit was not saved";
}

// What a run that was killed mid-edit leaves behind in the program's state folder: its record,
// naming the backup of a project that had no file yet. At the next start the backup is offered
// and opens under the project's title; the planner's first save asks for a name and writes the
// file there, where it used to go silently into the backup's place in the state folder.
TEST(PlannerWalk, ABackupOfAProjectWithoutAFileComesBackUntitledAndItsFirstSaveAsksForAName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("velta-x/autosave"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString backup = folder + QStringLiteral("/市民会館 (自動保存)-99999999-1.veltax");
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), backup));
    {
        QFile record(folder + QStringLiteral("/run-99999999.list"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("run\t99999999\t1\ndoc\t市民会館\t市民会館\t" + backup.toUtf8() + "\n");
    }
    const QString chosen = home.filePath(QStringLiteral("市民会館.veltax"));
    // The offer comes during the start, before the script plays: its default answer, Yes.
    const auto run = veltax_test::run_program(home, "size 1600,1000\n"
                                                    "idle\n"
                                                    "shot restored\n"
                                                    "file \"" + chosen.toUtf8() + "\"\n"
                                                    "key ctrl+s\n"
                                                    "idle\n"
                                                    "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.ui_log.startsWith(QStringLiteral("box\tVelta-X\t前回正常に終了しなかったときの自動保存ファイルがあります。\\n"
                                                     "「市民会館」を復元しますか?\t6\n")))
        << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("file\t名前を付けて保存\t") + chosen)) << run.ui_log.toStdString();
    // The caption bar names the project by its title, where it named the backup file.
    const QImage restored(home.filePath(QStringLiteral("restored.png")));
    ASSERT_EQ(restored.size(), QSize(1600, 1000));
    const QImage caption = restored.copy(QRect(0, 138, 700, 26));
    veltax_test::expect_golden(caption, "planner_walk_restored_caption", caption.width() * caption.height() / 100);
    EXPECT_FALSE(file_bytes(chosen).isEmpty()) << "the restored project was not saved under the chosen name";
    // Nothing is left in the state folder: the offered backup went, and no save went there.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << run.ui_log.toStdString();
}

// On the sample, a click selects the activity 根切り and a picture is taken; the Delete key (or
// Ctrl+X) then takes it away, and one Ctrl+Z brings it back. Taking the picture used to hand the
// keyboard focus to the hidden print-form pane, so that the key never reached the network; and
// the removal was an undo step of its own before the deletion's (or the cut's) empty one, so the
// first Ctrl+Z showed nothing.
TEST(PlannerWalk, AnActivitySelectedByAClickIsDeletedOrCutAndOneUndoBringsItBack)
{
    for (const char* key : {"delete", "ctrl+x"}) {
        SCOPED_TRACE(key);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const auto run = veltax_test::run_program(home,
                                                  QByteArray("size 1600,1000\n"
                                                             "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                                             "click left 628,311\n"
                                                             "idle\n"
                                                             "shot selected\n"
                                                             "key ") +
                                                      key +
                                                      "\n"
                                                      "idle\n"
                                                      "shot deleted\n"
                                                      "key ctrl+z\n"
                                                      "idle\n"
                                                      "shot undone\n"
                                                      "answer IDNO\n"
                                                      "quit\n",
                                                  {file});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
        const QImage selected(home.filePath(QStringLiteral("selected.png"))),
            deleted(home.filePath(QStringLiteral("deleted.png"))), undone(home.filePath(QStringLiteral("undone.png")));
        ASSERT_EQ(selected.size(), QSize(1600, 1000));
        ASSERT_EQ(deleted.size(), selected.size());
        ASSERT_EQ(undone.size(), selected.size());
        // The activity's row: its arrow and its name 根切り.
        const QRect row(600, 290, 130, 30);
        EXPECT_GT(veltax_test::differing(selected, deleted, row), 300) << "the key took nothing away";
        EXPECT_GT(veltax_test::ink(undone, row), veltax_test::ink(deleted, row) + 100) << "one undo did not bring it back";
        // The network's first rows without it, as the checked-in picture shows them.
        const QImage area = deleted.copy(QRect(470, 225, 800, 160));
        veltax_test::expect_golden(area, "planner_walk_deleted", area.width() * area.height() / 100);
    }
}

// In an 800-pixel window with the print pane shown, 仮設工事's item row is dragged below 基礎工事
// (a real move), then 土工事's row is dragged out over the print pane, which leaves it where it
// stood: that drag is no undo step, so one Ctrl+Z takes back the real move. It used to record a
// step that changed nothing, and the Ctrl+Z took that one back instead.
TEST(PlannerWalk, AnItemRowDraggedOutOverThePrintPaneIsNoUndoStep)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    // The item rows' names stand from (288, 230), one row in 56 pixels; the print pane starts at x 500.
    const auto run = veltax_test::run_program(home,
                                              "size 800,800\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "command 32863\n"
                                              "waitfor 印刷設定\n"
                                              "idle\n"
                                              "shot opened\n"
                                              "drag left 340,245 to 340,360 steps 8\n"
                                              "idle\n"
                                              "shot moved\n"
                                              "drag left 340,300 to 620,300 steps 8\n"
                                              "idle\n"
                                              "key ctrl+z\n"
                                              "idle\n"
                                              "shot undone\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage opened(home.filePath(QStringLiteral("opened.png"))), moved(home.filePath(QStringLiteral("moved.png"))),
        undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_EQ(opened.size(), QSize(800, 800));
    const QRect names(288, 230, 110, 160);
    EXPECT_GT(veltax_test::differing(opened, moved, names), 100) << "the first drag moved no row";
    EXPECT_EQ(veltax_test::differing(opened, undone, names), 0) << "one undo did not take the move back";
}

// Ctrl+Z and Ctrl+Y pressed on a project just opened, with nothing to take back or do again, leave
// it as it was read: the program closes without asking to save and the file is untouched, where
// the keys marked the project changed (and the question's default answer wrote it again).
TEST(PlannerWalk, UndoAndRedoKeysWithNothingToTakeLeaveTheOpenedProjectUnchanged)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray before = file_bytes(file);
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "key ctrl+z\n"
                                              "idle\n"
                                              "key ctrl+y\n"
                                              "idle\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(run.ui_log, QString()) << "closing asked to save an unchanged project";
    EXPECT_EQ(file_bytes(file), before);
}

// 根切り and 型枠 of the sample selected (a click, then a click with Shift) and copied with Ctrl+C:
// the clipboard holds them as a project layer, and the project stays as it was read, so that
// closing asks nothing and the file is untouched. The copy used to mark the project changed.
TEST(PlannerWalk, CopyingASelectionLeavesTheOpenedProjectUnchanged)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "hold shift\n"
                                                         "click left 910,366\n"
                                                         "free\n"
                                                         "idle\n"
                                                         "key ctrl+c\n"
                                                         "idle\n"
                                                         "clipboard copied\n"
                                                         "answer IDNO\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("copied/VeltaX64.Document.1")))) << "nothing was copied";
    EXPECT_TRUE(run.ui_log.isEmpty()) << "closing asked to save a project that was only copied from: "
                                      << run.ui_log.toStdString();
    EXPECT_EQ(file_bytes(home.filePath(QStringLiteral("駅前ビル.veltax"))),
              file_bytes(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax"))));
}

// With 根切り selected, a click into the ribbon's font-name box and Ctrl+A, Ctrl+X there select and
// cut the box's text; the network keeps 根切り and every other object, and the project stays as
// it was read. The keys used to pass the editable box by and reach the network as its select-all
// and cut commands, which took every object of the layer away.
TEST(PlannerWalk, EditingKeysInTheRibbonsFontNameBoxEditItsTextNotTheNetwork)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "shot selected\n"
                                                         "click left 900,43\n"
                                                         "idle\n"
                                                         "key ctrl+a\n"
                                                         "key ctrl+x\n"
                                                         "idle\n"
                                                         "shot keys\n"
                                                         "key escape\n"
                                                         "idle\n"
                                                         "answer IDNO\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png"))),
        keys(home.filePath(QStringLiteral("keys.png")));
    ASSERT_EQ(selected.size(), QSize(1600, 1000));
    ASSERT_EQ(keys.size(), selected.size());
    // The box's text (the activity's font name) was cut ...
    const QRect box(798, 36, 100, 14);
    EXPECT_GT(veltax_test::ink(selected, box), 20);
    EXPECT_EQ(veltax_test::ink(keys, box), 0) << "the keys did not reach the font-name box";
    // ... and the network's first rows are as they were: 根切り, 捨てコン and the chain around them.
    const QRect rows(470, 230, 800, 140);
    EXPECT_LT(veltax_test::differing(selected, keys, rows), 100) << "the keys changed the network";
    EXPECT_TRUE(run.ui_log.isEmpty()) << "closing asked to save after keys typed into the font-name box: "
                                      << run.ui_log.toStdString();
    EXPECT_EQ(file_bytes(home.filePath(QStringLiteral("駅前ビル.veltax"))),
              file_bytes(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax"))));
}

// With 根切り selected, a size typed into the ribbon's size box and confirmed with Return applies to
// it and hands the keys back to the network: Delete then takes 根切り away and Ctrl+Z brings it
// back, where the keys stayed with the box and edited its text.
TEST(PlannerWalk, ASizeConfirmedInTheRibbonHandsTheKeysBackToTheNetwork)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "shot selected\n"
                                                         "click left 805,83\n"
                                                         "idle\n"
                                                         "key ctrl+a\n"
                                                         "type \"20\"\n"
                                                         "key return\n"
                                                         "idle\n"
                                                         "key delete\n"
                                                         "idle\n"
                                                         "shot deleted\n"
                                                         "key ctrl+z\n"
                                                         "idle\n"
                                                         "shot undone\n"
                                                         "answer IDNO\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png"))),
        deleted(home.filePath(QStringLiteral("deleted.png"))), undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_EQ(selected.size(), QSize(1600, 1000));
    ASSERT_EQ(deleted.size(), selected.size());
    ASSERT_EQ(undone.size(), selected.size());
    // 根切り's row: its arrow and its name.
    const QRect row(600, 290, 130, 30);
    EXPECT_LT(veltax_test::ink(deleted, row), veltax_test::ink(selected, row) - 100)
        << "Delete did not reach the network";
    EXPECT_GT(veltax_test::ink(undone, row), veltax_test::ink(deleted, row) + 100)
        << "Ctrl+Z did not bring 根切り back";
}

// 根切り of the sample copied and pasted: its copy follows the mouse and a click drops it on the
// ninth item row, where it shows at once, while further clicks could still drop more copies;
// it used to show only once Escape had ended the placing, so the planner saw nothing happen.
TEST(PlannerWalk, APastedActivityShowsWhereTheClickDroppedIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "shot selected\n"
                                                         "key ctrl+c\n"
                                                         "idle\n"
                                                         "key ctrl+v\n"
                                                         "idle\n"
                                                         "move 628,500\n"
                                                         "move 628,600\n"
                                                         "move 628,700\n"
                                                         "idle\n"
                                                         "click left 628,700\n"
                                                         "idle\n"
                                                         "shot placed\n"
                                                         "key esc\n"
                                                         "idle\n"
                                                         "shot ended\n"
                                                         "answer IDNO\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png"))),
        placed(home.filePath(QStringLiteral("placed.png"))), ended(home.filePath(QStringLiteral("ended.png")));
    ASSERT_EQ(selected.size(), QSize(1600, 1000));
    ASSERT_EQ(placed.size(), selected.size());
    ASSERT_EQ(ended.size(), selected.size());
    // The ninth row under the drop, empty before: the copy's name and arrow.
    const QRect row(610, 675, 170, 40);
    EXPECT_GT(veltax_test::ink(placed, row), veltax_test::ink(selected, row) + 100) << "the dropped copy is not shown";
    EXPECT_LT(veltax_test::differing(placed, ended, row), 100) << "the copy showed only after the placing ended";
}

// Selecting 根切り of the sample, which has no font of its own: the property pane shows the
// project's activity font, its name and size, where it showed them as mixed ("*****") while the
// sample had no activity font at all.
TEST(PlannerWalk, AnActivityWithoutAFontOfItsOwnShowsTheProjectsActivityFont)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "shot selected\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage selected(home.filePath(QStringLiteral("selected.png")));
    ASSERT_EQ(selected.size(), QSize(1600, 1000));
    // The pane's group 共通: フォント名 to リンク.
    const QImage common = selected.copy(QRect(1302, 240, 298, 160));
    // The few pixels of the two values are what tells: the picture must match closely.
    veltax_test::expect_golden(common, "planner_walk_activity_font", 20);
}

// 根切り is deleted, 型枠 selected and copied (Ctrl+C), then Ctrl+Z: the undo takes the deletion
// back, and the property pane, whose selection the undo took away, shows the layer as after a
// click beside every object. The copy used to leave an empty undo step, so that this Ctrl+Z
// showed nothing; and the pane kept an empty 工程データ group.
TEST(PlannerWalk, ACopyLeavesNoUndoStepAndAfterTheUndoThePaneShowsTheLayer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home,
                                                   "key delete\n"
                                                   "idle\n"
                                                   "click left 910,366\n"
                                                   "idle\n"
                                                   "shot copied\n"
                                                   "key ctrl+c\n"
                                                   "idle\n"
                                                   "key ctrl+z\n"
                                                   "idle\n"
                                                   "shot undone\n"
                                                   "answer IDNO\n"
                                                   "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage copied(home.filePath(QStringLiteral("copied.png"))),
        undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_EQ(copied.size(), QSize(1600, 1000));
    ASSERT_EQ(undone.size(), copied.size());
    // 根切り's row: its arrow and its name.
    const QRect row(600, 290, 130, 30);
    EXPECT_GT(veltax_test::ink(undone, row), veltax_test::ink(copied, row) + 100) << "the undo did not bring 根切り back";
    const QImage pane = undone.copy(QRect(1302, 210, 298, 290));
    veltax_test::expect_golden(pane, "planner_walk_undone_pane", pane.width() * pane.height() / 100);
}

// With every object of the first layer deleted (a click into the sheet, Ctrl+A, Delete), each way
// of ending the program (the file menu's 終了, the close box and Alt+F4) asks whether to save:
// Cancel keeps the program and the edit, No ends it and leaves the file as it was. Alt+F4 used to
// do nothing where no window manager takes the key (a bare X server, as the run script starts
// the program), so the program could not be ended from the keyboard.
TEST(PlannerWalk, EachWayOfQuittingAsksAboutTheUnsavedEditAndCancelKeepsIt)
{
    for (const char* way : {"command 57665", "quit", "key alt+f4"}) {
        SCOPED_TRACE(way);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const QByteArray step = QByteArray(way) + "\n";
        const auto run = veltax_test::run_program(home,
                                                  "size 1600,1000\n"
                                                  "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                                  "click left 800,700\n"
                                                  "key ctrl+a\n"
                                                  "key delete\n"
                                                  "idle\n"
                                                  "answer IDCANCEL\n" +
                                                      step +
                                                      "idle\n"
                                                      "shot kept\n"
                                                      "answer IDNO\n" +
                                                      step +
                                                      "idle\n"
                                                      "shot ended\n",
                                                  {file});
        ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
        const QString question =
            QStringLiteral("box\tVelta-X\t「") + file + QStringLiteral("」への変更を保存しますか?\t");
        EXPECT_TRUE(run.ui_log.endsWith(question + QStringLiteral("2\n") + question + QStringLiteral("7\n")))
            << run.ui_log.toStdString();
        EXPECT_EQ(run.ui_log.count(question), 2) << run.ui_log.toStdString();
        EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("kept.png")))) << "Cancel did not keep the program";
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ended.png")))) << "the program did not end";
        EXPECT_EQ(file_bytes(file),
                  file_bytes(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax"))));
    }
}

// A cell of the item area is edited by a double click; Return writes it and opens the same cell
// of the next item, and a click on the network then ends the editing there. The click used to
// confirm that empty cell and open the editor on the one after it, and so on with every click,
// so what the planner typed next went into an item cell: here "8" and Return after the click.
// The JSON export shows the typed text in the first item's cell and every other item as before.
TEST(PlannerWalk, AClickOnTheNetworkEndsTheEditingOfTheItemCells)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString before = home.filePath(QStringLiteral("before.json")),
                  after = home.filePath(QStringLiteral("after.json"));
    // In the network view control (0xE900): the first item's second column, then the network.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "file \"" +
                                                  before.toUtf8() +
                                                  "\"\n"
                                                  "key ctrl+j\n"
                                                  "idle\n"
                                                  "dblclick left #59648 161,90\n"
                                                  "idle\n"
                                                  "type \"5\"\n"
                                                  "key return\n"
                                                  "idle\n"
                                                  "click left #59648 544,500\n"
                                                  "idle\n"
                                                  "type \"8\"\n"
                                                  "key return\n"
                                                  "idle\n"
                                                  "file \"" +
                                                  after.toUtf8() +
                                                  "\"\n"
                                                  "key ctrl+j\n"
                                                  "idle\n"
                                                  "answer IDNO\n"
                                                  "quit\n",
                                              {sample_copy(home)});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const nlohmann::json old_items = exported_items(before);
    nlohmann::json items = exported_items(after);
    ASSERT_TRUE(old_items.is_array() && old_items.size() > 3) << run.ui_log.toStdString();
    ASSERT_TRUE(items.is_array() && items.size() == old_items.size()) << run.ui_log.toStdString();
    EXPECT_TRUE(same_json(items[0]["strdata"][0]["str"], "5"));
    items[0]["strdata"][0]["str"] = old_items[0]["strdata"][0]["str"];
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_TRUE(same_json(items[i]["strdata"], old_items[i]["strdata"])) << "the cells of item " << i << " changed";
}

// With 根切り selected the property pane shows the activity's groups; Ctrl+A then selects every
// node, activity and comment of the layer, and the pane shows the groups of all three kinds
// (共通, 作業線, 結合点, 注釈) to edit them together. It used to be rebuilt before the selection
// was counted, and showed the bare root 工程データ with nothing under it.
TEST(PlannerWalk, SelectingEverythingShowsTheGroupsOfEveryKindInThePropertyPane)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "key ctrl+a\n"
                                                         "idle\n"
                                                         "shot everything\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage shot(home.filePath(QStringLiteral("everything.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    // The pane under its root row: the groups' names and values, where the bare root left it white.
    const int text = veltax_test::ink(shot, QRect(1310, 260, 285, 330));
    EXPECT_GT(text, 1500) << "the pane shows no groups (" << text << " dark pixels)";
    const QImage pane = shot.copy(QRect(1302, 210, 298, 420));
    veltax_test::expect_golden(pane, "planner_walk_everything_pane", pane.width() * pane.height() / 100);
}

// A project damaged in its middle, where a record of the layer's network stores its revision 2,
// is damaged, and the planner is told so once. The garbage revision (0x7F3A) used to pass for a
// newer program's work: the first of three boxes asked the planner to install a newer program,
// for a file this program wrote, then came the layer block's number and the failed opening.
TEST(PlannerWalk, AFileDamagedInItsMiddleIsReportedDamagedOnceNotAsANewerFormat)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    ASSERT_NO_FATAL_FAILURE(damage_layer_revision(file, u"躯体", 0x7F3A));
    const auto run = veltax_test::run_program(home, "quit\n", {file});
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("新しいファイル形式です"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("は形式が正しくないか、壊れているため開けませんでした。")))
        << run.ui_log.toStdString();
}

// A paste clears the selection before it merges each copy, so nothing is selected once the copies
// are placed: the property pane, which showed the copied activity, shows the layer as after a
// click beside every object. It used to keep the selection's category and show the bare root
// 工程データ with nothing under it.
TEST(PlannerWalk, AfterAPasteThePropertyPaneShowsTheLayerNotABareRoot)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = run_with_ground_work_selected(home, "key ctrl+c\n"
                                                         "idle\n"
                                                         "key ctrl+v\n"
                                                         "idle\n"
                                                         "move 628,600\n"
                                                         "move 628,700\n"
                                                         "idle\n"
                                                         "click left 628,700\n"
                                                         "idle\n"
                                                         "key esc\n"
                                                         "idle\n"
                                                         "shot pasted\n"
                                                         "answer IDNO\n"
                                                         "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage shot(home.filePath(QStringLiteral("pasted.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    const int text = veltax_test::ink(shot, QRect(1310, 260, 285, 330));
    EXPECT_GT(text, 1500) << "the pane shows a bare root (" << text << " dark pixels)";
    const QImage pane = shot.copy(QRect(1302, 210, 298, 420));
    veltax_test::expect_golden(pane, "planner_walk_pasted_pane", pane.width() * pane.height() / 100);
}
