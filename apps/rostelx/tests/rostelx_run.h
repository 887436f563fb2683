// Starts the real rostelx as scripts/run-rostelx.sh does (the build's registry store, the shipped
// defaults) in a home folder of the test's own, playing an input script offscreen.
#pragma once

#include <platform/testing/paths.h>

#include <QFile>

#include "program_script_run.h"

namespace rostelx_test {

using ProgramRun = apps_test::ProgramRun;
using apps_test::differing;
using apps_test::expect_golden;
using apps_test::ink;

inline ProgramRun run_rostelx(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {})
{
    return apps_test::run_scripted(home, script,
                                   {.binary = QStringLiteral("rostelx"),
                                    .args = args,
                                    .working_dir = home.path(),
                                    .home_is_test_dir = true,
                                    .fresh_log = true});
}

// The file's bytes (empty when it cannot be read), and as UTF-8 text.
inline QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline QString read_text(const QString& path)
{
    return QString::fromUtf8(read_bytes(path));
}

// The bundled sample item master copied into the test's home as 資材.itm, writable whatever the
// checkout's modes: the path, or empty (with the failure reported) when it could not be copied.
inline QString copy_sample(const QTemporaryDir& home)
{
    return apps_test::copy_into_home(home,
                                     QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm")),
                                     QStringLiteral("資材.itm"));
}

}  // namespace rostelx_test
