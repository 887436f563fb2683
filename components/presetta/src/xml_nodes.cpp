/*
 * Wraps raw DOM calls so that a null input or a failed call comes back as an empty pointer, an
 * empty optional or an error HRESULT. Typed reads go through attribute, and short_attribute builds
 * on it; number writes pass through decimal to set_attribute. An element from create_element
 * belongs to no parent until append places it.
 */
#include "xml_nodes.h"

namespace presetta::xml {

platform::ComPtr<IXMLDOMDocument> as_document(IUnknown* unk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (unk && FAILED(unk->QueryInterface(document.put()))) document.reset();
    return document;
}

platform::ComPtr<IXMLDOMElement> as_element(IXMLDOMNode* node)
{
    platform::ComPtr<IXMLDOMElement> element;
    if (node && FAILED(node->QueryInterface(element.put()))) element.reset();
    return element;
}

std::vector<platform::ComPtr<IXMLDOMNode>> select_nodes(IXMLDOMNode* node, std::u16string_view query)
{
    std::vector<platform::ComPtr<IXMLDOMNode>> out;
    common::xml::select_all(node, query, out);
    return out;
}

std::optional<platform::Variant> attribute(IXMLDOMElement* element, std::u16string_view name, VARTYPE vt)
{
    if (!element) return std::nullopt;
    const platform::Bstr n(name);
    platform::Variant v;
    // A missing attribute can come back as S_FALSE with a null variant, which is not a failure
    // code, so FAILED alone would let it through.
    if (element->getAttribute(n.get(), v.put()) != S_OK || v.vt() == VT_NULL) return std::nullopt;
    if (FAILED(v.change_type(vt))) return std::nullopt;
    return v;
}

std::optional<SHORT> short_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    const auto v = attribute(element, name, VT_I2);
    if (!v) return std::nullopt;
    // Reading iVal is valid only because attribute has already converted the variant to VT_I2.
    return v->get().iVal;
}

std::u16string decimal(long long value)
{
    std::u16string out;
    // to_string yields only ASCII digits and a minus sign, so widening char by char is exact: -12
    // becomes the three units of u"-12".
    for (char c : std::to_string(value))
        out += static_cast<char16_t>(c);
    return out;
}

HRESULT set_number(IXMLDOMElement* element, std::u16string_view name, long long value)
{
    return set_attribute(element, name, platform::Variant(decimal(value)));
}

platform::ComPtr<IXMLDOMElement> create_element(IXMLDOMDocument* document, std::u16string_view name)
{
    platform::ComPtr<IXMLDOMElement> element;
    if (!document) return element;
    const platform::Bstr n(name);
    if (FAILED(document->createElement(n.get(), element.put()))) element.reset();
    return element;
}

HRESULT append(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    if (!parent || !child) return E_POINTER;
    platform::ComPtr<IXMLDOMNode> added;
    return parent->appendChild(child, added.put());
}

}  // namespace presetta::xml
