// The layer's JSON form and its requests. A layer object holds its collections' and its progress
// line's own JSON under "nodes", "acts", "cmts" and "tline", its settings, its draw attributes
// under "renderdata" and its current objects as indices into their collections (-1 for none).
#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <platform/com/memory.h>

#include <schedra/iprojcomments.h>

#include "proj_layer.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

constexpr std::u16string_view kPost = u"POST";
constexpr std::u16string_view kGet = u"GET";

// Asks an object for an interface. A null object and one that lacks the interface both give a null
// result, so callers have a single test to make.
template <typename I> ComPtr<I> face_of(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The position of the object in its list, -1 for none or one the list does not hold.
template <typename List> int index_in(List* list, IUnknown* object)
{
    if (!list || !object) return -1;
    // The list is asked with the object's IUnknown, so it does not matter which interface the
    // caller happens to hold.
    const auto id = face_of<IUnknown>(object);
    SHORT at = -1;
    return list && SUCCEEDED(list->FindIndex(id.get(), &at)) ? at : -1;
}

// The member at a position of the list as the interface; null for a negative or unheld index.
template <typename I, typename List> ComPtr<I> item_at(List* list, int index)
{
    // The upper bound is the largest SHORT. Without it an index of 65536 read from a text would be
    // cut to 0 by the cast and pick the first item.
    if (!list || index < 0 || index > 0x7FFF) return {};
    ComPtr<IDispatch> item;
    if (FAILED(list->Item(static_cast<SHORT>(index), item.put())) || !item) return {};
    return face_of<I>(item.get());
}

// The cast keeps the low 16 bits, so 65535 in the text is read as -1.
SHORT short_of(const Json& j, const char* key, int def)
{
    return static_cast<SHORT>(common::JsonGetInt(j, key, def));
}

bool is_key(BSTR className, std::string_view key)
{
    return common::IsRequestKey(className, key);
}

// Post and Get use this for classes they know but do not serve. Such a class gets the failure
// status with its own key, and not the one for an undefined class.
bool is_any_key(BSTR className, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (is_key(className, key)) return true;
    return false;
}

// Writes the status text and flattens the result: any success, S_FALSE included, becomes S_OK, and
// any failure, such as E_POINTER, becomes E_FAIL. Callers of Post and Get therefore learn no finer
// reason than the status gives.
HRESULT answer(BSTR* status, std::u16string_view kind, BSTR className, HRESULT hr)
{
    const std::u16string_view key = platform::bstr_view(className);
    common::SetStatusText(status, SUCCEEDED(hr) ? common::json_status::Success(kind, key)
                                                : common::json_status::Failure(kind, key));
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

}  // namespace

void CProjLayer::write_layer_json(common::JsonWriter& out, bool selection_only) const
{
    // The selection's members ("acts", "cmts", "nodes", "start_node") with the rest of the
    // layer's among them, in the order of the names.
    const bool whole = !selection_only;
    out.begin_object();
    out.key("acts");
    out.object_json(acts_.get());
    if (whole) {
        out.member("actstyle", activity_style_);
        out.member("arrowang", arrow_angle_);
        out.member("arrowsize", arrow_size_);
        out.member("arrowtype", arrow_type_);
    }
    out.key("cmts");
    out.object_json(comments_.get());
    if (whole) {
        out.key("color");
        common::WriteColorJson(out, color_);
        // The current objects are written as positions, so they have meaning only together with
        // the lists in the same text. If the third activity is current, cur_act is 2.
        out.member("cur_act", index_in(acts_.get(), current_act_.get()));
        out.member("cur_cmt", index_in(face_of<IProjComments>(comments_.get()).get(), current_comment_.get()));
        out.member("cur_node", index_in(nodes_.get(), current_node_.get()));
        out.member("dateformat", date_format_);
        out.member("holidaystyle", holiday_style_);
        out.member("id", layer_id_);
        // The flags are numbers in memory and booleans in the text, so any value other than 0
        // comes back as 1.
        out.member("is_actualline", is_actual_line_ != 0);
        out.member("is_lock", is_lock_ != 0);
        out.member("is_show", is_show_ != 0);
        out.member("is_showcurve", is_show_curve_ != 0);
        out.member("name", name_);
    }
    out.key("nodes");
    out.object_json(nodes_.get());
    if (whole) {
        out.member("offset", offset_);
        out.key("renderdata");
        WriteDrawAttributesJson(out, attrs_);
    }
    // Written for a selection too, where it counts within the nodes just above.
    out.member("start_node", index_in(nodes_.get(), start_node_.get()));
    if (whole) {
        out.member("textstyle", text_style_);
        out.key("tline");
        out.object_json(thunder_.get());
    }
    out.end_object();
}

Json CProjLayer::layer_json() const
{
    // The tree is built by the same writer as the text, so a member added there appears in both
    // forms.
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_layer_json(out, false); });
}

