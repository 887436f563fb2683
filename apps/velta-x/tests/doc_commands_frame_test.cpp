// The document's commands in the program's main frame: the layer commands switch the property
// pane the way the network view does, through the frame's panes, and only while the pane is
// enabled and visible; the print-form switches act on the print-form pane's control.
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "doc_commands.h"
#include "doc_commands_fake.h"
#include "main_frame.h"
#include "tablon_faces.h"
#include "velta_doc.h"
#include "velta_view_panes.h"
#include "view_fixture.h"

namespace {

using namespace veltax_test;
using platform::frame::CommandCode;

// A main frame that is never created stands in the application object; its panes are the view
// tests' logging fakes.
class DocCommandsFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_.m_pMainWnd = &frame_;
        panes_before_ = veltax::SetViewPanesSource(
            [log = log_](veltax::CMainFrame*) { return std::make_unique<FakeViewPanes>(log); });
        doc_.m_pPlanwork = project_;
    }
    void TearDown() override
    {
        doc_.m_pPlanwork.reset();
        veltax::SetViewPanesSource(std::move(panes_before_));
        app_.m_pMainWnd = nullptr;
        platform::ui::set_application_title(title_before_);
    }
    BOOL run(UINT id) { return doc_.OnCmdMsg(id, CommandCode::command, nullptr); }

    // The application object names the message boxes; the name goes back afterwards.
    std::u16string title_before_ = platform::ui::application_title();
    platform::frame::Application app_{u"doc-frame"};
    veltax::CMainFrame frame_;
    std::shared_ptr<PaneLog> log_ = std::make_shared<PaneLog>();
    veltax::ViewPanesSource panes_before_;
    ComPtr<DcProject> project_ = DcProject::make();
    veltax::CVeltaXDoc doc_;
};

TEST_F(DocCommandsFrame, TheLayerCommandsSwitchThePropertyPaneOnlyWhileItIsEnabledAndVisible)
{
    const struct {
        bool enabled, visible, switched;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        log_->categories.clear();
        log_->property_enabled = c.enabled;
        log_->property_visible = c.visible;
        EXPECT_TRUE(run(veltax::doc_cmd::kLayerNew));
        using Switches = std::vector<std::pair<int, int>>;
        const Switches expected = c.switched ? Switches{{2, -1}} : Switches{};
        EXPECT_EQ(log_->categories, expected) << c.enabled << c.visible;
        EXPECT_EQ(log_->property_shown, 0) << "a hidden pane stays hidden";
    }
}

TEST_F(DocCommandsFrame, TheFormSwitchesActOnThePrintFormPanesControl)
{
    ComPtr<ITablonView> control;
    ASSERT_EQ(CoCreateInstance(apps_common::kTablonViewClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonView,
                               control.put_void()),
              S_OK);
    ASSERT_EQ(control->put_Grid(0), S_OK);
    ASSERT_EQ(control->put_Scale(100), S_OK);
    run(veltax::doc_cmd::kFormGrid);
    LONG grid = -1;
    control->get_Grid(&grid);
    EXPECT_EQ(grid, 0) << "the pane has no control";

    // The pane holds its control and lets go of it when it goes.
    frame_.m_wndFormView.m_pTablonView = control.get();
    control->AddRef();
    run(veltax::doc_cmd::kFormGrid);
    control->get_Grid(&grid);
    EXPECT_EQ(grid, 1);

    // A zoom step goes through the frame's zoom and reaches the control.
    run(veltax::doc_cmd::kFormZoomIn);
    SHORT scale = 0;
    control->get_Scale(&scale);
    EXPECT_EQ(scale, 110);
}

}  // namespace
