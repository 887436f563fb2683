// The program's browser functions, offscreen with the headless browser flags: the answers for a
// null handle, the last error before any creation, a synchronous creation and the calls before
// readiness, and the names the built program exports.
#include "webview2_exports.h"

#include <platform/ui.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// What the creation callback last handed over. The callback is a plain function pointer and can't
// capture, so its results go through these three variables; a test clears the flag before it
// starts a creation and reads the other two only once the flag is set.
bool webview2_null_called = false;
WebView2Wrapper* webview2_test_made = nullptr;
// E_PENDING is neither S_OK nor a failure the tests expect, so a result nobody delivered can't
// pass for a finished creation.
HRESULT webview2_test_made_hr = E_PENDING;
// Keeps the callback's arguments for the waiting test and checks that the wrapper already carries
// the context given at creation. A failed creation with a null wrapper would show here too: the
// user data of a null handle is null, the test's context is not.
void webview2_test_created(WebView2Wrapper* wrapper, HRESULT hr, void* context)
{
    webview2_null_called = true;
    webview2_test_made = wrapper;
    webview2_test_made_hr = hr;
    EXPECT_EQ(webview2_getUserData(wrapper), context);
}

// Runs first in this program (gtest keeps the order of definition): nothing has been created.
TEST(WebView2Exports, LastErrorIsNotFoundBeforeAnyCreation)
{
    // The cast makes both sides unsigned, as HRESULT is signed and this value has its top bit set.
    // 0x80070490 is Win32 error 0x490 (1168, not found) wrapped as an HRESULT.
    EXPECT_EQ(static_cast<uint32_t>(webview2_lastError(nullptr)), 0x80070490u);
}

TEST(WebView2Exports, ANullHandleIsAnsweredWithoutAnEffect)
{
    WebView2Settings settings;
    const double factor = 2.0;
    EXPECT_EQ(webview2_getSettings(nullptr), nullptr);
    EXPECT_FALSE(webview2_setSettings(nullptr, &settings));
    EXPECT_EQ(webview2_getUserData(nullptr), nullptr);
    EXPECT_FALSE(webview2_setUserData(nullptr, &settings));
    EXPECT_FALSE(webview2_executeScript(nullptr, u"1", nullptr));
    EXPECT_EQ(webview2_executeScriptSync(nullptr, u"1"), nullptr);
    EXPECT_EQ(webview2_getSource(nullptr), nullptr);
    EXPECT_FALSE(webview2_goBack(nullptr));
    EXPECT_FALSE(webview2_goForward(nullptr));
    EXPECT_FALSE(webview2_navigate(nullptr, u"velta://start/"));
    EXPECT_FALSE(webview2_navigateToString(nullptr, u"<p>x</p>"));
    EXPECT_FALSE(webview2_reload(nullptr));
    EXPECT_FALSE(webview2_can_goBack(nullptr));
    EXPECT_FALSE(webview2_can_goForward(nullptr));
    EXPECT_FALSE(webview2_postWebMessageAsJson(nullptr, u"{}"));
    EXPECT_FALSE(webview2_postWebMessageAsString(nullptr, u"x"));
    EXPECT_FALSE(webview2_setHistoryChangedHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_setNavigationStartingHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_setNavigationCompletedHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_setDomContentLoadedHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_setWindowCloseRequestedHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_setWebMessageReceivedHandler(nullptr, nullptr));
    EXPECT_FALSE(webview2_stop(nullptr));
    // -1.0 can't be a real zoom factor, so it marks the refusal both for reading (null factor) and
    // for setting (2.0).
    EXPECT_EQ(webview2_zoomFactor(nullptr, nullptr), -1.0);
    EXPECT_EQ(webview2_zoomFactor(nullptr, &factor), -1.0);
    EXPECT_FALSE(webview2_setVirtualHostNameToFolderMapping(nullptr, u"h", u"/tmp",
                                                            COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW));
    // Two different nulls: a valid pointer to an empty handle, then no pointer at all.
    WebView2Wrapper* none = nullptr;
    webview2_destroy(&none);
    webview2_destroy(nullptr);
    webview2_freeMemory(nullptr);
    // Still false because gtest runs a whole suite before the next: the tests that create browsers
    // are in the fixture's suite, first defined further down.
    EXPECT_FALSE(webview2_null_called);
}

// Gives each test its own visible host window and destroys whatever wrapper the test left in
// wrapper_.
class WebView2ExportsBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 320, 240}, WS_POPUP | WS_VISIBLE, {});
        ASSERT_TRUE(host_);
    }
    // The wrapper goes before the window it was created in. A test that leaves wrapper_ null is
    // fine, as destroying an empty handle does nothing. Plain event processing outside a running
    // loop leaves deleteLater objects waiting, so they are flushed explicitly and don't reach into
    // the next test.
    void TearDown() override
    {
        webview2_destroy(&wrapper_);
        DestroyWindow(host_);
        platform::ui::pump_messages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HWND host_ = nullptr;
    WebView2Wrapper* wrapper_ = nullptr;
};

