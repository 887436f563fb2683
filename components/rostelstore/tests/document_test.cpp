// The item document: its cursors, its structural changes as undo steps, and its notices.
#include <platform/storage/storage.h>

#include "test_util.h"

namespace rostel_test {
namespace {

// Drops the names, so that the number and order of notices can be compared in one check.
std::vector<LONG> ids(const RecordingSink& sink)
{
    std::vector<LONG> out;
    for (const auto& n : sink.notices)
        out.push_back(n.id);
    return out;
}

TEST_F(DocumentTest, ANewDocumentHasItsRootAtOnceCurrentAndEdit)
{
    EXPECT_EQ(name_of(root().get()), "項目マスター");
    EXPECT_EQ(current_name(), "項目マスター");
    EXPECT_EQ(edit_name(), "項目マスター");
    // Asked for IRostel, the document hands out its root item, so a caller can treat the document
    // as the top of the tree.
    ComPtr<IRostel> via_document = doc_.query<IRostel>();
    EXPECT_TRUE(same(via_document.get(), root().get()));
    EXPECT_TRUE(engine());

    ComPtr<IRostelColumn> columns = doc_.query<IRostelColumn>();
    const char* names[] = {"名称", "ハイパーリンク先", "オブジェクト"};
    const SHORT widths[] = {250, 250, 150};
    for (SHORT i = 0; i < 3; ++i) {
        platform::Bstr name;
        // Both start at -1, a value no column has, so the checks fail if GetColumnInfo leaves them
        // unwritten.
        SHORT format = -1, width = -1;
        EXPECT_EQ(columns->GetColumnInfo(i, name.put(), &format, &width), S_OK);
        EXPECT_EQ(utf8(name.get()), names[i]);
        EXPECT_EQ(format, 0);
        EXPECT_EQ(width, widths[i]);
    }
    platform::Bstr name;
    // Column ids run from 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(columns->get_ColName(3, name.put()), E_INVALIDARG);
}

TEST_F(DocumentTest, ItemsShowTheirCellTextsThroughTheDocumentsColumns)
{
    ComPtr<IRostel> item = make_item("A");
    ASSERT_EQ(doc_->Add(item.get(), FALSE), S_OK);
    ComPtr<IRostelColumn> cells = item.query<IRostelColumn>();
    platform::Bstr text;
    EXPECT_EQ(cells->get_ColName(0, text.put()), S_OK);
    EXPECT_EQ(utf8(text.get()), "A");
    EXPECT_EQ(cells->get_ColName(1, text.put()), S_OK);
    // An item without a URL answers an allocated empty string. The pointer is checked by itself,
    // since a null BSTR also counts as an empty string by COM convention.
    ASSERT_TRUE(text.get());
    EXPECT_EQ(utf8(text.get()), "");
    EXPECT_EQ(cells->get_ColName(2, text.put()), S_OK);
    EXPECT_EQ(utf8(text.get()), "");
    EXPECT_EQ(cells->get_ColName(5, text.put()), E_INVALIDARG);
    SHORT width = 0;
    // The item answers the same 150 that the document gives for column 2.
    EXPECT_EQ(cells->get_ColWidth(2, &width), S_OK);
    EXPECT_EQ(width, 150);
}

TEST_F(DocumentTest, AddingANewItemUnderALeafIsOneUndoStepWithItsNoticeAndUndoLeavesItDirty)
{
    ComPtr<IRostel> leaf = make_item("Leaf");
    ASSERT_EQ(doc_->Add(leaf.get(), FALSE), S_OK);
    ASSERT_EQ(doc_->put_Edit(leaf.get()), S_OK);
    const std::string before = json_of(doc_.get());
    sink_->notices.clear();

    // A null item makes the document create one, and it goes under the Edit item, here the leaf.
    // TRUE asks for the notice; an add with FALSE sends none.
    ASSERT_EQ(doc_->Add(nullptr, TRUE), S_OK);
    ASSERT_EQ(child_names(leaf.get()).size(), 1u);
    // rfind from position 0 compared with 0 is a prefix test: the number after the prefix is left
    // open.
    EXPECT_EQ(child_names(leaf.get())[0].rfind("項目 ", 0), 0u);
    ASSERT_EQ(sink_->notices.size(), 1u);
    EXPECT_EQ(sink_->notices[0].id, 1);
    EXPECT_EQ(sink_->notices[0].name, child_names(leaf.get())[0]);

    // Undone and redone, the document still differs from what was last saved: it stays dirty,
    // so that closing it asks.
    ComPtr<IPersistStreamInit> persist = doc_.query<IPersistStreamInit>();
    ComPtr<IStream> saved;
    ASSERT_EQ(platform::create_memory_stream(nullptr, 0, saved.put()), S_OK);
    // Saving with TRUE clears the dirty state, so the dirty answer after Undo is the doing of Undo
    // alone.
    ASSERT_EQ(persist->Save(saved.get(), TRUE), S_OK);
    ASSERT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(engine()->Undo(), S_OK);
    EXPECT_EQ(json_of(doc_.get()), before);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Saved once more, so that Redo is also judged from a clean state.
    ASSERT_EQ(persist->Save(saved.get(), TRUE), S_OK);
    ASSERT_EQ(engine()->Redo(), S_OK);
    EXPECT_NE(json_of(doc_.get()), before);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST_F(DocumentTest, TheCurrentItemIsAlwaysTheContainerOfTheSelection)
{
    // A gets a child and B stays a leaf. With the leaf B selected, the current item is its parent,
    // the root; with A selected, A is itself the container and becomes current.
    auto top = add_children(root().get(), {"A", "B"});
    add_children(top[0].get(), {"A1"});
    ASSERT_EQ(doc_->put_Edit(top[1].get()), S_OK);
    EXPECT_EQ(current_name(), "項目マスター");
    ASSERT_EQ(doc_->put_Edit(top[0].get()), S_OK);
    EXPECT_EQ(current_name(), "A");
    // A null or foreign object is refused and the selection stays on A. put_Current differs: null
    // there means the root, and the Edit item follows it.
    EXPECT_EQ(doc_->put_Edit(nullptr), E_INVALIDARG);
    ComPtr<IUnknown> not_an_item = RecordingSink::make();
    EXPECT_EQ(doc_->put_Edit(not_an_item.get()), E_INVALIDARG);
    EXPECT_EQ(edit_name(), "A");
    ASSERT_EQ(doc_->put_Current(nullptr), S_OK);
    EXPECT_EQ(current_name(), "項目マスター");
    EXPECT_EQ(edit_name(), "項目マスター");
}

TEST_F(DocumentTest, RemovingAnItemSelectsItsSuccessorAndUndoPutsItBack)
{
    auto kids = add_children(root().get(), {"A", "B", "C"});
    add_children(kids[0].get(), {"A1"});
    engine()->Commit();  // the tree built above is where undo returns to
    // Removing B at index 1 selects C, the next sibling. Removing C at index 2, the last one,
    // leaves no next sibling, so the choice falls back to B before it.
    struct Case {
        SHORT gone;
        const char* successor;
        std::vector<std::string> left;
    } cases[] = {
        {1, "C", {"A", "C"}},
        {2, "B", {"A", "B"}},
    };
    for (const Case& c : cases) {
        sink_->notices.clear();
        const std::string before = json_of(doc_.get());
        // Undo rebuilds the tree from its snapshot: take the item afresh each time.
        ComPtr<IUnknown> gone_unk;
        ASSERT_EQ(root()->FindIndex(c.gone, gone_unk.put()), S_OK);
        ComPtr<IRostel> gone = gone_unk.query<IRostel>();
        // Read before the removal, to be compared with the name that the notice carries.
        const std::string gone_name = name_of(gone.get());
        ASSERT_EQ(doc_->Remove(gone.get(), TRUE), S_OK);
        EXPECT_EQ(edit_name(), c.successor);
        EXPECT_EQ(child_names(root().get()), c.left);
        ASSERT_EQ(sink_->notices.size(), 1u);
        EXPECT_EQ(sink_->notices[0].id, 2);
        EXPECT_EQ(sink_->notices[0].name, gone_name);
        // A removed item is cut off from both sides: get_Parent still answers S_OK but with a null
        // pointer, while get_Document answers S_FALSE.
        ComPtr<IUnknown> parent, doc;
        EXPECT_EQ(gone->get_Parent(parent.put()), S_OK);
        EXPECT_FALSE(parent);
        EXPECT_EQ(gone->get_Document(doc.put()), S_FALSE);
        ASSERT_EQ(engine()->Undo(), S_OK);
        EXPECT_EQ(json_of(doc_.get()), before);
    }
    // A and A1 are looked up from the root again, because the pointers in kids date from the tree
    // before the undo. A1 has no siblings, so removing it selects its parent A.
    ComPtr<IUnknown> a, a1;
    ASSERT_EQ(root()->FindIndex(0, a.put()), S_OK);
    ASSERT_EQ(a.query<IRostel>()->FindIndex(0, a1.put()), S_OK);
    ASSERT_EQ(doc_->Remove(a1.get(), FALSE), S_OK);
    EXPECT_EQ(edit_name(), "A");

    // The root cannot be removed, and that has an error code of its own; null and objects that are
    // not items share E_NOINTERFACE.
    EXPECT_EQ(doc_->Remove(root().get(), TRUE), E_NOTIMPL);
    ComPtr<IUnknown> not_an_item = RecordingSink::make();
    EXPECT_EQ(doc_->Remove(not_an_item.get(), TRUE), E_NOINTERFACE);
    EXPECT_EQ(doc_->Remove(nullptr, TRUE), E_NOINTERFACE);
}

TEST_F(DocumentTest, AddExPutsTheItemBesideTheSelectionAndCanSelectIt)
{
    auto kids = add_children(root().get(), {"A", "B"});
    // Closes the step that holds A and B, so that the Undo below takes back A+ alone.
    engine()->Commit();
    ASSERT_EQ(doc_->put_Edit(kids[0].get()), S_OK);
    ComPtr<IRostel> item = make_item("A+");
    sink_->notices.clear();
    // The item becomes the next sibling of the Edit item A, where Add would put it under a
    // selected leaf.
    ASSERT_EQ(doc_->AddEx(item.get(), FALSE, TRUE, TRUE), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "A+", "B"}));
    EXPECT_EQ(edit_name(), "A+");
    // One notice with id -1 covers both the insertion and the new selection; neither the 1 of Add
    // nor the 4 of a move is sent.
    EXPECT_EQ(ids(*sink_), (std::vector<LONG>{-1}));
    ASSERT_EQ(engine()->Undo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DocumentTest, AFailedAddRevokesItsStepAndChangesNothing)
{
    // Taken before the failing calls: a half-made change would show up as a difference in the
    // JSON.
    const std::string before = json_of(doc_.get());
    ComPtr<IUnknown> not_an_item = RecordingSink::make();
    EXPECT_EQ(doc_->Add(not_an_item.get(), TRUE), E_NOINTERFACE);
    EXPECT_EQ(doc_->AddEx(not_an_item.get(), TRUE, FALSE, TRUE), E_NOINTERFACE);
    EXPECT_EQ(json_of(doc_.get()), before);
    EXPECT_TRUE(sink_->notices.empty());
    // Starts at 1, so the 0 has to be written by IsSemapho after both failures.
    LONG held = 1;
    engine()->IsSemapho(&held);
    EXPECT_EQ(held, 0);
    // Nothing was recorded: there is nothing to undo.
    EXPECT_EQ(engine()->Undo(), S_FALSE);
}

TEST_F(DocumentTest, NavigationMovesTheEditItemAndAnnouncesIt)
{
    // The tree is A with its child A1, then B. The moves below start at the root, which is still
    // the Edit item.
    auto kids = add_children(root().get(), {"A", "B"});
    add_children(kids[0].get(), {"A1"});
    sink_->notices.clear();
    EXPECT_EQ(doc_->MoveChild(), S_OK);
    EXPECT_EQ(edit_name(), "A");
    EXPECT_EQ(doc_->MoveNext(), S_OK);
    EXPECT_EQ(edit_name(), "B");
    // B is the last sibling: MoveNext neither wraps round nor climbs, and leaves the Edit item
    // where it is.
    EXPECT_EQ(doc_->MoveNext(), S_FALSE);
    // MovePrevEx follows the order of the whole tree, so from B it enters A's branch and stops at
    // A1; the sibling before B would be A.
    EXPECT_EQ(doc_->MovePrevEx(-1), S_OK);
    EXPECT_EQ(edit_name(), "A1");
    EXPECT_EQ(doc_->MoveParent(), S_OK);
    EXPECT_EQ(edit_name(), "A");
    EXPECT_EQ(doc_->MovePosition(1), S_OK);
    EXPECT_EQ(edit_name(), "B");
    EXPECT_EQ(doc_->MoveHead(), S_OK);
    EXPECT_EQ(edit_name(), "A");
    // The forward counterpart: from A it goes down to A1, where MoveNext would go on to B.
    EXPECT_EQ(doc_->MoveNextEx(), S_OK);
    EXPECT_EQ(edit_name(), "A1");
    // Seven moves succeeded and each sent one notice with id 4; the MoveNext that answered S_FALSE
    // sent none.
    EXPECT_EQ(ids(*sink_), (std::vector<LONG>(7, 4)));
    EXPECT_EQ(sink_->notices.back().name, "A1");
    // Through an item: the document moves its Edit item.
    ASSERT_EQ(doc_->put_Edit(kids[0].get()), S_OK);
    EXPECT_EQ(kids[0]->MoveTail(), S_OK);
    EXPECT_EQ(edit_name(), "B");
    // The root has no parent, so this move ends in S_FALSE.
    ASSERT_EQ(doc_->put_Edit(root().get()), S_OK);
    EXPECT_EQ(doc_->MoveParent(), S_FALSE);
}

TEST_F(DocumentTest, AListenerThatSendsAChangeIsNotToldOfIt)
{
    // A second listener beside the fixture's sink_, to tell "not sent at all" from "not sent to
    // the sender".
    auto other = RecordingSink::make();
    DWORD cookie = 0;
    ASSERT_EQ(point_->Advise(static_cast<IRostelNotifySink*>(other.get()), &cookie), S_OK);
    ComPtr<IRostel> item = make_item("A");
    doc_->Add(item.get(), FALSE);
    // The first argument names the sender. sink_ passes itself, so the notice reaches other and
    // skips sink_.
    EXPECT_EQ(doc_->RequestNotify(static_cast<IRostelNotifySink*>(sink_.get()), 3, item.get()), S_OK);
    EXPECT_TRUE(sink_->notices.empty());
    ASSERT_EQ(other->notices.size(), 1u);
    EXPECT_EQ(other->notices[0].id, 3);
    EXPECT_EQ(other->notices[0].name, "A");
    // A change announced through the item names no sender, so sink_ hears this one.
    EXPECT_EQ(item->NotifyChanged(3), S_OK);
    EXPECT_EQ(sink_->notices.size(), 1u);
    point_->Unadvise(cookie);
}

// Uses plain TEST and its own document, because the fixture's document already has an engine.
// Without Init there is neither an engine nor a root.
TEST(DocumentWithoutInit, MembersThatNeedTheEngineChangeNothing)
{
    ComPtr<IRostelDocument> doc;
    ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void()), S_OK);
    EXPECT_EQ(doc->Add(nullptr, TRUE), E_UNEXPECTED);
    EXPECT_EQ(doc->AddEx(nullptr, TRUE, TRUE, TRUE), E_UNEXPECTED);
    ComPtr<IUnknown> root;
    // The call succeeds with a null root, so a caller has to test the pointer as well as the
    // result.
    EXPECT_EQ(doc->get_Root(root.put()), S_OK);
    EXPECT_FALSE(root);
    EXPECT_EQ(doc->MoveNext(), S_FALSE);
}

