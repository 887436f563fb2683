// The draw object's two binary forms: the object stream (what IPersistStreamInit writes, kept in
// form documents, form files, project files and on the clipboard) and the property stream (the
// undo snapshot of one object's properties). Both share one field layout:
//   u16 kind word (edition * 256 + kind), 4 x i32 position, counted-string name, u32 flags,
//   [i16 SysID], [line fields], [fill fields], [text colours, alignment, font variant],
//   [text], [date, date format], [corners], [arc type], [URL], [embedded object],
//   [picture variant], [group: u32 RemoveDoc, u32 count, members], [host's state].
// A load reads everything into a record first and takes it over only when the whole record was
// read, so a refused stream leaves the object as it was.
#include <common/memory_storage.h>
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/stream_room.h>
#include <platform/com/variant.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <optional>
#include <sysquote/iqsysobj.h>
#include <vector>

#include "draw_object.h"

namespace tablonstore {

namespace {

using platform::ComPtr;

enum : std::uint32_t {
    kFlagSystem = 1u << 0,
    kFlagFill = 1u << 1,
    kFlagFrame = 1u << 2,
    kFlagText = 1u << 3,
    kFlagCorner = 1u << 4,
    kFlagDate = 1u << 5,
    kFlagPrintDate = 1u << 6,
    kFlagEmbedded = 1u << 7,
    kFlagURL = 1u << 8,
    kFlagEdit = 1u << 9,
};

#define RETURN_IF_FAILED(expr)                 \
    do {                                       \
        const HRESULT hr_ = (expr);            \
        if (FAILED(hr_)) return hr_;           \
    } while (0)

common::CountedText counted(const platform::Bstr& text)
{
    if (!text.get()) return std::nullopt;
    return std::u16string(text.get(), text.length());
}

platform::Bstr to_bstr(const common::CountedText& text)
{
    if (!text) return {};
    return platform::Bstr(std::u16string_view(*text));
}

// The single line code of the first edition, from a line style and width. Style 1 (dashes) is
// written as code 5 and style 2 (dots) as code 6, the codes the reader maps back to them.
std::int16_t old_line_code(SHORT style, SHORT width)
{
    switch (style) {
    case 0:
        if (width <= 1) return 0;
        if (width == 2) return 1;
        if (width <= 4) return 2;
        if (width <= 7) return 3;
        if (width <= 12) return 4;
        return 0;
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    case 4: return 8;
    case 5: return 9;
    default: return 0;
    }
}

void from_old_line_code(std::int16_t code, SHORT& style, SHORT& width)
{
    switch (code) {
    case 1: style = 0, width = 2; break;
    case 2: style = 0, width = 3; break;
    case 3: style = 0, width = 5; break;
    case 4: style = 0, width = 10; break;
    case 5: style = 1, width = 1; break;
    case 6: style = 2, width = 1; break;
    case 7: style = 3, width = 1; break;
    case 8: style = 4, width = 1; break;
    case 9: style = 5, width = 1; break;
    default: style = 0, width = 1; break;
    }
}

// Fixed runs of fields are read in one piece and taken apart here.
template <std::size_t N> struct Fields {
    std::uint8_t bytes[N];
    std::size_t at = 0;
    HRESULT read(IStream* stm) { return common::read_exact(stm, bytes); }
    std::uint32_t u32()
    {
        const std::uint32_t v = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        at += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16()
    {
        const auto v = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
};

HRESULT write_object_variant(IStream* stm, IUnknown* object)
{
    ComPtr<IDispatch> disp;
    if (object) object->QueryInterface(IID_IDispatch, disp.put_void());
    if (!disp) {
        // No object: the object type and a null class identifier.
        RETURN_IF_FAILED(common::write_u16(stm, VT_DISPATCH));
        return WriteClassStm(stm, CLSID_NULL);
    }
    const platform::Variant value(disp.get());
    return common::WriteStreamVariant(stm, value.get());
}

// The object a variant record holds (none for a null object or another kind of value).
ComPtr<IUnknown> object_in(const VARIANT& v)
{
    ComPtr<IUnknown> out;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) out = ComPtr<IUnknown>(v.punkVal);
    return out;
}

HRESULT read_object_variant(IStream* stm, ComPtr<IUnknown>& out)
{
    // Most records hold no object (a text without its own font): its type and the null class
    // identifier are taken here. Anything else goes back to the record's start for the variant
    // reader.
    LARGE_INTEGER zero{};
    ULARGE_INTEGER start{};
    if (SUCCEEDED(stm->Seek(zero, STREAM_SEEK_CUR, &start))) {
        Fields<18> head;
        if (SUCCEEDED(head.read(stm))) {
            const std::uint16_t vt = head.u16();
            if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) &&
                std::all_of(head.bytes + 2, head.bytes + 18, [](std::uint8_t b) { return b == 0; })) {
                out.reset();
                return S_OK;
            }
        }
        LARGE_INTEGER back{};
        back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
        RETURN_IF_FAILED(stm->Seek(back, STREAM_SEEK_SET, nullptr));
    }
    platform::Variant value;
    RETURN_IF_FAILED(common::ReadStreamVariant(stm, value.put()));
    out = object_in(value.get());
    return S_OK;
}

HRESULT stream_image_of(IUnknown* object, std::vector<std::uint8_t>& image)
{
    ComPtr<IPersistStorage> persist;
    RETURN_IF_FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void()));
    common::MemoryStorage made;
    RETURN_IF_FAILED(common::CreateMemoryStorage(made));
    RETURN_IF_FAILED(OleSave(persist.get(), made.storage.get(), FALSE));
    persist->SaveCompleted(made.storage.get());
    RETURN_IF_FAILED(made.storage->Commit(STGC_DEFAULT));
    return common::StorageImage(made.bytes.get(), image);
}

}  // namespace

