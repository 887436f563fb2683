#pragma once
// Web searches and links of the views: a search's parameter template takes values of the object
// it runs on in its placeholders, each value percent-encoded as UTF-8, at any length; an address
// is told apart as a web page or something else (which the views open only after asking).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace common {

// The value as UTF-8 with every byte except letters, digits and "-._~" written as %XX.
std::u16string PercentEncode(std::u16string_view value);

// Replaces the first `key` in the text by the encoded value; nothing without one.
void ReplaceFirstEncoded(std::u16string& text, std::u16string_view key, std::u16string_view value);

// Replaces every `key` from the left by the encoded text that `ask` answers, asking once for
// each; a text put in is never searched again.
void ReplaceEachAsked(std::u16string& text, std::u16string_view key, const std::function<std::u16string()>& ask);

// Whether the address is an http or https address (the scheme in any case).
bool IsWebAddress(std::u16string_view address);

}  // namespace common
