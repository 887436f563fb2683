// The program with its own template: a project file named on the command line opens at start-up
// (read without form data while the print-form component is missing) with its caption on the main
// frame, and the new-project commands then go to another process.
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/frame/command.h>
#include <platform/frame/doc_template.h>
#include <platform/testing/paths.h>
#include <platform/text/format.h>

#include <filesystem>

#include "app_test_support.h"
#include "doc_test_support.h"
#include "main_frame.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"

namespace {

using namespace veltax_test;

// Runs the whole application with the launching of another editor replaced by a recorder, so no
// process is started and the arguments can be compared.
class DocCommands : public VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        // Kept so that TearDown can put it back: the replacement captures this fixture and must
        // not be called once the test object is gone.
        launcher_ = veltax::doc_environment().start_editor;
        veltax::doc_environment().start_editor = [this](const std::vector<std::u16string>& args) {
            launched_.push_back(args);
            return true;
        };
    }
    void TearDown() override
    {
        // The base goes first, while the recorder is still in place, so a launch made during
        // shutdown is recorded and not carried out.
        VeltaAppTest::TearDown();
        veltax::doc_environment().start_editor = launcher_;
    }

    std::function<bool(const std::vector<std::u16string>&)> launcher_;
    std::vector<std::vector<std::u16string>> launched_;
    Scratch scratch_{"commands"};
};

TEST_F(DocCommands, TheSampleOpensAtStartUpAndNewProjectsGoToAnotherProcess)
{
    // A copy in the scratch folder, so that opening it cannot touch the shared sample.
    const auto sample = scratch_.path() / "sample.veltax";
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) / "data/samples/sample.veltax",
                               sample);
    auto& app = make_app({sample.u16string()});
    ASSERT_TRUE(app.InitInstance());
    auto* doc = dynamic_cast<veltax::CVeltaXDoc*>(app.m_pDocTemplate->GetDocument());
    ASSERT_TRUE(doc && doc->m_pPlanwork) << (ui_->boxes.empty() ? "" : common::ToUtf8(ui_->boxes[0].text));
    auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->m_wndCaptionBar.GetText(),
              platform::format_checked(veltax::doc_strings::kCapOpened, {std::u16string_view(doc->GetPathName())}));

    EXPECT_TRUE(app.OnCmdMsg(57613, platform::frame::CommandCode::command, nullptr));
    EXPECT_TRUE(app.OnCmdMsg(platform::frame::ID_FILE_NEW, platform::frame::CommandCode::command, nullptr));
    // Compares the whole list: one launch for each of the two commands, each with a single
    // argument. A third launch or an extra argument would fail here.
    EXPECT_EQ(launched_, (std::vector<std::vector<std::u16string>>{{u"/NewDialog"}, {u"/NewDialog"}}));
    // The project opened at start-up stays in the document, since the new ones went elsewhere.
    EXPECT_TRUE(doc->m_pPlanwork);
}

}  // namespace
