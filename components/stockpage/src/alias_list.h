#pragma once
// Alias lists: the display names the colour and font pages give an object's properties. A list
// is JSON text, an array of {"key": property name, "alias": display name} (the members of a
// top-level object are read the same way).
#include <platform/com/types.h>

#include <map>
#include <string>

namespace stockpage {

using AliasMap = std::map<std::u16string, std::u16string>;

enum class AliasKind { Color, Font };

// The page's built-in table for properties that no list names.
const AliasMap& default_aliases(AliasKind kind);

// Reads a list. A null text, text that is not JSON, and a list that yields no entry give the
// default table; elements that are not objects with string "key" and "alias" are skipped.
AliasMap read_alias_list(LPCOLESTR text, AliasKind kind);

}  // namespace stockpage
