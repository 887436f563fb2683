// The project document's sheet layout: the cell sizes of the item and calendar fonts, the column
// width of each calendar display, the item field, the calendar band, the row start tables and
// the rows that print.
#include <chronoruler/iqtimescale.h>
#include <platform/gdi/api.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojoutlines.h>

#include <algorithm>
#include <cstdlib>

#include "by_name.h"
#include "form_area.h"
#include "planwork.h"
#include "proj_leader.h"
#include "sheet_rows.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Height and width of one character of the font; 12 by 6 without a font.
SIZE font_cell(IFontDisp* font)
{
    ComPtr<IFont> face;
    HFONT handle = nullptr;
    LOGFONTW lf{};
    if (!font || FAILED(font->QueryInterface(IID_IFont, face.put_void())) || !face ||
        FAILED(face->get_hFont(&handle)) || !handle || GetObject(handle, sizeof(lf), &lf) == 0)
        return {6, 12};
    // LOGFONT heights may be negative, so only the magnitude counts. A width of 0 leaves the
    // choice to the font mapper, and half the height stands in for it: height -16 with width 0
    // gives a cell 8 wide and 16 high.
    const LONG h = std::abs(lf.lfHeight);
    return {lf.lfWidth != 0 ? lf.lfWidth : h / 2, h};
}

// The font's size in whole points; 24 without a font.
LONG layout_font_points(IFontDisp* font)
{
    ComPtr<IFont> face;
    CY size{};
    if (!font || FAILED(font->QueryInterface(IID_IFont, face.put_void())) || !face || FAILED(face->get_Size(&size)))
        return 24;
    // CY holds the value times 10000, and the division cuts the fraction off: 10.5 points is
    // stored as 105000 and gives 10.
    return static_cast<LONG>(size.int64 / 10000);
}

