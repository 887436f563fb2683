/*
 * Draws the parts of the graph on a device context from figures the caller has already worked out:
 * curves, bars, table sums, scales, limit lines and labels. Horizontal positions advance in source
 * units and pass through ChartFrame::sx just before they reach GDI; vertical ones are computed
 * directly in target units. Quantities (LONG) and amounts (double) share the template draw_chart,
 * for which Scale supplies the arithmetic. Changes to the context's pen, text alignment and
 * background mode are undone before a function returns, but the current position is not.
 */
#include "graph_draw.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>

#include <cmath>

namespace graphel {

// Maps x to the target width. With source 0 to 200 and target 50 to 150, x = 100 gives 100 × 100 /
// 200 + 50 = 100. An empty source range returns x unchanged, as it would be a zero divisor.
int ChartFrame::sx(int x) const
{
    if (!scaled || source_right == source_left) return x;
    return MulDiv(x, target_right - target_left, source_right - source_left) + target_left;
}

namespace {

// Selects a GDI object for the scope of a drawing step and deletes it afterwards when owned.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned)
    {
        previous_ = SelectObject(dc, object);
    }
    ~Selected()
    {
        // The old object goes back first: a GDI object must not be deleted while it is selected.
        SelectObject(dc_, previous_);
        if (owned_) DeleteObject(object_);
    }
    // A copy would restore and delete the same object a second time.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
    // False for stock objects and for pens that belong to the caller.
    bool owned_;
};

// Moves the context's current position, so it must not be called between the points of a curve
// that draw_chart or DrawProgressChart is building with LineTo.
void line(HDC dc, const ChartFrame& frame, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, frame.sx(x1), y1, nullptr);
    LineTo(dc, frame.sx(x2), y2);
}

void fill(HDC dc, const ChartFrame& frame, int left, int top, int right, int bottom, HBRUSH brush)
{
    // A value of zero puts the top on the bottom line, and no bar is drawn.
    if (top >= bottom) return;
    RECT rc{frame.sx(left), top, frame.sx(right), bottom};
    FillRect(dc, &rc, brush);
}

// A percentage at a point of the line: left-aligned above the chart's middle, else right- and
// bottom-aligned; the ends (0.0 and 100.0) are not written.
void write_percent(HDC dc, const ChartFrame& frame, double percent, int x, int y)
{
    const std::u16string text = PercentText(percent);
    // Compares the written text, not the number, so a value that is merely written as 100.0 is
    // left out too.
    if (text.empty() || text == u"0.0" || text == u"100.0") return;
    const std::u16string label = text + u"%";
    const UINT old = SetTextAlign(dc, y < (frame.top + frame.bottom) / 2 ? (TA_LEFT | TA_TOP) : (TA_RIGHT | TA_BOTTOM));
    ExtTextOutW(dc, frame.sx(x), y, 0, nullptr, reinterpret_cast<LPCWSTR>(label.c_str()),
                static_cast<UINT>(label.size()), nullptr);
    SetTextAlign(dc, old);
}

COLORREF translate(COLORREF color)
{
    // Starts as the colour itself, a fallback if the translation fails without writing a result.
    COLORREF out = color;
    OleTranslateColor(color, nullptr, &out);
    return out;
}

template <typename T> struct Scale;
// The LONG form rounds to the nearest unit, the double form below cuts off: 30 of 80 on a half of
// 100 is 37.5, drawn 38 high here and 37 there. A bar at the maximum is frame.half high, while a
// curve at its total fills the whole height.
template <> struct Scale<LONG> {
    static int bar(const ChartFrame& f, LONG v, double max) { return f.bottom - MulDiv(v, f.half, static_cast<int>(max)); }
    static int curve(const ChartFrame& f, double c, double total)
    {
        return f.bottom - MulDiv(static_cast<int>(c), f.bottom - f.top, static_cast<int>(total));
    }
};
template <> struct Scale<double> {
    static int bar(const ChartFrame& f, double v, double max) { return f.bottom - static_cast<int>(f.half * v / max); }
    static int curve(const ChartFrame& f, double c, double total)
    {
        return f.bottom - static_cast<int>((f.bottom - f.top) * c / total);
    }
};

