// Leader labels placed from where their tracker left the label box, on a real project.
#include <platform/gdi/api.h>
#include <platform/text/number.h>

#include <schedra/iprojleader.h>
#include <schedra/iqsheetdc.h>

#include "net_edits.h"
#include "net_fixture.h"
#include "view_geometry.h"

namespace arrowpane_test {
namespace {

// Checks how a label box given in pixels becomes a leader's offset and size. Each test makes a
// node or an activity, hands a box to the placing function with a device context of the control
// window, and reads the leader back from the object. Both values pack two 16-bit halves in one
// LONG: the offset has rows in the high half and columns in the low one, in hundredths of a sheet
// unit, and the low half of the size is the text width plus 2.
class NetLabelsTest : public NetEditsFixture {
protected:
    template <typename Object> ComPtr<IProjLeader> leader_of(Object* object)
    {
        ComPtr<IUnknown> leader;
        object->get_Leader(leader.put());
        return leader.query<IProjLeader>();
    }
    // The shift is done unsigned and the half then read as a SHORT, so that a negative offset
    // keeps its sign: -150 in the high half comes back as -150.
    static SHORT high(LONG v) { return static_cast<SHORT>((static_cast<ULONG>(v) >> 16) & 0xFFFF); }
    static SHORT low(LONG v) { return static_cast<SHORT>(static_cast<ULONG>(v) & 0xFFFF); }
    // An activity across row 3 from column 3 to 9 on a layer of the text style.
    ComPtr<IProjAct> act_in_style(SHORT text_style)
    {
        layer_->put_TextStyle(text_style);
        auto a = node_at(cell(3, 3));
        auto b = node_at(cell(9, 3));
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddAct(a.get(), b.get(), made.put()), S_OK);
        return made.query<IProjAct>();
    }
    // Pixels in one unit of the first column or row, the base for turning hundredths of a unit
    // into pixels and back.
    LONG unit(bool columns)
    {
        LONG v = 0;
        auto sheet = doc_.query<IQSheetDC>();
        columns ? sheet->get_ColumnUnitWidth(0, &v) : sheet->get_RowUnitHeight(0, &v);
        return v;
    }
};

TEST_F(NetLabelsTest, ANodeLabelDroppedOverItsAnchorLiesLevelWithIt)
{
    auto node = node_at(cell(8, 3));
    node->put_Name(platform::Bstr(u"受入検査").get());
    POINT anchor = cell(8, 3);
    int code = 0;
    // The boxes below are built around the point as this call leaves it, so it has to come before
    // them.
    arrowpane::GetNodeTextAnchor(node.get(), anchor, code, v_->layout().node_radius);
    HDC dc = GetDC(v_->control_window());
    struct Case {
        const char* what;
        RECT box;
        LONG dy;  // pixels from the anchor to the leader's point
    };
    // A box that spans the anchor's height gives 0; otherwise the distance runs to the nearer
    // edge, the top of a box below and the bottom of a box above.
    const Case cases[] = {
        {"over the anchor", RECT{anchor.x - 20, anchor.y - 4, anchor.x + 40, anchor.y + 20}, 0},
        {"below it", RECT{anchor.x - 20, anchor.y + 30, anchor.x + 40, anchor.y + 46}, 30},
        {"above it", RECT{anchor.x - 20, anchor.y - 46, anchor.x + 40, anchor.y - 30}, -30},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(arrowpane::PlaceNodeLeader(*v_, dc, node.get(), c.box)) << c.what;
        auto leader = leader_of(node.get());
        ASSERT_TRUE(leader) << c.what;
        LONG offset = 0;
        leader->get_Offset(&offset);
        // With units of 20 pixels, 30 pixels below is 30 * 100 / 20 = 150, and 30 above is -150.
        EXPECT_EQ(high(offset), MulDiv(c.dy, 100, unit(false))) << c.what;
        // The boxes reach from 20 left to 40 right of the anchor, so the centre is 10 pixels right
        // of it: 50 hundredths of a 20 pixel column.
        EXPECT_EQ(low(offset), MulDiv(10, 100, unit(true))) << c.what;  // to the box's centre
    }
    LONG size = 0;
    leader_of(node.get())->get_Size(&size);
    EXPECT_EQ(low(size), arrowpane::TextExtent(dc, u"受入検査").cx + 2);
    ReleaseDC(v_->control_window(), dc);
}

TEST_F(NetLabelsTest, AnActivityLabelDroppedOverTheItemAreaIsPushedBackIntoTheNetwork)
{
    auto act = act_in_style(1);
    ASSERT_TRUE(act);
    act->put_Name(platform::Bstr(u"配筋").get());
    SHORT style = 0;
    layer_->get_ActivityStyle(&style);
    POINT anchor{};
    ASSERT_TRUE(v_->GetActivityTextAnchor(act.get(), cell(3, 3, 1), cell(9, 3, 1), &anchor, style, 1));
    HDC dc = GetDC(v_->control_window());
    // Dropped half over the item area.
    const LONG pane_left = v_->layout().item_area_width;
    // The box begins 30 pixels left of the pane and ends 4 inside it, so its centre is 13 pixels
    // outside and the label must be moved right.
    ASSERT_TRUE(arrowpane::PlaceActLeader(*v_, dc, act.get(), RECT{pane_left - 30, anchor.y - 6, pane_left + 4, anchor.y + 6}));
    ReleaseDC(v_->control_window(), dc);
    auto leader = leader_of(act.get());
    ASSERT_TRUE(leader);
    LONG offset = 0, size = 0;
    leader->get_Offset(&offset);
    leader->get_Size(&size);
    // The 2 added to the text width in the stored size is taken off again before the left edge is
    // worked out.
    const LONG width = low(size) - 2;
    const LONG centre = anchor.x + MulDiv(low(offset), unit(true), 100);
    // One pixel is allowed for rounding, in the hundredths and in halving the width.
    EXPECT_NEAR(centre - width / 2, pane_left, 1) << "the label's left edge is the pane's";
}

TEST_F(NetLabelsTest, WithoutActivityTextThereIsNoLabelToPlace)
{
    auto act = act_in_style(0);
    ASSERT_TRUE(act);
    HDC dc = GetDC(v_->control_window());
    // With text style 0 the call still succeeds; that nothing was placed shows only in the missing
    // leader.
    EXPECT_TRUE(arrowpane::PlaceActLeader(*v_, dc, act.get(), RECT{300, 100, 340, 120}));
    ReleaseDC(v_->control_window(), dc);
    EXPECT_FALSE(leader_of(act.get()));
}

}  // namespace
}  // namespace arrowpane_test
