/*
 * Paints the owner-drawn entries of the line kind, width and form lists and the gradient and hatch
 * swatches. The lists are filled in the order of the name tables, so an item's index selects its
 * text, pixel width, glyph or pattern directly. Each line item first gets its rectangle and
 * colours from item_look; for widths and kinds text_part then paints background and text and
 * returns the middle, where the sample line starts. The form glyphs are drawn once into a bitmap
 * by the constructor, copied from there for each item and freed by the destructor. The samples
 * take their colour from the shared line_, and kind samples go through helper_ when there is one.
 */
#include "act_line_draw.h"

#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>

#include <array>
#include <penline/ids.h>
#include <string_view>

namespace schedra {

namespace line_draw {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;

// The index of a name is also the kind number draw_kind_item gives to the sample line, so the
// order here is part of the meaning.
constexpr std::array<std::u16string_view, CQLine2Draw::kKinds> kKindNames = {u"実線",   u"点線", u"一点鎖線",
                                                                             u"二重線", u"波線", u"太線"};
constexpr std::array<std::u16string_view, CQLine2Draw::kWidths> kWidthNames = {
    u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm", u"1.0mm", u"1.2mm", u"1.5mm", u"2.0mm", u"3.0mm"};
// The form tables run in parallel: entry 4 has the fifth name here, glyph 9 in kFormGlyphs and the
// shape value 5 in FormValue.
constexpr std::array<std::u16string_view, CQLine2Draw::kForms> kFormNames = {u"直線",   u"円弧上", u"円弧下",
                                                                             u"両固定", u"前固定", u"後固定"};
constexpr std::u16string_view kFormError = u"エラー";
// One sample width for each entry of kWidthNames, in the same order: entry 4, "0.7mm", is drawn 3
// pixels wide and entry 9, "3.0mm", 10 pixels.
constexpr std::array<int, CQLine2Draw::kWidths> kWidthPixels = {1, 1, 1, 2, 3, 3, 4, 5, 6, 10};
// These are places in the strip, not entry numbers. They are not consecutive; the places not named
// here stay white.
constexpr std::array<int, CQLine2Draw::kForms> kFormGlyphs = {4, 5, 6, 7, 9, 10};
constexpr int kGlyphWidth = 16, kGlyphHeight = 15, kGlyphCount = 11;

void add_entries(HWND list, auto const& names)
{
    for (std::u16string_view name : names) {
        // The view is copied into a string because the message expects a null-terminated text,
        // which a view does not promise.
        const std::u16string text(name);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void segment(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The glyph strip of the line forms: glyph k at x = 16k, a sample of the form between two nodes.
HBITMAP make_glyphs()
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the new memory DC, which starts with
    // a monochrome bitmap and would give a monochrome strip.
    HBITMAP strip = CreateCompatibleBitmap(screen, kGlyphWidth * kGlyphCount, kGlyphHeight);
    ReleaseDC(nullptr, screen);
    // Either creation may fail, so each handle is released only if it exists. The null result is
    // accepted by draw_form_item, which then shows the name alone.
    if (!dc || !strip) {
        if (dc) DeleteDC(dc);
        if (strip) DeleteObject(strip);
        return nullptr;
    }
    {
        // The selections end with this block. The strip must be out of the DC before the DC is
        // deleted, because a bitmap can be selected into only one DC at a time and draw_form_item
        // selects it again.
        GdiSelection bitmap(dc, strip);
        const RECT all{0, 0, kGlyphWidth * kGlyphCount, kGlyphHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        GdiSelection pen(dc, GetStockObject(BLACK_PEN));
        GdiSelection brush(dc, GetStockObject(BLACK_BRUSH));
        for (int glyph : kFormGlyphs) {
            // Glyph 9, for example, starts at x = 144 and covers 16 pixels.
            const int x = glyph * kGlyphWidth;
            // The two nodes at the ends.
            Ellipse(dc, x, 5, x + 4, 9);
            Ellipse(dc, x + 12, 5, x + 16, 9);
            switch (glyph) {
            case 4:
                // The line fills the gap between the two node dots along their middle row; for
                // glyph 4 that is x = 68 to 76.
                segment(dc, x + 4, 7, x + 12, 7);
                break;
            case 5:
                // Arc runs counterclockwise from its first point to its second, so going from the
                // right end to the left gives the upper half. The next case swaps the points and
                // gets the lower half.
                Arc(dc, x + 2, 1, x + 14, 13, x + 14, 7, x + 2, 7);
                break;
            case 6:
                Arc(dc, x + 2, 1, x + 14, 13, x + 2, 7, x + 14, 7);
                break;
            case 7:  // both ends held: up, across a row of its own, down
                segment(dc, x + 2, 7, x + 2, 12);
                segment(dc, x + 2, 12, x + 14, 12);
                segment(dc, x + 14, 12, x + 14, 7);
                break;
            case 9:  // the start held: down, then across
                segment(dc, x + 2, 7, x + 2, 12);
                segment(dc, x + 2, 12, x + 12, 12);
                break;
            case 10:  // the end held: across, then up
                segment(dc, x + 4, 12, x + 14, 12);
                segment(dc, x + 14, 12, x + 14, 7);
                break;
            default:
                break;
            }
        }
    }
    DeleteDC(dc);
    return strip;
}

struct ItemLook {
    RECT rect{};  // the item shrunk by one pixel
    COLORREF back = 0, text = 0;
};

ItemLook item_look(const DRAWITEMSTRUCT& dis)
{
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    ItemLook look;
    look.rect = RECT{dis.rcItem.left + 1, dis.rcItem.top + 1, dis.rcItem.right - 1, dis.rcItem.bottom - 1};
    look.back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    look.text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    return look;
}

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    GdiOwner<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.get());
}

void write(HDC dc, RECT r, std::u16string_view text, COLORREF colour)
{
    // The old text colour and background mode are put back at the end, since the DC belongs to the
    // list. The transparent mode keeps the text from painting a box over the item's background.
    const COLORREF old_colour = SetTextColor(dc, colour);
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const std::u16string s(text);
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_colour);
}

// The item's text part, left of the middle, and the middle itself (taken with the item shrunk by
// two more pixels at left and right).
int text_part(HDC dc, const ItemLook& look, std::u16string_view text)
{
    // For an item from 0 to 100, look.rect runs from 1 to 99 and the middle is (3 + 97) / 2 = 50.
    // The text ends at 48 and the callers start their sample at 54.
    const int middle = ((look.rect.left + 2) + (look.rect.right - 2)) / 2;
    const RECT part{look.rect.left, look.rect.top, middle - 2, look.rect.bottom};
    // The background covers the whole item, including the sample's half, so it must be painted
    // before the caller draws its line.
    fill(dc, look.rect, look.back);
    write(dc, part, text, look.text);
    return middle;
}

TRIVERTEX vertex(LONG x, LONG y, COLORREF c)
{
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    // A vertex takes 16-bit colour parts, so the 8-bit part moves to the high byte: 255 becomes
    // 65280.
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    return v;
}

void gradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical)
{
    // The two vertices are opposite corners, and the mesh names them by index. The direction flag
    // decides whether the colour changes from top to bottom or from left to right.
    TRIVERTEX v[2] = {vertex(r.left, r.top, from), vertex(r.right, r.bottom, to)};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// A one-pixel frame in the highlight colour (selected) or the window colour, and the inside
// two pixels in.
RECT swatch_frame(const DRAWITEMSTRUCT& dis)
{
    // For an item from 0 to 100 the frame lies at 1 to 99 and the returned inside at 3 to 97. The
    // caller paints that inside.
    const ItemLook look = item_look(dis);
    GdiOwner<HBRUSH> frame(CreateSolidBrush(look.back));
    FrameRect(dis.hDC, &look.rect, frame.get());
    return RECT{look.rect.left + 2, look.rect.top + 2, look.rect.right - 2, look.rect.bottom - 2};
}

}  // namespace line_draw

SHORT CQLine2Draw::FormValue(int entry)
{
    // The values skip 4, so entries 4 and 5 give shapes 5 and 6.
    static constexpr SHORT kValues[] = {0, 1, 2, 3, 5, 6};
    return entry >= 0 && entry < kForms ? kValues[entry] : 5;
}

int CQLine2Draw::FormEntry(SHORT shape)
{
    switch (shape) {
    case 0:
    case 1:
    case 2:
    case 3:
        return shape;
    // Shape 4 shares entry 3, so the way back is not exact: FormValue(FormEntry(4)) is 3.
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    default:
        return -1;
    }
}

int CQLine2Draw::WidthSamplePixels(int entry)
{
    return entry >= 0 && entry < kWidths ? line_draw::kWidthPixels[static_cast<std::size_t>(entry)] : 1;
}

CQLine2Draw::CQLine2Draw() : glyphs_(line_draw::make_glyphs()) {}

CQLine2Draw::~CQLine2Draw()
{
    if (glyphs_) DeleteObject(glyphs_);
}

bool CQLine2Draw::make_draw_helper()
{
    // An existing helper is kept. After a failed creation the pointer is still null, so a later
    // call tries again.
    if (!helper_)
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                         helper_.put_void());
    return helper_ != nullptr;
}

void CQLine2Draw::fill_line_lists(HWND page)
{
    line_draw::add_entries(GetDlgItem(page, kKindList), line_draw::kKindNames);
    line_draw::add_entries(GetDlgItem(page, kWidthList), line_draw::kWidthNames);
    line_draw::add_entries(GetDlgItem(page, kFormList), line_draw::kFormNames);
}

void CQLine2Draw::fill_empty(HWND list, int count)
{
    for (int i = 0; i < count; ++i)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
}

COLORREF CQLine2Draw::line_colour() const
{
    OLE_COLOR colour = 0;
    if (line_) line_->get_Color(&colour);
    COLORREF resolved = 0;
    // An OLE colour may name a system colour, which a pen cannot use, so it is resolved to RGB
    // first. Black stands in when that fails.
    if (FAILED(OleTranslateColor(colour, nullptr, &resolved))) resolved = 0;
    return resolved;
}

void CQLine2Draw::draw_width_item(const DRAWITEMSTRUCT& dis) const
{
    const int index = static_cast<int>(dis.itemID);
    // An owner-drawn box without a selection sends the item number -1, which turns negative in the
    // cast.
    if (index < 0) return;
    const line_draw::ItemLook look = line_draw::item_look(dis);
    const int middle = line_draw::text_part(
        dis.hDC, look, index < kWidths ? line_draw::kWidthNames[static_cast<std::size_t>(index)] : u"");
    LOGBRUSH brush{BS_SOLID, line_colour(), 0};
    // The flat end cap makes a wide line stop at its end points; at 10 pixels another cap would
    // run into the text or the item's edge. The pen is declared before the selection, so it is
    // deselected before it is deleted.
    platform::GdiOwner<HPEN> pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL,
                                              static_cast<DWORD>(WidthSamplePixels(index)), &brush, 0, nullptr));
    platform::GdiSelection selected(dis.hDC, pen.get());
    const int y = (look.rect.top + look.rect.bottom) / 2;
    line_draw::segment(dis.hDC, middle + 2 + 2, y, look.rect.right - 2, y);
}

