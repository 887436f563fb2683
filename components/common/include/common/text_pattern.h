#pragma once
// Text patterns: "%s" in a pattern stands for a value ("タイトル：%s", "%s 殿"). The codes are
// found by the date formatter's code scanner, so a pattern is read the same way whether it
// formats a text or a date.
#include <string>
#include <string_view>

namespace common {

// Replaces the first "%s" of `pattern` with `text` and drops a "%" that ends the result; the
// result is left in `pattern`. The value is inserted as it is ("%" or codes inside it are not
// read). Date codes are kept as they stand, wherever they are, and a "%s" after them is still
// replaced; a second "%s" stays. Always answers true.
bool FormatTextWithPattern(std::u16string_view text, std::u16string& pattern);

}  // namespace common
