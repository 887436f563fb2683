// Placing a layer's node: on the sheet of the layer's document as the layer holds it at each
// placement.
#include "edit_fixture.h"
#include "proj_node.h"

namespace schedra_test {
namespace {

class NodePlacementTest : public EditTest {};

TEST_F(NodePlacementTest, ANodeIsPlacedOnTheSheetOfTheDocumentItsLayerHoldsNow)
{
    add_time_scale();
    auto node = schedra::CProjNode::make();
    ASSERT_EQ(node->InitFromID(static_cast<IProjLayer*>(layer.get()), 3, 4, 2), S_OK);
    POINT p{};
    ASSERT_EQ(node->RecalcPosition(0, &p), S_OK);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 420);

    // The layer moves to a document of two rows: the node comes back to the last of them.
    auto other = EditDoc::make();
    other->items = 2;
    ASSERT_EQ(layer->put_Document(other->unknown()), S_OK);
    ASSERT_EQ(node->RecalcPosition(0, &p), S_OK);
    EXPECT_EQ(p.y, 120);
    SHORT row = 0;
    node->get_HeadingPosition(&row);
    EXPECT_EQ(row, 1);

    // Without a document the node cannot be placed and keeps its point.
    layer->put_Document(nullptr);
    EXPECT_EQ(node->RecalcPosition(0, &p), E_FAIL);
    POINT kept{};
    node->get__dispPoint(0, &kept);
    EXPECT_EQ(kept.y, 120);
    layer->put_Document(doc->unknown());
}

}  // namespace
}  // namespace schedra_test
