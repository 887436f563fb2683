// The sheet geometry face: conversions between sheet positions and logical pixels on the screen
// and in print, and the limits of its setters.
#include "proj_leader.h"
#include "sheet_fixture.h"

namespace schedra_test {
namespace {

class SheetGeometryTest : public SheetTest {
protected:
    // The shared unit size is process-wide: what a test sets is put back.
    void TearDown() override
    {
        schedra::CurrentScreenUnitWidth = saved_width_;
        schedra::CurrentScreenUnitHeight = saved_height_;
        SheetTest::TearDown();
    }
    LONG saved_width_ = schedra::CurrentScreenUnitWidth, saved_height_ = schedra::CurrentScreenUnitHeight;

    // Columns 10 pixels wide from x = 100 starting at column 5; rows of heights 2, 1, 3 of 20
    // pixels from y = 40; the same in print.
    void shape_sheet()
    {
        auto& s = sheet();
        s.screen.szUnit = {10, 20};
        s.screen.ptOrg = {100, 40};
        s.screen.pt0 = {5, 0};
        s.screen.rad = 3;
        s.print_column_unit_width = 10;
        s.print_row_unit_height = 20;
        s.print.ptOrg = {100, 40};
        s.print.pt0 = {5, 0};
        set_rows({2, 1, 3});
    }
};

TEST_F(SheetGeometryTest, ConversionsOnScreenAndInPrint)
{
    shape_sheet();
    // Every row prints: the print tables match the screen's.
    impl()->BuildPrintRows();
    sheet().BuildPrintRowStarts();

    struct Case {
        const char* what;
        SHORT dir;
        LONG z;
        LONG online;
        HRESULT hr;
        LONG segment, offset;
    };
    const Case cases[] = {
        {"day mode takes the bias", 0, 116, 0, S_OK, 6, 0},
        {"the bias reaches the next column", 0, 117, 0, S_OK, 7, 0},
        {"left of the item field truncates toward zero", 0, 50, 0, S_OK, 1, 0},
        {"far left never goes below 0", 0, -500, 0, S_OK, 0, 0},
        {"top of a two-unit row is raised to offset 1", 1, 45, 0, S_OK, 0, 1},
        {"bottom of a two-unit row is lowered to h-1", 1, 79, 0, S_OK, 0, 1},
        {"a one-unit row always gives 0", 1, 90, 0, S_OK, 1, 0},
        {"within the tolerance past a row's end goes on", 1, 82, 0, S_OK, 1, 0},
        {"on-line rule keeps the bottom line", 1, 82, 1, S_OK, 0, 2},
        {"past the last row", 1, 161, 0, E_FAIL, 3, 0},
        {"far past the last row", 1, 205, 0, E_FAIL, 3, 2},
    };
    for (LONG print : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (print ? " (print)" : " (screen)"));
            LONG seg = -99, off = -99;
            EXPECT_EQ(sheet_face->_LPtoSH(c.dir, c.z, &seg, &off, c.online, print), c.hr);
            EXPECT_EQ(seg, c.segment);
            EXPECT_EQ(off, c.offset);
        }
        SCOPED_TRACE(print);
        LONG x = 0, y = 0;
        EXPECT_EQ(sheet_face->SHtoLP(7, 99, 1, 0, &x, &y, print), S_OK);
        EXPECT_EQ(x, 120);  // column 7, the sub-position ignored
        EXPECT_EQ(y, 80);
        EXPECT_EQ(sheet_face->SHtoLP(7, 0, 2, 1, &x, &y, print), S_OK);
        EXPECT_EQ(y, 120);
        EXPECT_EQ(sheet_face->SHtoLP(7, 0, 3, 0, &x, &y, print), S_OK);
        EXPECT_EQ(y, 160);  // the end of the last row
        LONG pos = 0;
        EXPECT_EQ(sheet_face->_SHtoLP(1, -1, 1, &pos, print), S_OK);
        EXPECT_EQ(pos, 60);  // the start of row 0, then the offset
        // Both directions in range, then one out of range.
        LONG cx = 0, hid = -1, cy = 0, vid = 0;
        EXPECT_EQ(sheet_face->LPtoSH(116, 90, &cx, &hid, &cy, &vid, print), S_OK);
        EXPECT_EQ(std::vector<LONG>({cx, hid, cy, vid}), std::vector<LONG>({6, 0, 1, 0}));
        EXPECT_EQ(sheet_face->LPtoSH(116, 500, &cx, &hid, &cy, &vid, print), E_FAIL);
    }
}

