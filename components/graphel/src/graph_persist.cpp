// The graph's two persistent forms: its stream, in the current layout (display style, content
// type and both gauges kept apart) or the old one (a curve code standing for the first two), and
// its JSON object. Neither holds data of the project, only what the graph shows and how.
#include <common/base64.h>
#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/text/convert.h>

#include <array>
#include <penline/ids.h>
#include <penline/iqline.h>

#include "q_graph.h"

namespace graphel {

namespace {

using common::Json;

// Ties one bit of the stream's flag word to a settings field. Saving and loading walk the same
// table, so a mask can't differ between them; changing one changes what existing streams mean.
struct FlagBit {
    std::uint16_t mask;
    LONG GraphSettings::*field;
};

// All sixteen bits are taken. IsProgress has no place here and travels in the top bit of the
// header word; 0x4000 also tells load_stream which layout follows.
constexpr std::array<FlagBit, 16> kFlags = {{
    {0x0001, &GraphSettings::IsReferenceProj},
    {0x0002, &GraphSettings::IsMapped},
    {0x0004, &GraphSettings::IsPrinting},
    {0x0008, &GraphSettings::Background},
    {0x0010, &GraphSettings::IsLinkVelta},
    {0x0020, &GraphSettings::IsLinkDateLine},
    {0x0040, &GraphSettings::IsCalOffset},
    {0x0080, &GraphSettings::IsLayerSep},
    {0x0100, &GraphSettings::IsSumLate},
    {0x0200, &GraphSettings::IsShowDateLine},
    {0x0400, &GraphSettings::IsShowUpperLimit},
    {0x0800, &GraphSettings::IsShowLowerLimit},
    {0x1000, &GraphSettings::IsShowCurveGage},
    {0x2000, &GraphSettings::IsShowDataGage},
    {0x4000, &GraphSettings::IsNewStyle},
    {0x8000, &GraphSettings::IsShowValue},
}};

// The JSON keys of the flags, with the defaults they are read with.
struct FlagKey {
    const char* key;
    LONG GraphSettings::*field;
    bool def;
};

// The sixteen flags of the stream plus IsProgress, which needs no special place in JSON.
constexpr std::array<FlagKey, 17> kFlagKeys = {{
    {"is_progress", &GraphSettings::IsProgress, false},
    {"is_ref", &GraphSettings::IsReferenceProj, true},
    {"is_map", &GraphSettings::IsMapped, true},
    {"is_print", &GraphSettings::IsPrinting, false},
    {"is_bkgnd", &GraphSettings::Background, false},
    {"is_linkvelta", &GraphSettings::IsLinkVelta, true},
    {"is_linkdline", &GraphSettings::IsLinkDateLine, true},
    {"is_caloff", &GraphSettings::IsCalOffset, false},
    {"is_layersep", &GraphSettings::IsLayerSep, false},
    {"is_sumlate", &GraphSettings::IsSumLate, false},
    {"is_showvalue", &GraphSettings::IsShowValue, false},
    {"is_showdline", &GraphSettings::IsShowDateLine, true},
    {"is_showupperlimit", &GraphSettings::IsShowUpperLimit, false},
    {"is_showlowerlimit", &GraphSettings::IsShowLowerLimit, false},
    {"is_drawgage", &GraphSettings::IsShowCurveGage, true},
    {"is_drawgagedata", &GraphSettings::IsShowDataGage, true},
    {"is_newstyle", &GraphSettings::IsNewStyle, true},
}};

// The curve code the old layout keeps for a display style and content type.
SHORT OldLayoutCode(const GraphSettings& s)
{
    // Styles other than 1 share the codes 2 and 6, so the old layout can't tell style 2 from style
    // 0: style 2 with content type 1 is kept as 6 and comes back as style 0.
    if (s.DisplayStyle == 1) return s.ContentType == 1 ? 15 : 14;
    return s.ContentType == 1 ? 6 : 2;
}

// Takes an old layout's curve code: the display style and content type it stands for, and the
// settings the old layout always had.
void TakeOldLayoutCode(GraphSettings& s, SHORT code)
{
    // Code 14 gives style 1 with content type 0, 15 gives style 1 with content type 1, and 6 gives
    // style 0 with content type 1. Code 2 and any unknown code give style 0 with content type 0.
    s.CurveCode = code;
    s.DisplayStyle = code == 6 ? 0 : (code == 14 || code == 15) ? 1 : 0;
    s.ContentType = code == 6 || code == 15 ? 1 : 0;
}

// Must follow TakeOldLayoutCode, because layer separation depends on the display style set there.
// It overrides the flags already read: code 2 gives style 0 and so turns separation on.
void TakeOldLayoutFlags(GraphSettings& s)
{
    s.IsShowCurveGage = s.IsShowDataGage = s.IsShowDateLine = 1;
    if (s.DisplayStyle == 0) s.IsLayerSep = 1;
}

// The bytes left in a stream from its position.
std::optional<ULONGLONG> bytes_left(IStream* stream)
{
    // The size is found by seeking to the end and back. An empty result means that a seek failed
    // and the size is unknown, which is different from 0 bytes left.
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{}, end{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return std::nullopt;
    if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end))) return std::nullopt;
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(at.QuadPart);
    // Without the way back the next read would start at the end of the stream.
    if (FAILED(stream->Seek(back, STREAM_SEEK_SET, nullptr))) return std::nullopt;
    // A position past the end counts as nothing left, since the unsigned subtraction would wrap to
    // a huge number.
    return end.QuadPart >= at.QuadPart ? end.QuadPart - at.QuadPart : 0;
}

