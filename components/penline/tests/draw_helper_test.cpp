// The element drawing object: its settings, and what its drawing calls record on the recording
// device context; its hit regions probed with PtInRegion.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/text/number.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "draw_helper.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;
using platform::GdiOwner;

namespace {

class DrawHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        helper_ = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
        dc_.reset(platform::CreateRecordingDC(200, 200));
    }
    std::string calls()
    {
        std::string c = platform::GetRecordedCalls(dc_.get());
        platform::ClearRecordedCalls(dc_.get());
        return c;
    }
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }
    ComPtr<IVeltaDrawHelper> helper_;
    GdiOwner<HDC> dc_;
};

TEST_F(DrawHelperTest, SettingsKeepTheirRanges)
{
    SHORT v = 0;
    LONG l = 0;
    helper_->get_NodeRadius(&v);
    EXPECT_EQ(v, 3);
    helper_->get_LineShape(&v);
    EXPECT_EQ(v, 6);
    helper_->get_UnitHeight(&l);
    EXPECT_EQ(l, 18);

    struct Case {
        const char* what;
        HRESULT (IVeltaDrawHelper::*put)(SHORT);
        SHORT value;
        HRESULT want;
    };
    const Case cases[] = {
        {"ArrowDegree 91", &IVeltaDrawHelper::put_ArrowDegree, 91, E_INVALIDARG},
        {"ArrowDegree -1", &IVeltaDrawHelper::put_ArrowDegree, -1, E_INVALIDARG},
        {"ArrowDegree 20", &IVeltaDrawHelper::put_ArrowDegree, 20, S_OK},
        {"BarHeight1 0", &IVeltaDrawHelper::put_BarHeight1, 0, E_INVALIDARG},
        {"BarHeight1 101", &IVeltaDrawHelper::put_BarHeight1, 101, E_INVALIDARG},
        {"BarHeight1 1", &IVeltaDrawHelper::put_BarHeight1, 1, S_OK},
        {"BarHeight1 100", &IVeltaDrawHelper::put_BarHeight1, 100, S_OK},
        {"LeftLim 4", &IVeltaDrawHelper::put_LeftLim, 4, E_INVALIDARG},
        {"NodeRadius 0", &IVeltaDrawHelper::put_NodeRadius, 0, E_INVALIDARG},
        {"ArrowLength -1", &IVeltaDrawHelper::put_ArrowLength, -1, E_INVALIDARG},
        {"ArrowLength 0", &IVeltaDrawHelper::put_ArrowLength, 0, S_OK},
        {"LineShape 7", &IVeltaDrawHelper::put_LineShape, 7, E_INVALIDARG},
        {"DispMode -1", &IVeltaDrawHelper::put_DispMode, -1, E_INVALIDARG},
    };
    for (const auto& c : cases)
        EXPECT_EQ((helper_.get()->*c.put)(c.value), c.want) << c.what;

    helper_->put_ArrowWeight(25);
    helper_->get_ArrowWeight(&v);
    EXPECT_EQ(v, 10);
    helper_->put_ArrowWeight(-3);
    helper_->get_ArrowWeight(&v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(helper_->get_LeftLim(nullptr), E_INVALIDARG);
    EXPECT_EQ(helper_->get_IsBarNet(nullptr), E_INVALIDARG);
    EXPECT_EQ(helper_->get_SelectedQLine2(nullptr), E_INVALIDARG);
}

TEST_F(DrawHelperTest, MetafileContextKindIsResetByDrawNode)
{
    GdiOwner<HDC> meta(CreateMetaFileW(nullptr));
    ASSERT_TRUE(meta);
    auto* impl = static_cast<CVeltaDrawHelper*>(helper_.get());
    helper_->SetHDC(meta.get());
    EXPECT_EQ(impl->context_kind(), 4);
    helper_->DrawNode(meta.get(), 2, {10, 10}, 0);
    EXPECT_EQ(impl->context_kind(), 0);
    DeleteMetaFile(CloseMetaFile(meta.release()));
}

TEST_F(DrawHelperTest, PullBackSnapsTheSlope)
{
    // dy/dx 0.45 rounds to 0: horizontal; 0.5 rounds to 1: diagonal at 7/10; 2.5 rounds to 3: vertical.
    EXPECT_EQ(node_pull_back({0, 0}, {100, 45}, 10).x, 10);
    EXPECT_EQ(node_pull_back({0, 0}, {100, 45}, 10).y, 0);
    EXPECT_EQ(node_pull_back({0, 0}, {100, 50}, 10).x, 7);
    EXPECT_EQ(node_pull_back({0, 0}, {100, 50}, 10).y, 7);
    EXPECT_EQ(node_pull_back({0, 0}, {100, 250}, 10).x, 0);
    EXPECT_EQ(node_pull_back({0, 0}, {100, 250}, 10).y, 10);
}

TEST_F(DrawHelperTest, ArrowsStopAtTheNodesAndCarryTheirHeads)
{
    calls();
    EXPECT_EQ(helper_->DrawArrow(dc_.get(), {10, 10}, {10, 10}, 0, 1, 0), S_OK);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(helper_->DrawArrow(dc_.get(), {10, 10}, {60, 10}, 0, 1, 0), S_OK);
    const std::string c = calls();
    EXPECT_NE(c.find("MoveToEx(13, 10)\nLineTo(57, 10)"), std::string::npos) << c;
    EXPECT_EQ(count(c, "LineTo("), 3) << c;  // the line and two barbs

    helper_->put_ArrowType(3);
    EXPECT_EQ(helper_->DrawArrow(dc_.get(), {10, 10}, {60, 10}, 0, 1, 0), E_INVALIDARG);
    EXPECT_NE(calls().find("LineTo(57, 10)"), std::string::npos);  // the line is drawn first
    helper_->put_ArrowType(1);
    helper_->DrawArrowHead(dc_.get(), {10, 10}, {60, 10}, 1);
    EXPECT_NE(calls().find("Polygon("), std::string::npos);
    EXPECT_EQ(helper_->DrawArrowHead(dc_.get(), {10, 10}, {60, 10}, 2), S_OK);
    EXPECT_EQ(calls(), "");
}

TEST_F(DrawHelperTest, ArrowLengthZeroBecomesThreeRadii)
{
    helper_->put_ArrowLength(0);
    helper_->DrawArrowHead(dc_.get(), {0, 50}, {100, 50}, 0);
    SHORT len = 0;
    helper_->get_ArrowLength(&len);
    EXPECT_EQ(len, 9);
    // 15 degrees at length 9: cos 8.69 → 8, sin 2.33 → 2.
    EXPECT_NE(calls().find("LineTo(92, 52)"), std::string::npos);
}

TEST_F(DrawHelperTest, UnlistedArrowDegreeDrawsNoBarbs)
{
    helper_->put_ArrowDegree(20);
    helper_->DrawArrow(dc_.get(), {10, 10}, {60, 10}, 0, 1, 0);
    EXPECT_EQ(count(calls(), "LineTo("), 1);
}

TEST_F(DrawHelperTest, DoubleAndWavyLines)
{
    calls();
    helper_->DrawLine(dc_.get(), {0, 10}, {40, 10}, 3);
    EXPECT_EQ(calls(), "MoveToEx(0, 9)\nLineTo(40, 9)\nMoveToEx(0, 11)\nLineTo(40, 11)\n");

    helper_->DrawLine(dc_.get(), {0, 50}, {30, 50}, 4);
    const std::string c = calls();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(c, m, std::regex(R"(Polyline\((.*)\))"))) << c;
    std::vector<int> ys;
    std::regex pair(R"((-?\d+),(-?\d+))");
    const std::string body = m[1].str();
    for (auto it = std::sregex_iterator(body.begin(), body.end(), pair); it != std::sregex_iterator(); ++it)
        ys.push_back(std::stoi((*it)[2].str()));
    ASSERT_EQ(ys.size(), 21u) << c;  // pt1, 19 waves, pt2
    for (int i : {1, 2, 7, 8})
        EXPECT_GT(ys[i], 50) << i;
    for (int i : {4, 5, 10, 11})
        EXPECT_LT(ys[i], 50) << i;
    for (int i : {3, 6, 9})
        EXPECT_EQ(ys[i], 50) << i;
}

