// The corner, the calendar header and the item area of the network view. The calendar rows and
// holiday areas are drawn by the document's sheet geometry; the item rows' lines run on across
// the network.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>

#include <algorithm>
#include <penline/iqline2.h>
#include <penline/iveltadrawhelper.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "module_bitmaps.h"
#include "module_state.h"
#include "proj_view.h"
#include "view_geometry.h"
#include "view_paint.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The QueryInterface takes a reference of its own for the result, while the lent pointer is left
// unreleased. A null set, a bad index or a column without the face gives an empty pointer.
ComPtr<IRostelField> pane_field(IRostelFieldSet* set, SHORT index)
{
    IUnknown* lent = nullptr;  // the set lends its columns
    ComPtr<IRostelField> field;
    if (set && SUCCEEDED(set->get_Item(index, &lent)) && lent) lent->QueryInterface(IID_IRostelField, field.put_void());
    return field;
}

// Unlike the columns, the font comes with a reference, which unk releases. Any failure on the way
// yields an empty font.
ComPtr<IFontDisp> pane_field_font(IRostelField* field)
{
    ComPtr<IUnknown> unk;
    ComPtr<IFontDisp> font;
    if (field && SUCCEEDED(field->get_Font(unk.put())) && unk) unk->QueryInterface(IID_IFontDisp, font.put_void());
    return font;
}

// The former pen goes back into the DC at the end, so the caller's pen is never left selected and
// stays free to be deleted by its owner.
void pane_line(HDC hdc, HGDIOBJ pen, LONG x1, LONG y1, LONG x2, LONG y2)
{
    const HGDIOBJ before = SelectObject(hdc, pen);
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
    SelectObject(hdc, before);
}

}  // namespace

