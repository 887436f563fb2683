// The item rows of the sheet: their heights, fonts, lines, texts and visibility through the
// sheet face, and how rows are made and copied.
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <platform/com/color.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintrange.h>

#include "print_range.h"
#include "sheet_fixture.h"

namespace schedra_test {
namespace {

// Adds rows tied to items of the item tree and a maker of line objects. The tests change rows
// through sheet_face, then read them back through it or look directly into the row list to see
// what was really stored.
class SheetRowsTest : public SheetTest {
protected:
    // Three rows showing the first three of four items of the document's item tree; each row has
    // two sub-texts.
    void add_items(int count = 4)
    {
        ComPtr<IRostelDocument> items = doc.query<IRostelDocument>();
        ASSERT_TRUE(items);
        items->Init(0);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        ASSERT_TRUE(root);
        for (int i = 0; i < count; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            item->put_Name(bstr("item " + std::to_string(i)).get());
            root.query<IRostel>()->Add(item.get());
            // Stored as IUnknown so that the tests can compare it by address with what the sheet
            // face returns.
            ComPtr<IUnknown> identity;
            item->QueryInterface(IID_IUnknown, identity.put_void());
            children.push_back(identity);
        }
        // Three rows are made whatever the count is, so count must be at least 3 or the loop below
        // reads past the end of children. Further items stay in the tree without a row.
        set_rows({1, 1, 1});
        for (int i = 0; i < 3; ++i) {
            (*sheet().items)[i]->item = children[i];
            (*sheet().items)[i]->texts = {u"a", u"b"};
        }
    }
    static ComPtr<IUnknown> new_line(OLE_COLOR color = 0x0000FF)
    {
        ComPtr<IQLine2> line;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void()), S_OK);
        line->put_Color(color);
        return line.query<IUnknown>();
    }
    // The items in tree order, filled by add_items. It is appended to and not cleared, so
    // add_items is meant to be called once per test.
    std::vector<ComPtr<IUnknown>> children;
};

