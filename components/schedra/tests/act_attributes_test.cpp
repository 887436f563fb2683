// The activity's bar and line attributes: ranges, the fallback of each to the layer, and the
// private copy of the layer's box made by the first read.
#include "fake_network.h"

namespace schedra_test {
namespace {

using schedra::CProjAct;

// Gives each test a layer that has a real box and an activity on that layer. The layer shares the
// very object held in box, so a test can look there to see whether a change to the activity has
// leaked into the layer.
class ActAttributesTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()), S_OK);
        // An unusual colour, so that finding it in the activity's box proves it was copied from
        // here.
        box->put_ForeColor(0x123456);
        layer->box = box;
        act = CProjAct::make();
        act->put_Layer(layer_unknown());
        act->InitNew();
    }
    ComPtr<IQRect2> box;
    ComPtr<CProjAct> act;
};

// Runs the same checks over pairs of setter and getter, with a new activity for each pair so that
// the dirty state of one does not hide a failure in the next.
TEST_F(ActAttributesTest, BarSizesKeepTheirRangesAndFallBackToTheLayer)
{
    struct Case {
        HRESULT (CProjAct::*put)(SHORT);
        HRESULT (CProjAct::*get)(SHORT*);
        SHORT low, high, layer_value;
    };
    const Case cases[] = {{&CProjAct::put_BarHeight1, &CProjAct::get_BarHeight1, 1, 150, 40},
                          {&CProjAct::put_BarHeight2, &CProjAct::get_BarHeight2, 1, 150, 30},
                          {&CProjAct::put_BarLeft, &CProjAct::get_BarLeft, 0, 3, 3},
                          {&CProjAct::put_BarRight, &CProjAct::get_BarRight, 0, 3, 4}};
    for (const auto& c : cases) {
        auto a = CProjAct::make();
        a->put_Layer(layer_unknown());
        a->InitNew();
        // One step below and one above the range are refused, and a refused value must leave the
        // activity unmarked.
        EXPECT_EQ(((*a).*c.put)(static_cast<SHORT>(c.low - 1)), E_INVALIDARG);
        EXPECT_EQ(((*a).*c.put)(static_cast<SHORT>(c.high + 1)), E_INVALIDARG);
        EXPECT_EQ(a->IsDirty(), S_FALSE);
        SHORT v = 0;
        for (SHORT ok : {c.low, c.high}) {
            EXPECT_EQ(((*a).*c.put)(ok), S_OK);
            ((*a).*c.get)(&v);
            EXPECT_EQ(v, ok);
        }
        EXPECT_EQ(a->IsDirty(), S_OK);
        EXPECT_EQ(((*a).*c.get)(nullptr), E_INVALIDARG);
    }
    // A stored size out of range (as a record may carry it) reports the layer's.
    auto a = CProjAct::make();
    a->put_Layer(layer_unknown());
    // Written past the setters, since they refuse 0 and -1. The getters then have to answer with
    // the layer's 40 and 3.
    const_cast<schedra::DrawAttributeSet&>(a->draw_attributes()).bar_height1 = 0;
    const_cast<schedra::DrawAttributeSet&>(a->draw_attributes()).bar_left = -1;
    SHORT v = 0;
    a->get_BarHeight1(&v);
    EXPECT_EQ(v, 40);
    a->get_BarLeft(&v);
    EXPECT_EQ(v, 3);
}

