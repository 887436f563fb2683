#include <common/web_search.h>
#include <platform/text/convert.h>

namespace common {

std::u16string PercentEncode(std::u16string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (char ch : platform::utf16_to_utf8(value)) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(u'%');
            out.push_back(static_cast<char16_t>(kHex[c >> 4]));
            out.push_back(static_cast<char16_t>(kHex[c & 15]));
        }
    }
    return out;
}

namespace {

// Answers where the search may go on, npos when there was no key.
std::size_t replace_encoded_at(std::u16string& text, std::u16string_view key, std::u16string_view value,
                               std::size_t from)
{
    const std::size_t at = text.find(key, from);
    if (at == std::u16string::npos) return at;
    const std::u16string encoded = PercentEncode(value);
    text.replace(at, key.size(), encoded);
    return at + encoded.size();
}

}  // namespace

void ReplaceFirstEncoded(std::u16string& text, std::u16string_view key, std::u16string_view value)
{
    replace_encoded_at(text, key, value, 0);
}

void ReplaceEachAsked(std::u16string& text, std::u16string_view key, const std::function<std::u16string()>& ask)
{
    for (std::size_t from = 0; (from = text.find(key, from)) != std::u16string::npos;)
        from = replace_encoded_at(text, key, ask ? ask() : std::u16string(), from);
}

bool IsWebAddress(std::u16string_view address)
{
    const auto starts = [&](std::u16string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = address[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return starts(u"http://") || starts(u"https://");
}

}  // namespace common
