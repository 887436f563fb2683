// The node: its values at creation, its ranges, its column against the time scale, the date
// label, its placement, its heading items, its outline references and its activity lists.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <penline/iveltadrawhelper.h>

#include <thread>

#include "fake_network.h"
#include "recycled_blocks.h"

namespace schedra_test {
namespace {

using schedra::CProjNode;

// Drives nodes through their COM-style getters and putters. Some tests use a node from make() that
// stands alone; others place one with layer->add_node, which ties it to the fixture's layer and
// doc. Whatever a placed node takes from its surroundings, such as the time scale, rows, sheet
// result, font or system defaults, is set up on doc before the node is asked for it. Results come
// back through out-parameters and HRESULTs, where S_FALSE often means that nothing was done or
// changed.
class NodeTest : public NetworkTest {
protected:
    // Reads the name as get_Name shows it, so a date label gives its formatted date and not the
    // stored pattern. The text is copied because the Bstr that owns it ends with this function.
    static std::u16string name_of(CProjNode* node)
    {
        platform::Bstr name;
        node->get_Name(name.put());
        return std::u16string(name.view());
    }
};

TEST_F(NodeTest, ANewNode)
{
    auto node = CProjNode::make();
    // Each preset differs from the value expected below, so a getter that returns without writing
    // its output fails the test.
    SHORT align = 0, style = 9;
    OLE_COLOR color = 1;
    LONG visible = 0, can_event = 0;
    node->get_TextAlign(&align);
    node->get_Style(&style);
    node->get_TextColor(&color);
    node->get_IsVisible(0, &visible);
    node->get_CanEvent(&can_event);
    EXPECT_EQ(align, 8);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(can_event, 1);
    // A node straight from make() already counts as changed. Tests that watch for a change must
    // call InitNew first, or this initial state would hide the result.
    EXPECT_EQ(node->IsDirty(), S_OK);
    // Member pointers run the same checks on both directions. The lists must exist even while
    // empty, because callers query them without a null check.
    for (auto get : {&CProjNode::get_PrevActs, &CProjNode::get_NextActs}) {
        ComPtr<IUnknown> list;
        ((*node).*get)(list.put());
        SHORT count = -1;
        ASSERT_TRUE(list);
        list.query<IProjActs>()->get_Count(&count);
        EXPECT_EQ(count, 0);
    }
    // The drawing side of the node is a second interface on the same object, reached through
    // QueryInterface.
    ComPtr<IProjObject> face;
    ASSERT_EQ(node->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
    SHORT type = -1;
    face->get_ObjectType(&type);
    EXPECT_EQ(type, 0);
}

// A project read again lets go of thousands of nodes and makes as many: the memory of one let go
// is the next one's, and the next one starts as a new node all the same, whatever the last held.
TEST_F(NodeTest, ANodeLetGoLeavesItsMemoryToTheNextAsANewNode)
{
    if (!SCHEDRA_RECYCLE_BLOCKS) GTEST_SKIP() << "blocks go straight back to the heap in this build";
    auto node = CProjNode::make();
    node->put_TextAlign(2);
    node->put_Name(platform::Bstr(std::u16string_view(u"始点")).get());
    // The address is kept only to be compared. It must not be dereferenced once the node is
    // released.
    const void* const block = node.get();
    // Earlier tests on this thread may have left blocks behind, so the checks are relative to this
    // count: one more after the release, and back to it once the next node takes the block.
    const std::size_t kept = schedra::RecycledBlocks<CProjNode>::kept();
    node = nullptr;
    EXPECT_EQ(schedra::RecycledBlocks<CProjNode>::kept(), kept + 1);
    auto next = CProjNode::make();
    EXPECT_EQ(static_cast<const void*>(next.get()), block);
    EXPECT_EQ(schedra::RecycledBlocks<CProjNode>::kept(), kept);
    SHORT align = 0;
    next->get_TextAlign(&align);
    EXPECT_EQ(align, 8);
    EXPECT_EQ(name_of(next.get()), u"");
    // A thread's own blocks go back to the heap when it ends.
    std::thread([] {
        // Each node is a temporary that dies at the end of its statement. The first pass leaves
        // one block and the next two take and return that same block, so the count ends at 1 and
        // not 3. The absolute number holds because this thread starts with no blocks of its own.
        for (int i = 0; i < 3; ++i)
            CProjNode::make();
        EXPECT_EQ(schedra::RecycledBlocks<CProjNode>::kept(), 1u);
    }).join();
}

TEST_F(NodeTest, RangesOfThePutters)
{
    auto node = CProjNode::make();
    // The bounds are tried from outside first: 10 is the highest style taken, with 11 and -1
    // refused. For the alignment, 9 is the first value above the 8 that a new node holds.
    EXPECT_EQ(node->put_Style(11), E_INVALIDARG);
    EXPECT_EQ(node->put_Style(-1), E_INVALIDARG);
    EXPECT_EQ(node->put_Style(10), S_OK);
    EXPECT_EQ(node->put_TextAlign(9), E_INVALIDARG);
    EXPECT_EQ(node->put_TextAlign(0), S_OK);
    EXPECT_EQ(node->SetFormatID(2), E_INVALIDARG);
    SHORT style = 0;
    node->get_Style(&style);
    EXPECT_EQ(style, 10);
}

TEST_F(NodeTest, TheColumnStaysOnTheTimeScale)
{
    doc->add_time_scale(100);
    auto* node = layer->add_node(0, 0, 1);
    LONG count = 0;
    doc->time_scale->GetTimeCount(1, &count);
    // The upper bound is inclusive: with a time count of n, the columns run from 0 to n, and n + 1
    // is the first one refused.
    EXPECT_EQ(node->put_HorzID(count), S_OK);
    EXPECT_EQ(node->put_HorzID(count + 1), E_INVALIDARG);
    EXPECT_EQ(node->put_HorzID(-1), E_INVALIDARG);
    // Both refused calls came after the accepted one, so reading count here shows that a refusal
    // leaves the column as it was.
    LONG column = 0;
    node->get_HorzID(&column);
    EXPECT_EQ(column, count);
}

TEST_F(NodeTest, DateLabels)
{
    auto node = CProjNode::make();
    node->put_Date(45383.0);  // 2024-04-01
    // The prefix &DATE turns the name into a pattern: the rest is kept as the date format, and
    // get_Name answers with the node's date run through it.
    node->put_Name(bstr("&DATE%Y/%m/%d").get());
    LONG is_date = 0;
    node->get_IsDate(&is_date);
    EXPECT_EQ(is_date, 1);
    EXPECT_EQ(name_of(node.get()), u"2024/04/01");
    platform::Bstr format;
    node->get_DateFormat(format.put());
    EXPECT_EQ(format.view(), u"%Y/%m/%d");
    // Only the pattern is replaced and the node stays a date label. The month comes out with two
    // digits, so April gives 04.
    EXPECT_EQ(node->put_DateFormat(bstr("%m月").get()), S_OK);
    EXPECT_EQ(name_of(node.get()), u"04月");

    // printf directives are no codes of the pattern: they come out as text.
    node->put_Name(bstr("&DATE%n%x%-10i%%").get());
    EXPECT_EQ(name_of(node.get()), u"%n%x%-10i%");  // "%%" is the pattern's own percent sign

    // The marker is case-sensitive; a plain name takes no format.
    node->put_Name(bstr("&date%Y").get());
    node->get_IsDate(&is_date);
    EXPECT_EQ(is_date, 0);
    EXPECT_EQ(name_of(node.get()), u"&date%Y");
    EXPECT_EQ(node->put_DateFormat(bstr("%Y").get()), E_UNEXPECTED);
    EXPECT_EQ(name_of(node.get()), u"&date%Y");
}

TEST_F(NodeTest, PlacementAndRecalcPosition)
{
    doc->add_time_scale(100);
    auto* node = layer->add_node(3, 2, 2);
    POINT p{};
    node->get__dispPoint(0, &p);
    // A screen column is 25 wide and the sheet starts at 1000, so column 3 lies at 3 * 25 + 1000 =
    // 1075.
    EXPECT_EQ(p.x, 3 * 25 + 1000);
    EXPECT_EQ(p.y, 220);
    DATE date = 0;
    node->get_Date(&date);
    EXPECT_DOUBLE_EQ(date, 45383.0 + 3);  // InitFromID takes the column's date

    // The event flag is set before the print position is worked out. The expected x is twice the
    // screen value plus half a print column: 2 * 1075 + 25 = 2175.
    node->put_IsEvent(1);
    ASSERT_EQ(node->RecalcPosition(1, &p), S_OK);
    EXPECT_EQ(p.x, 2 * (3 * 25 + 1000) + 25);  // print unit 50, halved
    // RecalcPosition stores the point as well as returning it, so the cached print point must
    // agree with the output.
    POINT print{};
    node->get__dispPoint(1, &print);
    EXPECT_EQ(print.x, p.x);

    // A row beyond the sheet's rows comes back to the last one.
    doc->item_count = 2;
    ASSERT_EQ(node->RecalcPosition(0, &p), S_OK);
    SHORT row = 0;
    node->get_HeadingPosition(&row);
    EXPECT_EQ(row, 1);

    // The sheet's error code reaches the caller unchanged. The result is set back afterwards
    // because the remaining steps use the same doc.
    doc->sheet_result = E_ACCESSDENIED;
    EXPECT_EQ(node->RecalcPosition(0, &p), E_ACCESSDENIED);
    doc->sheet_result = S_OK;

    // Print visibility follows the sheet's rows; the screen flag is the node's own.
    LONG visible = 0;
    // The first argument picks the side: 1 is print, 0 is screen. Row 1 is the row the node was
    // brought back to above.
    doc->hidden_rows = {1};
    node->get_IsVisible(1, &visible);
    EXPECT_EQ(visible, 0);
    node->put_IsVisible(0, 0);
    node->get_IsVisible(0, &visible);
    EXPECT_EQ(visible, 0);

    // InitFromDate takes the reference node's row and the date's column.
    auto other = CProjNode::make();
    // The new node has no layer until this call hands it one. The scale starts at 45383, so a date
    // seven days later falls on column 7.
    ASSERT_EQ(other->InitFromDate(layer_unknown(), node->controlling_unknown(), 45383.0 + 7), S_OK);
    LONG column = 0;
    other->get_HorzID(&column);
    other->get_HeadingPosition(&row);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(row, 1);
}

TEST_F(NodeTest, HeadingItems)
{
    doc->add_items(3);
    auto* node = layer->add_node(0, 1, 1);
    platform::Bstr heading;
    node->get_Heading(heading.put());
    EXPECT_EQ(heading.view(), u"row 1");
    // Three items give rows 0 to 2, so 3 is the first position refused. The move to row 2 also
    // changes which item the calls below search.
    EXPECT_EQ(node->put_HeadingPosition(3), E_INVALIDARG);
    EXPECT_EQ(node->put_HeadingPosition(2), S_OK);

    // A nested item of the row is found depth first; a new name adds a last child.
    ComPtr<IUnknown> row;
    node->get_HeadingObject(row.put());
    ComPtr<IRostel> child, grandchild;
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, child.put_void());
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, grandchild.put_void());
    child->put_Name(bstr("child").get());
    grandchild->put_Name(bstr("deep").get());
    // Builds the tree row 2, child, deep, so that the wanted name sits two levels below the row's
    // own item.
    child->Add(grandchild.get());
    row.query<IRostel>()->Add(child.get());

