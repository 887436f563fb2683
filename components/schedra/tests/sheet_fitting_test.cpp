// The drawing state of a form rectangle, and fitting the printed item field to its texts:
// whether every text fits its row, the width a column needs, the narrowest time column.
#include <platform/text/number.h>

#include <presetta/iveltadrawattr.h>

#include "field_fitting.h"
#include "sheet_draw_fixture.h"

namespace schedra_test {
namespace {

class SheetFittingTest : public SheetDrawTest {
protected:
    void layout()
    {
        impl()->RecalcSheetLayout();
        impl()->draw_state().rect = area;
        impl()->CalcItemFieldLayout();
    }
    static std::u16string lines(int n)
    {
        std::u16string text;
        for (int i = 0; i < n; ++i)
            text += i ? u"\nx" : u"x";
        return text;
    }
    void set_text(SHORT row, SHORT sub, const std::u16string& text)
    {
        ASSERT_EQ(S_OK, sheet_face->put_ItemText(row, sub, platform::Bstr(std::u16string_view(text)).get()));
    }
};

TEST_F(SheetFittingTest, TheDrawingStateFollowsThePrintMetricsAndTheDrawingAttributes)
{
    auto attr = doc.query<IVeltaDrawAttr>();
    ASSERT_TRUE(attr);
    attr->put_BarHeight1(25);
    attr->put_BarHeight2(100);
    attr->put_NodeRadius(7);
    layout();
    const auto& st = state();
    const auto& print = impl()->sheet().print;
    EXPECT_EQ(print.ptOrg.x, st.rowHeaderWidth);
    EXPECT_EQ(print.ptOrg.y, st.columnHeaderHeight);
    EXPECT_EQ(14, st.columns);
    EXPECT_EQ(st.rowHeaderWidth - area.left, st.itemIndent);
    EXPECT_EQ((st.rowHeaderWidth - area.left) / 10, st.charWidth);  // the two fields are 10 wide
    EXPECT_EQ(std::max<LONG>(1, std::min<LONG>(st.charWidth / 2, print.szUnit.cy / 4)), st.unit);
    EXPECT_EQ(3 * st.unit, st.barOffset);
    EXPECT_EQ(MulDiv(st.barOffset, 25, 100), st.barHeight1);
    EXPECT_EQ(st.barOffset, st.barHeight2);
    EXPECT_EQ(7, st.nodeRadius);
    EXPECT_EQ(std::min<LONG>(print.pt1.x, st.leftColumn + 1 + st.unitPerPage), st.rightColumn);
    EXPECT_EQ(area.bottom, st.chartBottom);
    // The page holds every column: the chart ends after the last of them.
    EXPECT_EQ((st.rightColumn - st.leftColumn) * st.columnUnitWidth + st.rowHeaderWidth, st.chartRight);

    // A field set without width measures like the default of 30 units instead of failing.
    set_fields({});
    layout();
    EXPECT_EQ((state().rowHeaderWidth - area.left) / 30, state().charWidth);
}

TEST_F(SheetFittingTest, EveryPrintedTextMustFitTheHeightOfItsRow)
{
    EXPECT_EQ(E_INVALIDARG, doc->get_CanPrintFieldItem(nullptr));
    impl()->RecalcSheetLayout();
    LONG fits = -1;
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(1, fits);
    field(1)->put_Font(make_font(10).get());
    set_text(2, 1, lines(2));
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(1, fits);
    // Far more lines of 12 pixels than a row of the page can hold.
    set_text(2, 1, lines(50));
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(0, fits);
    // A row left out of print is not measured.
    ASSERT_EQ(S_OK, sheet_face->put_ItemVisibility(2, 0));
    impl()->RecalcSheetLayout();
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(1, fits);

    // No field set: nothing to fit; a set without fields: everything fits.
    impl()->set_field_set(nullptr);
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(0, fits);
    set_fields({});
    ASSERT_EQ(S_OK, doc->get_CanPrintFieldItem(&fits));
    EXPECT_EQ(1, fits);
}

TEST_F(SheetFittingTest, AutoResizeGivesAColumnTheWidthOfItsLongestLineWithin4And50)
{
    EXPECT_EQ(E_INVALIDARG, doc->AutoResizeField(nullptr));
    EXPECT_EQ(E_NOINTERFACE, doc->AutoResizeField(doc.get()));
    ComPtr<IRostelField> stranger;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField,
                                     stranger.put_void()));
    EXPECT_EQ(E_FAIL, doc->AutoResizeField(stranger.get()));
    impl()->RecalcSheetLayout();

