// The project document's stream: every part writes and reads its own block in a fixed order, the
// document adds its own fields around them, and the stream's format version decides which fields
// an older edition's file carries.
//
//   u32 FormatVersion | [8+] draw attributes | template | time scale | item document | layers |
//   print form | print ranges | sub-items | sheet block | [7+] u16 PageSetMode, i16 UnitPerPage |
//   i16 current layer, i16 current range | Name | u16 ContentFlags | [bit 4] shared nodes |
//   i16 ScreenFontSize | three fonts (variant form) | three colours | [bit 2] embedded object |
//   [bit 3] system strings | [bit 7] extension JSON | i16 NodeRadius, u16 ViewFlags (read from 11) |
//   [12+] i16 header and footer positions, outlines
//
// A load that fails shows its message and then puts the document back as it was before the call:
// the state it held is saved into memory first and read back silently, so that no half-read
// project is left behind.
#include <common/contents_image.h>
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/stream_read_buffer.h>
#include <common/stream_room.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojoutlines.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <vector>

#include "by_name.h"
#include "common_node.h"
#include "part_stream.h"
#include "net_records.h"
#include "persist_messages.h"
#include "planwork.h"
#include "planwork_stream_parts.h"
#include "project_stream_blocks.h"
#include "schedra_strings.h"
#include "sheet_block.h"

namespace schedra {

using platform::ComPtr;

// A part's block: written and read only when the part is there and persists itself as a stream.
bool planwork_stream_has_block(IUnknown* part)
{
    ComPtr<IPersistStreamInit> persist;
    return part && SUCCEEDED(part->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist;
}
HRESULT planwork_stream_save_part(IUnknown* part, IStream* stream, BOOL fClearDirty)
{
    return planwork_stream_has_block(part) ? SavePart(part, stream, fClearDirty) : S_OK;
}
HRESULT planwork_stream_load_part(IUnknown* part, IStream* stream)
{
    return planwork_stream_has_block(part) ? LoadPart(part, stream) : S_OK;
}

// A font in the variant form. Only the standard font is made from a stream: any other class
// identifier, the null one among them, reads as no font. Values of other types are read as the
// variant form carries them (they cannot become a font).
HRESULT planwork_stream_read_font(IStream* stream, VARIANT* out)
{
    VariantInit(out);
    std::uint16_t type = 0;
    HRESULT hr = common::read_u16(stream, type);
    if (FAILED(hr)) return hr;
    LARGE_INTEGER back{};
    if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        CLSID clsid{};
        if (FAILED(hr = ReadClassStm(stream, &clsid))) return hr;
        if (clsid != CLSID_StdFont) return S_OK;
        back.QuadPart = -16;
        if (FAILED(hr = stream->Seek(back, STREAM_SEEK_CUR, nullptr))) return hr;
        static const CLSID kStandardFontOnly[] = {CLSID_StdFont};
        IDispatch* font = nullptr;
        hr = platform::ole_load_from_stream(stream, IID_IFontDisp, kStandardFontOnly, reinterpret_cast<void**>(&font));
        if (FAILED(hr)) return hr;
        out->vt = VT_DISPATCH;
        out->pdispVal = font;
        return S_OK;
    }
    back.QuadPart = -2;
    if (FAILED(hr = stream->Seek(back, STREAM_SEEK_CUR, nullptr))) return hr;
    return platform::read_variant_from_stream(stream, out, {});
}

// The value read handed to a font property: an object must be a font (none puts nothing), an
// empty value puts no font, anything else is the wrong type.
HRESULT planwork_stream_put_font(const VARIANT& value, const std::function<HRESULT(IFontDisp*)>& put)
{
    if (value.vt == VT_EMPTY) return put(nullptr);
    if (value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    ComPtr<IFontDisp> font;
    if (value.punkVal && (FAILED(value.punkVal->QueryInterface(IID_IFontDisp, font.put_void())) || !font))
        return DISP_E_TYPEMISMATCH;
    return put(font.get());
}

HRESULT planwork_stream_write_font(IStream* stream, IFontDisp* font)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;  // borrowed
    return common::WriteStreamVariant(stream, v);
}

// Bytes the reader steps over after checking that the stream holds them.
HRESULT planwork_stream_skip(IStream* stream, std::uint32_t n)
{
    if (!common::StreamHolds(stream, n)) return E_FAIL;
    LARGE_INTEGER by{};
    by.QuadPart = n;
    return stream->Seek(by, STREAM_SEEK_CUR, nullptr);
}

// The bytes between where the stream stands and its end; -1 when the stream cannot tell.
std::int64_t planwork_stream_left(IStream* stream)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    STATSTG st{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at)) || FAILED(stream->Stat(&st, STATFLAG_NONAME)) ||
        st.cbSize.QuadPart < at.QuadPart)
        return -1;
    return static_cast<std::int64_t>(st.cbSize.QuadPart - at.QuadPart);
}

