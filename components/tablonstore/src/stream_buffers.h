#pragma once
// A buffer between a form's records and the stream they are written to. A form is hundreds of
// small fields; each one a call into the stream (for a memory block a lock and a handle lookup)
// costs more than its bytes. The form document writes its objects through this (and reads them
// through common::StreamReadBuffer) and finishes it when done, so the stream ends exactly where
// the form ends.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tablonstore {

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