TEST_F(SheetRowsTest, WithoutRowsOrOutsideThemTheOperationsRefuse)
{
    SHORT h = 0;
    // A marker value: finding it unchanged after the failed call shows that the output was not
    // written.
    OLE_COLOR c = 0x123456;
    EXPECT_EQ(sheet_face->get_ItemHeight(0, &h), E_FAIL);
    EXPECT_EQ(sheet_face->get_ItemFontColor(0, &c), E_FAIL);
    EXPECT_EQ(c, 0x123456u);
    // With no row list this call succeeds and does nothing, unlike the getters above; once a list
    // exists, a bad index is refused here too.
    EXPECT_EQ(sheet_face->AdjustHeight(0, 5), S_OK);
    SHORT count = -1;
    EXPECT_EQ(sheet_face->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    set_rows({1, 2});
    EXPECT_EQ(sheet_face->get_ItemHeight(2, &h), E_INVALIDARG);
    EXPECT_EQ(sheet_face->put_ItemHeight(-1, 3), E_INVALIDARG);
    EXPECT_EQ(sheet_face->AdjustHeight(2, 5), E_INVALIDARG);
    EXPECT_EQ(sheet_face->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 2);
}

TEST_F(SheetRowsTest, HeightsAreRaisedToTheLayersMinimumCappedAndAdjusted)
{
    set_rows({1, 1});
    impl()->set_modified(false);
    SHORT h = 0;
    // An empty layer list asks for two sub-lines.
    EXPECT_EQ(sheet_face->put_ItemHeight(0, 0), S_OK);
    EXPECT_EQ(sheet_face->get_ItemHeight(0, &h), S_OK);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(impl()->modified());
    // 80 is cut to the limit of 50 that this setter keeps.
    EXPECT_EQ(sheet_face->put_ItemHeight(1, 80), S_OK);
    EXPECT_EQ(sheet_face->get_ItemHeight(1, &h), S_OK);
    EXPECT_EQ(h, 50);
    // The conversions follow at once.
    LONG y = 0;
    // Index 2 is one past the last row, so its start is the end of the sheet: 2 + 50 = 52 row
    // units, plus the origin. It comes out right only if the setter has brought the row start
    // table up to date.
    EXPECT_EQ(sheet_face->_SHtoLP(1, 2, 0, &y, 0), S_OK);
    EXPECT_EQ(y, 52 * sheet().screen.szUnit.cy + sheet().screen.ptOrg.y);

    impl()->set_modified(false);
    // AdjustHeight is not bound by the setter's limit of 50: asked for 60 it leaves 61. The later
    // request for 10 changes nothing, as the row is already taller. Neither call marks the
    // document modified.
    EXPECT_EQ(sheet_face->AdjustHeight(1, 60), S_OK);
    EXPECT_EQ(sheet_face->get_ItemHeight(1, &h), S_OK);
    EXPECT_EQ(h, 61);
    EXPECT_EQ(sheet_face->AdjustHeight(1, 10), S_OK);
    EXPECT_EQ(sheet_face->get_ItemHeight(1, &h), S_OK);
    EXPECT_EQ(h, 61);
    EXPECT_FALSE(impl()->modified());
}

TEST_F(SheetRowsTest, ARowKeepsAFontCloneAndItsColourOnlyWhileItHasAFont)
{
    set_rows({1});
    OLE_COLOR c = 0;
    // The call reports success although the colour is dropped, so a caller learns of it only by
    // reading the colour back.
    EXPECT_EQ(sheet_face->put_ItemFontColor(0, 0x00FF00), S_OK);
    // Without a font the colour is not kept, and the answer is a failure with a usable colour.
    EXPECT_EQ(sheet_face->get_ItemFontColor(0, &c), E_FAIL);
    EXPECT_NE(c, 0x00FF00u);

    auto font = make_font(12);
    impl()->set_modified(false);
    EXPECT_EQ(sheet_face->put_ItemFont(0, font.get()), S_OK);
    EXPECT_TRUE(impl()->modified());
    ComPtr<IFontDisp> held;
    EXPECT_EQ(sheet_face->get_ItemFont(0, held.put()), S_OK);
    ASSERT_TRUE(held);
    EXPECT_NE(held.get(), font.get());  // a clone, not the caller's font
    EXPECT_EQ(sheet_face->put_ItemFontColor(0, 0x00FF00), S_OK);
    EXPECT_EQ(sheet_face->get_ItemFontColor(0, &c), S_OK);
    EXPECT_EQ(c, 0x00FF00u);

    impl()->set_modified(false);
    // A null font takes the row's font away without marking the document modified, while setting a
    // font does mark it. Reading the font afterwards succeeds with a null result.
    EXPECT_EQ(sheet_face->put_ItemFont(0, nullptr), S_OK);
    EXPECT_FALSE(impl()->modified());
    EXPECT_EQ(sheet_face->get_ItemFont(0, held.put()), S_OK);
    EXPECT_FALSE(held);
}

TEST_F(SheetRowsTest, OnlyLinesBecomeRowLines)
{
    set_rows({1});
    ComPtr<IUnknown> got;
    // Null is accepted, but an object without the line interface is refused and the row stays
    // without a line.
    EXPECT_EQ(sheet_face->put_ItemLine(0, nullptr), S_OK);
    EXPECT_EQ(sheet_face->put_ItemLine(0, make_font(10).get()), E_NOINTERFACE);
    EXPECT_EQ(sheet_face->get_ItemLine(0, got.put()), S_OK);
    EXPECT_FALSE(got);
    auto line = new_line();
    EXPECT_EQ(sheet_face->put_ItemLine(0, line.get()), S_OK);
    EXPECT_EQ(sheet_face->get_ItemLine(0, got.put()), S_OK);
    // The row holds the caller's own line object, not a clone as with fonts, so a later change to
    // that line shows in the row as well.
    EXPECT_EQ(got.get(), line.get());
}

TEST_F(SheetRowsTest, SubTextZeroIsTheItemsNameAndTheRestAreTheRowsTexts)
{
    add_items();
    platform::Bstr text;
    const char16_t* expected[] = {u"item 1", u"a", u"b", u""};
    // Sub-text n above 0 is entry n - 1 of the row's texts. Sub 3 is past the two entries and
    // still succeeds, with an empty string.
    for (SHORT sub = 0; sub < 4; ++sub) {
        EXPECT_EQ(sheet_face->get_ItemText(1, sub, text.put()), S_OK);
        EXPECT_EQ(std::u16string(text.get()), expected[sub]) << sub;
    }
    EXPECT_EQ(sheet_face->put_ItemText(1, 0, bstr("renamed").get()), S_OK);
    EXPECT_EQ(sheet_face->put_ItemText(1, 2, bstr("B").get()), S_OK);
    impl()->set_modified(false);
    EXPECT_EQ(sheet_face->put_ItemText(1, 3, bstr("nowhere").get()), S_OK);  // no append
    // The document is marked modified even though the text went nowhere.
    EXPECT_TRUE(impl()->modified());
    EXPECT_EQ(sheet_face->get_ItemText(1, 0, text.put()), S_OK);
    EXPECT_EQ(std::u16string(text.get()), u"renamed");
    EXPECT_EQ((*sheet().items)[1]->texts, (std::vector<std::u16string>{u"a", u"B"}));

    EXPECT_EQ(sheet_face->FindItemIndex(children[2].get()), 2);
    // Item 3 has no row, yet its index is found. The answer can therefore lie beyond the last row
    // and must be checked before it is used as a row index; -1 means the object was not found at
    // all.
    EXPECT_EQ(sheet_face->FindItemIndex(children[3].get()), 3);
    EXPECT_EQ(sheet_face->FindItemIndex(new_line().get()), -1);
    ComPtr<IUnknown> item;
    EXPECT_EQ(sheet_face->get_ItemObject(2, item.put()), S_OK);
    EXPECT_EQ(item.get(), children[2].get());
}

TEST_F(SheetRowsTest, VisibilityFollowsTheHeaderAndFooterBlocksAndThePrintRange)
{
    add_items(6);
    // Replaces the three rows made by add_items with six that have no item attached; the six items
    // stay in the tree.
    set_rows({1, 1, 1, 1, 1, 1});
    impl()->set_page_state(2, 0, 1, 5);  // rows 0-1 and 5 always show
    LONG v = -1;
    // Row 0 is in the header block, so the request succeeds but its flag stays 0. Row 3 is in
    // neither block and does become hidden.
    EXPECT_EQ(sheet_face->put_ItemVisibility(0, 0), S_OK);
    EXPECT_EQ(sheet_face->put_ItemVisibility(3, 0), S_OK);
    EXPECT_EQ((*sheet().items)[0]->hidden, 0);
    EXPECT_EQ((*sheet().items)[3]->hidden, 1);
    EXPECT_EQ(sheet_face->get_ItemVisibility(3, &v), S_OK);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(sheet_face->get_ItemVisibility(2, &v), S_OK);
    EXPECT_EQ(v, 1);

    auto range = schedra::CPrintRange::make();
    range->put_Document(doc.get());
    // The range runs from row 3 to row 4 with both ends included: below, row 4 shows and row 2
    // does not.
    range->put_HeadingPosition(0, 3);
    range->put_HeadingPosition(1, 4);
    impl()->set_current_range(range->controlling_unknown());
    EXPECT_EQ(sheet_face->get_ItemVisibility(2, &v), S_OK);
    EXPECT_EQ(v, 0);  // outside the range though not hidden
    EXPECT_EQ(sheet_face->get_ItemVisibility(1, &v), S_OK);
    EXPECT_EQ(v, 1);  // the header block shows whatever the range says
    EXPECT_EQ(sheet_face->get_ItemVisibility(4, &v), S_OK);
    EXPECT_EQ(v, 1);
    // Takes the range off before the local reference goes and before TearDown closes the document.
    impl()->set_current_range(nullptr);
}

TEST_F(SheetRowsTest, ACopyTakesTheFontOnlyWhenAskedAndNeverTheHiddenFlag)
{
    auto source = schedra::CreateItemRow();
    EXPECT_EQ(source->height, 1);
    EXPECT_EQ(source->reset_flag, 1);
    EXPECT_EQ(source->font_color, GetSysColor(COLOR_WINDOWTEXT));
    source->height = 4;
    source->hidden = 1;
    source->font = make_font(9);
    source->font_color = 0x0000FF;
    source->line = new_line(0x00FF00);
    source->texts = {u"x", u"y"};
    // Differs from the value 1 that the copy ends up with, which shows that the format is not
    // carried over.
    source->format = 7;

    auto plain = schedra::CreateItemRow();
    schedra::CopyItemRow(*plain, *source);
    EXPECT_EQ(plain->height, 4);
    EXPECT_EQ(plain->hidden, 0);
    EXPECT_EQ(plain->format, 1);
    EXPECT_EQ(plain->reset_flag, 0);
    EXPECT_FALSE(plain->font);
    // The colour goes with the font: without the font, the source's 0x0000FF is left behind and
    // the system text colour stays.
    EXPECT_EQ(plain->font_color, GetSysColor(COLOR_WINDOWTEXT));
    ASSERT_TRUE(plain->line);
    EXPECT_NE(plain->line.get(), source->line.get());  // a copy of the line
    OLE_COLOR color = 0;
    LONG ex = 0;
    plain->line.query<IQLine2>()->get_Color(&color);
    plain->line.query<IQLine2>()->get_IsExType(&ex);
    EXPECT_EQ(color, 0x00FF00u);
    EXPECT_EQ(ex, 1);
    EXPECT_EQ(plain->texts, source->texts);

    // The flag that asks for the font sits on the source row. It is copied too, so a copy made
    // from the copy would also take the font.
    source->copy_flags = 1;
    auto with_font = schedra::CreateItemRow();
    schedra::CopyItemRow(*with_font, *source);
    ASSERT_TRUE(with_font->font);
    EXPECT_NE(with_font->font.get(), source->font.get());
    EXPECT_EQ(with_font->font_color, 0x0000FFu);
    EXPECT_EQ(with_font->copy_flags, 1);

    // A copied row keeps its texts when prepared for reading; a new row loses them.
    schedra::ResetItemRow(*plain);
    EXPECT_EQ(plain->texts.size(), 2u);
    auto fresh = schedra::CreateItemRow();
    // Filling in texts alone does not turn a new row into a copied one: ResetItemRow still clears
    // them. CopyItemRow is what sets reset_flag to 0, and a row copied that way keeps its texts.
    schedra::CopyItemRowTexts(*fresh, {u"p"});
    schedra::ResetItemRow(*fresh);
    EXPECT_TRUE(fresh->texts.empty());
    // The given list replaces the old texts and is not appended, so an empty list clears them.
    schedra::CopyItemRowTexts(*plain, {});
    EXPECT_TRUE(plain->texts.empty());
}

}  // namespace
}  // namespace schedra_test
