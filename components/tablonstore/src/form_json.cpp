// The JSON forms of the draw object and the form document. A read builds what it reads aside
// and takes it over only once the whole object has read, so a refused text leaves the object
// or the form as it was.
#include "form_json.h"

#include <common/json_forms.h>
#include <common/memory_storage.h>
#include <common/object_json.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>

#include <cstdint>
#include <optional>
#include <tablonstore/form_file.h>

#include "draw_object.h"
#include "embedded_data.h"
#include "tablon_document.h"

namespace tablonstore {

namespace {

using common::Json;
using platform::ComPtr;

// Turns draw objects, whole forms and edit snapshots into JSON and back. Writing follows the
// object's flags, and reading asks the same flags which sections to expect. A form writes its
// entries through their JSON faces, and on reading makes a new draw object for each element;
// groups do the same for their members, so both directions recurse. Embedded files and pictures
// pass through the embedded-data codec. Snapshots add the host's state to one object's JSON, so
// that both can be put back together.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

std::string utf8_of(const platform::Bstr& text)
{
    return text.get() ? common::ToUtf8(text.get(), text.length()) : std::string();
}

// The temporary UTF-16 string lives until the end of the full expression, so the view stays valid
// while the Bstr is built from it.
platform::Bstr bstr_of(const std::string& utf8)
{
    return platform::Bstr(std::u16string_view(common::Utf8ToU16(utf8)));
}

// The compound-file image an embedded object saves itself into; empty when it cannot be saved.
std::vector<std::uint8_t> embedded_image(IOleObject* object)
{
    ComPtr<IPersistStorage> persist;
    if (FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist) return {};
    common::MemoryStorage made;
    if (FAILED(common::CreateMemoryStorage(made))) return {};
    // FALSE says that this storage is not the one the object was loaded from, so the object has to
    // write itself in full.
    if (FAILED(OleSave(persist.get(), made.storage.get(), FALSE))) return {};
    // After a save the object may not write to its storage until SaveCompleted is called, so this
    // call has to follow OleSave.
    persist->SaveCompleted(made.storage.get());
    // The commit comes before the image is taken, so that what the object wrote has reached the
    // bytes underneath.
    if (FAILED(made.storage->Commit(STGC_DEFAULT))) return {};
    std::vector<std::uint8_t> image;
    if (FAILED(common::StorageImage(made.bytes.get(), image))) return {};
    return image;
}

// With no image, the record is only a size of 0. The decoder refuses that size, so reading it back
// gives no image.
Json embedded_record(std::span<const std::uint8_t> image)
{
    Json record = Json::object();
    if (image.empty()) {
        record["size"] = 0;
        return record;
    }
    WriteEmbeddedRecord(record, image);
    return record;
}

Json picture_record(IPictureDisp* disp)
{
    Json record = Json::object();
    ComPtr<IPicture> picture;
    if (!disp || FAILED(disp->QueryInterface(IID_IPicture, picture.put_void())) || !picture) {
        // A type of -1 marks "no picture", and picture_of treats it so.
        record["pictype"] = -1;
        return record;
    }
    SHORT type = 0;
    DWORD attr = 0;
    OLE_XSIZE_HIMETRIC cx = 0;
    OLE_YSIZE_HIMETRIC cy = 0;
    picture->get_Type(&type);
    picture->get_Attributes(&attr);
    picture->get_Width(&cx);
    picture->get_Height(&cy);
    record["pictype"] = type;
    record["attr"] = static_cast<std::uint32_t>(attr);
    record["cx"] = static_cast<std::int32_t>(cx);
    record["cy"] = static_cast<std::int32_t>(cy);
    ComPtr<IStream> stm;
    LONG size = 0;
    // From here on a failure returns the record with its type and extent but no "data". picture_of
    // then finds no text to decode and gives no picture.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put())) || FAILED(picture->SaveAsFile(stm.get(), TRUE, &size)))
        return record;
    STATSTG stat{};
    if (FAILED(stm->Stat(&stat, STATFLAG_NONAME))) return record;
    // The buffer is sized from the stream itself and later cut to the count really read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    ULONG got = 0;
    if (FAILED(stm->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stm->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)))
        return record;
    bytes.resize(got);
    WriteEmbeddedRecord(record, bytes);
    return record;
}

ComPtr<IPictureDisp> picture_of(const Json& record)
{
    const int type = common::JsonGetInt(record, "pictype", -1);
    const int attr = common::JsonGetInt(record, "attr", -1);
    const int cx = common::JsonGetInt(record, "cx", -1);
    const int cy = common::JsonGetInt(record, "cy", -1);
    // -1 doubles as the default for a missing member, so a record lacking any one of the four
    // gives no picture.
    if (type == -1 || attr == -1 || cx == -1 || cy == -1) return {};
    const EmbeddedRecord data = ReadEmbeddedRecord(record);
    // A copy, because DecodeEmbeddedData replaces it with the count of bytes delivered, which is
    // the length handed to the picture loader.
    std::uint64_t size = data.size;
    ComPtr<IStream> stm = DecodeEmbeddedData(data.data, size, data.compressed);
    if (!stm) return {};
    ComPtr<IPictureDisp> picture;
    if (FAILED(OleLoadPictureEx(stm.get(), static_cast<LONG>(size), FALSE, IID_IPictureDisp, static_cast<DWORD>(cx),
                                static_cast<DWORD>(cy), LP_DEFAULT, picture.put_void())))
        return {};
    return picture;
}

// What the compressed embedded records under a value (an object's "object", a picture's "pic",
// in groups too) claim to expand to, added up; saturating.
std::uint64_t claimed_expansion(const Json& j)
{
    std::uint64_t total = 0;
    // Compares with the room left before adding, so the sum stops at the maximum instead of
    // wrapping round to a small number that would pass the form's limit.
    const auto add = [&](std::uint64_t n) { total = n > UINT64_MAX - total ? UINT64_MAX : total + n; };
    if (j.is_object()) {
        // A record is recognised by its string "data" member, whatever name it sits under.
        if (const auto data = j.find("data"); data != j.end() && data->is_string()) {
            const EmbeddedRecord record = ReadEmbeddedRecord(j);
            // Plain records are not counted, as they decode to no more than their own text. One
            // without "is_compressed" reads as compressed and is counted. Two records of 200 MiB
            // each pass the 256 MiB limit for a single record but add up to 400 MiB here.
            if (record.compressed) add(record.size);
        }
        // Every nested object and array is followed, so members of groups within groups count
        // towards the same total.
        for (const auto& [name, value] : j.items())
            if (value.is_structured()) add(claimed_expansion(value));
    } else if (j.is_array()) {
        for (const Json& value : j)
            add(claimed_expansion(value));
    }
    return total;
}

}  // namespace

