// Attribute texts, multi-line texts, leaders, comment and bar boxes (shaped ends, shadows, hatch
// backgrounds, gradients) and the small setting samples of the property pages.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/number.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "draw_helper.h"
#include "penline_strings.h"

namespace penline {

using platform::GdiOwner;
using platform::GdiSelection;

namespace {

// Covers both the old and the enhanced metafile format; DrawAttrText places its text by point
// instead of by rectangle for either one.
bool is_metafile(HDC dc)
{
    const DWORD t = GetObjectType(dc);
    return t == OBJ_METADC || t == OBJ_ENHMETADC;
}

// A pen made by ExtCreatePen reports OBJ_EXTPEN and fills an EXTLOGPEN, while one from CreatePen
// fills a LOGPEN, so the type is asked before the colour is read. A failed query gives 0, which is
// black. The dotted style in leader uses this to keep the colour of the pen its caller selected.
COLORREF current_pen_colour(HDC dc)
{
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        EXTLOGPEN ep{};
        if (GetObjectW(pen, sizeof ep, &ep)) return ep.elpColor;
        return 0;
    }
    LOGPEN lp{};
    return GetObjectW(pen, sizeof lp, &lp) ? lp.lopnColor : 0;
}

}  // namespace

// The outline of a box with shaped ends: the left end from the top down, the right end from the
// bottom up. `attribute` narrows the right end's curve as the attribute painting does.
std::vector<POINT> box_outline(const RECT& rc, int left, int right, int unit_width, bool attribute)
{
    const LONG l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // c is how far a pointed or rounded end cuts into the box. m is the middle height and q a
    // quarter of the height; p gives a percentage of q, rounded. For a box 80 high, q is 20, p(30)
    // is 6 and p(175) is 35, so the rounded end keeps a straight piece of 10 between t + 35 and b
    // - 35.
    const int W = unit_width, c = W / 2;
    const int m = (t + b) / 2, q = (b - m) / 2;
    auto p = [q](int k) { return MulDiv(q, k, 100); };
    std::vector<POINT> pts;
    switch (left) {
    case 1:
        pts = {{l + c, t}, {l, m}, {l + c, b}};
        break;
    case 2:
        pts = {{l + c, t},
               {l + W / 4, t + p(30)},
               {l + W / 6, t + q / 2},
               {l + W / 8, t + p(70)},
               {l + W / 10, t + p(85)},
               {l, t + p(175)},
               {l, b - p(175)},
               {l + W / 10, b - p(85)},
               {l + W / 8, b - p(70)},
               {l + W / 6, b - q / 2},
               {l + W / 4, b - p(30)},
               {l + c, b}};
        break;
    // This end is a crossbar a quarter of the unit width thick. It reaches q above and below the
    // rectangle, so the outline leaves rc vertically though not horizontally.
    case 3:
        pts = {{l + W / 4, t}, {l + W / 4, t - q}, {l, t - q}, {l, b + q}, {l + W / 4, b + q}, {l + W / 4, b}};
        break;
    default:
        pts = {{l, t}, {l, b}};
        break;
    }
    const int w4 = attribute ? (W / 2) / 2 : W / 4, w6 = attribute ? (W / 2) / 3 : W / 6;
    const int w8 = attribute ? (W / 2) / 4 : W / 8, w10 = attribute ? (W / 2) / 5 : W / 10;
    // The right end goes on from the bottom edge upwards, so the points run once round the box
    // without crossing and the closing edge is the top one. With rc {0, 0, 100, 40}, a unit width
    // of 20, left 1 and right 0, the points are (10,0), (0,20), (10,40), (100,40), (100,0).
    switch (right) {
    case 1:
        pts.insert(pts.end(), {{r - c, b}, {r, m}, {r - c, t}});
        break;
    case 2:
        // The upper half of the rounded right end is deliberately not the mirror of its lower half.
        pts.insert(pts.end(), {{r - c, b},
                               {r - w4, b - p(30)},
                               {r - w6, b - q / 2},
                               {r - w8, b - p(70)},
                               {r - w10, b - p(85)},
                               {r, b - p(175)},
                               {r, t + p(175)},
                               {r - w8, t + p(85)},
                               {r - w8, t + p(75)},
                               {r - w6, t + q / 2},
                               {r - w4, t + p(30)},
                               {r - c, t}});
        break;
    case 3:
        pts.insert(pts.end(), {{r - w4, b}, {r - w4, b + q}, {r, b + q}, {r, t - q}, {r - w4, t - q}, {r - w4, t}});
        break;
    default:
        pts.insert(pts.end(), {{r, b}, {r, t}});
        break;
    }
    return pts;
}

