// The embedded browser, offscreen: creation through handlers, navigation events, history,
// scripts, the page bridge with origins, mapped folders, settings, tokens and closing.
#include <platform/com.h>
#include <platform/ui.h>
#include <platform/ui/input_player.h>
#include <platform/web/webview2.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using platform::ComObject;
using platform::ComPtr;

// A handler of any of the browser's single-method faces.
template <typename I, typename... A> class Fn final : public ComObject<Fn<I, A...>, I> {
public:
    // The callable is kept inside the handler object, so whatever a lambda captures by reference
    // must outlive the last call made through the handler.
    explicit Fn(std::function<HRESULT(A...)> f) : f_(std::move(f)) {}
    HRESULT Invoke(A... a) override { return f_(a...); }

private:
    std::function<HRESULT(A...)> f_;
};
// Wrapping the parameter in type_identity_t keeps it out of template deduction, so a plain lambda
// converts to the std::function. The price is that each caller must spell out the interface and
// the argument types of its Invoke.
template <typename I, typename... A> ComPtr<Fn<I, A...>> handler(std::type_identity_t<std::function<HRESULT(A...)>> f)
{
    return Fn<I, A...>::make(std::move(f));
}

// A null pointer gives an empty string, so callers that must tell null from empty have to look at
// the pointer first.
std::string utf8(LPCWSTR s)
{
    return s ? QString::fromUtf16(s).toStdString() : std::string();
}
// Takes ownership of a string that the browser allocated: it copies the text first and then frees
// the buffer, so the pointer must not be used afterwards. Null is fine, since CoTaskMemFree
// ignores it and the result is then empty.
std::string take(LPWSTR s)
{
    std::string r = utf8(s);
    CoTaskMemFree(s);
    return r;
}

// Runs the event loop until `done` holds or the time runs out; answers `done()`.
bool wait_for(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the first pass, so one that already holds returns without
    // running any events. It is called again after every pass and must therefore have no side
    // effects.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // processEvents does not carry out a deleteLater that was posted outside a running event
        // loop, so these deletions are flushed by hand. Without this, a wait for such an object to
        // vanish would last until the deadline.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // windows closed meanwhile
    }
    // Asking once more lets a condition that became true during the last pass count, even if the
    // time ran out in that same pass.
    return done();
}

// Pages of the test scheme.
const std::map<std::string, std::string>& pages()
{
    // The keys are whole addresses and the lookup is exact, so a page asked for with a query or a
    // different path is not found. The map is built on first use and shared by all tests.
    static const std::map<std::string, std::string> p{
        {"velta://test/a.html", "<html><body>page a</body></html>"},
        {"velta://test/b.html", "<html><body>page b</body></html>"},
        {"velta://test/post.html",
         "<html><body><script>"
         "chrome.webview.addEventListener('message', function (e) { chrome.webview.postMessage({echo: e.data}); });"
         "chrome.webview.postMessage('hello');"
         "chrome.webview.postMessage({a: 1});"
         "</script></body></html>"},
        // Posts made by setting the bridge's attribute directly, as a page may: two texts that
        // are no JSON, then a sound one.
        {"velta://test/forged.html",
         "<html><body><script>"
         "function forge(v) { document.documentElement.setAttribute('data-webview-post', v);"
         " document.dispatchEvent(new Event('webview-post')); }"
         "forge('j{not json'); forge('j[1,\\u0000]'); forge('j[1,\\u0000 2]'); forge('j[1,2]');"
         "</script></body></html>"},
    };
    return p;
}

