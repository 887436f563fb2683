/*
 * Converts an entry between its record and the stream and JSON forms, and escapes texts for XML.
 * The stream form has no tags or field names, so read_item and write_item depend on using the same
 * order and widths. Both readers fill a local record and move it out only on success.
 */
#include "item_record.h"

#include <common/stream_io.h>
#include <common/text_convert.h>

#include <array>
#include <vector>

namespace sysquote {

HRESULT read_text(IStream* stream, Text& text)
{
    std::uint32_t count = 0;
    if (const HRESULT hr = common::read_u32(stream, count); FAILED(hr)) return hr;
    if (count == 0) {
        text.reset();
        return S_OK;
    }
    // Checked before the buffer is allocated, so a damaged count cannot ask for more than
    // kMaxTextBytes.
    if (count == 1 || count % 2 != 0 || count > kMaxTextBytes) return STG_E_DOCFILECORRUPT;
    std::vector<std::uint8_t> bytes(count);
    if (const HRESULT hr = common::read_exact(stream, bytes); FAILED(hr)) return hr;
    // The count includes the terminating zero: "AB" is stored with count 6, giving 6 / 2 - 1 = 2
    // characters.
    const std::size_t units = count / 2 - 1;
    if (bytes[count - 2] != 0 || bytes[count - 1] != 0) return STG_E_DOCFILECORRUPT;
    std::u16string value(units, u'\0');
    // Characters are stored low byte first and put together by hand, whatever the machine's byte
    // order.
    for (std::size_t i = 0; i < units; ++i)
        value[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    text = std::move(value);
    return S_OK;
}

HRESULT write_text(IStream* stream, const Text& text)
{
    // An absent text is the bare count 0, while an empty one gets count 2 and its terminating
    // zero, so both read back as they were.
    if (!text) return common::write_u32(stream, 0);
    // The longest text is 524287 characters; with the zero it takes 1048576 bytes, exactly what
    // read_text still accepts.
    if (text->size() > kMaxTextBytes / 2 - 1) return E_INVALIDARG;
    const auto count = static_cast<std::uint32_t>((text->size() + 1) * 2);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(4 + count);
    for (int s = 0; s < 32; s += 8)
        bytes.push_back(static_cast<std::uint8_t>(count >> s));
    for (const char16_t c : *text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return common::write_all(stream, bytes);
}

HRESULT read_item(IStream* stream, ItemRecord& record)
{
    if (!stream) return E_POINTER;
    ItemRecord r;
    std::int32_t visible = 0;
    HRESULT hr = common::read_i16(stream, r.id);
    if (SUCCEEDED(hr)) hr = common::read_i16(stream, r.sys_id);
    if (SUCCEEDED(hr)) hr = common::read_i32(stream, visible);
    if (SUCCEEDED(hr)) hr = read_text(stream, r.name);
    if (SUCCEEDED(hr)) hr = read_text(stream, r.format);
    if (SUCCEEDED(hr)) hr = read_text(stream, r.data);
    if (FAILED(hr)) return hr;
    r.visible = visible;
    record = std::move(r);
    return S_OK;
}

HRESULT write_item(IStream* stream, const ItemRecord& record)
{
    if (!stream) return E_POINTER;
    // The first failure stops the writing, and the fields already written stay in the stream.
    HRESULT hr = common::write_i16(stream, record.id);
    if (SUCCEEDED(hr)) hr = common::write_i16(stream, record.sys_id);
    if (SUCCEEDED(hr)) hr = common::write_i32(stream, record.visible);
    if (SUCCEEDED(hr)) hr = write_text(stream, record.name);
    if (SUCCEEDED(hr)) hr = write_text(stream, record.format);
    if (SUCCEEDED(hr)) hr = write_text(stream, record.data);
    return hr;
}

namespace {

std::string utf8_of(const Text& text)
{
    return text ? common::ToUtf8(*text) : std::string();
}

}  // namespace

common::Json item_json(const ItemRecord& record)
{
    common::Json j = common::Json::object();
    j["data"] = utf8_of(record.data);
    j["format"] = utf8_of(record.format);
    j["id"] = record.id;
    // Any nonzero value becomes true and reads back as 1.
    j["is_visible"] = record.visible != 0;
    j["name"] = utf8_of(record.name);
    j["sysid"] = record.sys_id;
    return j;
}

bool item_from_json(common::Json& j, ItemRecord& record)
{
    ItemRecord r;
    // The cast comes before the test, so 65535 also turns into -1 and is refused. Other negative
    // SysIDs, such as -8, pass.
    r.id = static_cast<SHORT>(common::JsonGetInt(j, "id", -1));
    if (r.id == -1) return false;
    r.sys_id = static_cast<SHORT>(common::JsonGetInt(j, "sysid", -1));
    if (r.sys_id == -1) return false;
    r.visible = common::JsonGetBool(j, "is_visible", true) ? 1 : 0;
    r.name = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    r.format = common::Utf8ToU16(common::JsonGetString(j, "format", "%s"));
    r.data = common::Utf8ToU16(common::JsonGetString(j, "data", ""));
    record = std::move(r);
    return true;
}

namespace {

struct Entity {
    char16_t c;
    std::u16string_view name;
};
// "&" is escaped first and unescaped first, as files written before hold it.
constexpr std::array<Entity, 5> kEntities{{
    {u'&', u"&amp;"},
    {u'<', u"&lt;"},
    {u'>', u"&gt;"},
    {u'\'', u"&apos;"},
    {u'"', u"&quot;"},
}};

void replace_all(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    // The search resumes behind the inserted text; otherwise the "&" of a new "&amp;" would be
    // found again without end.
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// Were "&" not first in the table, the ampersands of the other names would be escaped too. As it
// is, "a<b&c" becomes "a<b&amp;c" and then "a&lt;b&amp;c".
std::u16string xml_escape(std::u16string_view text)
{
    std::u16string r(text);
    for (const Entity& e : kEntities)
        replace_all(r, std::u16string_view(&e.c, 1), e.name);
    return r;
}

// Names outside the table, such as "&#10;", are left as they stand.
std::u16string xml_unescape(std::u16string_view text)
{
    std::u16string r(text);
    for (const Entity& e : kEntities)
        replace_all(r, e.name, std::u16string_view(&e.c, 1));
    return r;
}

}  // namespace sysquote
