#include <common/stream_io.h>
#include <common/testing/mem_stream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using common::testing::Bytes;
using common::testing::MemStream;
using common::testing::stream_of;

namespace {

// Hands out at most one byte per call, as a stream is allowed to.
class TrickleStream final : public platform::ComObject<TrickleStream, IStream> {
public:
    explicit TrickleStream(Bytes bytes) : inner_(MemStream::make(std::move(bytes))) {}
    platform::ComPtr<MemStream> inner_;

    HRESULT Read(void* pv, ULONG cb, ULONG* got) override { return inner_->Read(pv, cb ? 1 : 0, got); }
    HRESULT Write(const void* pv, ULONG cb, ULONG* put) override { return inner_->Write(pv, cb ? 1 : 0, put); }
    HRESULT Seek(LARGE_INTEGER m, DWORD o, ULARGE_INTEGER* p) override { return inner_->Seek(m, o, p); }
    HRESULT SetSize(ULARGE_INTEGER s) override { return inner_->SetSize(s); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(StreamIo, EveryWidthIsWrittenLittleEndianAndReadBack)
{
    auto s = stream_of();
    ASSERT_EQ(common::write_u8(s.get(), 0xA5), S_OK);
    ASSERT_EQ(common::write_i16(s.get(), -2), S_OK);
    ASSERT_EQ(common::write_u16(s.get(), 0x1234), S_OK);
    ASSERT_EQ(common::write_i32(s.get(), -0x12345678), S_OK);
    ASSERT_EQ(common::write_u32(s.get(), 0xDEADBEEF), S_OK);
    ASSERT_EQ(common::write_i64(s.get(), -0x0102030405060708LL), S_OK);
    ASSERT_EQ(common::write_f32(s.get(), 1.5f), S_OK);
    ASSERT_EQ(common::write_f64(s.get(), -0.25), S_OK);
    const Bytes expected = {0xA5,                                             // u8
                            0xFE, 0xFF,                                       // i16 -2
                            0x34, 0x12,                                       // u16
                            0x88, 0xA9, 0xCB, 0xED,                           // i32
                            0xEF, 0xBE, 0xAD, 0xDE,                           // u32
                            0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,   // i64
                            0x00, 0x00, 0xC0, 0x3F,                           // f32 1.5
                            0,    0,    0,    0,    0,    0,    0xD0, 0xBF};  // f64 -0.25
    EXPECT_EQ(s->data(), expected);

    s->rewind();
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    float f32 = 0;
    double f64 = 0;
    ASSERT_EQ(common::read_u8(s.get(), u8), S_OK);
    ASSERT_EQ(common::read_i16(s.get(), i16), S_OK);
    ASSERT_EQ(common::read_u16(s.get(), u16), S_OK);
    ASSERT_EQ(common::read_i32(s.get(), i32), S_OK);
    ASSERT_EQ(common::read_u32(s.get(), u32), S_OK);
    ASSERT_EQ(common::read_i64(s.get(), i64), S_OK);
    ASSERT_EQ(common::read_f32(s.get(), f32), S_OK);
    ASSERT_EQ(common::read_f64(s.get(), f64), S_OK);
    EXPECT_EQ(u8, 0xA5);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -0x12345678);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(i64, -0x0102030405060708LL);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, -0.25);
}

TEST(StreamIo, ShortOrFailingStreamsAreReportedAndLeaveTheValue)
{
    std::uint32_t value = 7;
    auto short_stream = stream_of({1, 2, 3});
    EXPECT_EQ(common::read_u32(short_stream.get(), value), STG_E_READFAULT);
    EXPECT_EQ(value, 7u);

    auto failing = stream_of({1, 2, 3, 4});
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(common::read_u32(failing.get(), value), STG_E_ACCESSDENIED);
    EXPECT_EQ(common::write_u32(failing.get(), 1), STG_E_ACCESSDENIED);
    EXPECT_EQ(value, 7u);

    EXPECT_EQ(common::read_u32(nullptr, value), E_POINTER);
    EXPECT_EQ(common::write_u32(nullptr, 1), E_POINTER);
}

TEST(StreamIo, PartialReadsAndWritesAreContinued)
{
    auto trickle = TrickleStream::make(Bytes{0x78, 0x56, 0x34, 0x12});
    std::uint32_t value = 0;
    ASSERT_EQ(common::read_u32(trickle.get(), value), S_OK);
    EXPECT_EQ(value, 0x12345678u);
    ASSERT_EQ(common::write_i16(trickle.get(), 0x0102), S_OK);
    EXPECT_EQ(trickle->inner_->data(), (Bytes{0x78, 0x56, 0x34, 0x12, 0x02, 0x01}));
}

}  // namespace
