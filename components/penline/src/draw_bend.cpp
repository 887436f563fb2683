// The legs and bend of a bent route. On a colour picture in memory the bend, a curve the drawing
// layer would build, flatten and stroke for each of the thousands of routes of a network, is set
// from the pixels one drawing of its shape left: a bend of whole-pixel points sets the same pixels
// about any point of the picture, in the same pen. The level legs are drawn on into the bend over
// those of its pixels in line with them, and the few left are set one by one.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "draw_helper.h"

namespace penline {

using platform::GdiOwner;
using platform::GdiSelection;

namespace {

// A bend with more pixels left over than this is cheaper drawn through its curve.
constexpr std::size_t kMostPixelsSet = 6;
// Room about a bend on the picture: the drawing layer stamps small curves only wholly inside it,
// and cuts others at its edges on its own terms.
constexpr int kBendMargin = 4;

// How long a level leg must be for its pixels about the bend to be those of any longer leg.
int leg_reach(int radius)
{
    return radius + 4;
}

// The step along a leg from a to b when it runs level or upright for `reach` pixels at least,
// else none.
POINT level_step(POINT a, POINT b, int reach)
{
    if (a.y == b.y && std::abs(long(b.x) - a.x) >= reach) return {b.x > a.x ? 1 : -1, 0};
    if (a.x == b.x && std::abs(long(b.y) - a.y) >= reach) return {0, b.y > a.y ? 1 : -1};
    return {0, 0};
}

POINT moved(POINT p, POINT step, int times)
{
    return {p.x + step.x * times, p.y + step.y * times};
}

// The pen and picture a bend is set on: a colour picture in memory, copied onto, whose mapping
// only moves points, in a pen of one pixel whose every pixel takes its colour (a styled pen draws
// nothing in its gaps). Fills the pen's shape into `key` and its colour, whether it is styled,
// the device point of the logical origin and the picture's size.
bool bend_raster(HDC dc, BendKey& key, COLORREF& colour, bool& styled, POINT& origin, SIZE& size)
{
    if (GetObjectType(dc) != OBJ_MEMDC || GetROP2(dc) != R2_COPYPEN || GetDeviceCaps(dc, BITSPIXEL) != 32) return false;
    POINT map[3] = {{0, 0}, {1, 0}, {0, 1}};
    if (!LPtoDP(dc, map, 3) || map[1].x - map[0].x != 1 || map[1].y != map[0].y || map[2].x != map[0].x ||
        map[2].y - map[0].y != 1)
        return false;
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    // The context's own pen colour is not the pen's: its pixels are left to the curve.
    if (!pen || pen == GetStockObject(DC_PEN)) return false;
    // An extended pen is told from a plain one by the size of its description.
    struct {
        EXTLOGPEN pen;
        DWORD more[15];
    } ext{};
    const int got = GetObjectW(pen, sizeof ext, &ext);
    DWORD kind = 0;
    if (got == static_cast<int>(sizeof(LOGPEN))) {
        LOGPEN lp{};
        std::memcpy(&lp, &ext, sizeof lp);
        if (lp.lopnWidth.x < 0 || lp.lopnWidth.x > 1) return false;
        key.extended_pen = false;
        key.pen_style = lp.lopnStyle;
        key.pen_width = static_cast<DWORD>(lp.lopnWidth.x);
        kind = lp.lopnStyle;
        colour = lp.lopnColor;
    } else if (got >= static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry))) {
        if (ext.pen.elpBrushStyle != BS_SOLID || ext.pen.elpWidth > 1 || ext.pen.elpNumEntries > key.dashes.size())
            return false;
        key.extended_pen = true;
        key.pen_style = ext.pen.elpPenStyle;
        key.pen_width = ext.pen.elpWidth;
        key.dash_count = ext.pen.elpNumEntries;
        std::memcpy(key.dashes.data(), ext.pen.elpStyleEntry, sizeof(DWORD) * key.dash_count);
        kind = ext.pen.elpPenStyle & PS_STYLE_MASK;
        colour = ext.pen.elpColor;
    } else {
        return false;
    }
    if (kind == PS_NULL || kind == PS_INSIDEFRAME || kind > PS_ALTERNATE) return false;
    styled = kind != PS_SOLID;
    // An opaque background fills a styled pen's gaps in another colour.
    if (styled && GetBkMode(dc) == OPAQUE) return false;
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return false;
    origin = map[0];
    size = {bm.bmWidth, bm.bmHeight};
    return true;
}

}  // namespace

