// Pixel semantics of lines, shapes, raster operations, blits and objects on memory DCs.
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <semaphore>
#include <thread>
#include <vector>

#include "gdi_test_util.h"

namespace {

using gdi_test::Surface;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Each thread remembers the handles it found live: a handle deleted on another thread is dead to
// a thread that used it just before, and a drawing call on a deleted context fails.
TEST(GdiObjects, AHandleDeletedElsewhereIsDeadToTheThreadThatUsedIt)
{
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = CreateCompatibleDC(nullptr);
    std::binary_semaphore used(0), deleted(0);
    DWORD before = 0, after = 0;
    BOOL drew = TRUE;
    std::thread other([&] {
        before = GetObjectType(brush);
        SetBkMode(dc, TRANSPARENT);
        used.release();
        deleted.acquire();
        after = GetObjectType(brush);
        drew = Rectangle(dc, 0, 0, 4, 4);
    });
    used.acquire();
    DeleteObject(brush);
    DeleteDC(dc);
    deleted.release();
    other.join();
    EXPECT_EQ(before, static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(after, 0u);
    EXPECT_FALSE(drew);
}

// A thread that found handles live still finds them live while others leave, and finds those that
// left dead: after one removal, a few and many, the doomed one first, last or among them.
TEST(GdiObjects, AThreadForgetsTheHandlesThatLeftAndKeepsTheOthers)
{
    for (const int others : {0, 2, 62, 63, 64, 200}) {
        HBRUSH kept[3], doomed = CreateSolidBrush(RGB(4, 5, 6));
        for (HBRUSH& b : kept)
            b = CreateSolidBrush(RGB(1, 2, 3));
        std::binary_semaphore used(0), deleted(0);
        DWORD after_kept[3] = {}, after_doomed = 1;
        std::thread other([&] {
            GetObjectType(doomed);
            for (HBRUSH b : kept)
                GetObjectType(b);
            used.release();
            deleted.acquire();
            after_doomed = GetObjectType(doomed);
            for (int i = 0; i < 3; ++i)
                after_kept[i] = GetObjectType(kept[i]);
        });
        used.acquire();
        // The doomed brush leaves among others, first, last or in the middle.
        for (int i = 0; i <= others; ++i) {
            if (i == others / 2) {
                DeleteObject(doomed);
            } else {
                DeleteObject(CreateSolidBrush(RGB(7, 8, 9)));
            }
        }
        deleted.release();
        other.join();
        EXPECT_EQ(after_doomed, 0u) << others;
        for (DWORD t : after_kept)
            EXPECT_EQ(t, static_cast<DWORD>(OBJ_BRUSH)) << others;
        for (HBRUSH b : kept)
            DeleteObject(b);
    }
}

// A thread's own deletions keep what it knows of the other handles: each handle it deleted is dead
// to it at once, whatever else it made, used or deleted since, and a deletion on another thread in
// between still makes the handle that left dead to it, however many handles it has used.
TEST(GdiObjects, AThreadsOwnDeletionsLeaveTheRestLiveAndTheDeletedDead)
{
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 300; ++i)
        brushes.push_back(CreateSolidBrush(RGB(i & 0xFF, 1, 2)));
    for (HBRUSH b : brushes)
        ASSERT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
    for (std::size_t i = 0; i < brushes.size(); i += 2) {
        DeleteObject(brushes[i]);
        EXPECT_EQ(GetObjectType(brushes[i]), 0u) << i;
        // A new object may take the freed place: it is live, the old handle's other users aside.
        const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
        DeleteObject(pen);
        EXPECT_EQ(GetObjectType(pen), 0u) << i;
    }
    for (std::size_t i = 0; i < brushes.size(); ++i)
        EXPECT_EQ(GetObjectType(brushes[i]), i % 2 ? static_cast<DWORD>(OBJ_BRUSH) : 0u) << i;
    int not_an_object = 0;
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(&not_an_object)), 0u) << "a foreign pointer";

    // Another thread deletes one this thread used; this thread then deletes one of its own.
    HBRUSH elsewhere = brushes[1], own = brushes[3];
    ASSERT_EQ(GetObjectType(elsewhere), static_cast<DWORD>(OBJ_BRUSH));
    std::thread([&] { DeleteObject(elsewhere); }).join();
    DeleteObject(own);
    EXPECT_EQ(GetObjectType(elsewhere), 0u);
    EXPECT_EQ(GetObjectType(own), 0u);
    for (std::size_t i = 5; i < brushes.size(); i += 2) {
        EXPECT_EQ(GetObjectType(brushes[i]), static_cast<DWORD>(OBJ_BRUSH)) << i;
        DeleteObject(brushes[i]);
    }
}

// Lines of one-pixel pens are written straight into the raster (solid level and upright ones as
// runs, others pixel by pixel): they must set exactly the pixels Qt's stroker sets for the same
// line through the same clip, whichever way they run, however far their ends lie, through a clip
// of many pieces or none, from a shifted window origin and with each kind of one-pixel pen, solid
// or dashed.
// `line` makes each line's ends from the random source it is given.
using RandomInt = std::function<int(int, int)>;
void expect_lines_as_the_stroker_draws(const std::function<std::pair<POINT, POINT>(const RandomInt&, int)>& line)
{
    constexpr int kW = 48, kH = 36;
    std::uint32_t seed = 12345;
    const RandomInt next = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    // Each pen with the pen Qt is given for it.
    auto geometric = [](DWORD style, COLORREF colour, std::vector<DWORD> dashes = {}) {
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        return ExtCreatePen(PS_GEOMETRIC | style, 1, &brush, static_cast<DWORD>(dashes.size()),
                            dashes.empty() ? nullptr : dashes.data());
    };
    auto cosmetic = [](DWORD style, COLORREF colour, std::vector<DWORD> dashes) {
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        return ExtCreatePen(PS_COSMETIC | style, 1, &brush, static_cast<DWORD>(dashes.size()),
                            dashes.empty() ? nullptr : dashes.data());
    };
    auto qpen = [](COLORREF colour, bool cosmetic, Qt::PenCapStyle cap, QList<qreal> dashes = {}) {
        QPen q{QColor(qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)))};
        if (cosmetic)
            q.setWidth(0);
        else
            q.setWidthF(1);
        q.setCapStyle(cap);
        q.setJoinStyle(Qt::MiterJoin);
        if (!dashes.isEmpty()) q.setDashPattern(dashes);
        return q;
    };
    const struct {
        HPEN pen;
        QPen drawn;
    } pens[] = {
        {CreatePen(PS_SOLID, 0, RGB(200, 10, 30)), qpen(RGB(200, 10, 30), true, Qt::FlatCap)},
        {CreatePen(PS_SOLID, 1, RGB(10, 120, 30)), qpen(RGB(10, 120, 30), true, Qt::FlatCap)},
        {CreatePen(PS_INSIDEFRAME, 1, RGB(0, 0, 250)), qpen(RGB(0, 0, 250), true, Qt::FlatCap)},
        {static_cast<HPEN>(GetStockObject(DC_PEN)), qpen(RGB(90, 40, 160), true, Qt::FlatCap)},
        {geometric(PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, RGB(1, 2, 3)), qpen(RGB(1, 2, 3), false, Qt::SquareCap)},
        {geometric(PS_ENDCAP_FLAT, RGB(4, 5, 6)), qpen(RGB(4, 5, 6), false, Qt::FlatCap)},
        {geometric(PS_ENDCAP_ROUND, RGB(7, 8, 9)), qpen(RGB(7, 8, 9), false, Qt::RoundCap)},
        {CreatePen(PS_DOT, 1, RGB(30, 0, 0)), qpen(RGB(30, 0, 0), true, Qt::FlatCap, {3, 3})},
        {CreatePen(PS_DASH, 0, RGB(31, 0, 0)), qpen(RGB(31, 0, 0), true, Qt::FlatCap, {18, 6})},
        {CreatePen(PS_DASHDOTDOT, 1, RGB(32, 0, 0)), qpen(RGB(32, 0, 0), true, Qt::FlatCap, {9, 3, 3, 3, 3, 3})},
        {cosmetic(PS_ALTERNATE, RGB(33, 0, 0), {}), qpen(RGB(33, 0, 0), true, Qt::FlatCap, {1, 1})},
        // A dash of no length, and an odd count of dashes, which repeat twice over.
        {cosmetic(PS_USERSTYLE, RGB(34, 0, 0), {4, 0, 1}),
         qpen(RGB(34, 0, 0), true, Qt::FlatCap, {4, 0.0001, 1, 4, 0.0001, 1})},
        {geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, RGB(35, 0, 0), {3, 2}),
         qpen(RGB(35, 0, 0), false, Qt::FlatCap, {3, 2})},
        {geometric(PS_USERSTYLE | PS_ENDCAP_SQUARE, RGB(36, 0, 0), {5, 1, 2, 1}),
         qpen(RGB(36, 0, 0), false, Qt::SquareCap, {5, 1, 2, 1})},
    };
    constexpr int kPens = static_cast<int>(std::size(pens));
    int mismatched = 0;
    for (int round = 0; round < 700; ++round) {
        Surface s(kW, kH);
        const auto& pen = pens[round % kPens];
        const HGDIOBJ old = SelectObject(s.dc, pen.pen);
        SetDCPenColor(s.dc, RGB(90, 40, 160));
        SetBkMode(s.dc, TRANSPARENT);  // dashes without the background in their gaps
        const POINT origin{next(-3, 3), next(-3, 3)};
        SetWindowOrgEx(s.dc, origin.x, origin.y, nullptr);
        QRegion clip;
        const bool clipped = round % 3 != 1;
        if (clipped) {
            // Mostly a few pieces; now and then more than are worth visiting pixel by pixel, or
            // narrow columns or rows across the device, as a view's holiday columns.
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            const int kind = round % 5;
            const int pieces = kind == 0 ? 40 : kind == 2 || kind == 3 ? 12 : 4;
            for (int k = 0; k < pieces; ++k) {
                int x = next(0, kW - 2), y = next(0, kH - 2), w = next(1, 14), h = next(1, 14);
                if (kind == 2) y = -2, h = kH + 4, w = next(1, 3);
                if (kind == 3) x = -2, w = kW + 4, h = next(1, 3);
                HRGN piece = CreateRectRgn(x, y, x + w, y + h);
                CombineRgn(region, region, piece, RGN_OR);
                DeleteObject(piece);
                clip += QRect(x, y, w, h);
            }
            ExtSelectClipRgn(s.dc, region, RGN_COPY);
            DeleteObject(region);
        }
        QImage expected = s.image().copy();
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (clipped) p.setClipRegion(clip);
        p.setPen(pen.drawn);
        for (int k = 0; k < 12; ++k) {
            const auto [a, b] = line(next, k);
            MoveToEx(s.dc, a.x + origin.x, a.y + origin.y, nullptr);
            LineTo(s.dc, b.x + origin.x, b.y + origin.y);
            p.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
        }
        p.end();
        SelectObject(s.dc, old);
        if (s.image().convertToFormat(QImage::Format_RGB32) != expected.convertToFormat(QImage::Format_RGB32))
            ++mismatched;
    }
    for (const auto& pen : pens)
        DeleteObject(pen.pen);
    EXPECT_EQ(mismatched, 0);
}

