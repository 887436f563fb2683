// Drawing the project's sheet into a print form: the drawing state of the form rectangle, then
// the title, the calendar band, the item field with its texts and the network, layer by layer,
// each step inside its own clip.
#include <chronoruler/iqtimescale.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>
#include <platform/ui/monitor.h>

#include <algorithm>
#include <cstdlib>
#include <penline/ids.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>

#include "draw_text_helpers.h"
#include "field_fitting.h"
#include "form_area.h"
#include "item_helpers.h"
#include "layer_passes.h"
#include "planwork.h"
#include "print_element_painter.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;
using render::query;

namespace {

// Zero width or height does not count as empty here: left = right = 100 passes, and the clip made
// from it then lets nothing through.
bool sheet_clip_empty(const RECT& r)
{
    return r.left > r.right || r.top > r.bottom;
}

ComPtr<IRostelField> field_at(IRostelFieldSet* set, SHORT index)
{
    IUnknown* item = nullptr;  // lent by the set
    if (!set || FAILED(set->get_Item(index, &item)) || !item) return {};
    return query<IRostelField>(item, IID_IRostelField);
}

ComPtr<IFontDisp> field_font(IUnknown* field)
{
    ComPtr<IUnknown> font;
    if (const auto f = query<IRostelField>(field, IID_IRostelField)) f->get_Font(font.put());
    return query<IFontDisp>(font.get(), IID_IFontDisp);
}

COLORREF sheet_color(OLE_COLOR c)
{
    COLORREF out = 0;
    OleTranslateColor(c, nullptr, &out);
    return out;
}

}  // namespace

// The helper is created once and then kept in draw_state_. The sheet drawings do not call this
// themselves; without a helper, field lines and item texts fall back to plain GDI.
HRESULT CPlanwork::EnsureDrawHelper()
{
    if (draw_state_.drawHelper) return S_OK;
    return CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                            draw_state_.drawHelper.put_void());
}

SHORT CPlanwork::FormDpi() const
{
    const auto dpi = ReadFormDpi(form_.get());
    return dpi && *dpi > 0 ? *dpi : 96;
}

HBRUSH CPlanwork::HolidayBrush()
{
    // The brush is rebuilt only when the colour has changed. It stays owned by holiday_brush_:
    // callers must not delete it, and a handle kept from before a colour change is no longer
    // valid.
    if (!holiday_brush_ || holiday_brush_color_ != holiday_color_) {
        holiday_brush_.reset(CreateSolidBrush(sheet_color(holiday_color_)));
        holiday_brush_color_ = holiday_color_;
    }
    return holiday_brush_.get();
}

