// The calendar band painter over a real time scale and a real calendar set: the cells each row
// kind opens, their texts, alignments and colours, the date lines, finishing, and the holiday
// shading with its regions, all read back from the recording device context.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <regex>
#include <sstream>

#include "cal_text.h"
#include "test_util.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::CalBandEnv;
using schedra::CCalText;

constexpr LONG kLeft = 100;      // row header width
constexpr LONG kWidth = 10;      // column width
constexpr LONG kRowHeight = 20;

struct DcOwner {
    HDC dc = platform::CreateRecordingDC(2000, 400);
    ~DcOwner() { DeleteDC(dc); }
    std::string calls() const { return platform::GetRecordedCalls(dc); }
};

// One drawn cell: its first and last column, the text, the DrawTextW flags and the colour.
struct Cell {
    int from, to;
    std::string text;
    unsigned flags;
    std::string color;
};

// Reads the cells back from the recorded calls (print geometry: a cell spans
// [left, right) in columns of kWidth from kLeft; left-aligned texts start 2 in, right-aligned
// ones end 2 before the edge).
std::vector<Cell> cells_of(const std::string& calls)
{
    std::vector<Cell> cells;
    std::istringstream in(calls);
    std::string line, color = "?";
    static const std::regex text_re(R"re(DrawTextW\("([^"]*)", \{(-?\d+),(-?\d+),(-?\d+),(-?\d+)\}, (\d+)\))re");
    static const std::regex color_re(R"re(SetTextColor\((#[0-9A-F]{6})\))re");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, color_re)) color = m[1];
        if (!std::regex_search(line, m, text_re)) continue;
        int left = std::stoi(m[2]), right = std::stoi(m[4]);
        const unsigned flags = static_cast<unsigned>(std::stoul(m[6], nullptr, 0));
        if (flags == 0x24) left -= 2;
        if (flags == 0x26) right += 2;
        cells.push_back(Cell{(left - kLeft) / kWidth, (right - kLeft) / kWidth - 1, m[1], flags, color});
    }
    return cells;
}

std::string describe(const std::vector<Cell>& cells)
{
    std::string out;
    for (const Cell& c : cells) {
        if (!out.empty()) out += ' ';
        out += std::to_string(c.from) + "-" + std::to_string(c.to) + ":" + c.text;
    }
    return out;
}

class CalTextTest : public SchedraTest {
protected:
    void make_scale(DATE start, LONG days, SHORT unit = 0, SHORT scale = 1)
    {
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale_.put_void());
        ASSERT_TRUE(scale_);
        ASSERT_EQ(S_OK, scale_->CreateFromDays(start, days, nullptr, nullptr, unit, scale));
    }
    void holidays(std::initializer_list<LONG> holiday_slots)
    {
        for (LONG s : holiday_slots)
            scale_->put_IsHoliday(s, 1);
    }
    void make_set(std::initializer_list<std::pair<SHORT, const char*>> rows, SHORT line1 = -1, SHORT line2 = -1)
    {
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, set_.put_void());
        ASSERT_TRUE(set_);
        set_->RemoveAll();
        for (const auto& [kind, format] : rows)
            ASSERT_EQ(S_OK, set_->Add(kind, bstr(format).get(), 0));
        set_->put_DateLine1(line1);
        set_->put_DateLine2(line2);
    }
    void base_date(SHORT index, DATE date)
    {
        set_->put_BaseMode(index, 3);
        set_->put_BaseDate(index, date);
    }

    CalBandEnv env(LONG columns, LONG left_column = 0) const
    {
        CalBandEnv e;
        e.show_holiday = show_holiday;
        e.display_mode = display_mode;
        e.text_height = 12;
        e.sheet.RowHeaderWidth = kLeft;
        e.sheet.ColumnUnitWidth = kWidth;
        e.sheet.CalUnitHeight = kRowHeight;
        e.sheet.ColumnHeaderHeight = 60;
        e.sheet.LeftColumn = left_column;
        e.sheet.RightColumn = end_column >= 0 ? end_column : left_column + columns;
        e.sheet.Columns = 5000;
        (void)columns;
        return e;
    }

    // Runs the band text protocol over `columns` columns in print geometry.
    std::string run_band(LONG columns, LONG left_column = 0, bool print = true)
    {
        DATE start = 0;
        scale_->GetTime(left_column, show_holiday ? 1 : 0, &start);
        CCalText painter(scale_.get(), set_.get());
        const RECT band{0, 0, kLeft + columns * kWidth, 300};
        painter.InitBand(band, env(columns, left_column), platform::DateTime(start), 0x000000, print);
        platform::ClearRecordedCalls(dc_.dc);
        for (int guard = 0; guard < 10000; ++guard) {
            if (painter.IsFinished()) {
                painter.FinishBand();
                painter.DrawTextStep(dc_.dc, print);
                break;
            }
            painter.DrawTextStep(dc_.dc, print);
            painter.AdvanceColumn();
        }
        return dc_.calls();
    }

    ComPtr<IQTimeScale> scale_;
    ComPtr<IQCalSet> set_;
    DcOwner dc_;
    bool show_holiday = true;
    short display_mode = 0;
    LONG end_column = -1;
};

