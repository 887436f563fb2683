#pragma once
// Small DOM helpers of the defaults document parts: finding nodes, typed attributes and new
// elements.
#include <common/xml_dom.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/xml/dom.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace presetta::xml {

// The document behind an object handed in as IUnknown; null when it is none.
platform::ComPtr<IXMLDOMDocument> as_document(IUnknown* unk);
platform::ComPtr<IXMLDOMElement> as_element(IXMLDOMNode* node);

// The one node an XPath expression selects below node, or null.
using common::xml::select_single;
// The nodes selected, in document order.
std::vector<platform::ComPtr<IXMLDOMNode>> select_nodes(IXMLDOMNode* node, std::u16string_view query);

// An attribute converted to the type; none when it is missing or does not convert.
std::optional<platform::Variant> attribute(IXMLDOMElement* element, std::u16string_view name, VARTYPE vt);
std::optional<SHORT> short_attribute(IXMLDOMElement* element, std::u16string_view name);

using common::xml::set_attribute;
// Numbers are written as decimal text.
HRESULT set_number(IXMLDOMElement* element, std::u16string_view name, long long value);

platform::ComPtr<IXMLDOMElement> create_element(IXMLDOMDocument* document, std::u16string_view name);
HRESULT append(IXMLDOMNode* parent, IXMLDOMNode* child);

// The decimal text of a number.
std::u16string decimal(long long value);

}  // namespace presetta::xml
