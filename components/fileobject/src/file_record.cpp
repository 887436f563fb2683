/*
 * Turns a FileRecord into the byte layout of a stream and back. The same name and type checks
 * guard both directions, so the reader accepts the names and types the writer lets through.
 * Writing checks the whole record before its first byte goes out. Reading fills a local record
 * field by field and hands it over only once the last field is in.
 */
#include "file_record.h"

#include <common/stream_io.h>
#include <common/stream_room.h>

#include <algorithm>

namespace fileobject {

bool ValidName(std::u16string_view name)
{
    // Only the whole names "." and ".." are refused, since as path components they mean folders;
    // "a..b" passes.
    return !name.empty() && name.size() <= kMaxNameUnits &&
           std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'/' || c == u'\0'; }) && name != u"." &&
           name != u"..";
}

bool ValidMime(std::string_view mime)
{
    // Space and DEL are out. A byte above 0x7F fails whether char is signed (negative, so not
    // above 0x20) or unsigned.
    return !mime.empty() && mime.size() <= kMaxMimeBytes &&
           std::all_of(mime.begin(), mime.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

HRESULT WriteFileRecord(IStream* stream, const FileRecord& record)
{
    if (!stream) return E_INVALIDARG;
    // The size limit also keeps the narrowing of the byte count to 32 bits below lossless.
    if (!ValidName(record.name) || !ValidMime(record.mime) || record.bytes.size() > kMaxFileBytes) return E_INVALIDARG;
    std::vector<std::uint8_t> head;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(kRecordVersion);
    put32(static_cast<std::uint32_t>(record.name.size()));
    for (const char16_t c : record.name) {
        head.push_back(static_cast<std::uint8_t>(c & 0xFF));
        head.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    put32(static_cast<std::uint32_t>(record.mime.size()));
    head.insert(head.end(), record.mime.begin(), record.mime.end());
    put32(static_cast<std::uint32_t>(record.bytes.size()));
    // The content is written straight from the record, which spares a second copy of up to 256
    // MiB.
    HRESULT hr = common::write_all(stream, head);
    if (FAILED(hr)) return hr;
    return common::write_all(stream, record.bytes);
}

namespace {

HRESULT read_count(IStream* stream, std::uint32_t limit, std::uint32_t unit, std::uint32_t& n)
{
    if (FAILED(common::read_u32(stream, n))) return E_FAIL;
    // The product is taken in 64 bits so that it cannot wrap. A count of 0 passes here; ValidName
    // and ValidMime refuse it afterwards, while empty content is accepted.
    if (n > limit || !common::StreamHolds(stream, std::uint64_t{n} * unit)) return E_FAIL;
    return S_OK;
}

}  // namespace

HRESULT ReadFileRecord(IStream* stream, FileRecord& out)
{
    if (!stream) return E_INVALIDARG;
    std::uint32_t version = 0, n = 0;
    if (FAILED(common::read_u32(stream, version)) || version != kRecordVersion) return E_FAIL;
    FileRecord in;
    try {
        if (FAILED(read_count(stream, kMaxNameUnits, 2, n))) return E_FAIL;
        std::vector<std::uint8_t> units(std::size_t{n} * 2);
        if (FAILED(common::read_exact(stream, units))) return E_FAIL;
        in.name.resize(n);
        // Low byte first, as written: 08 8A gives 0x8A08.
        for (std::uint32_t i = 0; i < n; ++i)
            in.name[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
        if (!ValidName(in.name)) return E_FAIL;

        if (FAILED(read_count(stream, kMaxMimeBytes, 1, n))) return E_FAIL;
        in.mime.resize(n);
        if (FAILED(common::read_exact(stream, std::span(reinterpret_cast<std::uint8_t*>(in.mime.data()), n))))
            return E_FAIL;
        if (!ValidMime(in.mime)) return E_FAIL;

        if (FAILED(read_count(stream, kMaxFileBytes, 1, n))) return E_FAIL;
        in.bytes.resize(n);
        if (FAILED(common::read_exact(stream, in.bytes))) return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    out = std::move(in);
    return S_OK;
}

}  // namespace fileobject
