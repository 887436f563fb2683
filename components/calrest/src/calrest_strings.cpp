#include "calrest_strings.h"

#include <platform/ui/service.h>

namespace calrest::strings {

namespace {

void replace_once(std::u16string& text, std::u16string_view code, std::u16string_view value)
{
    if (const auto at = text.find(code); at != std::u16string::npos) text.replace(at, code.size(), value);
}

}  // namespace

std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size)
{
    std::u16string text(pattern);
    std::u16string number;
    for (const char c : std::to_string(size))
        number += static_cast<char16_t>(c);
    replace_once(text, u"%lu", number);
    replace_once(text, u"%s", name);
    return text;
}

void show_message(std::u16string_view text)
{
    AfxMessageBox(text, MB_OK);
}

}  // namespace calrest::strings
