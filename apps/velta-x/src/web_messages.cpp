// The web companion page's message protocol: the page posts requests as JSON text (the handshake
// "ReqSLM", GET, POST, LOCK and UNLOCK); the pane answers with "Ack", "Return" or "Error" and
// tells a linked page of the project's changes with "Notify". Every reply is a JSON object of the
// four members "class", "data", "msg" and "type", in that order, written compactly as UTF-8
// without escapes.
//
// A request is one whole operation of the program lock: it never runs inside another operation
// (one that pumps messages, as a dialog does) and its own steps (the reply, the post, the notices
// its post raises) run inside it.
#include "web_messages.h"

#include <arrowpane/iprojview.h>
#include <common/base64.h>
#include <common/json_face.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <revertix/revertix.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <tablonstore/ids.h>
#include <tablonstore/itablondocument.h>

#include <nlohmann/json.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "doc_template.h"
#include "doc_undo_step.h"
#include "main_frame.h"
#include "program_lock.h"
#include "signed_json_pdf.h"
#include "velta_app.h"
#include "velta_doc.h"
#include "velta_view.h"
#include "velta_view_panes.h"
#include "web_view.h"

namespace veltax {

namespace {

using Json = nlohmann::json;
using platform::Bstr;
using platform::ComPtr;

// Message boxes (owner the pane, this caption, the error icon and OK).
constexpr char16_t kWebBoxCaption[] = u"Velta-X64スカイルーム";
constexpr char16_t kBoxUnknownCommand[] = u"スカイルーム画面よりメッセージが届きましたが\n利用できないコマンドが検出されました";
constexpr char16_t kBoxFormat[] = u"スカイルーム画面よりメッセージが届きましたが\nフォーマットに異常が検出されました";
constexpr char16_t kBoxBusy[] = u"スカイルーム画面よりメッセージが届きましたが\nVelta-X64での処理中のため、中断されました";
constexpr char16_t kBoxHandshakeSend[] =
    u"スカイルーム画面よりReqSLMメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
constexpr char16_t kBoxBadGetSend[] =
    u"スカイルーム画面より異常なGETメッセージが届いたうえに\n応答メッセージの送信時にも異常が検出されました";
constexpr char16_t kBoxGetSend[] =
    u"スカイルーム画面より正しいGETメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
constexpr char16_t kBoxPostSend[] =
    u"スカイルーム画面よりPOSTメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
constexpr char16_t kBoxNotifySend[] =
    u"Velta-X64でのデータ更新は正常に完了しましたが\n変更通知メッセージの送信時に異常が検出されました";

// Reply texts.
constexpr char kMsgBadGet[] = "GETメッセージのコマンドに異常が検出されました(Velta-X64)...";
constexpr char kMsgGetModel[] = "GET-[all]コマンドがドキュメントモデルエラーのため、失敗しました(Velta-X64)";
constexpr char kMsgGetNoDocument[] = "GET-[all]コマンドは、ドキュメントのない状態では、動作しません(Velta-X64)";
constexpr char kMsgPostNoJson[] = "POST処理ができませんでした(Velta-X64)";
constexpr char kMsgPostNewFailed[] = "ドキュメントの生成に失敗しました(Velta-X64)";
constexpr char kHandshakeWith[] = "スカイルーム利用〇:";
constexpr char kHandshakeWithout[] = "スカイルーム利用×:";

// The project's notice identifiers the pane answers.
constexpr DISPID kNoticeAll = -1;
constexpr DISPID kNoticeGone = -2;
constexpr DISPID kNoticeCalendarSet = -10;
constexpr DISPID kNoticeParts = -12;

std::string utf8(const BSTR text)
{
    return platform::utf16_to_utf8(platform::bstr_view(text));
}

Bstr bstr_of(std::string_view text)
{
    return Bstr(platform::utf8_to_utf16(text));
}

std::string dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A reply with a string or empty "data": its members in key order.
std::string reply_text(std::string_view type, std::string_view cls, std::string_view msg)
{
    Json out = Json::object();
    out["class"] = cls;
    out["data"] = "";
    out["msg"] = msg;
    out["type"] = type;
    return dump(out);
}

ComPtr<IQJson> json_face(IUnknown* object)
{
    ComPtr<IQJson> face;
    if (object) object->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

// The Base64 text of the project's PDF print; empty when the print failed.
std::string project_pdf_base64(IUnknown* project)
{
    const PdfRendering rendering = PrintProjectToPdf(project);
    if (FAILED(rendering.status) || rendering.path.empty()) return {};
    const std::filesystem::path path(rendering.path);
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return common::Base64Encode(bytes);
}

// The main frame's answers.
class FrameProjectHost final : public WebProjectHost {
public:
    explicit FrameProjectHost(platform::frame::FrameWindow* frame) : frame_(dynamic_cast<CMainFrame*>(frame)) {}

    ComPtr<IPlanwork> ActiveProject() override
    {
        auto* doc = document();
        return doc ? doc->m_pPlanwork : ComPtr<IPlanwork>();
    }
    void FormViewDetach() override
    {
        if (auto panes = PanesOf(frame_)) panes->FormViewDetach();
    }
    void FormViewAttach(IUnknown* project) override
    {
        if (auto panes = PanesOf(frame_)) panes->FormViewAttach(project);
    }
    void PrintPanelRefresh() override
    {
        if (auto panes = PanesOf(frame_)) panes->PrintPanelRefresh();
    }
    void NetworkViewAttach(IUnknown* project) override
    {
        // Only the document's first network view follows the project anew.
        auto* doc = document();
        if (!doc) return;
        for (platform::frame::View* view : doc->views()) {
            if (auto* network = dynamic_cast<CVeltaXView*>(view)) {
                if (network->m_pProjView) network->m_pProjView->Attach(project);
                return;
            }
        }
    }
    bool OpenProject(IUnknown* project) override
    {
        CVeltaXApp* app = theApp();
        auto* tmpl = app ? dynamic_cast<CVeltaXDocTemplate*>(app->m_pDocTemplate) : nullptr;
        return tmpl && tmpl->OpenDocumentFromObject(project) != nullptr;
    }

private:
    CVeltaXDoc* document() const
    {
        return frame_ ? dynamic_cast<CVeltaXDoc*>(frame_->GetActiveDocument()) : nullptr;
    }
    CMainFrame* frame_;
};

bool is_high_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

int hex_digit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The reading position of IsJsonText.
class JsonScan {
public:
    explicit JsonScan(std::u16string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool whole_value()
    {
        // Open containers: 1 for an object, 0 for an array.
        std::vector<char> open;
        open.reserve(64);
        // A byte-order mark may open the text, as the JSON library reads it.
        if (p_ != end_ && *p_ == 0xFEFF) ++p_;
        skip_space();
        for (;;) {
            // A value.
            if (p_ == end_) return false;
            const char16_t c = *p_;
            if (c == u'{' || c == u'[') {
                ++p_;
                skip_space();
                if (p_ != end_ && *p_ == (c == u'{' ? u'}' : u']')) {
                    ++p_;
                } else {
                    open.push_back(c == u'{' ? 1 : 0);
                    if (c == u'{' && !member_name()) return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // What follows a value: a separator, the end of containers, or the end of the text.
            for (;;) {
                skip_space();
                if (open.empty()) return p_ == end_;
                if (p_ == end_) return false;
                if (*p_ == u',') {
                    ++p_;
                    skip_space();
                    if (open.back() && !member_name()) return false;
                    break;
                }
                if (*p_ != (open.back() ? u'}' : u']')) return false;
                ++p_;
                open.pop_back();
            }
        }
    }

private:
    void skip_space()
    {
        while (p_ != end_ && (*p_ == u' ' || *p_ == u'\n' || *p_ == u'\r' || *p_ == u'\t'))
            ++p_;
    }
    // A member's name and its colon; the position then at its value.
    bool member_name()
    {
        if (p_ == end_ || *p_ != u'"' || !string()) return false;
        skip_space();
        if (p_ == end_ || *p_ != u':') return false;
        ++p_;
        skip_space();
        return true;
    }
    bool scalar()
    {
        switch (*p_) {
        case u'"':
            return string();
        case u't':
            return word(u"true");
        case u'f':
            return word(u"false");
        case u'n':
            return word(u"null");
        default:
            return number();
        }
    }
    bool word(std::u16string_view w)
    {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::u16string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }
    bool digits()
    {
        const char16_t* start = p_;
        while (p_ != end_ && *p_ >= u'0' && *p_ <= u'9')
            ++p_;
        return p_ != start;
    }
    bool number()
    {
        if (*p_ == u'-') ++p_;
        if (p_ == end_) return false;
        if (*p_ == u'0') {
            ++p_;
        } else if (!digits()) {
            return false;
        }
        if (p_ != end_ && *p_ == u'.') {
            ++p_;
            if (!digits()) return false;
        }
        if (p_ != end_ && (*p_ == u'e' || *p_ == u'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == u'+' || *p_ == u'-')) ++p_;
            if (!digits()) return false;
        }
        return true;
    }
    // The four hex digits of an escape, as a unit.
    bool escaped_unit(char16_t& unit)
    {
        if (end_ - p_ < 4) return false;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex_digit(p_[i]);
            if (d < 0) return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        p_ += 4;
        unit = static_cast<char16_t>(value);
        return true;
    }
    // A string from its opening quote.
    bool string()
    {
        ++p_;
        for (;;) {
            // The plain run first: most of a project's text, eight units at a time where the
            // processor compares them at once.
#if defined(__SSE2__)
            const __m128i quote = _mm_set1_epi16(u'"'), backslash = _mm_set1_epi16(u'\\');
            const __m128i below_space = _mm_set1_epi16(0x1F), zero = _mm_setzero_si128();
            const __m128i surrogate_bits = _mm_set1_epi16(static_cast<short>(0xF800));
            const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
            while (end_ - p_ >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
                __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
                // A control character: the unit less 0x1F, saturated, is zero.
                stop = _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_subs_epu16(units, below_space), zero));
                stop = _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_and_si128(units, surrogate_bits), surrogate));
                if (const int found = _mm_movemask_epi8(stop)) {
                    p_ += __builtin_ctz(static_cast<unsigned>(found)) / 2;
                    break;
                }
                p_ += 8;
            }
#endif
            while (p_ != end_) {
                const char16_t c = *p_;
                if (c < 0x20 || c == u'"' || c == u'\\' || (c & 0xF800) == 0xD800) break;
                ++p_;
            }
            if (p_ == end_) return false;
            const char16_t c = *p_++;
            if (c == u'"') return true;
            if (c < 0x20) return false;
            if (is_high_surrogate(c)) {
                if (p_ == end_ || !is_low_surrogate(*p_)) return false;
                ++p_;
                continue;
            }
            if (is_low_surrogate(c)) return false;
            // An escape.
            if (p_ == end_) return false;
            const char16_t e = *p_++;
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
            case u'b':
            case u'f':
            case u'n':
            case u'r':
            case u't':
                break;
            case u'u': {
                char16_t unit = 0;
                if (!escaped_unit(unit)) return false;
                if (is_low_surrogate(unit)) return false;
                if (is_high_surrogate(unit)) {
                    char16_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != u'\\' || p_[1] != u'u') return false;
                    p_ += 2;
                    if (!escaped_unit(low) || !is_low_surrogate(low)) return false;
                }
                break;
            }
            default:
                return false;
            }
        }
    }