// Replaces the layer's contents with those of the JSON object. A false result after the first test
// can leave the layer half replaced, so callers that must keep the old contents go through
// take_layer_json.
bool CProjLayer::read_layer_json(const Json& j)
{
    if (!j.is_object()) return false;
    const bool was_dirty = dirty_;
    Init(1);
    if (FAILED(Init(0))) return false;
    // Dropped before the nodes are replaced, so that a read failing below does not leave a start
    // node from the earlier list.
    start_node_ = nullptr;
    const Json& tline = common::JsonGetValue(j, "tline");
    // The collections come before the settings because the positions read at the end are looked up
    // in them. The chain stops at the first part that fails, and the parts after it are not read.
    if (!common::SetObjectJson(nodes_.get(), common::JsonGetValue(j, "nodes")) ||
        !common::SetObjectJson(acts_.get(), common::JsonGetValue(j, "acts")) ||
        !common::SetObjectJson(comments_.get(), common::JsonGetValue(j, "cmts")) ||
        !common::SetObjectJson(thunder_.get(), tline))
        return false;
    // A progress line without a day cannot be shown: the line as read decides, whatever the
    // text's own "id" says (a line read without one has none).
    LONG line_id = -1;
    if (thunder_line_) thunder_line_->get_ID(&line_id);
    // Both conditions must hold: is_actualline true with a line whose ID is -1, or with no line at
    // all, gives 0.
    is_actual_line_ = common::JsonGetBool(j, "is_actualline", false) && line_id >= 0 ? 1 : 0;
    is_lock_ = common::JsonGetBool(j, "is_lock", false) ? 1 : 0;
    is_show_ = common::JsonGetBool(j, "is_show", false) ? 1 : 0;
    is_show_curve_ = common::JsonGetBool(j, "is_showcurve", false) ? 1 : 0;
    arrow_angle_ = short_of(j, "arrowang", 0);
    arrow_size_ = short_of(j, "arrowsize", 0);
    arrow_type_ = short_of(j, "arrowtype", 0);
    DrawAttributesFromJson(common::JsonGetValue(j, "renderdata"), attrs_);
    color_ = common::JsonToColor(common::JsonGetValue(j, "color"), 0xC0C0C0);
    holiday_style_ = short_of(j, "holidaystyle", 0);
    // A text without an id leaves -1, while the other numeric settings fall back to 0.
    layer_id_ = short_of(j, "id", -1);
    offset_ = short_of(j, "offset", 0);
    activity_style_ = short_of(j, "actstyle", 0);
    date_format_ = short_of(j, "dateformat", 0);
    text_style_ = short_of(j, "textstyle", 0);
    name_ = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    // A missing key is read as -1, which item_at turns into null, so an absent current object and
    // one written as -1 come out alike.
    current_node_ = item_at<IProjNode>(nodes_.get(), common::JsonGetInt(j, "cur_node", -1));
    current_act_ = item_at<IProjAct>(acts_.get(), common::JsonGetInt(j, "cur_act", -1));
    current_comment_ =
        item_at<IUnknown>(face_of<IProjComments>(comments_.get()).get(), common::JsonGetInt(j, "cur_cmt", -1));
    start_node_ = item_at<IProjNode>(nodes_.get(), common::JsonGetInt(j, "start_node", -1));
    // A JSON read is no edit: the layer's own flag stays as it was, its members keep theirs.
    dirty_ = was_dirty;
    return true;
}

bool CProjLayer::take_layer_json(const Json& j)
{
    if (!j.is_object()) return false;
    // The whole layer is copied as JSON before the read and read back if it fails. What is
    // restored is therefore what write_layer_json writes, and a new setting has to be added to
    // both the writer and the reader to survive a refused text. The test above spares the copy for
    // input that is no object.
    Json before = layer_json();
    if (read_layer_json(j)) return true;
    read_layer_json(before);
    return false;
}

