// The comment's stream record (CommentStreamRecord), revisions 0 to 3:
//
//   u16 start column, u16 end column (low 16 bits), u16 row, f64 start date, f64 end date,
//   u16 limits (low byte IsVert; high byte LeftLimit 1 -> 0x01, 2 -> 0x02, RightLimit 1 -> 0x10,
//   2 -> 0x20), u16 Align, the font as a stream variant (type 9 and a null class id for none),
//   u32 TextColor, u16 flags (0x01 transparent, 0x02 frame, 0x04 vertical, 0x10 revision follows),
//   [u16 revision], the frame line (revision 3: its own record; else the older line's record),
//   [u16 CommentTag, counted URL], u32 BackColor, counted Text
//
// The bracketed fields are there from revision 1 on.
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <platform/com/runtime.h>

#include <penline/ids.h>
#include <penline/iqline.h>

#include "net_records.h"
#include "proj_comment.h"

namespace schedra {

using platform::ComPtr;

namespace {

constexpr std::uint16_t kTransparent = 0x01, kFrame = 0x02, kRecordVert = 0x04, kRecordRevision = 0x10;
// A frame line style that draws nothing (see below).
constexpr SHORT kRecordNoLineStyle = 5;

std::uint16_t limits_word(const CommentValues& v)
{
    std::uint16_t high = 0;
    if (v.left_limit == 1) high |= 0x01;
    if (v.left_limit == 2) high |= 0x02;
    if (v.right_limit == 1) high |= 0x10;
    if (v.right_limit == 2) high |= 0x20;
    return static_cast<std::uint16_t>((high << 8) | (static_cast<std::uint16_t>(v.is_vert) & 0xFF));
}

SHORT limit_of(std::uint8_t bits, std::uint8_t one, std::uint8_t two)
{
    if (bits & one) return 1;
    if (bits & two) return 2;
    return 0;
}

HRESULT save_part(IUnknown* part, IStream* stream, BOOL fClearDirty)
{
    ComPtr<IPersistStreamInit> persist;
    const HRESULT hr = part->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    if (FAILED(hr)) return hr;
    return persist->Save(stream, fClearDirty);
}

HRESULT load_part(IUnknown* part, IStream* stream)
{
    ComPtr<IPersistStreamInit> persist;
    const HRESULT hr = part->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    if (FAILED(hr)) return hr;
    return persist->Load(stream);
}

// Reads the older line's record and lets the frame line take it with the extended mapping.
HRESULT load_older_frame_line(IStream* stream, IQLine2* line)
{
    ComPtr<IUnknown> older;
    HRESULT hr = CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, older.put_void());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = load_part(older.get(), stream))) return hr;
    line->put_IsExType(1);
    return line->ConvertFrom1(older.get());
}

// Writes the line in its older form (QLine), converted with the extended mapping.
HRESULT save_older_frame_line(IQLine2* line, IStream* stream, BOOL fClearDirty)
{
    line->put_IsExType(1);
    ComPtr<IUnknown> older;
    const HRESULT hr = line->ConvertTo1(older.put());
    if (FAILED(hr)) return hr;
    return save_part(older.get(), stream, fClearDirty);
}

}  // namespace

HRESULT CProjComment::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // Writing the font clears its change mark even when the caller keeps this object's (a backup,
    // a copy): the object then keeps the change as its own, so that the project stays modified.
    const bool font_changed = FontIsDirty(font_.get());
    const SHORT r = revision_;
    // A record always holds a frame line, or it could not be read back: a comment that has
    // none is written with a line that draws nothing, which reads back as "no frame".
    ComPtr<IQLine2> line = frame_line_;
    if (!line) {
        line = new_frame_line();
        if (!line) return E_OUTOFMEMORY;
        line->put_Style(kRecordNoLineStyle);
    }
    std::uint16_t flags = 0;
    if (v_.is_transparent) flags |= kTransparent;
    if (v_.is_frame) flags |= kFrame;
    if (v_.is_vert) flags |= kRecordVert;
    if (r >= 1) flags |= kRecordRevision;
    HRESULT hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.start_id));
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.end_id));
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.heading_position);
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.start_date);
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.end_date);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, limits_word(v_));
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.align);
    if (SUCCEEDED(hr)) hr = WriteFontVariant(pStm, font_.get());
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.text_color);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, flags);
    if (SUCCEEDED(hr) && r >= 1) hr = common::write_i16(pStm, r);
    if (SUCCEEDED(hr))
        hr = r > 2 ? save_part(line.get(), pStm, fClearDirty) : save_older_frame_line(line.get(), pStm, fClearDirty);
    if (SUCCEEDED(hr) && r >= 1) {
        hr = common::write_i16(pStm, v_.comment_tag);
        if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.url);
    }
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.back_color);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.text);
    if (FAILED(hr)) return hr;
    if (!fClearDirty && font_changed) dirty_ = true;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// Reads the whole record into new values and a new frame line first, so that a record that
// fails leaves the comment as it was.
HRESULT CProjComment::load_stream(IStream* pStm)
{
    CommentValues v = v_;
    std::uint16_t start = 0, end = 0, limits = 0, flags = 0;
    std::int16_t row = 0, align = 0;
    HRESULT hr = common::read_u16(pStm, start);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, end);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, row);
    if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.start_date);
    if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.end_date);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, limits);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, align);
    if (FAILED(hr)) return hr;
    // Columns are kept as 0 to 65535: no sign extension.
    v.start_id = start;
    v.end_id = end;
    v.heading_position = row;
    v.align = align;
    const auto high = static_cast<std::uint8_t>(limits >> 8);
    v.left_limit = limit_of(high, 0x01, 0x02);
    v.right_limit = limit_of(high, 0x10, 0x20);

    ComPtr<IFontDisp> font;
    if (FAILED(hr = ReadFontVariant(pStm, font))) return hr;
    if (FAILED(hr = common::read_u32(pStm, v.text_color))) return hr;
    if (FAILED(hr = common::read_u16(pStm, flags))) return hr;
    v.is_transparent = (flags & kTransparent) ? 1 : 0;
    v.is_frame = (flags & kFrame) ? 1 : 0;
    v.is_vert = (flags & kRecordVert) ? 1 : 0;

    ComPtr<IQLine2> line = new_frame_line();
    if (!line) return E_OUTOFMEMORY;
    if (!(flags & kRecordRevision)) {
        if (FAILED(hr = load_older_frame_line(pStm, line.get()))) return hr;
        v.comment_tag = -1;
        v.url.clear();
    } else {
        std::int16_t revision = 0;
        if (FAILED(hr = common::read_i16(pStm, revision))) return hr;
        if (revision > kLatestRevision) return RefuseNewerRecord();
        hr = revision == kLatestRevision ? load_part(line.get(), pStm) : load_older_frame_line(pStm, line.get());
        if (FAILED(hr)) return hr;
        common::CountedText url;
        if (FAILED(hr = common::read_i16(pStm, v.comment_tag))) return hr;
        if (FAILED(hr = common::ReadCountedString(pStm, url))) return hr;
        v.url = url.value_or(u"");
    }
    common::CountedText text;
    if (FAILED(hr = common::read_u32(pStm, v.back_color))) return hr;
    if (FAILED(hr = common::ReadCountedString(pStm, text))) return hr;
    v.text = text.value_or(u"");
    v.ext_json.reset();

    v_ = std::move(v);
    font_ = font;
    frame_line_ = line;
    return InitNew();
}

}  // namespace schedra
