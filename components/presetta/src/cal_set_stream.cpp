// The stream and JSON forms of the calendar set.
#include <common/json_forms.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/storage/ole_persist.h>

#include <limits>

#include "cal_set.h"
#include "stream_text.h"

namespace presetta {

using common::Json;

namespace {

// The block of the two date-line colours.
constexpr DWORD kColorBlockVersion = 768;
// A row record of the newer form has this bit set in its kind word.
constexpr std::uint16_t kNewRowRecord = 0x8000;
// The smallest row record: kind word and two empty texts.
constexpr std::uint64_t kMinRowBytes = 2 + 4 + 4;

// The colour block holds plain values: an object named there is never created.
const CLSID kNoClasses[] = {CLSID{}};

// A missing line is an error and not a skipped block, because the reader expects both lines from
// version 1 on and would otherwise take the following bytes for a line.
HRESULT save_line(IQLine2* line, IStream* stream, BOOL clear_dirty)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!line || FAILED(line->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;
    return persist->Save(stream, clear_dirty);
}

HRESULT load_line(IQLine2* line, IStream* stream)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!line || FAILED(line->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;
    return persist->Load(stream);
}

// The length depends on the mode: two bytes alone, or two plus the eight of the date in own-date
// mode. read_base must make the same decision, or everything behind it shifts.
void write_base(RecordBytes& out, SHORT mode, const Moment& date)
{
    out.i16(mode);
    if (mode == kBaseOwnDate) out.f64(date.value);
}

HRESULT read_base(IStream* stream, const Moment& now, SHORT& mode, Moment& date)
{
    std::int16_t m = 0;
    HRESULT hr = common::read_i16(stream, m);
    if (FAILED(hr)) return hr;
    mode = m;
    // The caller's moment is used for modes without a stored date, so all rows of one load share
    // the same time.
    date = now;
    if (mode == kBaseOwnDate) {
        double d = 0;
        hr = common::read_f64(stream, d);
        if (FAILED(hr)) return hr;
        date = {d, true};
    }
    return S_OK;
}

HRESULT read_row(IStream* stream, const Moment& now, CalItem& row)
{
    std::uint16_t word = 0;
    HRESULT hr = common::read_u16(stream, word);
    if (SUCCEEDED(hr)) hr = read_counted_text(stream, row.name);
    if (SUCCEEDED(hr)) hr = read_counted_text(stream, row.format);
    if (FAILED(hr)) return hr;
    // The top bit is the record marker and not part of the kind: 0x8005 is kind 5 in the newer
    // form, 0x0005 the same kind in the older one.
    row.kind = static_cast<SHORT>(word & 0x7FFF);
    row.line = 0;
    row.base_mode = 0;
    row.base_date = now;
    // The older record ends after the two texts. The defaults set above are then its base values,
    // and reading further would eat into the next row.
    if (!(word & kNewRowRecord)) return S_OK;
    std::int16_t record_version = 0;
    hr = common::read_i16(stream, record_version);
    // A record version below 1 with a good read returns success and keeps the defaults, since such
    // a record has no base part.
    if (FAILED(hr) || record_version < 1) return hr;
    return read_base(stream, now, row.base_mode, row.base_date);
}

std::string stream_utf8(std::u16string_view text)
{
    return common::ToUtf8(text);
}

}  // namespace

// ---- stream ---------------------------------------------------------------------------------

HRESULT CQCalSet::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    // The row count has one byte: a longer set is refused rather than written with a wrong count.
    if (s_.rows.size() > kMaxStreamRows) return E_FAIL;
    const SHORT version = s_.version;
    // Rows go into the low byte and the mode into the high byte. Twelve rows in mode 2 give
    // 0x020C, which read_state splits into 0x020C >> 8 = 2 and 0x020C & 0xFF = 12.
    const auto count_and_mode =
        static_cast<std::uint16_t>((s_.rows.size() & 0xFF) | ((static_cast<unsigned>(s_.display_mode) & 0xFF) << 8));
    RecordBytes out;
    out.i16(version);
    out.u16(count_and_mode);
    for (const CalItem& r : s_.rows) {
        const bool newer = version >= 2;
        // The version decides the record form, and the marker bit tells the reader which one it
        // has. A kind must fit into the lower 15 bits to come back unchanged.
        out.u16(newer ? static_cast<std::uint16_t>(static_cast<std::uint16_t>(r.kind) | kNewRowRecord)
                      : static_cast<std::uint16_t>(static_cast<std::uint16_t>(r.kind) & 0x7FFF));
        out.counted_text(r.name);
        out.counted_text(r.format);
        if (newer) {
            // This is the row record's own version, separate from that of the stream. read_row
            // looks for a base only when it is at least 1.
            out.i16(1);
            write_base(out, r.base_mode, r.base_date);
        }
    }
    out.i16(s_.line_kind[0]);
    out.i16(s_.line_kind[1]);
    // The buffered bytes have to be in the stream before the colour block and the lines, which
    // write to it directly.
    HRESULT hr = out.flush(pStm);
    if (SUCCEEDED(hr)) {
        OLE_COLOR colors[2] = {};
        get_line_color(0, &colors[0]);
        get_line_color(1, &colors[1]);
        const platform::Variant entries[2] = {platform::Variant(ULONG{colors[0]}), platform::Variant(ULONG{colors[1]})};
        // Plain copies of the variants. They hold only numbers, so there is nothing to free twice;
        // entries must outlive the call.
        const VARIANT raw[2] = {entries[0].get(), entries[1].get()};
        hr = platform::write_property_map(pStm, kColorBlockVersion, raw);
    }
    if (SUCCEEDED(hr) && version >= 1) hr = save_line(s_.line[0].get(), pStm, fClearDirty);
    if (SUCCEEDED(hr) && version >= 1) hr = save_line(s_.line[1].get(), pStm, fClearDirty);
    // The line bases come last and only from version 3 on, so the older layouts keep their order.
    if (SUCCEEDED(hr) && version >= 3) {
        write_base(out, s_.line_base_mode[0], s_.line_base_date[0]);
        write_base(out, s_.line_base_mode[1], s_.line_base_date[1]);
        hr = out.flush(pStm);
    }
    // The mark is cleared only after every part has been written; a failed save leaves the set
    // marked as changed.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

// Fills a separate state in exactly the order save_stream writes. On failure the state may be half
// filled, so a caller must discard it.
HRESULT CQCalSet::read_state(IStream* stream, CalSetState& into)
{
    std::int16_t version = 0;
    std::uint16_t count_and_mode = 0;
    HRESULT hr = common::read_i16(stream, version);
    if (SUCCEEDED(hr)) hr = common::read_u16(stream, count_and_mode);
    if (FAILED(hr)) return hr;
    into.display_mode = count_and_mode >> 8;
    const std::size_t count = count_and_mode & 0xFF;
    // Checked before memory is reserved and rows are read. A count of 200 needs at least 200 * 10
    // = 2000 bytes. When the stream cannot tell how much is left, the check is skipped and the row
    // reads find the end themselves.
    if (const auto left = bytes_left(stream); left && count * kMinRowBytes > *left) return STG_E_READFAULT;
    const Moment now = Moment::now();
    into.rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CalItem r;
        hr = read_row(stream, now, r);
        if (FAILED(hr)) return hr;
        into.rows.push_back(std::move(r));
    }
    std::int16_t kind1 = 0, kind2 = 0;
    hr = common::read_i16(stream, kind1);
    if (SUCCEEDED(hr)) hr = common::read_i16(stream, kind2);
    if (FAILED(hr)) return hr;
    into.line_kind[0] = kind1;
    into.line_kind[1] = kind2;