TEST(GdiRaster, LevelLinesSetThePixelsOfTheStroker)
{
    constexpr int kW = 48, kH = 36;
    expect_lines_as_the_stroker_draws([](const RandomInt& next, int k) {
        const int far = k % 4 == 0 ? 200000 : 8;
        const bool level = next(0, 1) != 0;
        const int across = level ? next(-2, kH + 2) : next(-2, kW + 2);
        const int from = next(-far, (level ? kW : kH) + far), to = next(-far, (level ? kW : kH) + far);
        return level ? std::pair{POINT{from, across}, POINT{to, across}}
                     : std::pair{POINT{across, from}, POINT{across, to}};
    });
}

// Slanted lines: steep and shallow, both diagonals, a pixel's rise over a long run, ends on the
// device's edges, a pixel past them and far beyond (where the stroker cuts the line first).
TEST(GdiRaster, SlantedLinesSetThePixelsOfTheStroker)
{
    constexpr int kW = 48, kH = 36;
    expect_lines_as_the_stroker_draws([](const RandomInt& next, int k) {
        switch (k % 6) {
        case 0: {  // anywhere near the device
            return std::pair{POINT{next(-6, kW + 6), next(-6, kH + 6)}, POINT{next(-6, kW + 6), next(-6, kH + 6)}};
        }
        case 1: {  // a diagonal either way
            const int x = next(-4, kW), y = next(-4, kH), n = next(1, 40), sx = next(0, 1) ? 1 : -1;
            return std::pair{POINT{x, y}, POINT{x + sx * n, y + n}};
        }
        case 2: {  // nearly level or nearly upright
            const int x = next(0, kW), y = next(0, kH), n = next(2, 60), d = next(0, 1) ? 1 : -1;
            return next(0, 1) ? std::pair{POINT{x - n, y}, POINT{x + n, y + d}}
                              : std::pair{POINT{x, y - n}, POINT{x + d, y + n}};
        }
        case 3: {  // ends on the edges and a pixel past them
            const int xs[] = {-1, 0, kW - 1, kW, kW + 1};
            const int ys[] = {-1, 0, kH - 1, kH, kH + 1};
            return std::pair{POINT{xs[next(0, 4)], next(-1, kH + 1)}, POINT{next(-1, kW + 1), ys[next(0, 4)]}};
        }
        case 4: {  // far beyond the device
            const int far = 200000;
            return std::pair{POINT{next(-far, far), next(-far, far)}, POINT{next(-far, far), next(-far, far)}};
        }
        default: {  // one end far off, the other inside
            const int far = next(0, 1) ? 5000 : 70000;
            return std::pair{POINT{next(0, kW - 1), next(0, kH - 1)}, POINT{next(-far, far), next(-far, far)}};
        }
        }
    });
}

// Lines that rise a pixel only every few pixels or more (a route's leg leant by a few pixels over
// the view's height), either way, short and across the device and far past it, from a slope just
// gentle enough to be set a stretch at a time to a rise of one pixel over the whole line. Some,
// cut at the device's edge, reach a whole pixel exactly on a step, where a stretch ends.
TEST(GdiRaster, GentlyLeaningLinesSetThePixelsOfTheStroker)
{
    constexpr int kW = 48, kH = 36;
    expect_lines_as_the_stroker_draws([](const RandomInt& next, int k) {
        static constexpr POINT kOnAStep[][2] = {
            {{0, 12}, {776, 60}},     {{16, 29}, {4582, 312}}, {{41, 4}, {65, 392}},      {{29, 4}, {1812, 28856}},
            {{41, 32}, {-904, -119}}, {{45, 33}, {26, -78}},   {{31, 25}, {-69059, 255}}, {{36, 19}, {40, -74}},
        };
        if (k % 4 == 0) {
            const auto& line = kOnAStep[next(0, static_cast<int>(std::size(kOnAStep)) - 1)];
            return next(0, 1) ? std::pair{line[0], line[1]} : std::pair{line[1], line[0]};
        }
        const int lengths[] = {4, 5, 9, 17, 40, 70, 300, 5000};
        const int length = lengths[next(0, 7)] * (next(0, 1) ? 1 : -1);
        const int rise = k % 3 == 0 ? next(-1, 1) : next(-std::abs(length) / 4, std::abs(length) / 4);
        const bool shallow = next(0, 1) != 0;
        const int x = next(-4, kW + 4), y = next(-4, kH + 4);
        // The longest start this far before their point (x, y), which may lie beyond the device.
        const int back = std::abs(length) > 1000 ? next(0, std::abs(length)) * (length < 0 ? -1 : 1) : 0;
        return shallow ? std::pair{POINT{x - back, y}, POINT{x - back + length, y + rise}}
                       : std::pair{POINT{x, y - back}, POINT{x + rise, y - back + length}};
    });
}

TEST(GdiRaster, RectanglesAndLinesExcludeTheirRightAndBottomEdges)
{
    Surface s(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, red);
    Rectangle(s.dc, 2, 2, 8, 6);
    EXPECT_EQ(s.px(2, 2), kBlack);
    EXPECT_EQ(s.px(7, 5), kBlack) << "the outline runs through the last pixel inside";
    EXPECT_EQ(s.px(8, 5), kWhite);
    EXPECT_EQ(s.px(7, 6), kWhite);
    EXPECT_EQ(s.px(3, 3), RGB(255, 0, 0));

    // Without a pen the filled area is one pixel smaller each way.
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    Rectangle(s.dc, 10, 2, 16, 6);
    EXPECT_EQ(s.px(10, 2), RGB(255, 0, 0));
    EXPECT_EQ(s.px(14, 4), RGB(255, 0, 0));
    EXPECT_EQ(s.px(15, 4), kWhite);
    EXPECT_EQ(s.px(14, 5), kWhite);

    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    MoveToEx(s.dc, 1, 10, nullptr);
    LineTo(s.dc, 5, 10);
    EXPECT_EQ(s.px(1, 10), kBlack);
    EXPECT_EQ(s.px(4, 10), kBlack);
    EXPECT_EQ(s.px(5, 10), kWhite) << "LineTo leaves out the last pixel";
    POINT cp{};
    GetCurrentPositionEx(s.dc, &cp);
    EXPECT_EQ(cp.x, 5);

    RECT r{1, 12, 4, 15};
    FillRect(s.dc, &r, red);
    EXPECT_EQ(s.px(3, 14), RGB(255, 0, 0));
    EXPECT_EQ(s.px(4, 14), kWhite);
    EXPECT_EQ(s.px(3, 15), kWhite);
    SelectObject(s.dc, old);
    DeleteObject(red);
}

TEST(GdiRaster, WidePensAreCentredOnTheLine)
{
    Surface s(20, 20);
    HPEN wide = CreatePen(PS_SOLID, 5, kBlack);
    SelectObject(s.dc, wide);
    MoveToEx(s.dc, 5, 10, nullptr);
    LineTo(s.dc, 15, 10);
    EXPECT_EQ(s.px(10, 8), kBlack);
    EXPECT_EQ(s.px(10, 12), kBlack);
    EXPECT_EQ(s.px(10, 7), kWhite);
    EXPECT_EQ(s.px(10, 13), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

TEST(GdiRaster, HugePenWidthsDrawWithoutOverflow)
{
    // A pen much wider than the surface covers it; one as wide as a width can be is drawn
    // without overflowing the painted-area arithmetic.
    for (const int width : {1000, 0x7FFFFFFF}) {
        Surface s(20, 20);
        HPEN huge = CreatePen(PS_SOLID, width, kBlack);
        SelectObject(s.dc, huge);
        Rectangle(s.dc, 5, 5, 15, 15);
        MoveToEx(s.dc, 2, 2, nullptr);
        LineTo(s.dc, 18, 18);
        if (width == 1000) {
            EXPECT_EQ(s.px(0, 0), kBlack);
            EXPECT_EQ(s.px(19, 19), kBlack);
        }
        SelectObject(s.dc, GetStockObject(BLACK_PEN));
        DeleteObject(huge);
    }
}

TEST(GdiRaster, CosmeticPensStayOnePixelUnderScaling)
{
    // At four pixels per logical unit a width-0 pen and a cosmetic extended pen stay one pixel
    // wide; a geometric width of one unit becomes four pixels.
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    const struct {
        HPEN pen;
        int thickness;
    } cases[] = {
        {CreatePen(PS_SOLID, 0, kBlack), 1},
        {ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 0, nullptr), 1},
        {CreatePen(PS_SOLID, 1, kBlack), 4},
        {ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 1, &lb, 0, nullptr), 4},
    };
    for (const auto& c : cases) {
        Surface s(40, 40);
        SetMapMode(s.dc, MM_ANISOTROPIC);
        SetViewportExtEx(s.dc, 4, 4, nullptr);
        SelectObject(s.dc, c.pen);
        MoveToEx(s.dc, 1, 5, nullptr);
        LineTo(s.dc, 9, 5);
        SelectObject(s.dc, GetStockObject(BLACK_PEN));
        DeleteObject(c.pen);
        const QRect ink = gdi_test::ink_box(s.image(), QRect(12, 0, 8, 40));
        EXPECT_EQ(ink.height(), c.thickness);
    }
}

