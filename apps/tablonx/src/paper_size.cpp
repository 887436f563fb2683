// The paper sizes and the paper galleries (see paper_size.h).
#include "paper_size.h"

#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <array>

namespace tablonx {

namespace {

// (short side, long side) in 0.1 mm, by kind.
constexpr std::array<std::pair<LONG, LONG>, 12> kPaperSides = {{
    {8400, 11880},   // A0
    {5940, 8400},    // A1
    {4200, 5940},    // A2
    {2970, 4200},    // A3
    {2100, 2970},    // A4
    {1485, 2100},    // A5
    {10280, 14560},  // B0
    {7280, 10280},   // B1
    {5140, 7280},    // B2
    {3640, 5140},    // B3
    {2570, 3640},    // B4
    {1820, 2570},    // B5
}};

// Builds a LOGFONTW from a face, a height and a weight, with the remaining fields zero. Both
// callers in item() pass a negative height, which GDI reads as the character height without
// internal leading: -14 asks for characters 14 units high.
LOGFONTW font_of(const char16_t* face, LONG height, LONG weight)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::u16string_view name(face);
    // The face field has LF_FACESIZE (32) places, the closing null included, so at most 31
    // characters are copied. The null itself comes from the zeroed structure, which is why lf must
    // be initialised before the copy.
    const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(name.data(), n, lf.lfFaceName);
    return lf;
}

// The height stays 0 here: it depends on the bar's font, which is not known until measure() has a
// device context.
PaperItem item(const char16_t* title, const char16_t* description, bool landscape = false)
{
    PaperItem it;
    it.title = title;
    it.description = description;
    it.title_font = font_of(u"Arial", -14, FW_BOLD);
    it.description_font = font_of(u"Times New Roman", -12, FW_NORMAL);
    it.landscape_picture = landscape;
    return it;
}

// The length is passed explicitly, so the text is measured in UTF-16 units up to its size. If the
// call fails, the size stays 0 × 0.
SIZE extent(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &size);
    return size;
}

}  // namespace

SIZE PaperSizeFromKind(int kind, bool landscape)
{
    // The range check comes before the table is indexed, so the -1 of an unparsed paper name gives
    // 0 × 0, which callers can test for.
    if (kind < 0 || kind >= static_cast<int>(kPaperSides.size())) return SIZE{0, 0};
    // Kind 4 (A4) reads {2100, 2970}: portrait gives 2100 × 2970, landscape 2970 × 2100. Kind 8 is
    // the third B size, B2, 5140 × 7280.
    const auto [short_side, long_side] = kPaperSides[static_cast<std::size_t>(kind)];
    return landscape ? SIZE{long_side, short_side} : SIZE{short_side, long_side};
}

std::vector<PaperItem> PaperItemsA()
{
    // The order must follow rows 0 to 5 of kPaperSides, since an item carries no kind of its own
    // and is known by its place.
    return {item(u"A0版", u"1,188 × 840 mm"), item(u"A1版", u"840 × 594 mm"), item(u"A2版", u"594 × 420 mm"),
            item(u"A3版", u"420 × 297 mm"),   item(u"A4版", u"297 × 210 mm"), item(u"A5版", u"210 × 148 mm")};
}

std::vector<PaperItem> PaperItemsB()
{
    // These follow rows 6 to 11 of kPaperSides, so the place in this list is the kind less 6: B4
    // is item 4 here and kind 10 there.
    return {item(u"B0版", u"1,456 × 1,028 mm"), item(u"B1版", u"1,028 × 728 mm"), item(u"B2版", u"728 × 514 mm"),
            item(u"B3版", u"514 × 364 mm"),     item(u"B4版", u"364 × 257 mm"),   item(u"B5版", u"257 × 182 mm")};
}

std::vector<PaperItem> OrientationItems()
{
    return {item(u"横向き", u"横方向が長い用紙", true), item(u"縦向き", u"縦方向が長い用紙")};
}

// ---- the gallery button ----

CPaperSizeButton::CPaperSizeButton() : ListButtonElement(0, {}, -1, -1, {}) {}