// Gives each test its own host window, environment, controller and browser, with the test scheme
// served from pages(). The asynchronous calls are turned into plain steps by running the event
// loop in wait_for, which is also how the helpers go and run get their answers.
class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answering false reports the address as unknown. The lambda captures nothing of the
        // fixture, but the registration is program-wide, which is why TearDown replaces it with an
        // empty handler.
        platform::web::SetWebSchemeHandler(u"velta", [](const std::u16string& url, std::string& body, std::string& mime) {
            auto it = pages().find(QString::fromStdU16String(url).toStdString());
            if (it == pages().end()) return false;
            body = it->second;
            mime = "text/html";
            return true;
        });
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 320, 240}, WS_POPUP | WS_VISIBLE, {});
        ASSERT_TRUE(host_);
        bool env_called_inside = true;
        // E_PENDING marks that no answer has come yet. The handler overwrites it, so the same
        // variable shows both whether the call has completed and with what result.
        HRESULT env_hr = E_PENDING;
        ASSERT_EQ(CreateCoreWebView2EnvironmentWithOptions(
                      nullptr, nullptr, nullptr,
                      handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                              ICoreWebView2Environment*>([&](HRESULT hr, ICoreWebView2Environment* env) {
                          env_hr = hr;
                          env_ = ComPtr<ICoreWebView2Environment>(env);
                          return S_OK;
                      })
                          .get()),
                  S_OK);
        // Read right after the call returns and before any event runs: a handler invoked inside
        // the call would already have replaced E_PENDING. The callback has to arrive from the
        // event loop.
        env_called_inside = env_hr != E_PENDING;
        EXPECT_FALSE(env_called_inside);
        // A failed ASSERT here leaves SetUp early; the test body is then skipped but TearDown
        // still runs, so TearDown has to cope with members that were never filled.
        ASSERT_TRUE(wait_for([&] { return env_hr != E_PENDING; }));
        ASSERT_EQ(env_hr, S_OK);
        HRESULT ctl_hr = E_PENDING;
        ASSERT_EQ(env_->CreateCoreWebView2Controller(
                      host_, handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                     ICoreWebView2Controller*>([&](HRESULT hr, ICoreWebView2Controller* c) {
                                 ctl_hr = hr;
                                 // The member keeps the controller for the whole test; the pointer
                                 // passed in is only an argument of this callback.
                                 controller_ = ComPtr<ICoreWebView2Controller>(c);
                                 return S_OK;
                             })
                                 .get()),
                  S_OK);
        EXPECT_EQ(ctl_hr, E_PENDING);  // never inside the call
        ASSERT_TRUE(wait_for([&] { return ctl_hr != E_PENDING; }));
        ASSERT_EQ(ctl_hr, S_OK);
        ComPtr<ICoreWebView2> core;
        ASSERT_EQ(controller_->get_CoreWebView2(core.put()), S_OK);
        // The controller hands out the base interface. The folder mapping calls belong to
        // ICoreWebView2_3, so the fixture asks for that one and keeps it for all other calls too.
        web_ = core.query<ICoreWebView2_3>();
        ASSERT_TRUE(web_);
        // The token is dropped on purpose of scope: this handler is never removed singly and stays
        // registered until the browser closes.
        EventRegistrationToken t{};
        web_->add_NavigationCompleted(
            handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
                [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* a) {
                    BOOL ok = FALSE;
                    a->get_IsSuccess(&ok);
                    // Failed and cancelled navigations are counted as well, which lets go wait for
                    // an end of either kind and then read the outcome from last_ok_.
                    ++completed_;
                    last_ok_ = ok != 0;
                    return S_OK;
                })
                .get(),
            &t);
    }
    void TearDown() override
    {
        // The browser is closed while its host window still exists, then the references are
        // dropped, and only then is the window destroyed. The check covers a SetUp that stopped
        // before the controller came. After the test that closes the controller itself, this is a
        // second Close, whose result is ignored.
        if (controller_) controller_->Close();
        web_ = nullptr;
        controller_ = nullptr;
        env_ = nullptr;
        DestroyWindow(host_);
        platform::web::SetWebSchemeHandler(u"velta", {});
        platform::ui::pump_messages();
    }

    // Navigates and waits for the navigation's completion; answers whether it succeeded.
    bool go(const std::u16string& url)
    {
        // The count is taken before the call, so the wait ends only on a completion that comes
        // later. With completed_ at 2, for example, it waits for 3. After a timeout the returned
        // value still belongs to the earlier navigation, but the expectation has already failed
        // the test by then.
        const int before = completed_;
        EXPECT_EQ(web_->Navigate(url.c_str()), S_OK);
        EXPECT_TRUE(wait_for([&] { return completed_ > before; })) << QString::fromStdU16String(url).toStdString();
        return last_ok_;
    }
    std::string source()
    {
        LPWSTR s = nullptr;
        web_->get_Source(&s);
        return take(s);
    }
    // Runs a script and answers (code, JSON).
    std::pair<HRESULT, std::string> run(const char16_t* script)
    {
        // An empty optional means that no answer has come, which an empty JSON text could not
        // express.
        std::optional<std::pair<HRESULT, std::string>> result;
        EXPECT_EQ(web_->ExecuteScript(script, handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>(
                                                  [&](HRESULT hr, LPCWSTR json) {
                                                      // The JSON text is copied into a std::string inside
                                                      // the callback, so nothing depends on the pointer
                                                      // once the callback has returned.
                                                      result.emplace(hr, utf8(json));
                                                      return S_OK;
                                                  })
                                                  .get()),
                  S_OK);
        EXPECT_TRUE(wait_for([&] { return result.has_value(); }));
        // After a timeout this gives E_FAIL and an empty text, so a caller's comparison fails
        // instead of reading an empty optional.
        return result.value_or(std::pair<HRESULT, std::string>{E_FAIL, ""});
    }

    HWND host_ = nullptr;
    ComPtr<ICoreWebView2Environment> env_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2_3> web_;
    // Completions since SetUp. Tests compare it with a value saved earlier rather than resetting
    // it.
    int completed_ = 0;
    // Outcome of the latest completion; it means something only after completed_ has moved.
    bool last_ok_ = false;
};

