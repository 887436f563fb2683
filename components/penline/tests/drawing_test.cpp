// The pens and brushes the attributes hand out, drawn: the calls on the recording device
// context, and small pictures compared with golden text images in tests/data (each pixel one
// character: '#' ink, '.' paper). SUITE_UPDATE_GOLDENS=1 rewrites the golden files.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QImage>

#include <fstream>
#include <sstream>

#include "draw_helper.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

HPEN pen_of(IQLine2* line, bool ex = false)
{
    LONG_PTR h = 0;
    EXPECT_EQ(ex ? line->CreatePenEx(&h) : line->CreatePen(&h), S_OK);
    return reinterpret_cast<HPEN>(h);
}

std::string selected_pen_call(HPEN pen)
{
    HDC dc = platform::CreateRecordingDC(32, 32);
    SelectObject(dc, pen);
    std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    return calls;
}

TEST(Drawing, PensOnTheRecordingContext)
{
    struct Case {
        SHORT style, width;
        LONG print, meta, ex;
        const char* want;  // what selecting the pen records
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, "SelectObject(extpen style=0x11100 width=1 color=#0000FF)\n"},
        {1, 5, 0, 0, 0, "SelectObject(extpen style=0x11107 width=2 color=#0000FF dashes=6,6)\n"},
        {2, 3, 1, 0, 0, "SelectObject(extpen style=0x11107 width=3 color=#0000FF dashes=27,9,9,9)\n"},
        {5, 6, 0, 0, 0, "SelectObject(extpen style=0x11100 width=4 color=#0000FF)\n"},
        {4, 6, 1, 0, 1, "SelectObject(extpen style=0x11107 width=6 color=#0000FF dashes=48,12,12,12,12,12)\n"},
        {5, 6, 1, 0, 1, "SelectObject(extpen style=0x11105 width=6 color=#0000FF)\n"},
        {1, 6, 1, 1, 0, "SelectObject(pen style=0x2 width=6 color=#0000FF)\n"},
        {3, 6, 1, 1, 1, "SelectObject(pen style=0x3 width=6 color=#0000FF)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width << " print " << c.print
                                        << " meta " << c.meta << " ex " << c.ex);
        auto line = make_object<CQLine2, IQLine2>();
        line->SetProperty(c.style, c.width, RGB(255, 0, 0));
        line->put_IsPrint(c.print);
        line->put_IsMeta(c.meta);
        EXPECT_EQ(selected_pen_call(pen_of(line.get(), c.ex != 0)), c.want);
    }
}

TEST(Drawing, HidePensAndBrushesOnTheRecordingContext)
{
    auto line = make_object<CQLine2, IQLine2>();
    line->SetProperty(5, 3, RGB(0, 0, 255));
    LONG_PTR h = 0;
    ASSERT_EQ(line->CreateHidePen(0, &h), S_OK);
    EXPECT_EQ(selected_pen_call(reinterpret_cast<HPEN>(h)),
              "SelectObject(extpen style=0x11105 width=2 color=#FF0000)\n");
    ASSERT_EQ(line->CreateHidePen(2, &h), S_OK);  // a thick line's hide pens are twice as wide
    EXPECT_EQ(selected_pen_call(reinterpret_cast<HPEN>(h)),
              "SelectObject(extpen style=0x11107 width=2 color=#FF0000 dashes=12,6)\n");

    auto box = make_object<CQRect2, IQRect2>();
    box->put_ForeColor(RGB(0, 128, 0));
    box->put_FillPattern(3);
    box->put_PatternExt(2);
    box->UpdateCache();
    box->CreateBrush(&h);
    HDC dc = platform::CreateRecordingDC(32, 32);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(h));
    EXPECT_EQ(platform::GetRecordedCalls(dc), "SelectObject(brush hatch=2 #008000)\n");
    DeleteDC(dc);
}

// ---- golden pictures ------------------------------------------------------------------------

std::string picture(HDC dc, int w, int h)
{
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
        s += '\n';
    }
    return s;
}

