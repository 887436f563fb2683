// Fonts, text metrics, extents, text alignment and DrawText layout.
#include <QFont>
#include <QFontInfo>

#include <optional>
#include <string>
#include <vector>

#include "gdi_test_util.h"

namespace {

using gdi_test::Surface;

HFONT make_font(const char16_t* face, LONG height, LONG weight = FW_NORMAL)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return CreateFontIndirectW(&lf);
}

int len(const std::u16string& s)
{
    return static_cast<int>(s.size());
}

TEST(GdiText, HeightsAndExtentsOfTheJapaneseFaces)
{
    Surface s(10, 10);
    // Negative heights give the character height, positive ones the cell height; both faces
    // have a one-em cell, so they agree.
    for (LONG h : {-16, 16}) {
        HFONT f = make_font(u"ＭＳ Ｐゴシック", h);
        HGDIOBJ old = SelectObject(s.dc, f);
        SIZE sz{};
        const std::u16string text = u"工程";
        ASSERT_TRUE(GetTextExtentPoint32W(s.dc, text.c_str(), len(text), &sz));
        EXPECT_EQ(sz.cy, 16);
        EXPECT_EQ(sz.cx, 32) << "ideographs are one em wide";
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(s.dc, &tm));
        EXPECT_EQ(tm.tmHeight, 16);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmInternalLeading, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        SelectObject(s.dc, old);
        DeleteObject(f);
    }
    // Latin faces go through fontconfig; a positive height is still the whole cell.
    HFONT arial = make_font(u"Arial", 20);
    SelectObject(s.dc, arial);
    TEXTMETRICW tm{};
    GetTextMetricsW(s.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_GT(tm.tmInternalLeading, 0);
    char16_t face[LF_FACESIZE]{};
    EXPECT_EQ(GetTextFaceW(s.dc, LF_FACESIZE, face), 5);
    EXPECT_EQ(std::u16string(face), u"Arial");
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(arial);
}

TEST(GdiText, SwitchingFontsKeepsEachFontsMetrics)
{
    Surface s(10, 10);
    HFONT small = make_font(u"ＭＳ Ｐゴシック", -10), big = make_font(u"ＭＳ Ｐ明朝", -30);
    SIZE a{}, b{}, c{};
    for (int round = 0; round < 2; ++round) {
        SelectObject(s.dc, small);
        GetTextExtentPoint32W(s.dc, u"工", 1, round ? &c : &a);
        SelectObject(s.dc, big);
        GetTextExtentPoint32W(s.dc, u"工", 1, &b);
    }
    EXPECT_EQ(a.cy, 10);
    EXPECT_EQ(b.cy, 30);
    EXPECT_EQ(c.cx, a.cx);
    // A new font with another height is measured afresh even if it reuses an old handle's memory.
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(small);
    HFONT other = make_font(u"ＭＳ Ｐゴシック", -20);
    SelectObject(s.dc, other);
    GetTextExtentPoint32W(s.dc, u"工", 1, &a);
    EXPECT_EQ(a.cy, 20);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(big);
    DeleteObject(other);
}

