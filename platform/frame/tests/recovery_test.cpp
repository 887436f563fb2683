// Data recovery: backups of modified documents and the offer after a run that did not end
// normally.
#include <platform/frame/recovery.h>
#include <platform/storage/storage.h>

#include <QTest>

#include "frame_test_support.h"

using namespace frame_test;

namespace {

constexpr DWORD kFlags = RESTART_MANAGER_SUPPORT_ALL_ASPECTS;

bool is_file(const std::u16string& p)
{
    return !p.empty() && QFile::exists(QString::fromStdU16String(p));
}

class RecoveryTest : public FrameTest {
protected:
    void TearDown() override
    {
        // Nothing of one test is offered to the next.
        QDir(QString::fromStdString(std::string(getenv("XDG_STATE_HOME")) + "/frametest")).removeRecursively();
        FrameTest::TearDown();
    }
};

TEST_F(RecoveryTest, TheTimerBacksUpAModifiedDocumentAndDeletesTheOldFile)
{
    DataRecoveryHandler handler(kFlags, 0);
    ASSERT_TRUE(handler.Initialize());
    TestDoc* doc = new_doc();
    doc->number = 11;
    doc->SetModifiedFlag();

    handler.SetAutosaveInterval(20);
    // The interval timer fires from the event loop; a busy machine may take a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.m_mapDocNameToAutosaveName.count(u"プロジェクト") != 0; }, 10000));
    handler.SetAutosaveInterval(0);
    const std::u16string first = handler.m_mapDocNameToAutosaveName[u"プロジェクト"];
    ASSERT_TRUE(is_file(first));
    EXPECT_NE(first.find(u"プロジェクト (自動保存)"), std::u16string::npos);
    EXPECT_EQ(first.substr(first.size() - 7), u".veltax");
    EXPECT_TRUE(doc->IsModified());  // still asks to be saved
    EXPECT_EQ(StgIsStorageFile(first.c_str()), S_OK);

    // Saved under a name, changed again: the backup follows the name, the old one goes.
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc, FALSE));
    const std::u16string second = handler.m_mapDocNameToAutosaveName[upath("plan.veltax")];
    EXPECT_TRUE(is_file(second));
    EXPECT_FALSE(is_file(first));
    EXPECT_FALSE(doc->IsModified());

    // Backing up twice under the same name keeps the file.
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc, TRUE));
    EXPECT_TRUE(is_file(second));

    // Not modified any more: the backup goes.
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc));
    EXPECT_FALSE(is_file(second));
    EXPECT_EQ(handler.m_mapDocNameToAutosaveName[upath("plan.veltax")], u"");
    handler.Shutdown();
}

TEST_F(RecoveryTest, OnlyARunThatDidNotEndNormallyIsOfferedAtTheNextStart)
{
    TestDoc* doc = new_doc();
    doc->number = 77;
    doc->SetModifiedFlag();

    // A run that ends normally leaves nothing behind.
    {
        DataRecoveryHandler run(kFlags, 0);
        ASSERT_TRUE(run.Initialize());
        ASSERT_TRUE(run.AutosaveDocumentInfo(doc));
        run.Shutdown();
    }
    {
        DataRecoveryHandler next(kFlags, 0);
        ASSERT_TRUE(next.Initialize());
        EXPECT_TRUE(next.FindAutosavedFiles().empty());
        next.Shutdown();
    }

    // A run that dies after its backup (another process, gone without its normal end).
    ASSERT_EQ(in_child([&] {
                  DataRecoveryHandler run(kFlags, 0);
                  if (!run.Initialize() || !run.AutosaveDocumentInfo(doc)) return 1;
                  ::_exit(0);
              }),
              0);
    doc->number = 0;
    doc->SetModifiedFlag(FALSE);

    std::u16string left_file;
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        const auto left = look.FindAutosavedFiles();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].name, u"プロジェクト");
        EXPECT_EQ(left[0].title, u"プロジェクト");
        left_file = left[0].file;
        EXPECT_TRUE(is_file(left_file));
    }

    // The next start of the program offers it and reopens it on Yes.
    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_NE(app_->recovery_handler(), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"「プロジェクト」を復元しますか?"), std::u16string::npos);
    auto* restored = static_cast<TestDoc*>(tmpl_->GetDocument());
    EXPECT_EQ(restored->number, 77);
    EXPECT_EQ(restored->GetTitle(), u"プロジェクト");
    EXPECT_TRUE(restored->IsModified());
    EXPECT_FALSE(is_file(left_file));

    // Offered once only.
    DataRecoveryHandler after(kFlags, 0);
    ASSERT_TRUE(after.Initialize());
    EXPECT_TRUE(after.FindAutosavedFiles().empty());
    after.Shutdown();
}

TEST_F(RecoveryTest, ARunsRecordStandsWholeFromItsStartThroughItsBackupsToItsEnd)
{
    DataRecoveryHandler run(kFlags, 0);
    ASSERT_TRUE(run.Initialize());
    const QDir folder(QString::fromStdString(std::string(getenv("XDG_STATE_HOME")) + "/frametest/autosave"));
    const QString own = QStringLiteral("run-%1.list").arg(::getpid());
    const auto record = [&] {
        QFile f(folder.filePath(own));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Only the record itself, naming the run and no backup.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{own});
    EXPECT_TRUE(record().startsWith(QStringLiteral("run\t%1\t").arg(::getpid())));
    EXPECT_EQ(record().count(QLatin1Char('\n')), 1);

    TestDoc* doc = new_doc();
    doc->SetModifiedFlag();
    ASSERT_TRUE(run.AutosaveDocumentInfo(doc));
    EXPECT_TRUE(record().contains(QStringLiteral("doc\t")));
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(run.AutosaveDocumentInfo(doc));
    EXPECT_FALSE(record().contains(QStringLiteral("doc\t")));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{own});

    run.Shutdown();
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}

