// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the build tree's registry store, without linking the library.
#include <common/release_check.h>
#include <common/testing/registration.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <calrest/calrest.h>

#include "test_util.h"

using platform::ComPtr;

namespace {

class Registered : public testing::Test {
protected:
    void SetUp() override
    {
        calrest_test::use_private_registry();
        CoInitialize(nullptr);
    }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Registered, ClassesAreCreatedByClsidAndProgId)
{
    const common::testing::RegisteredClass cases[] = {
        {&CLSID_YMaster, u"Calrest.YMaster.1", u"Calrest.YMaster", &IID_IYMaster},
        {&CLSID_WMaster, u"Calrest.WMaster.1", u"Calrest.WMaster", &IID_IWMaster},
        {&CLSID_YMasterLib, u"Calrest.YMasterLib.1", u"Calrest.YMasterLib", &IID_IYMasterLib},
        {&CLSID_WMasterLib, u"Calrest.WMasterLib.1", u"Calrest.WMasterLib", &IID_IWMasterLib},
    };
    for (const auto& c : cases) {
        ComPtr<IUnknown> object;
        ASSERT_NO_FATAL_FAILURE(common::testing::expect_registered(c, &object));
        // Every class answers the version face of the library.
        auto version = object.query<IQReleaseCheck>();
        ASSERT_TRUE(version);
        platform::Bstr file_version;
        EXPECT_EQ(version->GetFileVersion(file_version.put()), S_OK);
        EXPECT_FALSE(file_version.empty());
    }
}

TEST_F(Registered, LibrariesMadeByClassIdentifierWorkTogether)
{
    ComPtr<IYMasterLib> lib;
    ASSERT_EQ(CoCreateInstance(CLSID_YMasterLib, nullptr, CLSCTX_INPROC_SERVER, IID_IYMasterLib, lib.put_void()), S_OK);
    ComPtr<IYMaster> master;
    ASSERT_EQ(CoCreateInstance(CLSID_YMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IYMaster, master.put_void()), S_OK);
    master->put_IsHoliday(1, 1, 1);
    ASSERT_EQ(lib->Add(platform::Bstr(u"元日").get(), master.detach()), S_OK);  // the library takes it over
    lib->put_Default(platform::Bstr(u"元日").get());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(lib->GetDefaultMaster(copy.put()), S_OK);
    LONG v = 0;
    copy.query<IYMaster>()->get_IsHoliday(1, 1, &v);
    EXPECT_EQ(v, 1);

    // An outer object may hold a library as its inner part.
    common::testing::NullOuter outer;
    ComPtr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(CLSID_WMasterLib, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    EXPECT_TRUE(inner.query<IWMasterLib>());
}

}  // namespace
