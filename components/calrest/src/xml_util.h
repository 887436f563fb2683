#pragma once
// Small DOM helpers shared by the masters and the libraries.
#include <common/xml_dom.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/xml/dom.h>

#include <string_view>
#include <vector>

namespace calrest {

// The node behind an object handed in as IUnknown (null when it is none).
platform::ComPtr<IXMLDOMNode> as_node(IUnknown* unk);

// The nodes an XPath expression selects below node, in document order; false when the
// selection fails.
inline bool select_nodes(IXMLDOMNode* node, std::u16string_view query, std::vector<platform::ComPtr<IXMLDOMNode>>& out)
{
    return common::xml::select_all(node, query, out);
}
// The one node selected, or null.
using common::xml::select_single;

// An attribute of an element converted to a 16-bit integer; false when it is missing or does
// not convert.
bool short_attribute(IXMLDOMElement* element, std::u16string_view name, SHORT& value);
// An attribute's text; empty when it is missing.
std::u16string text_attribute(IXMLDOMElement* element, std::u16string_view name);

// A new element of the document.
using common::xml::create_element;
using common::xml::set_attribute;

}  // namespace calrest