void CQLine2Draw::draw_kind_item(const DRAWITEMSTRUCT& dis) const
{
    const int index = static_cast<int>(dis.itemID);
    if (index < 0) return;
    line_draw::ItemLook look = line_draw::item_look(dis);
    // The rectangle shrinks equally on both sides, so the middle stays where the width items have
    // it.
    look.rect.left += 2;
    look.rect.right -= 2;
    const int middle = line_draw::text_part(
        dis.hDC, look, index < kKinds ? line_draw::kKindNames[static_cast<std::size_t>(index)] : u"");
    // A fresh line of the entry's kind, one wide, in the line's colour.
    platform::ComPtr<IQLine2> sample;
    CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, sample.put_void());
    // Without a sample object the item keeps the background and text already painted.
    if (!sample) return;
    OLE_COLOR colour = 0;
    if (line_) line_->get_Color(&colour);
    sample->SetProperty(static_cast<SHORT>(index), 1, colour);
    const int y = (look.rect.top + look.rect.bottom) / 2;
    const POINT from{middle + 2 + 2, y}, to{look.rect.right - 2, y};
    if (helper_) {
        helper_->DrawQLine2(dis.hDC, from, to, sample.get());
        return;
    }
    LONG_PTR made = 0;
    if (FAILED(sample->CreatePen(&made)) || !made) return;
    // The handle made by the sample is owned here from now on and is deleted on return, after the
    // selection declared below it has ended.
    platform::GdiOwner<HPEN> pen(reinterpret_cast<HPEN>(made));
    platform::GdiSelection selected(dis.hDC, pen.get());
    line_draw::segment(dis.hDC, from.x, from.y, to.x, to.y);
}