TEST_F(SheetGeometryTest, RowIndexesOutsideTheTablesAreRefusedAndChangeNothing)
{
    shape_sheet();
    impl()->BuildPrintRows();
    sheet().BuildPrintRowStarts();
    LONG x = -7, y = -7;
    EXPECT_EQ(sheet_face->SHtoLP(0, 0, 4, 0, &x, &y, 0), E_INVALIDARG);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    // In print a row the map does not name is taken as print row 0.
    EXPECT_EQ(sheet_face->SHtoLP(0, 0, 4, 0, &x, &y, 1), S_OK);
    EXPECT_EQ(y, 40);
    // A stale print table that no longer holds the row is refused too.
    sheet().print_row_starts.resize(2);
    EXPECT_EQ(sheet_face->SHtoLP(0, 0, 2, 0, &x, &y, 1), E_INVALIDARG);
}

TEST_F(SheetGeometryTest, MonthDisplaysTakeNoBiasAndUnitsOfZeroWriteNothing)
{
    shape_sheet();
    // No calendar set: display mode 0 takes the bias. A month display does not.
    LONG seg = 0, off = 0;
    sheet().screen.rad = 5;
    EXPECT_EQ(sheet_face->_LPtoSH(0, 116, &seg, &off, 0, 0), S_OK);
    EXPECT_EQ(seg, 7);
    const auto month = schedra::LogicalToSheet(sheet(), 0, 116, false, false, true);
    EXPECT_EQ(month.segment, 6);

    sheet().screen.szUnit = {0, -1};
    seg = off = -5;
    EXPECT_EQ(sheet_face->_LPtoSH(0, 116, &seg, &off, 0, 0), E_FAIL);
    EXPECT_EQ(sheet_face->_LPtoSH(1, 50, &seg, &off, 0, 0), E_FAIL);
    EXPECT_EQ(seg, -5);
    EXPECT_EQ(off, -5);
}

TEST_F(SheetGeometryTest, PrintRowsCollapseHiddenRowsOntoTheNextPrintedRow)
{
    shape_sheet();
    (*sheet().items)[1]->hidden = 1;
    impl()->BuildPrintRows();
    sheet().BuildPrintRowStarts();
    // Print rows: row 0 (2 units) and row 2 (3 units).
    LONG pos = 0;
    EXPECT_EQ(sheet_face->_SHtoLP(1, 1, 0, &pos, 1), S_OK);
    EXPECT_EQ(pos, 80);  // the top of row 2, which prints second
    EXPECT_EQ(sheet_face->_SHtoLP(1, 2, 1, &pos, 1), S_OK);
    EXPECT_EQ(pos, 100);
    // A row index the map does not name maps to print row 0.
    EXPECT_EQ(sheet_face->_SHtoLP(1, 40, 0, &pos, 1), S_OK);
    EXPECT_EQ(pos, 40);
    // Points are answered as print rows.
    LONG seg = 0, off = 0;
    EXPECT_EQ(sheet_face->_LPtoSH(1, 85, &seg, &off, 0, 1), S_OK);
    EXPECT_EQ(seg, 1);
    // The last printed row hidden: later rows collapse onto the end.
    (*sheet().items)[2]->hidden = 1;
    impl()->BuildPrintRows();
    sheet().BuildPrintRowStarts();
    EXPECT_EQ(sheet_face->_SHtoLP(1, 1, 0, &pos, 1), S_OK);
    EXPECT_EQ(pos, 80);
}

TEST_F(SheetGeometryTest, WithoutRowsTheRowsAreUnitsAndAnEmptyListAnswersTheOrigin)
{
    shape_sheet();
    sheet().items.reset();
    LONG pos = 0, seg = 0, off = 0;
    EXPECT_EQ(sheet_face->_SHtoLP(1, 3, 1, &pos, 0), S_OK);
    EXPECT_EQ(pos, 100);
    EXPECT_EQ(sheet_face->_LPtoSH(1, 100, &seg, &off, 0, 0), S_OK);
    EXPECT_EQ(seg, 3);
    sheet().items = std::make_unique<schedra::SheetRowList>();
    sheet().BuildRowStarts();
    EXPECT_EQ(sheet_face->_SHtoLP(1, 3, 1, &pos, 0), S_OK);
    EXPECT_EQ(pos, 40);
    seg = off = -3;
    EXPECT_EQ(sheet_face->_LPtoSH(1, 100, &seg, &off, 0, 0), E_FAIL);
    EXPECT_EQ(seg, -3);
}

