/*
 * Addresses one scalar by group and name and reads or writes the text of its element. Both
 * directions build the same path with entry_path, so a value written here is found again by
 * entry_value. Reading only looks the element up; writing goes through entry_element, which adds
 * what is missing below /dataRoot.
 */
#include "defaults_values.h"

#include "xml_nodes.h"

namespace presetta::xml {

std::u16string entry_path(std::u16string_view group, std::u16string_view name)
{
    std::u16string path = u"/dataRoot/";
    path += group;
    path += u'/';
    path += name;
    return path;
}

std::optional<platform::Variant> entry_value(IXMLDOMDocument* document, std::u16string_view group,
                                             std::u16string_view name, VARTYPE vt)
{
    if (!document) return std::nullopt;
    const auto node = select_single(document, entry_path(group, name));
    if (!node) return std::nullopt;
    // An element with empty text counts as missing, so the caller's default applies to both.
    const std::u16string text = common::xml::text_of(node.get());
    if (text.empty()) return std::nullopt;
    platform::Variant v(text);
    if (FAILED(v.change_type(vt))) return std::nullopt;
    return v;
}

platform::ComPtr<IXMLDOMNode> entry_element(IXMLDOMDocument* document, std::u16string_view group,
                                            std::u16string_view name)
{
    if (!document) return {};
    if (auto node = select_single(document, entry_path(group, name))) return node;
    const auto root = select_single(document, u"/dataRoot");
    if (!root) return {};
    // Reached only when the entry itself was not found; the group is made first because the new
    // element needs a parent.
    const auto group_node = common::xml::child_element(document, root.get(), group);
    if (!group_node) return {};
    auto element = create_element(document, name);
    if (!element || FAILED(append(group_node.get(), element.get()))) return {};
    platform::ComPtr<IXMLDOMNode> node;
    element->QueryInterface(node.put());
    return node;
}

bool write_entry(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name,
                 std::u16string_view text)
{
    const auto node = entry_element(document, group, name);
    return node && SUCCEEDED(common::xml::set_text(node.get(), text));
}

}  // namespace presetta::xml
