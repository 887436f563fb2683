// The Windows-shaped code page functions over the conversions of this module.
#include <platform/text/convert.h>

#include <cstring>

#include "text_internal.h"

namespace {

enum class Page { utf8, cp932, unknown };

Page page_of(UINT cp)
{
    switch (cp) {
    case CP_UTF8:
        return Page::utf8;
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case platform::ansi_code_page:
        return Page::cp932;
    default:
        return Page::unknown;
    }
}

// Copies the result when the buffer can take it; answers the count, or 0 when it cannot.
template <typename Char> int deliver(const std::basic_string<Char>& result, Char* dst, int capacity)
{
    if (result.size() > static_cast<std::size_t>(INT32_MAX)) return 0;
    const int n = static_cast<int>(result.size());
    if (capacity == 0) return n;
    if (n > capacity) return 0;
    std::memcpy(dst, result.data(), result.size() * sizeof(Char));
    return n;
}

}  // namespace

UINT GetACP()
{
    return platform::ansi_code_page;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar)
{
    const Page page = page_of(codePage);
    if (page == Page::unknown || !src || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !dst))
        return 0;
    const DWORD allowed = page == Page::utf8 ? MB_ERR_INVALID_CHARS : (MB_ERR_INVALID_CHARS | MB_PRECOMPOSED);
    if (flags & ~allowed) return 0;
    const std::size_t len = cbMultiByte == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(cbMultiByte);
    bool bad = false;
    const std::u16string out = page == Page::utf8 ? platform::detail::utf8_decode({src, len}, &bad)
                                                  : platform::detail::cp932_decode({src, len}, &bad);
    if (bad && (flags & MB_ERR_INVALID_CHARS)) return 0;
    return deliver(out, dst, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar)
{
    const Page page = page_of(codePage);
    if (page == Page::unknown || !src || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !dst))
        return 0;
    const std::size_t len =
        cchWideChar == -1 ? std::char_traits<char16_t>::length(src) + 1 : static_cast<std::size_t>(cchWideChar);
    std::string out;
    if (page == Page::utf8) {
        if ((flags & ~WC_ERR_INVALID_CHARS) || lpDefaultChar || lpUsedDefaultChar) return 0;
        bool bad = false;
        out = platform::detail::utf8_encode({src, len}, &bad);
        if (bad && (flags & WC_ERR_INVALID_CHARS)) return 0;
    } else {
        if (flags & ~WC_NO_BEST_FIT_CHARS) return 0;
        // The default character is one character of the code page: one byte, or a lead and a trail.
        std::string_view def = "?";
        if (lpDefaultChar && lpDefaultChar[0]) {
            const auto lead = static_cast<unsigned char>(lpDefaultChar[0]);
            def = std::string_view(lpDefaultChar, platform::is_cp932_lead_byte(lead) && lpDefaultChar[1] ? 2 : 1);
        }
        bool used = false;
        out = platform::detail::cp932_encode({src, len}, def, !(flags & WC_NO_BEST_FIT_CHARS), &used, nullptr);
        if (lpUsedDefaultChar) *lpUsedDefaultChar = used ? TRUE : FALSE;
    }
    return deliver(out, dst, cbMultiByte);
}
