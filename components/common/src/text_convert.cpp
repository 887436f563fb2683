#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/text/convert.h>

namespace common {

std::string ToUtf8(const OLECHAR* text, std::size_t count)
{
    if (!text || count == 0) return {};
    return platform::utf16_to_utf8(std::u16string_view(text, count));
}

std::string BstrToUtf8(BSTR text)
{
    return text ? ToUtf8(text, SysStringLen(text)) : std::string();
}

std::u16string Utf8ToU16(std::string_view utf8)
{
    return platform::utf8_to_utf16(utf8);
}

BSTR Utf8ToBstr(std::string_view utf8)
{
    // Straight into the BSTR (UTF-16 never takes more units than UTF-8 takes bytes): a document's
    // JSON text is converted once and never copied again.
    return platform::bstr_build(utf8.size(), [utf8](OLECHAR* out) { return platform::utf8_to_utf16(utf8, out); });
}

}  // namespace common
