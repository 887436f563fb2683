// The activity and node lists of a layer: what they take, their owner, NodeIDs and node
// references, and a layer's stream (nodes, then activities) read back with its links.
#include <common/testing/json_same.h>

#include "fake_network.h"
#include "node_ref.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using schedra::CProjAct;
using schedra::CProjActs;
using schedra::CProjNode;
using schedra::CProjNodes;

// Exercises the activity and node lists of a layer, alone and together in a stream. A node is
// identified by its position: its NodeID is its index in the layer's node list, and a reference
// pairs that with the layer's index in the document. The stream therefore carries nodes before
// activities, and loading must keep that order so the activities can be linked to nodes already
// there. The tests share the fixture's layer and document, and build further layers where a second
// one is needed.
class NetworkListsTest : public NetworkTest {
protected:
    // Accepts either kind of list and asks the one whose interface it answers. The -1 remains if
    // it is neither, so it cannot be mistaken for an empty list.
    static SHORT count_of(IUnknown* list)
    {
        SHORT n = -1;
        if (auto acts = ComPtr<IUnknown>(list).query<IProjActs>()) acts->get_Count(&n);
        if (auto nodes = ComPtr<IUnknown>(list).query<IProjNodes>()) nodes->get_Count(&n);
        return n;
    }
    // Gives a null pointer when the member has no layer, which the tests read as false.
    template <typename T> static ComPtr<IUnknown> layer_of(T* member)
    {
        ComPtr<IUnknown> layer;
        member->get_Layer(layer.put());
        return layer;
    }
};

TEST_F(NetworkListsTest, AddTakesOnlyItsOwnKind)
{
    auto acts = CProjActs::make();
    auto nodes = CProjNodes::make();
    auto node = CProjNode::make();
    auto act = CProjAct::make();
    // A null pointer and an object of the wrong kind are told apart by their codes, and the counts
    // below show that neither leaves an entry behind.
    EXPECT_EQ(acts->Add(pointer_variant(nullptr)), E_INVALIDARG);
    EXPECT_EQ(acts->Add(pointer_variant(node->controlling_unknown())), E_NOINTERFACE);
    EXPECT_EQ(nodes->Add(pointer_variant(nullptr)), E_INVALIDARG);
    EXPECT_EQ(nodes->Add(pointer_variant(act->controlling_unknown())), E_NOINTERFACE);
    EXPECT_EQ(count_of(acts->controlling_unknown()), 0);
    EXPECT_EQ(count_of(nodes->controlling_unknown()), 0);
}

TEST_F(NetworkListsTest, TheOwnerGoesToTheMembersOnlyWhenItIsLetGo)
{
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(1, 0, 1);
    auto* c = layer->add_node(2, 0, 1);
    CProjAct* acts[] = {layer->add_act(a, b), layer->add_act(b, c), layer->add_act(a, c)};

    // A node list is not a layer, so it is refused, and the activity list has no owner afterwards.
    EXPECT_EQ(layer->acts->put_Layer(layer->nodes->controlling_unknown()), E_NOINTERFACE);
    ComPtr<IUnknown> owner;
    layer->acts->get_Layer(owner.put());
    EXPECT_FALSE(owner);
    // Setting null is passed on to every activity even though the list's own owner is already
    // empty; an early return for "no change" would leave the members pointing at the layer.
    EXPECT_EQ(layer->acts->put_Layer(nullptr), S_OK);
    for (CProjAct* act : acts)
        EXPECT_FALSE(layer_of(act));

    EXPECT_EQ(layer->nodes->put_Layer(nullptr), S_OK);
    for (CProjNode* node : {a, b, c})
        EXPECT_FALSE(layer_of(node));
    EXPECT_EQ(layer->nodes->put_Layer(layer_unknown()), S_OK);
    EXPECT_FALSE(layer_of(a));  // a new owner is not handed on
}