TEST_F(DrawHelperTest, ShapesAndTheTooShortRule)
{
    struct Case {
        SHORT mode, shape;
        POINT a, b;
        const char* expect;  // a call the drawing must record, or "" for nothing drawn
    };
    const Case cases[] = {
        {0, 0, {10, 10}, {22, 10}, ""},                // 12 ≤ 3·3 + 3: horizontal, not drawn
        {0, 0, {10, 10}, {23, 10}, "LineTo(20, 10)"},  // 13: drawn
        {0, 1, {10, 10}, {100, 60}, "Polyline("},      // curved
        {0, 2, {10, 10}, {100, 60}, "Polyline("},
        {0, 5, {10, 10}, {100, 60}, "PolyDraw("},  // bent, rounded corner
        {0, 6, {10, 10}, {100, 60}, "PolyDraw("},
        {1, 5, {10, 10}, {18, 60}, "LineTo(18, 57)"},             // too short: straight
        {2, 1, {40, 10}, {40, 80}, "extpen style=0x11207"},       // vertical curved: dotted dummy
        {2, 6, {10, 50}, {80, 50}, "Polygon("},                   // bar mode 2
        {3, 6, {10, 50}, {80, 50}, "Rectangle(11, 46, 78, 54)"},  // m = 5, c = 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shape " << c.shape);
        helper_->put_DispMode(c.mode);
        helper_->put_LineShape(c.shape);
        calls();
        helper_->DrawActivity(dc_.get(), c.a, c.b, 0);
        const std::string got = calls();
        if (*c.expect)
            EXPECT_NE(got.find(c.expect), std::string::npos) << got;
        else
            EXPECT_EQ(got, "");
    }
    SHORT shape = 0;
    helper_->put_DispMode(1);
    helper_->put_LineShape(5);
    helper_->DrawActivity(dc_.get(), {10, 10}, {18, 60}, 0);
    helper_->get_LineShape(&shape);
    EXPECT_EQ(shape, 0);
}