// Division rounded up for a not negative and b positive: 30 by 6 gives 5, 31 by 6 gives 6. A zero
// divisor gives 0.
LONG ceil_div(LONG a, LONG b)
{
    return b == 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

// Only stores the fonts. The cell sizes are worked out from them on each request, but the sheet's
// measures change only when the layout is recalculated.
void CPlanwork::set_sheet_fonts(IFontDisp* item, IFontDisp* cal)
{
    item_font_ = ComPtr<IFontDisp>(item);
    cal_font_ = ComPtr<IFontDisp>(cal);
}
void CPlanwork::set_cal_set(IQCalSet* cal_set)
{
    cal_set_ = ComPtr<IQCalSet>(cal_set);
}
void CPlanwork::set_field_set(IRostelFieldSet* field_set)
{
    field_set_ = ComPtr<IRostelFieldSet>(field_set);
}

RECT CPlanwork::GetFormAreaRect() const
{
    return ReadFormArea(form_.get());
}

// Starts from the larger of the two font cells. A screen size below -1 divides it, not going under
// 6 by 12; a size of 1 or more is the height itself with half of it as width, at least 3; 0 and -1
// leave it alone. From 8 by 16, size -2 gives 6 by 12 and size 10 gives 5 by 10.
SIZE CPlanwork::GetScreenCellSize() const
{
    const SIZE item = font_cell(item_font_.get()), cal = font_cell(cal_font_.get());
    const LONG w = std::max(item.cx, cal.cx), h = std::max(item.cy, cal.cy);
    const LONG s = screen_font_size_;
    if (s < -1) return {std::max<LONG>(6, w / -s), std::max<LONG>(12, h / -s)};
    if (s >= 1) return {std::max<LONG>(3, s / 2), s};
    return {w, h};
}

// Works in points, with the width half the height. If just one font is missing it counts as 24
// points, so the result is then at least 12 by 24.
SIZE CPlanwork::GetPrintCellSize() const
{
    if (!item_font_ && !cal_font_) return {12, 24};
    const LONG item = layout_font_points(item_font_.get()), cal = layout_font_points(cal_font_.get());
    return {std::max(item / 2, cal / 2), std::max(item, cal)};
}

LONG CPlanwork::GetCalRowCount() const
{
    SHORT n = 0;
    if (cal_set_) cal_set_->get_Count(&n);
    return n;
}

LONG CPlanwork::CalendarDisplayMode() const
{
    LONG mode = 0;
    if (cal_set_) cal_set_->get_DisplayMode(&mode);
    return mode;
}

// Besides returning the width in characters, this stores it in the sheet, so a call made only for
// its effect is meaningful. With a title length of 20 the screen gets 25 when expanded and 5 when
// not, and print gets 20.
LONG CPlanwork::GetItemFieldUnits(bool print)
{
    LONG title = 0;
    if (field_set_) field_set_->get_TitleLen(&title);
    if (print) return sheet_.print_header_units = title;
    return sheet_.screen_header_units = (is_item_expand_ ? title : 0) + 5;
}

// Divides by 6 in display modes 3 and 4, and in mode 0 when the time unit is 2. The integer
// division can reach 0, as 5 / 6 does, so callers raise the result to at least 1.
LONG CPlanwork::AdjustUnitCount(LONG n) const
{
    if (!time_scale_ || !cal_set_) return n;
    const LONG mode = CalendarDisplayMode();
    SHORT unit = 0;
    time_scale_->get_TimeUnit(&unit);
    return mode == 3 || mode == 4 || (mode == 0 && unit == 2) ? n / 6 : n;
}

// Number of character widths that one calendar column takes in a display mode. In mode 0, units 0,
// 1 and 2 give 3, 2 and 1. A result of 0 means no usable width, and callers must check for it.
LONG CPlanwork::GetTimeUnitFactor(LONG mode) const
{
    SHORT u = 0, t = 0;
    if (time_scale_) {
        time_scale_->get_TimeUnit(&u);
        time_scale_->get_TimeScale(&t);
    }
    switch (mode) {
    case 0:
        return 3 - u;
    case 1:
        return u != 0 ? 1 : 2;
    case 2:
    case 4:
        return 1;
    case 3:
        return 2;
    case 5:
        if (u == 0 || u == 1) return 6;
        if (u != 2) return u;
        // Testing t first prevents a division by zero. A scale of 10 passes, since 60 / 10 is 6,
        // and gives 1 or 2; a scale of 30 fails and gives 3 with holidays shown, 5 without. A
        // scale of 0 ends as factor 0.
        if (t > 0 && 60 / t >= 6) return is_show_holiday_ ? 1 : 2;
        return is_show_holiday_ ? ceil_div(t, 10) : ceil_div(t, 6);
    case 6:
        return 6;
    default:
        return u;
    }
}

// Column width in pixels: with cells 8 wide, factor 2 in mode 3 gives 2 * (8 / 6) = 2. Factor 0
// stays 0 so that it can be recognised.
LONG CPlanwork::GetScaledUnitFactor(LONG mode) const
{
    const LONG f = GetTimeUnitFactor(mode);
    return f == 0 ? 0 : f * std::max<LONG>(1, AdjustUnitCount(GetScreenCellSize().cx));
}

// A factor of 0 leaves the old width standing. Otherwise unit_factor, the sheet's width and
// CurrentScreenUnitWidth are set together and must stay in step.
void CPlanwork::RecalcColumnUnitWidth()
{
    const LONG mode = CalendarDisplayMode();
    const LONG f = GetTimeUnitFactor(mode);
    if (f == 0) return;
    sheet_.unit_factor = f;
    sheet_.screen.szUnit.cx = GetScaledUnitFactor(mode);
    CurrentScreenUnitWidth = sheet_.screen.szUnit.cx;
}

// The display mode itself is not changed; only the column width is computed anew when mode and
// time unit do not suit each other.
void CPlanwork::FitDisplayModeToTimeUnit()
{
    SHORT u = 0;
    if (time_scale_) time_scale_->get_TimeUnit(&u);
    const LONG m = CalendarDisplayMode();
    const bool unsuited =
        (u == 0 && (m == 5 || m == 6)) || (u == 1 && ((m >= 2 && m <= 4) || m == 6)) || (u == 2 && m >= 1 && m <= 4);
    if (unsuited) RecalcColumnUnitWidth();
}

// Picks the rows that print and maps each sheet row to its print position, or to -1 if it is left
// out. The print rows are plain pointers into sheet_.items, which must outlive them.
void CPlanwork::BuildPrintRows()
{
    if (!sheet_.items || sheet_.items->empty()) return;
    auto& rows = *sheet_.items;
    const LONG n = static_cast<LONG>(rows.size());
    sheet_.print_rows.emplace();
    sheet_.print_map.clear();
    SHORT first = 0, last = static_cast<SHORT>(n - 1);
    // Both bounds are set again because the call may have altered them before answering false.
    if (!CurrentRangeRows(first, last)) first = 0, last = static_cast<SHORT>(n - 1);
    const LONG top = print_header_position_, bottom = print_footer_position_;
    sheet_.print_map.reserve(rows.size() + 1);
    for (LONG i = 0; i < n; ++i) {
        // Hidden rows never print. Rows up to the header position and from the footer position on
        // print along with the range. With 10 rows, range 4 to 6, header 1 and footer 8, rows 2, 3
        // and 7 drop out, and row 4 becomes print row 2.
        bool excluded = rows[i]->hidden != 0;
        excluded = excluded || (top < 0 ? i < first : (top < i && i < first));
        excluded = excluded || (bottom < 0 ? i > last : (last < i && i < bottom));
        if (excluded) {
            sheet_.print_map.emplace_back(i, -1);
        } else {
            sheet_.print_map.emplace_back(i, static_cast<LONG>(sheet_.print_rows->size()));
            sheet_.print_rows->push_back(rows[i].get());
        }
    }
    // The extra entry maps the position after the last row to the number of printed rows, 10 to 7
    // in that example.
    sheet_.print_map.emplace_back(n, static_cast<LONG>(sheet_.print_rows->size()));
}

// Refills the item tree's root in the order of the sheet rows. Returns 1 when there are no rows
// and 0 otherwise, also when no root is found.
int CPlanwork::RebuildItemTreeFromRows()
{
    if (!sheet_.items || sheet_.items->empty()) return 1;
    ComPtr<IUnknown> root_unknown;
    if (items_) items_->get_Root(root_unknown.put());
    ComPtr<IRostel> root = root_unknown ? root_unknown.query<IRostel>() : ComPtr<IRostel>();
    if (!root) return 0;
    ComPtr<IUnknown> document, parent;
    root->get_Document(document.put());
    root->get_Parent(parent.put());
    // The root is cut off from document and parent while its children are exchanged; both were
    // saved above and are put back afterwards. The rows' own references keep the items alive
    // through RemoveAll.
    root->put_Document(nullptr);
    root->put_Parent(nullptr);
    root->RemoveAll();
    for (const auto& row : *sheet_.items)
        if (row->item) root->Add(row->item.get());
    // Handing a root without a parent "no parent" again would take the new children's parent
    // from them too.
    if (parent) root->put_Parent(parent.get());
    root->put_Document(document.get());
    // Each row takes the tree's own child at its position.
    ComPtr<IEnumVARIANT> children = root.query<IEnumVARIANT>();
    if (!children) return 0;
    children->Reset();
    for (const auto& row : *sheet_.items) {
        bool at_end = false;
        ComPtr<IUnknown> child = NextEnumeratedMember(children.get(), at_end);
        if (at_end) break;
        row->item = child;
    }
    return 0;
}

// The print rows point into the items, so they go first.
void CPlanwork::ReleaseSheetRows()
{
    sheet_.print_rows.reset();
    sheet_.print_map.clear();
    sheet_.items.reset();
    sheet_.row_starts.clear();
    sheet_.print_row_starts.clear();
}

// The order matters: row starts and print rows come before the measures taken from them, and the
// page layout comes last. View mode 1 is kept; any other becomes 2 when there are outlines and 0
// when there are none.
LONG CPlanwork::RecalcSheetLayout()
{
    if (view_mode_ != 1) {
        SHORT outlines = 0;
        ComPtr<IProjOutlines> list = outlines_ ? outlines_.query<IProjOutlines>() : ComPtr<IProjOutlines>();
        if (list) list->get_Count(&outlines);
        view_mode_ = outlines > 0 ? 2 : 0;
    }
    if (system_) {
        LONG fill = 1;
        if (auto display = system_.query<IQCalDisplay>()) display->get_HolidayFill(&fill);
        if (fill) {
            // Starting from the present colour means a getter that fails without writing changes
            // nothing. The document's own draw attributes take precedence over the system's, and
            // without holiday fill the colour becomes white.
            OLE_COLOR color = holiday_color_;
            if (draw_attr_)
                draw_attr_->get_Holiday(&color);
            else
                system_->get_Holiday(&color);
            holiday_color_ = color;
        } else {
            holiday_color_ = 0xFFFFFF;
        }
    }
    sheet_.BuildRowStarts();
    BuildPrintRows();
    sheet_.BuildPrintRowStarts();
    if (time_scale_) time_scale_->GetTimeCount(is_show_holiday_, &sheet_.screen.pt1.x);
    const LONG u0 = GetItemFieldUnits(false);
    // Called for its effect on print_header_units; the result is not needed.
    GetItemFieldUnits(true);
    sheet_.screen.pt1.y = sheet_.row_starts.empty() ? 0 : sheet_.row_starts.back();
    const SIZE cell = GetScreenCellSize();
    sheet_.screen.ptOrg.x = cell.cx * u0;
    // A row is the cell height plus 2. With cells 8 by 16, 25 field units and 2 calendar rows, the
    // origin lands at 200, 36.
    const LONG r = cell.cy + 2;
    sheet_.screen.ptOrg.y = GetCalRowCount() * r;
    // Fills in a width only when none is set, so one chosen by RecalcColumnUnitWidth survives.
    if (sheet_.screen.szUnit.cx == 0)
        sheet_.screen.szUnit.cx = std::max<LONG>(1, AdjustUnitCount(cell.cx)) * sheet_.unit_factor;
    sheet_.screen.szUnit.cy = r;
    sheet_.screen.rad = std::max<LONG>(1, r / 4);
    CalcPrintLayout(GetFormAreaRect());
    return max_page_;
}

}  // namespace schedra