// Everything one record holds, read before any of it is taken over.
struct CQDrawObj::StreamRecord {
    SHORT version = 1;
    SHORT type = 0;
    RECT position{};
    common::CountedText name;
    std::uint32_t flags = 0;
    SHORT sys_id = -1;
    SHORT line_type = 0, line_width = 1, fill_pattern = 0, pattern_ext = 0;
    OLE_COLOR frame_color = 0, back_color = 0, pattern_back_color = 0;
    OLE_COLOR text_bk_color = 0, text_color = 0;
    SHORT text_align = 0;
    ComPtr<IUnknown> font;
    common::CountedText text, date_format, url;
    DATE date = 0;
    SHORT corner_x = 0, corner_y = 0, arc_type = 0;
    std::optional<std::vector<std::uint8_t>> image;  // the embedded object's compound file
    ComPtr<IUnknown> picture;
    LONG remove_doc = 0;
    std::vector<ComPtr<IUnknown>> members;
};

bool CQDrawObj::holds_embedded() const
{
    return object_ || !foreign_image_.empty();
}

std::uint32_t CQDrawObj::flags_word() const
{
    std::uint32_t flags = 0;
    if (system_) flags |= kFlagSystem;
    if (with_fill_) flags |= kFlagFill;
    if (with_frame_) flags |= kFlagFrame;
    if (with_text_) flags |= kFlagText;
    if (with_corner_) flags |= kFlagCorner;
    if (with_date_) flags |= kFlagDate;
    if (with_print_date_) flags |= kFlagPrintDate;
    if (holds_embedded()) flags |= kFlagEmbedded;
    if (with_url_) flags |= kFlagURL;
    if (with_edit_) flags |= kFlagEdit;
    return flags;
}