TEST(GdiRaster, APenDrawnAgainFollowsTheContextsScaleAndColours)
{
    // A pen drawn again under another scale, DC pen colour or background colour draws as a pen
    // made afresh for that drawing does: dashed with opaque gaps, geometric user-styled, wide,
    // and the DC pen (against a plain pen of its colour). The pen is drawn again on one context
    // whose state moves on from round to round, each round with a fresh picture, and on a fresh
    // context each round.
    LOGBRUSH lb{BS_SOLID, RGB(200, 30, 40), 0};
    const DWORD user[] = {3, 2};
    const struct {
        std::function<HPEN()> keep;
        std::function<HPEN(COLORREF)> fresh;
    } pens[] = {
        {[] { return CreatePen(PS_DASH, 0, RGB(10, 120, 30)); },
         [](COLORREF) { return CreatePen(PS_DASH, 0, RGB(10, 120, 30)); }},
        {[&] { return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, &lb, 2, user); },
         [&](COLORREF) { return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, &lb, 2, user); }},
        {[] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 200)); },
         [](COLORREF) { return CreatePen(PS_SOLID, 1, RGB(0, 0, 200)); }},
        {[] { return static_cast<HPEN>(GetStockObject(DC_PEN)); },
         [](COLORREF c) { return CreatePen(PS_SOLID, 0, c); }},
    };
    const struct {
        int scale;
        COLORREF dc_pen, background;
        int rop2 = R2_COPYPEN;
    } rounds[] = {{1, RGB(1, 2, 3), RGB(250, 240, 0)},
                  {3, RGB(90, 0, 90), RGB(250, 240, 0)},
                  {3, RGB(90, 0, 90), RGB(0, 200, 200)},
                  {3, RGB(5, 5, 200), RGB(0, 200, 200)},
                  {3, RGB(5, 5, 200), RGB(0, 200, 200), R2_NOTCOPYPEN},
                  {2, RGB(1, 2, 3), RGB(250, 240, 0)}};
    for (const auto& pen : pens) {
        const HPEN kept = pen.keep();
        Surface again(60, 40);
        for (const auto& r : rounds) {
            Surface fresh(60, 40);
            PatBlt(again.dc, 0, 0, 60, 40, WHITENESS);
            const HPEN made = pen.fresh(r.dc_pen);
            for (Surface* s : {&again, &fresh}) {
                SetMapMode(s->dc, MM_ANISOTROPIC);
                SetViewportExtEx(s->dc, r.scale, r.scale, nullptr);
                SetDCPenColor(s->dc, r.dc_pen);
                SetBkColor(s->dc, r.background);
                SetROP2(s->dc, r.rop2);
                SelectObject(s->dc, s == &again ? kept : made);
                MoveToEx(s->dc, 1, 2, nullptr);
                LineTo(s->dc, 17, 11);
                LineTo(s->dc, 3, 12);
                SelectObject(s->dc, GetStockObject(BLACK_PEN));
            }
            DeleteObject(made);
            EXPECT_EQ(again.image(), fresh.image()) << "round " << (&r - rounds);
        }
        DeleteObject(kept);
    }
}

// Pens of one colour made afresh for each line, one after another on one context (as a drawing
// makes a pen for each figure), each drawing as that pen alone on a fresh context: a pen alike in
// all but its style, width, end caps or dashes draws as itself.
TEST(GdiRaster, PensMadeAfreshForEachLineDrawAsThemselves)
{
    const COLORREF colour = RGB(20, 90, 160);
    const LOGBRUSH lb{BS_SOLID, colour, 0};
    const DWORD dashes_a[] = {2, 2}, dashes_b[] = {4, 1, 1, 1};
    const std::function<HPEN()> pens[] = {
        [&] { return CreatePen(PS_SOLID, 1, colour); },
        [&] { return CreatePen(PS_DOT, 1, colour); },
        [&] { return CreatePen(PS_DASH, 1, colour); },
        [&] { return CreatePen(PS_SOLID, 3, colour); },
        [&] { return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 2, dashes_a); },
        [&] { return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 4, dashes_b); },
        [&] { return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE, 1, &lb, 4, dashes_b); },
        [&] { return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 1, &lb, 0, nullptr); },
        [&] { return CreatePen(PS_DOT, 1, colour); },
    };
    Surface shared(40, 30);
    for (const auto& make : pens) {
        Surface own(40, 30);
        PatBlt(shared.dc, 0, 0, 40, 30, WHITENESS);
        for (Surface* s : {&shared, &own}) {
            SetBkMode(s->dc, TRANSPARENT);
            const HPEN pen = make();
            const HGDIOBJ old = SelectObject(s->dc, pen);
            for (const auto& [a, b] : {std::pair{POINT{2, 3}, POINT{37, 3}}, std::pair{POINT{5, 1}, POINT{5, 28}},
                                       std::pair{POINT{1, 27}, POINT{38, 6}}}) {
                MoveToEx(s->dc, a.x, a.y, nullptr);
                LineTo(s->dc, b.x, b.y);
            }
            SelectObject(s->dc, old);
            DeleteObject(pen);
        }
        EXPECT_EQ(shared.image(), own.image()) << "pen " << (&make - pens);
    }
}

TEST(GdiRaster, EveryBinaryRasterOperation)
{
    const COLORREF pen = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0x33, 0xAA);
    auto inv = [](COLORREF c) { return ~c & 0xFFFFFF; };
    const struct {
        int rop;
        COLORREF expect;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, inv(pen | dst)},
        {R2_MASKNOTPEN, inv(pen) & dst},
        {R2_NOTCOPYPEN, inv(pen)},
        {R2_MASKPENNOT, pen & inv(dst)},
        {R2_NOT, inv(dst)},
        {R2_XORPEN, pen ^ dst},
        {R2_NOTMASKPEN, inv(pen & dst)},
        {R2_MASKPEN, pen & dst},
        {R2_NOTXORPEN, inv(pen ^ dst)},
        {R2_NOP, dst},
        {R2_MERGENOTPEN, inv(pen) | dst},
        {R2_COPYPEN, pen},
        {R2_MERGEPENNOT, pen | inv(dst)},
        {R2_MERGEPEN, pen | dst},
        {R2_WHITE, 0xFFFFFF},
    };
    Surface s(8, 3);
    HPEN p = CreatePen(PS_SOLID, 0, pen);
    SelectObject(s.dc, p);
    for (const auto& c : cases) {
        SetROP2(s.dc, R2_COPYPEN);
        SetPixel(s.dc, 1, 1, dst);
        SetROP2(s.dc, c.rop);
        MoveToEx(s.dc, 0, 1, nullptr);
        LineTo(s.dc, 3, 1);
        EXPECT_EQ(s.px(1, 1), c.expect) << "rop2 " << c.rop;
    }
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
}

TEST(GdiRaster, BlitsWithTernaryRasterOperations)
{
    const COLORREF a = RGB(0xF0, 0x0F, 0x55), b = RGB(0xCC, 0x33, 0xAA), pat = RGB(0x81, 0x42, 0x24);
    Surface src(4, 4), dst(4, 4);
    HBRUSH ba = CreateSolidBrush(a), bb = CreateSolidBrush(b), bp = CreateSolidBrush(pat);
    RECT all{0, 0, 4, 4};
    FillRect(src.dc, &all, ba);
    SelectObject(dst.dc, bp);
    const struct {
        DWORD rop;
        COLORREF expect;
    } cases[] = {
        {SRCCOPY, a},
        {SRCAND, a & b},
        {SRCPAINT, a | b},
        {SRCINVERT, a ^ b},
        {NOTSRCCOPY, ~a & 0xFFFFFF},
        {SRCERASE, a & ~b & 0xFFFFFF},
        {MERGECOPY, a & pat},
        {PATCOPY, pat},
        {PATINVERT, pat ^ b},
        {DSTINVERT, ~b & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
        {MERGEPAINT, (~a & 0xFFFFFF) | b},
    };
    for (const auto& c : cases) {
        FillRect(dst.dc, &all, bb);
        EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(dst.px(1, 1), c.expect) << std::hex << c.rop;
        EXPECT_EQ(dst.px(2, 2), c.expect) << std::hex << c.rop;
        EXPECT_EQ(dst.px(3, 3), b) << "outside the destination rectangle";
    }
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY)) << "a source operation needs a source";
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 4, 4, PATINVERT));
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 4, 4, PATINVERT));
    EXPECT_EQ(dst.px(3, 3), b) << "PATINVERT twice restores";
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 4, 4, SRCCOPY));
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    for (HBRUSH h : {ba, bb, bp})
        DeleteObject(h);
}

// A 32-bit top-down DIB section whose pixels the test writes, fourth byte included.
struct DibSurface {
    DibSurface(int w, int h) : width(w), height(h)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~DibSurface()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    std::uint32_t* bits = nullptr;
};

// The ternary truth table over (pattern, source, destination), bit by bit.
std::uint32_t rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        r |= ((rop >> (16 + index)) & 1u) << bit;
    }
    return r;
}