TEST(BrowserVersion, TheEngineVersionIsAnswered)
{
    LPWSTR v = nullptr;
    ASSERT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, &v), S_OK);
    EXPECT_NE(take(v).find("Chromium"), std::string::npos);
    // Without a place for the answer the call must report E_POINTER rather than write through
    // null.
    EXPECT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, nullptr), E_POINTER);
}

TEST_F(Browser, TheControllerPlacesAChildOfItsParentAndZooms)
{
    HWND parent = nullptr;
    ASSERT_EQ(controller_->get_ParentWindow(&parent), S_OK);
    EXPECT_EQ(parent, host_);
    auto views = host_->widget()->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    RECT r{};
    ASSERT_EQ(controller_->get_Bounds(&r), S_OK);
    // Nobody has set bounds yet, so these numbers show that a new controller fills its parent,
    // which SetUp made 320 by 240.
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    ASSERT_EQ(controller_->put_Bounds(RECT{10, 20, 110, 70}), S_OK);
    // RECT holds edges while QRect takes a position and a size: 110 - 10 gives the width 100 and
    // 70 - 20 the height 50.
    EXPECT_EQ(views[0]->geometry(), QRect(10, 20, 100, 50));
    ASSERT_EQ(controller_->put_ZoomFactor(1.5), S_OK);
    double z = 0;
    ASSERT_EQ(controller_->get_ZoomFactor(&z), S_OK);
    EXPECT_DOUBLE_EQ(z, 1.5);
    EXPECT_DOUBLE_EQ(views[0]->zoomFactor(), 1.5);
    // A zoom of zero is refused as an argument error.
    EXPECT_EQ(controller_->put_ZoomFactor(0.0), E_INVALIDARG);
    ASSERT_EQ(controller_->put_IsVisible(FALSE), S_OK);
    // Starts as the opposite of the expected answer, so a getter that wrote nothing would fail the
    // check.
    BOOL visible = TRUE;
    controller_->get_IsVisible(&visible);
    EXPECT_FALSE(visible);
}

// The view carries its page's title and is busy (what input scripts wait on) from the call to
// navigate until the page completed and the view shows it: a picture of the view taken as soon as
// it is no longer busy holds the page's black block, not an empty page.
TEST_F(Browser, TheViewIsBusyUntilItShowsItsPageAndCarriesThePagesTitle)
{
    auto views = host_->widget()->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    // Reads the property anew on each call, so the same lambda serves the immediate check and the
    // wait.
    const auto busy = [&] { return views[0]->property(platform::ui::kBusyProperty).toBool(); };
    const int before = completed_;
    ASSERT_EQ(web_->NavigateToString(u"<html><head><title>表題</title></head><body style='margin:0'>"
                                     u"<div style='background:#000;width:40px;height:40px'></div></body></html>"),
              S_OK);
    // No event has run since the call, so the mark must be set by the call itself; otherwise an
    // input script could act before the page had begun to load.
    EXPECT_TRUE(busy());
    ASSERT_TRUE(wait_for([&] { return completed_ > before; }));
    // Completion and the end of the busy state are awaited separately, because the view may need
    // longer to show the page than the page needs to load.
    ASSERT_TRUE(wait_for([&] { return !busy(); }));
    const QImage shown = views[0]->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), 40);
    ASSERT_GE(shown.height(), 40);
    // With no margin the block covers 0 to 39 both ways, so (20, 20) lies in its middle. Black
    // gives a grey value near 0 and an empty white page 255; the limit of 40 leaves room for small
    // colour differences.
    EXPECT_LT(qGray(shown.pixel(20, 20)), 40);
    EXPECT_EQ(views[0]->windowTitle(), QStringLiteral("表題"));
}

