// The heading item over the document's sheet: a fresh item stands for the whole item area;
// binding by item and by row; an item the sheet does not show; the area's font resetting every
// row while its colour sets every row; the row line; the document's members it passes on, the
// faces it hands out for its parts, and its JSON as the document's backup.
#include <penline/ids.h>
#include <vector>

#include "fake_network.h"
#include "proj_item.h"

namespace schedra_test {
namespace {

using schedra::CProjItem;

// The item column set as the heading item sees it: something that answers its interface.
PLATFORM_INTERFACE(ITestFieldSet, IUnknown, "0AEDEE05-E402-11D3-A886-00104B115836"){};
// The interface adds nothing to IUnknown, so the class needs no body. The tests only check that a
// query for this interface returns this very object.
class TestFieldSet final : public platform::ComObject<TestFieldSet, ITestFieldSet> {};

// The size is a CY currency value, which counts in ten-thousandths of a point: 120000 gives 12
// points, 90000 gives 9 and 140000 gives 14. The name member of FONTDESC is a non-const pointer,
// hence the cast on the literal.
ComPtr<IFontDisp> font_of(LONGLONG size_units)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ Ｐゴシック");
    desc.cySize.int64 = size_units;
    desc.sWeight = 400;
    ComPtr<IFontDisp> font;
    OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
    return font;
}

// A document of five items; the sheet shows the first four in rows 0 to 3, and row 3 has a
// green row line. The fifth item is not shown.
class ItemTest : public NetworkTest {
protected:
    // The rows and the line are in place before the item gets its document, so a test can bind
    // straight away. The item starts unbound. Tests may still change the document's rows later,
    // because binding looks them up at that time.
    void SetUp() override
    {
        NetworkTest::SetUp();
        doc->add_items(5);
        ComPtr<IUnknown> root;
        doc->items->get_Root(root.put());
        for (SHORT i = 0; i < 5; ++i) {
            ComPtr<IUnknown> child;
            root.query<IRostel>()->FindIndex(i, child.put());
            items.push_back(child);
        }
        doc->row_items.assign(items.begin(), items.begin() + 4);
        ComPtr<IQLine2> line;
        CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void());
        ASSERT_TRUE(line);
        line->put_Color(0x00FF00);
        // The fixture and the document's row 3 share one line object. A colour set through the
        // item can therefore be read back here, without asking the item itself.
        row_line = line;
        doc->row_lines[3] = ComPtr<IUnknown>(static_cast<IUnknown*>(line.get()));
        item = CProjItem::make();
        ASSERT_EQ(item->put_Document(static_cast<IPlanwork*>(doc.get())), S_OK);
    }
    // Members of a fixture are destroyed only after TearDown has returned. Without these lines the
    // item, the rows and the line would still be held while the base class takes its network down.
    // The item goes first because it refers to the others.
    void TearDown() override
    {
        item = nullptr;
        items.clear();
        row_line = nullptr;
        doc->row_items.clear();
        doc->row_lines.clear();
        NetworkTest::TearDown();
    }
    // The result code is dropped, so a getter that failed without writing would look like row 0.
    // No test here expects row 0, so such a failure still shows up. The value -1 means that no row
    // is bound.
    SHORT position() const
    {
        SHORT row = 0;
        item->get_HeadingPosition(&row);
        return row;
    }
    LONG is_title() const
    {
        LONG title = 0;
        item->get_IsTitle(&title);
        return title;
    }
    // Returns null when nothing is bound. Compare the result through unknown_of, since COM
    // promises a stable address only for IUnknown and two interface pointers to one object may
    // differ.
    ComPtr<IUnknown> bound() const
    {
        ComPtr<IUnknown> out;
        item->get_ItemObject(out.put());
        return out;
    }

    ComPtr<CProjItem> item;
    std::vector<ComPtr<IUnknown>> items;
    ComPtr<IQLine2> row_line;
};