// A view shows more labels than the kept runs of one generation hold: every label measures and
// draws the same whether it is shaped afresh, kept, or brought back from the older generation,
// over passes that turn the generations again and again.
TEST(GdiText, LabelsMeasureAndDrawTheSameAcrossTheKeptGenerations)
{
    Surface s(120, 24), fresh(120, 24);
    HFONT font = make_font(u"ＭＳ Ｐゴシック", -12);
    const HGDIOBJ old = SelectObject(s.dc, font), old_fresh = SelectObject(fresh.dc, font);
    auto label = [](int i) { return u"工程" + std::u16string(i % 7, u'i') + QString::number(i).toStdU16String(); };
    constexpr int kLabels = 5000;
    std::vector<LONG> widths(kLabels);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < kLabels; i += pass + 1) {  // each pass its own order of uses
            const std::u16string t = label(i);
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32W(s.dc, reinterpret_cast<LPCWSTR>(t.c_str()), len(t), &size));
            if (pass == 0)
                widths[i] = size.cx;
            else
                ASSERT_EQ(size.cx, widths[i]) << "label " << i << " in pass " << pass;
        }
    }
    EXPECT_GT(widths[4999], widths[0]);
    for (const int i : {0, 2047, 2048, 4999}) {
        const std::u16string t = label(i);
        RECT r{0, 0, 120, 24};
        FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawTextW(s.dc, reinterpret_cast<LPCWSTR>(t.c_str()), len(t), &r, DT_SINGLELINE | DT_NOPREFIX);
        FillRect(fresh.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawTextW(fresh.dc, reinterpret_cast<LPCWSTR>(t.c_str()), len(t), &r, DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(s.image(), fresh.image()) << "label " << i;
    }
    SelectObject(s.dc, old);
    SelectObject(fresh.dc, old_fresh);
    DeleteObject(font);
}

// A label a context has drawn before is set from what Qt showed of it: over every background, in
// every colour, over other labels, off the surface's edges and through a clip of pieces, it shows
// the pixels Qt's own drawing of it shows (drawn here each on a context of its own, which has seen
// no label).
TEST(GdiText, LabelsDrawnAgainShowWhatQtsOwnDrawingShows)
{
    constexpr int kW = 360, kH = 200;
    const HFONT fonts[] = {make_font(u"ＭＳ Ｐゴシック", -12), make_font(u"ＭＳ 明朝", -16, FW_BOLD),
                           make_font(u"Arial", -11)};
    struct Label {
        std::u16string text;
        int x, y;
        COLORREF colour;
        int font;
        int how;  // 0 TextOutW, 1 DrawTextW in a box, 2 ExtTextOutW clipped to a box
    };
    const std::vector<Label> labels = {
        {u"基礎工事", 10, 10, RGB(0, 0, 0), 0, 0},
        {u"基礎工事", 10, 60, RGB(0, 0, 0), 0, 0},           // the same text on another background
        {u"基礎工事", 80, 10, RGB(200, 0, 0), 0, 0},         // in another colour
        {u"基礎工事", 14, 13, RGB(0, 0, 255), 0, 0},         // over itself
        {u"型枠 12/5", 120, 40, RGB(0, 90, 0), 2, 1},        // over the grey band and a grid line
        {u"型枠 12/5", 126, 44, RGB(0, 0, 0), 2, 2},         // over the last one, cut by its box
        {u"鉄筋組立て", 200, 95, RGB(255, 255, 255), 1, 0},  // white on the dark block
        {u"WAVY fill", -9, 150, RGB(40, 40, 40), 2, 0},      // off the left edge
        {u"末尾", kW - 20, kH - 8, RGB(0, 0, 0), 1, 0},      // off the right and bottom edges
        {u"ffi AV.Ty", 60, 120, RGB(128, 0, 128), 2, 0},     // glyphs reaching over each other
        {u"配筋検査", 250, 20, RGB(0, 0, 0), 0, 1},
        {u"配筋検査", 252, 22, RGB(0, 0, 0), 0, 1},
        {u"7", 12, 175, RGB(0, 0, 0), 2, 0},  // alone between two grid lines, on plain white
    };
    const auto background = [&](HDC dc) {
        RECT all{0, 0, kW, kH}, band{0, 36, kW, 70}, block{190, 90, 330, 140};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH grey = CreateSolidBrush(RGB(200, 210, 220)), dark = CreateSolidBrush(RGB(30, 60, 90));
        FillRect(dc, &band, grey);
        FillRect(dc, &block, dark);
        DeleteObject(grey);
        DeleteObject(dark);
        for (int x = 7; x < kW; x += 23) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, kH);
        }
    };
    // Columns a label shows only partly through, as the holiday columns of the network view.
    HRGN columns = CreateRectRgn(0, 0, 0, 0);
    for (int x = 4; x < kW; x += 30) {
        HRGN column = CreateRectRgn(x, 0, x + 9, kH);
        CombineRgn(columns, columns, column, RGN_OR);
        DeleteObject(column);
    }
    const auto draw = [&](HDC dc, const Label& l, bool clipped) {
        const HGDIOBJ old = SelectObject(dc, fonts[l.font]);
        SetTextColor(dc, l.colour);
        SetBkMode(dc, TRANSPARENT);
        if (clipped) SelectClipRgn(dc, columns);
        const auto* t = reinterpret_cast<LPCWSTR>(l.text.c_str());
        RECT box{l.x, l.y, l.x + 44, l.y + 11};
        if (l.how == 0) TextOutW(dc, l.x, l.y, t, len(l.text));
        if (l.how == 1) DrawTextW(dc, t, len(l.text), &box, DT_SINGLELINE | DT_NOPREFIX);
        if (l.how == 2) ExtTextOutW(dc, l.x, l.y, ETO_CLIPPED, &box, t, len(l.text), nullptr);
        SelectClipRgn(dc, nullptr);
        SelectObject(dc, old);
    };
    Surface fresh(kW, kH);
    std::optional<Surface> kept_on;     // a context of its own for each order: it has learnt nothing
    SelectObject(fresh.dc, fresh.old);  // the bitmap goes to a new context for each label
    // A scene: a new background, then the labels drawn in passes, each whole or through the
    // columns.
    using Passes = std::vector<bool>;
    const auto fresh_scene = [&](const Passes& passes) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, fresh.bitmap);
        background(dc);
        SelectObject(dc, old);
        DeleteDC(dc);
        for (const bool clipped : passes)
            for (const Label& l : labels) {
                dc = CreateCompatibleDC(nullptr);
                old = SelectObject(dc, fresh.bitmap);
                draw(dc, l, clipped);
                SelectObject(dc, old);
                DeleteDC(dc);
            }
    };
    const auto kept_scene = [&](const Passes& passes) {
        background(kept_on->dc);
        for (const bool clipped : passes)
            for (const Label& l : labels)
                draw(kept_on->dc, l, clipped);
    };
    // Scenes in turn on the one context, round after round: what a label showed in one must not
    // leak into another. A label partly hidden by the columns is learnt too, and comes whole over
    // the same pixels in the next scene; the view's holiday pass draws its labels again through
    // the columns over their first drawing.
    const struct {
        const char* name;
        std::vector<Passes> scenes;
    } orders[] = {
        {"whole", {{false}}},
        {"whole, then whole with the columns over it", {{false}, {false, true}}},
        {"through the columns twice, then whole", {{true}, {true}, {false}}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        kept_on.emplace(kW, kH);
        for (int round = 0; round < 4; ++round) {
            for (size_t i = 0; i < order.scenes.size(); ++i) {
                kept_scene(order.scenes[i]);
                fresh_scene(order.scenes[i]);
                const QImage& a = kept_on->image();
                const QImage& b = *platform::BitmapImage(fresh.bitmap);
                ASSERT_EQ(a.size(), b.size());
                int differ = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        differ += a.pixel(x, y) != b.pixel(x, y);
                EXPECT_EQ(differ, 0) << "round " << round << ", scene " << i;
            }
        }
    }
    fresh.old = SelectObject(fresh.dc, fresh.bitmap);
    DeleteObject(columns);
    for (HFONT f : fonts)
        DeleteObject(f);
}