void CVeltaDrawHelper::bent_legs(HDC dc, POINT s, POINT g, POINT h, POINT e, POINT centre, bool down_first, SHORT style)
{
    if (bend_by_pixels(dc, s, g, h, e, down_first, style)) return;
    DrawLine(dc, s, g, style);
    bent_corner(dc, s, g, h, centre, down_first, style);
    DrawArrow(dc, h, e, style, 0, 0);
}

// The first leg s-g, the bend g-h and the arrow h-e with the pixels the three calls set, when the
// bend's pixels are known for the context or it lies off the picture; false (nothing drawn)
// otherwise. A part wholly off the picture is not drawn at all: a long activity crossing the view
// has its bends and upright legs far outside it.
bool CVeltaDrawHelper::bend_by_pixels(HDC dc, POINT s, POINT g, POINT h, POINT e, bool down_first, SHORT style)
{
    // Double and wavy lines bend in two strokes or between waves: they keep their curves.
    if (!bend_pixels_on_ || style == 3 || style == 4 || on_metafile()) return false;
    BendKey key;
    COLORREF colour = 0;
    bool styled = false;
    POINT origin{0, 0};
    SIZE size{0, 0};
    if (!bend_raster(dc, key, colour, styled, origin, size)) return false;
    key.span = {h.x - g.x, h.y - g.y};
    key.radius = s_.NodeRadius;
    key.down_first = down_first;
    // A styled leg's pixels about the bend depend on its length (where its dashes fall): it is
    // drawn as it is, and the bend's pixels are all set.
    if (!styled) {
        const int reach = leg_reach(key.radius);
        key.first_step = level_step(s, g, reach);
        key.second_step = level_step(h, e, reach);
    }
    // Where a part lies with room about it: wholly on the picture, wholly off it (it sets
    // nothing), or across its edge.
    enum class Lies { On, Off, Across };
    const auto lies = [&](POINT a, POINT b) {
        const long left = long(std::min(a.x, b.x)) + origin.x - kBendMargin;
        const long top = long(std::min(a.y, b.y)) + origin.y - kBendMargin;
        const long right = long(std::max(a.x, b.x)) + origin.x + kBendMargin;
        const long bottom = long(std::max(a.y, b.y)) + origin.y + kBendMargin;
        if (right < 0 || bottom < 0 || left >= size.cx || top >= size.cy) return Lies::Off;
        return left >= 0 && top >= 0 && right < size.cx && bottom < size.cy ? Lies::On : Lies::Across;
    };
    const Lies bend_lies = lies(g, h);
    if (bend_lies == Lies::Across) return false;
    const BendPixels* bend = nullptr;
    if (bend_lies == Lies::On && !(bend = bend_pixels(dc, key))) return false;
    const POINT to = moved(g, key.first_step, bend ? bend->first_on : 0);
    if (lies(s, to) == Lies::Off)
        MoveToEx(dc, to.x, to.y, nullptr);
    else
        DrawLine(dc, s, to, style);
    if (bend)
        for (const POINT& p : bend->rest)
            SetPixel(dc, g.x + p.x, g.y + p.y, colour);
    const POINT from = moved(h, key.second_step, bend ? -bend->second_back : 0);
    if (from.x == e.x && from.y == e.y) {
        // An arrow without length draws nothing: the pen stays where the curve left it.
        MoveToEx(dc, h.x, h.y, nullptr);
    } else if (lies(from, e) == Lies::Off) {
        MoveToEx(dc, e.x, e.y, nullptr);
        arrow_head_scaled(dc, from, e, style);
    } else {
        DrawArrow(dc, from, e, style, 0, 0);
    }
    ++bends_set_;
    return true;
}

