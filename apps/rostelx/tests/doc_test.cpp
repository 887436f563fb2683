// The item-master document: its .itm record (read back by olefile), damaged files, the JSON
// export and import, and the item commands with their enabling rules and the undo history.
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/testing/process.h>
#include <platform/ui/service.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <revertix/revertix.h>
#include <rostelstore/item_file.h>

#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"

namespace {

using platform::ComPtr;
using rostelx::CRostelXDoc;

// Each test starts with a new document that holds an item document. The recording UI service is a
// member, so it is in place before SetUp runs: message boxes and file dialogs land in ui_->boxes
// and ui_->file_dialogs, and a test queues its replies in ui_->answers and ui_->file_answers
// beforehand.
class RostelXDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_TRUE(dir_.isValid());
        app_ = std::make_unique<platform::frame::Application>(u"Rostel-X");
        doc_ = std::make_unique<CRostelXDoc>();
        ASSERT_TRUE(doc_->OnNewDocument());
        ASSERT_TRUE(doc_->m_pItemDocument);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the document is closed and destroyed while the
        // application object still exists.
        doc_->OnCloseDocument();
        doc_.reset();
        app_.reset();
    }

    std::u16string path(const char* name) const { return dir_.filePath(name).toStdU16String(); }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a test that
    // relies on the content must also check the size or that the save succeeded.
    QByteArray bytes_of(const char* name) const
    {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // WriteOnly truncates, so a name can be reused without bytes of a longer earlier file
    // remaining. A failed ASSERT here marks the test as failed but returns only from this helper.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Sends the command by the document's own routing, as a menu would. The result is dropped, so
    // a command that does nothing shows only in the state checked afterwards.
    void run(UINT id) { doc_->OnCmdMsg(id, platform::frame::CommandCode::command, nullptr); }
    // Asks the document's update handler about the command and returns what it set, so that the
    // enabled state and the label can be read without a menu or toolbar.
    platform::frame::CommandUI update(UINT id)
    {
        platform::frame::CommandUI ui(id);
        doc_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }
    // Empty when there is no current item, and also when the current item has no name.
    std::u16string current_name() const
    {
        platform::Bstr name;
        if (ComPtr<IRostel> item = doc_->CurrentItem()) item->get_Name(name.put());
        return name.str();
    }
    void name_current(std::u16string_view name)
    {
        ComPtr<IRostel> item = doc_->CurrentItem();
        ASSERT_TRUE(item);
        item->put_Name(platform::Bstr(name).get());
    }
    // Goes through IQJson, the item document's JSON interface. The pointer must not be null; an
    // object without that interface gives an empty text, so two such results would compare equal.
    std::u16string json_of(IRostelDocument* items) const
    {
        ComPtr<IQJson> json;
        items->QueryInterface(IID_IQJson, json.put_void());
        platform::Bstr text;
        if (json) json->GetJson(text.put());
        return text.str();
    }
    // 0 means nothing to undo, but also that the item document has no IQCmdProc. Tests therefore
    // pair a 0 with a nonzero result elsewhere. The item document itself must exist.
    LONG can_undo() const
    {
        ComPtr<IQCmdProc> engine;
        doc_->m_pItemDocument->QueryInterface(IID_IQCmdProc, engine.put_void());
        LONG can = 0;
        if (engine) engine->CanUndo(&can);
        return can;
    }

    QTemporaryDir dir_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Must stay declared after ui_, which initializes it. Members are destroyed in reverse order,
    // so the scope ends before the fixture gives up its own reference to the service.
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<platform::frame::Application> app_;
    std::unique_ptr<CRostelXDoc> doc_;
};

// ---- the .itm record ----

