// Documents: compound-file saves and opens through the archive, held files, save questions and
// the save-as dialog.
#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>

#include <QDir>
#include <QProcess>

#include <cerrno>
#include <unistd.h>

#include "frame_test_support.h"

using namespace frame_test;

namespace {

// The root "Contents" stream of a compound file, as hex, read by python3-olefile.
std::string olefile_contents_hex(const std::string& path)
{
    QProcess p;
    p.start(QStringLiteral(SUITE_PYTHON),
            {QStringLiteral("-c"),
             QStringLiteral("import olefile,sys\n"
                            "o=olefile.OleFileIO(sys.argv[1])\n"
                            "print(o.listdir()); print(o.openstream('Contents').read().hex())"),
             QString::fromStdString(path)});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    return lines.size() >= 2 && lines[0] == QLatin1String("[['Contents']]") ? lines[1].toStdString() : std::string();
}

void write_file(const std::string& path, const char* text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

int exclusive_open_in_child(const std::u16string& path)
{
    return in_child([&] {
        IStorage* stg = nullptr;
        const HRESULT hr = StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg);
        if (stg) stg->Release();
        return hr == STG_E_SHAREVIOLATION ? 1 : SUCCEEDED(hr) ? 0 : 2;
    });
}

}  // namespace

TEST_F(FrameTest, NewSaveAndReopenThroughTheContentsStream)
{
    TestDoc* doc = new_doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    doc->number = 0x01020304;
    doc->text = u"工程";
    doc->ratio = 0.5;
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), u"plan.veltax");
    EXPECT_EQ(app_->recent_files().front(), upath("plan.veltax"));

    // An independent reader finds the archive bytes in the root's "Contents": the 32-bit number,
    // the string in its UTF-16 form (0xFF 0xFFFE escape, length, code units) and the double.
    EXPECT_EQ(olefile_contents_hex(path("plan.veltax")), "04030201"
                                                         "fffeff02e55d0b7a"
                                                         "000000000000e03f");

    // A new document empties it; opening the file brings the values back.
    doc = new_doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 0);
    doc = static_cast<TestDoc*>(tmpl_->OpenDocumentFile(upath("plan.veltax").c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 0x01020304);
    EXPECT_EQ(doc->text, u"工程");
    EXPECT_EQ(doc->ratio, 0.5);
    EXPECT_FALSE(doc->IsModified());
    auto* view = static_cast<TestView*>(doc->views().front());
    EXPECT_EQ(view->log.back(), "OnUpdate 0");  // the initial update ran for the opened file
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(FrameTest, ASaveThatFailsHalfWayLeavesTheOldFile)
{
    TestDoc* doc = new_doc();
    doc->number = 7;
    doc->text = u"old";
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    const auto before = file_bytes(path("plan.veltax"));
    ASSERT_FALSE(before.empty());

    doc->number = 8;
    doc->text = u"new";
    doc->fail_half_way = true;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(file_bytes(path("plan.veltax")), before);
    EXPECT_EQ(files(), QStringList{QStringLiteral("plan.veltax")});  // no temporary file left
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"保存できませんでした"), std::u16string::npos);
}

// The contents were written out whole, but no file could take them: the document is still
// modified, so that closing it asks again; an unmodified one stays unmodified.
// A save over a file with a second name whose write in place fails, and whose old content then
// cannot be put back either, says so and names the whole copy of the old content, which stays.
TEST_F(FrameTest, ASaveInPlaceThatCannotPutTheOldContentBackNamesTheCopy)
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(path("")));
    TestDoc* doc = new_doc();
    doc->number = 7;
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    ASSERT_EQ(::link(path("plan.veltax").c_str(), path("other.veltax").c_str()), 0);
    const auto before = file_bytes(path("plan.veltax"));
    doc->number = 8;
    doc->SetModifiedFlag();
    platform::storage::set_fault_hook([](platform::storage::FileOp op) {
        return op == platform::storage::FileOp::write_in_place || op == platform::storage::FileOp::restore ? EIO : 0;
    });
    EXPECT_FALSE(doc->DoFileSave());
    platform::storage::set_fault_hook(nullptr);
    qputenv("XDG_STATE_HOME", state);
    EXPECT_TRUE(doc->IsModified());
    QString copy;
    for (const QString& name : QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(QStringLiteral(".~keep."))) copy = QString::fromStdString(path(name.toUtf8().constData()));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(file_bytes(copy.toStdString()) == before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ファイル「" + upath("plan.veltax") +
                                      u"」を保存できず、元の内容に戻すこともできませんでした。\n保存前の内容は「" +
                                      copy.toStdU16String() + u"」に残っています。");
}

