// The web companion page's message protocol over a recording stand-in browser, in the started
// program's main frame: the replies as exact JSON text, the accepted GET classes, the PDF answer,
// the message boxes, the link and the change notices, LOCK and UNLOCK, the program lock after
// every path, and POST on a real project (its JSON before and after) and on stand-in documents.
#include <common/base64.h>
#include <common/json_face.h>
#include <common/testing/json_same.h>
#include <platform/frame/docking.h>
#include <platform/testing/paths.h>
#include <platform/text/convert.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/not_implemented_faces.h>
#include <sysquote/iqsysobj.h>

#include "doc_test_support.h"
#include "program_lock.h"
#include "view_fixture.h"
#include "web_messages.h"
#include "web_test_support.h"
#include "web_view.h"
#include "webview2_exports.h"

using common::testing::same_json;

using namespace veltax_test;
using Json = nlohmann::json;

namespace {

// A project's JSON face: Get and Post answer what the test sets and are recorded.
class WebFakeJson final : public platform::ComObject<WebFakeJson, IQJson> {
public:
    HRESULT GetJson(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetJson(BSTR) override { return E_NOTIMPL; }
    HRESULT Post(BSTR cls, BSTR json, BSTR* status) override
    {
        posts.emplace_back(platform::bstr_view(cls), platform::bstr_view(json));
        *status = SysAllocString(post_status.c_str());
        return post_hr;
    }
    HRESULT Get(BSTR cls, BSTR* json, BSTR* status) override
    {
        gets.emplace_back(platform::bstr_view(cls));
        *json = SysAllocString(get_text.c_str());
        *status = SysAllocString(get_status.c_str());
        return get_hr;
    }
    HRESULT get_hr = S_OK;
    std::u16string get_text = u"{\"b\":[1,2],\"a\":\"工程\"}";
    std::u16string get_status = u"GET-[all]正常終了";
    HRESULT post_hr = E_FAIL;
    std::u16string post_status = u"POST-[x]失敗";
    std::vector<std::u16string> gets;
    std::vector<std::pair<std::u16string, std::u16string>> posts;
};

// A project that answers IPlanwork and, when the test gives it one, IQJson.
class WebFakeProject final
    : public platform::ComObject<WebFakeProject,
                                 platform::DispatchImpl<WebFakeProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    HRESULT RequestNotify(IUnknown*, LONG id) override { return notices.push_back(id), S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQJson && json) return json->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ComPtr<WebFakeJson> json;
    std::vector<LONG> notices;
};

std::string web_reply(std::string_view type, std::string_view cls, std::string_view msg)
{
    return std::string(R"({"class":")") + std::string(cls) + R"(","data":"","msg":")" + std::string(msg) +
           R"(","type":")" + std::string(type) + "\"}";
}

std::string web_handshake_text(bool with_project)
{
    const auto info = veltax::CWebView::BuildVersionInfo();
    return std::string(with_project ? "スカイルーム利用〇:" : "スカイルーム利用×:") +
           platform::utf16_to_utf8(info.version) + ":" + platform::utf16_to_utf8(info.date) + ":";
}

constexpr char kWebBoxFormat[] = "スカイルーム画面よりメッセージが届きましたが\nフォーマットに異常が検出されました";
constexpr char kWebBoxUnknown[] = "スカイルーム画面よりメッセージが届きましたが\n利用できないコマンドが検出されました";
constexpr char kWebBoxBusy[] = "スカイルーム画面よりメッセージが届きましたが\nVelta-X64での処理中のため、中断されました";

class WebMessagesTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        start();
        ASSERT_TRUE(web_.Start(frame_, &browser_, 0xE910, false));
        web_.ShowPane(true);
        platform::ui::pump_messages();
        web_.SetProjectHost(std::make_unique<StandInProjectHost>(host_));
        json_ = WebFakeJson::make();
        fake_ = WebFakeProject::make();
        fake_->json = json_;
    }
    void TearDown() override
    {
        web_.AttachDocument(0);
        ViewHostTest::TearDown();
    }
    // Sends one page message; answers what the pane posted for it and the boxes it showed.
    std::vector<std::string> send(std::string_view message)
    {
        browser_.posted.clear();
        boxes_before_ = ui_->boxes.size();
        web_.OnWebMessage(platform::utf8_to_utf16(message));
        // Every path leaves the program lock free.
        EXPECT_FALSE(veltax::g_csGlobal.IsBusy()) << message;
        return browser_.posted_utf8();
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (size_t i = boxes_before_; i < ui_->boxes.size(); ++i)
            out.push_back(platform::utf16_to_utf8(ui_->boxes[i].text));
        return out;
    }
    void use(ComPtr<IPlanwork> project)
    {
        host_->project = [project] { return project; };
    }
    // The test's small project opened in the program; the host answers the frame's project.
    IPlanwork* open_fixture()
    {
        const auto copy = scratch_.path() / "web.veltax";
        std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                       "apps/velta-x/tests/data/pane_project.veltax",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_NE(app_->OpenDocumentFile(copy.u16string()), nullptr);
        platform::ui::pump_messages();
        view_ = dynamic_cast<veltax::CVeltaXView*>(frame_->GetActiveView());
        host_->project = [this] { return ComPtr<IPlanwork>(project()); };
        return project();
    }
    static std::string project_json(IPlanwork* project)
    {
        ComPtr<IQJson> face;
        project->QueryInterface(IID_IQJson, face.put_void());
        platform::Bstr text, status;
        EXPECT_EQ(face->Get(platform::Bstr(u"all").get(), text.put(), status.put()), S_OK);
        return platform::utf16_to_utf8(platform::bstr_view(text.get()));
    }
    static std::string request(std::string_view cmd, std::string_view cls, std::string_view data = "")
    {
        return Json{{"cmd", cmd}, {"class", cls}, {"data", data}}.dump();
    }

    StandInBrowser browser_;
    StandInWebPane web_;
    std::shared_ptr<WebHostLog> host_ = std::make_shared<WebHostLog>();
    ComPtr<WebFakeJson> json_;
    ComPtr<WebFakeProject> fake_;
    size_t boxes_before_ = 0;
};

