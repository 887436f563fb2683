// Small pictures compared with checked-in goldens (SUITE_UPDATE_GOLDENS=1 rewrites them).
#include <vector>

#include "gdi_test_util.h"

using gdi_test::Surface;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kOrange = RGB(255, 190, 0);

// An object made for a drawing: selected for the scope, then deleted.
struct Selected {
    // Declare it after the Surface whose DC it uses: locals are destroyed in reverse, so the
    // selection ends while the DC still exists. Two in one scope unwind the same way, the later
    // one first.
    Selected(HDC dc, HGDIOBJ obj) : owner(obj), selection(dc, obj) {}
    platform::GdiOwner<HGDIOBJ> owner;
    platform::GdiSelection selection;  // ends first: the object is no longer selected when it goes
};

// The 6 x 6 grid crosses pen kind and background mode with line style. The golden check tolerates
// 0.2 % of the pixels, here 112 of 56000.
TEST(GdiGolden, PenStylesAtWidthsOneAndFiveInBothBackgroundModes)
{
    // Columns: CreatePen width 1, CreatePen width 5, geometric ExtCreatePen width 5 with flat
    // caps; each transparent then opaque. Rows: solid, dash, dot, dash-dot, dash-dot-dot, null.
    Surface s(560, 100);
    // Orange can only show in the gaps of broken lines, and only in the opaque columns, which
    // tells the two modes apart in the picture.
    SetBkColor(s.dc, kOrange);
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
    for (int col = 0; col < 6; ++col) {
        SetBkMode(s.dc, col % 2 ? OPAQUE : TRANSPARENT);
        for (int row = 0; row < 6; ++row) {
            HPEN pen = nullptr;
            if (col < 4) {
                pen = CreatePen(styles[row], col < 2 ? 1 : 5, kBlue);
            } else {
                LOGBRUSH lb{BS_SOLID, kBlue, 0};
                pen = ExtCreatePen(PS_GEOMETRIC | styles[row] | PS_ENDCAP_FLAT, 5, &lb, 0, nullptr);
            }
            // The null style also has to yield a real pen handle; its row is then expected to stay
            // empty.
            ASSERT_NE(pen, nullptr);
            Selected sel(s.dc, pen);
            // Lines are 80 long in columns 92 apart. The last cell, col 5 and row 5, runs from x
            // 470 to 550 at y 85, still inside 560 x 100.
            const int y = 10 + row * 15, x = 10 + col * 92;
            MoveToEx(s.dc, x, y, nullptr);
            LineTo(s.dc, x + 80, y);
        }
    }
    gdi_test::expect_golden(s.image(), "pens.png");
}

TEST(GdiGolden, HatchStylesTransparentAndOpaque)
{
    Surface s(300, 110);
    SetBkColor(s.dc, RGB(255, 255, 160));
    for (int mode = 0; mode < 2; ++mode) {
        SetBkMode(s.dc, mode ? OPAQUE : TRANSPARENT);
        // Relies on the HS_ constants being consecutive from 0 to 5. The last box spans x 248 to
        // 290 and, in the opaque row, y 60 to 106.
        for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
            Selected sel(s.dc, CreateHatchBrush(h, RGB(200, 0, 0)));
            const int x = 8 + h * 48, y = 8 + mode * 52;
            Rectangle(s.dc, x, y, x + 42, y + 46);
        }
    }
    gdi_test::expect_golden(s.image(), "hatch.png");
}

TEST(GdiGolden, AnisotropicMappingScalesShapesAndPenWidths)
{
    // 100 x 100 logical units, y upwards, onto 200 x 150 pixels.
    Surface s(200, 150);
    // The mode has to come first, because the extent calls have no effect in the fixed mapping
    // modes.
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 100, 100, nullptr);
    SetViewportExtEx(s.dc, 200, -150, nullptr);
    // With the negative y extent, this origin puts logical 0 at the bottom edge: device x = 2x and
    // y = 150 - 1.5y, so (10, 90) lands on (20, 15).
    SetViewportOrgEx(s.dc, 0, 150, nullptr);
    LOGBRUSH lb{BS_SOLID, RGB(0, 120, 0), 0};
    // The width of a geometric pen is in logical units, so the 2 is scaled along with the shapes.
    Selected pen(s.dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 2, &lb, 0, nullptr));
    Selected brush(s.dc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 160)));
    SetBkMode(s.dc, TRANSPARENT);
    Rectangle(s.dc, 10, 90, 90, 10);
    Ellipse(s.dc, 20, 70, 60, 30);
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 100, 100);
    const POINT tri[] = {{65, 30}, {85, 30}, {75, 75}};
    Polygon(s.dc, tri, 3);
    gdi_test::expect_golden(s.image(), "anisotropic.png");
}

