// The layer list: its collection rules, the operations it fans out to every layer, its item
// document and root item faces, its change broadcast and its columns; and the layers' places
// among their siblings.
#include "layer_fixture.h"
#include "proj_layers.h"
#include "rostel_stub.h"

namespace schedra_test {
namespace {

using schedra::CProjLayer;
using schedra::CProjLayers;

// A layer that records the row operations it is handed and answers a set date range.
class RecordingLayer final
    : public platform::ComObject<RecordingLayer, RostelStub<schedra::ProjLayerNotImpl<IProjLayer>>> {
public:
    // Each override notes its call as text and succeeds without acting on it. A test compares the
    // whole vector at once, so the order of calls and their arguments are checked together.
    HRESULT MoveItemNode(SHORT a, SHORT b) override
    {
        return calls.push_back("move " + std::to_string(a) + "," + std::to_string(b)), S_OK;
    }
    HRESULT InsertItemNode(SHORT a) override { return calls.push_back("insert " + std::to_string(a)), S_OK; }
    HRESULT DeleteItemNode(SHORT a) override { return calls.push_back("delete " + std::to_string(a)), S_OK; }
    // S_FALSE is a success code too, so a caller has to compare with S_OK to learn whether there
    // is data. The counter shows how far the list went through its layers.
    HRESULT IsExistData(SHORT) override { return ++asked, has_data ? S_OK : S_FALSE; }
    // When min_result is a failure, *pn is left alone, so the value in min is never handed out.
    // The fan-out test relies on this to tell a failed answer from a small one.
    HRESULT GetMinSize(SHORT, SHORT* pn) override { return min_result == S_OK ? (*pn = min, S_OK) : min_result; }
    // Without a range both dates are set to 0 and the answer is S_FALSE, so a caller that skips
    // the result would take 0 for a real date.
    HRESULT GetActualDateRange(DATE* a, DATE* b) override
    {
        if (!range) return *a = *b = 0, S_FALSE;
        *a = from;
        *b = to;
        return S_OK;
    }
    HRESULT Init(SHORT mode) override { return calls.push_back("init " + std::to_string(mode)), S_OK; }
    HRESULT put_Document(IUnknown* doc) override { return calls.push_back(doc ? "doc" : "no doc"), S_OK; }
    // The cast goes through IProjLayer so that the same IUnknown pointer comes out on each call;
    // the tests use it both to add the layer and to find it again.
    IUnknown* unknown() { return static_cast<IProjLayer*>(this); }

    std::vector<std::string> calls;
    bool has_data = false;
    int asked = 0;
    SHORT min = 2;
    HRESULT min_result = S_OK;
    bool range = false;
    DATE from = 0, to = 0;
};

// A sink of the list's change notices.
class NoticeSink final : public platform::ComObject<NoticeSink, IRostelNotifySink> {
public:
    // The object is noted without a reference. The pointer serves for comparison only and must not
    // be called through once its owner may be gone.
    HRESULT OnChanged(LONG id, IUnknown* what) override { return seen.push_back({id, what}), S_OK; }
    std::vector<std::pair<LONG, IUnknown*>> seen;
};

// The list belongs to the fixture, while some tests also store it in doc->layers and hand the
// document to the list. That makes the two refer to each other, and TearDown has to take the links
// apart.
class LayerListTest : public LayerTest {
protected:
    // The document is detached and the entries removed while the list is still held here. Only
    // then do the two references to the list go, this one and the one in doc->layers. The base
    // comes last because doc is inherited from it and is still needed above.
    void TearDown() override
    {
        list->put_Document(nullptr);
        list->RemoveAll(1);
        list = nullptr;
        doc->layers = nullptr;
        LayerTest::TearDown();
    }
    // Appends a recording layer, the list taking its own reference; borrowed.
    RecordingLayer* add_recording()
    {
        auto layer = RecordingLayer::make();
        // This reference is the one Add takes over. The local pointer drops its own on return, so
        // the raw pointer handed back stays valid only while the list has the entry, or until the
        // caller releases a reference it got back from a removal with 0.
        layer->AddRef();
        EXPECT_EQ(list->Add(pointer_variant(layer->unknown())), S_OK);
        return layer.get();
    }
    IProjLayers* face() { return static_cast<IProjLayers*>(list.get()); }

