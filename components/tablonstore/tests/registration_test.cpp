// The built library's classes are found by class identifier and by both ProgIDs; the form
// document stays unregistered until it reads and writes its forms.
#include <common/testing/registration.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <tablonstore/tablonstore.h>

namespace {

TEST(Registration, ClassesOfTheLibrary)
{
    CoInitialize(nullptr);
    common::testing::expect_registered(
        {&CLSID_QDrawObj, u"Tablonstore.QDrawObj.1", u"Tablonstore.QDrawObj", &IID_IQDrawObj});

    platform::ComPtr<ITablonNotifySink> sink;
    ASSERT_EQ(
        CoCreateInstance(CLSID_TablonNotifySink, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonNotifySink, sink.put_void()),
        S_OK);
    EXPECT_EQ(sink->OnChanged(-1, nullptr), S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"Tablonstore.TablonNotifySink", &found), S_OK);
    EXPECT_EQ(found, CLSID_TablonNotifySink);
    sink.reset();

    platform::ComPtr<IUnknown> form;
    EXPECT_TRUE(
        FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, form.put_void())));
    CoUninitialize();
}

}  // namespace
