/*
 * Reads and writes the numbered presentation streams of a storage, each holding a picture of an
 * object in one clipboard format. The reader opens streams 000, 001 and so on, parses each through
 * the little-endian helpers and returns the first that matches the format in content aspect, or
 * else the first match in another aspect. The writer builds one stream in memory in the same field
 * order and stores it with a single write. The field order in read_one and WriteCachedPresentation
 * must stay the same, as each relies on the other's layout.
 */
#include <platform/com/com_ptr.h>
#include <platform/storage/presentation.h>
#include <platform/storage/stream.h>

#include <cstring>
#include <string>

namespace {

constexpr DWORD kContentAspect = 1;  // DVASPECT_CONTENT
// Checked before the data buffer is resized, so a damaged size field cannot ask for more than 64
// MiB.
constexpr std::uint64_t kMaxData = 64u << 20;
constexpr std::uint64_t kMaxTargetDevice = 1u << 16;

std::u16string stream_name(int index)
{
    // The hex escape ends at 'O', which is not a hex digit, so the first character is U+0002.
    // Index 7 gives the suffix 007 and 42 gives 042; an index above 999 would not yield a digit in
    // the first place.
    std::u16string name = u"\x02OlePres";
    name.push_back(static_cast<char16_t>(u'0' + index / 100));
    name.push_back(static_cast<char16_t>(u'0' + index / 10 % 10));
    name.push_back(static_cast<char16_t>(u'0' + index % 10));
    return name;
}

// Reads exactly n bytes, failing on a short stream.
bool read_exact(IStream* s, void* p, std::uint64_t n)
{
    auto* out = static_cast<std::uint8_t*>(p);
    while (n > 0) {
        ULONG got = 0;
        const ULONG ask = static_cast<ULONG>(n > (1u << 30) ? (1u << 30) : n);
        // A read may succeed with fewer bytes than asked, so the loop goes on; zero bytes means
        // the end, and without that test the loop would never finish.
        if (FAILED(s->Read(out, ask, &got)) || got == 0) return false;
        out += got;
        n -= got;
    }
    return true;
}

bool read_u32(IStream* s, std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!read_exact(s, b, 4)) return false;
    // Bytes are joined low first whatever the host's order: 78 56 34 12 reads as 0x12345678.
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

bool skip(IStream* s, std::uint64_t n)
{
    std::uint8_t buf[512];
    while (n > 0) {
        // Reading instead of seeking makes a short stream fail here. A device size of 1000 leaves
        // 996 bytes, taken as 512 and then 484.
        const std::uint64_t step = n > sizeof buf ? sizeof buf : n;
        if (!read_exact(s, buf, step)) return false;
        n -= step;
    }
    return true;
}

// One presentation stream; false when it is damaged or its format is not a standard one.
bool read_one(IStream* s, CachedPresentation& p)
{
    std::uint32_t marker = 0;
    if (!read_u32(s, marker)) return false;
    if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) {
        std::uint32_t format = 0;
        if (!read_u32(s, format)) return false;
        p.format = format;
    } else {
        // A registered format named by its text: not one this reader can show.
        return false;
    }
    std::uint32_t device_size = 0;
    if (!read_u32(s, device_size) || device_size > kMaxTargetDevice) return false;
    // The size counts itself when a target device is present.
    if (device_size > 4 && !skip(s, device_size - 4)) return false;
    std::uint32_t aspect = 0, index = 0, advf = 0, reserved = 0, width = 0, height = 0, size = 0;
    if (!read_u32(s, aspect) || !read_u32(s, index) || !read_u32(s, advf) || !read_u32(s, reserved) ||
        !read_u32(s, width) || !read_u32(s, height) || !read_u32(s, size))
        return false;
    if (size > kMaxData) return false;
    p.aspect = aspect;
    p.width = static_cast<LONG>(width);
    p.height = static_cast<LONG>(height);
    // p may be partly filled when the read fails, so callers must drop it on false.
    p.data.resize(size);
    return size == 0 || read_exact(s, p.data.data(), size);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

HRESULT ReadCachedPresentation(IStorage* pStg, DWORD format, CachedPresentation* out)
{
    if (!pStg || !out) return E_POINTER;
    // Holds the first match in another aspect while the search for a content one goes on.
    std::optional<CachedPresentation> other_aspect;
    for (int i = 0; i < 1000; ++i) {
        platform::ComPtr<IStream> stream;
        const std::u16string name = stream_name(i);
        if (FAILED(pStg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())) ||
            !stream) {
            // Containers number their streams from 0 without gaps; a missing number ends them.
            break;
        }
        CachedPresentation p;
        // A damaged stream or one in another format is passed over, not treated as the end of the
        // numbering.
        if (!read_one(stream.get(), p) || p.format != format) continue;
        if (p.aspect == kContentAspect) {
            *out = std::move(p);
            return S_OK;
        }
        if (!other_aspect) other_aspect = std::move(p);
    }
    // S_FALSE is a success code, so callers must compare with S_OK; out is left untouched here.
    if (!other_aspect) return S_FALSE;
    *out = std::move(*other_aspect);
    return S_OK;
}

HRESULT WriteCachedPresentation(IStorage* pStg, int index, const CachedPresentation& p)
{
    if (!pStg) return E_POINTER;
    if (index < 0 || index > 999 || p.data.size() > kMaxData) return E_INVALIDARG;
    std::vector<std::uint8_t> bytes;
    put_u32(bytes, 0xFFFFFFFFu);
    put_u32(bytes, p.format);
    put_u32(bytes, 4);  // no target device
    put_u32(bytes, p.aspect);
    put_u32(bytes, 0xFFFFFFFFu);  // index -1
    put_u32(bytes, 0);            // advise flags
    put_u32(bytes, 0);            // reserved
    put_u32(bytes, static_cast<std::uint32_t>(p.width));
    put_u32(bytes, static_cast<std::uint32_t>(p.height));
    // This closes a header of ten 32-bit fields, 40 bytes, so 100 data bytes make a 140-byte
    // stream.
    put_u32(bytes, static_cast<std::uint32_t>(p.data.size()));
    bytes.insert(bytes.end(), p.data.begin(), p.data.end());
    platform::ComPtr<IStream> stream;
    const std::u16string name = stream_name(index);
    HRESULT hr =
        pStg->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    // A short write can come with a success code, so the count is compared as well.
    return written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}
