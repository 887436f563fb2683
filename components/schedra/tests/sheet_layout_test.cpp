// The sheet layout of a project: cell sizes, column widths per display mode and time unit, the
// rows that print, the screen metrics, and the print page grid.
#include <chronoruler/iqtimescale.h>
#include <platform/gdi/api.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

#include "print_range.h"
#include "sheet_fixture.h"

namespace schedra_test {
namespace {

using schedra::CPlanwork;

class SheetLayoutTest : public SheetTest {
protected:
    ComPtr<IQTimeScale> time_scale() { return doc.query<IQTimeScale>(); }
    void set_time(SHORT unit, SHORT scale)
    {
        auto ts = time_scale();
        ASSERT_TRUE(ts);
        ASSERT_EQ(ts->put_TimeUnit(unit), S_OK);
        ASSERT_EQ(ts->put_TimeScale(scale), S_OK);
    }
    // A calendar set of the given rows in the given display mode, made the document's.
    void set_calendar(SHORT rows, LONG mode)
    {
        ComPtr<IQCalSet> cal;
        ASSERT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, cal.put_void()), S_OK);
        for (SHORT i = 0; i < rows; ++i)
            ASSERT_EQ(cal->Add(i, bstr("%d").get(), 0), S_OK);
        ASSERT_EQ(cal->put_DisplayMode(mode), S_OK);
        SHORT n = 0;
        cal->get_Count(&n);
        ASSERT_EQ(n, rows);
        impl()->set_cal_set(cal.get());
    }
    static SIZE logical_cell(IFontDisp* font)
    {
        HFONT h = nullptr;
        ComPtr<IFont> face;
        font->QueryInterface(IID_IFont, face.put_void());
        face->get_hFont(&h);
        LOGFONTW lf{};
        GetObject(h, sizeof lf, &lf);
        const LONG height = std::abs(lf.lfHeight);
        return {lf.lfWidth ? lf.lfWidth : height / 2, height};
    }
    // Rows of the given heights that all print.
    void print_rows(std::initializer_list<SHORT> heights)
    {
        set_rows(heights);
        impl()->BuildPrintRows();
        sheet().BuildPrintRowStarts();
    }
};

TEST_F(SheetLayoutTest, CellSizesFollowTheFontsAndTheScreenFontSize)
{
    EXPECT_EQ(impl()->GetPrintCellSize().cx, 12);  // no fonts
    EXPECT_EQ(impl()->GetPrintCellSize().cy, 24);
    auto item = make_font(36), cal = make_font(20);
    impl()->set_sheet_fonts(item.get(), cal.get());
    const SIZE big = logical_cell(item.get());
    ASSERT_GT(big.cy, 24);
    struct Case {
        SHORT size;
        LONG cx, cy;
    };
    const Case cases[] = {
        {-2, std::max<LONG>(6, big.cx / 2), std::max<LONG>(12, big.cy / 2)},
        {-1, big.cx, big.cy},
        {0, big.cx, big.cy},
        {20, 10, 20},
        {5, 3, 5},
    };
    for (const Case& c : cases) {
        impl()->set_screen_font_size(c.size);
        const SIZE cell = impl()->GetScreenCellSize();
        EXPECT_EQ(cell.cx, c.cx) << c.size;
        EXPECT_EQ(cell.cy, c.cy) << c.size;
    }
    EXPECT_EQ(impl()->GetPrintCellSize().cx, 18);
    EXPECT_EQ(impl()->GetPrintCellSize().cy, 36);
}

TEST_F(SheetLayoutTest, ColumnFactorsByDisplayModeTimeUnitAndScale)
{
    struct Case {
        LONG mode;
        SHORT unit, scale;
        LONG show_holiday, factor;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 3}, {0, 2, 10, 1, 1}, {1, 0, 1, 1, 2}, {1, 1, 6, 1, 1},  {2, 0, 1, 1, 1},
        {3, 0, 1, 1, 2}, {4, 0, 1, 1, 1},  {5, 1, 6, 1, 6}, {5, 2, 15, 1, 2}, {5, 2, 10, 1, 1},
        {5, 2, 10, 0, 2}, {5, 2, 15, 0, 3}, {6, 2, 10, 1, 6}, {9, 1, 6, 1, 1},
    };
    for (const Case& c : cases) {
        set_time(c.unit, c.scale);
        impl()->set_show_holiday(c.show_holiday);
        EXPECT_EQ(impl()->GetTimeUnitFactor(c.mode), c.factor)
            << "mode " << c.mode << " unit " << c.unit << " scale " << c.scale << " holidays " << c.show_holiday;
    }
    // In the month displays a column takes a sixth of the cell width.
    set_time(0, 1);
    impl()->set_show_holiday(1);
    impl()->set_screen_font_size(24);  // cells of 12 x 24
    set_calendar(2, 3);
    EXPECT_EQ(impl()->GetScaledUnitFactor(3), 2 * 2);
    impl()->RecalcColumnUnitWidth();
    EXPECT_EQ(sheet().screen.szUnit.cx, 4);
    LONG minimum = 0;
    EXPECT_EQ(sheet_face->get_MinColumnUnitWidth(0, &minimum), S_OK);
    EXPECT_EQ(minimum, 4);
    EXPECT_EQ(sheet_face->get_MinColumnUnitWidth(1, &minimum), S_OK);
    EXPECT_EQ(minimum, 2 * 2);  // print cells of 12: 12 / 6
}

