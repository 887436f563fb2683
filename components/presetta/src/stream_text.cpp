/*
 * Turns numbers and texts into little-endian bytes and reads such texts back. RecordBytes gathers
 * a record in memory until flush sends it to the stream, while read_counted_text uses bytes_left
 * to test a count before reading the characters.
 */
#include "stream_text.h"

#include <common/stream_io.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace presetta {

std::optional<std::uint64_t> bytes_left(IStream* stream)
{
    STATSTG st{};
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) return std::nullopt;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return std::nullopt;
    // A position past the end gives 0; the plain unsigned subtraction would wrap to a huge number.
    return st.cbSize.QuadPart > at.QuadPart ? st.cbSize.QuadPart - at.QuadPart : 0;
}

void RecordBytes::u16(std::uint16_t v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void RecordBytes::u32(std::uint32_t v)
{
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void RecordBytes::f64(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    u32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void RecordBytes::counted_text(std::u16string_view text)
{
    if (text.empty()) {
        u32(0);
        return;
    }
    // The count is in bytes and includes the closing zero: "ab" gives (2 + 1) * 2 = 6.
    u32(static_cast<std::uint32_t>((text.size() + 1) * 2));
    for (char16_t c : text)
        u16(static_cast<std::uint16_t>(c));
    u16(0);
}

HRESULT RecordBytes::flush(IStream* stream)
{
    const HRESULT hr = common::write_all(stream, bytes_);
    // The bytes are dropped even when the write failed, so the next record starts empty.
    bytes_.clear();
    return hr;
}

HRESULT read_counted_text(IStream* stream, std::u16string& text)
{
    std::uint32_t count = 0;
    HRESULT hr = common::read_u32(stream, count);
    if (FAILED(hr)) return hr;
    if (count % 2 != 0) return STG_E_READFAULT;
    if (const auto left = bytes_left(stream); left && count > *left) return STG_E_READFAULT;
    // Without a size to check against, the text is read piece by piece, so that a damaged
    // count costs no more memory than the stream really holds.
    std::u16string read;
    std::vector<std::uint8_t> piece;
    std::uint32_t remaining = count;
    while (remaining > 0) {
        // Pieces are at most 65536 bytes. That limit and the count are both even, so no character
        // is split between two pieces.
        piece.resize(std::min<std::uint32_t>(remaining, 1u << 16));
        hr = common::read_exact(stream, piece);
        if (FAILED(hr)) return hr;
        for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
            read.push_back(static_cast<char16_t>(piece[i] | (piece[i + 1] << 8)));
        remaining -= static_cast<std::uint32_t>(piece.size());
    }
    if (const auto end = read.find(u'\0'); end != std::u16string::npos) read.resize(end);
    // The caller's text changes only here, after every read has succeeded.
    text = std::move(read);
    return S_OK;
}

}  // namespace presetta
