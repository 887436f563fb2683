// The activity's JSON form (ActJson) and its "cur_act" requests.
#include <common/json_forms.h>
#include <common/json_helpers.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "json_requests.h"
#include "proj_act.h"
#include "network_index.h"
#include "proj_leader.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// A node's index as the JSON form names it: -1 for a missing node (or one that cannot say).
int node_index(IProjNode* node)
{
    // The index starts at -1 and a failing call returns -1 as well, so a caller tests a single
    // value for "no node".
    SHORT id = -1;
    if (!node || FAILED(node->GetNodeID(&id))) return -1;
    return id;
}

}  // namespace

// The members written together, between those that come and go: each run in one call.
constexpr common::JsonNames kActFlags{"id",     "is_acholiday", "is_critical", "is_ext", "is_extjson",
                                      "is_fix", "is_font",      "is_leader",   "is_obj", "is_object"};
// These runs are matched to values by position: the n-th name takes the n-th value of the
// out.members call in write_json. Adding, dropping or moving a name means doing the same to the
// values there.
constexpr common::JsonNames kActFlagsAfterObject{"is_sysquote", "is_vert"};
constexpr common::JsonNames kActNodes{"n1", "n2"};
constexpr common::JsonNames kActWork{"need", "ratio"};
constexpr common::JsonNames kActLook{"shape", "std_kid", "std_y", "style"};

void CProjAct::write_json(common::JsonWriter& out) const
{
    // An empty extension text counts as none, so the member "extjson" is left out and "is_extjson"
    // is written as false.
    const bool ext = v_.ext_json && !v_.ext_json->empty();
    out.begin_object();
    out.member("cost", v_.cost);
    out.member("days", v_.days);
    if (ext) {
        // The extension text is kept as JSON; a text that is not JSON travels as a string.
        const std::string text = common::ToUtf8(*v_.ext_json);
        const Json parsed = common::JsonParse(text);
        out.key("extjson");
        if (parsed.is_discarded())
            out.string(text);
        else
            out.value(parsed);
    }
    if (font_) {
        out.key("font");
        common::WriteFontJson(out, font_.get());
    }
    // The image is taken once, before the flags, because "is_obj" reports whether it is empty and
    // the "object" member then writes the same text.
    const std::string object = const_cast<EmbeddedObject&>(embed_).json_image();
    out.members(kActFlags, v_.act_id, v_.is_accross_holiday != 0, v_.is_critical != 0, false, ext, v_.is_fix != 0,
                static_cast<bool>(font_), static_cast<bool>(leader_), !object.empty(), false);
    if (!object.empty()) out.member("object", object);
    out.members(kActFlagsAfterObject, false, v_.is_vert != 0);
    if (leader_) {
        out.key("leader");
        out.value(common::JsonFromSubObject(leader_.get()));
    }
    // A missing node is written as -1, and read_json_members refuses -1. A form written without
    // both nodes therefore cannot be read back.
    out.members(kActNodes, node_index(start_node_.get()), node_index(end_node_.get()));
    out.member("name", v_.name);
    out.members(kActWork, v_.work, v_.ratio);
    out.key("renderdata");
    WriteDrawAttributesJson(out, attrs_);
    out.members(kActLook, v_.shape, v_.heading_position, v_.heading_position_y, v_.old_line_style);
    out.key("textcolor");
    common::WriteColorJson(out, v_.text_color);
    out.member("url", v_.url);
    out.member("workdays", v_.workdays);
    out.end_object();
}

HRESULT CProjAct::GetExtension(BSTR* text)
{
    if (!text) return E_POINTER;
    *text = nullptr;
    // No extension gives S_FALSE with a null text, so a caller must test for S_OK before using the
    // string.
    if (!v_.ext_json || v_.ext_json->empty()) return S_FALSE;
    *text = platform::bstr_from(*v_.ext_json);
    return *text ? S_OK : E_OUTOFMEMORY;
}

Json CProjAct::json_value() const
{
    // The tree is built by running write_json, so the streamed form and the tree cannot differ in
    // their members.
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
}

