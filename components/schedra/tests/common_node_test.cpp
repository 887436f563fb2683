// Shared-node groups: membership (attach, detach with dissolution, merge, the input node), the
// record and JSON forms by layer and node index, and a linked move through a group.
#include <common/stream_io.h>
#include <platform/storage/hglobal.h>

#include "common_node.h"
#include "fake_network.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::CCommonNode;
using schedra::CProjNode;


// Builds two fake layers with three nodes each under one document and runs CCommonNode groups
// across them. Nodes 0 to 2 belong to the first layer and 3 to 5 to the second, so group({0, 3})
// ties together the nodes at column 0 of both layers. Tests change a group through its own calls,
// then check both sides of the link: the group's member list and each node's CommonNode. TearDown
// has to undo both sides, because a node can still point to a group that no longer lists it.
class CommonNodeTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        other = FakeLayer::make();
        other->document = layer->document;
        other->layer_id = 2;
        list = FakeLayers::make();
        list->layers = {layer, other};
        doc->layers = ComPtr<IUnknown>(static_cast<IProjLayers*>(list.get()));
        // The callback holds a plain pointer, so it adds no reference to the second layer; the
        // layer has to live as long as the callback can run.
        doc->on_init_mark.push_back([l = other.get()] { l->clear_marks(); });
        for (int i = 0; i < 3; ++i) nodes.push_back(layer->add_node(i, 0, 1));
        for (int i = 0; i < 3; ++i) nodes.push_back(other->add_node(i, 1, 1));
    }
    void TearDown() override
    {
        // Groups are emptied first. The loop over the nodes then clears pointers that RemoveAll
        // cannot reach, such as those of nodes dropped from a list by SetJson of [].
        for (auto& g : groups) g->RemoveAll(1);
        for (auto* n : nodes) n->put_CommonNode(nullptr);
        groups.clear();
        doc->layers = nullptr;
        other->clear();
        NetworkTest::TearDown();
    }
    // Members are attached in the order given, and the tests compare lists in that order. A node
    // already in another group leaves it here. The fixture keeps a reference to the group so that
    // TearDown can empty it.
    ComPtr<CCommonNode> group(std::initializer_list<int> members)
    {
        auto g = CCommonNode::make();
        g->put_Document(static_cast<IPlanwork*>(doc.get()));
        for (int i : members) g->AttachNode(nodes[static_cast<std::size_t>(i)]->controlling_unknown());
        groups.push_back(g);
        return g;
    }
    IUnknown* n(int i) { return nodes[static_cast<std::size_t>(i)]->controlling_unknown(); }
    // Gives an empty pointer when the node is in no group.
    ComPtr<IUnknown> group_of(int i)
    {
        ComPtr<IUnknown> g;
        nodes[static_cast<std::size_t>(i)]->get_CommonNode(g.put());
        return g;
    }
    static IUnknown* id(CCommonNode* g) { return g->controlling_unknown(); }
    static std::vector<IUnknown*> members(CCommonNode* g) { return g->members(); }

    ComPtr<FakeLayer> other;
    ComPtr<FakeLayers> list;
    std::vector<CProjNode*> nodes;
    std::vector<ComPtr<CCommonNode>> groups;
};

TEST_F(CommonNodeTest, AttachMovesANodeAndTheOldGroupDissolves)
{
    auto a = group({0, 3});
    auto b = group({1, 4});
    EXPECT_EQ(a->AttachNode(n(0)), S_FALSE);  // already a member: nothing changes
    EXPECT_EQ(members(a.get()), (std::vector<IUnknown*>{n(0), n(3)}));
    // Attaching to b takes node 0 out of a without a separate DetachNode and puts it at the end of
    // b's list.
    EXPECT_EQ(b->AttachNode(n(0)), S_OK);
    EXPECT_EQ(group_of(0).get(), id(b.get()));
    EXPECT_EQ(members(b.get()), (std::vector<IUnknown*>{n(1), n(4), n(0)}));
    // a was left with one member: it dissolved.
    EXPECT_FALSE(group_of(3));
    // The document hears of the dissolved group exactly once.
    ASSERT_EQ(doc->removed_groups.size(), 1u);
    EXPECT_EQ(doc->removed_groups[0], id(a.get()));
    // The two calls answer null with different codes: E_NOINTERFACE for attach, E_INVALIDARG for
    // detach.
    EXPECT_EQ(a->AttachNode(nullptr), E_NOINTERFACE);
    EXPECT_EQ(a->DetachNode(nullptr), E_INVALIDARG);
    EXPECT_EQ(a->IsExist(n(5)), E_FAIL);
    EXPECT_EQ(b->IsExist(n(4)), S_OK);
}