// Fills `rc` with a two-colour gradient of the given kind (0..7); other kinds paint nothing.
void paint_gradient(HDC dc, RECT rc, int kind, COLORREF colour)
{
    if (kind < 0 || kind > 7) return;
    // The rectangle is a copy, so putting its edges in order does not reach the caller. Ordered
    // edges keep the first colour at the top or left whichever way round the corners were given.
    if (rc.left > rc.right) std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
    // TRIVERTEX holds 16-bit channels, so each 8-bit value moves to the high byte: 255 becomes
    // 65280.
    auto vertex = [](LONG x, LONG y, COLORREF c) {
        return TRIVERTEX{x,
                         y,
                         static_cast<COLOR16>(GetRValue(c) << 8),
                         static_cast<COLOR16>(GetGValue(c) << 8),
                         static_cast<COLOR16>(GetBValue(c) << 8),
                         0};
    };
    const COLORREF white = RGB(255, 255, 255);
    // Two opposite corners are enough for a rectangular gradient: the mode decides whether the
    // colour changes from top to bottom or from left to right, and stays constant in the other
    // direction.
    auto fill = [&](LONG l, LONG t, LONG r, LONG b, COLORREF from, COLORREF to, ULONG mode) {
        TRIVERTEX v[2] = {vertex(l, t, from), vertex(r, b, to)};
        GRADIENT_RECT g{0, 1};
        GradientFill(dc, v, 2, &g, 1, mode);
    };
    // Kinds 2, 3, 6 and 7 are two fills that meet at the middle with the same colour, which hides
    // the seam. Kind 2 from top 0 to bottom 40 starts in the colour, is white at 20 and returns to
    // the colour at 40.
    const LONG my = (rc.top + rc.bottom) / 2, mx = (rc.left + rc.right) / 2;
    switch (kind) {
    case 0:
        fill(rc.left, rc.top, rc.right, rc.bottom, colour, white, GRADIENT_FILL_RECT_V);
        break;
    case 1:
        fill(rc.left, rc.top, rc.right, rc.bottom, white, colour, GRADIENT_FILL_RECT_V);
        break;
    case 2:
        fill(rc.left, rc.top, rc.right, my, colour, white, GRADIENT_FILL_RECT_V);
        fill(rc.left, my, rc.right, rc.bottom, white, colour, GRADIENT_FILL_RECT_V);
        break;
    case 3:
        fill(rc.left, rc.top, rc.right, my, white, colour, GRADIENT_FILL_RECT_V);
        fill(rc.left, my, rc.right, rc.bottom, colour, white, GRADIENT_FILL_RECT_V);
        break;
    case 4:
        fill(rc.left, rc.top, rc.right, rc.bottom, colour, white, GRADIENT_FILL_RECT_H);
        break;
    case 5:
        fill(rc.left, rc.top, rc.right, rc.bottom, white, colour, GRADIENT_FILL_RECT_H);
        break;
    case 6:
        fill(rc.left, rc.top, mx, rc.bottom, colour, white, GRADIENT_FILL_RECT_H);
        fill(mx, rc.top, rc.right, rc.bottom, white, colour, GRADIENT_FILL_RECT_H);
        break;
    case 7:
        fill(rc.left, rc.top, mx, rc.bottom, white, colour, GRADIENT_FILL_RECT_H);
        fill(mx, rc.top, rc.right, rc.bottom, colour, white, GRADIENT_FILL_RECT_H);
        break;
    default:
        break;
    }
}

namespace {

// A snapshot of the box's properties, so that the painting reads them once. The zero defaults mean
// no shadow and pattern 0.
struct BoxLook {
    SHORT style = 0, width = 0, pattern = 0, pattern_ext = 0, off_x = 0, off_y = 0;
    OLE_COLOR frame = 0, fore = 0, back = 0, shadow = 0;
    VARIANT_BOOL is_shadow = 0;
};

// The result of GetProperty is not looked at; a call that writes nothing leaves the defaults of
// BoxLook in place.
BoxLook look_of(IQRect2* box)
{
    BoxLook k;
    box->GetProperty(&k.style, &k.width, &k.frame, &k.fore, &k.back, &k.pattern, &k.pattern_ext, &k.is_shadow,
                     &k.shadow, &k.off_x, &k.off_y);
    return k;
}

// The box's pen and brush for the hide type (the box owns both).
std::pair<HGDIOBJ, HGDIOBJ> box_tools(IQRect2* box, SHORT hide_type, LONG print)
{
    // The print flag is set before the tools are asked for, so that the box knows the target when
    // it makes them. Hide types 0 to 2 take the hide pen and brush, and any other value the
    // ordinary ones. Callers select the handles and must not delete them.
    box->put_IsPrint(print);
    LONG_PTR pen = 0, brush = 0;
    if (hide_type >= 0 && hide_type <= 2) {
        box->CreateHidePen(hide_type, &pen);
        box->CreateHideBrush(&brush);
    } else {
        box->CreatePen(&pen);
        box->CreateBrush(&brush);
    }
    return {reinterpret_cast<HGDIOBJ>(pen), reinterpret_cast<HGDIOBJ>(brush)};
}

// The points are taken by value because they are shifted here. Pen and brush share one colour, so
// the outline merges with the filling. The selections are declared after the owners and therefore
// end first, before the pen and brush they refer to are deleted.
void solid_polygon(HDC dc, std::vector<POINT> pts, POINT offset, COLORREF colour)
{
    for (auto& p : pts)
        p = {p.x + offset.x, p.y + offset.y};
    GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    GdiOwner<HBRUSH> brush(CreateSolidBrush(colour));
    GdiSelection ps(dc, pen.get()), bs(dc, brush.get());
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
}

}  // namespace

