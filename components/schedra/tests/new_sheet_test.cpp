// A new project's sheet: its first layer and rows, the screen metrics that follow the print
// form's schedule area, the fit check of a resized area and the page-set mode.
#include <penline/iqline2.h>
#include <platform/com/color.h>
#include <presetta/ids.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltasystem.h>
#include <schedra/iprojlayer.h>

#include "form_area.h"
#include "real_form.h"
#include "sheet_fixture.h"

namespace schedra_test {
namespace {

// Drives a sheet through its document and sheet interfaces, then reads back the shared sheet()
// state to check what was derived. set_form puts a print form under the document, set_page_state
// picks the page-set mode and columns per page, and DeriveScreenMetrics or put_UnitPerPage turns
// both into cell sizes and origins. The form has to be in place before either, as the expected
// numbers come from its area. The later tests need no form: they give the sheet rows, a field set
// or a system object, call InitNewSheet and inspect the layer and rows it made.
class NewSheetTest : public SheetTest {
protected:
    void TearDown() override
    {
        form = nullptr;  // before the form's library is let go
        SheetTest::TearDown();
    }
    // A form whose schedule area is the rectangle.
    void set_form(RECT area)
    {
        // The form's paper is 2970 by 2100, the base against which the fit check scales a
        // requested paper size. The member keeps the form referenced for as long as the test uses
        // it.
        form = print_form_with_area(area, {2970, 2100}, 100);
        impl()->set_form(form.get(), nullptr);
    }
    // Gives an empty pointer when the document has no current layer, so a test that isn't sure of
    // one asserts on the result before using it.
    ComPtr<IProjLayer> current_layer()
    {
        ComPtr<IUnknown> layer;
        doc->get_CurrentLayer(layer.put());
        return layer ? layer.query<IProjLayer>() : ComPtr<IProjLayer>();
    }
    ComPtr<ITablonDocument> form;
};

TEST_F(NewSheetTest, TheScreenFollowsTheFormAreaOnlyInPageSetModeZero)
{
    set_form(RECT{100, 50, 700, 450});
    EXPECT_EQ(impl()->GetFormAreaRect().left, 100);
    auto& s = sheet();
    impl()->set_screen_font_size(20);  // cells of 10 x 20
    // Marker values that the derivation would overwrite. They have to survive the first call,
    // which runs in mode 2, and the zero width later lets mode 0 fill in its own.
    s.screen.ptOrg = {7, 8};
    s.screen.szUnit = {0, 9};
    impl()->DeriveScreenMetrics();  // mode 2 after set-up
    EXPECT_EQ(s.screen.ptOrg.x, 7);
    EXPECT_EQ(s.screen.szUnit.cx, 0);

    SHORT mode = -1;
    // A refused mode must leave the old one in place, so the mode read back is still 2.
    EXPECT_EQ(doc->put_PageSetMode(5), E_INVALIDARG);
    EXPECT_EQ(doc->get_PageSetMode(&mode), S_OK);
    EXPECT_EQ(mode, 2);
    // The flag is cleared first, so the check shows that changing the mode doesn't by itself mark
    // the document as modified.
    impl()->set_modified(false);
    EXPECT_EQ(doc->put_PageSetMode(0), S_OK);
    EXPECT_FALSE(impl()->modified());
    impl()->DeriveScreenMetrics();
    // The form area starts at x 100 and five cells of 10 stand before the chart, which gives 150.
    // The unit width is three cells, 30.
    EXPECT_EQ(s.screen.ptOrg.x, 100 + 10 * 5);
    EXPECT_EQ(s.screen.ptOrg.y, 50);  // no calendar rows
    EXPECT_EQ(s.screen.szUnit.cx, 10 * 3);
    EXPECT_EQ(s.screen.szUnit.cy, 22);
    EXPECT_EQ(s.raw_item_field_width, 0);  // no item fields in print
    LONG minimum = 0;
    sheet_face->get_MinColumnUnitWidth(1, &minimum);
    EXPECT_EQ(s.print.rad, minimum);

    // A width already set survives; a page of 40 columns asks for a width to match.
    s.screen.szUnit.cx = 17;
    // Mode 0 with 40 columns per page: the area runs from 100 to 700, so 600 / 40 asks for a print
    // width of 15.
    impl()->set_page_state(0, 40, -1, -1);
    impl()->DeriveScreenMetrics();
    EXPECT_EQ(s.screen.szUnit.cx, 17);
    EXPECT_EQ(s.print.rad, 600 / 40);
}

TEST_F(NewSheetTest, TheFitCheckScalesTheAreaToThePaperAsked)
{
    EXPECT_EQ(doc->_checkXDC(2970, 2100), S_FALSE);  // no form
    set_form(RECT{100, 50, 400, 450});               // 300 wide: six columns of 36 need 216
    struct Case {
        SHORT mode, unit_per_page;
        LONG width, height;
        HRESULT hr;
    };
    // The area's 300 shrinks with the paper: 1485 of 2970 leaves 150, under the 216 that mode 2
    // needs but enough for mode 3. Mode 4 gets by with one unit for each of the six columns, so
    // paper 60 wide gives 6 and passes while 50 gives 5 and fails. Mode 1 compares with its 40
    // columns: 396 gives exactly 40, 300 only 30. A height of zero fails whatever the width.
    const Case cases[] = {
        {2, 0, 2970, 2100, S_OK},    {2, 0, 1485, 2100, S_FALSE}, {3, 0, 1485, 2100, S_OK},
        {4, 0, 60, 2100, S_OK},      {4, 0, 50, 2100, S_FALSE},   {1, 40, 396, 2100, S_OK},
        {1, 40, 300, 2100, S_FALSE}, {2, 0, 2970, 0, S_FALSE},
    };
    for (const Case& c : cases) {
        impl()->set_page_state(c.mode, c.unit_per_page, -1, -1);
        EXPECT_EQ(doc->_checkXDC(c.width, c.height), c.hr) << c.mode << " " << c.width << " x " << c.height;
    }
    // With no paper width in the form there is nothing to scale from, so the check answers
    // S_FALSE, while the update still reports success.
    form->put_PaperWidth(0);
    EXPECT_EQ(doc->_checkXDC(2970, 2100), S_FALSE);
    EXPECT_EQ(doc->_updateXDC(), S_OK);
}

TEST_F(NewSheetTest, ColumnsPerPageAreKeptWithinTheFormArea)
{
    set_form(RECT{100, 50, 700, 450});
    auto& s = sheet();
    // Set on the screen side only, so that finding the same pair in the print metrics below shows
    // that put_UnitPerPage carried it over.
    s.screen.pt1 = {45, 6};
    impl()->set_page_state(0, 0, -1, -1);
    impl()->set_modified(false);
    LONG v = 0;
    EXPECT_EQ(sheet_face->put_UnitPerPage(30), S_OK);
    EXPECT_TRUE(impl()->modified());
    EXPECT_EQ(sheet_face->get_UnitPerPage(&v), S_OK);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(s.print.rad, 600 / 30);  // the width asked for in page-set mode 0
    EXPECT_EQ(s.print.ptOrg.x, 100);   // no item field in print
    EXPECT_EQ(s.print.ptOrg.y, 50);    // no calendar rows
    EXPECT_EQ(s.print.pt1.x, 45);
    EXPECT_EQ(s.print.pt1.y, 6);
    EXPECT_EQ(sheet_face->get_ItemFieldWidth(1, &v), S_OK);
    EXPECT_EQ(v, 0);
    // The area is 600 wide, so 1000 columns would be narrower than one unit each. The call
    // succeeds and keeps 600 instead of failing.
    EXPECT_EQ(sheet_face->put_UnitPerPage(1000), S_OK);
    EXPECT_EQ(sheet_face->get_UnitPerPage(&v), S_OK);
    EXPECT_EQ(v, 600);  // no more than the chart is wide
    // Other modes leave the asked width alone.
    impl()->set_page_state(2, 0, -1, -1);
    // A marker: ten columns in mode 0 would ask for 600 / 10 = 60, so a 7 that stays shows that
    // mode 2 skipped the step.
    s.print.rad = 7;
    EXPECT_EQ(sheet_face->put_UnitPerPage(10), S_OK);
    EXPECT_EQ(s.print.rad, 7);
}

TEST_F(NewSheetTest, ANewSheetWithoutASystemObject)
{
    add_rows_with_items(3);
    // Drops the row list, so the rows found after InitNewSheet can only be ones that it built.
    sheet().items.reset();
    ASSERT_EQ(impl()->InitNewSheet(), 1);
    auto layer = current_layer();
    ASSERT_TRUE(layer);
    SHORT act = -1, text = -1, date = -1, holiday = -1, id = -1;
    layer->get_ActivityStyle(&act);
    layer->get_TextStyle(&text);
    layer->get_DateFormat(&date);
    layer->get_HolidayStyle(&holiday);
    layer->get_LayerID(&id);
    EXPECT_EQ(std::vector<SHORT>({act, text, date, holiday}), std::vector<SHORT>({0, 2, 7, 1}));
    platform::Bstr name;
    layer->get_Name(name.put());
    char digits[8];
    // The layer's name ends in its ID padded to four digits, so an ID of 7 ends in 0007. The
    // digits are plain ASCII, which lets them be widened one by one into UTF-16.
    std::snprintf(digits, sizeof digits, "%04d", id);
    EXPECT_EQ(std::u16string(name.get()), u"レイヤ" + std::u16string(digits, digits + 4));

    ASSERT_TRUE(sheet().items);
    ASSERT_EQ(sheet().items->size(), 3u);
    for (const auto& row : *sheet().items) {
        EXPECT_EQ(row->height, 2);
        EXPECT_TRUE(row->texts.empty());  // no field set
        ASSERT_TRUE(row->line);
        SHORT width = 0;
        OLE_COLOR color = 0;
        LONG ex = 0;
        auto line = row->line.query<IQLine2>();
        line->get_Width(&width);
        line->get_Color(&color);
        line->get_IsExType(&ex);
        EXPECT_EQ(width, 1);
        EXPECT_EQ(color, GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(ex, 1);
    }
    platform::Bstr text2;
    sheet_face->get_ItemText(2, 0, text2.put());
    EXPECT_EQ(std::u16string(text2.get()), u"item 2");
    EXPECT_EQ(sheet().screen.rad, 3);
    EXPECT_FALSE(sheet().print_rows);

    // Again: the rows are made anew, not added to.
    ASSERT_EQ(impl()->InitNewSheet(), 1);
    EXPECT_EQ(sheet().items->size(), 3u);
}

TEST_F(NewSheetTest, AFieldSetGivesEachRowAnEmptyTextPerFurtherField)
{
    add_rows_with_items(2);
    ComPtr<IRostelFieldSet> fields;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                               fields.put_void()),
              S_OK);
    // The same field set grows from one field to four, so the second round adds three. The first
    // field gets no text of its own, hence 0 texts per row and then 3.
    for (int n : {1, 4}) {
        while (true) {
            SHORT count = 0;
            fields->get_Count(&count);
            if (count >= n) break;
            ComPtr<IUnknown> field;
            ASSERT_EQ(CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, field.put_void()),
                      S_OK);
            // detach gives up the pointer without releasing it, so the reference passes to the
            // call.
            ASSERT_EQ(fields->Add(field.detach()), S_OK);
        }
        impl()->set_field_set(fields.get());
        ASSERT_EQ(impl()->InitNewSheet(), 1);
        for (const auto& row : *sheet().items)
            EXPECT_EQ(row->texts.size(), static_cast<size_t>(n - 1)) << n;
    }
}

TEST_F(NewSheetTest, TheSystemsDisplayModeAndSlantPickTheFirstLayersStyle)
{
    ComPtr<IVeltaSystem> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void()),
              S_OK);
    impl()->set_system(system.get());
    struct Case {
        SHORT display;
        LONG slant;
        SHORT style;
    };
    // Slant matters in the two cases with display mode 0, where it turns style 1 into 0. Mode 3
    // gives style 3 with either slant.
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 0}, Case{0, 0, 1}, Case{3, 0, 3}, Case{3, 1, 3}}) {
        system->put_DisplayMode(c.display);
        system->put_IsSlant(c.slant);
        ASSERT_EQ(impl()->InitNewSheet(), 1);
        SHORT style = -1;
        current_layer()->get_ActivityStyle(&style);
        EXPECT_EQ(style, c.style) << c.display << " " << c.slant;
    }
    // Takes the system away from the sheet while the test's own reference still holds it.
    impl()->set_system(nullptr);
}

}  // namespace
}  // namespace schedra_test
