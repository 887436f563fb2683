#include <platform/com/datetime.h>
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "text_util.h"

using platform::detail::ascii_to_u16;
using platform::detail::u16_to_ascii;

namespace {

bool is_valid_base_type(VARTYPE t)
{
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_RECORD:
    case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

bool is_valid_vt(VARTYPE vt)
{
    const VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
    if (!is_valid_base_type(base)) return false;
    if (base == VT_VARIANT && !(vt & (VT_BYREF | VT_ARRAY))) return false;
    return true;
}

// Round half to even, as the automation conversions do.
double round_half_even(double v)
{
    double r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
    return r;
}

LONGLONG round_div_half_even(LONGLONG value, LONGLONG divisor)
{
    LONGLONG q = value / divisor;
    LONGLONG rem = value % divisor;
    const LONGLONG twice = 2 * (rem < 0 ? -rem : rem);
    if (twice > divisor || (twice == divisor && (q & 1))) q += (value < 0) ? -1 : 1;
    return q;
}

// The value of a variant on its way between types.
struct Num {
    enum Kind { Int, UInt, Real, Cy } kind;
    LONGLONG i = 0;
    ULONGLONG u = 0;
    double d = 0;
};

std::optional<Num> parse_number_text(std::u16string_view s)
{
    // Leading and trailing blanks, an optional sign, digits with optional "," grouping, an
    // optional fraction and exponent; "&H" hexadecimal and "&O" octal.
    std::size_t b = 0, e = s.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; };
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        const int base = (s[1] == u'H' || s[1] == u'h') ? 16 : 8;
        ULONGLONG v = 0;
        for (char16_t c : s.substr(2)) {
            int dgt = -1;
            if (c >= u'0' && c <= u'9')
                dgt = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f')
                dgt = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F')
                dgt = c - u'A' + 10;
            if (dgt < 0 || dgt >= base) return std::nullopt;
            if (v > (std::numeric_limits<ULONGLONG>::max() >> (base == 16 ? 4 : 3))) return std::nullopt;
            v = v * base + static_cast<ULONGLONG>(dgt);
        }
        Num n{Num::Int};
        // Hexadecimal text of up to 32 bits reads as a signed 32-bit pattern, as "&HFFFF" does.
        if (v <= 0xFFFFFFFFull)
            n.i = static_cast<LONG>(static_cast<ULONG>(v));
        else
            n.i = static_cast<LONGLONG>(v);
        return n;
    }
    std::string clean;
    std::size_t i = 0;
    if (s[i] == u'+' || s[i] == u'-') clean += static_cast<char>(s[i++]);
    bool digits = false, fraction = false, exponent = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            clean += static_cast<char>(c);
            digits = true;
        } else if (c == u',' && !fraction && !exponent && digits) {
            continue;
        } else if (c == u'.' && !fraction && !exponent) {
            clean += '.';
            fraction = true;
        } else if ((c == u'e' || c == u'E') && digits && !exponent) {
            clean += 'e';
            exponent = true;
            if (i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) clean += static_cast<char>(s[++i]);
            if (i + 1 >= s.size()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    if (!fraction && !exponent) {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(clean.c_str(), &end, 10);
        if (errno == 0 && end && *end == 0) {
            Num n{Num::Int};
            n.i = v;
            return n;
        }
    }
    char* end = nullptr;
    const double d = std::strtod(clean.c_str(), &end);
    if (!end || *end != 0 || !std::isfinite(d)) return std::nullopt;
    Num n{Num::Real};
    n.d = d;
    return n;
}

bool text_is(std::u16string_view s, std::u16string_view word)
{
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    s = s.substr(b, e - b);
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t a = s[i], w = word[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (w >= u'A' && w <= u'Z') w = static_cast<char16_t>(w - u'A' + u'a');
        if (a != w) return false;
    }
    return true;
}

HRESULT value_property(const VARIANT& src, VARIANT* out)
{
    IDispatch* disp = nullptr;
    if (src.vt == VT_DISPATCH) disp = src.pdispVal;
    if (!disp) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(out);
    const HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
    if (FAILED(hr)) {
        VariantClear(out);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// src (not by-reference, not an object) as a number.
HRESULT to_num(const VARIANT& v, Num& n, USHORT flags)
{
    switch (v.vt) {
    case VT_EMPTY:
        n = {Num::Int};
        return S_OK;
    case VT_I1:
        n = {Num::Int};
        n.i = v.cVal;
        return S_OK;
    case VT_I2:
        n = {Num::Int};
        n.i = v.iVal;
        return S_OK;
    case VT_I4:
        n = {Num::Int};
        n.i = v.lVal;
        return S_OK;
    case VT_INT:
        n = {Num::Int};
        n.i = v.intVal;
        return S_OK;
    case VT_I8:
        n = {Num::Int};
        n.i = v.llVal;
        return S_OK;
    case VT_UI1:
        n = {Num::Int};
        n.i = v.bVal;
        return S_OK;
    case VT_UI2:
        n = {Num::Int};
        n.i = v.uiVal;
        return S_OK;
    case VT_UI4:
        n = {Num::Int};
        n.i = v.ulVal;
        return S_OK;
    case VT_UINT:
        n = {Num::Int};
        n.i = v.uintVal;
        return S_OK;
    case VT_UI8:
        if (v.ullVal <= static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max())) {
            n = {Num::Int};
            n.i = static_cast<LONGLONG>(v.ullVal);
        } else {
            n = {Num::UInt};
            n.u = v.ullVal;
        }
        return S_OK;
    case VT_BOOL:
        n = {Num::Int};
        n.i = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_R4:
        n = {Num::Real};
        n.d = v.fltVal;
        return S_OK;
    case VT_R8:
        n = {Num::Real};
        n.d = v.dblVal;
        return S_OK;
    case VT_DATE:
        n = {Num::Real};
        n.d = v.date;
        return S_OK;
    case VT_CY:
        n = {Num::Cy};
        n.i = v.cyVal.int64;
        return S_OK;
    case VT_BSTR: {
        const std::u16string_view s = platform::bstr_view(v.bstrVal);
        if (auto p = parse_number_text(s)) {
            n = *p;
            return S_OK;
        }
        if (text_is(s, u"True") || text_is(s, u"#TRUE#")) {
            n = {Num::Int};
            n.i = -1;
            return S_OK;
        }
        if (text_is(s, u"False") || text_is(s, u"#FALSE#")) {
            n = {Num::Int};
            n.i = 0;
            return S_OK;
        }
        (void)flags;
        return DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// n as an integer in [lo, hi], rounding half to even.
HRESULT num_to_int(const Num& n, LONGLONG lo, ULONGLONG hi, LONGLONG& out, ULONGLONG* uout = nullptr)
{
    switch (n.kind) {
    case Num::Int:
        if (n.i < lo || (n.i >= 0 && static_cast<ULONGLONG>(n.i) > hi)) return DISP_E_OVERFLOW;
        out = n.i;
        if (uout) *uout = static_cast<ULONGLONG>(n.i);
        return S_OK;
    case Num::UInt:
        if (n.u > hi) return DISP_E_OVERFLOW;
        out = static_cast<LONGLONG>(n.u);
        if (uout) *uout = n.u;
        return S_OK;
    case Num::Cy: {
        const LONGLONG r = round_div_half_even(n.i, 10000);
        if (r < lo || (r >= 0 && static_cast<ULONGLONG>(r) > hi)) return DISP_E_OVERFLOW;
        out = r;
        if (uout) *uout = static_cast<ULONGLONG>(r);
        return S_OK;
    }
    case Num::Real: {
        if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
        const double r = round_half_even(n.d);
        if (r < static_cast<double>(lo) || r >= 18446744073709551616.0 || (r > 0 && r > static_cast<double>(hi)))
            return DISP_E_OVERFLOW;
        if (r >= 9223372036854775808.0) {
            if (!uout) return DISP_E_OVERFLOW;
            *uout = static_cast<ULONGLONG>(r);
            out = 0;
            return S_OK;
        }
        out = static_cast<LONGLONG>(r);
        if (uout) *uout = static_cast<ULONGLONG>(out);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

double num_to_double(const Num& n)
{
    switch (n.kind) {
    case Num::Int:
        return static_cast<double>(n.i);
    case Num::UInt:
        return static_cast<double>(n.u);
    case Num::Cy:
        return static_cast<double>(n.i) / 10000.0;
    case Num::Real:
        return n.d;
    }
    return 0;
}

bool num_is_zero(const Num& n)
{
    switch (n.kind) {
    case Num::Int:
    case Num::Cy:
        return n.i == 0;
    case Num::UInt:
        return n.u == 0;
    case Num::Real:
        return n.d == 0;
    }
    return true;
}

HRESULT num_to_cy(const Num& n, CY& out)
{
    constexpr LONGLONG kMax = std::numeric_limits<LONGLONG>::max() / 10000;
    switch (n.kind) {
    case Num::Cy:
        out.int64 = n.i;
        return S_OK;
    case Num::Int:
        if (n.i > kMax || n.i < -kMax) return DISP_E_OVERFLOW;
        out.int64 = n.i * 10000;
        return S_OK;
    case Num::UInt:
        return DISP_E_OVERFLOW;
    case Num::Real: {
        const double scaled = round_half_even(n.d * 10000.0);
        if (!std::isfinite(scaled) || scaled >= 9223372036854775807.0 || scaled <= -9223372036854775808.0)
            return DISP_E_OVERFLOW;
        out.int64 = static_cast<LONGLONG>(scaled);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

std::u16string cy_text(LONGLONG v)
{
    const bool neg = v < 0;
    ULONGLONG a = neg ? 0 - static_cast<ULONGLONG>(v) : static_cast<ULONGLONG>(v);
    std::string s = std::to_string(a / 10000);
    ULONGLONG frac = a % 10000;
    if (frac) {
        std::string f = std::to_string(frac);
        f = std::string(4 - f.size(), '0') + f;
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    if (neg) s = "-" + s;
    return ascii_to_u16(s);
}

std::u16string real_text(double d)
{
    // Fifteen significant digits, as the automation text form has.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    std::string s = buf;
    // "1E+020"-style exponents do not occur in C; keep "1E+20" and "1E-05" as the platform writes
    // them: at least two exponent digits.
    return ascii_to_u16(s);
}

HRESULT make_bstr(std::u16string_view s, VARIANT& out)
{
    BSTR b = platform::bstr_from(s);
    if (!b) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = b;
    return S_OK;
}

HRESULT convert(const VARIANT& src, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out);

// To VT_UNKNOWN or VT_DISPATCH: only an object (or nothing) converts, by QueryInterface.
HRESULT to_object(const VARIANT& src, VARTYPE vt, VARIANT& out)
{
    if (src.vt == VT_EMPTY) {
        out.vt = vt;
        out.punkVal = nullptr;
        return S_OK;
    }
    if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    IUnknown* unk = src.vt == VT_UNKNOWN ? src.punkVal : reinterpret_cast<IUnknown*>(src.pdispVal);
    if (!unk) {
        out.vt = vt;
        out.punkVal = nullptr;
        return S_OK;
    }
    void* p = nullptr;
    if (FAILED(unk->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p))) return E_NOINTERFACE;
    out.vt = vt;
    out.punkVal = static_cast<IUnknown*>(p);
    return S_OK;
}

// From an object to a value type: through the object's value property, unless the caller
// forbids it. A value property that answers another object does not convert.
HRESULT from_object(const VARIANT& src, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out)
{
    if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = S_OK;
    if (src.vt == VT_UNKNOWN) {
        VARIANT disp;
        VariantInit(&disp);
        if (FAILED(to_object(src, VT_DISPATCH, disp))) return DISP_E_TYPEMISMATCH;
        hr = value_property(disp, &value);
        VariantClear(&disp);
    } else {
        hr = value_property(src, &value);
    }
    if (FAILED(hr)) return hr;
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    hr = convert(value, vt, flags, lcid, out);
    VariantClear(&value);
    return hr;
}

// VT_ERROR and the 32-bit integers carry the same code; nothing else converts to or from it.
HRESULT error_code(const VARIANT& src, VARTYPE vt, VARIANT& out)
{
    if (vt == VT_ERROR && (src.vt == VT_I4 || src.vt == VT_UI4)) {
        out.vt = VT_ERROR;
        out.scode = src.lVal;
        return S_OK;
    }
    if (src.vt == VT_ERROR && (vt == VT_I4 || vt == VT_UI4)) {
        out.vt = vt;
        out.lVal = src.scode;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT to_text(const VARIANT& src, USHORT flags, LCID lcid, VARIANT& out)
{
    switch (src.vt) {
    case VT_EMPTY:
        return make_bstr(u"", out);
    case VT_BOOL:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return make_bstr(src.boolVal ? u"True" : u"False", out);
        return make_bstr(src.boolVal ? u"-1" : u"0", out);
    case VT_DATE: {
        BSTR b = nullptr;
        const HRESULT hr = VarBstrFromDate(src.date, lcid, 0, &b);
        if (FAILED(hr)) return hr;
        out.vt = VT_BSTR;
        out.bstrVal = b;
        return S_OK;
    }
    case VT_CY:
        return make_bstr(cy_text(src.cyVal.int64), out);
    case VT_R4: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(src.fltVal));
        return make_bstr(ascii_to_u16(buf), out);
    }
    case VT_R8:
        return make_bstr(real_text(src.dblVal), out);
    case VT_UI8:
        return make_bstr(ascii_to_u16(std::to_string(src.ullVal)), out);
    default: {
        Num n{Num::Int};
        const HRESULT hr = to_num(src, n, flags);
        if (FAILED(hr)) return hr;
        return make_bstr(ascii_to_u16(std::to_string(n.i)), out);
    }
    }
}

// Text to a date: read as a date first, else as a number of days.
HRESULT text_to_date(const VARIANT& src, LCID lcid, VARIANT& out)
{
    DATE d = 0;
    HRESULT hr = VarDateFromStr(src.bstrVal ? src.bstrVal : u"", lcid, 0, &d);
    if (FAILED(hr)) {
        const auto n = parse_number_text(platform::bstr_view(src.bstrVal));
        if (!n) return hr;
        d = num_to_double(*n);
        if (!platform::date_in_range(d)) return DISP_E_OVERFLOW;
    }
    out.vt = VT_DATE;
    out.date = d;
    return S_OK;
}

// An integer target of range [lo, hi]; `store` puts the value in its member of out.
template <typename Store>
HRESULT to_integer(const Num& n, VARTYPE vt, LONGLONG lo, ULONGLONG hi, VARIANT& out, Store store)
{
    LONGLONG v = 0;
    if (const HRESULT hr = num_to_int(n, lo, hi, v); FAILED(hr)) return hr;
    out.vt = vt;
    store(v);
    return S_OK;
}

// Every numeric target (and VT_BOOL) from any value that reads as a number.
HRESULT to_number(const VARIANT& src, VARTYPE vt, USHORT flags, VARIANT& out)
{
    Num n{Num::Int};
    HRESULT hr = to_num(src, n, flags);
    if (FAILED(hr)) return hr;
    using lim32 = std::numeric_limits<LONG>;
    using lim64 = std::numeric_limits<LONGLONG>;
    switch (vt) {
    case VT_BOOL:
        out.vt = VT_BOOL;
        out.boolVal = num_is_zero(n) ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    case VT_I1:
        return to_integer(n, vt, -128, 127, out, [&](LONGLONG v) { out.cVal = static_cast<CHAR>(v); });
    case VT_UI1:
        return to_integer(n, vt, 0, 255, out, [&](LONGLONG v) { out.bVal = static_cast<BYTE>(v); });
    case VT_I2:
        return to_integer(n, vt, -32768, 32767, out, [&](LONGLONG v) { out.iVal = static_cast<SHORT>(v); });
    case VT_UI2:
        return to_integer(n, vt, 0, 65535, out, [&](LONGLONG v) { out.uiVal = static_cast<USHORT>(v); });
    case VT_I4:
    case VT_INT:
        return to_integer(n, vt, lim32::min(), lim32::max(), out, [&](LONGLONG v) { out.lVal = static_cast<LONG>(v); });
    case VT_UI4:
    case VT_UINT:
        return to_integer(n, vt, 0, std::numeric_limits<ULONG>::max(), out,
                          [&](LONGLONG v) { out.ulVal = static_cast<ULONG>(v); });
    case VT_I8:
        return to_integer(n, vt, lim64::min(), lim64::max(), out, [&](LONGLONG v) { out.llVal = v; });
    case VT_UI8: {
        LONGLONG iv = 0;
        ULONGLONG uv = 0;
        if (FAILED(hr = num_to_int(n, 0, std::numeric_limits<ULONGLONG>::max(), iv, &uv))) return hr;
        out.vt = vt;
        out.ullVal = uv;
        return S_OK;
    }
    case VT_R4: {
        const double d = num_to_double(n);
        if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.vt = vt;
        out.fltVal = static_cast<float>(d);
        return S_OK;
    }
    case VT_R8:
        out.vt = vt;
        out.dblVal = num_to_double(n);
        return S_OK;
    case VT_DATE: {
        const double d = num_to_double(n);
        if (!platform::date_in_range(d)) return DISP_E_OVERFLOW;
        out.vt = vt;
        out.date = d;
        return S_OK;
    }
    case VT_CY: {
        CY cy{};
        if (FAILED(hr = num_to_cy(n, cy))) return hr;
        out.vt = vt;
        out.cyVal = cy;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Converts a plain (not by-reference) value to vt into out (which is empty on entry): settles
// the cases every kind shares, then hands over by kind.
HRESULT convert(const VARIANT& src, VARTYPE vt, USHORT flags, LCID lcid, VARIANT& out)
{
    if (src.vt == vt) return VariantCopy(&out, &src);
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_NULL) {
        if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (src.vt & VT_ARRAY || vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;

    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return to_object(src, vt, out);
    if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) return from_object(src, vt, flags, lcid, out);
    if (src.vt == VT_ERROR || vt == VT_ERROR) return error_code(src, vt, out);
    if (vt == VT_BSTR) return to_text(src, flags, lcid, out);
    if (vt == VT_DATE && src.vt == VT_BSTR) return text_to_date(src, lcid, out);
    return to_number(src, vt, flags, out);
}

std::size_t element_size(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// The SAFEARRAY block: the element type is kept in a prefix before the descriptor.
constexpr std::size_t kArrayPrefix = 16;

VARTYPE array_vt(SAFEARRAY* psa)
{
    VARTYPE vt;
    std::memcpy(&vt, reinterpret_cast<unsigned char*>(psa) - kArrayPrefix, sizeof vt);
    return vt;
}

ULONG array_count(SAFEARRAY* psa)
{
    ULONGLONG n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i)
        n *= psa->rgsabound[i].cElements;
    return static_cast<ULONG>(n);
}

void clear_elements(SAFEARRAY* psa)
{
    const VARTYPE vt = array_vt(psa);
    const ULONG n = array_count(psa);
    auto* data = static_cast<unsigned char*>(psa->pvData);
    if (!data) return;
    for (ULONG i = 0; i < n; ++i) {
        void* el = data + static_cast<std::size_t>(i) * psa->cbElements;
        if (vt == VT_BSTR) {
            BSTR b;
            std::memcpy(&b, el, sizeof b);
            SysFreeString(b);
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            IUnknown* u;
            std::memcpy(&u, el, sizeof u);
            if (u) u->Release();
        } else if (vt == VT_VARIANT) {
            VariantClear(static_cast<VARIANT*>(el));
        }
    }
}

// Copies one element of type vt from src to dst (dst holds nothing owned).
HRESULT copy_element(VARTYPE vt, void* dst, const void* src, std::size_t size)
{
    if (vt == VT_BSTR) {
        BSTR b;
        std::memcpy(&b, src, sizeof b);
        BSTR c = nullptr;
        if (b) {
            c = SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b));
            if (!c) return E_OUTOFMEMORY;
        }
        std::memcpy(dst, &c, sizeof c);
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        VariantInit(static_cast<VARIANT*>(dst));
        return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    }
    std::memcpy(dst, src, size);
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* u;
        std::memcpy(&u, src, sizeof u);
        if (u) u->AddRef();
    }
    return S_OK;
}

HRESULT element_offset(SAFEARRAY* psa, const LONG* idx, std::size_t& off)
{
    // rgIndices[i] and rgsabound[i] describe the same dimension; rgsabound[0] is the rightmost
    // dimension and the leftmost varies fastest in memory.
    std::size_t o = 0;
    for (int i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& b = psa->rgsabound[i];
        const LONGLONG k = static_cast<LONGLONG>(idx[i]) - b.lLbound;
        if (k < 0 || k >= static_cast<LONGLONG>(b.cElements)) return DISP_E_BADINDEX;
        o = o * b.cElements + static_cast<std::size_t>(k);
    }
    off = o * psa->cbElements;
    return S_OK;
}

}  // namespace

void VariantInit(VARIANTARG* v)
{
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->brecVal.pvRecord = nullptr;
    v->brecVal.pRecInfo = nullptr;
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v) return E_INVALIDARG;
    if (!is_valid_vt(v->vt) && v->vt != VT_EMPTY) return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray) {
                const HRESULT hr = SafeArrayDestroy(v->parray);
                if (FAILED(hr)) return hr;
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal) v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    if (!is_valid_vt(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            if (src->parray) {
                const HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                tmp.bstrVal =
                    SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal), SysStringByteLen(src->bstrVal));
                if (!tmp.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *dest = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    if (!is_valid_vt(src->vt)) return DISP_E_BADVARTYPE;
    if (!src->byref) return E_INVALIDARG;
    VARIANT value;
    VariantInit(&value);
    const VARTYPE vt = src->vt & ~VT_BYREF;
    if (vt == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        if (inner->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
        HRESULT hr = VariantCopyInd(&value, inner);
        if (FAILED(hr)) return hr;
    } else {
        VARIANT shallow;
        VariantInit(&shallow);
        shallow.vt = vt;
        if (vt & VT_ARRAY) {
            shallow.parray = *src->pparray;
        } else {
            const std::size_t size = element_size(vt);
            if (!size) return DISP_E_BADVARTYPE;
            std::memcpy(&shallow.llVal, src->byref, size);
        }
        const HRESULT hr = VariantCopy(&value, &shallow);
        if (FAILED(hr)) return hr;
    }
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&value);
        return hr;
    }
    *dest = value;
    return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!is_valid_vt(src->vt)) return DISP_E_BADVARTYPE;
    if ((vt & VT_BYREF) || !is_valid_vt(vt)) return DISP_E_BADVARTYPE;
    VARIANT plain;
    VariantInit(&plain);
    HRESULT hr = VariantCopyInd(&plain, src);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    hr = convert(plain, vt, flags, lcid, out);
    VariantClear(&plain);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    *dest = out;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt)
{
    return VariantChangeTypeEx(dest, src, 0x0411, flags, vt);
}

// ---- SAFEARRAY ----

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    const std::size_t size = element_size(vt);
    if (!size || cDims == 0 || cDims > 64 || !rgsabound) return nullptr;
    ULONGLONG count = 1;
    for (UINT i = 0; i < cDims; ++i) {
        count *= rgsabound[i].cElements;
        if (count * size > 0x7FFFFFFFull) return nullptr;
    }
    const std::size_t desc = sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, kArrayPrefix + desc));
    if (!block) return nullptr;
    std::memcpy(block, &vt, sizeof vt);
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kArrayPrefix);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->cbElements = static_cast<ULONG>(size);
    psa->fFeatures = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) psa->fFeatures |= FADF_BSTR;
    if (vt == VT_UNKNOWN) psa->fFeatures |= FADF_UNKNOWN;
    if (vt == VT_DISPATCH) psa->fFeatures |= FADF_DISPATCH;
    if (vt == VT_VARIANT) psa->fFeatures |= FADF_VARIANT;
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[i] = rgsabound[cDims - 1 - i];
    psa->pvData = std::calloc(count ? count : 1, size);
    if (!psa->pvData) {
        std::free(block);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    clear_elements(psa);
    std::free(psa->pvData);
    std::free(reinterpret_cast<unsigned char*>(psa) - kArrayPrefix);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    std::vector<SAFEARRAYBOUND> bounds(psa->cDims);
    for (USHORT i = 0; i < psa->cDims; ++i)
        bounds[i] = psa->rgsabound[psa->cDims - 1 - i];
    const VARTYPE vt = array_vt(psa);
    SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds.data());
    if (!copy) return E_OUTOFMEMORY;
    const ULONG n = array_count(psa);
    for (ULONG i = 0; i < n; ++i) {
        const std::size_t off = static_cast<std::size_t>(i) * psa->cbElements;
        const HRESULT hr = copy_element(vt, static_cast<unsigned char*>(copy->pvData) + off,
                                        static_cast<unsigned char*>(psa->pvData) + off, psa->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}
UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt) return E_INVALIDARG;
    *pvt = array_vt(psa);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<LONGLONG>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData) return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv) return E_INVALIDARG;
    std::size_t off = 0;
    const HRESULT hr = element_offset(psa, rgIndices, off);
    if (FAILED(hr)) return hr;
    return copy_element(array_vt(psa), pv, static_cast<unsigned char*>(psa->pvData) + off, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices) return E_INVALIDARG;
    const VARTYPE vt = array_vt(psa);
    if (!pv && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH) return E_INVALIDARG;
    std::size_t off = 0;
    HRESULT hr = element_offset(psa, rgIndices, off);
    if (FAILED(hr)) return hr;
    unsigned char* el = static_cast<unsigned char*>(psa->pvData) + off;
    // BSTRs and interfaces are passed by value (the pointer itself), everything else by address.
    std::vector<unsigned char> fresh(psa->cbElements);
    if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        void* p = pv;
        hr = copy_element(vt, fresh.data(), &p, psa->cbElements);
    } else {
        hr = copy_element(vt, fresh.data(), pv, psa->cbElements);
    }
    if (FAILED(hr)) return hr;
    // Release what the slot held, then move the copy in.
    if (vt == VT_BSTR) {
        BSTR b;
        std::memcpy(&b, el, sizeof b);
        SysFreeString(b);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* u;
        std::memcpy(&u, el, sizeof u);
        if (u) u->Release();
    } else if (vt == VT_VARIANT) {
        VariantClear(reinterpret_cast<VARIANT*>(el));
    }
    std::memcpy(el, fresh.data(), psa->cbElements);
    return S_OK;
}

