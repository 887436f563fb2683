// The activity as an item of its layer: siblings through the layer, the layer as parent, and
// children from the item data the activity carries.
#include "embed_fakes.h"
#include "member_access.h"

namespace schedra_test {
namespace {

using schedra::unknown_of;

// A real item named `name` with `children` children named "<name>.0", "<name>.1" ...
ComPtr<IRostel> make_item(const std::string& name, int children = 0)
{
    ComPtr<IRostel> item;
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
    EXPECT_TRUE(item);
    // EXPECT records the failure but goes on, so the null item is returned before it would be
    // used.
    if (!item) return item;
    item->put_Name(bstr(name).get());
    // The children are made with the default of no children of their own, so the tree is one level
    // deep; deeper ones are built by adding to a child.
    for (int i = 0; i < children; ++i)
        item->Add(make_item(name + "." + std::to_string(i)).get());
    return item;
}

std::string name_of(IUnknown* object)
{
    // Gives an empty string for a null pointer, for an object that is no item and for an item
    // without a name, so a comparison with an expected name fails cleanly in each case.
    ComPtr<IRostel> item;
    platform::Bstr name;
    if (object && SUCCEEDED(object->QueryInterface(IID_IRostel, item.put_void()))) item->get_Name(name.put());
    return common::BstrToUtf8(name.get());
}

// An item whose last sibling is the root of a shared tree of real items, whatever copy of it
// asks: activities keep a copy of their Sysquote object, and the descent of PrevEx starts there.
class TreeItem final : public platform::ComObject<TreeItem, RostelStub<IRostel>, IPersistStreamInit> {
public:
    // Static because a copy of the item is a new object made from its class ID, and its stream
    // carries no data. A member of the instance would be empty in the copy, while this one is
    // shared by all of them.
    static inline ComPtr<IRostel> tree;
    static constexpr CLSID kClass = make_guid("7E5A0011-0000-4000-8000-0000000000B2");
    HRESULT get_Tail(IUnknown** pVal) override
    {
        // Needs the tree to be set first, since it is used without a check.
        return tree->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    }
    // Together with the registration in SetUp this lets a copy be created from the class ID. Save
    // writes nothing and Load reads nothing, so the two always agree.
    HRESULT GetClassID(CLSID* pClassID) override { return *pClassID = kClass, S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return S_OK; }
    HRESULT Save(IStream*, BOOL) override { return S_OK; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
};

// Three named activities in a row on one layer, with the classes registered that a copied or
// embedded object is created from.
class ItemFaceTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        register_class(kFakeEmbedClass, &platform::create_class_instance<FakeEmbed>);
        register_class(TreeItem::kClass, &platform::create_class_instance<TreeItem>);
        // Four nodes carry three activities, each starting where the one before ends: 0 to 1, 1 to
        // 2 and 2 to 3.
        for (int i = 0; i < 4; ++i)
            nodes.push_back(layer->add_node(i, 0, 1));
        for (int i = 0; i < 3; ++i) {
            acts.push_back(layer->add_act(nodes[i], nodes[i + 1]));
            acts.back()->put_Name(bstr("act " + std::to_string(i)).get());
        }
    }
    void TearDown() override
    {
        // Items and their parents hold one another until the tree is taken apart.
        if (TreeItem::tree) TreeItem::tree->put_Parent(nullptr);
        // The tree is static and would outlive the test, so it is let go here, before the base
        // class takes down the rest.
        TreeItem::tree = nullptr;
        NetworkTest::TearDown();
    }
    static ComPtr<IRostel> item(schedra::CProjAct* act)
    {
        return ComPtr<IUnknown>(act->controlling_unknown()).query<IRostel>();
    }
    // A real item document whose root holds `children` items.
    static ComPtr<IRostelDocument> item_document(int children)
    {
        ComPtr<IRostelDocument> document;
        CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument, document.put_void());
        EXPECT_TRUE(document);
        // The document is initialised before its root is asked for, as the children are added
        // below that root.
        document->Init(0);
        ComPtr<IUnknown> root;
        document->get_Root(root.put());
        for (int i = 0; i < children; ++i)
            root.query<IRostel>()->Add(make_item("doc." + std::to_string(i)).get());
        return document;
    }

    std::vector<schedra::CProjNode*> nodes;
    // Plain pointers in the order the layer lists them, so the index in this vector is also the
    // expected sibling position.
    std::vector<schedra::CProjAct*> acts;
};