TEST_F(RostelXDocTest, ADocumentWithoutItemDocumentIsNeverWrittenOverAFile)
{
    // This first save puts a good file in place, so that the refused save below has something it
    // could destroy.
    ASSERT_TRUE(doc_->OnSaveDocument(path("kept.itm").c_str()));
    const QByteArray kept = bytes_of("kept.itm");
    doc_->m_pItemDocument->Init(1);
    doc_->m_pItemDocument.reset();
    ui_->boxes.clear();
    EXPECT_FALSE(doc_->OnSaveDocument(path("kept.itm").c_str()));
    EXPECT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(bytes_of("kept.itm"), kept);
    // Every item command is inert then; copy alone stays enabled.
    run(rostelx::ID_ITEM_ADD);
    EXPECT_FALSE(update(rostelx::ID_ITEM_DELETE).enabled());
    EXPECT_FALSE(update(rostelx::ID_EDIT_UNDO).enabled());
    EXPECT_TRUE(update(rostelx::ID_EDIT_COPY).enabled());
}

TEST_F(RostelXDocTest, TheSavedImageIsACompoundFileOfTheItemDocumentAndReadsBack)
{
    run(rostelx::ID_ITEM_ADD);
    run(rostelx::ID_ITEM_MOVE_CHILD);
    name_current(u"基礎工事");
    ASSERT_TRUE(doc_->OnSaveDocument(path("plan.itm").c_str()));
    EXPECT_FALSE(doc_->IsModified());

    const QByteArray file = bytes_of("plan.itm");
    // An ASSERT, not an EXPECT, because the next statement indexes the first four bytes.
    ASSERT_GT(file.size(), 4);
    // The file opens with the image's length as four bytes, lowest first: 00 0A 00 00 is 2560, for
    // a file of 2564 bytes. The cast to quint8 matters where char is signed, since a byte such as
    // 0x80 would otherwise extend its sign into the higher bytes.
    const quint32 n = quint32(quint8(file[0])) | quint32(quint8(file[1])) << 8 | quint32(quint8(file[2])) << 16 |
                      quint32(quint8(file[3])) << 24;
    EXPECT_EQ(n, quint32(file.size() - 4));
    // An independent reader finds the item document's class on the root and its stream.
    write("image.bin", file.mid(4));
    // The image goes to Python without its four count bytes, as olefile expects the compound
    // file's signature at the start. The path is passed as an argument, so it needs no quoting
    // inside the script.
    const auto olefile = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.root.clsid, o.listdir())",
         dir_.filePath("image.bin").toStdString()});
    EXPECT_EQ(olefile.exit_code, 0) << olefile.output;
    EXPECT_NE(olefile.output.find("B69B4E6C-0803-11D3-A4FD-00104B115836"), std::string::npos) << olefile.output;
    EXPECT_NE(olefile.output.find("['Contents']"), std::string::npos) << olefile.output;

    const std::u16string saved = json_of(doc_->m_pItemDocument.get());
    CRostelXDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path("plan.itm").c_str()));
    ASSERT_TRUE(other.m_pItemDocument);
    EXPECT_EQ(json_of(other.m_pItemDocument.get()), saved);
    // Guards the comparison above: two empty texts would also be equal, so the name given before
    // saving must be present.
    EXPECT_NE(saved.find(u"基礎工事"), std::u16string::npos);
    other.OnCloseDocument();
}