// The system strings an older stream carries: a class identifier, a byte count and a compound
// file whose "Contents" stream holds the object's own stream. Only the suite's system-strings
// class is made from it; any other block is stepped over. A block that is cut short fails.
HRESULT planwork_stream_read_system_strings(IStream* stream, ComPtr<IUnknown>& made)
{
    CLSID clsid{};
    std::uint32_t n = 0;
    HRESULT hr = ReadClassStm(stream, &clsid);
    if (SUCCEEDED(hr)) hr = common::read_u32(stream, n);
    if (FAILED(hr)) return hr;
    if (clsid != CLSID_QSysquote || n == 0) return planwork_stream_skip(stream, n);
    if (!common::StreamHolds(stream, n)) return E_FAIL;
    std::vector<std::uint8_t> image(n);
    if (FAILED(hr = common::read_exact(stream, image))) return hr;
    ComPtr<IStorage> storage;
    ComPtr<IStream> contents;
    ComPtr<IUnknown> strings;
    if (FAILED(common::open_contents_image(image, storage, contents)) ||
        FAILED(CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, strings.put_void())) ||
        !strings || FAILED(LoadPart(strings.get(), contents.get())))
        return S_OK;  // an image that cannot be read is ignored
    made = strings;
    return S_OK;
}

std::u16string planwork_stream_json_of(IUnknown* object)
{
    ComPtr<IQJson> json;
    platform::Bstr text;
    if (!object || FAILED(object->QueryInterface(IID_IQJson, json.put_void())) || !json ||
        FAILED(json->GetJson(text.put())) || !text.get())
        return {};
    return std::u16string(text.view());
}

namespace {

// What is left of a stream that cannot tell its position (a pipe, a socket), read to its end
// into memory. The parts' readers check every count against the bytes their stream holds, which
// such a stream cannot tell; the copy can. The stream is left at its end: bytes after the project
// cannot be handed back to it.
HRESULT read_rest(IStream* stream, ComPtr<IStream>& copy)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[64 * 1024];
    for (;;) {
        ULONG got = 0;
        if (const HRESULT hr = stream->Read(piece, sizeof piece, &got); FAILED(hr)) return hr;
        if (got == 0) break;
        bytes.insert(bytes.end(), piece, piece + got);
    }
    return platform::create_memory_stream(bytes.data(), bytes.size(), copy.put());
}

// Whether the stream can tell where it stands.
bool tells_position(IStream* stream)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    return SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &at));
}

}  // namespace

// ---- IPersistStreamInit ----

void CPlanwork::on_init_new()
{
    for (IUnknown* part : {static_cast<IUnknown*>(draw_attr_.get()), static_cast<IUnknown*>(time_scale_.get()),
                           static_cast<IUnknown*>(items_.get()), static_cast<IUnknown*>(layers_.get()), form_.get(),
                           print_ranges_.get(), sub_items_.get()})
        common::InitNewPart(part);
    // The meta form's item columns, system strings and calendar rows start clean too; a clean
    // column set is left alone, as starting it afresh has each column's line re-read the system's
    // line defaults.
    for (IUnknown* part : {static_cast<IUnknown*>(field_set_.get()), static_cast<IUnknown*>(sysquote_.get()),
                           static_cast<IUnknown*>(cal_set_.get())})
        if (common::PartIsDirty(part)) common::InitNewPart(part);
    if (sheet_.items) {
        for (const auto& row : *sheet_.items) {
            ComPtr<IPersistStreamInit> line;
            if (!row->line || FAILED(row->line->QueryInterface(IID_IPersistStreamInit, line.put_void())) || !line ||
                FAILED(line->InitNew()))
                break;
        }
    }
    format_version_ = kCurrentFormatVersion;
}