void CVeltaDrawHelper::paint_box(HDC dc, const RECT& rc, int left, int right, bool bars, IQRect2* box)
{
    // The crossbar end sticks out above and below the rectangle, which suits bars; for comments it
    // is replaced by the straight end.
    if (!bars) {
        if (left == 3) left = 0;
        if (right == 3) right = 0;
    }
    const int W = s_.UnitWidth;
    // Without a box the outline is drawn with whatever pen and brush the DC already has selected.
    if (!box) {
        const auto pts = box_outline(rc, left, right, W, false);
        Polygon(dc, pts.data(), static_cast<int>(pts.size()));
        return;
    }
    const auto pts = box_outline(rc, left, right, W, true);
    const auto [pen, brush] = box_tools(box, s_.HideType, s_.PrintImage);
    const BoxLook k = look_of(box);
    // Hide type 3 is the normal look. With any other value the shadow, the background colour and
    // the gradient are left out, and the shape is drawn with the tools from box_tools alone.
    const bool normal = s_.HideType == 3;
    // The shadow comes first so that the box covers all of it but the offset part. The test
    // against -1 is the test for VARIANT_TRUE.
    if (k.is_shadow == -1 && normal) solid_polygon(dc, pts, {k.off_x, k.off_y}, resolve_colour(k.shadow));
    // Pattern 3 gets a solid layer in the back colour under the box's own brush, which is painted
    // over it by the Polygon call below.
    if (k.pattern == 3 && normal) solid_polygon(dc, pts, {0, 0}, resolve_colour(k.back));
    GdiSelection ps(dc, pen), bs(dc, brush);
    if (k.pattern == 1) {
        if (normal) {
            // The gradient can fill a plain rectangle only, so it stops short of the shaped ends:
            // by half a unit width for shapes 1 and 2, by a quarter for the crossbar. With W at 20
            // and rc running from 0 to 100, two pointed ends leave the gradient 10 to 90.
            auto narrow = [&](int shape) { return shape == 1 || shape == 2 ? W / 2 : shape == 3 ? W / 4 : 0; };
            paint_gradient(dc, {rc.left + narrow(left), rc.top, rc.right - narrow(right), rc.bottom}, k.pattern_ext,
                           resolve_colour(k.fore));
        }
        // Polygon would fill over the gradient with the brush, so the outline is drawn as a line.
        // Polyline does not close its figure, hence the first point is added again at the end.
        std::vector<POINT> closed = pts;
        closed.push_back(pts.front());
        Polyline(dc, closed.data(), static_cast<int>(closed.size()));
    } else {
        Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    }
}

HRESULT CVeltaDrawHelper::DrawComment(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim)
{
    if (!prc) return E_POINTER;
    paint_box(hDC, *prc, nLeftLim, nRightLim, false, nullptr);
    return S_OK;
}

// Paints with the selected box; when none is selected, paint_box receives null and the result is
// that of DrawComment.
HRESULT CVeltaDrawHelper::DrawComment2(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim)
{
    if (!prc) return E_POINTER;
    paint_box(hDC, *prc, nLeftLim, nRightLim, false, box_.get());
    return S_OK;
}

// ---- Texts ------------------------------------------------------------------------------------

namespace {

// Writes text at the anchor a DrawText format asks for: metafiles get ExtTextOut at a point.
void anchored_text(HDC dc, const RECT& rc, const char16_t* text, int len, UINT format)
{
    // ExtTextOut places text relative to a point where DrawText places it in a rectangle, so the
    // horizontal flag picks both the alignment and the matching x: an edge or the middle of the
    // box.
    UINT align = TA_LEFT;
    int x = rc.left, y = rc.top;
    if (format & DT_RIGHT) {
        align = TA_RIGHT;
        x = rc.right;
    } else if (format & DT_CENTER) {
        align = TA_CENTER;
        x = (rc.left + rc.right) / 2;
    }
    if ((format & DT_BOTTOM) && !(format & DT_VCENTER)) {
        align |= TA_BOTTOM;
        y = rc.bottom;
    }
    SetTextAlign(dc, align);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &rc, text, len, nullptr);
    // TA_LEFT is also the top alignment, the state DrawText relies on, so later text in the same
    // DC is not shifted.
    SetTextAlign(dc, TA_LEFT);
}

// The codes go round the box: 0 and 1 are bottom right and left, 2 to 4 the middle row, 5 to 7 the
// top row. Any other value, 8 among them, means bottom centre.
UINT text_format(SHORT align)
{
    switch (align) {
    case 0:
        return DT_BOTTOM | DT_RIGHT;
    case 1:
        return DT_BOTTOM | DT_LEFT;
    case 2:
        return DT_VCENTER | DT_RIGHT;
    case 3:
        return DT_VCENTER | DT_CENTER;
    case 4:
        return DT_VCENTER | DT_LEFT;
    case 5:
        return DT_TOP | DT_RIGHT;
    case 6:
        return DT_TOP | DT_CENTER;
    case 7:
        return DT_TOP | DT_LEFT;
    default:
        return DT_BOTTOM | DT_CENTER;
    }
}

}  // namespace

