/*
 * Reduces the monitors' rectangles and primary flags to a hash and compares it with the one kept
 * in the profile. Data runs from the system's enumeration through JSON to hex digits, so the order
 * of the monitors counts too. Between calls only the profile entry holds state.
 */
#include "monitor_check.h"

#include <platform/frame/app.h>
#include <platform/ui/service.h>

#include <nlohmann/json.hpp>

#include "signed_json.h"

namespace veltax {

namespace {

BOOL monitor_check_collect(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    // TRUE keeps the enumeration going; FALSE would end it after this monitor.
    return TRUE;
}

std::string monitor_check_ascii(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // The fingerprint is hexadecimal; any other character can only make it differ.
        if (c > 0x7f) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

}  // namespace

MonitorList EnumerateMonitors()
{
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, monitor_check_collect, reinterpret_cast<LPARAM>(&handles));
    MonitorList out;
    for (HMONITOR h : handles) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfo(h, &info)) out.push_back(info);
    }
    return out;
}

nlohmann::json BuildMonitorLayout(const MonitorList& monitors)
{
    nlohmann::json layout;  // null without a monitor
    // The first push_back turns the null into an array. A 1920-wide second screen moved from the
    // right of an equal primary to its left changes its left from 1920 to -1920, and with it the
    // fingerprint.
    for (const MONITORINFO& m : monitors)
        layout.push_back({{"bottom", m.rcMonitor.bottom},
                          {"is_Primary", m.dwFlags == MONITORINFOF_PRIMARY},
                          {"left", m.rcMonitor.left},
                          {"right", m.rcMonitor.right},
                          {"top", m.rcMonitor.top}});
    return layout;
}

std::string MonitorFingerprint(const MonitorList& monitors)
{
    return Sha512Hex(BuildMonitorLayout(monitors));
}

void StoreMonitorFingerprint(platform::frame::Application& app, const MonitorList& monitors)
{
    const std::string digits = MonitorFingerprint(monitors);
    app.WriteProfileString(kMonitorSection, kMonitorsEntry, std::u16string(digits.begin(), digits.end()));
}

bool MonitorLayoutNeedsReset(platform::frame::Application& app, const MonitorList& monitors)
{
    const std::u16string stored = app.GetProfileString(kMonitorSection, kMonitorsEntry);
    if (stored.empty()) {
        StoreMonitorFingerprint(app, monitors);
        return false;
    }
    // Stored text with a non-ASCII character converts to an empty string, which matches no digits
    // and so leads to the reset.
    if (monitor_check_ascii(stored) == MonitorFingerprint(monitors)) return false;
    AfxMessageBox(kMonitorsChanged, MB_OK);
    // The profile keeps the old value, so another call before a store reports the change again.
    return true;
}

}  // namespace veltax
