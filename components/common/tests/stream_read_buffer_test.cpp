#include <common/stream_io.h>
#include <common/stream_read_buffer.h>
#include <common/stream_write_buffer.h>
#include <common/testing/mem_stream.h>

#include <gtest/gtest.h>

#include <bit>
#include <span>
#include <vector>

namespace {

using common::StreamReadBuffer;
using common::testing::Bytes;
using common::testing::MemStream;

// 100,000 bytes, each telling its place, so that any byte read from a wrong place shows.
Bytes read_buffer_pattern()
{
    Bytes b(100000);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return b;
}

std::uint64_t read_buffer_position(IStream* s)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    EXPECT_EQ(s->Seek(zero, STREAM_SEEK_CUR, &at), S_OK);
    return at.QuadPart;
}

HRESULT read_buffer_seek(IStream* s, LONGLONG by, DWORD origin, std::uint64_t* now = nullptr)
{
    LARGE_INTEGER move{};
    move.QuadPart = by;
    ULARGE_INTEGER at{};
    const HRESULT hr = s->Seek(move, origin, &at);
    if (now) *now = at.QuadPart;
    return hr;
}

// Fields of every size, one larger than the buffer among them, and moves back, forward and away:
// each read gives the bytes at the reader's place, each position query that place, and the
// stream below stands there once the buffer is finished or let go of.
TEST(StreamReadBuffer, ReadsSeeksAndPositionsAreThoseOfTheStreamBelow)
{
    const Bytes pattern = read_buffer_pattern();
    auto below = MemStream::make(pattern);
    ASSERT_EQ(read_buffer_seek(below.get(), 5, STREAM_SEEK_SET), S_OK);
    auto buffer = StreamReadBuffer::over(below.get());
    ASSERT_TRUE(buffer);
    std::uint64_t at = 5;
    const auto expect_read = [&](std::size_t n, const char* what) {
        SCOPED_TRACE(what);
        Bytes got(n);
        ASSERT_EQ(common::read_exact(buffer.get(), got), S_OK);
        ASSERT_TRUE(std::equal(got.begin(), got.end(), pattern.begin() + static_cast<std::ptrdiff_t>(at)));
        at += n;
        EXPECT_EQ(read_buffer_position(buffer.get()), at);
    };
    for (std::size_t n : {1, 2, 4, 8, 3})
        expect_read(n, "small fields");
    std::uint64_t now = 0;
    EXPECT_EQ(read_buffer_seek(buffer.get(), -6, STREAM_SEEK_CUR, &now), S_OK);  // back over a field
    at -= 6;
    EXPECT_EQ(now, at);
    expect_read(6, "read again");
    expect_read(70000, "larger than the buffer");
    expect_read(2, "after the large read");
    EXPECT_EQ(read_buffer_seek(buffer.get(), 3, STREAM_SEEK_SET, &now), S_OK);  // before what is buffered
    at = 3;
    EXPECT_EQ(now, 3u);
    expect_read(10, "from the start");
    EXPECT_EQ(read_buffer_seek(buffer.get(), 50000, STREAM_SEEK_CUR, &now), S_OK);  // past what is buffered
    at += 50000;
    EXPECT_EQ(now, at);
    expect_read(4, "far ahead");
    STATSTG st{};
    ASSERT_EQ(buffer->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, pattern.size());

    ASSERT_EQ(buffer->finish(), S_OK);
    EXPECT_EQ(read_buffer_position(below.get()), at);
    expect_read(3, "after finishing");
    buffer = nullptr;
    EXPECT_EQ(read_buffer_position(below.get()), at);

    // At the end a read gets what is left, then nothing.
    buffer = StreamReadBuffer::over(below.get());
    ASSERT_EQ(read_buffer_seek(buffer.get(), -3, STREAM_SEEK_END), S_OK);
    std::uint8_t tail[8] = {};
    ULONG got = 99;
    EXPECT_EQ(buffer->Read(tail, sizeof tail, &got), S_OK);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(tail[2], pattern.back());
    EXPECT_EQ(common::read_exact(buffer.get(), std::span<std::uint8_t>(tail, 1)), STG_E_READFAULT);
}