TEST_F(DrawHelperTest, BarModesSkipDottedStylesButActivity2DrawsTheRoute)
{
    helper_->put_DispMode(2);
    helper_->put_LineStyle(2);
    helper_->put_LineShape(0);
    calls();
    helper_->DrawActivity(dc_.get(), {10, 10}, {80, 40}, 0);
    EXPECT_EQ(calls(), "");
    helper_->put_ArrowColor(RGB(0, 0, 255));
    helper_->DrawActivity2(dc_.get(), {10, 10}, {80, 40}, 0);
    EXPECT_NE(calls().find("LineTo("), std::string::npos);
    OLE_COLOR colour = 1;
    helper_->get_ArrowColor(&colour);
    EXPECT_EQ(colour, 0u);  // drawn without a dotted pen
}

TEST_F(DrawHelperTest, Activity2BarsWithoutABoxAreThePlainBars)
{
    helper_->put_DispMode(3);
    helper_->put_LineShape(6);
    calls();
    helper_->DrawActivity2(dc_.get(), {10, 50}, {80, 50}, 0);
    EXPECT_EQ(count(calls(), "Rectangle("), 3);
}

TEST_F(DrawHelperTest, NodeStyles)
{
    struct Case {
        SHORT style, mode;
        LONG print;
        const char* expect;
    };
    const Case cases[] = {
        {0, 0, 0, "FillPath"},   {0, 2, 0, "Polygon([50,46"}, {0, 2, 1, ""},
        {2, 0, 0, "StrokePath"}, {4, 0, 0, "Polygon("},       {8, 0, 0, "Polygon("},
        {10, 0, 0, ""},          {11, 0, 0, "Polygon("},      {13, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " mode " << c.mode);
        helper_->put_PrintImage(c.print);
        calls();
        helper_->DrawNode(dc_.get(), c.style, {50, 50}, c.mode);
        const std::string got = calls();
        if (*c.expect)
            EXPECT_NE(got.find(c.expect), std::string::npos) << got;
        else
            EXPECT_EQ(got, "");
    }
    calls();
    helper_->DrawHalfNode(dc_.get(), 10, {50, 50}, 0, 2);
    const std::string half = calls();
    EXPECT_NE(half.find("PolyDraw("), std::string::npos) << half;
    EXPECT_NE(half.find("47,50 47,49 49,47 50,47 51,47 53,49 53,50"), std::string::npos) << half;
    helper_->DrawHalfNode(dc_.get(), 10, {50, 50}, 0, 5);
    EXPECT_EQ(calls(), "");
}

