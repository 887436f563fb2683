#include "stream_text.h"

#include <common/stream_io.h>

#include <algorithm>
#include <vector>

namespace presetta {

std::optional<std::uint64_t> bytes_left(IStream* stream)
{
    STATSTG st{};
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) return std::nullopt;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return std::nullopt;
    return st.cbSize.QuadPart > at.QuadPart ? st.cbSize.QuadPart - at.QuadPart : 0;
}

HRESULT write_counted_text(IStream* stream, std::u16string_view text)
{
    if (text.empty()) return common::write_u32(stream, 0);
    const std::uint64_t count = (text.size() + 1) * 2;
    if (count > 0xFFFFFFFFu) return E_FAIL;
    HRESULT hr = common::write_u32(stream, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; SUCCEEDED(hr) && i <= text.size(); ++i)
        hr = common::write_u16(stream, i < text.size() ? static_cast<std::uint16_t>(text[i]) : 0);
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
        piece.resize(std::min<std::uint32_t>(remaining, 1u << 16));
        hr = common::read_exact(stream, piece);
        if (FAILED(hr)) return hr;
        for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
            read.push_back(static_cast<char16_t>(piece[i] | (piece[i + 1] << 8)));
        remaining -= static_cast<std::uint32_t>(piece.size());
    }
    if (const auto end = read.find(u'\0'); end != std::u16string::npos) read.resize(end);
    text = std::move(read);
    return S_OK;
}

}  // namespace presetta
