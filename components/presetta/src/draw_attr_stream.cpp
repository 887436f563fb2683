// The stream and JSON forms of the drawing attributes.
#include <common/json_forms.h>
#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <penline/ids.h>
#include <penline/iqline.h>
#include <string>

#include "draw_attr.h"
#include "presetta_strings.h"
#include "stream_text.h"

namespace presetta {

using common::Json;

namespace {

// Header bits shared by the formats.
constexpr std::uint16_t kVersionMask = 0x000F;
// When set, a 16-bit radius follows the header directly, ahead of the bar end word of versions 2
// and up. save_stream leaves the bit clear, so a stream it wrote loads with a radius of 0.
constexpr std::uint16_t kNodeRadiusBit = 0x0080;
// Sits between the height bits (8 to 10) and the arrow bits (12 and 13) of format 2. In version 1
// the same position belongs to the second bar height, so it may be tested only once the version is
// known.
constexpr std::uint16_t kSlantBit = 0x0800;

// Record sizes of the entries, to check a count against what the stream holds.
constexpr std::uint64_t kLine2Size = 6, kLine1Size = 6, kRect2Size = 26, kRect1Size = 14;

// Bar heights of format 2 (3 bits) and format 1 (2 bits).
SHORT height_of_code2(unsigned code)
{
    // Code 2 and the codes 5 to 7, which code2_of does not produce, all read as 50.
    switch (code) {
    case 0: return 100;
    case 1: return 75;
    case 3: return 30;
    case 4: return 25;
    default: return 50;
    }
}
std::uint16_t code2_of(SHORT height)
{
    // A height outside the list is not matched to its nearest neighbour: 90 is written as code 2
    // and comes back as 50.
    switch (height) {
    case 100: return 0;
    case 75: return 1;
    case 30: return 3;
    case 25: return 4;
    default: return 2;
    }
}
SHORT height_of_code1(unsigned code)
{
    // Codes 1 and 3 both read as 50; code1_of writes only 0, 1 and 2.
    return code == 0 ? 100 : code == 2 ? 25 : 50;
}
std::uint16_t code1_of(SHORT height)
{
    // Two bits leave no room for 75 or 30, so both are written as code 1 and come back as 50.
    return height == 100 ? 0 : height == 25 ? 2 : 1;
}

// A bar end the format cannot hold is written as the standard end.
std::uint16_t bar_end(SHORT value, SHORT highest)
{
    // The range check also keeps a value inside its own bits, since callers shift the result into
    // a packed word. With a highest value of 2, both 3 and -1 become 0.
    return value >= 0 && value <= highest ? static_cast<std::uint16_t>(value) : 0;
}

// Stops an impossible count before any entry is created: 100 boxes of 26 bytes need 2600, so with
// 2000 bytes left the load ends with STG_E_READFAULT. A negative or zero count passes, because the
// loops in load_stream then run zero times.
HRESULT check_count(IStream* stream, std::int16_t count, std::uint64_t record_size)
{
    if (count <= 0) return S_OK;
    // When the stream cannot tell how much is left, the count is accepted and a short stream shows
    // up only when an entry fails to load. The product is taken in 64 bits, so it cannot overflow.
    if (const auto left = bytes_left(stream); left && static_cast<std::uint64_t>(count) * record_size > *left)
        return STG_E_READFAULT;
    return S_OK;
}

// Hands back plain IUnknown because the record may be of either generation; read_entry asks for
// the interface it needs.
HRESULT load_record(REFCLSID clsid, IStream* stream, platform::ComPtr<IUnknown>& out)
{
    platform::ComPtr<IPersistStreamInit> entry;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, entry.put_void());
    if (FAILED(hr)) return hr;
    if (!entry) return E_NOINTERFACE;
    hr = entry->Load(stream);
    if (FAILED(hr)) return hr;
    return entry->QueryInterface(IID_IUnknown, out.put_void());
}

// A current entry from its own record, or from an older record converted.
template <typename Entry>
HRESULT read_entry(IStream* stream, bool older, REFCLSID current, REFCLSID first, platform::ComPtr<Entry>& out)
{
    platform::ComPtr<IUnknown> loaded;
    HRESULT hr = load_record(older ? first : current, stream, loaded);
    if (FAILED(hr)) return hr;
    if (!older) return loaded->QueryInterface(out.put());
    // The older object only serves as the source: a fresh current entry takes over its content
    // through ConvertFrom1, and out is set only after that has succeeded.
    platform::ComPtr<Entry> entry;
    hr = CoCreateInstance(current, nullptr, CLSCTX_INPROC_SERVER, uuidof<Entry>(), entry.put_void());
    if (FAILED(hr)) return hr;
    if (!entry) return E_NOINTERFACE;
    hr = entry->ConvertFrom1(loaded.get());
    if (FAILED(hr)) return hr;
    out = std::move(entry);
    return S_OK;
}

// An entry's record in the format: its own, or that of the older form it converts to.
template <typename Entry> HRESULT write_entry(Entry* entry, IStream* stream, bool older, BOOL fClearDirty)
{
    platform::ComPtr<IUnknown> target;
    // ConvertTo1 supplies the object whose Save writes the older record, so the entry in the set
    // keeps its current form.
    if (older) {
        HRESULT hr = entry->ConvertTo1(target.put());
        if (FAILED(hr)) return hr;
    } else {
        target = platform::ComPtr<IUnknown>(entry);
    }
    platform::ComPtr<IPersistStreamInit> persist;
    if (!target || FAILED(target->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;
    return persist->Save(stream, fClearDirty);
}

}  // namespace

HRESULT CVeltaDrawAttr::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // Everything is read into copies, and the members are replaced only after the last colour has
    // arrived. A failure on the way leaves the set as it was, though the stream has already moved
    // on.
    DrawAttrValues v = v_;
    std::uint16_t header = 0;
    HRESULT hr = common::read_u16(pStm, header);
    if (FAILED(hr)) return hr;
    // Version 0 takes nothing else from the header, so heights, bar ends and radius keep their
    // present values; versions above 2 are read like 2.
    const unsigned version = header & kVersionMask;
    if (version == 1) {
        v.bar_height1 = height_of_code1((header >> 8) & 3);
        v.bar_height2 = height_of_code1((header >> 10) & 3);
        v.bar_left = static_cast<SHORT>((header >> 12) & 3);
        v.bar_right = static_cast<SHORT>((header >> 14) & 3);
    } else if (version >= 2) {
        // For the header 0x1B02 the version is 2, bits 8 to 10 give code 3 and so a height of 30,
        // the slant bit is set and the arrow type is 1.
        v.bar_height1 = height_of_code2((header >> 8) & 7);
        v.is_slant = (header & kSlantBit) ? 1 : 0;
        v.arrow_type = static_cast<SHORT>((header >> 12) & 3);
    }
    if (version >= 1) {
        if (header & kNodeRadiusBit) {
            std::int16_t radius = 0;
            if (FAILED(hr = common::read_i16(pStm, radius))) return hr;
            v.node_radius = radius;
            const std::u16string text(strings::kBetaFormat), caption(strings::kBetaFormatCaption);
            MessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        } else {
            v.node_radius = 0;
        }
    }
    if (version >= 2) {
        std::uint16_t bar = 0;
        if (FAILED(hr = common::read_u16(pStm, bar))) return hr;
        // Here each bar end has a whole byte, left in the low one and right in the high one:
        // 0x0201 means left 1 and right 2.
        v.bar_left = static_cast<SHORT>(bar & 0xFF);
        v.bar_right = static_cast<SHORT>(bar >> 8);
    }
    // Versions 0 and 1 both hold records of the first generation, which decides the class to load,
    // the record size to check and the conversion below.
    const bool older = version < 2;
    DrawAttrLists lists;
    std::int16_t count = 0;
    if (FAILED(hr = common::read_i16(pStm, count)) || FAILED(hr = check_count(pStm, count, older ? kLine1Size : kLine2Size)))
        return hr;
    for (int i = 0; i < count; ++i) {
        platform::ComPtr<IQLine2> line;
        if (FAILED(hr = read_entry(pStm, older, CLSID_QLine2, CLSID_QLine, line))) return hr;
        // Only converted entries get this call; a current entry is used just as its own Load left
        // it.
        if (older) line->UpdateCache();
        lists.lines.push_back(std::move(line));
    }
    if (FAILED(hr = common::read_i16(pStm, count)) || FAILED(hr = check_count(pStm, count, older ? kRect1Size : kRect2Size)))
        return hr;
    for (int i = 0; i < count; ++i) {
        platform::ComPtr<IQRect2> box;
        if (FAILED(hr = read_entry(pStm, older, CLSID_QRect2, CLSID_QRect, box))) return hr;
        if (older) {
            // The older box kept no frame line of its own: the first bar takes the first line.
            if (i == 0 && !lists.lines.empty()) box->put_Line(lists.lines.front().get());
            box->UpdateCache();
        }
        lists.rects.push_back(std::move(box));
    }
    // The order is fixed by the stream and must match the list in save_stream; the values carry no
    // tags, so swapping two would silently exchange colours.
    std::uint32_t colors[5] = {};
    for (auto& c : colors)
        if (FAILED(hr = common::read_u32(pStm, c))) return hr;
    v.calendar_area = colors[0];
    v.date_line1 = colors[1];
    v.date_line2 = colors[2];
    v.holiday = colors[3];
    v.item_area = colors[4];
    v_ = v;
    take_lists(std::move(lists));
    // A set loaded from an older stream is saved as format 2 from now on.
    format_id_ = 2;
    return InitNew();
}

// Saving changes nothing in the set: what a format cannot hold is written as its default.
HRESULT CVeltaDrawAttr::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    std::uint16_t header = 0;
    if (format_id_ == 2) {
        // A height of 75 with slant and arrow type 2 gives 2 + 0x0100 + 0x0800 + 0x2000 = 0x2902.
        // The arrow is masked to two bits so that it cannot reach the bits above it.
        header = static_cast<std::uint16_t>(2 | code2_of(v_.bar_height1) << 8 | (v_.is_slant ? kSlantBit : 0) |
                                            (static_cast<std::uint16_t>(v_.arrow_type) & 3) << 12);
    } else {
        // Heights 100 and 25 with bar ends 1 and 2 give 1 + 0 + 0x0800 + 0x1000 + 0x8000 = 0x9801.
        // This format takes bar ends only up to 2, so a 3 becomes 0 here while format 2 keeps it.
        header = static_cast<std::uint16_t>(1 | code1_of(v_.bar_height1) << 8 | code1_of(v_.bar_height2) << 10 |
                                            bar_end(v_.bar_left, 2) << 12 | bar_end(v_.bar_right, 2) << 14);
    }
    HRESULT hr = common::write_u16(pStm, header);
    // Must come straight after the header, where load_stream expects it for version 2; format 1
    // has its bar ends in the header and writes no such word.
    if (SUCCEEDED(hr) && format_id_ == 2)
        hr = common::write_u16(pStm, static_cast<std::uint16_t>(bar_end(v_.bar_left, 3) | bar_end(v_.bar_right, 3) << 8));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = write_entries(pStm, fClearDirty))) return hr;
    for (OLE_COLOR c : {v_.calendar_area, v_.date_line1, v_.date_line2, v_.holiday, v_.item_area})
        if (FAILED(hr = common::write_u32(pStm, c))) return hr;
    return S_OK;
}

