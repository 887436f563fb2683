// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the registry store of the build tree, without linking the library.
#include <common/testing/registration.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <penline/penline.h>

using platform::ComPtr;

namespace {

class Registered : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(Registered, ClassesAreCreatedByClsidAndProgId)
{
    const common::testing::RegisteredClass cases[] = {
        {&CLSID_QLine2, u"Penline.QLine2.1", u"Penline.QLine2", &IID_IQLine2},
        {&CLSID_QRect2, u"Penline.QRect2.1", u"Penline.QRect2", &IID_IQRect2},
        {&CLSID_QLine, u"Penline.QLine.1", u"Penline.QLine", &IID_IQLine},
        {&CLSID_QRect, u"Penline.QRect.1", u"Penline.QRect", &IID_IQRect},
    };
    for (const auto& c : cases)
        common::testing::expect_registered(c);
}

TEST_F(Registered, BoxesAggregateAndCarryTheirFrame)
{
    ComPtr<IQRect2> box;
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()), S_OK);
    ComPtr<IUnknown> frame;
    ASSERT_EQ(box->get_Line(frame.put()), S_OK);
    ComPtr<IQLine2> line;
    EXPECT_EQ(frame->QueryInterface(line.put()), S_OK);

    // An outer object may hold a line as its inner part: only IUnknown may be asked for.
    common::testing::NullOuter outer;
    ComPtr<IUnknown> inner;
    EXPECT_EQ(CoCreateInstance(CLSID_QLine2, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    ComPtr<IQLine2> through_inner;
    EXPECT_EQ(inner->QueryInterface(through_inner.put()), S_OK);
    void* refused = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_QLine2, &outer, CLSCTX_INPROC_SERVER, IID_IQLine2, &refused),
              CLASS_E_NOAGGREGATION);
}

}  // namespace