    ComPtr<CProjLayers> list = CProjLayers::make();
};

// The second argument of Remove decides who ends up with the entry's reference: with 0 the caller
// gets it and the layer hears nothing, with 1 the list shuts the layer down and lets it go.
TEST_F(LayerListTest, AddAndRemoveFollowTheReferenceAndModifiedRules)
{
    auto layer = RecordingLayer::make();
    // Two different refusals: a null pointer is a bad argument, while a live object that is no
    // layer fails for want of the interface.
    EXPECT_EQ(list->Add(pointer_variant(nullptr)), E_INVALIDARG);
    EXPECT_EQ(list->Add(pointer_variant(doc->unknown())), E_NOINTERFACE);
    // One reference for each of the two Add calls below, since the list takes over what it is
    // given. With a single AddRef the two removals would give back one reference too many.
    layer->AddRef();
    layer->AddRef();
    list->Add(pointer_variant(layer->unknown()));
    list->Add(pointer_variant(layer->unknown()));  // twice: two entries
    SHORT count = 0, at = -1;
    list->get_Count(&count);
    EXPECT_EQ(count, 2);
    // With the same layer at 0 and 1 the search reports the first entry. A miss, as for the
    // document below, fails and also sets the index to -1.
    EXPECT_EQ(list->FindIndex(layer->unknown(), &at), S_OK);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(list->FindIndex(doc->unknown(), &at), E_INVALIDARG);
    EXPECT_EQ(at, -1);

    // InitNew clears the modified mark but keeps the entries: the Remove that follows still finds
    // the layer, and IsDirty then speaks for that Remove alone.
    list->InitNew();
    const ULONG before = layer->ref_count();
    EXPECT_EQ(list->Remove(pointer_variant(layer->unknown()), 0), S_OK);  // the reference passes to us
    // An unchanged count proves the hand-over. Had the list released its reference, the count
    // would be one lower, and the Release below would take one that is still in use.
    EXPECT_EQ(layer->ref_count(), before);
    EXPECT_EQ(list->IsDirty(), S_OK);
    layer->Release();
    EXPECT_TRUE(layer->calls.empty());

    list->InitNew();
    EXPECT_EQ(list->Remove(pointer_variant(layer->unknown()), 1), S_OK);
    // The order matters: the layer gets Init(1) while it still has its document, and only then
    // loses the document.
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"init 1", "no doc"}));
    // Two entries were added and two removed, so a third removal finds nothing and is refused.
    EXPECT_EQ(list->Remove(pointer_variant(layer->unknown()), 1), E_INVALIDARG);

    RecordingLayer* dropped = add_recording();
    list->InitNew();
    list->RemoveAll(0);  // the entries' references are the caller's
    // Unlike Remove, RemoveAll(0) leaves the list unmodified.
    EXPECT_EQ(list->IsDirty(), S_FALSE);
    // Gives back the reference made in add_recording, which is the last one; the pointer must not
    // be used afterwards.
    dropped->Release();
}

TEST_F(LayerListTest, RowOperationsFanOutToEveryLayer)
{
    SHORT min = 0;
    // An empty list still succeeds and answers 2, so a caller gets a usable size without checking
    // for layers first.
    EXPECT_EQ(list->GetMinSize(0, &min), S_OK);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(list->IsExistData(3), S_FALSE);
    auto* a = add_recording();
    auto* b = add_recording();
    auto* c = add_recording();
    // The answer is the largest size among the layers that succeed. Here they offer 4 and 3, while
    // the 9 of the failing layer is left out, so 4 comes back, and the failure does not become the
    // list's own result.
    a->min = 4;
    b->min_result = E_FAIL;
    b->min = 9;
    c->min = 3;
    EXPECT_EQ(list->GetMinSize(0, &min), S_OK);
    EXPECT_EQ(min, 4);
    list->InitNew();
    list->MoveItemNode(1, 4);
    list->InsertItemNode(2);
    list->DeleteItemNode(5);
    EXPECT_EQ(list->IsDirty(), S_OK);
    for (auto* l : {a, b, c})
        EXPECT_EQ(l->calls, (std::vector<std::string>{"move 1,4", "insert 2", "delete 5"}));
    // The second of three layers has data, so the search ends there and the third keeps its count
    // at 0.
    b->has_data = true;
    EXPECT_EQ(list->IsExistData(3), S_OK);
    EXPECT_EQ(c->asked, 0);  // the rest are not asked
}