TEST_F(ItemTest, AFreshItemStandsForTheWholeAreaAndReadsTheDocumentsFont)
{
    const auto font = font_of(120000);
    doc->item_font = font;
    doc->item_color = 0x123456;
    EXPECT_EQ(position(), -1);
    EXPECT_EQ(is_title(), 1);
    ComPtr<IFontDisp> got;
    EXPECT_EQ(item->get_ItemFont(got.put()), S_OK);
    EXPECT_EQ(got.get(), font.get());
    OLE_COLOR color = 0;
    EXPECT_EQ(item->get_TextColor(&color), S_OK);
    EXPECT_EQ(color, 0x123456u);
    // The title flag cannot be set. It follows from the binding: 1 while the position is -1, and 0
    // once the item has a row.
    EXPECT_EQ(item->put_IsTitle(0), E_NOTIMPL);
    EXPECT_EQ(is_title(), 1);

    // Without a document the getters answer nothing and the document's members do nothing.
    auto lone = CProjItem::make();
    EXPECT_EQ(lone->get_ItemFont(got.put()), S_OK);
    EXPECT_FALSE(got);
    // The variable still holds 0x123456 from the check above, so reading 0 proves that the getter
    // writes its output even without a document.
    EXPECT_EQ(lone->get_TextColor(&color), S_OK);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(lone->NotifyChanged(), S_OK);
    EXPECT_EQ(lone->InsertAfterItemFieldString(1, nullptr), S_FALSE);
    EXPECT_EQ(lone->RemoveItemField(nullptr), S_FALSE);
    SHORT min = 0;
    EXPECT_EQ(lone->GetMinSize(&min), S_OK);
    // This 2 is the item's own answer when there is no document to ask. With a document that has
    // layers, the number comes from the layers instead.
    EXPECT_EQ(min, 2);
    EXPECT_EQ(lone->put_ItemFont(font.get()), S_OK);
    EXPECT_EQ(lone->put_HeadingPosition(1), S_OK);
    EXPECT_EQ(lone->put_ItemObject(items[0].get()), E_NOINTERFACE);
    platform::Bstr json;
    EXPECT_EQ(lone->GetJson(json.put()), E_FAIL);
    EXPECT_EQ(lone->SetJson(bstr("{}").get()), E_FAIL);
}

TEST_F(ItemTest, TheDocumentMustBeAProjectDocument)
{
    auto other = member(1);
    EXPECT_EQ(item->put_Document(other->controlling_unknown()), E_NOINTERFACE);
    // The refused call also drops the document given in SetUp, so a failed put_Document leaves the
    // item with none. The sheet query below then fails too, as the sheet is a face of the
    // document.
    ComPtr<IUnknown> kept;
    item->get_Document(kept.put());
    EXPECT_FALSE(kept);
    ComPtr<IUnknown> sheet;
    EXPECT_EQ(item->QueryInterface(IID_IQSheetDC, sheet.put_void()), E_NOINTERFACE);
    EXPECT_EQ(item->put_Document(nullptr), S_OK);
}

TEST_F(ItemTest, BindingByItemAndByRowFindsTheRowAndItsLine)
{
    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(is_title(), 0);
    EXPECT_EQ(schedra::unknown_of(bound().get()), schedra::unknown_of(items[3].get()));
    OLE_COLOR color = 0;
    EXPECT_EQ(item->get_LineColor(&color), S_OK);
    EXPECT_EQ(color, 0x00FF00u);
    // The new colour goes into the line object itself, not into a copy kept by the item, so the
    // shared row_line shows it. OLE colours are 0x00BBGGRR, so this turns the line from green to
    // red.
    EXPECT_EQ(item->put_LineColor(0x0000FF), S_OK);
    row_line->get_Color(&color);
    EXPECT_EQ(color, 0x0000FFu);
    EXPECT_EQ(item->UpdateCache(), S_OK);

    // By row: the sheet names the item; a row without a line binds without one.
    ASSERT_EQ(item->put_HeadingPosition(1), S_OK);
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(is_title(), 0);
    EXPECT_EQ(schedra::unknown_of(bound().get()), schedra::unknown_of(items[1].get()));
    EXPECT_EQ(item->get_LineColor(&color), E_NOTIMPL);

    // A row the sheet refuses, and a row that shows no item.
    EXPECT_EQ(item->put_HeadingPosition(9), E_INVALIDARG);
    doc->row_items[2] = nullptr;
    EXPECT_EQ(item->put_HeadingPosition(2), E_INVALIDARG);
    EXPECT_EQ(position(), 1);
}

