// The panes: the layout metrics with and without a sheet geometry, the scroll codes, the wheel
// and its zoom, and the separator and row tests of the item area.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui/monitor.h>

#include <presetta/irostelfield.h>
#include <schedra/iprintrange.h>

#include "view_fixture.h"
#include "view_layout.h"

namespace arrowpane_test {
namespace {

using arrowpane::ComputeLayout;
using arrowpane::SheetFigures;
using arrowpane::ViewLayout;

// Builds the figures for one sheet with a fixed item area 210 wide and a header 40 high, so the
// tests can compute edges by hand: column n starts at 210 + n * column_width, row n at 40 + n *
// row_height. The scroll origin is not set here; tests that need one assign left_column and
// top_row afterwards.
SheetFigures sheet_figures(LONG columns, LONG column_width, LONG rows = 10, LONG row_height = 20)
{
    SheetFigures f;
    f.columns = columns;
    f.rows = rows;
    f.row_header_width = 210;
    f.column_header_height = 40;
    f.column_width = column_width;
    f.row_height = row_height;
    f.unit_per_page = 30;
    // The last column and row are zero-based indexes, one less than the counts: 100 columns give
    // 99.
    f.right_column = columns - 1;
    f.bottom_row = rows - 1;
    f.title_len = 30;
    return f;
}

// Runs each sheet through ComputeLayout and compares the steps, the drawing limits and the node
// radius. The drawing area ends at the sheet's end or the clip's, whichever comes first: 3 columns
// of 20 end at 270, but a clip of 269 cuts them to 269.
TEST(ViewLayoutRules, TheLayoutFollowsTheSheetOrItsDefaults)
{
    struct Case {
        const char* what;
        std::optional<SheetFigures> sheet;
        RECT clip;
        LONG page_step, draw_right, draw_bottom;
        SHORT radius;
    };
    // The zero-width case guards the page step, which must still be 1, and the right edge, which
    // stays at the clip's 800 instead of collapsing to 210.
    const Case cases[] = {
        {"100 columns of 20", sheet_figures(100, 20, 100), {0, 0, 800, 400}, 11, 800, 400, 5},
        {"100 columns of 7", sheet_figures(100, 7, 100), {0, 0, 800, 400}, 30, 800, 400, 5},
        // A short sheet ends after its last column and row inside a large window.
        {"3 columns, 2 rows", sheet_figures(3, 20, 2, 20), {0, 0, 800, 400}, 11, 210 + 3 * 20, 40 + 2 * 20, 5},
        {"exactly filling", sheet_figures(3, 20, 2, 20), {0, 0, 270, 80}, 11, 270, 80, 5},
        {"one pixel short", sheet_figures(3, 20, 2, 20), {0, 0, 269, 79}, 11, 269, 79, 5},
        {"rows of 3 pixels", sheet_figures(100, 20, 200, 3), {0, 0, 800, 400}, 11, 800, 400, 1},
        {"no column width", sheet_figures(100, 0, 100), {0, 0, 800, 400}, 1, 800, 400, 5},
        {"no sheet", std::nullopt, {0, 0, 800, 100}, 11, 800, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewLayout l;
        // A layout that was never computed already has a usable page step, and it differs from the
        // 11 that a computed layout without a sheet gets.
        EXPECT_EQ(l.h_page_step, 14) << "before the first layout";
        // A null sheet pointer is the way to ask for the defaults.
        ComputeLayout(l, c.sheet ? &*c.sheet : nullptr, c.clip, 17);
        EXPECT_EQ(l.h_page_step, c.page_step);
        EXPECT_EQ(l.draw_right, c.draw_right);
        EXPECT_EQ(l.draw_bottom, c.draw_bottom);
        EXPECT_EQ(l.node_radius, c.radius);
        // The bar offset follows the radius, so it shrinks with the rows: 15 for rows of 20
        // pixels, 3 for rows of 3.
        EXPECT_EQ(l.bar_offset, 3 * c.radius);
        EXPECT_EQ(l.h_line_step, 4);
        EXPECT_EQ(l.v_page_step, 5);
    }
    // A fresh layout, so nothing computed from a sheet in the loop above can pass for a default.
    ViewLayout defaults;
    ComputeLayout(defaults, nullptr, RECT{0, 0, 800, 400}, 17);
    EXPECT_EQ(defaults.item_area_width, 200);
    EXPECT_EQ(defaults.header_height, 34);
    EXPECT_EQ(defaults.columns, 100);
    EXPECT_EQ(defaults.rows, 10);
    EXPECT_EQ(defaults.right_column, 99);
    EXPECT_EQ(defaults.item_unit, 6);
}

// The item unit is the item area's width divided by the title length plus 5, in whole pixels: 210
// / (30 + 5) gives 6.
TEST(ViewLayoutRules, TheItemUnitDividesTheItemAreaByTheColumnsTotalWidth)
{
    SheetFigures f = sheet_figures(100, 20);
    // A missing title length counts as 30. A length of -5 makes the divisor zero, and the unit
    // must then come out as 0 instead of dividing.
    const std::pair<std::optional<LONG>, LONG> cases[] = {
        {30, 210 / 35}, {65, 210 / 70}, {std::nullopt, 210 / 35}, {-5, 0}};
    for (const auto& [title, unit] : cases) {
        f.title_len = title;
        ViewLayout l;
        ComputeLayout(l, &f, RECT{0, 0, 800, 400}, 17);
        EXPECT_EQ(l.item_unit, unit) << title.value_or(-99);
    }
}

// The scroll figures are read from a computed layout, so the sheet's position must be in the
// figures before ComputeLayout runs.
TEST(ViewLayoutRules, TheScrollBarsCoverTheSheetWithAPageStepWhereItFits)
{
    ViewLayout l;
    SheetFigures f = sheet_figures(100, 20, 10);
    f.left_column = 7;
    f.top_row = 2;
    ComputeLayout(l, &f, RECT{0, 0, 800, 400}, 17);
    const auto h = arrowpane::HorizontalScroll(l), v = arrowpane::VerticalScroll(l);
    // The two ranges end differently: the horizontal one at the column count, 100, the vertical
    // one at the last row index, 9 for 10 rows.
    EXPECT_EQ(h.max, 100);
    EXPECT_EQ(h.page, 11);
    EXPECT_EQ(h.pos, 7);
    EXPECT_EQ(v.max, 9);
    EXPECT_EQ(v.page, 5);
    EXPECT_EQ(v.pos, 2);
    // The page falls back to 1 unless the sheet has more columns or rows than one page step: 10
    // columns against 11, and 5 rows against 5.
    SheetFigures small = sheet_figures(10, 20, 5);
    ComputeLayout(l, &small, RECT{0, 0, 800, 400}, 17);
    EXPECT_EQ(arrowpane::HorizontalScroll(l).page, 1) << "fewer columns than a page step";
    EXPECT_EQ(arrowpane::VerticalScroll(l).page, 1) << "no more rows than a page step";
}

// Positions are clamped to 0 and the last position: a line back from 2 gives 0, a page on from 45
// gives 50 and not 56. Codes 6 and 7, SB_TOP and SB_BOTTOM in Win32, move one line and do not jump
// to the ends. Codes 4 and 5 take the thumb position as it is. An empty result means the code
// moves nothing, as with end scroll and the unknown code 9.
TEST(ViewLayoutRules, ScrollCodesMoveByLinesAndPagesWithinTheSheet)
{
    struct Case {
        int code;
        LONG current;
        std::optional<LONG> next;
    };
    // Line step 4, page step 11, last position 50, thumb at 33.
    const Case cases[] = {
        {0, 10, 6},  {0, 2, 0},   {1, 10, 14}, {1, 48, 50}, {2, 10, 0},  {2, 30, 19},           {3, 10, 21},
        {3, 45, 50}, {4, 10, 33}, {5, 10, 33}, {6, 10, 6},  {7, 10, 14}, {8, 10, std::nullopt}, {9, 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrowpane::ScrolledPosition(c.code, 33, c.current, 4, 11, 50), c.next) << "code " << c.code;
}

// One notch changes the size by 2, and the sign of the size decides its limits: positive sizes
// stay within 5 to 72, negative ones within -10 to -1. So -1 enlarged would reach 1 but stays -1,
// and -9 reduced stops at -10. Zero belongs to the positive side: reduced, it becomes 5.
TEST(ViewLayoutRules, TheWheelZoomKeepsTheFontSizeOnItsSide)
{
    const std::tuple<SHORT, int, SHORT> cases[] = {
        {72, 120, 72}, {70, 120, 72}, {5, -120, 5},    {6, -120, 5},     {10, 120, 12},  {0, -120, 5},
        {-1, 120, -1}, {-3, 120, -1}, {-9, -120, -10}, {-10, -120, -10}, {-4, -120, -6},
    };
    for (const auto& [size, delta, after] : cases)
        EXPECT_EQ(arrowpane::ZoomedFontSize(size, delta), after) << size << " by " << delta;
}

// The print settings a document answers for its item rows: the header and footer rows and the
// current print range's first and last row.
class PrintedRowsPlan final
    : public platform::ComObject<PrintedRowsPlan,
                                 platform::DispatchImpl<PrintedRowsPlan, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    // The table is empty, so the stub offers no members through IDispatch; the view has to reach
    // it through the interface's own methods.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    // A position of -1 stands for no header or footer row, which leaves all rows movable until a
    // test sets one.
    SHORT header = -1, footer = -1;
    ComPtr<IUnknown> range;
    HRESULT get_PrintHeaderPosition(SHORT* p) override { return *p = header, S_OK; }
    HRESULT get_PrintFooterPosition(SHORT* p) override { return *p = footer, S_OK; }
    // The range pointer starts out empty, so a plan without a print range is the starting state.
    HRESULT get_CurrentRange(IUnknown** p) override { return range.copy_to(p); }
};

// A print range that knows only its first and last row. All its other methods answer E_NOTIMPL, so
// view code that starts to need one of them gets a failure here, not an invented value.
class RowRange final : public platform::ComObject<RowRange, platform::DispatchImpl<RowRange, IPrintRange>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPrintRange*) { return {}; }
    SHORT first = 0, last = 0;
    // Index 0 asks for the first row, and any other index gets the last one.
    HRESULT get_HeadingPosition(SHORT n, SHORT* p) override { return *p = n ? last : first, S_OK; }
    HRESULT get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_StartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT put_StartDate(DATE) override { return E_NOTIMPL; }
    HRESULT get_EndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT put_EndDate(DATE) override { return E_NOTIMPL; }
    HRESULT get_StartID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_StartID(LONG) override { return E_NOTIMPL; }
    HRESULT get_EndID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_EndID(LONG) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Heading(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Heading(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_HeadingPosition(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT get_HeadingObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_HeadingObject(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT RecalcDays() override { return E_NOTIMPL; }
    HRESULT InsertItem(SHORT) override { return E_NOTIMPL; }
    HRESULT DeleteItem(SHORT) override { return E_NOTIMPL; }
    HRESULT GetRangeRect(LONG, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT OnUpdatePositionFromTime() override { return E_NOTIMPL; }
    HRESULT get_ManagedStartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT put_ManagedStartDate(DATE) override { return E_NOTIMPL; }
    HRESULT get_ManagedEndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT put_ManagedEndDate(DATE) override { return E_NOTIMPL; }
    HRESULT get_ManagedStartID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ManagedStartID(LONG) override { return E_NOTIMPL; }
    HRESULT get_ManagedEndID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ManagedEndID(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSync(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSync(LONG) override { return E_NOTIMPL; }
    HRESULT SyncManagedData() override { return E_NOTIMPL; }
    HRESULT SetFormatID(SHORT) override { return E_NOTIMPL; }
    HRESULT _isOutofRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT _isMinerRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT _isMinerManagedRange(LONG, LONG) override { return E_NOTIMPL; }
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ViewPanesTest : public ViewFixture {};

// Checks the layout on a real view, with the figures coming from the document's sheet: 210 + 3 *
// 20 = 270 and 40 + 2 * 20 = 80.
TEST_F(ViewPanesTest, TheViewLaysItselfOutFromTheDocumentsSheet)
{
    auto view = view_on_sheet(sheet_figures(3, 20, 2, 20));
    const ViewLayout& l = impl(view.get())->layout();
    EXPECT_EQ(l.item_area_width, 210);
    EXPECT_EQ(l.header_height, 40);
    EXPECT_EQ(l.draw_right, 270) << "the sheet ends after its third column";
    EXPECT_EQ(l.draw_bottom, 80);
    // The panes are numbered left to right, then top to bottom. The boundary pixel belongs to the
    // pane right of it or below it, so x 209 is still the item area and x 210 is not.
    EXPECT_EQ(impl(view.get())->PaneOf(POINT{209, 39}), 0);
    EXPECT_EQ(impl(view.get())->PaneOf(POINT{210, 39}), 1);
    EXPECT_EQ(impl(view.get())->PaneOf(POINT{209, 40}), 2);
    EXPECT_EQ(impl(view.get())->PaneOf(POINT{210, 40}), 3);
    view->Detach();
}

// Sends scroll messages to a view and checks the sheet's position together with the notices that a
// second listener receives.
TEST_F(ViewPanesTest, OnlyHorizontalScrollingTellsTheOtherViews)
{
    SheetFigures f = sheet_figures(100, 20, 40);
    f.left_column = 10;
    f.top_row = 10;
    auto view = view_on_sheet(f);
    // Stands in for another view of the same document and records the code of each notice.
    auto other = listen(doc_.get());
    send(view.get(), WM_HSCROLL, MAKEWPARAM(7, 0));
    EXPECT_EQ(sheet_->f.left_column, 14) << "the right edge code moves one line step";
    EXPECT_EQ(other->codes, std::vector<DISPID>{-3});
    send(view.get(), WM_HSCROLL, MAKEWPARAM(8, 0));
    EXPECT_EQ(sheet_->f.left_column, 14) << "end scroll changes nothing";
    EXPECT_EQ(other->codes.size(), 1u);
    // The thumb position travels in the high word of the message parameter, the scroll code in the
    // low word.
    send(view.get(), WM_HSCROLL, MAKEWPARAM(5, 60));
    EXPECT_EQ(sheet_->f.left_column, 60);
    // A page down adds the vertical page step of 5, from 10 to 15; the code 6 below goes back one
    // row, since the vertical line step is 1.
    send(view.get(), WM_VSCROLL, MAKEWPARAM(3, 0));
    EXPECT_EQ(sheet_->f.top_row, 15);
    send(view.get(), WM_VSCROLL, MAKEWPARAM(6, 0));
    EXPECT_EQ(sheet_->f.top_row, 14);
    EXPECT_EQ(other->codes, (std::vector<DISPID>{-3, -3})) << "vertical scrolling is the view's own";
    view->Detach();
}

// Each notch must change the document's font size, make exactly one committed undo step and send
// one notice. That holds at the limits too: 72 enlarged stays 72 but still records the step and
// repaints.
TEST_F(ViewPanesTest, CtrlWheelZoomsAsOneUndoStepAndRepaintsEveryView)
{
    auto view = view_on_sheet(sheet_figures(100, 20));
    auto other = listen(doc_.get());
    // (The document itself takes no size between 0 and 5; the wheel's lower clamp is a rule above.)
    const std::tuple<SHORT, short, SHORT> cases[] = {{72, 120, 72},   {8, -120, 6},     {-1, 120, -1},
                                                     {-9, -120, -10}, {-10, -120, -10}, {10, 120, 12}};
    for (const auto& [size, delta, after] : cases) {
        SCOPED_TRACE(::testing::Message() << size << " by " << delta);
        doc_->put_ScreenFontSize(size);
        // Setting the starting size may leave records of its own, so both logs are emptied before
        // the wheel message.
        steps.clear();
        other->codes.clear();
        const int paints = impl(view.get())->paint_count();
        // The delta is a signed value in the high word: -120 is sent as 65416 and has to be read
        // back as a short.
        send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(delta)));
        // Queued messages must run before the paint count is compared, as repainting happens
        // through the message queue.
        platform::ui::pump_messages();
        SHORT now = 0;
        doc_->get_ScreenFontSize(&now);
        EXPECT_EQ(now, after);
        EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
        EXPECT_EQ(other->codes, std::vector<DISPID>{-1});
        EXPECT_GT(impl(view.get())->paint_count(), paints) << "the view itself follows the notice";
        EXPECT_EQ(impl(view.get())->screen_font_size(), after);
    }
    view->Detach();
}

// A notch scrolls by a whole page step, 5 rows or 11 columns, and a positive delta goes back. From
// row 3 a notch down gives 8, then two notches up give 3 and 0, as -2 is clamped.
TEST_F(ViewPanesTest, ThePlainWheelScrollsRowsAndShiftScrollsColumns)
{
    SheetFigures f = sheet_figures(100, 20, 40);
    f.left_column = 20;
    f.top_row = 3;
    auto view = view_on_sheet(f);
    auto other = listen(doc_.get());
    send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
    EXPECT_EQ(sheet_->f.top_row, 8);
    send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(sheet_->f.top_row, 0) << "not above the first row";
    EXPECT_TRUE(other->codes.empty());
    send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120));
    // 20 - 11 = 9, and the opposite notch returns to 20. Each of the two moves sends its own
    // notice, while the row scrolling before them sent none.
    EXPECT_EQ(sheet_->f.left_column, 9);
    send(view.get(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)));
    EXPECT_EQ(sheet_->f.left_column, 20);
    EXPECT_EQ(other->codes, (std::vector<DISPID>{-3, -3}));
    EXPECT_EQ(sheet_->f.top_row, 0) << "Shift leaves the rows";
    view->Detach();
}

// Takes the first column's width from the document, works out where its right edge must lie and
// probes the pixels around it.
TEST_F(ViewPanesTest, ColumnSeparatorsOfTheItemAreaAreHitOnlyWhileItShows)
{
    auto view = view_on_sheet(sheet_figures(100, 20, 10), {1, 1, 1});
    arrowpane::CProjView* v = impl(view.get());
    auto fields = ComPtr<IUnknown>(doc_.get()).query<IRostelFieldSet>();
    ASSERT_TRUE(fields);
    IUnknown* lent = nullptr;  // the set lends its columns: no reference
    ASSERT_EQ(fields->get_Item(0, &lent), S_OK);
    // The query takes a reference of its own, so the column stays valid here although the set only
    // lent it.
    ComPtr<IRostelField> first;
    ASSERT_EQ(lent->QueryInterface(IID_IRostelField, first.put_void()), S_OK);
    ASSERT_TRUE(first);
    SHORT width = 0;
    first->get_Width(&width);
    // Five item units come before the first column, the same 5 that is added to the title length
    // when the unit is computed.
    const LONG edge = 5 * v->layout().item_unit + width * v->layout().item_unit;
    // An edge beyond the item area could not be hit, and the checks below would then fail for the
    // wrong reason.
    ASSERT_LT(edge, v->layout().item_area_width);
    RECT rect{};
    ComPtr<IRostelField> hit;
    // An edge is hit from up to 3 pixels away; 4 is too far. The rectangle and the column returned
    // are those left of the edge.
    EXPECT_TRUE(v->HitItemColumnEdge(POINT{edge + 3, 50}, &rect, &hit));
    EXPECT_EQ(rect.left, edge - width * v->layout().item_unit);
    EXPECT_EQ(rect.right, edge);
    EXPECT_EQ(hit.get(), first.get());
    EXPECT_FALSE(v->HitItemColumnEdge(POINT{edge + 4, 50}, &rect, nullptr));
    EXPECT_FALSE(v->HitItemColumnEdge(POINT{edge, 39}, &rect, nullptr)) << "above the item rows";
    // With true, HitItemEdge looks for column separators; with false, for row separators.
    EXPECT_TRUE(v->HitItemEdge(true, POINT{edge - 3, 50}, &rect));
    // With the item area folded away, even a point exactly on the former edge must miss.
    view->put_IsItemExpand(0);
    EXPECT_FALSE(v->HitItemColumnEdge(POINT{edge, 50}, &rect, nullptr));
    view->Detach();
}

// Row edges share the 3 pixel reach of the column edges, and the rectangle returned is that of the
// row above the edge, running on to the right end of the drawing.
TEST_F(ViewPanesTest, RowSeparatorsAndRowsOfTheItemAreaFollowTheRowHeights)
{
    // Rows of 1, 2 and 1 units of 20 pixels below a header of 40: edges at 60, 100 and 120.
    auto view = view_on_sheet(sheet_figures(100, 20, 10), {1, 2, 1});
    arrowpane::CProjView* v = impl(view.get());
    RECT rect{};
    EXPECT_TRUE(v->HitItemEdge(false, POINT{10, 62}, &rect));
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(rect.right, v->layout().draw_right);
    // Three pixels above the edge at 100, which closes row 1, so its top of 60 is returned.
    EXPECT_TRUE(v->HitItemEdge(false, POINT{10, 97}, &rect));
    EXPECT_EQ(rect.top, 60);
    // The middle of row 1 is 20 pixels from either edge, so it is a row hit and no separator hit.
    EXPECT_FALSE(v->HitItemEdge(false, POINT{10, 80}, &rect));
    EXPECT_FALSE(v->HitItemEdge(false, POINT{215, 60}, &rect)) << "right of the item area";

    ComPtr<IUnknown> item;
    LONG visible = -1;
    bool movable = false;
    // The starting values differ from the expected results, which shows that the call fills them
    // in.
    int index = 7;
    EXPECT_TRUE(v->HitItemRow(POINT{10, 80}, &rect, &item, &visible, &movable, &index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(item.get(), sheet_->items[1].get());
    EXPECT_EQ(visible, 0);
    EXPECT_TRUE(movable);
    // Near an edge the separator wins and the row test misses. The miss also resets the index to
    // -1, so the 1 from the previous hit does not linger.
    EXPECT_FALSE(v->HitItemRow(POINT{10, 62}, &rect, &item, &visible, &movable, &index)) << "within 4 of an edge";
    EXPECT_EQ(index, -1);

    // Scrolled down one row, the first row's edge is at the header.
    sheet_->f.top_row = 1;
    // The position was written straight into the sheet, so the layout must be computed again
    // before it counts. Row 0 then lies from 20 to 40, and its lower edge can still be caught at
    // the header.
    v->UpdateLayout();
    EXPECT_TRUE(v->HitItemEdge(false, POINT{10, 42}, &rect));
    EXPECT_EQ(rect.bottom, 40);
    view->Detach();
}

// The item area has no width and is folded away as well. The point lies exactly on the edge of the
// first row, 40 + 20 = 60, so only the absent area can make the tests miss.
TEST_F(ViewPanesTest, WithoutAnItemAreaNoSeparatorIsHit)
{
    SheetFigures f = sheet_figures(100, 20, 10);
    f.row_header_width = 0;
    auto view = view_on_sheet(f, {1, 1});
    view->put_IsItemExpand(0);
    RECT rect{};
    EXPECT_FALSE(impl(view.get())->HitItemEdge(false, POINT{0, 60}, &rect));
    EXPECT_FALSE(impl(view.get())->HitItemEdge(true, POINT{0, 60}, &rect));
    view->Detach();
}

// Rows that are the print header or footer, lie beyond them or fall outside the print range are
// still hit but reported as not movable.
TEST_F(ViewPanesTest, RowsOutsideThePrintedPartCannotBeMoved)
{
    // Five rows of one unit: row i spans 40 + 20i to 60 + 20i.
    auto view = view_on_sheet(sheet_figures(100, 20, 10), {1, 1, 1, 1, 1});
    arrowpane::CProjView* v = impl(view.get());
    auto plan = PrintedRowsPlan::make();
    attachable(doc_.get()).plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan.get()));
    // Probes the middle of each row, 10 pixels from its edges and so clear of the separators, and
    // writes one mark per row: m for movable, - for fixed. The plan changes between calls without
    // a new layout, so the view has to read it afresh at each hit.
    const auto movable_rows = [&] {
        std::string marks;
        for (int i = 0; i < 5; ++i) {
            bool movable = false;
            // The other results are not wanted here; HitItemRow accepts null for each of them.
            EXPECT_TRUE(v->HitItemRow(POINT{10, 50 + 20 * i}, nullptr, nullptr, nullptr, &movable, nullptr));
            marks += movable ? 'm' : '-';
        }
        return marks;
    };
    EXPECT_EQ(movable_rows(), "mmmmm");
    plan->header = 1;
    EXPECT_EQ(movable_rows(), "--mmm") << "the header and the rows above it";
    plan->footer = 3;
    EXPECT_EQ(movable_rows(), "--m--") << "the footer and the rows below it";
    // Clears the header and footer again, so that only the print range limits the rows in the last
    // check.
    plan->header = plan->footer = -1;
    auto range = RowRange::make();
    // Both ends belong to the range: first 1 and last 2 leave rows 1 and 2 movable.
    range->first = 1;
    range->last = 2;
    plan->range = ComPtr<IUnknown>(static_cast<IPrintRange*>(range.get()));
    EXPECT_EQ(movable_rows(), "-mm--") << "rows outside the current print range";
    view->Detach();
}

}  // namespace
}  // namespace arrowpane_test

namespace arrowpane_test {
namespace {

// Draws row marks into a recording device context and reads the calls back as text, so the exact
// rectangle can be checked without a screen.
TEST_F(ViewFixture, ItemRowMarksInvertTheRowBandButSkipSelectedRowsInARange)
{
    arrowpane::SheetFigures f;
    f.columns = 100;
    f.rows = 10;
    f.row_header_width = 210;
    f.column_header_height = 40;
    f.column_width = 20;
    f.row_height = 20;
    f.right_column = 99;
    f.bottom_row = 9;
    auto view = view_on_sheet(f, {1, 2, 1});
    arrowpane::CProjView* v = impl(view.get());
    HDC dc = platform::CreateRecordingDC(800, 400);
    ASSERT_NE(dc, nullptr);
    // Returns only the PatBlt calls of a single InvertItemRow, joined by semicolons. The record is
    // cleared first, so calls from earlier marks do not count, and an empty string means nothing
    // was drawn.
    const auto marks = [&](int index, bool skip) {
        platform::ClearRecordedCalls(dc);
        v->InvertItemRow(dc, index, skip);
        std::string calls = platform::GetRecordedCalls(dc);
        std::string blits;
        // Each call ends at its line break; the search goes on one character further so that it
        // does not find the same call again.
        for (std::size_t at = calls.find("PatBlt"); at != std::string::npos; at = calls.find("PatBlt", at + 1))
            blits += calls.substr(at, calls.find('\n', at) - at) + ";";
        return blits;
    };
    // Row 1 runs from 60 to 100: the mark leaves one pixel at each end, across the item area.
    const std::string row1 = marks(1, false);
    // The band starts at 60 + 1 and is 100 - 60 - 2 = 38 high. The text stops before the raster
    // operation, so the test does not fix that value.
    EXPECT_NE(row1.find("PatBlt(0, 61, 210, 38"), std::string::npos) << row1;
    // Selects row 1 by its IUnknown, the pointer that COM guarantees to be the same for one object
    // whichever interface it was asked through.
    v->selected_rows().push_back(sheet_->items[1].query<IUnknown>().get());
    EXPECT_EQ(marks(1, true), "") << "a selected row is left alone within a range";
    EXPECT_EQ(marks(1, false), row1) << "but marked on its own";
    DeleteDC(dc);
    view->Detach();
}

}  // namespace
}  // namespace arrowpane_test