// The protocol's replies row by row, as the exact text the page receives, with the boxes of the
// rows that answer with one. The rows run in order: the link a handshake makes carries on.
TEST_F(WebMessagesTest, RepliesAndBoxesRowByRow)
{
    ComPtr<WebFakeProject> bare = WebFakeProject::make();  // a project without a JSON face
    ComPtr<IPlanwork> no_json(bare.get());
    struct Row {
        const char* what;
        std::function<void()> before;
        std::string message;
        std::vector<std::string> replies;
        std::vector<std::string> boxes;
    };
    const std::string all_value = R"({"b":[1,2],"a":"工程"})";
    const Row rows[] = {
        {"handshake without a project", [&] { use(nullptr); }, request("ReqSLM", "x"),
         {web_reply("Error", "x", web_handshake_text(false))}, {}},
        {"GET while unlinked", [&] { use(ComPtr<IPlanwork>(fake_.get())); }, request("GET", "all"), {}, {}},
        {"handshake", nullptr, request("ReqSLM", "all", "anything"), {web_reply("Ack", "all", web_handshake_text(true))}, {}},
        {"GET of an accepted class", nullptr, request("GET", "timescale"),
         {R"({"class":"all","data":)" + all_value + R"(,"msg":"GET-[all]正常終了","type":"Return"})"}, {}},
        {"GET of selected", nullptr, request("GET", "selected"), {}, {}},
        {"GET of another class", nullptr, request("GET", "All"),
         {web_reply("Error", "All", "GETメッセージのコマンドに異常が検出されました(Velta-X64)...")}, {}},
        {"lower-case get", nullptr, request("get", "all"), {}, {kWebBoxUnknown}},
        {"GET without data", nullptr, R"({"cmd":"GET","class":"all"})", {}, {kWebBoxFormat}},
        {"class not a string", nullptr, R"({"cmd":"GET","class":1,"data":""})", {}, {kWebBoxFormat}},
        {"root not an object", nullptr, R"(["GET","all",""])", {}, {kWebBoxFormat}},
        {"not JSON", nullptr, "{\"cmd\":", {}, {kWebBoxFormat}},
        {"project text that is no JSON", [&] { json_->get_text = u"{oops"; }, request("GET", "all"), {}, {kWebBoxFormat}},
        {"Get fails", [&] { json_->get_hr = E_FAIL, json_->get_status = u"GET-[all]失敗"; }, request("GET", "wbs"),
         {web_reply("Error", "all", "GET-[all]失敗")}, {}},
        {"pdf, Get fails", nullptr, request("GET", "pdf"), {web_reply("Error", "pdf", "GET-[all]失敗")}, {}},
        {"no JSON face", [&] { use(no_json); }, request("GET", "all"),
         {web_reply("Error", "all", "GET-[all]コマンドがドキュメントモデルエラーのため、失敗しました(Velta-X64)")}, {}},
        {"no project while linked", [&] { use(nullptr); }, request("GET", "pdf"),
         {web_reply("Error", "pdf", "GET-[all]コマンドは、ドキュメントのない状態では、動作しません(Velta-X64)")}, {}},
        {"POST without a JSON face", [&] { use(no_json); }, request("POST", "wbs", "{}"),
         {web_reply("Error", "wbs", "POST処理ができませんでした(Velta-X64)")}, {}},
        {"POST that fails", [&] { use(ComPtr<IPlanwork>(fake_.get())); }, request("POST", "wbs", "{}"), {web_reply("Error", "wbs", "POST-[x]失敗")}, {}},
        {"an unknown command", nullptr, request("DELETE", "all"), {}, {kWebBoxUnknown}},
        {"LOCK and UNLOCK answer nothing", nullptr, request("UNLOCK", "all"), {}, {}},
    };
    for (const Row& row : rows) {
        if (row.before) row.before();
        EXPECT_EQ(send(row.message), row.replies) << row.what;
        EXPECT_EQ(boxes(), row.boxes) << row.what;
    }
    EXPECT_TRUE(web_.IsLinked());
    // The boxes are the pane's: its caption and the error icon.
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes.back().caption, u"Velta-X64スカイルーム");
    EXPECT_EQ(ui_->boxes.back().type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(WebMessagesTest, TheAcceptedGetClasses)
{
    const char* const accepted[] = {"all",      "selected", "draw_attr", "proj_temp", "timescale", "wbs",
                                    "layers",   "cur_layer", "form",     "print_ranges", "subwbs", "sheetDC",
                                    "property", "actFont",  "itmFont",   "calFont",   "actColor", "itmColor",
                                    "calColor", "outlines", "tline"};
    for (const char* c : accepted)
        EXPECT_TRUE(veltax::CWebView::IsGetClassValid(c)) << c;
    for (const char* c : {"pdf", "ALL", "", "all ", "Selected", "cur_act"})
        EXPECT_FALSE(veltax::CWebView::IsGetClassValid(c)) << c;
}

// The reply's check of the project's text reads JSON as the JSON library does.
TEST(WebJsonText, ReadsJsonAsTheLibraryDoes)
{
    const std::u16string texts[] = {
        u"{}", u"[]", u" {\"a\" : [1, -0, 2.5e-3, 1E+2, true, false, null, \"工程\"]}\r\n\t", u"\"x\"", u"0", u"-12",
        u"[[[[]]],{}]", u"{\"a\":{\"b\":{}},\"c\":[{}]}", u"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"",
        u"\uFEFF{}", u"\"\U0001F600\"",
        // Refused.
        u"", u" ", u"{", u"}", u"[1,]", u"{\"a\":1,}", u"{\"a\"}", u"{1:2}", u"[1 2]", u"{} {}", u"01", u"1.",
        u".5", u"+1", u"-", u"1e", u"tru", u"nulll", u"'a'", u"\"a", u"\"\\x\"", u"\"\\u12G4\"", u"\"\\uDC00\"",
        u"\"\\uD800\"", u"\"\\uD800\\u0041\"", u"\"a\u0001\"", u"[\u00a0]", u"\uFEFF", u"{\"a\":1}\uFEFF",
        u"[1]\f", u"[\"\\u00\"]",
        // Longer strings, whose plain runs are read several units at a time.
        u"\"abcdefghijklmnopqrstuvwxyz 工程表の作業名\"", u"\"abcdefghijklmnop\\\"qrstuvwxyz\"",
        u"\"abcdefghij\u001fklmnop\"", u"\"abcdefghijklmnopq\u007f\u0080\uffff\"", u"\"abcdefghijklmno"};
    for (const std::u16string& text : texts)
        EXPECT_EQ(veltax::IsJsonText(text), Json::accept(platform::utf16_to_utf8(text)))
            << platform::utf16_to_utf8(text);
    // Unpaired surrogates in the text itself.
    for (const std::u16string text : {u"\"\xD800\"", u"\"\xDC00\"", u"\"\xD800x\"", u"[\"\xD83D\"]",
                                      u"\"abcdefghijk\xDC00lmnopq\"", u"\"abcdefghijk\xD800lmnopq\""})
        EXPECT_FALSE(veltax::IsJsonText(text));
    EXPECT_TRUE(veltax::IsJsonText(std::u16string(100000, u'[') + std::u16string(100000, u']')));
}

// Replies that cannot be posted end in their boxes; a handshake that could not be answered
// leaves the page unlinked.
TEST_F(WebMessagesTest, RepliesThatCannotBePostedShowTheirBoxes)
{
    use(ComPtr<IPlanwork>(fake_.get()));
    browser_.refuse = true;
    send(request("ReqSLM", "all"));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "スカイルーム画面よりReqSLMメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました"});
    EXPECT_FALSE(web_.IsLinked());
    send(request("GET", "nothing"));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "スカイルーム画面より異常なGETメッセージが届いたうえに\n応答メッセージの送信時にも異常が検出されました"});
    send(request("POST", "wbs", "{}"));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "スカイルーム画面よりPOSTメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました"});
    browser_.refuse = false;
    send(request("ReqSLM", "all"));
    ASSERT_TRUE(web_.IsLinked());
    browser_.refuse = true;
    send(request("GET", "all"));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "スカイルーム画面より正しいGETメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました"});
    boxes_before_ = ui_->boxes.size();
    web_.SendNotify("update");
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Velta-X64でのデータ更新は正常に完了しましたが\n変更通知メッセージの送信時に異常が検出されました"});
}