    const char16_t* p_;
    const char16_t* end_;
};

}  // namespace

bool IsJsonText(std::u16string_view text)
{
    return JsonScan(text).whole_value();
}

std::unique_ptr<WebProjectHost> MakeFrameProjectHost(platform::frame::FrameWindow* frame)
{
    return std::make_unique<FrameProjectHost>(frame);
}

void CWebView::SetProjectHost(std::unique_ptr<WebProjectHost> host)
{
    m_pHost = std::move(host);
}

WebProjectHost& CWebView::project_host()
{
    if (!m_pHost) m_pHost = MakeFrameProjectHost(frame());
    return *m_pHost;
}

bool CWebView::IsGetClassValid(std::string_view name)
{
    static constexpr std::array<std::string_view, 21> kClasses = {
        "all",      "selected",  "draw_attr", "proj_temp", "timescale", "wbs",      "layers",
        "cur_layer", "form",     "print_ranges", "subwbs", "sheetDC",   "property", "actFont",
        "itmFont",  "calFont",   "actColor",  "itmColor",  "calColor",  "outlines", "tline"};
    for (std::string_view c : kClasses)
        if (c == name) return true;
    return false;
}

void CWebView::web_error_box(const char16_t* text)
{
    ::MessageBox(IsWindow(hwnd()) ? hwnd() : nullptr, text, kWebBoxCaption, MB_OK | MB_ICONERROR);
}

