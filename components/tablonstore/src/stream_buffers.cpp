// Read-ahead and write-behind buffers over a stream, for the form's many small records.
#include "stream_buffers.h"

#include <algorithm>
#include <cstring>

namespace tablonstore {

namespace {

constexpr std::size_t kBufferSize = 16 * 1024;

bool is_position_query(LARGE_INTEGER move, DWORD origin)
{
    return origin == STREAM_SEEK_CUR && move.QuadPart == 0;
}

}  // namespace

// ---- reading ---------------------------------------------------------------------------------

platform::ComPtr<ReadBuffer> ReadBuffer::over(IStream* stream)
{
    if (!stream) return {};
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return {};
    return make(stream);
}

ReadBuffer::ReadBuffer(IStream* stream) : stream_(stream), buffer_(new std::uint8_t[kBufferSize]) {}

ReadBuffer::~ReadBuffer()
{
    finish();
}

HRESULT ReadBuffer::finish()
{
    if (at_ == end_) return S_OK;
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(end_ - at_);
    at_ = end_ = 0;
    return stream_->Seek(back, STREAM_SEEK_CUR, nullptr);
}

HRESULT ReadBuffer::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (cb <= end_ - at_) {
        // The common case, a field already read ahead.
        std::memcpy(pv, buffer_.get() + at_, cb);
        at_ += cb;
        if (pcbRead) *pcbRead = cb;
        return S_OK;
    }
    auto* out = static_cast<std::uint8_t*>(pv);
    ULONG done = 0;
    HRESULT hr = S_OK;
    while (done < cb) {
        if (at_ < end_) {
            const std::size_t n = std::min<std::size_t>(cb - done, end_ - at_);
            std::memcpy(out + done, buffer_.get() + at_, n);
            at_ += n;
            done += static_cast<ULONG>(n);
            continue;
        }
        ULONG got = 0;
        if (cb - done >= kBufferSize) {
            // A large read (a picture, an embedded object's image) goes straight through.
            hr = stream_->Read(out + done, cb - done, &got);
            done += got;
            break;
        }
        at_ = end_ = 0;
        hr = stream_->Read(buffer_.get(), static_cast<ULONG>(kBufferSize), &got);
        end_ = got;
        if (FAILED(hr) || got == 0) break;
    }
    if (pcbRead) *pcbRead = done;
    return done > 0 && FAILED(hr) ? S_OK : hr;
}

HRESULT ReadBuffer::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos)
{
    if (is_position_query(move, origin)) {
        ULARGE_INTEGER at{};
        const HRESULT hr = stream_->Seek(move, origin, &at);
        if (SUCCEEDED(hr) && newpos) newpos->QuadPart = at.QuadPart - (end_ - at_);
        return hr;
    }
    if (end_ > 0 && (origin == STREAM_SEEK_CUR || origin == STREAM_SEEK_SET)) {
        // A move within what was read ahead (a reader stepping back over a field it looked at)
        // stays in the buffer.
        LARGE_INTEGER zero{};
        ULARGE_INTEGER behind{};  // where the stream is: the end of the buffered bytes
        if (SUCCEEDED(stream_->Seek(zero, STREAM_SEEK_CUR, &behind))) {
            const LONGLONG start = static_cast<LONGLONG>(behind.QuadPart) - static_cast<LONGLONG>(end_);
            const LONGLONG target =
                origin == STREAM_SEEK_SET ? move.QuadPart : start + static_cast<LONGLONG>(at_) + move.QuadPart;
            if (target >= start && target <= static_cast<LONGLONG>(behind.QuadPart)) {
                at_ = static_cast<std::size_t>(target - start);
                if (newpos) newpos->QuadPart = static_cast<ULONGLONG>(target);
                return S_OK;
            }
        }
    }
    if (const HRESULT hr = finish(); FAILED(hr)) return hr;
    return stream_->Seek(move, origin, newpos);
}

HRESULT ReadBuffer::Stat(STATSTG* st, DWORD flag)
{
    return stream_->Stat(st, flag);
}

HRESULT ReadBuffer::ShareBytes(std::size_t n, platform::SharedBytes* out)
{
    if (!out) return E_POINTER;
    if (n <= end_ - at_) return S_FALSE;  // already read ahead: copied from here
    platform::ComPtr<IStreamBytesSharer> below;
    if (FAILED(stream_->QueryInterface(IID_IStreamBytesSharer, below.put_void())) || !below) return S_FALSE;
    // The stream below hands out from where it stands: what was read ahead goes back first.
    if (FAILED(finish())) return S_FALSE;
    return below->ShareBytes(n, out);
}

// Any other call: the stream is first brought to where the buffer's user stands.
#define FINISH_THEN(call)                                          \
    do {                                                           \
        if (const HRESULT hr_ = finish(); FAILED(hr_)) return hr_; \
        return stream_->call;                                      \
    } while (0)

HRESULT ReadBuffer::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    FINISH_THEN(Write(pv, cb, pcbWritten));
}
HRESULT ReadBuffer::SetSize(ULARGE_INTEGER size)
{
    FINISH_THEN(SetSize(size));
}
HRESULT ReadBuffer::CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    FINISH_THEN(CopyTo(dest, cb, pcbRead, pcbWritten));
}
HRESULT ReadBuffer::Commit(DWORD flags)
{
    FINISH_THEN(Commit(flags));
}
HRESULT ReadBuffer::Revert()
{
    FINISH_THEN(Revert());
}
HRESULT ReadBuffer::LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(LockRegion(off, cb, type));
}
HRESULT ReadBuffer::UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    FINISH_THEN(UnlockRegion(off, cb, type));
}
HRESULT ReadBuffer::Clone(IStream** out)
{
    FINISH_THEN(Clone(out));
}

// ---- writing ---------------------------------------------------------------------------------

WriteBuffer::WriteBuffer(IStream* stream) : stream_(stream)
{
    buffer_.reserve(kBufferSize);
}

WriteBuffer::~WriteBuffer()
{
    finish();
}

HRESULT WriteBuffer::finish()
{
    if (buffer_.empty()) return S_OK;
    std::size_t done = 0;
    HRESULT hr = S_OK;
    while (done < buffer_.size()) {
        ULONG put = 0;
        hr = stream_->Write(buffer_.data() + done, static_cast<ULONG>(buffer_.size() - done), &put);
        done += put;
        if (FAILED(hr)) break;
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
HRESULT WriteBuffer::Clone(IStream** out)
{
    FINISH_THEN(Clone(out));
}

#undef FINISH_THEN

}  // namespace tablonstore