// A request that comes while another whole operation runs (through a nested message loop) is
// refused with its box and does not touch the project; one above the size cut reads as malformed.
TEST_F(WebMessagesTest, ARequestDuringAnotherOperationOrTooLongIsRefused)
{
    use(ComPtr<IPlanwork>(fake_.get()));
    send(request("ReqSLM", "all"));
    {
        apps_common::GlobalOperation other;
        ASSERT_TRUE(other.entered());
        browser_.posted.clear();
        boxes_before_ = ui_->boxes.size();
        web_.OnWebMessage(platform::utf8_to_utf16(request("POST", "wbs", "{}")));
        EXPECT_TRUE(browser_.posted.empty());
        EXPECT_EQ(boxes(), std::vector<std::string>{kWebBoxBusy});
        EXPECT_TRUE(json_->posts.empty());
    }
    std::string huge = request("POST", "wbs", std::string(veltax::kWebMessageMaxUnits, 'x'));
    EXPECT_TRUE(send(huge).empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{kWebBoxFormat});
    EXPECT_TRUE(json_->posts.empty());
}

// LOCK holds the page only while the pane is shown; UNLOCK ends it.
TEST_F(WebMessagesTest, LockOnlyWhileThePaneIsShown)
{
    send(request("LOCK", "", ""));
    EXPECT_TRUE(web_.IsLocked());
    send(request("UNLOCK", "", ""));
    EXPECT_FALSE(web_.IsLocked());
    web_.ShowPane(false);
    platform::ui::pump_messages();
    send(request("LOCK", "", ""));
    EXPECT_FALSE(web_.IsLocked());
}