// The name: a byte count (0 for none) checked against the limit and the bytes left before
// anything is allocated, then the text.
HRESULT read_name(IStream* stream, common::CountedText& name)
{
    // The start is kept because the count is read twice: here to check it, then by
    // ReadCountedString, which reads the name from its count on.
    ULARGE_INTEGER start{};
    LARGE_INTEGER zero{};
    if (const HRESULT hr = stream->Seek(zero, STREAM_SEEK_CUR, &start); FAILED(hr)) return hr;
    std::uint32_t count = 0;
    if (const HRESULT hr = common::read_u32(stream, count); FAILED(hr)) return hr;
    if (count > common::kMaxCountedStringBytes) return E_ACCESSDENIED;
    // A count of 500 with 20 bytes left is refused here. When the stream can't tell its size the
    // check is skipped, and the fixed limit above remains.
    if (const auto left = bytes_left(stream); left && count > *left) return STG_E_READFAULT;
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    if (const HRESULT hr = stream->Seek(back, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
    return common::ReadCountedString(stream, name);
}

HRESULT write_stream_font(IStream* stream, IFontDisp* font)
{
    // The variant borrows the font without adding a reference, so it must not be cleared here.
    VARIANT value{};
    value.vt = VT_DISPATCH;
    value.pdispVal = font;
    return common::WriteStreamVariant(stream, value);
}

// A font of the stream (the standard font class only), cloned; null for a null object.
HRESULT read_stream_font(IStream* stream, platform::ComPtr<IFontDisp>& out)
{
    // Reset first, so the caller never sees an older font after a failure or an empty value.
    out.reset();
    static const CLSID kFonts[] = {CLSID_StdFont};
    VARIANT value{};
    HRESULT hr = common::ReadStreamVariant(stream, &value, kFonts);
    if (FAILED(hr)) return hr;
    // A value that holds no font still counts as success and leaves `out` null; load_stream then
    // keeps the font the graph has.
    if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal) {
        platform::ComPtr<IFont> font;
        platform::ComPtr<IFont> copy;
        // The clone is independent of the object made from the stream, so it outlives the clearing
        // of the variant below.
        if (SUCCEEDED(value.punkVal->QueryInterface(IID_IFont, font.put_void())) && font &&
            SUCCEEDED(font->Clone(copy.put())) && copy)
            copy->QueryInterface(IID_IFontDisp, out.put_void());
    }
    VariantClear(&value);
    return S_OK;
}

}  // namespace