TEST_F(ItemTest, AnItemTheSheetDoesNotShowStandsForTheArea)
{
    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    // Row 3 is bound first so that there is an old row and an old line to lose. The item keeps the
    // unshown object, yet its position returns to -1 and the line is released.
    ASSERT_EQ(item->put_ItemObject(items[4].get()), S_OK);
    EXPECT_EQ(position(), -1);
    EXPECT_EQ(is_title(), 1);
    EXPECT_EQ(schedra::unknown_of(bound().get()), schedra::unknown_of(items[4].get()));
    OLE_COLOR color = 0;
    EXPECT_EQ(item->get_LineColor(&color), E_NOTIMPL);
    // Changes then go to the whole area.
    EXPECT_EQ(item->put_TextColor(0x0000FF), S_OK);
    EXPECT_EQ(doc->item_color, 0x0000FFu);
}

TEST_F(ItemTest, TheAreasFontResetsEveryRowAndItsColourSetsEveryRow)
{
    const auto own = font_of(90000), area = font_of(140000);
    for (SHORT row = 0; row < doc->item_count; ++row) {
        doc->row_fonts[row] = own;
        doc->row_colors[row] = 0x111111;
    }
    // Setting the area's font empties each row's own font, while setting the colour writes the
    // value into each row. Rows are seeded with other values beforehand so that both effects are
    // visible.
    EXPECT_EQ(item->put_ItemFont(area.get()), S_OK);
    EXPECT_EQ(doc->item_font.get(), area.get());
    EXPECT_EQ(item->put_TextColor(0x0000FF), S_OK);
    EXPECT_EQ(doc->item_color, 0x0000FFu);
    for (SHORT row = 0; row < doc->item_count; ++row) {
        EXPECT_FALSE(doc->row_fonts[row]) << row;  // rows follow the document font
        EXPECT_EQ(doc->row_colors[row], 0x0000FFu) << row;
    }

    // A document that refuses keeps the rows as they are, and its answer is passed on.
    doc->row_fonts[0] = own;
    // From here the document's own setters answer with this failure. The item has to ask the
    // document first and touch the rows only on success: row 0 keeps its font, and row 1 stays
    // 0x0000FF instead of becoming 0x222222.
    doc->item_result = E_ACCESSDENIED;
    EXPECT_EQ(item->put_ItemFont(nullptr), E_ACCESSDENIED);
    EXPECT_EQ(item->put_TextColor(0x222222), E_ACCESSDENIED);
    EXPECT_EQ(doc->row_fonts[0].get(), own.get());
    EXPECT_EQ(doc->row_colors[1], 0x0000FFu);
}

TEST_F(ItemTest, ABoundRowChangesOnlyItsOwnFontAndColour)
{
    const auto area = font_of(140000), own = font_of(90000);
    doc->item_font = area;
    doc->item_color = 0x010101;
    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    EXPECT_EQ(item->put_ItemFont(own.get()), S_OK);
    EXPECT_EQ(item->put_TextColor(0x0000FF), S_OK);
    EXPECT_EQ(doc->row_fonts[3].get(), own.get());
    EXPECT_EQ(doc->row_colors[3], 0x0000FFu);
    EXPECT_EQ(doc->item_font.get(), area.get());
    EXPECT_EQ(doc->item_color, 0x010101u);
    EXPECT_FALSE(doc->row_fonts[2]);
    // The getters follow the binding as well: they return the font and colour of row 3, although
    // the area has different ones.
    ComPtr<IFontDisp> got;
    item->get_ItemFont(got.put());
    EXPECT_EQ(got.get(), own.get());
    OLE_COLOR color = 0;
    item->get_TextColor(&color);
    EXPECT_EQ(color, 0x0000FFu);
}

