#pragma once
// The one rule every editor of item names keeps: a name has to show something. Trees, lists,
// the schedule's item area and the web page all show an item by its name alone, so an item
// whose name is blank cannot be found again nor told apart from its neighbours.
#include <string_view>

namespace rostelstore {

// True when a name would show nothing: empty, or only spaces (Latin or ideographic), tabs and
// line breaks. The editors refuse such a name with a message and keep the item's old one.
inline bool IsBlankItemName(std::u16string_view name)
{
    for (char16_t c : name)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\u3000') return false;
    return true;
}

}  // namespace rostelstore