void CWebView::repaint_after_post()
{
    if (IsWindow(m_wndToolBar.hwnd()) && IsWindowVisible(m_wndToolBar.hwnd()))
        InvalidateRect(m_wndToolBar.hwnd(), nullptr, TRUE);
    if (IsWindow(hwnd())) InvalidateRect(hwnd(), nullptr, TRUE);
}

void CWebView::OnWebMessage(std::u16string_view message)
{
    const char16_t* box = nullptr;
    {
        GlobalOperation operation;
        if (!operation.entered()) {
            box = kBoxBusy;
        } else if (message.size() > kWebMessageMaxUnits) {
            box = kBoxFormat;
        } else {
            m_pBox = nullptr;
            try {
                const std::optional<apps_common::WebRequest> request = apps_common::ReadWebRequest(message);
                if (request) handle_request(*request);
                box = request ? m_pBox : kBoxFormat;
            } catch (const Json::exception&) {
                box = kBoxFormat;
            } catch (const std::bad_alloc&) {
                box = kBoxBusy;
            }
            m_pBox = nullptr;
        }
    }
    // The box comes once the operation has ended.
    if (box) web_error_box(box);
}

void CWebView::handle_request(const apps_common::WebRequest& request)
{
    const std::string& cmd = request.cmd;
    const std::string& cls = request.cls;
    const std::string& data = request.data;
    const ComPtr<IPlanwork> project = project_host().ActiveProject();

    if (cmd == "ReqSLM") {
        const VersionInfo info = BuildVersionInfo();
        const std::string greeting = std::string(project ? kHandshakeWith : kHandshakeWithout) +
                                     platform::utf16_to_utf8(info.version) + ":" +
                                     platform::utf16_to_utf8(info.date) + ":" +
                                     platform::utf16_to_utf8(info.legal);
        if (send_reply(reply_text(project ? "Ack" : "Error", cls, greeting))) {
            AttachDocument(1);
        } else {
            AttachDocument(0);
            m_pBox = kBoxHandshakeSend;
        }
    } else if (cmd == "GET") {
        if (cls == "selected") return;
        if (IsGetClassValid(cls)) {
            ReplyGet(project.get());
        } else if (cls == "pdf") {
            ReplyGetPdf(project.get());
        } else if (!send_reply(reply_text("Error", cls, kMsgBadGet))) {
            m_pBox = kBoxBadGetSend;
        }
    } else if (cmd == "POST") {
        // A post raises the project's change notices as it goes (a new print form raises its
        // own beside the project's): the page hears of the change once, when the post is done.
        struct HoldNotices {
            CWebView& pane;
            explicit HoldNotices(CWebView& p) : pane(p) { pane.m_bHoldNotices = true; }
            ~HoldNotices()
            {
                pane.m_bHoldNotices = false;
                pane.m_strHeldNotice.clear();
            }
        } hold(*this);
        handle_post(project.get(), cls, data);
        m_bHoldNotices = false;
        if (!m_strHeldNotice.empty()) SendNotify(std::exchange(m_strHeldNotice, {}));
    } else if (cmd == "LOCK") {
        if (IsWindow(hwnd()) && IsVisible()) SetLocked(true);
    } else if (cmd == "UNLOCK") {
        SetLocked(false);
    } else {
        m_pBox = kBoxUnknownCommand;
    }
}