TEST_F(SheetGeometryTest, RowsOfNegativeHeightAreWalkedOneByOne)
{
    shape_sheet();
    set_rows({2, -1, 3});
    LONG seg = 0, off = 0;
    // Ends: 80, 60, 120. y = 70 lies in row 0 by the walk; row 1 ends above it.
    EXPECT_EQ(sheet_face->_LPtoSH(1, 70, &seg, &off, 0, 0), S_OK);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(sheet_face->_LPtoSH(1, 110, &seg, &off, 0, 0), S_OK);
    EXPECT_EQ(seg, 2);
}

TEST_F(SheetGeometryTest, SettersKeepTheirLimitsAndTheModifiedFlag)
{
    shape_sheet();
    auto& s = sheet();
    s.screen.pt1 = {40, 6};
    impl()->set_modified(false);
    EXPECT_EQ(sheet_face->put_LeftColumn(1, 41), E_INVALIDARG);
    EXPECT_EQ(sheet_face->put_LeftColumn(0, -1), E_INVALIDARG);
    EXPECT_EQ(sheet_face->put_TopRow(1, 7), E_INVALIDARG);
    EXPECT_FALSE(impl()->modified());
    EXPECT_EQ(sheet_face->put_LeftColumn(1, 40), S_OK);
    EXPECT_EQ(s.print.pt0.x, 40);
    EXPECT_EQ(s.screen.pt0.x, 5);
    EXPECT_EQ(sheet_face->put_TopRow(0, 6), S_OK);
    EXPECT_EQ(s.screen.pt0.y, 6);
    // Scrolling is viewing: neither position marks the document.
    EXPECT_FALSE(impl()->modified());

    EXPECT_EQ(sheet_face->put_CurrentPage(0), E_INVALIDARG);
    EXPECT_EQ(sheet_face->put_CurrentPage(static_cast<SHORT>(impl()->max_page() + 1)), E_INVALIDARG);
    EXPECT_EQ(sheet_face->put_CurrentPage(1), S_OK);

    impl()->set_modified(false);
    LONG v = 0;
    EXPECT_EQ(sheet_face->get_SheetHeight(&v), S_OK);
    EXPECT_EQ(v, 20 * 6);
    EXPECT_FALSE(impl()->modified());
    EXPECT_EQ(sheet_face->get_SheetWidth(&v), S_OK);
    EXPECT_EQ(v, 10 * 40);
    EXPECT_TRUE(impl()->modified());

    // The screen unit sizes are shared with the leader labels; the calendar height is not.
    EXPECT_EQ(sheet_face->put_ColumnUnitWidth(0, 14), S_OK);
    EXPECT_EQ(sheet_face->put_RowUnitHeight(0, 22), S_OK);
    EXPECT_EQ(schedra::CurrentScreenUnitWidth, 14);
    EXPECT_EQ(schedra::CurrentScreenUnitHeight, 22);
    EXPECT_EQ(sheet_face->put_CalUnitHeight(0, 30), S_OK);
    EXPECT_EQ(schedra::CurrentScreenUnitHeight, 22);
    EXPECT_EQ(sheet_face->get_RowUnitHeight(0, &v), S_OK);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(sheet_face->put_RowHeaderWidth(1, 999), S_OK);
    EXPECT_EQ(s.print.ptOrg.x, 100);
}

TEST_F(SheetGeometryTest, RightColumnStaysInsideTheSheet)
{
    shape_sheet();
    auto& s = sheet();
    s.screen.pt1.x = 30;
    s.print.pt1.x = 30;
    s.print.pt0.x = 25;
    LONG v = 0;
    EXPECT_EQ(sheet_face->get_RightColumn(0, &v), S_OK);
    EXPECT_EQ(v, 30);
    impl()->set_page_state(2, 3, -1, -1);
    EXPECT_EQ(sheet_face->get_RightColumn(1, &v), S_OK);
    EXPECT_EQ(v, 29);  // 25 + 3 + 1
    impl()->set_page_state(2, 10, -1, -1);
    EXPECT_EQ(sheet_face->get_RightColumn(1, &v), S_OK);
    EXPECT_EQ(v, 30);
}

}  // namespace
}  // namespace schedra_test
