#pragma once
// The few DOM steps the stored XML forms of the suite's objects take.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>
#include <platform/xml/dom.h>

#include <string>
#include <string_view>
#include <vector>

namespace common::xml {

// The element behind an object handed in as IUnknown; null unless it answers both the node
// and the element face.
platform::ComPtr<IXMLDOMElement> element_of(IUnknown* unk);

// An attribute's value (empty when it is missing).
platform::Variant attribute(IXMLDOMElement* element, std::u16string_view name);
// E_POINTER without an element.
HRESULT set_attribute(IXMLDOMElement* element, std::u16string_view name, const platform::Variant& value);

// A node's text; empty when it has none.
std::u16string text_of(IXMLDOMNode* node);
HRESULT set_text(IXMLDOMNode* node, std::u16string_view text);

// The one node an XPath expression selects, or null.
platform::ComPtr<IXMLDOMNode> select_single(IXMLDOMNode* node, std::u16string_view query);
// The nodes it selects in document order; false when no node list is answered.
bool select_all(IXMLDOMNode* node, std::u16string_view query, std::vector<platform::ComPtr<IXMLDOMNode>>& out);

// E_POINTER without a document; E_FAIL when no element is answered.
HRESULT create_element(IXMLDOMDocument* document, std::u16string_view name, platform::ComPtr<IXMLDOMElement>& out);
HRESULT append_child(IXMLDOMNode* parent, IXMLDOMNode* child);
// The child element `name` of parent, created and appended when there is none; null when it
// cannot be made.
platform::ComPtr<IXMLDOMNode> child_element(IXMLDOMDocument* document, IXMLDOMNode* parent, std::u16string_view name);

}  // namespace common::xml
