/*
 * Writes and reads the sheet's geometry followed by its rows, in a fixed order with no tags, so
 * the save and load functions must stay in step field by field. The block functions handle the
 * geometry and the row count and hand each row to the row functions, which in turn leave the line
 * to save_line and load_line. A row's header comes first because its format decides which kind of
 * line follows. Loading turns an older line into the current kind, so rows in memory end up in one
 * form. Reading also sets the shared screen unit size before any row is read.
 */
#include "sheet_block.h"

#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/stream_room.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>

#include <algorithm>
#include <penline/ids.h>
#include <penline/iqline.h>

#include "co_create.h"
#include "part_stream.h"
#include "proj_leader.h"
#include "sheet_rows.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Both flags lie above the low eight bits, which hold the text count; that is why kMaxTexts is
// 255.
constexpr std::uint16_t kHasFont = 0x100;
constexpr std::uint16_t kHidden = 0x200;
constexpr std::size_t kMaxTexts = 255;
// The largest value that fits the header's twelve height bits.
constexpr SHORT kMaxHeight = 4095;

// The row's line in its stored form: the current line, or for format 0 and below a
// first-generation copy of it.
HRESULT save_line(const SheetItemRow& row, IStream* stream, BOOL fClearDirty)
{
    ComPtr<IQLine2> line;
    if (!row.line || FAILED(row.line->QueryInterface(IID_IQLine2, line.put_void())) || !line) return E_UNEXPECTED;
    if (row.format > 0) return SavePart(line.get(), stream, fClearDirty);
    line->put_IsExType(1);
    ComPtr<IUnknown> older;
    HRESULT hr = line->ConvertTo1(older.put());
    if (FAILED(hr)) return hr;
    return SavePart(older.get(), stream, fClearDirty);
}

// Relies on row.format still being the stored one. An older line is loaded into its own class
// first and then converted, so row.line ends up as a QLine2 either way. It is assigned last, so a
// failure leaves the row's line untouched.
HRESULT load_line(SheetItemRow& row, IStream* stream)
{
    ComPtr<IQLine2> line;
    HRESULT hr = create(CLSID_QLine2, line);
    if (FAILED(hr)) return hr;
    if (row.format > 0) {
        hr = LoadPart(line.get(), stream);
        if (FAILED(hr)) return hr;
    } else {
        ComPtr<IQLine> older;
        hr = create(CLSID_QLine, older);
        if (SUCCEEDED(hr)) hr = LoadPart(older.get(), stream);
        if (FAILED(hr)) return hr;
        line->put_IsExType(1);
        hr = line->ConvertFrom1(older.get());
        if (FAILED(hr)) return hr;
    }
    line->put_IsExType(1);
    line->UpdateCache();
    row.line = line.query<IUnknown>();
    return S_OK;
}

}  // namespace

SheetGeometryValues GeometryValues(const SheetMetrics& m)
{
    return {m.pt0.x,  m.pt0.y,  m.pt1.x,     m.pt1.y,     m.ptOrg.x, m.ptOrg.y,
            m.sz0.cx, m.sz0.cy, m.szUnit.cx, m.szUnit.cy, m.rad};
}

// The indexes mirror the order in GeometryValues; a change to one without the other would swap
// values in stored sheets.
void SetGeometryValues(SheetMetrics& m, const SheetGeometryValues& v)
{
    m.pt0 = {v[0], v[1]};
    m.pt1 = {v[2], v[3]};
    m.ptOrg = {v[4], v[5]};
    m.sz0 = {v[6], v[7]};
    m.szUnit = {v[8], v[9]};
    m.rad = v[10];
}

HRESULT SaveSheetRow(const SheetItemRow& row, bool with_document, IStream* stream, BOOL fClearDirty)
{
    // Format must fit four signed bits, hence -8 to 7. The check comes before the first write, so
    // a refused row adds nothing to the stream.
    if (row.texts.size() > kMaxTexts || row.height < 0 || row.height > kMaxHeight || row.format < -8 || row.format > 7)
        return E_INVALIDARG;
    // Format 1 with height 20 gives 0x1014; format -1 with the same height gives 0xF014, the mask
    // keeping just the low four bits of the sign.
    const auto header =
        static_cast<std::uint16_t>((static_cast<unsigned>(row.format) & 0xF) << 12 | static_cast<unsigned>(row.height));
    HRESULT hr = common::write_u16(stream, header);
    if (FAILED(hr)) return hr;
    // Stays -1 when the caller has no document, the row has no item, or the item is no IRostel.
    SHORT position = -1;
    ComPtr<IRostel> item;
    if (with_document && row.item && SUCCEEDED(row.item->QueryInterface(IID_IRostel, item.put_void())) && item) {
        SHORT range = 0;
        hr = item->GetSelfPosition(&position, &range);
        if (FAILED(hr)) return hr;
    }
    hr = common::write_i16(stream, position);
    if (FAILED(hr)) return hr;
    // Three texts and a font give 0x103; if the row is hidden too, 0x303.
    const auto flags =
        static_cast<std::uint16_t>(row.texts.size() | (row.font ? kHasFont : 0) | (row.hidden ? kHidden : 0));
    hr = common::write_u16(stream, flags);
    if (FAILED(hr)) return hr;
    if (row.font) {
        ComPtr<IPersistStream> persist;
        hr = row.font->QueryInterface(IID_IPersistStream, persist.put_void());
        // OleSaveToStream puts the class id ahead of the font's data, which the loader needs to
        // choose the class.
        if (SUCCEEDED(hr)) hr = OleSaveToStream(persist.get(), stream);
        if (SUCCEEDED(hr)) hr = common::write_u32(stream, row.font_color);
        if (FAILED(hr)) return hr;
    }
    // The result is not tested here: the loop stops on a failure before its first text, and
    // without texts it is returned as it is.
    hr = save_line(row, stream, fClearDirty);
    for (const std::u16string& text : row.texts) {
        if (FAILED(hr)) break;
        hr = common::WriteCountedString(stream, text);
    }
    return hr;
}

