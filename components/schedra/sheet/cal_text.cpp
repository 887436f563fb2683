// The calendar band painter: rows of date texts, date lines and holiday shading, column by column.
#include "cal_text.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>

#include <cstdlib>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>
#include <schedra/iqsheetdc.h>

#include "draw_text_helpers.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The first call creates both pens, whichever colour it asks for, so their colours stay as
// GetSysColor gave them then. A value other than COLOR_BTNHIGHLIGHT gets the shadow pen. Callers
// must not delete either one.
HPEN shared_pen(int sys_color)
{
    // Shared with the document's other painters for the life of the process.
    static HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    static HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    return sys_color == COLOR_BTNHIGHLIGHT ? highlight : shadow;
}

// LineTo leaves out the end point: a line from y 0 to y 10 paints 0 to 9 with a one-pixel pen,
// which is why callers pass the coordinate just past the last pixel.
void line(HDC dc, LONG x1, LONG y1, LONG x2, LONG y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Draws with a pen and puts the previous one back (the stock black pen when there was none).
template <typename F> void with_pen(HDC dc, HPEN pen, F&& draw)
{
    // A null pen leaves the device's selection alone, and `draw` then uses whatever pen is
    // selected there.
    HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
    draw();
    if (pen) SelectObject(dc, old ? old : GetStockObject(BLACK_PEN));
}

// Takes the getter as a member pointer so that one helper serves the whole list of sheet values.
// The result code is ignored; a getter that fails without writing leaves 0.
LONG sheet_value(IQSheetDC* sheet, HRESULT (STDMETHODCALLTYPE IQSheetDC::*get)(LONG, LONG*), bool print)
{
    LONG v = 0;
    (sheet->*get)(print ? 1 : 0, &v);
    return v;
}

platform::DateTime date_of(IPrintRange* range, HRESULT (STDMETHODCALLTYPE IPrintRange::*get)(DATE*))
{
    DATE d = 0;
    // An invalid date marks a bound that could not be read; InitBand replaces it with the bound of
    // base set 0.
    if (FAILED((range->*get)(&d))) return platform::DateTime::invalid();
    return platform::DateTime(d);
}

}  // namespace

