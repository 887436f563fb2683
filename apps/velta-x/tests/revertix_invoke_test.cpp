// The document's command-invoke face: each number posts its print command to the main window,
// which runs it after the call returned; other numbers and a program without a main window do
// nothing; the face answers the project's interface.
#include <platform/frame/doc_template.h>
#include <platform/testing/paths.h>
#include <platform/ui/window.h>

#include <filesystem>
#include <schedra/schedra.h>

#include "app_test_support.h"
#include "doc_commands_fake.h"
#include "doc_test_support.h"
#include "revertix_invoke.h"
#include "velta_doc.h"

namespace {

using namespace veltax_test;

// The program, recording the commands that reach the application through the routing.
class InvokeRecordingApp : public TestVeltaXApp {
public:
    using TestVeltaXApp::TestVeltaXApp;
    std::vector<UINT> commands;
    BOOL OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui) override
    {
        if (code == platform::frame::CommandCode::command && (id == 57608 || id == 57605 || id == 57606 ||
                                                               id == 40109 || id == 32963)) {
            commands.push_back(id);
            return TRUE;
        }
        return TestVeltaXApp::OnCmdMsg(id, code, ui);
    }
};

class RevertixInvokeTest : public VeltaAppTest {
protected:
    InvokeRecordingApp& start(std::vector<std::u16string> args = {})
    {
        finish();
        app_ = std::make_unique<InvokeRecordingApp>(std::move(args));
        auto& app = static_cast<InvokeRecordingApp&>(*app_);
        EXPECT_TRUE(app.InitInstance());
        doc_ = dynamic_cast<veltax::CVeltaXDoc*>(app.m_pDocTemplate->GetDocument());
        return app;
    }
    veltax::CVeltaXDoc* doc_ = nullptr;
    Scratch scratch_{"invoke"};
};

TEST_F(RevertixInvokeTest, EachNumberPostsItsCommandWhichRunsAfterTheCall)
{
    auto& app = start();
    ASSERT_TRUE(doc_);
    // A project that records the dialogs the document opens for page setup and print options.
    auto project = DcProject::make();
    doc_->m_pPlanwork = project;
    auto face = veltax::MakeRevertixInvoke(doc_);
    ASSERT_TRUE(face);
    // Quick print is the network view's command and never travels as far as the application.
    EXPECT_EQ(veltax::RevertixInvokeCommand(0), 57608u);
    EXPECT_EQ(veltax::RevertixInvokeCommand(5), 57608u);
    const struct {
        SHORT n;
        std::vector<UINT> at_app;
        DcCalls at_project;
    } cases[] = {{1, {}, {"ShowProperty 7"}},
                 {2, {57606}, {}},
                 {3, {40109}, {}},
                 {4, {}, {"ShowProperty 1", "NotifyChanged"}},
                 {6, {}, {}},
                 {-1, {}, {}}};
    for (const auto& c : cases) {
        app.commands.clear();
        project->calls.clear();
        EXPECT_EQ(face->Invoke(c.n), S_OK) << c.n;
        EXPECT_TRUE(app.commands.empty() && project->calls.empty()) << "nothing runs inside the call: " << c.n;
        platform::ui::pump_messages();
        EXPECT_EQ(app.commands, c.at_app) << c.n;
        EXPECT_EQ(project->calls, c.at_project) << c.n;
    }
    doc_->m_pPlanwork.reset();
}

TEST_F(RevertixInvokeTest, WithoutAMainWindowNothingIsPosted)
{
    veltax::CVeltaXDoc doc;
    auto face = veltax::MakeRevertixInvoke(&doc);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Invoke(0), S_OK);
    platform::ui::pump_messages();
    // No project here: the face answers only itself.
    platform::ComPtr<IPlanwork> project;
    EXPECT_EQ(face->QueryInterface(IID_IPlanwork, project.put_void()), E_NOINTERFACE);
}

TEST_F(RevertixInvokeTest, TheFaceAnswersTheDocumentsProject)
{
    const auto sample = scratch_.path() / "sample.veltax";
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) / "data/samples/sample.veltax",
                               sample);
    start({sample.u16string()});
    ASSERT_TRUE(doc_ && doc_->m_pPlanwork);
    auto face = veltax::MakeRevertixInvoke(doc_);
    platform::ComPtr<IPlanwork> project;
    ASSERT_EQ(face->QueryInterface(IID_IPlanwork, project.put_void()), S_OK);
    EXPECT_EQ(project.get(), doc_->m_pPlanwork.get());
    platform::ComPtr<IRevertixInvoke> again;
    EXPECT_EQ(face->QueryInterface(IID_IRevertixInvoke, again.put_void()), S_OK);
}

}  // namespace