template <typename T>
void draw_chart(HDC dc, const ChartFrame& frame, ChartKind kind, const std::vector<T>& values, double before,
                double total, double maximum, const ChartColumns& columns, const ChartStyle& style, bool amount)
{
    // Both are divisors below.
    if (total == 0 || maximum == 0) return;
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    Selected pen(dc, style.pen ? static_cast<HGDIOBJ>(style.pen) : GetStockObject(amount ? WHITE_PEN : BLACK_PEN), false);
    HBRUSH chart_brush = CreateSolidBrush(translate(style.color));
    HBRUSH lower_brush = CreateSolidBrush(translate(style.lower_color));
    HBRUSH upper_brush = CreateSolidBrush(translate(style.upper_color));
    const int upper_y = Scale<LONG>::bar(frame, style.upper_value, maximum);

    // The sum of everything before the current column, starting from what lies left of the chart.
    // A column's value is added after the switch, so a curve point at its left edge does not yet
    // include it.
    double c = before;
    double group_start = c;
    int group_x = frame.x0;
    int x = frame.x0;
    MoveToEx(dc, frame.sx(x), Scale<T>::curve(frame, c, total), nullptr);
    for (long col = columns.left; col <= columns.right; ++col) {
        bool cut = false;
        // The first position past the right edge is pulled back onto it. With x0 = 0, a width of
        // 30 and xe = 100, the steps are 0, 30, 60, 90 and then 100 instead of 120, after which
        // the loop ends.
        if (x > frame.xe) {
            x = frame.xe;
            cut = true;
        }
        // Columns outside the data count as zero.
        const T v = col >= 0 && col < static_cast<long>(values.size()) ? values[col] : T{};
        const bool line_here = columns.boundary && columns.boundary(col);
        const bool first = col == columns.left;
        switch (kind) {
        case ChartKind::Cumulative:
            if (!first && (line_here || col == columns.right || c >= total || cut)) {
                const int y = Scale<T>::curve(frame, c, total);
                LineTo(dc, frame.sx(x), y);
                if (style.show_value) write_percent(dc, frame, c * 100 / total, x, y);
            }
            break;
        case ChartKind::Histogram:
            // The right column normally just closes the curve or the last group; it gets a bar
            // only if right_is_last says so.
            if (col < columns.right || columns.right_is_last) {
                const int top = Scale<T>::bar(frame, v, maximum);
                if (amount) {
                    fill(dc, frame, x, top, x + frame.width, frame.bottom, chart_brush);
                } else if (style.show_lower && v < style.lower_value) {
                    fill(dc, frame, x, top, x + frame.width, frame.bottom, lower_brush);
                } else if (style.show_upper && v > style.upper_value) {
                    // Splits the bar at the limit. With bottom 200, half 100, maximum 100, limit
                    // 60 and value 80, the upper brush fills 120 to 140 and the chart brush 140 to
                    // 200.
                    fill(dc, frame, x, top, x + frame.width, upper_y, upper_brush);
                    fill(dc, frame, x, upper_y, x + frame.width, frame.bottom, chart_brush);
                } else {
                    fill(dc, frame, x, top, x + frame.width, frame.bottom, chart_brush);
                }
            }
            break;
        case ChartKind::Table:
            if (!first && (line_here || col == columns.right || cut)) {
                LabelBox label;
                label.box = RECT{frame.sx(group_x), frame.top, frame.sx(x), (frame.bottom + frame.top) / 2};
                label.code = DT_SINGLELINE | DT_CENTER | DT_BOTTOM;
                const ChartFrame unscaled = [&] {
                    ChartFrame f = frame;
                    f.scaled = false;
                    return f;
                }();
                // The sum of the columns since the last boundary: starting at 10, columns of 5 and
                // 7 bring c to 22, and the group shows 12.
                std::u16string text = WholeNumberText(c - group_start, amount);
                // The money prefix U+005C is drawn as the yen sign: the Japanese fonts here draw
                // U+005C as a backslash.
                if (amount && !text.empty() && text.front() == u'\\') text.front() = u'\u00A5';
                WriteLabel(dc, unscaled, text, label);
                group_start = c;
                group_x = x;
            }
            break;
        }
        if (v != T{}) c += v;
        // Tested outside the switch, where break leaves the loop.
        if (cut) break;
        x += frame.width;
    }
    DeleteObject(chart_brush);
    DeleteObject(lower_brush);
    DeleteObject(upper_brush);
    SetBkMode(dc, old_mode);
}

}  // namespace

// The label's box is already in target units, so nothing is scaled here. For a metafile the box
// and its DT_ code become one anchor point with a text alignment; otherwise DrawTextW lays the
// text out in the box.
void WriteLabel(HDC dc, const ChartFrame& frame, const std::u16string& text, const LabelBox& label)
{
    if (text.empty()) return;
    if (frame.meta) {
        const TextAnchor anchor = MetaTextAnchor(label.box, label.code, frame.font_points);
        const UINT old = SetTextAlign(dc, anchor.align);
        ExtTextOutW(dc, anchor.x, anchor.y, 0, nullptr, reinterpret_cast<LPCWSTR>(text.c_str()),
                    static_cast<UINT>(text.size()), nullptr);
        SetTextAlign(dc, old);
        return;
    }
    RECT box = label.box;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &box, label.code);
}

