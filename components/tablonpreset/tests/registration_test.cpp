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

}  // namespace
