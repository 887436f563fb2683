// The layer object: its names, properties and their marks, its members, its activity numbers,
// its draw attributes and its date range.
#include <penline/ids.h>

#include "layer_fixture.h"

namespace schedra_test {
namespace {

using schedra::CActMapper;
using schedra::CProjLayer;

// A null BSTR is by convention an empty string, so it reads as empty text. Otherwise the length
// comes from SysStringLen rather than from a search for the terminator.
std::u16string text_of(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}
// Narrows each UTF-16 unit to one char, so it suits ASCII text alone. Callers cut off the Japanese
// prefix first and pass just the digits.
std::string ascii(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

TEST_F(LayerTest, NewLayersTakeNamesInSequenceThatAreNeverReused)
{
    auto first = CProjLayer::make();
    platform::Bstr a;
    first->get_Name(a.put());
    // The prefix is three UTF-16 units long, so the digits start at index 3. The number is read
    // from the first layer rather than assumed, because the test relies only on the second being
    // one higher.
    const int n = std::stoi(ascii(text_of(a.get()).substr(3)));
    EXPECT_EQ(text_of(a.get()).substr(0, 3), u"レイヤ");
    first = nullptr;  // a deleted layer's name is not handed out again
    auto second = CProjLayer::make();
    platform::Bstr b;
    second->get_Name(b.put());
    char expected[16];
    // The number is padded to four digits: if the first layer ended in 0007, the second must end
    // in 0008.
    std::snprintf(expected, sizeof expected, "%04d", n + 1);
    EXPECT_EQ(ascii(text_of(b.get()).substr(3)), expected);
}

TEST_F(LayerTest, SettersKeepTheirRangesAndMarkOnlyWhereTheyShould)
{
    struct Case {
        const char* what;
        std::function<HRESULT(CProjLayer*)> put;
        HRESULT result;
        // Whether the layer must be dirty after the call. An accepted value need not mark it:
        // BarHeight1 150 returns S_OK and leaves the layer unmodified, while a refused value must
        // leave no mark.
        bool marks;
    };
    // Ranges are probed at their edges: Offset takes -16 and 16 but not -17 or 17, and BarHeight1
    // takes 150 but neither 0 nor 151. A setter whose range or marking changes needs its row here
    // changed with it.
    const Case cases[] = {
        {"Offset 17", [](CProjLayer* l) { return l->put_Offset(17); }, E_INVALIDARG, false},
        {"Offset -17", [](CProjLayer* l) { return l->put_Offset(-17); }, E_INVALIDARG, false},
        {"Offset -16", [](CProjLayer* l) { return l->put_Offset(-16); }, S_OK, true},
        {"Offset 16", [](CProjLayer* l) { return l->put_Offset(16); }, S_OK, true},
        {"CostCurve 14", [](CProjLayer* l) { return l->put_CostCurve(14); }, S_OK, true},
        {"CostCurve 15", [](CProjLayer* l) { return l->put_CostCurve(15); }, E_INVALIDARG, false},
        {"DateFormat 7", [](CProjLayer* l) { return l->put_DateFormat(7); }, S_OK, true},
        {"DateFormat 8", [](CProjLayer* l) { return l->put_DateFormat(8); }, E_INVALIDARG, false},
        {"ActivityStyle 4", [](CProjLayer* l) { return l->put_ActivityStyle(4); }, E_INVALIDARG, false},
        {"HolidayStyle 3", [](CProjLayer* l) { return l->put_HolidayStyle(3); }, S_OK, true},
        {"TextStyle -1", [](CProjLayer* l) { return l->put_TextStyle(-1); }, E_INVALIDARG, false},
        {"BarHeight1 0", [](CProjLayer* l) { return l->put_BarHeight1(0); }, E_INVALIDARG, false},
        {"BarHeight1 151", [](CProjLayer* l) { return l->put_BarHeight1(151); }, E_INVALIDARG, false},
        {"BarHeight1 150", [](CProjLayer* l) { return l->put_BarHeight1(150); }, S_OK, false},
        {"BarLeft 4", [](CProjLayer* l) { return l->put_BarLeft(4); }, E_INVALIDARG, false},
        {"BarRight 3", [](CProjLayer* l) { return l->put_BarRight(3); }, S_OK, false},
        {"IsSlant", [](CProjLayer* l) { return l->put_IsSlant(0); }, S_OK, false},
        {"IsWorkDays", [](CProjLayer* l) { return l->put_IsWorkDays(1); }, S_OK, false},
        {"CanEdit", [](CProjLayer* l) { return l->put_CanEdit(0); }, S_OK, false},
        {"ShowChildren", [](CProjLayer* l) { return l->put_ShowChildren(0); }, S_OK, false},
        {"IsBarNet", [](CProjLayer* l) { return l->put_IsBarNet(1); }, S_OK, true},
        {"Color", [](CProjLayer* l) { return l->put_Color(0xFF); }, S_OK, true},
        {"ArrowAngle 2", [](CProjLayer* l) { return l->put_ArrowAngle(2); }, S_OK, true},
        {"ArrowAngle 3", [](CProjLayer* l) { return l->put_ArrowAngle(3); }, E_INVALIDARG, false},
        {"ArrowType 3", [](CProjLayer* l) { return l->put_ArrowType(3); }, E_INVALIDARG, false},
        {"ArrowSize", [](CProjLayer* l) { return l->put_ArrowSize(7); }, S_OK, true},
        {"LayerType", [](CProjLayer* l) { return l->put_LayerType(2); }, S_OK, true},
        {"IsRemove", [](CProjLayer* l) { return l->put_IsRemove(0); }, S_OK, true},
    };
    for (const Case& c : cases) {
        auto layer = new_layer();
        // InitNew leaves the layer unmodified, so the mark read below can come only from the
        // setter under test. The new layer for each case keeps one row's mark or value from
        // reaching the next.
        layer->InitNew();
        EXPECT_EQ(c.put(layer.get()), c.result) << c.what;
        EXPECT_EQ(dirty(layer.get()), c.marks) << c.what;
    }
    auto layer = new_layer();
    SHORT v = 0;
    layer->put_BarHeight1(0);
    layer->get_BarHeight1(&v);
    EXPECT_EQ(v, 50);  // the refused value left the layer as it was
    layer->put_ArrowAngle(1);
    layer->get_ArrowAngle(&v);
    EXPECT_EQ(v, 1);  // the code given is the code answered
    EXPECT_EQ(layer->get_IsSlant(nullptr), E_INVALIDARG);
}

TEST_F(LayerTest, CurrentObjectsTakeOnlyTheirKind)
{
    auto layer = new_layer();
    auto* act = add_act(layer.get());
    auto* node = add_node(layer.get(), 1, 0, 1, 45383.0);
    ASSERT_EQ(layer->put_CurrentActivity(act->controlling_unknown()), S_OK);
    layer->InitNew();
    // A node does not answer as an activity, so the setter refuses it. The refusal is not neutral,
    // though: the layer ends up with no current activity instead of keeping the old one.
    EXPECT_EQ(layer->put_CurrentActivity(node->controlling_unknown()), E_NOINTERFACE);
    ComPtr<IUnknown> held;
    layer->get_CurrentActivity(held.put());
    EXPECT_FALSE(held);  // the previous one was let go
    EXPECT_FALSE(dirty(layer.get()));
    // Picking objects is no edit; the critical path's start node is.
    EXPECT_EQ(layer->put_CurrentActivity(act->controlling_unknown()), S_OK);
    EXPECT_EQ(layer->put_CurrentNode(node->controlling_unknown()), S_OK);
    EXPECT_FALSE(dirty(layer.get()));
    // Null is a valid argument and means that no node is current.
    EXPECT_EQ(layer->put_CurrentNode(nullptr), S_OK);
    EXPECT_EQ(layer->put_StartNode(node->controlling_unknown()), S_OK);
    EXPECT_TRUE(dirty(layer.get()));
    EXPECT_EQ(layer->put_CurrentComment(node->controlling_unknown()), E_NOINTERFACE);
}

TEST_F(LayerTest, MembersAreHandedOutAndTornDown)
{
    // A layer straight from make() has no lists yet. Its getter still succeeds and hands out null,
    // so callers must test the pointer and not just the result; GetMinSize falls back to 2.
    auto bare = CProjLayer::make();
    ComPtr<IUnknown> none;
    EXPECT_EQ(bare->get_Nodes(none.put()), S_OK);
    EXPECT_FALSE(none);
    SHORT min = 0;
    EXPECT_EQ(bare->GetMinSize(0, &min), S_OK);
    EXPECT_EQ(min, 2);

    auto layer = new_layer();
    ComPtr<IUnknown> nodes, acts, as_nodes, as_acts, as_enum;
    layer->get_Nodes(nodes.put());
    layer->get_Activities(acts.put());
    ASSERT_TRUE(nodes && acts);
    // The layer's own QueryInterface answers for its lists: the node and activity interfaces lead
    // to the same objects the getters return, and enumeration goes to the activities, not the
    // nodes.
    unk(layer.get())->QueryInterface(IID_IProjNodes, as_nodes.put_void());
    unk(layer.get())->QueryInterface(IID_IProjActs, as_acts.put_void());
    unk(layer.get())->QueryInterface(IID_IEnumVARIANT, as_enum.put_void());
    // COM guarantees a stable pointer per object only for IUnknown, so both sides are queried for
    // it before they are compared. Comparing other interface pointers could fail for one and the
    // same object.
    EXPECT_EQ(as_nodes.query<IUnknown>(), nodes.query<IUnknown>());
    EXPECT_EQ(as_acts.query<IUnknown>(), acts.query<IUnknown>());
    EXPECT_EQ(as_enum.query<IUnknown>(), acts.query<IUnknown>());
    ComPtr<ISupportErrorInfo> errors;
    unk(layer.get())->QueryInterface(IID_ISupportErrorInfo, errors.put_void());
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IProjLayer), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IRostel), S_FALSE);