void CQLine2Draw::draw_form_item(const DRAWITEMSTRUCT& dis) const
{
    const int index = static_cast<int>(dis.itemID);
    if (index < 0) return;
    const line_draw::ItemLook look = line_draw::item_look(dis);
    line_draw::fill(dis.hDC, look.rect, look.back);
    const bool known = index < kForms;
    // An index past the known forms gets the straight line's glyph together with the error text.
    const int glyph = known ? line_draw::kFormGlyphs[static_cast<std::size_t>(index)] : 4;
    if (glyphs_) {
        HDC strip = CreateCompatibleDC(dis.hDC);
        if (strip) {
            {
                // The inner block ends the selection before the DC is deleted, which leaves
                // glyphs_ free to be selected for the next item.
                platform::GdiSelection bitmap(strip, glyphs_);
                // MERGECOPY joins the glyph by AND with the brush selected in the item's DC, so a
                // white brush leaves it as it is in the strip. It starts 20 pixels from the right
                // edge and is 16 wide, which leaves 4 beside it.
                BitBlt(dis.hDC, look.rect.right - 20, look.rect.top, line_draw::kGlyphWidth, line_draw::kGlyphHeight,
                       strip, glyph * line_draw::kGlyphWidth, 0, MERGECOPY);
            }
            DeleteDC(strip);
        }
    }
    RECT text = look.rect;
    text.left += 2;
    line_draw::write(dis.hDC, text,
                     known ? line_draw::kFormNames[static_cast<std::size_t>(index)] : line_draw::kFormError, look.text);
}

