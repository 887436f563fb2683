// Links between layers: the current node and the nodes of the other layers at its place join one
// shared-node group, a group already found is joined (two found groups become one), a fixed
// member fixes them all, and unlinking takes the node out while the group stays listed.
#include <common/object_json.h>
#include <schedra/icommonnode.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "common_node.h"
#include "item_rows_fixture.h"

namespace schedra_test {
namespace {

class LayerLinksTest : public ItemRowsFixture {
protected:
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        third = add_layer(doc.get());
        for (SHORT l = 0; l < 3; ++l)
            at_place[l] = add_node(layer_at(doc.get(), l).get(), 50, 3, 5);
        mine = layer_at(doc.get(), 0);
        doc->put_CurrentLayer(mine.get());
        mine->put_CurrentNode(at_place[0]);
        steps.clear();
    }
    static ComPtr<IUnknown> group_of(IProjNode* node)
    {
        ComPtr<IUnknown> g;
        node->get_CommonNode(g.put());
        return g;
    }
    static SHORT members(IUnknown* group)
    {
        SHORT n = 0;
        ComPtr<IUnknown>(group).query<ICommonNode>()->get_Count(&n);
        return n;
    }
    // A group of the document holding the node, made outside the link.
    ComPtr<IUnknown> group_with(IProjNode* node)
    {
        auto group = schedra::CCommonNode::make();
        group->put_Document(doc.get());
        plan()->add_common_node(group->controlling_unknown());
        group->AttachNode(node);
        return ComPtr<IUnknown>(group->controlling_unknown());
    }

    // Every node of the project that belongs to a group.
    std::vector<ComPtr<IProjNode>> linked_nodes()
    {
        std::vector<ComPtr<IProjNode>> out;
        for (SHORT l = 0; l < layer_count(doc.get()); ++l) {
            ComPtr<IUnknown> nodes;
            layer_at(doc.get(), l)->get_Nodes(nodes.put());
            schedra::ForEachItem<IProjNode>(nodes.query<IProjNodes>().get(), [&](IProjNode* n) {
                if (group_of(n)) out.emplace_back(n);
            });
        }
        return out;
    }

