// The built library's class is found by class identifier and by both ProgIDs.
#include <common/testing/registration.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <tablonpreset/tablonpreset.h>

namespace {

TEST(Registration, TablonSystem)
{
    CoInitialize(nullptr);
    common::testing::expect_registered(
        {&CLSID_TablonSystem, u"Tablonpreset.TablonSystem.1", u"Tablonpreset.TablonSystem", &IID_ITablonSystem});
    CoUninitialize();
}

TEST(Registration, TablonImpl)
{
    CoInitialize(nullptr);
    common::testing::expect_registered(
        {&CLSID_TablonImpl, u"Tablonpreset.TablonImpl.1", u"Tablonpreset.TablonImpl", &IID_ITablonImpl});
    CoUninitialize();
}

TEST(Registration, TablonSysProp)
{
    CoInitialize(nullptr);
    // A page has no persistence face: created by identifier, and named by both ProgIDs.
    platform::ComPtr<IPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(CLSID_TablonSysProp, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()),
              S_OK);
    for (const char16_t* name : {u"Tablonpreset.TablonSysProp.1", u"Tablonpreset.TablonSysProp"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, CLSID_TablonSysProp);
    }
    CoUninitialize();
}

}  // namespace
