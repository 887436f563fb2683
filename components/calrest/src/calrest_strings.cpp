#include "calrest_strings.h"

#include <platform/ui/service.h>

namespace calrest::strings {

namespace {

void replace_once(std::u16string& text, std::u16string_view code, std::u16string_view value)
{
    if (const auto at = text.find(code); at != std::u16string::npos) text.replace(at, code.size(), value);
}

std::u16string decimal(long long value)
{
    std::u16string number;
    for (const char c : std::to_string(value))
        number += static_cast<char16_t>(c);
    return number;
}

}  // namespace

std::u16string format_number(std::u16string_view pattern, long number)
{
    std::u16string text(pattern);
    replace_once(text, u"%d", decimal(number));
    return text;
}

std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size)
{
    std::u16string text(pattern);
    replace_once(text, u"%lu", decimal(static_cast<long long>(size)));
    replace_once(text, u"%s", name);
    return text;
}

void show_message(std::u16string_view text)
{
    AfxMessageBox(text, MB_OK);
}

}  // namespace calrest::strings