void CProjView::DrawCornerBitmap(HDC hdc, const RECT& rect)
{
    const HBITMAP picture = view_bitmap(item_expand_ ? kExpandedCornerBitmap : kCollapsedCornerBitmap);
    if (!picture) return;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    platform::GdiOwner<HDC> source(CreateCompatibleDC(hdc));
    const HGDIOBJ before = SelectObject(source.get(), picture);
    // The picture is cropped, not scaled: a bitmap 40 wide in a rectangle 30 wide shows its left
    // 30 columns. A rectangle with no width or height draws nothing.
    const LONG w = std::min<LONG>(info.bmWidth, rect.right - rect.left);
    const LONG h = std::min<LONG>(info.bmHeight, rect.bottom - rect.top);
    if (w > 0 && h > 0) BitBlt(hdc, rect.left, rect.top, w, h, source.get(), 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC, since GDI lets a bitmap be selected into only one DC
    // at a time and the view uses this one again for later paints.
    SelectObject(source.get(), before);
}

// Expanded, the corner is split at x into the picture on the left and the root's name on the
// right. Collapsed, the picture gets the whole width of the item area and no name is drawn.
void CProjView::DrawCorner(HDC hdc, const RECT& rect)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !field_set_ || !sheet_) return;
    ModuleState& module = StartModule();
    const ComPtr<IRostelField> first = pane_field(field_set_.get(), 0);
    const HGDIOBJ old_font = SelectScaledFont(hdc, pane_field_font(first.get()).get());
    // Without a root the name stays empty and the text call below draws no characters.
    platform::Bstr name;
    ComPtr<IUnknown> root_unk;
    if (SUCCEEDED(plan->get_Root(root_unk.put())) && root_unk)
        if (auto root = root_unk.query<IRostel>()) root->get_Name(name.put());
    FillGradientRect(hdc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                     GetSysColor(COLOR_BTNFACE), 0);
    // The number column is five item units wide: with a unit of 8 and a clip edge at 0, x is 40.
    // DrawItemArea uses the same five units, so the corner's divider meets the one below it.
    const LONG x = 5 * layout_.item_unit + rc_clip_.left;
    RECT picture{rect.left, rect.top, layout_.item_area_width, rect.bottom};
    if (item_expand_) {
        OLE_COLOR colour = 0;
        if (first) first->get_TextColor(&colour);
        const COLORREF old_colour = SetTextColor(hdc, PaintColour(colour));
        RECT text{x, rect.top, rect.right, rect.bottom};
        const std::u16string_view shown = name.view();
        DrawTextW(hdc, shown.data(), static_cast<int>(shown.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SetTextColor(hdc, old_colour);
        // This keeps the picture out of the name's area, which would otherwise be painted over by
        // the blit that follows.
        picture.right = x;
    }
    DrawCornerBitmap(hdc, picture);
    if (old_font) RestoreFont(hdc, old_font);
    // The divider is drawn last, over gradient and picture, as two adjoining lines with different
    // pens at x and x - 1.
    if (item_expand_) {
        pane_line(hdc, module.pens[2].get(), x, rc_clip_.top, x, layout_.header_height);
        pane_line(hdc, module.pens[1].get(), x - 1, rc_clip_.top, x - 1, layout_.header_height);
    }
}

// Opens a calendar pass on the sheet. True obliges the caller to end it with CalRelease; false
// means nothing was opened, either because a face is missing or because the item area leaves no
// room to its right.
bool CProjView::begin_calendar(const RECT& rect)
{
    if (!sheet_ || !time_scale_ || layout_.item_area_width >= rect.right) return false;
    SHORT line = 0;
    if (cal_set_) cal_set_->get_DateLine1(&line);
    // CalInit takes a pointer it may write through, so it gets a copy and the caller's rectangle
    // stays as it was.
    RECT area = rect;
    sheet_->CalInit(line, static_cast<SHORT>(layout_.left_column), &area, 1, 0);
    return true;
}

void CProjView::DrawCalendarHolidays(HDC hdc, const RECT& rect)
{
    if (!begin_calendar(rect)) return;
    // The loop body is empty because the call itself does the drawing. Only S_OK asks for another
    // round, so S_FALSE and an error both end the loop.
    while (sheet_->DrawHoliday(hdc, nullptr, 0) == S_OK) {
    }
    sheet_->_backupHolidayClip();
    sheet_->CalRelease();
}

void CProjView::DrawCalendarHeader(HDC hdc, const RECT& rect)
{
    if (!begin_calendar(rect)) return;
    ComPtr<IFontDisp> font;
    if (auto plan = document_.query<IPlanwork>()) plan->get_CalFont(font.put());
    const HGDIOBJ old_font = SelectScaledFont(hdc, font.get());
    while (sheet_->DrawCalText(hdc, nullptr, 0) == S_OK) {
    }
    if (old_font) RestoreFont(hdc, old_font);
    sheet_->CalRelease();
    // The mark inverts pixels that are already there, so it has to come after the header's text
    // and outside the calendar pass.
    HighlightHeaderColumn(hdc, paint_.marked_column);
}

// PATINVERT combines the brush with the screen by XOR, so a second call for the same column
// restores it. Columns outside the visible range, whose two ends are included, are ignored. With
// left column 10, width 20 and an item area of 100, column 12 starts at x = 140.
void CProjView::HighlightHeaderColumn(HDC hdc, LONG column)
{
    if (column < layout_.left_column || column > layout_.right_column) return;
    const LONG x = (column - layout_.left_column) * layout_.column_width + layout_.item_area_width;
    const HGDIOBJ before = SelectObject(hdc, brushes_[kRowMarkBrush].get());
    PatBlt(hdc, x, 0, layout_.column_width, layout_.header_height - 1, PATINVERT);
    SelectObject(hdc, before);
}

// Works from left to right: the number column's dividers when expanded, then one column per field,
// each drawn by DrawItemColumn between its left edge a and its right edge. The running counter
// tells that method which field it is drawing.
void CProjView::DrawItemArea(HDC hdc, const RECT& rect)
{
    if (!sheet_ || !field_set_) return;
    ModuleState& module = StartModule();
    LONG title = 0;
    field_set_->get_TitleLen(&title);
    if (auto plan = document_.query<IPlanwork>()) plan->CheckFieldSet();
    const LONG u = layout_.item_unit;
    LONG a = rect.left, b = layout_.item_area_width;
    if (item_expand_) {
        pane_line(hdc, module.pens[2].get(), a, rc_clip_.top, a, layout_.draw_bottom);
        a += 5 * u;
        pane_line(hdc, module.pens[2].get(), a, rc_clip_.top, a, layout_.draw_bottom);
        pane_line(hdc, module.pens[1].get(), a - 1, rc_clip_.top, a - 1, layout_.draw_bottom);
        // The first field begins where the number column ends. With rect.left 0 and a unit of 8
        // that is 40, and a field 10 units wide then ends at 120, where the next one begins.
        b = a;
    }
    int counter = 0;
    // The set lends its columns: they are read by index, nothing is released.
    SHORT count = 0;
    field_set_->get_Count(&count);
    for (SHORT index = 0; index < count; ++index) {
        const ComPtr<IRostelField> field = pane_field(field_set_.get(), index);
        if (!field) continue;
        // Collapsed, a single pass over the full item area is enough: it draws the numbers and row
        // lines, and no further field is visited.
        if (!item_expand_) {
            DrawItemColumn(hdc, RECT{rect.left, layout_.header_height, layout_.item_area_width, rect.bottom}, counter);
            break;
        }
        SHORT width = 0;
        field->get_Width(&width);
        const LONG right = b + width * u;
        pane_line(hdc, module.pens[2].get(), a, layout_.header_height, a, layout_.draw_bottom);
        // A column that ends within two pixels of the item area's edge, or beyond it, gets no
        // right-hand line of its own.
        if (right < layout_.item_area_width - 2)
            pane_line(hdc, module.pens[1].get(), right - 1, layout_.header_height, right - 1, layout_.draw_bottom);
        DrawItemColumn(hdc, RECT{a, layout_.header_height, right, rect.bottom}, counter);
        a = b = right;
    }
}

// Draws one field for the visible items, top to bottom. The call with counter 0 also draws what
// belongs to the whole row: the number, the item's line across the network and the shading of
// invisible items. Drawing these again for other columns would matter, since the shading is an
// XOR. The counter is raised at the end for the next call.
void CProjView::DrawItemColumn(HDC hdc, const RECT& rect, int& counter)
{
    ModuleState& module = StartModule();
    const int k = counter;
    const LONG a = layout_.row_height, u = layout_.item_unit;
    // Scrolled-off rows start above the header. With a header of 60, rows of 20 and top row 3, y
    // starts at 0; three items of height 1 end at 20, 40 and 60 and are skipped, and the fourth
    // starts right under the header.
    LONG y = layout_.header_height - a * layout_.top_row;
    ComPtr<IFontDisp> column_font;
    OLE_COLOR column_colour = 0;
    ComPtr<IRostelField> first;
    // Later columns use one font and colour for all their items. Column 0 looks them up per item
    // below and keeps the first field only as a fallback.
    if (k != 0) {
        const ComPtr<IRostelField> field = pane_field(field_set_.get(), static_cast<SHORT>(k));
        column_font = pane_field_font(field.get());
        if (field) field->get_TextColor(&column_colour);
    } else {
        first = pane_field(field_set_.get(), 0);
    }
    SHORT n = 0;
    sheet_->get_ItemCount(&n);
    // The number is centred in the five-unit column when expanded, and in the whole item area when
    // collapsed.
    const LONG numbers_right = item_expand_ ? rc_clip_.left + 5 * u : layout_.item_area_width;
    for (SHORT i = 0; i < n && y < layout_.draw_bottom; ++i) {
        SHORT h = 1;
        sheet_->get_ItemHeight(i, &h);
        const LONG bottom = y + a * h;
        // Only items that end at or above the header are passed over. One that is partly scrolled
        // off is still drawn with y above the header, which is why the shading below starts at the
        // larger of y and the header height.
        if (bottom <= layout_.header_height) {
            y = bottom;
            continue;
        }
        ComPtr<IFontDisp> font = column_font;
        OLE_COLOR colour = column_colour;
        if (k == 0) {
            sheet_->get_ItemFont(i, font.put());
            // The item's colour is taken only together with its own font; an item without a font
            // gets both from the first field.
            if (font) {
                sheet_->get_ItemFontColor(i, &colour);
            } else if (first) {
                font = pane_field_font(first.get());
                first->get_TextColor(&colour);
            }
        }
        const HGDIOBJ old_font = font ? SelectScaledFont(hdc, font.get()) : nullptr;
        const COLORREF old_colour = SetTextColor(hdc, PaintColour(colour));
        if (item_expand_) {
            // The text is inset by half a unit at the sides and a quarter row above and below: 4
            // and 5 pixels for a unit of 8 and a row of 20.
            RECT box{rect.left + u / 2, y + a / 4, rect.right - u / 2, bottom - a / 4};
            platform::Bstr text;
            sheet_->get_ItemText(i, static_cast<SHORT>(k), text.put());
            const std::u16string_view shown = text.view();
            if (!shown.empty()) DrawTextW(hdc, shown.data(), static_cast<int>(shown.size()), &box, DT_WORDBREAK);
        }
        pane_line(hdc, module.pens[2].get(), rect.left, y, rect.right - 2, y);
        pane_line(hdc, module.pens[1].get(), rect.left, bottom - 1, rect.right - 2, bottom - 1);
        if (k == 0) {
            pane_line(hdc, module.pens[2].get(), rc_clip_.left, y, rc_clip_.left + 5 * u, y);
            pane_line(hdc, module.pens[1].get(), rc_clip_.left, bottom - 1, rc_clip_.left + 5 * u, bottom - 1);
            ComPtr<IUnknown> line;
            sheet_->get_ItemLine(i, line.put());
            // The line runs along the item's bottom edge from the item area to the right end of
            // the drawing. An item without an IQLine2 line, or a view without the draw helper,
            // simply shows none.
            if (auto line2 = line ? line.query<IQLine2>() : ComPtr<IQLine2>()) {
                line2->put_IsExType(1);
                if (draw_helper_)
                    draw_helper_->DrawQLine2(hdc, POINT{layout_.item_area_width, bottom - 1},
                                             POINT{layout_.draw_right, bottom - 1}, line.get());
            }
            // Items are numbered from 1. The digits are plain ASCII, so widening each char to
            // char16_t is exact.
            const std::string digits = std::to_string(i + 1);
            const std::u16string number(digits.begin(), digits.end());
            RECT box{rc_clip_.left, y, numbers_right, bottom};
            DrawTextW(hdc, number.data(), static_cast<int>(number.size()), &box,
                      DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            // The value starts at 1, so an item whose visibility is not written counts as visible.
            LONG visible = 1;
            sheet_->get_ItemVisibility(i, &visible);
            if (!visible) {
                const RECT network{layout_.item_area_width, std::max(y, layout_.header_height), layout_.draw_right,
                                   bottom};
                const RECT shaded = ClipToPrintRange(network);
                // A rectangle of four zeros is taken to mean that nothing of the row lies in the
                // print range.
                if (shaded.left || shaded.top || shaded.right || shaded.bottom) {
                    const HGDIOBJ before = SelectObject(hdc, brushes_[1].get());
                    PatBlt(hdc, shaded.left, shaded.top, shaded.right - shaded.left, shaded.bottom - shaded.top,
                           PATINVERT);
                    SelectObject(hdc, before);
                }
                // The item side is darkened separately and starts at x 0, without the print range
                // clipping applied to the network side.
                darken_rect(hdc, RECT{0, std::max(y, layout_.header_height), layout_.item_area_width - 1, bottom});
            }
        }
        SetTextColor(hdc, old_colour);
        if (old_font) RestoreFont(hdc, old_font);
        y = bottom;
    }
    ++counter;
}

}  // namespace arrowpane
