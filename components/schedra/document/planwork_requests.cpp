// The project document's requests: every Post and Get key, answered by the document itself (the
// whole project, its inline settings, its backup) or handed to the part it names, each with its
// status text. Every request of every document of the process runs under the library's one
// recursive request lock, so a part may call back into a document on the same thread.
#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/object_json.h>
#include <presetta/iveltadrawattr.h>
#include <spanset/iprojtemplate.h>

#include <schedra/iprojlayer.h>

#include <mutex>
#include <optional>

#include "module_state.h"
#include "planwork.h"
#include "planwork_json.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

constexpr std::u16string_view kPlanworkPost = u"POST";
constexpr std::u16string_view kPlanworkGet = u"GET";

// How a request ended, and so which status text it answers.
enum class RequestEnd { Done, Failed, Undefined, NotConvertible, KeyNotConvertible };

// Keys no request serves, though they name kinds of object.
constexpr std::string_view kRefusedKeys[] = {"layer", "act", "node", "cmt", "print_range"};
// Keys answered by the current layer.
constexpr std::string_view kLayerPostKeys[] = {"cur_act", "cur_node", "cur_cmt", "cmts", "tline"};
constexpr std::string_view kLayerGetKeys[] = {"cur_layer", "cur_act", "cur_node", "cur_cmt", "cmts", "tline"};

template <std::size_t N> bool planwork_key_in(BSTR key, const std::string_view (&keys)[N])
{
    for (std::string_view k : keys)
        if (common::IsRequestKey(key, k)) return true;
    return false;
}

ComPtr<IQJson> planwork_request_face(IUnknown* part)
{
    ComPtr<IQJson> face;
    if (part) part->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

// The part's own Post with the caller's key and text; its status text is replaced by ours.
RequestEnd planwork_forward_post(IUnknown* part, BSTR key, BSTR json)
{
    const auto face = planwork_request_face(part);
    if (!face) return RequestEnd::Failed;
    platform::Bstr inner;
    return SUCCEEDED(face->Post(key, json, inner.put())) ? RequestEnd::Done : RequestEnd::Failed;
}

RequestEnd planwork_forward_get(IUnknown* part, BSTR key, BSTR* json)
{
    const auto face = planwork_request_face(part);
    if (!face) return RequestEnd::Failed;
    platform::Bstr inner;
    if (SUCCEEDED(face->Get(key, json, inner.put()))) return RequestEnd::Done;
    if (json && *json) {
        SysFreeString(*json);
        *json = nullptr;
    }
    return RequestEnd::Failed;
}

HRESULT planwork_answer(std::u16string_view kind, BSTR key, BSTR* status, RequestEnd end)
{
    const std::u16string_view received = platform::bstr_view(key);
    switch (end) {
    case RequestEnd::Done:
        common::SetStatusText(status, common::json_status::Success(kind, received));
        return S_OK;
    case RequestEnd::Failed:
        common::SetStatusText(status, common::json_status::Failure(kind, received));
        break;
    case RequestEnd::Undefined:
        common::SetStatusText(status, common::json_status::UndefinedClass(kind));
        break;
    case RequestEnd::NotConvertible:
        common::SetStatusText(status, common::json_status::NotConvertible(kind));
        break;
    case RequestEnd::KeyNotConvertible:
        common::SetStatusText(status, common::json_status::NotConvertible(kind, received));
        break;
    }
    return E_FAIL;
}

}  // namespace

