// The browser wrapper, offscreen with the headless browser flags: the navigation remembered
// before readiness, waiting scripts, settings, cancelling navigations, calls before creation,
// the origins messages and permission requests are taken from, and closing.
#include "webview2_control.h"
#include "webview2_exports.h"

#include <platform/com.h>
#include <platform/ui.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::ComObject;
using platform::ComPtr;
using apps_common::CWebView2Control;
using apps_common::WebView2Settings;
using apps_common::WebView2Wrapper;

// Runs the Qt event loop by hand until done() holds or ms milliseconds have passed. The result is
// a last evaluation of done(), so a condition met in the final round still counts. With a
// predicate that is false forever it serves as a fixed pause that keeps events flowing, as in
// webview2_wait([] { return false; }, 300).
bool webview2_wait(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // processEvents leaves the deletions queued by deleteLater() waiting when no outer loop is
        // running, so they are delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Makes a copy and turns null into an empty string. The ownership of s stays with the caller, who
// still has to free text that came from the wrapper.
std::string webview2_utf8(LPCWSTR s)
{
    return s ? QString::fromUtf16(s).toStdString() : std::string();
}

// Posts a string first and an object second. The tests expect exactly one "hello" from it, which
// shows both that the string arrives and that the object is left out.
const char* const webview2_post_page =
    "<html><body><script>chrome.webview.postMessage('hello');chrome.webview.postMessage({a: 1});"
    "</script></body></html>";

std::u16string webview2_post_page_utf16()
{
    return QString::fromUtf8(webview2_post_page).toStdU16String();
}

// What the callbacks saw (callbacks are plain functions).
struct WebView2Seen {
    int created = 0;
    // Starts at a value other than S_OK, so ready() can't mistake an untouched record for a
    // successful creation.
    HRESULT created_hr = E_PENDING;
    WebView2Wrapper* wrapper = nullptr;
    // Only grows during a test; go() compares it with the count taken before its own navigation.
    int completed = 0;
    std::vector<std::string> messages;
    std::string refused;  // the address the navigation-starting callback refuses
    std::vector<std::string> starting;
    std::vector<ULONGLONG> loading;  // navigation ids of the content-loading events
};
// The record that the callbacks write to, since most of them get no context pointer. SetUp points
// it at the running fixture and TearDown resets it last; a callback running outside that span
// would dereference null.
WebView2Seen* webview2_seen = nullptr;

void webview2_on_created(WebView2Wrapper* w, HRESULT hr, void*)
{
    ++webview2_seen->created;
    webview2_seen->created_hr = hr;
    webview2_seen->wrapper = w;
}
void webview2_on_completed(WebView2Wrapper*, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*)
{
    ++webview2_seen->completed;
}
void webview2_on_message(WebView2Wrapper*, LPCWSTR text)
{
    webview2_seen->messages.push_back(webview2_utf8(text));
}
// The address is recorded before it is compared, so a refused navigation appears in the list as
// well. Returning false refuses it.
bool webview2_on_starting(WebView2Wrapper*, LPCWSTR uri)
{
    webview2_seen->starting.push_back(webview2_utf8(uri));
    return webview2_seen->starting.back() != webview2_seen->refused;
}

// An event without arguments is recorded as id 0, which lets a test tell it from a real navigation
// by checking for a nonzero id.
HRESULT webview2_on_loading(WebView2Wrapper*, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args)
{
    ULONGLONG id = 0;
    if (args) args->get_NavigationId(&id);
    webview2_seen->loading.push_back(id);
    return S_OK;
}

// Gives each test a host window, two schemes with the same pages and a fresh record. The calls go
// in order: start() begins the creation, ready() waits for it and registers the completion
// callback, and go() needs that callback to notice the end of a navigation.
class WebView2ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        webview2_seen = &seen_;
        // Both schemes serve identical pages, so where tests compare them, a different outcome can
        // come only from the scheme.
        for (auto scheme : {u"velta", u"rostel"})
            platform::web::SetWebSchemeHandler(scheme, [](const std::u16string& url, std::string& body, std::string& mime) {
                const std::string u = QString::fromStdU16String(url).toStdString();
                static const std::map<std::string, std::string> pages{
                    {"/a.html", "<html><body>a</body></html>"},
                    {"/b.html", "<html><body>b</body></html>"},
                    {"/post.html", webview2_post_page},
                };
                for (const auto& [path, page] : pages)
                    if (u.ends_with("://test" + path)) {
                        body = page;
                        mime = "text/html";
                        return true;
                    }
                return false;
            });
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 320, 240}, WS_POPUP | WS_VISIBLE, {});
        ASSERT_TRUE(host_);
    }
    // The wrapper goes before its host window. The events still queued are delivered while the
    // record is in place, and only then is the global pointer cleared, so a late callback still
    // finds somewhere to write.
    void TearDown() override
    {
        // Null when start() never ran or when a test has given the wrapper up itself.
        if (wrapper_) wrapper_->destroy();
        DestroyWindow(host_);
        platform::web::SetWebSchemeHandler(u"velta", {});
        platform::web::SetWebSchemeHandler(u"rostel", {});
        platform::ui::pump_messages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        webview2_seen = nullptr;
    }

    // Starts creating; the wrapper is not ready on return.
    void start()
    {
        wrapper_ = CWebView2Control::create(host_, &webview2_on_created, &seen_);
        ASSERT_TRUE(wrapper_);
        // create() returns before the browser exists; the created callback comes only once events
        // are processed, so the code after start() runs in this state until something waits.
        EXPECT_EQ(wrapper_->state(), CWebView2Control::Creating);
    }
    // A failed ASSERT leaves only this helper, not the calling test. The completion callback is
    // registered here because the setter refuses it before the browser exists.
    void ready()
    {
        ASSERT_TRUE(webview2_wait([&] { return seen_.created > 0; }));
        ASSERT_EQ(seen_.created_hr, S_OK);
        ASSERT_EQ(seen_.wrapper, wrapper_);
        ASSERT_TRUE(wrapper_->setNavigationCompletedHandler(&webview2_on_completed));
    }
    // Waits for one more completion than before the call. A completion doesn't mean the page
    // loaded: a navigation cancelled by the starting callback also ends this wait.
    void go(const char16_t* url)
    {
        const int before = seen_.completed;
        ASSERT_TRUE(wrapper_->navigate(url));
        ASSERT_TRUE(webview2_wait([&] { return seen_.completed > before; }));
    }
    // getSource() hands over memory that must go back through freeMemory(), so the text is copied
    // first.
    std::string source()
    {
        LPWSTR s = wrapper_->getSource();
        std::string r = webview2_utf8(s);
        wrapper_->freeMemory(s);
        return r;
    }
    // put() receives a reference that the ComPtr releases. The tests pass this object as the
    // sender when they call the wrapper's event handlers directly.
    ComPtr<ICoreWebView2> core()
    {
        ComPtr<ICoreWebView2> c;
        wrapper_->controller()->get_CoreWebView2(c.put());
        return c;
    }

    WebView2Seen seen_;
    HWND host_ = nullptr;
    // A plain pointer: TearDown ends the wrapper's life with destroy(), so a test that releases
    // the wrapper itself must set this to null.
    CWebView2Control* wrapper_ = nullptr;
};

