// The built library's class is found by class identifier and by both ProgIDs, and its folder
// names are reached by name through the dispatch face; it answers the version face and can be
// aggregated.
#include <common/release_check.h>
#include <common/testing/registration.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <shellmate/shellmate.h>

TEST(Registration, TheHelperClassOfTheLibrary)
{
    CoInitialize(nullptr);
    for (const char16_t* prog_id : {u"Shellmate.SLMShelHelper.1", u"Shellmate.SLMShelHelper"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(prog_id, &found), S_OK);
        EXPECT_EQ(found, CLSID_SLMShelHelper);
    }
    platform::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(CoCreateInstance(CLSID_SLMShelHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, dispatch.put_void()),
              S_OK);
    EXPECT_TRUE(dispatch.query<ISLMShelHelper>());
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"SearchDirectory");
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 9);
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(platform::dispatch_get_property(dispatch.get(), id, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(value.bstrVal), u"DefSearches");
    VariantClear(&value);
    // The version face of the library that holds it.
    EXPECT_TRUE(dispatch.query<IQReleaseCheck>());
    dispatch.reset();

    // An outer object may hold a helper as its inner part.
    common::testing::NullOuter outer;
    platform::ComPtr<IUnknown> inner;
    ASSERT_EQ(CoCreateInstance(CLSID_SLMShelHelper, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()),
              S_OK);
    EXPECT_TRUE(inner.query<ISLMShelHelper>());
    inner.reset();
    CoUninitialize();
}