// What a failed save leaves to tell belongs to that save only, and a save that put the file's old
// content back leaves no doubt about the file: the next save asks nothing.
TEST_F(FrameTest, AFailedSaveInPlaceLeavesNoFalseQuestionOrStaleCopyForTheNextSave)
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(path("")));
    TestDoc* doc = new_doc();
    doc->number = 7;
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    ASSERT_EQ(::link(path("plan.veltax").c_str(), path("other.veltax").c_str()), 0);
    const auto before = file_bytes(path("plan.veltax"));

    // Written in place, failing part-way: the old content goes back.
    doc->number = 8;
    doc->SetModifiedFlag();
    platform::storage::set_fault_hook(
        [](platform::storage::FileOp op) { return op == platform::storage::FileOp::write_in_place ? EIO : 0; });
    EXPECT_FALSE(doc->DoFileSave());
    platform::storage::set_fault_hook(nullptr);
    EXPECT_EQ(file_bytes(path("plan.veltax")), before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ファイル「" + upath("plan.veltax") + u"」を保存できませんでした。");

    // Another file's save keeps a copy nobody asks about; this document's next save fails before
    // its temporary file is in place, and names no copy.
    write_file(path("notes.txt"), "old notes");
    ASSERT_EQ(::link(path("notes.txt").c_str(), path("notes-2.txt").c_str()), 0);
    platform::storage::set_fault_hook([](platform::storage::FileOp op) {
        return op == platform::storage::FileOp::write_in_place || op == platform::storage::FileOp::restore ? EIO : 0;
    });
    EXPECT_EQ(platform::storage::write_whole_file(path("notes.txt"), "new notes"), STG_E_WRITEFAULT);
    platform::storage::set_fault_hook(
        [](platform::storage::FileOp op) { return op == platform::storage::FileOp::create_temp ? ENOSPC : 0; });
    EXPECT_FALSE(doc->DoFileSave());
    platform::storage::set_fault_hook(nullptr);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"ディスクの空き容量が足りないため、ファイル「" + upath("plan.veltax") + u"」を保存できませんでした。");

    // The file holds what the document saw: saved with no question.
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(ui_->boxes.size(), 2u);
    EXPECT_NE(file_bytes(path("plan.veltax")), before);
    EXPECT_EQ(file_bytes(path("other.veltax")), file_bytes(path("plan.veltax")));
    qputenv("XDG_STATE_HOME", state);
}

// Where no record of a save in place can be kept, the save is refused, the file untouched, and
// the message names the folder the record needs.
TEST_F(FrameTest, ASaveInPlaceThatCannotBeRecordedIsRefusedNamingTheFolder)
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    write_file(path("state"), "a file, not a folder");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(path("state")));
    TestDoc* doc = new_doc();
    doc->number = 7;
    ASSERT_TRUE(doc->DoSave(upath("plan.veltax").c_str()));
    ASSERT_EQ(::link(path("plan.veltax").c_str(), path("other.veltax").c_str()), 0);
    const auto before = file_bytes(path("plan.veltax"));
    doc->number = 8;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    qputenv("XDG_STATE_HOME", state);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(file_bytes(path("plan.veltax")), before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ファイル「" + upath("plan.veltax") +
                                      u"」を保存できませんでした。\n保存が途中で終了したときに備える記録を、フォルダー「" +
                                      upath("state") +
                                      u"/planning-suite/unfinished-saves」に残せません。ファイルは変更されていません。");
    EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("other.veltax"), QStringLiteral("plan.veltax"), QStringLiteral("state")}))
        << "no copy or temporary file left";
}

TEST_F(FrameTest, ASaveIntoAMissingFolderKeepsTheDocumentModified)
{
    for (const bool modified : {false, true}) {
        TestDoc* doc = new_doc();
        doc->clean_on_store = true;
        doc->SetModifiedFlag(modified);
        EXPECT_FALSE(doc->DoSave(upath("missing/plan.veltax").c_str()));
        EXPECT_EQ(doc->IsModified(), modified ? TRUE : FALSE);
        EXPECT_EQ(doc->GetPathName(), u"");
    }
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_NE(ui_->boxes[0].text.find(u"保存できませんでした"), std::u16string::npos);
}