void DrawDataScale(HDC dc, const ChartFrame& frame, long maximum, int data_gage, int align)
{
    const long step = DataScaleStep(data_gage, maximum);
    if (step <= 0 || maximum <= 0) return;
    Selected pen(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)), true);
    for (long g = 0;; g += step) {
        // Cut to a whole percent before scaling: 100 of 300 becomes 33, which on a half of 200 is
        // 66.
        const int p = static_cast<int>(g * 100 / maximum);
        const int y = frame.bottom - MulDiv(p, frame.half, 100);
        line(dc, frame, frame.x0 - frame.width, y, frame.xe, y);
        LabelBox label = DataLabelBox(align, frame.sx(frame.x0), y, frame.label_unit, frame.label_height);
        WriteLabel(dc, frame, WholeNumberText(static_cast<double>(g)), label);
        // Checked after drawing, so the first mark beyond the maximum is drawn as well: a maximum
        // of 250 with step 100 gives 0, 100, 200 and 300.
        if (g > maximum) break;
    }
}

void DrawPercentScale(HDC dc, const ChartFrame& frame, int curve_gage, int align)
{
    const int step = PercentScaleStep(curve_gage);
    if (step <= 0) return;
    const int xe = frame.sx(frame.xe);
    // The top mark appears only if the step divides 100; a step of 30 would end at 90.
    for (int p = 0; p <= 100; p += step) {
        const int y = frame.bottom - MulDiv(p, frame.bottom - frame.top, 100);
        MoveToEx(dc, xe - 3, y, nullptr);
        LineTo(dc, xe + 3, y);
        const std::string text = std::to_string(p) + "%";
        WriteLabel(dc, frame, std::u16string(text.begin(), text.end()),
                   PercentLabelBox(align, xe, y, frame.label_unit, frame.label_height));
    }
}

void DrawLimitLine(HDC dc, const ChartFrame& frame, long value, long maximum, COLORREF color)
{
    // A limit of zero or less, or one above the scale, gets no line. The check also keeps the
    // divisor below above zero.
    if (value <= 0 || value > maximum) return;
    Selected pen(dc, CreatePen(PS_SOLID, 1, translate(color)), true);
    const int y = frame.bottom - MulDiv(static_cast<int>(value), frame.half, static_cast<int>(maximum));
    line(dc, frame, frame.x0 - frame.width, y, frame.xe, y);
}

void DrawProgressChart(HDC dc, const ChartFrame& frame, const std::vector<double>& gains, double before,
                       const ChartColumns& columns, const std::function<bool(long)>& is_point, HPEN pen,
                       bool show_value)
{
    Selected selected(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN), false);
    // Sums count in ten-thousandths: 2500 reaches a quarter of the height and is written as 25
    // percent.
    const auto y_of = [&](double sum) { return frame.bottom - static_cast<int>((frame.bottom - frame.top) * sum * 1e-4); };
    double sum = before;
    int x = frame.x0;
    MoveToEx(dc, frame.sx(x), y_of(sum), nullptr);
    for (long col = columns.left; col <= columns.right; ++col, x += frame.width) {
        const bool point = is_point && is_point(col);
        if (point && col != columns.left) {
            LineTo(dc, frame.sx(x), y_of(sum));
            if (show_value) write_percent(dc, frame, sum * 0.01, x, y_of(sum));
        }
        // Only a point ends the loop early, so the line runs on to the first point past the right
        // edge instead of being cut there.
        if (point && x > frame.xe) break;
        const double gain = col >= 0 && col < static_cast<long>(gains.size()) ? gains[col] : 0;
        if (gain != 0) sum += gain;
    }
}

void DrawQuantityChart(HDC dc, const ChartFrame& frame, ChartKind kind, const std::vector<LONG>& values, long before,
                       long total, long maximum, const ChartColumns& columns, const ChartStyle& style)
{
    draw_chart<LONG>(dc, frame, kind, values, before, total, maximum, columns, style, false);
}

void DrawAmountChart(HDC dc, const ChartFrame& frame, ChartKind kind, const std::vector<double>& values, double before,
                     double total, double maximum, const ChartColumns& columns, const ChartStyle& style)
{
    // The final true selects the amount rules: a white default pen, bars in one colour whatever
    // the limits, and table sums written as money.
    draw_chart<double>(dc, frame, kind, values, before, total, maximum, columns, style, true);
}

}  // namespace graphel