    field(1)->put_Font(make_font(10).get());
    set_text(0, 1, std::u16string(12, u'w') + u"\nx");
    layout();
    const LONG needed = impl()->ComputeFieldWidth(field(1).get(), 1);
    ASSERT_GT(needed, 4);
    auto persist = doc.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    ASSERT_EQ(S_OK, persist->InitNew());
    ASSERT_EQ(S_FALSE, persist->IsDirty());
    ASSERT_EQ(S_OK, doc->AutoResizeField(field(1).get()));
    SHORT width = 0;
    field(1)->get_Width(&width);
    EXPECT_EQ(needed, width);
    // The column belongs to the form's meta form, yet the fitted width is a change of the project.
    EXPECT_EQ(S_OK, persist->IsDirty());
    ASSERT_EQ(S_OK, persist->InitNew());
    EXPECT_EQ(S_FALSE, persist->IsDirty());
    // A field takes at most 30 units: a wider need is refused and leaves the width alone.
    set_text(0, 1, std::u16string(200, u'w'));
    EXPECT_EQ(E_INVALIDARG, doc->AutoResizeField(field(1).get()));
    field(1)->get_Width(&width);
    EXPECT_EQ(needed, width);
    set_text(0, 1, u"");

    // Characters of 10 pixels (a 19-point font) over units of 10 pixels take 1.3 units each.
    impl()->draw_state().charWidth = 10;
    struct Case {
        LONG points;
        std::u16string text;
        LONG width;
    };
    const Case cases[] = {
        {19, std::u16string(60, u'w'), 50},
        {19, std::u16string(30, u'w') + u"\n\nabc", 39},
        {5, u"ab", 4},
        {19, u"", 4},
    };
    for (const Case& c : cases) {
        field(1)->put_Font(make_font(c.points).get());
        set_text(1, 1, c.text);
        EXPECT_EQ(c.width, impl()->ComputeFieldWidth(field(1).get(), 1)) << c.text.size();
    }
    EXPECT_EQ(-1, impl()->ComputeFieldWidth(field(1).get(), -1));
    EXPECT_EQ(-1, impl()->ComputeFieldWidth(nullptr, 1));
}

TEST_F(SheetFittingTest, TheNarrowestColumnOfADisplayModeIsItsScaledFactor)
{
    for (SHORT mode : {0, 1, 3, 5}) {
        LONG width = -1;
        ASSERT_EQ(S_OK, doc->GetMinUnitWidth(mode, &width));
        EXPECT_EQ(impl()->GetScaledUnitFactor(mode), width) << mode;
    }
    LONG width = 77;  // a mode without a factor in a day scale leaves the answer alone
    ASSERT_EQ(S_OK, doc->GetMinUnitWidth(9, &width));
    EXPECT_EQ(77, width);
}

TEST_F(SheetFittingTest, ARowsTextsByColumnIndex)
{
    schedra::SheetItemRow& row = *impl()->sheet().row(1);
    row.texts = {u"first", u"second"};
    struct Case {
        LONG index;
        bool found;
        std::u16string text;
    };
    const Case cases[] = {{0, true, u"item 1"}, {2, true, u"second"}, {3, false, u"-"}, {-1, false, u"-"}};
    for (const Case& c : cases) {
        std::u16string text = u"-";
        EXPECT_EQ(c.found, schedra::GetStringListAt(row, c.index, text)) << c.index;
        EXPECT_EQ(c.text, text) << c.index;
    }
}

}  // namespace
}  // namespace schedra_test