// Never calls ready(), so no events are processed and the wrapper stays in the Creating state for
// every check.
TEST_F(WebView2ControlTest, BeforeTheBrowserExistsCallsAnswerWithoutIt)
{
    start();
    EXPECT_TRUE(wrapper_->stop());
    EXPECT_FALSE(wrapper_->goBack());
    EXPECT_FALSE(wrapper_->reload());
    EXPECT_EQ(wrapper_->getSource(), nullptr);
    EXPECT_EQ(wrapper_->getSettings(), nullptr);
    EXPECT_EQ(wrapper_->executeScriptSync(u"1"), nullptr);
    EXPECT_EQ(wrapper_->zoomFactor(nullptr), -1);
    EXPECT_FALSE(wrapper_->setHistoryChangedHandler(nullptr));
    EXPECT_FALSE(wrapper_->setNavigationStartingHandler(&webview2_on_starting));
    EXPECT_FALSE(wrapper_->setNavigationCompletedHandler(&webview2_on_completed));
    EXPECT_FALSE(wrapper_->setDomContentLoadedHandler(nullptr));
    EXPECT_FALSE(wrapper_->setWindowCloseRequestedHandler(nullptr));
    EXPECT_FALSE(wrapper_->setWebMessageReceivedHandler(&webview2_on_message));
}