// Follows the activity's box from its absence, through the read that creates it, to changes that
// must stay in the copy.
TEST_F(ActAttributesTest, TheFirstBoxReadMakesAPrivateCopyWithoutMarking)
{
    OLE_COLOR color = 1;
    // Before the copy exists, reading a colour fails and clears the output, and setting one
    // returns S_FALSE.
    EXPECT_EQ(act->get_BarFore(&color), E_FAIL);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(act->put_BarFore(0xFF), S_FALSE);

    ComPtr<IUnknown> first;
    ASSERT_EQ(act->get_DrawAttribute(0, first.put()), S_OK);
    ASSERT_TRUE(act->draw_attributes().box1);
    // Compared as IUnknown pointers, since COM guarantees a single identity for an object through
    // that interface alone.
    EXPECT_NE(first.get(), ComPtr<IUnknown>(box.query<IUnknown>()).get());
    // The same read also fills in the layer's sizes, and it still does not mark the activity as
    // changed.
    EXPECT_EQ(act->draw_attributes().bar_height1, 40);
    EXPECT_EQ(act->draw_attributes().bar_right, 4);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    act->get_BarFore(&color);
    EXPECT_EQ(color, 0x123456u);

    struct Case {
        HRESULT (CProjAct::*put)(OLE_COLOR);
        HRESULT (IQRect2::*read)(OLE_COLOR*);
    };
    const Case cases[] = {{&CProjAct::put_LineColor, &IQRect2::get_LineColor},
                          {&CProjAct::put_BarFore, &IQRect2::get_ForeColor},
                          {&CProjAct::put_BarBack, &IQRect2::get_BackColor},
                          {&CProjAct::put_BarShadow, &IQRect2::get_ShadowColor}};
    // Each setter gets its own colour, 0x11 to 0x14, so a setter that wrote to the wrong property
    // would be noticed.
    OLE_COLOR next = 0x10;
    for (const auto& c : cases) {
        EXPECT_EQ(((*act).*c.put)(++next), S_OK);
        OLE_COLOR own = 0, shared = 0;
        ((*act->draw_attributes().box1).*c.read)(&own);
        ((*box).*c.read)(&shared);
        EXPECT_EQ(own, next);
        EXPECT_NE(shared, next);  // the layer's box is untouched
    }
    EXPECT_EQ(act->IsDirty(), S_OK);
    EXPECT_EQ(act->get_DrawAttribute(1, first.put()), E_INVALIDARG);
}

TEST_F(ActAttributesTest, DrawAttributePutAndLineStyle)
{
    EXPECT_EQ(act->put_LineStyle(6), E_INVALIDARG);
    EXPECT_EQ(act->put_LineStyle(3), S_OK);  // makes its own box first
    SHORT style = 0, shared = 0;
    act->get_LineStyle(&style);
    box->get_LineStyle(&shared);
    EXPECT_EQ(style, 3);
    EXPECT_NE(shared, 3);

    // Put in directly, so that the null put below has something to remove.
    const_cast<schedra::DrawAttributeSet&>(act->draw_attributes()).box2 = box;
    EXPECT_EQ(act->put_DrawAttribute(1, nullptr), S_OK);
    EXPECT_FALSE(act->draw_attributes().box2);
    EXPECT_EQ(act->put_DrawAttribute(2, nullptr), E_INVALIDARG);
    // The box is stored as a copy, not as the pointer passed in. The style changes from 3 back to
    // that of the layer's box, which shows that the contents came along.
    EXPECT_EQ(act->put_DrawAttribute(0, box.get()), S_OK);
    EXPECT_NE(act->draw_attributes().box1.get(), box.get());
    act->get_LineStyle(&style);
    EXPECT_EQ(style, shared);
    EXPECT_EQ(act->put_DrawAttribute(0, nullptr), S_OK);
    EXPECT_FALSE(act->draw_attributes().box1);

    // Without a layer there is nothing to show and nothing to style.
    auto alone = CProjAct::make();
    ComPtr<IUnknown> none;
    EXPECT_EQ(alone->get_DrawAttribute(0, none.put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(alone->put_LineStyle(1), E_FAIL);
}

// Covers two flags. The slant belongs to the activity's line: without one, the put succeeds but
// the value still reads 1.
TEST_F(ActAttributesTest, SlantAndWorkDays)
{
    LONG slant = 7;
    EXPECT_EQ(act->put_IsSlant(0), S_OK);  // no line of its own: no effect
    act->get_IsSlant(&slant);
    EXPECT_EQ(slant, 1);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    ComPtr<IQLine2> line;
    ASSERT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void()), S_OK);
    const_cast<schedra::DrawAttributeSet&>(act->draw_attributes()).line1 = line;
    act->put_IsSlant(0);
    act->get_IsSlant(&slant);
    EXPECT_EQ(slant, 0);

    auto a = CProjAct::make();
    // Setting the flag to the value 0 on a new activity does not mark it; the change to 1 does.
    EXPECT_EQ(a->put_IsWorkDays(0), S_OK);
    EXPECT_EQ(a->IsDirty(), S_FALSE);
    a->put_IsWorkDays(1);
    LONG w = 0;
    a->get_IsWorkDays(&w);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(a->IsDirty(), S_OK);
}

}  // namespace
}  // namespace schedra_test