// The order of the writes is the format and must match load_stream: header, flags, name, style
// block, colours and limits, the layer pattern in the current layout, the two fonts and last the
// line. After a failed write nothing more is written and its code is returned.
HRESULT CQGraph::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    GraphSettings& s = settings();
    const bool current = s.IsNewStyle != 0;
    // Twelve bits of version, three of base offset and one of progress. Version 3, offset 2 and
    // progress on give 0x0003 + 0x2000 + 0x8000 = 0xA003; an offset above 7 would lose its upper
    // bits.
    const std::uint16_t header = static_cast<std::uint16_t>((s.DocVersion & 0x0FFF) | ((s.BaseOffset & 7) << 12) |
                                                            (s.IsProgress ? 0x8000 : 0));
    std::uint16_t flags = 0;
    for (const FlagBit& f : kFlags)
        if (s.*f.field) flags |= f.mask;
    HRESULT hr = common::write_u16(pStm, header);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, flags);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, s.HasResName ? common::CountedText(s.ResName) : std::nullopt);
    if (FAILED(hr)) return hr;
    if (current) {
        // Two values share each word, the first in the low byte: style 1 with content type 1 gives
        // 0x0101. Each value must therefore fit in eight bits.
        hr = common::write_u16(pStm, static_cast<std::uint16_t>((s.DisplayStyle & 0xFF) | ((s.ContentType & 0xFF) << 8)));
        if (SUCCEEDED(hr))
            hr = common::write_u16(pStm, static_cast<std::uint16_t>((s.CurveGage & 0xFF) | ((s.CurveGageAlign & 0xFF) << 8)));
        if (SUCCEEDED(hr))
            hr = common::write_u16(pStm, static_cast<std::uint16_t>((s.DataGage & 0xFF) | ((s.DataGageAlign & 0xFF) << 8)));
    } else {
        // The old layout has no room for style and content type, so the code is worked out afresh
        // from them and also stored in the settings. The gauge values take a full word each, and
        // the data gauge is not written.
        s.CurveCode = OldLayoutCode(s);
        hr = common::write_i16(pStm, s.CurveCode);
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, s.CurveGage);
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, s.CurveGageAlign);
    }
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, s.Color);
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, s.LowerLimit);
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, s.UpperLimit);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, s.LowerLimitValue);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, s.UpperLimitValue);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, s.DateLine);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, s.SumUnit);
    if (FAILED(hr)) return hr;
    if (current) {
        // The count goes before the words because load_stream works out from it how many words to
        // read.
        const SHORT layers = pattern_layer_count();
        const std::vector<std::uint16_t> words = PackVisibility(layers);
        // The layout has at least one word even for 0 layers, so an empty pattern can't be
        // written.
        if (words.empty()) return E_FAIL;
        hr = common::write_u16(pStm, static_cast<std::uint16_t>(layers));
        for (std::size_t i = 0; SUCCEEDED(hr) && i < words.size(); ++i)
            hr = common::write_u16(pStm, words[i]);
        if (FAILED(hr)) return hr;
    }
    // Title font first, then gauge font; both have the same form, so swapping them here would swap
    // them on loading without an error.
    if (FAILED(hr = write_stream_font(pStm, title_font_.get()))) return hr;
    if (FAILED(hr = write_stream_font(pStm, gage_font_.get()))) return hr;

    // The line: the current line object, or for the older versions the older line it converts to.
    platform::ComPtr<IUnknown> line;
    // The version decides the class of the line object. load_stream makes the same test on the
    // version in the header, so both tests must change together.
    if (s.DocVersion > 2) {
        line_->put_Color(s.Color);
        line = line_.query<IUnknown>();
    } else {
        // The line is prepared for the conversion. The older object gets the graph's colour
        // through its own interface, since the conversion starts from whatever colour line_ has.
        line_->put_IsMeta(0);
        line_->put_IsExType(1);
        platform::ComPtr<IUnknown> older;
        if (SUCCEEDED(line_->ConvertTo1(older.put())) && older) {
            if (auto face = older.query<IQLine>()) face->put_Color(s.Color);
            line = older;
        }
    }
    // fClearDirty goes to the line object; the graph's own dirty flag is not touched here.
    if (auto persist = line.query<IPersistStreamInit>()) return persist->Save(pStm, fClearDirty);
    return S_OK;
}