HRESULT CProjLayer::GetJsonValue(Json* value)
{
    if (!value) return E_POINTER;
    return common::JsonGuard([&] {
        *value = layer_json();
        return S_OK;
    });
}

HRESULT CProjLayer::SetJsonValue(const Json& value)
{
    return common::JsonGuard([&] { return take_layer_json(value) ? S_OK : E_FAIL; });
}

HRESULT CProjLayer::WriteJson(common::JsonWriter* out)
{
    if (!out) return E_POINTER;
    return common::JsonGuard([&] {
        write_layer_json(*out, false);
        return S_OK;
    });
}

HRESULT CProjLayer::GetJson(BSTR* json)
{
    return text_of(json, false);
}

HRESULT CProjLayer::text_of(BSTR* json, bool selection_only) const
{
    // The output is cleared before any work, so a failure on the way leaves the caller a null
    // pointer and nothing to free.
    if (!json) return E_POINTER;
    *json = nullptr;
    return common::JsonGuard([&] {
        *json = common::JsonTextOf([&](common::JsonWriter& out) { write_layer_json(out, selection_only); });
        return *json ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CProjLayer::SetJson(BSTR json)
{
    return common::JsonValueOfText(this, json);
}

// Passes the request to a member object under the same class name. The member's own status text is
// dropped, because Post writes one status from the result. No member, such as cur_act without a
// current activity, gives E_FAIL.
HRESULT CProjLayer::forward_post(IUnknown* member, BSTR className, BSTR json)
{
    const auto face = face_of<IQJson>(member);
    if (!face) return E_FAIL;
    platform::Bstr inner;
    return face->Post(className, json, inner.put());
}

HRESULT CProjLayer::Post(BSTR className, BSTR json, BSTR* status)
{
    // Starts as a failure, and this value stays for the classes layer, act, node and cmt, which
    // are recognised below but have no action here. Both cur_layer and jsonbackup replace the
    // whole layer.
    HRESULT hr = E_FAIL;
    if (is_key(className, "cur_layer"))
        hr = SetJson(json);
    else if (is_key(className, "cur_act"))
        hr = forward_post(current_act_.get(), className, json);
    else if (is_key(className, "cur_node"))
        hr = forward_post(current_node_.get(), className, json);
    else if (is_key(className, "cur_cmt"))
        hr = forward_post(current_comment_.get(), className, json);
    else if (is_key(className, "cmts"))
        hr = forward_post(comments_.get(), className, json);
    else if (is_key(className, "tline"))
        hr = forward_post(thunder_.get(), className, json);
    else if (is_key(className, "jsonbackup"))
        hr = SetJson(json);
    else if (!is_any_key(className, {"layer", "act", "node", "cmt"})) {
        common::SetStatusText(status, common::json_status::UndefinedClass(kPost));
        return E_FAIL;
    }
    return answer(status, kPost, className, hr);
}

HRESULT CProjLayer::Get(BSTR className, BSTR* json, BSTR* status)
{
    if (json) *json = nullptr;
    // Stays a failure for the classes that are known but not served, and for tline when the
    // progress line has no JSON interface. Here cur_act, cur_node, cur_cmt and cmts are among the
    // unserved ones, although Post does forward them.
    HRESULT hr = E_FAIL;
    if (is_key(className, "cur_layer") || is_key(className, "jsonbackup")) {
        hr = GetJson(json);
    } else if (is_key(className, "selected")) {
        if (!json) return E_POINTER;
        // The short form: the nodes, activities, comments and start node without the layer's
        // settings.
        hr = text_of(json, true);
    } else if (is_key(className, "tline")) {
        const auto face = face_of<IQJson>(thunder_.get());
        platform::Bstr inner;
        if (face) hr = face->Get(className, json, inner.put());
    } else if (!is_any_key(className, {"layer", "act", "cur_act", "node", "cur_node", "cmt", "cur_cmt", "cmts"})) {
        // A class name not in the lists above gets its own status text, written directly because
        // answer() would report it as a plain failure.
        common::SetStatusText(status, common::json_status::UndefinedClass(kGet));
        return E_FAIL;
    }
    return answer(status, kGet, className, hr);
}

}  // namespace schedra
