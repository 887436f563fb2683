#pragma once
// The text a finished PDF gives back to a reader. A CJK font often draws an ideograph and the
// Kangxi radical of the same shape (工 U+5DE5 and ⼯ U+2F2F) with one glyph; the PDF writer maps
// each glyph back to the lowest character that uses it, so searching or copying 「工事」 finds
// the radical instead (⻘ U+2ED8 for 青). Spaces share glyphs the same way: the space with the tab,
// the ideographic space with the em space. The mending maps such a glyph back to the character
// the text uses (every radical to its unified ideograph, from Unicode's table), unless the
// document drew the radical (or the tab) and never the character it stands for.
#include <bitset>
#include <cstddef>
#include <cstdint>

class QString;

namespace platform::gdi {

// The characters (of the basic plane) a document drew; characters beyond it are not recorded.
using DrawnChars = std::bitset<0x10000>;

// The character a text map's target stands for (the ideograph of a radical, the space of a tab,
// the ideographic space of an em space), or 0 when the target is none of those or the document
// drew it alone.
char32_t character_drawn_for(char32_t c, const DrawnChars* drawn);

// Mends the character maps of the PDF in place; each section keeps its length, so no offset of
// the file changes. Answers how many entries were mended.
std::size_t mend_pdf_text_maps(char* data, std::size_t size, const DrawnChars* drawn);

// The same on a finished PDF file, rewritten only when something was mended. False when the
// file cannot be read or written back.
bool mend_pdf_text_file(const QString& path, const DrawnChars* drawn);

}  // namespace platform::gdi