CalBandEnv CalBandEnv::FromDocument(IUnknown* document, IQCalSet* cal_set, bool print)
{
    CalBandEnv env;
    // Without a document the defaults stand: zero sheet values except a unit width of 1, holidays
    // shown, no range and no line colours.
    if (!document) return env;
    ComPtr<IPlanwork> doc;
    if (SUCCEEDED(document->QueryInterface(IID_IPlanwork, doc.put_void())) && doc) {
        LONG show = 1;
        doc->get_IsShowHoliday(&show);
        env.show_holiday = show != 0;
        LONG mode = 0;
        if (cal_set) cal_set->get_DisplayMode(&mode);
        env.display_mode = static_cast<short>(mode);
        ComPtr<IVeltaSystem> system;
        ComPtr<IQCalDisplay> display;
        if (SUCCEEDED(document->QueryInterface(IID_IVeltaSystem, system.put_void())) && system &&
            SUCCEEDED(system->QueryInterface(IID_IQCalDisplay, display.put_void())) && display) {
            LONG fill = 1;
            if (SUCCEEDED(display->get_HolidayFill(&fill))) env.holiday_fill = fill != 0;
        }
        // The calendar font: the document's, else the system's.
        ComPtr<IFontDisp> font_disp;
        // `system` can be null here, and then the stock font below supplies the height.
        if (FAILED(doc->get_CalFont(font_disp.put())) || !font_disp) {
            if (system) system->get_CalendarFont(font_disp.put());
        }
        HFONT hfont = nullptr;
        ComPtr<IFont> font;
        if (font_disp && SUCCEEDED(font_disp->QueryInterface(IID_IFont, font.put_void())) && font)
            font->get_hFont(&hfont);
        LOGFONTW lf{};
        GetObjectW(hfont ? static_cast<HGDIOBJ>(hfont) : GetStockObject(DEVICE_DEFAULT_FONT), sizeof(lf), &lf);
        // lfHeight is negative when it gives the character height without internal leading, so -12
        // and 12 both yield 12.
        env.text_height = std::abs(lf.lfHeight);

        ComPtr<IUnknown> range_unk;
        ComPtr<IPrintRange> range;
        ComPtr<IQTimeScale> scale;
        ComPtr<IUnknown> scale_unk;
        if (SUCCEEDED(doc->get_TimeScale(scale_unk.put())) && scale_unk)
            scale_unk->QueryInterface(IID_IQTimeScale, scale.put_void());
        if (SUCCEEDED(doc->get_CurrentRange(range_unk.put())) && range_unk &&
            SUCCEEDED(range_unk->QueryInterface(IID_IPrintRange, range.put_void())) && range) {
            env.has_range = true;
            env.range.base = date_of(range.get(), &IPrintRange::get_StartDate);
            env.range.limit = date_of(range.get(), &IPrintRange::get_EndDate);
            env.managed.base = date_of(range.get(), &IPrintRange::get_ManagedStartDate);
            env.managed.limit = date_of(range.get(), &IPrintRange::get_ManagedEndDate);
            for (CalBaseSet* set : {&env.range, &env.managed}) {
                set->end_column = 0;
                // Turns the limit date into a column number. Without a time scale or a valid limit
                // the set keeps end column 0.
                if (scale && set->limit.valid()) scale->GetID(set->limit.value(), 1, &set->end_column);
            }
        }
    }
    // With a calendar set the pens come from the set's own line objects, so the document's colours
    // are read just for a painter that has none.
    if (!cal_set) {
        ComPtr<IVeltaDrawAttr> attr;
        if (SUCCEEDED(document->QueryInterface(IID_IVeltaDrawAttr, attr.put_void())) && attr) {
            attr->get_DateLine1(&env.line1_color);
            attr->get_DateLine2(&env.line2_color);
            env.has_line_colors = true;
        }
    }
    ComPtr<IQSheetDC> sheet;
    if (SUCCEEDED(document->QueryInterface(IID_IQSheetDC, sheet.put_void())) && sheet) {
        CalSheetValues& s = env.sheet;
        s.RowHeaderWidth = sheet_value(sheet.get(), &IQSheetDC::get_RowHeaderWidth, print);
        s.ColumnHeaderHeight = sheet_value(sheet.get(), &IQSheetDC::get_ColumnHeaderHeight, print);
        s.Columns = sheet_value(sheet.get(), &IQSheetDC::get_Columns, print);
        s.Rows = sheet_value(sheet.get(), &IQSheetDC::get_Rows, print);
        s.ColumnUnitWidth = sheet_value(sheet.get(), &IQSheetDC::get_ColumnUnitWidth, print);
        s.CalUnitHeight = sheet_value(sheet.get(), &IQSheetDC::get_CalUnitHeight, print);
        sheet->get_UnitPerPage(&s.UnitPerPage);
        s.LeftColumn = sheet_value(sheet.get(), &IQSheetDC::get_LeftColumn, print);
        s.RightColumn = sheet_value(sheet.get(), &IQSheetDC::get_RightColumn, print);
        s.TopRow = sheet_value(sheet.get(), &IQSheetDC::get_TopRow, print);
        s.BottomRow = sheet_value(sheet.get(), &IQSheetDC::get_BottomRow, print);
    }
    // The height is still 0 when the document has no IPlanwork face or the font gave none; a unit
    // height of 20 then makes it 16.
    if (env.text_height == 0) env.text_height = env.sheet.CalUnitHeight - 4;
    return env;
}

