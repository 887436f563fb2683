#pragma once
// The signed JSON project file: the SHA-512 digest of the JSON text as 128 lower-case
// hexadecimal digits, then the JSON text itself (compact UTF-8, members in ascending order of
// their names). The text is the project's own JSON form with "version" "1.1" and "view", a PDF
// rendering of the project in Base64. Opening checks the digest before anything is loaded.
#include <nlohmann/json_fwd.hpp>
#include <platform/com/types.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltax {

// ---- SHA-512 (FIPS 180-4) ----

// The eight 64-bit words of the hash value.
using Sha512State = std::array<std::uint64_t, 8>;
inline constexpr std::size_t kSha512Block = 128;
inline constexpr std::size_t kSha512HexDigits = 128;

// The initial hash value.
Sha512State Sha512Initial();
// The message's last blocks: the bytes after its whole 128-byte blocks, the 0x80 marker, zeros
// and the message length in bits as a 128-bit big-endian number; one or two blocks.
std::vector<std::uint8_t> Sha512Pad(std::string_view message);
// Runs the compression over whole blocks (the size must be a multiple of 128).
void Sha512Compress(Sha512State& state, std::span<const std::uint8_t> blocks);
// The 128 lower-case digits: each word as 16 digits, most significant first.
std::string Sha512ToHex(const Sha512State& state);
// The digest of every byte of the text, as 128 digits.
std::string Sha512HexOfBytes(std::string_view bytes);
// The digest of a JSON value's compact text.
std::string Sha512Hex(const nlohmann::json& value);

// ---- the file ----

// The value's compact text as the file holds it (sorted members, UTF-8 unescaped).
std::string SignedJsonText(const nlohmann::json& value);

// The file's content for a project's JSON form: "version" and "view" (with the PDF's Base64
// text, empty when there is no rendering) set over whatever members of those names it had,
// the text, and its digest in front.
std::string SignedJsonContent(nlohmann::json project, std::string_view pdf_base64);

enum class SignedJsonCheck {
    genuine,   // the stored digits are the digest of the text
    too_short, // fewer than 128 bytes: no room for a digest
    tampered,  // the digits differ from the digest (upper-case digits differ too)
};
// Checks a file's content; with `genuine` the text is the part after the digest.
SignedJsonCheck VerifySignedJson(std::string_view content, std::string_view* text = nullptr);

// The largest signed JSON file that is read, and so the largest that is written: a large real
// project is a few megabytes, and parsing takes many times a file's size in memory.
inline constexpr std::uint64_t kMaxSignedJsonBytes = std::uint64_t{64} << 20;
// What WriteSignedJsonFile answers for content larger than kMaxSignedJsonBytes.
inline constexpr HRESULT kSignedJsonTooLarge = STG_E_CANTSAVE;
// Writes the content to the path through a temporary file beside it that is renamed over the
// target only once it is complete, so a failed save leaves an older file as it was. Content
// that ReadSignedJsonFile would refuse is refused before anything is written.
HRESULT WriteSignedJsonFile(const std::u16string& path, std::string_view content);
// Reads the whole file, refusing a file that another process holds for writing
// (STG_E_SHAREVIOLATION) and files larger than kMaxSignedJsonBytes (STG_E_MEDIUMFULL), before
// anything is parsed.
HRESULT ReadSignedJsonFile(const std::u16string& path, std::string& content);

}  // namespace veltax