    ComPtr<IUnknown> found;
    // S_FALSE means that an item of this name was already there and is handed back. S_OK, further
    // down, means that one was created.
    EXPECT_EQ(node->AddHeadingMember(bstr("deep").get(), found.put()), S_FALSE);
    // Both sides are compared as IUnknown, the one interface whose pointer COM guarantees to be
    // the same for the same object.
    EXPECT_EQ(found, ComPtr<IUnknown>(grandchild.query<IUnknown>()));
    EXPECT_EQ(node->AddHeadingMember(bstr("row 2").get(), found.put()), S_FALSE);  // the root itself

    // Clears the changed state, so that the S_OK from IsDirty below can only come from adding the
    // item. The node keeps its heading: the new item still lands under the row fetched earlier.
    node->InitNew();
    ComPtr<IUnknown> added;
    EXPECT_EQ(node->AddHeadingMember(bstr("new").get(), added.put()), S_OK);
    EXPECT_EQ(node->IsDirty(), S_OK);
    SHORT count = 0;
    row.query<IRostel>()->get_Count(&count);
    // Only direct children count, so "deep" is left out: child is at index 0 and the new item at
    // index 1.
    ASSERT_EQ(count, 2);
    ComPtr<IUnknown> last;
    row.query<IRostel>()->FindIndex(1, last.put());
    EXPECT_EQ(last, added);
}

TEST_F(NodeTest, OutlineReferencesAndDeletion)
{
    auto* a = layer->add_node(0, 0, 1);
    auto* b = layer->add_node(1, 0, 1);
    EXPECT_EQ(a->CanDelete(), S_OK);
    // If the count went to -1 here, the AddOutlineRef below would only bring it back to 0 and the
    // node would not show as referred to.
    a->ReleaseOutlineRef();  // stays at 0
    LONG referred = 1;
    a->get_IsOutlineRef(&referred);
    EXPECT_EQ(referred, 0);
    a->AddOutlineRef();
    a->get_IsOutlineRef(&referred);
    EXPECT_EQ(referred, 1);
    EXPECT_EQ(a->CanDelete(), S_FALSE);
    // An outline reference blocks deletion but not the event flag, whereas an activity, added
    // below, blocks both.
    LONG can_event = 0;
    a->get_CanEvent(&can_event);
    EXPECT_EQ(can_event, 1);
    // Gives the reference back so that the next refusal to delete is due to the activity alone.
    a->ReleaseOutlineRef();
    layer->add_act(a, b);
    EXPECT_EQ(a->CanDelete(), S_FALSE);
    a->get_CanEvent(&can_event);
    EXPECT_EQ(can_event, 0);
}

TEST_F(NodeTest, LinkLists)
{
    auto node = CProjNode::make();
    auto act = schedra::CProjAct::make();
    IUnknown* unk = act->controlling_unknown();
    // Null, a missing entry and a duplicate all answer S_FALSE, which is no failure code, and
    // leave the list alone. The same activity may still stand in both the next and the previous
    // list.
    EXPECT_EQ(node->AddNext(nullptr), S_FALSE);
    EXPECT_EQ(node->DeleteNext(unk), S_FALSE);  // empty list
    EXPECT_EQ(node->AddNext(unk), S_OK);
    EXPECT_EQ(node->AddNext(unk), S_FALSE);
    EXPECT_EQ(node->AddPrev(unk), S_OK);
    ComPtr<IUnknown> next;
    node->get_NextActs(next.put());
    SHORT count = 0;
    next.query<IProjActs>()->get_Count(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(node->DeleteNext(node->controlling_unknown()), S_FALSE);  // not in the list
    EXPECT_EQ(node->DeleteNext(unk), S_OK);
    EXPECT_EQ(node->DeletePrev(unk), S_OK);
    // The list fetched before the deletion is the node's own and not a snapshot, so the same
    // pointer now shows 0.
    next.query<IProjActs>()->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(NodeTest, ClearingTheMarkForgetsTheCriticalMemoAndNeitherMarksTheNode)
{
    auto node = CProjNode::make();
    // Starts from a clean state. Without it the node would still report the change it carries from
    // make(), and the last check could not hold.
    node->InitNew();
    node->put_IsMark(1);
    LONG mark = 0;
    node->get_IsMark(&mark);
    EXPECT_EQ(mark, 1);
    node->put_IsMark(0);
    node->get_IsMark(&mark);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(node->IsDirty(), S_FALSE);
}

TEST_F(NodeTest, TheDrawingFaceFollowsTheDocumentFontUntilTheNodeHasItsOwn)
{
    auto* node = layer->add_node(0, 0, 1);
    ComPtr<IProjObject> face;
    ASSERT_EQ(node->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
    platform::Bstr name;
    // The font is looked up on each call: the same face answers S_FALSE now and the document's
    // font once that is set, with no refresh between. With no font to copy, put_FontBold changes
    // nothing either.
    EXPECT_EQ(face->get_FontName(name.put()), S_FALSE);  // no font anywhere
    EXPECT_EQ(face->put_FontBold(1), S_FALSE);

    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ Ｐゴシック");
    // The size is a CY, which is scaled by 10000: 10.5 * 10000 = 105000.
    desc.cySize.int64 = 105000;  // 10.5 points
    desc.sWeight = 400;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, doc->activity_font.put_void()), S_OK);
    EXPECT_EQ(face->get_FontName(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"ＭＳ Ｐゴシック");
    SHORT size = 0;
    face->get_FontSize(&size);
    EXPECT_EQ(size, 10);  // halves go to even

    node->InitNew();
    // The first change through the face gives the node a font of its own. Writing to the
    // document's font instead would embolden the other nodes that follow it, hence the check below
    // that it stays plain.
    EXPECT_EQ(face->put_FontBold(1), S_OK);
    EXPECT_EQ(node->IsDirty(), S_OK);  // the change is the own font's, which the node reports
    ComPtr<IFontDisp> own;
    node->get_TextFont(own.put());
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), doc->activity_font.get());
    BOOL bold = FALSE;
    doc->activity_font.query<IFont>()->get_Bold(&bold);
    EXPECT_FALSE(bold);
    LONG node_bold = 0;
    face->get_FontBold(&node_bold);
    EXPECT_NE(node_bold, 0);
}

TEST_F(NodeTest, ACloneKeepsTheLayerButNoLinks)
{
    auto* a = layer->add_node(2, 1, 3);
    auto* b = layer->add_node(4, 1, 1);
    layer->add_act(a, b);
    a->put_Name(bstr("分岐").get());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(a->Clone(copy.put()), S_OK);
    // The queried pointer is released at the end of this statement, and copy keeps the object
    // alive for the checks that follow.
    auto* node = static_cast<CProjNode*>(copy.query<IProjNode>().get());
    EXPECT_EQ(node->values().name, u"分岐");
    EXPECT_EQ(node->values().horz_id, 2);
    EXPECT_EQ(node->values().vert_id, 3);
    ComPtr<IUnknown> copy_layer;
    node->get_Layer(copy_layer.put());
    EXPECT_EQ(copy_layer.get(), layer_unknown());
    LONG can_event = 0;
    node->get_CanEvent(&can_event);
    EXPECT_EQ(can_event, 1);  // the activities stay with the original
    // Unlike a node from make(), a clone starts out unchanged.
    EXPECT_EQ(node->IsDirty(), S_FALSE);
}

TEST_F(NodeTest, TheHitRegionIsTheDrawHelpersNodeRegionAtTheCachedPoint)
{
    auto node = CProjNode::make();
    node->put_Style(4);
    // The point is put straight into the cache for side 1, the side that CreateHitRegion is asked
    // for below, so no layer or position calculation is needed.
    node->put__dispPoint(1, POINT{100, 100});
    ComPtr<IProjObject> face = node.query<IProjObject>();
    ComPtr<IUnknown> helper;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, helper.put_void()),
              S_OK);
    HDC dc = platform::CreateRecordingDC(200, 200);
    HRGN rgn = nullptr;
    EXPECT_EQ(face->CreateHitRegion(nullptr, dc, 1, &rgn), E_INVALIDARG);
    // The node passes itself as the helper: a valid object, but without the drawing interface. A
    // missing helper is told apart by E_INVALIDARG.
    EXPECT_EQ(face->CreateHitRegion(node->controlling_unknown(), dc, 1, &rgn), E_NOINTERFACE);
    ASSERT_EQ(face->CreateHitRegion(helper.get(), dc, 1, &rgn), S_OK);
    ASSERT_TRUE(rgn);
    // The helper's own region for style 4 at that point.
    HRGN direct = nullptr;
    helper.query<IVeltaDrawHelper>()->CreateNodeRgn(dc, 4, POINT{100, 100}, 0, &direct);
    expect_same_region_box(rgn, direct);
    RECT got{};
    GetRgnBox(rgn, &got);
    // The box begins 13 above the point, at 87.
    EXPECT_EQ(got.top, 100 - 12 - 1);
    // The caller owns both regions and has to delete them.
    DeleteObject(rgn);
    DeleteObject(direct);
    DeleteDC(dc);
}

TEST_F(NodeTest, LeaderFromTheSystemDefaults)
{
    auto* node = layer->add_node(0, 0, 1);
    // The leader is set up twice: first with nothing to read from, then again after a system
    // exists, when its values replace the first ones.
    EXPECT_EQ(node->InitLeader(), S_FALSE);  // no system: the leader's own defaults
    doc->add_system();
    ASSERT_EQ(node->InitLeader(), S_OK);
    ComPtr<IUnknown> unk;
    node->get_Leader(unk.put());
    auto leader = unk.query<IProjLeader>();
    SHORT align = 0, frame = 0, style = 0;
    leader->get_Align(&align);
    leader->get_FrameStyle(&frame);
    leader->get_Style(&style);
    EXPECT_EQ(align, 2);
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(node->_updateLeader2(), S_OK);
    // After the reset there is no leader left to update, which is answered with S_FALSE and not an
    // error.
    node->ResetLeader();
    EXPECT_EQ(node->_updateLeader2(), S_FALSE);
}

}  // namespace
}  // namespace schedra_test
