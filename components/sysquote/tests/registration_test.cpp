// The built library's classes are found by class identifier and by both ProgIDs.
#include <common/testing/registration.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <sysquote/sysquote.h>

namespace {

TEST(Registration, ClassesOfTheLibrary)
{
    CoInitialize(nullptr);
    using common::testing::RegisteredClass;
    for (const RegisteredClass& c :
         {RegisteredClass{&CLSID_QSysquote, u"Sysquote.QSysquote.1", u"Sysquote.QSysquote", &IID_IQSysquote},
          RegisteredClass{&CLSID_SysquoteItem, u"Sysquote.SysquoteItem.1", u"Sysquote.SysquoteItem",
                          &IID_ISysquoteItem}})
        common::testing::expect_registered(c);

    // The page and the empty class store nothing: created and named only.
    platform::ComPtr<IUnknown> page, simple;
    EXPECT_EQ(CoCreateInstance(CLSID_QSysquoteProp, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()),
              S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_QSimple, nullptr, CLSCTX_INPROC_SERVER, IID_IQSimple, simple.put_void()), S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"Sysquote.QSimple", &found), S_OK);
    EXPECT_EQ(found, CLSID_QSimple);
    EXPECT_EQ(CLSIDFromProgID(u"Sysquote.QSysquoteProp.1", &found), S_OK);
    EXPECT_EQ(found, CLSID_QSysquoteProp);
    page.reset();
    simple.reset();
    CoUninitialize();
}

}  // namespace