TEST_F(ItemTest, DroppingTheItemKeepsTheRowButLetsTheLineGo)
{
    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    EXPECT_EQ(item->put_ItemObject(nullptr), S_OK);
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(is_title(), 0);
    EXPECT_FALSE(bound());
    // Starting from 7 shows that the getter clears its output even when it fails. Without a line
    // the two directions differ: reading answers E_NOTIMPL, while writing answers S_OK and changes
    // nothing, so the row's line stays green.
    OLE_COLOR color = 7;
    EXPECT_EQ(item->get_LineColor(&color), E_NOTIMPL);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(item->put_LineColor(0x0000FF), S_OK);
    row_line->get_Color(&color);
    EXPECT_EQ(color, 0x00FF00u);
    ComPtr<IUnknown> face;
    EXPECT_EQ(item->QueryInterface(IID_IQLine2, face.put_void()), E_NOINTERFACE);
}

TEST_F(ItemTest, OnlyItemsOfTheDocumentsOwnItemTreeAreBound)
{
    ComPtr<IRostelDocument> others;
    CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument, others.put_void());
    ASSERT_TRUE(others);
    others->Init(0);
    ComPtr<IUnknown> root;
    others->get_Root(root.put());
    ComPtr<IRostel> stranger;
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, stranger.put_void());
    // The stranger is a real node in another document's tree, so it has the right interface and is
    // refused for its tree alone, with E_INVALIDARG. An object lacking the interface gets
    // E_NOINTERFACE, as the last check shows.
    root.query<IRostel>()->Add(stranger.get());

    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    EXPECT_EQ(item->put_ItemObject(stranger.get()), E_INVALIDARG);
    EXPECT_FALSE(bound());  // the old binding is gone
    EXPECT_EQ(item->put_ItemObject(member(1)->controlling_unknown()), E_NOINTERFACE);
}

TEST_F(ItemTest, ThePartsAnswerForTheirOwnInterfaces)
{
    // Before binding: the sheet only.
    ComPtr<IUnknown> face;
    EXPECT_EQ(item->QueryInterface(IID_IQSheetDC, face.put_void()), S_OK);
    // The item hands out the document's own pointer, not a wrapper. Queries made on that face are
    // answered by the document, so a caller cannot get back to the item through it.
    EXPECT_EQ(face.get(), static_cast<IUnknown*>(static_cast<IQSheetDC*>(doc.get())));
    EXPECT_EQ(item->QueryInterface(IID_IRostel, face.put_void()), E_NOINTERFACE);
    EXPECT_EQ(item->QueryInterface(schedra::kIidRostelFieldSet, face.put_void()), E_NOINTERFACE);

    // The document's field set is taken when the document is set.
    auto fields = TestFieldSet::make();
    doc->field_set_iid = schedra::kIidRostelFieldSet;
    doc->field_set = ComPtr<IUnknown>(fields->controlling_unknown());
    // SetUp gave the item this document before it had a field set, which is why the query above
    // failed. Setting the same document again makes the item pick the field set up.
    ASSERT_EQ(item->put_Document(static_cast<IPlanwork*>(doc.get())), S_OK);
    EXPECT_EQ(item->QueryInterface(schedra::kIidRostelFieldSet, face.put_void()), S_OK);
    EXPECT_EQ(face.get(), fields->controlling_unknown());

    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    EXPECT_EQ(item->QueryInterface(IID_IRostel, face.put_void()), S_OK);
    EXPECT_EQ(schedra::unknown_of(face.get()), schedra::unknown_of(items[3].get()));
    EXPECT_EQ(item->QueryInterface(IID_IQLine2, face.put_void()), S_OK);
    EXPECT_EQ(schedra::unknown_of(face.get()), schedra::unknown_of(row_line.get()));
    doc->field_set = nullptr;
}

