#pragma once
// The program's colour table: the ten base colours of the theme, their fifty shades (five rows,
// one column per base colour) and the ten standard colours, each with its name. The command
// bar's colour buttons and the property pane's colour items offer them; the names go into the
// shared name table of the palettes, where every colour cell finds its tip.
#include <platform/frame/command_bar.h>

#include <optional>
#include <string>
#include <vector>

namespace apps_common {

const std::vector<platform::frame::NamedColor>& base_colors();
// Row by row: shade row 1 of the ten base colours, then row 2, and so on.
const std::vector<platform::frame::NamedColor>& document_colors();
const std::vector<platform::frame::NamedColor>& standard_colors();
// The name of a colour of the table; none for other colours.
std::optional<std::u16string> theme_color_name(COLORREF color);
// Records every colour's name in the palettes' shared name table.
void register_color_names();

}  // namespace apps_common

#include "apps_common.h"
