#pragma once
// The text form of the opaque bytes a form's JSON carries (an embedded object's compound file, a
// picture's saved image): compressed when that makes them smaller, then Base64.
//
// The compressed form is the block format of the system compression service's MSZIP buffers:
//   a 24-byte header: the bytes 0A 51 E5 C0, the header size (0x18), 0, version 1, algorithm 2,
//     then the uncompressed size twice as little-endian u64;
//   blocks of at most 32 KiB of output, each a little-endian u32 byte count, then "CK" and a raw
//     deflate stream (final block set) whose history carries over from the earlier output.
// The record's four JSON members are "version" ("1.0"), "size" (the byte count before
// compression), "data" (Base64) and "is_compressed".
#include <platform/com/com_ptr.h>
#include <platform/storage/stream.h>
#include <platform/com/unknown.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tablonstore {

// The largest byte count a record may claim: a "size" beyond it is refused before anything is
// allocated for it.
inline constexpr std::uint64_t kMaxEmbeddedSize = std::uint64_t{256} << 20;
// Bytes of output in one compressed block.
inline constexpr std::size_t kMszipBlock = 32 * 1024;

// The compressed buffer, or empty when it would not be smaller than the input (or the input is
// empty).
std::vector<std::uint8_t> CompressMszip(std::span<const std::uint8_t> input);
// The same with room for `capacity` bytes of output: empty when it does not fit.
std::vector<std::uint8_t> CompressMszip(std::span<const std::uint8_t> input, std::size_t capacity);
// The bytes of a compressed buffer. `expected` (0: not known, then at most ten times the
// compressed count) bounds the output; a buffer whose header size differs from a known
// `expected`, claims more than the bound or does not inflate to exactly its header size gives
// nothing.
std::vector<std::uint8_t> DecompressMszip(std::span<const std::uint8_t> input, std::size_t expected);

struct EncodedData {
    std::string text;  // Base64
    bool compressed = false;
};
EncodedData EncodeEmbeddedData(std::span<const std::uint8_t> bytes);

// The bytes a record stands for. Compressed: exactly `size` bytes or nothing. Plain: the decoded
// bytes as they are. Nothing for a size of 0 or beyond kMaxEmbeddedSize, or an empty text.
std::optional<std::vector<std::uint8_t>> DecodeEmbeddedBytes(std::string_view text, std::uint64_t size,
                                                             bool compressed);
// The same as a memory stream at its start; `size` becomes the byte count delivered. None when
// there are no bytes.
platform::ComPtr<IStream> DecodeEmbeddedData(std::string_view text, std::uint64_t& size, bool compressed);
// Exactly `size` bytes (for a compound-file image, whose length the record states): a plain
// record holding fewer gives nothing, one holding more gives its first `size` bytes.
std::optional<std::vector<std::uint8_t>> DecodeEmbeddedFixed(std::string_view text, std::uint64_t size,
                                                             bool compressed);

// Adds "version", "size", "data" and "is_compressed" for the bytes to a JSON object.
void WriteEmbeddedRecord(nlohmann::json& record, std::span<const std::uint8_t> bytes);
// The four members as a reader takes them (defaults "1.0", 0, "", true).
struct EmbeddedRecord {
    std::uint64_t size = 0;
    std::string data;
    bool compressed = true;
};
EmbeddedRecord ReadEmbeddedRecord(const nlohmann::json& record);

}  // namespace tablonstore
