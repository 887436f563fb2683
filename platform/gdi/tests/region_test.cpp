// Regions and clipping.
#include "gdi_test_util.h"

namespace {

// The two flags are worked out by hand from the half-open squares, so the expected answer for a
// combined region follows from them alone. (10,10) is past A's last pixel (9,9) but inside B,
// hence false, true.
struct Probe {
    POINT p;
    bool in_a, in_b;
};
// A = [0,10) x [0,10), B = [5,15) x [5,15): right and bottom edges are outside.
const Probe kProbes[] = {
    {{2, 2}, true, false}, {{7, 7}, true, true},    {{12, 12}, false, true},  {{20, 20}, false, false},
    {{9, 9}, true, true},  {{10, 10}, false, true}, {{10, 2}, false, false},  {{0, 0}, true, false},
    {{5, 5}, true, true},  {{14, 14}, false, true}, {{15, 15}, false, false}, {{4, 9}, true, false},
};

// Each mode is paired with a boolean rule over the two flags, and PtInRegion on the combined
// region must agree with that rule at every probe. At (7,7), which both squares hold, AND, OR and
// COPY expect true while XOR and DIFF expect false.
TEST(GdiRegion, PtInRegionAfterCombineRgnInEachMode)
{
    struct Mode {
        int mode;
        // The kind CombineRgn should return. The overlap of A and B is the single rectangle [5,10)
        // x [5,10), so AND is simple; the union, difference and exclusive-or each need several
        // rectangles, so they are complex.
        int type;
        bool (*expect)(bool, bool);
    };
    const Mode modes[] = {
        {RGN_AND, SIMPLEREGION, [](bool a, bool b) { return a && b; }},
        {RGN_OR, COMPLEXREGION, [](bool a, bool b) { return a || b; }},
        {RGN_XOR, COMPLEXREGION, [](bool a, bool b) { return a != b; }},
        {RGN_DIFF, COMPLEXREGION, [](bool a, bool b) { return a && !b; }},
        {RGN_COPY, SIMPLEREGION, [](bool a, bool) { return a; }},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    for (const Mode& m : modes) {
        // CombineRgn writes into an existing region and does not create one, so even an empty
        // result holder must be made first.
        HRGN dst = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(dst, a, b, m.mode), m.type) << "mode " << m.mode;
        for (const Probe& pr : kProbes)
            EXPECT_EQ(PtInRegion(dst, pr.p.x, pr.p.y) != 0, m.expect(pr.in_a, pr.in_b))
                << "mode " << m.mode << " at " << pr.p.x << "," << pr.p.y;
        DeleteObject(dst);
    }
    HRGN far = CreateRectRgn(100, 100, 110, 110);
    // Starts out non-empty, so the empty box read back below shows that the AND replaced the old
    // contents.
    HRGN dst = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(dst, a, far, RGN_AND), NULLREGION);
    RECT box{};
    EXPECT_EQ(GetRgnBox(dst, &box), NULLREGION);
    // Only RGN_COPY can do without a second source, and 9 is outside the defined combine modes.
    EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(dst, a, b, 9), ERROR);
    for (HRGN r : {a, b, far, dst})
        DeleteObject(r);
}

