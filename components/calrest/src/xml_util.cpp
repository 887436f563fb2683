#include "xml_util.h"

#include <platform/com/variant.h>

namespace calrest {

platform::ComPtr<IXMLDOMNode> as_node(IUnknown* unk)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (unk) unk->QueryInterface(node.put());
    return node;
}

bool select_nodes(IXMLDOMNode* node, std::u16string_view query, std::vector<platform::ComPtr<IXMLDOMNode>>& out)
{
    out.clear();
    if (!node) return false;
    platform::ComPtr<IXMLDOMNodeList> list;
    const platform::Bstr q(query);
    if (FAILED(node->selectNodes(q.get(), list.put())) || !list) return false;
    LONG length = 0;
    if (FAILED(list->get_length(&length))) return false;
    for (LONG i = 0; i < length; ++i) {
        platform::ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.put()) != S_OK || !item) break;
        out.push_back(std::move(item));
    }
    return true;
}

platform::ComPtr<IXMLDOMNode> select_single(IXMLDOMNode* node, std::u16string_view query)
{
    platform::ComPtr<IXMLDOMNode> found;
    if (!node) return found;
    const platform::Bstr q(query);
    if (node->selectSingleNode(q.get(), found.put()) != S_OK) found.reset();
    return found;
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

HRESULT create_element(IXMLDOMDocument* document, std::u16string_view name, platform::ComPtr<IXMLDOMElement>& out)
{
    if (!document) return E_POINTER;
    const platform::Bstr n(name);
    const HRESULT hr = document->createElement(n.get(), out.put());
    if (SUCCEEDED(hr) && !out) return E_FAIL;
    return hr;
}

HRESULT set_attribute(IXMLDOMElement* element, std::u16string_view name, const platform::Variant& value)
{
    if (!element) return E_POINTER;
    const platform::Bstr n(name);
    return element->setAttribute(n.get(), value.get());
}

}  // namespace calrest
