// Data recovery: backups of modified documents and the offer after a run that did not end
// normally.
#include <platform/frame/recovery.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>

#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The restored work keeps its backup, now this run's, until the run ends normally.
    EXPECT_TRUE(is_file(left_file));
    EXPECT_EQ(app_->recovery_handler()->autosave_file_of(restored), left_file);
    app_->recovery_handler()->Shutdown();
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
    auto* doc = static_cast<TestDoc*>(tmpl_->GetDocument());
    EXPECT_TRUE(doc->number == 101 || doc->number == 202) << doc->number;
    // The declined backup is gone; the restored one is the document's backup now.
    const std::u16string kept = app_->recovery_handler()->autosave_file_of(doc);
    EXPECT_TRUE(kept == left[0].file || kept == left[1].file);
    EXPECT_TRUE(is_file(kept));
    EXPECT_FALSE(is_file(kept == left[0].file ? left[1].file : left[0].file));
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

// A run killed with its backup written is dead from the moment of the kill, before its parent
// has reaped it: a start at once after the kill finds its backup.
TEST_F(RecoveryTest, AKilledRunNotYetReapedIsDeadAndItsBackupOffered)
{
    TestDoc* doc = new_doc();
    doc->number = 31;
    doc->SetModifiedFlag();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        DataRecoveryHandler run(kFlags, 0);
        const char ok = run.Initialize() && run.AutosaveDocumentInfo(doc) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    siginfo_t info {};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);  // a zombie now
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        const auto left = look.FindAutosavedFiles();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(is_file(left[0].file));
        look.Shutdown();
    }
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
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

mode_t mode_of(const std::u16string& path)
{
    struct stat st {};
    return ::lstat(utf8(path).c_str(), &st) == 0 ? st.st_mode : 0;
}

// Another user's doing, had they reached the folder: the backup is replaced by a link to a file of
// the user's. The next backup replaces the link; the file it led to is left as it was.
TEST_F(RecoveryTest, ABackupIsNeverWrittenThroughALinkAndIsTheUsersAlone)
{
    DataRecoveryHandler handler(kFlags, 0);
    ASSERT_TRUE(handler.Initialize());
    TestDoc* doc = new_doc();
    doc->number = 3;
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc));
    const std::u16string backup = handler.autosave_file_of(doc);
    ASSERT_TRUE(is_file(backup));
    EXPECT_EQ(mode_of(backup) & 07777, 0600u);
    const std::string record = handler.state_folder() + "/run-" + std::to_string(::getpid()) + ".list";
    EXPECT_EQ(mode_of(u16(record)) & 07777, 0600u);

    const std::string victim = path("memo.txt");
    {
        QFile f(QString::fromStdString(victim));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a small file of the user's, 37 bytes\n");
    }
    const std::vector<char> victim_bytes = file_bytes(victim);
    ASSERT_TRUE(QFile::remove(QString::fromStdU16String(backup)));
    ASSERT_EQ(::symlink(victim.c_str(), utf8(backup).c_str()), 0);

    doc->number = 4;
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler.AutosaveDocumentInfo(doc));
    EXPECT_EQ(handler.autosave_file_of(doc), backup);
    EXPECT_EQ(file_bytes(victim), victim_bytes);
    EXPECT_TRUE(S_ISREG(mode_of(backup))) << "the link still stands";
    EXPECT_EQ(mode_of(backup) & 07777, 0600u);
    EXPECT_EQ(StgIsStorageFile(backup.c_str()), S_OK);
    handler.Shutdown();
}