// Everything a draw-object text holds, read before any of it is taken over.
struct CQDrawObj::JsonRecord {
    // -1 means that no type was given, and the read is refused.
    SHORT type = -1;
    platform::Bstr name;
    bool system = false, fill = false, frame = false, text_flag = false, corner = false, date_flag = false;
    bool print_date = false, url_flag = false, edit = true, object = false;
    RECT position{};
    SHORT sys_id = 0;
    SHORT line_type = 0, line_width = 1, fill_pattern = 0, pattern_ext = 0;
    OLE_COLOR frame_color = kBlack, back_color = kWhite, pattern_back_color = kWhite;
    OLE_COLOR text_color = kBlack, text_bk_color = kWhite;
    ComPtr<IFont> font;
    SHORT text_align = 0;
    platform::Bstr text, date_format, url;
    DATE date = 0;
    SHORT corner_x = 0, corner_y = 0, arc_type = 0;
    // Empty both when the object holds nothing and when its data could not be decoded; neither
    // refuses the read.
    std::optional<std::vector<std::uint8_t>> image;  // the embedded object's compound file
    ComPtr<IPictureDisp> picture;
    LONG remove_doc = 0;
    // Holds the new group members until take_json_record detaches them, so a refused read releases
    // them with the record.
    std::vector<ComPtr<IUnknown>> members;
};

