// Text and value conversions of the XML DOM.
#include <cstdint>
#include <cstdio>

#include "internal.h"

namespace platform::xml_detail {

namespace {

// Reads exactly `digits` decimal digits at pos.
bool read_number(std::u16string_view s, std::size_t& pos, int digits, int& value)
{
    // On failure pos stays where it was, but value may hold the digits read so far, so callers use
    // it only after true. With digits 4, "202" fails here and "20a4" fails at the a.
    if (pos + static_cast<std::size_t>(digits) > s.size()) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t c = s[pos + i];
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    pos += static_cast<std::size_t>(digits);
    return true;
}

// Steps over c if it is the next character and otherwise leaves pos alone, so calls can be chained
// with || and the first mismatch ends the parse.
bool expect(std::u16string_view s, std::size_t& pos, char16_t c)
{
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

// Takes a date, an optional T with hours and minutes, optional seconds with a fraction, and an
// optional zone. pos moves left to right through the text, and *out is written only on success.
bool parse_iso_datetime(std::u16string_view text, DATE* out)
{
    // Text of nothing but blanks becomes empty here and then fails at the year.
    while (!text.empty() && is_xml_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_xml_blank(text.back()))
        text.remove_suffix(1);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!read_number(text, pos, 4, year) || !expect(text, pos, u'-') || !read_number(text, pos, 2, month) ||
        !expect(text, pos, u'-') || !read_number(text, pos, 2, day))
        return false;
    if (pos < text.size() && text[pos] == u'T') {
        ++pos;
        if (!read_number(text, pos, 2, hour) || !expect(text, pos, u':') || !read_number(text, pos, 2, minute))
            return false;
        if (pos < text.size() && text[pos] == u':') {
            ++pos;
            if (!read_number(text, pos, 2, second)) return false;
            if (pos < text.size() && text[pos] == u'.') {
                ++pos;
                const std::size_t start = pos;
                while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9')
                    ++pos;
                // A point needs at least one digit: "10:20:30." is refused, while "10:20:30.999"
                // gives second 30, without rounding.
                if (pos == start) return false;  // fractions of a second are read and dropped
            }
        }
    }
    // The zone may also follow a bare date, as in "2024-05-01Z".
    if (pos < text.size()) {
        // A zone suffix is accepted and not applied: the suite keeps local calendar dates.
        int zh = 0, zm = 0;
        if (text[pos] == u'Z') {
            ++pos;
        } else if (text[pos] == u'+' || text[pos] == u'-') {
            ++pos;
            if (!read_number(text, pos, 2, zh) || !expect(text, pos, u':') || !read_number(text, pos, 2, zm))
                return false;
            if (zh > 14 || zm > 59) return false;
        }
        // A character that starts no zone leaves pos short of the end, so trailing text is refused
        // here too.
        if (pos != text.size()) return false;
    }
    // ISO years are whole: 0099 is the year 99, before the range of a DATE (the conversion below
    // would read it as 1999).
    if (year < 100 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year through the 400 rule; 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, which keeps the index within 0 to 11. For 2023-02-29 the limit
    // is 28, for 2024-02-29 it is 29.
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    DATE d = 0;
    if (!SystemTimeToVariantTime(&st, &d)) return false;
    *out = d;
    return true;
}

// Gives an empty string when the DATE cannot be converted. The result carries no zone and no
// fraction.
std::u16string format_iso_datetime(DATE d, bool with_time)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(d, &st)) return {};
    // Six WORD fields of at most five digits, five separators and the terminator need 36
    // characters, so the text is never cut.
    char buf[64];
    if (with_time)
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(st.wYear), unsigned(st.wMonth),
                      unsigned(st.wDay), unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond));
    else
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned(st.wYear), unsigned(st.wMonth), unsigned(st.wDay));
    return utf8_to_utf16(buf);
}

// The caller owns the new BSTR and frees it.
HRESULT out_bstr(BSTR* out, std::u16string_view s)
{
    if (!out) return E_POINTER;
    *out = bstr_from(s);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT out_string_variant(VARIANT* out, std::u16string_view s)
{
    if (!out) return E_POINTER;
    // The old content is overwritten without being freed, and the variant stays VT_EMPTY if the
    // allocation below fails.
    VariantInit(out);
    BSTR b = bstr_from(s);
    if (!b) return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = b;
    return S_OK;
}

// The node comes back as a bare pointer: the interface reference taken here is released on return,
// so the caller gets no reference to hold.
xmlNodePtr node_of(IUnknown* p, Document** owner)
{
    // Cleared first, so each failing path leaves a null owner along with the null node.
    if (owner) *owner = nullptr;
    if (!p) return nullptr;
    ComPtr<IXmlNodeAccess> access;
    if (FAILED(p->QueryInterface(IID_IXmlNodeAccess, access.put_void())) || !access) return nullptr;
    if (owner) *owner = access->owner();
    return access->raw_node();
}

namespace {
HRESULT out_long(LONG* out, LONG v)
{
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
}
}  // namespace

HRESULT ParseError::get_errorCode(LONG* v)
{
    return out_long(v, code);
}
HRESULT ParseError::get_line(LONG* v)
{
    return out_long(v, line);
}
// After a parser error this is the int2 value of the libxml2 error, stored by
// Document::parse_into.
HRESULT ParseError::get_linepos(LONG* v)
{
    return out_long(v, linepos);
}
HRESULT ParseError::get_filepos(LONG* v)
{
    return out_long(v, filepos);
}

}  // namespace platform::xml_detail