// What another user could plant in the folder: a record that is a link to one, a record naming a
// backup that is a link, and (only root can make them) a record or a backup of another user.
TEST_F(RecoveryTest, RecordsAndBackupsThatAreNotTheUsersOwnAreNotOffered)
{
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 12;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    std::string folder;
    AutosavedFile left;
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        folder = look.state_folder();
        const auto found = look.FindAutosavedFiles();
        ASSERT_EQ(found.size(), 1u);
        left = found[0];
        look.Shutdown();
    }
    const QDir dir(QString::fromStdString(folder));
    const QStringList records = dir.entryList({QStringLiteral("run-*.list")}, QDir::Files);
    ASSERT_EQ(records.size(), 1);
    const std::string record = dir.filePath(records[0]).toStdString();
    const std::string elsewhere = path("planted.list");
    const std::string backup = utf8(left.file);
    const std::string backup_elsewhere = path("planted.veltax");

    const auto offered = [] {
        DataRecoveryHandler look(kFlags, 0);
        EXPECT_TRUE(look.Initialize());
        const std::size_t n = look.FindAutosavedFiles().size();
        look.Shutdown();
        return n;
    };
    // The record as a link to itself kept elsewhere.
    ASSERT_EQ(::rename(record.c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), record.c_str()), 0);
    EXPECT_EQ(offered(), 0u);
    ASSERT_EQ(::unlink(record.c_str()), 0);
    ASSERT_EQ(::rename(elsewhere.c_str(), record.c_str()), 0);
    ASSERT_EQ(offered(), 1u) << "the record put back is offered again";
    // The backup as a link.
    ASSERT_EQ(::rename(backup.c_str(), backup_elsewhere.c_str()), 0);
    ASSERT_EQ(::symlink(backup_elsewhere.c_str(), backup.c_str()), 0);
    EXPECT_EQ(offered(), 0u);
    ASSERT_EQ(::unlink(backup.c_str()), 0);
    ASSERT_EQ(::rename(backup_elsewhere.c_str(), backup.c_str()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
        EXPECT_EQ(offered(), 0u) << "another user's record";
        ASSERT_EQ(::chown(record.c_str(), 0, 0), 0);
        ASSERT_EQ(::chown(backup.c_str(), 65534, 65534), 0);
        EXPECT_EQ(offered(), 0u) << "another user's backup";
        ASSERT_EQ(::chown(backup.c_str(), 0, 0), 0);
    }
    EXPECT_EQ(offered(), 1u);
}

// The state folders are the user's alone whatever the umask: made 0700, and an existing folder of
// the user's own that others may reach (as an earlier version made them) is made 0700 and used.
TEST_F(RecoveryTest, TheStateFoldersAreMadeTheUsersAloneWhateverTheUmask)
{
    const std::string program = std::string(getenv("XDG_STATE_HOME")) + "/frametest";
    struct Case {
        const char* what;
        mode_t umask;
        mode_t existing;  // 0: no folders yet
    };
    const Case cases[] = {
        {"made under umask 002", 002, 0},
        {"made under umask 022", 022, 0},
        {"made under umask 0277", 0277, 0},
        {"left 0775 by an earlier version", 022, 0775},
        {"left 0777 by an earlier version", 022, 0777},
    };
    TestDoc* doc = new_doc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QString::fromStdString(program)).removeRecursively();
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program + "/autosave")));
            ASSERT_EQ(::chmod((program + "/autosave").c_str(), c.existing), 0);
            ASSERT_EQ(::chmod(program.c_str(), c.existing), 0);
        }
        const mode_t before = ::umask(c.umask);
        DataRecoveryHandler handler(kFlags, 0);
        const BOOL initialized = handler.Initialize();
        ::umask(before);
        ASSERT_TRUE(initialized);
        EXPECT_TRUE(ui_->boxes.empty());
        EXPECT_EQ(mode_of(u16(program)) & 07777, 0700u);
        EXPECT_EQ(mode_of(u16(program + "/autosave")) & 07777, 0700u);
        doc->SetModifiedFlag();
        ASSERT_TRUE(handler.AutosaveDocumentInfo(doc));
        EXPECT_TRUE(is_file(handler.autosave_file_of(doc)));
        handler.Shutdown();
    }
}

