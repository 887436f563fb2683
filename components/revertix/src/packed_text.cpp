#include "packed_text.h"

#include <zlib.h>

#include <new>

namespace revertix {

namespace {

// The fastest level: a history entry is packed on every commit, while the planner waits, and a
// document's JSON text shrinks well at any level.
constexpr int kPackLevel = Z_BEST_SPEED;

// zlib counts in 32-bit units: long texts go through in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

}  // namespace

PackedText PackedText::pack(std::u16string_view text)
{
    PackedText packed;
    packed.units_ = text.size();
    if (text.empty()) return packed;
    z_stream z{};
    if (deflateInit(&z, kPackLevel) != Z_OK) throw std::bad_alloc();
    const auto* in = reinterpret_cast<const Bytef*>(text.data());
    std::size_t in_left = text.size() * sizeof(char16_t);
    std::vector<std::uint8_t>& out = packed.bytes_;
    out.resize(deflateBound(&z, static_cast<uLong>(std::min(in_left, kPiece))) + 64);
    std::size_t out_used = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && in_left > 0) {
            const std::size_t piece = std::min(in_left, kPiece);
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(piece);
            in += piece;
            in_left -= piece;
        }
        if (out_used == out.size()) out.resize(out.size() + out.size() / 2 + 4096);
        z.next_out = out.data() + out_used;
        z.avail_out = static_cast<uInt>(std::min(out.size() - out_used, kPiece));
        const uInt before = z.avail_out;
        rc = deflate(&z, in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out_used += before - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&z);
            throw std::bad_alloc();
        }
    }
    deflateEnd(&z);
    out.resize(out_used);
    out.shrink_to_fit();
    return packed;
}

platform::Bstr PackedText::expand() const
{
    if (units_ == 0) return platform::Bstr(std::u16string_view(u""));
    if (units_ > 0x7FFFFFFF / sizeof(char16_t)) return {};
    platform::Bstr text = platform::Bstr::adopt(SysAllocStringLen(nullptr, static_cast<UINT>(units_)));
    if (!text.get()) return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(bytes_.data());
    z.avail_in = static_cast<uInt>(bytes_.size());
    z.next_out = reinterpret_cast<Bytef*>(text.get());
    z.avail_out = static_cast<uInt>(units_ * sizeof(char16_t));
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole) return {};
    return text;
}

}  // namespace revertix