TEST_F(FrameTest, AnOpenDocumentHoldsItsFileAgainstOtherProcesses)
{
    TestDoc* doc = new_doc();
    doc->number = 1;
    const std::u16string file = upath("plan.veltax");
    ASSERT_TRUE(doc->DoSave(file.c_str()));
    EXPECT_EQ(exclusive_open_in_child(file), 1);

    // Saving over its own file works while it is held, and the new file is held again.
    doc->number = 2;
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(exclusive_open_in_child(file), 1);
    EXPECT_TRUE(ui_->boxes.empty());

    // Reopened, it is held too; a new document lets it go.
    doc = static_cast<TestDoc*>(tmpl_->OpenDocumentFile(file.c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 2);
    EXPECT_EQ(exclusive_open_in_child(file), 1);
    new_doc();
    EXPECT_EQ(exclusive_open_in_child(file), 0);
}

TEST_F(FrameTest, SavingOverAFileAnotherProcessHoldsIsRefused)
{
    // Another program has the file open (a child that keeps it open until told to go).
    const std::u16string file = upath("busy.veltax");
    {
        TestDoc* doc = new_doc();
        ASSERT_TRUE(doc->DoSave(file.c_str()));
        new_doc();
    }
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        IStorage* stg = nullptr;
        StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg);
        char c = stg ? 'y' : 'n';
        (void)!write(from_child[1], &c, 1);
        (void)!read(to_child[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(from_child[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const auto before = file_bytes(path("busy.veltax"));
    TestDoc* doc = new_doc();
    doc->number = 99;
    EXPECT_FALSE(doc->DoSave(file.c_str()));
    EXPECT_EQ(file_bytes(path("busy.veltax")), before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"使用中"), std::u16string::npos);
    (void)!write(to_child[1], &c, 1);
    waitpid(pid, nullptr, 0);
}

TEST_F(FrameTest, SaveModifiedForYesNoAndCancel)
{
    struct Case {
        int answer;
        BOOL result;
        bool saved;
    } cases[] = {{IDYES, TRUE, true}, {IDNO, TRUE, false}, {IDCANCEL, FALSE, false}};
    int n = 0;
    for (const auto& c : cases) {
        TestDoc* doc = new_doc();
        doc->number = 5;
        doc->SetModifiedFlag();
        ui_->boxes.clear();
        ui_->answers = {c.answer};
        const std::string name = "answer" + std::to_string(n++) + ".veltax";
        ui_->file_answers = {{upath(name.c_str())}};
        EXPECT_EQ(doc->SaveModified(), c.result);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"「プロジェクト」への変更を保存しますか?");
        EXPECT_EQ(ui_->boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_EQ(QFile::exists(QString::fromStdString(path(name.c_str()))), c.saved);
        EXPECT_EQ(doc->IsModified(), !c.saved);
        doc->SetModifiedFlag(FALSE);
    }
    // An unmodified document is not asked about.
    ui_->boxes.clear();
    EXPECT_TRUE(new_doc()->SaveModified());
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(FrameTest, SaveAsAddsTheExtensionAndSwappedStringsChangeTheFilter)
{
    TestDoc* doc = new_doc();
    ui_->file_answers = {{upath("plan")}};
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_AS, CommandCode::command, nullptr));
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    const auto& req = ui_->file_dialogs[0];
    EXPECT_EQ(req.kind, platform::ui::FileDialogRequest::Kind::save);
    EXPECT_EQ(req.filter, u"Velta-X ファイル (*.veltax)|*.veltax|すべてのファイル (*.*)|*||");
    EXPECT_EQ(req.default_ext, u"veltax");
    EXPECT_EQ(req.initial, u"プロジェクト.veltax");
    EXPECT_EQ(doc->GetPathName(), upath("plan.veltax"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("plan.veltax"))));

    // The program swaps the strings for one dialog: the JSON filter, the name kept.
    tmpl_->SetDocStrings(kJsonStrings);
    ui_->file_answers = {{}};  // cancelled
    EXPECT_FALSE(doc->DoSave(nullptr, FALSE));
    ASSERT_EQ(ui_->file_dialogs.size(), 2u);
    EXPECT_EQ(ui_->file_dialogs[1].filter, u"Velta-JSON ファイル (*.json)|*.json|すべてのファイル (*.*)|*||");
    EXPECT_EQ(ui_->file_dialogs[1].default_ext, u"json");
    EXPECT_EQ(ui_->file_dialogs[1].initial, upath("plan.veltax"));
    EXPECT_EQ(doc->GetPathName(), upath("plan.veltax"));
}

TEST_F(FrameTest, OpeningABrokenFileReportsItAndKeepsAnEmptyDocument)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char16_t* says;
    } cases[] = {
        {"text.veltax", QByteArray("not a compound file"), u"形式が正しくない"},
        {"missing.veltax", QByteArray(), u"見つかりません"},
    };
    for (const auto& c : cases) {
        if (!c.bytes.isEmpty()) {
            QFile f(QString::fromStdString(path(c.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TestDoc* doc = new_doc();
        doc->number = 3;
        ui_->boxes.clear();
        EXPECT_EQ(tmpl_->OpenDocumentFile(upath(c.name).c_str()), nullptr);
        ASSERT_EQ(ui_->boxes.size(), 1u) << c.name;
        EXPECT_NE(ui_->boxes[0].text.find(c.says), std::u16string::npos) << c.name;
        EXPECT_EQ(tmpl_->GetDocument()->GetPathName(), u"");
    }
}

// A name as the user reads it: a byte of no UTF-8 text (held as a lone U+DC80-U+DCFF) shows as
// "\xNN"; characters beyond the basic plane stay; a surrogate that stands for no byte shows as
// U+FFFD. The name itself is left as it was.
TEST(DisplayName, ShowsTheBytesOfNoUtf8TextAsAFileManagerDoes)
{
    const struct {
        std::u16string name;
        std::u16string shown;
    } cases[] = {
        {u"工程表.lytx", u"工程表.lytx"},
        {u"\xDCFF\xDCFE-bad.lytx", u"\\xFF\\xFE-bad.lytx"},
        {u"plan-\xDC80", u"plan-\\x80"},
        {u"\U0001F600.itm", u"\U0001F600.itm"},
        {u"a\xD800" u"b\xDC10", u"a\uFFFDb\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::frame::DisplayName(c.name), c.shown);
}
