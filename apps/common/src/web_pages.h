#pragma once
// The pieces of the editors' built-in web pages: the text made safe for HTML and the page's head
// with its title and the program's colours.
#include <string>
#include <string_view>

namespace apps_common {

// UTF-8 with <, >, & and " written as entities.
std::string WebEscapeHtml(std::u16string_view text);

struct WebPageLook {
    int margin_px;
    const char* text_colour;
    const char* background;
    int title_px;
    // The title's colour, its underline's and the links'.
    const char* accent;
};

// The document up to and with the page's title as its heading.
std::string WebPageHead(std::u16string_view title, const WebPageLook& look);

}  // namespace apps_common
