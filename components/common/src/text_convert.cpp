#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/text/convert.h>

#include <limits>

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
    const std::u16string wide = Utf8ToU16(utf8);
    if (wide.size() > std::numeric_limits<UINT>::max() / 2) return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace common
