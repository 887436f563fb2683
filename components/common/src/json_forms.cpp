#include <common/json_forms.h>
#include <platform/com/color.h>
#include <platform/com/variant.h>

#include <cmath>

namespace common {

namespace {
constexpr JsonNames kColorChannels{"b", "g", "r"};
constexpr JsonNames kDateFields{"day", "hour", "min", "month", "sec", "year"};
}  // namespace

void WriteColorJson(JsonWriter& out, OLE_COLOR color)
{
    out.begin_object();
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &rgb)))
        out.members(kColorChannels, 0, 0, 0);
    else
        out.members(kColorChannels, GetBValue(rgb), GetGValue(rgb), GetRValue(rgb));
    out.end_object();
}

Json ColorToJson(OLE_COLOR color)
{
    return JsonTreeOf([color](JsonWriter& out) { WriteColorJson(out, color); });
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

void WriteDateJson(JsonWriter& out, DATE date)
{
    out.begin_object();
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        out.members(kDateFields, -1, -1, -1, -1, -1, -1);
    else
        out.members(kDateFields, st.wDay, st.wHour, st.wMinute, st.wMonth, st.wSecond, st.wYear);
    out.end_object();
}

Json DateToJson(DATE date)
{
    return JsonTreeOf([date](JsonWriter& out) { WriteDateJson(out, date); });
}

DATE JsonToDate(const Json& value)
{
    // The reads that leave the value as it is: a missing member, and a value that is no object,
    // give the default. The members are looked up by their names as they are.
    const auto part = [&](const char* name, int def) {
        static const Json none;
        const auto it = value.is_object() ? value.find(name) : value.end();
        const Json& member = value.is_object() && it != value.end() ? *it : none;
        return static_cast<WORD>(static_cast<unsigned>(JsonIntOf(member, def)) & 0xFFFF);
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
