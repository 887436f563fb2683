// The monitor arrangement kept beside the saved window layout: its fingerprint, and the start that
// finds the arrangement changed.
#include <nlohmann/json.hpp>

#include <QDockWidget>

#include "app_test_support.h"
#include "main_frame.h"
#include "monitor_check.h"

using namespace veltax_test;
using veltax::MonitorList;

namespace {

MONITORINFO monitor_test_info(LONG left, LONG top, LONG right, LONG bottom, DWORD flags)
{
    MONITORINFO m{};
    m.cbSize = sizeof m;
    m.rcMonitor = {left, top, right, bottom};
    m.rcWork = {left, top, right, bottom - 40};
    m.dwFlags = flags;
    return m;
}

// The arrangement the program sees at its next start.
MonitorList monitor_test_current;

class MonitorTestApp : public TestVeltaXApp {
public:
    MonitorList CurrentMonitors() const override { return monitor_test_current; }
};

// The stored fingerprint, read from the registry (an application object of its own would take
// the running one's place).
std::u16string monitor_test_stored()
{
    platform::RegKey key;
    const std::u16string path = std::u16string(veltax::strings::kProgramKey) + u"\\" + veltax::kMonitorSection;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    char16_t text[256] = {};
    DWORD type = 0, size = sizeof text - sizeof(char16_t);
    if (RegQueryValueEx(key.get(), veltax::kMonitorsEntry, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS)
        return {};
    return text;
}

std::u16string monitor_test_u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

}  // namespace

TEST(MonitorFingerprintTest, DescribesEachMonitorsFullRectangleAndPrimaryFlag)
{
    const MonitorList one{monitor_test_info(0, 0, 1920, 1080, MONITORINFOF_PRIMARY)};
    // The text the digest is taken of, and the digest sha512sum gives for that text.
    EXPECT_EQ(veltax::BuildMonitorLayout(one).dump(),
              R"([{"bottom":1080,"is_Primary":true,"left":0,"right":1920,"top":0}])");
    EXPECT_EQ(veltax::MonitorFingerprint(one),
              "7d412c96027bdfe41c6c0cc167d11859bff1e27458d21ec41cd3ef2c02d4266e55fbf11731d2ef6c541c602cdc2930f997ef9"
              "1fe46a57054b0aee2dbf4718762");
    // No monitor at all: the JSON null value.
    EXPECT_TRUE(veltax::BuildMonitorLayout({}).is_null());
    EXPECT_EQ(veltax::MonitorFingerprint({}),
              "04f8ff2682604862e405bf88de102ed7710ac45c1205957625e4ee3e5f5a2241e453614acc451345b91bafc88f38804019c7492"
              "444595674e94e8cf4be53817f");
    // Primary only when the flags are exactly the primary flag.
    EXPECT_FALSE(veltax::BuildMonitorLayout({monitor_test_info(0, 0, 10, 10, MONITORINFOF_PRIMARY | 2)})[0]["is_Primary"]);

    // Moving the primary monitor, or adding one, changes the fingerprint.
    const MonitorList moved{monitor_test_info(1920, 0, 3840, 1080, MONITORINFOF_PRIMARY)};
    const MonitorList two{one[0], monitor_test_info(1920, 0, 3200, 1024, 0)};
    EXPECT_NE(veltax::MonitorFingerprint(moved), veltax::MonitorFingerprint(one));
    EXPECT_NE(veltax::MonitorFingerprint(two), veltax::MonitorFingerprint(one));
}

TEST(MonitorFingerprintTest, EnumeratesTheScreensOfTheSession)
{
    const MonitorList monitors = veltax::EnumerateMonitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(veltax::BuildMonitorLayout(monitors).size(), monitors.size());
}

class MonitorLayoutTest : public VeltaAppTest {
protected:
    // Ends the running program as its user does: the main window closes (saving its layout).
    void close_program()
    {
        if (app_ && app_->m_pMainWnd) app_->m_pMainWnd->OnClose();
        finish();
    }
    veltax::CMainFrame& start_with(MonitorList monitors)
    {
        close_program();
        monitor_test_current = std::move(monitors);
        veltax::g_bStartup = 1;
        app_ = std::make_unique<MonitorTestApp>();
        EXPECT_TRUE(app_->InitInstance());
        auto* frame = dynamic_cast<veltax::CMainFrame*>(app_->m_pMainWnd);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    std::size_t monitor_boxes() const
    {
        std::size_t n = 0;
        for (const auto& box : ui_->boxes) n += box.text == veltax::kMonitorsChanged;
        return n;
    }
};

TEST_F(MonitorLayoutTest, AChangedArrangementResetsTheLayoutOnceAndIsStoredAtTheNextExit)
{
    const MonitorList one{monitor_test_info(0, 0, 1920, 1080, MONITORINFOF_PRIMARY)};
    const MonitorList two{one[0], monitor_test_info(1920, 0, 3200, 1024, 0)};

    // First start: stored at once, no message.
    veltax::CMainFrame* frame = &start_with(one);
    EXPECT_EQ(monitor_test_stored(), monitor_test_u16(veltax::MonitorFingerprint(one)));
    EXPECT_EQ(monitor_boxes(), 0u);
    ASSERT_TRUE(frame->m_wndProperties.IsVisible());
    frame->m_wndProperties.ShowPane(false);

    // Same arrangement: the saved layout (property pane hidden) comes back.
    frame = &start_with(one);
    EXPECT_EQ(monitor_boxes(), 0u);
    EXPECT_FALSE(frame->m_wndProperties.IsVisible());

    // A second monitor: told once, the frame keeps its default layout, the old value stays until exit.
    frame = &start_with(two);
    EXPECT_EQ(monitor_boxes(), 1u);
    EXPECT_TRUE(frame->m_wndProperties.IsVisible());
    EXPECT_FALSE(app_->m_bResetLayout);
    EXPECT_EQ(monitor_test_stored(), monitor_test_u16(veltax::MonitorFingerprint(one)));
    close_program();
    EXPECT_EQ(monitor_test_stored(), monitor_test_u16(veltax::MonitorFingerprint(two)));

    start_with(two);
    EXPECT_EQ(monitor_boxes(), 1u);
}
