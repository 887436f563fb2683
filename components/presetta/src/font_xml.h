#pragma once
// The font entries of the XML defaults document: one `Font` element per category under
// /dataRoot/Fonts, with the face name as its text and the other properties as attributes.
// Neither routine reads or writes the file; the caller owns the document.
#include <platform/com/memory.h>
#include <platform/storage/font.h>
#include <platform/xml/dom.h>

#include <string_view>

namespace presetta {

// Creates a font from the entry of the category into *font (only on success). False without a
// document, an entry, an out pointer, or when the font cannot be created.
bool LoadFontFromXml(IXMLDOMDocument* document, std::u16string_view category, IFontDisp** font);

// Writes the font (any object that answers IFont) into the entry of the category, creating
// the entry, and /dataRoot/Fonts, when missing. False without a document or a font.
bool SaveFontToXml(IXMLDOMDocument* document, std::u16string_view category, IUnknown* font);

// What the defaults keep of a font.
struct FontProperties {
    platform::Bstr name;
    CY size{};
    BOOL bold = FALSE, italic = FALSE, underline = FALSE, strikethrough = FALSE;
    SHORT weight = 0, charset = 0;
};
// The properties of any object that answers IFont; false (out untouched) for one that does not.
bool ReadFontProperties(IUnknown* font, FontProperties& out);

// The same form on any element (an item column's "Font" child): the face name as its text and
// the other properties as attributes.
bool ReadFontElement(IXMLDOMElement* element, IFontDisp** font);
bool WriteFontElement(IXMLDOMElement* element, IUnknown* font);

}  // namespace presetta
