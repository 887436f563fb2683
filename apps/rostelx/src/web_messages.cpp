// The web companion view's messages with its page. A page of the program's scheme posts one
// JSON object as a string: "cmd" ("GET", "POST" or "ReqSLM"), "class" and "data", all strings.
// The view answers with the object of the four members "class", "data", "msg" and "type", in
// that order, compact and with non-ASCII characters as they are; a registered page hears of
// the item document's changes with "Notify" objects of the same shape.
#include <common/json_face.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <platform/com/memory.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <revertix/revertix.h>
#include <rostelstore/item_name.h>

#include <nlohmann/json.hpp>

#include <mutex>

#include "rostelx_doc.h"
#include "rostelx_strings.h"
#include "rostelx_views.h"
#include "web_view.h"

namespace rostelx {

namespace {

using Json = nlohmann::json;
using platform::Bstr;
using platform::ComPtr;

// The change notices are built one at a time in the whole process.
std::mutex& notice_lock()
{
    static std::mutex lock;
    return lock;
}

// Members in key order, which is the answer's order; UTF-8 written as it is.
std::u16string answer_text(const Json& value)
{
    return platform::utf8_to_utf16(value.dump(-1, ' ', false, Json::error_handler_t::strict));
}

Json answer(std::string_view type, const std::string& cls, Json data, std::string_view msg)
{
    Json out = Json::object();
    out["class"] = cls;
    out["data"] = std::move(data);
    out["msg"] = msg;
    out["type"] = type;
    return out;
}

std::string utf8(BSTR text)
{
    return platform::utf16_to_utf8(platform::bstr_view(text));
}

// Whether a posted item (the current one, the root or the whole master, whose object is the
// root's) would be left with a name that shows nothing: the page renames an item only under the
// rule the tree and the property pane keep. A text that is no object is left to the document.
bool posts_blank_name(const std::string& data)
{
    const Json posted = Json::parse(data, nullptr, false);
    if (!posted.is_object()) return false;
    const auto name = posted.find("name");
    // The item takes an absent name as an empty one.
    if (name == posted.end()) return true;
    return name->is_string() && rostelstore::IsBlankItemName(platform::utf8_to_utf16(name->get<std::string>()));
}

}  // namespace

ComPtr<IRostelDocument> CWebView::item_document() const
{
    CRostelXDoc* doc = GetDocument();
    return doc ? doc->m_pItemDocument : ComPtr<IRostelDocument>();
}

void CWebView::OnWebMessage(std::u16string_view text)
{
    const std::optional<apps_common::WebRequest> request = apps_common::ReadWebRequest(text);
    if (!request) {
        error_box(strings::kWebBoxFormat, strings::kWebCaption);
        return;
    }
    try {
        handle_request(request->cmd, request->cls, request->data);
    } catch (const Json::exception&) {
        error_box(strings::kWebBoxFormat, strings::kWebCaption);
    }
}

void CWebView::handle_request(const std::string& cmd, const std::string& cls, const std::string& data)
{
    const ComPtr<IRostelDocument> items = item_document();
    const ComPtr<IQJson> face = items ? items.query<IQJson>() : ComPtr<IQJson>();
    if (cmd == "ReqSLM") {
        const VersionInfo info = BuildVersionInfo();
        const std::string text = std::string(items ? strings::kWebSlmWith : strings::kWebSlmWithout) +
                                 platform::utf16_to_utf8(info.version) + ":" + platform::utf16_to_utf8(info.date) +
                                 ":" + platform::utf16_to_utf8(info.legal) + ":";
        const Json reply = answer(items ? "Ack" : "Error", cls, "", text);
        if (PostJson(answer_text(reply))) {
            // Only a page of a window with an item document hears of its changes.
            EnableNotify(true);
        } else {
            if (registered_) EnableNotify(false);
            error_box(strings::kWebBoxSlmSend, strings::kWebCaptionSlm);
        }
        return;
    }
    if (cmd == "POST") {
        Json reply;
        if (!items) {
            reply = answer("Error", cls, "", strings::kWebMsgPostNoDocument);
        } else if (!face) {
            reply = answer("Error", cls, "", strings::kWebMsgPostModel);
        } else if (posts_blank_name(data)) {
            // Refused before any step is recorded: the item keeps its name, the page hears why.
            error_box(strings::kWebBlankNameRefused, strings::kWebCaption);
            reply = answer("Error", cls, "", platform::utf16_to_utf8(strings::kWebBlankNameRefused));
        } else {
            // The change is one undo step of the item document.
            const ComPtr<IQCmdProc> engine = items.query<IQCmdProc>();
            if (engine) engine->SetSemapho(1);
            Bstr status;
            const HRESULT hr = face->Post(Bstr(platform::utf8_to_utf16(cls)).get(),
                                          Bstr(platform::utf8_to_utf16(data)).get(), status.put());
            if (SUCCEEDED(hr)) {
                CRostelXDoc* doc = GetDocument();
                // The item document takes a posted text without counting itself changed: the
                // window's document does, so that closing asks to save the change.
                if (doc) doc->SetModifiedFlag(TRUE);
                if (doc)
                    for (platform::frame::View* view : doc->views())
                        if (auto* tree = dynamic_cast<CRostelXView*>(view); tree && tree->item_control())
                            tree->item_control()->Attach(items.get());
                if (engine) {
                    engine->SetSemapho(0);
                    engine->Commit();
                }
                // The page learns of the change through the change notice.
                items->NotifyChanged();
                return;
            }
            if (engine) {
                engine->Revoke();
                engine->Commit();
            }
            reply = answer("Error", cls, "", utf8(status.get()));
        }
        if (!PostJson(answer_text(reply))) error_box(strings::kWebBoxPostSend, strings::kWebCaption);
        return;
    }
    if (cmd == "GET") {
        // The answer is written into the view's buffer of the last one: the text of a large
        // master runs to megabytes, and fresh memory of that size costs more to touch than the
        // copy into it.
        std::u16string& reply = reply_;
        reply.clear();
        if (!items) {
            reply = answer_text(answer("Error", cls, "", strings::kWebMsgGetNoDocument));
        } else if (!face) {
            reply = answer_text(answer("Error", cls, "", strings::kWebMsgGetModel));
        } else {
            const Bstr key(platform::utf8_to_utf16(cls));
            Bstr status;
            reply += u"{\"class\":";
            reply += answer_text(Json(cls));
            reply += u",\"data\":";
            HRESULT hr = E_NOTIMPL;
            // A document that writes its text onto the answer's own writer saves a copy of
            // megabytes; any other answers through Get.
            if (const ComPtr<IQJsonRequestText> writes = face.query<IQJsonRequestText>()) {
                common::JsonText16Writer writer(reply);
                hr = writes->GetOnto(key.get(), &writer, status.put());
            }
            if (hr == E_NOTIMPL) {
                Bstr json;
                hr = face->Get(key.get(), json.put(), status.put());
                // The document's text (its own writer's: compact, its members in order) goes
                // into the answer as it is: reading it into values and writing them again would
                // only cost time. The browser's post reads the whole answer as JSON and refuses
                // one that is not, which the GET send message then reports.
                if (SUCCEEDED(hr)) reply += platform::bstr_view(json.get());
            }
            if (SUCCEEDED(hr)) {
                reply += u",\"msg\":";
                reply += answer_text(Json(utf8(status.get())));
                reply += u",\"type\":\"Return\"}";
            } else {
                reply = answer_text(answer("Error", cls, "", utf8(status.get())));
            }
        }
        if (!PostJson(reply)) error_box(strings::kWebBoxGetSend, strings::kWebCaption);
        return;
    }
    error_box(strings::kWebBoxCommand, strings::kWebCaption);
}

void CWebView::EnableNotify(bool enable)
{
    // Ending a registration always takes all four steps.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    point_.reset();
    held_doc_.reset();
    cookie_ = 0;
    registered_ = false;
    if (!enable) return;
    const ComPtr<IRostelDocument> items = item_document();
    if (!items) return;
    ComPtr<IConnectionPointContainer> container = items.query<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    if (!container || FAILED(container->FindConnectionPoint(IID_IRostelNotifySink, point.put())) || !point) return;
    if (!sink_) sink_ = std::make_unique<Sink>(*this);
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IRostelNotifySink*>(sink_.get()), &cookie))) return;
    held_doc_ = items.query<IUnknown>();
    point_ = std::move(point);
    cookie_ = cookie;
    registered_ = true;
}

HRESULT CWebView::OnChanged(LONG code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case -1:
        if (registered_) SendNotify("update");
        return S_OK;
    case 4:
    case 5:
        return S_OK;
    case -10:
        if (registered_) SendNotify("update_with_calset");
        return S_OK;
    case -2:
        SendNotify("detach");
        EnableNotify(false);
        return S_OK;
    default:
        return S_FALSE;
    }
}

void CWebView::SendNotify(std::string_view kind)
{
    if (!registered_ || kind == "selchange") return;
    std::u16string text;
    {
        std::lock_guard<std::mutex> hold(notice_lock());
        text = answer_text(answer("Notify", "all", "", kind));
    }
    if (!PostJson(text)) error_box(strings::kWebBoxNotifySend, strings::kWebCaptionNotify);
    if (IsWindow(m_wndToolBar.hwnd()) && IsWindowVisible(m_wndToolBar.hwnd())) InvalidateRect(m_wndToolBar.hwnd(), nullptr, TRUE);
    if (IsWindow(hwnd())) InvalidateRect(hwnd(), nullptr, TRUE);
}

}  // namespace rostelx