// A record that could not be written would leave the counts wrong for every reader: such a
// failure is answered like any other.
HRESULT CVeltaDrawAttr::write_entries(IStream* stream, BOOL fClearDirty) const
{
    const bool older = format_id_ != 2;
    // Each count precedes its records, lines before boxes, as load_stream reads them. After the
    // first failure hr blocks every later write, and that first error is returned.
    HRESULT hr = common::write_i16(stream, static_cast<std::int16_t>(lists_.lines.size()));
    for (const auto& line : lists_.lines)
        if (SUCCEEDED(hr)) hr = write_entry(line.get(), stream, older, fClearDirty);
    if (SUCCEEDED(hr)) hr = common::write_i16(stream, static_cast<std::int16_t>(lists_.rects.size()));
    for (const auto& rect : lists_.rects)
        if (SUCCEEDED(hr)) hr = write_entry(rect.get(), stream, older, fClearDirty);
    return hr;
}

// ---- JSON -----------------------------------------------------------------------------------

Json CVeltaDrawAttr::json_value() const
{
    // The second bar height has no key here; read_json leaves the present one in place.
    Json j = Json::object();
    j["barheight"] = v_.bar_height1;
    j["is_rad"] = v_.node_radius_set != 0;
    j["is_slant"] = v_.is_slant != 0;
    j["rad"] = v_.node_radius;
    j["arrow"] = v_.arrow_type;
    j["barleft"] = v_.bar_left;
    j["barright"] = v_.bar_right;
    Json lines = Json::array();
    for (const auto& line : lists_.lines)
        lines.push_back(common::JsonFromSubObject(line.get()));
    j["lines"] = std::move(lines);
    Json rects = Json::array();
    for (const auto& rect : lists_.rects)
        rects.push_back(common::JsonFromSubObject(rect.get()));
    j["rects"] = std::move(rects);
    j["calarea"] = common::ColorToJson(v_.calendar_area);
    j["dateline1"] = common::ColorToJson(v_.date_line1);
    j["dateline2"] = common::ColorToJson(v_.date_line2);
    j["holiday"] = common::ColorToJson(v_.holiday);
    j["itemarea"] = common::ColorToJson(v_.item_area);
    return j;
}

