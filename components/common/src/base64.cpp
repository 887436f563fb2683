#include <common/base64.h>

namespace common {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t* data, std::size_t count)
{
    std::string out;
    if (!data || count == 0) return out;
    out.resize(Base64EncodedSize(count));
    Base64EncodeTo(data, count, out.data());
    return out;
}

char* Base64EncodeTo(const std::uint8_t* data, std::size_t count, char* out) noexcept
{
    if (!data || count == 0) return out;
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out[0] = kAlphabet[(v >> 18) & 0x3F];
        out[1] = kAlphabet[(v >> 12) & 0x3F];
        out[2] = kAlphabet[(v >> 6) & 0x3F];
        out[3] = kAlphabet[v & 0x3F];
        out += 4;
    }
    const std::size_t rest = count - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (rest == 2) v |= std::uint32_t(data[i + 1]) << 8;
        out[0] = kAlphabet[(v >> 18) & 0x3F];
        out[1] = kAlphabet[(v >> 12) & 0x3F];
        out[2] = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        out[3] = '=';
        out += 4;
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int have = 0;
    for (char c : text) {
        const int s = sextet(c);
        if (s < 0) break;  // "=" or any character outside the alphabet ends the text
        group = (group << 6) | static_cast<std::uint32_t>(s);
        if (++have == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            have = 0;
        }
    }
    if (have == 2) {
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (have == 3) {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace common