TEST(GdiRaster, CommonTransfersGiveTheTruthTablesPixelsUnderAClip)
{
    // The usual operations take quicker paths than the general one; their results must be the
    // general one's to the byte: opaque, inside the clip region only, whatever the fourth byte
    // of a source or destination pixel held.
    DibSurface src(8, 6), dst(8, 6);
    ASSERT_TRUE(src.bits && dst.bits);
    const COLORREF brush_colour = RGB(0x12, 0x9A, 0xF0);
    HBRUSH brush = CreateSolidBrush(brush_colour);
    SelectObject(dst.dc, brush);
    HRGN clip = CreateRectRgn(0, 0, 5, 2);
    HRGN lower = CreateRectRgn(2, 2, 8, 5);
    CombineRgn(clip, clip, lower, RGN_OR);
    auto in_clip = [](int x, int y) { return (y < 2 && x < 5) || (y >= 2 && y < 5 && x >= 2); };
    const std::uint32_t pat = 0xF0 | 0x9A << 8 | 0x12 << 16;  // the brush as a pixel
    for (DWORD rop : {WHITENESS, BLACKNESS, PATCOPY, DSTINVERT, PATINVERT, SRCCOPY, SRCAND, SRCINVERT}) {
        for (int i = 0; i < 48; ++i) {
            src.bits[i] = 0x00000000u | static_cast<std::uint32_t>(i * 0x050321 + 0x10);  // fourth byte 0
            dst.bits[i] = 0x7F000000u | static_cast<std::uint32_t>(i * 0x031507 + 0x2A);
        }
        const std::vector<std::uint32_t> before(dst.bits, dst.bits + 48);
        SelectClipRgn(dst.dc, clip);
        if (rop == SRCCOPY || rop == SRCAND || rop == SRCINVERT)
            EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 6, 4, src.dc, 0, 0, rop));
        else
            EXPECT_TRUE(PatBlt(dst.dc, 1, 1, 6, 4, rop));
        SelectClipRgn(dst.dc, nullptr);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t d = before[y * 8 + x];
                std::uint32_t expect = d;
                if (x >= 1 && x < 7 && y >= 1 && y < 5 && in_clip(x, y))
                    expect = 0xFF000000u | rop3(rop, pat, src.bits[(y - 1) * 8 + (x - 1)] & 0xFFFFFF, d & 0xFFFFFF);
                EXPECT_EQ(dst.bits[y * 8 + x], expect) << std::hex << "rop " << rop << " at " << x << "," << y;
            }
    }
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(clip), static_cast<HGDIOBJ>(lower)})
        DeleteObject(h);
}