TEST_F(DrawHelperTest, TextsAndLeaders)
{
    RECT rc{10, 10, 90, 30};
    calls();
    helper_->DrawAttrText(dc_.get(), &rc, const_cast<LPWSTR>(u"abc"), 3, 0, 1);
    EXPECT_EQ(calls(), "DrawFocusRect({10,10,90,30})\n");

    char16_t text[] = u"a\r\nb";
    helper_->MultiLineTextOut(dc_.get(), text, 4, &rc, 0, 0);
    EXPECT_EQ(text[1], u'\r');
    EXPECT_EQ(text[2], u'\0');
    const std::string c = calls();
    EXPECT_EQ(count(c, "ExtTextOutW("), 2) << c;

    EXPECT_EQ(helper_->DrawLeader(dc_.get(), &rc, {50, 20}, 0, 1, 1, 0), S_FALSE);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(helper_->DrawLeader(dc_.get(), &rc, {50, 60}, 0, 1, 1, 1), S_OK);
    EXPECT_NE(calls().find("MoveToEx(50, 30)\nLineTo(50, 60)"), std::string::npos);
    EXPECT_EQ(helper_->DrawLeader(dc_.get(), &rc, {50, 0}, 0, 2, 1, 0), S_OK);
    EXPECT_NE(calls().find("MoveToEx(10, 8)\nLineTo(50, 0)"), std::string::npos);
}

TEST_F(DrawHelperTest, BoxOutlines)
{
    const RECT rc{0, 0, 100, 40};
    EXPECT_EQ(box_outline(rc, 0, 0, 20, false).size(), 4u);
    EXPECT_EQ(box_outline(rc, 1, 1, 20, false).size(), 6u);
    const auto rounded = box_outline(rc, 0, 2, 40, false);
    ASSERT_EQ(rounded.size(), 14u);
    // The upper half of the rounded right end is not the mirror of the lower half.
    EXPECT_EQ(rounded[6].x, 100 - 40 / 10);
    EXPECT_EQ(rounded[9].x, 100 - 40 / 8);
    calls();
    RECT box = rc;
    helper_->DrawComment(dc_.get(), &box, 3, 0);
    EXPECT_EQ(calls(), "Polygon([0,0 0,40 100,40 100,0])\n");
}

TEST_F(DrawHelperTest, GradientKinds)
{
    for (int kind = 0; kind <= 8; ++kind) {
        calls();
        paint_gradient(dc_.get(), {50, 40, 10, 0}, kind, RGB(255, 0, 0));
        const int fills = count(calls(), "GradientFill(");
        EXPECT_EQ(fills, kind == 8 ? 0 : (kind == 2 || kind == 3 || kind == 6 || kind == 7) ? 2 : 1) << kind;
    }
}

TEST_F(DrawHelperTest, CommentWithAttributesDrawsShadowAndHatchBackground)
{
    auto box = make_object<CQRect2, IQRect2>();
    box->put_FillPattern(3);
    box->put_IsShadow(-1);
    helper_->put_SelectedQRect2(box.get());
    RECT rc{10, 10, 90, 40};
    calls();
    helper_->DrawComment2(dc_.get(), &rc, 0, 0);
    EXPECT_EQ(count(calls(), "Polygon("), 3);  // shadow, background, box

    box->put_FillPattern(1);
    helper_->put_HideType(0);
    helper_->DrawComment2(dc_.get(), &rc, 0, 0);
    const std::string c = calls();
    EXPECT_EQ(count(c, "GradientFill("), 0);
    EXPECT_NE(c.find("Polyline("), std::string::npos);
}

