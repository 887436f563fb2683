// The schedule editor's start: the application object runs its start-up, the event loop runs
// while the main window lives, and the shut-down follows.
#include <common/first_start.h>
#include <platform/frame/frame_window.h>
#include <platform/ui/script_run.h>
#include <platform/web/webview2.h>

#include <QApplication>

#include <string>
#include <vector>

#include "velta_app.h"
#include "velta_strings.h"

int main(int argc, char** argv)
{
    // The browser engine learns the program's scheme before the application object exists.
    platform::web::RegisterWebSchemes({u"velta"});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velta-X"));
    QGuiApplication::setDesktopFileName(QString::fromUtf16(veltax::strings::kAppUserModelId));
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();
    // An end-to-end test drives the program by script: nothing may wait for a person.
    const bool scripted = platform::ui::prepare_script_run();

    std::vector<std::u16string> args;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments.at(i).toStdU16String());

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
