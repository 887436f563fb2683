// Colours, global memory blocks and enumerators.
#include <platform/com.h>

#include <gtest/gtest.h>

#include <cstring>

using platform::ComPtr;
using platform::Variant;

namespace {

TEST(Colours, TranslatesRgbAndSystemIndices)
{
    COLORREF c = 0;
    EXPECT_EQ(OleTranslateColor(RGB(1, 2, 3), nullptr, &c), S_OK);
    EXPECT_EQ(c, RGB(1, 2, 3));
    EXPECT_EQ(OleTranslateColor(ole_system_color(COLOR_WINDOW), nullptr, &c), S_OK);
    EXPECT_EQ(c, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(c, RGB(255, 255, 255));
    EXPECT_EQ(OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &c), S_OK);
    EXPECT_EQ(c, RGB(240, 240, 240));
    EXPECT_EQ(OleTranslateColor(0x02102030u, nullptr, &c), S_OK);
    EXPECT_EQ(c, 0x102030u);
    c = 7;
    for (OLE_COLOR bad : {0x80000000u | 25u, 0x80000000u | 31u, 0x80010005u, 0x01000003u, 0xFF000000u, 0xFFFFFFFFu})
        EXPECT_EQ(OleTranslateColor(bad, nullptr, &c), E_INVALIDARG) << std::hex << bad;
    EXPECT_EQ(c, 7u);
    EXPECT_EQ(OleTranslateColor(RGB(9, 9, 9), nullptr, nullptr), S_OK);  // validation only
    EXPECT_EQ(GetSysColor(99), 0u);

    ASSERT_TRUE(platform::set_sys_color(COLOR_HIGHLIGHT, RGB(1, 1, 1)));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(1, 1, 1));
    platform::set_sys_color_defaults();
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
}

TEST(GlobalMemory, LockResizeAndFree)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    std::memcpy(p, "abcdefgh", 8);
    EXPECT_EQ(GlobalLock(h), p);  // locks nest
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // not locked any more

    ASSERT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 32u);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(p[i], 0);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 4, 0), h);
    EXPECT_EQ(GlobalSize(h), 4u);

    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);

    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    // A freed handle is refused, never touched.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(1) << 50), nullptr);

    platform::GlobalMemory owned(GlobalAlloc(GHND, 8));
    platform::GlobalLockGuard guard(owned.get());
    EXPECT_EQ(guard.size(), 8u);
}

TEST(Enumerators, WalkACopyWithClonesOfTheirOwn)
{
    std::vector<Variant> items{Variant(LONG(1)), Variant(u"two"), Variant(3.0)};
    ComPtr<IEnumVARIANT> e;
    ASSERT_EQ(platform::create_variant_enum(items, e.put()), S_OK);
    items.clear();  // the enumerator holds its own copy

    VARIANT v[2];
    ULONG got = 0;
    ASSERT_EQ(e->Next(2, v, &got), S_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(v[0].lVal, 1);
    EXPECT_EQ(platform::bstr_view(v[1].bstrVal), u"two");
    VariantClear(&v[0]);
    VariantClear(&v[1]);

    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    ASSERT_EQ(e->Next(2, v, &got), S_FALSE);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(v[0].dblVal, 3.0);
    EXPECT_EQ(e->Next(1, v, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(clone->Next(1, v, nullptr), S_OK);  // the clone kept its position
    EXPECT_EQ(v[0].vt, VT_R8);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Next(2, v, nullptr), E_INVALIDARG);  // more than one needs a count

    // Objects come out as VT_DISPATCH when they have IDispatch, and with a reference each.
    ComPtr<IEnumUnknown> ue;
    ComPtr<IEnumVARIANT> ve;
    ComPtr<IClassFactory> f;
    ASSERT_EQ(platform::ClassFactory::create_instance(nullptr, IID_IClassFactory, f.put_void(), nullptr), S_OK);
    std::vector<ComPtr<IUnknown>> objs{f.query<IUnknown>()};
    ASSERT_EQ(platform::create_variant_enum(objs, ve.put()), S_OK);
    ASSERT_EQ(ve->Next(1, v, nullptr), S_OK);
    EXPECT_EQ(v[0].vt, VT_UNKNOWN);
    EXPECT_TRUE(platform::same_object(v[0].punkVal, f.get()));
    VariantClear(&v[0]);
    ASSERT_EQ(platform::create_unknown_enum(objs, ue.put()), S_OK);
    IUnknown* u = nullptr;
    ASSERT_EQ(ue->Next(1, &u, nullptr), S_OK);
    EXPECT_TRUE(platform::same_object(u, f.get()));
    u->Release();
}

TEST(Enumerators, CauuidIsATaskMemoryCopy)
{
    const GUID pages[] = {IID_IDispatch, IID_IUnknown};
    CAUUID ca{};
    ASSERT_EQ(platform::fill_cauuid(&ca, pages, 2), S_OK);
    ASSERT_EQ(ca.cElems, 2u);
    EXPECT_EQ(ca.pElems[1], IID_IUnknown);
    CoTaskMemFree(ca.pElems);
    ASSERT_EQ(platform::fill_cauuid(&ca, nullptr, 0), S_OK);
    EXPECT_EQ(ca.pElems, nullptr);
}

}  // namespace
