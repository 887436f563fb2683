#pragma once
// Scalar entries of the XML defaults document: the text of the element
// /dataRoot/<group>/<name>, as the drawing attributes and the system object keep their values.
#include <platform/com/variant.h>
#include <platform/xml/dom.h>

#include <optional>
#include <string>
#include <string_view>

namespace presetta::xml {

// "/dataRoot/" + group + "/" + name.
std::u16string entry_path(std::u16string_view group, std::u16string_view name);

// The entry's text converted to vt; none when the entry is missing, its text is empty or does
// not convert.
std::optional<platform::Variant> entry_value(IXMLDOMDocument* document, std::u16string_view group,
                                             std::u16string_view name, VARTYPE vt);

// Sets the entry's text, updating an existing element in place; a missing group element is
// created under /dataRoot (without /dataRoot the value is not written) and a missing entry is
// appended to it. False when nothing could be written.
bool write_entry(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name,
                 std::u16string_view text);

// The entry's element, found or made as write_entry makes it; null without /dataRoot.
platform::ComPtr<IXMLDOMNode> entry_element(IXMLDOMDocument* document, std::u16string_view group,
                                            std::u16string_view name);

}  // namespace presetta::xml