TEST_F(WebView2ControlTest, APendingNavigationIsReplayedOnceAndALaterCallReplacesIt)
{
    start();
    EXPECT_TRUE(wrapper_->navigate(u"velta://test/a.html"));
    EXPECT_TRUE(wrapper_->navigate(u"velta://test/b.html"));
    ready();
    EXPECT_EQ(wrapper_->state(), CWebView2Control::Ready);
    ASSERT_TRUE(webview2_wait([&] { return seen_.completed > 0; }));
    EXPECT_EQ(source(), "velta://test/b.html");
    // A replay of the first address, or a second replay of the last, would complete within this
    // pause and raise the count above 1.
    webview2_wait([] { return false; }, 300);
    EXPECT_EQ(seen_.completed, 1);
    EXPECT_FALSE(wrapper_->canGoBack());
}

// Results come back as JSON text: the number 2 reads 2, while the string next keeps its quotation
// marks.
TEST_F(WebView2ControlTest, WaitingScriptsAnswerTheirOwnResultOrNoneAfterTheLimit)
{
    start();
    ready();
    go(u"velta://test/a.html");
    LPWSTR two = wrapper_->executeScriptSync(u"1 + 1");
    EXPECT_EQ(webview2_utf8(two), "2");
    wrapper_->freeMemory(two);

    // A second waiting call started while one waits is refused at once.
    bool nested_ran = false;
    LPWSTR nested = nullptr;
    // Fires only because the waiting call below processes events. Its null result alone would
    // prove nothing, as nested starts out null, hence the separate nested_ran flag.
    QTimer::singleShot(50, [&] {
        nested_ran = true;
        nested = wrapper_->executeScriptSync(u"3");
    });
    QElapsedTimer clock;
    clock.start();
    // The script keeps the page busy for 4500 ms, longer than the call is prepared to wait. The
    // lower bound of 2900 ms shows that null came from running out of time and not from an
    // immediate refusal.
    LPWSTR late = wrapper_->executeScriptSync(u"var end = Date.now() + 4500; while (Date.now() < end) {} 'late'");
    EXPECT_EQ(late, nullptr);
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_TRUE(nested_ran);
    EXPECT_EQ(nested, nullptr);

    // The late result arrives first while the next call waits: it is not taken for this one.
    LPWSTR next = wrapper_->executeScriptSync(u"'next'");
    EXPECT_EQ(webview2_utf8(next), "\"next\"");
    wrapper_->freeMemory(next);
}

// Browser settings whose third write fails; reads fail too, so the record shows what was set.
class WebView2FailingSettings final : public ComObject<WebView2FailingSettings, ICoreWebView2Settings> {
public:
    // Values in the order of the calls, whichever property they belong to, because every setter
    // appends to this one list.
    std::vector<BOOL> written;
// Writes one getter and setter pair. The setter counts earlier successes: with two values stored,
// the third call answers E_ACCESSDENIED and stores nothing, and so does each call after it.
#define WEBVIEW2_SETTING(Name)                                  \
    HRESULT get_##Name(BOOL*) override { return E_FAIL; }       \
    HRESULT put_##Name(BOOL v) override                         \
    {                                                           \
        if (written.size() == 2) return E_ACCESSDENIED;         \
        written.push_back(v);                                   \
        return S_OK;                                            \
    }
    WEBVIEW2_SETTING(IsScriptEnabled)
    WEBVIEW2_SETTING(IsWebMessageEnabled)
    WEBVIEW2_SETTING(AreDefaultScriptDialogsEnabled)
    WEBVIEW2_SETTING(IsStatusBarEnabled)
    WEBVIEW2_SETTING(AreDevToolsEnabled)
    WEBVIEW2_SETTING(AreDefaultContextMenusEnabled)
    WEBVIEW2_SETTING(AreHostObjectsAllowed)
    WEBVIEW2_SETTING(IsZoomControlEnabled)
    WEBVIEW2_SETTING(IsBuiltInErrorPageEnabled)
#undef WEBVIEW2_SETTING
};