// A state folder that is a link, or another user's, is refused once, keeps no backup, and is left
// exactly as it was (its mode, and the mode of what a link leads to).
TEST_F(RecoveryTest, AStateFolderThatIsALinkOrAnotherUsersIsRefusedAndLeftAsItIs)
{
    const std::string program = std::string(getenv("XDG_STATE_HOME")) + "/frametest";
    const std::string elsewhere = path("elsewhere");
    struct Case {
        const char* what;
        std::string folder;  // the folder the case makes foreign
        bool link;           // a link to `elsewhere`; else another user's folder (root only)
    };
    const Case cases[] = {
        {"autosave is a link", program + "/autosave", true},
        {"the program's folder is a link", program, true},
        {"autosave is another user's", program + "/autosave", false},
        {"the program's folder is another user's", program, false},
    };
    TestDoc* doc = new_doc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.link && ::geteuid() != 0) {
            std::printf("skipped (%s): only root can give a folder to another user\n", c.what);
            continue;
        }
        QDir(QString::fromStdString(program)).removeRecursively();
        QDir(QString::fromStdString(elsewhere)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program)));
        ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
        std::string looked_at = c.folder;
        if (c.link) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere + "/autosave")));
            if (c.folder == program) {
                ASSERT_EQ(::rmdir(program.c_str()), 0);
            }
            ASSERT_EQ(::symlink(elsewhere.c_str(), c.folder.c_str()), 0);
            looked_at = elsewhere;
        } else {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program + "/autosave")));
            ASSERT_EQ(::chown(c.folder.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(looked_at.c_str(), 0775), 0);
        ui_->boxes.clear();
        DataRecoveryHandler handler(kFlags, 0);
        EXPECT_FALSE(handler.Initialize());
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_NE(ui_->boxes[0].text.find(u"ほかのユーザーのものか"), std::u16string::npos) << utf8(ui_->boxes[0].text);
        EXPECT_TRUE(handler.state_folder().empty());
        EXPECT_EQ(mode_of(u16(looked_at)) & 07777, 0775u);
        if (c.link) {
            EXPECT_TRUE(S_ISLNK(mode_of(u16(c.folder))));
        }
        doc->SetModifiedFlag();
        handler.AutosaveDocumentInfo(doc);
        EXPECT_TRUE(handler.autosave_file_of(doc).empty());
        ::chown(c.folder.c_str(), ::getuid(), ::getgid());
        ::unlink(c.folder.c_str());
    }
    QDir(QString::fromStdString(program)).removeRecursively();
}

// A save leaves nothing older than the file behind: the backup and its record entry go with it.
TEST_F(RecoveryTest, ASaveRemovesTheBackupAndItsRecordEntry)
{
    app_->m_dwRestartManagerSupportFlags = kFlags;
    DataRecoveryHandler* handler = app_->GetDataRecoveryHandler();
    ASSERT_NE(handler, nullptr);
    const std::string record = handler->state_folder() + "/run-" + std::to_string(::getpid()) + ".list";
    TestDoc* doc = new_doc();
    doc->number = 40;
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    doc->number = 41;
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler->AutosaveDocumentInfo(doc));
    const std::u16string backup = handler->autosave_file_of(doc);
    ASSERT_TRUE(is_file(backup));
    ASSERT_NE(std::string(file_bytes(record).data(), file_bytes(record).size()).find("doc\t"), std::string::npos);

    doc->number = 42;
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(is_file(backup));
    EXPECT_TRUE(handler->autosave_file_of(doc).empty());
    const std::vector<char> after = file_bytes(record);
    EXPECT_EQ(std::string(after.data(), after.size()).find("doc\t"), std::string::npos);

    // A copy saved elsewhere leaves the document modified, and its backup stays.
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler->AutosaveDocumentInfo(doc));
    const std::u16string second = handler->autosave_file_of(doc);
    ASSERT_TRUE(is_file(second));
    ASSERT_TRUE(doc->DoSave(upath("copy.veltax").c_str(), FALSE));
    EXPECT_TRUE(is_file(second));
    handler->Shutdown();
}