// Each flag decides whether its section is written. The reader relies on this: it refuses a text
// whose flag is set for a frame, fill or text look but whose section is missing, so flag and
// section must change together.
Json CQDrawObj::json_value() const
{
    Json j = Json::object();
    j["type"] = type_;
    j["name"] = utf8_of(name_);
    j["is_sys"] = system_ != 0;
    j["is_fill"] = with_fill_ != 0;
    j["is_frame"] = with_frame_ != 0;
    j["is_text"] = with_text_ != 0;
    j["is_corner"] = with_corner_ != 0;
    j["is_date"] = with_date_ != 0;
    j["is_pdate"] = with_print_date_ != 0;
    j["is_url"] = with_url_ != 0;
    j["is_edit"] = with_edit_ != 0;
    j["pos_x1"] = position_.left;
    j["pos_y1"] = position_.top;
    j["pos_x2"] = position_.right;
    j["pos_y2"] = position_.bottom;
    if (system_) j["sysid"] = sys_id_;
    if (with_frame_)
        j["frm_attr"] = {{"style", line_type_}, {"width", line_width_}, {"color", common::ColorToJson(frame_color_)}};
    if (with_fill_)
        j["fill_attr"] = {{"pat", fill_pattern_},
                          {"patext", pattern_ext_},
                          {"fore_color", common::ColorToJson(back_color_)},
                          {"back_color", common::ColorToJson(pattern_back_color_)}};
    if (has_text_or_date()) {
        Json look = {{"color", common::ColorToJson(text_color_)}, {"back_color", common::ColorToJson(text_bk_color_)}};
        // An object that holds no font yet writes none; a reader then makes the default font.
        if (font_) look["font"] = common::FontToJson(font_.get());
        j["textfont"] = std::move(look);
        j["align"] = static_cast<std::uint16_t>(text_align_);
    }
    if (with_text_) j["text"] = utf8_of(text_);
    if (with_date_) {
        j["date"] = common::DateToJson(date_);
        j["dformat"] = utf8_of(date_format_);
    }
    if (with_corner_) {
        j["corner_x"] = corner_x_;
        j["corner_y"] = corner_y_;
    }
    if (type_ == kKindSector) j["arctype"] = arc_type_;
    if (with_url_) j["url"] = utf8_of(url_);
    j["is_object"] = holds_embedded();
    // A system object's content is the host's: it never travels with the element.
    if (holds_embedded() && !system_)
        j["object"] = embedded_record(object_ ? embedded_image(object_.get()) : foreign_image_);
    if (type_ == kKindPicture) j["pic"] = picture_record(picture_.get());
    if (is_group()) {
        j["is_remdoc"] = remove_doc_ != 0;
        Json group = Json::array();
        // Members are written in list order, and reading appends them in that order.
        for (IUnknown* member : members_)
            group.push_back(common::GetObjectJson(member));
        j["group"] = std::move(group);
    }
    return j;
}