// Derives the drawing state from the print metrics and from st.rect, which must be set before the
// call. The drawing steps that follow read their positions and sizes from here.
void CPlanwork::CalcItemFieldLayout()
{
    FormDrawState& st = draw_state_;
    const SheetMetrics& p = sheet_.print;
    st.columns = 0;
    if (time_scale_) time_scale_->GetTimeCount(is_show_holiday_, &st.columns);
    st.rows = p.pt1.y;
    st.rowHeaderWidth = p.ptOrg.x;
    st.columnHeaderHeight = p.ptOrg.y;
    st.leftColumn = p.pt0.x;
    st.topRow = p.pt0.y;
    st.bottomRow = p.pt1.y;
    st.columnUnitWidth = sheet_.print_column_unit_width;
    st.rowUnitHeight = sheet_.print_row_unit_height;
    st.unitPerPage = unit_per_page_;
    // The limit lies one past the page's column count but not beyond pt1.x: from column 10 with 30
    // per page it is 41, or 25 if pt1.x is 25.
    st.rightColumn = std::min<LONG>(p.pt1.x, st.leftColumn + 1 + unit_per_page_);

    st.itemIndent = st.rowHeaderWidth - GetFormAreaRect().left;
    LONG title = 30;
    if (field_set_) field_set_->get_TitleLen(&title);
    // A field set without title width measures like one of the default width rather than
    // dividing by nothing.
    if (title <= 0) title = 30;
    // Field widths are counted in this unit: a header 300 wide with a title length of 30 gives 10
    // per character.
    st.charWidth = (st.rowHeaderWidth - st.rect.left) / title;

    // The smaller of half a character and a quarter of the row unit, but at least 1. With
    // charWidth 10 and szUnit.cy 24 it is min(5, 6) = 5, so barOffset is 15 and a bar height of 50
    // percent is MulDiv(15, 50, 100) = 8, rounded up from 7.5.
    st.unit = static_cast<SHORT>(std::max<LONG>(1, std::min<LONG>(st.charWidth / 2, p.szUnit.cy / 4)));
    st.barOffset = static_cast<SHORT>(3 * st.unit);
    st.nodeRadius = 0;
    SHORT bar1 = 50, bar2 = 50, radius = 0;
    if (draw_attr_) {
        draw_attr_->get_BarHeight1(&bar1);
        draw_attr_->get_BarHeight2(&bar2);
        draw_attr_->get_NodeRadius(&radius);
    }
    st.barHeight1 = MulDiv(st.barOffset, bar1, 100);
    st.barHeight2 = MulDiv(st.barOffset, bar2, 100);
    st.nodeRadius = radius;

    st.chartRight = st.rect.right;
    st.chartBottom = st.rect.bottom;
    // A zero column width would divide by zero in the next test, so the chart then ends at the row
    // header. Otherwise it ends after its last column if that fits: with rect.right 1000, header
    // 200 and 31 columns 20 wide, there is room for 40, so chartRight is 31 * 20 + 200 = 820.
    if (st.columnUnitWidth == 0)
        st.chartRight = st.rowHeaderWidth;
    else if ((st.rect.right - st.rowHeaderWidth) / st.columnUnitWidth >= st.rightColumn - st.leftColumn)
        st.chartRight = (st.rightColumn - st.leftColumn) * st.columnUnitWidth + st.rowHeaderWidth;

    // Borrowed without a reference: valid only while current_layer_ holds the same layer.
    st.currentLayer = current_layer_.get();
    st.showHoliday = is_show_holiday_ != 0;
}

// Runs one drawing step with the clip cut down to the given rectangle. The saved DC state comes
// back afterwards, so a clip, font or pen that one step leaves selected does not reach the next.
template <typename Paint> void CPlanwork::sheet_step(HDC dc, const RECT& clip, Paint&& paint)
{
    if (sheet_clip_empty(clip)) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    paint(clip);
    RestoreDC(dc, saved);
}

// Keeps the network off the space after the last column when the page is not filled. From column
// 10 with 30 per page, 25 columns in all, each 20 wide after a header at 200, the edge is 15 * 20
// + 200 = 500, unless right is smaller.
LONG CPlanwork::clamped_right(LONG right)
{
    const FormDrawState& st = draw_state_;
    const LONG columns = sheet_.print.pt1.x;
    if (columns < st.leftColumn + 1 + st.unitPerPage)
        return std::min((columns - st.leftColumn) * st.columnUnitWidth + st.rowHeaderWidth, right);
    return right;
}

// Both sheet drawings start here and must finish with end_sheet_drawing, as the helper holds the
// DC until then.
void CPlanwork::begin_sheet_drawing(HDC dc, const RECT& rect, SHORT page, bool whole)
{
    FormDrawState& st = draw_state_;
    st.page = page;
    SHORT bar1 = 50, bar2 = 50, left = 0, right = 0;
    if (draw_attr_) {
        draw_attr_->get_BarHeight1(&bar1);
        draw_attr_->get_BarHeight2(&bar2);
        draw_attr_->get_BarLeft(&left);
        draw_attr_->get_BarRight(&right);
    }
    if (IVeltaDrawHelper* helper = st.drawHelper.get()) {
        helper->SetHDC(dc);
        helper->put_BarHeight1(bar1);
        helper->put_BarHeight2(bar2);
        helper->put_LeftLim(left);
        helper->put_RightLim(right);
        if (whole) helper->put_PrintImage(1);
    }
    st.rect = rect;
    CalcItemFieldLayout();
}