TEST_F(NetworkListsTest, SortModeAndClearActs)
{
    auto acts = CProjActs::make();
    EXPECT_EQ(acts->put_SortMode(3), E_INVALIDARG);
    EXPECT_EQ(acts->put_SortMode(-1), E_INVALIDARG);
    // Gives a clean starting point, so that the dirty checks below reflect the setters alone.
    acts->InitNew();
    EXPECT_EQ(acts->put_SortMode(2), S_OK);
    // The order of enumeration is the views' setting, not saved with the list.
    EXPECT_EQ(acts->IsDirty(), S_FALSE);
    // Unlike the sort mode, this value marks the list as changed.
    acts->put_Today(45383.0);
    EXPECT_EQ(acts->IsDirty(), S_OK);

    auto act = CProjAct::make();
    IUnknown* unk = act->controlling_unknown();
    unk->AddRef();  // the list's reference
    acts->Add(pointer_variant(unk));
    // Taken after Add, so the comparison covers ClearActs alone.
    const ULONG before = act->ref_count();
    EXPECT_EQ(acts->ClearActs(), S_OK);
    EXPECT_EQ(count_of(acts->controlling_unknown()), 0);
    EXPECT_EQ(act->ref_count(), before);  // not released by the list
    // ClearActs forgets its pointers without releasing them, so the reference taken above has to
    // be given back here or the activity would leak.
    unk->Release();
}

TEST_F(NetworkListsTest, AnEmptyStreamGivesACleanEmptyList)
{
    Bytes empty;
    // An empty list is three 16-bit zeros, six bytes in all.
    common::testing::le16(empty, 0);
    common::testing::le16(empty, 0);
    common::testing::le16(empty, 0);
    auto acts = CProjActs::make();
    acts->put_SortMode(1);
    auto in = MemStream::make(empty);
    ASSERT_EQ(acts->Load(in.get()), S_OK);
    EXPECT_EQ(count_of(acts->controlling_unknown()), 0);
    EXPECT_EQ(acts->IsDirty(), S_FALSE);
}

TEST_F(NetworkListsTest, MinimumSubLinesOfARow)
{
    layer->add_node(0, 3, 1);
    layer->add_node(1, 3, 4);
    layer->add_node(2, 5, 9);
    SHORT min = 0;
    layer->nodes->GetMinSize(2, &min);
    EXPECT_EQ(min, 2);
    layer->nodes->GetMinSize(3, &min);
    EXPECT_EQ(min, 5);
}

TEST_F(NetworkListsTest, NodeIDs)
{
    layer->add_node(0, 0, 1);
    layer->add_node(1, 0, 1);
    auto* third = layer->add_node(2, 0, 1);
    SHORT id = 0;
    EXPECT_EQ(third->GetNodeID(&id), S_OK);
    // Numbering starts at 0, so the third node is 2.
    EXPECT_EQ(id, 2);

    auto stray = CProjNode::make();
    // The node knows the layer but is not in its node list, so it has no position: the call fails.
    // Without a layer, further down, it is S_FALSE instead. Both give 65535, which is -1 in the
    // SHORT.
    stray->put_Layer(layer_unknown());
    EXPECT_TRUE(FAILED(stray->GetNodeID(&id)));
    EXPECT_EQ(static_cast<USHORT>(id), 65535);
    stray->put_Layer(nullptr);
    EXPECT_EQ(stray->GetNodeID(&id), S_FALSE);
    EXPECT_EQ(static_cast<USHORT>(id), 65535);
}

