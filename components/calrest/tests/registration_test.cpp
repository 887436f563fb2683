// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the build tree's registry store, without linking the library.
#include <common/release_check.h>
#include <common/testing/registration.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/ui/propertypage.h>

#include <gtest/gtest.h>

#include <calrest/calrest.h>

#include "test_util.h"

using platform::ComPtr;

namespace {

// Creates the library's classes through CoCreateInstance and knows them only by their public
// interfaces, so a class that is built but not registered fails here. The fixture picks the
// registry store before it starts COM, since class lookup depends on that store. One table covers
// masters and libraries, another the controls and pages, where a toolbox number of 0 marks a page.
// Between them, one test passes a master into a library and creates a library inside an outer
// object.
class Registered : public testing::Test {
protected:
    void SetUp() override
    {
        // A store already named in the environment is kept; otherwise one temporary store serves
        // the whole process.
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
        // A fatal failure inside the helper returns only from the helper. The macro ends the test
        // here, before the query below would use an empty object.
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
    // The flag is set before the hand-over, because detach() leaves this pointer empty.
    master->put_IsHoliday(1, 1, 1);
    // detach() gives up the reference without releasing it, so exactly one reference passes to the
    // library.
    ASSERT_EQ(lib->Add(platform::Bstr(u"元日").get(), master.detach()), S_OK);  // the library takes it over
    // The default is chosen by name, so the text must match the one given to Add.
    lib->put_Default(platform::Bstr(u"元日").get());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(lib->GetDefaultMaster(copy.put()), S_OK);
    LONG v = 0;
    // The default comes back as a plain IUnknown and is queried for the master face; the flag set
    // before Add must still be there.
    copy.query<IYMaster>()->get_IsHoliday(1, 1, &v);
    EXPECT_EQ(v, 1);

    // An outer object may hold a library as its inner part.
    common::testing::NullOuter outer;
    // Declared after outer, so it is released first and the inner part never outlives its outer
    // object.
    ComPtr<IUnknown> inner;
    // COM allows only IID_IUnknown to be requested when an outer object is given, so the library's
    // own interface is queried afterwards.
    EXPECT_EQ(CoCreateInstance(CLSID_WMasterLib, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    EXPECT_TRUE(inner.query<IWMasterLib>());
}

// The controls and pages are made by class identifier and ProgID; the controls are also
// registered as insertable controls with their miscellaneous status and toolbox picture.
TEST_F(Registered, ControlsAndPagesAreRegistered)
{
    struct Case {
        const CLSID* clsid;
        const char16_t* prog_id;
        const IID* iid;
        int toolbox;  // 0 for a page
    };
    // Each class is looked up by one form of its ProgID, four with the version suffix and two
    // without.
    const Case cases[] = {
        {&CLSID_YMstView, u"Calrest.YMstView.1", &IID_IYMstView, 105},
        {&CLSID_WMstView, u"Calrest.WMstView", &IID_IWMstView, 108},
        {&CLSID_DMstView, u"Calrest.DMstView.1", &IID_IDMstView, 111},
        {&CLSID_YMasterProp, u"Calrest.YMasterProp.1", &IID_IPropertyPage, 0},
        {&CLSID_WMasterProp, u"Calrest.WMasterProp", &IID_IPropertyPage, 0},
        {&CLSID_YMstLibProp, u"Calrest.YMstLibProp.1", &IID_IPropertyPage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::guid_to_string(*c.clsid));
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.put_void()), S_OK);
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(c.prog_id, &found), S_OK);
        EXPECT_EQ(found, *c.clsid);
        const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(*c.clsid);
        platform::RegKey insertable;
        // Compares two truths: the key must exist for a control and must be missing for a page.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, (key + u"\\Insertable").c_str(), 0, KEY_READ, insertable.put()) ==
                      ERROR_SUCCESS,
                  c.toolbox != 0);
        // Pages end here, as the remaining checks concern controls alone.
        if (!c.toolbox) continue;
        DWORD misc = 0;
        EXPECT_EQ(object.query<IOleObject>()->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
        EXPECT_EQ(misc, 131473u);
        platform::RegKey toolbox;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, (key + u"\\ToolboxBitmap32").c_str(), 0, KEY_READ, toolbox.put()),
                  ERROR_SUCCESS);
        char16_t text[1024] = {};
        // The size goes in as bytes, 2048 for 1024 characters. The zeroed buffer keeps the text
        // terminated if the stored value is shorter.
        DWORD size = sizeof text;
        ASSERT_EQ(RegQueryValueEx(toolbox.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
                  ERROR_SUCCESS);
        // Only the end is compared, because the module path before it depends on where the library
        // was built. For YMstView the text must end in ", 105".
        const std::string suffix = ", " + std::to_string(c.toolbox);
        EXPECT_TRUE(std::u16string(text).ends_with(std::u16string(suffix.begin(), suffix.end())));
    }
}

}  // namespace
