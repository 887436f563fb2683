// Text comparison. Locale-aware comparison uses ICU's Japanese collation; the normalising
// flags are applied to the texts before they are collated, so that NORM_IGNORECASE ignores
// case and nothing else (ICU's strengths would also drop width and kana differences).
#include <platform/text/compare.h>

#include <memory>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr open_collator(const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr c(ucol_open(locale, &status));
    if (U_FAILURE(status)) return nullptr;
    // Canonically equivalent texts (composed or decomposed) compare equal.
    ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // Japanese tailoring tells kana types apart only at the quaternary level and widths not at
    // all; Windows tells both apart unless asked not to, so the identical level breaks ties.
    ucol_setStrength(c.get(), UCOL_IDENTICAL);
    return c;
}

// A collator is not safe to share between threads; each thread keeps its own.
UCollator* collator(bool invariant)
{
    thread_local CollatorPtr japanese = open_collator("ja_JP");
    thread_local CollatorPtr root = open_collator("");
    return invariant ? root.get() : japanese.get();
}

template <typename Map> std::u16string map_code_points(std::u16string_view s, Map map)
{
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c;
        U16_NEXT(s.data(), i, s.size(), c);
        const UChar32 m = U_IS_SURROGATE(c) ? c : map(c);
        if (m < 0) continue;  // dropped
        if (U_IS_BMP(m)) {
            out.push_back(static_cast<char16_t>(m));
        } else {
            out.push_back(U16_LEAD(m));
            out.push_back(U16_TRAIL(m));
        }
    }
    return out;
}

// Half-width katakana to full-width, with the sound marks as combining marks so that the
// collator's normalisation joins "ｶﾞ" into "ガ".
constexpr char16_t halfwidth_katakana[] = u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナ"
                                          u"ニヌネノハヒフヘホマミムメモヤユヨラリルレロワン\u3099\u309A";

UChar32 fold_width(UChar32 c)
{
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
    if (c == 0x3000) return 0x20;
    if (c >= 0xFF61 && c <= 0xFF9F) return halfwidth_katakana[c - 0xFF61];
    switch (c) {
    case 0xFFE0:
        return 0xA2;
    case 0xFFE1:
        return 0xA3;
    case 0xFFE2:
        return 0xAC;
    case 0xFFE3:
        return 0xAF;
    case 0xFFE4:
        return 0xA6;
    case 0xFFE5:
        return 0xA5;
    case 0xFFE6:
        return 0x20A9;
    default:
        return c;
    }
}

std::u16string prepare(std::u16string_view s, DWORD flags)
{
    std::u16string t(s);
    if (flags & NORM_IGNOREWIDTH) t = map_code_points(t, fold_width);
    if (flags & NORM_IGNOREKANATYPE)
        t = map_code_points(t, [](UChar32 c) { return c >= 0x3041 && c <= 0x3096 ? c + 0x60 : c; });
    if (flags & NORM_IGNORENONSPACE) {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
        if (U_SUCCESS(status)) {
            std::u16string d(t.size() * 3 + 8, u'\0');
            const int32_t n = unorm2_normalize(nfd, t.data(), static_cast<int32_t>(t.size()), d.data(),
                                               static_cast<int32_t>(d.size()), &status);
            if (U_SUCCESS(status)) {
                d.resize(static_cast<std::size_t>(n));
                // Japanese sound marks are not accents: keep them, or "か" would equal "が".
                t = map_code_points(d, [](UChar32 c) -> UChar32 {
                    return u_charType(c) == U_NON_SPACING_MARK && c != 0x3099 && c != 0x309A ? -1 : c;
                });
            }
        }
    }
    if (flags & NORM_IGNORESYMBOLS)
        t = map_code_points(t, [](UChar32 c) -> UChar32 {
            return u_ispunct(c) || u_isspace(c) || u_charType(c) == U_MATH_SYMBOL ||
                           u_charType(c) == U_CURRENCY_SYMBOL || u_charType(c) == U_MODIFIER_SYMBOL ||
                           u_charType(c) == U_OTHER_SYMBOL
                       ? -1
                       : c;
        });
    if (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE))
        t = map_code_points(t, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
    return t;
}

int three_way(std::u16string_view a, std::u16string_view b, bool invariant, DWORD flags)
{
    const std::u16string x = prepare(a, flags);
    const std::u16string y = prepare(b, flags);
    UCollator* c = collator(invariant);
    if (!c) return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
    switch (ucol_strcoll(c, x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int CompareString(LCID locale, DWORD flags, LPCWSTR s1, int cch1, LPCWSTR s2, int cch2)
{
    if (!s1 || !s2 || cch1 < -1 || cch2 < -1) return 0;
    constexpr DWORD known = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | LINGUISTIC_IGNORECASE |
                            SORT_STRINGSORT | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH;
    if (flags & ~known) return 0;
    const std::u16string_view a(s1,
                                cch1 == -1 ? std::char_traits<char16_t>::length(s1) : static_cast<std::size_t>(cch1));
    const std::u16string_view b(s2,
                                cch2 == -1 ? std::char_traits<char16_t>::length(s2) : static_cast<std::size_t>(cch2));
    return three_way(a, b, locale == LOCALE_INVARIANT, flags) + 2;
}

int lstrlen(LPCWSTR s)
{
    return s ? static_cast<int>(std::char_traits<char16_t>::length(s)) : 0;
}

int lstrcmp(LPCWSTR s1, LPCWSTR s2)
{
    if (!s1 || !s2) return s1 ? 1 : s2 ? -1 : 0;
    return CompareString(LOCALE_USER_DEFAULT, 0, s1, -1, s2, -1) - 2;
}

int lstrcmpi(LPCWSTR s1, LPCWSTR s2)
{
    if (!s1 || !s2) return s1 ? 1 : s2 ? -1 : 0;
    return CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s1, -1, s2, -1) - 2;
}

namespace platform {

int collate(std::u16string_view a, std::u16string_view b, bool ignore_case)
{
    return three_way(a, b, false, ignore_case ? NORM_IGNORECASE : 0);
}

int compare_ordinal_ignore_case(std::u16string_view a, std::u16string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        UChar32 x;
        UChar32 y;
        U16_NEXT(a.data(), i, a.size(), x);
        U16_NEXT(b.data(), j, b.size(), y);
        x = u_foldCase(x, U_FOLD_CASE_DEFAULT);
        y = u_foldCase(y, U_FOLD_CASE_DEFAULT);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::u16string fold_case(std::u16string_view s)
{
    return map_code_points(s, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::u16string to_upper(std::u16string_view s)
{
    return map_code_points(s, [](UChar32 c) { return u_toupper(c); });
}

std::u16string to_lower(std::u16string_view s)
{
    return map_code_points(s, [](UChar32 c) { return u_tolower(c); });
}

}  // namespace platform
