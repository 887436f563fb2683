// The view's faces for script hosts and data transfer, and the module bitmaps it keeps.
#include <platform/gdi/api.h>
#include <platform/ui/data_transfer.h>

#include "module_bitmaps.h"
#include "view_fixture.h"

namespace arrowpane_test {
namespace {

class ViewFacesTest : public ViewFixture {
protected:
    // Reads one pixel through a temporary memory context. The former bitmap is selected back
    // before the context goes, because a bitmap can't be deleted, or selected into another
    // context, while it is still selected here.
    static COLORREF bitmap_pixel(HBITMAP bitmap, int x, int y)
    {
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        const HGDIOBJ before = SelectObject(dc.get(), bitmap);
        const COLORREF colour = GetPixel(dc.get(), x, y);
        SelectObject(dc.get(), before);
        return colour;
    }
};

TEST_F(ViewFacesTest, TheSafetyAndDataFacesBelongToTheViewAndAnswerWithoutRendering)
{
    auto view = host();
    auto safety = view.query<IObjectSafety>();
    auto data = view.query<IDataObject>();
    auto pages = view.query<ISpecifyPropertyPages>();
    ASSERT_TRUE(safety && data && pages);
    // The casts choose each face's own IUnknown, so the queries start from that face. COM requires
    // all of them to lead to the same identity pointer, and from each the view's main interface
    // must be reachable again.
    for (IUnknown* face : {static_cast<IUnknown*>(safety.get()), static_cast<IUnknown*>(data.get())}) {
        ComPtr<IUnknown> identity;
        ASSERT_EQ(face->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
        EXPECT_EQ(identity.get(), view.query<IUnknown>().get()) << "one object behind every face";
        ComPtr<IProjView> back;
        EXPECT_EQ(face->QueryInterface(IID_IProjView, back.put_void()), S_OK);
    }

    // Safe for untrusted callers and data, and whatever the host asks for is accepted.
    constexpr DWORD kBoth = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    for (const IID* iid : {&IID_IDispatch, &IID_IPersistStreamInit}) {
        DWORD supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, kBoth);
        EXPECT_EQ(enabled, kBoth);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*iid, kBoth, kBoth), S_OK);
    }
    DWORD supported = 0;
    // Both outputs are required: leaving out just one is refused.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);

    // The view hands out no data of its own: every format is refused, none is listed, nobody is
    // advised, and missing arguments are refused before anything else.
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    EXPECT_EQ(data->QueryGetData(&format), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
    // The format would be refused anyway, so E_INVALIDARG here shows that the missing medium is
    // noticed first.
    EXPECT_EQ(data->GetData(&format, nullptr), E_INVALIDARG);
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
    ComPtr<IEnumFORMATETC> formats;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), E_NOTIMPL);
    EXPECT_FALSE(formats);
    // Starts at 7 so that the zero checked below must have been written by the refused call.
    DWORD connection = 7;
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(connection, 0u);

    CAUUID list{};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
}

TEST_F(ViewFacesTest, EachViewOwnsItsThreeModuleBitmapsFromConstruction)
{
    auto first = host();
    auto second = host();
    for (WORD id : arrowpane::kViewBitmaps) {
        const HBITMAP mine = impl(first.get())->view_bitmap(id);
        ASSERT_TRUE(mine) << id;
        // Separate handles mean that one view can delete its bitmaps without taking them from
        // another.
        EXPECT_NE(mine, impl(second.get())->view_bitmap(id)) << "each view makes its own copy of " << id;
        BITMAP info{};
        // GetObjectW returns 0 on failure, in which case the sizes below would mean nothing.
        ASSERT_NE(GetObjectW(mine, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 16) << id;
        EXPECT_EQ(info.bmHeight, 16) << id;
    }
    EXPECT_FALSE(impl(first.get())->view_bitmap(arrowpane::kToolboxBitmap)) << "not one of the view's";
    EXPECT_FALSE(impl(first.get())->view_bitmap(215));
}

TEST_F(ViewFacesTest, TheModuleHoldsItsBitmapsAndTheCornerMarksPointOppositeWays)
{
    for (WORD id : arrowpane::kBitmapResources) {
        // Each load hands over a bitmap for the caller to delete, which the owner does at the end
        // of every pass.
        platform::GdiOwner<HBITMAP> bitmap(arrowpane::LoadModuleBitmap(id));
        EXPECT_TRUE(bitmap) << id;
    }
    // Identifiers without a bitmap give a null handle. WORD is spelled out for each so that the
    // braced list has a single element type.
    for (WORD id : {WORD{0}, WORD{215}, WORD{218}})
        EXPECT_EQ(arrowpane::LoadModuleBitmap(id), nullptr) << id;

    platform::GdiOwner<HBITMAP> collapsed(arrowpane::LoadModuleBitmap(arrowpane::kCollapsedCornerBitmap));
    platform::GdiOwner<HBITMAP> expanded(arrowpane::LoadModuleBitmap(arrowpane::kExpandedCornerBitmap));
    const COLORREF mark = RGB(64, 64, 96);
    // The collapsed mark's tip is on the right, the expanded one's on the left.
    EXPECT_EQ(bitmap_pixel(collapsed.get(), 1, 1), RGB(224, 224, 232));
    EXPECT_EQ(bitmap_pixel(collapsed.get(), 11, 8), mark);
    // Row 3 is sampled left and right of the middle, at x 5 and x 11. The two must differ, or the
    // mark would point neither way; on the expanded mark, x 11 is coloured and x 5 is not.
    EXPECT_NE(bitmap_pixel(collapsed.get(), 5, 3), bitmap_pixel(collapsed.get(), 11, 3));
    EXPECT_EQ(bitmap_pixel(expanded.get(), 1, 1), RGB(232, 224, 224));
    EXPECT_EQ(bitmap_pixel(expanded.get(), 5, 8), mark);
    EXPECT_EQ(bitmap_pixel(expanded.get(), 11, 3), mark);
    EXPECT_NE(bitmap_pixel(expanded.get(), 5, 3), mark);
}

}  // namespace
}  // namespace arrowpane_test