TEST_F(WebView2ControlTest, SettingsRoundTripAndStopAtTheFirstFailingWrite)
{
    start();
    ready();
    WebView2Settings wanted;
    wanted.IsWebMessageEnabled = 1;
    wanted.AreDevToolsEnabled = 1;
    ASSERT_TRUE(wrapper_->setSettings(&wanted));
    const WebView2Settings* read = wrapper_->getSettings();
    ASSERT_TRUE(read);
    // Not set in wanted, so this is the structure's own default coming back.
    EXPECT_EQ(read->IsScriptEnabled, 1);
    EXPECT_EQ(read->IsWebMessageEnabled, 1);
    EXPECT_EQ(read->IsZoomControlEnabled, 0);

    auto failing = WebView2FailingSettings::make();
    // From here on the wrapper's writes go to the failing object, which the test keeps alive
    // through its own pointer.
    wrapper_->overrideSettingsObject(failing.get());
    WebView2Settings next;
    next.AreDefaultContextMenusEnabled = 1;  // written first
    next.IsStatusBarEnabled = 1;             // never reached
    EXPECT_FALSE(wrapper_->setSettings(&next));
    EXPECT_EQ(wrapper_->lastError(), E_ACCESSDENIED);
    // TRUE is the context menu setting, FALSE the write after it; the third was refused, and no
    // later one was tried.
    EXPECT_EQ(failing->written, (std::vector<BOOL>{TRUE, FALSE}));
    const WebView2Settings* record = wrapper_->getSettings();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->IsStatusBarEnabled, 1);
    EXPECT_EQ(record->IsWebMessageEnabled, 0);
    EXPECT_FALSE(wrapper_->setSettings(nullptr));
}

TEST_F(WebView2ControlTest, ANavigationTheStartingCallbackRefusesIsCancelled)
{
    start();
    ready();
    ASSERT_TRUE(wrapper_->setNavigationStartingHandler(&webview2_on_starting));
    go(u"velta://test/a.html");
    seen_.refused = "velta://test/b.html";
    // The wait ends through the completion that a cancelled navigation also reports.
    go(u"velta://test/b.html");
    EXPECT_EQ(seen_.starting, (std::vector<std::string>{"velta://test/a.html", "velta://test/b.html"}));
    // The refused address was seen by the callback but never became the current page.
    EXPECT_EQ(source(), "velta://test/a.html");
}

TEST_F(WebView2ControlTest, MessagesAreTakenOnlyFromTheBuiltInOrigins)
{
    start();
    ready();
    ASSERT_TRUE(wrapper_->setWebMessageReceivedHandler(&webview2_on_message));
    // The foreign page goes first, so a message wrongly accepted from it has the whole second
    // navigation and the pause to show up in.
    go(u"rostel://test/post.html");
    go(u"velta://test/post.html");
    ASSERT_TRUE(webview2_wait([&] { return !seen_.messages.empty(); }));
    webview2_wait([] { return false; }, 300);
    // The foreign page's message is dropped, the object message is no string.
    EXPECT_EQ(seen_.messages, std::vector<std::string>{"hello"});
}

// Hand-made event arguments: the handler reads the address from them and writes its decision into
// state, where the test picks it up. No page has to ask for a permission.
class WebView2PermissionArgs final
    : public ComObject<WebView2PermissionArgs, ICoreWebView2PermissionRequestedEventArgs> {
public:
    explicit WebView2PermissionArgs(std::u16string uri) : uri_(std::move(uri)) {}
    HRESULT get_Uri(LPWSTR* uri) override
    {
        *uri = static_cast<LPWSTR>(CoTaskMemAlloc((uri_.size() + 1) * sizeof(WCHAR)));
        // Copies the terminating zero too, which is what the extra character in the allocation is
        // for. By COM convention the receiver frees the text.
        std::copy(uri_.c_str(), uri_.c_str() + uri_.size() + 1, *uri);
        return S_OK;
    }
    HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* k) override
    {
        *k = COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
        return S_OK;
    }
    HRESULT get_IsUserInitiated(BOOL* v) override
    {
        *v = FALSE;
        return S_OK;
    }
    HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* s) override
    {
        *s = state;
        return S_OK;
    }
    HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE s) override
    {
        state = s;
        return S_OK;
    }
    // Begins undecided. Every case expects ALLOW or DENY, so a handler that leaves the state alone
    // fails all of them.
    COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;