bool CWebView::send_reply(const std::string& text)
{
    const std::u16string wide = platform::utf8_to_utf16(text);
    return PostWebMessageAsJson(wide.c_str());
}

void CWebView::ReplyGet(IPlanwork* project)
{
    reply_get(project, false);
}

void CWebView::ReplyGetPdf(IPlanwork* project)
{
    reply_get(project, true);
}

void CWebView::reply_get(IPlanwork* project, bool pdf)
{
    if (!m_bLinked) return;
    const char* cls = pdf ? "pdf" : "all";
    std::string error;
    if (!project) {
        error = kMsgGetNoDocument;
    } else if (ComPtr<IQJson> face = json_face(project); !face) {
        error = kMsgGetModel;
    } else if (pdf) {
        Bstr text, status;
        if (SUCCEEDED(face->Get(Bstr(u"all").get(), text.put(), status.put()))) {
            Json value = Json::parse(utf8(text.get()));
            value["view"] = Json{{"type", "pdf"}, {"data", project_pdf_base64(project)}};
            Json reply = Json::object();
            reply["class"] = cls;
            reply["data"] = std::move(value);
            reply["msg"] = utf8(status.get());
            reply["type"] = "Return";
            if (!send_reply(dump(reply))) m_pBox = kBoxGetSend;
            repaint_after_post();
            return;
        }
        error = utf8(status.get());
    } else {
        Bstr status;
        if (write_get_reply(face.get(), status)) {
            const bool sent = PostWebMessageAsJson(m_strReply.c_str());
            if (!sent) m_pBox = kBoxGetSend;
            repaint_after_post();
            if (sent) poll_project_line();
            return;
        }
        error = utf8(status.get());
    }
    if (!send_reply(reply_text("Error", cls, error))) m_pBox = kBoxBadGetSend;
    else if (!pdf) poll_project_line();
}

