// The form editor's start: the application object runs its start-up, the event loop runs while
// the main window lives, and the shut-down follows.
#include <common/first_start.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/startup.h>
#include <platform/ui/script_run.h>

#include <QApplication>

#include "tablonx_app.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    std::vector<std::u16string> args = platform::frame::start_program();
    QApplication::setApplicationName(QStringLiteral("Tablon-X"));
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();
    const bool scripted = platform::ui::prepare_script_run();

    tablonx::CTablonXApp app(std::move(args));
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