    VARIANT colors[2];
    VariantInit(&colors[0]);
    VariantInit(&colors[1]);
    DWORD block_version = 0;
    hr = platform::read_property_map(stream, std::numeric_limits<DWORD>::max(), colors, &block_version, kNoClasses);
    for (int i = 0; SUCCEEDED(hr) && i < 2; ++i) {
        // Converted in place. A colour that cannot become an unsigned number fails the load, and
        // the loop condition then stops before the second one.
        hr = VariantChangeType(&colors[i], &colors[i], 0, VT_UI4);
        if (SUCCEEDED(hr)) into.line_color[i] = colors[i].ulVal;
    }
    // Both variants are cleared before the result is examined, so a failed read does not leak what
    // it had already stored.
    VariantClear(&colors[0]);
    VariantClear(&colors[1]);
    if (FAILED(hr)) return hr;

    // Fresh lines in the kept colours: an old stream has no lines of its own.
    hr = into.make_lines();
    // From version 1 on, each line's own data follows and is loaded into the fresh objects, first
    // line first.
    if (SUCCEEDED(hr) && version >= 1) hr = load_line(into.line[0].get(), stream);
    if (SUCCEEDED(hr) && version >= 1) hr = load_line(into.line[1].get(), stream);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < 2; ++i) {
        into.line_base_mode[i] = 0;
        into.line_base_date[i] = now;
        if (version >= 3) {
            hr = read_base(stream, now, into.line_base_mode[i], into.line_base_date[i]);
            if (FAILED(hr)) return hr;
        }
    }
    // All members now hold a value whatever the stream's version was, so the next save uses the
    // version 3 layout.
    into.version = 3;
    return S_OK;
}

