// The item document's data transfer: the rendered Edit item and its formats, copy, cut and
// paste through the clipboard (each one undo step), and drops from a document.
#include <platform/ui/data_transfer.h>
#include <platform/ui/service.h>

#include <memory>

#include "test_util.h"

using namespace rostel_test;

namespace {

// Follows an item out of one document and into another: as rendered data, over the clipboard, and
// by a drop. The fixture builds a small tree, commits it and makes "A" the Edit item, which is
// what copy, cut and a drag from the document take. Results are compared as a string of nested
// names, and undo by comparing the document's JSON before and after. The clipboard is shared by
// the whole process, so it is emptied before each test.
std::string format_name(CLIPFORMAT f)
{
    char16_t buf[64] = {};
    GetClipboardFormatName(f, buf, 64);
    return utf8(platform::Bstr(buf).get());
}

// A tree under the root: A {A1, A2}, B.
class TransferTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ui_ = std::make_shared<platform::ui::RecordingUiService>();
        // Puts the recording service in place of the current one until scoped_ is reset, so the
        // tests can look at the message boxes asked for.
        scoped_ = std::make_unique<platform::ui::ScopedUiService>(ui_);
        top_ = add_children(root().get(), {"A", "B"});
        add_children(top_[0].get(), {"A1", "A2"});
        // Closes the building of the tree as a step of its own. Without it an Undo in a test could
        // take back the tree along with the change under test.
        engine()->Commit();
        ASSERT_EQ(doc_->put_Edit(top_[0].get()), S_OK);
        // Data from an earlier test may still be there, and the paste test relies on starting with
        // nothing to paste.
        OleSetClipboard(nullptr);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void TearDown() override
    {
        // Undoes the setup in reverse: the service goes first, then the document is shut down.
        scoped_.reset();
        DocumentTest::TearDown();
    }
    ComPtr<IRostelDocument> second_document()
    {
        ComPtr<IRostelDocument> d;
        // The caller must end this document with Init(1); the fixture shuts down doc_ alone.
        EXPECT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, d.put_void()), S_OK);
        EXPECT_EQ(d->Init(0), S_OK);
        return d;
    }
    static ComPtr<IRostel> root_of(IRostelDocument* d)
    {
        ComPtr<IUnknown> r;
        d->get_Root(r.put());
        return r.query<IRostel>();
    }
    // Names of the tree below `item`, "A(A1,A2)" style.
    static std::string tree(IRostel* item)
    {
        std::string out;
        SHORT count = 0;
        item->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IUnknown> child;
            item->FindIndex(i, child.put());
            if (i) out += ",";
            out += name_of(child.get());
            ComPtr<IRostel> node = child.query<IRostel>();
            SHORT n = 0;
            node->get_Count(&n);
            // Recurses only into items with children, so a leaf gets no brackets. The starting
            // item itself is not named: the fixture's root gives "A(A1,A2),B".
            if (n) out += "(" + tree(node.get()) + ")";
        }
        return out;
    }
    std::shared_ptr<platform::ui::RecordingUiService> ui_;
    std::unique_ptr<platform::ui::ScopedUiService> scoped_;
    std::vector<ComPtr<IRostel>> top_;
};