CCalText::CCalText(IQTimeScale* scale, IQCalSet* cal_set) : scale_(scale), cal_set_(cal_set)
{
    if (scale_) {
        scale_->get_TimeUnit(&time_unit_);
        scale_->get_TimeScale(&time_scale_);
    }
    // Kind -1 switches a date line off, as draw_date_line returns for negative kinds. It is set
    // before the early return and before the getters, so a painter without a set has no lines.
    line1.kind = line2.kind = -1;
    if (!cal_set_) return;
    cal_set_->get_DateLine1(&line1.kind);
    cal_set_->get_DateLine2(&line2.kind);
    cal_set_->get_BaseMode(QCALSET_LINE1, &line1.base_mode);
    cal_set_->get_BaseMode(QCALSET_LINE2, &line2.base_mode);
    for (CalBandRow* row : {&line1, &line2}) {
        // Modes 0 to 2 pick one of the base sets that InitBand builds; mode 3 carries its own
        // date, so the date is fetched for that mode alone.
        if (row->base_mode != 3) continue;
        DATE d = 0;
        cal_set_->get_BaseDate(row == &line1 ? QCALSET_LINE1 : QCALSET_LINE2, &d);
        row->own_base = platform::DateTime(d);
    }
    ComPtr<IUnknown> l1, l2;
    cal_set_->get_Line1(l1.put());
    cal_set_->get_Line2(l2.put());
    make_pens_from(l1.get(), l2.get());
    SHORT count = 0;
    cal_set_->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        CalBandRow row;
        cal_set_->get_ID(i, &row.kind);
        BSTR format = nullptr;
        if (SUCCEEDED(cal_set_->get_Format(i, &format)) && format) {
            // The format's BSTR belongs to the caller, so it is copied by its stored length and
            // then freed.
            row.format.assign(format, SysStringLen(format));
            SysFreeString(format);
        }
        cal_set_->get_BaseMode(i, &row.base_mode);
        if (row.base_mode == 3) {
            DATE d = 0;
            cal_set_->get_BaseDate(i, &d);
            row.own_base = platform::DateTime(d);
        }
        rows.push_back(std::move(row));
    }
}

// With no calendar set, `rows` stays empty and the pens can come just from the colours in the band
// environment. The line counts from the moment of construction, as its base mode is 3.
CCalText::CCalText(short line_kind, IQTimeScale* scale) : scale_(scale)
{
    if (scale_) {
        scale_->get_TimeUnit(&time_unit_);
        scale_->get_TimeScale(&time_scale_);
    }
    line1.kind = line_kind;
    line2.kind = -1;
    line1.base_mode = line2.base_mode = 3;
    line1.own_base = line2.own_base = platform::DateTime::now();
}

// Code that takes a region over has to null the member, or the handle is deleted here or by the
// next InitBand.
CCalText::~CCalText()
{
    if (region_a) DeleteObject(region_a);
    if (region_b) DeleteObject(region_b);
}

// Drops the previous line objects before asking for new ones, and their pens with them. A pen
// stays null when its object is absent or CreatePenEx fails; draw_date_line then moves its cell on
// without drawing.
void CCalText::make_pens_from(IUnknown* l1, IUnknown* l2)
{
    pen1_ = pen2_ = nullptr;
    line_obj1_ = nullptr;
    line_obj2_ = nullptr;
    if (l1) l1->QueryInterface(IID_IQLine2, line_obj1_.put_void());
    if (l2) l2->QueryInterface(IID_IQLine2, line_obj2_.put_void());
    LONG_PTR pen = 0;
    if (line_obj1_ && SUCCEEDED(line_obj1_->CreatePenEx(&pen))) pen1_ = reinterpret_cast<HPEN>(pen);
    pen = 0;
    if (line_obj2_ && SUCCEEDED(line_obj2_->CreatePenEx(&pen))) pen2_ = reinterpret_cast<HPEN>(pen);
}

void CCalText::make_pens_from_colors(OLE_COLOR c1, OLE_COLOR c2)
{
    for (auto* obj : {&line_obj1_, &line_obj2_}) {
        // Line objects from an earlier initialisation are used again and just get their colour set
        // anew.
        if (!*obj) CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, obj->put_void());
    }
    if (line_obj1_) line_obj1_->SetProperty(0, 2, c1);
    if (line_obj2_) line_obj2_->SetProperty(0, 5, c2);
    // These two references keep the line objects alive, because make_pens_from clears the members
    // before it queries its arguments.
    ComPtr<IUnknown> l1(line_obj1_), l2(line_obj2_);
    make_pens_from(l1.get(), l2.get());
}

void CCalText::InitBand(const RECT& rect, IUnknown* document, const platform::DateTime& start, COLORREF text_color,
                        bool print)
{
    InitBand(rect, CalBandEnv::FromDocument(document, cal_set_.get(), print), start, text_color, print);
}