bool CPlanwork::parts_dirty()
{
    for (IUnknown* part : {static_cast<IUnknown*>(draw_attr_.get()), static_cast<IUnknown*>(time_scale_.get()),
                           static_cast<IUnknown*>(items_.get()), static_cast<IUnknown*>(layers_.get()), form_.get(),
                           print_ranges_.get(), sub_items_.get()})
        if (common::PartIsDirty(part)) return true;
    // The item columns, system strings and calendar rows belong to the form's meta form and are
    // saved inside the form's block, but the form does not count its meta form's changes: a
    // widened column, an edited string or a changed calendar row is counted here.
    for (IUnknown* part : {static_cast<IUnknown*>(field_set_.get()), static_cast<IUnknown*>(sysquote_.get()),
                           static_cast<IUnknown*>(cal_set_.get())})
        if (common::PartIsDirty(part)) return true;
    if (sheet_.items) {
        for (const auto& row : *sheet_.items) {
            // A row without a line it could save counts as changed: its block cannot be written as read.
            ComPtr<IPersistStreamInit> line;
            if (!row->line || FAILED(row->line->QueryInterface(IID_IPersistStreamInit, line.put_void())) || !line ||
                line->IsDirty() == S_OK)
                return true;
        }
    }
    ComPtr<IPersistStorage> strings;
    return own_sysquote_ && SUCCEEDED(own_sysquote_->QueryInterface(IID_IPersistStorage, strings.put_void())) &&
           strings && strings->IsDirty() == S_OK;
}

HRESULT CPlanwork::save_stream(IStream* s, BOOL fClearDirty)
{
    return write_project_stream(s, fClearDirty, false);
}

