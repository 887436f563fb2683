#pragma once
// The program's two built-in pages of its web companion pane (the pane's history is the
// program library's).
#include <optional>
#include <string>
#include <string_view>

#include "web_visit_history.h"

namespace veltax {

inline constexpr std::u16string_view kWebStartPrefix = u"velta://start";
inline constexpr std::u16string_view kWebVersionPrefix = u"velta://version";

// Whether the address is one of the built-in pages.
bool IsBuiltInWebPage(std::u16string_view address);
// The HTML (UTF-8) the program's scheme answers for an address: the start page or the version
// page (showing `version`); none for any other address.
std::optional<std::string> BuiltInWebPage(std::u16string_view address, std::u16string_view version);

using apps_common::WebHistory;
using apps_common::WebNavigationIsRecorded;
using apps_common::WebStartsWithNoCase;

}  // namespace veltax