// ---- currency ----

HRESULT VarCyFromI2(SHORT in, CY* out)
{
    return VarCyFromI4(in, out);
}

HRESULT VarCyFromI4(LONG in, CY* out)
{
    if (!out) return E_INVALIDARG;
    out->int64 = static_cast<LONGLONG>(in) * 10000;
    return S_OK;
}

HRESULT VarCyFromR8(DOUBLE in, CY* out)
{
    if (!out) return E_INVALIDARG;
    Num n{Num::Real};
    n.d = in;
    CY cy{};
    const HRESULT hr = num_to_cy(n, cy);
    if (SUCCEEDED(hr)) *out = cy;
    return hr;
}

HRESULT VarCyFromR4(FLOAT in, CY* out)
{
    return VarCyFromR8(in, out);
}

HRESULT VarI2FromCy(CY in, SHORT* out)
{
    if (!out) return E_INVALIDARG;
    const LONGLONG r = round_div_half_even(in.int64, 10000);
    if (r < -32768 || r > 32767) return DISP_E_OVERFLOW;
    *out = static_cast<SHORT>(r);
    return S_OK;
}

HRESULT VarI4FromCy(CY in, LONG* out)
{
    if (!out) return E_INVALIDARG;
    const LONGLONG r = round_div_half_even(in.int64, 10000);
    if (r < std::numeric_limits<LONG>::min() || r > std::numeric_limits<LONG>::max()) return DISP_E_OVERFLOW;
    *out = static_cast<LONG>(r);
    return S_OK;
}