TEST_F(WebView2ExportsBrowser, AnAsynchronousCreationHandsTheReadyWrapperWithItsContext)
{
    int context = 0;
    webview2_null_called = false;
    // True only says that the creation has started; the outcome comes through the callback.
    ASSERT_TRUE(webview2_create(nullptr, nullptr, host_, &webview2_test_created, &context));
    EXPECT_EQ(webview2_lastError(nullptr), S_OK);
    QDeadlineTimer deadline(20000);
    // Runs events until the callback has set the flag; the 20 second limit turns a browser that
    // never comes up into a failed assertion instead of a hang.
    while (!webview2_null_called && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(webview2_null_called);
    EXPECT_EQ(webview2_test_made_hr, S_OK);
    // From here TearDown destroys the wrapper.
    wrapper_ = webview2_test_made;
    EXPECT_TRUE(wrapper_);
}

TEST_F(WebView2ExportsBrowser, BeforeReadinessHandlersAreRefusedAndStopAnswersTrue)
{
    // The functions hand out no wrapper before readiness: make one directly.
    int context = 0;
    HRESULT started = E_FAIL;
    auto* control = apps_common::CWebView2Control::create(host_, nullptr, &context, nullptr, &started);
    ASSERT_TRUE(control);
    // webview2_destroy takes the address of a base pointer and nulls it, so the control needs a
    // variable of that type. wrapper_ stays null, which keeps TearDown from destroying it a second
    // time.
    WebView2Wrapper* pending = control;
    EXPECT_TRUE(webview2_stop(pending));
    EXPECT_FALSE(webview2_setHistoryChangedHandler(pending, [](WebView2Wrapper*, bool, bool) {}));
    EXPECT_FALSE(webview2_setWebMessageReceivedHandler(pending, [](WebView2Wrapper*, LPCWSTR) {}));
    EXPECT_FALSE(webview2_setNavigationStartingHandler(pending, [](WebView2Wrapper*, LPCWSTR) { return true; }));
    // The context is there from the start, while the zoom factor still answers as for a null
    // handle.
    EXPECT_EQ(webview2_getUserData(pending), &context);
    EXPECT_EQ(webview2_zoomFactor(pending, nullptr), -1.0);
    webview2_destroy(&pending);
    EXPECT_EQ(pending, nullptr);
}

TEST_F(WebView2ExportsBrowser, ASynchronousCreationAnswersAReadyBrowser)
{
    // Returns only with a finished browser, so the handler refused before readiness is accepted
    // below.
    wrapper_ = webview2_createSync(nullptr, nullptr, host_);
    ASSERT_TRUE(wrapper_);
    EXPECT_EQ(webview2_lastError(nullptr), S_OK);
    EXPECT_TRUE(webview2_setHistoryChangedHandler(wrapper_, [](WebView2Wrapper*, bool, bool) {}));
    // With a null pointer the factor is only read.
    EXPECT_DOUBLE_EQ(webview2_zoomFactor(wrapper_, nullptr), 1.0);
    // Setting answers the new factor; the read after it shows that the factor was kept.
    const double bigger = 1.5;
    EXPECT_DOUBLE_EQ(webview2_zoomFactor(wrapper_, &bigger), 1.5);
    EXPECT_DOUBLE_EQ(webview2_zoomFactor(wrapper_, nullptr), 1.5);
    // The result is the value as JSON text, so the number arrives as the characters 42. The caller
    // owns the string and gives it back with webview2_freeMemory once it has been compared.
    LPWSTR script = webview2_executeScriptSync(wrapper_, u"6*7");
    ASSERT_TRUE(script);
    EXPECT_EQ(std::u16string(script), u"42");
    webview2_freeMemory(script);
    const WebView2Settings* settings = webview2_getSettings(wrapper_);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->IsScriptEnabled, 1);
    LPWSTR version = webview2_getAvailableBrowserVersionString(nullptr);
    ASSERT_TRUE(version);
    EXPECT_FALSE(std::u16string(version).empty());
    webview2_freeMemory(version);
}

// Reads the built program's dynamic symbol table with nm; the program's path must be in
// VELTAX_PROGRAM, or the test fails.
TEST(WebView2Exports, TheProgramExportsTheThirtyOneNames)
{
    const QString program = qEnvironmentVariable("VELTAX_PROGRAM");
    ASSERT_FALSE(program.isEmpty());
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), program});
    ASSERT_TRUE(nm.waitForFinished(60000));
    std::set<std::string> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A defined symbol is printed as address, type and name, such as "0000000000012340 T
        // webview2_stop"; after simplified() that splits into exactly three fields. The empty
        // piece after the last newline has fewer and is passed over.
        if (fields.size() == 3 && fields[2].startsWith("webview2_")) names.insert(fields[2].toStdString());
    }
    const std::set<std::string> expected{
        "webview2_create", "webview2_createSync", "webview2_destroy", "webview2_getSettings",
        "webview2_setSettings", "webview2_getUserData", "webview2_setUserData", "webview2_executeScript",
        "webview2_executeScriptSync", "webview2_getSource", "webview2_goBack", "webview2_goForward",
        "webview2_navigate", "webview2_navigateToString", "webview2_reload", "webview2_can_goBack",
        "webview2_can_goForward", "webview2_postWebMessageAsJson", "webview2_postWebMessageAsString",
        "webview2_setHistoryChangedHandler", "webview2_setNavigationStartingHandler",
        "webview2_setNavigationCompletedHandler", "webview2_setDomContentLoadedHandler",
        "webview2_setWindowCloseRequestedHandler", "webview2_setWebMessageReceivedHandler", "webview2_stop",
        "webview2_freeMemory", "webview2_zoomFactor", "webview2_setVirtualHostNameToFolderMapping",
        "webview2_lastError", "webview2_getAvailableBrowserVersionString"};
    // Equality works both ways: a missing name fails, and so does an additional export starting
    // with webview2_.
    EXPECT_EQ(names, expected);
}

}  // namespace

// A main of its own, because the environment, the velta scheme and the context sharing are set up
// before the application object is constructed.
int main(int argc, char** argv)
{
    // Only a default: a platform already chosen in the environment is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    platform::web::RegisterWebSchemes({u"velta"});
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Last deferred deletions run while the application is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
