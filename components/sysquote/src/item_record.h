#pragma once
// The fields of one system strings entry and the forms they are kept in, without COM: the stream
// record, the JSON value and the escaping of texts handed to an XML document.
#include <common/json_helpers.h>
#include <platform/com/types.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sysquote {

// A text that may be absent (a null BSTR), which the stream form keeps apart from an empty one.
using Text = std::optional<std::u16string>;

struct ItemRecord {
    SHORT id = 0;
    Text name;
    Text format;
    SHORT sys_id = -1;  // 0 and up: a reserved word; negative: an extension word
    LONG visible = 1;
    Text data;

    bool operator==(const ItemRecord&) const = default;
};

// The SysID the page gives the extension words it adds.
inline constexpr SHORT kExtensionSysId = -8;

// The largest byte count of a counted text a reader takes.
inline constexpr std::uint32_t kMaxTextBytes = 1048576;

// A counted text: a 32-bit byte count (0 for none; else the UTF-16 bytes plus the two of the
// terminating zero), then the characters and the zero. A reader refuses a count of 1, an odd
// count, one above kMaxTextBytes and a text whose last character is not zero
// (STG_E_DOCFILECORRUPT); a stream that ends early answers STG_E_READFAULT.
HRESULT read_text(IStream* stream, Text& text);
HRESULT write_text(IStream* stream, const Text& text);

// The entry record: ID, SysID, Visible, then Name, Format and Data as counted texts. A failed
// read leaves `record` as it was.
HRESULT read_item(IStream* stream, ItemRecord& record);
HRESULT write_item(IStream* stream, const ItemRecord& record);

// {"data","format","id","is_visible","name","sysid"}; a null text is written as "".
common::Json item_json(const ItemRecord& record);
// Missing members: "is_visible" true, "format" "%s", the texts "". An "id" or "sysid" that is
// missing or -1 (kept to 16 bits) refuses the value; `record` is then left as it was.
bool item_from_json(common::Json& j, ItemRecord& record);

// The escaping of the texts an entry hands to an XML document: the document escapes once more
// when it is written out, so files hold an ampersand of the text escaped twice.
std::u16string xml_escape(std::u16string_view text);
std::u16string xml_unescape(std::u16string_view text);

}  // namespace sysquote
