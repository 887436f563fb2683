// The item-master editor's tests run inside one application object, without a display, with
// their own state folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if ROSTELX_TESTS_IN_PROCESS
#include <platform/web/webview2.h>

#include "web_view.h"
#include "webview2_control.h"
#endif

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    // A home folder of the run's own: what the programs keep in the user's home (favourites,
    // searches), in these tests and in the programs they start, never lands in the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
#if ROSTELX_TESTS_IN_PROCESS
    // The program's scheme, as the program declares it before its application object.
    // A scheme of another program too: its pages must not be heard.
    platform::web::RegisterWebSchemes({u"rostel", u"velta"});
    apps_common::CWebView2Control::SetProgramScheme(u"rostel");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);
#if ROSTELX_TESTS_IN_PROCESS
    rostelx::InstallRostelScheme();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