TEST_F(CommonNodeTest, MergeAndInputNode)
{
    auto a = group({0, 3});
    auto b = group({1, 4});
    // Merging a group with itself succeeds and must not double or lose members.
    EXPECT_EQ(a->Merge(a->controlling_unknown()), S_OK);
    EXPECT_EQ(members(a.get()).size(), 2u);
    EXPECT_EQ(a->Merge(nullptr), E_INVALIDARG);
    // Merge wants a group; a node is refused even though it is a valid object.
    EXPECT_EQ(a->Merge(n(1)), E_INVALIDARG);
    EXPECT_EQ(a->Merge(b->controlling_unknown()), S_OK);
    EXPECT_TRUE(members(b.get()).empty());
    // The merged members follow the existing ones in their old order, and b is left empty.
    EXPECT_EQ(members(a.get()), (std::vector<IUnknown*>{n(0), n(3), n(1), n(4)}));
    for (int i : {1, 4}) EXPECT_EQ(group_of(i).get(), id(a.get()));

    // The input node has to be a member: node 5 is in no group and is refused, while node 3 is
    // taken. Null is accepted too.
    EXPECT_EQ(a->put_InputNode(n(5)), E_INVALIDARG);
    EXPECT_EQ(a->put_InputNode(n(3)), S_OK);
    ComPtr<IUnknown> input;
    a->get_InputNode(input.put());
    EXPECT_EQ(input.get(), n(3));
    EXPECT_EQ(a->put_InputNode(nullptr), S_OK);
}

TEST_F(CommonNodeTest, RecordAndJsonNameMembersByLayerAndNodeIndex)
{
    auto g = group({1, 5});
    auto stray = CProjNode::make();  // in no layer of the document
    stray->AddRef();
    g->Add(pointer_variant(stray->controlling_unknown()));
    auto stream = MemStream::make();
    ASSERT_EQ(g->Save(stream.get(), TRUE), S_OK);
    // Little-endian 16-bit values: the count 3, then a layer and node index for each member. Node
    // 1 gives 0, 1; node 5 gives 1, 2; the stray gives -1, -1, written as four 0xFF bytes.
    const Bytes expected{3, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(stream->data(), expected);
    platform::Bstr json;
    g->GetJson(json.put());
    EXPECT_EQ(json.str(), u"[{\"layer\":0,\"node\":1},{\"layer\":1,\"node\":2},{\"layer\":-1,\"node\":-1}]");

    // A fresh group reads the record: the unresolvable pair attaches nothing.
    auto read = group({});
    // Save left the stream at its end, so it has to go back to the start before Load.
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(read->Load(stream.get()), S_OK);
    EXPECT_EQ(members(read.get()), (std::vector<IUnknown*>{n(1), n(5)}));

    // SetJson of [] empties the list and leaves the members' CommonNode alone.
    EXPECT_EQ(read->SetJson(bstr("[]").get()), S_OK);
    EXPECT_TRUE(members(read.get()).empty());
    EXPECT_EQ(group_of(1).get(), id(read.get()));
    // An object is read like an array: its key is ignored, and layer 1, node 0 is nodes[3].
    EXPECT_EQ(read->SetJson(bstr("{\"a\":{\"layer\":1,\"node\":0}}").get()), S_OK);
    EXPECT_EQ(members(read.get()), (std::vector<IUnknown*>{n(3)}));
    EXPECT_EQ(read->SetJson(bstr("[{").get()), E_FAIL);
    g->Remove(pointer_variant(stray->controlling_unknown()), 1);
}

TEST_F(CommonNodeTest, GroupMembersMoveTogetherOnceEach)
{
    doc->add_time_scale(100);
    ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
    auto g = group({1, 4});
    // Node 1 leads on to node 2 by a fixed activity; node 4 of the other layer to node 5.
    layer->add_act(nodes[1], nodes[2])->put_IsFix(1);
    // With both links fixed, moving node 1 by 3 columns takes nodes 1 and 2 from columns 1 and 2
    // to 4 and 5, and the group takes 4 and 5 along in the same way. A node moved twice would show
    // up 3 columns too far. Nodes 0 and 3 have no link to the move and stay at column 0.
    other->add_act(nodes[4], nodes[5])->put_IsFix(1);
    EXPECT_EQ(nodes[1]->MoveLinkNode(3), S_OK);
    LONG c = 0;
    for (auto [i, column] : {std::pair{1, 4}, {2, 5}, {4, 4}, {5, 5}, {0, 0}, {3, 0}}) {
        nodes[static_cast<std::size_t>(i)]->get_HorzID(&c);
        EXPECT_EQ(c, column) << i;
    }
    ComPtr<IUnknown> input;
    g->get_InputNode(input.put());
    EXPECT_FALSE(input);
}

}  // namespace
}  // namespace schedra_test
