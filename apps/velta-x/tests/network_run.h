// What the network tests of the real program share: a copy of a test project as the user's
// 現場.veltax, a run of a script on it, the script lines that export the project as JSON, and the
// current layer's nodes and activities read back from that export.
#pragma once

#include <platform/testing/paths.h>

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "program_run.h"

namespace network_run {

// A writable copy of a project of the tests' data as 現場.veltax in the home.
inline QString project_copy(const QTemporaryDir& home, const char* source = "apps/velta-x/tests/data/pane_acts.veltax")
{
    return apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/")) + QString::fromUtf8(source),
        QStringLiteral("現場.veltax"));
}

// Plays the script in a 1600 × 1000 window on the project; the run must end cleanly.
inline veltax_test::ProgramRun run_on(const QTemporaryDir& home, const QString& file, const QByteArray& script)
{
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n" +
                                                  script + "answer IDNO\nquit\n",
                                              {file});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    return run;
}

// The script lines that write the project as JSON (command 40185) to <name>.json in the home.
inline QByteArray export_json(const QTemporaryDir& home, const char* name)
{
    return "file \"" + home.filePath(QString::fromUtf8(name) + ".json").toUtf8() + "\"\ncommand 40185\nidle\n";
}

// The current layer of an exported project (the JSON follows its signature); null when the file
// is not there.
inline nlohmann::json exported_layer(const QTemporaryDir& home, const char* name)
{
    QFile f(home.filePath(QString::fromUtf8(name) + ".json"));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray raw = f.readAll();
    const qsizetype start = raw.indexOf('{');
    if (start < 0) return nullptr;
    const auto project = nlohmann::json::parse(raw.mid(start).toStdString(), nullptr, false);
    if (!project.is_object() || !project.contains("layers")) return nullptr;
    return project["layers"][project.value("curLayer", 0)];
}

// Where the layer's nodes stand, (column, item row) in their order.
inline std::vector<std::pair<int, int>> node_cells(const nlohmann::json& layer)
{
    std::vector<std::pair<int, int>> cells;
    if (layer.is_object())
        for (const auto& n : layer["nodes"])
            cells.emplace_back(n.value("x", -1), n.value("kid", -1));
    return cells;
}

inline std::size_t act_count(const nlohmann::json& layer)
{
    return layer.is_object() ? layer["acts"].size() : 0;
}

}  // namespace network_run