// Text style 0 draws nothing, 1 draws a focus rectangle as a placeholder, and any other value
// draws the text. A null rectangle counts as nothing to draw and returns S_OK, where most drawing
// methods here return E_POINTER.
HRESULT CVeltaDrawHelper::DrawAttrText(HDC hDC, RECT* prc, LPWSTR pText, SHORT nAlign, LONG fVert, SHORT nTextStyle)
{
    if (!prc || nTextStyle == 0) return S_OK;
    if (nTextStyle == 1) {
        DrawFocusRect(hDC, prc);
        return S_OK;
    }
    const char16_t* text = pText ? pText : u"";
    const int len = static_cast<int>(std::char_traits<char16_t>::length(text));
    const bool meta = is_metafile(hDC);
    if (!fVert) {
        // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so the flag
        // is needed for the lower two rows of alignments.
        const UINT format = text_format(nAlign) | DT_SINGLELINE;
        if (meta) {
            anchored_text(hDC, *prc, text, len, format);
        } else {
            SetTextAlign(hDC, TA_LEFT);
            RECT rc = *prc;
            // The text is clipped to its box: on a picture in memory, a box the clip leaves
            // nothing of draws nothing, and a crowded network puts many names and figures just
            // outside the pane. (A printer or a metafile keeps what it is given.)
            if (GetObjectType(hDC) == OBJ_MEMDC && !RectVisible(hDC, &rc)) return S_OK;
            DrawTextW(hDC, text, len, &rc, format);
        }
        return S_OK;
    }
    // The font is not turned here, so the caller has to select a rotated one. The anchors suit
    // text that runs downwards with its upper side to the right: it starts at the top edge for
    // codes 5 to 7 and ends at the bottom edge for 0, 1 and 8.
    const RECT& r = *prc;
    UINT align;
    POINT at;
    switch (nAlign) {
    case 0:
    case 8:
        align = TA_RIGHT, at = {r.right, r.bottom};
        break;
    case 1:
        align = TA_BOTTOM | TA_RIGHT, at = {r.left, r.bottom};
        break;
    case 5:
    case 6:
        align = TA_LEFT, at = {r.right, r.top};
        break;
    case 7:
        align = TA_BOTTOM, at = {r.left, r.top};
        break;
    case 2:
    case 3:
    case 4:
        align = TA_CENTER, at = {r.right, (r.top + r.bottom) / 2};
        break;
    default:
        align = TA_BASELINE | TA_RIGHT, at = {r.right, r.top};
        break;
    }
    // The metafile branch writes without clipping and leaves the alignment at TA_LEFT; the other
    // branch clips to the box and puts back the alignment it found.
    if (meta) {
        SetTextAlign(hDC, align);
        ExtTextOutW(hDC, at.x, at.y, 0, nullptr, text, len, nullptr);
        SetTextAlign(hDC, TA_LEFT);
    } else {
        const UINT old = SetTextAlign(hDC, align);
        ExtTextOutW(hDC, at.x, at.y, ETO_CLIPPED, prc, text, len, nullptr);
        SetTextAlign(hDC, old);
    }
    return S_OK;
}

// Lines are split in place at their line feeds; the text may be of any length.
HRESULT CVeltaDrawHelper::MultiLineTextOut(HDC hDC, LPWSTR lpsz, SHORT /*nLen*/, RECT* prc, SHORT nAlign,
                                           SHORT nLineHeight)
{
    if (!lpsz || !prc) return E_POINTER;
    // Each line feed is overwritten with a zero, so the buffer must be writable and does not hold
    // the joined text afterwards. "A\n\nB" gives three entries of lengths 1, 0 and 1; an empty
    // string gives one entry of length 0.
    std::vector<std::pair<char16_t*, int>> lines;
    for (char16_t* p = lpsz;;) {
        char16_t* e = p;
        while (*e && *e != u'\n')
            ++e;
        const bool last = *e == 0;
        lines.emplace_back(p, static_cast<int>(e - p));
        if (last) break;
        *e = 0;
        p = e + 1;
    }
    // Only lines with characters take up height, and the drawing loop skips the same ones; both
    // must agree or the block would be placed wrongly. A line holding just a carriage return has
    // length 1 and so still counts.
    int n = 0;
    for (auto& [p, len] : lines)
        n += len > 0;
    // Without a line height, that of the stock device font is used, not that of the selected font.
    // lfHeight is negative when it gives the character height, hence the absolute value.
    int d = nLineHeight;
    if (d <= 0) {
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEVICE_DEFAULT_FONT), sizeof lf, &lf);
        d = std::abs(static_cast<int>(lf.lfHeight));
    }
    UINT align = TA_LEFT;
    int x = prc->left;
    // The alignment is a set of bits: 2 right, 1 centre, 8 bottom, 4 vertical middle. Right wins
    // over centre and bottom wins over middle when both are set.
    if (nAlign & 2)
        align = TA_RIGHT, x = prc->right;
    else if (nAlign & 1)
        align = TA_CENTER, x = (prc->left + prc->right) / 2;
    int y = prc->top;
    if (nAlign & 8) {
        align |= TA_BOTTOM;
        // With bottom alignment y is the lower edge of a line, so the first line starts n - 1 line
        // heights above the bottom. Three lines of 12 in a box ending at 100 stand at 76, 88 and
        // 100.
        y = prc->bottom - d * (n - 1);
    } else if (nAlign & 4) {
        // Half of the height left over goes above the block: three lines of 12 in a box from 0 to
        // 100 start at 32.
        y += (prc->bottom - n * d - prc->top) / 2;
    }
    SetTextAlign(hDC, align);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto [p, len] = lines[i];
        if (len == 0) continue;
        // Drops the carriage return left in front of a line feed, which would otherwise be drawn
        // as a glyph. The last line had no line feed and keeps its characters.
        if (i + 1 < lines.size() && p[len - 1] < 0x20) --len;
        ExtTextOutW(hDC, x, y, ETO_CLIPPED, prc, p, len, nullptr);
        y += d;
    }
    SetTextAlign(hDC, TA_LEFT);
    return S_OK;
}

