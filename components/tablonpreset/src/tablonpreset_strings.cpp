/*
 * Fills a message pattern with a value name and a size, and shows a text in a message box.
 */
#include "tablonpreset_strings.h"

#include <platform/ui/service.h>

namespace tablonpreset::strings {

std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size)
{
    std::u16string text(pattern);
    const auto replace = [&text](std::u16string_view code, std::u16string_view value) {
        if (const auto at = text.find(code); at != std::u16string::npos) text.replace(at, code.size(), value);
    };
    const std::string digits = std::to_string(size);
    // The size goes in before the name, so a "%lu" inside the name is not taken for the
    // placeholder.
    replace(u"%lu", std::u16string(digits.begin(), digits.end()));
    replace(u"%s", name);
    return text;
}

void show_message(std::u16string_view text)
{
    AfxMessageBox(text, MB_OK);
}

}  // namespace tablonpreset::strings