TEST_F(DrawHelperTest, FrameShrinksTheRectangle)
{
    RECT rc{10, 10, 50, 30};
    helper_->DrawFrame(dc_.get(), &rc);
    EXPECT_EQ(rc.left, 12);
    EXPECT_EQ(rc.top, 12);
    EXPECT_EQ(rc.right, 49);
    EXPECT_EQ(rc.bottom, 29);
}

TEST_F(DrawHelperTest, SamplesUseTheSelectedLine)
{
    auto line = make_object<CQLine2, IQLine2>();
    line->SetProperty(3, 1, RGB(0, 128, 0));
    line->put_IsPrint(1);
    EXPECT_EQ(helper_->put_SelectedQLine2(line.get()), S_FALSE);
    ComPtr<IUnknown> held;
    ASSERT_EQ(helper_->get_SelectedQLine2(held.put()), S_OK);
    EXPECT_TRUE(platform::same_object(held.get(), line.get()));

    helper_->put_PrintImage(1);
    RECT rc{10, 10, 100, 60};
    helper_->DrawShapeSample2(dc_.get(), &rc, 0);
    LONG print = 1;
    line->get_IsPrint(&print);
    EXPECT_EQ(print, 0);
    helper_->get_PrintImage(&print);
    EXPECT_EQ(print, 0);
    SHORT style = 0;
    helper_->get_LineStyle(&style);
    EXPECT_EQ(style, 3);
    OLE_COLOR colour = 0;
    helper_->get_ArrowColor(&colour);
    EXPECT_EQ(colour, RGB(0, 128, 0));
}

TEST_F(DrawHelperTest, SampleExWritesTextAndLabel)
{
    auto line = make_object<CQLine2, IQLine2>();
    RECT rc{10, 10, 150, 90};
    EXPECT_EQ(helper_->DrawShapeSampleEx(dc_.get(), &rc, 0, 2, 0, 1, 1, 1), S_FALSE);  // no line selected
    helper_->put_SelectedQLine2(line.get());
    calls();
    EXPECT_EQ(helper_->DrawShapeSampleEx(dc_.get(), &rc, 0, 2, 0, 1, 1, 1), S_OK);
    EXPECT_EQ(count(calls(), "DrawTextW("), 2);
}

// ---- Hit regions ------------------------------------------------------------------------------

TEST_F(DrawHelperTest, ActivityRegionHalfWidths)
{
    helper_->put_LineShape(0);
    for (auto [weight, half] : {std::pair{1, 4}, std::pair{10, 7}}) {
        helper_->put_ArrowWeight(static_cast<SHORT>(weight));
        HRGN rgn = nullptr;
        helper_->CreateActivityRgn(dc_.get(), {10, 50}, {100, 50}, &rgn);
        GdiOwner<HRGN> owner(rgn);
        ASSERT_TRUE(rgn);
        EXPECT_TRUE(PtInRegion(rgn, 50, 50 + half - 1)) << weight;
        EXPECT_FALSE(PtInRegion(rgn, 50, 50 + half + 1)) << weight;
        EXPECT_FALSE(PtInRegion(rgn, 11, 50)) << weight;  // pulled back by the radius
    }
}