TEST_F(LayerListTest, DateRangeCombinesLayersInTimeOrder)
{
    // Both start at 1 so that the zeros checked below must have been written by the call.
    DATE from = 1, to = 1;
    EXPECT_EQ(list->GetActualDateRange(&from, &to), S_FALSE);
    auto* a = add_recording();
    auto* b = add_recording();
    auto* c = add_recording();
    EXPECT_EQ(list->GetActualDateRange(&from, &to), S_FALSE);
    EXPECT_EQ(from, 0.0);
    EXPECT_EQ(to, 0.0);
    // In an OLE date the fraction counts forward from midnight even when the day is negative. So
    // -1.25 is day -1 at 06:00 and lies before -1.75, which is the same day at 18:00, although it
    // is the larger number.
    a->range = true, a->from = 10, a->to = 20;
    b->range = true, b->from = -1.75, b->to = -1.5;  // 1899-12-29 18:00 to 12:00 counted as times
    c->range = true, c->from = -1.25, c->to = 5;     // 1899-12-29 06:00: earlier than -1.75
    EXPECT_EQ(list->GetActualDateRange(&from, &to), S_OK);
    // A plain numeric minimum would give -1.75 here. The latest end is 20, out of 20, -1.5 and 5.
    EXPECT_EQ(from, -1.25);
    EXPECT_EQ(to, 20);
}

TEST_F(LayerListTest, CurrentAndEditFollowTheItemTree)
{
    // The document now holds the list and the list gets the document, a circle that TearDown
    // breaks.
    doc->layers = ComPtr<IUnknown>(face());
    list->put_Document(doc->unknown());
    list->Init(0);
    ComPtr<IUnknown> at;
    list->get_Current(at.put());
    // With nothing chosen yet, the list itself is the current item.
    EXPECT_EQ(at.get(), static_cast<IUnknown*>(face()));

    auto layer = new_layer();
    IUnknown* lu = unk(layer.get());
    lu->AddRef();
    list->Add(pointer_variant(lu));

    ASSERT_EQ(list->put_Edit(lu), S_OK);
    list->get_Current(at.put());
    EXPECT_EQ(at.get(), static_cast<IUnknown*>(face()));  // a layer without children: its parent, the list
    add_act(layer.get());
    // Edit is set again after the child exists. The same call on the same layer now gives another
    // current item, because the choice between the layer and its parent depends on whether the
    // layer has children.
    ASSERT_EQ(list->put_Edit(lu), S_OK);  // the layer has a child: it is current itself
    list->get_Current(at.put());
    EXPECT_EQ(at.get(), lu);
    EXPECT_EQ(list->put_Edit(nullptr), S_FALSE);
    EXPECT_EQ(list->put_Edit(static_cast<IUnknown*>(static_cast<IPlanwork*>(doc.get()))), E_NOINTERFACE);

    ASSERT_EQ(list->put_Edit(lu), S_OK);
    EXPECT_EQ(list->put_Current(lu), S_OK);  // already current: Edit stays
    list->get_Edit(at.put());
    EXPECT_EQ(at.get(), lu);
    // Null is answered with S_FALSE, yet it has an effect: Edit is cleared along with the current
    // item.
    EXPECT_EQ(list->put_Current(nullptr), S_FALSE);
    list->get_Edit(at.put());
    EXPECT_FALSE(at);
    list->Init(1);
}

TEST_F(LayerListTest, BroadcastSkipsTheSender)
{
    auto first = NoticeSink::make(), second = NoticeSink::make();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(list->FindConnectionPoint(IID_IRostelNotifySink, point.put()), S_OK);
    DWORD c1 = 0, c2 = 0;
    point->Advise(static_cast<IRostelNotifySink*>(first.get()), &c1);
    point->Advise(static_cast<IRostelNotifySink*>(second.get()), &c2);
    // The first argument names the sender, which is left out, so a sink that caused a change does
    // not hear its own notice. The id and the object reach the other sink as given.
    list->RequestNotify(static_cast<IRostelNotifySink*>(first.get()), 3, doc->unknown());
    EXPECT_TRUE(first->seen.empty());
    ASSERT_EQ(second->seen.size(), 1u);
    EXPECT_EQ(second->seen[0], (std::pair<LONG, IUnknown*>{3, doc->unknown()}));
    // This path names no sender, so the first sink is told as well. The notice carries the id -1
    // and the list itself in place of a particular item.
    static_cast<IRostelDocument*>(list.get())->NotifyChanged();
    ASSERT_EQ(first->seen.size(), 1u);
    EXPECT_EQ(first->seen[0], (std::pair<LONG, IUnknown*>{-1, static_cast<IUnknown*>(face())}));
    point->Unadvise(c1);
    point->Unadvise(c2);
}