namespace {

// The entries of a JSON array (or the members of an object), each given to a new entry's own
// SetJson; the first refused element ends the list.
template <typename Entry> std::vector<platform::ComPtr<Entry>> entries_of(const Json& list, REFCLSID clsid)
{
    std::vector<platform::ComPtr<Entry>> out;
    if (!list.is_array() && !list.is_object()) return out;
    for (const Json& element : list) {
        platform::ComPtr<Entry> entry;
        // An entry that cannot be created is skipped and the rest still follow, whereas a refused
        // element ends the list: if the second of three is refused, only the first is returned.
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<Entry>(), entry.put_void())) ||
            !entry)
            continue;
        if (!common::SubObjectFromJson(entry.get(), element)) break;
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

bool CVeltaDrawAttr::read_json(Json& j)
{
    // The copy matters only for values without a key, since each key that is absent falls back to
    // the fixed default given below and not to the present value.
    DrawAttrValues v = v_;
    v.bar_height1 = static_cast<SHORT>(common::JsonGetInt(j, "barheight", 50));
    const bool has_radius = common::JsonGetBool(j, "is_rad", true);
    v.node_radius_set = has_radius ? 1 : 0;
    v.is_slant = common::JsonGetBool(j, "is_slant", false) ? 1 : 0;
    // The default depends on the flag just read: without "rad" the radius is 10 when "is_rad" is
    // true or absent, and 0 when it is false.
    v.node_radius = static_cast<SHORT>(common::JsonGetInt(j, "rad", has_radius ? 10 : 0));
    v.arrow_type = static_cast<SHORT>(common::JsonGetInt(j, "arrow", 0));
    v.bar_left = static_cast<SHORT>(common::JsonGetInt(j, "barleft", 0));
    v.bar_right = static_cast<SHORT>(common::JsonGetInt(j, "barright", 0));
    DrawAttrLists lists;
    // Both lists are replaced as a whole; a value that is neither array nor object yields an empty
    // one.
    lists.lines = entries_of<IQLine2>(common::JsonGetValue(j, "lines"), CLSID_QLine2);
    lists.rects = entries_of<IQRect2>(common::JsonGetValue(j, "rects"), CLSID_QRect2);
    v.calendar_area = common::JsonToColor(common::JsonGetValue(j, "calarea"), 0xC0C0C0);
    v.date_line1 = common::JsonToColor(common::JsonGetValue(j, "dateline1"), 0x000000);
    v.date_line2 = common::JsonToColor(common::JsonGetValue(j, "dateline2"), 0x00FF00);
    v.holiday = common::JsonToColor(common::JsonGetValue(j, "holiday"), 0x8080FF);
    v.item_area = common::JsonToColor(common::JsonGetValue(j, "itemarea"), 0xC0C0C0);
    v_ = v;
    take_lists(std::move(lists));
    InitNew();
    return true;
}

}  // namespace presetta