HRESULT CQDrawObj::write_record(IStream* stm, BOOL fClearDirty, bool property_form)
{
    if (!stm) return E_POINTER;
    const std::uint32_t flags = flags_word();
    RETURN_IF_FAILED(common::write_u16(stm, static_cast<std::uint16_t>((obj_version_ << 8) | (type_ & 0xFF))));
    RETURN_IF_FAILED(common::write_i32(stm, position_.left));
    RETURN_IF_FAILED(common::write_i32(stm, position_.top));
    RETURN_IF_FAILED(common::write_i32(stm, position_.right));
    RETURN_IF_FAILED(common::write_i32(stm, position_.bottom));
    RETURN_IF_FAILED(common::WriteCountedString(stm, counted(name_)));
    RETURN_IF_FAILED(common::write_u32(stm, flags));
    if ((flags & kFlagSystem) && !property_form) RETURN_IF_FAILED(common::write_i16(stm, sys_id_));
    if (obj_version_ >= 1) {
        if (flags & kFlagFrame) {
            RETURN_IF_FAILED(common::write_i16(stm, line_type_));
            RETURN_IF_FAILED(common::write_i16(stm, line_width_));
            RETURN_IF_FAILED(common::write_u32(stm, frame_color_));
        }
        if (flags & kFlagFill) {
            RETURN_IF_FAILED(common::write_i16(stm, fill_pattern_));
            RETURN_IF_FAILED(common::write_i16(stm, pattern_ext_));
            RETURN_IF_FAILED(common::write_u32(stm, back_color_));
            RETURN_IF_FAILED(common::write_u32(stm, pattern_back_color_));
        }
    } else {
        if (flags & kFlagFrame) {
            RETURN_IF_FAILED(common::write_i16(stm, old_line_code(line_type_, line_width_)));
            RETURN_IF_FAILED(common::write_u32(stm, frame_color_));
        }
        if (flags & kFlagFill) {
            RETURN_IF_FAILED(common::write_i16(stm, fill_pattern_));
            RETURN_IF_FAILED(common::write_u32(stm, back_color_));
        }
    }
    if (flags & (kFlagText | kFlagDate)) {
        RETURN_IF_FAILED(common::write_u32(stm, text_bk_color_));
        RETURN_IF_FAILED(common::write_u32(stm, text_color_));
        RETURN_IF_FAILED(common::write_i16(stm, text_align_));
        RETURN_IF_FAILED(write_object_variant(stm, font_.get()));
    }
    if (flags & kFlagText) RETURN_IF_FAILED(common::WriteCountedString(stm, counted(text_)));
    if (flags & kFlagDate) {
        RETURN_IF_FAILED(common::write_f64(stm, date_));
        RETURN_IF_FAILED(common::WriteCountedString(stm, counted(date_format_)));
    }
    if (flags & kFlagCorner) {
        RETURN_IF_FAILED(common::write_i16(stm, corner_x_));
        RETURN_IF_FAILED(common::write_i16(stm, corner_y_));
    }
    if (type_ == kKindSector) RETURN_IF_FAILED(common::write_i16(stm, arc_type_));
    if (flags & kFlagURL) RETURN_IF_FAILED(common::WriteCountedString(stm, counted(url_)));
    if (flags & kFlagEmbedded) {
        if (property_form) {
            // A system object placed in the form keeps its own properties beside the frame's.
            ComPtr<IQSysObj> sys;
            if (object_ && SUCCEEDED(object_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys)
                RETURN_IF_FAILED(sys->SavePropertyStream(stm, FALSE));
        } else if (!(flags & kFlagSystem)) {
            std::vector<std::uint8_t> image;
            if (object_) {
                RETURN_IF_FAILED(stream_image_of(object_.get(), image));
            } else {
                image = foreign_image_;  // another program's object goes back as it came
            }
            RETURN_IF_FAILED(common::write_u32(stm, static_cast<std::uint32_t>(image.size())));
            RETURN_IF_FAILED(common::write_all(stm, image));
        }
    }
    if (type_ == kKindPicture) RETURN_IF_FAILED(write_object_variant(stm, picture_.get()));
    if (is_group()) {
        RETURN_IF_FAILED(common::write_u32(stm, static_cast<std::uint32_t>(remove_doc_)));
        RETURN_IF_FAILED(common::write_u32(stm, static_cast<std::uint32_t>(members_.size())));
        for (IUnknown* member : members_) {
            HRESULT hr = E_NOINTERFACE;
            if (property_form) {
                ComPtr<IQDrawObj> draw;
                if (member && SUCCEEDED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw)
                    hr = draw->SavePropertyStream(stm, fClearDirty);
            } else {
                ComPtr<IPersistStreamInit> persist;
                if (member && SUCCEEDED(member->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist)
                    hr = persist->Save(stm, fClearDirty);
            }
            if (FAILED(hr)) {
                if (!property_form) MessageBox(nullptr, u"書き込みに失敗しました", u"QDrawObj Group Management", MB_OK);
                return hr;
            }
        }
    }
    if (property_form && (flags & kFlagSystem)) {
        if (ComPtr<IQSysObj> sys = host()) RETURN_IF_FAILED(sys->SavePropertyStream(stm, FALSE));
    }
    if (fClearDirty && !property_form) dirty_ = false;
    return S_OK;
}

HRESULT CQDrawObj::read_record(IStream* stm, StreamRecord& r, bool property_form)
{
    if (!stm) return E_POINTER;
    Fields<18> head;  // the kind word and the position
    RETURN_IF_FAILED(head.read(stm));
    const std::uint16_t kind = head.u16();
    r.version = static_cast<SHORT>(kind >> 8);
    r.type = static_cast<SHORT>(kind & 0xFF);
    r.position.left = head.i32();
    r.position.top = head.i32();
    r.position.right = head.i32();
    r.position.bottom = head.i32();
    RETURN_IF_FAILED(common::ReadCountedString(stm, r.name));
    RETURN_IF_FAILED(common::read_u32(stm, r.flags));
    const std::uint32_t f = r.flags;
    if ((f & kFlagSystem) && !property_form) RETURN_IF_FAILED(common::read_i16(stm, r.sys_id));
    if (r.version >= 1) {
        r.line_type = line_type_, r.line_width = line_width_, r.frame_color = frame_color_;
        r.fill_pattern = fill_pattern_, r.pattern_ext = pattern_ext_;
        r.back_color = back_color_, r.pattern_back_color = pattern_back_color_;
        if (f & kFlagFrame) {
            Fields<8> line;
            RETURN_IF_FAILED(line.read(stm));
            r.line_type = line.i16();
            r.line_width = line.i16();
            r.frame_color = line.u32();
        }
        if (f & kFlagFill) {
            Fields<12> fill;
            RETURN_IF_FAILED(fill.read(stm));
            r.fill_pattern = fill.i16();
            r.pattern_ext = fill.i16();
            r.back_color = fill.u32();
            r.pattern_back_color = fill.u32();
        }
    } else {
        r.fill_pattern = 5, r.pattern_ext = 0;
        r.frame_color = r.back_color = r.pattern_back_color = WindowColor();
        std::int16_t code = 0;
        if (f & kFlagFrame) {
            RETURN_IF_FAILED(common::read_i16(stm, code));
            RETURN_IF_FAILED(common::read_u32(stm, r.frame_color));
        }
        if (f & kFlagFill) {
            std::int16_t old_pattern = 0;
            RETURN_IF_FAILED(common::read_i16(stm, old_pattern));
            RETURN_IF_FAILED(common::read_u32(stm, r.back_color));
            r.fill_pattern = 0;
            r.pattern_back_color = 0xFFFFFF;
        }
        from_old_line_code(code, r.line_type, r.line_width);
    }
    r.text_bk_color = text_bk_color_, r.text_color = text_color_, r.text_align = text_align_;
    if (f & (kFlagText | kFlagDate)) {
        Fields<10> text;
        RETURN_IF_FAILED(text.read(stm));
        r.text_bk_color = text.u32();
        r.text_color = text.u32();
        r.text_align = text.i16();
        RETURN_IF_FAILED(read_object_variant(stm, r.font));
    }
    if (f & kFlagText) RETURN_IF_FAILED(common::ReadCountedString(stm, r.text));
    if (f & kFlagDate) {
        RETURN_IF_FAILED(common::read_f64(stm, r.date));
        RETURN_IF_FAILED(common::ReadCountedString(stm, r.date_format));
    }
    if (f & kFlagCorner) {
        RETURN_IF_FAILED(common::read_i16(stm, r.corner_x));
        RETURN_IF_FAILED(common::read_i16(stm, r.corner_y));
    }
    if (r.type == kKindSector) RETURN_IF_FAILED(common::read_i16(stm, r.arc_type));
    if (f & kFlagURL) RETURN_IF_FAILED(common::ReadCountedString(stm, r.url));
    if (f & kFlagEmbedded) {
        if (property_form) {
            ComPtr<IQSysObj> sys;
            if (object_ && SUCCEEDED(object_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys)
                RETURN_IF_FAILED(sys->LoadPropertyStream(stm));
        } else if (!(f & kFlagSystem)) {
            // An image longer than what is left is a cut-short image: skipped, and the following
            // fields are read from where the image's bytes ran out.
            std::uint32_t n = 0;
            RETURN_IF_FAILED(common::read_u32(stm, n));
            if (common::StreamHolds(stm, n)) {
                std::vector<std::uint8_t> image(n);
                if (SUCCEEDED(common::read_exact(stm, image))) r.image = std::move(image);
            } else {
                std::uint8_t sink[4096];
                ULONG got = 0;
                do {
                    got = 0;
                    stm->Read(sink, sizeof sink, &got);
                } while (got == sizeof sink);
            }
        }
    }
    if (r.type == kKindPicture) RETURN_IF_FAILED(read_object_variant(stm, r.picture));
    if (r.type == kKindGroup) {
        std::uint32_t remove_doc = 0, count = 0;
        RETURN_IF_FAILED(common::read_u32(stm, remove_doc));
        RETURN_IF_FAILED(common::read_u32(stm, count));
        r.remove_doc = static_cast<LONG>(remove_doc);
        if (property_form) {
            // The members in place, each reading its own part.
            for (IUnknown* member : members_) {
                ComPtr<IQDrawObj> draw;
                if (member && SUCCEEDED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw)
                    RETURN_IF_FAILED(draw->LoadPropertyStream(stm));
            }
        } else {
            // Each member is at least its kind word, position and flags.
            if (!common::StreamHolds(stm, std::uint64_t{count} * 26)) return E_FAIL;
            for (std::uint32_t i = 0; i < count; ++i) {
                auto made = CQDrawObj::make();
                if (!made) return E_OUTOFMEMORY;
                made->put_Parent(parent_);
                if (FAILED(static_cast<IPersistStreamInit*>(made.get())->Load(stm))) continue;  // a member that cannot be read is left out
                r.members.emplace_back(static_cast<IQDrawObj*>(made.get()));
            }
        }
    }
    if (property_form && (f & kFlagSystem)) {
        if (ComPtr<IQSysObj> sys = host()) RETURN_IF_FAILED(sys->LoadPropertyStream(stm));
    }
    return S_OK;
}

void CQDrawObj::take_record(StreamRecord& r, bool property_form)
{
    obj_version_ = property_form ? r.version : 1;
    type_ = r.type;
    position_ = r.position;
    name_ = to_bstr(r.name);
    const std::uint32_t f = r.flags;
    system_ = (f & kFlagSystem) ? 1 : 0;
    with_fill_ = (f & kFlagFill) ? 1 : 0;
    with_frame_ = (f & kFlagFrame) ? 1 : 0;
    with_text_ = (f & kFlagText) ? 1 : 0;
    with_corner_ = (f & kFlagCorner) ? 1 : 0;
    with_date_ = (f & kFlagDate) ? 1 : 0;
    with_print_date_ = (f & kFlagPrintDate) ? 1 : 0;
    with_url_ = (f & kFlagURL) ? 1 : 0;
    with_edit_ = (f & kFlagEdit) ? 1 : 0;
    if ((f & kFlagSystem) && !property_form) sys_id_ = r.sys_id;
    // Letting go of the embedded object also lets go of the font: the font is taken after it.
    if (!property_form && (f & kFlagEmbedded) && !(f & kFlagSystem)) {
        ObjectRelease();
        take_object({});
        object_storage_ = common::MemoryStorage{};
        if (r.image) {
            common::MemoryStorage opened;
            if (SUCCEEDED(common::OpenMemoryStorage(*r.image, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, opened)) &&
                SUCCEEDED(AdoptObjectStorage(opened.storage.get())) && !object_)
                foreign_image_ = std::move(*r.image);
        }
    }

    line_type_ = r.line_type, line_width_ = r.line_width, frame_color_ = r.frame_color;
    fill_pattern_ = r.fill_pattern, pattern_ext_ = r.pattern_ext;
    back_color_ = r.back_color, pattern_back_color_ = r.pattern_back_color;
    text_bk_color_ = r.text_bk_color, text_color_ = r.text_color, text_align_ = r.text_align;
    if (f & (kFlagText | kFlagDate)) {
        font_.reset();
        ComPtr<IFont> given;
        if (r.font && SUCCEEDED(r.font->QueryInterface(IID_IFont, given.put_void())) && given) font_ = given;
    }
    // The fields a record leaves out keep their values.
    if (f & kFlagText) text_ = to_bstr(r.text);
    if (f & kFlagDate) {
        date_ = r.date;
        date_format_ = to_bstr(r.date_format);
    }
    if (f & kFlagCorner) corner_x_ = r.corner_x, corner_y_ = r.corner_y;
    if (r.type == kKindSector) arc_type_ = r.arc_type;
    if (f & kFlagURL) url_ = to_bstr(r.url);
    if (type_ == kKindPicture) {
        picture_.reset();
        if (r.picture) r.picture->QueryInterface(IID_IPictureDisp, picture_.put_void());
    }
    if (is_group()) {
        if (!property_form) {
            // The members held before go as the group held them; the ones read now were made
            // here and have no other owner, so the group holds them whatever the record says.
            std::vector<IUnknown*> old;
            old.swap(members_);
            if (remove_doc_)
                for (IUnknown* member : old)
                    if (member) member->Release();
            for (auto& member : r.members) members_.push_back(member.detach());
            remove_doc_ = members_.empty() ? r.remove_doc : 1;
        } else {
            remove_doc_ = r.remove_doc;
        }
    }
}

HRESULT CQDrawObj::load_stream(IStream* pStm)
{
    StreamRecord record;
    RETURN_IF_FAILED(read_record(pStm, record, false));
    take_record(record, false);
    CreateCache();
    return InitNew();
}

HRESULT CQDrawObj::save_stream(IStream* pStm, BOOL fClearDirty)
{
    return write_record(pStm, fClearDirty, false);
}

HRESULT CQDrawObj::SavePropertyStream(IStream* pStm, LONG fSameAsLoad)
{
    return write_record(pStm, fSameAsLoad, true);
}

HRESULT CQDrawObj::LoadPropertyStream(IStream* pStm)
{
    // Members, an embedded system object and the host read their parts in place: their own
    // snapshot is kept so that a refused stream can put them back.
    ComPtr<IStream> before;
    if (is_group() || system_ || object_) {
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, before.put())) || FAILED(write_record(before.get(), FALSE, true)))
            before.reset();
    }
    StreamRecord record;
    if (const HRESULT hr = read_record(pStm, record, true); FAILED(hr)) {
        if (before) {
            LARGE_INTEGER start{};
            StreamRecord restored;
            if (SUCCEEDED(before->Seek(start, STREAM_SEEK_SET, nullptr))) read_record(before.get(), restored, true);
        }
        return hr;
    }
    take_record(record, true);
    dirty_ = true;
    return S_OK;
}

