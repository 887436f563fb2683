// The schedule editor's start: the application object runs its start-up, the event loop runs
// while the main window lives, and the shut-down follows.
#include <common/first_start.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/startup.h>
#include <platform/ui/script_run.h>
#include <platform/web/webview2.h>

#include <QApplication>

#include <string>
#include <vector>

#include "velta_app.h"
#include "velta_strings.h"

int main(int argc, char** argv)
{
    // The browser engine learns the program's scheme when it loads, before it makes any page.
    platform::web::RegisterWebSchemes({u"velta"});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    // The command line's paths are taken against the start folder before anything else runs, and
    // Qt's dialogs speak Japanese.
    std::vector<std::u16string> args = platform::frame::start_program();
    QApplication::setApplicationName(QStringLiteral("Velta-X"));
    QGuiApplication::setDesktopFileName(QString::fromUtf16(veltax::strings::kAppUserModelId));
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();
    // An end-to-end test drives the program by script: nothing may wait for a person.
    const bool scripted = platform::ui::prepare_script_run();

    veltax::CVeltaXApp app(std::move(args));
    int code = 0;
    if (!app.InitInstance())
        code = 1;
    else if (app.m_pMainWnd) {
        if (scripted) platform::ui::start_script_run(app.m_pMainWnd->hwnd());
        code = QApplication::exec();
    }
    app.ExitInstance();
    return code;
}