// Fills `r` from the text and leaves this object's fields alone, so returning false at any point
// costs nothing. Missing simple members take defaults; false is kept for a missing type, an
// all-zero position, or a missing section that a flag or the group type calls for.
bool CQDrawObj::read_json_record(const Json& j, JsonRecord& r)
{
    using common::JsonGetBool;
    using common::JsonGetInt;
    r.type = static_cast<SHORT>(JsonGetInt(j, "type", -1));
    if (r.type == -1) return false;
    r.name = bstr_of(common::JsonGetString(j, "name", ""));
    r.system = JsonGetBool(j, "is_sys", false);
    r.fill = JsonGetBool(j, "is_fill", false);
    r.frame = JsonGetBool(j, "is_frame", false);
    r.text_flag = JsonGetBool(j, "is_text", false);
    r.corner = JsonGetBool(j, "is_corner", false);
    r.date_flag = JsonGetBool(j, "is_date", false);
    r.print_date = JsonGetBool(j, "is_pdate", false);
    r.url_flag = JsonGetBool(j, "is_url", false);
    r.edit = JsonGetBool(j, "is_edit", true);
    r.position = {JsonGetInt(j, "pos_x1", 0), JsonGetInt(j, "pos_y1", 0), JsonGetInt(j, "pos_x2", 0),
                  JsonGetInt(j, "pos_y2", 0)};
    // Only four zeros are refused, which is also what a text without any position gives. A box
    // from (0, 0) to (0, 1) passes.
    if (!r.position.left && !r.position.top && !r.position.right && !r.position.bottom) return false;
    // An object that is not a system object keeps the id it already has, because the text carries
    // none for it.
    r.sys_id = r.system ? static_cast<SHORT>(JsonGetInt(j, "sysid", 0)) : sys_id_;
    r.date = date_;  // kept by an element that shows no date
    if (r.frame) {
        const Json& frame = common::JsonGetValue(j, "frm_attr");
        if (frame.is_null()) return false;
        r.line_type = static_cast<SHORT>(JsonGetInt(frame, "style", 0));
        r.line_width = static_cast<SHORT>(JsonGetInt(frame, "width", 1));
        r.frame_color = common::JsonToColor(common::JsonGetValue(frame, "color"), kBlack);
    }
    if (r.fill) {
        const Json& fill = common::JsonGetValue(j, "fill_attr");
        if (fill.is_null()) return false;
        r.fill_pattern = static_cast<SHORT>(JsonGetInt(fill, "pat", 0));
        r.pattern_ext = static_cast<SHORT>(JsonGetInt(fill, "patext", 0));
        r.back_color = common::JsonToColor(common::JsonGetValue(fill, "fore_color"), kBlack);
        r.pattern_back_color = common::JsonToColor(common::JsonGetValue(fill, "back_color"), kWhite);
    }
    if (r.text_flag || r.date_flag) {
        const Json& look = common::JsonGetValue(j, "textfont");
        if (look.is_null()) return false;
        // JsonToFont hands over a reference. QueryInterface takes a separate one for the record,
        // so the first is released here; with no font made, the record's font stays empty.
        if (IFontDisp* made = common::JsonToFont(common::JsonGetValue(look, "font"))) {
            made->QueryInterface(IID_IFont, r.font.put_void());
            made->Release();
        }
        r.text_color = common::JsonToColor(common::JsonGetValue(look, "color"), kBlack);
        r.text_bk_color = common::JsonToColor(common::JsonGetValue(look, "back_color"), kWhite);
        // The alignment sits beside the text look, not inside it.
        r.text_align = static_cast<SHORT>(JsonGetInt(j, "align", 0));
    }
    if (r.text_flag) r.text = bstr_of(common::JsonGetString(j, "text", ""));
    if (r.date_flag) {
        r.date = common::JsonToDate(common::JsonGetValue(j, "date"));
        r.date_format = bstr_of(common::JsonGetString(j, "dformat", "YYYY-mm-dd"));
    }
    if (r.corner) {
        r.corner_x = static_cast<SHORT>(JsonGetInt(j, "corner_x", 50));
        r.corner_y = static_cast<SHORT>(JsonGetInt(j, "corner_y", 50));
    }
    if (r.type == kKindSector) r.arc_type = static_cast<SHORT>(JsonGetInt(j, "arctype", 0));
    if (r.url_flag) r.url = bstr_of(common::JsonGetString(j, "url", ""));
    r.object = JsonGetBool(j, "is_object", false);
    // Matches the writer, which leaves out a system object's content: even if the text has an
    // "object" member, it is not read.
    if (r.object && !r.system) {
        const EmbeddedRecord data = ReadEmbeddedRecord(common::JsonGetValue(j, "object"));
        r.image = DecodeEmbeddedFixed(data.data, data.size, data.compressed);
    }
    if (r.type == kKindPicture) r.picture = picture_of(common::JsonGetValue(j, "pic"));
    if (r.type == kKindGroup) {
        r.remove_doc = JsonGetBool(j, "is_remdoc", false) ? 1 : 0;
        const Json& group = common::JsonGetValue(j, "group");
        if (group.is_null()) return false;
        // A member whose text does not read stays in the group as far as it read.
        const bool ok = common::JsonForEachElement(group, [&](const Json& element) {
            auto made = CQDrawObj::make();
            if (!made) return true;
            // A member gets the group's own parent, not the group. It must be set before the
            // member reads, since a nested group passes parent_ on to its members in turn.
            made->put_Parent(parent_);
            common::SetObjectJson(static_cast<IQDrawObj*>(made.get()), element);
            r.members.emplace_back(static_cast<IQDrawObj*>(made.get()));
            // True goes on to the next element, so one member that could not be made does not end
            // the list.
            return true;
        });
        if (!ok) return false;
    }
    return true;
}

