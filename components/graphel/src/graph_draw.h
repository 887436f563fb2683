#pragma once
// The graph's chart elements drawn on any device context: the data and percentage scales, the
// limit lines and a layer's chart as a cumulative line, a histogram or a table of group totals.
// The caller works out the frame (rows, columns, label sizes) from the attached sheet; these
// functions only draw.
#include <platform/gdi/types.h>

#include <functional>
#include <string>
#include <vector>

#include "graph_format.h"

namespace graphel {

struct ChartFrame {
    int top = 0;     // T: 100 % of the cumulative line
    int bottom = 0;  // B: the base line
    int half = 0;    // H: the height of the histogram's maximum
    int x0 = 0;      // the first visible column's left edge
    int xe = 0;      // where the chart ends
    int width = 1;   // one column
    int label_unit = 8;
    int label_height = 14;
    int font_points = 9;
    bool meta = false;  // labels go out with ExtTextOut at a computed anchor
    // Horizontal scaling from the sheet's units into the context's (without date mapping); a
    // zero span draws unscaled.
    bool scaled = false;
    int source_left = 0, source_right = 0, target_left = 0, target_right = 0;

    int sx(int x) const;
};

// Writes a label into its box: DrawText with the box's code, or on a metafile ExtTextOut at the
// anchor the code gives.
void WriteLabel(HDC dc, const ChartFrame& frame, const std::u16string& text, const LabelBox& label);

// Lines across the chart for 0, step, … up to the maximum and the first multiple above it, with
// their values; nothing without a step or a maximum.
void DrawDataScale(HDC dc, const ChartFrame& frame, long maximum, int data_gage, int align);
// Ticks and "p%" labels on the axis at the chart's end.
void DrawPercentScale(HDC dc, const ChartFrame& frame, int curve_gage, int align);
// A limit line at `value` of the maximum; nothing unless 0 < value <= maximum.
void DrawLimitLine(HDC dc, const ChartFrame& frame, long value, long maximum, COLORREF color);

enum class ChartKind { Cumulative = 0, Histogram = 1, Table = 2 };

struct ChartColumns {
    long left = 0;
    long right = 0;
    bool right_is_last = false;             // the right column is the sheet's last
    std::function<bool(long)> boundary;     // the sum kind has a line at this column
};

struct ChartStyle {
    COLORREF color = 0;
    COLORREF lower_color = 0, upper_color = 0;
    bool show_lower = false, show_upper = false;
    long lower_value = 0, upper_value = 0;
    bool show_value = false;
    HPEN pen = nullptr;  // the line's pen; the caller owns it
};

// One layer's chart over the visible columns. `values` holds a value per column, `before` the
// sum left of the first visible column. Quantity bars are coloured by the limits; amount bars
// are not, and table totals of amounts carry the money prefix. Nothing for a zero total or
// maximum.
void DrawQuantityChart(HDC dc, const ChartFrame& frame, ChartKind kind, const std::vector<LONG>& values, long before,
                       long total, long maximum, const ChartColumns& columns, const ChartStyle& style);
void DrawAmountChart(HDC dc, const ChartFrame& frame, ChartKind kind, const std::vector<double>& values, double before,
                     double total, double maximum, const ChartColumns& columns, const ChartStyle& style);

// The progress line: `gains` holds the progress gained per slot in ten-thousandths of the
// whole, `before` the progress left of the first visible column; the line bends at the progress
// points (`is_point`) and ends after the first point past the chart's end.
void DrawProgressChart(HDC dc, const ChartFrame& frame, const std::vector<double>& gains, double before,
                       const ChartColumns& columns, const std::function<bool(long)>& is_point, HPEN pen,
                       bool show_value);

}  // namespace graphel