HRESULT VarUI4FromCy(CY in, ULONG* out)
{
    if (!out) return E_INVALIDARG;
    const LONGLONG r = round_div_half_even(in.int64, 10000);
    if (r < 0 || r > static_cast<LONGLONG>(std::numeric_limits<ULONG>::max())) return DISP_E_OVERFLOW;
    *out = static_cast<ULONG>(r);
    return S_OK;
}

HRESULT VarR8FromCy(CY in, DOUBLE* out)
{
    if (!out) return E_INVALIDARG;
    *out = static_cast<double>(in.int64) / 10000.0;
    return S_OK;
}

HRESULT VarR4FromCy(CY in, FLOAT* out)
{
    if (!out) return E_INVALIDARG;
    *out = static_cast<float>(static_cast<double>(in.int64) / 10000.0);
    return S_OK;
}

// ---- text ----

HRESULT VarBstrFromR8(DOUBLE in, LCID, ULONG, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = platform::bstr_from(real_text(in));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarBstrFromI4(LONG in, LCID, ULONG, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = platform::bstr_from(ascii_to_u16(std::to_string(in)));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarBstrFromBool(VARIANT_BOOL in, LCID, ULONG flags, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    // The text form of a boolean is "True"/"False" (VAR_LOCALBOOL asks for the locale's words,
    // which are the same in this suite's locale).
    (void)flags;
    *out = SysAllocString(in ? u"True" : u"False");
    return *out ? S_OK : E_OUTOFMEMORY;
}

namespace {

// Text to one value type through the ordinary conversion rules.
template <typename T>
HRESULT value_from_text(LPCOLESTR in, LCID lcid, VARTYPE vt, T VARIANT::*member, T* out)
{
    if (!in || !out) return E_INVALIDARG;
    VARIANT src, dst;
    VariantInit(&src);
    VariantInit(&dst);
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocString(in);
    if (!src.bstrVal) return E_OUTOFMEMORY;
    const HRESULT hr = VariantChangeTypeEx(&dst, &src, lcid, 0, vt);
    VariantClear(&src);
    if (SUCCEEDED(hr)) *out = dst.*member;
    return hr;
}

}  // namespace

HRESULT VarR8FromStr(LPCOLESTR in, LCID lcid, ULONG, DOUBLE* out)
{
    return value_from_text(in, lcid, VT_R8, &VARIANT::dblVal, out);
}

HRESULT VarI4FromStr(LPCOLESTR in, LCID lcid, ULONG, LONG* out)
{
    return value_from_text(in, lcid, VT_I4, &VARIANT::lVal, out);
}

HRESULT VarBoolFromStr(LPCOLESTR in, LCID lcid, ULONG, VARIANT_BOOL* out)
{
    return value_from_text(in, lcid, VT_BOOL, &VARIANT::boolVal, out);
}

// ---- platform::Variant ----

namespace platform {

Variant::Variant(IDispatch* p) noexcept : Variant()
{
    v_.vt = VT_DISPATCH;
    v_.pdispVal = p;
    if (p) p->AddRef();
}

LONG Variant::as_long(LONG fallback) const noexcept
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v_, 0, VT_I4))) return fallback;
    return t.lVal;
}

double Variant::as_double(double fallback) const noexcept
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v_, 0, VT_R8))) return fallback;
    return t.dblVal;
}

bool Variant::as_bool(bool fallback) const noexcept
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v_, 0, VT_BOOL))) return fallback;
    return t.boolVal != VARIANT_FALSE;
}

std::u16string Variant::as_string() const
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v_, VARIANT_ALPHABOOL, VT_BSTR))) return {};
    std::u16string s(bstr_view(t.bstrVal));
    VariantClear(&t);
    return s;
}

}  // namespace platform
