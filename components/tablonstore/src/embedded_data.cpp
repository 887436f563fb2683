// The embedded-data codec: MSZIP-style block framing over zlib's raw deflate, and Base64.
#include "embedded_data.h"

#include <common/base64.h>
#include <common/json_helpers.h>
#include <platform/storage/hglobal.h>

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace tablonstore {

namespace {

// Packs bytes for storage as JSON text and unpacks them again. On the way out EncodeEmbeddedData
// tries CompressMszip, keeps the result only when it is shorter and turns the choice into Base64
// plus a flag. On the way back ReadEmbeddedRecord supplies text, size and flag, and
// DecodeEmbeddedBytes does the work that the stream and fixed-length forms build on. The two MSZIP
// routines must agree on header offsets, block size and carried history, because each block may
// refer back to earlier output. Failures come back as empty results, not exceptions raised here.
constexpr std::uint8_t kMagic[4] = {0x0A, 0x51, 0xE5, 0xC0};
constexpr std::size_t kHeaderSize = 24;
constexpr std::uint8_t kAlgorithmMszip = 2;
// Deflate cannot expand data more than this (a run of 258 bytes in about two bits).
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Writes the low byte first by shifting, so the layout does not depend on the machine's byte
// order. The caller must have room for four bytes from `at`.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_u64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Starts at the highest byte and shifts down to p[0], the reverse of how put_u32 and put_u64 lay
// bytes out. With n = 4 the bytes 66 00 00 00 give 0x66, or 102. n may be at most 8.
std::uint64_t get_le(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct Deflater {
    z_stream z{};
    bool ok = false;
    // Negative window bits ask zlib for raw deflate, with no zlib header or checksum around it;
    // Inflater must use the same setting.
    Deflater() { ok = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (ok) deflateEnd(&z);
    }
};

struct Inflater {
    z_stream z{};
    bool ok = false;
    Inflater() { ok = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (ok) inflateEnd(&z);
    }
};

}  // namespace

std::vector<std::uint8_t> CompressMszip(std::span<const std::uint8_t> input)
{
    // The output must be shorter than the input: what does not fit is no gain.
    std::vector<std::uint8_t> out = CompressMszip(input, input.size());
    // An output that fills the capacity exactly is as long as the input, so it is dropped too.
    // Empty input also ends here, as 0 >= 0.
    if (out.size() >= input.size()) return {};
    return out;
}

std::vector<std::uint8_t> CompressMszip(std::span<const std::uint8_t> input, std::size_t capacity)
{
    // The result needs at least one byte beyond the 24-byte header, so a smaller capacity is
    // turned away before the header is written into the buffer.
    if (input.empty() || capacity <= kHeaderSize) return {};
    Deflater d;
    if (!d.ok) return {};
    std::vector<std::uint8_t> out(capacity);
    std::memcpy(out.data(), kMagic, 4);
    out[4] = static_cast<std::uint8_t>(kHeaderSize);
    out[5] = 0;
    out[6] = 1;
    out[7] = kAlgorithmMszip;
    put_u64(out, 8, input.size());
    put_u64(out, 16, input.size());
    std::size_t at = kHeaderSize;
    for (std::size_t done = 0; done < input.size(); done += kMszipBlock) {
        // `at` never passes `capacity`, since a block's stream is limited to the room left, so
        // these unsigned subtractions cannot wrap.
        const std::size_t n = std::min(kMszipBlock, input.size() - done);
        // The block's count and "CK" must fit, then its deflate stream in what is left.
        if (capacity - at <= 6) return {};
        // Each block is a complete deflate stream of its own, so the compressor is reset and then
        // given the preceding input as dictionary. For 40000 bytes the blocks take 32768 and 7232,
        // and the second gets the first 32768 as history.
        if (deflateReset(&d.z) != Z_OK) return {};
        if (done > 0) {
            const std::size_t history = std::min<std::size_t>(done, kMszipBlock);
            if (deflateSetDictionary(&d.z, input.data() + done - history, static_cast<uInt>(history)) != Z_OK) return {};
        }
        out[at + 4] = 'C';
        out[at + 5] = 'K';
        d.z.next_in = const_cast<Bytef*>(input.data() + done);
        d.z.avail_in = static_cast<uInt>(n);
        d.z.next_out = out.data() + at + 6;
        d.z.avail_out = static_cast<uInt>(capacity - at - 6);
        if (deflate(&d.z, Z_FINISH) != Z_STREAM_END) return {};  // out of room: no smaller than the input
        const std::size_t written = capacity - at - 6 - d.z.avail_out;
        // The count covers "CK" and the stream but not its own four bytes. A stream of 100 bytes
        // stores 102 and moves `at` on by 106.
        put_u32(out, at, static_cast<std::uint32_t>(written + 2));
        at += 6 + written;
    }
    out.resize(at);
    return out;
}

std::vector<std::uint8_t> DecompressMszip(std::span<const std::uint8_t> input, std::size_t expected)
{
    // An empty result stands for every refusal here, and also for a header that claims zero bytes.
    if (input.size() < kHeaderSize || std::memcmp(input.data(), kMagic, 4) != 0 || input[7] != kAlgorithmMszip) return {};
    // Only the first of the two stored sizes is read; the copy at offset 16 is not compared.
    const std::uint64_t total = get_le(input.data() + 8, 8);
    const std::uint64_t capacity =
        expected ? expected : static_cast<std::uint64_t>(input.size()) * 10;
    if (total > capacity || total > kMaxEmbeddedSize || (expected && total != expected)) return {};
    // Each block holds at least its count, "CK" and one byte of deflate; no block gives more than
    // its share of output, so a size the data cannot reach is refused before it is allocated.
    const std::uint64_t blocks = (input.size() - kHeaderSize) / 7;
    if (total > blocks * kMszipBlock || total > input.size() * kMaxInflateRatio) return {};
    Inflater inf;
    if (!inf.ok) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(total));
    std::size_t at = kHeaderSize, made = 0;
    while (made < total) {
        if (input.size() - at < 6) return {};
        const std::uint64_t count = get_le(input.data() + at, 4);
        // The count must cover "CK" and stay within the input after its own four bytes. This also
        // keeps `at` within the input for the next round's subtraction.
        if (count < 2 || count > input.size() - at - 4) return {};
        if (input[at + 4] != 'C' || input[at + 5] != 'K') return {};
        if (inflateReset(&inf.z) != Z_OK) return {};
        if (made > 0) {
            // The history comes from the output already made, at most its last 32768 bytes, and
            // must match what the compressor supplied or back references would resolve to other
            // bytes.
            const std::size_t history = std::min(made, kMszipBlock);
            if (inflateSetDictionary(&inf.z, out.data() + made - history, static_cast<uInt>(history)) != Z_OK) return {};
        }
        const std::size_t room = std::min<std::size_t>(kMszipBlock, total - made);
        inf.z.next_in = const_cast<Bytef*>(input.data() + at + 6);
        inf.z.avail_in = static_cast<uInt>(count - 2);
        inf.z.next_out = out.data() + made;
        inf.z.avail_out = static_cast<uInt>(room);
        // The stream has to finish within `room`; one that wants to give more than a block, or
        // more than the claimed total, is refused instead of cut off.
        if (inflate(&inf.z, Z_FINISH) != Z_STREAM_END) return {};
        const std::size_t produced = room - inf.z.avail_out;
        if (produced == 0) return {};
        made += produced;
        // Moves by the stored count, not by what inflate consumed. Once `total` bytes are made the
        // loop ends, and input after that block is not looked at.
        at += 4 + static_cast<std::size_t>(count);
    }
    return out;
}

EncodedData EncodeEmbeddedData(std::span<const std::uint8_t> bytes)
{
    EncodedData out;
    std::vector<std::uint8_t> packed = CompressMszip(bytes);
    if (!packed.empty() && packed.size() < bytes.size()) {
        out.compressed = true;
        out.text = common::Base64Encode(packed);
    } else {
        out.text = common::Base64Encode(bytes.data(), bytes.size());
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> DecodeEmbeddedBytes(std::string_view text, std::uint64_t size, bool compressed)
{
    // Refusing a size of 0 also matters below: DecompressMszip takes 0 as "not known" and would
    // fall back to its ten-times bound.
    if (size == 0 || size > kMaxEmbeddedSize || text.empty()) return std::nullopt;
    std::vector<std::uint8_t> decoded = common::Base64Decode(text);
    if (!compressed) return decoded;
    std::vector<std::uint8_t> inflated = DecompressMszip(decoded, static_cast<std::size_t>(size));
    // A failed inflation returns no bytes, and `size` is not 0 here, so failure and a wrong length
    // are caught by the same test.
    if (inflated.size() != size) return std::nullopt;
    return inflated;
}

platform::ComPtr<IStream> DecodeEmbeddedData(std::string_view text, std::uint64_t& size, bool compressed)
{
    auto bytes = DecodeEmbeddedBytes(text, size, compressed);
    if (!bytes || bytes->empty()) return {};
    platform::ComPtr<IStream> stm;
    // TRUE lets the stream free its memory block when the last reference goes.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put()))) return {};
    ULONG written = 0;
    if (FAILED(stm->Write(bytes->data(), static_cast<ULONG>(bytes->size()), &written))) return {};
    size = written;
    LARGE_INTEGER start{};
    // Writing leaves the position at the end, where a reader would find nothing, so it goes back
    // to the start.
    if (FAILED(stm->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
    return stm;
}

std::optional<std::vector<std::uint8_t>> DecodeEmbeddedFixed(std::string_view text, std::uint64_t size, bool compressed)
{
    auto bytes = DecodeEmbeddedBytes(text, size, compressed);
    if (!bytes || bytes->size() < size) return std::nullopt;
    // This can only shorten. A plain record decoding to 120 bytes with a size of 100 keeps the
    // first 100; a compressed one already has the exact length.
    bytes->resize(static_cast<std::size_t>(size));
    return bytes;
}

// Adds to the object it is given, so members already there, such as a picture's type and extent,
// stay.
void WriteEmbeddedRecord(nlohmann::json& record, std::span<const std::uint8_t> bytes)
{
    EncodedData encoded = EncodeEmbeddedData(bytes);
    record["version"] = "1.0";
    record["size"] = static_cast<std::uint32_t>(bytes.size());
    record["data"] = std::move(encoded.text);
    record["is_compressed"] = encoded.compressed;
}

EmbeddedRecord ReadEmbeddedRecord(const nlohmann::json& record)
{
    EmbeddedRecord r;
    const int size = common::JsonGetInt(record, "size", 0);
    // A missing or negative size becomes 0, which the decoders refuse.
    r.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    r.data = common::JsonGetString(record, "data", "");
    r.compressed = common::JsonGetBool(record, "is_compressed", true);
    return r;
}

}  // namespace tablonstore
