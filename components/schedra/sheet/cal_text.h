#pragma once
// CCalText: the calendar band painter. It paints the rows of date texts above the chart, the
// vertical date lines through the chart and the holiday shading, column by column, and collects
// the holiday areas as two clip regions (A: shifted left, B: the exact columns).
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>

#include <chronoruler/iqtimescale.h>
#include <memory>
#include <presetta/iqcalset.h>
#include <vector>

#include "cal_band_row.h"

struct IQLine2;

namespace schedra {

// The sheet values of one form (screen or print) the band is drawn in.
struct CalSheetValues {
    LONG RowHeaderWidth = 0, ColumnHeaderHeight = 0, Columns = 0, Rows = 0, ColumnUnitWidth = 1, CalUnitHeight = 0,
         UnitPerPage = 0, LeftColumn = 0, RightColumn = 0, TopRow = 0, BottomRow = 0;
};

// What a band initialisation reads from the document. `FromDocument` fills it; a test can fill
// it by hand.
struct CalBandEnv {
    CalSheetValues sheet;
    bool show_holiday = true;
    short display_mode = 0;
    bool holiday_fill = true;
    LONG text_height = 0;
    // Base sets 1 and 2 from the current print range; absent: both equal base set 0.
    bool has_range = false;
    CalBaseSet range, managed;
    // Date-line colours, used only by a painter without a calendar set.
    OLE_COLOR line1_color = 0, line2_color = 0;
    bool has_line_colors = false;

    static CalBandEnv FromDocument(IUnknown* document, IQCalSet* cal_set, bool print);
};

class CCalText {
public:
    // A band painter over the calendar set's rows and both date lines.
    CCalText(IQTimeScale* scale, IQCalSet* cal_set);
    // A line-only painter: date line 1 of the given kind and nothing else.
    CCalText(short line_kind, IQTimeScale* scale);
    virtual ~CCalText();
    CCalText(const CCalText&) = delete;
    CCalText& operator=(const CCalText&) = delete;

    void InitBand(const RECT& rect, IUnknown* document, const platform::DateTime& start, COLORREF text_color,
                  bool print);
    void InitBand(const RECT& rect, const CalBandEnv& env, const platform::DateTime& start, COLORREF text_color,
                  bool print);

    void DrawTextStep(HDC dc, bool print);
    void DrawHolidayStep(HDC dc, bool print);
    void AdvanceColumn();
    bool IsFinished();
    void FinishBand();
    void SeekColumn(LONG column);
    bool LineAtColumn();

    // Read and taken over by the sheet face.
    HRGN region_a = nullptr;
    HRGN region_b = nullptr;

    LONG right_edge = 0;
    LONG x = 0;
    LONG column_width = 1;
    LONG row_height = 0;
    LONG current_column = 0;
    LONG end_column = 0;
    LONG holiday_run = 0;
    bool finished = false;
    platform::DateTime current;
    RECT band{};
    CalSheetValues sheet;
    LONG text_height = 0;
    std::vector<CalBandRow> rows;
    CalBandRow line1, line2;
    bool has_cal_set() const { return static_cast<bool>(cal_set_); }

private:
    void make_pens_from(IUnknown* l1, IUnknown* l2);
    void make_pens_from_colors(OLE_COLOR c1, OLE_COLOR c2);
    void take_column();
    void add_region(HRGN& region, RECT rc, HDC dc, bool print);
    void draw_date_line(HDC dc, CalBandRow& row, HPEN pen, LONG top, bool print, bool shift);
    void draw_cell_text(HDC dc, CalBandRow& row);

    platform::ComPtr<IQTimeScale> scale_;
    platform::ComPtr<IQCalSet> cal_set_;
    platform::ComPtr<IQLine2> line_obj1_, line_obj2_;
    HPEN pen1_ = nullptr, pen2_ = nullptr;  // kept by the line objects
    short time_unit_ = 0, time_scale_ = 1;
    short display_mode_ = 0;
    bool show_holiday_ = true;
    bool holiday_fill_ = true;
};

}  // namespace schedra