TEST_F(RostelXDocTest, DamagedFilesFailThroughTheFrameworkAndLeaveAUsableDocument)
{
    ASSERT_TRUE(doc_->OnSaveDocument(path("good.itm").c_str()));
    const QByteArray good = bytes_of("good.itm");
    QByteArray beyond = good;
    beyond[0] = char(quint8(beyond[0]) + 1);  // n one byte beyond the file
    // The bytes searched for are the class id as stored: its first three fields are little-endian
    // (B69B4E6C becomes 6c4e9bb6) and the last eight bytes keep their order. The replacement is
    // also 16 bytes long, so the leading count still fits.
    QByteArray other_class = good;
    // The same image under another root class: never created from a file.
    other_class.replace(QByteArray::fromHex("6c4e9bb60308d311a4fd00104b115836"),
                        QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    // Literals with zero bytes pass their length, since the constructor would otherwise stop at
    // the first zero. "not a compound file" has a correct count, 8 for eight letters, so only the
    // content is wrong; its literal is split because a hex escape would otherwise swallow the
    // letters a to f.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"a count of 0 alone", QByteArray(4, '\0')},
        {"zero-filled by a crash", QByteArray(good.size(), '\0')},
        {"bytes after the image", good + QByteArray("more", 4)},
        {"random bytes", QByteArray::fromHex("9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f86c6a11d0c18e95")},
        {"short count", QByteArray("\x01\x00", 2)},
        {"n beyond the file", beyond},
        {"truncated image", good.left(good.size() / 2)},
        {"not a compound file", QByteArray("\x08\x00\x00\x00" "abcdefgh", 12)},
        {"another class", other_class},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.itm", c.bytes);
        ui_->boxes.clear();
        CRostelXDoc bad;
        EXPECT_FALSE(bad.OnOpenDocument(path("bad.itm").c_str()));
        // Every kind of damage is told the same way: the file is not one that can be read.
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text,
                  u"ファイル「" + path("bad.itm") + u"」は形式が正しくないか、壊れているため開けませんでした。");
        // Nothing of the failed read is left: the document can start over and close.
        EXPECT_TRUE(bad.OnNewDocument());
        EXPECT_TRUE(bad.m_pItemDocument);
        bad.OnCloseDocument();
    }
}

TEST_F(RostelXDocTest, OpeningTakesOneSnapshot)
{
    run(rostelx::ID_ITEM_ADD);
    ASSERT_TRUE(doc_->OnSaveDocument(path("plan.itm").c_str()));
    ASSERT_TRUE(doc_->OnOpenDocument(path("plan.itm").c_str()));
    // The item added before saving had left an undo step in this same document; opening replaces
    // that history instead of continuing it.
    EXPECT_EQ(can_undo(), 0);
    run(rostelx::ID_ITEM_ADD);
    EXPECT_NE(can_undo(), 0);
    run(rostelx::ID_EDIT_UNDO);
    // Back to what was opened, and nothing before it.
    EXPECT_EQ(can_undo(), 0);
    EXPECT_TRUE(update(rostelx::ID_EDIT_REDO).enabled());
}

// ---- JSON ----

TEST(RostelXJsonPath, JsonExtensionIsKeptInAnyCaseAndAddedOtherwise)
{
    // Only a final ".json" counts as the extension: "plan.js" gets a second one, and a bare "json"
    // without a dot is a name like any other.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"/a/plan.json", u"/a/plan.json"},
        {u"/a/plan.JSON", u"/a/plan.JSON"},
        {u"/a/plan.Json", u"/a/plan.Json"},
        {u"/a/plan.js", u"/a/plan.js.json"},
        {u"/a/plan", u"/a/plan.json"},
        {u"json", u"json.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(CRostelXDoc::JsonPathOf(c.in), c.out);
}

TEST_F(RostelXDocTest, ExportWritesUtf8WithoutMarkAndImportIsUntitledWithoutSnapshot)
{
    ASSERT_TRUE(doc_->OnSaveDocument(path("plan.itm").c_str()));
    doc_->SetPathName(path("plan.itm"), FALSE);
    run(rostelx::ID_ITEM_ADD);
    run(rostelx::ID_ITEM_MOVE_CHILD);
    // A name outside ASCII makes the encoding check count: these two characters take six bytes in
    // UTF-8 and would not decode to the same text from another encoding.
    name_current(u"鉄骨");
    // The export dialog's answer ends in ".JSON": the name is kept.
    ui_->file_answers.push_back({path("out.JSON")});
    run(rostelx::ID_FILE_SAVE_JSON);
    const QByteArray written = bytes_of("out.JSON");
    ASSERT_FALSE(written.isEmpty());
    EXPECT_NE(written.left(3), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(written).toStdU16String(), json_of(doc_->m_pItemDocument.get()));

    CRostelXDoc imported;
    ASSERT_TRUE(imported.OnNewDocument());
    ASSERT_TRUE(imported.ImportJson(path("out.JSON")));
    EXPECT_EQ(imported.GetTitle(), u"out");
    EXPECT_TRUE(imported.GetPathName().empty());
    EXPECT_EQ(json_of(imported.m_pItemDocument.get()), json_of(doc_->m_pItemDocument.get()));
    ComPtr<IQCmdProc> engine;
    imported.m_pItemDocument->QueryInterface(IID_IQCmdProc, engine.put_void());
    // Starts at 1 so that the 0 expected below has to come from CanUndo and not from the initial
    // value.
    LONG can = 1;
    ASSERT_TRUE(engine);
    engine->CanUndo(&can);
    EXPECT_EQ(can, 0);
    // Saving asks for a name (here cancelled) instead of writing over a file.
    ui_->file_dialogs.clear();
    EXPECT_FALSE(imported.DoFileSave());
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].kind, platform::ui::FileDialogRequest::Kind::save);
    imported.OnCloseDocument();
}

