// The signed JSON project file: SHA-512, the file's layout, its check, reading and writing.
#include "signed_json.h"

#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>

#include <nlohmann/json.hpp>

#include <cstring>

namespace veltax {

namespace {

// One constant for each of the 80 rounds, picked by round number in compress_block, so the order
// matters as much as the values.
constexpr std::uint64_t kSha512K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// n must lie between 1 and 63: with 0 the left shift would be by 64, which is undefined for a
// 64-bit value.
constexpr std::uint64_t rotr(std::uint64_t x, int n)
{
    return (x >> n) | (x << (64 - n));
}

// Puts the first byte highest whatever the machine's own byte order, so the digest is the same on
// every platform.
std::uint64_t load_be64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Folds one block into the state. The first 16 words come from the block and the other 64 are each
// derived from four earlier ones. The additions are meant to wrap at 64 bits.
void compress_block(Sha512State& h, const std::uint8_t* block)
{
    std::uint64_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = load_be64(block + 8 * t);
    for (int t = 16; t < 80; ++t) {
        const std::uint64_t s0 = rotr(w[t - 15], 1) ^ rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
        const std::uint64_t s1 = rotr(w[t - 2], 19) ^ rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    // The eighth working variable is called k because h is already the state.
    std::uint64_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 80; ++t) {
        const std::uint64_t t1 = k + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + ((e & f) ^ (~e & g)) + kSha512K[t] + w[t];
        const std::uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move along from the last to the first, so each takes its neighbour's old
        // value. Another order would copy values that have already been overwritten.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the incoming state, not stored over it. This is what links each block
    // to all those before it.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

Sha512State Sha512Initial()
{
    return {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
            0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
}

// Gives only the end of the padded message: the bytes after the last whole block, the marker,
// zeros and the length. The caller must already have compressed the whole blocks.
std::vector<std::uint8_t> Sha512Pad(std::string_view message)
{
    const std::size_t rest = message.size() % kSha512Block;
    // The marker byte and the 16-byte length must fit after the rest, else a second block.
    const std::size_t size = rest + 1 + 16 <= kSha512Block ? kSha512Block : 2 * kSha512Block;
    std::vector<std::uint8_t> tail(size, 0);
    std::memcpy(tail.data(), message.data() + (message.size() - rest), rest);
    tail[rest] = 0x80;
    // The bit length as 128 bits: the upper 64 bits hold what a 64-bit byte count shifts out.
    const std::uint64_t bytes = message.size();
    // Times eight turns bytes into bits: a 3-byte message stores 24 in the low half and 0 in the
    // high half.
    const std::uint64_t high = bytes >> 61, low = bytes << 3;
    for (int i = 0; i < 8; ++i) {
        tail[size - 16 + i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        tail[size - 8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    return tail;
}

// Takes whole blocks only. Bytes left over at the end are ignored, so a message's remainder has to
// go through Sha512Pad.
void Sha512Compress(Sha512State& state, std::span<const std::uint8_t> blocks)
{
    for (std::size_t at = 0; at + kSha512Block <= blocks.size(); at += kSha512Block)
        compress_block(state, blocks.data() + at);
}

std::string Sha512ToHex(const Sha512State& state)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(kSha512HexDigits);
    // Shifting from 60 down to 0 writes the highest digit of each word first. Letters come out in
    // lower case, and VerifySignedJson compares text, so an upper-case digest would not match.
    for (std::uint64_t word : state)
        for (int shift = 60; shift >= 0; shift -= 4)
            out += kDigits[(word >> shift) & 0xF];
    return out;
}

std::string Sha512HexOfBytes(std::string_view bytes)
{
    Sha512State state = Sha512Initial();
    // For 300 bytes, whole is 256: two blocks are compressed straight from the input, then
    // Sha512Pad adds one block with the last 44 bytes. This way the message is not copied as a
    // whole.
    const std::size_t whole = bytes.size() - bytes.size() % kSha512Block;
    Sha512Compress(state, {reinterpret_cast<const std::uint8_t*>(bytes.data()), whole});
    Sha512Compress(state, Sha512Pad(bytes));
    return Sha512ToHex(state);
}

// Gives the text on one line without spaces and leaves non-ASCII characters as UTF-8. The digest
// covers these exact bytes, so any change to the format changes the digest too.
std::string SignedJsonText(const nlohmann::json& value)
{
    // Ill-formed UTF-8 cannot come from the project's own text; should it, it is replaced
    // rather than failing the save.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Sha512Hex(const nlohmann::json& value)
{
    return Sha512HexOfBytes(SignedJsonText(value));
}

// The project is taken by value, so the caller's copy gains no view or version. Anything that is
// not an object becomes an empty one, as the keys below need an object.
std::string SignedJsonContent(nlohmann::json project, std::string_view pdf_base64)
{
    if (!project.is_object()) project = nlohmann::json::object();
    project["view"] = nlohmann::json{{"type", "pdf"}, {"data", std::string(pdf_base64)}};
    project["version"] = "1.1";
    // Serialised once, after both keys are set, so that the digest covers them and the text
    // written is the very text hashed.
    const std::string text = SignedJsonText(project);
    return Sha512HexOfBytes(text) + text;
}

// Hashes the stored bytes as they are, without parsing them, so even an added space counts as
// tampering. The text is set only on a match, and it is a view into content, which must outlive
// it.
SignedJsonCheck VerifySignedJson(std::string_view content, std::string_view* text)
{
    // Content of exactly the digest's length passes this test and is checked as a digest of an
    // empty text.
    if (content.size() < kSha512HexDigits) return SignedJsonCheck::too_short;
    const std::string_view body = content.substr(kSha512HexDigits);
    if (Sha512HexOfBytes(body) != content.substr(0, kSha512HexDigits)) return SignedJsonCheck::tampered;
    if (text) *text = body;
    return SignedJsonCheck::genuine;
}

HRESULT WriteSignedJsonFile(const std::u16string& path, std::string_view content)
{
    // Comes before the checks, so that a refusal by either of them does not leave an earlier
    // save's outcome standing.
    platform::storage::clear_save_outcome();
    // The same limit is passed to the reader, so a file that would be too large to read back is
    // not written in the first place.
    if (content.size() > kMaxSignedJsonBytes) return kSignedJsonTooLarge;
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    return platform::storage::write_whole_file(p, content);
}

// Only loads the bytes. The digest is not checked here; that is the work of VerifySignedJson on
// the content returned.
HRESULT ReadSignedJsonFile(const std::u16string& path, std::string& content)
{
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    return platform::storage::read_whole_file(p, kMaxSignedJsonBytes, content);
}

}  // namespace veltax
