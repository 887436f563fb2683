// The comment's JSON form (CommentJson) and its "cur_cmt" requests.
#include <common/json_forms.h>
#include <common/object_json.h>
#include <common/persistent_object.h>

#include "json_requests.h"
#include "proj_comment.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// Stands for a missing number. As it is also the default passed to JsonGetInt, a form that says -1
// outright is treated as if the member were absent.
constexpr int kNone = -1;

// A date member: refused (false) when it is missing or null.
bool read_date(const Json& j, const char* key, DATE& date)
{
    const Json& value = common::JsonGetValue(j, key);
    if (value.is_null()) return false;
    date = common::JsonToDate(value);
    return true;
}

}  // namespace

// Writes the members in alphabetical order of their keys; read_json looks them up by name. A value
// added here has to be read there too, because Cancel in ShowProperty restores the comment by
// passing the one's result to the other.
void CProjComment::write_json(common::JsonWriter& out) const
{
    // An empty extension counts as none: no extjson is written, is_extjson is false, and reading
    // the form back leaves ext_json unset.
    const bool ext = v_.ext_json && !v_.ext_json->empty();
    out.begin_object();
    out.member("align", v_.align);
    out.key("backcolor");
    common::WriteColorJson(out, v_.back_color);
    out.key("end");
    common::WriteDateJson(out, v_.end_date);
    // The extension travels as a string holding its text, not as parsed JSON.
    if (ext) out.member("extjson", *v_.ext_json);
    out.key("font");
    common::WriteFontJson(out, font_.get());
    out.key("frame");
    out.object_json(frame_line_.get());
    out.member("id", v_.comment_tag);
    out.member("is_extjson", ext);
    out.member("is_frame", v_.is_frame != 0);
    out.member("is_trans", v_.is_transparent != 0);
    out.member("is_vert", v_.is_vert != 0);
    out.member("kid", v_.heading_position);
    out.member("leftlim", v_.left_limit);
    out.member("rightlim", v_.right_limit);
    out.key("start");
    common::WriteDateJson(out, v_.start_date);
    out.member("text", v_.text);
    out.key("textcolor");
    common::WriteColorJson(out, v_.text_color);
    out.member("url", v_.url);
    out.member("x1", v_.start_id);
    out.member("x2", v_.end_id);
    out.end_object();
}

Json CProjComment::json_value() const
{
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
}

// Everything is read into locals first, so a refusal leaves the comment untouched. x1, x2, kid,
// start and end are required. Apart from the frame line, the other members fall back to fixed
// defaults when missing, not to the comment's present values, so a partial form resets what it
// omits; a missing font clears the font.
bool CProjComment::read_json(const Json& j)
{
    if (!j.is_object()) return false;
    CommentValues v = v_;
    if ((v.start_id = common::JsonGetInt(j, "x1", kNone)) == kNone) return false;
    if ((v.end_id = common::JsonGetInt(j, "x2", kNone)) == kNone) return false;
    // The test comes after the narrowing to 16 bits, so 65535 becomes -1 and is refused as well.
    v.heading_position = static_cast<SHORT>(common::JsonGetInt(j, "kid", kNone));
    if (v.heading_position == kNone) return false;
    if (!read_date(j, "start", v.start_date) || !read_date(j, "end", v.end_date)) return false;
    v.is_transparent = common::JsonGetBool(j, "is_trans", false) ? 1 : 0;
    v.is_frame = common::JsonGetBool(j, "is_frame", true) ? 1 : 0;
    v.is_vert = common::JsonGetBool(j, "is_vert", false) ? 1 : 0;
    v.left_limit = static_cast<SHORT>(common::JsonGetInt(j, "leftlim", 0));
    v.right_limit = static_cast<SHORT>(common::JsonGetInt(j, "rightlim", 0));
    v.align = static_cast<SHORT>(common::JsonGetInt(j, "align", 0));

    ComPtr<IFontDisp> font;
    const Json& font_value = common::JsonGetValue(j, "font");
    if (!font_value.is_null()) font = ComPtr<IFontDisp>::adopt(common::JsonToFont(font_value));
    v.text_color = common::JsonToColor(common::JsonGetValue(j, "textcolor"), 0);

    // The frame line reads its member on a copy; what it refuses is ignored, as before.
    ComPtr<IQLine2> line = new_frame_line();
    // The new line starts as a copy of the present one and takes its place at the end, so a
    // pointer to the old line no longer reaches the comment's frame.
    if (line && frame_line_) frame_line_->CopyTo(line.get());
    if (line) {
        common::SetObjectJson(line.get(), common::JsonGetValue(j, "frame"));
        common::InitNewPart(line.get());
    }

    v.comment_tag = static_cast<SHORT>(common::JsonGetInt(j, "id", kNone));
    v.url = common::Utf8ToU16(common::JsonGetString(j, "url", ""));
    v.back_color = common::JsonToColor(common::JsonGetValue(j, "backcolor"), 0xFFFFFF);
    v.text = common::Utf8ToU16(common::JsonGetString(j, "text", ""));
    // The flag decides, not extjson itself: text sent without the flag is dropped, and the flag
    // without text gives an empty extension.
    if (common::JsonGetBool(j, "is_extjson", false))
        v.ext_json = common::Utf8ToU16(common::JsonGetString(j, "extjson", ""));
    else
        v.ext_json.reset();

    // The whole form has been read: take it. A form without its tag leaves the comment changed.
    v_ = std::move(v);
    font_ = font;
    if (line) frame_line_ = line;
    if (v_.comment_tag == kNone) dirty_ = true;
    return true;
}

// The callback holds `json` by reference, so it must run before ObjectRequest returns. Get differs
// only in the verb and in calling GetJson.
HRESULT CProjComment::Post(BSTR className, BSTR json, BSTR* status)
{
    return ObjectRequest(u"POST", className, status, "cur_cmt", "cmt", [&] { return SetJson(json); });
}

HRESULT CProjComment::Get(BSTR className, BSTR* json, BSTR* status)
{
    return ObjectRequest(u"GET", className, status, "cur_cmt", "cmt", [&] { return GetJson(json); });
}

}  // namespace schedra
