// The embedded-data codec: Base64 edges, when bytes are kept plain, and the compressed framing
// checked both ways against Python's zlib.
#include <common/base64.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <zlib.h>

#include "embedded_data.h"

namespace {

using namespace tablonstore;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The generator's sequence is fixed by the C++ standard, so one seed gives the same bytes on each
// run. Each byte is the low eight bits of one draw, which leaves a compressor no pattern to use.
Bytes noise(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(gen());
    return out;
}

// Text-like bytes: compressible, but not one long run.
Bytes words(std::size_t n)
{
    // None of the words holds a zero byte, which the strlen below relies on. The fixed seed makes
    // words(n) the same text on each call.
    static const char* const kWords[] = {"工程", "schedule ", "node ", "arrow ", "2026-12-15 ", "\x01\x02", "calendar "};
    std::mt19937 gen(7);
    Bytes out;
    // The loop may overshoot n by part of a word. The resize after it cuts back to exactly n
    // bytes, perhaps inside a multi-byte character, so the result is raw bytes and not valid text.
    while (out.size() < n) {
        const char* w = kWords[gen() % std::size(kWords)];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(n);
    return out;
}

fs::path work_dir()
{
    const fs::path dir = fs::path(platform::testing::binary_path()) / "tests" / "tablonstore_codec";
    fs::create_directories(dir);
    return dir;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the Python process opens it.
void write_file(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Reads through the stream buffer, so white space is kept. A file that cannot be opened gives an
// empty vector, which then fails the caller's comparison.
Bytes read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A non-zero exit code fails the calling test with the script's output as the message. The output
// is still returned, so the caller's own comparison runs too.
std::string python(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{SUITE_PYTHON,
                                  platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/mszip_check.py")};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = platform::testing::run_process(argv);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return result.output;
}

// The expected line for the script's "inflate" answer, compared as a whole: decimal size, a space,
// eight hex digits of CRC-32 and the line feed.
std::string size_and_crc(const Bytes& b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%zu %08lx\n", b.size(),
                  static_cast<unsigned long>(crc32(0, b.data(), static_cast<uInt>(b.size()))));
    return buf;
}

TEST(EmbeddedBase64, ShortTailsArePaddedAndDecodingStopsAtPaddingOrAForeignCharacter)
{
    // 0xFB is 111110 11, padded to the sextets 62 and 48, "+w". With 0xFF behind it the sextets
    // are 62, 63 and 60, "+/8". Both samples thus reach the two characters outside letters and
    // digits.
    const Bytes one{0xFB}, two{0xFB, 0xFF};
    EXPECT_EQ(EncodeEmbeddedData(one).text, "+w==");
    EXPECT_EQ(EncodeEmbeddedData(two).text, "+/8=");
    EXPECT_FALSE(EncodeEmbeddedData(one).compressed);
    EXPECT_EQ(EncodeEmbeddedData({}).text, "");
    EXPECT_FALSE(EncodeEmbeddedData({}).compressed);

    struct Case {
        const char* text;
        Bytes bytes;
    };
    // "REVG" would decode to "DEF", so decoding that ran past the stop would show up as extra
    // bytes. A lone fifth character carries six bits, too few for a byte.
    const Case cases[] = {
        {"+w==", {0xFB}},
        {"+/8=", {0xFB, 0xFF}},
        {"QUJD REVG", {'A', 'B', 'C'}},     // a space ends the data
        {"QUJD\nREVG", {'A', 'B', 'C'}},    // so does a line break
        {"QUI=REVG", {'A', 'B'}},           // and the first "="
        {"QUJDR", {'A', 'B', 'C'}},         // a single leftover character gives nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a wrong value on purpose: the call has to overwrite it with the decoded count.
        std::uint64_t size = 100;
        auto stm = DecodeEmbeddedData(c.text, size, false);
        ASSERT_TRUE(stm);
        EXPECT_EQ(size, c.bytes.size());
        // Four bytes of room beyond the expected length let a stream that is too long show itself
        // instead of being cut to fit.
        Bytes got(c.bytes.size() + 4);
        ULONG n = 0;
        stm->Read(got.data(), static_cast<ULONG>(got.size()), &n);
        got.resize(n);
        EXPECT_EQ(got, c.bytes);
    }
}

TEST(EmbeddedCodec, IncompressibleBytesStayPlainAndRunsAreCompressed)
{
    const Bytes random = noise(5000, 1);
    const EncodedData plain = EncodeEmbeddedData(random);
    EXPECT_FALSE(plain.compressed);
    EXPECT_EQ(common::Base64Decode(plain.text), random);

    const Bytes run(100000, 0x41);
    const EncodedData packed = EncodeEmbeddedData(run);
    EXPECT_TRUE(packed.compressed);
    // Uncompressed, these 100000 bytes would take 133336 Base64 characters.
    EXPECT_LT(packed.text.size(), 2000u);
    EXPECT_EQ(DecodeEmbeddedBytes(packed.text, run.size(), true), run);
    EXPECT_EQ(DecodeEmbeddedFixed(packed.text, run.size(), true), run);
}

TEST(EmbeddedCodec, AWrongSizeOrDamagedDataYieldsNoBytes)
{
    const Bytes text = words(70000);
    const EncodedData packed = EncodeEmbeddedData(text);
    ASSERT_TRUE(packed.compressed);
    // For compressed data the size must match exactly: none, one too few, one too many and 2 GiB
    // are each refused. DecodeEmbeddedData may write to its size argument, hence the copy.
    for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{69999}, std::uint64_t{70001}, std::uint64_t{1} << 31}) {
        SCOPED_TRACE(size);
        std::uint64_t given = size;
        EXPECT_FALSE(DecodeEmbeddedData(packed.text, given, true));
        EXPECT_FALSE(DecodeEmbeddedFixed(packed.text, size, true));
    }
    // A plain record shorter than its size holds no image.
    EXPECT_FALSE(DecodeEmbeddedFixed(common::Base64Encode(text), text.size() + 1, false));
    // Plain data longer than the size is cut to it, here 10 of 70000 bytes, where compressed data
    // would be refused.
    EXPECT_EQ(DecodeEmbeddedFixed(common::Base64Encode(text), 10, false), Bytes(text.begin(), text.begin() + 10));

    // Cut short, a flipped byte in a block, a header that claims more than its blocks can hold.
    Bytes framed = CompressMszip(text);
    ASSERT_FALSE(framed.empty());
    Bytes cut(framed.begin(), framed.end() - 10);
    EXPECT_TRUE(DecompressMszip(cut, text.size()).empty());
    Bytes flipped = framed;
    flipped[24 + 4] = 'X';  // the first block's "CK"
    EXPECT_TRUE(DecompressMszip(flipped, text.size()).empty());
    Bytes huge = framed;
    // The size is stored low byte first from offset 8, so this sets its top byte: 70000
    // (0x00011170) becomes 0x10011170.
    huge[8 + 3] = 0x10;  // 256 MiB and more
    EXPECT_TRUE(DecompressMszip(huge, 0).empty());
    // Without an expected size, the output may be at most ten times the input.
    EXPECT_EQ(DecompressMszip(framed, 0), text);
    // 1 MiB of output would need at least 104858 bytes of input under the tenfold limit, and a run
    // of zeros packs far smaller than that.
    const Bytes run(1 << 20, 0);
    EXPECT_TRUE(DecompressMszip(CompressMszip(run), 0).empty());
}

TEST(EmbeddedCodec, PythonsZlibInflatesOurBlocksAndWeReadItsFraming)
{
    const fs::path dir = work_dir();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // An MSZIP block holds at most 32 KiB, so the larger two cases also cover data that spans
    // several blocks.
    const Case cases[] = {{"1 byte", Bytes{0x5A}}, {"40 KiB", words(40 * 1024)}, {"1 MiB", words(1 << 20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A byte cannot be made smaller: it is framed with room to spare.
        const Bytes ours = CompressMszip(c.bytes, c.bytes.size() + 64);
        ASSERT_FALSE(ours.empty());
        write_file(dir / "ours.bin", ours);
        EXPECT_EQ(python({"inflate", (dir / "ours.bin").string()}), size_and_crc(c.bytes));

        write_file(dir / "plain.bin", c.bytes);
        python({"frame", (dir / "plain.bin").string(), (dir / "theirs.bin").string()});
        const Bytes theirs = read_file(dir / "theirs.bin");
        // Deflate output may differ between compressors, so the two framings are not compared with
        // each other; what counts is that each side restores the original bytes.
        EXPECT_EQ(DecompressMszip(theirs, c.bytes.size()), c.bytes);
        EXPECT_EQ(DecodeEmbeddedBytes(common::Base64Encode(theirs), c.bytes.size(), true), c.bytes);
    }
}

}  // namespace