    auto* node = add_node(layer.get(), 3, 0, 4, 45383.0);
    ComPtr<IUnknown> found;
    EXPECT_EQ(layer->SearchNodeFromPos(3, 0, 4, found.put()), S_OK);
    EXPECT_EQ(found.get(), node->controlling_unknown());
    EXPECT_EQ(layer->GetMinSize(0, &min), S_OK);
    EXPECT_EQ(min, 5);
    // Made current so that the check after Empty shows the layer dropping its reference to a node
    // that has left the list.
    layer->put_CurrentNode(node->controlling_unknown());

    layer->Empty();  // the lists stay, empty
    SHORT count = -1;
    as_nodes.query<IProjNodes>()->get_Count(&count);
    EXPECT_EQ(count, 0);
    ComPtr<IUnknown> current;
    layer->get_CurrentNode(current.put());
    EXPECT_FALSE(current);
    EXPECT_EQ(layer->SearchNodeFromPos(3, 0, 4, found.put()), S_FALSE);

    layer->put_LayerID(7);
    // Init(1) is the teardown: it reports the layer number, 7 here, to the document and lets go of
    // the lists, so the getter hands out null again. Init(2) afterwards must still succeed on the
    // torn-down layer.
    layer->Init(1);
    EXPECT_EQ(doc->removed_ids, std::vector<SHORT>{7});  // the number goes back to the document
    layer->get_Nodes(nodes.put());
    EXPECT_FALSE(nodes);
    EXPECT_EQ(layer->Init(2), S_OK);
}

