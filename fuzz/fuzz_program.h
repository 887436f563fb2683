#pragma once
// The start-up of the targets that run a program's own classes in a Qt application: a scratch
// folder of the process's own, the registry stores, Qt on the offscreen platform, message boxes
// recorded rather than shown, and COM.
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"

namespace fuzz {

struct Program {
    const ScratchFolder& scratch;
    // The message boxes the program showed (the questions are answered No).
    platform::ui::RecordingUiService& ui;
};

// Starts the process as the program runs: objects are made by class identifier through the
// build tree's machine registry store (FUZZ_BUILD_REGISTRY, where the target has one), while
// the user store and the state folder are the process's own below its scratch folder
// (fuzz_<name>_<pid>_XXXXXX in the temporary folder). What it makes lives until the process ends; the Qt application is
// never torn down, as the program's windows outlive the exit handlers.
inline Program start_program(const std::string& name, int* argc, char*** argv)
{
    static const ScratchFolder scratch(name);
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    scratch.use_private_registry(false);
    setenv("XDG_STATE_HOME", (scratch.path() / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* const qt = new QApplication(*argc, *argv);
    (void)qt;
    static const auto service = std::make_shared<platform::ui::RecordingUiService>();
    static platform::ui::ScopedUiService ui(service);
    if (FAILED(CoInitialize(nullptr))) std::abort();
    return {scratch, *service};
}

// Loads the program's main frame and makes it the application's main window. The frame lives to
// the end of the process (its windows are the application's, which a static frame would
// outlive), so the process leaves without tearing Qt down under them: at exit, Qt's post
// routines would meet the windows of an application being destroyed. Registered after the
// statics of the start-up, the exit runs before their destructors.
template <typename Frame> void load_main_frame(platform::frame::Application& app)
{
    static Frame* const frame = std::make_unique<Frame>().release();
    if (!frame->LoadFrame()) std::abort();
    app.m_pMainWnd = frame;
    std::atexit([] { std::_Exit(0); });
}

// Runs what the program posted, window deletions included.
inline void settle()
{
    platform::ui::pump_messages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fuzz
