/*
 * Fills one process-wide table of callbacks with the program's own answers and gives the document
 * short readers over it. A reader tests its callback before calling, so an empty member gives
 * null, false or no action. The table is returned by mutable reference, and a replaced member
 * counts from the next call. The older-revision setting bypasses the table and asks the
 * application directly.
 */
#include "velta_doc_env.h"

#include <platform/frame/app.h>

#include <QProcess>
#include <QStringList>

#include "app_paths.h"
#include "globals.h"
#include "main_frame.h"
#include "open_instances.h"
#include "velta_app.h"

namespace veltax {

namespace {

// The running program's own answers: its process-wide objects and its main frame.
DocEnvironment program_environment()
{
    DocEnvironment env;
    // Looked up at call time, so the table may be built before the system object exists.
    env.system = [] { return theSystem.get(); };
    env.starting = [] { return g_bStartup != 0; };
    env.caption = [](std::u16string_view text) {
        platform::frame::Application* app = platform::frame::Application::current();
        // A null or different main window fails the cast, and the text is dropped.
        if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
            frame->m_wndCaptionBar.SetText(text, platform::frame::CaptionBar::ALIGN_LEFT);
    };
    env.line_style_command = [](int command) {
        if (CVeltaXApp* app = theApp()) app->m_nLineStyleCmd = command;
    };
    env.start_editor = StartEditorProcess;
    env.show_holder = ShowEditorHolding;
    return env;
}

}  // namespace

DocEnvironment& doc_environment()
{
    static DocEnvironment env = program_environment();
    return env;
}

IVeltaSystem* doc_system()
{
    const auto& f = doc_environment().system;
    return f ? f() : nullptr;
}

bool doc_starting()
{
    const auto& f = doc_environment().starting;
    return f && f();
}

void doc_caption(std::u16string_view text)
{
    if (const auto& f = doc_environment().caption) f(text);
}

bool doc_older_revision_setting()
{
    // The application's field wins; the stored profile value is read only when theApp() is null, a
    // missing entry counting as 0.
    if (CVeltaXApp* app = theApp()) return app->m_bSP3Format != 0;
    platform::frame::Application* app = platform::frame::Application::current();
    return app && app->GetProfileInt(u"System", u"SP3Format", 0) != 0;
}

bool StartEditorProcess(const std::vector<std::u16string>& args)
{
    const std::u16string program = ProgramPath();
    if (program.empty()) return false;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdU16String(a);
    // True means only that the process started, not that it opened its arguments.
    return QProcess::startDetached(QString::fromStdU16String(program), list);
}

}  // namespace veltax
