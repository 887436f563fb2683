#pragma once
// One row of the calendar band (or one of the two date lines): its kind decides where a new cell
// begins as the band painter steps from column to column, which running number it keeps, and
// what a closed cell shows.
#include <platform/com/datetime.h>
#include <platform/gdi/types.h>

#include <chronoruler/iqtimescale.h>
#include <string>

namespace schedra {

// The row kinds, in the numbering of the calendar set.
enum CalRowKind : short {
    kCalFiscalYear = 0,   // 年度
    kCalYear = 1,         // 年
    kCalMonth = 2,        // 月
    kCalCumMonth = 3,     // 累積月
    kCalTenDays = 4,      // 旬
    kCalWeek = 5,         // 週
    kCalCumWeek = 6,      // 累積週
    kCalDay = 7,          // 日
    kCalEveryOther = 8,   // 隔日
    kCalCumDay = 9,       // 累積日
    kCalCumWorkDay = 10,  // 稼動累積日
    kCalWeekday = 11,     // 曜日
    kCalHour = 12,        // 時
    kCalMinute = 13,      // 分
};

// A base date, the last date counted from it, and the column where counting ends.
struct CalBaseSet {
    platform::DateTime base;
    platform::DateTime limit;
    LONG end_column = 0;
};

// What a closed cell shows: the text, where it goes and in which colour.
struct CalCellText {
    std::u16string text;
    RECT rect{};
    UINT format = 0;  // DrawTextW flags
    UINT align = 0;   // alignment bits for a metafile device
    COLORREF color = 0;
};

// The text colours of the band (normal, Sunday, Saturday). Every band initialisation sets them.
struct CalTextColors {
    COLORREF normal = 0;
    COLORREF sunday = 0x0000FF;
    COLORREF saturday = 0xFF0000;
};
CalTextColors& CalBandColors();

class CalBandRow {
public:
    short kind = -1;
    std::u16string format;
    short base_mode = 0;
    platform::DateTime own_base;  // base mode 3

    platform::DateTime cell_start, current, last_change, next_mark, limit, base;
    LONG x = 0, cell_start_x = 0, y = 0, height = 0, text_height = 0;
    LONG interval = 0, count = 0, step = 1, last_number = -1;
    bool boundary = false, done = false, base_reached = false, metafile = false;
    short time_unit = 0, time_scale = 1;
    IQTimeScale* scale = nullptr;  // the painter's reference
    bool show_holiday = true;
    LONG end_column = 0, current_column = 0;

    // Puts the row at the band's start and sets up its counters. `left_column` is the first
    // column shown: cumulative months replay the columns before it so that a scrolled band keeps
    // its numbers.
    void Reset(const platform::DateTime& start, LONG start_x, LONG top, LONG row_height, LONG font_height,
               const CalBaseSet& set, LONG left_column);
    // Moves the row to another column.
    void Take(const platform::DateTime& date, LONG new_x, LONG column);
    // The boundary test: whether a new cell begins at the current column.
    bool Test();
    // Closes the last cell when the band ends.
    void Close(LONG new_x);
    // The text of the open cell as it closes at the current x; false when nothing is to be drawn.
    bool CellText(CalCellText& out);
    // Opens a new cell at the current column.
    void OpenCell()
    {
        cell_start = current;
        cell_start_x = x;
    }

private:
    bool day_changed() const;
    bool at_end() const;
    bool test_kind();
    bool test_cum_month(bool first_column);
    bool test_cum_week(bool first_column);
    bool test_cum_day(bool first_column);
    bool test_cum_work_day(bool first_column);
    bool become_done(bool first_column);
    LONG working_days_from_base(const platform::DateTime& start) const;
    std::u16string number_text(LONG value) const;
    bool toggle_ = false;
};

// The days of a date: the date with its time removed.
platform::DateTime CalDays(const platform::DateTime& d);
// Two dates equal within half a second (two null dates are equal too).
bool CalSameDate(const platform::DateTime& a, const platform::DateTime& b);
// The same day of month one month on, clamped to that month's length.
platform::DateTime CalNextMonthMark(const platform::DateTime& from, int day);

}  // namespace schedra
