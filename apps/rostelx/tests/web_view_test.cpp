// The web companion view in the started program's document window, over a stand-in browser that
// records what the view posts to its page: the answers to GET, POST and ReqSLM (their exact
// texts), the format and command messages, the change notices of a registered page, the history
// and the zoom, and the splash that the first view closes.
#include <common/first_start.h>
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <platform/web/webview2.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <revertix/revertix.h>

#include <nlohmann/json.hpp>

#include "child_frame.h"
#include "main_frame.h"
#include "rostelx_app.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"
#include "stand_in_browser.h"
#include "web_view.h"

namespace {

using platform::ComPtr;
using namespace rostelx;

// What the page side saw: every JSON message posted, the addresses asked for and the zoom.
struct PageSide {
    // UTF-8 copies in the order posted. ask() empties the list first; code that triggers notices
    // in other ways has to clear it itself before comparing.
    std::vector<std::string> posted;
    // Oldest first; getSource() answers the last entry as the current address.
    std::vector<std::u16string> navigated;
    // A factor, not a percentage: a zoom of 150 % arrives here as 1.5.
    double zoom = 1.0;
    // While true, posting fails and the message is not recorded.
    bool refuse_posts = false;
    HWND parent = nullptr;
};
PageSide g_page;

std::string utf8(std::u16string_view text) { return platform::utf16_to_utf8(text); }

// Keeps no state of its own: what the view asks of it lands in g_page, where a test can read it
// without holding the browser.
class StandInBrowser final : public apps_common_test::StandInBrowserBase {
public:
    LPWSTR getSource() override
    {
        // A browser that has not navigated yet answers about:blank; back() must not be called on
        // the empty list.
        return HandOut(g_page.navigated.empty() ? std::u16string(u"about:blank") : g_page.navigated.back());
    }
    bool navigate(LPCWSTR uri) override
    {
        // Records the address and loads nothing. It raises no navigation event either, so the
        // history test calls CWebView::OnNavigationStarting itself.
        g_page.navigated.emplace_back(uri);
        return true;
    }
    bool postWebMessageAsJson(LPCWSTR json) override
    {
        if (g_page.refuse_posts) return false;
        g_page.posted.push_back(utf8(json));
        return true;
    }
    // Reads and writes in one call: null leaves the zoom alone, a value is stored first, and the
    // zoom then in force is answered.
    double zoomFactor(const double* value) override
    {
        if (value) g_page.zoom = *value;
        return g_page.zoom;
    }
};

WebView2Wrapper* make_stand_in(HWND parent)
{
    g_page.parent = parent;
    return new StandInBrowser;
}

class RostelXWebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_page = PageSide{};
        // Has to precede InitInstance, because the first document window and its web view come up
        // during the start and ask for a browser then.
        CWebView::SetBrowserMaker(&make_stand_in);
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        app_ = std::make_unique<CRostelXApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = MainFrame();
        ASSERT_TRUE(main_);
        platform::ui::pump_messages();
        ASSERT_TRUE(ActiveDocument());
        ASSERT_TRUE(view());
    }
    void TearDown() override
    {
        // Queued before ExitInstance so that a question asked while closing, such as one about a
        // modified document, is answered No instead of holding up the test.
        ui_->answers.assign(8, IDNO);
        app_->ExitInstance();
        app_.reset();
        platform::ui::pump_messages();
        CWebView::SetBrowserMaker(nullptr);
    }
    // SendMessage returns after the command has been handled, so a test can check the effect on
    // its next line.
    void send(UINT id) { SendMessage(main_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CRostelXDoc* doc() const { return ActiveDocument(); }
    // Follows the active window: after a second document is opened this is the new window's view,
    // and null when no window is active.
    CWebView* view() const { return main_->ActiveChild() ? main_->ActiveChild()->web_view() : nullptr; }
    // Posts one request as the page does and answers what the view posted back.
    std::vector<std::string> ask(std::u16string_view request)
    {
        g_page.posted.clear();
        view()->OnWebMessage(request);
        return g_page.posted;
    }
    std::vector<std::u16string> boxes() const
    {
        std::vector<std::u16string> out;
        // Joined as "text|caption", the form in which the tests write the expected boxes.
        for (const auto& b : ui_->boxes) out.push_back(b.text + u"|" + b.caption);
        return out;
    }
    // Asks the item itself rather than the posted JSON, so a rename is checked in the document.
    std::string current_name() const
    {
        platform::Bstr name;
        if (ComPtr<IRostel> item = doc()->CurrentItem()) item->get_Name(name.put());
        return utf8(name.str());
    }

    // The order of these members matters: scoped_ is built from ui_, and app_ is declared after
    // both so that it is destroyed before the service goes.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<CRostelXApp> app_;
    CMainFrame* main_ = nullptr;
};

TEST_F(RostelXWebViewTest, TheFirstViewShowsTheStartPageAndClosesTheSplash)
{
    EXPECT_FALSE(IsWindow(app_->SplashWindow()));
    ASSERT_FALSE(g_page.navigated.empty());
    EXPECT_EQ(g_page.navigated.front(), u"rostel://start/");
    EXPECT_EQ(g_page.parent, view()->hwnd());
    // An index of -1 is an empty history: the start page was asked for, but no navigation event
    // has been reported to the view.
    EXPECT_EQ(view()->m_history.index(), -1);
    EXPECT_EQ(view()->ShownAddress(), u"rostel://start/");
}

TEST_F(RostelXWebViewTest, AnswersAreCompactInMemberOrderWithTextAsItIs)
{
    // The whole document: its JSON as the value of "data", the document's status text.
    platform::Bstr json, status;
    // The expected answer is built from the document's own JSON interface, so the test needs no
    // fixed copy of a new document's content.
    ComPtr<IQJson> face = doc()->m_pItemDocument.query<IQJson>();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->Get(platform::Bstr(u"all").get(), json.put(), status.put()), S_OK);
    const auto all = ask(uR"({"cmd":"GET","class":"all","data":""})");
    ASSERT_EQ(all.size(), 1u);
    const nlohmann::json data = nlohmann::json::parse(utf8(json.str()));
    // Parsing and dumping again gives the compact form: nlohmann::json sorts an object's members
    // by name, -1 means no line breaks, and false leaves non-ASCII text unescaped. The status text
    // is pasted in as it is, so it must contain nothing that JSON would escape.
    EXPECT_EQ(all[0], R"({"class":"all","data":)" + data.dump(-1, ' ', false) + R"(,"msg":")" + utf8(status.str()) +
                          R"(","type":"Return"})");
    EXPECT_NE(all[0].find("項目マスター"), std::string::npos);
    EXPECT_EQ(all[0].find("\\u"), std::string::npos);

    // A class the item document does not answer: its status text, no data.
    platform::Bstr none_json, none_status;
    // The result code is not looked at; just the status text is needed for the expected answer.
    face->Get(platform::Bstr(u"nothing").get(), none_json.put(), none_status.put());
    // The request's own data, "x", is not echoed: an error carries empty data.
    EXPECT_EQ(ask(uR"({"cmd":"GET","class":"nothing","data":"x"})"),
              std::vector<std::string>{R"({"class":"nothing","data":"","msg":")" + utf8(none_status.str()) +
                                       R"(","type":"Error"})"});
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(RostelXWebViewTest, MalformedRequestsAndUnknownCommandsGetAMessageAndNoAnswer)
{
    // Both strings must outlive the table below, whose rows hold references to them.
    const std::u16string format = std::u16string(strings::kWebBoxFormat) + u"|" + strings::kWebCaption;
    const std::u16string command = std::u16string(strings::kWebBoxCommand) + u"|" + strings::kWebCaption;
    const struct {
        std::u16string_view request;
        const std::u16string& box;
    } cases[] = {
        {u"not json", format},
        {uR"({"cmd":"GET","class":"all"})", format},                     // no data
        {uR"({"cmd":"GET","class":"all","data":{"a":1}})", format},      // data an object
        {uR"({"cmd":1,"class":"all","data":""})", format},               // cmd a number
        {uR"(["GET","all",""])", format},                                // not an object
        {uR"({"cmd":"get","class":"all","data":""})", command},          // commands keep their case
        {uR"({"cmd":"DELETE","class":"all","data":""})", command},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that every request has to bring exactly one box of its own.
        ui_->boxes.clear();
        EXPECT_TRUE(ask(c.request).empty()) << utf8(c.request);
        EXPECT_EQ(boxes(), std::vector<std::u16string>{c.box}) << utf8(c.request);
    }
}