TEST(ActMapper, HandsOutUpwardAndNeverReusesARemovedNumber)
{
    CActMapper ids;
    int dummy[4];
    // The addresses merely serve as distinct keys and are not COM objects. The test holds only
    // while the mapper stores the pointers without calling AddRef, Release or anything else
    // through them.
    auto obj = [&](int i) { return reinterpret_cast<IUnknown*>(&dummy[i]); };
    for (std::uint16_t want : {1, 2, 3}) {
        // NextFreeID proposes a number and Register claims it, which is what moves the next
        // proposal up from 1 to 2 to 3.
        const auto n = ids.NextFreeID();
        EXPECT_EQ(n, want);
        ids.Register(n, obj(0));
    }
    // The gap at 2 is not refilled while numbers still run upward, so the next one is 4. Clear
    // starts the sequence again at 1.
    ids.Remove(2);
    EXPECT_EQ(ids.NextFreeID(), 4);
    ids.Clear();
    EXPECT_EQ(ids.NextFreeID(), 1);
    ids.Register(0, obj(1));
    ids.Register(65534, obj(2));  // taking the last number wraps the registry
    EXPECT_TRUE(ids.wrapped());
    EXPECT_EQ(ids.NextFreeID(), 1);  // the smallest free number from 0 upward
    // Asked from 65534 the search finds nothing, although lower numbers are free: FindFree does
    // not go round to the start by itself.
    EXPECT_EQ(ids.FindFree(65534), CActMapper::kNone);
}

