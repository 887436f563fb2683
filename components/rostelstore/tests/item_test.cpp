// The item node: its values, its children and the walks over its tree.
#include "test_util.h"

namespace rostel_test {
namespace {

// The plain item tests run on ComTest alone, and TreeWalkTest builds its fixed tree on top of this
// fixture.
class ItemTest : public ComTest {};

TEST_F(ItemTest, NewItemsAreNumberedInCreationOrderAndStartWithTheDefaults)
{
    // Declarators in one declaration are initialised from left to right, so first is made before
    // second. The number check below relies on that order.
    ComPtr<IRostel> first = make_item(), second = make_item();
    const std::string a = name_of(first.get()), b = name_of(second.get());
    const std::string prefix = "項目 ";
    // rfind with position 0 can match only at the start, so this is a prefix test. It is fatal
    // because the substr and stoi calls below need a number right after the prefix.
    ASSERT_EQ(a.rfind(prefix, 0), 0u);
    ASSERT_EQ(b.rfind(prefix, 0), 0u);
    // Only the difference is fixed, not the numbers themselves: if first ends in 7, second must
    // end in 8.
    EXPECT_EQ(std::stoi(b.substr(prefix.size())), std::stoi(a.substr(prefix.size())) + 1);

    // The starting values differ from all the expected defaults, so a getter that answered S_OK
    // without writing would be noticed.
    SHORT auto_activate = -1, edit = -1;
    LONG show = -1;
    platform::Bstr url;
    EXPECT_EQ(first->get_AutoActivate(&auto_activate), S_OK);
    EXPECT_EQ(first->get_EditMode(&edit), S_OK);
    EXPECT_EQ(first->get_ShowChildren(&show), S_OK);
    EXPECT_EQ(first->get_URL(url.put()), S_OK);
    EXPECT_EQ(auto_activate, 0);
    EXPECT_EQ(edit, 2);
    EXPECT_EQ(show, 1);
    // An unset URL is a success with a null string, not an error and not an allocated empty
    // string.
    EXPECT_EQ(url.get(), nullptr);
}

TEST_F(ItemTest, OutOfRangeValuesAreRefusedAndTheOldValueStays)
{
    ComPtr<IRostel> item = make_item("A");
    EXPECT_EQ(item->put_AutoActivate(2), S_OK);
    // 2 is accepted and 3 is refused, so 2 is the upper bound. The edit mode is probed at its
    // lower end with -1.
    EXPECT_EQ(item->put_AutoActivate(3), E_INVALIDARG);
    EXPECT_EQ(item->put_EditMode(1), S_OK);
    EXPECT_EQ(item->put_EditMode(-1), E_INVALIDARG);
    // Both start at 0, which is neither expected result, so the 2 and the 1 below must come from
    // the item.
    SHORT auto_activate = 0, edit = 0;
    item->get_AutoActivate(&auto_activate);
    item->get_EditMode(&edit);
    EXPECT_EQ(auto_activate, 2);
    EXPECT_EQ(edit, 1);
}

TEST_F(ItemTest, ChildrenGoWhereTheInsertSaysAndBadReferencesChangeNothing)
{
    ComPtr<IRostel> parent = make_item("P");
    ComPtr<IDispatch> first;
    // An empty child list answers S_FALSE with a null pointer, which callers must tell apart from
    // S_OK.
    EXPECT_EQ(parent->get_Children(first.put()), S_FALSE);
    EXPECT_FALSE(first);

    ComPtr<IRostel> b = make_item("B"), a = make_item("A"), d = make_item("D"), c = make_item("C");
    // The inserts name the reference item first and the new item second. The list grows as B, then
    // A B, then A B D, and last A B C D.
    EXPECT_EQ(parent->Add(b.get()), S_OK);
    EXPECT_EQ(parent->InsertHead(a.get()), S_OK);
    EXPECT_EQ(parent->InsertAfter(b.get(), d.get()), S_OK);
    EXPECT_EQ(parent->InsertBefore(d.get(), c.get()), S_OK);
    EXPECT_EQ(child_names(parent.get()), (std::vector<std::string>{"A", "B", "C", "D"}));

    // Neither item is a child of parent. With stranger as the reference the insert has no place to
    // go, so other must stay out of the list, as the name check further down confirms.
    ComPtr<IRostel> stranger = make_item("X"), other = make_item("Y");
    EXPECT_EQ(parent->InsertAfter(stranger.get(), other.get()), E_INVALIDARG);
    EXPECT_EQ(parent->InsertBefore(stranger.get(), other.get()), E_INVALIDARG);
    EXPECT_EQ(parent->Add(nullptr), E_INVALIDARG);
    // AddRef returns the new count, so one less is the count before the call. The Release after it
    // restores that count.
    const ULONG refs = stranger->AddRef() - 1;
    stranger->Release();
    // Removing an item that is not in the list succeeds and does nothing. The count check guards
    // against giving up a reference that the list never held.
    EXPECT_EQ(parent->Remove(stranger.get()), S_OK);
    EXPECT_EQ(stranger->AddRef() - 1, refs);
    stranger->Release();
    EXPECT_EQ(child_names(parent.get()), (std::vector<std::string>{"A", "B", "C", "D"}));

    // get_Children hands out the first child itself, not a collection; the others are reached from
    // there through the sibling calls.
    EXPECT_EQ(parent->get_Children(first.put()), S_OK);
    EXPECT_TRUE(same(first.get(), a.get()));
    ComPtr<IUnknown> a_parent;
    EXPECT_EQ(a->get_Parent(a_parent.put()), S_OK);
    EXPECT_TRUE(same(a_parent.get(), parent.get()));

    EXPECT_EQ(parent->Remove(b.get()), S_OK);
    EXPECT_EQ(child_names(parent.get()), (std::vector<std::string>{"A", "C", "D"}));
    // A removed child keeps its parent: the document clears it.
    ComPtr<IUnknown> b_parent;
    b->get_Parent(b_parent.put());
    EXPECT_TRUE(same(b_parent.get(), parent.get()));
    // b has left the list but still points at its former parent, so it is detached by its own
    // call. The call on parent then takes apart what is still linked.
    b->put_Parent(nullptr);
    parent->put_Parent(nullptr);
}

TEST_F(ItemTest, ChildNextNamesTheItemThatTakesTheSelection)
{
    ComPtr<IRostel> parent = make_item("P");
    ComPtr<IUnknown> next;
    ComPtr<IRostel> stray = make_item("S");
    // While parent has no children the answer is S_FALSE for an item it does not know. Once it has
    // some, the same question is E_INVALIDARG, as the end of this test shows.
    EXPECT_EQ(parent->get_ChildNext(stray.get(), next.put()), S_FALSE);
    auto kids = add_children(parent.get(), {"A"});
    EXPECT_EQ(parent->get_ChildNext(kids[0].get(), next.put()), S_OK);
    // With no sibling left to select, the selection falls back to the parent.
    EXPECT_TRUE(same(next.get(), parent.get()));
    auto more = add_children(parent.get(), {"B", "C"});
    // The next sibling takes over, and for the last child the previous one does, so C gives B. The
    // call only asks and removes nothing, so the cases do not affect each other.
    struct Case {
        IRostel* gone;
        const char* expected;
    } cases[] = {{kids[0].get(), "B"}, {more[0].get(), "C"}, {more[1].get(), "B"}};
    for (const Case& c : cases) {
        EXPECT_EQ(parent->get_ChildNext(c.gone, next.put()), S_OK);
        EXPECT_EQ(name_of(next.get()), c.expected);
    }
    EXPECT_EQ(parent->get_ChildNext(stray.get(), next.put()), E_INVALIDARG);
    parent->put_Parent(nullptr);
}

TEST_F(ItemTest, PositionAndSiblingsFollowTheParentsList)
{
    ComPtr<IRostel> parent = make_item("P");
    SHORT pos = -1, range = -1;
    // An item without a parent counts as the only member of its own list: position 0 in a range of
    // 1.
    EXPECT_EQ(parent->GetSelfPosition(&pos, &range), S_OK);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(range, 1);
    ComPtr<IUnknown> none;
    EXPECT_EQ(parent->get_Next(none.put()), S_FALSE);
    EXPECT_EQ(parent->get_Head(none.put()), S_FALSE);

    auto kids = add_children(parent.get(), {"A", "B", "C"});
    // Positions count from zero, so B is at 1 of 3.
    EXPECT_EQ(kids[1]->GetSelfPosition(&pos, &range), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(range, 3);
    ComPtr<IUnknown> got;
    EXPECT_EQ(kids[1]->get_Next(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "C");
    EXPECT_EQ(kids[1]->get_Prev(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "A");
    // Head and tail are the ends of the list the item itself stands in, not of its children. That
    // is why parent, which stands in no list, answered S_FALSE above.
    EXPECT_EQ(kids[1]->get_Head(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "A");
    EXPECT_EQ(kids[0]->get_Tail(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "C");
    EXPECT_EQ(kids[0]->get_Sibling(2, got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "C");
    EXPECT_EQ(kids[2]->get_Next(got.put()), S_FALSE);
    EXPECT_EQ(kids[0]->get_Prev(got.put()), S_FALSE);
    // Indexes run from 0 to 2 here, so 3 is one past the end. got held an item before, and a miss
    // must leave it empty.
    EXPECT_EQ(parent->FindIndex(3, got.put()), S_FALSE);
    EXPECT_FALSE(got);
    parent->put_Parent(nullptr);
}

// R: A (A1, A2 (A2a, A2b (X))), B
class TreeWalkTest : public ItemTest {
protected:
    void SetUp() override
    {
        r_ = make_item("R");
        auto top = add_children(r_.get(), {"A", "B"});
        a_ = top[0];
        b_ = top[1];
        auto under_a = add_children(a_.get(), {"A1", "A2"});
        a1_ = under_a[0];
        a2_ = under_a[1];
        auto under_a2 = add_children(a2_.get(), {"A2a", "A2b"});
        // Only A2b is kept as a member; A2a is reached through the tree alone.
        a2b_ = under_a2[1];
        x_ = add_children(a2b_.get(), {"X"})[0];
    }
    void TearDown() override { r_->put_Parent(nullptr); }

    // Folds the step into one string so that a walk can be checked line by line. Each result other
    // than S_OK, failures included, reads as "S_FALSE".
    static std::string next_ex(IRostel* from)
    {
        ComPtr<IUnknown> got;
        const HRESULT hr = from->get_NextEx(got.put());
        return hr == S_OK ? name_of(got.get()) : "S_FALSE";
    }
    static std::string prev_ex(IRostel* from, SHORT level)
    {
        ComPtr<IUnknown> got;
        const HRESULT hr = from->get_PrevEx(level, got.put());
        return hr == S_OK ? name_of(got.get()) : "S_FALSE";
    }

    ComPtr<IRostel> r_, a_, b_, a1_, a2_, a2b_, x_;
};

TEST_F(TreeWalkTest, NextExWalksDepthFirstAndStopsAtFixedBlocks)
{
    EXPECT_EQ(next_ex(r_.get()), "A");
    EXPECT_EQ(next_ex(a1_.get()), "A2");
    // X has neither child nor next sibling, so the walk climbs through A2b and A2 to A, whose next
    // sibling is B.
    EXPECT_EQ(next_ex(x_.get()), "B");
    EXPECT_EQ(next_ex(b_.get()), "S_FALSE");
    // An ancestor whose edit mode is below 2 closes its subtree: the walk from X may not climb out
    // past it.
    a2b_->put_EditMode(1);
    EXPECT_EQ(next_ex(x_.get()), "S_FALSE");
    // A2b is opened again first, so the second stop can come only from A, further up. The block
    // works at any height, not just at the direct parent.
    a2b_->put_EditMode(2);
    a_->put_EditMode(0);
    EXPECT_EQ(next_ex(x_.get()), "S_FALSE");
}

TEST_F(TreeWalkTest, PrevExDescendsAsManyLevelsAsAsked)
{
    // The step starts at the previous sibling A and goes down through last children. -1 goes to
    // the bottom, by A2 and A2b to X, while 0 stays on A and 1 stops at A2.
    EXPECT_EQ(prev_ex(b_.get(), -1), "X");
    EXPECT_EQ(prev_ex(b_.get(), 0), "A");
    EXPECT_EQ(prev_ex(b_.get(), 1), "A2");
    EXPECT_EQ(prev_ex(b_.get(), 2), "A2b");
    // Without a previous sibling the step goes to the parent, even when -1 asks for the deepest
    // item.
    EXPECT_EQ(prev_ex(a1_.get(), -1), "A");
    EXPECT_EQ(prev_ex(r_.get(), -1), "S_FALSE");
}

TEST_F(TreeWalkTest, AddExPutsANewItemAsChildOrNextSibling)
{
    ComPtr<IRostel> sibling = make_item("A1+"), child = make_item("A1/1");
    // The second argument picks the place: 0 puts the item right after A1, ahead of A2, and 1 puts
    // it among A1's children.
    EXPECT_EQ(a1_->AddEx(sibling.get(), 0, 0), S_OK);
    EXPECT_EQ(child_names(a_.get()), (std::vector<std::string>{"A1", "A1+", "A2"}));
    EXPECT_EQ(a1_->AddEx(child.get(), 1, 0), S_OK);
    EXPECT_EQ(child_names(a1_.get()), (std::vector<std::string>{"A1/1"}));
    EXPECT_EQ(a1_->AddEx(nullptr, 1, 0), E_INVALIDARG);
}

TEST_F(TreeWalkTest, SetVisibleReachesEveryDescendant)
{
    EXPECT_EQ(a_->SetVisible(0), S_OK);
    // These items lie zero to three levels below A, so a call that reached only direct children
    // would fail at A2b.
    for (IRostel* item : {a_.get(), a1_.get(), a2b_.get(), x_.get()}) {
        LONG show = -1;
        item->get_ShowChildren(&show);
        EXPECT_EQ(show, 0) << name_of(item);
    }
    LONG show_b = -1;
    b_->get_ShowChildren(&show_b);
    EXPECT_EQ(show_b, 1);
}

TEST_F(ItemTest, DetachingTheRootFreesTheWholeTree)
{
    // Read before any item exists. If parents and children kept each other alive, the count would
    // still be higher after the block.
    const long before = platform::module_lock_count();
    {
        ComPtr<IRostel> root = make_item("R");
        auto kids = add_children(root.get(), {"A", "B"});
        add_children(kids[0].get(), {"A1", "A2"});
        // The root has no parent to lose, yet the call matters: it goes down the tree and clears
        // the parent links there.
        EXPECT_EQ(root->put_Parent(nullptr), S_OK);
        ComPtr<IUnknown> parent;
        kids[0]->get_Parent(parent.put());
        EXPECT_FALSE(parent);
    }
    EXPECT_EQ(platform::module_lock_count(), before);
}

TEST_F(ItemTest, TheChildEnumeratorHandsOutPointersWithoutReferences)
{
    ComPtr<IRostel> parent = make_item("P");
    auto kids = add_children(parent.get(), {"A", "B", "C"});
    ComPtr<IEnumVARIANT> walk = parent.query<IEnumVARIANT>();
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->Reset(), S_OK);
    VARIANT v[3];
    ULONG got = 0;
    EXPECT_EQ(walk->Next(2, v, &got), S_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_TRUE(same(v[0].punkVal, kids[0].get()));
    EXPECT_TRUE(same(v[1].punkVal, kids[1].get()));
    // The pointer is filled in while the type stays VT_EMPTY, so VariantClear would release
    // nothing. A caller who wants to keep the item must add a reference.
    EXPECT_EQ(v[0].vt, VT_EMPTY);
    // The fetched count may be left out only when one element is asked for. The refused call does
    // not move the position, so the next one still yields C.
    EXPECT_EQ(walk->Next(2, v, nullptr), E_POINTER);
    EXPECT_EQ(walk->Next(1, v, nullptr), S_OK);
    EXPECT_TRUE(same(v[0].punkVal, kids[2].get()));
    EXPECT_EQ(walk->Next(1, v, &got), S_FALSE);
    EXPECT_EQ(walk->Reset(), S_OK);
    EXPECT_EQ(walk->Skip(2), S_OK);
    EXPECT_EQ(walk->Next(1, v, &got), S_OK);
    EXPECT_TRUE(same(v[0].punkVal, kids[2].get()));
    ComPtr<IEnumVARIANT> copy;
    EXPECT_EQ(walk->Clone(copy.put()), E_NOTIMPL);
    parent->put_Parent(nullptr);
}

TEST_F(ItemTest, CallsThatNeedADocumentAnswerWithoutOne)
{
    ComPtr<IRostel> item = make_item("A");
    EXPECT_EQ(item->NotifyChanged(3), S_FALSE);
    EXPECT_EQ(item->MoveNext(), S_FALSE);
    EXPECT_EQ(item->DeleteSelf(1), S_FALSE);
    ComPtr<IUnknown> doc;
    EXPECT_EQ(item->get_Document(doc.put()), S_FALSE);
    // A "document" that is not one.
    ComPtr<IRostel> not_a_document = make_item("N");
    EXPECT_EQ(item->put_Document(not_a_document.get()), S_OK);
    // No document at all is S_FALSE, while a document that cannot do the work is E_FAIL.
    // put_Document takes the object without checking it.
    EXPECT_EQ(item->NotifyChanged(3), E_FAIL);
    EXPECT_EQ(item->MovePosition(0), E_FAIL);
    item->put_Document(nullptr);

    ComPtr<IRostelColumn> columns = item.query<IRostelColumn>();
    SHORT width = 0, n = 0;
    EXPECT_EQ(columns->get_Columns(&n), S_OK);
    EXPECT_EQ(n, 3);
    const SHORT widths[] = {250, 250, 100};
    for (SHORT i = 0; i < 3; ++i) {
        EXPECT_EQ(columns->get_ColWidth(i, &width), S_OK);
        EXPECT_EQ(width, widths[i]);
    }
    EXPECT_EQ(columns->get_ColWidth(3, &width), E_INVALIDARG);
    platform::Bstr cell;
    // The column count and widths come from the item alone, but the cell text fails while no
    // document is set.
    EXPECT_EQ(columns->get_ColName(0, cell.put()), E_FAIL);
}

TEST_F(ItemTest, ClearAndRemoveAllEmptyTheList)
{
    ComPtr<IRostel> item = make_item("A");
    add_children(item.get(), {"B", "C"});
    EXPECT_EQ(item->RemoveAll(), S_OK);
    SHORT count = -1;
    item->get_Count(&count);
    EXPECT_EQ(count, 0);
    // The list is filled again so that Clear has a child of its own to drop.
    add_children(item.get(), {"D"});
    EXPECT_EQ(item->Clear(), S_OK);
    item->get_ChildCount(&count);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace rostel_test