TEST_F(RecoveryTest, OnlyFilesInsideTheStateFolderAreEverDeleted)
{
    DataRecoveryHandler handler(kFlags, 0);
    ASSERT_TRUE(handler.Initialize());
    QFile f(QString::fromStdString(path("mine.veltax")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(handler.DeleteAutosavedFile(upath("mine.veltax")));
    EXPECT_TRUE(f.exists());
    handler.Shutdown();
}

// A run in another process that backs up one document and dies without its normal end.
template <typename Prepare> int dead_run_with_backup(Prepare prepare)
{
    return in_child([&] {
        DataRecoveryHandler run(kFlags, 0);
        if (!run.Initialize()) return 1;
        TestDoc* doc = prepare();
        if (!doc || !run.AutosaveDocumentInfo(doc)) return 2;
        ::_exit(0);
    });
}

TEST_F(RecoveryTest, TwoUntitledDocumentsOfTwoRunsKeepTwoBackupsAndBothAreOffered)
{
    for (int number : {101, 202}) {
        ASSERT_EQ(dead_run_with_backup([&] {
                      TestDoc* doc = new_doc();
                      doc->number = number;
                      doc->SetModifiedFlag();
                      return doc;
                  }),
                  0);
    }
    DataRecoveryHandler look(kFlags, 0);
    ASSERT_TRUE(look.Initialize());
    const auto left = look.FindAutosavedFiles();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0].file, left[1].file);
    for (const auto& f : left) {
        EXPECT_EQ(f.title, u"プロジェクト");
        EXPECT_TRUE(is_file(f.file));
    }
    look.Shutdown();

    // Both are offered; the first is taken, the second declined.
    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES, IDNO};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 2u);
    for (const auto& box : ui_->boxes)
        EXPECT_NE(box.text.find(u"「プロジェクト」を復元しますか?"), std::u16string::npos);
    const int restored = static_cast<TestDoc*>(tmpl_->GetDocument())->number;
    EXPECT_TRUE(restored == 101 || restored == 202) << restored;
    EXPECT_FALSE(is_file(left[0].file));
    EXPECT_FALSE(is_file(left[1].file));
}

TEST_F(RecoveryTest, ADocumentWhosePathHoldsATabOrALineFeedIsOfferedAndRestoredByThatPath)
{
    const std::u16string odd = upath("a\tb\nc.veltax");
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 5;
                  if (!doc->DoSave(odd.c_str())) return static_cast<TestDoc*>(nullptr);
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        const auto left = look.FindAutosavedFiles();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].name, odd);
        look.Shutdown();
    }
    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(odd), std::u16string::npos);
    auto* restored = static_cast<TestDoc*>(tmpl_->GetDocument());
    EXPECT_EQ(restored->number, 5);
    EXPECT_EQ(restored->GetPathName(), odd);
}

TEST_F(RecoveryTest, ABackupThatDoesNotOpenIsKeptAndOfferedAgain)
{
    std::string folder;
    {
        DataRecoveryHandler run(kFlags, 0);
        ASSERT_TRUE(run.Initialize());
        folder = run.state_folder();
        run.Shutdown();
    }
    const std::string broken = folder + "/broken (自動保存)-1-1.veltax";
    QFile f(QString::fromStdString(broken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a compound file");
    f.close();
    const std::string record = folder + "/run-99999997.list";
    QFile r(QString::fromStdString(record));
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write(("run\t99999997\t1\ndoc\t/somewhere/plan.veltax\tplan.veltax\t" + broken + "\n").c_str());
    r.close();

    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES, IDOK};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_GE(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"/somewhere/plan.veltax"), std::u16string::npos);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(broken)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(record)));

    DataRecoveryHandler again(kFlags, 0);
    ASSERT_TRUE(again.Initialize());
    const auto left = again.FindAutosavedFiles();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, u16(broken));
    again.Shutdown();
    QFile::remove(QString::fromStdString(broken));
    QFile::remove(QString::fromStdString(record));
}

TEST_F(RecoveryTest, ADocumentWithTheLongestNameTheFileSystemAllowsIsSavedAndBackedUp)
{
    // 255 bytes, the most a name may have: 82 three-byte characters and "ab.veltax". The backup's
    // name must fit as well, and the save's temporary file beside it.
    std::string name;
    for (int i = 0; i < 82; ++i)
        name += "工";
    name += "ab.veltax";
    ASSERT_EQ(name.size(), 255u);
    DataRecoveryHandler handler(kFlags, 0);
    ASSERT_TRUE(handler.Initialize());
    TestDoc* doc = new_doc();
    doc->number = 9;
    ASSERT_TRUE(doc->DoSave(upath(name.c_str()).c_str()));
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc));
    const std::u16string backup = handler.autosave_file_of(doc);
    ASSERT_TRUE(is_file(backup));
    EXPECT_LE(QFileInfo(QString::fromStdU16String(backup)).fileName().toUtf8().size(), 255);
    handler.Shutdown();
}

}  // namespace