// The field readers take their bytes from the buffer where it holds them and go through the
// stream where a field runs past what is buffered: over many refills, fields of every width read
// through the buffer, mixed with plain reads, give what they give read straight from the stream,
// and leave the reader at the same place.
TEST(StreamReadBuffer, FieldsReadAcrossItsRefillsAreThoseOfTheStreamItself)
{
    const Bytes pattern = read_buffer_pattern();
    auto plain = MemStream::make(pattern);
    auto below = MemStream::make(pattern);
    auto buffer = StreamReadBuffer::over(below.get());
    ASSERT_TRUE(buffer);
    IStream* const streams[] = {plain.get(), buffer.get()};
    std::vector<std::uint64_t> values[2];
    for (int which = 0; which < 2; ++which) {
        IStream* s = streams[which];
        // Widths 1, 2, 4 and 8 and odd plain reads in a cycle that drifts across every refill.
        for (int i = 0; read_buffer_position(s) + 16 <= pattern.size(); ++i) {
            std::uint16_t u16 = 0;
            std::uint32_t u32 = 0;
            double f64 = 0;
            std::uint8_t odd[3] = {};
            switch (i % 4) {
            case 0:
                ASSERT_EQ(common::read_u16(s, u16), S_OK);
                values[which].push_back(u16);
                break;
            case 1:
                ASSERT_EQ(common::read_u32(s, u32), S_OK);
                values[which].push_back(u32);
                break;
            case 2:
                ASSERT_EQ(common::read_f64(s, f64), S_OK);
                values[which].push_back(std::bit_cast<std::uint64_t>(f64));
                break;
            default:
                ASSERT_EQ(common::read_exact(s, std::span<std::uint8_t>(odd, 1 + i % 3)), S_OK);
                values[which].push_back(odd[0] | odd[1] << 8 | odd[2] << 16);
            }
        }
        values[which].push_back(read_buffer_position(s));
    }
    EXPECT_EQ(values[0], values[1]);
    ASSERT_EQ(buffer->finish(), S_OK);
    EXPECT_EQ(read_buffer_position(below.get()), read_buffer_position(plain.get()));
    // A field running past the end fails as it does on the stream itself, and sets nothing.
    std::int64_t last = 42;
    EXPECT_EQ(read_buffer_seek(buffer.get(), -4, STREAM_SEEK_END), S_OK);
    EXPECT_EQ(common::read_i64(buffer.get(), last), STG_E_READFAULT);
    EXPECT_EQ(last, 42);
}

// A write goes to the reader's place, and the stream's failures reach the reader.
TEST(StreamReadBuffer, OtherCallsFindTheStreamWhereTheReaderIsAndFailuresPassOn)
{
    auto below = MemStream::make(read_buffer_pattern());
    auto buffer = StreamReadBuffer::over(below.get());
    Bytes got(10);
    ASSERT_EQ(common::read_exact(buffer.get(), got), S_OK);
    const std::uint8_t mark[] = {0xEE, 0xEF};
    ULONG put = 0;
    ASSERT_EQ(buffer->Write(mark, 2, &put), S_OK);
    EXPECT_EQ(below->data()[10], 0xEE);
    EXPECT_EQ(below->data()[11], 0xEF);
    EXPECT_EQ(read_buffer_position(buffer.get()), 12u);
    ASSERT_EQ(read_buffer_seek(buffer.get(), 10, STREAM_SEEK_SET), S_OK);
    std::uint8_t back[2] = {};
    ASSERT_EQ(common::read_exact(buffer.get(), back), S_OK);
    EXPECT_EQ(back[0], 0xEE);

    buffer = StreamReadBuffer::over(below.get());
    below->fail_with = STG_E_ACCESSDENIED;
    std::uint16_t value = 0;
    EXPECT_EQ(common::read_u16(buffer.get(), value), STG_E_ACCESSDENIED);
}

// Fields of every size, one larger than the buffer among them, written through the buffer give
// the stream below the very bytes written directly; a position asked and a call passed on (the
// size) find every byte written before them, and a stream that refuses its bytes says so when
// they are handed over.
TEST(StreamWriteBuffer, TheStreamBelowGetsTheBytesInOrderAndItsFailuresPassOn)
{
    const Bytes pattern = read_buffer_pattern();
    auto direct = MemStream::make();
    auto below = MemStream::make();
    auto buffer = common::StreamWriteBuffer::make(below.get());
    std::size_t at = 0;
    for (const std::size_t n : {std::size_t{2}, std::size_t{4}, std::size_t{8}, std::size_t{1}, std::size_t{70000},
                                std::size_t{3}, std::size_t{20000}}) {
        const auto piece = std::span<const std::uint8_t>(pattern).subspan(at, n);
        ASSERT_EQ(common::write_all(direct.get(), piece), S_OK);
        ASSERT_EQ(common::write_all(buffer.get(), piece), S_OK);
        at += n;
        if (n == 3) {
            // The position counts what is buffered, which it leaves buffered.
            EXPECT_EQ(read_buffer_position(buffer.get()), at);
            EXPECT_LT(below->data().size(), at);
        }
    }
    ASSERT_EQ(common::write_u32(buffer.get(), 0xA1B2C3D4u), S_OK);
    ASSERT_EQ(common::write_u32(direct.get(), 0xA1B2C3D4u), S_OK);
    EXPECT_LT(below->data().size(), direct->data().size());
    STATSTG st{};
    ASSERT_EQ(buffer->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, direct->data().size());
    EXPECT_EQ(below->data(), direct->data());

    ASSERT_EQ(common::write_u16(buffer.get(), 7), S_OK);
    EXPECT_EQ(buffer->finish(), S_OK);
    EXPECT_EQ(below->data().size(), direct->data().size() + 2);

    below->fail_with = STG_E_ACCESSDENIED;
    ASSERT_EQ(common::write_u16(buffer.get(), 7), S_OK);  // gathered, not handed over yet
    EXPECT_EQ(buffer->finish(), STG_E_ACCESSDENIED);
    EXPECT_EQ(buffer->finish(), S_OK);  // told once: nothing is left to hand over
}

}  // namespace
