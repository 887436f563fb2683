#include "web_visit_history.h"

namespace apps_common {

namespace {

char16_t web_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool web_same_no_case(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && WebStartsWithNoCase(a, b);
}

}  // namespace

bool WebStartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (web_lower(text[i]) != web_lower(prefix[i])) return false;
    return true;
}

bool WebNavigationIsRecorded(std::u16string_view address) { return !WebStartsWithNoCase(address, u"data:"); }

void WebHistory::Reset(std::u16string_view start)
{
    entries_.assign(1, std::u16string(start));
    index_ = -1;
    stepping_ = false;
}

std::optional<std::u16string> WebHistory::Record(std::u16string_view address)
{
    if (web_same_no_case(address, u"about:blank")) return std::nullopt;
    // The address a back or forward step reached is already in the list.
    if (stepping_) {
        stepping_ = false;
        return std::nullopt;
    }
    const std::u16string_view current =
        index_ >= 0 && index_ < static_cast<int>(entries_.size()) ? std::u16string_view(entries_[index_])
                                                                   : std::u16string_view(u"NoHistory");
    if (web_same_no_case(address, current)) return std::nullopt;
    entries_.resize(static_cast<size_t>(index_ + 1));
    entries_.emplace_back(address);
    ++index_;
    return std::u16string(address);
}

bool WebHistory::BeginStep()
{
    if (stepping_ || locked_) return false;
    stepping_ = true;
    return true;
}

// The step flag stays until the browser reports the page the step reached (the built-in pages
// are real navigations of the program's scheme and are reported like any other).
std::optional<std::u16string> WebHistory::BackTaken(std::u16string_view start)
{
    if (index_ < 0) return std::nullopt;
    --index_;
    return index_ < 0 ? std::u16string(start) : entries_[index_];
}

std::optional<std::u16string> WebHistory::ForwardTaken()
{
    if (index_ >= static_cast<int>(entries_.size()) - 1) return std::nullopt;
    ++index_;
    return entries_[index_];
}

}  // namespace apps_common