TEST_F(DocumentTest, AfterPutRootTheDocumentStillRecordsUndoSteps)
{
    ComPtr<IRostel> other_root = make_item("Other");
    ASSERT_EQ(doc_->put_Root(other_root.get()), S_OK);
    EXPECT_EQ(current_name(), "Other");
    ASSERT_TRUE(engine());
    // Goes under Other: the new root has become the current item.
    ASSERT_EQ(doc_->Add(nullptr, FALSE), S_OK);
    EXPECT_EQ(child_names(other_root.get()).size(), 1u);
    ASSERT_EQ(engine()->Undo(), S_OK);
    // Looked up through root() and not other_root, because Undo rebuilds the tree and the old
    // pointer may no longer be part of it.
    EXPECT_EQ(child_names(root().get()).size(), 0u);
    EXPECT_EQ(name_of(root().get()), "Other");
}

TEST_F(DocumentTest, LoadsReplaceTheTreeOnlyWhenTheWholeInputIsGood)
{
    add_children(root().get(), {"A"});
    // Saving with TRUE also marks the document clean, which the next check relies on.
    const Bytes saved = saved_bytes(doc_.get(), TRUE);
    EXPECT_EQ(doc_.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    add_children(root().get(), {"B"});
    EXPECT_EQ(doc_.query<IPersistStreamInit>()->IsDirty(), S_OK);

    Bytes damaged = saved;
    // Cutting the last three bytes makes the input fail near its end, so a loader that filled the
    // live tree while reading would already have lost B.
    damaged.resize(damaged.size() - 3);
    EXPECT_TRUE(FAILED(load_bytes(doc_.get(), damaged)));
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(doc_.query<IQJson>()->SetJson(bstr("{not json").get()), E_FAIL);
    // This is well-formed JSON, but an array: the top value has to be an object.
    EXPECT_EQ(doc_.query<IQJson>()->SetJson(bstr("[1,2]").get()), E_FAIL);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B"}));

    ComPtr<IBackupObject> backup = doc_.query<IBackupObject>();
    auto stream = stream_of(saved);
    // A good load brings back the tree with A alone and counts as the saved state, so the document
    // is clean afterwards.
    ASSERT_EQ(backup->bkoLoad(stream.get()), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(name_of(root().get()), "項目マスター");
    EXPECT_EQ(doc_.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    auto out = stream_of();
    EXPECT_EQ(backup->bkoSave(out.get(), TRUE), S_OK);
    // Loading and saving again gives the same bytes, so the stored form is stable.
    EXPECT_EQ(out->data(), saved);
    ComPtr<IUnknown> self;
    EXPECT_EQ(backup->get_bkoDocument(self.put()), S_OK);
    EXPECT_TRUE(same(self.get(), doc_.get()));

    ComPtr<IUnknown> copy;
    ASSERT_EQ(doc_->Clone(copy.put()), S_OK);
    // The copy is compared by its JSON, which covers the whole tree and not just the root.
    EXPECT_EQ(json_of(copy.get()), json_of(doc_.get()));
    copy.query<IRostelDocument>()->Init(1);
}

TEST(DocumentLifetime, ReleasingTheDocumentFreesItsTree)
{
    CoInitialize(nullptr);
    // The count is taken before the document exists and compared after the inner block has
    // released it. Items hold their parents and are held by them, so a tree that was not taken
    // apart would stay alive and keep the count up.
    const long before = platform::module_lock_count();
    {
        ComPtr<IRostelDocument> doc;
        ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void()), S_OK);
        ASSERT_EQ(doc->Init(0), S_OK);
        ASSERT_EQ(doc->Add(nullptr, TRUE), S_OK);
        ASSERT_EQ(doc->Add(nullptr, TRUE), S_OK);
    }
    EXPECT_EQ(platform::module_lock_count(), before);
}

}  // namespace
}  // namespace rostel_test
