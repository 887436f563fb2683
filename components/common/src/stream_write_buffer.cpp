#include "common/stream_write_buffer.h"

#include <cstring>
#include <typeinfo>

#include "common/stream_io.h"

namespace common {

namespace {

// Large enough that the stream below is written a few times per project layer, small enough
// to cost nothing beside the project.
constexpr std::size_t kWriteBufferSize = 64 * 1024;

}  // namespace

StreamWriteBuffer::StreamWriteBuffer(IStream* stream) : stream_(stream), buffer_(new std::uint8_t[kWriteBufferSize]) {}

StreamWriteBuffer::~StreamWriteBuffer()
{
    finish();
}

bool StreamWriteBuffer::put(IStream* stream, const void* in, std::size_t n) noexcept
{
    // The class is final: a stream of its type is one of these, whatever module made it.
    if (!stream || typeid(*stream) != typeid(StreamWriteBuffer)) return false;
    auto* self = static_cast<StreamWriteBuffer*>(stream);
    if (n == 0 || n > kWriteBufferSize - self->used_) return false;
    std::memcpy(self->buffer_.get() + self->used_, in, n);
    self->used_ += n;
    return true;
}

HRESULT StreamWriteBuffer::finish()
{
    if (used_ == 0) return S_OK;
    const std::size_t n = used_;
    // Handed over whether or not the stream below takes them: a failed write is told once.
    used_ = 0;
    return write_all(stream_.get(), std::span<const std::uint8_t>(buffer_.get(), n));
}

HRESULT StreamWriteBuffer::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten) *pcbWritten = 0;
    if (cb == 0) return S_OK;
    if (!pv) return STG_E_INVALIDPOINTER;
    if (cb <= kWriteBufferSize - used_) {
        std::memcpy(buffer_.get() + used_, pv, cb);
        used_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    if (const HRESULT hr = finish(); FAILED(hr)) return hr;
    if (cb < kWriteBufferSize) {
        std::memcpy(buffer_.get(), pv, cb);
        used_ = cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    // A large write (a picture's bytes) goes straight through.
    return stream_->Write(pv, cb, pcbWritten);
}

// Any other call: the buffered bytes are handed over first.
#define FINISH_THEN(call)                                                                                              \
    do {                                                                                                               \
        if (const HRESULT hr_ = finish(); FAILED(hr_)) return hr_;                                                     \
        return stream_->call;                                                                                          \
    } while (0)

HRESULT StreamWriteBuffer::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    FINISH_THEN(Read(pv, cb, pcbRead));
}
HRESULT StreamWriteBuffer::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos)
{
    // Asking where the stream stands (a writer noting where a record begins) counts what is
    // buffered without handing it over.
    if (origin == STREAM_SEEK_CUR && move.QuadPart == 0) {
        ULARGE_INTEGER at{};
        const HRESULT hr = stream_->Seek(move, origin, &at);
        if (SUCCEEDED(hr) && newpos) newpos->QuadPart = at.QuadPart + used_;
        return hr;
    }
    FINISH_THEN(Seek(move, origin, newpos));
}
HRESULT StreamWriteBuffer::SetSize(ULARGE_INTEGER size)
{
    FINISH_THEN(SetSize(size));
}
HRESULT StreamWriteBuffer::CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    FINISH_THEN(CopyTo(dest, cb, pcbRead, pcbWritten));
}
HRESULT StreamWriteBuffer::Commit(DWORD flags)
{
    FINISH_THEN(Commit(flags));
}
HRESULT StreamWriteBuffer::Revert()
{
    FINISH_THEN(Revert());
}
HRESULT StreamWriteBuffer::LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(LockRegion(off, cb, type));
}
HRESULT StreamWriteBuffer::UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(UnlockRegion(off, cb, type));
}
HRESULT StreamWriteBuffer::Stat(STATSTG* st, DWORD flag)
{
    FINISH_THEN(Stat(st, flag));
}
HRESULT StreamWriteBuffer::Clone(IStream** out)
{
    FINISH_THEN(Clone(out));
}

#undef FINISH_THEN

}  // namespace common