// The members an ActJson reader takes, in the order of their names.
namespace {
// The position of a name here is the index by which read_json_members looks it up, so a new member
// goes in at its sorted place, with its enumerator at the same place below.
constexpr std::string_view kActMembers[] = {
    "cost",       "days",    "extjson", "font",      "id",        "is_acholiday", "is_critical", "is_ext",
    "is_extjson", "is_fix",  "is_font", "is_leader", "is_obj",    "is_object",    "is_sysquote", "is_vert",
    "leader",     "n1",      "n2",      "name",      "need",      "object",       "ratio",       "renderdata",
    "shape",      "std_kid", "std_y",   "style",     "textcolor", "url",          "workdays"};
// The comparison is by character, so a name comes before a longer one that begins with it:
// "is_ext", then "is_extjson".
static_assert(std::ranges::is_sorted(kActMembers));
namespace act_member {
// Each enumerator is the position of its name in kActMembers: kCost is 0, kN1 is 17, kWorkdays is
// 30 and the count is 31.
enum : std::size_t {
    kCost,
    kDays,
    kExtJson,
    kFont,
    kId,
    kIsAcholiday,
    kIsCritical,
    kIsExt,
    kIsExtJson,
    kIsFix,
    kIsFont,
    kIsLeader,
    kIsObj,
    kIsObject,
    kIsSysquote,
    kIsVert,
    kLeader,
    kN1,
    kN2,
    kName,
    kNeed,
    kObject,
    kRatio,
    kRenderData,
    kShape,
    kStdKid,
    kStdY,
    kStyle,
    kTextColor,
    kUrl,
    kWorkdays,
    kActMemberCount
};
}  // namespace act_member
// This catches a name or enumerator added on one side only. Two enumerators in exchanged places
// would still pass, so their order has to be compared by eye.
static_assert(std::size(kActMembers) == act_member::kActMemberCount);
}  // namespace

// A caller that builds its own JsonMembers for read_json_members must use these names in this
// order. The array has static storage, so the span stays valid.
std::span<const std::string_view> CProjAct::json_member_names()
{
    return kActMembers;
}

bool CProjAct::read_json(const Json& j)
{
    if (!j.is_object()) return false;
    common::JsonMembers members(kActMembers);
    members.point_at(j);
    return read_json_members(members);
}

