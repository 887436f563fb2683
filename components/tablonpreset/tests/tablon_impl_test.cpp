// The display settings of a form view: the stream form (golden bytes, reload, short and
// out-of-range records), the grid-spacing limits and the change notice.
#include <common/testing/mem_stream.h>
#include <platform/com/connection.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <string>
#include <tablonpreset/tablonpreset.h>
#include <vector>

#include "tablon_impl.h"

using common::testing::Bytes;
using common::testing::MemStream;
using platform::ComPtr;
using Grid = std::pair<LONG, LONG>;

namespace {

// Keeps the identifier from each OnChanged call, so a test can check both how often a sink was
// reached and with which DISPID.
class ChangeSink final : public platform::ComObject<ChangeSink, IPropertyNotifySink> {
public:
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) override
    {
        ids.push_back(id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> ids;
};

// Raw getter values, LONG rather than bool because a loaded switch reads as its bit's value, for
// example 32 for cursor.
struct Switches {
    LONG full, grid, center, cursor, offset, multi;
};

class TablonImplTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, impl_.put_void()),
                  S_OK);
    }
    void TearDown() override
    {
        // The object has to go before CoUninitialize ends COM on this thread; the member's own
        // destructor would run too late.
        impl_.reset();
        CoUninitialize();
    }
    Switches switches() const
    {
        Switches s{};
        impl_->get_Full(&s.full);
        impl_->get_Grid(&s.grid);
        impl_->get_CenterLine(&s.center);
        impl_->get_CursorPosition(&s.cursor);
        impl_->get_PrinterOffset(&s.offset);
        impl_->get_MultiPaper(&s.multi);
        return s;
    }
    // Load's result is returned unchecked, since some tests expect it to fail.
    HRESULT load(Bytes bytes)
    {
        auto stream = MemStream::make(std::move(bytes));
        return impl_.query<IPersistStreamInit>()->Load(stream.get());
    }
    // TRUE asks Save to clear the dirty flag, which the IsDirty check in the first test relies on.
    Bytes save()
    {
        auto stream = MemStream::make();
        EXPECT_EQ(impl_.query<IPersistStreamInit>()->Save(stream.get(), TRUE), S_OK);
        return stream->data();
    }
    std::pair<LONG, LONG> grid() const
    {
        LONG w = 0, h = 0;
        impl_->get_GridWidth(&w);
        impl_->get_GridHeight(&h);
        return {w, h};
    }
    SHORT scale() const
    {
        SHORT s = 0;
        impl_->get_Scale(&s);
        return s;
    }

    ComPtr<ITablonImpl> impl_;
};

TEST_F(TablonImplTest, SavesTheSwitchWordZoomAndGridAndReadsSwitchesBackAsTheirBits)
{
    const Switches fresh = switches();
    // Six switches that each read 1 add up to 6; read as bit values they would give 1 + 2 + 4 + 8
    // + 16 + 32 = 63.
    EXPECT_EQ(fresh.full + fresh.grid + fresh.center + fresh.cursor + fresh.offset + fresh.multi, 6);
    EXPECT_EQ(scale(), 100);
    EXPECT_EQ(grid(), Grid(50, 50));

    impl_->put_Full(0);
    impl_->put_Grid(1);
    impl_->put_CenterLine(0);
    impl_->put_CursorPosition(7);  // any nonzero value sets the bit
    impl_->put_PrinterOffset(0);
    impl_->put_MultiPaper(0);
    impl_->put_Scale(150);
    ASSERT_EQ(impl_->put_GridWidth(20), S_OK);
    ASSERT_EQ(impl_->put_GridHeight(200), S_OK);
    // Little-endian, 14 bytes: a four-byte switch word, a two-byte zoom, then four bytes each for
    // grid width and height. Only grid (2) and cursor (32) are on, so the word is 34, or 0x22.
    const Bytes expected = {0x22, 0, 0, 0, 150, 0, 20, 0, 0, 0, 200, 0, 0, 0};
    EXPECT_EQ(save(), expected);
    EXPECT_EQ(impl_.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    // Reloaded into a fresh object: a set switch reads as its bit's value.
    ASSERT_EQ(CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, impl_.put_void()),
              S_OK);
    ASSERT_EQ(load(expected), S_OK);
    const Switches s = switches();
    EXPECT_EQ(s.grid, 2);
    EXPECT_EQ(s.cursor, 32);
    // Bit values cannot cancel each other out, so a sum of zero means all four are off.
    EXPECT_EQ(s.full + s.center + s.offset + s.multi, 0);
    EXPECT_EQ(scale(), 150);
    EXPECT_EQ(grid(), Grid(20, 200));
}

TEST_F(TablonImplTest, EveryBitReadsBackAtItsPlace)
{
    // 0x3F has all six bits set, so a getter that tested the wrong bit would return another power
    // of two. The zoom and spacing are valid, which leaves only the switches in question.
    ASSERT_EQ(load({0x3F, 0, 0, 0, 100, 0, 50, 0, 0, 0, 50, 0, 0, 0}), S_OK);
    const Switches s = switches();
    EXPECT_EQ(s.full, 1);
    EXPECT_EQ(s.grid, 2);
    EXPECT_EQ(s.multi, 4);
    EXPECT_EQ(s.center, 8);
    EXPECT_EQ(s.offset, 16);
    EXPECT_EQ(s.cursor, 32);
}

