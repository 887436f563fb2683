#pragma once
// A write-behind buffer over a stream, for a writer of many small fields.
//
// A project written into memory (the snapshot a reading keeps so that it can put the project back)
// is hundreds of thousands of fields of two to eight bytes, each written by its own call; each
// call went through the stream's face and grew its block afresh, and cost far more than its
// bytes. Written through this buffer, the fields gather in memory and go to the stream below in
// large blocks.
//
// The buffered bytes go to the stream below by `finish`, on release, and before any call other
// than Write and the position query is passed on, so that the stream below always answers as if written directly. A
// write that fails below is told by the call that hands it over (finish, or the call passed on).
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/storage/stream.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace common {

class StreamWriteBuffer final : public platform::ComObject<StreamWriteBuffer, IStream> {
public:
    explicit StreamWriteBuffer(IStream* stream);
    ~StreamWriteBuffer() override;
    // Hands the buffered bytes to the stream below.
    HRESULT finish();
    // When `stream` is a write-behind buffer with room for `n` more bytes, copies them in, as
    // Write would; false, having done nothing, otherwise. The field writers put their bytes so,
    // without a call through the stream's face for each field.
    static bool put(IStream* stream, const void* in, std::size_t n) noexcept;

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
    std::unique_ptr<std::uint8_t[]> buffer_;  // the bytes not handed over yet are buffer_[0, used_)
    std::size_t used_ = 0;
};

}  // namespace common