TEST(GdiText, ALabelOverNewPixelsBetweenItsGlyphsShowsThem)
{
    // A label comes back from what it showed before over the same pixels between its glyphs as
    // well as under them: a line drawn since through a gap, or through a glyph, still shows. A
    // change in its lower rows alone shows too: the rows above it, set from what showed before
    // until the change is met, are as Qt's own drawing leaves them.
    constexpr int kW = 120, kH = 40;
    const HFONT font = make_font(u"Arial", -14);
    const std::u16string text = u"I   I  l";
    enum Change { None, Column, Row, Dot };
    const auto scene = [&](HDC dc, Change change, int at) {
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (change == Column) {
            MoveToEx(dc, at, 0, nullptr);
            LineTo(dc, at, kH);
        } else if (change == Row) {
            MoveToEx(dc, 0, at, nullptr);
            LineTo(dc, kW, at);
        } else if (change == Dot) {
            SetPixel(dc, 10 + at % 40, 10 + at / 40, RGB(0, 0, 255));
        }
        const HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 10, 10, reinterpret_cast<LPCWSTR>(text.c_str()), len(text));
        SelectObject(dc, old);
    };
    const struct {
        Change change;
        int from, to;
    } cases[] = {{Column, 8, 64}, {Row, 8, 30}, {Dot, 0, 40 * 18}};
    Surface kept(kW, kH);
    for (const auto& c : cases) {
        for (int at = c.from; at < c.to; at += c.change == Dot ? 7 : 1) {
            SCOPED_TRACE(std::to_string(c.change) + " at " + std::to_string(at));
            scene(kept.dc, None, 0);  // learnt without the change
            scene(kept.dc, None, 0);
            scene(kept.dc, c.change, at);
            Surface fresh(kW, kH);  // a context that has learnt nothing
            scene(fresh.dc, c.change, at);
            ASSERT_EQ(kept.image(), fresh.image());
        }
    }
    DeleteObject(font);
}

