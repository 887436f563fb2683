#pragma once
// Buffers between a form's records and the stream they are read from or written to. A form is
// hundreds of small fields; each one a call into the stream (for a memory block a lock and a
// handle lookup) costs more than its bytes. The form document reads and writes its objects
// through these and finishes them when done, so the stream ends exactly where the form ends.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tablonstore {

// Reads ahead from a stream and gives back what was not used: on any call but Read, Stat and
// the position query, and at `finish`. Reads larger than its buffer go straight to the stream,
// and so does a reader asking the stream to hand its bytes out without a copy (a picture).
class ReadBuffer final : public platform::ComObject<ReadBuffer, IStream, IStreamBytesSharer> {
public:
    // Null when the stream cannot tell and set its position: it is then read directly.
    static platform::ComPtr<ReadBuffer> over(IStream* stream);
    explicit ReadBuffer(IStream* stream);
    ~ReadBuffer() override;
    // Gives back the bytes read ahead and not used.
    HRESULT finish();

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* st, DWORD flag) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override;

    HRESULT STDMETHODCALLTYPE ShareBytes(std::size_t n, platform::SharedBytes* out) override;

private:
    platform::ComPtr<IStream> stream_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // left uninitialised: only what the stream gave is read
    std::size_t at_ = 0, end_ = 0;            // the unread bytes are buffer_[at_, end_)
};

// Collects writes and passes them on in large blocks: when its buffer fills, on any call but
// Write and the position query, and at `finish`. A write larger than its buffer goes
// straight to the stream after what was collected. A block the stream refuses answers that call,
// or `finish`, with the stream's error.
class WriteBuffer final : public platform::ComObject<WriteBuffer, IStream> {
public:
    explicit WriteBuffer(IStream* stream);
    ~WriteBuffer() override;
    // Passes on what was collected.
    HRESULT finish();

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* st, DWORD flag) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override;

private:
    platform::ComPtr<IStream> stream_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace tablonstore
