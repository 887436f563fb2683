#pragma once
// Small helpers shared by the XML DOM tests.
#include <platform/xml.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace xml_test {

using platform::Bstr;
using platform::Variant;

inline IXMLDOMDocumentPtr new_document()
{
    IXMLDOMDocumentPtr doc;
    EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    return doc;
}

// A document loaded from text; fails the test when the text does not load.
inline IXMLDOMDocumentPtr parse(std::u16string_view xml)
{
    IXMLDOMDocumentPtr doc = new_document();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(Bstr(xml), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

inline std::u16string xml_of(IXMLDOMNode* n)
{
    Bstr s;
    EXPECT_EQ(n->get_xml(s.put()), S_OK);
    return s.str();
}

inline std::u16string text_of(IXMLDOMNode* n)
{
    Bstr s;
    EXPECT_EQ(n->get_text(s.put()), S_OK);
    return s.str();
}

inline std::u16string name_of(IXMLDOMNode* n)
{
    Bstr s;
    EXPECT_EQ(n->get_nodeName(s.put()), S_OK);
    return s.str();
}

inline IXMLDOMNodePtr select(IXMLDOMNode* n, std::u16string_view query)
{
    IXMLDOMNodePtr r;
    n->selectSingleNode(Bstr(query), r.put());
    return r;
}

inline IXMLDOMElementPtr element(IXMLDOMNode* n)
{
    IXMLDOMElementPtr e;
    if (n) n->QueryInterface(IID_IXMLDOMElement, e.put_void());
    return e;
}

// The attribute's text; "<null>" when the attribute is missing.
inline std::u16string attribute(IXMLDOMNode* n, std::u16string_view name)
{
    Variant v;
    const HRESULT hr = element(n)->getAttribute(Bstr(name), v.put());
    if (hr == S_FALSE && v.vt() == VT_NULL) return u"<null>";
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(v.vt(), VT_BSTR);
    return std::u16string(platform::bstr_view(v.get().bstrVal));
}

inline LONG length_of(IXMLDOMNodeList* list)
{
    LONG n = -1;
    EXPECT_EQ(list->get_length(&n), S_OK);
    return n;
}

inline std::string utf8(std::u16string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace xml_test
