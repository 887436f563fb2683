/*
 * Drives the editor's network view inside one process, so a test can send it commands and read
 * back the project, the tabs and the calls made to the panes. SetUp puts in a source that makes
 * fake panes and points the document environment at the running program. After that, start() or
 * open_sample() brings up the frame and view, and the accessors read everything through view_. The
 * fakes hold no state of their own: they read their answers from one shared log and record calls
 * in it, so a test steers and checks them through that log. TearDown puts the replaced globals
 * back.
 */
#pragma once
// The view tests' program: the editor's template with its document, main frame and network view
// host, started without a file, then the checked-in sample opened from a scratch copy. The panes
// around the view are fakes that log what the view asks of them.
#include <common/text_convert.h>
#include <platform/com/dispatch.h>
#include <platform/frame/doc_template.h>
#include <platform/testing/paths.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <arrowpane/iprojview.h>
#include <filesystem>
#include <memory>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "doc_template.h"
#include "doc_test_support.h"
#include "main_frame.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_view.h"
#include "velta_view_panes.h"

namespace veltax_test {

using platform::ComPtr;

// What the view asked of the panes.
struct PaneLog {
    // Enabled and visible are separate switches: the pane counts as shown only when both are true,
    // so a test can hide it while it stays enabled.
    bool property_enabled = true;
    bool property_visible = true;
    std::vector<std::pair<int, int>> categories;  // ShowPropertyCategory calls
    int property_shown = 0;
    int web_shown = 0;
    ComPtr<IUnknown> browser;
    ComPtr<IUnknown> helper;
    std::vector<std::string> calls;  // form view and print panel
};

class FakeViewPanes final : public veltax::ViewPanes {
public:
    explicit FakeViewPanes(std::shared_ptr<PaneLog> log) : log_(std::move(log)) {}
    bool PropertyPaneEnabled() override { return log_->property_enabled; }
    bool PropertyPaneShown() override { return log_->property_enabled && log_->property_visible; }
    void ShowPropertyCategory(int category, int index) override { log_->categories.emplace_back(category, index); }
    // Answers with the category of the latest logged call, or 0 when there is none. After {2, -1}
    // and {3, -1} it gives 3, and a test that clears the list also resets this answer.
    int PropertyCategory() override { return log_->categories.empty() ? 0 : log_->categories.back().first; }
    void ShowPropertyPane() override
    {
        ++log_->property_shown;
        log_->property_visible = true;
    }
    void ShowWebPane() override { ++log_->web_shown; }
    ComPtr<IUnknown> WebBrowser() override { return log_->browser; }
    ComPtr<IUnknown> ShellHelper() override { return log_->helper; }
    void FormViewDetach() override { log_->calls.push_back("form detach"); }
    void FormViewAttach(IUnknown* project) override
    {
        log_->calls.push_back(project ? "form attach" : "form attach null");
    }
    void FormViewSetSystem(IUnknown* system) override
    {
        log_->calls.push_back(system ? "form system" : "form system null");
    }
    void FormViewInit(int mode) override { log_->calls.push_back("form init " + std::to_string(mode)); }
    void PrintPanelRefresh() override { log_->calls.push_back("print refresh"); }
    // push_back returns nothing, so the comma expression supplies the true that reports a
    // successful print.
    bool PrintPanelPrint() override { return log_->calls.push_back("print"), true; }
    void ShowPrintPanes() override { log_->calls.push_back("print panes"); }
    // Left out of the log on purpose of comparison: tests match the whole call list, and redraws
    // do not appear in it.
    void RedrawFrame() override {}

private:
    std::shared_ptr<PaneLog> log_;
};

class ViewHostTest : public VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        // The lambda captures this local shared pointer rather than the fixture, so each fake it
        // makes keeps the log alive by itself.
        auto log = log_;
        before_ = veltax::SetViewPanesSource(
            [log](veltax::CMainFrame*) { return std::make_unique<FakeViewPanes>(log); });
        veltax::RefreshPending = FALSE;
        // The copy must be taken before the two assignments below, or TearDown would restore the
        // test's own hooks.
        saved_env_ = veltax::doc_environment();
        // Both hooks read the globals when called, not now, so they see the system object and
        // startup flag as they are at that moment.
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return veltax::g_bStartup != 0; };
    }
    void TearDown() override
    {
        view_ = nullptr;
        // The base class tears down while the fake panes source and the test environment are still
        // in place; they are restored only afterwards.
        VeltaAppTest::TearDown();
        veltax::SetViewPanesSource(std::move(before_));
        veltax::RefreshPending = FALSE;
        veltax::doc_environment() = saved_env_;
    }

    // The program started without a file: the view exists, no project is open.
    veltax::CVeltaXView& start()
    {
        EXPECT_TRUE(make_app().InitInstance());
        frame_ = dynamic_cast<veltax::CMainFrame*>(app_->m_pMainWnd);
        EXPECT_NE(frame_, nullptr);
        view_ = frame_ ? dynamic_cast<veltax::CVeltaXView*>(frame_->GetActiveView()) : nullptr;
        EXPECT_NE(view_, nullptr);
        return *view_;
    }
    // The sample opened (a scratch copy) in the started program.
    veltax::CVeltaXView& open_sample()
    {
        // A program already started by the test is kept. After finish() a test must set view_ to
        // null, or this check would go on using the old view.
        if (!view_) start();
        // Tests save the document, so they work on a copy and leave the checked-in sample
        // unchanged. Overwriting lets one test open the sample more than once.
        const auto copy = scratch_.path() / "sample.veltax";
        std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                       "data/samples/sample.veltax",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        EXPECT_NE(app_->OpenDocumentFile(copy.u16string()), nullptr);
        // Handles messages posted during opening, so the test begins with them already processed.
        platform::ui::pump_messages();
        return *view_;
    }

    // A borrowed pointer that callers do not release, null until the view exists and has a
    // project.
    IPlanwork* project() const { return view_ ? view_->project() : nullptr; }
    ComPtr<IProjLayers> layers() const
    {
        ComPtr<IProjLayers> out;
        if (project()) project()->QueryInterface(IID_IProjLayers, out.put_void());
        return out;
    }
    SHORT layer_count() const
    {
        SHORT n = 0;
        if (auto l = layers()) l->get_Count(&n);
        return n;
    }
    ComPtr<IDispatch> layer_at(SHORT i) const
    {
        ComPtr<IDispatch> item;
        if (auto l = layers()) l->Item(i, item.put());
        return item;
    }
    std::u16string layer_name(SHORT i) const
    {
        ComPtr<IRostel> r;
        if (auto item = layer_at(i)) item->QueryInterface(IID_IRostel, r.put_void());
        platform::Bstr name;
        if (r) r->get_Name(name.put());
        return name.str();
    }
    SHORT current_index() const
    {
        ComPtr<IUnknown> current;
        // Stays -1 when there is no project or no current layer.
        SHORT at = -1;
        if (project() && SUCCEEDED(project()->get_CurrentLayer(current.put())) && current)
            layers()->FindIndex(current.get(), &at);
        return at;
    }
    ComPtr<IQCmdProc> engine() const
    {
        ComPtr<IQCmdProc> out;
        if (project()) project()->QueryInterface(IID_IQCmdProc, out.put_void());
        return out;
    }
    // Includes the new-layer tab at the end, so the sample's 4 layers give 5 labels.
    std::vector<std::u16string> tab_labels() const
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < view_->m_wndLayerTab.GetTabsNum(); ++i)
            out.push_back(view_->m_wndLayerTab.GetTabLabel(i));
        return out;
    }
    // Runs a command's update handler through the view's routing.
    platform::frame::CommandUI update_of(UINT id)
    {
        // The result is a snapshot of one update pass; after changing the view mode or selection,
        // call this again.
        platform::frame::CommandUI ui(id);
        view_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }
    // Sends the command without running its update handler first, so a disabled command still
    // reaches the view's routing.
    void command(UINT id) { view_->OnCmdMsg(id, platform::frame::CommandCode::command, nullptr); }

    // Created with the fixture, so tests can set pane flags or the browser before the program
    // starts.
    std::shared_ptr<PaneLog> log_ = std::make_shared<PaneLog>();
    veltax::ViewPanesSource before_;
    veltax::DocEnvironment saved_env_;
    veltax::CMainFrame* frame_ = nullptr;
    veltax::CVeltaXView* view_ = nullptr;
    Scratch scratch_{"view"};
};

}  // namespace veltax_test