// Starts a pass over the band and must run before any drawing or column step, since the position,
// pens, sheet values and row counters are set up here. It can be called again on the same painter;
// regions left from the last pass are deleted first.
void CCalText::InitBand(const RECT& rect, const CalBandEnv& env, const platform::DateTime& start, COLORREF text_color,
                        bool print)
{
    band = rect;
    right_edge = rect.right;
    if (region_a) DeleteObject(region_a), region_a = nullptr;
    if (region_b) DeleteObject(region_b), region_b = nullptr;
    show_holiday_ = env.show_holiday;
    display_mode_ = env.display_mode;
    holiday_fill_ = env.holiday_fill;
    text_height = env.text_height;
    if (cal_set_) {
        // The pens are rebuilt on each initialisation, so a line object exchanged in the calendar
        // set takes effect with the next pass.
        ComPtr<IUnknown> l1, l2;
        cal_set_->get_Line1(l1.put());
        cal_set_->get_Line2(l2.put());
        make_pens_from(l1.get(), l2.get());
    } else if (env.has_line_colors) {
        make_pens_from_colors(env.line1_color, env.line2_color);
    }
    sheet = env.sheet;
    column_width = sheet.ColumnUnitWidth;
    row_height = sheet.CalUnitHeight;
    x = sheet.RowHeaderWidth;
    holiday_run = 0;
    current_column = sheet.LeftColumn;
    // In print the band ends at the page's right column, on screen at the sheet's column count.
    end_column = print ? sheet.RightColumn : sheet.Columns;
    finished = false;
    CalBandColors().normal = text_color;
    current = start;

    CalBaseSet sets[3];
    if (scale_) {
        DATE s = 0, e = 0;
        scale_->get_StartDate(&s);
        scale_->get_EndDate(&e);
        sets[0] = CalBaseSet{platform::DateTime(s), platform::DateTime(e), end_column};
    } else {
        sets[0] = CalBaseSet{start, start, end_column};
    }
    // Sets 1 and 2 start as copies of set 0, the whole time scale, and stay so without a print
    // range.
    sets[1] = sets[2] = sets[0];
    if (env.has_range) {
        sets[1] = env.range;
        sets[2] = env.managed;
        // Clips both range sets to set 0. With a scale from day 10 to day 50, a range from day 5
        // to day 60 becomes 10 to 50; an invalid date takes set 0's bound, and a later end column
        // is pulled back to the band's.
        for (int i = 1; i < 3; ++i) {
            if (!sets[i].base.valid() || sets[i].base.value() < sets[0].base.value()) sets[i].base = sets[0].base;
            if (sets[i].end_column > sets[0].end_column) sets[i].end_column = sets[0].end_column;
            if (!sets[i].limit.valid() || sets[i].limit.value() > sets[0].limit.value()) sets[i].limit = sets[0].limit;
        }
    }
    auto reset = [&](CalBandRow& row, LONG top) {
        row.scale = scale_.get();
        row.time_unit = time_unit_;
        row.time_scale = time_scale_;
        row.show_holiday = show_holiday_;
        // Base mode 3, like any value outside 0 to 2, is given set 0.
        const CalBaseSet& set = sets[row.base_mode >= 0 && row.base_mode <= 2 ? row.base_mode : 0];
        row.Reset(start, sheet.RowHeaderWidth, top, row_height, text_height, set, sheet.LeftColumn);
    };
    reset(line1, rect.top);
    reset(line2, rect.top);
    // Rows are stacked downwards in the calendar set's order: with a top of 0 and a height of 20,
    // row 2 starts at 40. Both date lines keep the band's top.
    for (size_t i = 0; i < rows.size(); ++i)
        reset(rows[i], rect.top + static_cast<LONG>(i) * row_height);
}

// Hands the painter's date, x and column to the lines and rows together, so that their next Test
// calls judge the same column. Any change of these three has to be followed by this call.
void CCalText::take_column()
{
    for (CalBandRow* row : {&line1, &line2})
        row->Take(current, x, current_column);
    for (CalBandRow& row : rows)
        row.Take(current, x, current_column);
}

void CCalText::AdvanceColumn()
{
    ++current_column;
    if (scale_) {
        DATE d = 0;
        // When the scale has no time for the column, the previous date stays while the column and
        // x still move on.
        if (SUCCEEDED(scale_->GetTime(current_column, show_holiday_ ? 1 : 0, &d))) current = platform::DateTime(d);
    }
    x += column_width;
    take_column();
}

