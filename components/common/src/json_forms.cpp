#include <common/json_forms.h>
#include <common/json_helpers.h>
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
    if (!value.is_object()) return def;
    // A colour stands in most objects of a project: its channels are found in one walk.
    static constexpr std::string_view kChannels[] = {"b", "g", "r"};
    JsonMembers channels(kChannels);
    channels.point_at(value);
    // Any number is taken (a fraction toward zero), then its low byte: 300 gives 44.
    const auto channel = [&](std::size_t at, COLORREF& out) {
        const Json& v = channels[at];
        if (!v.is_number()) return false;
        long long n;
        if (v.is_number_float()) {
            const double d = std::trunc(v.get<double>());
            if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return false;
            n = static_cast<long long>(d);
        } else if (v.is_number_unsigned()) {
            n = static_cast<long long>(v.get<unsigned long long>() & 0xFF);
        } else {
            n = v.get<long long>();
        }
        out = static_cast<COLORREF>(static_cast<unsigned long long>(n) & 0xFF);
        return true;
    };
    COLORREF r = 0, g = 0, b = 0;
    if (!channel(2, r) || !channel(1, g) || !channel(0, b)) return def;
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
    // give the default. Every node carries a date: its members are found in one walk.
    static constexpr std::string_view kFields[] = {"day", "hour", "min", "month", "sec", "year"};
    JsonMembers fields(kFields);
    fields.point_at(value);
    const auto part = [&](std::size_t at, int def) {
        return static_cast<WORD>(static_cast<unsigned>(JsonIntOf(fields[at], def)) & 0xFFFF);
    };
    SYSTEMTIME st{};
    st.wYear = part(5, 1900);
    st.wMonth = part(3, 1);
    st.wDay = part(0, 1);
    st.wHour = part(1, 0);
    st.wMinute = part(2, 0);
    st.wSecond = part(4, 0);
    st.wMilliseconds = 0;
    DATE out = 0.0;
    if (!SystemTimeToVariantTime(&st, &out)) return 0.0;
    return out;
}

}  // namespace common
