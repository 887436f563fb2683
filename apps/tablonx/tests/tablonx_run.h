// Starts the real tablonx as scripts/run-tablonx.sh does (the build's registry store, the shipped
// defaults) in a home folder of the test's own, playing an input script offscreen.
#pragma once

#include "program_script_run.h"

namespace tablonx_test {

using ProgramRun = apps_test::ProgramRun;
using apps_test::expect_golden;

inline ProgramRun run_tablonx(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {})
{
    return apps_test::run_scripted(home, script,
                                   {.binary = QStringLiteral("tablonx"),
                                    .args = args,
                                    .env_overrides = {},
                                    .working_dir = home.path(),
                                    .home_is_test_dir = true,
                                    .fresh_log = true});
}

// Script lines that save the open form's JSON text (command 33046) as the named file of the home
// folder.
inline QByteArray save_json_lines(const QTemporaryDir& home, const char* name)
{
    return "file \"" + home.filePath(QString::fromLatin1(name)).toUtf8() + "\"\ncommand 33046\n";
}

// A 1200 × 800 shot of the main window with what changes from run to run painted white: the
// sample's dates (the day's), the library pane's folder tree (the machine's folders) and the
// status text (it names the test's folder).
inline QImage masked_window(const QImage& shot)
{
    QImage window = shot.convertToFormat(QImage::Format_RGB32);
    for (const QRect& r :
         {QRect(300, 277, 150, 30), QRect(260, 679, 150, 22), QRect(0, 131, 200, 367), QRect(0, 779, 1200, 21)})
        for (int y = r.top(); y <= r.bottom() && y < window.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < window.width(); ++x)
                window.setPixel(x, y, qRgb(255, 255, 255));
    return window;
}

}  // namespace tablonx_test