// A record may end after the zoom, and a bad value is replaced by its default instead of failing
// the load. Width and height fall back to 50 as a pair, while a bad zoom falls back to 100 and
// leaves a good spacing alone.
TEST_F(TablonImplTest, ShortAndOutOfRangeRecords)
{
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT result;
        SHORT scale;
        Grid grid;
    };
    // In the ten-byte record the width of 30 is complete but the height is missing, so neither is
    // used. The bytes 0xE9, 0x03 make 0x03E9 = 1001, just over the zoom limit, and 0xFF, 0xFF is
    // -1 as a SHORT.
    const Case cases[] = {
        {"no grid spacing", {0x02, 0, 0, 0, 120, 0}, S_OK, 120, {50, 50}},
        {"half a grid spacing", {0x02, 0, 0, 0, 120, 0, 30, 0, 0, 0}, S_OK, 120, {50, 50}},
        {"zero spacing", {0x02, 0, 0, 0, 120, 0, 0, 0, 0, 0, 30, 0, 0, 0}, S_OK, 120, {50, 50}},
        {"spacing above 200", {0x02, 0, 0, 0, 120, 0, 30, 0, 0, 0, 201, 0, 0, 0}, S_OK, 120, {50, 50}},
        {"zero zoom", {0x02, 0, 0, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0}, S_OK, 100, {30, 40}},
        {"zoom above 1000", {0x02, 0, 0, 0, 0xE9, 0x03, 30, 0, 0, 0, 40, 0, 0, 0}, S_OK, 100, {30, 40}},
        {"negative zoom", {0x02, 0, 0, 0, 0xFF, 0xFF, 30, 0, 0, 0, 40, 0, 0, 0}, S_OK, 100, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that values left by one record cannot pass for the next
        // one's defaults.
        ASSERT_EQ(CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, impl_.put_void()),
                  S_OK);
        EXPECT_EQ(load(c.bytes), c.result);
        EXPECT_EQ(scale(), c.scale);
        EXPECT_EQ(grid(), c.grid);
        // The switch word 0x02 has to be taken in each case, whatever happened to the zoom or the
        // spacing.
        EXPECT_EQ(switches().grid, 2);
    }
}

TEST_F(TablonImplTest, ATruncatedSwitchWordOrZoomFailsAndKeepsTheSettings)
{
    impl_->put_Scale(130);
    // The first record stops inside the four-byte switch word, the second inside the two-byte
    // zoom. The second has a whole switch word with full off, so full still reading 1 shows that
    // nothing is stored until the zoom has been read too.
    for (const Bytes& bytes : {Bytes{0x02, 0}, Bytes{0x02, 0, 0, 0, 120}}) {
        EXPECT_TRUE(FAILED(load(bytes)));
        EXPECT_EQ(switches().full, 1);
        EXPECT_EQ(scale(), 130);
    }
    auto failing = MemStream::make();
    // The stream's own error code has to come back unchanged from both Load and Save.
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(impl_.query<IPersistStreamInit>()->Load(failing.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(impl_.query<IPersistStreamInit>()->Save(failing.get(), TRUE), STG_E_ACCESSDENIED);
}

TEST_F(TablonImplTest, GridSpacingLimits)
{
    // 9 and 201 lie just outside the accepted range of 10 to 200; both ends are accepted below. A
    // refused value leaves the old spacing of 50 in place.
    for (const LONG bad : {9, 201, -1, 0}) {
        EXPECT_EQ(impl_->put_GridWidth(bad), E_INVALIDARG) << bad;
        EXPECT_EQ(impl_->put_GridHeight(bad), E_INVALIDARG) << bad;
    }
    EXPECT_EQ(grid(), Grid(50, 50));
    EXPECT_EQ(impl_->put_GridWidth(10), S_OK);
    EXPECT_EQ(impl_->put_GridHeight(200), S_OK);
    EXPECT_EQ(grid(), Grid(10, 200));
}

TEST_F(TablonImplTest, NotifyChangedReachesEveryAdvisedSinkOnce)
{
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(impl_.query<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.put()),
              S_OK);
    auto first = ChangeSink::make();
    auto second = ChangeSink::make();
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(point->Advise(first.get(), &c1), S_OK);
    ASSERT_EQ(point->Advise(second.get(), &c2), S_OK);
    impl_->put_Full(0);  // setters do not notify
    EXPECT_TRUE(first->ids.empty());
    EXPECT_EQ(impl_->NotifyChanged(), S_OK);
    // DISPID_UNKNOWN names no single property, so one notice covers whatever setters ran before
    // it.
    EXPECT_EQ(first->ids, std::vector<DISPID>{DISPID_UNKNOWN});
    EXPECT_EQ(second->ids, std::vector<DISPID>{DISPID_UNKNOWN});
    point->Unadvise(c1);
    // With the first cookie withdrawn, this second notice reaches only the other sink, hence the
    // counts 1 and 2.
    impl_->NotifyChanged();
    EXPECT_EQ(first->ids.size(), 1u);
    EXPECT_EQ(second->ids.size(), 2u);
    point->Unadvise(c2);
}

TEST_F(TablonImplTest, StorageKeepsTheSameBytesAsTheStream)
{
    // Grid is on in a new object, so only a switched-off grid can show that the other object
    // really took its value from the storage.
    impl_->put_Grid(0);
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                               storage.put()),
              S_OK);
    ASSERT_EQ(impl_.query<IPersistStorage>()->Save(storage.get(), FALSE), S_OK);
    ComPtr<ITablonImpl> other;
    ASSERT_EQ(CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, other.put_void()),
              S_OK);
    ASSERT_EQ(other.query<IPersistStorage>()->Load(storage.get()), S_OK);
    // Starts at 1, so a getter that wrote nothing would fail the check.
    LONG g = 1;
    other->get_Grid(&g);
    EXPECT_EQ(g, 0);
}

}  // namespace