void check_golden(const std::string& name, const std::string& got)
{
    const std::string path = platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name;
    if (platform::testing::updating_goldens()) {
        std::ofstream out(path, std::ios::binary);
        out << got;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name << " as drawn:\n" << got;
}

struct Canvas {
    Canvas(int w, int h) : w(w), h(h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(Drawing, LineStylesGolden)
{
    // One row per style of the extended table, screen widths: 0.3 mm (1 pixel) and 0.6 mm (2).
    Canvas c(48, 26);
    int y = 2;
    for (SHORT width : {3, 6}) {
        for (SHORT style = 0; style <= 5; ++style) {
            auto line = make_object<CQLine2, IQLine2>();
            line->SetProperty(style, width, RGB(0, 0, 0));
            HGDIOBJ prev = SelectObject(c.dc, pen_of(line.get(), true));
            MoveToEx(c.dc, 2, y, nullptr);
            LineTo(c.dc, 45, y);
            SelectObject(c.dc, prev);
            y += 2;
        }
        y += 1;
    }
    check_golden("line_styles.txt", picture(c.dc, c.w, c.h));
}

TEST(Drawing, HatchedBoxGolden)
{
    Canvas c(20, 20);
    auto box = make_object<CQRect2, IQRect2>();
    box->SetProperty(0, 3, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), 3, HS_CROSS, 0, 0, 0, 0);
    LONG_PTR pen = 0, brush = 0;
    box->CreatePen(&pen);
    box->CreateBrush(&brush);
    SetBkColor(c.dc, RGB(255, 255, 255));
    HGDIOBJ old_pen = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(pen));
    HGDIOBJ old_brush = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(brush));
    Rectangle(c.dc, 1, 1, 19, 19);
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    check_golden("hatched_box.txt", picture(c.dc, c.w, c.h));
}