TEST_F(SheetLayoutTest, PrintRowsFollowHeaderFooterRangeAndHiddenRows)
{
    add_rows_with_items(8);
    auto range = schedra::CPrintRange::make();
    range->put_Document(doc.get());
    range->put_HeadingPosition(0, 5);
    range->put_HeadingPosition(1, 5);
    impl()->set_current_range(range->controlling_unknown());
    (*sheet().items)[1]->hidden = 1;  // hidden inside the header block
    impl()->set_page_state(2, 0, 1, 7);
    impl()->BuildPrintRows();
    std::vector<LONG> printed;
    for (const auto& [row, at] : sheet().print_map)
        printed.push_back(at);
    // Rows 0 and 1 (the header block, row 1 hidden), 2-4 before the range, 5 in it, 6 after
    // it, 7 the footer block; then the closing pair.
    EXPECT_EQ(printed, (std::vector<LONG>{0, -1, -1, -1, -1, 1, -1, 2, 3}));
    EXPECT_EQ(sheet().print_map.back().first, 8);
    impl()->set_current_range(nullptr);
}

TEST_F(SheetLayoutTest, TheLayoutSetsTheScreenMetricsAndKeepsAPageCount)
{
    auto& s = sheet();
    set_rows({2, 1, 3});
    impl()->set_screen_font_size(20);  // cells of 10 x 20
    set_calendar(3, 0);
    s.screen.szUnit.cx = 0;
    const LONG pages = impl()->RecalcSheetLayout();
    EXPECT_GE(pages, 1);
    EXPECT_EQ(s.screen.pt1.y, 6);
    EXPECT_EQ(s.screen.ptOrg.x, 10 * 5);
    EXPECT_EQ(s.screen.ptOrg.y, 3 * 22);
    EXPECT_EQ(s.screen.szUnit.cy, 22);
    EXPECT_EQ(s.screen.rad, 5);
    EXPECT_EQ(s.screen.szUnit.cx, 10 * 3);  // mode 0, day units: 3 columns per cell
    LONG columns = 0;
    time_scale()->GetTimeCount(1, &columns);
    EXPECT_EQ(s.screen.pt1.x, columns);
    EXPECT_EQ(s.row_starts, (std::vector<LONG>{0, 2, 3, 6}));
    EXPECT_EQ(s.print_row_starts, (std::vector<LONG>{0, 2, 3, 6}));
    SHORT max_page = 0, current = 0;
    sheet_face->get_MaxPage(&max_page);
    sheet_face->get_CurrentPage(&current);
    EXPECT_GE(max_page, 1);
    EXPECT_GE(current, 1);

    impl()->ResetSheetMetrics();
    EXPECT_EQ(s.screen.pt1.y, 28672);
    EXPECT_EQ(s.print.pt1.x, 28672);
    EXPECT_EQ(s.screen.szUnit.cx, 1);
    EXPECT_EQ(s.raw_item_field_width, 1);
    EXPECT_FALSE(s.items);
    EXPECT_FALSE(s.print_rows);
}

TEST_F(SheetLayoutTest, RowsHandTheirItemsBackToTheItemTree)
{
    add_rows_with_items(3);
    // Rows in another order than the tree's children.
    std::swap((*sheet().items)[0], (*sheet().items)[2]);
    EXPECT_EQ(impl()->RebuildItemTreeFromRows(), 0);
    for (SHORT i = 0; i < 3; ++i) {
        platform::Bstr name;
        sheet_face->get_ItemText(i, 0, name.put());
        EXPECT_EQ(std::u16string(name.get()), i == 0 ? u"item 2" : i == 1 ? u"item 1" : u"item 0");
        EXPECT_EQ(sheet_face->FindItemIndex((*sheet().items)[i]->item.get()), i);
    }
    sheet().items.reset();
    EXPECT_EQ(impl()->RebuildItemTreeFromRows(), 1);
}

