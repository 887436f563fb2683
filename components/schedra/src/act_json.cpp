// The activity's JSON form (ActJson) and its "cur_act" requests.
#include <common/json_forms.h>
#include <common/json_helpers.h>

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
    SHORT id = -1;
    if (!node || FAILED(node->GetNodeID(&id))) return -1;
    return id;
}

// A number member as a double; 0 when it is missing or not a number.
double json_get_double(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

void CProjAct::write_json(common::JsonWriter& out) const
{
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
    out.member("id", v_.act_id);
    out.member("is_acholiday", v_.is_accross_holiday != 0);
    out.member("is_critical", v_.is_critical != 0);
    out.member("is_ext", false);
    out.member("is_extjson", ext);
    out.member("is_fix", v_.is_fix != 0);
    out.member("is_font", static_cast<bool>(font_));
    out.member("is_leader", static_cast<bool>(leader_));
    const std::string object = const_cast<EmbeddedObject&>(embed_).json_image();
    out.member("is_obj", !object.empty());
    out.member("is_object", false);
    if (!object.empty()) out.member("object", object);
    out.member("is_sysquote", false);
    out.member("is_vert", v_.is_vert != 0);
    if (leader_) {
        out.key("leader");
        out.value(common::JsonFromSubObject(leader_.get()));
    }
    out.member("n1", node_index(start_node_.get()));
    out.member("n2", node_index(end_node_.get()));
    out.member("name", v_.name);
    out.member("need", v_.work);
    out.member("ratio", v_.ratio);
    out.key("renderdata");
    WriteDrawAttributesJson(out, attrs_);
    out.member("shape", v_.shape);
    out.member("std_kid", v_.heading_position);
    out.member("std_y", v_.heading_position_y);
    out.member("style", v_.old_line_style);
    out.key("textcolor");
    common::WriteColorJson(out, v_.text_color);
    out.member("url", v_.url);
    out.member("workdays", v_.workdays);
    out.end_object();
}

Json CProjAct::json_value() const
{
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
}

bool CProjAct::read_json(const Json& j)
{
    if (!j.is_object()) return false;
    ActValues v = v_;
    common::JsonGetBool(j, "is_obj", false);
    common::JsonGetBool(j, "is_ext", false);
    v.is_accross_holiday = common::JsonGetBool(j, "is_acholiday", false) ? 1 : 0;
    v.is_fix = common::JsonGetBool(j, "is_fix", false) ? 1 : 0;
    v.is_vert = common::JsonGetBool(j, "is_vert", false) ? 1 : 0;
    v.is_critical = common::JsonGetBool(j, "is_critical", false) ? 1 : 0;
    const bool is_font = common::JsonGetBool(j, "is_font", false);
    const bool is_leader = common::JsonGetBool(j, "is_leader", false);

    const int shape = common::JsonGetInt(j, "shape", -1);
    if (shape == -1) return false;
    const int style = common::JsonGetInt(j, "style", -1);
    if (style == -1) return false;
    const int id = common::JsonGetInt(j, "id", -1);
    if (id == -1) return false;
    v.shape = static_cast<SHORT>(shape);
    v.old_line_style = static_cast<SHORT>(style);
    v.act_id = id;
    v.work = common::JsonGetInt(j, "need", 0);
    v.ratio = static_cast<SHORT>(common::JsonGetInt(j, "ratio", 0));
    v.days = common::JsonGetInt(j, "days", 0);
    v.workdays = common::JsonGetInt(j, "workdays", 0);
    const int start = common::JsonGetInt(j, "n1", -1);
    if (start == -1) return false;
    const int end = common::JsonGetInt(j, "n2", -1);
    if (end == -1) return false;
    v.cost = json_get_double(j, "cost");
    v.name = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    v.url = common::Utf8ToU16(common::JsonGetString(j, "url", ""));

    ComPtr<IFontDisp> font;
    if (is_font && j.contains("font") && !j.at("font").is_null())
        font = ComPtr<IFontDisp>::adopt(common::JsonToFont(j.at("font")));
    v.text_color = common::JsonToColor(common::JsonGetValue(j, "textcolor"), 0);

    ComPtr<IProjLeader> leader;
    if (is_leader) {
        const auto made = CProjLeader::make();
        if (!made) return false;
        leader = ComPtr<IProjLeader>(static_cast<IProjLeader*>(made.get()));
        const Json& value = common::JsonGetValue(j, "leader");
        if (value.is_null()) return false;
        common::SubObjectFromJson(leader.get(), value);
    }

    if (common::JsonGetBool(j, "is_extjson", false))
        v.ext_json = common::Utf8ToU16(common::JsonGetValue(j, "extjson").dump());
    else
        v.ext_json.reset();
    v.heading_position = static_cast<SHORT>(common::JsonGetInt(j, "std_kid", 0));
    v.heading_position_y = common::JsonGetInt(j, "std_y", 1);

    DrawAttributeSet attrs = attrs_;
    DrawAttributesFromJson(common::JsonGetValue(j, "renderdata"), attrs);

    // The whole form has been read: take it.
    v_ = std::move(v);
    if (v_.is_critical) note_critical();
    NoteNetworkGeometryChanged();
    attrs_ = std::move(attrs);
    font_ = font;
    leader_ = leader;
    sysquote_ = nullptr;
    ObjectRelease();
    // The embedded object the form carries (the undo history's form does).
    if (const Json& object = common::JsonGetValue(j, "object"); object.is_string())
        if (embed_.adopt_json(object.get<std::string>(), site_face_.site())) InitObject();
    link_nodes(start, end);
    is_mark_ = 0;
    return SUCCEEDED(InitNew());
}

HRESULT CProjAct::Post(BSTR className, BSTR json, BSTR* status)
{
    return ObjectRequest(u"POST", className, status, "cur_act", "act", [&] { return SetJson(json); });
}

HRESULT CProjAct::Get(BSTR className, BSTR* json, BSTR* status)
{
    return ObjectRequest(u"GET", className, status, "cur_act", "act", [&] { return GetJson(json); });
}

}  // namespace schedra