HRESULT CQDrawObj::SaveProperty(IStorage* pStg, LONG)
{
    if (!pStg) return E_POINTER;
    ComPtr<IStream> stm;
    RETURN_IF_FAILED(common::create_contents(pStg, stm.put()));
    return SavePropertyStream(stm.get(), 0);
}

HRESULT CQDrawObj::LoadProperty(IStorage* pStg)
{
    if (!pStg) return E_POINTER;
    ComPtr<IStream> stm;
    RETURN_IF_FAILED(common::open_contents(pStg, stm.put()));
    return LoadPropertyStream(stm.get());
}

HRESULT CQDrawObj::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    if (*ppUnk) {
        (*ppUnk)->Release();
        *ppUnk = nullptr;
    }
    // The copy is this object's stream read into a new object of the same form.
    ComPtr<IStream> stm;
    RETURN_IF_FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put()));
    RETURN_IF_FAILED(write_record(stm.get(), FALSE, false));
    LARGE_INTEGER start{};
    RETURN_IF_FAILED(stm->Seek(start, STREAM_SEEK_SET, nullptr));
    auto made = CQDrawObj::make();
    if (!made) return E_OUTOFMEMORY;
    made->put_Parent(parent_);
    RETURN_IF_FAILED(static_cast<IPersistStreamInit*>(made.get())->Load(stm.get()));
    *ppUnk = static_cast<IQDrawObj*>(made.detach());
    return S_OK;
}

}  // namespace tablonstore