// ---- Leaders ----------------------------------------------------------------------------------

void CVeltaDrawHelper::leader(HDC dc, const RECT& rc, POINT to, bool below, SHORT type, SHORT style, SHORT align)
{
    // The leader leaves from the text edge that faces the target, at the left, right or middle of
    // that edge. `out` points away from the text and moves the start past a second line or frame:
    // with the bottom at 50, a double underline lies at 50 and 52 and the leader begins at 52.
    const int out = below ? 2 : -2;
    POINT start{align == 0 ? rc.left : align == 2 ? rc.right : (rc.left + rc.right) / 2, below ? rc.bottom : rc.top};
    switch (type) {
    case 1:
        stroke(dc, {rc.left, start.y}, {rc.right, start.y});
        break;
    case 2:
        stroke(dc, {rc.left, start.y}, {rc.right, start.y});
        start.y += out;
        stroke(dc, {rc.left, start.y}, {rc.right, start.y});
        break;
    case 3:
    case 4: {
        // The empty brush keeps Rectangle from painting over the text inside the frame.
        GdiSelection bs(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
        if (type == 4) {
            Rectangle(dc, rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2);
            start.y += out;
        }
        break;
    }
    default:
        break;
    }
    // Style 0 is an arrow that uses the arrow settings, 1 a plain line, 2 a dotted line in the
    // colour of the current pen. Other values leave just the underline or frame. The arrow gets no
    // node offset, so it ends exactly at the target.
    switch (style) {
    case 0:
        DrawArrow(dc, start, to, 0, 0, 0);
        break;
    case 1:
        stroke(dc, start, to);
        break;
    case 2: {
        GdiOwner<HPEN> pen(make_dotted_pen(dc, current_pen_colour(dc)));
        GdiSelection ps(dc, pen.get());
        stroke(dc, start, to);
        break;
    }
    default:
        break;
    }
}

HRESULT CVeltaDrawHelper::DrawLeader(HDC hDC, RECT* lprcText, POINT ptTo, SHORT /*nTextMode*/, SHORT nType,
                                     SHORT nStyle, SHORT nAlign)
{
    if (!lprcText) return E_POINTER;
    // A target level with the text has no facing edge above or below, so nothing is drawn and
    // S_FALSE says so. The bottom edge itself counts as below, in line with the test passed to
    // leader.
    if (ptTo.y >= lprcText->top && ptTo.y < lprcText->bottom) return S_FALSE;
    leader(hDC, *lprcText, ptTo, ptTo.y >= lprcText->bottom, nType, nStyle, nAlign);
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawLeaderSample(HDC hDC, RECT* lprc, POINT ptTo, SHORT nTextMode, SHORT nType, SHORT nStyle,
                                           SHORT nAlign)
{
    if (!lprc) return E_POINTER;
    // The side comes from the text mode, not from the position of the target: in mode 3 the text
    // lies under the activity and the leader goes upwards.
    leader(hDC, *lprc, ptTo, nTextMode != 3, nType, nStyle, nAlign);
    return S_OK;
}

// ---- Frames and samples -----------------------------------------------------------------------

HRESULT CVeltaDrawHelper::DrawFrame(HDC hDC, RECT* lprc)
{
    // The rectangle is both input and output: on return it holds the inner area, so {0, 0, 100,
    // 50} comes back as {2, 2, 99, 49}.
    if (!lprc) return E_POINTER;
    RECT& r = *lprc;
    {
        GdiOwner<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
        GdiSelection s(hDC, shadow.get());
        MoveToEx(hDC, r.left, r.bottom, nullptr);
        LineTo(hDC, r.left, r.top);
        LineTo(hDC, r.right, r.top);
        // The highlight strokes go on from the top right corner where the shadow strokes ended, so
        // no drawing that moves the current position may come between them.
        GdiOwner<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
        GdiSelection l(hDC, light.get());
        LineTo(hDC, r.right, r.bottom);
        LineTo(hDC, r.left, r.bottom);
    }
    // The white brush fills the inside and stays selected in the DC when the method returns.
    SelectObject(hDC, GetStockObject(WHITE_BRUSH));
    Rectangle(hDC, r.left + 1, r.top + 1, r.right, r.bottom);
    r = {r.left + 2, r.top + 2, r.right - 1, r.bottom - 1};
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawNullFormSample(HDC hDC, RECT* lprc)
{
    if (!lprc) return E_POINTER;
    RECT& r = *lprc;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The unit is the largest that lets a form of 3 by 2 units fit: an area of 120 by 60 gives
    // min(30, 40) = 30 and a form of 90 by 60.
    const int unit = std::min(h / 2, w / 3);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The centred form is written back to the caller's rectangle. The right edge is counted from
    // the left one, so the width is exactly three units even when half of it was rounded.
    r = {cx - unit * 3 / 2, cy - unit, cx - unit * 3 / 2 + unit * 3, cy + unit};
    const RECT shadow{r.left + 2, r.top + 2, r.right + 2, r.bottom + 2};
    FillRect(hDC, &shadow, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    Rectangle(hDC, r.left, r.top, r.right, r.bottom);
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawSelectedCircle(HDC hDC, RECT* lprc)
{
    if (!lprc) return E_POINTER;
    RECT r{lprc->left + 2, lprc->top + 2, lprc->right - 2, lprc->bottom - 2};
    // A circle is wanted, so a wide area is cut to its height and kept centred: 40 by 31 has an
    // excess of 9, of which 4 goes from the left and 5 from the right. An area taller than wide
    // stays an ellipse.
    const int excess = (r.right - r.left) - (r.bottom - r.top);
    if (excess > 0) {
        r.left += excess / 2;
        r.right -= excess - excess / 2;
    }
    GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 3, GetSysColor(COLOR_HIGHLIGHT)));
    GdiSelection ps(hDC, pen.get()), bs(hDC, GetStockObject(NULL_BRUSH));
    Ellipse(hDC, r.left, r.top, r.right, r.bottom);
    return S_OK;
}

// Callers draw the nodes after the activity so that the symbols lie over its ends. The black pen
// is selected here because the activity may have used another one.
void CVeltaDrawHelper::sample_nodes(HDC dc, POINT s, POINT e, int mode)
{
    GdiSelection ps(dc, GetStockObject(BLACK_PEN));
    node_symbol(dc, 0, s, static_cast<SHORT>(mode));
    node_symbol(dc, 0, {e.x - 1, e.y}, static_cast<SHORT>(mode));
}

void CVeltaDrawHelper::sample_bar3(HDC dc, POINT s, POINT e, int m)
{
    // The bar is a body between two higher end caps. For s (0,50), e (100,50) and m 10, the body
    // spans 2 to 97 and 42 to 58, and the caps 0 to 2 and 97 to 99, each from 38 to 62.
    const RECT body{s.x + 2, s.y - m + 2, e.x - 3, s.y + m - 2};
    const RECT cap1{s.x, s.y - m - 2, s.x + 2, s.y + m + 2};
    const RECT cap2{e.x - 3, s.y - m - 2, e.x - 1, s.y + m + 2};
    if (!box_) {
        for (const RECT& r : {body, cap1, cap2})
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        return;
    }
    const auto [pen, brush] = box_tools(box_.get(), s_.HideType, s_.PrintImage);
    const BoxLook k = look_of(box_.get());
    // All three shadows are painted before any of the pieces, otherwise the shadow of one could
    // cover its neighbour.
    if (k.is_shadow == -1) {
        GdiOwner<HBRUSH> sb(CreateSolidBrush(resolve_colour(k.shadow)));
        for (RECT r : {body, cap1, cap2}) {
            r = {r.left + k.off_x, r.top + k.off_y, r.right + k.off_x, r.bottom + k.off_y};
            FillRect(dc, &r, sb.get());
        }
    }
    GdiSelection ps(dc, pen), bs(dc, brush);
    // A gradient body gets no outline; the caps are drawn with the box's pen and brush in either
    // case.
    if (k.pattern == 1)
        paint_gradient(dc, body, k.pattern_ext, resolve_colour(k.fore));
    else
        Rectangle(dc, body.left, body.top, body.right, body.bottom);
    for (const RECT& r : {cap1, cap2})
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// The activity of a sample from s to e: the down-then-across route in the network modes, a bar
// in the bar modes. `attributes` paints with the selected line and box.
void CVeltaDrawHelper::sample_activity(HDC dc, POINT s, POINT e, int mode, bool attributes)
{
    if (mode == 0 || mode == 1) {
        // The head length follows the node radius in samples, whatever the setting says.
        // DrawArrowHead reads the shared setting, so it is changed for the call and put back
        // afterwards. Without attributes, mode 0 slants the first leg and mode 1 keeps it upright.
        const SHORT length = s_.ArrowLength;
        s_.ArrowLength = static_cast<SHORT>(3 * s_.NodeRadius);
        if (attributes)
            bent_down_across(dc, s, e, s_.IsSlant != 0, s_.LineStyle);
        else
            bent_down_across(dc, s, e, mode == 0, 0);
        s_.ArrowLength = length;
    } else if (mode == 2) {
        // The bar height is a percentage of the unit height, and dividing by 200 gives half of it,
        // measured from the middle line. A unit height of 40 at 50 percent gives m = 10, a bar 20
        // high.
        const int m = MulDiv(s_.UnitHeight, s_.BarHeight1, 200);
        const RECT rc{s.x, s.y - m, e.x - 1, s.y + m};
        paint_box(dc, rc, s_.LeftLim, s_.RightLim, true, attributes ? box_.get() : nullptr);
    } else if (mode == 3) {
        const int m = MulDiv(s_.UnitHeight, s_.BarHeight2, 200);
        if (attributes) {
            sample_bar3(dc, s, e, m);
        } else {
            Rectangle(dc, s.x + 2, s.y - m + 2, e.x - 3, s.y + m - 2);
            Rectangle(dc, s.x, s.y - m - 2, s.x + 2, s.y + m + 2);
            Rectangle(dc, e.x - 3, s.y - m - 2, e.x - 1, s.y + m + 2);
        }
    }
}

namespace {

// Network modes run from corner to corner to leave room for a bend; bar modes run along the middle
// height.
void sample_points(const RECT& r, int mode, POINT& s, POINT& e)
{
    if (mode == 0 || mode == 1) {
        s = {r.left, r.top};
        e = {r.right, r.bottom};
    } else {
        const LONG y = (r.top + r.bottom) / 2;
        s = {r.left, y};
        e = {r.right, y};
    }
}

}  // namespace

HRESULT CVeltaDrawHelper::DrawShapeSample(HDC hDC, RECT* lprc, SHORT nDispMode)
{
    if (!lprc) return E_POINTER;
    POINT s, e;
    sample_points(*lprc, nDispMode, s, e);
    sample_activity(hDC, s, e, nDispMode, false);
    sample_nodes(hDC, s, e, nDispMode);
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawShapeSample2(HDC hDC, RECT* lprc, SHORT nDispMode)
{
    if (!lprc) return E_POINTER;
    // The hide type is put back at the end, but PrintImage stays 0, and in network modes
    // ArrowColor and LineStyle keep the values taken from the line.
    const SHORT hide = s_.HideType;
    s_.HideType = 3;
    s_.PrintImage = 0;
    POINT s, e;
    sample_points(*lprc, nDispMode, s, e);
    HGDIOBJ old_pen = GetCurrentObject(hDC, OBJ_PEN);
    if (line_) {
        line_->put_IsPrint(0);
        if (nDispMode == 0 || nDispMode == 1) {
            LONG_PTR pen = 0;
            line_->CreatePen(&pen);
            if (pen) SelectObject(hDC, reinterpret_cast<HGDIOBJ>(pen));
            // The pen alone does not carry these: DrawArrowHead takes its colour from ArrowColor,
            // and the route picks double or wavy strokes by LineStyle.
            line_->get_Color(&s_.ArrowColor);
            SHORT style = 0;
            line_->get_Style(&style);
            s_.LineStyle = style;
        }
    }
    sample_activity(hDC, s, e, nDispMode, true);
    // The line's pen leaves the DC before the nodes are drawn, and the caller gets back the pen it
    // had selected.
    SelectObject(hDC, old_pen);
    sample_nodes(hDC, s, e, nDispMode);
    s_.HideType = hide;
    return S_OK;
}

HRESULT CVeltaDrawHelper::sample_ex(HDC dc, RECT* lprc, SHORT mode, SHORT text_mode, SHORT text_format,
                                    SHORT leader_type, SHORT leader_style, SHORT leader_align, bool second)
{
    if (!lprc) return E_POINTER;
    const RECT r = *lprc;
    s_.PrintImage = 0;
    if (line_) line_->put_IsPrint(0);
    const bool network = mode == 0 || mode == 1;
    // Network modes need a selected line and bar modes a selected box. Without it the first
    // variant draws the plain activity and nodes, skips the texts and returns S_FALSE; the second
    // variant carries on.
    const bool missing = network ? !line_ : !box_;

    const char16_t* label =
        text_format >= 0 && text_format <= 6 ? strings::kDurationLabels[text_format] : strings::kDurationBlank;
    const int label_len = static_cast<int>(std::char_traits<char16_t>::length(label));
    SIZE label_size{}, text_size{};
    int fit = 0;
    GetTextExtentExPointW(dc, label, label_len, 0, &fit, nullptr, &label_size);
    GetTextExtentExPointW(dc, strings::kSampleText, 2, 0, &fit, nullptr, &text_size);
    // f is the height kept free for the duration label; format -1 asks for no label and needs
    // none.
    const int f = text_format == -1 ? 0 : label_size.cy;

    POINT s, e;
    sample_points(r, mode, s, e);
    // The across leg of the route ends at e.y, and the label needs room beyond it. In an area from
    // 0 to 60 with a label height of 12, it lies at 46 with the label below; for text mode 3 the
    // route climbs to 14 and the label goes above.
    if (network) {
        if (text_mode >= 3)
            s = {r.left, r.bottom}, e = {r.right, r.top + f + 2};
        else
            s = {r.left, r.top}, e = {r.right, r.bottom - f - 2};
    }
    if (second) {
        const SHORT hide = s_.HideType;
        s_.HideType = 3;
        if (line_ && network) {
            LONG_PTR pen = 0;
            line_->CreatePen(&pen);
            line_->get_Color(&s_.ArrowColor);
            SHORT style = 0;
            line_->get_Style(&style);
            s_.LineStyle = style;
            GdiSelection ps(dc, reinterpret_cast<HGDIOBJ>(pen));
            sample_activity(dc, s, e, mode, true);
        } else {
            sample_activity(dc, s, e, mode, true);
        }
        s_.HideType = hide;
    } else if (missing) {
        sample_activity(dc, s, e, mode, false);
    } else {
        LONG_PTR pen = 0;
        if (network) line_->CreatePen(&pen);
        GdiSelection ps(dc, reinterpret_cast<HGDIOBJ>(pen));
        sample_activity(dc, s, e, mode, true);
    }
    sample_nodes(dc, s, e, mode);
    if (missing && !second) return S_FALSE;

    const LONG v = (r.left + r.right) / 2;
    const bool bars = mode == 2 || mode == 3;
    // D is the gap between the text and its reference height G. Without a leader G is the activity
    // itself, and in bar modes the gap grows by a quarter unit to clear the bar. With a leader G
    // lies one text height inside the area's edge, which leaves space for the leader.
    const int D = leader_type == -1 && bars ? s_.UnitHeight / 4 + 1 : 1;
    const LONG G = leader_type == -1 ? e.y : text_mode == 3 ? r.bottom - text_size.cy : r.top + text_size.cy;
    const int w = text_size.cx, h = text_size.cy;
    RECT text_rc{v - w / 2 - 2, G - h - D - 1, v + w / 2 + 2, G - D + 1};
    if (text_mode == 1) {
        DrawFocusRect(dc, &text_rc);
    } else if (text_mode == 2 || text_mode == 3) {
        // With e.y at 46, no leader, a network mode and a text height of 12, mode 2 gives a box
        // from 30 to 44. Mode 3 mirrors it below the reference height.
        text_rc = text_mode == 3 ? RECT{v - w / 2 - 2, G + D + 1, v + w / 2 + 2, G + D + 1 + h + 2}
                                 : RECT{v - w / 2 - 2, G - h - D - 1 - 2, v + w / 2 + 2, G - D - 1};
        RECT rc = text_rc;
        DrawTextW(dc, strings::kSampleText, 2, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    const int I = network ? 1 : s_.UnitHeight / 4;
    if (text_format >= 0 && text_format <= 6) {
        const int lh = label_size.cy + 3;
        RECT rc = text_mode == 3
                      ? RECT{v - label_size.cx / 2 - 2, e.y - I - 1 - lh, v + label_size.cx / 2 + 2, e.y - I - 1}
                      : RECT{v - label_size.cx / 2 - 2, e.y + I + 1, v + label_size.cx / 2 + 2, e.y + I + 1 + lh};
        DrawTextW(dc, label, label_len, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    if (leader_type != -1 && text_mode >= 1 && text_format <= 7) {
        // The leader line takes the arrow colour so that it matches the head, which DrawArrowHead
        // colours from the same setting. It ends on the side of the activity that faces the text.
        GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, resolve_colour(s_.ArrowColor)));
        GdiSelection ps(dc, pen.get());
        const POINT to{v, text_mode == 3 ? e.y + I : e.y - I};
        DrawLeaderSample(dc, &text_rc, to, text_mode, leader_type, leader_style, leader_align);
    }
    return S_OK;
}

// Keeps the current hide type and passes on S_FALSE when no line or box is selected for the mode.
HRESULT CVeltaDrawHelper::DrawShapeSampleEx(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode, SHORT nTextFormat,
                                            SHORT nLeaderType, SHORT nLeaderStyle, SHORT nLeaderAlign)
{
    return sample_ex(hDC, lprc, nDispMode, nTextMode, nTextFormat, nLeaderType, nLeaderStyle, nLeaderAlign, false);
}

HRESULT CVeltaDrawHelper::DrawShapeSample2Ex(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode, SHORT nTextFormat,
                                             SHORT nLeaderType, SHORT nLeaderStyle, SHORT nLeaderAlign)
{
    HRESULT hr = sample_ex(hDC, lprc, nDispMode, nTextMode, nTextFormat, nLeaderType, nLeaderStyle, nLeaderAlign, true);
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace penline
