// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the build tree's registry store, without linking the library.
#include <common/release_check.h>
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
    struct Case {
        const CLSID* clsid;
        const char16_t* prog_id;
        const char16_t* vi_prog_id;
        const IID* iid;
    };
    const Case cases[] = {
        {&CLSID_YMaster, u"Calrest.YMaster.1", u"Calrest.YMaster", &IID_IYMaster},
        {&CLSID_WMaster, u"Calrest.WMaster.1", u"Calrest.WMaster", &IID_IWMaster},
        {&CLSID_YMasterLib, u"Calrest.YMasterLib.1", u"Calrest.YMasterLib", &IID_IYMasterLib},
        {&CLSID_WMasterLib, u"Calrest.WMasterLib.1", u"Calrest.WMasterLib", &IID_IWMasterLib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << platform::guid_to_string(*c.clsid));
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.put_void()), S_OK);
        for (const char16_t* name : {c.prog_id, c.vi_prog_id}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, *c.clsid);
        }
        CLSID own{};
        ASSERT_EQ(object.query<IPersistStreamInit>()->GetClassID(&own), S_OK);
        EXPECT_EQ(own, *c.clsid);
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
    struct Outer : IUnknown {
        HRESULT QueryInterface(REFIID, void** ppv) override
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    ComPtr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(CLSID_WMasterLib, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    EXPECT_TRUE(inner.query<IWMasterLib>());
}

}  // namespace
