// The meta form is found in the build's store by class identifier and both ProgIDs, and the form
// it makes is the print-form library's registered document.
#include <common/first_start.h>
#include <common/testing/registration.h>
#include <sysquote/iqsysclass.h>
#include <tablonstore/itablondocument.h>

#include "test_util.h"

namespace templex_test {
namespace {

TEST_F(MetaTest, TheMetaFormIsRegisteredAndMakesTheRegisteredForm)
{
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    ComPtr<IUnknown> made;
    common::testing::expect_registered(
        {&CLSID_VeltaMetaForm, u"Templex.VeltaMetaForm.1", u"Templex.VeltaMetaForm", &IID_IVeltaMetaForm}, &made);
    auto sys_class = made.query<IQSysClass>();
    ASSERT_TRUE(sys_class);
    IUnknown* form_unk = nullptr;
    ASSERT_EQ(sys_class->CreateDefaultForm(&form_unk), S_OK);
    ASSERT_NE(form_unk, nullptr);
    ComPtr<IUnknown> form_owned(form_unk);
    form_unk->Release();
    auto form = form_owned.query<ITablonDocument>();
    ASSERT_TRUE(form);
    SHORT count = 0;
    EXPECT_EQ(form->GetElemCount(&count), S_OK);
    EXPECT_EQ(count, 16);
    auto persist = form_owned.query<IPersist>();
    ASSERT_TRUE(persist);
    CLSID own{};
    EXPECT_EQ(persist->GetClassID(&own), S_OK);
    EXPECT_EQ(own, CLSID_TablonDocument);
}

}  // namespace
}  // namespace templex_test