// The link to a real project: the handshake advises the pane's sink; the notices by identifier;
// "detach" ends the connection but not the link, and a second handshake does not advise again.
TEST_F(WebMessagesTest, LinkAndChangeNotices)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    send(request("ReqSLM", "all"));
    ASSERT_TRUE(web_.IsLinked());
    EXPECT_NE(web_.SinkCookie(), 0u);
    EXPECT_NE(web_.HeldDocument(), nullptr);

    const std::string update = web_reply("Notify", "all", "update");
    const struct {
        DISPID id;
        HRESULT result;
        std::vector<std::string> sent;
    } notices[] = {{-12, S_OK, {update}}, {-1, S_OK, {update}}, {1, S_OK, {update}}, {2, S_OK, {update}},
                   {3, S_OK, {update}}, {-10, S_OK, {web_reply("Notify", "all", "update_with_calset")}},
                   {4, S_OK, {}},       {5, S_OK, {}},        {7, S_FALSE, {}},   {-3, S_FALSE, {}}};
    for (const auto& n : notices) {
        browser_.posted.clear();
        EXPECT_EQ(web_.m_xPropertyNotifySink.OnChanged(n.id), n.result) << n.id;
        EXPECT_EQ(browser_.posted_utf8(), n.sent) << n.id;
    }
    // The project's own notice reaches the page through the advised sink.
    browser_.posted.clear();
    project->RequestNotify(nullptr, -12);
    EXPECT_EQ(browser_.posted_utf8(), std::vector<std::string>{update});
    // Hidden, the pane tells nothing.
    web_.ShowPane(false);
    platform::ui::pump_messages();
    browser_.posted.clear();
    EXPECT_EQ(web_.m_xPropertyNotifySink.OnChanged(-12), S_OK);
    EXPECT_TRUE(browser_.posted.empty());
    web_.ShowPane(true);
    platform::ui::pump_messages();

    browser_.posted.clear();
    EXPECT_EQ(web_.m_xPropertyNotifySink.OnChanged(-2), S_OK);
    EXPECT_EQ(browser_.posted_utf8(), std::vector<std::string>{web_reply("Notify", "all", "detach")});
    EXPECT_EQ(web_.SinkCookie(), 0u);
    EXPECT_EQ(web_.HeldDocument(), nullptr);
    EXPECT_TRUE(web_.IsLinked());
    // A second handshake answers but leaves the connection as it is.
    EXPECT_EQ(send(request("ReqSLM", "all")), std::vector<std::string>{web_reply("Ack", "all", web_handshake_text(true))});
    EXPECT_EQ(web_.SinkCookie(), 0u);
    browser_.posted.clear();
    project->RequestNotify(nullptr, -12);
    EXPECT_TRUE(browser_.posted.empty());
    // Unlinked, GET is not answered.
    web_.AttachDocument(0);
    EXPECT_TRUE(send(request("GET", "all")).empty());
}