bool CWebView::write_get_reply(IQJson* face, Bstr& status)
{
    // The reply is written into the pane's buffer of the last reply: a project's text runs to
    // megabytes, and fresh memory of that size costs more to touch than the writing into it.
    std::u16string& out = m_strReply;
    out.clear();
    out += u"{\"class\":\"all\",\"data\":";
    const Bstr all(u"all");
    HRESULT hr = E_NOTIMPL;
    // A project that writes its text onto the reply's own writer needs neither a copy of the
    // text nor a look through it: the writer writes nothing but JSON.
    if (ComPtr<IQJsonRequestText> writes = ComPtr<IQJson>(face).query<IQJsonRequestText>()) {
        common::JsonText16Writer writer(out);
        hr = writes->GetOnto(all.get(), &writer, status.put());
    }
    if (hr == E_NOTIMPL) {
        Bstr text;
        hr = face->Get(all.get(), text.put(), status.put());
        if (FAILED(hr)) return false;
        // Text from anywhere else goes into the reply as it is once it reads as JSON: parsing it
        // into values and writing them again, or taking it through UTF-8 and back, would only
        // cost time.
        const std::u16string_view body = platform::bstr_view(text.get());
        if (!IsJsonText(body)) {
            const Json thrown = Json::parse(body.begin(), body.end());  // throws the parse error
            (void)thrown;
        }
        out += body;
    }
    if (FAILED(hr)) return false;
    out += u",\"msg\":";
    out += platform::utf8_to_utf16(dump(Json(utf8(status.get()))));
    out += u",\"type\":\"Return\"}";
    return true;
}

void CWebView::handle_post(IPlanwork* project, const std::string& cls, const std::string& data)
{
    Bstr bclass = bstr_of(cls);
    Bstr bdata = bstr_of(data);
    WebProjectHost& host = project_host();
    auto refuse = [&](const std::string& reply_class, const std::string& msg) {
        if (!send_reply(reply_text("Error", reply_class, msg))) m_pBox = kBoxPostSend;
    };

    if (!project) {
        // A page may hand over a whole project while none is open: it opens as a new document.
        ComPtr<IUnknown> made;
        CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void());
        ComPtr<IPlanwork> planwork;
        if (made) made->QueryInterface(IID_IPlanwork, planwork.put_void());
        ComPtr<IQJson> face = json_face(made.get());
        Bstr status;
        if (planwork && face && SUCCEEDED(face->Post(bclass.get(), bdata.get(), status.put())) &&
            host.OpenProject(made.get()))
            return;
        // No document took the project: it lets go of its parts, as a document does with the
        // project it drops (they hold one another).
        if (planwork) planwork->Init(1);
        refuse(cls, kMsgPostNewFailed);
        return;
    }

    ComPtr<IQJson> face = json_face(project);
    if (!face) {
        refuse(cls, kMsgPostNoJson);
        return;
    }

    if (cls == "form") {
        // The print form is replaced as a whole: the view lets go of the old one first.
        host.FormViewDetach();
        ComPtr<IUnknown> form;
        CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument, form.put_void());
        ComPtr<IQJson> form_face = json_face(form.get());
        Bstr status;
        HRESULT hr = form_face ? form_face->Post(Bstr(u"form").get(), bdata.get(), status.put()) : E_FAIL;
        if (SUCCEEDED(hr)) {
            DocUndoStep step(project, DocUndoStep::Kind::full);
            hr = project->put_Form(form.get());
            host.FormViewAttach(project);
            if (SUCCEEDED(hr)) {
                step.close_full();
                project->RequestNotify(nullptr, kNoticeAll);
                host.PrintPanelRefresh();
                return;
            }
            step.revoke();
        } else {
            // The project keeps its form; the view shows it again.
            host.FormViewAttach(project);
        }
        refuse("form", utf8(status.get()));
        return;
    }

    // The state to put back should the post leave part of a change behind.
    Bstr before, ignored;
    face->Get(Bstr(u"jsonbackup").get(), before.put(), ignored.put());

    ComPtr<IQCmdProc> engine;
    project->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (engine) {
        engine->SetReference();
        engine->SetSemapho(1);
    }
    Bstr status;
    const HRESULT hr = face->Post(bclass.get(), bdata.get(), status.put());
    if (SUCCEEDED(hr)) host.NetworkViewAttach(project);
    if (engine) engine->ResetReference();
    if (SUCCEEDED(hr)) {
        if (engine) {
            engine->SetSemapho(0);
            engine->FullCommit();
        }
        project->RequestNotify(nullptr, kNoticeParts);
        return;
    }
    if (before) {
        Bstr after, quiet;
        face->Get(Bstr(u"jsonbackup").get(), after.put(), quiet.put());
        if (!after || platform::bstr_view(after.get()) != platform::bstr_view(before.get())) {
            Bstr restored;
            face->Post(Bstr(u"jsonbackup").get(), before.get(), restored.put());
            host.NetworkViewAttach(project);
        }
    }
    if (engine) {
        engine->Revoke();
        engine->SetSemapho(0);
        engine->Commit();
    }
    refuse(cls, utf8(status.get()));
}