CPaperSizeButton::CPaperSizeButton(UINT id, std::u16string text, int small_image, int large_image)
    : ListButtonElement(id, std::move(text), small_image, large_image, {})
{}

void CPaperSizeButton::AddGroup(std::u16string label, std::vector<PaperItem> items)
{
    // The titles are copied out before the items are moved away below. The base class keeps them
    // as its labels, and label i must stay the title of m_arItems[i], because DrawChoice looks an
    // item up by the index it is given.
    std::vector<std::u16string> titles;
    for (const PaperItem& it : items)
        titles.push_back(it.title);
    (void)label;  // the bar shows one list; the groups follow each other in it
    AddLabels(std::move(titles), nullptr);
    // The pictures are drawn, all of one size.
    m_sizeIcon = SIZE{kImageWidth, kImageHeight};
    m_arItems.insert(m_arItems.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    m_nTextWidth = 0;
}

// Finds each item's two-line height and the widest and highest text of the list. The maxima build
// on the members' present values, so they can grow here but not shrink; Clear() is what sets both
// back to zero.
void CPaperSizeButton::measure()
{
    const HWND bar = bar_window();
    // Without a bar window there is no window DC to borrow, so a memory DC stands in. The two are
    // given back differently below: ReleaseDC for the window's, DeleteDC for the created one.
    HDC dc = bar ? GetDC(bar) : CreateCompatibleDC(nullptr);
    HFONT regular = bar_font();
    HGDIOBJ old_font = regular ? SelectObject(dc, regular) : nullptr;
    for (PaperItem& it : m_arItems) {
        // The two lines as they are drawn: the title in the bar's font, the description in the
        // item's own font below it.
        const SIZE title = extent(dc, it.title);
        HFONT font = CreateFontIndirect(&it.description_font);
        HGDIOBJ before = SelectObject(dc, font);
        const SIZE description = extent(dc, it.description);
        // The font has to leave the DC before it is deleted, as GDI does not allow deleting an
        // object that is still selected.
        SelectObject(dc, before);
        DeleteObject(font);
        // DrawChoice uses this height to centre the pair of lines, and the largest one sets the
        // row height in GetItemSize.
        it.height = title.cy + description.cy;
        m_nTextWidth = std::max<int>(m_nTextWidth, std::max(title.cx, description.cx));
        m_nTextHeight = std::max<int>(m_nTextHeight, it.height);
    }
    if (old_font) SelectObject(dc, old_font);
    if (bar)
        ReleaseDC(bar, dc);
    else
        DeleteDC(dc);
    ++m_nMeasured;
}

void CPaperSizeButton::OnShowPopupMenu()
{
    if (m_nTextWidth == 0 && m_nTextHeight == 0) measure();
    ListButtonElement::OnShowPopupMenu();
}

SIZE CPaperSizeButton::GetItemSize() const
{
    // As high as the picture, or as the two lines with the margins the drawing keeps.
    const LONG height = std::max<LONG>(m_sizeIcon.cy + 2 * m_nMarginY - 4, m_nTextHeight + 2 * m_nMarginY);
    // With the 48 × 40 picture and margins of 2, a text 90 wide and 30 high gives 48 + 4 + 11 + 90
    // = 153 wide and max(40, 34) = 40 high. The 11 is the gap DrawChoice leaves between picture
    // and text, so both must change together.
    return SIZE{m_sizeIcon.cx + 2 * m_nMarginX + 11 + m_nTextWidth, height};
}

void CPaperSizeButton::DrawChoice(HDC dc, const RECT& cell_in, int index, const platform::frame::ChoiceState& state,
                                  COLORREF text_color)
{
    RECT cell = cell_in;
    if (!state.unpadded) {
        cell.left += 2;
        cell.top += 2;
        cell.right -= 4;
        cell.bottom -= 2;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_arItems.size()) return;
    const PaperItem& it = m_arItems[static_cast<std::size_t>(index)];
    // The image area takes the left of the cell at its full height; the text starts 11 pixels to
    // its right.
    const RECT image{cell.left, cell.top, cell.left + 2 * m_nMarginX + m_sizeIcon.cx, cell.bottom};
    if (state.highlighted || state.selected) {
        // A COLORREF is written blue, green, red, so this is a light blue (red CC, green E8, blue
        // FF), not an orange.
        HBRUSH ground = CreateSolidBrush(0xFFE8CC);
        FillRect(dc, &image, ground);
        DeleteObject(ground);
    }
    // The picture: a sheet of the paper's shape, centred in the image area.
    {
        // For the 48 × 40 picture the long side is 40 - 6 = 34 and the short side 34 * 7 / 10 =
        // 23, close to the 1 : √2 of the paper sizes. The floor of 8 keeps a sheet visible when
        // m_sizeIcon is still 0 × 0.
        const int long_side = std::max(8, static_cast<int>(std::min(m_sizeIcon.cx, m_sizeIcon.cy)) - 6);
        const int short_side = long_side * 7 / 10;
        const int w = it.landscape_picture ? long_side : short_side;
        const int h = it.landscape_picture ? short_side : long_side;
        const int x = image.left + (image.right - image.left - w) / 2;
        const int y = image.top + (image.bottom - image.top - h) / 2;
        HBRUSH paper = CreateSolidBrush(0xFFFFFF);
        HPEN edge = CreatePen(PS_SOLID, 1, 0x606060);
        HGDIOBJ old_brush = SelectObject(dc, paper);
        HGDIOBJ old_pen = SelectObject(dc, edge);
        Rectangle(dc, x, y, x + w, y + h);
        // The old pen and brush go back first, so that the new ones are free to be deleted.
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(edge);
        DeleteObject(paper);
    }
    RECT text{image.right + 11, cell.top, cell.right, cell.bottom};
    // A cell too narrow for text still has its picture by now; nothing of the text state has been
    // changed yet, so there is nothing to restore.
    if (text.right <= text.left || text.bottom <= text.top) return;
    // The value -1 means that no colour was given: the DC keeps the text colour it has.
    const bool own_color = text_color != static_cast<COLORREF>(-1);
    const COLORREF old_color = own_color ? SetTextColor(dc, text_color) : 0;
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    // Centres both lines as one block: in a text area 40 high, an item 28 high starts 6 pixels
    // down.
    text.top += (text.bottom - text.top - it.height) / 2;
    HFONT regular = bar_font();
    HGDIOBJ old_font = regular ? SelectObject(dc, regular) : nullptr;
    // DrawText returns the height of the line drawn, which moves the top down so that the
    // description starts directly below the title.
    const int drawn = DrawText(dc, reinterpret_cast<LPCWSTR>(it.title.c_str()), static_cast<int>(it.title.size()),
                               &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
    text.top += drawn;
    HFONT description = CreateFontIndirect(&it.description_font);
    HGDIOBJ before = SelectObject(dc, description);
    DrawText(dc, reinterpret_cast<LPCWSTR>(it.description.c_str()), static_cast<int>(it.description.size()), &text,
             DT_SINGLELINE | DT_LEFT | DT_TOP);
    SelectObject(dc, before);
    DeleteObject(description);
    if (old_font) SelectObject(dc, old_font);
    SetBkMode(dc, old_mode);
    if (own_color) SetTextColor(dc, old_color);
}

void CPaperSizeButton::Clear()
{
    // Labels, items and measurements are emptied together. With both maxima at zero the next
    // drop-down measures whatever has been added by then.
    ListButtonElement::Clear();
    m_arItems.clear();
    m_nTextWidth = m_nTextHeight = 0;
}

void CPaperSizeButton::CopyFrom(const CPaperSizeButton& source)
{
    // The old labels must go first, or the source's labels would be appended to them and no longer
    // stand at the index of their item.
    RemoveAllItems();
    for (int i = 0; i < source.GetCount(); ++i)
        AddLabels({source.GetItemLabel(i)}, nullptr);
    // The items come with their measured heights and, below, the maxima, so a copy of a measured
    // button opens without measuring again. The measure count is not copied.
    m_arItems = source.m_arItems;
    m_sizeIcon = source.m_sizeIcon;
    m_nMarginX = source.m_nMarginX;
    m_nMarginY = source.m_nMarginY;
    m_nTextWidth = source.m_nTextWidth;
    m_nTextHeight = source.m_nTextHeight;
}

}  // namespace tablonx