TEST_F(DrawHelperTest, LevelAndUprightBandsHoldThePixelsOfTheirPolygons)
{
    // The band about a level or upright stretch of a route is made as a rectangle: it must hold
    // the pixels the band's polygon holds, whatever the direction, length and weight, and under
    // a moved or scaled mapping (which turns the band over with a negative extent). Slanted
    // bands, made as polygons, are in the table as well.
    struct Mapping {
        int mode;
        POINT origin;
        SIZE window, viewport;
    };
    const Mapping mappings[] = {{MM_TEXT, {0, 0}, {1, 1}, {1, 1}},
                                {MM_TEXT, {-37, 23}, {1, 1}, {1, 1}},
                                {MM_ANISOTROPIC, {5, -9}, {2, 3}, {3, -2}},
                                {MM_ANISOTROPIC, {0, 0}, {3, 1}, {-1, 1}}};
    const POINT segments[][2] = {{{20, 50}, {90, 50}},  {{90, 50}, {20, 50}}, {{40, 10}, {40, 120}},
                                 {{40, 120}, {40, 10}}, {{20, 50}, {21, 50}}, {{60, 30}, {60, 31}},
                                 {{10, 10}, {80, 60}},  {{80, 10}, {79, 90}}};
    int compared = 0;
    for (const Mapping& m : mappings) {
        SetMapMode(dc_.get(), m.mode);
        if (m.mode == MM_ANISOTROPIC) {
            SetWindowExtEx(dc_.get(), m.window.cx, m.window.cy, nullptr);
            SetViewportExtEx(dc_.get(), m.viewport.cx, m.viewport.cy, nullptr);
        }
        SetWindowOrgEx(dc_.get(), m.origin.x, m.origin.y, nullptr);
        for (const auto& segment : segments)
            for (const int t : {0, 1, 2, 4, 5, 7, 12}) {
                const POINT a = segment[0], b = segment[1];
                // The band's polygon: the normal of length t, truncated, then mapped.
                const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
                const POINT n{static_cast<LONG>(-dy / len * t), static_cast<LONG>(dx / len * t)};
                POINT pts[4] = {
                    {a.x + n.x, a.y + n.y}, {a.x - n.x, a.y - n.y}, {b.x - n.x, b.y - n.y}, {b.x + n.x, b.y + n.y}};
                LPtoDP(dc_.get(), pts, 4);
                GdiOwner<HRGN> polygon(CreatePolygonRgn(pts, 4, WINDING));
                GdiOwner<HRGN> band(segment_region(dc_.get(), a, b, t));
                ASSERT_TRUE(band && polygon);
                EXPECT_TRUE(EqualRgn(band.get(), polygon.get()))
                    << "mapping " << (&m - mappings) << ", segment " << (&segment - segments) << ", weight " << t;
                RECT box{};
                compared += GetRgnBox(polygon.get(), &box) != NULLREGION;
            }
    }
    EXPECT_GT(compared, 150);
}

TEST_F(DrawHelperTest, TooShortHorizontalLeavesTheCallersRegion)
{
    HRGN mine = reinterpret_cast<HRGN>(static_cast<intptr_t>(0x1234));
    HRGN rgn = mine;
    EXPECT_EQ(helper_->CreateActivityRgn(dc_.get(), {10, 50}, {20, 50}, &rgn), S_OK);
    EXPECT_EQ(rgn, mine);
}

TEST_F(DrawHelperTest, RoutedRegionsFollowThePath)
{
    struct Case {
        SHORT shape;
        POINT on, off;
    };
    const Case cases[] = {
        {5, {10, 40}, {60, 40}},  // down first: on the first leg, not in the empty corner
        {6, {60, 10}, {10, 50}},  // across first
        {1, {0, 0}, {100, 10}},   // curved: probed at the middle of the curve below
    };
    helper_->put_STDx(60);
    helper_->put_STDy(40);
    for (const auto& c : cases) {
        helper_->put_LineShape(c.shape);
        HRGN rgn = nullptr;
        helper_->CreateActivityRgn(dc_.get(), {10, 10}, {100, 80}, &rgn);
        GdiOwner<HRGN> owner(rgn);
        ASSERT_TRUE(rgn) << c.shape;
        POINT on = c.on;
        if (c.shape == 1) {
            const POINT q = curve_control({10, 10}, {100, 80}, -MulDiv(18, 3, 5));
            on = {(10 + 2 * q.x + 100) / 4, (10 + 2 * q.y + 80) / 4};
        }
        EXPECT_TRUE(PtInRegion(rgn, on.x, on.y)) << c.shape;
        EXPECT_FALSE(PtInRegion(rgn, c.off.x, c.off.y)) << c.shape;
    }
}

