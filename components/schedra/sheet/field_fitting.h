#pragma once
// Measuring the item field's texts against its grid: how many lines a text has, its longest
// line, whether a row's text fits the row's height, and the width in character units a column
// needs. The document runs these over its print rows and field set.
#include <platform/storage/font.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet_state.h"

namespace schedra {

// Lines of a text split at line feeds; empty pieces do not count.
LONG CountLines(std::u16string_view text);
// The longest non-empty line in UTF-16 units, at least 4 (0 for the empty text).
LONG MaxLineLength(std::u16string_view text);

// A font's point size (its Size truncated to whole points) and character width (|lfWidth|,
// or (points + 1) / 2 when that is 0). Without a font: the caption height stands for the
// points and half of it for the width.
LONG FieldFontPoints(IFontDisp* font);
LONG FieldFontCharWidth(IFontDisp* font);

// Whether a text in a row of `row_units` units fits its height, the row keeping a margin above
// and below that depends on its height.
bool TextFitsRow(LONG row_units, LONG row_unit_height, LONG char_width, std::u16string_view text, LONG points);

// The width in character units (4 to 50) a column needs for its texts, each given with the
// character width of its font.
LONG ColumnWidthFor(const std::vector<std::pair<std::u16string_view, LONG>>& texts, LONG char_width);

// The text a row shows in a column of the item field: its item's name in column 0, its n-th
// text in column n. False (and the text left alone) for a column the row has no text for.
bool GetStringListAt(const SheetItemRow& row, LONG index, std::u16string& text);

}  // namespace schedra
