// The built library registers the time scale: it is created by class identifier and by both
// forms of its ProgID without linking the library, answers its faces and IDispatch, and can be
// aggregated.
#include <common/json_face.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>

#include "test_util.h"

namespace chrono_test {
namespace {

class Registered : public TimeScaleTest {};

TEST_F(Registered, CreatedByClsidAndProgId)
{
    auto ts = create<IQTimeScale>(CLSID_QTimeScale);
    ASSERT_TRUE(ts);
    for (const char16_t* name : {u"Chronoruler.QTimeScale.1", u"Chronoruler.QTimeScale"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, CLSID_QTimeScale);
    }
    CLSID own{};
    ASSERT_EQ(ts.query<IPersistStreamInit>()->GetClassID(&own), S_OK);
    EXPECT_EQ(own, CLSID_QTimeScale);
    EXPECT_TRUE(ts.query<IPersistStorage>());
    EXPECT_TRUE(ts.query<IQJson>());
    EXPECT_TRUE(ts.query<IQXml>());
    EXPECT_TRUE(ts.query<IConnectionPointContainer>());
    auto version = ts.query<IQReleaseCheck>();
    ASSERT_TRUE(version);
    platform::Bstr file_version;
    EXPECT_EQ(version->GetFileVersion(file_version.put()), S_OK);
    EXPECT_FALSE(file_version.empty());
    auto errors = ts.query<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQTimeScale), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQJson), S_FALSE);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(ts.query<IConnectionPointContainer>()->FindConnectionPoint(IID__IQTimeScaleEvents, point.put()), S_OK);
}

TEST_F(Registered, WorksThroughTheLoadedLibrary)
{
    auto ts = create<IQTimeScale>(CLSID_QTimeScale);
    auto week = weekend_master();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 14, nullptr, week.get(), 0, 1), S_OK);
    LONG n = 0;
    ts->GetWorkDays(date(2024, 4, 1), date(2024, 4, 15), &n);
    EXPECT_EQ(n, 10);
    // The object of the loaded library and the one compiled into the tests write the same bytes.
    auto local = CQTimeScale::make();
    ASSERT_EQ(local->CreateFromDays(date(2024, 4, 1), 14, nullptr, week.get(), 0, 1), S_OK);
    EXPECT_EQ(saved_bytes(ts.query<IPersistStreamInit>().get()), saved_bytes(local.get()));
}

TEST_F(Registered, Dispatch)
{
    auto ts = create<IQTimeScale>(CLSID_QTimeScale);
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 14, nullptr, nullptr, 1, 6), S_OK);
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(ts.get(), u"Units", &id), S_OK);
    EXPECT_EQ(id, 10);
    platform::Variant units;
    ASSERT_EQ(platform::dispatch_get_property(ts.get(), id, units.put()), S_OK);
    EXPECT_EQ(units.get().lVal, 56);
    ASSERT_EQ(platform::dispatch_put_property(ts.get(), 9, platform::Variant(LONG{7})), S_OK);
    LONG days = 0;
    ts->get_Days(&days);
    EXPECT_EQ(days, 7);
}

TEST_F(Registered, Aggregation)
{
    struct Outer final : IUnknown {
        HRESULT QueryInterface(REFIID, void** ppv) override
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    ComPtr<IUnknown> inner;
    ASSERT_EQ(CoCreateInstance(CLSID_QTimeScale, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
    ComPtr<IQTimeScale> face;
    ASSERT_EQ(inner->QueryInterface(IID_IQTimeScale, face.put_void()), S_OK);
    ComPtr<IUnknown> through;
    // Through the face, IUnknown goes to the outer object.
    EXPECT_EQ(face->QueryInterface(IID_IQJson, through.put_void()), E_NOINTERFACE);
}

}  // namespace
}  // namespace chrono_test