// A backup whose project file was changed after it was written is offered with both times named.
// The file's name holds "%s": the question shows it as it is, with the times where the text has
// them (they used to be filled into the name).
TEST_F(RecoveryTest, ABackupOlderThanItsFileIsOfferedSayingSoWithBothTimes)
{
    const std::u16string file = upath("a %s.veltax");
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 10;
                  if (!doc->DoSave(file.c_str())) return static_cast<TestDoc*>(nullptr);
                  doc->number = 11;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    std::u16string backup;
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        const auto left = look.FindAutosavedFiles();
        ASSERT_EQ(left.size(), 1u);
        backup = left[0].file;
    }
    // The backup as written at 10:00:00, the file saved again at 10:05:30 (local time).
    const QDateTime backup_time(QDate(2026, 3, 2), QTime(10, 0, 0));
    const QDateTime file_time(QDate(2026, 3, 2), QTime(10, 5, 30));
    const auto set_time = [](const std::string& p, const QDateTime& t) {
        const timespec times[2] = {{t.toSecsSinceEpoch(), 0}, {t.toSecsSinceEpoch(), 0}};
        return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
    };
    ASSERT_TRUE(set_time(utf8(backup), backup_time));
    ASSERT_TRUE(set_time(path("a %s.veltax"), file_time));

    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDNO};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"前回正常に終了しなかったときの自動保存ファイルがあります。\n「" + file +
                                      u"」は、自動保存 (2026/03/02 10:00:00) のあとに変更されています "
                                      u"(2026/03/02 10:05:30)。\n自動保存ファイルの内容を復元しますか?");

    // A backup newer than its file is asked about as always.
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 20;
                  if (!doc->DoSave(upath("b.veltax").c_str())) return static_cast<TestDoc*>(nullptr);
                  doc->number = 21;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    ASSERT_TRUE(set_time(path("b.veltax"), backup_time));
    ui_->boxes.clear();
    ui_->answers = {IDNO};
    DataRecoveryHandler next(kFlags, 0);
    ASSERT_TRUE(next.Initialize());
    next.RestoreAutosavedDocuments();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"前回正常に終了しなかったときの自動保存ファイルがあります。\n「" +
                                      upath("b.veltax") + u"」を復元しますか?");
    next.Shutdown();
}

// A user who leaves a question open: each box says that it is shown, then waits until the test
// lets it be answered No.
class HeldQuestion : public RecordingUiService {
public:
    HeldQuestion(int shown, int answer) : shown_(shown), answer_(answer) {}
    int message_box(HWND, std::u16string_view, std::u16string_view, UINT) override
    {
        const char asked = 'A';
        if (::write(shown_, &asked, 1) != 1) ::_exit(3);
        char go = 0;
        while (::read(answer_, &go, 1) < 0 && errno == EINTR) {
        }
        return IDNO;
    }

private:
    int shown_, answer_;
};

// Two starts after a crash, together: while one start's question about a dead run's backup is
// open, the other has ended its restore without asking (both used to offer it, and the No of one
// deleted the file the other had just taken back). Each start waits on the state of the other
// only: a question shown, or a restore ended.
TEST_F(RecoveryTest, TwoStartsTogetherOfferADeadRunsBackupOnce)
{
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 5;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    int report[2], answer[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(answer), 0);
    std::fflush(nullptr);
    pid_t starts[2];
    for (pid_t& pid : starts) {
        pid = ::fork();
        if (pid != 0) continue;
        ::alarm(60);  // a start that hangs ends, so that the test ends
        ::close(report[0]);
        ::close(answer[1]);
        platform::ui::ScopedUiService held(std::make_shared<HeldQuestion>(report[1], answer[0]));
        DataRecoveryHandler start(kFlags, 0);
        if (!start.Initialize()) ::_exit(2);
        start.RestoreAutosavedDocuments();
        start.Shutdown();
        const char ended = 'E';
        ::_exit(::write(report[1], &ended, 1) == 1 ? 0 : 3);
    }
    ::close(report[1]);
    ::close(answer[0]);
    int asked = 0, ended = 0;
    char what = 0;
    while (asked + ended < 2 && ::read(report[0], &what, 1) == 1)
        ++(what == 'A' ? asked : ended);
    ::close(answer[1]);  // the open question is answered No
    for (const pid_t pid : starts) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::close(report[0]);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ended, 1);

    // Declined: the backup is gone, and nothing of the dead run is offered again.
    DataRecoveryHandler later(kFlags, 0);
    ASSERT_TRUE(later.Initialize());
    EXPECT_TRUE(later.FindAutosavedFiles().empty());
    EXPECT_TRUE(QDir(QString::fromStdString(later.state_folder())).entryList({QStringLiteral("*.veltax")}).isEmpty());
    later.Shutdown();
}

// A start that dies while its question is open leaves the dead run's record claimed by a run that
// is dead in turn: a later start offers the backup again.
TEST_F(RecoveryTest, ABackupClaimedByAStartThatDiedIsOfferedAgain)
{
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 6;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    class DiesAtTheQuestion : public RecordingUiService {
    public:
        int message_box(HWND, std::u16string_view, std::u16string_view, UINT) override { ::_exit(0); }
    };
    ASSERT_EQ(in_child([] {
                  platform::ui::ScopedUiService dies(std::make_shared<DiesAtTheQuestion>());
                  DataRecoveryHandler start(kFlags, 0);
                  if (!start.Initialize()) return 2;
                  start.RestoreAutosavedDocuments();
                  return 1;  // no question was shown
              }),
              0);

    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(static_cast<TestDoc*>(tmpl_->GetDocument())->number, 6);
}