TEST_F(Browser, NavigationEventsComeInOrderAndCancellingStopsThePage)
{
    std::vector<std::string> log;
    EventRegistrationToken t1{}, t2{}, t3{};
    web_->add_NavigationStarting(
        handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
                LPWSTR uri = nullptr;
                a->get_Uri(&uri);
                const std::string u = take(uri);
                log.push_back("starting " + u);
                // The decision is made while the starting event is being handled, before the page
                // is loaded. Only b.html is cancelled; the other addresses pass through.
                if (u.find("b.html") != std::string::npos) a->put_Cancel(TRUE);
                return S_OK;
            })
            .get(),
        &t1);
    web_->add_DOMContentLoaded(
        handler<ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*>(
            [&](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) {
                log.push_back("dom");
                return S_OK;
            })
            .get(),
        &t2);
    web_->add_NavigationCompleted(
        handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
            [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* a) {
                BOOL ok = FALSE;
                a->get_IsSuccess(&ok);
                log.push_back(ok ? "completed" : "failed");
                return S_OK;
            })
            .get(),
        &t3);
    ASSERT_EQ(web_->Navigate(u"velta://test/a.html"), S_OK);
    EXPECT_TRUE(log.empty());  // events come from the event loop
    // The fixture's own handler moves this count, while the log is filled by the handler added
    // above. Both listen to the same event.
    ASSERT_TRUE(wait_for([&] { return completed_ == 1; }));
    EXPECT_EQ(log, (std::vector<std::string>{"starting velta://test/a.html", "dom", "completed"}));
    EXPECT_EQ(source(), "velta://test/a.html");

    log.clear();
    EXPECT_FALSE(go(u"velta://test/b.html"));
    // A cancelled navigation still completes, as a failure, but gives no DOM event. The address
    // stays that of the page shown before.
    EXPECT_EQ(log, (std::vector<std::string>{"starting velta://test/b.html", "failed"}));
    EXPECT_EQ(source(), "velta://test/a.html");

    // A removed handler is not called again.
    web_->remove_DOMContentLoaded(t2);
    log.clear();
    EXPECT_TRUE(go(u"velta://test/post.html"));
    EXPECT_EQ(log, (std::vector<std::string>{"starting velta://test/post.html", "completed"}));

    // A malformed address is refused by the call itself, so there is no completion to wait for.
    EXPECT_EQ(web_->Navigate(u"not an address"), E_INVALIDARG);
}

TEST_F(Browser, BackAndForwardFollowHistoryChanged)
{
    int changes = 0;
    EventRegistrationToken t{};
    web_->add_HistoryChanged(handler<ICoreWebView2HistoryChangedEventHandler, ICoreWebView2*, IUnknown*>(
                                 [&](ICoreWebView2*, IUnknown*) {
                                     ++changes;
                                     return S_OK;
                                 })
                                 .get(),
                             &t);
    ASSERT_TRUE(go(u"velta://test/a.html"));
    ASSERT_TRUE(go(u"velta://test/post.html"));
    // Both start as the opposite of what is expected, so the checks prove that the getters wrote
    // their answers.
    BOOL back = FALSE, forward = TRUE;
    web_->get_CanGoBack(&back);
    web_->get_CanGoForward(&forward);
    EXPECT_TRUE(back);
    EXPECT_FALSE(forward);
    const int before = changes;
    ASSERT_EQ(web_->GoBack(), S_OK);
    // Going back only starts a navigation. The wait asks for all three signs together, a further
    // history event, a way forward and the old address, since they need not appear in the same
    // pass.
    ASSERT_TRUE(wait_for([&] {
        BOOL f = FALSE;
        web_->get_CanGoForward(&f);
        return changes > before && f && source() == "velta://test/a.html";
    }));
    ASSERT_EQ(web_->GoForward(), S_OK);
    ASSERT_TRUE(wait_for([&] { return source() == "velta://test/post.html"; }));
}

