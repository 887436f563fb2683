#pragma once
// The web companion pane without a browser engine, for the editor's tests, the benchmarks and
// the fuzz targets: a stand-in browser that keeps what the pane posts, the pane making that
// browser, and stand-in surroundings (the project and the panes the protocol tells) that log
// the panes' calls. No test framework here: the bench and fuzz builds include it too.
#include <platform/com/com_ptr.h>
#include <platform/frame/docking.h>
#include <platform/frame/frame_window.h>
#include <platform/text/convert.h>
#include <schedra/iplanwork.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stand_in_browser.h"
#include "web_messages.h"
#include "web_view.h"

namespace veltax_test {

// A browser that takes every post the pane makes: kept as UTF-16 text (unless `keep` is off,
// then only the last one's length), refused when `refuse` is on. `on_post` runs for each post
// before it is kept, as a page answering inside the post would. The caller owns it.
class StandInBrowser final : public apps_common_test::StandInBrowserBase {
public:
    std::vector<std::u16string> posted;
    std::size_t last_units = 0;
    bool keep = true;
    bool refuse = false;
    std::function<void(LPCWSTR)> on_post;

    // The posted texts as UTF-8.
    std::vector<std::string> posted_utf8() const
    {
        std::vector<std::string> out;
        out.reserve(posted.size());
        for (const std::u16string& text : posted)
            out.push_back(platform::utf16_to_utf8(text));
        return out;
    }

    void destroy() override {}
    void detach() override {}
    bool postWebMessageAsJson(LPCWSTR json) override
    {
        if (refuse) return false;
        if (on_post) on_post(json);
        last_units = std::char_traits<char16_t>::length(json);
        if (keep) posted.emplace_back(json);
        return true;
    }
    bool postWebMessageAsString(LPCWSTR) override { return true; }
};

// The pane with the browser the caller gives it (none: the browser's start fails).
class StandInWebPane final : public veltax::CWebView {
public:
    apps_common::WebView2Wrapper* made = nullptr;

    // The pane docked at the bottom of `frame` with `browser` made at once; false when either failed.
    bool Start(platform::frame::FrameWindow* frame, apps_common::WebView2Wrapper* browser, UINT id,
               bool visible = true)
    {
        made = browser;
        return Create(frame, u"ブラウザ", id, platform::frame::DOCK_BOTTOM, {300, 200}, visible) && MakeBrowserNow();
    }

protected:
    apps_common::WebView2Wrapper* CreateBrowser() override { return made; }
};

// What the stand-in surroundings answer and what they were asked.
struct WebHostLog {
    std::vector<std::string> calls;              // the panes' calls in order
    std::function<platform::ComPtr<IPlanwork>()> project;  // the active project (none when empty)
    // Opening a project a page sent while none was open; without it the open is logged and
    // answered with `open_answer`.
    std::function<bool(IUnknown*)> open;
    bool open_answer = true;
};

// The main frame's panes as the protocol sees them: the project the log names, every pane call
// logged.
class StandInProjectHost final : public veltax::WebProjectHost {
public:
    explicit StandInProjectHost(std::shared_ptr<WebHostLog> log) : log_(std::move(log)) {}
    platform::ComPtr<IPlanwork> ActiveProject() override
    {
        return log_->project ? log_->project() : platform::ComPtr<IPlanwork>();
    }
    void FormViewDetach() override { log_->calls.push_back("form detach"); }
    void FormViewAttach(IUnknown* p) override { log_->calls.push_back(p ? "form attach" : "form attach null"); }
    void PrintPanelRefresh() override { log_->calls.push_back("print refresh"); }
    void NetworkViewAttach(IUnknown*) override { log_->calls.push_back("network attach"); }
    bool OpenProject(IUnknown* p) override
    {
        log_->calls.push_back(p ? "open" : "open null");
        return log_->open ? log_->open(p) : log_->open_answer;
    }

private:
    std::shared_ptr<WebHostLog> log_;
};

// Surroundings whose active project is always `project`.
inline std::unique_ptr<veltax::WebProjectHost> StandInHostOf(IPlanwork* project)
{
    auto log = std::make_shared<WebHostLog>();
    log->project = [kept = platform::ComPtr<IPlanwork>(project)] { return kept; };
    return std::make_unique<StandInProjectHost>(std::move(log));
}

}  // namespace veltax_test