TEST_F(RostelXWebViewTest, APostIsOneUndoStepAndIsToldOnlyToARegisteredPage)
{
    ComPtr<IQJson> face = doc()->m_pItemDocument.query<IQJson>();
    platform::Bstr cur, status;
    ASSERT_EQ(face->Get(platform::Bstr(u"CUR").get(), cur.put(), status.put()), S_OK);
    nlohmann::json item = nlohmann::json::parse(utf8(cur.str()));
    const std::string before = current_name();
    // The name alone is changed; the other members go back as they were read.
    item["name"] = "電気設備";
    // The data member is JSON text inside JSON: item.dump() makes a string, and the outer dump
    // escapes its quotes, as in "data":"{\"name\":...}". An object in its place would be a format
    // error, as the malformed cases show.
    const std::u16string post = platform::utf8_to_utf16(
        nlohmann::json{{"cmd", "POST"}, {"class", "CUR"}, {"data", item.dump()}}.dump());

    // Unregistered: the change is made, nothing is posted.
    EXPECT_TRUE(ask(post).empty());
    EXPECT_EQ(current_name(), "電気設備");
    EXPECT_TRUE(doc()->IsModified()) << "modified";
    // One undo command restores the old name, so the post was a single step. It also has to come
    // before the registration below, because an undo ends a registration, and it makes the second
    // post a real change again.
    send(ID_EDIT_UNDO);
    EXPECT_EQ(current_name(), before);

    // Registered: one "update" notice and no answer.
    const auto slm = ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    ASSERT_EQ(slm.size(), 1u);
    // Just the beginning and the end are compared; the text between them is left open.
    EXPECT_TRUE(slm[0].starts_with(R"({"class":"all","data":"","msg":"スカイルーム利用〇:)")) << slm[0];
    EXPECT_TRUE(slm[0].ends_with(R"(:","type":"Ack"})")) << slm[0];
    ASSERT_TRUE(view()->IsRegistered());
    // The notice is the whole reply: a successful POST has no answer of its own, which is why the
    // unregistered page above heard nothing.
    EXPECT_EQ(ask(post), std::vector<std::string>{R"({"class":"all","data":"","msg":"update","type":"Notify"})"});
    EXPECT_EQ(current_name(), "電気設備");

    // A refused change: taken back, answered with the document's status text.
    const auto refused = ask(uR"({"cmd":"POST","class":"CUR","data":"{\"name\":"})");
    // The outer request is well formed and its data is the broken text {"name": so it passes the
    // view's format check and is refused as a change. Hence an error answer instead of a message
    // box, and no update notice beside it.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].starts_with(R"({"class":"CUR","data":"","msg":")")) << refused[0];
    EXPECT_TRUE(refused[0].ends_with(R"(","type":"Error"})")) << refused[0];
    EXPECT_EQ(current_name(), "電気設備");
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(RostelXWebViewTest, ChangeNoticesFollowTheCodesAndEndWithDetach)
{
    // Before the page registers nothing is told.
    g_page.posted.clear();
    EXPECT_EQ(view()->OnChanged(1), S_OK);
    EXPECT_TRUE(g_page.posted.empty());

    ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    ASSERT_TRUE(view()->IsRegistered());
    // Compared through IUnknown, the one interface whose pointer COM guarantees to be the same for
    // the same object.
    EXPECT_EQ(view()->RegisteredDocument(), doc()->m_pItemDocument.query<IUnknown>().get());
    const std::string update = R"({"class":"all","data":"","msg":"update","type":"Notify"})";
    // Three outcomes: S_OK with a message, S_OK with an empty list for a code that is accepted but
    // not passed on (4 and 5), and S_FALSE for one that is not handled (7). Code -10 has a message
    // text of its own.
    const struct {
        LONG code;
        HRESULT answer;
        std::vector<std::string> told;
    } cases[] = {
        {1, S_OK, {update}},
        {2, S_OK, {update}},
        {3, S_OK, {update}},
        {-1, S_OK, {update}},
        {4, S_OK, {}},
        {5, S_OK, {}},
        {-10, S_OK, {R"({"class":"all","data":"","msg":"update_with_calset","type":"Notify"})"}},
        {7, S_FALSE, {}},
    };
    for (const auto& c : cases) {
        g_page.posted.clear();
        EXPECT_EQ(view()->OnChanged(c.code), c.answer) << c.code;
        EXPECT_EQ(g_page.posted, c.told) << c.code;
    }
    // A change through a command reaches the page through the document's own notice.
    g_page.posted.clear();
    send(ID_ITEM_ADD);
    EXPECT_FALSE(g_page.posted.empty());
    // The first notice alone is compared, so adding an item may cause more than one.
    EXPECT_EQ(g_page.posted.front(), update);

    // The undo detaches every listener: the page is told and must register again.
    g_page.posted.clear();
    send(ID_EDIT_UNDO);
    // The list must match exactly: the undo brings "detach" and no "update" with it.
    EXPECT_EQ(g_page.posted, std::vector<std::string>{R"({"class":"all","data":"","msg":"detach","type":"Notify"})"});
    EXPECT_FALSE(view()->IsRegistered());
    EXPECT_EQ(view()->RegisteredDocument(), nullptr);
    EXPECT_EQ(view()->Cookie(), 0u);
    g_page.posted.clear();
    // The same code posted an update while the page was registered; now it must be silent.
    view()->OnChanged(1);
    EXPECT_TRUE(g_page.posted.empty());

    // Registered again, the page hears "detach" when the document closes.
    ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    ASSERT_TRUE(view()->IsRegistered());
    g_page.posted.clear();
    doc()->DeleteContents();
    EXPECT_EQ(g_page.posted, std::vector<std::string>{R"({"class":"all","data":"","msg":"detach","type":"Notify"})"});
}

TEST_F(RostelXWebViewTest, WithoutAnItemDocumentEveryRequestIsAnErrorAndThePageStaysUnregistered)
{
    // Moved out rather than released: the document is left without an item document while held
    // keeps the object alive to be put back.
    ComPtr<IRostelDocument> held = std::move(doc()->m_pItemDocument);
    const auto slm = ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    ASSERT_EQ(slm.size(), 1u);
    EXPECT_TRUE(slm[0].starts_with(R"({"class":"all","data":"","msg":"スカイルーム利用×:)")) << slm[0];
    EXPECT_TRUE(slm[0].ends_with(R"(","type":"Error"})")) << slm[0];
    EXPECT_FALSE(view()->IsRegistered());
    EXPECT_EQ(ask(uR"({"cmd":"GET","class":"all","data":""})"),
              std::vector<std::string>{std::string(R"({"class":"all","data":"","msg":")") + strings::kWebMsgGetNoDocument +
                                       R"(","type":"Error"})"});
    EXPECT_EQ(ask(uR"({"cmd":"POST","class":"all","data":"{}"})"),
              std::vector<std::string>{std::string(R"({"class":"all","data":"","msg":")") +
                                       strings::kWebMsgPostNoDocument + R"(","type":"Error"})"});
    // Put back so that TearDown closes a complete document.
    doc()->m_pItemDocument = std::move(held);
}

TEST_F(RostelXWebViewTest, AnAnswerThatCannotBePostedIsReportedAndEndsTheRegistration)
{
    ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    ASSERT_TRUE(view()->IsRegistered());
    // Set after the first registration has succeeded, so the next request fails on a page that is
    // already registered.
    g_page.refuse_posts = true;
    // The answer cannot be delivered, and the view drops the existing registration as well.
    ask(uR"({"cmd":"ReqSLM","class":"all","data":""})");
    EXPECT_FALSE(view()->IsRegistered());
    ask(uR"({"cmd":"GET","class":"all","data":""})");
    // The boxes are not cleared in this test, so exactly these two, in this order, also show that
    // the first registration raised none. The two kinds of request use different captions.
    EXPECT_EQ(boxes(), (std::vector<std::u16string>{std::u16string(strings::kWebBoxSlmSend) + u"|" + strings::kWebCaptionSlm,
                                                    std::u16string(strings::kWebBoxGetSend) + u"|" + strings::kWebCaption}));
}

TEST_F(RostelXWebViewTest, TheHistoryIgnoresCaseAndBlankPagesAndTheBuiltInPagesIgnoreCase)
{
    // OnNavigationStarting is called with the browser, not the view, and the entries still reach
    // this view's history.
    WebView2Wrapper* browser = view()->browser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(CWebView::OnNavigationStarting(browser, u"ROSTEL://START/"));
    EXPECT_TRUE(CWebView::OnNavigationStarting(browser, u"about:blank"));
    EXPECT_TRUE(CWebView::OnNavigationStarting(browser, u"data:text/html,x"));
    EXPECT_TRUE(CWebView::OnNavigationStarting(browser, u"rostel://start/"));  // the same, ignoring case
    EXPECT_TRUE(CWebView::OnNavigationStarting(browser, u"rostel://version/"));
    EXPECT_EQ(view()->m_history.entries(),
              (std::vector<std::u16string>{u"ROSTEL://START/", u"rostel://version/"}));
    EXPECT_EQ(view()->m_history.index(), 1);
    EXPECT_EQ(view()->ShownAddress(), u"rostel://version/");
    // The built-in pages are not shown in a browser without a view.
    EXPECT_FALSE(CWebView::OnNavigationStarting(nullptr, u"Rostel://Version/"));

    const auto start = RostelBuiltInPage(u"ROSTEL://START/");
    ASSERT_TRUE(start);
    EXPECT_NE(start->find("Rostel-Xへようこそ"), std::string::npos);
    const auto version = RostelBuiltInPage(u"rostel://Version/");
    ASSERT_TRUE(version);
    // The expected version is taken from the build, so the test keeps up with version changes.
    EXPECT_NE(version->find(utf8(CWebView::BuildVersionInfo().version)), std::string::npos);
    // An address of the program's scheme that names no built-in page gives an empty optional.
    EXPECT_FALSE(RostelBuiltInPage(u"rostel://other/"));
    // A zero date gives empty text rather than a formatted date.
    EXPECT_EQ(CWebView::FormatVersionDate(0), u"");
}

TEST_F(RostelXWebViewTest, TheZoomAppliesToThePageAndTheStatusBarFollowsTheActiveWindow)
{
    CChildFrame* first = main_->ActiveChild();
    main_->SetZoom(150);
    EXPECT_DOUBLE_EQ(g_page.zoom, 1.5);
    send(platform::frame::ID_FILE_NEW);
    platform::ui::pump_messages();
    CChildFrame* second = main_->ActiveChild();
    ASSERT_NE(first, second);
    // A new window starts at 100 %, whatever the zoom of the window before it.
    EXPECT_EQ(main_->m_wndStatusBar.GetPaneText(ID_ZOOM), u"100%");
    main_->SetZoom(80);
    // The zoom is checked in each view here, because g_page.zoom is shared and holds just the last
    // value set.
    EXPECT_EQ(first->web_view()->m_nZoom, 150);
    EXPECT_EQ(second->web_view()->m_nZoom, 80);
    // Activating a window is enough to bring its zoom back to the status bar; SetZoom is not
    // called again.
    main_->MDIActivate(first);
    platform::ui::pump_messages();
    EXPECT_EQ(main_->m_wndStatusBar.GetPaneText(ID_ZOOM), u"150%");
}

// The real browser: a test page of the program's scheme talks with the view; the same page from
// another scheme or made from a string is not heard.
const char kTalkingPage[] =
    "<html><head><meta charset=\"utf-8\"></head><body><script>window.replies=[];var w=chrome.webview;"
    "w.addEventListener('message',function(e){window.replies.push(e.data);"
    "if(e.data.type==='Return'&&e.data['class']==='CUR'){var d=e.data.data;d.name='電気設備';"
    "w.postMessage(JSON.stringify({cmd:'POST','class':'CUR',data:JSON.stringify(d)}));}});"
    "w.postMessage(JSON.stringify({cmd:'GET','class':'all',data:''}));"
    "w.postMessage(JSON.stringify({cmd:'GET','class':'CUR',data:''}));</script></body></html>";

// Keeps the event loop turning while it waits, since the real browser's answers arrive as events.
// Returns whether the condition came true in time.
bool wait_for(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // processEvents leaves objects marked with deleteLater alone when it is called outside a
        // running loop, so they are deleted here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked once more, so a condition met in the very last round still counts.
    return done();
}

// Starts the application without installing a browser maker, so the view gets the real engine;
// message boxes are still recorded.
class RostelXRealPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both schemes get the same handler, so the talking page is identical under each and its
        // address alone decides whether it is heard.
        for (const char16_t* scheme : {u"rostel", u"velta"})
            platform::web::SetWebSchemeHandler(scheme, [](const std::u16string& url, std::string& body, std::string& mime) {
                mime = "text/html";
                if (url.ends_with(u"//test/page.html")) {
                    body = kTalkingPage;
                    return true;
                }
                auto page = RostelBuiltInPage(url);
                if (page) body = std::move(*page);
                return page.has_value();
            });
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        app_ = std::make_unique<CRostelXApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = MainFrame();
        ASSERT_TRUE(main_);
        platform::ui::pump_messages();
        ASSERT_TRUE(ActiveDocument());
        view_ = main_->ActiveChild()->web_view();
        ASSERT_TRUE(view_ && view_->browser());
    }
    void TearDown() override
    {
        ui_->answers.assign(8, IDNO);
        app_->ExitInstance();
        app_.reset();
        platform::ui::pump_messages();
        // The handlers are not tied to the fixture and would stay behind it: the program's own is
        // installed again and the one for velta is emptied, after the application is gone.
        InstallRostelScheme();
        platform::web::SetWebSchemeHandler(u"velta", {});
    }
    std::u16string boxes_text() const
    {
        std::u16string out;
        for (const auto& b : ui_->boxes) out += b.text + u";";
        return out;
    }
    std::string name() const
    {
        platform::Bstr text;
        if (ComPtr<IRostel> item = ActiveDocument()->CurrentItem()) item->get_Name(text.put());
        return utf8(text.str());
    }
    std::string script(const char16_t* code)
    {
        // The result is the value written as JSON: the string 'y' comes back with its quotes as
        // "y", a number as plain digits. A null result becomes an empty string.
        LPWSTR result = webview2_executeScriptSync(view_->browser(), code);
        std::string out = result ? utf8(result) : std::string();
        // The result has to be given back through the library's own release call, and only after
        // it has been copied.
        webview2_freeMemory(result);
        return out;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<CRostelXApp> app_;
    CMainFrame* main_ = nullptr;
    CWebView* view_ = nullptr;
};

TEST_F(RostelXRealPageTest, APageOfTheProgramsSchemeReadsAndRenamesOthersAreNotHeard)
{
    const std::string before = name();
    // Otherwise the wait for the new name further down would succeed at once and prove nothing.
    ASSERT_NE(before, "電気設備");

    // Another scheme's page and a page made from a string post the same requests: nothing.
    ASSERT_TRUE(view_->Navigate(u"velta://test/page.html"));
    // The page's script creates window.replies first and posts its requests in the same run, so
    // once replies can be seen the requests have been sent.
    ASSERT_TRUE(wait_for([&] { return script(u"window.replies ? 'y' : 'n'") == "\"y\""; }));
    ASSERT_TRUE(webview2_navigateToString(view_->browser(), QString::fromUtf8(kTalkingPage).toStdU16String().c_str()));
    // Checking replies alone is not enough, because the velta page still on show has it too; the
    // address must have changed first.
    ASSERT_TRUE(wait_for([&] {
        return !script(u"location.href").starts_with("\"velta:") && script(u"window.replies ? 'y' : 'n'") == "\"y\"";
    }));
    // The condition is false on purpose: this simply runs events for 800 ms, giving the requests
    // time to arrive before the checks that nothing happened.
    wait_for([] { return false; }, 800);
    EXPECT_EQ(name(), before);
    EXPECT_EQ(script(u"window.replies.length"), "0");
    EXPECT_FALSE(ActiveDocument()->IsModified());

    // The program's own page: the items' JSON comes back, and its POST renames the item.
    ASSERT_TRUE(view_->Navigate(u"rostel://test/page.html"));
    // The new name needs the full round trip: the page asks for CUR, receives the item, changes
    // its name and posts it back.
    ASSERT_TRUE(wait_for([&] { return name() == "電気設備"; }))
        << script(u"location.href + ' ' + JSON.stringify(window.replies)") << utf8(boxes_text());
    // The reply is turned into text by the page and then into JSON again by the script call, so
    // its quotes appear as \" here, which the raw strings below match. The request for "all" is
    // sent first, so its answer is entry 0.
    const std::string first = script(u"JSON.stringify(window.replies[0])");
    EXPECT_NE(first.find(R"(\"class\":\"all\")"), std::string::npos) << first;
    EXPECT_NE(first.find(R"(\"type\":\"Return\")"), std::string::npos) << first;
    EXPECT_TRUE(ActiveDocument()->IsModified());
    EXPECT_TRUE(ui_->boxes.empty());

    SendMessage(main_->hwnd(), WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO, 0), 0);
    EXPECT_EQ(name(), before);
}

}  // namespace