// The project stream in the document's format version, or (`snapshot`) the snapshot stream: every
// field whatever the version, the print form's own snapshot in place of its block, the extension
// JSON text, and the numbered message of a part that cannot be written.
HRESULT CPlanwork::write_project_stream(IStream* s, BOOL fClearDirty, bool snapshot, bool report)
{
    const LONG version = snapshot ? kCurrentFormatVersion : format_version_;
    const auto fail = [snapshot, report](int code, HRESULT hr) {
        if (snapshot && report && FAILED(hr))
            AfxMessageBox(FormatNumbers(strings::kSnapshotWriteFailed, {code}), MB_OK);
        return hr;
    };
    HRESULT hr = common::write_u32(s, static_cast<std::uint32_t>(format_version_));
    if (SUCCEEDED(hr) && version >= 8) hr = fail(1, planwork_stream_save_part(draw_attr_.get(), s, fClearDirty));
    int code = 2;
    for (IUnknown* part : {static_cast<IUnknown*>(template_.get()), static_cast<IUnknown*>(time_scale_.get()),
                           static_cast<IUnknown*>(items_.get()), static_cast<IUnknown*>(layers_.get())})
        if (SUCCEEDED(hr)) hr = fail(code++, planwork_stream_save_part(part, s, fClearDirty));
    if (SUCCEEDED(hr)) {
        if (snapshot)
            hr = SaveFormSnapshot(form_.get(), s, fClearDirty);
        else if (form_)
            hr = planwork_stream_save_part(form_.get(), s, fClearDirty);
        else
            hr = save_blank_form_block(s);
    }
    if (SUCCEEDED(hr)) hr = fail(7, planwork_stream_save_part(print_ranges_.get(), s, fClearDirty));
    if (SUCCEEDED(hr)) hr = fail(8, planwork_stream_save_part(sub_items_.get(), s, fClearDirty));
    if (SUCCEEDED(hr)) hr = fail(9, SaveSheetBlock(sheet_.screen, sheet_.items.get(), true, s, fClearDirty));
    if (FAILED(hr)) return hr;
    if (version >= 7) {
        hr = common::write_u16(s, static_cast<std::uint16_t>(StoredPageSetMode(page_set_mode_)));
        if (SUCCEEDED(hr)) hr = common::write_i16(s, unit_per_page_);
        if (FAILED(hr)) return hr;
    }
    SHORT layer_index = -1, range_index = -1;
    if (current_layer_ && layers_ && layers_->FindIndex(current_layer_.get(), &layer_index) != S_OK) layer_index = -1;
    auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>();
    if (current_range_ && ranges && ranges->FindIndex(current_range_.get(), &range_index) != S_OK) range_index = -1;
    hr = common::write_i16(s, layer_index);
    if (SUCCEEDED(hr)) hr = common::write_i16(s, range_index);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(s, name_);
    if (FAILED(hr)) return hr;

    ContentFlags content;
    content.is_critical = is_critical_ != 0;
    content.is_show_holiday = is_show_holiday_ != 0;
    content.has_common_nodes = !common_nodes_.empty();
    content.is_auto_relocate = is_auto_relocate_ != 0;
    content.is_optimize_critical = is_optimize_critical_ != 0;
    content.has_extension_json = snapshot && ext_json_ && !ext_json_->empty();
    hr = common::write_u16(s, PackContentFlags(content));
    if (SUCCEEDED(hr) && content.has_common_nodes) hr = SaveCommonNodes(common_nodes_, s, fClearDirty);
    if (SUCCEEDED(hr)) hr = common::write_i16(s, screen_font_size_);
    if (FAILED(hr)) return hr;
    for (auto get :
         {&CPlanwork::get_ActivityFont, static_cast<HRESULT (CPlanwork::*)(IFontDisp**)>(&CPlanwork::get_ItemFont),
          &CPlanwork::get_CalFont}) {
        ComPtr<IFontDisp> font;
        (this->*get)(font.put());
        if (FAILED(hr = planwork_stream_write_font(s, font.get()))) return hr;
    }
    // The item colour as the project answers it, as the fonts: the first item column's text
    // colour while the print form's meta form has item columns (its own member is then unused).
    OLE_COLOR item_colour = item_font_color_;
    get_ItemFontColor(&item_colour);
    for (OLE_COLOR colour : {activity_font_color_, item_colour, cal_font_color_})
        if (FAILED(hr = common::write_u32(s, colour))) return hr;
    if (content.has_extension_json && FAILED(hr = common::WriteCountedString(s, *ext_json_))) return hr;

    ViewFlags view;
    view.page_set_mode = page_set_mode_;
    view.is_prev_month = is_prev_month_ != 0;
    view.is_next_month = is_next_month_ != 0;
    view.is_prev_week = is_prev_week_ != 0;
    view.is_next_week = is_next_week_ != 0;
    hr = common::write_i16(s, node_radius_);
    if (SUCCEEDED(hr)) hr = common::write_u16(s, PackViewFlags(view));
    if (SUCCEEDED(hr) && version >= 12) {
        hr = common::write_i16(s, print_header_position_);
        if (SUCCEEDED(hr)) hr = common::write_i16(s, print_footer_position_);
        if (SUCCEEDED(hr)) hr = planwork_stream_save_part(outlines_.get(), s, fClearDirty);
    }
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// The form block of a project without a form: what a new blank form writes, so that the block the
// reader always reads is there.
HRESULT CPlanwork::save_blank_form_block(IStream* s)
{
    ComPtr<IUnknown> blank;
    HRESULT hr = CoCreateInstance(kClsidTablonDocument, nullptr, CLSCTX_INPROC_SERVER, kIidTablonDocument,
                                  blank.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStreamInit> persist;
    if (!blank || FAILED(blank->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    if (FAILED(hr = persist->InitNew())) return hr;
    return persist->Save(s, FALSE);
}

HRESULT CPlanwork::load_stream(IStream* s)
{
    if (!s) return E_POINTER;
    // What the document holds now, to be put back when the stream is refused.
    const bool had_parts = layers_ || items_ || time_scale_ || draw_attr_;
    const bool was_dirty = dirty_ || parts_dirty();
    const LONG old_version = format_version_;
    const bool had_form = form_ != nullptr;
    ComPtr<IStream> before;
    if (had_parts && SUCCEEDED(platform::create_memory_stream(nullptr, 0, before.put())) &&
        FAILED(save_stream(before.get(), FALSE)))
        before = nullptr;

    // The project's many small fields are read through a buffer, which then gives back what it
    // read ahead: the stream is left where a direct read would leave it.
    HRESULT hr = S_OK;
    if (auto buffered = common::StreamReadBuffer::over(s)) {
        hr = read_project_stream(buffered.get(), true, true);
        const HRESULT given_back = buffered->finish();
        if (SUCCEEDED(hr) && FAILED(given_back)) hr = given_back;
    } else if (!tells_position(s)) {
        ComPtr<IStream> copy;
        hr = read_rest(s, copy);
        if (SUCCEEDED(hr)) hr = read_project_stream(copy.get(), true, true);
    } else {
        hr = read_project_stream(s, true, true);
    }
    if (SUCCEEDED(hr)) return hr;

    if (before) {
        LARGE_INTEGER zero{};
        before->Seek(zero, STREAM_SEEK_SET, nullptr);
        if (FAILED(read_project_stream(before.get(), false, had_form))) Init(1);
    } else {
        Init(1);
    }
    format_version_ = old_version;
    dirty_ = was_dirty;
    return hr;
}

HRESULT CPlanwork::read_project_stream(IStream* s, bool report, bool with_form, bool snapshot)
{
    // The numbered message of a failing step, then its failure. The project stream numbers its
    // steps #001 to #024; the snapshot stream numbers some of them its own way (0: no message).
    // Values the records' readers repair on their own while the parts load (see RecordRepairs).
    RecordRepairs repairs;
    const auto fail = [report, snapshot, &repairs](int code, int snapshot_code, HRESULT hr) {
        // A record claiming a revision newer than this program writes, in a project whose own
        // version it knows, is damage in the middle of the file: the opener reports that once.
        if (repairs.newer_record()) return static_cast<HRESULT>(STG_E_DOCFILECORRUPT);
        if (report && !snapshot) AfxMessageBox(FormatNumbers(strings::kStreamLoadError, {code}), MB_OK);
        if (report && snapshot && snapshot_code)
            AfxMessageBox(FormatNumbers(strings::kSnapshotReadFailed, {snapshot_code}), MB_OK);
        return hr;
    };

    dirty_ = false;
    if (snapshot) {
        // Every part is thrown away and made afresh; the undo engine, the system object and the
        // print form with its class object stay.
        if (const HRESULT hr = renew_parts_for_snapshot(); FAILED(hr)) return hr;
    } else {
        Init(1);
    }
    // The rows name items of the tree just let go: a stream that never reaches its sheet block
    // must not leave them behind.
    ReleaseSheetRows();
    if (!snapshot) {
        if (const HRESULT hr = Init(0); FAILED(hr)) return hr;
    }

    std::uint32_t version = 0;
    HRESULT hr = common::read_u32(s, version);
    if (FAILED(hr)) return hr;
    if (version > static_cast<std::uint32_t>(kCurrentFormatVersion)) {
        if (report) AfxMessageBox(strings::kNewerFormat, MB_OK);
        return E_FAIL;
    }
    format_version_ = static_cast<LONG>(version);
    // The fields the snapshot stream carries whatever its version says.
    const std::uint32_t layout = snapshot ? static_cast<std::uint32_t>(kCurrentFormatVersion) : version;

    if (layout >= 8) {
        if (FAILED(hr = planwork_stream_load_part(draw_attr_.get(), s))) return fail(1, 1, hr);
    } else if (!draw_attr_) {
        return fail(2, 0, E_FAIL);
    } else if (view_mode_ == 0) {
        draw_attr_->SetFromSystem(system_ ? system_.query<IUnknown>().get() : nullptr);
    } else if (view_mode_ == 1) {
        draw_attr_->SetFromSystem(nullptr);
    }
    int code = 3;
    for (IUnknown* part : {static_cast<IUnknown*>(template_.get()), static_cast<IUnknown*>(time_scale_.get()),
                           static_cast<IUnknown*>(items_.get()), static_cast<IUnknown*>(layers_.get())}) {
        if (FAILED(hr = planwork_stream_load_part(part, s))) return fail(code, code - 1, hr);
        ++code;
    }

    if (snapshot) {
        // The print form stays the same object and reads its own snapshot.
        if (FAILED(hr = LoadFormSnapshot(form_.get(), s))) return fail(0, 7, hr);
    } else {
        // The print form is read into a new form object; the one held lets go of the document.
        if (auto face = FormFace(form_.get())) {
            face->SetTablonViewSite(nullptr);
            face->SetQSysUnknown(nullptr);
        }
        meta_class_ = nullptr;
        form_ = nullptr;
        // Every project stream holds a form block (a project without a form writes a blank
        // one): it is always read, and kept only when asked for.
        ComPtr<IUnknown> form;
        hr = CoCreateInstance(kClsidTablonDocument, nullptr, CLSCTX_INPROC_SERVER, kIidTablonDocument,
                              form.put_void());
        if (FAILED(hr)) return hr;
        if (!form) return E_NOINTERFACE;
        if (with_form) form_ = form;
        if (FAILED(LoadPart(form.get(), s))) return with_form ? repair_damaged_form(report) : E_FAIL;
        meta_class_ = FormMetaClass(form_.get());
        BindFormClassObjects();
        if (!form_ && report) AfxMessageBox(strings::kFormDataError, MB_OK);
    }

    if (FAILED(hr = planwork_stream_load_part(print_ranges_.get(), s))) return fail(8, 7, hr);
    if (FAILED(hr = planwork_stream_load_part(sub_items_.get(), s))) return fail(9, 8, hr);

    ReleaseSheetRows();
    sheet_.items = std::make_unique<SheetRowList>();
    {
        ComPtr<IUnknown> root_unknown;
        get_Root(root_unknown.put());
        auto root = root_unknown ? root_unknown.query<IRostel>() : ComPtr<IRostel>();
        // A sheet without rows is repaired when a project is read with its messages; a document
        // put back silently keeps the sheet it had.
        std::function<void()> repair;
        if (report)
            repair = [this] {
                MessageBoxW(GetActiveWindow(), strings::kRepairNotice.data(), u"Velta-X", MB_OK | MB_ICONSTOP);
                RebuildSheetRows();
            };
        hr = LoadSheetBlock(sheet_.screen, *sheet_.items, root.get(), s, repair);
        if (FAILED(hr)) return fail(10, 9, hr);
    }
    RebuildItemTreeFromRows();

    if (layout >= 7) {
        std::uint16_t mode = 0;
        if (FAILED(hr = common::read_u16(s, mode))) return fail(11, 10, hr);
        page_set_mode_ = static_cast<SHORT>(mode);
        if (FAILED(hr = common::read_i16(s, unit_per_page_))) return fail(12, 11, hr);
    }
    std::int16_t layer_index = -1, range_index = -1;
    if (FAILED(hr = common::read_i16(s, layer_index))) return fail(13, 0, hr);
    // A project stream without a current layer makes the first one current; a snapshot is taken
    // as it stands.
    if (layer_index < 0 && !snapshot) {
        MessageBeep(MB_OK);
        layer_index = 0;
    }
    if (FAILED(hr = common::read_i16(s, range_index))) return fail(14, 0, hr);

    current_layer_ = nullptr;
    if (layers_) {
        ComPtr<IDispatch> item;
        if (layer_index >= 0 && SUCCEEDED(layers_->Item(layer_index, item.put())) && item)
            item->QueryInterface(IID_IProjLayer, current_layer_.put_void());
        if (layout < 12)
            each_layer([this](IProjLayer* layer) {
                if (!current_layer_ ||
                    ComPtr<IUnknown>(layer).query<IUnknown>().get() != current_layer_.query<IUnknown>().get())
                    layer->_applyLayerColor();
            });
    }
    current_range_ = nullptr;
    if (auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>()) {
        ComPtr<IDispatch> item;
        if (range_index >= 0 && SUCCEEDED(ranges->Item(range_index, item.put())) && item)
            current_range_ = item.query<IUnknown>();
    }

    {
        common::CountedText name;
        if (FAILED(hr = common::ReadCountedString(s, name))) return fail(15, 0, hr);
        name_ = name.value_or(std::u16string());
    }
    std::uint16_t content_word = 0;
    if (FAILED(hr = common::read_u16(s, content_word))) return fail(16, 0, hr);
    const ContentFlags content = UnpackContentFlags(content_word);
    is_critical_ = content.is_critical;
    is_show_holiday_ = content.is_show_holiday;
    is_auto_relocate_ = content.is_auto_relocate;
    is_optimize_critical_ = content.is_optimize_critical;
    ClearCommonNodes();
    if (content.has_common_nodes) {
        std::vector<ComPtr<IUnknown>> groups;
        hr = LoadCommonNodes(self(), s, groups);
        for (auto& group : groups)
            common_nodes_.push_back(std::move(group));
        if (FAILED(hr)) return fail(17, 0, hr);
    }
    if (FAILED(hr = common::read_i16(s, screen_font_size_))) return fail(18, 0, hr);

    // The item font goes to the document's own font, not to the item field set it would reach.
    const auto put_item_font = [this](IFontDisp* font) {
        auto fields = std::move(field_set_);
        field_set_ = nullptr;
        const HRESULT put = put_ItemFont(font);
        field_set_ = std::move(fields);
        return put;
    };
    const std::function<HRESULT(IFontDisp*)> puts[] = {[this](IFontDisp* font) { return put_ActivityFont(font); },
                                                       put_item_font,
                                                       [this](IFontDisp* font) { return put_CalFont(font); }};
    for (int i = 0; i < 3; ++i) {
        VARIANT value;
        if (FAILED(hr = planwork_stream_read_font(s, &value))) return fail(19 + 2 * i, 0, hr);
        hr = planwork_stream_put_font(value, puts[i]);
        VariantClear(&value);
        if (FAILED(hr)) return fail(20 + 2 * i, 0, hr);
    }
    for (OLE_COLOR* colour : {&activity_font_color_, &item_font_color_, &cal_font_color_})
        if (FAILED(hr = common::read_u32(s, *colour))) return hr;

    // An embedded object of another program cannot be run here: its block is checked and passed.
    if (content.has_embedded_object) {
        std::uint32_t n = 0;
        if (FAILED(hr = common::read_u32(s, n)) || FAILED(hr = planwork_stream_skip(s, n))) return hr;
    }
    own_sysquote_ = nullptr;
    std::u16string strings_json;
    if (content.has_system_strings) {
        ComPtr<IUnknown> strings;
        if (FAILED(hr = planwork_stream_read_system_strings(s, strings))) return hr;
        if (strings) {
            if (auto with_site = strings.query<IObjectWithSite>()) with_site->SetSite(self());
            if (!snapshot) strings_json = planwork_stream_json_of(strings.get());
            own_sysquote_ = strings;
        }
    }
    ext_json_.reset();
    if (content.has_extension_json) {
        common::CountedText text;
        if (FAILED(hr = common::ReadCountedString(s, text))) return hr;
        ext_json_ = text.value_or(std::u16string());
    } else if (!strings_json.empty()) {
        ext_json_ = strings_json;
    }

    adopt_holiday_colour();
    brief_project_template(report);

    if (layout >= 11) {
        std::int16_t radius = 0;
        std::uint16_t view_word = 0;
        if (FAILED(hr = common::read_i16(s, radius))) return hr;
        if (radius > 0 && draw_attr_) draw_attr_->put_NodeRadius(radius);
        node_radius_ = radius;
        if (FAILED(hr = common::read_u16(s, view_word))) return hr;
        const ViewFlags view = UnpackViewFlags(view_word, page_set_mode_);
        page_set_mode_ = view.page_set_mode;
        is_prev_month_ = view.is_prev_month;
        is_next_month_ = view.is_next_month;
        is_prev_week_ = view.is_prev_week;
        is_next_week_ = view.is_next_week;
    } else {
        node_radius_ = 0;
        is_prev_week_ = is_next_week_ = 1;
        is_prev_month_ = is_next_month_ = 0;
    }
    if (layout >= 12) {
        if (FAILED(hr = common::read_i16(s, print_header_position_))) return hr;
        if (FAILED(hr = common::read_i16(s, print_footer_position_))) return hr;
        if (FAILED(hr = planwork_stream_load_part(outlines_.get(), s))) return hr;
        if (auto outlines = outlines_ ? outlines_.query<IProjOutlines>() : ComPtr<IProjOutlines>()) {
            outlines->put_Document(self());
            if (view_mode_ != 1) {
                SHORT count = 0;
                outlines->get_Count(&count);
                view_mode_ = count > 0 ? 2 : 0;
            }
        }
        // Older writers left the two month flags at the very end; a stream without them keeps
        // the flags the view word gave. Nothing marks the pair, so it is taken only where it ends
        // the stream: bytes a caller put after a project are the caller's, and are left unread.
        std::uint32_t prev = 0, next = 0;
        if (planwork_stream_left(s) == 8 && SUCCEEDED(common::read_u32(s, prev)) &&
            SUCCEEDED(common::read_u32(s, next))) {
            is_prev_month_ = static_cast<LONG>(prev);
            is_next_month_ = static_cast<LONG>(next);
        }
    } else {
        print_header_position_ = print_footer_position_ = -1;
    }
    // The whole stream was read; what the records repaired is told once.
    if (report && repairs.count() > 0)
        MessageBoxW(GetActiveWindow(), strings::kRepairNotice.data(), u"Velta-X", MB_OK | MB_ICONSTOP);

    if (snapshot) {
        finish_snapshot_load();
        return S_OK;
    }
    DeriveScreenMetrics();
    RecalcSheetLayout();
    _updateLeader2();
    InitNew();
    if (version < static_cast<std::uint32_t>(kCurrentFormatVersion)) dirty_ = true;
    return S_OK;
}

// The print form's block could not be read: the form is rebuilt from a new meta form, and the rest
// of the stream, whose place can no longer be trusted, is left unread.
HRESULT CPlanwork::repair_damaged_form(bool report)
{
    if (report) MessageBoxW(GetActiveWindow(), strings::kRepairNotice.data(), u"Velta-X", MB_OK | MB_ICONSTOP);
    if (!make_meta_default_form() || !fit_form_to_system_paper()) {
        if (report) AfxMessageBox(FormatNumbers(strings::kStreamLoadError, {7}), MB_OK);
        return E_FAIL;
    }
    RecalcColumnUnitWidth();
    BindFormClassObjects();
    RebuildItemTreeFromRows();
    current_layer_ = nullptr;
    if (layers_) {
        ComPtr<IDispatch> item;
        if (SUCCEEDED(layers_->Item(0, item.put())) && item)
            item->QueryInterface(IID_IProjLayer, current_layer_.put_void());
    }
    adopt_holiday_colour();
    brief_project_template(report);
    node_radius_ = 0;
    is_prev_month_ = is_next_month_ = 0;
    is_prev_week_ = is_next_week_ = 1;
    print_header_position_ = print_footer_position_ = -1;
    DeriveScreenMetrics();
    RecalcSheetLayout();
    return S_OK;
}

// The holiday colour of a project: white when the system's calendar does not fill
// holidays, else the drawing attributes' holiday colour (the system's without them).
void CPlanwork::adopt_holiday_colour()
{
    LONG fill = 1;
    if (system_)
        if (auto display = system_.query<IQCalDisplay>()) display->get_HolidayFill(&fill);
    OLE_COLOR colour = 0xFFFFFF;
    if (fill) {
        if (draw_attr_)
            draw_attr_->get_Holiday(&colour);
        else if (system_)
            system_->get_Holiday(&colour);
        COLORREF rgb = 0;
        if (SUCCEEDED(OleTranslateColor(colour, nullptr, &rgb))) colour = rgb;
    }
    holiday_color_ = colour;
}

// The project template of a project being read learns that the project is not new, its name and
// its term (a document put back keeps the template as it was stored); the holiday masters are
// taken afresh from the time scale.
void CPlanwork::brief_project_template(bool tell_template)
{
    if (template_ && tell_template) {
        template_->put_IsNew(0);
        platform::Bstr name(name_);
        template_->put_Name(name.get());
        if (time_scale_) {
            DATE start = 0, end = 0;
            SHORT unit = 0, scale = 0;
            time_scale_->get_StartDate(&start);
            time_scale_->get_EndDate(&end);
            time_scale_->get_TimeUnit(&unit);
            time_scale_->get_TimeScale(&scale);
            template_->put_StartDate(start);
            template_->put_EndDate(end);
            template_->put_TimeUnit(unit);
            template_->put_TimeScale(scale);
        }
    }
    wmaster_ = nullptr;
    ymaster_ = nullptr;
    if (time_scale_) {
        time_scale_->QueryInterface(IID_IWMaster, wmaster_.put_void());
        time_scale_->QueryInterface(IID_IYMaster, ymaster_.put_void());
    }
}

void CPlanwork::RebuildSheetRows()
{
    ComPtr<IUnknown> root_unknown;
    get_Root(root_unknown.put());
    if (auto root = root_unknown ? root_unknown.query<IRostel>() : ComPtr<IRostel>()) {
        SHORT children = 0;
        root->get_Count(&children);
        if (children <= 0) {
            ComPtr<IRostel> item;
            if (SUCCEEDED(
                    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())) &&
                item)
                root->Add(item.get());
        }
        append_item_rows(root_unknown.get());
    }
    UpdateSegmentHeight();
    RecalcColumnUnitWidth();
}

}  // namespace schedra