TEST(GdiGolden, EllipsePieChordRoundRect)
{
    Surface s(240, 70);
    Selected brush(s.dc, CreateSolidBrush(RGB(150, 200, 255)));
    Ellipse(s.dc, 5, 5, 55, 65);
    Pie(s.dc, 65, 5, 115, 65, 115, 35, 90, 5);       // upper right quarter, counter-clockwise
    Chord(s.dc, 125, 5, 175, 65, 175, 25, 125, 25);  // the part above the chord
    // The last two arguments are the full width and height of the corner ellipse, so the corners
    // have a radius of 10.
    RoundRect(s.dc, 185, 5, 235, 65, 20, 20);
    gdi_test::expect_golden(s.image(), "shapes.png");
}

TEST(GdiGolden, BezierPathFilledAndStroked)
{
    Surface s(200, 100);
    LOGBRUSH lb{BS_SOLID, RGB(120, 0, 120), 0};
    Selected pen(s.dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND | PS_ENDCAP_ROUND, 3, &lb, 0, nullptr));
    Selected brush(s.dc, CreateSolidBrush(RGB(160, 230, 160)));
    BeginPath(s.dc);
    MoveToEx(s.dc, 10, 80, nullptr);
    const POINT curve[] = {{30, 0}, {70, 0}, {90, 80}};
    // The curve starts at the current position (10, 80); the three points are two control points
    // and the end point. CloseFigure then adds the straight base line back to the start.
    PolyBezierTo(s.dc, curve, 3);
    CloseFigure(s.dc);
    EndPath(s.dc);
    // Uses up the path, so the ring below needs a BeginPath of its own.
    StrokeAndFillPath(s.dc);
    // A ring of four Bézier arcs through PolyDraw, filled only.
    const POINT ring[] = {{150, 10}, {172, 10}, {190, 28}, {190, 50}, {190, 72}, {172, 90}, {150, 90},
                          {128, 90}, {110, 72}, {110, 50}, {110, 28}, {128, 10}, {150, 10}};
    // One type per point: a move, then four arcs of three points each, 13 in all. The control
    // points lie 22 from the arc ends, about 0.55 of the radius 40, which approximates a circle
    // around (150, 50).
    const BYTE types[] = {PT_MOVETO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          PT_BEZIERTO,
                          static_cast<BYTE>(PT_BEZIERTO | PT_CLOSEFIGURE)};
    BeginPath(s.dc);
    ASSERT_TRUE(PolyDraw(s.dc, ring, types, 13));
    EndPath(s.dc);
    ASSERT_TRUE(FillPath(s.dc));
    gdi_test::expect_golden(s.image(), "bezier.png");
}