TEST_F(LayerListTest, EnumerationsShareOneCursor)
{
    add_recording();
    add_recording();
    ComPtr<IUnknown> e1, e2;
    list->get__NewEnum(e1.put());
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    auto first = e1.query<IEnumVARIANT>();
    first->Next(1, &v, &got);
    first->Next(1, &v, &got);
    // Two layers were added, so the third step finds the end.
    EXPECT_EQ(first->Next(1, &v, &got), S_FALSE);
    list->get__NewEnum(e2.put());  // rewinds the first as well
    // S_OK here shows that the position belongs to the list and not to the enumerator. Nested
    // loops over the same list would therefore disturb each other.
    EXPECT_EQ(first->Next(1, &v, &got), S_OK);
}

TEST_F(LayerListTest, LayersFindTheirPlaceAmongTheirSiblings)
{
    doc->layers = ComPtr<IUnknown>(face());
    list->put_Document(doc->unknown());
    std::vector<ComPtr<CProjLayer>> layers;
    for (int i = 0; i < 3; ++i) {
        layers.push_back(new_layer());
        IUnknown* u = unk(layers.back().get());
        u->AddRef();
        list->Add(pointer_variant(u));
    }
    SHORT pos = -1, range = -1;
    // The position counts from 0 and the range is the number of siblings, so the middle one of
    // three gives 1 and 3.
    layers[1]->GetSelfPosition(&pos, &range);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(range, 3);
    ComPtr<IUnknown> got;
    EXPECT_EQ(layers[1]->get_Next(got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[2].get()));
    EXPECT_EQ(layers[1]->get_Prev(got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[0].get()));
    EXPECT_EQ(layers[2]->get_Next(got.put()), S_FALSE);
    EXPECT_EQ(layers[0]->get_Tail(got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[2].get()));
    ComPtr<IUnknown> parent;
    layers[0]->get_Parent(parent.put());
    EXPECT_EQ(parent.get(), static_cast<IUnknown*>(face()));

    // Depth first: into the activities, over to the next layer, back to the list from the first.
    auto* act = add_act(layers[0].get());
    EXPECT_EQ(layers[0]->get_NextEx(got.put()), S_OK);
    EXPECT_EQ(got.get(), act->controlling_unknown());
    EXPECT_EQ(layers[1]->get_NextEx(got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[2].get()));
    EXPECT_EQ(layers[2]->get_NextEx(got.put()), S_FALSE);
    EXPECT_EQ(layers[0]->get_PrevEx(-1, got.put()), S_OK);
    EXPECT_EQ(got.get(), static_cast<IUnknown*>(face()));
    EXPECT_EQ(layers[2]->get_PrevEx(0, got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[1].get()));

    // The item that follows for selection.
    ComPtr<IRostel> root = ComPtr<IUnknown>(face()).query<IRostel>();
    // The last layer has no follower, so the one before it is chosen, while the first layer gives
    // the one after it. Something that is not a child of the list is refused.
    EXPECT_EQ(root->get_ChildNext(unk(layers[2].get()), got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[1].get()));
    EXPECT_EQ(root->get_ChildNext(unk(layers[0].get()), got.put()), S_OK);
    EXPECT_EQ(got.get(), unk(layers[1].get()));
    EXPECT_EQ(root->get_ChildNext(doc->unknown(), got.put()), E_INVALIDARG);
}

TEST_F(LayerListTest, ColumnsOfTheLayerList)
{
    struct Col {
        SHORT index;
        const char16_t* name;
        SHORT format;
        SHORT width;
    };
    for (const Col& c : {Col{0, u" ", 2, 40}, Col{2, u"レイヤ名", 0, 150}, Col{7, u"日付", 0, 120}}) {
        platform::Bstr name;
        // Starting at -1, which no expected value uses, makes an output that was never written
        // fail the comparison.
        SHORT format = -1, width = -1;
        ASSERT_EQ(list->GetColumnInfo(c.index, name.put(), &format, &width), S_OK);
        EXPECT_EQ(name.view(), c.name);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(width, c.width);
    }
    platform::Bstr name;
    // Column 7 is accepted above, so 8 is the first index past the end. Reading a name and setting
    // a width both refuse it.
    EXPECT_EQ(list->get_ColName(8, name.put()), E_INVALIDARG);
    EXPECT_EQ(list->put_ColWidth(8, 1), E_INVALIDARG);
    SHORT mode = -1;
    EXPECT_EQ(list->put_SortMode(3), E_INVALIDARG);
    EXPECT_EQ(list->put_SortMode(2), S_OK);
    list->get_SortMode(&mode);
    EXPECT_EQ(mode, 2);
}

}  // namespace
}  // namespace schedra_test