TEST_F(LayerTest, InitActIdMovesAnEarlierHolderOfATakenNumber)
{
    // An activity number is the layer number times 65536 plus a low part that is unique within the
    // layer. The low parts start as 5, 9 and 5, so the first and third collide.
    auto layer = new_layer();
    layer->put_LayerID(3);
    auto* first = add_act(layer.get(), 3 * 65536 + 5);
    auto* second = add_act(layer.get(), 3 * 65536 + 9);
    auto* third = add_act(layer.get(), 3 * 65536 + 5);
    // Activities are registered in list order. The first takes 5 and the second 9; when the third
    // also claims 5, the earlier holder moves to the next number after the highest, 10, and the
    // third keeps 5.
    layer->InitActID();
    LONG id = 0;
    first->get_ActID(&id);
    EXPECT_EQ(id, 3 * 65536 + 10);
    second->get_ActID(&id);
    EXPECT_EQ(id, 3 * 65536 + 9);
    third->get_ActID(&id);
    EXPECT_EQ(id, 3 * 65536 + 5);
    // The registry is keyed by the low part alone and must agree with the numbers the activities
    // hold. A size of 3 shows that the move left no stale entry behind.
    EXPECT_EQ(layer->act_ids().Lookup(5), third->controlling_unknown());
    EXPECT_EQ(layer->act_ids().Lookup(9), second->controlling_unknown());
    EXPECT_EQ(layer->act_ids().Lookup(10), first->controlling_unknown());
    EXPECT_EQ(layer->act_ids().size(), 3u);

    // A new layer number renumbers every activity after the highest number handed out.
    layer->InitNew();
    // Setting the number the layer already has is no edit and renumbers nothing; the change to 4
    // below does both. Low parts 5, 9 and 10 were in use, so the new ones run from 11 in list
    // order.
    layer->put_LayerID(3);
    EXPECT_FALSE(dirty(layer.get()));
    layer->put_LayerID(4);
    EXPECT_TRUE(dirty(layer.get()));
    for (auto [act, low] : {std::pair{first, 11}, {second, 12}, {third, 13}}) {
        act->get_ActID(&id);
        EXPECT_EQ(id, 4 * 65536 + low);
    }
    // A number let go is registered again without touching the activity that left.
    layer->RemoveActID(4 * 65536 + 13);
    LONG fresh = 0;
    // 13 was just let go but is not reused, so the third activity is offered 14. The answer is the
    // full number, layer part included.
    layer->GetNewActID(third->controlling_unknown(), &fresh);
    EXPECT_EQ(fresh, 4 * 65536 + 14);
}

TEST_F(LayerTest, DateRangeCoversNodesInTimeOrderAlsoBeforeTheEpoch)
{
    auto layer = new_layer();
    DATE from = 1, to = 1;
    // Without nodes the call answers S_FALSE and still writes both outputs, replacing the 1s set
    // above with 0.
    EXPECT_EQ(layer->GetActualDateRange(&from, &to), S_FALSE);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    add_node(layer.get(), 0, 0, 1, -1.75);  // 1899-12-29 18:00
    add_node(layer.get(), 0, 0, 2, -1.25);  // 1899-12-29 06:00, earlier
    add_node(layer.get(), 0, 0, 3, 2.5);
    EXPECT_EQ(layer->GetActualDateRange(&from, &to), S_OK);
    // In an automation date the fraction counts forward from midnight even when the day is
    // negative. So -1.25 is earlier than -1.75, and comparing the raw doubles would give the wrong
    // start.
    EXPECT_EQ(from, -1.25);
    EXPECT_EQ(to, 2.5);
}