    ComPtr<IProjLayer> third, mine;
    IProjNode* at_place[3] = {};
};

TEST_F(LayerLinksTest, TheCurrentNodeAndItsPartnersFormOneGroup)
{
    // A node of the current layer itself at the same place is never gathered.
    IProjNode* twin = add_node(mine.get(), 50, 3, 5);
    const auto groups = plan()->common_node_count();
    ASSERT_EQ(doc->InterLayerLink(at_place[0]), S_OK);
    EXPECT_EQ(steps.front(), "+");
    EXPECT_EQ(steps.back(), "commit");
    auto group = group_of(at_place[0]);
    ASSERT_TRUE(group);
    for (IProjNode* node : at_place)
        EXPECT_TRUE(same(group_of(node).get(), group.get()));
    EXPECT_EQ(members(group.get()), 3);
    EXPECT_FALSE(group_of(twin));
    EXPECT_EQ(plan()->common_node_count(), groups + 1);
}

TEST_F(LayerLinksTest, FoundGroupsAreJoinedAndMerged)
{
    struct Case {
        const char* what;
        LONG column;
        bool second_grouped;
    };
    for (const Case& c : {Case{"one found group", 70, false}, Case{"two found groups", 80, true}}) {
        IProjNode* place[3] = {};
        for (SHORT l = 0; l < 3; ++l)
            place[l] = add_node(layer_at(doc.get(), l).get(), c.column, 4, 3);
        mine->put_CurrentNode(place[0]);
        auto g1 = group_with(place[1]);
        auto g2 = c.second_grouped ? group_with(place[2]) : ComPtr<IUnknown>();
        const auto groups = plan()->common_node_count();
        ASSERT_EQ(doc->InterLayerLink(place[0]), S_OK) << c.what;
        for (IProjNode* node : place)
            EXPECT_TRUE(same(group_of(node).get(), g1.get())) << c.what;
        EXPECT_EQ(members(g1.get()), 3) << c.what;
        EXPECT_LE(plan()->common_node_count(), groups) << c.what;  // no new group
    }
}

TEST_F(LayerLinksTest, ClosingTheDocumentTakesItsGroupsApart)
{
    ASSERT_EQ(doc->InterLayerLink(at_place[0]), S_OK);
    auto group = group_of(at_place[0]);
    ASSERT_TRUE(group);
    std::vector<ComPtr<IProjNode>> held;
    for (IProjNode* node : at_place)
        held.emplace_back(node);
    doc->Init(1);
    // The group and its members held one another: each lets go of the other.
    EXPECT_EQ(members(group.get()), 0);
    for (const auto& node : held)
        EXPECT_FALSE(group_of(node.get()));
}

// An undo restores a snapshot into the layers it has alike with the project (their nodes stay),
// a reading of the project's own text makes new layers: either way the groups the project had
// are taken apart, and the project keeps just the snapshot's groups.
TEST_F(LayerLinksTest, ReadingTheProjectAgainTakesItsFormerGroupsApart)
{
    const nlohmann::json unlinked = common::GetJsonBackup(doc.get());
    ASSERT_TRUE(unlinked.is_object());
    ASSERT_EQ(doc->InterLayerLink(at_place[0]), S_OK);
    const nlohmann::json linked = common::GetJsonBackup(doc.get());
    struct Case {
        const char* what;
        std::function<bool()> read;
        std::size_t groups_after;
    };
    const Case cases[] = {
        {"undo over the link", [&] { return common::SetJsonBackup(doc.get(), unlinked); }, 0},
        {"redo of the link", [&] { return common::SetJsonBackup(doc.get(), linked); }, 1},
        {"undo over an unchanged link", [&] { return common::SetJsonBackup(doc.get(), linked); }, 1},
        {"the project's own text read back", [&] {
             platform::Bstr text;
             return doc.query<IQJson>()->GetJson(text.put()) == S_OK && doc.query<IQJson>()->SetJson(text.get()) == S_OK;
         }, 1},
    };
    for (const Case& c : cases) {
        const auto held = linked_nodes();
        const auto former = held.empty() ? ComPtr<IUnknown>() : group_of(held.front().get());
        ASSERT_TRUE(c.read()) << c.what;
        EXPECT_EQ(plan()->common_node_count(), c.groups_after) << c.what;
        if (former) {
            // The group and its members held one another: each has let go of the other.
            EXPECT_EQ(members(former.get()), 0) << c.what;
            for (const auto& node : held) {
                const auto group = group_of(node.get());
                EXPECT_FALSE(group && same(group.get(), former.get())) << c.what;
            }
        }
        const auto now = linked_nodes();
        EXPECT_EQ(now.size(), 3 * c.groups_after) << c.what;
        for (const auto& node : now)
            EXPECT_EQ(members(group_of(node.get()).get()), 3) << c.what;
    }
}

TEST_F(LayerLinksTest, ADissolvedGroupIsHeldByNeitherTheDocumentNorItsLastMember)
{
    auto made = schedra::CCommonNode::make();
    made->put_Document(doc.get());
    plan()->add_common_node(made->controlling_unknown());
    made->AttachNode(at_place[1]);
    made->AttachNode(at_place[2]);
    const auto groups = plan()->common_node_count();
    ASSERT_EQ(made->DetachNode(at_place[2]), S_OK);  // one member left: the group dissolves
    EXPECT_EQ(plan()->common_node_count(), groups - 1);
    EXPECT_FALSE(group_of(at_place[1]));
    EXPECT_EQ(made->ref_count(), 1u);  // the test's own
}

TEST_F(LayerLinksTest, AFixedMemberFixesTheGroup)
{
    at_place[2]->put_IsFix(1);
    ASSERT_EQ(doc->InterLayerLink(at_place[0]), S_OK);
    for (IProjNode* node : at_place) {
        LONG fix = 0;
        node->get_IsFix(&fix);
        EXPECT_EQ(fix, 1);
    }
}

TEST_F(LayerLinksTest, LinksAreRefusedWithoutPartnersOrForOtherNodes)
{
    IProjNode* alone = add_node(mine.get(), 60, 2, 4);
    mine->put_CurrentNode(alone);
    EXPECT_EQ(doc->IsExistLayerLinkable(alone), S_FALSE);
    EXPECT_EQ(doc->InterLayerLink(alone), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"連結できる結合点が他のレイヤにありません");
    EXPECT_FALSE(group_of(alone));
    EXPECT_TRUE(steps.empty());

    EXPECT_EQ(doc->IsExistLayerLinkable(at_place[0]), S_OK);
    EXPECT_EQ(doc->InterLayerLink(at_place[0]), S_FALSE);  // not the current node
    EXPECT_EQ(doc->InterLayerUnlink(at_place[0]), S_FALSE);
    EXPECT_FALSE(group_of(at_place[0]));
    EXPECT_EQ(ui_->boxes.size(), 1u);

    auto bare = schedra::CPlanwork::make();  // no current layer
    EXPECT_EQ(bare->InterLayerLink(at_place[0]), E_FAIL);
    EXPECT_EQ(bare->InterLayerUnlink(at_place[0]), E_FAIL);
    ComPtr<IUnknown> found;
    EXPECT_EQ(doc->EnumLinkableNode(at_place[0], MemStream::make().get(), found.put()), E_NOINTERFACE);
}

TEST_F(LayerLinksTest, UnlinkingKeepsTheGroupListed)
{
    ASSERT_EQ(doc->InterLayerLink(at_place[0]), S_OK);
    auto group = group_of(at_place[0]);
    const auto groups = plan()->common_node_count();
    steps.clear();
    ASSERT_EQ(doc->InterLayerUnlink(at_place[0]), S_OK);
    EXPECT_EQ(steps.back(), "commit");
    EXPECT_FALSE(group_of(at_place[0]));
    EXPECT_EQ(members(group.get()), 2);
    EXPECT_TRUE(same(group_of(at_place[1]).get(), group.get()));
    EXPECT_EQ(plan()->common_node_count(), groups);
    EXPECT_EQ(doc->InterLayerUnlink(at_place[0]), S_FALSE);  // in no group now
}

}  // namespace
}  // namespace schedra_test
