// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the build tree's registry store, without linking the library.
#include <common/release_check.h>
#include <common/testing/registration.h>

#include "test_util.h"

namespace {

using spanset_test::TermTest;

TEST_F(TermTest, ClassesAreCreatedByClsidAndProgId)
{
    const common::testing::RegisteredClass cases[] = {
        {&CLSID_ProjTemplate, u"Spanset.ProjTemplate.1", u"Spanset.ProjTemplate", &IID_IProjTemplate},
    };
    for (const auto& c : cases) {
        platform::ComPtr<IUnknown> object;
        ASSERT_NO_FATAL_FAILURE(common::testing::expect_registered(c, &object));
        EXPECT_TRUE(object.query<IQReleaseCheck>());
    }
}

TEST_F(TermTest, ThePageIsCreatedByClsidAndProgId)
{
    platform::ComPtr<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_ProjNewProp, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()),
              S_OK);
    for (const char16_t* name : {u"Spanset.ProjNewProp.1", u"Spanset.ProjNewProp"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, CLSID_ProjNewProp);
    }
}

TEST_F(TermTest, TheTemplateIsAggregatable)
{
    common::testing::NullOuter outer;
    platform::ComPtr<IUnknown> inner;
    ASSERT_EQ(CoCreateInstance(CLSID_ProjTemplate, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    EXPECT_TRUE(inner);
}

}  // namespace