TEST_F(LayerTest, DrawAttributesHoldACopyAndFallBackOnTheDocument)
{
    add_draw_attr();
    auto layer = new_layer();
    // Bar setters work on the layer's own box. With none held, the call changes nothing and says
    // so with S_FALSE, rather than writing to the document's shared default.
    EXPECT_EQ(layer->put_BarFore(0x123), S_FALSE);  // no bar1 yet
    ComPtr<IUnknown> got;
    ASSERT_EQ(layer->get_DrawAttribute(0, got.put()), S_OK);
    ComPtr<IUnknown> default0;
    doc->draw_attr.query<IVeltaDrawAttr>()->get_QRects(0, default0.put());
    // The getter adds no reference for its caller, so the pointer is detached; letting default0
    // release it would take away a reference the document's attributes own.
    IUnknown* lent = default0.detach();  // QRects lends its entry
    EXPECT_EQ(got.query<IUnknown>().get(), ComPtr<IUnknown>(lent).query<IUnknown>().get());
    EXPECT_EQ(layer->get_DrawAttribute(2, got.put()), E_INVALIDARG);

    ComPtr<IQRect2> box;
    CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void());
    ASSERT_TRUE(box);
    box->put_ForeColor(0x111);
    ASSERT_EQ(layer->put_DrawAttribute(0, box.get()), S_OK);
    box->put_ForeColor(0x222);  // changing the box handed in leaves the layer's own alone
    OLE_COLOR c = 0;
    EXPECT_EQ(layer->get_BarFore(&c), S_OK);
    EXPECT_EQ(c, 0x111u);
    EXPECT_NE(layer->bar1(), box.get());

    auto* critical = add_act(layer.get());
    auto* plain = add_act(layer.get());
    critical->put_IsCritical(1);
    // Only activities marked critical receive the box, and they get its present colour, 0x222, not
    // the 0x111 the layer copied earlier.
    layer->SetCriticalDrawAttribute(box.get());
    ComPtr<IUnknown> own;
    critical->get_DrawAttribute(0, own.put());
    ASSERT_TRUE(own);
    OLE_COLOR fore = 0;
    own.query<IQRect2>()->get_ForeColor(&fore);
    EXPECT_EQ(fore, 0x222u);
    ComPtr<IUnknown> untouched;
    plain->get_DrawAttribute(0, untouched.put());
    EXPECT_NE(untouched.get(), own.get());

    layer->put_BarHeight1(70);
    layer->put_BarLeft(2);
    // Pushes the layer's bar height, left end and box down to its activities. The critical one is
    // included, so its 0x222 from the step above is replaced by the layer's 0x111.
    layer->_clearDrawAttribute();
    for (auto* act : {critical, plain}) {
        SHORT h = 0, left = 0;
        act->get_BarHeight1(&h);
        act->get_BarLeft(&left);
        EXPECT_EQ(h, 70);
        EXPECT_EQ(left, 2);
        act->get_DrawAttribute(0, own.put());
        ASSERT_TRUE(own);
        OLE_COLOR fore = 0;
        own.query<IQRect2>()->get_ForeColor(&fore);
        EXPECT_EQ(fore, 0x111u);
    }

    layer->put_Color(0x0000FF);
    // The layer colour goes into the background of the layer's own box, which is why this check
    // must come before that box is released below.
    layer->_applyLayerColor();
    EXPECT_EQ(layer->get_BarBack(&c), S_OK);
    EXPECT_EQ(c, 0x0000FFu);

    ASSERT_EQ(layer->put_DrawAttribute(0, nullptr), S_OK);  // released: the default stands in again
    EXPECT_EQ(layer->put_BarFore(1), S_FALSE);
    ASSERT_EQ(layer->get_DrawAttribute(0, got.put()), S_OK);
    EXPECT_EQ(got.query<IUnknown>().get(), ComPtr<IUnknown>(lent).query<IUnknown>().get());
}