// Moves the record into the object and has no way to refuse, so every check belongs in
// read_json_record. The record is spent afterwards.
void CQDrawObj::take_json_record(JsonRecord& r)
{
    type_ = r.type;
    name_ = std::move(r.name);
    system_ = r.system, with_fill_ = r.fill, with_frame_ = r.frame, with_text_ = r.text_flag;
    with_corner_ = r.corner, with_date_ = r.date_flag, with_print_date_ = r.print_date;
    with_url_ = r.url_flag, with_edit_ = r.edit;
    position_ = r.position;
    sys_id_ = r.sys_id;
    // Letting go of the embedded object also lets go of the font: the font is taken after it.
    ObjectRelease();
    take_object({});
    object_storage_ = common::MemoryStorage{};
    if (r.image) {
        common::MemoryStorage opened;
        // The storage opens and is adopted, yet no live object may come of it. Only then is the
        // image kept as foreign_image_, which json_value writes back; if opening or adopting
        // fails, the image is dropped.
        if (SUCCEEDED(common::OpenMemoryStorage(*r.image, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, opened)) &&
            SUCCEEDED(AdoptObjectStorage(opened.storage.get())) && !object_)
            foreign_image_ = std::move(*r.image);  // another program's object goes back as it came
    }
    line_type_ = r.line_type, line_width_ = r.line_width, frame_color_ = r.frame_color;
    fill_pattern_ = r.fill_pattern, pattern_ext_ = r.pattern_ext;
    back_color_ = r.back_color, pattern_back_color_ = r.pattern_back_color;
    text_color_ = r.text_color, text_bk_color_ = r.text_bk_color, text_align_ = r.text_align;
    font_ = std::move(r.font);
    text_ = std::move(r.text);
    date_ = r.date;
    date_format_ = std::move(r.date_format);
    corner_x_ = r.corner_x, corner_y_ = r.corner_y, arc_type_ = r.arc_type;
    url_ = std::move(r.url);
    picture_ = std::move(r.picture);
    if (is_group()) {
        std::vector<IUnknown*> old;
        // The old members are taken out first and released only if the group owned them, which the
        // old remove_doc_ still tells. It must therefore be read before it is set again below.
        old.swap(members_);
        if (remove_doc_)
            for (IUnknown* member : old)
                if (member) member->Release();
        for (auto& member : r.members)
            members_.push_back(member.detach());
        // Members read here have no other owner: the group holds them whatever the text says.
        remove_doc_ = members_.empty() ? r.remove_doc : 1;
    }
}

bool CQDrawObj::read_json(const Json& j)
{
    JsonRecord record;
    if (!read_json_record(j, record)) return false;
    // Called while the fields still describe the old look, and only after the text has been
    // accepted, so a refused read leaves the tools alone too. CreateCache and InitNew follow once
    // the new fields are in place.
    forget_tools();
    take_json_record(record);
    CreateCache();
    InitNew();
    return true;
}

// ---- the form document ------------------------------------------------------------------------

Json CTablonDocument::json_value() const
{
    Json j = Json::object();
    j["sz_p_x"] = paper_width_;
    j["sz_p_y"] = paper_height_;
    // True whenever a meta-class object is held, even if neither "clsid" nor "meta" can be written
    // for it. A form without such an object refuses a text that has the flag but no "clsid".
    j["is_meta"] = static_cast<bool>(meta_class_);
    if (meta_class_) {
        ComPtr<IPersistStreamInit> persist;
        CLSID clsid{};
        if (SUCCEEDED(meta_class_->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist &&
            SUCCEEDED(persist->GetClassID(&clsid)))
            j["clsid"] = platform::guid_to_string(clsid);
        ComPtr<IQJson> face;
        // The face is only a test: a meta object without a JSON face leaves "meta" out instead of
        // giving an empty value.
        if (SUCCEEDED(meta_class_->QueryInterface(IID_IQJson, face.put_void())) && face)
            j["meta"] = common::GetObjectJson(meta_class_.get());
    }
    Json objs = Json::array();
    for (const Entry& e : entries_)
        objs.push_back(common::GetObjectJson(e.object));
    j["objs"] = std::move(objs);
    return j;
}

// Everything that can refuse comes before empty_list, with new entries and the meta object held in
// locals. Missing paper sizes fall back to 2970 by 2100, and a text without "is_meta" counts as
// having a meta class.
bool CTablonDocument::read_json(const Json& j)
{
    const LONG paper_w = common::JsonGetInt(j, "sz_p_x", 2970);
    const LONG paper_h = common::JsonGetInt(j, "sz_p_y", 2100);
    const bool is_meta = common::JsonGetBool(j, "is_meta", true);
    const Json& objs = common::JsonGetValue(j, "objs");
    if (objs.is_null()) return false;
    // Each record is bounded by itself; the whole form is bounded too, before anything expands.
    if (claimed_expansion(objs) > kMaxFormExpandedBytes) throw common::JsonRefusal{kFormExpandsTooFar};
    // A form without a meta-class object takes the one the text names, but only the suite's own
    // meta form: no other class is made from a text.
    ComPtr<IUnknown> meta = meta_class_;
    // A meta object the form already has is kept, and the text's "clsid" is then not looked at.
    if (is_meta && !meta) {
        const std::string text = common::JsonGetString(j, "clsid", "");
        if (text.empty()) return false;
        // An unreadable class id, another class or a failed creation leaves `meta` null, and the
        // form still reads; only an empty "clsid" refuses it.
        const std::optional<GUID> clsid = platform::guid_from_string(text);
        if (clsid && *clsid == kFormMetaClassId)
            CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta.put_void());
    }
    IUnknown* self = controlling_unknown();
    std::vector<Entry> read;
    const bool listed = common::JsonForEachElement(objs, [&](const Json& element) {
        auto made = CQDrawObj::make();
        if (!made) return true;
        // The parent is set before reading because a group passes it on to its members while they
        // are read.
        made->put_Parent(self);
        // An element that does not read is left out; the others are read.
        if (!made->read_json(element)) return true;
        ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(made.get()));
        // The entry owns two references: the detached one in its raw `object` pointer and the one
        // in `draw`. `draw` is therefore obtained before `made` gives up its pointer.
        read.push_back(Entry{static_cast<IQDrawObj*>(made.detach()), std::move(draw)});
        return true;
    });
    if (!listed) {
        // Destroying an Entry does not release its raw `object`, so the entries gathered so far
        // are let go by hand before the refusal.
        for (Entry& e : read) {
            e.draw.reset();
            e.object->Release();
        }
        return false;
    }
    // From here on the old form is gone, and nothing below returns false.
    empty_list();
    paper_width_ = paper_w;
    paper_height_ = paper_h;
    meta_class_ = meta;
    // Applies the text's state to a kept meta object as well as to a new one. With "is_meta" false
    // a held meta object stays, unchanged.
    if (is_meta && meta_class_) common::SetObjectJson(meta_class_.get(), common::JsonGetValue(j, "meta"));
    entries_ = std::move(read);
    host_ = nullptr;
    // Passes null when the form has no meta object.
    SetQSysUnknown(meta_class_.get());
    list_changed();
    InitNew();
    return true;
}