HRESULT CQGraph::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // Everything is read into a copy and taken only once the whole stream was read, so that a
    // refused stream leaves the graph as it was.
    GraphSettings s = settings();
    // Two fixed words open either layout; the flag word then decides how the style block is read
    // and whether a layer pattern follows.
    std::uint16_t header = 0, flags = 0;
    HRESULT hr = common::read_u16(pStm, header);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, flags);
    if (FAILED(hr)) return hr;
    // The reverse of the packing in save_stream: 0xA003 gives progress on, base offset 2 and
    // version 3.
    s.IsProgress = (header & 0x8000) ? 1 : 0;
    s.BaseOffset = static_cast<SHORT>((header >> 12) & 7);
    s.DocVersion = static_cast<SHORT>(header & 0x0FFF);
    // A set flag keeps its mask as its value, for example 0x8000 for IsShowValue and not 1. Such
    // fields must be tested against zero and never compared with 1.
    for (const FlagBit& f : kFlags)
        s.*f.field = flags & f.mask;
    // Without a positive dom_version_ the reference project is used, whatever the stream says.
    if (dom_version_ <= 0) s.IsReferenceProj = 1;
    // In versions 0 and 1 the bit 0x0100 also stands for showing values: a version 1 stream with
    // that bit gets both IsSumLate and IsShowValue.
    if (s.DocVersion <= 1 && (flags & 0x0100)) s.IsShowValue = 1;
    common::CountedText name;
    if (FAILED(hr = read_name(pStm, name))) return hr;
    // The settings keep "no name" apart from the text itself, which is empty in that case.
    s.HasResName = name.has_value();
    s.ResName = name.value_or(std::u16string());

    // The same bit as IsNewStyle in the flag table, taken from the raw word.
    const bool current = (flags & 0x4000) != 0;
    if (current) {
        std::uint16_t style = 0, gauge = 0, data = 0;
        hr = common::read_u16(pStm, style);
        if (SUCCEEDED(hr)) hr = common::read_u16(pStm, gauge);
        if (SUCCEEDED(hr)) hr = common::read_u16(pStm, data);
        if (FAILED(hr)) return hr;
        // Low byte first, as packed on saving: 0x0101 gives display style 1 and content type 1.
        s.DisplayStyle = static_cast<SHORT>(style & 0xFF);
        s.ContentType = static_cast<SHORT>(style >> 8);
        s.CurveGage = static_cast<SHORT>(gauge & 0xFF);
        s.CurveGageAlign = static_cast<SHORT>(gauge >> 8);
        s.DataGage = static_cast<SHORT>(data & 0xFF);
        s.DataGageAlign = static_cast<SHORT>(data >> 8);
    } else {
        // Three signed words in place of the packed ones. The data gauge is not among them, so it
        // keeps the values the graph had before loading.
        std::int16_t code = 0, gauge = 0, align = 0;
        hr = common::read_i16(pStm, code);
        if (SUCCEEDED(hr)) hr = common::read_i16(pStm, gauge);
        if (SUCCEEDED(hr)) hr = common::read_i16(pStm, align);
        if (FAILED(hr)) return hr;
        // The code goes before the flags, which read the display style it sets.
        TakeOldLayoutCode(s, code);
        s.CurveGage = gauge;
        s.CurveGageAlign = align;
        TakeOldLayoutFlags(s);
    }
    // Local variables of fixed width give the readers the exact size of each field; they are
    // copied into the settings after all seven reads succeeded.
    std::uint32_t colour = 0, lower = 0, upper = 0;
    std::int32_t low_value = 0, high_value = 0;
    std::int16_t date_line = 0, sum_unit = 0;
    hr = common::read_u32(pStm, colour);
    if (SUCCEEDED(hr)) hr = common::read_u32(pStm, lower);
    if (SUCCEEDED(hr)) hr = common::read_u32(pStm, upper);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, low_value);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, high_value);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, date_line);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, sum_unit);
    if (FAILED(hr)) return hr;
    s.Color = colour;
    s.LowerLimit = lower;
    s.UpperLimit = upper;
    s.LowerLimitValue = low_value;
    s.UpperLimitValue = high_value;
    s.DateLine = date_line;
    s.SumUnit = sum_unit;

    std::vector<std::uint16_t> pattern;
    std::uint16_t layers = 0;
    if (current) {
        if (FAILED(hr = common::read_u16(pStm, layers))) return hr;
        // A project has at most 32767 layers (the count is a SHORT everywhere else, and the
        // JSON form takes no more): a larger count is no pattern this graph wrote.
        if (layers > 0x7FFF) return E_ACCESSDENIED;
        // One word for each 16 layers and one more: 40 layers take 3 words, 16 take 2 and 0 takes
        // 1. The number must match what PackVisibility wrote, or the fonts after it would be read
        // from the wrong place. With the limit above it is at most 2048.
        pattern.resize(static_cast<std::size_t>(layers) / 16 + 1);
        for (std::uint16_t& word : pattern)
            if (FAILED(hr = common::read_u16(pStm, word))) return hr;
    }
    // Held apart until the whole stream is read, like the settings copy.
    platform::ComPtr<IFontDisp> title, gauge_font;
    if (FAILED(hr = read_stream_font(pStm, title))) return hr;
    if (FAILED(hr = read_stream_font(pStm, gauge_font))) return hr;

    // The line, read into an object of its own.
    platform::ComPtr<IQLine2> line;
    // Loading into line_ itself would leave it half changed if a later read failed.
    if (FAILED(hr = CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void())))
        return hr;
    line->put_IsMeta(0);
    line->put_IsExType(1);
    if (s.DocVersion > 2) {
        if (auto persist = line.query<IPersistStreamInit>())
            if (FAILED(hr = persist->Load(pStm))) return hr;
    } else {
        // Up to version 2 the stream holds the older line class, so that class is created to read
        // it and then converted into the new object.
        platform::ComPtr<IUnknown> older;
        if (FAILED(hr = CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, older.put_void())))
            return hr;
        if (auto persist = older.query<IPersistStreamInit>())
            if (FAILED(hr = persist->Load(pStm))) return hr;
        if (FAILED(hr = line->ConvertFrom1(older.get()))) return hr;
    }
    // The graph's colour wins over the one stored with the line, and the cache is updated after
    // the change so that it matches.
    line->put_Color(s.Color);
    line->UpdateCache();

    // Taken.
    settings_store_ = s;
    // From here on no step returns an error, so the new state is taken as a whole.
    line_ = std::move(line);
    // A null font in the stream does not remove the graph's present one.
    if (title) title_font_ = std::move(title);
    if (gauge_font) gage_font_ = std::move(gauge_font);
    if (current) {
        // The current layout carries its own visibility pattern, handed over as pending together
        // with its layer count. The old layout has none, so the reset alone decides there.
        ResetVisibility(false);
        SetPendingPattern(std::move(pattern), static_cast<SHORT>(layers));
    } else {
        ResetVisibility(true);
    }
    // The line is now of the current class whatever version was read, so the next save must take
    // the branch for versions above 2. IsNewStyle is not changed here: the version and the layout
    // are separate choices.
    settings_store_.DocVersion = 3;
    on_init_new();
    // Cleared last, after on_init_new, so that loading doesn't count as a change.
    dirty_ = false;
    return S_OK;
}

