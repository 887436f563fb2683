// The program's autosave: a modified project is backed up by its undo engine into the state
// folder and reported on the caption bar, an unmodified one loses its backup, and the next start
// after a run that did not end normally offers the backups and opens the chosen one as a project.
#include <common/text_convert.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/testing/paths.h>
#include <platform/ui/service.h>

#include <QString>

#include <filesystem>
#include <fstream>

#include "app_test_support.h"
#include "autosave.h"
#include "doc_test_support.h"
#include "main_frame.h"
#include "velta_doc.h"

namespace {

namespace fs = std::filesystem;
using namespace veltax_test;

constexpr char16_t kAutosaveSavedCaption[] = u"バックアップが保存されました";

// A handler whose backups go to a folder that does not exist: every backup fails.
class UnwritableAutosave : public veltax::CVeltaXDataRecoveryHandler {
public:
    using CVeltaXDataRecoveryHandler::CVeltaXDataRecoveryHandler;
    std::u16string GenerateAutosaveFileName(std::u16string_view) const override
    {
        return fs::path(state_folder() + "/missing/backup.veltax").u16string();
    }
};

class AutosaveTest : public VeltaAppTest {
protected:
    // The program started on a copy of the sample, with its handler and its document.
    void start_on_sample()
    {
        sample_ = scratch_.path() / "sample.veltax";
        fs::copy_file(fs::path(platform::testing::source_path()) / "data/samples/sample.veltax", sample_);
        auto& app = make_app({sample_.u16string()});
        ASSERT_TRUE(app.InitInstance());
        doc_ = dynamic_cast<veltax::CVeltaXDoc*>(app.m_pDocTemplate->GetDocument());
        ASSERT_TRUE(doc_ && doc_->m_pPlanwork);
        handler_ = dynamic_cast<veltax::CVeltaXDataRecoveryHandler*>(app.GetDataRecoveryHandler());
        ASSERT_TRUE(handler_);
        frame_ = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
        ASSERT_TRUE(frame_);
    }
    std::u16string backup_of_sample() const
    {
        auto it = handler_->m_mapDocNameToAutosaveName.find(sample_.u16string());
        return it == handler_->m_mapDocNameToAutosaveName.end() ? u"<none>" : it->second;
    }

    Scratch scratch_{"autosave"};
    fs::path sample_;
    veltax::CVeltaXDoc* doc_ = nullptr;
    veltax::CVeltaXDataRecoveryHandler* handler_ = nullptr;
    veltax::CMainFrame* frame_ = nullptr;
};

TEST_F(AutosaveTest, TheProgramMakesItsOwnHandlerOnceWithTheTenMinuteInterval)
{
    start_on_sample();
    EXPECT_EQ(app_->GetDataRecoveryHandler(), handler_);
    EXPECT_EQ(handler_->GetAutosaveInterval(), 600000);
    EXPECT_TRUE(fs::is_directory(handler_->state_folder()));
}

TEST_F(AutosaveTest, AModifiedProjectIsBackedUpAndTheBackupFollowsTheDocumentsState)
{
    start_on_sample();
    frame_->m_wndCaptionBar.SetText(u"");
    doc_->SetModifiedFlag(TRUE);
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, TRUE));
    const std::u16string first = backup_of_sample();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(fs::exists(fs::path(first)));
    EXPECT_EQ(frame_->m_wndCaptionBar.GetText(), kAutosaveSavedCaption);
    EXPECT_TRUE(doc_->IsModified()) << "the user is still asked to save";

    // A second backup under the same name keeps the file.
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, TRUE));
    EXPECT_EQ(backup_of_sample(), first);
    EXPECT_TRUE(fs::exists(fs::path(first)));

    // A backup recorded under another name is replaced and deleted.
    const fs::path stale = fs::path(handler_->state_folder()) / "stale-backup.veltax";
    std::ofstream(stale) << "old";
    handler_->m_mapDocNameToAutosaveName[sample_.u16string()] = stale.u16string();
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, FALSE));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(backup_of_sample(), first);
    EXPECT_FALSE(doc_->IsModified()) << "the reset flag given is the document's flag afterwards";

    // Unmodified now: the backup goes and the entry stays empty.
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, TRUE));
    EXPECT_FALSE(fs::exists(fs::path(first)));
    EXPECT_EQ(backup_of_sample(), u"");
}

TEST_F(AutosaveTest, NothingIsBackedUpWithoutAProjectOrWithoutAnAutosaveFlag)
{
    start_on_sample();
    veltax::CVeltaXDoc empty;
    empty.SetModifiedFlag(TRUE);
    EXPECT_FALSE(handler_->AutosaveDocumentInfo(&empty, TRUE));
    EXPECT_FALSE(handler_->AutosaveDocumentInfo(nullptr, TRUE));

    veltax::CVeltaXDataRecoveryHandler no_autosave(platform::frame::RESTART_MANAGER_SUPPORT_RECOVERY, 600000);
    doc_->SetModifiedFlag(TRUE);
    EXPECT_FALSE(no_autosave.AutosaveDocumentInfo(doc_, TRUE));
    EXPECT_TRUE(no_autosave.m_mapDocNameToAutosaveName.empty());
}

