// The built library registers its classes: they are created by class identifier and by both
// forms of their ProgIDs from the registry store of the build tree, without linking the library.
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
    struct Case {
        const CLSID* clsid;
        const char16_t* prog_id;
        const char16_t* vi_prog_id;
        const IID* iid;
    };
    const Case cases[] = {
        {&CLSID_QLine2, u"Penline.QLine2.1", u"Penline.QLine2", &IID_IQLine2},
        {&CLSID_QRect2, u"Penline.QRect2.1", u"Penline.QRect2", &IID_IQRect2},
        {&CLSID_QLine, u"Penline.QLine.1", u"Penline.QLine", &IID_IQLine},
        {&CLSID_QRect, u"Penline.QRect.1", u"Penline.QRect", &IID_IQRect},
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
        ComPtr<IPersist> persist;
        ASSERT_EQ(object->QueryInterface(persist.put()), S_OK);
        CLSID own{};
        persist->GetClassID(&own);
        EXPECT_EQ(own, *c.clsid);
    }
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
    EXPECT_EQ(CoCreateInstance(CLSID_QLine2, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    ComPtr<IQLine2> through_inner;
    EXPECT_EQ(inner->QueryInterface(through_inner.put()), S_OK);
    void* refused = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_QLine2, &outer, CLSCTX_INPROC_SERVER, IID_IQLine2, &refused),
              CLASS_E_NOAGGREGATION);
}

}  // namespace
