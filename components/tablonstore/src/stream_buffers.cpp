// A write-behind buffer over a stream, for the form's many small records.
#include "stream_buffers.h"

#include <algorithm>
#include <cstring>

namespace tablonstore {

namespace {

// Used both as the reserved capacity and as the flush limit, so collected bytes stay within the
// reservation. With 16000 bytes held, a write of 400 would make 16400, over 16384, so the 16000 go
// out first and the 400 start a new block.
constexpr std::size_t kBufferSize = 16 * 1024;

// A zero move from the current position asks where the stream stands and moves nothing, so it
// needs no flush. A form writer can ask for its position between records without breaking up the
// blocks.
bool is_position_query(LARGE_INTEGER move, DWORD origin)
{
    return origin == STREAM_SEEK_CUR && move.QuadPart == 0;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------

// Any other call: what was collected is first passed on.
#define FINISH_THEN(call)                                                                                              \
    do {                                                                                                               \
        if (const HRESULT hr_ = finish(); FAILED(hr_)) return hr_;                                                     \
        return stream_->call;                                                                                          \
    } while (0)

WriteBuffer::WriteBuffer(IStream* stream) : stream_(stream)
{
    buffer_.reserve(kBufferSize);
}

// A destructor cannot answer an error, so a refusal met here is lost. An owner that must know
// whether its bytes arrived calls finish itself beforehand; this call then finds the buffer empty.
WriteBuffer::~WriteBuffer()
{
    finish();
}

HRESULT WriteBuffer::finish()
{
    if (buffer_.empty()) return S_OK;
    std::size_t done = 0;
    HRESULT hr = S_OK;
    // A stream may take fewer bytes than offered and still succeed, so the rest is offered again
    // from where it stopped.
    while (done < buffer_.size()) {
        ULONG put = 0;
        hr = stream_->Write(buffer_.data() + done, static_cast<ULONG>(buffer_.size() - done), &put);
        done += put;
        if (FAILED(hr)) break;
        // Success with nothing taken would repeat this loop forever; it is turned into a write
        // fault instead.
        if (put == 0) {
            hr = STG_E_WRITEFAULT;
            break;
        }
    }
    // What the stream took is gone from the buffer; what it refused is dropped with the error.
    buffer_.clear();
    return hr;
}

HRESULT WriteBuffer::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (buffer_.size() + cb > kBufferSize) {
        if (const HRESULT hr = finish(); FAILED(hr)) return hr;
        // The buffer is empty at this point, so writing directly keeps the bytes in order and
        // saves a copy. A block of exactly 16384 bytes also takes this path if anything was held
        // before it.
        if (cb >= kBufferSize) return stream_->Write(pv, cb, pcbWritten);
    }
    const auto* in = static_cast<const std::uint8_t*>(pv);
    buffer_.insert(buffer_.end(), in, in + cb);
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
}

HRESULT WriteBuffer::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos)
{
    if (is_position_query(move, origin)) {
        ULARGE_INTEGER at{};
        const HRESULT hr = stream_->Seek(move, origin, &at);
        // The caller must see the position as if its writes had arrived: with the stream at 1000
        // and 24 bytes held, the answer is 1024.
        if (SUCCEEDED(hr) && newpos) newpos->QuadPart = at.QuadPart + buffer_.size();
        return hr;
    }
    if (const HRESULT hr = finish(); FAILED(hr)) return hr;
    return stream_->Seek(move, origin, newpos);
}

HRESULT WriteBuffer::Stat(STATSTG* st, DWORD flag)
{
    // The size counts what is collected: pass it on first.
    if (const HRESULT hr = finish(); FAILED(hr)) return hr;
    return stream_->Stat(st, flag);
}

HRESULT WriteBuffer::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    FINISH_THEN(Read(pv, cb, pcbRead));
}
HRESULT WriteBuffer::SetSize(ULARGE_INTEGER size)
{
    FINISH_THEN(SetSize(size));
}
HRESULT WriteBuffer::CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    FINISH_THEN(CopyTo(dest, cb, pcbRead, pcbWritten));
}
HRESULT WriteBuffer::Commit(DWORD flags)
{
    FINISH_THEN(Commit(flags));
}
HRESULT WriteBuffer::Revert()
{
    FINISH_THEN(Revert());
}
HRESULT WriteBuffer::LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(LockRegion(off, cb, type));
}
HRESULT WriteBuffer::UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(UnlockRegion(off, cb, type));
}
// The clone comes from the underlying stream, so it sees the bytes flushed here, and later writes
// through it are not collected by this buffer.
HRESULT WriteBuffer::Clone(IStream** out)
{
    FINISH_THEN(Clone(out));
}

#undef FINISH_THEN

}  // namespace tablonstore
