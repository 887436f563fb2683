// Starts the real velta-x as the README does (the build's registry store, the shipped defaults),
// in a home folder of the test's own, playing an input script offscreen; answers how it ended,
// what it printed and what its UI log holds.
#pragma once

#include "program_script_run.h"

namespace veltax_test {

using ProgramRun = apps_test::ProgramRun;
using apps_test::differing;
using apps_test::expect_golden;
using apps_test::ink;

// `env_overrides` adds or replaces variables ("NAME=value"), such as a home folder of the test's own.
inline ProgramRun run_program(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {},
                              const QStringList& env_overrides = {}, const QString& working_dir = {})
{
    // The library page starts on the working folder when no library folder is set.
    return apps_test::run_scripted(home, script,
                                   {.binary = QStringLiteral("velta-x"),
                                    .args = args,
                                    .env_overrides = env_overrides,
                                    .working_dir = working_dir});
}

}  // namespace veltax_test
