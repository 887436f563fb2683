#include "packed_text.h"

#include <zstd.h>

#include <memory>
#include <new>
#include <system_error>

namespace revertix {

namespace {

// The fastest level: a history entry is packed on every commit, and a document's JSON text
// shrinks well at any level. Zstandard's fastest level packs a JSON text about as small as
// zlib's and in a fraction of its time, which the commits in quick succession wait for.
constexpr int kPackLevel = 1;

// Packs the text's code units as they lie in memory; throws std::bad_alloc.
std::vector<std::uint8_t> deflate_text(std::u16string_view text)
{
    std::vector<std::uint8_t> out;
    if (text.empty()) return out;
    const std::size_t in_bytes = text.size() * sizeof(char16_t);
    // The room the packer may need is the whole text and more, of which it writes a fraction:
    // left unfilled, the pages it does not write are never touched (a zeroed room of megabytes
    // faulted every page of it).
    const std::size_t bound = ZSTD_compressBound(in_bytes);
    const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[bound]);
    const std::size_t used = ZSTD_compress(room.get(), bound, text.data(), in_bytes, kPackLevel);
    if (ZSTD_isError(used)) throw std::bad_alloc();
    out.assign(room.get(), room.get() + used);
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
    // Expanded straight into a text that is not cleared first: the expanding writes all of it.
    const std::vector<std::uint8_t>& bytes = body_->bytes;
    const std::size_t want = units_ * sizeof(char16_t);
    bool whole = false;
    platform::Bstr text = platform::Bstr::adopt(platform::bstr_build(units_, [&](OLECHAR* out) {
        const std::size_t got = ZSTD_decompress(out, want, bytes.data(), bytes.size());
        whole = !ZSTD_isError(got) && got == want;
        return whole ? units_ : std::size_t{0};
    }));
    if (!text.get() || !whole) return {};
    return text;
}

}  // namespace revertix