TEST_F(DrawHelperTest, NodeRegions)
{
    HRGN rgn = nullptr;
    helper_->CreateNodeRgnEx(dc_.get(), 2, {100, 100}, 0, 100, &rgn);
    RECT box{};
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.right, 150);
    DeleteObject(rgn);
    helper_->CreateNodeRgnEx(dc_.get(), 2, {100, 100}, 0, -10, &rgn);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.left, 99);
    DeleteObject(rgn);
    helper_->CreateNodeRgn(dc_.get(), 13, {100, 100}, 0, &rgn);
    EXPECT_EQ(rgn, nullptr);
    helper_->CreateNodeRgn(dc_.get(), 4, {100, 100}, 0, &rgn);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.top, 100 - 12 - 1);  // u = 4, grown by 1
    DeleteObject(rgn);
}

TEST_F(DrawHelperTest, PtOnLine)
{
    EXPECT_EQ(helper_->PtOnLine({0, 0}, {50, 0}, 6, {53, 0}), S_OK);
    EXPECT_EQ(helper_->PtOnLine({0, 0}, {50, 0}, 6, {62, 0}), S_FALSE);
    EXPECT_EQ(helper_->PtOnLine({10, 10}, {10, 10}, 6, {15, 5}), S_OK);
    EXPECT_EQ(helper_->PtOnLine({10, 10}, {10, 10}, 6, {17, 10}), S_FALSE);
}

}  // namespace

namespace {

TEST_F(DrawHelperTest, SlantMovesTheFirstLegOfBentRoutes)
{
    // Down then across from (10, 10) to (100, 60), radius 3: the first leg ends one radius to
    // the side with the slant, straight below the start without it.
    helper_->put_LineShape(5);
    for (auto [mode, leg_end] : {std::pair{0, "LineTo(13, 57)"}, std::pair{1, "LineTo(10, 57)"}}) {
        helper_->put_DispMode(static_cast<SHORT>(mode));
        calls();
        helper_->DrawActivity(dc_.get(), {10, 10}, {100, 60}, 0);
        const std::string c = calls();
        EXPECT_NE(c.find(std::string("MoveToEx(10, 13)\n") + leg_end), std::string::npos) << c;
    }
    helper_->put_LineShape(6);
    helper_->put_DispMode(0);
    calls();
    helper_->DrawActivity(dc_.get(), {10, 10}, {100, 60}, 0);
    EXPECT_NE(calls().find("MoveToEx(13, 10)\nLineTo(94, 10)"), std::string::npos);
}

TEST_F(DrawHelperTest, VerticalTextAnchors)
{
    RECT rc{10, 20, 90, 60};
    // The alignment, then the clipped text at the anchor; the old alignment comes back after.
    const std::pair<SHORT, const char*> cases[] = {
        {0, "SetTextAlign(2)\nExtTextOutW(90, 60, 4,"}, {1, "SetTextAlign(10)\nExtTextOutW(10, 60, 4,"},
        {5, "SetTextAlign(0)\nExtTextOutW(90, 20, 4,"}, {7, "SetTextAlign(8)\nExtTextOutW(10, 20, 4,"},
        {3, "SetTextAlign(6)\nExtTextOutW(90, 40, 4,"}, {9, "SetTextAlign(26)\nExtTextOutW(90, 20, 4,"},
    };
    for (const auto& [align, want] : cases) {
        calls();
        helper_->DrawAttrText(dc_.get(), &rc, const_cast<LPWSTR>(u"縦"), align, 1, 2);
        const std::string got = calls();
        EXPECT_NE(got.find(want), std::string::npos) << align << "\n" << got;
        EXPECT_NE(got.find("SetTextAlign(0)\n", got.find("ExtTextOutW")), std::string::npos) << got;
    }
    calls();
    helper_->DrawAttrText(dc_.get(), &rc, const_cast<LPWSTR>(u"abc"), 3, 0, 2);
    EXPECT_NE(calls().find("DrawTextW("), std::string::npos);
}

}  // namespace
