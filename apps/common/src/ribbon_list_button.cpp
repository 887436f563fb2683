// The command bar's list of drawn choices with labels (see ribbon_list_button.h).
#include "ribbon_list_button.h"

#include <platform/gdi/api.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/window.h>

#include <algorithm>

namespace apps_common {

namespace {

// The ground of a choice under the pointer or selected, and its edge.
constexpr COLORREF kChoiceHighlight = 0xFFE8CC;  // light blue (0x00BBGGRR)
// Also in 0x00BBGGRR order: blue 255, green 209, red 153.
constexpr COLORREF kChoiceHighlightEdge = 0xFFD199;
constexpr COLORREF kCheckInk = 0x3C2E22;

bool empty_rect(const RECT& r)
{
    // The right and bottom edges lie outside a RECT, so equal edges already mean empty; reversed
    // ones, as in a cell too narrow for its label, count as empty too.
    return r.right <= r.left || r.bottom <= r.top;
}

void fill(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The ground of a highlighted or selected choice, as the bar's look paints its items.
void paint_highlight(HDC dc, const RECT& r)
{
    // The ground goes first, since the edge is drawn inside the same rectangle and would be
    // painted over.
    fill(dc, r, kChoiceHighlight);
    HBRUSH edge = CreateSolidBrush(kChoiceHighlightEdge);
    FrameRect(dc, &r, edge);
    DeleteObject(edge);
}

// A check mark centred in r, for a highlighted choice that has no picture.
void paint_check(HDC dc, const RECT& r)
{
    // For a rectangle from 0 to 20 both ways the centre is (10, 10) and the mark runs from (5, 10)
    // down to (8, 13) and up to (15, 6).
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 2, kCheckInk);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, cx - 5, cy, nullptr);
    LineTo(dc, cx - 2, cy + 3);
    LineTo(dc, cx + 5, cy - 4);
    // The pen has to leave the device context before it is deleted, as GDI does not delete a
    // selected object properly.
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

// The base class is initialised before the members, so it has read the labels by the time they are
// moved into m_arLabels.
CRibbonListButton::CRibbonListButton(UINT id, std::u16string text, int small_image, int large_image, HIMAGELIST images,
                                     int image_width, std::vector<std::u16string> labels)
    : ListButtonElement(id, std::move(text), small_image, large_image, labels, images), m_images(images),
      m_arLabels(std::move(labels))
{
    int cx = 0, cy = 0;
    // The width is the caller's and only the height comes from the strip. Without a strip both
    // stay 0, which GetItemSize() takes as a list of labels only.
    if (m_images && ImageList_GetIconSize(m_images, &cx, &cy)) m_sizeIcon = SIZE{image_width, cy};
}

// With margins of 2, a 96 by 16 picture and a 40 by 14 label, the row is 96 + 40 + 4 + 11 = 151
// wide and 16 + 4 - 4 = 16 high; without a picture it is 70 by 18. With the label below, the cell
// is 96 by 32. The label size is 0 until OnShowPopupMenu() has measured it.
SIZE CRibbonListButton::GetItemSize() const
{
    const int m = m_nMarginX;
    const LONG cx = m_sizeIcon.cx, cy = m_sizeIcon.cy;
    if (m_bRightAlignedText) {
        const LONG width = cx > 0 ? cx + m_sizeText.cx + 2 * m + 11 : m_sizeText.cx + 2 * m + 26;
        const LONG height = cy > 0 ? cy + 2 * m_nMarginY - 4 : m_sizeText.cy + 2 * m_nMarginY;
        return SIZE{width, height};
    }
    return SIZE{cx, cy + m_sizeText.cy + 2};
}

void CRibbonListButton::DrawChoice(HDC dc, const RECT& cell_in, int index, const platform::frame::ChoiceState& state,
                                   COLORREF text_color)
{
    RECT cell = cell_in;
    RECT image{}, text{};
    const int image_count = m_images ? ImageList_GetImageCount(m_images) : 0;
    const bool has_image = index >= 0 && index < image_count;
    // A true m_bRightAlignedText puts the label to the right of the picture, false puts it below.
    if (m_bRightAlignedText) {
        if (!state.unpadded) {
            cell.left += 2;
            cell.top += 2;
            cell.right -= 4;
            cell.bottom -= 2;
        }
        image = RECT{cell.left, cell.top, cell.left + 2 * m_nMarginX + m_sizeIcon.cx, cell.bottom};
        if (state.highlighted || state.selected) paint_highlight(dc, image);
        if (has_image) {
            const int x = image.left + (image.right - image.left - m_sizeIcon.cx) / 2;
            const int y = image.top + (image.bottom - image.top - m_sizeIcon.cy) / 2;
            ImageList_Draw(m_images, index, dc, x, y, ILD_TRANSPARENT);
        } else if (state.highlighted) {
            paint_check(dc, image);
        }
        // The gap of 11 is the one GetItemSize() adds to the width, so the two must change
        // together. With a padded cell starting at 0, margins of 2 and a 96 wide picture, the
        // picture's box runs from 2 to 102 and the label starts at 113.
        text = RECT{image.left + 2 * m_nMarginX + m_sizeIcon.cx + 11, cell.top, cell.right, cell.bottom};
    } else {
        if (!state.unpadded) {
            cell.left += 4;
            cell.top += 4;
            cell.right -= 4;
            cell.bottom -= 4;
        }
        image = RECT{cell.left, cell.top, cell.right, cell.top + m_sizeIcon.cy};
        if (state.highlighted || state.selected) paint_highlight(dc, image);
        if (has_image) {
            const int x = image.left + (image.right - image.left - m_sizeIcon.cx) / 2;
            ImageList_Draw(m_images, index, dc, x, image.top, ILD_TRANSPARENT);
        }
        text = RECT{cell.left, image.bottom + 2, cell.right, cell.bottom};
    }
    // A choice without a label shows its picture only.
    if (empty_rect(text) || index < 0 || static_cast<std::size_t>(index) >= m_arLabels.size()) return;
    const std::u16string& label = m_arLabels[static_cast<std::size_t>(index)];
    // A colour of -1 means that the caller asks for none: the label takes the context's present
    // text colour and nothing has to be restored.
    const bool own_color = text_color != static_cast<COLORREF>(-1);
    const COLORREF old_color = own_color ? SetTextColor(dc, text_color) : 0;
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    // The label in the bar's font, the one it was measured with.
    HFONT font = bar_font();
    HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
    const UINT format =
        m_bRightAlignedText ? DT_SINGLELINE | DT_VCENTER | DT_LEFT : DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS;
    DrawText(dc, reinterpret_cast<LPCWSTR>(label.c_str()), static_cast<int>(label.size()), &text, format);
    if (old_font) SelectObject(dc, old_font);
    SetBkMode(dc, old_mode);
    if (own_color) SetTextColor(dc, old_color);
}

void CRibbonListButton::OnShowPopupMenu()
{
    // A size of 0 by 0 marks labels not yet measured. It is filled before the base class opens the
    // drop-down, so GetItemSize() already answers with the real label size.
    if (m_sizeText.cx == 0 && m_sizeText.cy == 0) {
        // The labels measured once, with the font of the bar they drop from.
        const HWND bar = bar_window();
        HDC dc = bar ? GetDC(bar) : CreateCompatibleDC(nullptr);
        HFONT font = bar_font();
        HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
        SIZE largest{0, 0};
        for (const std::u16string& label : m_arLabels) {
            SIZE size{0, 0};
            GetTextExtentPoint32(dc, reinterpret_cast<LPCWSTR>(label.c_str()), static_cast<int>(label.size()), &size);
            // Width and height are maximised apart: labels of 30 by 14 and 50 by 12 give 50 by 14,
            // so every row has the same size.
            largest.cx = std::max(largest.cx, size.cx);
            largest.cy = std::max(largest.cy, size.cy);
        }
        m_sizeText = largest;
        if (old_font) SelectObject(dc, old_font);
        // A context from GetDC() goes back to its window with ReleaseDC(), while a created one is
        // destroyed with DeleteDC().
        if (bar)
            ReleaseDC(bar, dc);
        else
            DeleteDC(dc);
    }
    ListButtonElement::OnShowPopupMenu();
}

void CRibbonListButton::Clear()
{
    ListButtonElement::Clear();
    m_arLabels.clear();
    // Zero makes the next opening measure afresh. The image strip and picture size are kept, so
    // choices added later take their pictures from the strip's start again.
    m_sizeText = SIZE{0, 0};
}

void CRibbonListButton::AddChoices(std::vector<std::u16string> labels)
{
    // The base class keeps the items and m_arLabels the texts that DrawChoice() paints; both must
    // grow in the same order, since one index serves both.
    AddLabels(labels, m_images);
    m_arLabels.insert(m_arLabels.end(), labels.begin(), labels.end());
}

void CRibbonListButton::CopyFrom(const CRibbonListButton& source)
{
    // The source has to be another button, as this one's items are removed before the source's are
    // read.
    RemoveAllItems();
    for (int i = 0; i < source.GetCount(); ++i)
        AddLabels({source.GetItemLabel(i)}, nullptr);
    // The strip is shared with the source, not copied, so it must outlive both buttons.
    // DrawChoice() paints from this handle, which is why the items above could be added without
    // pictures.
    m_images = source.m_images;
    m_sizeIcon = source.m_sizeIcon;
    m_arLabels = source.m_arLabels;
    m_nMarginX = source.m_nMarginX;
    m_nMarginY = source.m_nMarginY;
    m_bRightAlignedText = source.m_bRightAlignedText;
    // A size the source has measured spares this list the measuring; if it is still 0 by 0, this
    // list measures at its own first opening.
    m_sizeText = source.m_sizeText;
}

}  // namespace apps_common