// ---- row kinds ----

struct KindCase {
    const char* what;
    DATE start;
    LONG days;
    SHORT unit, scale;
    bool show_holiday;
    std::vector<LONG> holidays;
    SHORT kind;
    const char* format;
    DATE base;     // 0: the time scale's start
    LONG columns;  // columns drawn
    LONG left;     // first column shown
    const char* cells;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.what;
}

class RowKinds : public CalTextTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RowKinds, OpenTheExpectedCells)
{
    const KindCase& c = GetParam();
    make_scale(c.start, c.days, c.unit, c.scale);
    for (LONG h : c.holidays)
        holidays({h});
    make_set({{c.kind, c.format}});
    if (c.base != 0) base_date(0, c.base);
    show_holiday = c.show_holiday;
    const std::string calls = run_band(c.columns, c.left);
    EXPECT_EQ(c.cells, describe(cells_of(calls))) << calls;
}

INSTANTIATE_TEST_SUITE_P(
    CalText, RowKinds,
    ::testing::Values(
        // 年 on 1 January with holidays shown (30 Dec 2023 to 3 Jan 2024).
        KindCase{"year shown", kJan1 - 2, 10, 0, 1, true, {}, 1, "%Y", 0, 5, 0, "0-1:2023 2-4:2024"},
        // 年 with 1 and 2 January hidden holidays: the cell starts on the first working day.
        KindCase{"year hidden", kJan1 - 2, 10, 0, 1, false, {2, 3}, 1, "%Y", 0, 4, 0, "0-1:2023 2-3:2024"},
        // 旬 over 29 to 31 January: no new cell on the 31st; the next begins on 1 February.
        KindCase{"ten days", kJan1 + 28, 10, 0, 1, true, {}, 4, "%dd", 0, 5, 0, "0-2:29 3-4:1"},
        // 週 from a Wednesday (3 January 2024): Wednesday to Saturday, then from Sunday.
        KindCase{"week", kJan1 + 2, 20, 0, 1, true, {}, 5, "%dd", 0, 10, 0, "0-3:3 4-9:7"},
        // 隔日: cells of two days.
        KindCase{"every other day", kJan1, 20, 0, 1, true, {}, 8, "%dd", 0, 5, 0, "0-1:1 2-3:3 4-4:5"},
        // 日, coloured by weekday.
        KindCase{"day", kJan1 + 5, 10, 0, 1, true, {}, 7, "%dd", 0, 3, 0, "0-0:6 1-1:7 2-2:8"},
        // 日 with 2 and 3 January hidden holidays.
        KindCase{"day hidden", kJan1, 10, 0, 1, false, {1, 2}, 7, "%dd", 0, 3, 0, "0-0:1 1-1:4 2-2:5"},
        // 時 in hour units of 6 hours, and 分 in minute units.
        KindCase{"hour", kJan1, 3, 1, 6, true, {}, 12, "%H", 0, 3, 0, "0-0:00 1-1:06 2-2:12"},
        KindCase{"minute", kJan1, 3, 2, 30, true, {}, 13, "%H:%M", 0, 2, 0, "0-0:00:00 1-1:00:30"},
        // 月 in hour units: one cell per month only.
        KindCase{"month in hours", kJan1 + 30, 4, 1, 12, true, {}, 2, "%mm", 0, 4, 0, "0-1:1 2-3:2"},
        // 年度 starts in April.
        KindCase{"fiscal year", kJan1 + 89, 10, 0, 1, true, {}, 0, "%Y", 0, 3, 0, "0-1:2024 2-2:2024"},
        // 累積月 from 31 January: the month ending 28 February is 1, the one ending 31 March 2.
        // (2024 is a leap year: the first month ends with 29 February.)
        KindCase{
            "cumulative month", kJan1 + 25, 100, 0, 1, true, {}, 3, "%d", kJan1 + 30, 70, 0, "5-33:1 34-64:2 65-69:3"},
        // The same band scrolled to start on 10 March (column 44) keeps its numbers.
        KindCase{"cumulative month scrolled",
                 kJan1 + 25,
                 100,
                 0,
                 1,
                 true,
                 {},
                 3,
                 "%d",
                 kJan1 + 30,
                 25,
                 44,
                 "0-20:2 21-24:3"},
        // 累積日 labels 10, 20, 30 right-aligned.
        KindCase{"cumulative day", kJan1, 60, 0, 1, true, {}, 9, "%d", 0, 30, 0, "0-9:10 10-19:20 20-29:30"},
        // 稼動累積日: each working day a cell, holidays join the preceding day.
        KindCase{"working days", kJan1, 20, 0, 1, true, {2, 3}, 10, "%d", 0, 6, 0, "0-0:1 1-3:2 4-4:3 5-5:4"},
        // 稼動累積日 is silent in hours.
        KindCase{"working days in hours", kJan1, 3, 1, 6, true, {}, 10, "%d", 0, 8, 0, ""},
        // 累積週 from a Monday base.
        KindCase{"cumulative week", kJan1, 40, 0, 1, true, {}, 6, "W%d", 0, 16, 0, "0-6:W1 7-13:W2 14-15:W3"},
        // A pattern the safe formatter cannot use draws the number alone.
        KindCase{"bad number pattern", kJan1, 40, 0, 1, true, {}, 6, "%n%s", 0, 8, 0, "0-6:1 7-7:2"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(CalTextTest, DayCellsAreColouredByWeekdayAndWeeksAreLeftAligned)
{
    make_scale(kJan1 + 5, 20);  // Saturday 6 January
    make_set({{7, "%dd"}, {5, "%dd"}});
    const auto cells = cells_of(run_band(3));
    ASSERT_GE(cells.size(), 4u);
    // Day row first in each step: Saturday blue, Sunday red, Monday normal.
    std::vector<std::string> day_colors;
    for (const Cell& c : cells)
        if (c.flags == 0x25) day_colors.push_back(c.color);
    EXPECT_EQ((std::vector<std::string>{"#FF0000", "#0000FF", "#000000"}), day_colors);
    for (const Cell& c : cells)
        if (c.flags != 0x25) {
            EXPECT_EQ(0x24u, c.flags) << c.text;
        }
}

TEST_F(CalTextTest, APrintBandEndsAtItsEndColumnEvenWhenTheRectangleIsWider)
{
    make_scale(kJan1, 60);
    make_set({{9, "%d"}, {7, "%dd"}});
    end_column = 12;
    const auto cells = cells_of(run_band(30));
    ASSERT_FALSE(cells.empty());
    for (const Cell& c : cells)
        EXPECT_LT(c.to, 12) << c.text;
    std::vector<Cell> numbers;
    for (const Cell& c : cells)
        if (c.flags == 0x26) numbers.push_back(c);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ("0-9:10", describe({numbers.front()}));
}

// ---- band protocol ----

TEST_F(CalTextTest, FinishesAColumnPastTheRightEdgeOrPastTheEndColumn)
{
    make_scale(kJan1, 60);
    make_set({{7, "%dd"}});
    CCalText by_width(scale_.get(), set_.get());
    by_width.InitBand(RECT{0, 0, kLeft + 4 * kWidth, 100}, env(50), platform::DateTime(kJan1), 0, true);
    int steps = 0;
    while (!by_width.IsFinished())
        by_width.AdvanceColumn(), ++steps;
    EXPECT_EQ(5, steps);  // x reaches right edge + one column width

    CCalText by_end(scale_.get(), set_.get());
    end_column = 6;
    by_end.InitBand(RECT{0, 0, 0, 100}, env(50), platform::DateTime(kJan1), 0, true);
    steps = 0;
    while (!by_end.IsFinished())
        by_end.AdvanceColumn(), ++steps;
    EXPECT_EQ(7, steps);
    EXPECT_TRUE(by_end.rows[0].done);
}

TEST_F(CalTextTest, ScreenRowsGetHighlightAndShadowExceptTheLastAboveTheHeader)
{
    make_scale(kJan1, 10);
    make_set({{7, "%dd"}, {7, "%dd"}, {7, "%dd"}});
    CCalText painter(scale_.get(), set_.get());
    painter.InitBand(RECT{0, 0, 300, 200}, env(3), platform::DateTime(kJan1), 0, false);
    platform::ClearRecordedCalls(dc_.dc);
    painter.DrawTextStep(dc_.dc, false);
    const std::string calls = dc_.calls();
    // Header height 60: rows at 0 and 20 get a shadow line, the row at 40 (bottom 60 >= 58) does not.
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(1, 19)"));
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(1, 39)"));
    EXPECT_EQ(std::string::npos, calls.find("MoveToEx(1, 59)"));
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(1, 40)"));
}

TEST_F(CalTextTest, DateLinesAreDrawnWhereTheirKindBeginsACell)
{
    make_scale(kJan1 + 28, 10);
    make_set({{7, "%dd"}}, /*line1=*/2, /*line2=*/-1);
    const std::string calls = run_band(6);
    // Month boundary at column 3 (1 February): x = 130, from the header down to the band bottom.
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(130, 60)\nLineTo(130, 300)"));
    EXPECT_EQ(std::string::npos, calls.find("MoveToEx(120, 60)"));
}

TEST_F(CalTextTest, ALineOnlyPainterDrawsDateLineOneAndNoTexts)
{
    make_scale(kJan1 + 2, 20);
    CCalText painter(5, scale_.get());  // weeks
    CalBandEnv e = env(10);
    e.has_line_colors = true;
    e.line1_color = 0x0000FF;
    painter.InitBand(RECT{0, 0, kLeft + 10 * kWidth, 300}, e, platform::DateTime(kJan1 + 2), 0, true);
    platform::ClearRecordedCalls(dc_.dc);
    while (!painter.IsFinished())
        painter.DrawTextStep(dc_.dc, true), painter.AdvanceColumn();
    const std::string calls = dc_.calls();
    EXPECT_EQ(std::string::npos, calls.find("DrawTextW"));
    // Sunday 7 January is column 4.
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(140, 60)\nLineTo(140, 300)"));
    size_t lines = 0;
    for (size_t at = calls.find("LineTo("); at != std::string::npos; at = calls.find("LineTo(", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines);
}

// ---- holiday shading ----

struct ShadeRun {
    std::vector<LONG> holidays;
    short mode;
    std::vector<std::string> patblts;
};

TEST_F(CalTextTest, HolidayShadingByColumnAndInMonthModesByRunsOfThree)
{
    const ShadeRun runs[] = {
        {{1, 2}, 0, {"PatBlt(110, 61, 10, 240, 15728673)", "PatBlt(120, 61, 10, 240, 15728673)"}},
        {{1, 2}, 3, {}},
        {{1, 2, 3}, 4, {"PatBlt(110, 61, 30, 238, 15728673)"}},
    };
    for (const ShadeRun& run : runs) {
        make_scale(kJan1, 20);
        for (LONG h : run.holidays)
            holidays({h});
        make_set({{7, "%dd"}});
        display_mode = run.mode;
        CCalText painter(scale_.get(), set_.get());
        painter.InitBand(RECT{0, 0, kLeft + 8 * kWidth, 300}, env(8), platform::DateTime(kJan1), 0, true);
        platform::ClearRecordedCalls(dc_.dc);
        while (!painter.IsFinished())
            painter.DrawHolidayStep(dc_.dc, true), painter.AdvanceColumn();
        std::vector<std::string> seen;
        std::istringstream in(dc_.calls());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("PatBlt", 0) == 0) seen.push_back(line);
        EXPECT_EQ(run.patblts, seen) << "mode " << run.mode;
        EXPECT_EQ(run.patblts.empty(), painter.region_b == nullptr);
        if (painter.region_b) {
            RECT a{}, b{};
            GetRgnBox(painter.region_a, &a);
            GetRgnBox(painter.region_b, &b);
            EXPECT_EQ(b.left - 5, a.left);  // print: 5 logical units, here 1:1 device units
            EXPECT_EQ(110, b.left);
        }
    }
}

TEST_F(CalTextTest, NoShadingWithoutHolidayFillOrWithHolidaysHidden)
{
    make_scale(kJan1, 20);
    holidays({1, 2, 3});
    make_set({{7, "%dd"}});
    for (int variant = 0; variant < 2; ++variant) {
        CalBandEnv e = env(8);
        e.holiday_fill = variant != 0 ? false : true;
        e.show_holiday = variant == 0 ? false : true;
        CCalText painter(scale_.get(), set_.get());
        painter.InitBand(RECT{0, 0, kLeft + 8 * kWidth, 300}, e, platform::DateTime(kJan1), 0, true);
        platform::ClearRecordedCalls(dc_.dc);
        while (!painter.IsFinished())
            painter.DrawHolidayStep(dc_.dc, true), painter.AdvanceColumn();
        EXPECT_EQ(std::string::npos, dc_.calls().find("PatBlt"));
        EXPECT_EQ(nullptr, painter.region_a);
    }
}

}  // namespace
}  // namespace schedra_test