HRESULT LoadSheetRow(SheetItemRow& row, IRostel* root, IStream* stream)
{
    // Starting from a new row matters for a reused one, because the texts are appended below and
    // old ones would remain.
    row = std::move(*CreateItemRow());
    std::uint16_t header = 0;
    HRESULT hr = common::read_u16(stream, header);
    if (FAILED(hr)) return hr;
    row.height = static_cast<SHORT>(header & 0x0FFF);
    // The cast to a signed type makes the shift carry the sign: 0x1014 gives 1, 0xF014 gives -1.
    row.format = static_cast<SHORT>(static_cast<std::int16_t>(header) >> 12);  // signed 4 bits
    std::int16_t position = -1;
    hr = common::read_i16(stream, position);
    if (FAILED(hr)) return hr;
    // -1 is what a row without an item writes: it stays without one. Any other position must
    // name an item of the tree.
    if (root && position >= 0) {
        hr = root->FindIndex(position, row.item.put());
        if (FAILED(hr)) return hr;
        if (!row.item) return E_FAIL;
    }
    std::uint16_t flags = 0;
    hr = common::read_u16(stream, flags);
    if (FAILED(hr)) return hr;
    row.hidden = (flags & kHidden) ? 1 : 0;
    const std::size_t count = flags & 0xFF;
    if (flags & kHasFont) {
        // Only the standard font is made from a stream; any other class is refused.
        static const CLSID kFontOnly[] = {CLSID_StdFont};
        hr = platform::ole_load_from_stream(stream, IID_IFontDisp, kFontOnly, row.font.put_void());
        if (SUCCEEDED(hr)) hr = common::read_u32(stream, row.font_color);
        if (FAILED(hr)) return hr;
    }
    hr = load_line(row, stream);
    if (FAILED(hr)) return hr;
    // Each text takes at least its count.
    if (!common::StreamHolds(stream, count * 4)) return E_FAIL;
    for (std::size_t i = 0; i < count; ++i) {
        common::CountedText text;
        hr = common::ReadCountedString(stream, text);
        if (FAILED(hr)) return hr;
        // A text stored as null is kept as an empty one, so later texts keep their index.
        row.texts.push_back(text.value_or(std::u16string()));
    }
    // Set only now, since load_line needed the stored format. The line is a QLine2 by this point,
    // and saving the row again must write it as one.
    row.format = 1;
    return S_OK;
}

HRESULT SaveSheetBlock(const SheetMetrics& geometry, const SheetRowList* rows, bool with_document, IStream* stream,
                       BOOL fClearDirty)
{
    for (LONG value : GeometryValues(geometry)) {
        // Clamping keeps the sign and the nearest limit: 40000 is stored as 32767, where plain
        // truncation would give -25536.
        const auto clamped = static_cast<std::int16_t>(std::clamp<LONG>(value, -32768, 32767));
        const HRESULT hr = common::write_i16(stream, clamped);
        if (FAILED(hr)) return hr;
    }
    const std::size_t count = rows ? rows->size() : 0;
    if (count > 0xFFFF) return E_INVALIDARG;
    HRESULT hr = common::write_u16(stream, static_cast<std::uint16_t>(count));
    if (!rows) return hr;
    for (const auto& row : *rows) {
        if (FAILED(hr)) break;
        // A null entry ends the save with an error, since the count already written promises a
        // record for it.
        hr = row ? SaveSheetRow(*row, with_document, stream, fClearDirty) : E_UNEXPECTED;
    }
    return hr;
}

HRESULT LoadSheetBlock(SheetMetrics& geometry, SheetRowList& rows, IRostel* root, IStream* stream,
                       const std::function<void()>& repair)
{
    // Starts from the present values, so that after a short read the values not reached keep what
    // they had.
    SheetGeometryValues values = GeometryValues(geometry);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::int16_t read = 0;
        const HRESULT hr = common::read_i16(stream, read);
        if (FAILED(hr)) {
            SetGeometryValues(geometry, values);
            return hr;
        }
        values[i] = read;
    }
    SetGeometryValues(geometry, values);
    // Leader offsets are written at the screen unit size of the sheet just read.
    CurrentScreenUnitWidth = geometry.szUnit.cx;
    CurrentScreenUnitHeight = geometry.szUnit.cy;
    rows.clear();
    std::uint16_t count = 0;
    HRESULT hr = common::read_u16(stream, count);
    if (FAILED(hr)) return hr;
    // No rows with a nonzero pt1.y is an ordinary empty sheet: it skips the repair and the loop
    // below does nothing.
    if (count == 0 && geometry.pt1.y == 0) {
        if (repair) repair();
        return S_OK;
    }
    // Every row record takes at least its three words.
    if (!common::StreamHolds(stream, std::uint64_t{count} * 6)) return E_FAIL;
    // Memory is reserved only after the size check, so a damaged count cannot ask for room the
    // stream could never fill. A count of 100 needs at least 600 bytes left.
    rows.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        auto row = CreateItemRow();
        hr = LoadSheetRow(*row, root, stream);
        if (FAILED(hr)) return hr;
        // A row is added only once it is complete; if a later one fails, the rows before it stay
        // in the list.
        rows.push_back(std::move(row));
    }
    return S_OK;
}

}  // namespace schedra
