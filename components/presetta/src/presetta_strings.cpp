/*
 * Fills names into message patterns and shows messages in an OK box.
 */
#include "presetta_strings.h"

#include <platform/ui/service.h>

namespace presetta::strings {

std::u16string format_message(std::u16string_view pattern, std::u16string_view name)
{
    std::u16string text(pattern);
    // Only the first "%s" is replaced, so a pattern with two needs two calls; without one the text
    // stays unchanged.
    if (const auto at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, name);
    return text;
}

void show_message(std::u16string_view text)
{
    AfxMessageBox(text, MB_OK);
}

}  // namespace presetta::strings