TEST(GdiRegion, PolygonEllipseAndOffset)
{
    const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    HRGN sq = CreatePolygonRgn(square, 4, ALTERNATE);
    EXPECT_TRUE(PtInRegion(sq, 0, 0));
    EXPECT_TRUE(PtInRegion(sq, 9, 9));
    EXPECT_FALSE(PtInRegion(sq, 10, 5));
    EXPECT_FALSE(PtInRegion(sq, 5, 10));

    // A five-pointed star: its centre is inside only under the winding rule.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    // A ray going right from (50,50) crosses two edges, both running downwards. Two crossings are
    // even, so ALTERNATE says outside; the winding count is 2, not zero, so WINDING says inside.
    // Near the tip, at (50,10), there is one crossing and the point is inside under the alternate
    // rule too.
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_TRUE(PtInRegion(alt, 50, 10));

    HRGN el = CreateEllipticRgn(0, 0, 40, 20);
    EXPECT_TRUE(PtInRegion(el, 20, 10));
    EXPECT_FALSE(PtInRegion(el, 1, 1));
    RECT box{};
    EXPECT_EQ(GetRgnBox(el, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 40);
    // OffsetRgn moves the region in place: the bounds go from [0,40) x [0,20) to [100,140) x
    // [5,25) and the centre to (120,10). The first rectangle below overlaps the top of the
    // ellipse, while the second ends at x = 30, far to its left.
    EXPECT_EQ(OffsetRgn(el, 100, 5), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(el, 120, 15));
    RECT probe{110, 0, 130, 10};
    EXPECT_TRUE(RectInRegion(el, &probe));
    probe = {0, 0, 30, 30};
    EXPECT_FALSE(RectInRegion(el, &probe));

    const RECT five{0, 0, 5, 5};
    HRGN a = CreateRectRgn(0, 0, 5, 5), b = CreateRectRgnIndirect(&five);
    // EqualRgn compares the area covered, not the handles, so two separately made regions match
    // until one shifts by a pixel.
    EXPECT_TRUE(EqualRgn(a, b));
    OffsetRgn(b, 1, 0);
    EXPECT_FALSE(EqualRgn(a, b));
    // One vertex makes no polygon and 7 is no fill mode. Both calls return null, so there is
    // nothing to delete for them.
    EXPECT_EQ(CreatePolygonRgn(square, 1, ALTERNATE), nullptr);
    EXPECT_EQ(CreatePolygonRgn(square, 4, 7), nullptr);
    for (HRGN r : {sq, alt, wind, el, a, b})
        DeleteObject(r);
}

// A picture asks for the same shapes again and again, at the same or other places: each answer
// is the region the polygon makes where it stands, whatever was asked before.
TEST(GdiRegion, PolygonShapesAskedAgainAnswerTheirOwnPlace)
{
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    const POINT chamfered[] = {{0, 0}, {4, 0}, {4, 20}, {6, 24}, {30, 24}, {30, 28}, {3, 28}, {0, 22}};
    struct Place {
        LONG dx, dy;
    };
    // The origin comes twice, the second time after other offsets, so a repeated request is
    // checked as well as a moved one. Negative offsets and one beyond the 16-bit range are
    // included.
    const Place places[] = {{0, 0}, {1000, -500}, {-37, 11}, {0, 0}, {70000, 3}};
    for (const POINT* shape : {star, chamfered}) {
        // The array length is lost once the shape is a pointer, so the count is chosen by address;
        // it must not exceed the 8 entries of the moved array.
        const int n = shape == star ? 5 : 8;
        for (int mode : {ALTERNATE, WINDING}) {
            HRGN first = CreatePolygonRgn(shape, n, mode);
            for (const Place& at : places) {
                POINT moved[8];
                for (int i = 0; i < n; ++i)
                    moved[i] = POINT{shape[i].x + at.dx, shape[i].y + at.dy};
                HRGN here = CreatePolygonRgn(moved, n, mode);
                // The reference answer is the polygon at the origin, shifted afterwards. It is
                // shifted on a copy because OffsetRgn changes its argument and the original serves
                // every place in the loop.
                HRGN expected = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(expected, first, nullptr, RGN_COPY);
                OffsetRgn(expected, at.dx, at.dy);
                EXPECT_TRUE(EqualRgn(here, expected)) << n << " points, mode " << mode << " at " << at.dx;
                if (shape == star)
                    EXPECT_EQ(PtInRegion(here, 50 + at.dx, 50 + at.dy) != 0, mode == WINDING) << "at " << at.dx;
                else
                    EXPECT_TRUE(PtInRegion(here, 3 + at.dx, 10 + at.dy)) << "at " << at.dx;
                DeleteObject(expected);
                DeleteObject(here);
            }
            DeleteObject(first);
        }
    }
    // The rectangle as a polygon covers the same pixels wherever it is asked for.
    const POINT square[] = {{5, 7}, {15, 7}, {15, 12}, {5, 12}};
    // Zero is asked again after 400; at 400 the polygon must equal the rectangle [405,415) x
    // [7,12).
    for (LONG dx : {0, 400, 0}) {
        POINT moved[4];
        for (int i = 0; i < 4; ++i)
            moved[i] = POINT{square[i].x + dx, square[i].y};
        HRGN poly = CreatePolygonRgn(moved, 4, WINDING);
        HRGN rect = CreateRectRgn(5 + dx, 7, 15 + dx, 12);
        EXPECT_TRUE(EqualRgn(poly, rect)) << "at " << dx;
        DeleteObject(poly);
        DeleteObject(rect);
    }
}

TEST(GdiRegion, ClipRegionsLimitDrawingAndAnswerTheirKind)
{
    gdi_test::Surface s(40, 40);
    HRGN r = CreateRectRgn(10, 10, 20, 20);
    // The device context keeps its own copy of the region, so r stays the test's to reuse below
    // and delete at the end.
    EXPECT_EQ(SelectClipRgn(s.dc, r), SIMPLEREGION);
    RECT all{0, 0, 40, 40};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(s.dc, &all, black);
    EXPECT_EQ(s.px(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(s.px(19, 19), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 20, 20), CLR_INVALID) << "outside the clip region";
    RECT box{};
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 20);

    // Cutting a hole makes the region complex; cutting everything away leaves nothing.
    HRGN hole = CreateRectRgn(12, 12, 14, 14);
    EXPECT_EQ(ExtSelectClipRgn(s.dc, hole, RGN_DIFF), COMPLEXREGION);
    // The clip is now r minus the hole, so taking away r itself leaves nothing.
    EXPECT_EQ(ExtSelectClipRgn(s.dc, r, RGN_DIFF), NULLREGION);
    EXPECT_EQ(GetClipBox(s.dc, &box), NULLREGION);
    EXPECT_EQ(ExtSelectClipRgn(s.dc, nullptr, RGN_AND), ERROR);
    // A null region here removes the clip, so the box is the whole surface again, whereas
    // ExtSelectClipRgn accepts null only with RGN_COPY.
    EXPECT_EQ(SelectClipRgn(s.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(s.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 40);

    // IntersectClipRect takes logical units and GetClipBox answers in them.
    SetMapMode(s.dc, MM_ANISOTROPIC);
    // The extents take effect only in a scalable mapping mode, so SetMapMode comes first. One
    // logical unit is then two pixels: the clip 5 to 10 covers pixels 10 to 20, logical 6 falls on
    // pixel 12 inside it, and 11 on pixel 22 outside.
    SetWindowExtEx(s.dc, 1, 1, nullptr);
    SetViewportExtEx(s.dc, 2, 2, nullptr);
    EXPECT_EQ(IntersectClipRect(s.dc, 5, 5, 10, 10), SIMPLEREGION);
    GetClipBox(s.dc, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_TRUE(PtVisible(s.dc, 6, 6));
    EXPECT_FALSE(PtVisible(s.dc, 11, 6));
    DeleteObject(r);
    DeleteObject(hole);
}

// A rectangle is visible where it meets the clip on the surface: not in the gap between the clip's
// pieces, not in its bounds beyond them, not past the surface's edge where the clip reaches on.
TEST(GdiRegion, RectVisibleWhereTheRectangleMeetsTheClipOnTheSurface)
{
    gdi_test::Surface s(40, 40);
    const struct {
        RECT clip;   // empty: no clip
        RECT extra;  // a second piece of the clip, or empty
        RECT rect;
        bool visible;
    } cases[] = {
        {{}, {}, {5, 5, 10, 10}, true},
        {{}, {}, {38, 38, 50, 50}, true},  // partly on the surface
        {{}, {}, {40, 0, 50, 10}, false},  // just past the edge
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {8, 8, 12, 12}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {12, 12, 18, 18}, false},  // between the pieces
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {29, 29, 35, 35}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {30, 0, 40, 40}, false},  // beside both
        {{30, 30, 60, 60}, {}, {35, 35, 45, 45}, true},
        {{30, 30, 60, 60}, {}, {45, 45, 50, 50}, false},  // on the clip, past the surface
    };
    for (const auto& c : cases) {
        HRGN clip = nullptr;
        if (c.clip.right > c.clip.left) {
            clip = CreateRectRgnIndirect(&c.clip);
            if (c.extra.right > c.extra.left) {
                HRGN extra = CreateRectRgnIndirect(&c.extra);
                // The destination may also be a source, so the clip grows in place and the extra
                // piece can be deleted straight away.
                CombineRgn(clip, clip, extra, RGN_OR);
                DeleteObject(extra);
            }
        }
        // With no clip in the case this passes null, which clears the clip left by the previous
        // case.
        SelectClipRgn(s.dc, clip);
        EXPECT_EQ(RectVisible(s.dc, &c.rect) != FALSE, c.visible) << "case " << (&c - cases);
        if (clip) DeleteObject(clip);
    }
}

TEST(GdiRegion, FillFrameAndInvertRegions)
{
    gdi_test::Surface s(30, 30);
    HRGN r = CreateRectRgn(5, 5, 25, 25);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Width 2 applies to the vertical sides and height 3 to the horizontal ones: columns 5 and 6
    // are red and 7 is not, rows 5 to 7 are red and 8 is not.
    EXPECT_TRUE(FrameRgn(s.dc, r, red, 2, 3));
    EXPECT_EQ(s.px(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(s.px(6, 10), RGB(255, 0, 0));
    EXPECT_EQ(s.px(7, 10), RGB(255, 255, 255)) << "the frame is two pixels wide";
    EXPECT_EQ(s.px(10, 7), RGB(255, 0, 0));
    EXPECT_EQ(s.px(10, 8), RGB(255, 255, 255)) << "and three high";
    EXPECT_TRUE(FillRgn(s.dc, r, red));
    EXPECT_EQ(s.px(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(s.px(25, 25), RGB(255, 255, 255));
    // Inverting flips every colour bit, so red (255,0,0) becomes (0,255,255).
    EXPECT_TRUE(InvertRgn(s.dc, r));
    EXPECT_EQ(s.px(15, 15), RGB(0, 255, 255));
    EXPECT_FALSE(FillRgn(s.dc, nullptr, red));
    DeleteObject(r);
    DeleteObject(red);
}

}  // namespace
