#include "xml_util.h"

#include <platform/com/variant.h>

namespace calrest {

platform::ComPtr<IXMLDOMNode> as_node(IUnknown* unk)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (unk) unk->QueryInterface(node.put());
    return node;
}

bool short_attribute(IXMLDOMElement* element, std::u16string_view name, SHORT& value)
{
    if (!element) return false;
    const platform::Bstr n(name);
    platform::Variant v;
    if (element->getAttribute(n.get(), v.put()) != S_OK) return false;
    if (FAILED(v.change_type(VT_I2))) return false;
    value = v.get().iVal;
    return true;
}

std::u16string text_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    if (!element) return {};
    const platform::Bstr n(name);
    platform::Variant v;
    if (element->getAttribute(n.get(), v.put()) != S_OK || v.vt() != VT_BSTR) return {};
    return std::u16string(platform::bstr_view(v.get().bstrVal));
}

}  // namespace calrest