void CPlanwork::end_sheet_drawing(HDC)
{
    // The helper outlives the drawing and must not keep a DC that the caller may delete.
    if (draw_state_.drawHelper) draw_state_.drawHelper->SetHDC(nullptr);
}

void CPlanwork::DrawWholeSheet(HDC hdc, const RECT& rect, SHORT page)
{
    if (!hdc) return;
    begin_sheet_drawing(hdc, rect, page, true);
    const FormDrawState& st = draw_state_;
    const int old_mode = SetBkMode(hdc, TRANSPARENT);
    FillRect(hdc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int saved = SaveDC(hdc);
    const RECT& R = rect;
    const LONG W = st.rowHeaderWidth, H = st.columnHeaderHeight;

    sheet_step(hdc, RECT{R.left, R.top, W, H}, [&](const RECT& r) { draw_header_text(hdc, r); });
    // Regions left from an earlier drawing would cut this drawing's network at other places.
    calendar_.ReleaseHolidayClip();
    sheet_step(hdc, RECT{W, R.top, R.right, R.bottom}, [&](const RECT& r) {
        // Holidays go first, so that the date texts lie on top of them. This call also leaves in
        // calendar_ the holiday regions that the first layer pass reads, so that pass cannot move
        // ahead of it.
        draw_calendar_band(hdc, r, false);
        draw_calendar_band(hdc, r, true);
    });
    sheet_step(hdc, RECT{W, H, clamped_right(R.right), R.bottom},
               [&](const RECT& r) { draw_layers_pass(hdc, r, true); });
    calendar_.ReleaseHolidayClip();
    // Spans the full width and not just the row header, because the row lines drawn with the first
    // column run on to chartRight.
    sheet_step(hdc, RECT{R.left, H, R.right, R.bottom}, [&](const RECT& r) { draw_item_field_grid(hdc, r); });
    sheet_step(hdc, RECT{W, H, clamped_right(R.right), R.bottom},
               [&](const RECT& r) { draw_layers_pass(hdc, r, false); });

    RestoreDC(hdc, saved);
    IntersectClipRect(hdc, R.left, R.top, R.right, R.bottom);
    MoveToEx(hdc, R.left, H, nullptr);
    LineTo(hdc, R.right, H);
    draw_item_field_border(hdc);
    SetBkMode(hdc, old_mode);
    end_sheet_drawing(hdc);
    // The DC goes back without any clip. A caller that needs its own clip afterwards has to save
    // and restore the DC around this call, as draw_print_image does.
    SelectClipRgn(hdc, nullptr);
}

void CPlanwork::DrawSheetBody(HDC hdc, const RECT& rect, SHORT page)
{
    if (!hdc) return;
    begin_sheet_drawing(hdc, rect, page, false);
    FormDrawState& st = draw_state_;
    const int old_mode = SetBkMode(hdc, TRANSPARENT);
    FillRect(hdc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int saved = SaveDC(hdc);
    const RECT& R = rect;

    // Without its band the sheet's rows start at the top of the rectangle.
    SheetMetrics& screen = sheet_.screen;
    SheetMetrics& print = sheet_.print;
    // These metrics belong to the document and not to this drawing, so no return may come before
    // all five are put back below, index by index. The change must follow begin_sheet_drawing,
    // whose layout takes the header height from ptOrg.y and st.unit from szUnit.cy.
    const LONG kept[] = {st.columnHeaderHeight, screen.ptOrg.y, print.ptOrg.y, screen.szUnit.cy, print.szUnit.cy};
    st.columnHeaderHeight = screen.ptOrg.y = print.ptOrg.y = R.top;
    screen.szUnit.cy = print.szUnit.cy = 0;
    const LONG W = st.rowHeaderWidth, H = R.top;

    sheet_step(hdc, RECT{W, R.top, R.right, R.bottom}, [&](const RECT& r) { draw_calendar_band(hdc, r, true); });
    // The holiday areas come before the first layer pass, which keeps clear of them: those of
    // this drawing, not those an earlier drawing left.
    calendar_.ReleaseHolidayClip();
    sheet_step(hdc, RECT{W, R.top, R.right, R.bottom}, [&](const RECT& r) { draw_calendar_band(hdc, r, false); });
    sheet_step(hdc, RECT{W, H, clamped_right(R.right), R.bottom},
               [&](const RECT& r) { draw_layers_pass(hdc, r, true); });
    sheet_step(hdc, RECT{R.left, H, R.right, R.bottom}, [&](const RECT& r) { draw_item_field_grid(hdc, r); });
    sheet_step(hdc, RECT{W, H, clamped_right(R.right), R.bottom},
               [&](const RECT& r) { draw_layers_pass(hdc, r, false); });

    st.columnHeaderHeight = kept[0];
    screen.ptOrg.y = kept[1];
    print.ptOrg.y = kept[2];
    screen.szUnit.cy = kept[3];
    print.szUnit.cy = kept[4];
    RestoreDC(hdc, saved);
    draw_item_field_border(hdc);
    SetBkMode(hdc, old_mode);
    end_sheet_drawing(hdc);
}

// Draws the line between row header and chart in the last field's own style, which is why
// draw_item_field_grid leaves out the line after the last field.
void CPlanwork::draw_item_field_border(HDC dc)
{
    const FormDrawState& st = draw_state_;
    const RECT& R = st.rect;
    const LONG W = st.rowHeaderWidth;
    SHORT count = 0;
    if (field_set_) field_set_->get_Count(&count);
    const ComPtr<IRostelField> last = count > 0 ? field_at(field_set_.get(), count - 1) : ComPtr<IRostelField>();
    if (last && st.drawHelper) {
        st.drawHelper->DrawQLine2(dc, POINT{W, R.top}, POINT{W, R.bottom}, last.get());
    } else {
        MoveToEx(dc, W, R.top, nullptr);
        LineTo(dc, W, R.bottom);
    }
}

// The first pass is given the holiday regions, so draw_calendar_band must have painted the
// holidays before it. The second pass takes the activity font and colour instead.
void CPlanwork::draw_layers_pass(HDC dc, const RECT& clip, bool first)
{
    PrintElementPainter painter(draw_state_);
    const PassLayers layers = CollectPassLayers(layers_.get(), current_layer_.get());
    if (first) {
        DrawLayersFirstPass(dc, draw_state_, painter, layers, clip, calendar_.saved_a(), calendar_.saved_b());
        return;
    }
    DrawLayersSecondPass(dc, draw_state_, painter, layers, clip, activity_font_.get(),
                         sheet_color(activity_font_color_));
}

void CPlanwork::draw_calendar_band(HDC dc, const RECT& clip, bool text)
{
    FormDrawState& st = draw_state_;
    if (!time_scale_ || st.rowHeaderWidth >= clip.right) return;
    const SheetCalendarSource src = calendar_source();
    // The band spans the form's schedule area; a sheet drawn without a form, the rectangle.
    RECT area = GetFormAreaRect();
    if (area.right <= area.left || area.bottom <= area.top) area = st.rect;
    // A local calendar does the walking, so that a walk begun with CalInit on calendar_ is not
    // disturbed.
    SheetCalendar band;
    band.CalInit(src, -1, static_cast<SHORT>(st.leftColumn), &area, 1, 1);
    if (text) {
        HGDIOBJ old_font = SelectScaledFont(dc, st, cal_font_.get());
        // S_OK asks for another call and any other answer ends the loop. S_FALSE is a success code
        // too, so SUCCEEDED would be the wrong test.
        while (band.DrawCalText(src, dc, 1) == S_OK) {
        }
        if (old_font) SelectObject(dc, old_font);
        ReleaseTempFont(st);
        return;
    }
    while (band.DrawHoliday(src, dc, 1) == S_OK) {
    }
    // The painter belongs to the local band, so its regions are handed on before the band goes out
    // of scope.
    if (band.painter()) calendar_.KeepRegionsOf(*band.painter());
}

ComPtr<IFontDisp> CPlanwork::item_text_font(const SheetItemRow* row, IUnknown* field) const
{
    // The row's own font wins over the field's, and the sheet's item font is the last resort.
    // Columns past the first pass a null row and so start at the field.
    if (row && row->font) return row->font;
    if (ComPtr<IFontDisp> own = field_font(field)) return own;
    return item_font_;
}

void CPlanwork::draw_item_field_grid(HDC dc, const RECT& clip)
{
    const FormDrawState& st = draw_state_;
    const LONG W = st.rowHeaderWidth, H = st.columnHeaderHeight;
    if (!field_set_) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        // The step is at least 1, since with a row height of 0 the loop would never reach the
        // bottom.
        for (LONG y = H; y < clip.bottom; y += std::max<LONG>(st.rowUnitHeight, 1)) {
            MoveToEx(dc, clip.left, y, nullptr);
            LineTo(dc, W - 1, y);
        }
        SelectObject(dc, old ? old : GetStockObject(BLACK_PEN));
        return;
    }
    CheckFieldSet();
    SHORT count = 0;
    field_set_->get_Count(&count);
    LONG x = clip.left;
    // Counts only the fields that could be read, so it may lag behind i; draw_item_column_texts
    // advances it.
    SHORT column = 0;
    for (SHORT i = 0; i < count; ++i) {
        const ComPtr<IRostelField> field = field_at(field_set_.get(), i);
        if (!field) continue;
        SHORT width = 0;
        field->get_Width(&width);
        const LONG x1 = x + width * st.charWidth;
        if (i + 1 < count) {
            if (st.drawHelper)
                st.drawHelper->DrawQLine2(dc, POINT{x1, clip.top}, POINT{x1, clip.bottom}, field.get());
            else
                MoveToEx(dc, x1, clip.top, nullptr), LineTo(dc, x1, clip.bottom);
        }
        draw_item_column_texts(dc, RECT{x, H, x1, clip.bottom}, column, field.get());
        x = x1;
    }
}

void CPlanwork::draw_item_column_texts(HDC dc, const RECT& cell, SHORT& column, IUnknown* field)
{
    FormDrawState& st = draw_state_;
    const SHORT index = column++;
    if (!sheet_.items || !sheet_.print_rows) return;
    const bool estimated = render::estimates_text(dc);
    const LONG unit_height = st.rowUnitHeight;
    // Starts topRow units above the header's lower edge: with header 60, unit 24 and topRow 3, y
    // is -12. Rows of height 1 then end at 12, 36 and 60 and are skipped; the fourth, from 60 to
    // 84, is the first one drawn.
    LONG y = st.columnHeaderHeight - unit_height * st.topRow;
    IVeltaDrawHelper* helper = st.drawHelper.get();
    OLE_COLOR field_color = item_font_color_;
    if (const auto f = query<IRostelField>(field, IID_IRostelField)) f->get_TextColor(&field_color);
    const COLORREF old_color = GetTextColor(dc);
    // Columns past the first show every row in the field's font: selected once for them all.
    HGDIOBJ column_font = nullptr;
    ComPtr<IFontDisp> shared_font;
    if (index != 0) {
        shared_font = item_text_font(nullptr, field);
        column_font = SelectScaledFont(dc, st, shared_font.get());
        SetTextColor(dc, sheet_color(field_color));
    }
    for (const SheetItemRow* row : *sheet_.print_rows) {
        if (y >= st.rect.bottom) break;
        const LONG y1 = y + row->height * unit_height;
        if (y1 > st.columnHeaderHeight) {
            ComPtr<IFontDisp> font = shared_font;
            HGDIOBJ row_font = nullptr;
            if (index == 0) {
                font = item_text_font(row, field);
                row_font = SelectScaledFont(dc, st, font.get());
                SetTextColor(dc, sheet_color(row->font ? row->font_color : field_color));
            }
            std::u16string text;
            GetStringListAt(*row, index, text);
            const LONG margin = st.charWidth / 2;
            RECT box{cell.left + margin, y + margin, cell.right - margin, y1 - margin};
            if (!text.empty()) {
                if (helper) {
                    LONG line_height = unit_height;
                    // With estimated text the line height is 130 percent of the font's points, so
                    // 12 gives 16. A font without a size is replaced by the item font and then by
                    // the caption height.
                    if (estimated) {
                        LONG points = render::font_points(font.get());
                        if (points == 0) points = render::font_points(item_font_.get());
                        if (points == 0) points = GetSystemMetrics(SM_CYCAPTION);
                        line_height = MulDiv(points, 130, 100);
                    }
                    // The length is passed as a SHORT, so a longer text is cut at 32767 characters
                    // instead of turning into a negative count.
                    helper->MultiLineTextOut(dc, text.data(), static_cast<SHORT>(std::min<size_t>(text.size(), SHRT_MAX)),
                                             &box, 16, static_cast<SHORT>(line_height));
                } else if (estimated) {
                    int tx = 0, ty = 0;
                    const UINT old_align = GetTextAlign(dc);
                    SetTextAlignInRect(dc, box, kTextMiddle, tx, ty, MulDiv(render::font_points(font.get()), 130, 100));
                    ExtTextOutW(dc, tx, ty, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
                    SetTextAlign(dc, old_align);
                } else {
                    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_WORDBREAK);
                }
            }
            // Drawn once per row, together with the first column, and only if more than one row
            // unit is left beneath: with the bottom at 500 and unit 24, a row ending at 470 gets
            // its line and one ending at 480 does not.
            if (index == 0 && y1 + unit_height < st.rect.bottom && helper && row->line)
                helper->DrawQLine2(dc, POINT{st.rect.left, y1}, POINT{st.chartRight, y1}, row->line.get());
            if (row_font) {
                // The font is taken out of the DC before it is released, as a GDI font must not be
                // deleted while selected.
                SelectObject(dc, row_font);
                ReleaseTempFont(st);
            }
        }
        // Skipped rows advance y as well, or the rows below them would move up.
        y = y1;
    }
    if (column_font) SelectObject(dc, column_font);
    ReleaseTempFont(st);
    SetTextColor(dc, old_color);
}

void CPlanwork::draw_header_text(HDC dc, const RECT& rect)
{
    FormDrawState& st = draw_state_;
    const ComPtr<IRostelField> first = field_at(field_set_.get(), 0);
    const ComPtr<IFontDisp> font = field_font(first.get());
    HGDIOBJ old_font = SelectScaledFont(dc, st, font.get());
    OLE_COLOR color = item_font_color_;
    if (first) first->get_TextColor(&color);
    const COLORREF old_color = SetTextColor(dc, sheet_color(color));
    ComPtr<IUnknown> root;
    get_Root(root.put());
    const std::u16string title = GetItemName(root.get());
    if (render::is_metafile(dc)) {
        LOGFONTW lf{};
        if (HFONT h = render::font_handle(font.get())) GetObjectW(h, sizeof(lf), &lf);
        // The text is centred vertically from the font height: in a header 60 high, a height of 20
        // puts it 20 below the top. 18 stands in when the font gives no height.
        const LONG h = lf.lfHeight != 0 ? std::abs(lf.lfHeight) : 18;
        const UINT old_align = SetTextAlign(dc, TA_CENTER);
        ExtTextOutW(dc, (rect.left + rect.right) / 2, rect.top + (rect.bottom - rect.top - h) / 2, 0, nullptr,
                    title.c_str(), static_cast<UINT>(title.size()), nullptr);
        SetTextAlign(dc, old_align);
    } else {
        RECT box = rect;
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, old_color);
    if (old_font) SelectObject(dc, old_font);
    ReleaseTempFont(st);
}

}  // namespace schedra
