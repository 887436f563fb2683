#include "packed_text.h"

#include <zlib.h>

#include <new>
#include <system_error>

namespace revertix {

namespace {

// The fastest level: a history entry is packed on every commit, and a
// document's JSON text shrinks well at any level.
constexpr int kPackLevel = Z_BEST_SPEED;

// zlib counts in 32-bit units: long texts go through in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Deflates the text's code units as they lie in memory; throws std::bad_alloc.
std::vector<std::uint8_t> deflate_text(std::u16string_view text)
{
    std::vector<std::uint8_t> out;
    if (text.empty()) return out;
    z_stream z{};
    if (deflateInit(&z, kPackLevel) != Z_OK) throw std::bad_alloc();
    const auto* in = reinterpret_cast<const Bytef*>(text.data());
    std::size_t in_left = text.size() * sizeof(char16_t);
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
    return out;
}

}  // namespace

PackedText PackedText::pack(std::u16string_view text)
{
    PackedText packed;
    packed.units_ = text.size();
    packed.body_ = std::make_unique<Body>();
    packed.body_->bytes = deflate_text(text);
    return packed;
}

PackedText PackedText::pack_later(platform::Bstr text)
{
    PackedText packed;
    packed.units_ = text.length();
    packed.body_ = std::make_unique<Body>();
    if (packed.units_ == 0) return packed;
    packed.body_->raw = std::move(text);
    Body* body = packed.body_.get();
    try {
        packed.pending_ = std::async(std::launch::async, [body] {
            try {
                body->bytes = deflate_text(body->raw.view());
                body->raw = platform::Bstr();
            } catch (const std::bad_alloc&) {
                body->bytes.clear();  // the entry keeps the text as it came
            }
        });
    } catch (const std::system_error&) {
        body->bytes = deflate_text(body->raw.view());
        body->raw = platform::Bstr();
    }
    return packed;
}

PackedText& PackedText::operator=(PackedText&& other) noexcept
{
    if (this != &other) {
        wait();
        body_ = std::move(other.body_);
        units_ = other.units_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

void PackedText::wait() const noexcept
{
    if (!pending_.valid()) return;
    try {
        pending_.get();
    } catch (...) {
        // The worker keeps the text as it came until it has deflated it whole.
    }
}

std::size_t PackedText::packed_bytes() const
{
    wait();
    if (!body_) return 0;
    return body_->raw.get() ? std::size_t{body_->raw.length()} * sizeof(char16_t) : body_->bytes.size();
}

platform::Bstr PackedText::expand() const
{
    wait();
    if (units_ == 0) return platform::Bstr(std::u16string_view(u""));
    if (body_->raw.get()) return body_->raw;  // a copy: deflating it had failed
    if (units_ > 0x7FFFFFFF / sizeof(char16_t)) return {};
    platform::Bstr text = platform::Bstr::adopt(SysAllocStringLen(nullptr, static_cast<UINT>(units_)));
    if (!text.get()) return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    const std::vector<std::uint8_t>& bytes = body_->bytes;
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(text.get());
    z.avail_out = static_cast<uInt>(units_ * sizeof(char16_t));
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole) return {};
    return text;
}

}  // namespace revertix