HRESULT CPlanwork::Post(BSTR className, BSTR json, BSTR* status)
{
    std::lock_guard hold(ModuleRequestLock());
    const auto is = [&](std::string_view key) { return common::IsRequestKey(className, key); };
    RequestEnd end = RequestEnd::Failed;
    try {
        // Inline keys take their text parsed; a text that does not parse changes nothing.
        const auto parsed = [&](Json& out) {
            out = common::JsonFromBstr(json);
            return !out.is_discarded();
        };
        Json j;
        if (is("all")) {
            end = SUCCEEDED(SetJson(json)) ? RequestEnd::Done : RequestEnd::Failed;
        } else if (planwork_key_in(className, kRefusedKeys)) {
            end = RequestEnd::Failed;
        } else if (planwork_key_in(className, kLayerPostKeys)) {
            end = planwork_forward_post(current_layer_.get(), className, json);
        } else if (is("form")) {
            end = planwork_forward_post(form_.get(), className, json);
        } else if (is("print_ranges")) {
            end = planwork_forward_post(print_ranges_.get(), className, json);
        } else if (is("cur_range")) {
            end = planwork_forward_post(current_range_.get(), className, json);
        } else if (is("subwbs")) {
            end = planwork_forward_post(sub_items_.get(), className, json);
        } else if (is("outlines")) {
            end = planwork_forward_post(outlines_.get(), className, json);
        } else if (is("sheetDC")) {
            if (!parsed(j)) {
                end = RequestEnd::NotConvertible;
            } else {
                // A sheet without rows is refused whole: the eleven values go back as well.
                const SheetMetrics kept = sheet_.screen;
                end = PlanworkJson::read_sheet(*this, j, false) ? RequestEnd::Done : RequestEnd::Failed;
                if (end != RequestEnd::Done) sheet_.screen = kept;
            }
        } else if (is("actFont") || is("itmFont") || is("calFont")) {
            if (!parsed(j)) {
                end = RequestEnd::NotConvertible;
            } else {
                auto& font = is("actFont") ? activity_font_ : is("itmFont") ? item_font_ : cal_font_;
                font = nullptr;
                font.attach(common::JsonToFont(j));
                end = RequestEnd::Done;
            }
        } else if (is("actColor") || is("itmColor") || is("calColor")) {
            if (!parsed(j)) {
                end = RequestEnd::NotConvertible;
            } else {
                auto& colour = is("actColor") ? activity_font_color_ : is("itmColor") ? item_font_color_ : cal_font_color_;
                colour = common::JsonToColor(j, 0);
                end = RequestEnd::Done;
            }
        } else if (is("property")) {
            if (!parsed(j)) {
                end = RequestEnd::KeyNotConvertible;
            } else {
                PlanworkJson::read_property(*this, j);
                end = RequestEnd::Done;
            }
        } else if (is("extjson")) {
            const std::u16string_view text = platform::bstr_view(json);
            ext_json_ = std::u16string(text);
            end = RequestEnd::Done;
        } else if (is("jsonbackup")) {
            // The project as it is is kept while the text is read.
            std::optional<PlanworkBefore> before;
            j = PlanworkJson::parse_text_while(json, [&] { before.emplace(*this, true); });
            // The print form stays unless the snapshot's differs: then the undo goes back over a
            // print-form edit, which would otherwise stay.
            // The layers the snapshot has alike with the project stay as they are: a step most
            // often changes one layer, or none.
            std::vector<int> same_layers;
            if (!j.is_discarded() && j.is_object()) {
                const auto layers = j.find("layers");
                if (layers != j.end())
                    same_layers = before->same_layers(platform::bstr_view(json), common::JsonElementCount(*layers));
            }
            end = !j.is_discarded() && PlanworkJson::restore_backup(*this, j, PlanworkJson::backup_form_differs(*this, j),
                                                                    &*before, std::move(same_layers))
                      ? RequestEnd::Done
                      : RequestEnd::Failed;
        } else {
            end = RequestEnd::Undefined;
        }
    } catch (const std::exception&) {
        end = RequestEnd::Failed;
    }
    return planwork_answer(kPlanworkPost, className, status, end);
}