// A restored backup stays this run's until a save, a newer backup or a normal end: a second crash
// right after the restore offers it again, and a newer backup takes its place.
TEST_F(RecoveryTest, ARestoredBackupIsOfferedAgainAfterASecondCrash)
{
    const std::u16string file = upath("a.veltax");
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 10;
                  if (!doc->DoSave(file.c_str())) return static_cast<TestDoc*>(nullptr);
                  doc->number = 11;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    // Restored in a run that then dies.
    ASSERT_EQ(in_child([&] {
                  app_->m_dwRestartManagerSupportFlags = kFlags;
                  ui_->answers = {IDYES};
                  if (!app_->ProcessShellCommand(Application::ParseCommandLine({}))) return 1;
                  auto* doc = static_cast<TestDoc*>(tmpl_->GetDocument());
                  if (!doc || doc->number != 11) return 2;
                  ::_exit(0);
              }),
              0);

    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 1u) << "the restored work was not offered again";
    auto* doc = static_cast<TestDoc*>(tmpl_->GetDocument());
    EXPECT_EQ(doc->number, 11);
    DataRecoveryHandler* handler = app_->recovery_handler();
    const std::u16string restored = handler->autosave_file_of(doc);
    ASSERT_TRUE(is_file(restored));

    // A newer backup of the project replaces it, in its place.
    doc->number = 12;
    doc->SetModifiedFlag();
    ASSERT_TRUE(handler->AutosaveDocumentInfo(doc));
    EXPECT_EQ(handler->autosave_file_of(doc), restored);
    EXPECT_EQ(QDir(QString::fromStdString(handler->state_folder())).entryList({QStringLiteral("*.veltax")}).size(), 1);
    handler->Shutdown();
    EXPECT_FALSE(is_file(restored));
}

// A project whose file name is not UTF-8 (its bytes kept as the saves keep them) is backed up
// under a name with the same bytes, recorded, offered by its own name, and its backup goes at a
// normal end.
TEST_F(RecoveryTest, AProjectWhoseNameIsNotUtf8IsBackedUpOfferedAndCleanedUp)
{
    const std::string bytes = dir_.path().toStdString() + "/plan-\xff\xfe.veltax";
    const std::u16string file = platform::storage::path_to_utf16(bytes);
    ASSERT_NE(file.find(char16_t(0xDCFF)), std::u16string::npos);
    ASSERT_EQ(dead_run_with_backup([&] {
                  TestDoc* doc = new_doc();
                  doc->number = 30;
                  if (!doc->DoSave(file.c_str())) return static_cast<TestDoc*>(nullptr);
                  doc->number = 31;
                  doc->SetModifiedFlag();
                  return doc;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(bytes.c_str(), &st), 0) << "the save did not keep the name's bytes";
    std::string folder;
    {
        DataRecoveryHandler look(kFlags, 0);
        ASSERT_TRUE(look.Initialize());
        folder = look.state_folder();
        const auto left = look.FindAutosavedFiles();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].name, file);
        const std::string backup = folder + "/plan-\xff\xfe (自動保存)-";
        EXPECT_EQ(platform::storage::path_to_utf16(backup), left[0].file.substr(0, left[0].file.find(u")-") + 2));
        look.Shutdown();
    }
    // One backup in the folder, under the name's own bytes, and the dead run's record.
    const auto entries = [&] {
        std::vector<std::string> out;
        DIR* d = ::opendir(folder.c_str());
        while (const dirent* e = d ? ::readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.emplace_back(e->d_name);
        if (d) ::closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<std::string> left = entries();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0].starts_with("plan-\xff\xfe (自動保存)-") && left[0].ends_with(".veltax")) << left[0];
    EXPECT_TRUE(left[1].starts_with("run-")) << left[1];

    app_->m_dwRestartManagerSupportFlags = kFlags;
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"「" + file + u"」を復元しますか?"), std::u16string::npos);
    auto* doc = static_cast<TestDoc*>(tmpl_->GetDocument());
    EXPECT_EQ(doc->number, 31);
    EXPECT_EQ(doc->GetPathName(), file);
    app_->recovery_handler()->Shutdown();
    EXPECT_TRUE(entries().empty()) << entries().front();
    // The temporary folder's own clean-up goes through names Qt can spell.
    ::unlink(bytes.c_str());
}