TEST_F(ItemFaceTest, SiblingsAreTheLayersActivitiesInListOrder)
{
    for (int i = 0; i < 3; ++i) {
        // Position counts from 0 and range is the number of siblings, the activity included. Both
        // start at -1, so an output left unwritten is noticed.
        SHORT pos = -1, range = -1;
        EXPECT_EQ(item(acts[i])->GetSelfPosition(&pos, &range), S_OK);
        EXPECT_EQ(pos, i);
        EXPECT_EQ(range, 3);
    }
    const auto first = item(acts[0]), last = item(acts[2]);
    ComPtr<IUnknown> got;
    // At either end of the list the answer is S_FALSE without an object, which still counts as
    // success for SUCCEEDED; callers have to look at the pointer or the exact code.
    EXPECT_EQ(first->get_Prev(got.put()), S_FALSE);
    EXPECT_FALSE(got);
    EXPECT_EQ(last->get_Next(got.put()), S_FALSE);
    EXPECT_EQ(first->get_Next(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 1");
    EXPECT_EQ(last->get_Prev(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 1");
    EXPECT_EQ(last->get_Head(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 0");
    EXPECT_EQ(first->get_Tail(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 2");
    EXPECT_EQ(first->get_Sibling(1, got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 1");
    EXPECT_EQ(first->get_Parent(got.put()), S_OK);
    EXPECT_EQ(got.get(), unknown_of(layer_unknown()));
    EXPECT_EQ(first->get_Document(got.put()), S_OK);
    // Both sides are reduced to their IUnknown, since COM guarantees equal pointers for one object
    // just for that interface.
    EXPECT_EQ(unknown_of(got.get()), unknown_of(static_cast<IQSheetDC*>(doc.get())));
    void* internal = nullptr;
    EXPECT_EQ(first->_GetInternalPointer(&internal), S_OK);
    EXPECT_EQ(internal, acts[0]);

    // An activity its layer does not list: position 0 among the list's members.
    auto stray = schedra::CProjAct::make();
    // The activity knows its layer, but the layer's list does not hold it. It gets position 0 of
    // 3, the same position as the first listed activity, so position 0 alone does not prove
    // membership.
    stray->put_Layer(layer_unknown());
    SHORT pos = -1, range = -1;
    EXPECT_EQ(item(stray.get())->GetSelfPosition(&pos, &range), S_OK);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(range, 3);

    // Without a layer: alone, without parent, siblings or document.
    stray->put_Layer(nullptr);
    // Without a layer the range falls to 1, the activity itself. Even get_Head then finds nothing,
    // although a listed activity that is alone is its own head.
    const auto alone = item(stray.get());
    EXPECT_EQ(alone->GetSelfPosition(&pos, &range), S_OK);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(alone->get_Parent(got.put()), S_FALSE);
    EXPECT_EQ(alone->get_Head(got.put()), S_FALSE);
    EXPECT_EQ(alone->get_NextEx(got.put()), S_FALSE);
    EXPECT_EQ(alone->get_PrevEx(0, got.put()), S_FALSE);
    EXPECT_EQ(alone->get_Document(got.put()), S_FALSE);
    EXPECT_FALSE(got);
    // There is no document to pass the change on to, so this call fails outright, unlike the
    // S_FALSE of the look-ups above.
    EXPECT_EQ(alone->NotifyChanged(3), E_FAIL);
}

TEST_F(ItemFaceTest, AnActivityAloneInItsLayerIsItsOwnHeadAndTail)
{
    // Takes the three activities of SetUp off the list, so that the one added next is its single
    // member.
    layer->acts->RemoveAll(1);
    auto* only = layer->add_act(nodes[0], nodes[1]);
    only->put_Name(bstr("only").get());
    ComPtr<IUnknown> head, tail;
    SHORT pos = -1, range = -1;
    EXPECT_EQ(item(only)->GetSelfPosition(&pos, &range), S_OK);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(item(only)->get_Head(head.put()), S_OK);
    EXPECT_EQ(item(only)->get_Tail(tail.put()), S_OK);
    EXPECT_EQ(unknown_of(head.get()), only->controlling_unknown());
    EXPECT_EQ(unknown_of(tail.get()), only->controlling_unknown());
}

TEST_F(ItemFaceTest, NextExClimbsToTheNextSiblingOfAnAncestor)
{
    auto next_layer = FakeLayer::make(), upper = FakeLayer::make(), upper_next = FakeLayer::make();
    next_layer->name = u"next layer";
    upper_next->name = u"upper next";
    ComPtr<IUnknown> got;
    EXPECT_EQ(item(acts[0])->get_NextEx(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "act 1");
    // The last activity has no next sibling, and its layer has neither a sibling nor a parent yet,
    // so the climb ends without a result.
    EXPECT_EQ(item(acts[2])->get_NextEx(got.put()), S_FALSE);

    // Now the search finds the layer's sibling one level up. The result is that layer itself and
    // not its first activity.
    layer->next_sibling = ComPtr<IUnknown>(next_layer->identity());
    EXPECT_EQ(item(acts[2])->get_NextEx(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "next layer");

    // No next sibling of the layer: its parent's.
    layer->next_sibling = nullptr;
    layer->parent = ComPtr<IUnknown>(upper->identity());
    upper->next_sibling = ComPtr<IUnknown>(upper_next->identity());
    EXPECT_EQ(item(acts[2])->get_NextEx(got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "upper next");
    // With this link gone no ancestor has a next sibling, and the climb must end at the top with
    // S_FALSE.
    upper->next_sibling = nullptr;
    EXPECT_EQ(item(acts[2])->get_NextEx(got.put()), S_FALSE);
    layer->parent = nullptr;
    for (auto* l : {next_layer.get(), upper.get(), upper_next.get()})
        l->clear();
}

TEST_F(ItemFaceTest, PrevExDescendsIntoTheLastChildByLevel)
{
    // The previous activity carries a tree: c with c.0 and c.1, and d0 and d1 below c.1.
    TreeItem::tree = make_item("c", 2);
    ComPtr<IUnknown> c1;
    // The index counts from 0, so this is c.1, the last child of c. The two items added below it
    // make the tree three levels deep under the activity.
    TreeItem::tree->FindIndex(1, c1.put());
    c1.query<IRostel>()->Add(make_item("d0").get());
    c1.query<IRostel>()->Add(make_item("d1").get());
    auto attached = TreeItem::make();
    ASSERT_EQ(acts[0]->put_Sysquote(static_cast<IRostel*>(attached.get())), S_OK);

    struct Case {
        SHORT level;
        const char* reached;
    };
    // The level is the number of steps down from the previous sibling, each into the last child: 0
    // stays on act 0, 1 reaches c, 2 reaches c.1 and 3 reaches d1. With -1 the descent goes as
    // deep as it can, and 40 stops at d1 as well, because nothing lies below it.
    static const Case cases[] = {{0, "act 0"}, {1, "c"}, {2, "c.1"}, {3, "d1"}, {-1, "d1"}, {40, "d1"}};
    for (const Case& c : cases) {
        ComPtr<IUnknown> got;
        EXPECT_EQ(item(acts[1])->get_PrevEx(c.level, got.put()), S_OK) << c.level;
        // The activity is recognised by identity and not by its name, since the items of the tree
        // are the ones looked up through name_of.
        const std::string reached =
            got.get() == unknown_of(acts[0]->controlling_unknown()) ? "act 0" : name_of(got.get());
        EXPECT_EQ(reached, c.reached) << c.level;
    }
    // The first activity's previous item is its layer.
    ComPtr<IUnknown> got;
    // With no earlier sibling the answer is the parent, and -1 does not lead down into its
    // children.
    EXPECT_EQ(item(acts[0])->get_PrevEx(-1, got.put()), S_OK);
    EXPECT_EQ(got.get(), unknown_of(layer_unknown()));
    acts[0]->put_Sysquote(nullptr);
}

TEST_F(ItemFaceTest, ChildrenComeFromTheItemDataTheActivityCarries)
{
    const auto face = item(acts[0]);
    ComPtr<IDispatch> children;
    ComPtr<IUnknown> got;
    SHORT count = -1;
    // Nothing attached: no children, nothing to insert into.
    EXPECT_EQ(face->get_Children(children.put()), S_OK);
    EXPECT_FALSE(children);
    EXPECT_EQ(face->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // S_FALSE tells that the item was not taken, as there is no item to put it under; FindIndex
    // answers S_OK with a null object instead.
    EXPECT_EQ(face->InsertHead(make_item("x").get()), S_FALSE);
    EXPECT_EQ(face->FindIndex(0, got.put()), S_OK);
    EXPECT_FALSE(got);
    VARIANT v;
    VariantInit(&v);
    // Starts at 9, so the 0 checked below must have been written by the call.
    ULONG fetched = 9;
    EXPECT_EQ(ComPtr<IUnknown>(face.get()).query<IEnumVARIANT>()->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    // A Sysquote item: the activity's copy of it is the target.
    const auto quote = make_item("quote", 3);
    ASSERT_EQ(acts[0]->put_Sysquote(quote.get()), S_OK);
    quote->put_Parent(nullptr);  // the activity keeps a copy: the given tree is taken apart
    EXPECT_EQ(face->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(face->get_Children(children.put()), S_OK);
    // What comes back is the carried item whose children are counted, not a separate list of them.
    EXPECT_EQ(name_of(children.get()), "quote");
    // The insertion goes into the activity's own copy, which now has four children with the new
    // one at index 0.
    EXPECT_EQ(face->InsertHead(make_item("first").get()), S_OK);
    EXPECT_EQ(face->FindIndex(0, got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "first");
    const auto entries = ComPtr<IUnknown>(face.get()).query<IEnumVARIANT>();
    EXPECT_EQ(entries->Reset(), S_OK);
    EXPECT_EQ(entries->Next(1, &v, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    // Releases the reference that Next handed out in the variant.
    VariantClear(&v);

    // An embedded item document comes before the Sysquote item: its root is the target.
    const auto document = item_document(2);
    ASSERT_EQ(acts[0]->put_ObjectEx(document.get()), S_OK);
    EXPECT_EQ(face->get_Count(&count), S_OK);
    // Two are the children of the document's root. The Sysquote item with its four children is
    // still attached but no longer counted.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(face->get_ChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(face->FindIndex(1, got.put()), S_OK);
    EXPECT_EQ(name_of(got.get()), "doc.1");
    // The two counts start at different values, -1 and -2, so they cannot match by both being left
    // unwritten.
    SHORT columns = -1;
    EXPECT_EQ(ComPtr<IUnknown>(face.get()).query<IRostelColumn>()->get_Columns(&columns), S_OK);
    SHORT document_columns = -2;
    document.query<IRostelColumn>()->get_Columns(&document_columns);
    EXPECT_EQ(columns, document_columns);
    platform::Bstr text;
    // Column 13 tells whether the activity carries an embedded object; without one it reads
    // \"なし\".
    EXPECT_EQ(ComPtr<IUnknown>(face.get()).query<IRostelColumn>()->get_ColName(13, text.put()), S_OK);
    EXPECT_EQ(text.view(), u"あり");

    // An embedded object that is no item: no children, though a Sysquote item is there too.
    ASSERT_EQ(acts[0]->put_ObjectEx(static_cast<IDispatch*>(FakeEmbed::make().get())), S_OK);
    EXPECT_EQ(face->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(face->get_Children(children.put()), S_OK);
    EXPECT_FALSE(children);
    EXPECT_EQ(face->Remove(got.get()), S_FALSE);
}

TEST_F(ItemFaceTest, TheDocumentsLayerListMovesAndTheDocumentRedraws)
{
    const auto face = item(acts[1]);
    // The document has no layer list yet, so there is nothing in which the selection could move.
    EXPECT_EQ(face->MoveNextEx(), E_FAIL);
    EXPECT_EQ(face->MovePrevEx(0), E_FAIL);

    auto layers = FakeLayers::make();
    const auto list = item_document(3);
    layers->items = ComPtr<IUnknown>(list.get());
    doc->layers = ComPtr<IUnknown>(static_cast<IProjLayers*>(layers.get()));
    ComPtr<IUnknown> root, first, edit;
    list->get_Root(root.put());
    root.query<IRostel>()->FindIndex(0, first.put());
    // The list's edit item marks the current place. It starts at doc.0, so one step forward gives
    // doc.1 and one step back gives doc.0 again.
    list->put_Edit(first.get());
    EXPECT_EQ(face->MoveNextEx(), S_OK);
    list->get_Edit(edit.put());
    EXPECT_EQ(name_of(edit.get()), "doc.1");
    EXPECT_EQ(face->MovePrevEx(0), S_OK);
    list->get_Edit(edit.put());
    EXPECT_EQ(name_of(edit.get()), "doc.0");

    // Compared with the count taken just before, so notifications from the earlier steps do not
    // matter; one call must notify the views once.
    const int before = doc->views_notified;
    EXPECT_EQ(face->NotifyChanged(3), S_OK);
    EXPECT_EQ(doc->views_notified, before + 1);

    // The fixed answers of the face.
    SHORT mode = 0;
    EXPECT_EQ(face->get_EditMode(&mode), S_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(face->get_AutoActivate(&mode), S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(face->MoveNext(), S_FALSE);
    EXPECT_EQ(face->DeleteSelf(1), S_FALSE);
    // Siblings and parent follow from the layer, so adding an item or setting a parent through
    // this interface is not supported. InsertHead is different, as it acts on the carried item
    // data.
    EXPECT_EQ(face->Add(nullptr), E_NOTIMPL);
    EXPECT_EQ(face->put_Parent(nullptr), E_NOTIMPL);
    EXPECT_EQ(face->put_ShowChildren(1), S_OK);
    LONG shown = 0;
    EXPECT_EQ(face->get_ShowChildren(&shown), S_OK);
    EXPECT_EQ(shown, 1);
    platform::Bstr name;
    // The object name stays empty even though the activity has a name, which get_Name returns.
    EXPECT_EQ(face->get_ObjectName(name.put()), S_OK);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(face->get_Name(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"act 1");
}

}  // namespace
}  // namespace schedra_test