// A colour picture in memory, as the view paints into.
struct MemoryCanvas {
    MemoryCanvas(int w, int h) : w(w), h(h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear() { PatBlt(dc, 0, 0, w, h, WHITENESS); }
    QImage image() const
    {
        const QImage* shown = platform::BitmapImage(bitmap);
        return shown ? shown->copy() : QImage();
    }
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Two ways of drawing the same node symbols on grey gave the same picture, with some symbol in it.
void ExpectSameSymbols(const MemoryCanvas& one, const MemoryCanvas& other, const std::string& what)
{
    const QImage picture = other.image();
    ASSERT_TRUE(one.image() == picture) << what;
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += picture.pixel(x, y) != qRgb(128, 128, 128);
    EXPECT_GT(inked, 20) << what << ": no symbol was drawn";
}

// Arrowheads under a clip of many pieces (as the holiday columns make), in every direction,
// weight, angle and kind, near and across the pieces and off the picture: what they set is what
// the same heads drawn without a clip and cut to it set, and the pen ends where their strokes leave it.
TEST(Drawing, ArrowHeadsUnderAClipSetWhatTheFullHeadsCutToItSet)
{
    constexpr int kW = 200, kH = 160;
    MemoryCanvas full(kW, kH), cut(kW, kH), clipped(kW, kH);
    platform::GdiOwner<HRGN> clip(CreateRectRgn(20, 0, 34, kH));
    for (const RECT r : {RECT{70, 0, 76, kH}, RECT{120, 10, 150, 140}, RECT{0, 100, kW, 104}}) {
        platform::GdiOwner<HRGN> piece(CreateRectRgnIndirect(&r));
        CombineRgn(clip.get(), clip.get(), piece.get(), RGN_OR);
    }
    auto helper = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    const SHORT degrees[] = {15, 30, 45, 60, 90};
    const SHORT weights[] = {0, 1, 2, 3, 5, 10};
    int missed = 0, drawn = 0;
    for (int round = 0; round < 300; ++round) {
        const POINT tip{next(kW + 80) - 40, next(kH + 80) - 40};
        const POINT from{tip.x + next(121) - 60, tip.y + next(121) - 60};
        const SHORT type = static_cast<SHORT>(next(2));
        const SHORT weight = weights[next(6)];
        helper->put_ArrowDegree(degrees[next(5)]);
        helper->put_ArrowLength(static_cast<SHORT>(3 + next(28)));
        helper->put_ArrowWeight(static_cast<SHORT>(3 * weight));
        helper->put_ArrowColor(RGB(next(256), next(256), 0));
        full.clear();
        cut.clear();
        clipped.clear();
        SelectClipRgn(clipped.dc, clip.get());
        MoveToEx(full.dc, 1, 1, nullptr);
        MoveToEx(clipped.dc, 1, 1, nullptr);
        helper->DrawArrowHead(full.dc, from, tip, type);
        helper->DrawArrowHead(clipped.dc, from, tip, type);
        SelectClipRgn(cut.dc, clip.get());
        BitBlt(cut.dc, 0, 0, kW, kH, full.dc, 0, 0, SRCCOPY);
        SelectClipRgn(cut.dc, nullptr);
        SelectClipRgn(clipped.dc, nullptr);
        const std::string what = "round " + std::to_string(round) + " tip " + std::to_string(tip.x) + "," +
                                 std::to_string(tip.y) + " type " + std::to_string(type) + " weight " +
                                 std::to_string(weight);
        ASSERT_TRUE(cut.image() == clipped.image()) << what;
        POINT at_full{}, at_clipped{};
        GetCurrentPositionEx(full.dc, &at_full);
        GetCurrentPositionEx(clipped.dc, &at_clipped);
        EXPECT_EQ(at_full.x, at_clipped.x) << what;
        EXPECT_EQ(at_full.y, at_clipped.y) << what;
        SelectClipRgn(clipped.dc, clip.get());
        (raster_misses(clipped.dc, {tip, from}, weight) ? missed : drawn) += 1;
        SelectClipRgn(clipped.dc, nullptr);
    }
    // Both ways were taken: heads passed over and heads drawn.
    EXPECT_GT(missed, 20);
    EXPECT_GT(drawn, 20);
}

// Arrowheads drawn one after another on a picture in memory, as a network draws them: the helper
// keeps the last head's pen and brush for the next of the same weight and colour. Each head must
// set what a new helper drawing it alone sets, whether its weight, colour or kind is the last
// one's or not.
TEST(Drawing, ArrowHeadsDrawnInTurnSetWhatEachSetsAlone)
{
    constexpr int kW = 120, kH = 100;
    MemoryCanvas in_turn(kW, kH), alone(kW, kH);
    auto helper = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    struct Head {
        SHORT type, weight;
        COLORREF colour;
    };
    const Head heads[] = {{1, 3, RGB(200, 0, 0)},  {1, 3, RGB(200, 0, 0)}, {0, 3, RGB(200, 0, 0)},
                          {1, 9, RGB(200, 0, 0)},  {1, 9, RGB(0, 0, 200)}, {0, 9, RGB(0, 0, 200)},
                          {1, 3, RGB(0, 0, 200)},  {1, 3, RGB(200, 0, 0)}, {0, 15, RGB(0, 120, 0)},
                          {1, 15, RGB(0, 120, 0)}, {1, 0, RGB(0, 120, 0)}, {1, 0, RGB(200, 0, 0)}};
    for (const Head& head : heads) {
        const std::string what = "head " + std::to_string(&head - heads);
        auto fresh = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
        in_turn.clear();
        alone.clear();
        for (IVeltaDrawHelper* h : {helper.get(), fresh.get()}) {
            h->put_ArrowDegree(30);
            h->put_ArrowLength(24);
            h->put_ArrowWeight(head.weight);
            h->put_ArrowColor(head.colour);
        }
        helper->DrawArrowHead(in_turn.dc, {10, 20}, {90, 60}, head.type);
        fresh->DrawArrowHead(alone.dc, {10, 20}, {90, 60}, head.type);
        const QImage picture = alone.image();
        ASSERT_TRUE(in_turn.image() == picture) << what;
        EXPECT_NE(picture.pixel(89, 59), qRgb(255, 255, 255)) << what << ": the head set no ink";
    }
}

// Round node symbols are set from a stamp of the pixels one drawing of their path left: in every
// pen, brush and radius the layers use, about centres all over the picture (its edges too), under
// a clip of many pieces and with the window origin moved, each symbol in turn sets what the
// symbol drawn through its path sets, and leaves the pen where the path leaves it.
TEST(Drawing, RoundNodesFromTheirStampsSetWhatTheirPathsSet)
{
    constexpr int kW = 160, kH = 120;
    MemoryCanvas stamped(kW, kH), drawn(kW, kH);
    auto stamping = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    auto drawing = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    static_cast<CVeltaDrawHelper*>(drawing.get())->set_node_stamps(false);
    struct Tools {
        int pen_style, pen_width;
        COLORREF pen_colour;
        int brush_style;  // 0 solid, 1 none
        COLORREF brush_colour;
    };
    const Tools tools[] = {{PS_SOLID, 1, RGB(0, 0, 0), 0, RGB(255, 255, 255)},
                           {PS_SOLID, 1, RGB(255, 32, 0), 0, RGB(255, 32, 0)},
                           {PS_SOLID, 3, RGB(0, 0, 200), 0, RGB(250, 200, 0)},
                           {PS_SOLID, 1, RGB(0, 120, 0), 1, 0},
                           {PS_NULL, 1, 0, 0, RGB(0, 0, 200)}};
    // Node styles 2 (round, the window's colour inside) and 3 (round, the context's brush).
    const SHORT styles[] = {2, 3};
    const POINT centres[] = {{20, 20}, {21, 20}, {80, 61}, {157, 3}, {-2, 118}, {79, 119}, {133, 47}};
    for (const int radius : {3, 4, 6, 9})
        for (const Tools& t : tools)
            for (const SHORT style : styles)
                for (const bool clipped : {false, true}) {
                    const std::string what = "radius " + std::to_string(radius) + ", tools " +
                                             std::to_string(&t - tools) + ", style " + std::to_string(style) +
                                             (clipped ? ", clipped" : "");
                    for (MemoryCanvas* canvas : {&stamped, &drawn}) {
                        HDC dc = canvas->dc;
                        SelectClipRgn(dc, nullptr);
                        SetWindowOrgEx(dc, 0, 0, nullptr);
                        // Grey, where every symbol shows.
                        platform::GdiOwner<HBRUSH> grey(CreateSolidBrush(RGB(128, 128, 128)));
                        platform::GdiSelection grey_sel(dc, grey.get());
                        PatBlt(dc, 0, 0, kW, kH, PATCOPY);
                        SetWindowOrgEx(dc, clipped ? 7 : 0, clipped ? -5 : 0, nullptr);
                        if (clipped)
                            for (int x = 0; x < kW; x += 11)
                                ExcludeClipRect(dc, x, -10, x + 4, kH + 10);
                    }
                    for (const POINT centre : centres) {
                        POINT at[2];
                        int n = 0;
                        for (auto [canvas, helper] : {std::pair{&stamped, stamping.get()}, {&drawn, drawing.get()}}) {
                            HDC dc = canvas->dc;
                            helper->put_NodeRadius(static_cast<SHORT>(radius));
                            platform::GdiOwner<HPEN> pen(CreatePen(t.pen_style, t.pen_width, t.pen_colour));
                            platform::GdiOwner<HBRUSH> own_brush(t.brush_style ? nullptr
                                                                               : CreateSolidBrush(t.brush_colour));
                            const HGDIOBJ brush = t.brush_style ? GetStockObject(NULL_BRUSH) : own_brush.get();
                            platform::GdiSelection pen_sel(dc, pen.get());
                            platform::GdiSelection brush_sel(dc, brush);
                            MoveToEx(dc, 0, 0, nullptr);
                            helper->DrawNode(dc, style, centre, 0);
                            MoveToEx(dc, 0, 0, &at[n++]);
                        }
                        EXPECT_EQ(at[0].x, at[1].x) << what;
                        EXPECT_EQ(at[0].y, at[1].y) << what;
                    }
                    ExpectSameSymbols(stamped, drawn, what);
                    if (HasFatalFailure()) return;
                }
    for (MemoryCanvas* canvas : {&stamped, &drawn}) {
        SelectClipRgn(canvas->dc, nullptr);
        SetWindowOrgEx(canvas->dc, 0, 0, nullptr);
    }
}

// A run of node symbols drawn at once sets what the helper drawing each through its path in turn
// sets, and leaves the pen there too: round symbols of both fills, symbols that are not round
// among them, symbols overlapping (the later one shows), at the picture's edges and across the
// edge of a clip of one rectangle, under a clip of many pieces and without one, with the window
// origin moved, in the display modes that show round symbols and those that do not.
TEST(Drawing, NodeRunsSetWhatEachNodeDrawnInTurnSets)
{
    constexpr int kW = 160, kH = 120;
    MemoryCanvas in_runs(kW, kH), in_turn(kW, kH);
    auto running = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    auto drawing = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    static_cast<CVeltaDrawHelper*>(drawing.get())->set_node_stamps(false);
    auto runs = running.query<IVeltaNodeSymbols>();
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs.query<IUnknown>().get(), running.query<IUnknown>().get());
    const SHORT styles[] = {0, 2, 3, 2, 0, 4, 2, 2, 1, 8, 3, 3, 0, 11, 0, 2, 10, 2};
    const POINT points[] = {{20, 20}, {22, 21}, {40, 30},   {41, 30},  {-2, 60}, {70, 70},
                            {70, 72}, {157, 3}, {100, 100}, {101, 98}, {3, 117}, {60, 50},
                            {62, 52}, {90, 40}, {79, 119},  {130, 60}, {30, 90}, {131, 61}};
    constexpr ULONG kCount = sizeof styles / sizeof styles[0];
    static_assert(sizeof points / sizeof points[0] == kCount);
    enum Clip { None, Pieces, Rectangle };
    for (const int radius : {3, 6})
        for (const SHORT mode : {0, 1, 2})
            for (const Clip clip : {None, Pieces, Rectangle})
                for (const bool marked : {false, true}) {
                    const std::string what = "radius " + std::to_string(radius) + ", mode " + std::to_string(mode) +
                                             ", clip " + std::to_string(clip) + (marked ? ", marked" : "");
                    POINT at[2];
                    int n = 0;
                    for (auto [canvas, helper] : {std::pair{&in_runs, running.get()}, {&in_turn, drawing.get()}}) {
                        HDC dc = canvas->dc;
                        SelectClipRgn(dc, nullptr);
                        SetWindowOrgEx(dc, 0, 0, nullptr);
                        platform::GdiOwner<HBRUSH> grey(CreateSolidBrush(RGB(128, 128, 128)));
                        {
                            platform::GdiSelection grey_sel(dc, grey.get());
                            PatBlt(dc, 0, 0, kW, kH, PATCOPY);
                        }
                        SetWindowOrgEx(dc, 5, -3, nullptr);
                        if (clip == Pieces)
                            for (int x = 0; x < kW; x += 11)
                                ExcludeClipRect(dc, x, -10, x + 4, kH + 10);
                        else if (clip == Rectangle)
                            IntersectClipRect(dc, 15, 10, 125, 95);
                        helper->put_NodeRadius(static_cast<SHORT>(radius));
                        helper->put_UnitHeight(16);
                        // The layers' pens and brushes, and the marked node's red.
                        platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, marked ? RGB(255, 32, 0) : RGB(0, 0, 0)));
                        platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(marked ? RGB(255, 32, 0) : RGB(0, 90, 200)));
                        platform::GdiSelection pen_sel(dc, pen.get());
                        platform::GdiSelection brush_sel(dc, brush.get());
                        MoveToEx(dc, 0, 0, nullptr);
                        if (helper == running.get())
                            ASSERT_EQ(runs->DrawNodes(dc, kCount, styles, points, mode), S_OK) << what;
                        else
                            for (ULONG i = 0; i < kCount; ++i)
                                helper->DrawNode(dc, styles[i], points[i], mode);
                        MoveToEx(dc, 0, 0, &at[n++]);
                    }
                    EXPECT_EQ(at[0].x, at[1].x) << what;
                    EXPECT_EQ(at[0].y, at[1].y) << what;
                    ExpectSameSymbols(in_runs, in_turn, what);
                    if (HasFatalFailure()) return;
                }
    EXPECT_EQ(runs->DrawNodes(in_runs.dc, 0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(runs->DrawNodes(in_runs.dc, 1, nullptr, points, 0), E_POINTER);
    for (MemoryCanvas* canvas : {&in_runs, &in_turn}) {
        SelectClipRgn(canvas->dc, nullptr);
        SetWindowOrgEx(canvas->dc, 0, 0, nullptr);
    }
}

// Bent routes on a picture in memory set their bends from the pixels one drawing of each bend's
// shape left, with the level legs drawn on into them: in the pens the layers hand out (and pens
// that keep the curve), every bent shape, radius, slant, direction and line style, near the
// picture's edges, under a clip of many pieces and with the window origin moved, each activity
// in turn sets what the activity drawn through its curves sets, and leaves the pen there too.
TEST(Drawing, BentRoutesFromTheirBendsPixelsSetWhatTheirCurvesSet)
{
    constexpr int kW = 200, kH = 150;
    MemoryCanvas by_pixels(kW, kH), by_curves(kW, kH);
    auto setting = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    auto drawing = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    static_cast<CVeltaDrawHelper*>(drawing.get())->set_bend_pixels(false);
    auto make_pen = [](int kind) -> HPEN {
        const LOGBRUSH lb{BS_SOLID, RGB(0, 0, 255), 0};
        switch (kind) {
        case 0:
            return CreatePen(PS_SOLID, 0, RGB(200, 0, 0));
        case 1:
            return CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        case 2:  // the layers' one-pixel pen: square ends
            return ExtCreatePen(PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_SQUARE, 1, &lb, 0, nullptr);
        case 3:
            return ExtCreatePen(PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT, 1, &lb, 0, nullptr);
        case 4:
            return ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 0, nullptr);
        case 5: {  // the layers' pen of a part hidden by holidays
            const DWORD dashes[2] = {3, 3};
            return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_JOIN_BEVEL | PS_ENDCAP_SQUARE, 1, &lb, 2, dashes);
        }
        case 6:
            return CreatePen(PS_DOT, 0, RGB(0, 120, 0));
        default:  // wide: through the curve
            return CreatePen(PS_SOLID, 3, RGB(0, 120, 0));
        }
    };
    unsigned seed = 2468;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    const SHORT shapes[] = {3, 5, 6};
    int inked = 0;
    for (int round = 0; round < 400; ++round) {
        const bool clipped = round % 3 == 1, moved = round % 4 == 2;
        const int kind = next(8);
        const bool opaque = next(4) == 0;  // a styled pen's gaps in the background colour
        const SHORT shape = shapes[next(3)], radius = static_cast<SHORT>(2 + next(6));
        const SHORT style = static_cast<SHORT>(next(4) == 0 ? 3 + 2 * next(2) : 0);
        const LONG slant = next(2);
        const LONG start_offset = next(4) != 0, end_offset = next(4) != 0;
        // Routes inside, across the picture's edges and partly off it, some with short legs.
        const POINT p1{next(kW + 120) - 60, next(kH + 120) - 60};
        const int span = next(3) == 0 ? 3 + next(12) : 20 + next(60);
        const POINT p2{p1.x + (next(2) ? span : -span),
                       p1.y + (next(2) ? 1 : -1) * (next(3) == 0 ? 2 + next(10) : 14 + next(40))};
        const std::string what = "round " + std::to_string(round) + " shape " + std::to_string(shape) + " radius " +
                                 std::to_string(radius) + " style " + std::to_string(style) + " pen " +
                                 std::to_string(kind) + (opaque ? " opaque" : "") + " from " + std::to_string(p1.x) +
                                 "," + std::to_string(p1.y) + " to " + std::to_string(p2.x) + "," +
                                 std::to_string(p2.y);
        platform::GdiOwner<HPEN> pen(make_pen(kind));
        platform::GdiOwner<HRGN> clip(CreateRectRgn(0, 0, 0, 0));
        for (int x = next(9); x < kW; x += 9 + next(9)) {
            platform::GdiOwner<HRGN> piece(CreateRectRgn(x, -10, x + 3 + next(5), kH + 10));
            CombineRgn(clip.get(), clip.get(), piece.get(), RGN_OR);
        }
        POINT at[2];
        int i = 0;
        for (auto [canvas, helper] : {std::pair{&by_pixels, setting.get()}, {&by_curves, drawing.get()}}) {
            HDC dc = canvas->dc;
            canvas->clear();
            SetWindowOrgEx(dc, moved ? 5 : 0, moved ? -3 : 0, nullptr);
            SelectClipRgn(dc, clipped ? clip.get() : nullptr);
            SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
            SetBkColor(dc, RGB(250, 250, 0));
            helper->put_NodeRadius(radius);
            helper->put_LineShape(shape);
            helper->put_LineStyle(style);
            helper->put_DispMode(0);
            helper->put_IsSlant(slant);
            helper->put_IsStartNodeOffset(start_offset);
            helper->put_IsEndNodeOffset(end_offset);
            helper->put_ArrowColor(RGB(0, 0, 255));
            helper->put_STDx((p1.x + p2.x) / 2);
            helper->put_STDy(p1.y + (p2.y - p1.y) / 3);
            const HGDIOBJ old = SelectObject(dc, pen.get());
            helper->DrawActivity2(dc, p1, p2, 0);
            MoveToEx(dc, 0, 0, &at[i++]);
            SelectObject(dc, old);
            SelectClipRgn(dc, nullptr);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            SetBkMode(dc, OPAQUE);
        }
        EXPECT_EQ(at[0].x, at[1].x) << what;
        EXPECT_EQ(at[0].y, at[1].y) << what;
        const QImage picture = by_curves.image();
        ASSERT_TRUE(by_pixels.image() == picture) << what;
        QImage blank(picture.size(), picture.format());
        blank.fill(Qt::white);
        inked += picture != blank ? 1 : 0;
    }
    EXPECT_GT(inked, 120);
    // Most bends were set from their pixels.
    EXPECT_GT(static_cast<CVeltaDrawHelper*>(setting.get())->bends_set(), 60u);
}

