#include <common/xml_dom.h>

namespace common::xml {

platform::ComPtr<IXMLDOMElement> element_of(IUnknown* unk)
{
    platform::ComPtr<IXMLDOMNode> node;
    platform::ComPtr<IXMLDOMElement> element;
    if (!unk || FAILED(unk->QueryInterface(node.put())) || !node) return {};
    if (FAILED(unk->QueryInterface(element.put()))) element.reset();
    return element;
}

platform::Variant attribute(IXMLDOMElement* element, std::u16string_view name)
{
    platform::Variant value;
    const platform::Bstr n(name);
    if (element->getAttribute(n.get(), value.ptr()) != S_OK) return {};
    return value;
}

HRESULT set_attribute(IXMLDOMElement* element, std::u16string_view name, const platform::Variant& value)
{
    if (!element) return E_POINTER;
    const platform::Bstr n(name);
    return element->setAttribute(n.get(), value.get());
}

std::u16string text_of(IXMLDOMNode* node)
{
    platform::Bstr text;
    if (FAILED(node->get_text(text.put()))) return {};
    return text.str();
}

HRESULT set_text(IXMLDOMNode* node, std::u16string_view text)
{
    const platform::Bstr t(text);
    return node->put_text(t.get());
}

platform::ComPtr<IXMLDOMNode> select_single(IXMLDOMNode* node, std::u16string_view query)
{
    platform::ComPtr<IXMLDOMNode> found;
    const platform::Bstr q(query);
    if (!node || node->selectSingleNode(q.get(), found.put()) != S_OK) found.reset();
    return found;
}

bool select_all(IXMLDOMNode* node, std::u16string_view query, std::vector<platform::ComPtr<IXMLDOMNode>>& out)
{
    out.clear();
    platform::ComPtr<IXMLDOMNodeList> list;
    const platform::Bstr q(query);
    if (!node || FAILED(node->selectNodes(q.get(), list.put())) || !list) return false;
    LONG length = 0;
    if (FAILED(list->get_length(&length))) return false;
    for (LONG i = 0; i < length; ++i) {
        platform::ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.put()) != S_OK || !item) break;
        out.push_back(std::move(item));
    }
    return true;
}

HRESULT create_element(IXMLDOMDocument* document, std::u16string_view name, platform::ComPtr<IXMLDOMElement>& out)
{
    if (!document) return E_POINTER;
    const platform::Bstr n(name);
    const HRESULT hr = document->createElement(n.get(), out.put());
    return SUCCEEDED(hr) && !out ? E_FAIL : hr;
}

HRESULT append_child(IXMLDOMNode* parent, IXMLDOMNode* child)
{
    platform::ComPtr<IXMLDOMNode> added;
    return parent->appendChild(child, added.put());
}

platform::ComPtr<IXMLDOMNode> child_element(IXMLDOMDocument* document, IXMLDOMNode* parent, std::u16string_view name)
{
    if (auto found = select_single(parent, name)) return found;
    platform::ComPtr<IXMLDOMElement> element;
    if (FAILED(create_element(document, name, element)) || FAILED(append_child(parent, element.get()))) return {};
    return platform::ComPtr<IXMLDOMNode>(element.get());
}

}  // namespace common::xml
