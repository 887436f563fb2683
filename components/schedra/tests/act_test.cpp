// The activity: its values at creation, its ranges, its node links kept in both directions,
// the node its heading follows, its leader, InitFromNode, IsNullAct and its copies.
#include <penline/iqline2.h>

#include "item_helpers.h"
#include "proj_leader.h"

#include "fake_network.h"

namespace schedra_test {
namespace {

using schedra::CProjAct;
using schedra::CProjNode;

// The helpers read nodes and activities through their public getters, so the link tests check what
// a caller would see and not the stored pointers.
class ActTest : public NetworkTest {
protected:
    // A node keeps two lists: NextActs holds the activities that start at it, PrevActs those that
    // end at it. The count starts at -1, so a failed get_Count cannot pass for an empty list.
    static SHORT count_of(CProjNode* node, bool next)
    {
        ComPtr<IUnknown> list;
        next ? node->get_NextActs(list.put()) : node->get_PrevActs(list.put());
        SHORT count = -1;
        list.query<IProjActs>()->get_Count(&count);
        return count;
    }
    // Membership is read from the result code of FindIndex; the index itself is not used.
    static bool lists(CProjNode* node, bool next, IUnknown* act)
    {
        ComPtr<IUnknown> list;
        next ? node->get_NextActs(list.put()) : node->get_PrevActs(list.put());
        SHORT at = -1;
        return SUCCEEDED(list.query<IProjActs>()->FindIndex(act, &at));
    }
    // Comes back empty when the activity has no movable node, so callers can test the pointer
    // itself.
    static ComPtr<IUnknown> movable(CProjAct* act)
    {
        ComPtr<IUnknown> node;
        act->get_MovableNode(node.put());
        return node;
    }
    static std::u16string heading(CProjAct* act)
    {
        platform::Bstr text;
        act->get_Heading(text.put());
        return text.str();
    }
};

TEST_F(ActTest, ANewActivity)
{
    auto act = CProjAct::make();
    const auto& v = act->values();
    EXPECT_EQ(v.heading_position_y, 1);
    EXPECT_EQ(v.shape, 0);
    EXPECT_EQ(v.ratio, 0);
    EXPECT_EQ(act->draw_attributes().bar_height1, 50);
    EXPECT_EQ(act->draw_attributes().bar_height2, 50);
    // The revision a new activity starts with; Ranges shows SetFormatID(1) taking it to 0.
    EXPECT_EQ(act->record_revision(), 2);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    EXPECT_EQ(act->HitTest(0, 0, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(act->PtInPreArea(0, 0), S_FALSE);
    // put_Float accepts the value but changes nothing that counts: IsDirty still answers S_FALSE
    // further down. put_EndID, by contrast, is refused outright.
    EXPECT_EQ(act->put_Float(5), S_OK);
    EXPECT_EQ(act->put_EndID(5), E_NOTIMPL);
    ComPtr<IProjObject> face;
    ASSERT_EQ(act->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
    SHORT type = -1;
    face->get_ObjectType(&type);
    EXPECT_EQ(type, 1);
    // The drawing face stores the colour without marking the activity; IProjAct marks it.
    face->put_TextColor(0x123456);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    OLE_COLOR color = 0;
    act->get_TextColor(&color);
    // Both interfaces work on one stored colour: what was put through IProjObject is read back
    // through IProjAct. They differ only in whether the put marks the activity.
    EXPECT_EQ(color, 0x123456u);
    act->put_TextColor(0x654321);
    EXPECT_EQ(act->IsDirty(), S_OK);
}

TEST_F(ActTest, Ranges)
{
    auto act = CProjAct::make();
    struct Case {
        // A pointer to member lets one loop drive setters that share this signature. The cases run
        // in order on one activity, so the last accepted value of each setter is what remains.
        HRESULT (CProjAct::*put)(SHORT);
        SHORT value;
        HRESULT expected;
    } cases[] = {
        {&CProjAct::put_Ratio, 101, E_INVALIDARG}, {&CProjAct::put_Ratio, -1, E_INVALIDARG},
        {&CProjAct::put_Ratio, 0, S_OK},           {&CProjAct::put_Ratio, 100, S_OK},
        {&CProjAct::put_Shape, 7, E_INVALIDARG},   {&CProjAct::put_Shape, -1, E_INVALIDARG},
        {&CProjAct::put_Shape, 6, S_OK},           {&CProjAct::SetFormatID, 3, E_INVALIDARG},
        {&CProjAct::SetFormatID, -1, E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(((*act).*(c.put))(c.value), c.expected) << c.value;
    // Both upper bounds belong to their ranges: 100 for the ratio and 6 for the shape, while 101
    // and 7 were refused.
    EXPECT_EQ(act->values().ratio, 100);
    EXPECT_EQ(act->values().shape, 6);
    // Sub-rows count from 1, so 0 is refused as well as 51.
    EXPECT_EQ(act->put_HeadingPositionY(0), E_INVALIDARG);
    EXPECT_EQ(act->put_HeadingPositionY(51), E_INVALIDARG);
    act->SetFormatID(1);
    EXPECT_EQ(act->record_revision(), 0);
}

TEST_F(ActTest, ShapeThreeTakesTheRowItShowedUntilThen)
{
    doc->add_items(5);
    auto* a = layer->add_node(0, 1, 1);
    auto* b = layer->add_node(3, 2, 4);
    auto* act = layer->add_act(a, b);
    // Up to here the heading followed the end node, at row 2, sub-row 4. Shape 3 uses the
    // activity's own stored position, so the switch has to copy those two values or the heading
    // would jump.
    ASSERT_EQ(act->put_Shape(3), S_OK);
    EXPECT_EQ(act->values().heading_position, 2);
    EXPECT_EQ(act->values().heading_position_y, 4);
}

TEST_F(ActTest, NodeLinksAreKeptInBothDirections)
{
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(1, 0, 1);
    auto* c = layer->add_node(2, 0, 1);
    auto* act = layer->add_act(a, b);
    // The lists are searched by the controlling unknown, the pointer that stands for a COM
    // object's identity whichever interface is at hand.
    IUnknown* self = act->controlling_unknown();
    EXPECT_TRUE(lists(a, true, self));
    EXPECT_TRUE(lists(b, false, self));

    // Starts from an unmarked activity, so that the IsDirty checks below speak only for the
    // put_StartNode calls between them.
    act->InitNew();
    EXPECT_EQ(act->put_StartNode(nullptr), S_OK);
    EXPECT_EQ(act->IsDirty(), S_FALSE);  // dropping a node is no change of its own
    EXPECT_EQ(count_of(a, true), 0);
    EXPECT_EQ(act->put_StartNode(c->controlling_unknown()), S_OK);
    EXPECT_EQ(act->IsDirty(), S_OK);
    EXPECT_TRUE(lists(c, true, self));
    ComPtr<IUnknown> linked;
    act->get_StartNode(linked.put());
    EXPECT_EQ(linked.get(), c->controlling_unknown());

    // Something that is no node: no start node, and out of the old node's list.
    EXPECT_EQ(act->put_StartNode(self), S_OK);
    ComPtr<IUnknown> start;
    act->get_StartNode(start.put());
    EXPECT_FALSE(start);
    // The old link is dropped even though the new object could not take its place; otherwise c
    // would go on listing an activity that no longer starts at it.
    EXPECT_EQ(count_of(c, true), 0);

    act->put_EndNode(c->controlling_unknown());
    // Moving the end touches two nodes: the activity leaves b's list of ending activities and
    // enters c's.
    EXPECT_EQ(count_of(b, false), 0);
    EXPECT_TRUE(lists(c, false, self));

    // An activity that goes away takes itself out of its nodes' lists.
    auto lone = CProjAct::make();
    lone->put_StartNode(a->controlling_unknown());
    // The first activity left this list earlier in the test, so the 1 is lone itself. The link
    // needs no layer.
    EXPECT_EQ(count_of(a, true), 1);
    // This releases the last reference, which works only because a node's list does not keep its
    // activities alive. If it did, the count below would stay at 1.
    lone = nullptr;
    EXPECT_EQ(count_of(a, true), 0);
}

TEST_F(ActTest, LayerLeaderAndWrongKinds)
{
    auto act = CProjAct::make();
    // An activity is neither a layer nor a leader. Both setters refuse it by interface, and a
    // refused put must not mark the activity.
    EXPECT_EQ(act->put_Layer(act->controlling_unknown()), E_NOINTERFACE);
    EXPECT_EQ(act->put_Leader(act->controlling_unknown()), E_NOINTERFACE);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    EXPECT_EQ(act->put_Layer(layer_unknown()), S_OK);
    EXPECT_EQ(act->IsDirty(), S_OK);
    EXPECT_EQ(act->InitLeader(), S_FALSE);  // a document without a system object
    // The only difference between the two InitLeader calls is this system object, which is looked
    // up through the layer's document.
    doc->add_system();
    EXPECT_EQ(act->InitLeader(), S_OK);
    ComPtr<IProjLeader> leader;
    ASSERT_EQ(act->QueryInterface(IID_IProjLeader, leader.put_void()), S_OK);  // the leader's face
    SHORT align = 0;
    leader->get_Align(&align);
    EXPECT_EQ(align, 2);
    act->ResetLeader();
    // The activity answers for IProjLeader only while it has a leader, so the same query can
    // succeed at one time and fail at another. Code must not take an earlier success as lasting.
    EXPECT_EQ(act->QueryInterface(IID_IProjLeader, leader.put_void()), E_NOINTERFACE);
    // With no layer there is no way to the document or its system object, so the answer is S_FALSE
    // again.
    act->put_Layer(nullptr);
    EXPECT_EQ(act->InitLeader(), S_FALSE);
}

TEST_F(ActTest, MarkingIsNoChange)
{
    auto act = CProjAct::make();
    // Unlike put_TextColor, this setter leaves the change flag alone, so marking an activity does
    // not make it look edited.
    act->put_IsMark(1);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
}

TEST_F(ActTest, TheMovableNodeByShape)
{
    // The key is row * 100 + sub-row: 2 * 100 + 5 = 205 here and 1 * 100 + 9 = 109 below. The
    // start node has the larger key, so choosing by key and choosing by end give different
    // answers.
    auto* low = layer->add_node(0, 2, 5);   // key 205
    auto* high = layer->add_node(4, 1, 9);  // key 109
    auto* act = layer->add_act(low, high);
    IUnknown* s = low->controlling_unknown();
    IUnknown* e = high->controlling_unknown();
    struct Case {
        SHORT shape;
        IUnknown* node;
    } cases[] = {{0, e}, {1, e}, {2, e}, {5, e}, {6, s}, {3, e}, {4, s}};
    // Shapes 0, 1, 2 and 5 move the end node and shape 6 the start node. The arcs go by key: shape
    // 3 takes the smaller, 109, and shape 4 the larger, 205.
    for (const Case& c : cases) {
        act->put_Shape(c.shape);
        EXPECT_EQ(movable(act).get(), c.node) << c.shape;
    }
    // Equal keys: the end node for both arcs.
    auto* twin = layer->add_node(8, 2, 5);
    // Same row and sub-row as the start node, so both keys are 205; the different column plays no
    // part.
    act->put_EndNode(twin->controlling_unknown());
    for (SHORT shape : {3, 4}) {
        act->put_Shape(shape);
        EXPECT_EQ(movable(act).get(), twin->controlling_unknown()) << shape;
    }
    act->put_EndNode(nullptr);
    act->put_Shape(3);
    // Shape 3 has to compare two nodes, so with one missing there is no movable node, not the
    // remaining one.
    EXPECT_FALSE(movable(act));
}

TEST_F(ActTest, HeadingsThroughTheItemDocument)
{
    auto act = CProjAct::make();
    act->put_Shape(3);
    // This activity has no layer and so no items to name. The fallback text depends on the shape,
    // and both texts are fixed strings that a caller may see.
    EXPECT_EQ(heading(act.get()), u"不明");
    act->put_Shape(0);
    EXPECT_EQ(heading(act.get()), u"<項目名取得不能>");

    doc->add_items(4);
    auto* a = layer->add_node(0, 1, 1);
    auto* b = layer->add_node(2, 3, 2);
    auto* on_layer = layer->add_act(a, b);
    EXPECT_EQ(heading(on_layer), u"row 3");  // the end node's row
    SHORT row = 0;
    on_layer->get_HeadingPosition(&row);
    EXPECT_EQ(row, 3);
    LONG sub = 0;
    on_layer->get_HeadingPositionY(&sub);
    EXPECT_EQ(sub, 2);
    on_layer->put_Shape(4);
    // Shape 4 shows the stored position and not a node's row. Row 2 proves it, as the nodes are on
    // rows 1 and 3.
    on_layer->put_HeadingPosition(2);
    EXPECT_EQ(heading(on_layer), u"row 2");
    // Renames the item the heading stands for, not a text kept in the activity, so the new name is
    // read from the item object.
    on_layer->put_Heading(bstr("renamed").get());
    ComPtr<IUnknown> item;
    on_layer->get_HeadingObject(item.put());
    EXPECT_EQ(schedra::GetItemName(item.get()), u"renamed");
    ComPtr<IUnknown> member;
    EXPECT_EQ(on_layer->AddHeadingMember(bstr("row 3").get(), member.put()), S_FALSE);  // the end node's row
}

TEST_F(ActTest, InitFromNodeTakesTheDocumentsDefaults)
{
    doc->def_line_shape = 4;
    doc->def_line_style = 2;
    ComPtr<IQRect2> box;
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()), S_OK);
    // InitFromNode copies the layer's box for the new activity, so the layer needs one before the
    // call.
    layer->box = box;
    auto* a = layer->add_node(0, 1, 3, 45383.0);
    auto* b = layer->add_node(5, 2, 1, 45388.0);
    auto act = CProjAct::make();
    ASSERT_EQ(act->InitFromNode(layer_unknown(), a->controlling_unknown(), b->controlling_unknown()), S_OK);
    const auto& v = act->values();
    EXPECT_EQ(v.shape, 4);
    EXPECT_EQ(v.old_line_style, 2);
    EXPECT_EQ(v.is_fix, 0);
    EXPECT_EQ(v.is_accross_holiday, 0);
    EXPECT_EQ(v.act_id, 65536 + 1);
    EXPECT_EQ(v.heading_position, 1);  // shape 4: the start node's row
    EXPECT_EQ(v.heading_position_y, 3);
    // InitFromNode replaces the bar height of 50 that a new activity starts with.
    EXPECT_EQ(act->draw_attributes().bar_height1, 40);
    EXPECT_EQ(act->draw_attributes().bar_right, 4);
    ASSERT_TRUE(act->draw_attributes().box1);
    // The document's line style is put on this copy. Sharing the layer's box would tie the look of
    // separate activities together.
    EXPECT_NE(act->draw_attributes().box1.get(), box.get());  // its own copy
    SHORT style = 0;
    act->draw_attributes().box1->get_LineStyle(&style);
    EXPECT_EQ(style, 2);
    LONG mark = 0;
    act->get_IsMark(&mark);
    // The activity comes out marked, and InitFromNode has already entered it in the start node's
    // list.
    EXPECT_EQ(mark, 1);
    EXPECT_TRUE(lists(a, true, act->controlling_unknown()));

    // Any other line style makes a fixed activity across holidays; without the document's
    // properties the shape is 5.
    doc->def_line_style = 3;
    auto other = CProjAct::make();
    other->InitFromNode(layer_unknown(), a->controlling_unknown(), b->controlling_unknown());
    EXPECT_EQ(other->values().is_fix, 1);
    EXPECT_EQ(other->values().is_accross_holiday, 1);
    layer->document = nullptr;
    auto plain = CProjAct::make();
    plain->InitFromNode(layer_unknown(), a->controlling_unknown(), b->controlling_unknown());
    // def_line_shape is still 4, but it cannot be reached once the layer has no document.
    EXPECT_EQ(plain->values().shape, 5);
}

TEST_F(ActTest, RecalcDaysFromTheNodeDates)
{
    doc->add_time_scale(100);
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(6, 0, 1);
    auto* act = layer->add_act(a, b);
    ASSERT_EQ(act->RecalcDays(), S_OK);
    EXPECT_EQ(act->values().days, 6);
    LONG workdays = 0;
    DATE from = 0, to = 0;
    a->get_Date(&from);
    b->get_Date(&to);
    // The expected value is asked of the scale itself, so the test holds whichever days the scale
    // counts as holidays.
    doc->time_scale->GetWorkDays(from, to, &workdays);
    EXPECT_EQ(act->values().workdays, workdays);
}

TEST_F(ActTest, NullActivities)
{
    auto act = CProjAct::make();
    EXPECT_EQ(act->IsNullAct(), S_OK);  // no nodes at all
    auto* a = layer->add_node(1, 0, 1);
    auto* b = layer->add_node(2, 0, 1);
    act->put_StartNode(a->controlling_unknown());
    act->put_EndNode(b->controlling_unknown());
    EXPECT_EQ(act->IsNullAct(), S_FALSE);  // no layer
    act->put_Layer(layer_unknown());
    EXPECT_EQ(act->IsNullAct(), S_FALSE);
    // A different node object in the same place as a. The activity counts as null by where its
    // nodes stand, not by their being one object.
    auto* same = layer->add_node(1, 0, 1);
    act->put_EndNode(same->controlling_unknown());
    EXPECT_EQ(act->IsNullAct(), S_OK);
    act->put_EndNode(nullptr);
    act->put_StartNode(nullptr);
}

TEST_F(ActTest, ClonesKeepLayerNodesAndUnscaledLeaderOffsets)
{
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(3, 0, 1);
    auto* c = layer->add_node(5, 0, 1);
    auto* act = layer->add_act(a, b);
    act->put_Name(bstr("掘削").get());
    act->put_Cost(1250.5);
    act->InitLeader();
    ComPtr<IUnknown> unk;
    act->get_Leader(unk.put());
    unk.query<IProjLeader>()->put_Offset(0x00070005);
    schedra::CurrentScreenUnitWidth = 50;  // a scaled write would halve the offsets

    ComPtr<IUnknown> copy;
    ASSERT_EQ(act->Clone(copy.put()), S_OK);
    // The width is a global, so 50 would reach the reads below and the tests that run later.
    schedra::CurrentScreenUnitWidth = 100;
    // The cast holds because Clone makes a CProjAct. The pointer owns nothing; copy keeps the
    // object alive.
    auto* cloned = static_cast<CProjAct*>(copy.query<IProjAct>().get());
    EXPECT_EQ(cloned->values().name, u"掘削");
    EXPECT_EQ(cloned->values().cost, 1250.5);
    ComPtr<IUnknown> cloned_layer, cloned_start;
    cloned->get_Layer(cloned_layer.put());
    cloned->get_StartNode(cloned_start.put());
    EXPECT_EQ(cloned_layer.get(), layer_unknown());
    EXPECT_EQ(cloned_start.get(), a->controlling_unknown());
    ComPtr<IUnknown> cloned_leader;
    cloned->get_Leader(cloned_leader.put());
    LONG offset = 0;
    cloned_leader.query<IProjLeader>()->get_Offset(&offset);
    EXPECT_EQ(offset, 0x00070005);
    // The clone has entered itself in the shared start node's list beside the original.
    EXPECT_EQ(count_of(a, true), 2);
    cloned = nullptr;
    copy = nullptr;
    // Releasing copy destroyed the clone, although its leader is still held here, so a leader does
    // not keep its activity alive.
    EXPECT_EQ(count_of(a, true), 1);

    ComPtr<IUnknown> moved;
    ASSERT_EQ(act->CloneFromNode(layer_unknown(), b->controlling_unknown(), c->controlling_unknown(), moved.put()),
              S_OK);
    auto moved_act = moved.query<IProjAct>();
    ComPtr<IUnknown> start, end;
    moved_act->get_StartNode(start.put());
    moved_act->get_EndNode(end.put());
    EXPECT_EQ(start.get(), b->controlling_unknown());
    EXPECT_EQ(end.get(), c->controlling_unknown());
    // The original starts at a, so this entry in b's list can only come from the new activity.
    EXPECT_TRUE(lists(b, true, moved.get()));
    LONG mark = 0;
    moved_act->get_IsMark(&mark);
    EXPECT_EQ(mark, 1);
}

}  // namespace
}  // namespace schedra_test