TEST_F(LayerTest, WithoutDefaultsTheColourStepsOnlyTouchActivities)
{
    // No drawing attributes were added to the document, so there is no default box to copy. Both
    // colour steps must succeed without creating one, for the layer or for its activity.
    auto layer = new_layer();
    auto* act = add_act(layer.get());
    layer->put_Color(0x00FF00);
    EXPECT_EQ(layer->_applyLayerColor(), S_OK);
    EXPECT_FALSE(layer->bar1());
    EXPECT_EQ(layer->_clearDrawAttribute(), S_OK);
    ComPtr<IUnknown> own;
    act->get_DrawAttribute(0, own.put());
    EXPECT_FALSE(own);
    ComPtr<IUnknown> none;
    // Index 1 is valid, so a missing box is reported as success with a null pointer; index 2 is
    // the one refused as an argument.
    EXPECT_EQ(layer->get_DrawAttribute(1, none.put()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(LayerTest, RowTextsAndColumns)
{
    auto layer = new_layer();
    auto text = [&](SHORT col) {
        platform::Bstr b;
        EXPECT_EQ(layer->get_ColName(col, b.put()), S_OK) << col;
        return text_of(b.get());
    };
    // The layer number is shown as four hexadecimal digits of its 16 bits: FFFF before one is
    // given, and 10 as 000A.
    EXPECT_EQ(text(1), u"FFFF");
    layer->put_LayerID(10);
    EXPECT_EQ(text(1), u"000A");
    EXPECT_EQ(text(0), u"  ");
    // Column 0 marks the row whose layer is the document's current one. The reference is dropped
    // again afterwards so that the document does not go on holding the layer.
    doc->current = ComPtr<IUnknown>(unk(layer.get()));
    EXPECT_EQ(text(0), u"●");
    doc->current = nullptr;
    layer->put_ActivityStyle(1);
    layer->put_IsSlant(0);
    // The note about slant belongs to the net style. IsSlant is still 0 when the style becomes 3,
    // yet the bar text carries no such note.
    EXPECT_EQ(text(5), u"ネット(傾斜なし)");
    layer->put_ActivityStyle(3);
    EXPECT_EQ(text(5), u"バー");
    layer->put_TextStyle(3);
    EXPECT_EQ(text(6), u"逆文字");
    layer->put_DateFormat(7);
    EXPECT_EQ(text(7), u"なし");
    EXPECT_EQ(text(3), u"○");
    EXPECT_EQ(text(4), u"×");
    platform::Bstr b;
    // Column 8 exists, as the heading, format and width read next show, but get_ColName has no row
    // text for it.
    EXPECT_EQ(layer->get_ColName(8, b.put()), E_INVALIDARG);
    SHORT fmt = 0, width = 0;
    ASSERT_EQ(layer->GetColumnInfo(8, b.put(), &fmt, &width), S_OK);
    EXPECT_EQ(text_of(b.get()), u"実働");
    EXPECT_EQ(fmt, 1);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(layer->put_ColWidth(14, 5), E_INVALIDARG);
    EXPECT_EQ(layer->get_ColWidth(-1, &width), E_INVALIDARG);

    EXPECT_EQ(layer->NotifyChanged(5), S_OK);
    EXPECT_EQ(doc->notified, 1);
    layer->ShowProperty(nullptr);
    EXPECT_EQ(doc->shown, std::vector<SHORT>{4});
    // Without a document there is nobody to notify, so the call fails. The position query still
    // gives usable values, place 0 in a range of 1, and the head is reported as absent with
    // S_FALSE.
    auto bare = CProjLayer::make();
    EXPECT_EQ(bare->NotifyChanged(5), E_FAIL);
    SHORT pos = -1, range = -1;
    bare->GetSelfPosition(&pos, &range);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(range, 1);
    ComPtr<IUnknown> head;
    EXPECT_EQ(bare->get_Head(head.put()), S_FALSE);
}

}  // namespace
}  // namespace schedra_test
