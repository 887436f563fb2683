#include <common/json_forms.h>
#include <platform/com/color.h>
#include <platform/com/variant.h>

#include <cmath>

namespace common {

Json ColorToJson(OLE_COLOR color)
{
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &rgb))) return Json{{"r", 0}, {"g", 0}, {"b", 0}};
    return Json{{"r", GetRValue(rgb)}, {"g", GetGValue(rgb)}, {"b", GetBValue(rgb)}};
}

COLORREF JsonToColor(const Json& value, COLORREF def)
{
    // Any number is taken (a fraction toward zero), then its low byte: 300 gives 44.
    const auto channel = [](const Json& v, const char* name, COLORREF& out) {
        if (!v.is_object()) return false;
        const auto it = v.find(name);
        if (it == v.end() || !it->is_number()) return false;
        long long n;
        if (it->is_number_float()) {
            const double d = std::trunc(it->get<double>());
            if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return false;
            n = static_cast<long long>(d);
        } else if (it->is_number_unsigned()) {
            n = static_cast<long long>(it->get<unsigned long long>() & 0xFF);
        } else {
            n = it->get<long long>();
        }
        out = static_cast<COLORREF>(static_cast<unsigned long long>(n) & 0xFF);
        return true;
    };
    COLORREF r = 0, g = 0, b = 0;
    if (!channel(value, "r", r) || !channel(value, "g", g) || !channel(value, "b", b)) return def;
    return r | (g << 8) | (b << 16);
}

Json DateToJson(DATE date)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return Json{{"year", -1}, {"month", -1}, {"day", -1}, {"hour", -1}, {"min", -1}, {"sec", -1}};
    return Json{{"year", st.wYear}, {"month", st.wMonth}, {"day", st.wDay},
                {"hour", st.wHour}, {"min", st.wMinute},  {"sec", st.wSecond}};
}

DATE JsonToDate(const Json& value)
{
    Json source = value;  // the typed reads add missing members; the caller's value stays
    const auto part = [&](const char* name, int def) {
        return static_cast<WORD>(static_cast<unsigned>(JsonGetInt(source, name, def)) & 0xFFFF);
    };
    SYSTEMTIME st{};
    st.wYear = part("year", 1900);
    st.wMonth = part("month", 1);
    st.wDay = part("day", 1);
    st.wHour = part("hour", 0);
    st.wMinute = part("min", 0);
    st.wSecond = part("sec", 0);
    st.wMilliseconds = 0;
    DATE out = 0.0;
    if (!SystemTimeToVariantTime(&st, &out)) return 0.0;
    return out;
}

}  // namespace common