// Closing the project tells a linked page and unlinks it.
TEST_F(WebMessagesTest, ClosingTheProjectTellsThePageAndUnlinks)
{
    ASSERT_NE(open_fixture(), nullptr);
    send(request("ReqSLM", "all"));
    ASSERT_NE(web_.SinkCookie(), 0u);
    browser_.posted.clear();
    web_.ClearState();
    EXPECT_EQ(browser_.posted_utf8(), std::vector<std::string>{web_reply("Notify", "all", "detach")});
    EXPECT_FALSE(web_.IsLinked());
    EXPECT_EQ(web_.SinkCookie(), 0u);
    EXPECT_EQ(web_.HeldDocument(), nullptr);
}

// GET of a real project answers its whole JSON; "pdf" adds the print as Base64 text of a PDF,
// the pages of the project's print form as the form view control draws them.
TEST_F(WebMessagesTest, GetAndPdfOfARealProject)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    send(request("ReqSLM", "all"));
    const auto got = send(request("GET", "layers"));
    ASSERT_EQ(got.size(), 1u);
    // The project's own text, byte for byte, with the status of its Get.
    ComPtr<IQJson> face;
    project->QueryInterface(IID_IQJson, face.put_void());
    platform::Bstr text, status;
    ASSERT_EQ(face->Get(platform::Bstr(u"all").get(), text.put(), status.put()), S_OK);
    EXPECT_EQ(got[0], R"({"class":"all","data":)" + platform::utf16_to_utf8(platform::bstr_view(text.get())) +
                          R"(,"msg":")" + platform::utf16_to_utf8(platform::bstr_view(status.get())) +
                          R"(","type":"Return"})");

    const auto pdf = send(request("GET", "pdf"));
    ASSERT_EQ(pdf.size(), 1u);
    const Json answer = Json::parse(pdf[0]);
    EXPECT_TRUE(same_json(answer["class"], "pdf"));
    EXPECT_TRUE(same_json(answer["type"], "Return"));
    EXPECT_TRUE(same_json(answer["data"]["view"]["type"], "pdf"));
    Json without_view = answer["data"];
    without_view.erase("view");
    EXPECT_TRUE(same_json(without_view, Json::parse(got[0])["data"]));
    const auto bytes = common::Base64Decode(answer["data"]["view"]["data"].get<std::string>());
    ASSERT_FALSE(bytes.empty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("print.pdf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    out.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    SHORT pages = 0;
    ComPtr<IQSysObj> host;
    ASSERT_EQ(project->QueryInterface(IID_IQSysObj, host.put_void()), S_OK);
    ASSERT_EQ(host->GetPageCount(&pages), S_OK);
    EXPECT_EQ(veltax_test::pdf_pages(file.toStdString()), pages);
}

// POST on a real project: a change is answered only by the "update" notice and is one undo step;
// a refused one answers its error and leaves the project's JSON and its undo history as they were.
TEST_F(WebMessagesTest, PostChangesTheProjectOrLeavesItAsItWas)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    send(request("ReqSLM", "all"));
    const auto engine = this->engine();
    ASSERT_TRUE(engine);
    LONG could_undo = 0;
    engine->CanUndo(&could_undo);

    const std::string before = project_json(project);
    send(request("POST", "all", "{\"layers\":"));
    const auto refused = browser_.posted_utf8();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(same_json(Json::parse(refused[0])["type"], "Error"));
    EXPECT_TRUE(same_json(Json::parse(refused[0])["class"], "all"));
    EXPECT_TRUE(project_json(project) == before);
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, could_undo);

    Json changed = Json::parse(before);
    changed["property"]["name"] = "ウェブからの名前";
    const auto sent = send(request("POST", "all", changed.dump()));
    EXPECT_EQ(sent, std::vector<std::string>{web_reply("Notify", "all", "update")});
    EXPECT_TRUE(project_json(project) != before);
    EXPECT_NE(project_json(project).find("ウェブからの名前"), std::string::npos);
    engine->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, 1);
    EXPECT_TRUE(boxes().empty());
}