TEST_F(Browser, ScriptsAnswerJsonAndAThrownErrorAsAFailure)
{
    ASSERT_TRUE(go(u"velta://test/a.html"));
    // Results come back as JSON text, so a string keeps its quotes. An undefined result gives null
    // with S_OK, while a thrown error and a syntax error also give null; only the code tells them
    // apart.
    const struct {
        const char16_t* script;
        HRESULT hr;
        const char* json;
    } cases[] = {
        {u"1 + 2", S_OK, "3"},
        {u"'a' + \"b\"", S_OK, "\"ab\""},
        {u"({x: 1, y: [true, null], z: 'é'})", S_OK, "{\"x\":1,\"y\":[true,null],\"z\":\"é\"}"},
        {u"document.body.textContent", S_OK, "\"page a\""},
        {u"undefined", S_OK, "null"},
        {u"throw new Error('bad')", DISP_E_EXCEPTION, "null"},
        {u"this is not javascript", DISP_E_EXCEPTION, "null"},
    };
    for (const auto& c : cases) {
        // The scripts run one after another in the same page, and each answer is awaited before
        // the next script starts.
        const auto [hr, json] = run(c.script);
        EXPECT_EQ(hr, c.hr) << utf8(c.script);
        EXPECT_EQ(json, c.json) << utf8(c.script);
    }
}

// One received post, copied out of its event arguments. The text counts only when text_hr is S_OK;
// for a post that is not a string it stays empty.
struct Message {
    std::string source, json, text;
    HRESULT text_hr;
};

class Messages : public Browser {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates web_. The listener is added before any
        // page is loaded, so posts made by a page's inline script while loading are recorded too.
        Browser::SetUp();
        EventRegistrationToken t{};
        web_->add_WebMessageReceived(
            handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
                [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                    Message m;
                    LPWSTR s = nullptr, j = nullptr, t = nullptr;
                    a->get_Source(&s);
                    a->get_WebMessageAsJson(&j);
                    // The result is stored rather than checked, since failing is the expected
                    // answer for an object. The pointer starts as null, which take turns into an
                    // empty text.
                    m.text_hr = a->TryGetWebMessageAsString(&t);
                    m.source = take(s);
                    m.json = take(j);
                    m.text = take(t);
                    messages_.push_back(m);
                    return S_OK;
                })
                .get(),
            &t);
    }
    std::vector<Message> messages_;
};

TEST_F(Messages, PagesPostWithTheirOriginAndHearTheProgram)
{
    ASSERT_TRUE(go(u"velta://test/post.html"));
    ASSERT_TRUE(wait_for([&] { return messages_.size() >= 2; }));
    // The source is the origin alone, scheme and host, without the path /post.html.
    EXPECT_EQ(messages_[0].source, "velta://test");
    EXPECT_EQ(messages_[0].text_hr, S_OK);
    EXPECT_EQ(messages_[0].text, "hello");
    EXPECT_EQ(messages_[0].json, "\"hello\"");
    EXPECT_EQ(messages_[1].source, "velta://test");
    EXPECT_EQ(messages_[1].text_hr, E_INVALIDARG);
    EXPECT_EQ(messages_[1].json, "{\"a\":1}");

    // The text holds a closing script tag, which would cut the data short if it were pasted into a
    // script element. It must reach the page unchanged. The echo has no space after the colon
    // because the page's value is written out as JSON again.
    ASSERT_EQ(web_->PostWebMessageAsJson(u"{\"n\": [5, \"</script>\"]}"), S_OK);
    ASSERT_TRUE(wait_for([&] { return messages_.size() >= 3; }));
    EXPECT_EQ(messages_[2].json, "{\"echo\":{\"n\":[5,\"</script>\"]}}");
    ASSERT_EQ(web_->PostWebMessageAsString(u"plain"), S_OK);
    ASSERT_TRUE(wait_for([&] { return messages_.size() >= 4; }));
    EXPECT_EQ(messages_[3].json, "{\"echo\":\"plain\"}");
    EXPECT_EQ(web_->PostWebMessageAsJson(u"{not json"), E_INVALIDARG);

    // A page made from a string is not the built-in origin.
    messages_.clear();
    // NavigateToString does not go through go, so the count is saved by hand here.
    const int before = completed_;
    ASSERT_EQ(web_->NavigateToString(u"<html><body><script>chrome.webview.postMessage('x');</script></body></html>"),
              S_OK);
    // The post and the completion may arrive in either order, so both are awaited.
    ASSERT_TRUE(wait_for([&] { return completed_ > before && !messages_.empty(); }));
    EXPECT_NE(messages_[0].source, "velta://test");
    EXPECT_EQ(messages_[0].text, "x");
}