HRESULT CPlanwork::Get(BSTR className, BSTR* json, BSTR* status)
{
    std::lock_guard hold(ModuleRequestLock());
    if (json) *json = nullptr;
    const auto is = [&](std::string_view key) { return common::IsRequestKey(className, key); };
    RequestEnd end = RequestEnd::Failed;
    // A text the document writes itself, or the text of a value it builds; an error of the JSON
    // library fails with its key.
    const auto inline_text = [&](const std::function<BSTR()>& write) {
        if (!json) return RequestEnd::Failed;
        try {
            *json = write();
            return *json ? RequestEnd::Done : RequestEnd::KeyNotConvertible;
        } catch (const Json::exception&) {
            return RequestEnd::KeyNotConvertible;
        }
    };
    const auto inline_value = [&](const std::function<Json()>& build) {
        return inline_text([&] { return common::JsonToBstr(build()); });
    };
    try {
        if (is("all")) {
            end = SUCCEEDED(GetJson(json)) ? RequestEnd::Done : RequestEnd::Failed;
        } else if (is("draw_attr")) {
            end = planwork_forward_get(draw_attr_.get(), className, json);
        } else if (is("proj_temp")) {
            end = planwork_forward_get(template_.get(), className, json);
        } else if (is("timescale")) {
            end = planwork_forward_get(time_scale_.get(), className, json);
        } else if (is("wbs")) {
            end = planwork_forward_get(items_.get(), className, json);
        } else if (is("layers")) {
            end = planwork_forward_get(layers_.get(), className, json);
        } else if (planwork_key_in(className, kRefusedKeys)) {
            end = RequestEnd::Failed;
        } else if (planwork_key_in(className, kLayerGetKeys)) {
            end = planwork_forward_get(current_layer_.get(), className, json);
        } else if (is("form")) {
            end = planwork_forward_get(form_.get(), className, json);
        } else if (is("print_ranges")) {
            end = planwork_forward_get(print_ranges_.get(), className, json);
        } else if (is("cur_range")) {
            end = planwork_forward_get(current_range_.get(), className, json);
        } else if (is("subwbs")) {
            end = planwork_forward_get(sub_items_.get(), className, json);
        } else if (is("outlines")) {
            end = planwork_forward_get(outlines_.get(), className, json);
        } else if (is("sheetDC")) {
            end = inline_value([&] { return PlanworkJson::write_sheet(*this); });
        } else if (is("actFont")) {
            end = inline_value([&] { return common::FontToJson(activity_font_.get()); });
        } else if (is("itmFont")) {
            end = inline_value([&] { return common::FontToJson(item_font_.get()); });
        } else if (is("calFont")) {
            end = inline_value([&] { return common::FontToJson(cal_font_.get()); });
        } else if (is("actColor")) {
            end = inline_value([&] { return common::ColorToJson(activity_font_color_); });
        } else if (is("itmColor")) {
            end = inline_value([&] { return common::ColorToJson(item_font_color_); });
        } else if (is("calColor")) {
            end = inline_value([&] { return common::ColorToJson(cal_font_color_); });
        } else if (is("property")) {
            end = inline_value([&] { return PlanworkJson::write_property(*this); });
        } else if (is("extjson")) {
            end = RequestEnd::Done;
            if (ext_json_ && json) {
                *json = SysAllocStringLen(ext_json_->data(), static_cast<UINT>(ext_json_->size()));
                if (!*json) end = RequestEnd::Failed;
            }
        } else if (is("jsonbackup")) {
            // The undo engine's snapshot, taken at every step: written as text straight away.
            end = inline_text([&] { return PlanworkJson::document_text(*this, true); });
        } else {
            end = RequestEnd::Undefined;
        }
    } catch (const std::exception&) {
        end = RequestEnd::Failed;
    }
    if (end != RequestEnd::Done && json && *json) {
        SysFreeString(*json);
        *json = nullptr;
    }
    return planwork_answer(kPlanworkGet, className, status, end);
}

HRESULT CPlanwork::GetOnto(BSTR className, common::JsonWriter* out, BSTR* status)
{
    // The whole project is the one text large enough to be worth writing in place; the other
    // classes are answered by Get.
    if (!common::IsRequestKey(className, "all")) return E_NOTIMPL;
    if (!out) return E_POINTER;
    std::lock_guard hold(ModuleRequestLock());
    RequestEnd end = RequestEnd::Failed;
    try {
        PlanworkJson::describe_document(*out, *this, false);
        end = RequestEnd::Done;
    } catch (...) {
        // As GetJson fails for Get: whatever went wrong, the request failed.
        end = RequestEnd::Failed;
    }
    return planwork_answer(kPlanworkGet, className, status, end);
}

}  // namespace schedra