// POST of "form" replaces the print form as a whole; a refused form puts the view back on the
// project's own form. Without a project, a posted project opens as a new document.
TEST_F(WebMessagesTest, PostOfTheFormAndWithoutAProject)
{
    use(ComPtr<IPlanwork>(fake_.get()));
    send(request("ReqSLM", "all"));
    host_->calls.clear();
    EXPECT_EQ(send(request("POST", "form", "no form")).size(), 1u);
    EXPECT_TRUE(same_json(Json::parse(browser_.posted_utf8().at(0))["class"], "form"));
    EXPECT_EQ(host_->calls, (std::vector<std::string>{"form detach", "form attach"}));
    EXPECT_TRUE(fake_->notices.empty());

    use(nullptr);
    host_->calls.clear();
    EXPECT_EQ(send(request("POST", "all", "{")), (std::vector<std::string>{
                                                     web_reply("Error", "all", "ドキュメントの生成に失敗しました(Velta-X64)")}));
    EXPECT_TRUE(host_->calls.empty());
}

// POST of "form" on a real project: the view lets go of the form and takes the project's new one,
// the project carries the posted form, and one undo step gives the old form back.
TEST_F(WebMessagesTest, PostOfTheFormOnARealProjectIsOneUndoStep)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    send(request("ReqSLM", "all"));
    const auto engine = this->engine();
    ASSERT_TRUE(engine);
    const auto form_json = [&] {
        const auto got = send(request("GET", "form"));
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Json() : Json::parse(got[0])["data"]["form"];
    };
    const Json before = form_json();
    ASSERT_TRUE(before.is_object()) << before.dump();
    ASSERT_TRUE(before["objs"].is_array() && !before["objs"].empty());
    Json changed = before;
    changed["objs"].back()["pos_y2"] = 300;  // the line under the title drops

    host_->calls.clear();
    const auto sent = send(request("POST", "form", changed.dump()));
    // The page hears once that the project changed, though the new form raises a notice of its
    // own beside the project's.
    EXPECT_EQ(sent, std::vector<std::string>{web_reply("Notify", "all", "update")});
    EXPECT_EQ(host_->calls, (std::vector<std::string>{"form detach", "form attach", "print refresh"}));
    const Json after = form_json();
    EXPECT_NE(after, before);
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, 1);
    EXPECT_TRUE(boxes().empty());

    EXPECT_TRUE(SUCCEEDED(engine->Undo()));
    EXPECT_TRUE(same_json(form_json(), before));
    EXPECT_TRUE(same_json(form_json()["objs"].back()["pos_y2"], 250u));
}