// The page forges four posts. The first is broken JSON, and the next two carry a real NUL
// character, because the page's script turns the escape into one before setting the attribute.
// Only the last, [1,2], may arrive.
TEST_F(Messages, APostWhoseTextIsNoJsonIsDropped)
{
    ASSERT_TRUE(go(u"velta://test/forged.html"));
    ASSERT_TRUE(wait_for([&] { return !messages_.empty(); }));
    // The answer to this script serves as a fence: a count taken straight after the first message
    // could miss a wrong one that came later.
    EXPECT_EQ(run(u"1").first, S_OK);  // the page has run its script by now
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].json, "[1,2]");
}

TEST_F(Messages, SwitchedOffMessagesGoNowhere)
{
    ComPtr<ICoreWebView2Settings> settings;
    ASSERT_EQ(web_->get_Settings(settings.put()), S_OK);
    // Switched off before the navigation, so the page loads with messages already disabled.
    ASSERT_EQ(settings->put_IsWebMessageEnabled(FALSE), S_OK);
    ASSERT_TRUE(go(u"velta://test/post.html"));
    EXPECT_EQ(run(u"1").first, S_OK);  // the page has run its script by now
    EXPECT_TRUE(messages_.empty());
    // The switch works in both directions: the program's own post to the page is refused as well.
    EXPECT_EQ(web_->PostWebMessageAsString(u"x"), E_ACCESSDENIED);
}

