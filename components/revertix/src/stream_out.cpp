// StreamOut: the engine's backup file. A compound file whose root holds one stream "Contents";
// that stream holds one ArchivedStorage record: a 32-bit little-endian byte count N and then
// the N bytes of an in-memory compound file whose only stream "Contents" holds exactly what
// the document's IPersistStreamInit::Save wrote. Count 0 means no object.
#include <platform/com/ole.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "cmd_proc.h"

namespace revertix {

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
constexpr const OLECHAR* kContents = u"Contents";

// Writes through a 4096-byte buffer, as the suite's archives do; any failed write is kept.
class ArchiveWriter {
public:
    explicit ArchiveWriter(IStream* stream) : stream_(stream) { buffer_.reserve(kSize); }
    void write(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (size > 0 && SUCCEEDED(result_)) {
            const std::size_t n = std::min(size, kSize - buffer_.size());
            buffer_.insert(buffer_.end(), p, p + n);
            p += n;
            size -= n;
            if (buffer_.size() == kSize) flush();
        }
    }
    void write_u32(std::uint32_t v)
    {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        write(b, 4);
    }
    HRESULT close()
    {
        flush();
        return result_;
    }

private:
    static constexpr std::size_t kSize = 4096;
    void flush()
    {
        if (buffer_.empty() || FAILED(result_)) return;
        ULONG written = 0;
        result_ = stream_->Write(buffer_.data(), static_cast<ULONG>(buffer_.size()), &written);
        if (SUCCEEDED(result_) && written != buffer_.size()) result_ = STG_E_MEDIUMFULL;
        buffer_.clear();
    }
    IStream* stream_;
    std::vector<std::uint8_t> buffer_;
    HRESULT result_ = S_OK;
};

// An in-memory compound file image whose "Contents" stream is a copy of `source` from its
// start; the image is as long as its lock bytes report.
HRESULT storage_image_of(IStream* source, std::vector<std::uint8_t>& image)
{
    platform::ComPtr<ILockBytes> bytes;
    HRESULT hr = platform::create_memory_lock_bytes(nullptr, 0, bytes.put());
    if (FAILED(hr)) return hr;
    platform::ComPtr<IStorage> storage;
    if (FAILED(hr = StgCreateDocfileOnILockBytes(bytes.get(), kCreateMode, 0, storage.put()))) return hr;
    {
        platform::ComPtr<IStream> contents;
        if (FAILED(hr = storage->CreateStream(kContents, kCreateMode, 0, 0, contents.put()))) return hr;
        STATSTG st{};
        if (FAILED(hr = source->Stat(&st, STATFLAG_NONAME))) return hr;
        if (FAILED(hr = source->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr))) return hr;
        ULARGE_INTEGER read{}, written{};
        if (FAILED(hr = source->CopyTo(contents.get(), st.cbSize, &read, &written))) return hr;
        if (written.QuadPart != st.cbSize.QuadPart) return STG_E_WRITEFAULT;
    }
    if (FAILED(hr = storage->Commit(STGC_DEFAULT))) return hr;
    STATSTG st{};
    if (FAILED(hr = bytes->Stat(&st, STATFLAG_NONAME))) return hr;
    if (st.cbSize.QuadPart > std::numeric_limits<std::uint32_t>::max()) return STG_E_MEDIUMFULL;
    image.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    if (!image.empty()) {
        if (FAILED(hr = bytes->ReadAt(platform::make_ularge(0), image.data(), static_cast<ULONG>(image.size()), &got)))
            return hr;
        if (got != image.size()) return STG_E_READFAULT;
    }
    return S_OK;
}

// The compound file image of the document's stream form, the body of its ArchivedStorage record.
HRESULT document_image(IUnknown* document, std::vector<std::uint8_t>& image)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (FAILED(document->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) return E_NOINTERFACE;
    platform::ComPtr<IStream> staging;
    HRESULT hr = platform::create_memory_stream(nullptr, 0, staging.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = persist->Save(staging.get(), FALSE))) return hr;
    return storage_image_of(staging.get(), image);
}

}  // namespace

HRESULT CQCmdProc::StreamOut(BSTR bstrFileName)
{
    if (!bstrFileName || SysStringLen(bstrFileName) == 0) return E_FAIL;
    try {
        // A name with an embedded NUL would name another file than the caller meant.
        const std::u16string name(platform::bstr_view(bstrFileName));
        if (name.find(u'\0') != std::u16string::npos) return E_FAIL;
        // The document's record is made before the file is touched: creating the file replaces
        // the previous backup, which must survive a document that cannot save itself.
        std::vector<std::uint8_t> image;
        if (document_ && FAILED(document_image(document_, image))) return E_FAIL;
        platform::ComPtr<IStorage> root;
        if (FAILED(StgCreateDocfile(name.c_str(), kCreateMode, 0, root.put()))) return E_FAIL;
        {
            platform::ComPtr<IStream> contents;
            if (FAILED(root->CreateStream(kContents, kCreateMode, 0, 0, contents.put()))) return E_FAIL;
            ArchiveWriter archive(contents.get());
            if (document_) {
                archive.write_u32(static_cast<std::uint32_t>(image.size()));
                archive.write(image.data(), image.size());
            }
            if (FAILED(archive.close())) return E_FAIL;
        }
        if (FAILED(root->Commit(STGC_ONLYIFCURRENT))) return E_FAIL;
        if (FAILED(root->Commit(STGC_DEFAULT))) return E_FAIL;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace revertix