void CWebView::AttachDocument(int link)
{
    if ((link != 0) == (m_bLinked != 0)) return;
    if (!link) {
        DetachDocument();
        m_bLinked = 0;
        return;
    }
    const ComPtr<IPlanwork> project = project_host().ActiveProject();
    if (!project) return;
    if (m_pHeldDoc) DetachDocument();
    ComPtr<IUnknown> document;
    project->QueryInterface(IID_IUnknown, document.put_void());
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (document && SUCCEEDED(document->QueryInterface(IID_IConnectionPointContainer, container.put_void())) &&
        container && SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point &&
        SUCCEEDED(point->Advise(&m_xPropertyNotifySink, &cookie))) {
        m_pHeldDoc = std::move(document);
        m_dwCookie = cookie;
    }
    m_bLinked = 1;
}

void CWebView::DetachDocument()
{
    if (m_pHeldDoc && m_dwCookie != 0) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(m_pHeldDoc->QueryInterface(IID_IConnectionPointContainer, container.put_void())) && container &&
            SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point)
            point->Unadvise(m_dwCookie);
    }
    m_pHeldDoc = {};
    m_dwCookie = 0;
}

void CWebView::ClearState()
{
    if (m_bLinked && m_pHeldDoc) SendNotify("detach");
    AttachDocument(0);
}

void CWebView::SendNotify(std::string_view event)
{
    if (!m_bLinked) return;
    if (m_bHoldNotices && event != "detach") {
        // "update_with_calset" tells more than "update": it is the one kept.
        if (m_strHeldNotice != "update_with_calset") m_strHeldNotice = event;
        return;
    }
    // A notice carries no project data, so it needs no operation of its own: it goes out as
    // well inside the request whose post raised it as inside an undo.
    if (!send_reply(reply_text("Notify", "all", event))) {
        web_error_box(kBoxNotifySend);
    } else if (m_bStartPage && event != "detach") {
        // The start page asks again and draws the answer: the pane is busy until it shows.
        ++m_nLinesDue;
        await_project_line(true);
    }
    repaint_after_post();
}

HRESULT CWebView::XPropertyNotifySink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
        *ppv = static_cast<IPropertyNotifySink*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CWebView::XPropertyNotifySink::OnChanged(DISPID dispid)
{
    const bool shown = pane_.m_pHeldDoc && IsWindow(pane_.hwnd()) && pane_.IsVisible();
    switch (dispid) {
    case kNoticeParts:
    case kNoticeAll:
    case 1:
    case 2:
    case 3:
        if (shown) pane_.SendNotify("update");
        return S_OK;
    case kNoticeCalendarSet:
        if (shown) pane_.SendNotify("update_with_calset");
        return S_OK;
    case 4:
    case 5:  // selection changes: the page does not follow them
        return S_OK;
    case kNoticeGone:
        pane_.SendNotify("detach");
        pane_.DetachDocument();
        return S_OK;
    default:
        return S_FALSE;
    }
}

}  // namespace veltax