// Texts come from the caller's memory, which it may fill with another text of the same length at
// the same place after the call: what the context keeps of a text drawn is found by the text.
TEST(GdiText, ATextDrawnAgainFromTheSameMemoryIsTheTextItHoldsNow)
{
    constexpr int kW = 80, kH = 30;
    const HFONT font = make_font(u"ＭＳ Ｐゴシック", -16);
    for (const std::u16string first : {u"工", u"工程A"}) {
        SCOPED_TRACE(QString::fromStdU16String(first).toStdString());
        std::u16string other = first;
        other[0] = u'基';
        std::u16string buffer = first;
        const auto* at = buffer.data();
        Surface kept(kW, kH), fresh(kW, kH);
        const auto draw = [&](HDC dc, const std::u16string& t) {
            const HGDIOBJ old = SelectObject(dc, font);
            RECT r{2, 2, kW, kH};
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(t.c_str()), len(t), &r, DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        };
        for (int round = 0; round < 3; ++round) {  // learnt, then set from what was learnt
            RECT all{0, 0, kW, kH};
            for (HDC dc : {kept.dc, fresh.dc})
                FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            buffer = round % 2 ? other : first;
            ASSERT_EQ(buffer.data(), at);
            draw(kept.dc, buffer);
            draw(fresh.dc, round % 2 ? other : first);
            EXPECT_EQ(kept.image(), fresh.image()) << "round " << round;
        }
    }
    DeleteObject(font);
}