// A page that hands over a whole project while none is open (the small project with activities):
// the project is made from its JSON and opens in the program's window as a new document named
// after it; nothing is answered.
TEST_F(WebMessagesTest, APostWithoutAProjectOpensItInTheProgram)
{
    const auto copy = scratch_.path() / "posted.veltax";
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                   "apps/velta-x/tests/data/pane_acts.veltax",
                               copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Json posted;
    {
        veltax::CVeltaXDoc source;
        ASSERT_TRUE(source.OnOpenDocument(copy.u16string().c_str()));
        posted = Json::parse(project_json(source.m_pPlanwork.get()));
    }
    posted["property"]["name"] = "ウェブからの工程";
    // The program's own answers: the started program has its document, without a project.
    web_.SetProjectHost(veltax::MakeFrameProjectHost(frame_));
    auto* doc = dynamic_cast<veltax::CVeltaXDoc*>(frame_->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->m_pPlanwork);

    EXPECT_TRUE(send(request("POST", "all", posted.dump())).empty());
    // The protocol shows no box of its own (opening asks for the network's start node, as an
    // open of a made project does).
    for (size_t i = boxes_before_; i < ui_->boxes.size(); ++i)
        EXPECT_NE(ui_->boxes[i].caption, u"Velta-X64スカイルーム") << platform::utf16_to_utf8(ui_->boxes[i].text);
    platform::ui::pump_messages();
    doc = dynamic_cast<veltax::CVeltaXDoc*>(frame_->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_pPlanwork);
    EXPECT_EQ(doc->GetTitle(), u"ウェブからの工程");
    const Json opened = Json::parse(project_json(doc->m_pPlanwork.get()));
    EXPECT_TRUE(same_json(opened["property"]["name"], "ウェブからの工程"));
    ASSERT_EQ(opened["layers"].size(), posted["layers"].size());
    EXPECT_TRUE(same_json(opened["layers"][0]["name"], posted["layers"][0]["name"]));
    EXPECT_EQ(opened["layers"][0]["acts"].size(), posted["layers"][0]["acts"].size());
    EXPECT_TRUE(same_json(opened["layers"][0]["acts"][0]["name"], "基礎"));
}

bool web_wait_until(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        platform::ui::pump_messages();
        QTest::qWait(20);
    }
    return true;
}

// With the real browser: the start page (the program's own scheme) makes its handshake and is
// linked to the open project; a page given as text or under another scheme that posts the same
// handshake never reaches the handler.
TEST_F(ViewHostTest, OnlyTheProgramsOwnPagesReachTheProtocol)
{
    start();
    const auto copy = scratch_.path() / "origin.veltax";
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                   "apps/velta-x/tests/data/pane_project.veltax",
                               copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_NE(app_->OpenDocumentFile(copy.u16string()), nullptr);
    veltax::CWebView& pane = frame_->m_wndWebView;
    pane.ShowPane(true);
    ASSERT_TRUE(web_wait_until([&] { return pane.browser() != nullptr; }));
    ASSERT_TRUE(web_wait_until([&] { return pane.IsLinked(); })) << "the start page's handshake was not answered";

    // A page under another scheme: a data address.
    const QByteArray page = QUrl::toPercentEncoding(
        QStringLiteral("<html><head><title>x</title></head><body><script>"
                       "chrome.webview.postMessage(JSON.stringify({cmd:'ReqSLM','class':'all',data:''}));"
                       "document.title='sent';</script></body></html>"));
    const std::u16string address = u"data:text/html;charset=utf-8," + QString::fromLatin1(page).toStdU16String();
    ASSERT_TRUE(webview2_navigate(pane.browser(), address.c_str()));
    ASSERT_TRUE(web_wait_until([&] { return pane.CurrentTitle() == u"sent"; }));
    QTest::qWait(500);
    platform::ui::pump_messages();
    EXPECT_FALSE(pane.IsLinked());
    ASSERT_TRUE(webview2_navigateToString(pane.browser(),
                                          u"<html><head><title>text</title></head><body><script>"
                                          u"chrome.webview.postMessage(JSON.stringify({cmd:'ReqSLM','class':'all',data:''}));"
                                          u"document.title='sent2';</script></body></html>"));
    ASSERT_TRUE(web_wait_until([&] { return pane.CurrentTitle() == u"sent2"; }));
    QTest::qWait(500);
    platform::ui::pump_messages();
    EXPECT_FALSE(pane.IsLinked());
    // Back on the start page the handshake links again.
    ASSERT_TRUE(pane.Navigate(u"velta://start/"));
    EXPECT_TRUE(web_wait_until([&] { return pane.IsLinked(); }));
}

}  // namespace