// A damaged stream fails the load and leaves the set as it was.
HRESULT CQCalSet::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    CalSetState loaded;
    const HRESULT hr = read_state(pStm, loaded);
    if (FAILED(hr)) return hr;
    s_ = std::move(loaded);
    dirty_ = false;
    return S_OK;
}

// ---- JSON -----------------------------------------------------------------------------------

Json CQCalSet::json_value() const
{
    Json j = Json::object();
    j["dm_proj"] = s_.display_mode;
    Json list = Json::array();
    for (const CalItem& r : s_.rows) {
        Json row = {
            {"id", r.kind}, {"name", stream_utf8(r.name)}, {"format", stream_utf8(r.format)}, {"mode", r.base_mode}};
        // The date appears only in own-date mode, and read_json asks for it only then.
        if (r.base_mode == kBaseOwnDate) row["date"] = common::DateToJson(r.base_date.value);
        list.push_back(std::move(row));
    }
    j["list"] = std::move(list);
    j["dline1"] = s_.line_kind[0];
    j["dline2"] = s_.line_kind[1];
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        OLE_COLOR color = s_.line_color[i];
        // The line object's current colour replaces the kept one; line_color serves only when
        // there is no object.
        if (s_.line[i]) s_.line[i]->get_Color(&color);
        j["line" + n + "_color"] = common::ColorToJson(color);
        j["line" + n] = common::JsonFromSubObject(s_.line[i].get());
        j["line" + n + "_base"] = s_.line_base_mode[i];
        if (s_.line_base_mode[i] == kBaseOwnDate)
            j["line" + n + "_date"] = common::DateToJson(s_.line_base_date[i].value);
    }
    return j;
}

// The whole text is read aside first: a refused text leaves the set as it was.
bool CQCalSet::read_json(Json& j)
{
    if (!j.is_object()) return false;
    CalSetState next;
    // The text carries no stream version, so the present one is kept and later saves do not change
    // their layout.
    next.version = s_.version;
    next.display_mode = common::JsonGetInt(j, "dm_proj", 0);
    Json list = common::JsonGetValue(j, "list");
    if (!list.is_array()) return false;
    if (list.size() > static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) return false;
    const Moment now = Moment::now();
    for (Json& element : list) {
        if (!element.is_object()) continue;
        CalItem r;
        r.base_date = now;
        r.kind = static_cast<SHORT>(common::JsonGetInt(element, "id", -1));
        r.name = common::Utf8ToU16(common::JsonGetString(element, "name", ""));
        r.format = common::Utf8ToU16(common::JsonGetString(element, "format", ""));
        r.base_mode = static_cast<SHORT>(common::JsonGetInt(element, "mode", 0));
        r.line = 0;
        // A row without an id or a format is dropped and the reading goes on, as it does for
        // elements that are not objects.
        if (r.kind == -1 || r.format.empty()) continue;
        if (r.base_mode == kBaseOwnDate) {
            const Json date = common::JsonGetValue(element, "date");
            // A missing own date costs only this row, while a date line in the same state refuses
            // the whole text further down.
            if (date.is_null()) continue;
            r.base_date = {common::JsonToDate(date), true};
        }
        next.rows.push_back(std::move(r));
    }
    next.line_kind[0] = static_cast<SHORT>(common::JsonGetInt(j, "dline1", -1));
    next.line_kind[1] = static_cast<SHORT>(common::JsonGetInt(j, "dline2", -1));
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        // The colours must be known before make_lines, which creates the line objects from them. A
        // colour that is absent is passed on as null with 0 as the fallback.
        next.line_color[i] = common::JsonToColor(common::JsonGetValue(j, "line" + n + "_color"), 0);
    }
    if (FAILED(next.make_lines())) return false;
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        const Json line = common::JsonGetValue(j, "line" + n);
        // Line details are optional: with none given, the line stays as make_lines created it.
        // Details that are present but cannot be applied refuse the text.
        if (!line.is_null() && !common::SubObjectFromJson(next.line[i].get(), line)) return false;
        next.line[i]->UpdateCache();
        next.line_base_mode[i] = static_cast<SHORT>(common::JsonGetInt(j, "line" + n + "_base", 0));
        if (next.line_base_mode[i] == kBaseOwnDate) {
            const Json date = common::JsonGetValue(j, "line" + n + "_date");
            if (date.is_null()) return false;
            next.line_base_date[i] = {common::JsonToDate(date), true};
        }
    }
    // The set changes only here, after the last check that can refuse the text.
    s_ = std::move(next);
    return true;
}

}  // namespace presetta