// R2_NOTXORPEN stores NOT (screen XOR pen), which is its own inverse. The black pen turns red
// (255, 0, 0) into (0, 255, 255) and the second pass turns it back, even where figures cross.
TEST(GdiGolden, NotXorPenTwiceRestoresTheImage)
{
    Surface s(120, 80);
    const RECT bands[] = {{0, 0, 40, 80}, {40, 0, 80, 80}, {80, 0, 120, 80}};
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 255), RGB(40, 40, 40)};
    for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateSolidBrush(colours[i]);
        FillRect(s.dc, &bands[i], b);
        DeleteObject(b);
    }
    // image() refers to the bitmap's live image, so a deep copy is needed to keep the state before
    // drawing.
    const QImage before = s.image().copy();
    SetROP2(s.dc, R2_NOTXORPEN);
    auto draw = [&] {
        Selected thin(s.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
        MoveToEx(s.dc, 5, 5, nullptr);
        LineTo(s.dc, 115, 75);
        LineTo(s.dc, 115, 5);
        LineTo(s.dc, 5, 75);
        Selected wide(s.dc, CreatePen(PS_SOLID, 5, RGB(0, 128, 0)));
        // Leaves the interiors untouched, so only outlines are combined with the bands. A stock
        // object needs no owner, hence the plain SelectObject.
        SelectObject(s.dc, GetStockObject(NULL_BRUSH));
        Rectangle(s.dc, 20, 20, 100, 60);
        Ellipse(s.dc, 30, 10, 90, 70);
    };
    draw();
    gdi_test::expect_golden(s.image(), "notxor.png");
    // Without this check the test would also pass if draw() did nothing.
    EXPECT_NE(s.image(), before);
    draw();
    EXPECT_EQ(s.image(), before) << "drawing the same figures again must restore every pixel";
}

// A negative height asks for the character height instead of the cell height; escapement is in
// tenths of a degree. The copy leaves out the terminator, which the zeroed structure supplies, so
// a face name may have at most 31 characters.
LOGFONTW make_logfont(const char16_t* face, LONG height, LONG escapement = 0)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return lf;
}

TEST(GdiGolden, DrawTextWordBreakAndAlignmentWithJapaneseText)
{
    Surface s(220, 180);
    const LOGFONTW lf = make_logfont(u"ＭＳ Ｐゴシック", -14);
    Selected font(s.dc, CreateFontIndirectW(&lf));
    SetBkMode(s.dc, TRANSPARENT);
    RECT r1{10, 10, 150, 70};
    DrawTextW(s.dc, u"工程表の印刷では、矢線ネットワークと暦の帯を一枚に収めます。", -1, &r1, DT_WORDBREAK);
    RECT r2{10, 80, 210, 110};
    FrameRect(s.dc, &r2, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // Vertical centring, like DT_BOTTOM below, only takes effect together with DT_SINGLELINE.
    DrawTextW(s.dc, u"中央寄せ", -1, &r2, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT r3{10, 120, 210, 170};
    FrameRect(s.dc, &r3, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    DrawTextW(s.dc, u"右下 Right", -1, &r3, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    // The first three bands follow the wrapped lines. The other two are the framed rectangles
    // inset by one pixel: the grey of the frame (128) is below the ink threshold of 160 and would
    // otherwise set the ink box instead of the text.
    gdi_test::expect_golden_ink(s.image(), "drawtext.png",
                                {QRect(10, 10, 140, 18), QRect(10, 26, 140, 18), QRect(10, 44, 140, 18),
                                 QRect(11, 81, 198, 28), QRect(11, 121, 198, 48)});
}

// An escapement of 2700 turns the baseline to run downwards, while the @ face turns the ideographs
// so that they stand upright in the column.
TEST(GdiGolden, VerticalAtFaceDrawsDownwardsWithUprightIdeographs)
{
    Surface s(80, 240);
    const LOGFONTW lf = make_logfont(u"@ＭＳ 明朝", -20, 2700);
    Selected font(s.dc, CreateFontIndirectW(&lf));
    SetBkMode(s.dc, TRANSPARENT);
    // The reference point is the top of the first character's cell; the column lies to its left.
    const std::u16string text = u"縦書き（工程）ー１";
    TextOutW(s.dc, 50, 10, text.c_str(), static_cast<int>(text.size()));
    const QRect ink = gdi_test::ink_box(s.image());
    // These limits hold without a golden, so they are checked even while goldens are rewritten. A
    // 20 pixel column left of x = 50 covers about 30 to 50, and nine characters make it about 180
    // tall; a horizontal line would fail the height check.
    EXPECT_GE(ink.left(), 28);
    EXPECT_LE(ink.right(), 51);
    EXPECT_GE(ink.top(), 9);
    EXPECT_GT(ink.height(), 150);
    gdi_test::expect_golden_ink(
        s.image(), "vertical.png",
        {QRect(0, 0, 80, 60), QRect(0, 60, 80, 60), QRect(0, 120, 80, 60), QRect(0, 180, 80, 60)});
}

}  // namespace
