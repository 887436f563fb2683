#pragma once
// The monitor arrangement kept beside the saved window layout. A layout saved on one arrangement
// of monitors can put panes off screen on another, so the program stores a fingerprint of the
// arrangement with the layout and loads the layout in its reset form once the arrangement has
// changed.
#include <nlohmann/json_fwd.hpp>
#include <platform/ui/monitor.h>

#include <string>
#include <vector>

namespace platform::frame {
class Application;
}

namespace veltax {

// The monitors in the system's order, as their information reads (unreadable ones are left out).
using MonitorList = std::vector<MONITORINFO>;
MonitorList EnumerateMonitors();

// One object per monitor with its full rectangle (not the work area) and whether its flags are
// exactly the primary flag; JSON null when there is no monitor.
nlohmann::json BuildMonitorLayout(const MonitorList& monitors);
// The SHA-512 digits of the layout's compact text.
std::string MonitorFingerprint(const MonitorList& monitors);

// Where the fingerprint is kept in the program's profile.
inline constexpr char16_t kMonitorSection[] = u"Monitor";
inline constexpr char16_t kMonitorsEntry[] = u"Monitors";
// Shown once when the arrangement changed since the layout was saved.
inline constexpr char16_t kMonitorsChanged[] = u"ディスプレイの環境設定が変更されているため\n画面レイアウトが初期化されます。";

// Writes the arrangement's fingerprint to the profile.
void StoreMonitorFingerprint(platform::frame::Application& app, const MonitorList& monitors);
// Before the saved layout is loaded: with no stored fingerprint the current one is stored and the
// layout applies; a stored one that differs from the current arrangement's is reported to the
// user and asks for the reset layout (true). The new value is stored at the next save only.
bool MonitorLayoutNeedsReset(platform::frame::Application& app, const MonitorList& monitors);

}  // namespace veltax