TEST_F(TransferTest, TheRenderOffersTheDescriptorThenTheStorageAndGivesOutOnlyTheItem)
{
    ComPtr<IOleObject> ole = doc_.query<IOleObject>();
    ComPtr<IDataObject> data;
    ASSERT_EQ(ole->GetClipboardData(0, data.put()), S_OK);
    ComPtr<IEnumFORMATETC> e;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_SET, e.put()), S_OK);  // the direction is not looked at
    FORMATETC f{};
    ASSERT_EQ(e->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(format_name(f.cfFormat), "Object Descriptor");
    EXPECT_EQ(f.tymed, TYMED_HGLOBAL);
    const CLIPFORMAT descriptor = f.cfFormat;
    ASSERT_EQ(e->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(format_name(f.cfFormat), "Rostel.Document.1");
    EXPECT_EQ(f.tymed, TYMED_ISTORAGE);
    // A value other than 0, so the check below proves that Next wrote the count at the end of the
    // list.
    ULONG got = 5;
    EXPECT_EQ(e->Next(1, &f, &got), S_FALSE);
    EXPECT_EQ(got, 0u);

    // The descriptor block: its header, then the type name twice (type and source of copy).
    auto* impl = static_cast<rostelstore::CRostelDocument*>(doc_.get());
    // Read from the document's cache, because the data object lists the descriptor but refuses
    // GetData for it, as checked further down.
    const platform::ui::DataCache::Entry* entry = impl->data_cache().find(descriptor);
    ASSERT_NE(entry, nullptr);
    const auto* block = static_cast<const std::uint8_t*>(GlobalLock(entry->medium.hGlobal));
    const std::u16string type_name = u"RostelDocument Class";
    // The type name has 20 characters, 21 with its terminator, so one copy takes 42 bytes. The
    // header of 52 and two copies make 136.
    const std::size_t total = 52 + 2 * 2 * (type_name.size() + 1);
    ASSERT_EQ(GlobalSize(entry->medium.hGlobal), total);
    // Reads a little-endian value at a byte offset; inside this test it hides the shared helper of
    // the same name, which appends one.
    auto le32 = [&](std::size_t at) {
        return std::uint32_t(block[at]) | std::uint32_t(block[at + 1]) << 8 | std::uint32_t(block[at + 2]) << 16 |
               std::uint32_t(block[at + 3]) << 24;
    };
    EXPECT_EQ(le32(0), total);
    EXPECT_EQ(le32(4), CLSID_RostelDocument.Data1);
    EXPECT_EQ(le32(20), DVASPECT_CONTENT);
    // Offsets 44 and 48 hold where the two names start, counted from the beginning of the block:
    // 52 and 94.
    EXPECT_EQ(le32(44), 52u);
    EXPECT_EQ(le32(48), 52u + 2 * (type_name.size() + 1));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 52)), type_name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + le32(48))), type_name);
    GlobalUnlock(entry->medium.hGlobal);

    FORMATETC ask{descriptor, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    EXPECT_EQ(data->GetData(&ask, &m), DV_E_FORMATETC);
    // Each request for the item gets its own medium, which loads into a copy of the Edit item.
    ask = FORMATETC{rostelstore::CRostelDocument::item_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    // Two rounds, because the second has to succeed after the first medium has been released.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(data->GetData(&ask, &m), S_OK);
        ASSERT_EQ(m.tymed, TYMED_ISTORAGE);
        ComPtr<IRostel> copy = make_item();
        ASSERT_EQ(copy.query<IPersistStorage>()->Load(m.pstg), S_OK);
        EXPECT_EQ(name_of(copy.get()), "A");
        EXPECT_EQ(tree(copy.get()), "A1,A2");
        copy->Clear();  // a loose tree's children hold it: cleared, it goes
        ReleaseStgMedium(&m);
    }
    CLSID clsid{};
    EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RostelDocument);
    LPOLESTR type = nullptr;
    ASSERT_EQ(ole->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(std::u16string(type), u"RostelDocument Class");
    // The string was allocated for the caller, who frees it with the COM task allocator.
    CoTaskMemFree(type);
    EXPECT_EQ(ole->EnumVerbs(nullptr), E_POINTER);
}

TEST_F(TransferTest, CopyThenPasteAsChildOrOverwriteInASecondDocumentEachOneUndoStep)
{
    ComPtr<IRostelDocument> other = second_document();
    // Neither 0 nor 1, so both answers have to be written by the call.
    LONG can = 7;
    ASSERT_EQ(other->get_CanPaste(&can), S_OK);
    EXPECT_EQ(can, 0);
    // Nothing on the clipboard: the paste is a quiet no-op.
    EXPECT_EQ(other->DoPaste(FALSE), S_OK);
    EXPECT_EQ(tree(root_of(other.get()).get()), "");

    ASSERT_EQ(doc_->DoCopy(), S_OK);
    ASSERT_EQ(other->get_CanPaste(&can), S_OK);
    EXPECT_EQ(can, 1);
    EXPECT_TRUE(ui_->boxes.empty());

    ComPtr<IRostel> other_root = root_of(other.get());
    add_children(other_root.get(), {"X"});
    ComPtr<IQCmdProc> undo = other.query<IQCmdProc>();
    undo->Commit();
    const std::string before = json_of(other.get());
    ASSERT_EQ(other->DoPaste(FALSE), S_OK);
    // No Edit item was chosen in this document, and the paste went under the root, behind the
    // existing "X".
    EXPECT_EQ(tree(other_root.get()), "X,A(A1,A2)");
    ASSERT_EQ(undo->Undo(), S_OK);
    EXPECT_EQ(json_of(other.get()), before);

    other_root = root_of(other.get());  // undo rebuilt the tree
    ComPtr<IUnknown> x;
    other_root->FindIndex(0, x.put());
    // TRUE overwrites the Edit item, so "X" is chosen first. It has to be fetched from the rebuilt
    // tree.
    ASSERT_EQ(other->put_Edit(x.get()), S_OK);
    ASSERT_EQ(other->DoPaste(TRUE), S_OK);
    EXPECT_EQ(tree(other_root.get()), "A(A1,A2)");
    // One Undo brings "X" back and removes the pasted tree, so the overwrite is a single step.
    ASSERT_EQ(undo->Undo(), S_OK);
    EXPECT_EQ(json_of(other.get()), before);
    other->Init(1);
}