// The bend of the key drawn once through its curve on a picture of its own, between its legs
// drawn level as far into it as they set only its pixels. Kept for the next bend of the key.
const BendPixels* CVeltaDrawHelper::bend_pixels(HDC dc, const BendKey& key)
{
    for (const BendPixels& kept : bends_)
        if (kept.key == key) return kept.usable ? &kept : nullptr;
    if (bends_.size() >= 32) bends_.clear();
    BendPixels& made = bends_.emplace_back();
    made.key = key;

    const int reach = leg_reach(key.radius);
    const int half = std::max(std::abs(key.span.x), std::abs(key.span.y)) + reach + 2 * kBendMargin;
    if (half > 128) return nullptr;
    const int n = 2 * half + 1;
    void* bits = nullptr;
    GdiOwner<HBITMAP> picture(colour_section(dc, n, n, &bits));
    GdiOwner<HDC> scratch(CreateCompatibleDC(dc));
    const LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    GdiOwner<HPEN> pen(key.extended_pen
                           ? ExtCreatePen(key.pen_style, key.pen_width, &black, key.dash_count,
                                          key.dash_count ? key.dashes.data() : nullptr)
                           : CreatePen(static_cast<int>(key.pen_style), static_cast<int>(key.pen_width), RGB(0, 0, 0)));
    if (!picture || !bits || !scratch || !pen) return nullptr;
    GdiSelection picture_sel(scratch.get(), picture.get());
    GdiSelection pen_sel(scratch.get(), pen.get());
    HDC sc = scratch.get();
    SetBkMode(sc, TRANSPARENT);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    using Set = std::vector<bool>;
    // The pixels a drawing sets on white, as ink.
    auto drawn = [&](auto draw) {
        PatBlt(sc, 0, 0, n, n, WHITENESS);
        draw();
        Set set(static_cast<std::size_t>(n) * n);
        for (std::size_t i = 0; i < set.size(); ++i)
            set[i] = (pixels[i] & 0xFFFFFFu) != 0xFFFFFFu;
        return set;
    };
    auto line = [&](POINT a, POINT b) {
        return drawn([&] {
            MoveToEx(sc, a.x, a.y, nullptr);
            LineTo(sc, b.x, b.y);
        });
    };
    auto within = [](const Set& part, const Set& whole) {
        for (std::size_t i = 0; i < part.size(); ++i)
            if (part[i] && !whole[i]) return false;
        return true;
    };
    const POINT g{half, half}, h{half + key.span.x, half + key.span.y};
    POINT curve[4];
    bend_curve(g, h, key.radius, key.down_first, curve);
    static constexpr BYTE kTypes[4] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    const Set bend = drawn([&] {
        MoveToEx(sc, g.x, g.y, nullptr);
        PolyDraw(sc, curve, kTypes, 4);
    });
    for (int i = 0; i < n; ++i) {
        const std::size_t edges[4] = {std::size_t(i), std::size_t(n - 1) * n + i, std::size_t(i) * n,
                                      std::size_t(i) * n + n - 1};
        for (const std::size_t at : edges)
            if (bend[at]) return nullptr;
    }
    // A leg drawn on by k pixels must set what it set before and, beyond that, only bend pixels.
    auto longest = [&](POINT step, auto leg_of, int& chosen) {
        chosen = 0;
        if (step.x == 0 && step.y == 0) return Set(bend.size());
        const Set plain = leg_of(0);
        Set best = plain;
        for (int k = 1; k <= key.radius + 1; ++k) {
            Set longer = leg_of(k);
            if (!within(plain, longer)) continue;
            bool only_bend = true;
            for (std::size_t i = 0; i < longer.size() && only_bend; ++i)
                only_bend = !longer[i] || plain[i] || bend[i];
            if (!only_bend) continue;
            chosen = k;
            best = std::move(longer);
        }
        return best;
    };
    const Set first = longest(
        key.first_step, [&](int k) { return line(moved(g, key.first_step, -reach), moved(g, key.first_step, k)); },
        made.first_on);
    const Set second = longest(
        key.second_step, [&](int k) { return line(moved(h, key.second_step, -k), moved(h, key.second_step, reach)); },
        made.second_back);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::size_t i = std::size_t(y) * n + x;
            if (bend[i] && !first[i] && !second[i]) made.rest.push_back({x - g.x, y - g.y});
        }
    if (made.rest.size() > kMostPixelsSet) return nullptr;
    made.usable = true;
    return &made;
}

}  // namespace penline