// Whole activities under a clip of many pieces (as the holiday columns make, or a repaint of part
// of the view): every route shape, line style, display mode and pen the layers hand out, across
// the pieces and off the picture, sets what the same activity drawn without a clip and cut to it
// sets; otherwise a partial repaint leaves seams. The helper is given its settings before each
// draw, as the layer does: a draw ends by resetting the arrow colour and may straighten the route.
TEST(Drawing, ActivitiesUnderAClipSetWhatTheFullActivitiesCutToItSet)
{
    constexpr int kW = 240, kH = 200;
    MemoryCanvas full(kW, kH), cut(kW, kH), clipped(kW, kH);
    platform::GdiOwner<HRGN> clip(CreateRectRgn(20, 0, 34, kH));
    for (const RECT r : {RECT{70, 0, 76, kH}, RECT{120, 10, 150, 140}, RECT{0, 100, kW, 104}, RECT{180, 0, 181, kH}}) {
        platform::GdiOwner<HRGN> piece(CreateRectRgnIndirect(&r));
        CombineRgn(clip.get(), clip.get(), piece.get(), RGN_OR);
    }
    auto helper = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    unsigned seed = 4321;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    // The pens: cosmetic, wide, dashed, dash-dotted and dotted.
    auto make_pen = [](int kind, int w) -> HPEN {
        const LOGBRUSH lb{BS_SOLID, RGB(0, 0, 255), 0};
        const DWORD base = PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT;
        const DWORD dash[2] = {DWORD(3 * w), DWORD(3 * w)};
        const DWORD dash_dot[4] = {DWORD(9 * w), DWORD(3 * w), DWORD(3 * w), DWORD(3 * w)};
        switch (kind) {
        case 0:
            return CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
        case 1:
            return ExtCreatePen(base | PS_SOLID, w, &lb, 0, nullptr);
        case 2:
            return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 2, dash);
        case 3:
            return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 4, dash_dot);
        default:
            return CreatePen(PS_DOT, 0, RGB(0, 0, 255));
        }
    };
    int inked = 0;
    for (int round = 0; round < 600; ++round) {
        const int kind = next(5), w = 1 + next(6);
        const SHORT shape = static_cast<SHORT>(next(7)), style = static_cast<SHORT>(next(6));
        const SHORT mode = static_cast<SHORT>(next(3) == 0 ? 2 : next(2)), hide = static_cast<SHORT>(next(4));
        const LONG slant = next(2), start_offset = next(2), end_offset = next(2), across = next(2);
        const POINT p1{next(kW + 40) - 20, next(kH + 40) - 20};
        POINT p2{next(kW + 40) - 20, next(kH + 40) - 20};
        if (next(4) == 0) p2.y = p1.y;
        if (next(8) == 0) p2.x = p1.x;
        const SHORT radius = static_cast<SHORT>(2 + next(6));
        const OLE_COLOR colour = RGB(next(256), 0, 200);
        platform::GdiOwner<HPEN> pen(make_pen(kind, w));
        full.clear();
        cut.clear();
        clipped.clear();
        SelectClipRgn(clipped.dc, clip.get());
        for (HDC dc : {full.dc, clipped.dc}) {
            helper->put_NodeRadius(radius);
            helper->put_LineShape(shape);
            helper->put_LineStyle(style);
            helper->put_DispMode(mode);
            helper->put_HideType(hide);
            helper->put_IsSlant(slant);
            helper->put_IsStartNodeOffset(start_offset);
            helper->put_IsEndNodeOffset(end_offset);
            helper->put_ArrowColor(colour);
            helper->put_ArrowWeight(static_cast<SHORT>(std::max(1, w / 3)));
            helper->put_STDx((p1.x + p2.x) / 2);
            helper->put_STDy(p1.y + 7);
            const HGDIOBJ old = SelectObject(dc, pen.get());
            helper->DrawActivity2(dc, p1, p2, across);
            SelectObject(dc, old);
        }
        SelectClipRgn(cut.dc, clip.get());
        BitBlt(cut.dc, 0, 0, kW, kH, full.dc, 0, 0, SRCCOPY);
        SelectClipRgn(cut.dc, nullptr);
        SelectClipRgn(clipped.dc, nullptr);
        const QImage got = clipped.image();
        ASSERT_TRUE(cut.image() == got) << "round " << round << " shape " << shape << " style " << style << " mode "
                                        << mode << " pen " << kind << " width " << w << " from " << p1.x << "," << p1.y
                                        << " to " << p2.x << "," << p2.y;
        QImage blank(got.size(), got.format());
        blank.fill(Qt::white);
        inked += got != blank ? 1 : 0;
    }
    // Most rounds set pixels inside the clip: the comparison was not between two empty pictures.
    EXPECT_GT(inked, 300);
}

