// The activity's drawing face: the effective text font (its own, else the document's, with a
// private copy on the first change) and the hit region built through the draw helper.
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include "fake_network.h"

namespace schedra_test {
namespace {

using schedra::CProjAct;
using schedra::CProjNode;

class ActObjectTest : public NetworkTest {
protected:
    static ComPtr<IProjObject> face_of(CProjAct* act)
    {
        ComPtr<IProjObject> face;
        EXPECT_EQ(act->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
        return face;
    }
    void document_font(LONGLONG size_units)
    {
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ Ｐゴシック");
        desc.cySize.int64 = size_units;
        desc.sWeight = 400;
        ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, doc->activity_font.put_void()), S_OK);
    }
    // An activity of the layer between nodes whose cached print points are (100, 40) and (201, 40).
    CProjAct* placed_act(SHORT shape)
    {
        CProjNode* a = layer->add_node(0, 1, 1);
        CProjNode* b = layer->add_node(4, 1, 1);
        a->put__dispPoint(1, POINT{100, 40});
        b->put__dispPoint(1, POINT{201, 40});
        CProjAct* act = layer->add_act(a, b);
        act->put_Shape(shape);
        act->put_HeadingPosition(2);
        act->put_HeadingPositionY(3);
        act->InitNew();
        return act;
    }
    static ComPtr<IVeltaDrawHelper> helper()
    {
        ComPtr<IVeltaDrawHelper> h;
        EXPECT_EQ(CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                                   h.put_void()),
                  S_OK);
        h->put_ArrowWeight(9);
        return h;
    }
};

TEST_F(ActObjectTest, FontsFollowTheDocumentUntilTheActivityHasItsOwnCopy)
{
    CProjAct* first = layer->add_act(nullptr, nullptr);
    CProjAct* second = layer->add_act(nullptr, nullptr);
    ComPtr<IProjObject> face = face_of(first);
    SHORT type = 0;
    face->get_ObjectType(&type);
    EXPECT_EQ(type, 1);
    platform::Bstr name;
    EXPECT_EQ(face->get_FontName(name.put()), S_FALSE);  // no font anywhere
    EXPECT_EQ(face->put_FontBold(1), S_FALSE);

    document_font(105000);  // 10.5 points: halves go to even
    EXPECT_EQ(face->get_FontName(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"ＭＳ Ｐゴシック");
    SHORT size = 0;
    face->get_FontSize(&size);
    EXPECT_EQ(size, 10);

    first->InitNew();
    EXPECT_EQ(face->put_FontBold(1), S_OK);
    // The change is the own font's, and the activity reports it: a project whose only change is
    // a bold name still asks to be saved.
    EXPECT_EQ(first->IsDirty(), S_OK);
    ComPtr<IFontDisp> own;
    first->get_TextFont(own.put());
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), doc->activity_font.get());
    LONG bold = 0;
    face->get_FontBold(&bold);
    EXPECT_NE(bold, 0);
    // The other activity still follows the document, which is unchanged.
    LONG other_bold = 1;
    face_of(second)->get_FontBold(&other_bold);
    EXPECT_EQ(other_bold, 0);

    document_font(115000);  // 11.5 points
    face_of(second)->get_FontSize(&size);
    EXPECT_EQ(size, 12);
    face->get_FontSize(&size);
    EXPECT_EQ(size, 10);  // the own copy keeps its size

    // The face's colour putter does not mark the activity.
    second->InitNew();
    EXPECT_EQ(face_of(second)->put_TextColor(0x123456), S_OK);
    EXPECT_EQ(second->IsDirty(), S_FALSE);
    OLE_COLOR color = 0;
    second->get_TextColor(&color);
    EXPECT_EQ(color, 0x123456u);
}

TEST_F(ActObjectTest, HitRegionOfAStraightActivityWithoutABoxUsesArrowWeightOne)
{
    CProjAct* act = placed_act(0);
    layer->document = nullptr;  // no sheet is needed for a straight line
    auto h = helper();
    ComPtr<IProjObject> face = face_of(act);
    HDC dc = platform::CreateRecordingDC(300, 300);
    HRGN rgn = reinterpret_cast<HRGN>(1);
    EXPECT_EQ(face->CreateHitRegion(nullptr, dc, 1, &rgn), E_INVALIDARG);
    EXPECT_EQ(face->CreateHitRegion(h.get(), dc, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(face->CreateHitRegion(act->controlling_unknown(), dc, 1, &rgn), E_NOINTERFACE);
    rgn = nullptr;
    ASSERT_EQ(face->CreateHitRegion(h.get(), dc, 1, &rgn), S_OK);
    SHORT weight = 0, shape = -1;
    h->get_ArrowWeight(&weight);
    h->get_LineShape(&shape);
    EXPECT_EQ(weight, 1);
    EXPECT_EQ(shape, 0);
    ASSERT_TRUE(rgn);
    // The helper's own region between the cached points, as configured.
    HRGN direct = nullptr;
    h->CreateActivityRgn(dc, POINT{100, 40}, POINT{201, 40}, &direct);
    expect_same_region_box(rgn, direct);
    DeleteObject(rgn);
    DeleteObject(direct);
    DeleteDC(dc);
}

TEST_F(ActObjectTest, HitRegionTakesThePrivateCopyOfTheLayersBoxAndStaysClean)
{
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, layer->box.put_void()), S_OK);
    layer->box->put_LineWidth(3);
    CProjAct* act = placed_act(0);
    auto h = helper();
    HDC dc = platform::CreateRecordingDC(300, 300);
    HRGN rgn = nullptr;
    ASSERT_EQ(face_of(act)->CreateHitRegion(h.get(), dc, 1, &rgn), S_OK);
    SHORT weight = 0;
    h->get_ArrowWeight(&weight);
    EXPECT_EQ(weight, 3);
    ASSERT_TRUE(act->draw_attributes().box1);
    EXPECT_NE(act->draw_attributes().box1.get(), layer->box.get());
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    if (rgn) DeleteObject(rgn);
    DeleteDC(dc);
}

TEST_F(ActObjectTest, HitRegionOfAnArcNeedsTheSheetForItsApex)
{
    CProjAct* act = placed_act(3);
    auto h = helper();
    HDC dc = platform::CreateRecordingDC(300, 300);
    HRGN rgn = nullptr;
    ASSERT_EQ(face_of(act)->CreateHitRegion(h.get(), dc, 1, &rgn), S_OK);
    LONG x = 0, y = 0;
    h->get_STDx(&x);
    h->get_STDy(&y);
    EXPECT_EQ(x, 150);  // (100 + 201) / 2, truncated
    EXPECT_EQ(y, (2 * 100 + 3 * 10) * 2);  // row 2, offset 3 on the print sheet
    if (rgn) DeleteObject(rgn);

    // A document without a sheet: no region at all.
    auto no_sheet = schedra::CProjNode::make();
    layer->document = ComPtr<IUnknown>(no_sheet->controlling_unknown());
    rgn = reinterpret_cast<HRGN>(1);
    EXPECT_EQ(face_of(act)->CreateHitRegion(h.get(), dc, 1, &rgn), E_NOINTERFACE);
    EXPECT_EQ(rgn, nullptr);
    DeleteDC(dc);
}

}  // namespace
}  // namespace schedra_test