// Everything is read into locals first, and the early returns all come before v_ is replaced. A
// form refused there leaves the activity's values, font, leader and attributes as they were.
bool CProjAct::read_json_members(const common::JsonMembers& j)
{
    using common::JsonBoolOf;
    using common::JsonIntOf;
    // The copy starts from the present values, so a field the form does not carry keeps its value.
    ActValues v = v_;
    // An absent flag reads as false; it does not keep the activity's present setting.
    v.is_accross_holiday = JsonBoolOf(j[act_member::kIsAcholiday], false) ? 1 : 0;
    v.is_fix = JsonBoolOf(j[act_member::kIsFix], false) ? 1 : 0;
    v.is_vert = JsonBoolOf(j[act_member::kIsVert], false) ? 1 : 0;
    v.is_critical = JsonBoolOf(j[act_member::kIsCritical], false) ? 1 : 0;
    const bool is_font = JsonBoolOf(j[act_member::kIsFont], false);
    const bool is_leader = JsonBoolOf(j[act_member::kIsLeader], false);

    // Shape, style, id and both node indexes are required. -1 stands for an absent member, so a
    // form that really holds -1 is refused too.
    const int shape = JsonIntOf(j[act_member::kShape], -1);
    if (shape == -1) return false;
    const int style = JsonIntOf(j[act_member::kStyle], -1);
    if (style == -1) return false;
    const int id = JsonIntOf(j[act_member::kId], -1);
    if (id == -1) return false;
    v.shape = static_cast<SHORT>(shape);
    v.old_line_style = static_cast<SHORT>(style);
    v.act_id = id;
    v.work = JsonIntOf(j[act_member::kNeed], 0);
    v.ratio = static_cast<SHORT>(JsonIntOf(j[act_member::kRatio], 0));
    v.days = JsonIntOf(j[act_member::kDays], 0);
    v.workdays = JsonIntOf(j[act_member::kWorkdays], 0);
    const int start = JsonIntOf(j[act_member::kN1], -1);
    if (start == -1) return false;
    const int end = JsonIntOf(j[act_member::kN2], -1);
    if (end == -1) return false;
    // Both indexes must name nodes of the layer.
    bool named = true;
    // Both lookups report through the same flag, so one test afterwards covers the two nodes.
    ComPtr<IUnknown> start_node = node_at(start, named);
    ComPtr<IUnknown> end_node = node_at(end, named);
    if (!named) return false;
    // Only a JSON number is taken; a cost given as text, such as "12", becomes 0.
    v.cost = j[act_member::kCost].is_number() ? j[act_member::kCost].get<double>() : 0.0;
    v.name = common::Utf8ToU16(common::JsonStringOf(j[act_member::kName], ""));
    v.url = common::Utf8ToU16(common::JsonStringOf(j[act_member::kUrl], ""));

    ComPtr<IFontDisp> font;
    if (is_font && !j[act_member::kFont].is_null())
        font = ComPtr<IFontDisp>::adopt(common::JsonToFont(j[act_member::kFont]));
    v.text_color = common::JsonToColor(j[act_member::kTextColor], 0);

    ComPtr<IProjLeader> leader;
    // A form that announces a leader but carries a null one is refused, whereas an announced font
    // that is null is just dropped.
    if (is_leader) {
        const auto made = CProjLeader::make();
        if (!made) return false;
        leader = ComPtr<IProjLeader>(static_cast<IProjLeader*>(made.get()));
        const Json& value = j[act_member::kLeader];
        if (value.is_null()) return false;
        common::SubObjectFromJson(leader.get(), value);
    }

    // The parsed value is turned back into text, so its spacing may differ from the text first
    // stored. Without the flag any present extension is removed.
    if (JsonBoolOf(j[act_member::kIsExtJson], false))
        v.ext_json = common::Utf8ToU16(j[act_member::kExtJson].dump());
    else
        v.ext_json.reset();
    v.heading_position = static_cast<SHORT>(JsonIntOf(j[act_member::kStdKid], 0));
    v.heading_position_y = JsonIntOf(j[act_member::kStdY], 1);

    // The form's drawing attributes are laid over a copy of the present ones, and the copy
    // replaces them only at the commit below.
    DrawAttributeSet attrs = attrs_;
    DrawAttributesFromJson(j[act_member::kRenderData], attrs);

    // The whole form has been read: take it.
    v_ = std::move(v);
    if (v_.is_critical) note_critical();
    NoteNetworkGeometryChanged();
    attrs_ = std::move(attrs);
    font_ = font;
    leader_ = leader;
    sysquote_ = nullptr;
    // The present embedded object goes before the form's own is adopted, so a form without one
    // leaves the activity without one.
    ObjectRelease();
    // The embedded object the form carries (the undo history's form does).
    if (const Json& object = j[act_member::kObject]; object.is_string())
        if (embed_.adopt_json(object.get<std::string>(), site_face_.site())) InitObject();
    // The nodes were looked up earlier but are linked only now, so a refused form does not change
    // the network's links.
    link_nodes(start_node.get(), end_node.get());
    is_mark_ = 0;
    // InitNew runs last, on the values just taken, and its result decides what the caller is told.
    return SUCCEEDED(InitNew());
}

HRESULT CProjAct::Post(BSTR className, BSTR json, BSTR* status)
{
    // The lambda leaves the call of SetJson to ObjectRequest, which also receives the class name
    // and the status to fill. Get works the same way with GetJson.
    return ObjectRequest(u"POST", className, status, "cur_act", "act", [&] { return SetJson(json); });
}

HRESULT CProjAct::Get(BSTR className, BSTR* json, BSTR* status)
{
    return ObjectRequest(u"GET", className, status, "cur_act", "act", [&] { return GetJson(json); });
}

}  // namespace schedra
