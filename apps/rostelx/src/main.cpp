// The item-master editor's start: the application object runs its start-up, the event loop runs
// while the main window lives, and the shut-down follows.
#include <common/first_start.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/startup.h>
#include <platform/ui/script_run.h>
#include <platform/web/webview2.h>

#include <QApplication>

#include "rostelx_app.h"
#include "web_view.h"
#include "webview2_control.h"

int main(int argc, char** argv)
{
    // The program's scheme is declared to the browser engine before the application object.
    platform::web::RegisterWebSchemes({u"rostel"});
    apps_common::CWebView2Control::SetProgramScheme(u"rostel");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    rostelx::InstallRostelScheme();
    std::vector<std::u16string> args = platform::frame::start_program();
    QApplication::setApplicationName(QStringLiteral("Rostel-X"));
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();
    // An end-to-end test drives the program by script: nothing may wait for a person.
    const bool scripted = platform::ui::prepare_script_run();

    rostelx::CRostelXApp app(std::move(args));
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