TEST(GdiRaster, TransfersThroughTallAndEdgePiecesGiveTheTruthTablesPixels)
{
    // The quick paths walk each piece of the clip row by row: pieces taller and shorter than the
    // rows they look ahead, pieces reaching the raster's last rows, shifted window origins and no
    // clip at all must all give the truth table's pixels inside the clip and leave the rest.
    constexpr int kW = 40, kH = 36;
    std::uint32_t seed = 4242;
    auto next = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    DibSurface src(kW, kH), dst(kW, kH);
    ASSERT_TRUE(src.bits && dst.bits);
    HBRUSH brush = CreateSolidBrush(RGB(0x3C, 0xA5, 0x0F));
    const std::uint32_t pat = 0x3C << 16 | 0xA5 << 8 | 0x0F;
    SelectObject(dst.dc, brush);
    const DWORD rops[] = {PATINVERT, DSTINVERT, SRCINVERT, SRCCOPY, PATCOPY, WHITENESS};
    for (int round = 0; round < 240; ++round) {
        for (int i = 0; i < kW * kH; ++i) {
            src.bits[i] = static_cast<std::uint32_t>(next(0, 0x3FFFFFFF)) * 4u + 1u;
            dst.bits[i] = static_cast<std::uint32_t>(next(0, 0x3FFFFFFF)) * 4u + 3u;
        }
        const POINT origin{next(-3, 3), next(-3, 3)};
        SetWindowOrgEx(dst.dc, origin.x, origin.y, nullptr);
        QRegion clip(0, 0, kW, kH);  // device units
        if (round % 5 != 0) {
            clip = QRegion();
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            for (int k = 0; k < 4; ++k) {
                // Narrow and tall, or wide and short; some run past the last row.
                const int w = next(1, round % 2 ? 6 : 30), h = next(1, round % 2 ? 30 : 4);
                const int x = next(-2, kW - 1), y = next(-2, kH - 1);
                HRGN piece = CreateRectRgn(x, y, x + w, y + h);
                CombineRgn(region, region, piece, RGN_OR);
                DeleteObject(piece);
                clip += QRect(x, y, w, h);
            }
            SelectClipRgn(dst.dc, region);  // device units: taken as they are
            DeleteObject(region);
        }
        const DWORD rop = rops[round % 6];
        const QRect r(next(-4, kW - 2), next(-4, kH - 2), next(1, kW), next(1, kH));  // logical
        const std::vector<std::uint32_t> before(dst.bits, dst.bits + kW * kH);
        if (rop == SRCINVERT || rop == SRCCOPY)
            EXPECT_TRUE(BitBlt(dst.dc, r.x(), r.y(), r.width(), r.height(), src.dc, 0, 0, rop));
        else
            EXPECT_TRUE(PatBlt(dst.dc, r.x(), r.y(), r.width(), r.height(), rop));
        SelectClipRgn(dst.dc, nullptr);
        SetWindowOrgEx(dst.dc, 0, 0, nullptr);
        const QRect on = r.translated(-origin.x, -origin.y);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t d = before[y * kW + x];
                std::uint32_t expect = d;
                if (on.contains(x, y) && clip.contains(QPoint(x, y))) {
                    const int sx = x - on.left(), sy = y - on.top();
                    const std::uint32_t s = sx < kW && sy < kH ? src.bits[sy * kW + sx] & 0xFFFFFF : 0;
                    expect = 0xFF000000u | rop3(rop, pat, s, d & 0xFFFFFF);
                }
                ASSERT_EQ(dst.bits[y * kW + x], expect)
                    << std::hex << "rop " << rop << std::dec << " round " << round << " at " << x << "," << y;
            }
    }
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiRaster, TransfersThroughRegionsOfManyPiecesGiveTheTruthTablesPixels)
{
    // The marks and symbols of a network view clip their transfers to regions of many short
    // pieces: a band down a slant (a piece a row), a disc, rows of every width, narrow columns
    // taller than the rows looked ahead. Each piece is walked by its width, in blocks that may
    // overlap; every width must still give the truth table's pixels, and inverting twice must
    // leave each pixel as it was but opaque.
    constexpr int kW = 72, kH = 44;
    struct Shape {
        const char* name;
        std::function<HRGN()> make;
    };
    const Shape shapes[] = {
        {"slanted band",
         [] {
             const POINT band[4] = {{-3, -2}, {5, -2}, {kW + 9, kH + 3}, {kW + 1, kH + 3}};
             return CreatePolygonRgn(band, 4, ALTERNATE);
         }},
        {"disc", [] { return CreateEllipticRgn(5, 3, 36, 34); }},
        {"rows of every width",
         [] {
             HRGN all = CreateRectRgn(0, 0, 0, 0);
             for (int y = 0; y < kH; ++y) {
                 HRGN row = CreateRectRgn((y * 7) % 29 - 2, y, (y * 7) % 29 - 2 + y + 1, y + 1);
                 CombineRgn(all, all, row, RGN_OR);
                 DeleteObject(row);
             }
             return all;
         }},
        {"tall columns",
         [] {
             HRGN all = CreateRectRgn(0, 0, 0, 0);
             for (int w = 1, x = -1; w <= 17; x += w + 1 + (w % 3), ++w) {
                 HRGN column = CreateRectRgn(x, w % 4 - 2, x + w, kH - w % 5 + 2);
                 CombineRgn(all, all, column, RGN_OR);
                 DeleteObject(column);
             }
             return all;
         }},
    };
    DibSurface src(kW, kH), dst(kW, kH);
    ASSERT_TRUE(src.bits && dst.bits);
    HBRUSH brush = CreateSolidBrush(RGB(0x5A, 0x0C, 0xE3));
    const std::uint32_t pat = 0x5A << 16 | 0x0C << 8 | 0xE3;
    SelectObject(dst.dc, brush);
    std::uint32_t seed = 99;
    for (const Shape& shape : shapes) {
        HRGN region = shape.make();
        ASSERT_TRUE(region) << shape.name;
        for (DWORD rop : {PATINVERT, DSTINVERT, SRCINVERT, SRCCOPY, PATCOPY, BLACKNESS}) {
            for (int i = 0; i < kW * kH; ++i) {
                seed = seed * 1664525u + 1013904223u;
                src.bits[i] = seed;
                seed = seed * 1664525u + 1013904223u;
                dst.bits[i] = seed;  // any fourth byte, on both sides
            }
            // The transfer's rectangle leaves a margin of the raster out, and its corner moves the
            // source against the destination.
            const QRect r(2, 1, kW - 5, kH - 2);
            SelectClipRgn(dst.dc, region);
            for (int pass = 0; pass < 2; ++pass) {
                const std::vector<std::uint32_t> before(dst.bits, dst.bits + kW * kH);
                if (rop == SRCINVERT || rop == SRCCOPY)
                    ASSERT_TRUE(BitBlt(dst.dc, r.x(), r.y(), r.width(), r.height(), src.dc, 0, 0, rop));
                else
                    ASSERT_TRUE(PatBlt(dst.dc, r.x(), r.y(), r.width(), r.height(), rop));
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const std::uint32_t d = before[y * kW + x];
                        std::uint32_t expect = d;
                        if (r.contains(x, y) && PtInRegion(region, x, y)) {
                            const std::uint32_t s = src.bits[(y - r.top()) * kW + (x - r.left())] & 0xFFFFFF;
                            expect = 0xFF000000u | rop3(rop, pat, s, d & 0xFFFFFF);
                        }
                        ASSERT_EQ(dst.bits[y * kW + x], expect) << std::hex << shape.name << ", rop " << rop << std::dec
                                                                << ", pass " << pass << " at " << x << "," << y;
                    }
            }
            SelectClipRgn(dst.dc, nullptr);
        }
        DeleteObject(region);
    }
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiRaster, SolidTransfersUnderManyPieceClipsSetThePaintersPixels)
{
    // Solid fills are written into the raster row by row: the same pixels as the painter's own
    // fill of the rectangle through the same clip, for rectangles reaching off the raster, from
    // shifted window origins, through clips of many pieces or none.
    constexpr int kW = 40, kH = 30;
    std::uint32_t seed = 777;
    auto next = [&](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    HBRUSH brush = CreateSolidBrush(RGB(30, 160, 90));
    const struct {
        DWORD rop;
        QRgb colour;
    } fills[] = {{PATCOPY, qRgb(30, 160, 90)}, {WHITENESS, qRgb(255, 255, 255)}, {BLACKNESS, qRgb(0, 0, 0)}};
    for (int round = 0; round < 300; ++round) {
        Surface s(kW, kH);
        PatBlt(s.dc, 0, 0, kW, kH, DSTINVERT);  // a black start, so that white fills show
        SelectObject(s.dc, brush);
        const POINT origin{next(-4, 4), next(-4, 4)};
        SetWindowOrgEx(s.dc, origin.x, origin.y, nullptr);
        QRegion clip;
        if (round % 4 != 0) {
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            for (int k = 0; k < 5; ++k) {
                const int x = next(-5, kW), y = next(-5, kH), w = next(1, 16), h = next(1, 16);
                HRGN piece = CreateRectRgn(x, y, x + w, y + h);
                CombineRgn(region, region, piece, RGN_OR);
                DeleteObject(piece);
                clip += QRect(x, y, w, h);
            }
            SelectClipRgn(s.dc, region);
            DeleteObject(region);
        }
        const auto& fill = fills[round % 3];
        const QRect r(next(-10, kW), next(-10, kH), next(0, 30), next(0, 30));
        QImage expected = s.image().copy();
        {
            QPainter p(&expected);
            if (round % 4 != 0) p.setClipRegion(clip);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(r.translated(-origin.x, -origin.y), QColor::fromRgb(fill.colour));
        }
        EXPECT_TRUE(PatBlt(s.dc, r.x(), r.y(), r.width(), r.height(), fill.rop));
        SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
        ASSERT_EQ(s.image(), expected) << "round " << round;
    }
    DeleteObject(brush);
}

TEST(GdiRaster, ACopyOfABitmapsImageKeepsItsPixelsWhileDrawingGoesOn)
{
    // A memory DC keeps its painter open between calls; a copy taken of the image must not see
    // what is drawn after it was taken.
    Surface s(4, 4);
    PatBlt(s.dc, 0, 0, 4, 4, BLACKNESS);
    const QImage copy = s.image();
    PatBlt(s.dc, 0, 0, 4, 4, WHITENESS);
    MoveToEx(s.dc, 0, 1, nullptr);
    LineTo(s.dc, 4, 1);
    EXPECT_EQ(copy.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(copy.pixel(0, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(s.px(0, 0), kWhite);
    EXPECT_EQ(s.px(0, 1), kBlack);
    // Taking a bitmap out of one DC and into another carries its pixels along.
    HBITMAP bm = s.bitmap;
    SelectObject(s.dc, s.old);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ prev = SelectObject(other, bm);
    EXPECT_EQ(GetPixel(other, 0, 1), kBlack);
    PatBlt(other, 0, 0, 1, 1, BLACKNESS);
    SelectObject(other, prev);
    DeleteDC(other);
    SelectObject(s.dc, bm);
    EXPECT_EQ(s.px(0, 0), kBlack);
}

TEST(GdiRaster, MonochromeBitmapsUseTextAndBackgroundColours)
{
    // A fresh memory DC makes monochrome compatible bitmaps.
    HDC mono_dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mono_dc, 4, 1);
    BITMAP info{};
    ASSERT_EQ(GetObject(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    SelectObject(mono_dc, mono);
    PatBlt(mono_dc, 0, 0, 4, 1, WHITENESS);
    SetPixel(mono_dc, 1, 0, RGB(10, 10, 10));  // dark: black

    Surface colour(4, 1);
    SetTextColor(colour.dc, RGB(255, 0, 0));
    SetBkColor(colour.dc, RGB(0, 0, 255));
    BitBlt(colour.dc, 0, 0, 4, 1, mono_dc, 0, 0, SRCCOPY);
    EXPECT_EQ(colour.px(0, 0), RGB(0, 0, 255)) << "1 bits take the background colour";
    EXPECT_EQ(colour.px(1, 0), RGB(255, 0, 0)) << "0 bits take the text colour";

    // Colour to monochrome: the source's background colour becomes white, the rest black.
    SetBkColor(colour.dc, RGB(255, 0, 0));
    BitBlt(mono_dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono_dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mono_dc, 1, 0), RGB(255, 255, 255));
    DeleteDC(mono_dc);
    DeleteObject(mono);
}

TEST(GdiRaster, StretchBltScalesAndMirrors)
{
    Surface src(2, 1), dst(8, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.px(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.px(2, 0), RGB(0, 0, 255));
    EXPECT_TRUE(StretchBlt(dst.dc, 7, 1, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.px(4, 1), RGB(0, 0, 255)) << "a negative width mirrors";
    EXPECT_EQ(dst.px(7, 1), RGB(255, 0, 0));
}

TEST(GdiRaster, InvertFocusRectAndPixelsRoundTrip)
{
    Surface s(12, 12);
    const QImage before = s.image().copy();
    RECT r{1, 1, 11, 11};
    DrawFocusRect(s.dc, &r);
    EXPECT_EQ(s.px(1, 1), kBlack);
    EXPECT_EQ(s.px(2, 1), kWhite) << "dotted";
    EXPECT_EQ(s.px(5, 5), kWhite) << "only the frame";
    DrawFocusRect(s.dc, &r);
    EXPECT_EQ(s.image(), before);
    InvertRect(s.dc, &r);
    EXPECT_EQ(s.px(10, 10), kBlack);
    EXPECT_EQ(s.px(11, 11), kWhite);
    EXPECT_EQ(SetPixel(s.dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(s.dc, 12, 0), CLR_INVALID);
}

TEST(GdiRaster, GradientFillAndAlphaBlend)
{
    Surface s(64, 64);
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {64, 32, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT gr{0, 1};
    ASSERT_TRUE(GradientFill(s.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(s.px(0, 5), RGB(255, 0, 0));
    EXPECT_NEAR(GetBValue(s.px(63, 5)), 251, 2);
    EXPECT_NEAR(GetRValue(s.px(32, 5)), 127, 2);
    EXPECT_EQ(s.px(10, 32), kWhite);
    TRIVERTEX w[2] = {{0, 32, 0, 0, 0, 0}, {64, 64, 0xFF00, 0xFF00, 0xFF00, 0}};
    ASSERT_TRUE(GradientFill(s.dc, w, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(s.px(5, 32), kBlack);
    EXPECT_NEAR(GetGValue(s.px(5, 48)), 127, 2);
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GradientFill(s.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H)) << "vertex index out of range";

    Surface top(4, 4);
    RECT all{0, 0, 4, 4};
    FillRect(top.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    Surface under(4, 4);
    ASSERT_TRUE(AlphaBlend(under.dc, 0, 0, 4, 4, top.dc, 0, 0, 4, 4, bf));
    EXPECT_NEAR(GetRValue(under.px(2, 2)), 127, 2);
    EXPECT_FALSE(AlphaBlend(under.dc, 0, 0, 4, 4, top.dc, 2, 2, 4, 4, bf)) << "source outside its bitmap";
}

// A picture blended in one pass over a solid colour leaves what the colour's fill and Qt's own
// blend of the picture over it leave: every opacity, every value of every channel, black, white
// and a colour under it, with no clip, a clip of one rectangle and one of several, and a
// rectangle partly off the destination.
TEST(GdiRaster, BlendOverAColourInOnePassLeavesWhatTheFillAndTheBlendLeave)
{
    constexpr int kW = 256, kH = 4;
    QImage picture(kW, kH, QImage::Format_RGB32), under_it(kW + 40, kH + 6, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture.setPixel(x, y, qRgb(x, (x * 37 + y * 11) & 255, (255 - x + y * 5) & 255));
    for (int y = 0; y < under_it.height(); ++y)
        for (int x = 0; x < under_it.width(); ++x)
            under_it.setPixel(x, y, qRgb((x * 5) & 255, (y * 40) & 255, (x + y) & 255));
    HBITMAP source_bits = platform::CreateBitmapFromImage(picture);
    HDC source = CreateCompatibleDC(nullptr);
    const HGDIOBJ source_old = SelectObject(source, source_bits);
    const COLORREF unders[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(10, 200, 33)};
    int mismatched = 0, cases = 0;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (const COLORREF under : unders)
            for (const int clip : {0, 1, 2})
                for (const POINT at : {POINT{20, 3}, POINT{-7, -2}}) {
                    HBITMAP pair_bits = platform::CreateBitmapFromImage(under_it);
                    HBITMAP one_bits = platform::CreateBitmapFromImage(under_it);
                    HDC pair = CreateCompatibleDC(nullptr), one = CreateCompatibleDC(nullptr);
                    const HGDIOBJ pair_old = SelectObject(pair, pair_bits), one_old = SelectObject(one, one_bits);
                    for (HDC dc : {pair, one}) {
                        if (clip == 0) continue;
                        HRGN region = CreateRectRgn(3, 1, kW - 9, kH + 4);
                        if (clip == 2) {
                            HRGN hole = CreateRectRgn(50, 0, 61, 3);
                            CombineRgn(region, region, hole, RGN_DIFF);
                            DeleteObject(hole);
                        }
                        SelectClipRgn(dc, region);
                        DeleteObject(region);
                    }
                    HBRUSH brush = CreateSolidBrush(under);
                    const HGDIOBJ brush_old = SelectObject(pair, brush);
                    PatBlt(pair, at.x, at.y, kW - 2, kH - 1, PATCOPY);
                    SelectObject(pair, brush_old);
                    DeleteObject(brush);
                    const BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
                    ASSERT_TRUE(AlphaBlend(pair, at.x, at.y, kW - 2, kH - 1, source, 1, 1, kW - 2, kH - 1, bf));
                    ASSERT_TRUE(AlphaBlendOverColor(one, at.x, at.y, kW - 2, kH - 1, under, source, 1, 1,
                                                    static_cast<BYTE>(alpha)));
                    ++cases;
                    if (*platform::BitmapImage(pair_bits) != *platform::BitmapImage(one_bits)) {
                        ++mismatched;
                        ADD_FAILURE() << "alpha " << alpha << ", under " << std::hex << under << std::dec << ", clip "
                                      << clip << ", at " << at.x << "," << at.y;
                    }
                    SelectObject(pair, pair_old);
                    SelectObject(one, one_old);
                    DeleteDC(pair);
                    DeleteDC(one);
                    DeleteObject(pair_bits);
                    DeleteObject(one_bits);
                    if (mismatched > 5) break;
                }
    EXPECT_EQ(mismatched, 0) << "of " << cases;
    SelectObject(source, source_old);
    DeleteDC(source);
    DeleteObject(source_bits);
}

TEST(GdiRaster, TransparentBltSkipsTheKeyColour)
{
    Surface src(2, 1), dst(2, 1);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 255));
    SetPixel(src.dc, 1, 0, RGB(0, 128, 0));
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.px(0, 0), kWhite);
    EXPECT_EQ(dst.px(1, 0), RGB(0, 128, 0));
}

TEST(GdiRaster, PatternBrushesTileFromTheBrushOrigin)
{
    // 8x8 half-tone: alternate pixels; a monochrome pattern draws 0 bits in the text colour.
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    DeleteObject(bits);  // the brush keeps its own copy
    Surface s(16, 16);
    SetTextColor(s.dc, RGB(0, 0, 255));
    SetBkColor(s.dc, RGB(255, 255, 0));
    RECT r{0, 0, 16, 16};
    FillRect(s.dc, &r, brush);
    EXPECT_EQ(s.px(0, 0), RGB(255, 255, 0));
    EXPECT_EQ(s.px(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.px(8, 0), RGB(255, 255, 0));
    SetBrushOrgEx(s.dc, 1, 0, nullptr);
    FillRect(s.dc, &r, brush);
    EXPECT_EQ(s.px(0, 0), RGB(0, 0, 255)) << "the pattern moves with the brush origin";
    DeleteObject(brush);
}

bool dark_near(const QImage& img, int x, int y)
{
    return !gdi_test::ink_box(img, QRect(x - 1, y - 1, 3, 3)).isEmpty();
}

TEST(GdiRaster, PathsArcsAndPolyDrawValidation)
{
    Surface s(40, 40);
    BeginPath(s.dc);
    Rectangle(s.dc, 5, 5, 15, 15);
    EndPath(s.dc);
    HRGN r = PathToRegion(s.dc);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 6, 6));
    EXPECT_FALSE(PtInRegion(r, 20, 20));
    EXPECT_FALSE(StrokePath(s.dc)) << "the path was used up";
    DeleteObject(r);

    const POINT pts[] = {{1, 1}, {5, 5}, {9, 9}};
    const BYTE bad[] = {PT_MOVETO, PT_BEZIERTO, PT_LINETO};
    const QImage before = s.image().copy();
    EXPECT_FALSE(PolyDraw(s.dc, pts, bad, 3));
    EXPECT_EQ(s.image(), before) << "a rejected sequence draws nothing";
    EXPECT_FALSE(Polyline(s.dc, pts, 1));
    EXPECT_FALSE(PolyBezier(s.dc, pts, 3));

    // Arc from 3 o'clock to 12 o'clock: the upper right quarter, counter-clockwise.
    Arc(s.dc, 10, 10, 30, 30, 30, 20, 20, 10);
    EXPECT_TRUE(dark_near(s.image(), 26, 13));
    EXPECT_FALSE(dark_near(s.image(), 13, 26));
    SetArcDirection(s.dc, AD_CLOCKWISE);
    Arc(s.dc, 10, 10, 30, 30, 30, 20, 20, 10);
    EXPECT_TRUE(dark_near(s.image(), 13, 26)) << "clockwise goes the long way round";
    POINT cp{};
    MoveToEx(s.dc, 0, 0, nullptr);
    SetArcDirection(s.dc, AD_COUNTERCLOCKWISE);
    ArcTo(s.dc, 10, 10, 30, 30, 30, 20, 20, 10);
    GetCurrentPositionEx(s.dc, &cp);
    EXPECT_NEAR(cp.x, 20, 1);
    EXPECT_NEAR(cp.y, 10, 1);
}

TEST(GdiRaster, FiguresFillWithTheirBrushsColourHoweverManyColoursCameBefore)
{
    // Filled figures get their Qt brush from the colours made last: many colours in turn, the
    // same colour from another brush, and the DC brush changing colour between figures must each
    // fill with the colour asked for.
    Surface s(12, 12);
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < 200; ++i) {
        const COLORREF c = i % 50 == 49 ? RGB(i, 255 - i, 7) : RGB((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 13) & 0xFF);
        HBRUSH brush = CreateSolidBrush(c);
        SelectObject(s.dc, i % 3 == 0 ? GetStockObject(DC_BRUSH) : brush);
        if (i % 3 == 0) SetDCBrushColor(s.dc, c);
        Ellipse(s.dc, 0, 0, 12, 12);
        SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
        ASSERT_EQ(s.px(6, 6), c) << i;
    }
}

TEST(GdiRaster, ObjectsLiveWhileSelected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN) << "deletion waits until the pen is deselected";
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // The pen goes as it is deselected, so what the call hands back to be selected again later
    // is the context's default pen rather than the freed one.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(pen), 0u);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Noto Sans CJK JP");
    HFONT other = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Noto Sans CJK JP");
    SelectObject(dc, font);
    EXPECT_EQ(SelectObject(dc, font), font) << "selected again: it stays";
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(SelectObject(dc, other), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), other) << "a live one comes back as itself";
    DeleteObject(other);
    EXPECT_EQ(SelectObject(dc, pen), nullptr) << "a stale handle is refused";

    const DWORD dashes[] = {6, 3};
    LOGBRUSH lb{BS_SOLID, RGB(9, 9, 9), 0};
    HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3, &lb, 2, dashes);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
    alignas(EXTLOGPEN) BYTE buf[sizeof(EXTLOGPEN) + sizeof(DWORD)];
    ASSERT_GT(GetObject(ext, sizeof buf, buf), 0);
    const auto* elp = reinterpret_cast<const EXTLOGPEN*>(buf);
    EXPECT_EQ(elp->elpWidth, 3u);
    EXPECT_EQ(elp->elpNumEntries, 2u);
    EXPECT_EQ(elp->elpStyleEntry[1], 3u);
    DeleteObject(ext);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, &lb, 0, nullptr), nullptr) << "cosmetic pens are 1 wide";
    EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);

    HGDIOBJ stock = GetStockObject(LTGRAY_BRUSH);
    EXPECT_TRUE(DeleteObject(stock));
    LOGBRUSH got{};
    GetObject(stock, sizeof got, &got);
    EXPECT_EQ(got.lbColor, RGB(192, 192, 192)) << "stock objects survive DeleteObject";
    EXPECT_EQ(GetObjectType(GetStockObject(DEVICE_DEFAULT_FONT)), OBJ_FONT);
    DeleteDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiRaster, SystemColourBrushesAndIndexBrushes)
{
    Surface s(4, 4);
    RECT r{0, 0, 2, 2};
    FillRect(s.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(s.px(0, 0), GetSysColor(COLOR_HIGHLIGHT));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    FillRect(s.dc, &r, face);
    EXPECT_EQ(s.px(1, 1), GetSysColor(COLOR_BTNFACE));
}

// A window's surface reads a memory bitmap in place: the transfers give the truth table's pixels,
// a source reaching past its bitmap gives black there, and the source keeps its own pixels.
TEST(GdiRaster, TransfersOntoAnImageDeviceGiveTheTruthTablesPixelsAndLeaveTheSource)
{
    const COLORREF a = RGB(0xF0, 0x0F, 0x55), c = RGB(0x12, 0x34, 0x56), b = RGB(0xCC, 0x33, 0xAA);
    Surface src(4, 4);
    HBRUSH ba = CreateSolidBrush(a), bc = CreateSolidBrush(c);
    const RECT left{0, 0, 2, 4}, right{2, 0, 4, 4};
    FillRect(src.dc, &left, ba);
    FillRect(src.dc, &right, bc);
    const auto at = [](const QImage& img, int x, int y) {
        const QRgb v = img.pixel(x, y);
        return RGB(qRed(v), qGreen(v), qBlue(v));
    };
    const struct {
        DWORD rop;
        int sx;
        COLORREF left, right;
    } cases[] = {
        {SRCCOPY, 0, a, c},        {SRCINVERT, 0, a ^ b, c ^ b},
        {SRCAND, 0, a & b, c & b}, {NOTSRCCOPY, 0, ~a & 0xFFFFFF, ~c & 0xFFFFFF},
        {SRCCOPY, 2, c, 0},  // the source's right half, then past its edge
    };
    for (const auto& k : cases) {
        QImage img(6, 6, QImage::Format_RGB32);
        img.fill(QColor(GetRValue(b), GetGValue(b), GetBValue(b)));
        HDC dc = platform::CreateDCForPaintDevice(&img);
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(BitBlt(dc, 1, 1, 4, 4, src.dc, k.sx, 0, k.rop)) << std::hex << k.rop;
        DeleteDC(dc);
        EXPECT_EQ(at(img, 1, 1), k.left) << std::hex << k.rop << " from " << k.sx;
        EXPECT_EQ(at(img, 4, 4), k.right) << std::hex << k.rop << " from " << k.sx;
        EXPECT_EQ(at(img, 0, 0), b) << "outside the destination rectangle";
        EXPECT_EQ(at(img, 5, 5), b) << "outside the destination rectangle";
        EXPECT_EQ(src.px(0, 0), a) << "the source changed";
        EXPECT_EQ(src.px(3, 3), c) << "the source changed";
    }
    DeleteObject(ba);
    DeleteObject(bc);
}

TEST(GdiRaster, WidgetLikeDeviceUsesQtRasterOperations)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    HDC dc = platform::CreateDCForPaintDevice(&img);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    Rectangle(dc, 1, 1, 9, 9);
    SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 10, 5);
    DeleteDC(dc);
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(8, 8) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(4, 5) & 0xFFFFFF, 0u) << "not-xor of black on white";
    EXPECT_EQ(img.pixel(1, 5) & 0xFFFFFF, 0xFFFFFFu) << "not-xor of black on black";
}

}  // namespace