// ---- JSON ----

HRESULT CQGraph::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    GraphSettings& s = settings();
    // No exception may leave a COM method, so running out of memory and other failures become
    // result codes; the output stays null in both cases.
    try {
        Json j = Json::object();
        for (const FlagKey& f : kFlagKeys)
            j[f.key] = s.*f.field != 0;
        // Written as a plain number, without the three-bit limit of the stream's header.
        j["baseoff"] = s.BaseOffset;
        j["resname"] = platform::utf16_to_utf8(s.ResName);
        j["dispstyle"] = s.DisplayStyle;
        j["contenttype"] = s.ContentType;
        // Both forms share the keys gage and gagealign. The new one adds the data gauge, the old
        // one the curve code, as in the two stream layouts.
        if (s.IsNewStyle) {
            j["gage"] = s.CurveGage;
            j["gagealign"] = s.CurveGageAlign;
            j["gagedata"] = s.DataGage;
            j["gagealigndata"] = s.DataGageAlign;
        } else {
            // Worked out again, since the stored code may be older than the present style and
            // content type.
            s.CurveCode = OldLayoutCode(s);
            j["curveid"] = s.CurveCode;
            j["gage"] = s.CurveGage;
            j["gagealign"] = s.CurveGageAlign;
        }
        j["color"] = common::ColorToJson(s.Color);
        j["lowercolor"] = common::ColorToJson(s.LowerLimit);
        j["uppercolor"] = common::ColorToJson(s.UpperLimit);
        j["lower"] = s.LowerLimitValue;
        j["upper"] = s.UpperLimitValue;
        j["dline"] = s.DateLine;
        j["sumunit"] = s.SumUnit;
        if (s.IsNewStyle) {
            const SHORT layers = pattern_layer_count();
            j["num_layers"] = static_cast<std::uint16_t>(layers);
            const std::vector<std::uint16_t> words = PackVisibility(layers);
            std::vector<std::uint8_t> bytes;
            // Low byte first whatever the machine's byte order, the order SetJson expects: 0x8001
            // becomes the bytes 01 and 80.
            for (std::uint16_t w : words) {
                bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(w >> 8));
            }
            j["packedpat"] = common::Base64Encode(bytes);
        }
        j["titlefont"] = common::FontToJson(title_font_.get());
        j["gagefont"] = common::FontToJson(gage_font_.get());
        j["is_line"] = static_cast<bool>(line_);
        if (line_) {
            // Set before the line is turned into JSON, so that its colour agrees with the graph's.
            line_->put_Color(s.Color);
            j["line"] = common::JsonFromSubObject(line_.get());
        }
        *json = platform::bstr_from(platform::utf8_to_utf16(j.dump()));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
    // The text was built, so a null here means that the string could not be allocated.
    return *json ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQGraph::SetJson(BSTR json)
{
    Json j = common::JsonParse16(json ? platform::bstr_view(json) : std::u16string_view());
    // Text that is not JSON is refused before anything in the graph changes.
    if (j.is_discarded()) return E_FAIL;
    try {
        // Changes go into a copy, so an allocation failure while reading the keys leaves the
        // graph's settings as they were.
        GraphSettings s = settings();
        // A missing key takes the table's default and not the graph's present value, so partial
        // JSON resets the flags it leaves out. IsNewStyle is set here too, and the branches below
        // depend on it.
        for (const FlagKey& f : kFlagKeys)
            s.*f.field = common::JsonGetBool(j, f.key, f.def) ? 1 : 0;
        s.BaseOffset = static_cast<SHORT>(common::JsonGetInt(j, "baseoff", 0));
        s.ResName = platform::utf8_to_utf16(common::JsonGetString(j, "resname", ""));
        // JSON has no form for "no name": a missing or empty resname becomes an empty name that
        // counts as present.
        s.HasResName = true;
        s.DisplayStyle = static_cast<SHORT>(common::JsonGetInt(j, "dispstyle", 1));
        s.ContentType = static_cast<SHORT>(common::JsonGetInt(j, "contenttype", 0));
        if (s.IsNewStyle) {
            s.CurveGage = static_cast<SHORT>(common::JsonGetInt(j, "gage", 4));
            s.CurveGageAlign = static_cast<SHORT>(common::JsonGetInt(j, "gagealign", 4));
            s.DataGage = static_cast<SHORT>(common::JsonGetInt(j, "gagedata", 4));
            s.DataGageAlign = static_cast<SHORT>(common::JsonGetInt(j, "gagealigndata", 0));
        } else {
            // -1 marks a missing code, which is then derived from the style and content type read
            // above. With their defaults, 1 and 0, that gives 14.
            int code = common::JsonGetInt(j, "curveid", -1);
            if (code == -1) code = OldLayoutCode(s);
            TakeOldLayoutCode(s, static_cast<SHORT>(code));
            s.CurveGage = static_cast<SHORT>(common::JsonGetInt(j, "gage", 4));
            s.CurveGageAlign = static_cast<SHORT>(common::JsonGetInt(j, "gagealign", 4));
            TakeOldLayoutFlags(s);
        }
        // The fallback colours have red in the low byte: grey for the graph, yellow for the lower
        // limit and red for the upper one.
        s.Color = common::JsonToColor(common::JsonGetValue(j, "color"), 0x808080);
        s.LowerLimit = common::JsonToColor(common::JsonGetValue(j, "lowercolor"), 0x00FFFF);
        s.UpperLimit = common::JsonToColor(common::JsonGetValue(j, "uppercolor"), 0x0000FF);
        s.LowerLimitValue = common::JsonGetInt(j, "lower", 0);
        s.UpperLimitValue = common::JsonGetInt(j, "upper", 100);
        s.DateLine = static_cast<SHORT>(common::JsonGetInt(j, "dline", 0));
        s.SumUnit = static_cast<SHORT>(common::JsonGetInt(j, "sumunit", 0));

        std::vector<std::uint16_t> pattern;
        std::uint16_t layers = 0;
        if (s.IsNewStyle) {
            const Json& count = common::JsonGetValue(j, "num_layers");
            // A negative, fractional or textual count, or one above 32767, leaves 0 layers instead
            // of failing the whole call.
            if (count.is_number_unsigned() && count.get<std::uint64_t>() <= 0x7FFF)
                layers = static_cast<std::uint16_t>(count.get<std::uint64_t>());
            // For 40 layers 3 words are expected; with 4 decoded bytes just 2 are taken, so layers
            // from index 32 on have no stored bit. An odd last byte is ignored.
            const std::vector<std::uint8_t> bytes = common::Base64Decode(common::JsonGetString(j, "packedpat", ""));
            // Only the words the text covers are taken; the layers beyond them take their own flag.
            const std::size_t words = std::min<std::size_t>(static_cast<std::size_t>(layers) / 16 + 1, bytes.size() / 2);
            for (std::size_t i = 0; i < words; ++i)
                pattern.push_back(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        }
        platform::ComPtr<IFontDisp> title, gauge_font;
        // JsonToFont hands over its reference, so attach takes it without adding another.
        title.attach(common::JsonToFont(common::JsonGetValue(j, "titlefont")));
        gauge_font.attach(common::JsonToFont(common::JsonGetValue(j, "gagefont")));

        // The graph starts changing here, after the keys above have been read.
        settings_store_ = s;
        if (s.IsNewStyle) {
            ResetVisibility(false);
            SetPendingPattern(std::move(pattern), static_cast<SHORT>(layers));
        } else {
            ResetVisibility(true);
        }
        if (title) title_font_ = std::move(title);
        if (gauge_font) gage_font_ = std::move(gauge_font);
        // Unlike load_stream, this fills the existing line object and does not replace it.
        line_->put_IsMeta(0);
        line_->put_IsExType(1);
        // With is_line false the present line stays and takes just the graph's colour below.
        if (common::JsonGetBool(j, "is_line", true)) common::SubObjectFromJson(line_.get(), common::JsonGetValue(j, "line"));
        // After the line's JSON, so that a colour given there can't override the graph's; the
        // cache is updated last to match.
        line_->put_Color(s.Color);
        line_->UpdateCache();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace graphel