TEST_F(NetworkListsTest, NodeReferences)
{
    auto second = FakeLayer::make();
    second->document = layer->document;
    auto layers = FakeLayers::make();
    // The order here sets the layer numbers: the fixture's layer is 0 and the second is 1, so the
    // node added below is layer 1, node 0.
    layers->layers = {layer, second};
    doc->layers = ComPtr<IUnknown>(layers->controlling_unknown());
    auto* node = second->add_node(0, 0, 1);
    IUnknown* doc_unk = layer->document.get();

    const auto written = [](IProjNode* n) {
        auto s = MemStream::make();
        EXPECT_EQ(schedra::WriteNodeRef(n, s.get()), S_OK);
        return s->data();
    };
    // Two little-endian 16-bit numbers, layer then node: 1, 0 is layer 1 and 0, 0 is node 0. Both
    // are 0xFFFF when there is no node, or when the node belongs to no layer.
    EXPECT_EQ(written(node), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(written(nullptr), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    auto loose = CProjNode::make();
    EXPECT_EQ(written(loose.get()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(schedra::WriteNodeRef(node, nullptr), E_INVALIDARG);

    ComPtr<IProjNode> read;
    // The layer number 0xFFFF alone means no node, although the node number here is a valid 0.
    auto empty_ref = MemStream::make(Bytes{0xFF, 0xFF, 0, 0});
    EXPECT_EQ(schedra::ReadNodeRef(empty_ref.get(), doc_unk, &read), S_OK);
    EXPECT_FALSE(read);
    // Layer 1 has a single node, so node 5 does not exist. The read still succeeds with a null
    // result, so a stale reference does not stop the rest of a stream from loading.
    auto out_of_range = MemStream::make(Bytes{1, 0, 5, 0});
    EXPECT_EQ(schedra::ReadNodeRef(out_of_range.get(), doc_unk, &read), S_OK);
    EXPECT_FALSE(read);
    auto good = MemStream::make(Bytes{1, 0, 0, 0});
    EXPECT_EQ(schedra::ReadNodeRef(good.get(), doc_unk, &read), S_OK);
    EXPECT_EQ(read.get(), static_cast<IProjNode*>(node));
    // Two of the four bytes: a cut stream is an error, unlike a reference that leads nowhere.
    auto short_ref = MemStream::make(Bytes{1, 0});
    EXPECT_TRUE(FAILED(schedra::ReadNodeRef(short_ref.get(), doc_unk, &read)));

    EXPECT_TRUE(same_json(schedra::NodeRefToJson(node), (common::Json{{"layer", 1}, {"node", 0}})));
    EXPECT_TRUE(schedra::NodeRefToJson(nullptr).is_null());
    EXPECT_TRUE(schedra::NodeRefToJson(loose.get()).is_null());

    ComPtr<IProjNode> from_json;
    // The result tells whether the reference could be read, not whether a node was found: a
    // missing "node" key or a missing document gives false, while the negative index gives true
    // and a null node.
    EXPECT_FALSE(schedra::NodeRefFromJson(common::Json{{"layer", 0}}, doc_unk, from_json));
    EXPECT_TRUE(schedra::NodeRefFromJson(common::Json{{"layer", 0}, {"node", -2}}, doc_unk, from_json));
    EXPECT_FALSE(from_json);
    EXPECT_FALSE(schedra::NodeRefFromJson(common::Json{{"layer", 1}, {"node", 0}}, nullptr, from_json));
    EXPECT_TRUE(schedra::NodeRefFromJson(common::Json{{"layer", 1}, {"node", 0}}, doc_unk, from_json));
    EXPECT_EQ(from_json.get(), static_cast<IProjNode*>(node));

    // An outline entry holds a reference on each of its nodes until it is freed.
    schedra::OutlineRef entry;
    // Start and end name the same node, so this entry stands for two references on it.
    const common::Json entry_json = {{"id", 4}, {"name", "工区"}, {"start", {{"layer", 1}, {"node", 0}}},
                                     {"end", {{"layer", 1}, {"node", 0}}}};
    ASSERT_TRUE(schedra::OutlineRefFromJson(entry, entry_json, doc_unk));
    EXPECT_TRUE(same_json(schedra::OutlineRefToJson(entry), entry_json));
    // Reading the entry does not count the references, so they are added by hand, one for the
    // start and one for the end. FreeOutlineRef must take off both: with one left,
    // get_IsOutlineRef would not give 0.
    node->AddOutlineRef();
    node->AddOutlineRef();
    schedra::FreeOutlineRef(entry);
    LONG referred = 1;
    node->get_IsOutlineRef(&referred);
    EXPECT_EQ(referred, 0);
    EXPECT_FALSE(entry.start);
    schedra::OutlineRef no_id;
    EXPECT_FALSE(schedra::OutlineRefFromJson(no_id, common::Json{{"name", "x"}}, doc_unk));

    // Detaches the extra layers from the fixture's document and empties the second layer before
    // the fixture is torn down.
    doc->layers = nullptr;
    second->clear();
}

TEST_F(NetworkListsTest, ALayerStreamReadsBackWithItsLinks)
{
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(3, 1, 2);
    auto* c = layer->add_node(6, 2, 1);
    auto* ab = layer->add_act(a, b);
    layer->add_act(b, c);
    ab->put_Name(bstr("基礎").get());

    auto s = MemStream::make();
    // Both lists go into one stream, nodes first; the TRUE asks for the dirty state to be cleared,
    // as checked below.
    ASSERT_EQ(layer->nodes->Save(s.get(), TRUE), S_OK);
    ASSERT_EQ(layer->acts->Save(s.get(), TRUE), S_OK);
    EXPECT_EQ(layer->acts->IsDirty(), S_FALSE);
    const Bytes bytes = s->data();

    auto copy = FakeLayer::make();
    copy->document = layer->document;
    auto in = MemStream::make(bytes);
    ASSERT_EQ(copy->nodes->Load(in.get()), S_OK);
    ASSERT_EQ(copy->acts->Load(in.get()), S_OK);
    // The two loads together use exactly the bytes the two saves wrote, so neither list reads past
    // its own part or stops short.
    EXPECT_EQ(in->position(), bytes.size());
    ASSERT_EQ(count_of(copy->nodes->controlling_unknown()), 3);
    ASSERT_EQ(count_of(copy->acts->controlling_unknown()), 2);
    // Read, the lists and every member in them start clean, the nodes though the activities
    // read after them were linked to them.
    EXPECT_EQ(copy->nodes->IsDirty(), S_FALSE);
    EXPECT_EQ(copy->acts->IsDirty(), S_FALSE);

    // Each activity names the copy's nodes, and each node lists its activities.
    const auto& nodes = copy->nodes->members();
    const auto& acts = copy->acts->members();
    // The activities form a chain, a to b and b to c, so activity i runs from node i to node i +
    // 1.
    for (std::size_t i = 0; i < 2; ++i) {
        auto act = ComPtr<IUnknown>(acts[i]).query<IProjAct>();
        ComPtr<IUnknown> start, end, owner;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        act->get_Layer(owner.put());
        EXPECT_EQ(start.get(), nodes[i]);
        EXPECT_EQ(end.get(), nodes[i + 1]);
        EXPECT_EQ(owner.get(), copy->identity());
        // The queried pointer is gone at the end of this statement; the node stays alive because
        // start still holds it.
        auto* start_node = static_cast<CProjNode*>(ComPtr<IUnknown>(start).query<IProjNode>().get());
        ComPtr<IUnknown> next;
        start_node->get_NextActs(next.put());
        SHORT at = -1;
        EXPECT_EQ(next.query<IProjActs>()->FindIndex(acts[i], &at), S_OK);
    }
    platform::Bstr name;
    ComPtr<IUnknown>(acts[0]).query<IProjAct>()->get_Name(name.put());
    EXPECT_EQ(name.view(), u"基礎");

    // Saved again, the copy writes the same bytes.
    auto again = MemStream::make();
    // FALSE leaves the dirty state alone. Equal bytes also cover fields that are not compared one
    // by one above.
    copy->nodes->Save(again.get(), FALSE);
    copy->acts->Save(again.get(), FALSE);
    EXPECT_EQ(again->data(), bytes);
    copy->clear();
}

}  // namespace
}  // namespace schedra_test