// Has side effects: once an end is reached it sets `finished` and marks the text rows done, though
// not the two date lines.
bool CCalText::IsFinished()
{
    auto finish = [&] {
        finished = true;
        for (CalBandRow& row : rows)
            row.done = true;
    };
    // The x test allows one column beyond the edge: with an edge at 400 and columns of 20 it fires
    // at 420. A right edge of 0 switches it off.
    if (right_edge > 0 && x >= right_edge + column_width) finish();
    // Compared as unsigned, a negative column counts as far beyond a normal end column and
    // finishes the band.
    if (static_cast<unsigned long>(current_column) > static_cast<unsigned long>(end_column)) {
        for (CalBandRow& row : rows)
            if (row.kind == kCalCumDay) row.count -= row.step;
        if (!finished) finish();
    }
    return finished;
}

void CCalText::FinishBand()
{
    // Takes back one column width, so the last cells close at the previous column's x;
    // `current_column` is left as it is. With `finished` set, the next DrawTextStep draws the
    // closing cells even where Test finds no boundary.
    x -= column_width;
    finished = true;
    for (CalBandRow* row : {&line1, &line2})
        row->Close(x);
    for (CalBandRow& row : rows)
        row.Close(x);
}

void CCalText::SeekColumn(LONG column)
{
    if (column == current_column) return;
    if (scale_) {
        DATE d = 0;
        if (SUCCEEDED(scale_->GetTime(column, show_holiday_ ? 1 : 0, &d))) current = platform::DateTime(d);
    }
    // Seeking may go backwards: from column 10 at x 100 with a width of 20, column 7 lands at 40.
    x += (column - current_column) * column_width;
    current_column = column;
    // Called for its side effects, so that a target past the end marks the band finished. Seeking
    // back does not clear that mark; InitBand does.
    IsFinished();
    take_column();
}

bool CCalText::LineAtColumn()
{
    const bool begins = line1.Test();
    if (begins) line1.OpenCell();
    return begins;
}

void CCalText::draw_cell_text(HDC dc, CalBandRow& row)
{
    CalCellText cell;
    if (!row.CellText(cell)) return;
    const COLORREF old_color = SetTextColor(dc, cell.color);
    // On a metafile the text is placed by an alignment and a point instead of DrawTextW; the
    // device's old alignment is read first and put back afterwards.
    if (row.metafile) {
        int tx = 0, ty = 0;
        const UINT old_align = GetTextAlign(dc);
        SetTextAlignInRect(dc, cell.rect, cell.align, tx, ty, row.text_height);
        ExtTextOutW(dc, tx, ty, 0, nullptr, cell.text.c_str(), static_cast<UINT>(cell.text.size()), nullptr);
        SetTextAlign(dc, old_align);
    } else {
        DrawTextW(dc, cell.text.c_str(), static_cast<int>(cell.text.size()), &cell.rect, cell.format);
    }
    SetTextColor(dc, old_color);
}

void CCalText::draw_date_line(HDC dc, CalBandRow& row, HPEN pen, LONG top, bool print, bool shift)
{
    if (row.kind < 0) return;
    const bool begins = row.Test();
    // A finished band draws its line without a boundary. At or beyond the band's right edge
    // nothing is drawn and the cell stays open.
    if (!(begins || finished) || row.x >= band.right) return;
    if (pen) {
        // On screen the shifted line sits one pixel to the left, at 99 for a column starting at
        // 100; print keeps the exact x.
        const LONG lx = (!print && shift) ? row.x - 1 : row.x;
        with_pen(dc, pen, [&] { line(dc, lx, top, lx, band.bottom); });
    }
    row.OpenCell();
}

