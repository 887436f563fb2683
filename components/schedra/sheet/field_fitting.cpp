// Measuring the item field's texts against its grid.
#include "field_fitting.h"

#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>
#include <platform/ui/monitor.h>

#include "item_helpers.h"

#include <algorithm>
#include <cstdlib>

namespace schedra {

namespace {

// Calls `visit` with each non-empty line of the text.
template <typename Visit> void each_line(std::u16string_view text, Visit&& visit)
{
    // A missing line feed makes `find` return npos, which is clamped to the text's end, and the
    // next start then ends the loop. "a\n\nb" visits 1 and 1, skipping the empty piece.
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        if (end > start) visit(end - start);
        start = end + 1;
    }
}

platform::ComPtr<IFont> font_face(IFontDisp* font)
{
    platform::ComPtr<IFont> f;
    if (font) font->QueryInterface(IID_IFont, f.put_void());
    return f;
}

}  // namespace

LONG CountLines(std::u16string_view text)
{
    LONG lines = 0;
    each_line(text, [&](std::size_t) { ++lines; });
    return lines;
}

LONG MaxLineLength(std::u16string_view text)
{
    if (text.empty()) return 0;
    std::size_t longest = 0;
    each_line(text, [&](std::size_t n) { longest = std::max(longest, n); });
    // A text of nothing but line feeds is not empty and so gives 4, not 0.
    return std::max<LONG>(4, static_cast<LONG>(longest));
}

LONG FieldFontPoints(IFontDisp* font)
{
    const auto f = font_face(font);
    CY size{};
    if (!f || FAILED(f->get_Size(&size))) return GetSystemMetrics(SM_CYCAPTION);
    // CY holds ten-thousandths: 10.5 points are stored as 105000 and give 10.
    return static_cast<LONG>(size.int64 / 10000);
}

LONG FieldFontCharWidth(IFontDisp* font)
{
    const auto f = font_face(font);
    if (!f) return GetSystemMetrics(SM_CYCAPTION) / 2;
    HFONT h = nullptr;
    LOGFONTW lf{};
    if (SUCCEEDED(f->get_hFont(&h)) && h && GetObjectW(h, sizeof(lf), &lf) && lf.lfWidth != 0)
        return std::abs(lf.lfWidth);
    return (FieldFontPoints(font) + 1) / 2;
}

// Allows 120 percent of the point size per line. Two units of 20 with a character width of 10 give
// h 40, margin 5 and space 30; at 12 points a line takes 14, so two lines (28) fit and three (42)
// do not.
bool TextFitsRow(LONG row_units, LONG row_unit_height, LONG char_width, std::u16string_view text, LONG points)
{
    const LONG h = row_units * row_unit_height;
    LONG margin = 2;
    if (h > 2 * char_width)
        margin = char_width / 2;
    else if (h > char_width)
        margin = row_unit_height / 4;
    const LONG space = h - 2 * margin;
    return space >= CountLines(text) * MulDiv(points, 120, 100);
}

LONG ColumnWidthFor(const std::vector<std::pair<std::u16string_view, LONG>>& texts, LONG char_width)
{
    LONG w = 4;
    // MulDiv rounds to nearest: font width 8, ten characters and unit width 6 give 10, then 17. A
    // `char_width` of 0 makes MulDiv return -1, so the minimum of 4 stays.
    for (const auto& [text, cw] : texts)
        w = std::max<LONG>(w, MulDiv(MulDiv(cw, 130, 100), MaxLineLength(text), char_width));
    return std::min<LONG>(w, 50);
}

bool GetStringListAt(const SheetItemRow& row, LONG index, std::u16string& text)
{
    // An index equal to the size is valid, since column 0 is the name and text n sits at n - 1.
    if (index < 0 || index > static_cast<LONG>(row.texts.size())) return false;
    text = index == 0 ? GetItemName(row.item.get()) : row.texts[index - 1];
    return true;
}

}  // namespace schedra
