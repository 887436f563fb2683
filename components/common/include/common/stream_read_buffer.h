#pragma once
// A read-ahead buffer over a stream, for a reader of many small fields.
//
// A project stream is hundreds of thousands of fields of two to eight bytes, each read by its own
// call; through a compound file each call finds its sector afresh and costs far more than its
// bytes. Read through this buffer, the stream below is read in large blocks and the fields come
// from memory. The position is kept here too, so that a reader asking where it stands (before it
// allocates for a count it has read) does not go to the stream below each time.
//
// The stream below is brought to where the reader stands (the bytes read ahead and not used given
// back) by `finish`, on release, and before any call other than Read, Stat and Seek is passed on.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <memory>

namespace common {

class StreamReadBuffer final : public platform::ComObject<StreamReadBuffer, IStream, IStreamBytesSharer> {
public:
    // Null when the stream cannot tell its position (it is then best read directly).
    static platform::ComPtr<StreamReadBuffer> over(IStream* stream);
    explicit StreamReadBuffer(IStream* stream);
    ~StreamReadBuffer() override;
    // Gives back to the stream below the bytes read ahead and not used.
    HRESULT finish();
    // When `stream` is a read-ahead buffer that holds the next `n` bytes, copies them to `out`
    // and moves on past them, as Read would; false, having done nothing, otherwise. The field
    // readers take their bytes so, without a call through the stream's face for each field.
    static bool take(IStream* stream, void* out, std::size_t n) noexcept;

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
    // Copies the next `n` bytes, all read ahead already, to `out` and moves on past them.
    void take_ahead(void* out, std::size_t n) noexcept;
    // Where the stream below stands (the end of the buffered bytes), asked of it when not known.
    HRESULT below_at(std::uint64_t& at);
    // finish(), and what is known of the stream below forgotten: it is about to change.
    HRESULT hand_over();

    platform::ComPtr<IStream> stream_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // left uninitialised: only what the stream gave is read
    std::size_t at_ = 0, end_ = 0;            // the unread bytes are buffer_[at_, end_)
    std::uint64_t below_ = 0;                 // the stream below's position, when below_known_
    bool below_known_ = false;
    STATSTG stat_{};  // the stream below's answer without a name, when stat_known_ (reads keep it)
    bool stat_known_ = false;
};

}  // namespace common