// Node circles on a picture in memory (filled and outlined in one call) set the pixels the
// recording context's two calls set: every radius, pen width and brush, across a clip's edges
// and the picture's.
TEST(Drawing, NodeCirclesInMemorySetThePixelsOfTheTwoCalls)
{
    constexpr int kW = 70, kH = 50;
    MemoryCanvas memory(kW, kH);
    platform::GdiOwner<HDC> recording(platform::CreateRecordingDC(kW, kH));
    platform::GdiOwner<HRGN> clip(CreateRectRgn(10, 0, 30, kH));
    platform::GdiOwner<HRGN> piece(CreateRectRgn(0, 30, kW, 44));
    CombineRgn(clip.get(), clip.get(), piece.get(), RGN_OR);
    auto helper = make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
    unsigned seed = 777;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    int inked = 0;
    for (int round = 0; round < 160; ++round) {
        const SHORT radius = static_cast<SHORT>(1 + next(12));
        const POINT at{next(kW + 20) - 10, next(kH + 20) - 10};
        const SHORT style = next(2) ? 2 : 3;  // with the window's brush, or the context's
        const bool clipped = next(2) != 0;
        platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, next(4), RGB(next(256), 0, next(256))));
        platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(RGB(0, next(256), 128)));
        helper->put_NodeRadius(radius);
        std::string pictures[2];
        int i = 0;
        for (HDC dc : {memory.dc, recording.get()}) {
            PatBlt(dc, 0, 0, kW, kH, WHITENESS);
            SelectClipRgn(dc, clipped ? clip.get() : nullptr);
            const HGDIOBJ old_pen = SelectObject(dc, pen.get());
            const HGDIOBJ old_brush = SelectObject(dc, brush.get());
            helper->DrawNode(dc, style, at, 0);
            SelectObject(dc, old_brush);
            SelectObject(dc, old_pen);
            SelectClipRgn(dc, nullptr);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const COLORREF c = GetPixel(dc, x, y);
                    pictures[i].append(reinterpret_cast<const char*>(&c), sizeof c);
                }
            ++i;
        }
        EXPECT_EQ(pictures[0], pictures[1]) << "round " << round << " radius " << radius << " at " << at.x << ","
                                            << at.y << " style " << style << (clipped ? " clipped" : "");
        inked += pictures[0].find_first_not_of('\xff') != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(inked, 100);
}

}  // namespace
