// The editor tests run inside one application object, without a display, with their own state
// folder so that autosave files never land in the user's. Run outside CTest (which gives each test
// program a user store of its own) they take a user store of their own too: the tests reset the
// program's user settings, which would wipe the user's own and, with another program or test run
// on the same store at the same time, change that run's settings under it. The editor's web pane
// makes a browser, so the program's scheme is declared and the contexts shared before the
// application object, as the program itself does.
#include <platform/registry.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    // A home folder of the run's own: what the programs keep in the user's home (favourites,
    // searches), in these tests and in the programs they start, never lands in the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    if (!std::getenv("VELTA_REGISTRY_USER")) {
        // The user's defaults file is kept beside the store, so the store has a folder to itself.
        qputenv("VELTA_REGISTRY_USER", (state.path() + "/registry/user.db").toUtf8());
        platform::registry_reset_for_tests();
    }
    platform::web::RegisterWebSchemes({u"velta"});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