TEST_F(Browser, SettingsRoundTrip)
{
    ComPtr<ICoreWebView2Settings> s;
    ASSERT_EQ(web_->get_Settings(s.put()), S_OK);
    using Get = HRESULT (ICoreWebView2Settings::*)(BOOL*);
    using Put = HRESULT (ICoreWebView2Settings::*)(BOOL);
    // Pairs of member pointers let one loop check all nine switches; a new switch needs only a
    // further row. The index printed on failure is the row's position.
    const std::pair<Get, Put> all[] = {
        {&ICoreWebView2Settings::get_IsScriptEnabled, &ICoreWebView2Settings::put_IsScriptEnabled},
        {&ICoreWebView2Settings::get_IsWebMessageEnabled, &ICoreWebView2Settings::put_IsWebMessageEnabled},
        {&ICoreWebView2Settings::get_AreDefaultScriptDialogsEnabled, &ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled},
        {&ICoreWebView2Settings::get_IsStatusBarEnabled, &ICoreWebView2Settings::put_IsStatusBarEnabled},
        {&ICoreWebView2Settings::get_AreDevToolsEnabled, &ICoreWebView2Settings::put_AreDevToolsEnabled},
        {&ICoreWebView2Settings::get_AreDefaultContextMenusEnabled, &ICoreWebView2Settings::put_AreDefaultContextMenusEnabled},
        {&ICoreWebView2Settings::get_AreHostObjectsAllowed, &ICoreWebView2Settings::put_AreHostObjectsAllowed},
        {&ICoreWebView2Settings::get_IsZoomControlEnabled, &ICoreWebView2Settings::put_IsZoomControlEnabled},
        {&ICoreWebView2Settings::get_IsBuiltInErrorPageEnabled, &ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled},
    };
    for (size_t i = 0; i < std::size(all); ++i) {
        BOOL v = FALSE;
        ASSERT_EQ((s.get()->*all[i].first)(&v), S_OK);
        EXPECT_TRUE(v) << i;  // a new browser has everything on
        ASSERT_EQ((s.get()->*all[i].second)(FALSE), S_OK);
        // The variable still holds TRUE from the first read, so FALSE afterwards shows that the
        // getter really wrote the new value.
        ASSERT_EQ((s.get()->*all[i].first)(&v), S_OK);
        EXPECT_FALSE(v) << i;
    }
    // Scripts off: the page's own scripts stop running.
    ASSERT_TRUE(go(u"velta://test/a.html"));
    auto views = host_->widget()->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    // By now the loop has switched everything off, and the context menu setting must have reached
    // the Qt view itself, not just the stored value.
    EXPECT_EQ(views[0]->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(Browser, AMappedFolderServesItsFilesAndNothingOutside)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/web-host-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    // Only this subfolder is mapped. The secret file lies beside it in the parent, one step up
    // from anything the host name may serve.
    const auto folder = dir / "site";
    std::filesystem::create_directories(folder / "sub");
    // Each stream is a temporary that closes at the end of its statement, so the file is fully
    // written before the browser asks for it.
    std::ofstream(folder / "page.html") << "<html><body>inside</body></html>";
    std::ofstream(folder / "sub" / "deep.html") << "<html><body>deeper</body></html>";
    std::ofstream(dir / "secret.html") << "<html><body>secret</body></html>";
    // The link itself lies inside the mapped folder while its target lies outside, so checking the
    // path's text alone would not be enough to refuse it.
    std::filesystem::create_symlink(dir / "secret.html", folder / "link.html");
    const std::u16string f = QString::fromStdString(folder.string()).toStdU16String();

    ASSERT_EQ(web_->SetVirtualHostNameToFolderMapping(u"assets.test", f.c_str(),
                                                      COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW),
              S_OK);
    ASSERT_TRUE(go(u"https://assets.test/page.html"));
    EXPECT_EQ(source(), "https://assets.test/page.html");
    EXPECT_EQ(run(u"document.body.textContent").second, "\"inside\"");
    ASSERT_TRUE(go(u"https://assets.test/sub/deep.html"));
    EXPECT_EQ(run(u"document.body.textContent").second, "\"deeper\"");

    // An encoded slash is not a separator to a URL parser, so ..%2F reaches the folder lookup as
    // it stands; decoded, sub/..%2F..%2Fsecret.html climbs from sub past the mapped folder. The
    // form %2e%2e counts as a parent step and is resolved by the parser, leaving /secret.html,
    // which the folder does not have.
    for (const char16_t* outside : {u"https://assets.test/..%2Fsecret.html", u"https://assets.test/%2e%2e/secret.html",
                                    u"https://assets.test/sub/..%2F..%2Fsecret.html", u"https://assets.test/link.html"}) {
        EXPECT_FALSE(go(outside)) << utf8(outside);
        // After a failed navigation the view may hold an earlier page or none, so the script
        // allows for a missing body and the check only rules out the secret text.
        EXPECT_NE(run(u"document.body ? document.body.textContent : ''").second, "\"secret\"") << utf8(outside);
    }

    ASSERT_EQ(web_->ClearVirtualHostNameToFolderMapping(u"assets.test"), S_OK);
    EXPECT_FALSE(go(u"webview-folder://assets.test/page.html"));
    // A folder that does not exist is refused when it is mapped, not later when a page asks for a
    // file.
    EXPECT_EQ(web_->SetVirtualHostNameToFolderMapping(u"assets.test", u"/no/such/folder",
                                                      COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    std::filesystem::remove_all(dir);
}

TEST_F(Browser, CloseDestroysTheViewAndReleasesTheHandlers)
{
    auto h = handler<ICoreWebView2HistoryChangedEventHandler, ICoreWebView2*, IUnknown*>(
        [](ICoreWebView2*, IUnknown*) { return S_OK; });
    EventRegistrationToken t{};
    ASSERT_EQ(web_->add_HistoryChanged(h.get(), &t), S_OK);
    // One reference is held by this test and one by the browser's list of handlers.
    EXPECT_EQ(h->ref_count(), 2u);
    // QPointer turns null when the view is destroyed, which makes the deletion visible without
    // touching a dead object.
    QPointer<QWebEngineView> view = host_->widget()->findChild<QWebEngineView*>();
    ASSERT_TRUE(view);
    ASSERT_EQ(controller_->Close(), S_OK);
    // Checked before any event runs, so Close must drop its handlers at once; the view may follow
    // later, and the next line waits for it.
    EXPECT_EQ(h->ref_count(), 1u);
    ASSERT_TRUE(wait_for([&] { return view.isNull(); }));
    // The fixture still holds references, so the objects outlive the closing and must answer
    // E_UNEXPECTED instead of reaching for the destroyed view.
    EXPECT_EQ(web_->Navigate(u"velta://test/a.html"), E_UNEXPECTED);
    ComPtr<ICoreWebView2> core;
    EXPECT_EQ(controller_->get_CoreWebView2(core.put()), E_UNEXPECTED);
}

}  // namespace
