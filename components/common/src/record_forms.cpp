#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/stream_room.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>

#include <array>
#include <bit>
#include <span>
#include <vector>

namespace common {

namespace {

// Counted texts longer than this are checked against the stream's room before they are read.
constexpr std::uint32_t kCheckedCountedStringBytes = 4096;

}  // namespace

HRESULT WriteCountedString(IStream* stream, const CountedText& text)
{
    if (!text) return write_u32(stream, 0);
    return WriteCountedString(stream, *text);
}

HRESULT WriteCountedString(IStream* stream, const std::u16string& text)
{
    const std::size_t bytes = (text.size() + 1) * 2;
    if (bytes > kMaxCountedStringBytes) return E_INVALIDARG;  // no reader would take it back
    // The count and the text go to the stream in one write. Most texts are names, written by
    // the ten thousand into every snapshot the undo engine or a reading takes: they are put
    // together on the stack, only a long one in a buffer of its own.
    constexpr std::size_t kOnStack = 256;
    std::array<std::uint8_t, kOnStack> small;
    std::vector<std::uint8_t> large;
    std::uint8_t* const out = 4 + bytes <= kOnStack ? small.data() : (large.resize(4 + bytes), large.data());
    std::uint8_t* d = out;
    for (int i = 0; i < 4; ++i)
        *d++ = static_cast<std::uint8_t>(bytes >> (8 * i));
    for (char16_t c : text) {
        *d++ = static_cast<std::uint8_t>(c);
        *d++ = static_cast<std::uint8_t>(c >> 8);
    }
    *d++ = 0;
    *d++ = 0;
    return write_all(stream, std::span<const std::uint8_t>(out, 4 + bytes));
}

HRESULT ReadCountedString(IStream* stream, CountedText& text)
{
    std::uint32_t n = 0;
    if (FAILED(read_u32(stream, n))) return E_FAIL;
    if (n == 0) {
        text.reset();
        return S_OK;
    }
    if (n == 1) return E_FAIL;
    if (n > kMaxCountedStringBytes) return E_ACCESSDENIED;
    // A damaged count must not reserve memory for bytes that are not there; a short text (a
    // name or a note, tens of thousands of them in a project) costs less to read than to ask the
    // stream for its room first, and a stream that ends early fails the read all the same.
    if (n > kCheckedCountedStringBytes && !StreamHolds(stream, n)) return E_FAIL;
    if constexpr (std::endian::native == std::endian::little) {
        if (n % 2 == 0) {
            // The units read straight into the text (no buffer of bytes in between: a project
            // has tens of thousands of these names).
            std::u16string read(n / 2, u'\0');
            if (FAILED(read_exact(stream, std::span(reinterpret_cast<std::uint8_t*>(read.data()), n)))) return E_FAIL;
            if (read.back() != 0) return E_FAIL;
            read.pop_back();
            text = std::move(read);
            return S_OK;
        }
    }
    std::vector<std::uint8_t> bytes(n);
    if (FAILED(read_exact(stream, bytes))) return E_FAIL;
    if (bytes[n - 1] != 0 || bytes[n - 2] != 0) return E_FAIL;
    std::u16string read((n - 2) / 2, u'\0');
    for (std::size_t i = 0; i < read.size(); ++i)
        read[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    text = std::move(read);
    return S_OK;
}

HRESULT WriteStreamVariant(IStream* stream, const VARIANT& value)
{
    if ((value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal) {
        platform::ComPtr<IPersistStream> ps;
        platform::ComPtr<IPersistStreamInit> psi;
        value.punkVal->QueryInterface(IID_IPersistStream, ps.put_void());
        if (!ps) value.punkVal->QueryInterface(IID_IPersistStreamInit, psi.put_void());
        if (!ps && !psi) {
            HRESULT hr = write_u16(stream, value.vt);
            return FAILED(hr) ? hr : WriteClassStm(stream, CLSID_NULL);
        }
    }
    return platform::write_variant_to_stream(value, stream);
}

HRESULT ReadStreamVariant(IStream* stream, VARIANT* out, std::span<const CLSID> allowed)
{
    static const CLSID kStandard[] = {CLSID_StdFont, CLSID_StdPicture};
    return platform::read_variant_from_stream(stream, out,
                                              allowed.empty() ? std::span<const CLSID>(kStandard) : allowed);
}

}  // namespace common