namespace {

TEST(GdiRaster, PlgBltTurnsAQuarterClockwise)
{
    // Source: left column red, right column blue. Onto the parallelogram (right, top),
    // (right, bottom), (left, top) the picture turns a quarter clockwise: red ends on top.
    gdi_test::Surface src(2, 2), dst(10, 10);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 0, 1, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    SetPixel(src.dc, 1, 1, RGB(0, 0, 255));
    const POINT pts[3] = {{10, 0}, {10, 10}, {0, 0}};
    ASSERT_TRUE(PlgBlt(dst.dc, pts, src.dc, 0, 0, 2, 2, nullptr, 0, 0));
    EXPECT_EQ(dst.px(5, 2), RGB(255, 0, 0));
    EXPECT_EQ(dst.px(5, 7), RGB(0, 0, 255));
    EXPECT_FALSE(PlgBlt(dst.dc, nullptr, src.dc, 0, 0, 2, 2, nullptr, 0, 0));
}

}  // namespace

namespace {

TEST(GdiRaster, StretchDIBitsReadsBottomUpAndTopDownRows)
{
    // 2x2, 32 bits: the first row in memory red, the second blue.
    const std::uint8_t bits[16] = {0, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    for (const LONG height : {2, -2}) {
        SCOPED_TRACE(height);
        gdi_test::Surface dst(10, 10);
        BITMAPINFO bmi{};
        bmi.bmiHeader = {40, 2, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        ASSERT_EQ(StretchDIBits(dst.dc, 0, 0, 10, 10, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
        // Bottom-up: the first row is the bottom one.
        EXPECT_EQ(dst.px(5, 2), height > 0 ? RGB(0, 0, 255) : RGB(255, 0, 0));
        EXPECT_EQ(dst.px(5, 7), height > 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
    // Refused: no bits, palette colours, 8 bits a pixel, a stated size shorter than the rows.
    gdi_test::Surface dst(4, 4);
    const struct {
        WORD bpp;
        DWORD size_image;
        UINT usage;
        bool null_bits;
    } bad[] = {{32, 0, DIB_RGB_COLORS, true},
               {32, 0, DIB_PAL_COLORS, false},
               {8, 0, DIB_RGB_COLORS, false},
               {32, 12, DIB_RGB_COLORS, false}};
    for (const auto& c : bad) {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {40, 2, 2, 1, c.bpp, BI_RGB, c.size_image, 0, 0, 0, 0};
        EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, c.null_bits ? nullptr : bits, &bmi, c.usage, SRCCOPY),
                  0);
    }
}

}  // namespace

namespace {

TEST(GdiRaster, OwnersGiveHandlesBackAndSelectionsPutTheOldObjectBack)
{
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HPEN pen = nullptr;
    {
        const platform::GdiOwner<HBITMAP> bm(CreateBitmap(4, 4, 1, 32, nullptr));
        const platform::GdiOwner<HDC> mem(CreateCompatibleDC(nullptr));
        const platform::GdiOwner<HPEN> red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
        bitmap = bm.get();
        dc = mem.get();
        pen = red.get();
        const HGDIOBJ stock_bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        {
            const platform::GdiSelection selected(dc, bitmap);
            const platform::GdiSelection drawing(dc, pen);
            EXPECT_TRUE(selected.selected());
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
        }
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), stock_bitmap);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
        // A bitmap already selected elsewhere is refused, and the refusal is no selection.
        const platform::GdiSelection first(dc, bitmap);
        const platform::GdiOwner<HDC> other(CreateCompatibleDC(nullptr));
        const platform::GdiSelection second(other.get(), bitmap);
        EXPECT_FALSE(second.selected());
    }
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

}  // namespace

namespace {

TEST(GdiRaster, InvertingStrokesOnWhiteMatchCopiedStrokesPixelForPixel)
{
    // On white, NOTXOR leaves exactly the pen's (and an opaque gap's) colour where a stroke
    // touches and white elsewhere: the same image as copying the stroke. The same surfaces serve
    // every figure, cleared in between, so pixels a stroke left behind in its working layer
    // would show in the next one.
    const std::function<void(HDC)> figures[] = {
        [](HDC dc) {
            MoveToEx(dc, 3, 2, nullptr);
            LineTo(dc, 150, 97);  // dotted, opaque gaps
        },
        [](HDC dc) {
            const POINT zigzag[] = {{10, 90}, {40, 10}, {70, 90}, {100, 10}, {130, 90}, {10, 50}};
            Polyline(dc, zigzag, 6);
        },
        [](HDC dc) { Ellipse(dc, 20, 15, 140, 85); },
        [](HDC dc) {
            const POINT curve[] = {{5, 95}, {40, -30}, {120, 130}, {155, 5}};
            PolyBezier(dc, curve, 4);
        },
        [](HDC dc) {
            MoveToEx(dc, 150, 50, nullptr);
            LineTo(dc, 10, 52);  // nearly level
        },
    };
    for (int width : {0, 4}) {
        Surface copied(160, 100), inverted(160, 100);
        std::vector<HPEN> pens;
        for (Surface* s : {&copied, &inverted}) {
            LOGBRUSH lb{BS_SOLID, RGB(0, 90, 200), 0};
            pens.push_back(width ? ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE, width, &lb, 0, nullptr)
                                 : CreatePen(PS_DOT, 0, RGB(0, 90, 200)));
            SelectObject(s->dc, pens.back());
            SelectObject(s->dc, GetStockObject(NULL_BRUSH));
            SetBkColor(s->dc, RGB(250, 200, 0));
        }
        for (size_t i = 0; i < std::size(figures); ++i) {
            for (Surface* s : {&copied, &inverted}) {
                SetROP2(s->dc, R2_COPYPEN);
                PatBlt(s->dc, 0, 0, 160, 100, WHITENESS);
                SetROP2(s->dc, s == &copied ? R2_COPYPEN : R2_NOTXORPEN);
                figures[i](s->dc);
            }
            EXPECT_EQ(inverted.image(), copied.image()) << "pen width " << width << ", figure " << i;
        }
        for (Surface* s : {&copied, &inverted})
            SelectObject(s->dc, GetStockObject(BLACK_PEN));
        for (HPEN p : pens)
            DeleteObject(p);
    }
}

}  // namespace

// Small shapes with whole-pixel corners, filled and outlined as the network view draws its nodes
// and arrowheads, drawn again and again along each axis over every place a view 1,700 x 1,100
// uses (and a few past its edges): at each place the pixels are those the painter sets drawing the
// same path there, whether the context draws it as a stamp of an earlier drawing or not.
TEST(GdiRaster, SmallShapesDrawnAgainSetThePixelsOfThePainterAtEveryPlace)
{
    struct Shape {
        std::vector<POINT> pts;  // from the shape's centre
        std::vector<BYTE> types;
    };
    std::vector<Shape> shapes;
    for (int r : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13}) {
        // A circle of four curves, as the view's nodes.
        const int h = r / 2;
        Shape s;
        s.pts = {{-r, 0},    {-r, -r + h}, {-r + h, -r}, {0, -r},     {r - h, -r}, {r, -r + h}, {r, 0},
                 {r, r - h}, {r - h, r},   {0, r},       {-r + h, r}, {-r, r - h}, {-r, 0}};
        s.types.assign(13, PT_BEZIERTO);
        s.types[0] = PT_MOVETO;
        s.types[12] |= PT_CLOSEFIGURE;
        shapes.push_back(s);
    }
    const auto polygon = [](std::vector<POINT> pts) {
        Shape s;
        s.pts = std::move(pts);
        s.types.assign(s.pts.size(), PT_LINETO);
        s.types[0] = PT_MOVETO;
        s.types.back() |= PT_CLOSEFIGURE;
        return s;
    };
    shapes.push_back(polygon({{0, -3}, {-3, 6}, {3, 6}}));                     // a node's triangle
    shapes.push_back(polygon({{0, 0}, {-9, -4}, {-7, 0}, {-9, 4}}));           // an arrowhead
    shapes.push_back(polygon({{0, 0}, {-11, -3}, {-11, 3}}));                  // a slim one
    shapes.push_back(polygon({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}));           // a square
    shapes.push_back(polygon({{-6, -2}, {5, -5}, {2, 6}, {-1, -6}, {6, 3}}));  // a star crossing itself
    {
        // A route's rounded corner, open: only outlined.
        Shape s;
        s.pts = {{-9, -6}, {-3, -6}, {0, -6}, {2, -4}, {2, 0}, {2, 7}};
        s.types = {PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO};
        shapes.push_back(s);
    }
    const COLORREF pen_colour = RGB(20, 30, 200), brush_colour = RGB(250, 200, 40);
    // The painter's cosmetic pen of that colour, solid or dashed.
    const auto cosmetic = [&](QList<qreal> dashes) {
        QPen q{QColor(qRgb(GetRValue(pen_colour), GetGValue(pen_colour), GetBValue(pen_colour)))};
        q.setWidth(0);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        if (!dashes.isEmpty()) q.setDashPattern(dashes);
        return q;
    };
    const struct {
        HPEN pen;
        QPen drawn;
    } pens[] = {
        {CreatePen(PS_SOLID, 1, pen_colour), cosmetic({})},
        {static_cast<HPEN>(GetStockObject(NULL_PEN)), QPen(Qt::NoPen)},
        // Dashed outlines (gaps left as they are): dotted, and a geometric pixel-wide pen with
        // square ends and its own dashes.
        {CreatePen(PS_DOT, 1, pen_colour), cosmetic({3, 3})},
        {[&] {
             const LOGBRUSH lb{BS_SOLID, pen_colour, 0};
             const DWORD dashes[] = {2, 1, 1, 3};
             return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 1, &lb, 4, dashes);
         }(),
         [&] {
             QPen q{QColor(qRgb(GetRValue(pen_colour), GetGValue(pen_colour), GetBValue(pen_colour)))};
             q.setWidthF(1);
             q.setCapStyle(Qt::SquareCap);
             q.setJoinStyle(Qt::MiterJoin);
             q.setMiterLimit(10);
             q.setDashPattern({2, 1, 1, 3});
             return q;
         }()},
    };
    HBRUSH brush = CreateSolidBrush(brush_colour);
    const QBrush drawn_brush(QColor(qRgb(GetRValue(brush_colour), GetGValue(brush_colour), GetBValue(brush_colour))));
    int compared = 0;
    for (const bool along_x : {true, false}) {
        const int length = along_x ? 1700 : 1100, across = 40;
        const int w = along_x ? length : across, h = along_x ? across : length;
        Surface s(w, h);
        QImage painted(w, h, QImage::Format_RGB32);
        painted.fill(Qt::white);
        // Every other place is drawn through narrow bands across the axis, as holiday columns.
        QRegion bands;
        HRGN banded = CreateRectRgn(0, 0, 0, 0);
        for (int k = 0; k < length; k += 7) {
            const QRect band = along_x ? QRect(k, 0, 3, h) : QRect(0, k, w, 3);
            bands += band;
            HRGN piece = CreateRectRgn(band.left(), band.top(), band.right() + 1, band.bottom() + 1);
            CombineRgn(banded, banded, piece, RGN_OR);
            DeleteObject(piece);
        }
        SelectObject(s.dc, brush);
        SetBkMode(s.dc, TRANSPARENT);
        for (const int fill_mode : {ALTERNATE, WINDING}) {
            SetPolyFillMode(s.dc, fill_mode);
            for (const auto& pen : pens) {
                SelectObject(s.dc, pen.pen);
                for (const Shape& shape : shapes)
                    for (const bool filled : {true, false}) {
                        const bool open = !(shape.types.back() & PT_CLOSEFIGURE);
                        if (open && filled) continue;
                        for (int at = -16; at < length + 16; ++at) {
                            // The dashed pens at every third place (both kinds of place, odd and
                            // even, still come), in one fill mode: outlines do not depend on it.
                            const bool dashed = pen.drawn.style() == Qt::CustomDashLine;
                            if (dashed && (fill_mode != ALTERNATE || (at + 16) % 3 != 0)) continue;
                            const POINT c = along_x ? POINT{at, across / 2} : POINT{across / 2, at};
                            std::vector<POINT> pts = shape.pts;
                            QPainterPath path;
                            path.setFillRule(fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
                            for (POINT& p : pts)
                                p = POINT{p.x + c.x, p.y + c.y};
                            for (size_t i = 0; i < pts.size(); ++i) {
                                const BYTE kind = shape.types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
                                if (kind == PT_MOVETO) path.moveTo(pts[i].x, pts[i].y);
                                if (kind == PT_LINETO) path.lineTo(pts[i].x, pts[i].y);
                                if (kind == PT_BEZIERTO) {
                                    path.cubicTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x,
                                                 pts[i + 2].y);
                                    i += 2;
                                }
                                if (shape.types[i] & PT_CLOSEFIGURE) path.closeSubpath();
                            }
                            const bool through_bands = at % 2 != 0;
                            SelectClipRgn(s.dc, through_bands ? banded : nullptr);
                            BeginPath(s.dc);
                            PolyDraw(s.dc, pts.data(), shape.types.data(), static_cast<int>(pts.size()));
                            EndPath(s.dc);
                            if (filled)
                                StrokeAndFillPath(s.dc);
                            else
                                StrokePath(s.dc);
                            {
                                QPainter p(&painted);
                                p.setRenderHint(QPainter::Antialiasing, false);
                                if (through_bands) p.setClipRegion(bands);
                                p.setPen(pen.drawn);
                                p.setBrush(filled ? drawn_brush : QBrush());
                                p.drawPath(path);
                            }
                            const QRect box = QRect(c.x - 20, c.y - 20, 41, 41).intersected(QRect(0, 0, w, h));
                            const QImage& a = s.image();
                            int differ = 0;
                            for (int y = box.top(); y <= box.bottom(); ++y)
                                for (int x = box.left(); x <= box.right(); ++x)
                                    differ += a.pixel(x, y) != painted.pixel(x, y);
                            ASSERT_EQ(differ, 0)
                                << "shape " << (&shape - shapes.data()) << " at " << c.x << "," << c.y
                                << (along_x ? " along x" : " along y") << ", pen " << (&pen - pens)
                                << (fill_mode == WINDING ? ", winding" : "") << (filled ? "" : ", outlined only")
                                << (through_bands ? ", through bands" : "");
                            ++compared;
                            SelectClipRgn(s.dc, nullptr);
                            const RECT white{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
                            FillRect(s.dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                            QPainter(&painted).fillRect(box, Qt::white);
                        }
                    }
            }
        }
        SelectObject(s.dc, GetStockObject(BLACK_PEN));
        SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(banded);
    }
    EXPECT_GT(compared, 0);
    for (const auto& pen : pens)
        DeleteObject(pen.pen);  // a stock pen stays
    DeleteObject(brush);
}

// Rectangles copied onto a colour raster set the pixels a context over Qt's painter sets for the
// same calls: every small size either way round, at the raster's edges, with the pens and brushes
// a drawing uses and those it draws otherwise, through clips, with moved and scaled mappings.
TEST(GdiRaster, RectanglesSetThePixelsOfThePainter)
{
    const COLORREF pen_colour = RGB(20, 30, 200), brush_colour = RGB(250, 200, 40);
    const LOGBRUSH solid{BS_SOLID, pen_colour, 0};
    const HGDIOBJ pens[] = {
        GetStockObject(BLACK_PEN),
        CreatePen(PS_SOLID, 1, pen_colour),
        CreatePen(PS_SOLID, 0, pen_colour),
        GetStockObject(NULL_PEN),
        GetStockObject(DC_PEN),
        CreatePen(PS_INSIDEFRAME, 1, pen_colour),
        ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, &solid, 0, nullptr),
        ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &solid, 0, nullptr),
        CreatePen(PS_DOT, 1, pen_colour),    // dashed: drawn otherwise
        CreatePen(PS_SOLID, 3, pen_colour),  // wide: drawn otherwise
        CreatePen(PS_INSIDEFRAME, 3, pen_colour),
    };
    const HGDIOBJ brushes[] = {
        GetStockObject(WHITE_BRUSH),
        CreateSolidBrush(brush_colour),
        GetStockObject(NULL_BRUSH),
        GetStockObject(DC_BRUSH),
        CreateHatchBrush(HS_DIAGCROSS, brush_colour),  // drawn otherwise
    };
    constexpr int kW = 40, kH = 30;
    QRegion bands;
    HRGN banded = CreateRectRgn(0, 0, 0, 0);
    for (int k = 1; k < kW; k += 5) {
        bands += QRect(k, 0, 2, kH);
        HRGN piece = CreateRectRgn(k, 0, k + 2, kH);
        CombineRgn(banded, banded, piece, RGN_OR);
        DeleteObject(piece);
    }
    HRGN cut = CreateRectRgn(3, 4, 11, 9);
    struct Setting {
        int map_mode;
        POINT org;
        HRGN clip;
        int bk_mode;
    };
    const Setting settings[] = {
        {MM_TEXT, {0, 0}, nullptr, TRANSPARENT},        {MM_TEXT, {-7, 5}, nullptr, OPAQUE},
        {MM_TEXT, {0, 0}, banded, TRANSPARENT},         {MM_TEXT, {2, -3}, cut, TRANSPARENT},
        {MM_ANISOTROPIC, {0, 0}, nullptr, TRANSPARENT}, {MM_TEXT, {0, 0}, banded, OPAQUE},
    };
    const POINT places[] = {{4, 3}, {-3, -2}, {kW - 5, kH - 4}, {-12, 4}, {kW + 1, kH + 3}};
    int compared = 0;
    for (const Setting& set : settings) {
        Surface s(kW, kH);
        QImage painted(kW, kH, QImage::Format_RGB32);
        QPainter qp(&painted);
        HDC ref = platform::CreateDCForPainter(&qp);
        ASSERT_NE(ref, nullptr);
        for (HDC dc : {s.dc, ref}) {
            SetMapMode(dc, set.map_mode);
            if (set.map_mode == MM_ANISOTROPIC) {
                SetWindowExtEx(dc, 2, 3, nullptr);
                SetViewportExtEx(dc, 2, 5, nullptr);  // pens keep their widths
            }
            SetWindowOrgEx(dc, set.org.x, set.org.y, nullptr);
            SetBkMode(dc, set.bk_mode);
            SetBkColor(dc, RGB(0, 160, 0));
            SetDCPenColor(dc, RGB(200, 0, 90));
            SetDCBrushColor(dc, RGB(90, 220, 250));
        }
        for (const HGDIOBJ& pen : pens)
            for (const HGDIOBJ& brush : brushes)
                for (const POINT& at : places)
                    for (int w = -3; w <= 9; ++w)
                        for (int h = -3; h <= 9; h += (w == 4 ? 1 : 3)) {
                            const RECT white{-100, -100, 100, 100};
                            for (HDC dc : {s.dc, ref}) {
                                SelectClipRgn(dc, nullptr);
                                FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                                if (set.clip) SelectClipRgn(dc, set.clip);
                                SelectObject(dc, pen);
                                SelectObject(dc, brush);
                                ASSERT_TRUE(Rectangle(dc, at.x, at.y, at.x + w, at.y + h));
                            }
                            int differ = 0;
                            const QImage& a = s.image();
                            for (int y = 0; y < kH; ++y)
                                for (int x = 0; x < kW; ++x)
                                    differ += a.pixel(x, y) != painted.pixel(x, y);
                            ASSERT_EQ(differ, 0)
                                << "setting " << (&set - settings) << ", pen " << (&pen - pens) << ", brush "
                                << (&brush - brushes) << ", at " << at.x << "," << at.y << ", size " << w << "x" << h;
                            ++compared;
                        }
        DeleteDC(ref);
    }
    EXPECT_GT(compared, 10000);
    for (const HGDIOBJ o : pens)
        DeleteObject(o);
    for (const HGDIOBJ o : brushes)
        DeleteObject(o);
    DeleteObject(banded);
    DeleteObject(cut);
}