TEST_F(ItemTest, TheDocumentsMembersArePassedOn)
{
    auto layers = FakeLayers::make();
    doc->layers = ComPtr<IUnknown>(static_cast<IProjLayers*>(layers.get()));
    ASSERT_EQ(item->put_ItemObject(items[3].get()), S_OK);
    SHORT min = 0;
    EXPECT_EQ(item->GetMinSize(&min), S_OK);
    EXPECT_EQ(min, 5);
    // The item adds its bound row to the request, so the layers are asked about row 3 and their
    // answer of 5 is returned unchanged.
    EXPECT_EQ(layers->min_size_rows, std::vector<SHORT>{3});
    EXPECT_EQ(item->NotifyChanged(), S_OK);
    EXPECT_EQ(doc->views_notified, 1);
    auto field = member(2);
    EXPECT_EQ(item->InsertAfterItemFieldString(4, field->controlling_unknown()), S_OK);
    EXPECT_EQ(item->RemoveItemField(field->controlling_unknown()), S_OK);
    // The fake document logs an insertion with its position and a removal with -1, so one list
    // checks both calls, their arguments and their order.
    const std::vector<std::pair<SHORT, IUnknown*>> edits = {{4, field->controlling_unknown()},
                                                            {-1, field->controlling_unknown()}};
    EXPECT_EQ(doc->field_edits, edits);
    doc->layers = nullptr;
}

TEST_F(ItemTest, ItsJsonIsTheDocumentsBackup)
{
    platform::Bstr json;
    ASSERT_EQ(item->GetJson(json.put()), S_OK);
    EXPECT_EQ(common::BstrToUtf8(json.get()), R"({"doc":1})");
    EXPECT_EQ(item->SetJson(bstr(R"({"doc":2})").get()), S_OK);
    EXPECT_EQ(doc->backup, R"({"doc":2})");
    EXPECT_EQ(doc->backup_requests, (std::vector<std::string>{"GET jsonbackup", "POST jsonbackup"}));

    // Requests to the item itself do nothing.
    platform::Bstr status, out;
    // The body differs from the stored backup, so a request that did reach the document would show
    // in the text as well as in the request count.
    EXPECT_EQ(item->Post(bstr("jsonbackup").get(), bstr("{}").get(), status.put()), S_OK);
    EXPECT_EQ(item->Get(bstr("jsonbackup").get(), out.put(), status.put()), S_OK);
    EXPECT_EQ(doc->backup_requests.size(), 2u);
    EXPECT_EQ(doc->backup, R"({"doc":2})");
}

TEST_F(ItemTest, TheColoursAndTheFontAreOfferedToTheStockPages)
{
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(item->QueryInterface(IID_IPerPropertyBrowsing, browsing.put_void()), S_OK);
    CLSID page{};
    EXPECT_EQ(browsing->MapPropertyToPage(3, &page), S_OK);  // ItemFont
    EXPECT_EQ(page, schedra::kStockFontPage);
    for (DISPID color : {4, 5}) {  // TextColor, LineColor
        EXPECT_EQ(browsing->MapPropertyToPage(color, &page), S_OK);
        EXPECT_EQ(page, CLSID_StockColorPage);
    }
    // Dispatch id 6 lies just past the three properties that have a page, and it must be refused
    // rather than given a default page.
    EXPECT_EQ(browsing->MapPropertyToPage(6, &page), E_INVALIDARG);
}

}  // namespace
}  // namespace schedra_test