private:
    std::u16string uri_;
};

TEST_F(WebView2ControlTest, PermissionRequestsAreAllowedOnlyFromTheBuiltInOrigins)
{
    start();
    ready();
    // The folder has to exist, since mapping a host to a missing one is refused, as the end of
    // this test shows.
    QTemporaryDir folder;
    ASSERT_TRUE(wrapper_->setVirtualHostNameToFolderMapping(u"assets.test", folder.path().toStdU16String().c_str(),
                                                            COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW));
    const struct {
        const char16_t* uri;
        COREWEBVIEW2_PERMISSION_STATE state;
    } cases[] = {
        {u"velta://test/", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        {u"VELTA://start", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        {u"https://assets.test/page.html", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        {u"https://assets.test", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        {u"HTTPS://Assets.Test:8443/page.html", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        {u"https://assets.test.example.com/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        // The mapped host as a user name in front of another host.
        {u"https://assets.test:x@evil.example/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        {u"https://assets.test@evil.example/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        {u"https://assets.test:evil.example/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        {u"http://assets.test/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        {u"rostel://test/", COREWEBVIEW2_PERMISSION_STATE_DENY},
        {u"null", COREWEBVIEW2_PERMISSION_STATE_DENY},
    };
    auto browser = core();
    // Going through this one interface selects the right Invoke, as the wrapper handles several
    // kinds of events.
    ICoreWebView2PermissionRequestedEventHandler* handler = wrapper_;
    for (const auto& c : cases) {
        auto args = WebView2PermissionArgs::make(c.uri);
        EXPECT_EQ(handler->Invoke(browser.get(), args.get()), S_OK);
        EXPECT_EQ(args->state, c.state) << webview2_utf8(c.uri);
    }
    // Another browser's events are not this wrapper's.
    auto args = WebView2PermissionArgs::make(u"velta://test/");
    // The address alone would be allowed; it is the sender that gets the event refused.
    EXPECT_EQ(handler->Invoke(nullptr, args.get()), E_UNEXPECTED);
    // With the mapping gone the host is foreign again.
    EXPECT_FALSE(wrapper_->setVirtualHostNameToFolderMapping(u"assets.test", u"/no/such/folder",
                                                             COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW));
    // The failed call did not keep the earlier mapping to the existing folder.
    EXPECT_FALSE(wrapper_->isBuiltInOrigin(u"https://assets.test/"));
}

TEST_F(WebView2ControlTest, DetachingRemovesEveryRegistrationSoTheBrowserHoldsNoReference)
{
    start();
    ready();
    go(u"velta://test/a.html");
    // The wrapper's reference to the controller passes to its owner, here the test.
    auto controller = ComPtr<ICoreWebView2Controller>::adopt(wrapper_->controller());
    // The test's own reference keeps the wrapper alive through detach(), so that the count can be
    // read afterwards. The controller pointer above was adopted, meaning it took over the
    // wrapper's reference without adding one.
    wrapper_->AddRef();
    wrapper_->detach();  // the controller is left to its owner, still alive
    // Leaves null behind, so TearDown does not call destroy() on an object that the next line
    // frees.
    CWebView2Control* w = std::exchange(wrapper_, nullptr);
    // Zero means that this was the last reference; an event registration left in the browser would
    // still hold one.
    EXPECT_EQ(w->Release(), 0u);
    controller->Close();
}

// The additions the item-master editor's host has over the schedule editor's.
TEST_F(WebView2ControlTest, TheContentLoadingCallbackIsKeptOnlyOnceTheBrowserExistsAndHearsEachPage)
{
    start();
    EXPECT_FALSE(webview2_setContentLoadingHandler(wrapper_, &webview2_on_loading));
    EXPECT_EQ(webview2_getFrameWindow(wrapper_), nullptr);
    EXPECT_TRUE(webview2_stop(wrapper_));  // nothing to stop yet
    ready();
    go(u"velta://test/a.html");
    EXPECT_TRUE(seen_.loading.empty());  // the early setter stored nothing
    ASSERT_TRUE(webview2_setContentLoadingHandler(wrapper_, &webview2_on_loading));
    go(u"velta://test/b.html");
    // Exactly one entry: the page loaded before the callback was registered is not reported
    // afterwards.
    ASSERT_EQ(seen_.loading.size(), 1u);
    EXPECT_NE(seen_.loading[0], 0u);
    EXPECT_EQ(webview2_getFrameWindow(wrapper_), host_);
    // Another browser's event is refused.
    ICoreWebView2ContentLoadingEventHandler* handler = wrapper_;
    EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_UNEXPECTED);
    // The callback was not reached, or it would have recorded a 0 for the null arguments.
    EXPECT_EQ(seen_.loading.size(), 1u);
}

// Needs no browser and so no fixture. The address is shared by the whole process, and the first
// check expects null, so nothing may set it earlier in the same run.
TEST(WebView2Exports, NullHandlesAnswerNothingAndTheCurrentAddressIsTheProcesssOwnCopy)
{
    EXPECT_FALSE(webview2_stop(nullptr));
    EXPECT_FALSE(webview2_setContentLoadingHandler(nullptr, &webview2_on_loading));
    EXPECT_EQ(webview2_getFrameWindow(nullptr), nullptr);

    EXPECT_EQ(webview2_getCurrentUrl(), nullptr);
    auto* given = new char16_t[32];
    std::u16string(u"rostel://start/").copy(given, 15);
    // copy() writes the 15 characters of the address without a terminator, so index 15 gets it by
    // hand.
    given[15] = 0;
    webview2_setCurrentUrl(nullptr, given);
    // Overwrites the text and its terminator before freeing, so a stored pointer in place of a
    // copy could not still read as the right address.
    std::fill(given, given + 16, u'x');
    delete[] given;  // the caller frees its text at once
    ASSERT_NE(webview2_getCurrentUrl(), nullptr);
    EXPECT_EQ(std::u16string(webview2_getCurrentUrl()), u"rostel://start/");
    // Whichever handle is given, there is one address.
    webview2_setCurrentUrl(reinterpret_cast<WebView2Wrapper*>(0x10), u"https://example.test/");
    // The handle 0x10 points to no object, so the call must get by without dereferencing it. The
    // new address has replaced the first.
    EXPECT_EQ(std::u16string(webview2_getCurrentUrl()), u"https://example.test/");
}

TEST_F(WebView2ControlTest, TheProgramsSchemeDecidesWhosePagesMaySpeak)
{
    // A setting of the class and not of one wrapper, so it is put back below for the tests that
    // rely on velta. The roles of the two schemes are now swapped: velta is the foreign one.
    CWebView2Control::SetProgramScheme(u"rostel");
    start();
    ready();
    ASSERT_TRUE(wrapper_->setWebMessageReceivedHandler(&webview2_on_message));
    go(u"velta://test/post.html");
    go(u"rostel://test/post.html");
    ASSERT_TRUE(webview2_wait([&] { return !seen_.messages.empty(); }));
    webview2_wait([] { return false; }, 300);
    CWebView2Control::SetProgramScheme(u"velta");
    EXPECT_EQ(seen_.messages, std::vector<std::string>{"hello"});
    // A page made from a string has no origin of the program's.
    seen_.messages.clear();
    ASSERT_TRUE(wrapper_->navigateToString(webview2_post_page_utf16().c_str()));
    // Nothing is expected to arrive, so there is no condition to wait for, only a stretch of time
    // in which a message could show up.
    webview2_wait([] { return false; }, 800);
    EXPECT_TRUE(seen_.messages.empty());
}

}  // namespace

// The environment variables, the schemes and the context sharing attribute all have to be in place
// before QApplication is constructed, as they are read or fixed when the application and the
// browser engine start.
int main(int argc, char** argv)
{
    // Applies only when the variable is empty, so a caller can choose another platform or other
    // browser flags from outside.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-background-networking");
    // Lives until main returns, so state written under it during the run disappears with the
    // folder.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    // Custom schemes can't be added once the engine is running. The tests only install and remove
    // the handlers behind these two names.
    platform::web::RegisterWebSchemes({u"velta", u"rostel"});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Deletions queued by the last test are carried out while the application object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