void CQLine2Draw::draw_gradient_item(const DRAWITEMSTRUCT& dis, COLORREF colour)
{
    const int kind = static_cast<int>(dis.itemID);
    if (kind < 0) return;
    const RECT r = line_draw::swatch_frame(dis);
    constexpr COLORREF white = RGB(255, 255, 255);
    // Kinds 0 to 3 run vertically and 4 to 7 horizontally. Even kinds begin with the given colour
    // and odd ones with white. Kind 1 goes from white at the top to the colour at the bottom; kind
    // 6 goes from the colour to white in the middle and back, from left to right.
    const bool vertical = kind < 4;
    const COLORREF edge = kind % 2 == 0 ? colour : white, middle = kind % 2 == 0 ? white : colour;
    if (kind % 4 < 2) {
        line_draw::gradient(dis.hDC, r, edge, middle, vertical);
        return;
    }
    // In two halves: the edges in one colour, the middle in the other.
    RECT first = r, second = r;
    if (vertical)
        first.bottom = second.top = (r.top + r.bottom) / 2;
    else
        first.right = second.left = (r.left + r.right) / 2;
    line_draw::gradient(dis.hDC, first, edge, middle, vertical);
    // The colours are swapped for the second half, so both halves meet in the middle colour.
    line_draw::gradient(dis.hDC, second, middle, edge, vertical);
}

void CQLine2Draw::draw_hatch_item(const DRAWITEMSTRUCT& dis, COLORREF colour)
{
    const int kind = static_cast<int>(dis.itemID);
    if (kind < 0) return;
    const RECT r = line_draw::swatch_frame(dis);
    // The item number is used directly as the Windows hatch style, 0 to 5, so the list's order is
    // the order of those styles.
    platform::GdiOwner<HBRUSH> hatch(CreateHatchBrush(kind, colour));
    FillRect(dis.hDC, &r, hatch.get());
}

}  // namespace schedra