// The page grid, on form areas with no item field and no calendar rows unless a case adds them:
// print cells of 12 x 24, row units of 26 pixels.
TEST_F(SheetLayoutTest, ColumnsPerPageByPageSetMode)
{
    print_rows({1});
    sheet().screen.pt1.x = 45;
    const RECT area{0, 0, 600, 140};
    struct Case {
        SHORT mode, unit_per_page;
        LONG asked;
        LONG per_page, width, across;
    };
    const Case cases[] = {
        {1, 30, 1, 30, 20, 2},   // 30 columns asked: 20 pixels each
        {0, 0, 24, 25, 24, 2},   // a width of 24 asked: 25 columns
        {3, 0, 1, 45, 13, 1},    // every column on one page
        {4, 0, 1, 45, 13, 1},
        {2, 0, 1, 16, 37, 3},    // as many as the minimum width (3 x 12) allows
        {9, 0, 1, 16, 37, 3},    // an unknown mode is taken as 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        impl()->set_page_state(c.mode, c.unit_per_page, -1, -1);
        sheet().print.rad = c.asked;
        impl()->CalcPrintLayout(area);
        EXPECT_EQ(sheet().print.sz0.cx, c.per_page);
        EXPECT_EQ(sheet().print_column_unit_width, c.width);
        EXPECT_EQ(sheet().pages_across, c.across);
        // The columns end at the right edge of the area (but in mode 4).
        if (c.mode < 4 || c.mode > 4) {
            EXPECT_EQ(sheet().print.ptOrg.x + c.per_page * c.width, 600);
        }
        LONG up = 0;
        sheet_face->get_UnitPerPage(&up);
        EXPECT_EQ(up, c.per_page);
    }
    EXPECT_EQ(impl()->max_page(), 3);
}

TEST_F(SheetLayoutTest, HourColumnsAreCutToWholeDays)
{
    print_rows({1});
    set_time(1, 6);  // four columns a day
    sheet().screen.pt1.x = 45;
    impl()->set_page_state(1, 30, -1, -1);
    impl()->CalcPrintLayout(RECT{0, 0, 600, 140});
    EXPECT_EQ(sheet().print.sz0.cx, 28);
    EXPECT_EQ(sheet().print_column_unit_width, 600 / 28);
}

TEST_F(SheetLayoutTest, RowsArePagedDownAndStretchedToFillTheirPage)
{
    sheet().screen.pt1.x = 10;
    impl()->set_page_state(1, 10, -1, -1);
    const RECT area{0, 0, 600, 140};  // 5 row units of 26 pixels a page
    print_rows({2, 2, 2});
    impl()->CalcPrintLayout(area);
    EXPECT_EQ(sheet().page_row_starts, (std::vector<ULONG>{0, 4, 6}));
    EXPECT_EQ(impl()->max_page(), 2);

    print_rows({7});
    impl()->CalcPrintLayout(area);
    EXPECT_EQ(sheet().page_row_starts, (std::vector<ULONG>{0, 7}));
    EXPECT_EQ(impl()->max_page(), 1);

    print_rows({2, 7, 1});
    impl()->CalcPrintLayout(area);
    EXPECT_EQ(sheet().page_row_starts, (std::vector<ULONG>{0, 2, 9, 10}));

    // Page-set mode 3 puts every row on one page height.
    impl()->set_page_state(3, 10, -1, -1);
    print_rows({2, 2, 2});
    impl()->CalcPrintLayout(area);
    EXPECT_EQ(sheet().page_row_starts, (std::vector<ULONG>{0, 6}));
    EXPECT_EQ(sheet().print_row_unit_height, 140 / 6);

    // Page 2 of rows 2/2/2 under two calendar rows: its two row units stretch over the page,
    // and the band takes what is left.
    impl()->set_page_state(1, 10, -1, -1);
    set_calendar(2, 0);
    print_rows({2, 2, 2});
    const RECT tall{0, 0, 600, 52 + 151};
    impl()->CalcPrintLayout(tall);
    ASSERT_EQ(sheet().page_row_starts, (std::vector<ULONG>{0, 4, 6}));
    EXPECT_EQ(sheet_face->put_CurrentPage(2), S_OK);
    impl()->CalcPrintLayout(tall);
    EXPECT_EQ(sheet().print.pt0.y, 4);
    EXPECT_EQ(sheet().print_row_unit_height, 151 / 2);
    EXPECT_EQ(sheet().print.ptOrg.y, 203 - 75 * 2);
    EXPECT_EQ(sheet().print.szUnit.cy, 26 + (53 - 52) / 2);

    // A page beyond the new page count is brought back to the last page.
    print_rows({1});
    impl()->CalcPrintLayout(tall);
    SHORT current = 0;
    sheet_face->get_CurrentPage(&current);
    EXPECT_EQ(current, 1);
}

}  // namespace
}  // namespace schedra_test