TEST_F(RostelXDocTest, ARefusedTextChangesNothingTheModifiedStateIncluded)
{
    run(rostelx::ID_ITEM_ADD);
    ASSERT_TRUE(doc_->IsModified());
    // Kept without a reference, only to compare addresses: a refused import must leave the very
    // same object, not an equal copy.
    IRostelDocument* before = doc_->m_pItemDocument.get();
    const std::u16string json = json_of(before);
    write("bad.json", "{ this is not the item document's text");
    ui_->boxes.clear();
    EXPECT_FALSE(doc_->ImportJson(path("bad.json")));
    // One box although the items are unsaved: the text is refused before the question about saving
    // them comes up.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, rostelx::strings::kJsonRefused);
    EXPECT_EQ(doc_->m_pItemDocument.get(), before);
    EXPECT_EQ(json_of(before), json);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_NE(can_undo(), 0);

    // A file that cannot be opened is the framework's report, and changes nothing either.
    ui_->boxes.clear();
    EXPECT_FALSE(doc_->ImportJson(path("missing.json")));
    EXPECT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(doc_->m_pItemDocument.get(), before);
}

// Items not yet saved are not dropped unasked: the import offers to save them first, and a
// cancel keeps them; answered no, the file's items take their place.
TEST_F(RostelXDocTest, ImportingOverUnsavedItemsAsksFirst)
{
    write("other.json", "{\"name\":\"取込\",\"children\":[{\"name\":\"子\"}]}");
    run(rostelx::ID_ITEM_ADD);
    ASSERT_TRUE(doc_->IsModified());
    IRostelDocument* before = doc_->m_pItemDocument.get();
    const std::u16string json = json_of(before);

    ui_->answers.push_back(IDCANCEL);
    EXPECT_FALSE(doc_->ImportJson(path("other.json")));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"への変更を保存しますか"), std::u16string::npos);
    EXPECT_EQ(doc_->m_pItemDocument.get(), before);
    EXPECT_EQ(json_of(before), json);
    EXPECT_TRUE(doc_->IsModified());

    ui_->answers.push_back(IDNO);
    EXPECT_TRUE(doc_->ImportJson(path("other.json")));
    // The boxes were not cleared after the cancelled import, so the count is one question from
    // each of the two attempts.
    EXPECT_EQ(ui_->boxes.size(), 2u);
    EXPECT_NE(json_of(doc_->m_pItemDocument.get()).find(u"取込"), std::u16string::npos);
    EXPECT_FALSE(doc_->IsModified());
}

// ---- item commands ----

TEST_F(RostelXDocTest, MoveChildOnALeafMakesAChildCurrent)
{
    name_current(u"root");
    run(rostelx::ID_ITEM_MOVE_CHILD);
    EXPECT_NE(current_name(), u"root");
    ComPtr<IRostel> item = doc_->CurrentItem();
    ComPtr<IUnknown> parent;
    ASSERT_TRUE(item);
    // The parent comes back as a plain IUnknown, so its name can be read only after asking for
    // IRostel.
    item->get_Parent(parent.put());
    ComPtr<IRostel> parent_item;
    ASSERT_TRUE(parent);
    parent->QueryInterface(IID_IRostel, parent_item.put_void());
    platform::Bstr parent_name;
    parent_item->get_Name(parent_name.put());
    EXPECT_EQ(parent_name.str(), u"root");
}

