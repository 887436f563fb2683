// The built library's classes are found by class identifier and by both ProgIDs.
#include <common/testing/registration.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <tablonstore/tablonstore.h>

namespace {

TEST(Registration, ClassesOfTheLibrary)
{
    // COM has to be initialised before the class lookups and creations below; the closing
    // CoUninitialize balances this call.
    CoInitialize(nullptr);
    common::testing::expect_registered(
        {&CLSID_QDrawObj, u"Tablonstore.QDrawObj.1", u"Tablonstore.QDrawObj", &IID_IQDrawObj});

    // The form document made by class identifier is a working, empty A3 landscape form.
    platform::ComPtr<IUnknown> made;
    common::testing::expect_registered({&CLSID_TablonDocument, u"Tablonstore.TablonDocument.1",
                                        u"Tablonstore.TablonDocument", &IID_ITablonDocument},
                                       &made);
    if (auto form = made.query<ITablonDocument>()) {
        // Starts at -1, so a getter that returns S_OK without writing its result cannot pass for
        // an empty form.
        SHORT count = -1;
        EXPECT_EQ(form->GetElemCount(&count), S_OK);
        EXPECT_EQ(count, 0);
        LONG width = 0;
        EXPECT_EQ(form->get_PaperWidth(&width), S_OK);
        // 2970 is the 297 mm short side of A3 in tenths of a millimetre, so the width is that of
        // the upright sheet even though the form is landscape.
        EXPECT_EQ(width, 2970);
    } else {
        ADD_FAILURE() << "the registered form has no ITablonDocument";
    }
    // Released before CoUninitialize, as no object may outlive the COM library.
    made.reset();

    platform::ComPtr<ITablonNotifySink> sink;
    // ASSERT rather than EXPECT, because the next call goes through the pointer.
    ASSERT_EQ(
        CoCreateInstance(CLSID_TablonNotifySink, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonNotifySink, sink.put_void()),
        S_OK);
    EXPECT_EQ(sink->OnChanged(-1, nullptr), S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"Tablonstore.TablonNotifySink", &found), S_OK);
    EXPECT_EQ(found, CLSID_TablonNotifySink);
    sink.reset();
    CoUninitialize();
}

}  // namespace
