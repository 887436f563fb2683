/*
 * Builds a planwork document through COM for each test and holds two interfaces to that one
 * object, doc and sheet_face. Tests call the COM face and also reach the same object's SheetState
 * through impl() and sheet(), so what one side sets can be checked on the other. The row helpers
 * replace the whole row list and finish by rebuilding the row start table; the print tables are
 * left to the caller.
 */
#pragma once
// A real project document (set up without a system object) whose sheet a test shapes directly:
// rows of given heights, metrics, fonts.
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>

#include <initializer_list>

#include "planwork.h"
#include "proj_layer.h"
#include "sheet_rows.h"
#include "test_util.h"

namespace schedra_test {

class SheetTest : public SchedraTest {
protected:
    void SetUp() override
    {
        // The base set-up and the class registrations come before CoCreateInstance, which finds
        // the classes by their CLSIDs.
        SchedraTest::SetUp();
        register_class(CLSID_Planwork, &platform::create_class_instance<schedra::CPlanwork>);
        register_class(CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>);
        ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        doc->put_ViewMode(1);
        ASSERT_EQ(doc->Init(0), S_OK);
        sheet_face = doc.query<IQSheetDC>();
        ASSERT_TRUE(sheet_face);
    }
    void TearDown() override
    {
        // The second interface goes first, then the document is closed with Init(1) and released,
        // all before the base tears down. The null check matters because gtest runs TearDown even
        // when an assertion in SetUp stopped before doc was filled.
        sheet_face = nullptr;
        if (doc) doc->Init(1);
        doc = nullptr;
        SchedraTest::TearDown();
    }
    // The downcast holds because SetUp registered CPlanwork for the CLSID. The pointer adds no
    // reference, so it is good only while doc is held.
    schedra::CPlanwork* impl() { return static_cast<schedra::CPlanwork*>(doc.get()); }
    schedra::SheetState& sheet() { return impl()->sheet(); }

    // Item rows of the given heights, with the row start table built.
    void set_rows(std::initializer_list<SHORT> heights)
    {
        sheet().items = std::make_unique<schedra::SheetRowList>();
        for (SHORT h : heights) {
            auto row = schedra::CreateItemRow();
            row->height = h;
            sheet().items->push_back(std::move(row));
        }
        // Heights 2, 1, 3 give the starts 0, 2, 3, 6; the last entry is the end of the last row.
        sheet().BuildRowStarts();
    }
    // Items named "item 0" ... in the document's item tree, one row each (height 1), in order.
    void add_rows_with_items(int count)
    {
        ComPtr<IRostelDocument> items = doc.query<IRostelDocument>();
        ASSERT_TRUE(items);
        items->Init(0);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        ASSERT_TRUE(root);
        sheet().items = std::make_unique<schedra::SheetRowList>();
        for (int i = 0; i < count; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            item->put_Name(bstr("item " + std::to_string(i)).get());
            root.query<IRostel>()->Add(item.get());
            auto row = schedra::CreateItemRow();
            // The row keeps the item's IUnknown, the one pointer COM guarantees to be the same on
            // each query, so items can be compared by address.
            item->QueryInterface(IID_IUnknown, row->item.put_void());
            sheet().items->push_back(std::move(row));
        }
        sheet().BuildRowStarts();
    }
    static ComPtr<IFontDisp> make_font(LONGLONG points, const char16_t* face = u"ＭＳ ゴシック")
    {
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.lpstrName = const_cast<LPOLESTR>(face);
        // A CY counts ten-thousandths: 12 points are stored as 120000.
        desc.cySize.int64 = points * 10000;
        desc.sWeight = 400;
        ComPtr<IFontDisp> font;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
        return font;
    }

    ComPtr<IPlanwork> doc;
    ComPtr<IQSheetDC> sheet_face;
};

}  // namespace schedra_test
