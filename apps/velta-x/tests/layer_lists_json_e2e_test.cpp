// A layer's activities read back from the project's JSON text in the real program: started as the
// README starts it (the build's registry store, the shipped defaults, nothing registered by the
// test). The sample, written as Velta-JSON by the program, gets leader labels on two activities
// of its first layer, one below and right of its bar (+40,+30) and a later one above and left of
// its bar (−60,−20), and a resource priced −5000 in the extension data of an activity after one
// priced 18000. The program opens that file and writes it again (Ctrl+J); a planner sets another
// activity's name bold, takes it back (Ctrl+Z) and gives it again (Ctrl+Y), writing the project
// after each; a second start opens what the first wrote. Every layer the program writes holds the
// labels and prices as they were, and the labels stay where they were drawn. The layer's lists
// are read element by element over one another on each open and each undo step, where a negative
// number read over a positive one once came back as 2^64 + n.
#include <common/json_helpers.h>
#include <common/json_same.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_run.h"
#include "signed_json.h"

namespace {

using common::Json;
using veltax_test::file_bytes;
using veltax_test::same_picture;

// The project a Velta-JSON file holds (its 128-digit digest comes first); null when it holds none.
Json project_of(const QString& path)
{
    const QByteArray bytes = file_bytes(path);
    if (bytes.size() <= 128) return {};
    Json project = Json::parse(bytes.mid(128).toStdString(), nullptr, false);
    return project.is_object() ? project : Json();
}

// The activities of the project's first layer, the one the editor shows.
const Json& acts_of(const Json& project)
{
    static const Json none = Json::array();
    if (!project.is_object() || !project.contains("layers") || project["layers"].empty()) return none;
    return project["layers"][0]["acts"];
}

// The activity of the first layer with the name; null when there is none.
const Json& act_named(const Json& project, const char* name)
{
    static const Json none;
    for (const Json& act : acts_of(project))
        if (act.value("name", "") == name) return act;
    return none;
}

// A leader label's JSON form at the offset, in pixels.
Json leader_at(int x, int y)
{
    return Json{{"align", 1u},  {"offset_x", x}, {"offset_y", y}, {"size_cx", 0},
                {"size_cy", 0}, {"style", 0},    {"type", 1}};
}

// The script's steps that write the project as Velta-JSON to the path and wait for the file.
QByteArray export_step(const QString& path)
{
    return "file \"" + path.toUtf8() + "\"\nkey ctrl+j\nidle\nwaitfile \"" + path.toUtf8() + "\"\n";
}

}  // namespace