TEST_F(TransferTest, CutTakesTheItemButTheRootIsOnlyCopied)
{
    const std::string before = json_of(doc_.get());
    ASSERT_EQ(doc_->DoCut(), S_OK);
    EXPECT_EQ(tree(root().get()), "B");
    ASSERT_EQ(engine()->Undo(), S_OK);
    EXPECT_EQ(json_of(doc_.get()), before);

    ASSERT_EQ(doc_->put_Edit(root().get()), S_OK);
    ASSERT_EQ(doc_->DoCut(), S_OK);
    EXPECT_EQ(tree(root().get()), "A(A1,A2),B");
    ComPtr<IRostelDocument> other = second_document();
    // The tree above stayed whole, yet the clipboard was filled: the root arrives as an ordinary
    // child, with its subtree below it.
    ASSERT_EQ(other->DoPaste(FALSE), S_OK);
    EXPECT_EQ(tree(root_of(other.get()).get()), "項目マスター(A(A1,A2),B)");
    other->Init(1);
}

struct DropCase {
    const char* what;
    int target;  // index into {A, B, A1}
    SHORT flag;
    HRESULT answer;
    const char* tree;
};

TEST_F(TransferTest, DropsFromAnotherDocumentByFlag)
{
    // The dragged tree is S(S1). Flag 0 on "B" puts it where "B" was, while flag 3 on "A1" puts it
    // between "A1" and "A2".
    const DropCase cases[] = {
        {"0 overwrites the target in its place", 1, 0, S_OK, "A(A1,A2),S(S1)"},
        {"1 adds as last child", 2, 1, S_OK, "A(A1(S(S1)),A2),B"},
        {"2 inserts before", 1, 2, S_OK, "A(A1,A2),S(S1),B"},
        {"3 inserts after", 2, 3, S_OK, "A(A1,S(S1),A2),B"},
        {"other flags change nothing", 1, 9, S_OK, "A(A1,A2),B"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same tree.
        ASSERT_EQ(doc_->Init(0), S_OK);
        // Init(0) started a new tree, so the item pointers from the previous case have to be
        // replaced before targets are taken from them.
        top_ = add_children(root().get(), {"A", "B"});
        auto a1 = add_children(top_[0].get(), {"A1", "A2"});
        engine()->Commit();
        IRostel* targets[] = {top_[0].get(), top_[1].get(), a1[0].get()};

        ComPtr<IRostelDocument> source = second_document();
        auto s = add_children(root_of(source.get()).get(), {"S"});
        add_children(s[0].get(), {"S1"});
        // The document itself serves as the data source and offers its Edit item, so "S" must be
        // chosen before the drop.
        ASSERT_EQ(source->put_Edit(s[0].get()), S_OK);
        const std::string before = json_of(doc_.get());
        sink_->notices.clear();
        EXPECT_EQ(doc_->DoDrop(targets[c.target], source.query<IDataObject>().get(), c.flag), c.answer);
        EXPECT_EQ(tree(root().get()), c.tree);
        EXPECT_EQ(tree(root_of(source.get()).get()), "S(S1)");  // a move is the caller's removal
        ASSERT_FALSE(sink_->notices.empty());
        // The last notice has the id -1 even for flag 9, where the tree stays the same.
        EXPECT_EQ(sink_->notices.back().id, -1);
        // Flag 9 changes nothing, so there is no drop to take back.
        if (c.flag <= 3) {
            ASSERT_EQ(engine()->Undo(), S_OK);
            EXPECT_EQ(json_of(doc_.get()), before);
        }
        source->Init(1);
    }
}

TEST_F(TransferTest, DropsThatChangeNothingAnswerSFalse)
{
    // The document is both source and target here; its Edit item, and so the dragged one, is "A"
    // from the fixture.
    ComPtr<IDataObject> self = doc_.query<IDataObject>();
    ComPtr<IUnknown> not_an_item = RecordingSink::make();
    const std::string before = json_of(doc_.get());
    // A target that is no item; a sibling drop next to the root; the dragged item onto itself
    // and into its own subtree.
    EXPECT_EQ(doc_->DoDrop(not_an_item.get(), self.get(), 1), S_FALSE);
    EXPECT_EQ(doc_->DoDrop(root().get(), self.get(), 2), S_FALSE);
    EXPECT_EQ(doc_->DoDrop(top_[0].get(), self.get(), 1), S_FALSE);
    ComPtr<IUnknown> a1;
    top_[0]->FindIndex(0, a1.put());
    EXPECT_EQ(doc_->DoDrop(a1.get(), self.get(), 3), S_FALSE);
    // The listener has no data object interface, so the query yields a null source, which is
    // answered with S_FALSE as well.
    EXPECT_EQ(doc_->DoDrop(top_[1].get(), not_an_item.query<IDataObject>().get(), 1), S_FALSE);
    EXPECT_EQ(json_of(doc_.get()), before);
    // Within the document the dragged item may go next to another one.
    EXPECT_EQ(doc_->DoDrop(top_[1].get(), self.get(), 3), S_OK);
    // "A" is there twice: the drop inserts a copy and leaves the original in place, even within
    // one document.
    EXPECT_EQ(tree(root().get()), "A(A1,A2),B,A(A1,A2)");
}

}  // namespace