// A template that holds one document at a time and, once it holds one, would hand any other
// file to another process: the restore opens into it only while it holds none.
class OneAtATime : public SingleDocTemplate {
public:
    using SingleDocTemplate::SingleDocTemplate;
    Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) override
    {
        if (GetDocument() && path && *path) {
            handed_on.emplace_back(path);
            return nullptr;
        }
        return SingleDocTemplate::OpenDocumentFile(path, add_to_mru, make_visible);
    }
    bool takes_restored_document() const override { return !GetDocument(); }
    std::vector<std::u16string> handed_on;
};

class RestoreFirstTest : public RecoveryTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        app_ = std::make_unique<TestApp>();
        auto t =
            std::make_unique<OneAtATime>(kDocStrings, DocTemplateClasses{[] { return std::make_unique<TestDoc>(); },
                                                                         [] { return std::make_unique<TestFrame>(); },
                                                                         [] { return std::make_unique<TestView>(); }});
        tmpl_ = one_ = t.get();
        app_->AddDocTemplate(std::move(t));
        app_->m_dwRestartManagerSupportFlags = kFlags;
    }
    // A dead run's backup of a document saved as `name` with `number`, then changed.
    void left_backup(const char* name, int number)
    {
        const std::u16string file = upath(name);
        ASSERT_EQ(dead_run_with_backup([&] {
                      TestDoc* doc = new_doc();
                      doc->number = number;
                      if (!doc->DoSave(file.c_str())) return static_cast<TestDoc*>(nullptr);
                      doc->number = number + 1;
                      doc->SetModifiedFlag();
                      return doc;
                  }),
                  0);
    }
    OneAtATime* one_ = nullptr;
};

// Started on a file with backups left: the questions come first, one for each backup the program
// can take now, and then the file (after a restore, by the program's own open, which for such a
// program hands it on).
TEST_F(RestoreFirstTest, StartedOnAFileTheBackupsAreOfferedFirstOneAtATime)
{
    ASSERT_NO_FATAL_FAILURE(left_backup("a.veltax", 10));
    ASSERT_NO_FATAL_FAILURE(left_backup("b.veltax", 20));
    const std::vector<char> saved = file_bytes(path("a.veltax"));
    ui_->answers = {IDYES, IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({upath("c.veltax")})));
    ASSERT_EQ(ui_->boxes.size(), 1u) << "a backup was offered that could not be taken";
    auto* restored = static_cast<TestDoc*>(tmpl_->GetDocument());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->number == 11 || restored->number == 21) << restored->number;
    EXPECT_TRUE(restored->IsModified());
    EXPECT_EQ(one_->handed_on, std::vector<std::u16string>{upath("c.veltax")})
        << "the file given is opened after the restore, by the program's own open";
    EXPECT_EQ(file_bytes(path("a.veltax")), saved);

    // The backup not offered stays for a later start.
    DataRecoveryHandler later(kFlags, 0);
    ASSERT_TRUE(later.Initialize());
    EXPECT_EQ(later.FindAutosavedFiles().size(), 1u);
    later.Shutdown();
}

TEST_F(RestoreFirstTest, StartedOnTheFileOfTheBackupRestoredTheFileIsNotOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(left_backup("a.veltax", 10));
    const std::vector<char> saved = file_bytes(path("a.veltax"));
    ui_->answers = {IDYES};
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({upath("a.veltax")})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    auto* restored = static_cast<TestDoc*>(tmpl_->GetDocument());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->number, 11);
    EXPECT_EQ(restored->GetPathName(), upath("a.veltax"));
    EXPECT_TRUE(restored->IsModified());
    EXPECT_TRUE(one_->handed_on.empty());
    for (const auto& opened : app_->opened)
        EXPECT_NE(opened, upath("a.veltax"));
    EXPECT_EQ(file_bytes(path("a.veltax")), saved);
}

}  // namespace