TEST(LayerListsInTheProgram, LeaderLabelsAndNegativeExtensionDataSurviveOpenSaveUndoAndRedo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto path = [&](const char* name) { return home.filePath(QString::fromUtf8(name)); };

    // The sample as the program writes it as Velta-JSON.
    const auto written = veltax_test::run_program(home,
                                                  "size 1600,1000\n"
                                                  "waitfor \"駅前ビル.veltax - Velta-X\"\n" +
                                                      export_step(path("sample.json")) + "quit\n",
                                                  {veltax_test::sample_copy(home)});
    ASSERT_EQ(written.exit_code, 0) << written.output.toStdString() << written.ui_log.toStdString();
    Json project = project_of(path("sample.json"));
    ASSERT_TRUE(project.is_object()) << written.ui_log.toStdString();

    // On the first layer (the one shown), whose activities 準備工事 and 基礎配筋 carry resources
    // priced 18000 in their extension data: a label below and right of 準備工事, one above and
    // left of the later 根切り, and a resource priced -5000 on 打設, after 基礎配筋.
    Json& acts = project["layers"][0]["acts"];
    const auto mark = [&](const char* name, const char* member, Json value) {
        for (Json& act : acts)
            if (act.value("name", "") == name) {
                act[std::string("is_") + member] = true;
                act[member] = std::move(value);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(mark("準備工事", "leader", leader_at(40, 30)));
    ASSERT_TRUE(mark("根切り", "leader", leader_at(-60, -20)));
    ASSERT_TRUE(mark("打設", "extjson", Json::parse(R"({"resources":[{"name":"値引き","price":-5000,"volume":1}]})")));
    const QString fixture = path("工程表.json");
    {
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string content = veltax::SignedJsonContent(project, project["view"].value("data", ""));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }

    // Opened and written again; 基礎配筋 set bold from the property pane (its row's name at
    // (843, 358), the pane's 太字 value at (1497, 300)), written; taken back, written; given
    // again, written.
    const auto first = veltax_test::run_program(home,
                                                "size 1600,1000\n"
                                                "waitfor \"工程表 - Velta-X\"\n"
                                                "idle\n"
                                                "shot opened\n" +
                                                    export_step(path("opened.json")) +
                                                    "click left 843,358\n"
                                                    "idle\n"
                                                    "click left 1497,300\n"
                                                    "idle\n"
                                                    "click left 1497,300\n"
                                                    "idle\n"
                                                    "key up\n"
                                                    "key return\n"
                                                    "idle\n" +
                                                    export_step(path("edited.json")) +
                                                    "click left 800,700\n"
                                                    "idle\n"
                                                    "key ctrl+z\n"
                                                    "idle\n"
                                                    "shot undone\n" +
                                                    export_step(path("undone.json")) +
                                                    "key ctrl+y\n"
                                                    "idle\n"
                                                    "shot redone\n" +
                                                    export_step(path("redone.json")) +
                                                    "answer IDNO\n"
                                                    "quit\n",
                                                {fixture});
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString() << first.ui_log.toStdString();

    // What the first run wrote, opened by a second start and written again.
    const auto second = veltax_test::run_program(home,
                                                 "size 1600,1000\n"
                                                 "waitfor \"opened - Velta-X\"\n"
                                                 "idle\n"
                                                 "shot reopened\n" +
                                                     export_step(path("reopened.json")) + "quit\n",
                                                 {path("opened.json")});
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();

    const Json opened = project_of(path("opened.json")), edited = project_of(path("edited.json")),
               undone = project_of(path("undone.json")), redone = project_of(path("redone.json")),
               reopened = project_of(path("reopened.json"));
    // The labels where the file put them (their sizes are the program's, made as it draws them)
    // and the extension data as the file held it.
    for (const Json* written_project : {&opened, &edited, &undone, &redone, &reopened}) {
        ASSERT_TRUE(written_project->is_object());
        for (const char* name : {"準備工事", "根切り", "打設"}) {
            SCOPED_TRACE(name);
            const Json& act = act_named(*written_project, name);
            const Json& given = act_named(project, name);
            for (const char* offset : {"offset_x", "offset_y"})
                EXPECT_EQ(act.value("leader", Json::object()).value(offset, Json()).dump(),
                          given.value("leader", Json::object()).value(offset, Json()).dump());
            EXPECT_EQ(act.value("extjson", Json()).dump(), given.value("extjson", Json()).dump());
        }
    }
    // The edit is the bold name alone; the layer read back on each undo step and each open is the
    // one written before it, value for value (by text: the library's == takes -1 and 2^64 - 1 alike).
    EXPECT_NE(acts_of(edited).dump(), acts_of(opened).dump());
    EXPECT_EQ(acts_of(undone).dump(), acts_of(opened).dump());
    EXPECT_EQ(acts_of(redone).dump(), acts_of(edited).dump());
    EXPECT_EQ(acts_of(reopened).dump(), acts_of(opened).dump());
    EXPECT_TRUE(common::JsonSameValue(acts_of(undone), acts_of(opened)));
    EXPECT_TRUE(common::JsonSameValue(acts_of(reopened), acts_of(opened)));

    // The labels are drawn where they were after each reading.
    const QImage opened_shot(path("opened.png")), undone_shot(path("undone.png")), redone_shot(path("redone.png")),
        reopened_shot(path("reopened.png"));
    for (const QImage* shot : {&opened_shot, &undone_shot, &redone_shot, &reopened_shot})
        ASSERT_FALSE(shot->isNull());
    // The network view below the calendar (where a click marks its day), and in it the first two
    // rows with both labels (the bold name is in the third row).
    const QRect network(470, 235, 800, 680), labels_area(470, 235, 400, 105);
    EXPECT_TRUE(same_picture(opened_shot, undone_shot, network));
    EXPECT_TRUE(same_picture(opened_shot, redone_shot, labels_area));
    EXPECT_TRUE(same_picture(opened_shot, reopened_shot, network));
    const QImage labels = opened_shot.copy(labels_area);
    veltax_test::expect_golden(labels, "e2e_leader_labels", labels.width() * labels.height() / 50);
}