TEST(GdiText, ExtentsAreInLogicalUnits)
{
    Surface s(10, 10);
    SetMapMode(s.dc, MM_LOMETRIC);
    HFONT f = make_font(u"ＭＳ Ｐ明朝", -50);  // 5 mm
    SelectObject(s.dc, f);
    SIZE sz{};
    const std::u16string text = u"暦";
    GetTextExtentPoint32W(s.dc, text.c_str(), 1, &sz);
    EXPECT_NEAR(sz.cy, 50, 2);
    EXPECT_NEAR(sz.cx, 50, 2);
    INT fit = 0, dx[4] = {};
    const std::u16string four = u"四文字列";
    ASSERT_TRUE(GetTextExtentExPointW(s.dc, four.c_str(), 4, 120, &fit, dx, &sz));
    EXPECT_EQ(fit, 2);
    EXPECT_NEAR(dx[3], 4 * 50, 8);
    EXPECT_LT(dx[0], dx[1]);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, AlignmentPlacesTheReferencePoint)
{
    const struct {
        UINT align;
        // Where the ink lies relative to the reference point (100, 70).
        bool left_of, right_of, above, below;
    } cases[] = {
        {TA_LEFT | TA_TOP, false, true, false, true},     {TA_RIGHT | TA_TOP, true, false, false, true},
        {TA_RIGHT | TA_BOTTOM, true, false, true, false}, {TA_LEFT | TA_BOTTOM, false, true, true, false},
        {TA_CENTER | TA_TOP, true, true, false, true},    {TA_LEFT | TA_BASELINE, false, true, true, true},
    };
    HFONT f = make_font(u"ＭＳ Ｐゴシック", -40);
    // Ideographs fill the one-em cell; Latin descenders of these faces may reach below it.
    const std::u16string text = u"工程";
    for (const auto& c : cases) {
        Surface s(200, 140);
        SelectObject(s.dc, f);
        SetTextAlign(s.dc, c.align);
        SetBkMode(s.dc, TRANSPARENT);
        TextOutW(s.dc, 100, 70, text.c_str(), len(text));
        const QRect ink = gdi_test::ink_box(s.image());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_EQ(ink.left() < 100, c.left_of) << c.align;
        EXPECT_EQ(ink.right() > 100, c.right_of) << c.align;
        EXPECT_EQ(ink.top() < 70, c.above) << c.align;
        EXPECT_EQ(ink.bottom() > 70, c.below) << c.align;
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(f);
}

TEST(GdiText, UpdateCpOpaqueAndClippedOutput)
{
    Surface s(200, 40);
    HFONT f = make_font(u"ＭＳ Ｐゴシック", -16);
    SelectObject(s.dc, f);
    SetTextAlign(s.dc, TA_UPDATECP);
    MoveToEx(s.dc, 10, 5, nullptr);
    const std::u16string text = u"工程";
    TextOutW(s.dc, 999, 999, text.c_str(), len(text));
    POINT cp{};
    GetCurrentPositionEx(s.dc, &cp);
    EXPECT_EQ(cp.x, 42);
    EXPECT_EQ(cp.y, 5);
    // Opaque mode fills the text cell with the background colour.
    EXPECT_EQ(s.px(11, 6), GetBkColor(s.dc));
    SetBkColor(s.dc, RGB(0, 255, 0));
    SetTextAlign(s.dc, TA_LEFT | TA_TOP);
    TextOutW(s.dc, 100, 5, text.c_str(), len(text));
    EXPECT_EQ(s.px(100, 5), RGB(0, 255, 0));
    EXPECT_EQ(s.px(100, 20), RGB(0, 255, 0));
    EXPECT_EQ(s.px(101, 5), RGB(0, 255, 0));
    EXPECT_EQ(s.px(132, 20), RGB(255, 255, 255));

    Surface c(100, 40);
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    RECT clip{10, 0, 20, 40};
    ExtTextOutW(c.dc, 0, 10, ETO_CLIPPED, &clip, text.c_str(), 2, nullptr);
    const QRect ink = gdi_test::ink_box(c.image());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 19);
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT box{50, 0, 90, 30};
    ExtTextOutW(c.dc, 50, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
    EXPECT_EQ(c.px(89, 29), RGB(0, 0, 255));
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, DrawTextCalcRectAndWordBreak)
{
    Surface s(300, 300);
    HFONT f = make_font(u"ＭＳ Ｐゴシック", -16);
    SelectObject(s.dc, f);
    const std::u16string jp = u"工程表の印刷では矢線と暦を一枚に収める";  // 19 ideographs and kana
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(s.dc, jp.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE), 16);
    EXPECT_EQ(r.right, 19 * 16);
    EXPECT_EQ(r.bottom, 16);

    // Five ideographs to a line of 80 pixels: four lines, the last one short.
    r = {10, 10, 90, 10};
    EXPECT_EQ(DrawTextW(s.dc, jp.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK), 64);
    EXPECT_EQ(r.bottom, 74);
    EXPECT_EQ(r.right, 90);

    // A Latin word wider than the line stays whole unless edit-control breaking is asked for.
    const std::u16string word = u"Schedule";
    SIZE wsz{};
    GetTextExtentPoint32W(s.dc, word.c_str(), len(word), &wsz);
    r = {0, 0, wsz.cx / 2, 0};
    EXPECT_EQ(DrawTextW(s.dc, word.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK), 16);
    EXPECT_EQ(r.right, wsz.cx);
    r = {0, 0, wsz.cx / 2, 0};
    EXPECT_GE(DrawTextW(s.dc, word.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 32);

    // Explicit line breaks, and the prefix character.
    r = {0, 0, 200, 0};
    EXPECT_EQ(DrawTextW(s.dc, u"一\r\n二\n三", -1, &r, DT_CALCRECT), 48);
    SIZE plain{};
    GetTextExtentPoint32W(s.dc, u"File", 4, &plain);
    r = {0, 0, 200, 0};
    DrawTextW(s.dc, u"&File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, plain.cx);
    r = {0, 0, 200, 0};
    DrawTextW(s.dc, u"&File", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(r.right, plain.cx);

    // Vertical centring answers the offset to the bottom of the text.
    r = {0, 100, 200, 140};
    EXPECT_EQ(DrawTextW(s.dc, u"中", -1, &r, DT_SINGLELINE | DT_VCENTER), 12 + 16);
    r = {0, 100, 200, 140};
    EXPECT_EQ(DrawTextW(s.dc, u"中", -1, &r, DT_SINGLELINE | DT_BOTTOM), 40);
    EXPECT_EQ(DrawTextW(s.dc, u"x", -1, nullptr, 0), 0);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, DrawTextEllipsisAndClipping)
{
    Surface s(200, 40);
    HFONT f = make_font(u"ＭＳ Ｐゴシック", -16);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    RECT r{10, 10, 70, 30};
    DrawTextW(s.dc, u"長い作業名の表示", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    const QRect ink = gdi_test::ink_box(s.image());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 69);
    // The dots of the ellipsis sit near the end of the line.
    EXPECT_FALSE(gdi_test::ink_box(s.image(), QRect(55, 20, 15, 10)).isEmpty());
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, GothicAndMinchoFacesDrawDifferently)
{
    Surface a(60, 30), b(60, 30);
    HFONT g = make_font(u"ＭＳ Ｐゴシック", -20), m = make_font(u"ＭＳ Ｐ明朝", -20);
    SelectObject(a.dc, g);
    SelectObject(b.dc, m);
    TextOutW(a.dc, 5, 5, u"明朝", 2);
    TextOutW(b.dc, 5, 5, u"明朝", 2);
    EXPECT_NE(a.image(), b.image());
    SelectObject(a.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(g);
    DeleteObject(m);
}

}  // namespace

namespace {

TEST(GdiText, QtFontMatchingUsesTheSameFacesForTheSuiteNames)
{
    platform::RegisterFontSubstitutes();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ 明朝"))).family(), QStringLiteral("Noto Serif CJK JP"));
}

}  // namespace