void CCalText::DrawTextStep(HDC dc, bool print)
{
    if (!dc) return;
    const bool metafile = render::is_metafile(dc);
    for (size_t i = 0; i < rows.size(); ++i) {
        CalBandRow& row = rows[i];
        if (!print) {
            if (band.right > band.left) {
                with_pen(dc, shared_pen(COLOR_BTNHIGHLIGHT),
                         [&] { line(dc, band.left + 1, row.y, band.right, row.y); });
                // Leaves out the shadow line of a row that reaches the header's bottom. With a
                // header of 60 and units of 20, the row at 20 gets one at 39, while the row at 40
                // fails 60 < 58.
                if (row.y + sheet.CalUnitHeight < sheet.ColumnHeaderHeight - 2) {
                    const LONG by = row.y + sheet.CalUnitHeight - 1;
                    with_pen(dc, shared_pen(COLOR_BTNSHADOW), [&] { line(dc, band.left + 1, by, band.right, by); });
                }
            }
        } else if (i > 0) {
            // Print lines use the pen the caller has selected in the device; row 0 gets no line
            // above it.
            line(dc, sheet.RowHeaderWidth, row.y, right_edge, row.y);
        }
        const bool begins = row.Test();
        if (!(begins || finished)) continue;
        // A cell without width, as at the band's first column, has nothing to close and is just
        // opened again below.
        if (row.x != row.cell_start_x) {
            if (!print) {
                // A closing cell gets a light left and a dark right edge: from 100 to 160 they
                // stand at 100 and 159, leaving 160 to the next cell.
                with_pen(dc, shared_pen(COLOR_BTNHIGHLIGHT),
                         [&] { line(dc, row.cell_start_x, row.y, row.cell_start_x, row.y + row.height - 1); });
                with_pen(dc, shared_pen(COLOR_BTNSHADOW),
                         [&] { line(dc, row.x - 1, row.y, row.x - 1, row.y + row.height - 1); });
            } else {
                line(dc, row.x, row.y, row.x, row.y + row.height);
            }
            row.metafile = metafile;
            draw_cell_text(dc, row);
        }
        // Opening comes last, because the edges and the text above still need the start of the
        // cell being closed.
        row.OpenCell();
    }
    draw_date_line(dc, line1, pen1_, sheet.ColumnHeaderHeight, print, true);
    draw_date_line(dc, line2, pen2_, band.top, print, false);
}

void CCalText::add_region(HRGN& region, RECT rc, HDC dc, bool print)
{
    // Clip regions are in device units, so a print rectangle is converted from logical ones, its
    // two corners passed as two points. `rc` is a copy, so the caller's rectangle is unchanged.
    if (print) LPtoDP(dc, reinterpret_cast<POINT*>(&rc), 2);
    HRGN part = CreateRectRgnIndirect(&rc);
    // The first part becomes the region itself and must not be deleted; later parts are merged in
    // and then freed.
    if (!region) {
        region = part;
        return;
    }
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
}

void CCalText::DrawHolidayStep(HDC dc, bool print)
{
    if (!dc || !holiday_fill_ || !show_holiday_ || finished) return;
    LONG holiday = 0;
    if (scale_) scale_->get_IsHoliday(current_column, &holiday);
    // In these two modes a holiday run is shaded as one block, and just when it is longer than two
    // columns; in the others each holiday column is shaded as it comes.
    const bool month_mode = display_mode_ == 3 || display_mode_ == 4;
    const LONG shift = print ? 5 : 2;
    const LONG hh = sheet.ColumnHeaderHeight;
    if (holiday) {
        ++holiday_run;
        if (!month_mode && x < right_edge) {
            // PatBlt fills with the brush selected in the device, which the caller has to set
            // beforehand.
            PatBlt(dc, x, print ? hh + 1 : hh, column_width, band.bottom - hh, PATCOPY);
            const RECT b{x, hh + 1, x + column_width, band.bottom + 1};
            add_region(region_b, b, dc, print);
            // Region A is the same area moved left: on screen 100 to 120 becomes 98 to 118, in
            // print 95 to 115.
            add_region(region_a, RECT{b.left - shift, b.top, b.right - shift, b.bottom}, dc, print);
        }
        return;
    }
    // Runs at the first working column after the holidays, with x already past them: three columns
    // of 10 ending at x 130 are filled from 100. A run of two is dropped by the reset below.
    if (month_mode && holiday_run > 2) {
        const LONG run_width = holiday_run * column_width;
        PatBlt(dc, x - run_width, hh + 1, run_width, band.bottom - hh - 2, PATCOPY);
        const RECT b{x - run_width, hh + 1, x + 1, band.bottom - 1};
        add_region(region_b, b, dc, print);
        add_region(region_a, RECT{b.left - shift, b.top, b.right - shift, b.bottom}, dc, print);
    }
    holiday_run = 0;
}

}  // namespace schedra
