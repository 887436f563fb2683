// The graph's drawing dispatcher: works out the chart frame from the attached sheet and draws
// the scales and the layers' charts in the order the display style asks for.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>

#include "graph_draw.h"
#include "graph_lock.h"
#include "q_graph.h"

namespace graphel {

namespace {

// The sheet's calendar walk for one line kind, released when the walk ends.
class CalendarWalk {
public:
    // A null sheet is accepted: no walk is opened, line_at answers false for each column and the
    // destructor does nothing.
    CalendarWalk(IQSheetDC* sheet, SHORT kind, LONG left, LONG link, LONG printing) : sheet_(sheet)
    {
        if (sheet_) sheet_->CalInit(kind, static_cast<SHORT>(left), nullptr, link, printing);
    }
    ~CalendarWalk()
    {
        if (sheet_) sheet_->CalRelease();
    }
    // A copy would call CalRelease a second time for the one CalInit, so the walk can't be copied.
    CalendarWalk(const CalendarWalk&) = delete;
    CalendarWalk& operator=(const CalendarWalk&) = delete;
    bool line_at(long column) const
    {
        // A failed call counts as no line, the same as a zero answer.
        LONG line = 0;
        return sheet_ && SUCCEEDED(sheet_->get_IsDrawLine(static_cast<SHORT>(column), &line)) && line;
    }

private:
    IQSheetDC* sheet_;
};

// What lies left of the visible columns, so that a cumulative chart starts at the right height
// after scrolling. With values 3, 5, 2, 4 a left of 2 gives 8; a left beyond the end gives the
// full sum 14, and a left of 0 or an empty vector gives 0.
template <typename T> T sum_before(const std::vector<T>& values, long left)
{
    T sum{};
    for (long i = 0; i < left && i < static_cast<long>(values.size()); ++i) sum += values[i];
    return sum;
}

}  // namespace

void CQGraph::Draw(HDC dc)
{
    if (!dc) return;
    GraphSettings& s = settings();
    const RECT rc = chart_rect();
    ChartFrame frame;
    frame.bottom = rc.bottom;
    frame.top = rc.top;
    // The calendar offset keeps the chart below the column header. The half height further down
    // still comes from the whole rectangle: with top 0, bottom 200 and a header of 40, frame.top
    // is 40 and frame.half 100.
    if (s.IsCalOffset) frame.top = std::max<int>(rc.top, column_header_height());
    // A header taller than the chart would turn the frame upside down, so the offset is dropped
    // then.
    if (frame.top > rc.bottom) frame.top = rc.top;
    frame.half = (rc.bottom - rc.top) / 2;
    frame.width = column_unit_width();
    // A mapped graph uses the sheet's own coordinates up to the right edge. Otherwise the frame is
    // one page of columns wide and is marked scaled, with the source and target spans for
    // converting x: a start of 50, 30 units and a width of 20 give xe 650.
    if (s.IsMapped) {
        frame.x0 = row_header_width();
        frame.xe = rc.right;
    } else {
        frame.x0 = item_field_start_;
        frame.xe = frame.x0 + unit_per_page() * frame.width;
        frame.scaled = true;
        frame.source_left = spans_[0];
        frame.source_right = spans_[1];
        frame.target_left = spans_[2];
        frame.target_right = spans_[3];
    }
    const DWORD type = GetObjectType(dc);
    frame.meta = type == OBJ_ENHMETADC || type == OBJ_METADC;

    // The gauge font sizes the labels; without one the sheet's cell sizes do.
    HGDIOBJ previous_font = nullptr;
    // Owned by this method: it stays selected while drawing and is deleted at the end, after the
    // previous font is back in the DC.
    HFONT selected_font = nullptr;
    platform::ComPtr<IFont> font;
    if (gage_font_ && SUCCEEDED(gage_font_->QueryInterface(IID_IFont, font.put_void())) && font) {
        CY size{};
        font->get_Size(&size);
        // CY counts in ten-thousandths, so 90000 is 9 points; that gives a label unit of (9 + 5) /
        // 2 + 5 = 12 and a label height of 14.
        frame.font_points = static_cast<int>(size.int64 / 10000);
        frame.label_unit = (frame.font_points + 5) / 2 + 5;
        frame.label_height = frame.font_points + 5;
        HFONT hfont = nullptr;
        if (SUCCEEDED(font->get_hFont(&hfont)) && hfont) {
            // The handle from get_hFont belongs to the font object and must not be deleted here,
            // so a resized copy is selected instead.
            selected_font = CreateDrawingFont(hfont);
            if (selected_font) previous_font = SelectObject(dc, selected_font);
        }
    } else {
        frame.label_unit = column_unit_width();
        frame.label_height = row_unit_height();
    }
    const int old_mode = SetBkMode(dc, TRANSPARENT);

    std::lock_guard lock(GraphLock());
    if (s.IsProgress) {
        // A failed query leaves 0 and counts as no. The reset goes into the graph's settings and
        // not into a copy, so it outlasts this drawing.
        LONG can = 0;
        get_CanVisualizeProgress(&can);
        if (!can) s.IsProgress = 0;
    }
    // Progress is drawn as style 0 whatever DisplayStyle says, which brings in the percent scale
    // and leaves out the data scale and the limit lines.
    const SHORT style = s.IsProgress ? 0 : s.DisplayStyle;
    const LONG printing = s.IsPrinting;
    const LONG link = s.IsReferenceProj && s.IsLinkVelta;

    auto separators = [&] {
        if (!s.IsShowDateLine || !sheet_ || !document_) return;
        // The button face colour serves when there is no calendar set or it gives no colour;
        // otherwise this pen is deleted before its replacement is made.
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        if (cal_set_) {
            OLE_COLOR colour = 0;
            if (SUCCEEDED(cal_set_->get_DateLine1_Color(&colour))) {
                DeleteObject(pen);
                // Preset with the raw value, so that a failed translation still leaves a colour to
                // draw with.
                COLORREF rgb = colour;
                OleTranslateColor(colour, nullptr, &rgb);
                pen = CreatePen(PS_SOLID, 1, rgb);
            }
        }
        HGDIOBJ old = SelectObject(dc, pen);
        CalendarWalk walk(sheet_.get(), s.DateLine, left_column(), link, printing);
        int x = frame.x0;
        // The first column gets a line without asking the calendar, and so does the first one past
        // the right column, which closes the chart and ends the loop: with columns 0 to 4 visible,
        // column 5 gets the last line if it still lies before xe.
        for (long col = left_column(); x < frame.xe; ++col, x += frame.width) {
            if (col == left_column() || walk.line_at(col) || col > right_column()) {
                MoveToEx(dc, frame.sx(x), frame.top, nullptr);
                LineTo(dc, frame.sx(x), frame.bottom);
            }
            if (col > right_column()) break;
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    // Style 1 draws its data scale before the separators, and its limit lines last so that they
    // stay on top. Limits are compared with units, so content type 1 has none.
    auto scales = [&] {
        if (style != 1) separators();
        if (style == 1 && s.IsShowDataGage && sheet_ && document_) {
            // The amount is cut to a whole number first: a maximum of 0.6 becomes 0 and gets no
            // scale.
            if (static_cast<long>(max_amount()) != 0 && s.ContentType == 1)
                DrawDataScale(dc, frame, static_cast<long>(max_amount()), s.DataGage, s.DataGageAlign);
            else if (max_units() != 0 && s.ContentType != 1)
                DrawDataScale(dc, frame, max_units(), s.DataGage, s.DataGageAlign);
        }
        if (style == 1) separators();
        if (style == 1 && s.ContentType == 0) {
            if (s.IsShowLowerLimit) DrawLimitLine(dc, frame, s.LowerLimitValue, max_units(), s.LowerLimit);
            if (s.IsShowUpperLimit) DrawLimitLine(dc, frame, s.UpperLimitValue, max_units(), s.UpperLimit);
        }
    };
    auto percent_scale = [&] {
        if (style == 0 && s.IsShowCurveGage) DrawPercentScale(dc, frame, s.CurveGage, s.CurveGageAlign);
    };
    // Separated layers use their own colour. Otherwise the graph's colour applies, or the line
    // object's where the layer asks for it.
    auto layer_chart = [&](CMappedLayer& layer) {
        OLE_COLOR colour = s.Color;
        if (s.IsLayerSep) {
            colour = layer.Color;
        } else if (line_ && layer.IsLineColor) {
            line_->get_Color(&colour);
        }
        ChartStyle chart;
        chart.color = colour;
        chart.lower_color = s.LowerLimit;
        chart.upper_color = s.UpperLimit;
        chart.show_lower = s.IsShowLowerLimit != 0;
        chart.show_upper = s.IsShowUpperLimit != 0;
        chart.lower_value = s.LowerLimitValue;
        chart.upper_value = s.UpperLimitValue;
        chart.show_value = s.IsShowValue != 0;
        OLE_COLOR own = 0;
        // All layers share one line object, so its colour is kept in `own`, replaced while this
        // layer is drawn and put back at the end, where the cache built with the layer's colour is
        // cleared.
        if (line_) {
            line_->get_Color(&own);
            line_->put_Color(colour);
            line_->UpdateCache();
            line_->put_IsMeta(0);
            line_->put_IsPrint(printing);
            LONG_PTR pen = 0;
            if (SUCCEEDED(line_->CreatePenEx(&pen))) chart.pen = reinterpret_cast<HPEN>(pen);
        }
        const SHORT kind = s.IsLinkDateLine ? s.DateLine : s.SumUnit;
        CalendarWalk walk(sheet_.get(), kind, left_column(), link, printing);
        // The third value tells whether the view reaches the last column: with 100 columns, a
        // right column of 99 or more. The callback refers to `walk`, so it must not be used after
        // this layer's drawing.
        ChartColumns walk_columns{left_column(), right_column(), right_column() >= MappedObject::columns() - 1,
                             [&walk](long col) { return walk.line_at(col); }};
        const auto chart_kind = static_cast<ChartKind>(style);
        // A layer keeps values of one kind: the other vector is emptied and its memory given back
        // before the drawing.
        if (s.ContentType == 1) {
            layer.Units.clear();
            layer.Units.shrink_to_fit();
            layer.DrawnAmount = sum_before(layer.Amounts, left_column());
            DrawAmountChart(dc, frame, chart_kind, layer.Amounts, layer.DrawnAmount, layer.AmountTotal, max_amount(),
                            walk_columns, chart);
        } else {
            layer.Amounts.clear();
            layer.Amounts.shrink_to_fit();
            layer.DrawnUnits = sum_before(layer.Units, left_column());
            DrawQuantityChart(dc, frame, chart_kind, layer.Units, layer.DrawnUnits, layer.UnitTotal, max_units(),
                              walk_columns, chart);
        }
        if (line_) {
            line_->put_Color(own);
            line_->ClearCache();
        }
    };
    auto charts = [&] {
        const auto& all = layers();
        if (all.empty()) return;
        // Separated layers are painted from last to first, so the first ends up on top. Without
        // separation, or in style 2, just the last layer is drawn.
        if (s.IsLayerSep && style != 2) {
            for (auto it = all.rbegin(); it != all.rend(); ++it) layer_chart(**it);
        } else {
            layer_chart(*all.back());
        }
    };

    if (s.IsProgress) {
        scales();
        percent_scale();
        HPEN pen = nullptr;
        LONG_PTR handle = 0;
        if (line_ && SUCCEEDED(line_->CreatePenEx(&handle))) pen = reinterpret_cast<HPEN>(handle);
        const auto& records = progress_records();
        // Searches the records from the start for each column asked about; the first record with
        // that slot settles it.
        auto is_point = [&records](long col) {
            for (const auto& r : records)
                if (r.Slot == col) return true;
            return false;
        };
        ChartColumns walk_columns{left_column(), right_column(), true, nullptr};
        DrawProgressChart(dc, frame, graph_amounts(), sum_before(graph_amounts(), left_column()), walk_columns,
                          is_point, pen, s.IsShowValue != 0);
    } else if (style == 0) {
        scales();
        percent_scale();
        charts();
    } else if (style == 1) {
        // Style 1 draws its charts first, so that scales, separators and limit lines lie over
        // them; the other styles draw the scales underneath.
        charts();
        scales();
    } else {
        scales();
        charts();
    }
    SetBkMode(dc, old_mode);
    // The order matters: GDI does not delete a font that is still selected into a DC.
    if (previous_font) SelectObject(dc, previous_font);
    if (selected_font) DeleteObject(selected_font);
}

// The caller owns the returned font and must delete it; null means that the source could not be
// read or the copy not made.
HFONT CQGraph::CreateDrawingFont(HFONT source)
{
    LOGFONTW lf{};
    if (!GetObjectW(source, sizeof lf, &lf)) return nullptr;
    // Brings the height to 96 dpi: at 144 dpi a height of -24 becomes -16.
    if (dpi() != 96 && dpi() != 0) lf.lfHeight = MulDiv(lf.lfHeight, 96, dpi());
    if (!settings().IsPrinting) {
        // The project's screen font size: below -1 divides the height, above 0 replaces it.
        const int size = screen_font_size();
        // With size -2 a height of -16 becomes -8. Sizes -1 and 0 leave the height alone, and a
        // size of 12 becomes -12 below.
        if (size < -1)
            lf.lfHeight = -(lf.lfHeight / size);
        else if (size > 0)
            lf.lfHeight = size;
    }
    // A negative height asks GDI for the character height, a positive one for the cell height, so
    // both cases end as character height. Width 0 lets GDI choose the width that suits it.
    if (lf.lfHeight > 0) lf.lfHeight = -lf.lfHeight;
    lf.lfWidth = 0;
    return CreateFontIndirectW(&lf);
}

}  // namespace graphel