TEST_F(AutosaveTest, AFailedBackupLeavesNoTrace)
{
    start_on_sample();
    UnwritableAutosave failing(platform::frame::RESTART_MANAGER_SUPPORT_ALL_ASPECTS, 0);
    ASSERT_TRUE(failing.Initialize());
    frame_->m_wndCaptionBar.SetText(u"");
    doc_->SetModifiedFlag(TRUE);
    EXPECT_TRUE(failing.AutosaveDocumentInfo(doc_, FALSE));
    EXPECT_TRUE(failing.m_mapDocNameToAutosaveName.empty());
    EXPECT_EQ(frame_->m_wndCaptionBar.GetText(), u"");
    EXPECT_TRUE(doc_->IsModified());
    failing.Shutdown();
}

TEST_F(AutosaveTest, TheStartAfterARunThatDidNotEndNormallyOpensTheChosenBackup)
{
    start_on_sample();
    doc_->SetModifiedFlag(TRUE);
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, TRUE));
    const fs::path folder = handler_->state_folder();
    // What a run that died leaves behind: its record naming its backup. This run's own record
    // and backup go at its normal end, so the dead run gets copies of them.
    const fs::path kept = folder / "crashed-run-backup.veltax";
    fs::copy_file(fs::path(backup_of_sample()), kept);
    const fs::path record = folder / "run-99999999.list";
    std::ofstream(record) << "run\t99999999\t1\n"
                          << common::ToUtf8(sample_.u16string()) << '\t' << kept.string() << '\n';
    finish();
    ASSERT_TRUE(fs::exists(kept));

    auto& next = make_app();
    ui_->answers.push_back(IDYES);
    ASSERT_TRUE(next.InitInstance());
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_NE(ui_->boxes.back().text.find(sample_.u16string()), std::u16string::npos);
    auto* restored = dynamic_cast<veltax::CVeltaXDoc*>(next.m_pDocTemplate->GetDocument());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->m_pPlanwork) << "the backup opens as a project";
    EXPECT_EQ(restored->GetPathName(), sample_.u16string());
    EXPECT_TRUE(restored->IsModified());
    // The restored work keeps its backup, now this run's, until it is saved.
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(next.GetDataRecoveryHandler()->autosave_file_of(restored), kept.u16string());
    EXPECT_FALSE(fs::exists(record));
    ASSERT_TRUE(restored->DoFileSave());
    EXPECT_FALSE(restored->IsModified());
    EXPECT_FALSE(fs::exists(kept)) << "the save left the backup of what it saved";
}

TEST_F(AutosaveTest, ABackupOpensByWhatItHoldsWhateverItsName)
{
    start_on_sample();
    doc_->SetModifiedFlag(TRUE);
    ASSERT_TRUE(handler_->AutosaveDocumentInfo(doc_, TRUE));
    const std::u16string backup = backup_of_sample();
    EXPECT_TRUE(backup.ends_with(u".veltax")) << "backups are always written in the native form";
    const fs::path folder = handler_->state_folder();
    // An earlier version named the backup of "export.json" after it: a compound file named .json.
    const fs::path kept = folder / "export (自動保存)-1234abcd.json";
    fs::copy_file(fs::path(backup), kept);
    const fs::path exported = scratch_.path() / "export.json";
    const fs::path record = folder / "run-99999996.list";
    std::ofstream(record) << "run\t99999996\t1\n" << exported.string() << '\t' << kept.string() << '\n';
    finish();

    auto& next = make_app();
    ui_->answers.push_back(IDYES);
    ASSERT_TRUE(next.InitInstance());
    auto* restored = dynamic_cast<veltax::CVeltaXDoc*>(next.m_pDocTemplate->GetDocument());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->m_pPlanwork) << "opened as a project, not refused as a signed JSON file";
    EXPECT_EQ(restored->GetPathName(), exported.u16string());
    EXPECT_TRUE(restored->IsModified());
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(AutosaveTest, ABackupDeclinedAtTheNextStartIsGone)
{
    start_on_sample();
    const fs::path folder = handler_->state_folder();
    finish();
    const fs::path kept = folder / "declined-backup.veltax";
    fs::copy_file(fs::path(platform::testing::source_path()) / "data/samples/sample.veltax", kept);
    const fs::path record = folder / "run-99999998.list";
    std::ofstream(record) << "run\t99999998\t1\n/somewhere/plan.veltax\t" << kept.string() << '\n';

    auto& next = make_app();
    ui_->answers.push_back(IDNO);
    ASSERT_TRUE(next.InitInstance());
    auto* doc = dynamic_cast<veltax::CVeltaXDoc*>(next.m_pDocTemplate->GetDocument());
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->m_pPlanwork);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
