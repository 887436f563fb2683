/*
 * Keeps fonts as Font elements under /dataRoot/Fonts, one looked up per category, with the face
 * name as the element's text and the other properties as attributes. Loading finds the element and
 * builds a new font object from it; saving finds or creates the element and fills it from the live
 * font. The element functions do the actual conversion and also work on an element the caller
 * already has. Failures are answered with false, without a reason.
 */
#include "font_xml.h"

#include <platform/com/variant.h>

#include <utility>

#include "xml_nodes.h"

namespace presetta {

namespace {

// The category goes into an XPath literal: a text that could close it is no category of ours.
bool usable_category(std::u16string_view category)
{
    return category.find(u'\'') == std::u16string_view::npos;
}

std::u16string font_entry_query(std::u16string_view category)
{
    // The category Title gives /dataRoot/Fonts/Font[@categ='Title']. Callers test usable_category
    // first, because nothing is escaped here.
    return u"/dataRoot/Fonts/Font[@categ='" + std::u16string(category) + u"']";
}

bool flag_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    // A flag whose attribute yields no value counts as false.
    const auto v = xml::attribute(element, name, VT_BOOL);
    return v && v->get().boolVal != VARIANT_FALSE;
}

HRESULT set_flag(IXMLDOMElement* element, std::u16string_view name, BOOL value)
{
    // True is written as -1, the value of VARIANT_TRUE, which flag_attribute reads back as a
    // VT_BOOL.
    return xml::set_number(element, name, value ? -1 : 0);
}

}  // namespace

bool LoadFontFromXml(IXMLDOMDocument* document, std::u16string_view category, IFontDisp** font)
{
    if (!document || !usable_category(category)) return false;
    const auto entry = xml::as_element(xml::select_single(document, font_entry_query(category)).get());
    if (!entry) return false;

    return ReadFontElement(entry.get(), font);
}

bool ReadFontElement(IXMLDOMElement* entry, IFontDisp** font)
{
    if (!entry) return false;
    platform::Bstr face;
    if (FAILED(entry->get_text(face.put()))) return false;
    const auto size = xml::attribute(entry, u"Size", VT_CY);
    const auto weight = xml::attribute(entry, u"Weight", VT_I2);
    const auto charset = xml::attribute(entry, u"Charset", VT_I2);
    if (!font) return false;

    // Boldness is carried by the weight; the "Bold" attribute is written for readers only.
    std::u16string name(platform::bstr_view(face.get()));
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    // FONTDESC wants a writable pointer, hence the local copy of the face name, which must outlive
    // the create call.
    desc.lpstrName = name.data();
    // CY counts ten-thousandths, so a size of 8.25 is held as 82500. A size, weight or charset
    // without a value becomes 0.
    desc.cySize = size ? size->get().cyVal : CY{};
    desc.sWeight = weight ? weight->get().iVal : SHORT{0};
    desc.sCharset = charset ? charset->get().iVal : SHORT{0};
    desc.fItalic = flag_attribute(entry, u"Italic");
    desc.fUnderline = flag_attribute(entry, u"Underline");
    desc.fStrikethrough = flag_attribute(entry, u"Strikethrough");
    // The caller's pointer is written only on success and then carries a reference the caller must
    // release; what it held before is overwritten, not released.
    IFontDisp* created = nullptr;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&created))) || !created)
        return false;
    *font = created;
    return true;
}

bool SaveFontToXml(IXMLDOMDocument* document, std::u16string_view category, IUnknown* font)
{
    if (!document || !usable_category(category)) return false;
    auto entry = xml::as_element(xml::select_single(document, font_entry_query(category)).get());
    if (!entry) {
        auto fonts = xml::select_single(document, u"/dataRoot/Fonts");
        if (!fonts) {
            platform::ComPtr<IXMLDOMElement> root;
            if (FAILED(document->get_documentElement(root.put())) || !root) return false;
            platform::Bstr root_name;
            // The root's name is checked before anything is added, so a document with another root
            // is refused unchanged.
            if (FAILED(root->get_nodeName(root_name.put())) || platform::bstr_view(root_name.get()) != u"dataRoot")
                return false;
            const auto created = xml::create_element(document, u"Fonts");
            if (!created || FAILED(xml::append(root.get(), created.get()))) return false;
            fonts = created;
        }
        entry = xml::create_element(document, u"Font");
        if (!entry) return false;
        // This attribute is what font_entry_query matches; with it, the next save finds this
        // element and does not add a second one.
        xml::set_attribute(entry.get(), u"categ", platform::Variant(category));
        if (FAILED(xml::append(fonts.get(), entry.get()))) return false;
    }

    return WriteFontElement(entry.get(), font);
}

// Works on any object that offers IFont and returns false for others, leaving out untouched. The
// single getters are not checked: one that fails leaves its field to whatever it had.
bool ReadFontProperties(IUnknown* font, FontProperties& out)
{
    platform::ComPtr<IFont> face;
    if (!font || FAILED(font->QueryInterface(face.put())) || !face) return false;
    FontProperties p;
    face->get_Name(p.name.put());
    face->get_Size(&p.size);
    face->get_Bold(&p.bold);
    face->get_Italic(&p.italic);
    face->get_Underline(&p.underline);
    face->get_Strikethrough(&p.strikethrough);
    face->get_Weight(&p.weight);
    face->get_Charset(&p.charset);
    out = std::move(p);
    return true;
}

bool WriteFontElement(IXMLDOMElement* entry, IUnknown* font)
{
    FontProperties p;
    if (!entry || !ReadFontProperties(font, p)) return false;

    // A null BSTR is a valid empty name, so a real empty string is passed in its place; the
    // temporary lives until the call has returned.
    entry->put_text(p.name.get() ? p.name.get() : platform::Bstr(u"").get());
    platform::Variant size_text(p.size);
    // The size is converted before the first attribute is written, so a failure here changes only
    // the element's text.
    if (FAILED(size_text.change_type(VT_BSTR))) return false;
    xml::set_attribute(entry, u"Size", size_text);
    set_flag(entry, u"Bold", p.bold);
    set_flag(entry, u"Italic", p.italic);
    set_flag(entry, u"Underline", p.underline);
    set_flag(entry, u"Strikethrough", p.strikethrough);
    // ReadFontElement takes boldness from this number alone, so it has to be written along with
    // the Bold flag.
    xml::set_number(entry, u"Weight", p.weight);
    xml::set_number(entry, u"Charset", p.charset);
    return true;
}

}  // namespace presetta
