// Arbitrary bytes as UTF-8, as CP932, as a format pattern and as a number typed into a box.
// Beyond not crashing, the conversions must be stable: decoding never fails, and what was
// decoded survives the trip back and forth unchanged; the narrower number reads are the wide
// one's value clamped to their range.
#include <platform/text.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string from_utf8 = platform::utf8_to_utf16(bytes);
    if (platform::utf8_to_utf16(platform::utf16_to_utf8(from_utf8)) != from_utf8) std::abort();

    const std::u16string from_cp932 = platform::cp932_to_utf16(bytes);
    bool lossy = false;
    const std::string back = platform::utf16_to_cp932(from_cp932, &lossy);
    // Only replacement characters (from ill-formed input) may fail to map back.
    if (!lossy && platform::cp932_to_utf16(back) != from_cp932) std::abort();

    // The same bytes read as UTF-16 make a pattern; every argument kind is tried.
    std::u16string pattern(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        pattern[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    (void)platform::format_checked(pattern, 123456789LL);
    (void)platform::format_checked(pattern, -1.5e300);
    (void)platform::format_checked(pattern, std::u16string_view(u"text"));
    (void)platform::format_checked(from_utf8, {std::u16string_view(u"a"), 1LL, 2.0});

    const long long wide = _wtoi64(from_utf8.c_str());
    if (_wtoi(from_utf8.c_str()) != std::clamp<long long>(wide, INT_MIN, INT_MAX) ||
        _wtol(from_utf8.c_str()) != std::clamp<long long>(wide, INT32_MIN, INT32_MAX))
        std::abort();
    return 0;
}