// ---- the edit snapshot ------------------------------------------------------------------------

namespace {

// Gives an empty pointer for null and for an object without the draw face, so callers need a
// single test.
ComPtr<IQDrawObj> draw_face_of(IUnknown* object)
{
    ComPtr<IQDrawObj> draw;
    if (object) object->QueryInterface(IID_IQDrawObj, draw.put_void());
    return draw;
}

// The host of the object's form, borrowed.
IUnknown* host_of(IQDrawObj* draw)
{
    IUnknown* host = nullptr;
    if (FAILED(draw->GetQSysUnknown(&host))) return nullptr;
    return host;
}

// Null counts as having no face, so a missing host can be passed straight in.
bool has_json_face(IUnknown* object)
{
    ComPtr<IQJson> face;
    return object && SUCCEEDED(object->QueryInterface(IID_IQJson, face.put_void())) && face;
}

}  // namespace

Json WriteDrawObjectSnapshot(IUnknown* draw_object)
{
    Json snapshot = common::GetObjectJson(draw_object);
    ComPtr<IQDrawObj> draw = draw_face_of(draw_object);
    // Without a JSON object to add to, or a draw face to find the host through, the snapshot goes
    // back without a "doc".
    if (!snapshot.is_object() || !draw) return snapshot;
    if (IUnknown* host = host_of(draw.get()); has_json_face(host)) {
        Json doc = common::GetJsonBackup(host);
        // A host that gives no state adds no "doc"; the reader takes its absence as nothing to
        // restore.
        if (!doc.is_null()) snapshot["doc"] = std::move(doc);
    }
    return snapshot;
}

// Puts the object back first and then its host. If the object refuses its text, the host is not
// touched.
bool ReadDrawObjectSnapshot(IUnknown* draw_object, const Json& snapshot)
{
    ComPtr<IQDrawObj> draw = draw_face_of(draw_object);
    if (!draw || !has_json_face(draw_object)) return false;
    // Works on a copy, so "doc" can be taken out of what the object reads while the caller's
    // snapshot still has it for the host below.
    Json object = snapshot;
    if (object.is_object()) object.erase("doc");
    if (!common::SetObjectJson(draw_object, object)) return false;
    // A snapshot taken while the host could not give its state has none to put back.
    if (!snapshot.is_object() || !snapshot.contains("doc")) return true;
    IUnknown* host = host_of(draw.get());
    // A host that is gone or has no JSON face does not make the restore fail, since the object
    // itself has been read.
    if (!has_json_face(host)) return true;
    return common::SetJsonBackup(host, snapshot["doc"]);
}

}  // namespace tablonstore
