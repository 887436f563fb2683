// Starts the real rostelx as scripts/run-rostelx.sh does (the build's registry store, the shipped
// defaults) in a home folder of the test's own, playing an input script offscreen.
#pragma once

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

}  // namespace rostelx_test