TEST_F(RostelXDocTest, TheRootCannotBeDeletedOrCutAndTheToggleLabelFollowsTheChildren)
{
    // The root, without children.
    EXPECT_FALSE(update(rostelx::ID_ITEM_DELETE).enabled());
    EXPECT_FALSE(update(rostelx::ID_EDIT_CUT).enabled());
    EXPECT_FALSE(update(rostelx::ID_ITEM_MOVE_PARENT).enabled());
    auto toggle = update(rostelx::ID_ITEM_TOGGLE);
    EXPECT_FALSE(toggle.enabled());
    EXPECT_EQ(toggle.text(), rostelx::strings::kToggle);

    run(rostelx::ID_ITEM_ADD);
    // The starting state is read, not assumed, and the label names the action to come: with
    // children shown it reads kHide, and after one toggle kExpand.
    LONG shown = 0;
    doc_->CurrentItem()->get_ShowChildren(&shown);
    toggle = update(rostelx::ID_ITEM_TOGGLE);
    EXPECT_TRUE(toggle.enabled());
    EXPECT_EQ(toggle.text(), shown ? rostelx::strings::kHide : rostelx::strings::kExpand);
    run(rostelx::ID_ITEM_TOGGLE);
    toggle = update(rostelx::ID_ITEM_TOGGLE);
    EXPECT_EQ(toggle.text(), shown ? rostelx::strings::kExpand : rostelx::strings::kHide);

    // A child may go.
    run(rostelx::ID_ITEM_MOVE_CHILD);
    EXPECT_TRUE(update(rostelx::ID_ITEM_DELETE).enabled());
    EXPECT_TRUE(update(rostelx::ID_EDIT_CUT).enabled());
    EXPECT_TRUE(update(rostelx::ID_ITEM_MOVE_PARENT).enabled());
}

TEST_F(RostelXDocTest, MovesFollowTheSiblingsAndUndoRedoRestoreTheTree)
{
    run(rostelx::ID_ITEM_ADD);
    run(rostelx::ID_ITEM_ADD);
    run(rostelx::ID_ITEM_MOVE_CHILD);
    // The ComPtr keeps the item alive, so its address cannot be reused and the pointer comparisons
    // below identify the item itself.
    const ComPtr<IRostel> first = doc_->CurrentItem();
    EXPECT_FALSE(update(rostelx::ID_ITEM_MOVE_PREV).enabled());
    EXPECT_TRUE(update(rostelx::ID_ITEM_MOVE_NEXT).enabled());
    run(rostelx::ID_ITEM_MOVE_NEXT);
    EXPECT_NE(doc_->CurrentItem().get(), first.get());
    // One step reaches the end, which also shows that both additions went under the root: the
    // first add did not make its new item current.
    EXPECT_FALSE(update(rostelx::ID_ITEM_MOVE_NEXT).enabled());
    run(rostelx::ID_ITEM_MOVE_PREV);
    EXPECT_EQ(doc_->CurrentItem().get(), first.get());

    const std::u16string two = json_of(doc_->m_pItemDocument.get());
    run(rostelx::ID_ITEM_ADD_SIBLING);
    const std::u16string three = json_of(doc_->m_pItemDocument.get());
    // Without a real change here, the undo and redo checks below would hold even if neither
    // command did anything.
    ASSERT_NE(three, two);
    run(rostelx::ID_EDIT_UNDO);
    EXPECT_EQ(json_of(doc_->m_pItemDocument.get()), two);
    run(rostelx::ID_EDIT_REDO);
    EXPECT_EQ(json_of(doc_->m_pItemDocument.get()), three);
}

}  // namespace
