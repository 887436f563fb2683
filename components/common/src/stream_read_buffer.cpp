#include "common/stream_read_buffer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace common {

namespace {

// Large enough that a compound file's stream is read a few sectors' worth at a time, small
// enough that a reader of a short record does not read far past it.
constexpr std::size_t kBufferSize = 32 * 1024;

}  // namespace

platform::ComPtr<StreamReadBuffer> StreamReadBuffer::over(IStream* stream)
{
    if (!stream) return {};
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at))) return {};
    auto made = make(stream);
    made->below_ = at.QuadPart;
    made->below_known_ = true;
    return made;
}

StreamReadBuffer::StreamReadBuffer(IStream* stream) : stream_(stream), buffer_(new std::uint8_t[kBufferSize]) {}

bool StreamReadBuffer::take(IStream* stream, void* out, std::size_t n) noexcept
{
    // The class is final: a stream of its type is one of these, whatever module made it.
    if (!stream || typeid(*stream) != typeid(StreamReadBuffer)) return false;
    auto* self = static_cast<StreamReadBuffer*>(stream);
    if (n == 0 || n > self->end_ - self->at_) return false;
    self->take_ahead(out, n);
    return true;
}

void StreamReadBuffer::take_ahead(void* out, std::size_t n) noexcept
{
    // The usual widths copied as such rather than by a call.
    const std::uint8_t* from = buffer_.get() + at_;
    switch (n) {
    case 2:
        std::memcpy(out, from, 2);
        break;
    case 4:
        std::memcpy(out, from, 4);
        break;
    case 8:
        std::memcpy(out, from, 8);
        break;
    default:
        std::memcpy(out, from, n);
    }
    at_ += n;
}

StreamReadBuffer::~StreamReadBuffer()
{
    finish();
}

HRESULT StreamReadBuffer::below_at(std::uint64_t& at)
{
    if (!below_known_) {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER now{};
        if (const HRESULT hr = stream_->Seek(zero, STREAM_SEEK_CUR, &now); FAILED(hr)) return hr;
        below_ = now.QuadPart;
        below_known_ = true;
    }
    at = below_;
    return S_OK;
}

HRESULT StreamReadBuffer::finish()
{
    if (at_ == end_) {
        at_ = end_ = 0;
        return S_OK;
    }
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(end_ - at_);
    at_ = end_ = 0;
    ULARGE_INTEGER now{};
    const HRESULT hr = stream_->Seek(back, STREAM_SEEK_CUR, &now);
    below_known_ = SUCCEEDED(hr);
    if (below_known_) below_ = now.QuadPart;
    return hr;
}

HRESULT StreamReadBuffer::hand_over()
{
    const HRESULT hr = finish();
    below_known_ = false;
    stat_known_ = false;
    return hr;
}

HRESULT StreamReadBuffer::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead) *pcbRead = 0;
    if (cb == 0) return S_OK;
    if (!pv) return STG_E_INVALIDPOINTER;
    if (cb <= end_ - at_) {
        // The common case, a field already read ahead.
        take_ahead(pv, cb);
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
            // A large read (a picture's bytes) goes straight through.
            at_ = end_ = 0;
            hr = stream_->Read(out + done, cb - done, &got);
            done += got;
            below_ += got;
            break;
        }
        at_ = end_ = 0;
        hr = stream_->Read(buffer_.get(), static_cast<ULONG>(kBufferSize), &got);
        end_ = got;
        below_ += got;
        if (FAILED(hr) || got == 0) break;
    }
    if (pcbRead) *pcbRead = done;
    return done > 0 && FAILED(hr) ? S_OK : hr;
}

HRESULT StreamReadBuffer::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos)
{
    if (origin == STREAM_SEEK_CUR || origin == STREAM_SEEK_SET) {
        // A position query, or a move within what was read ahead (a reader stepping back over a
        // field it looked at, or past one it does not want), stays here.
        std::uint64_t behind = 0;  // where the stream below is: the end of the buffered bytes
        if (SUCCEEDED(below_at(behind)) && behind >= end_) {
            const LONGLONG start = static_cast<LONGLONG>(behind - end_);
            const LONGLONG target =
                origin == STREAM_SEEK_SET ? move.QuadPart : start + static_cast<LONGLONG>(at_) + move.QuadPart;
            if (target >= start && target <= static_cast<LONGLONG>(behind)) {
                at_ = static_cast<std::size_t>(target - start);
                if (newpos) newpos->QuadPart = static_cast<ULONGLONG>(target);
                return S_OK;
            }
        }
    }
    if (const HRESULT hr = finish(); FAILED(hr)) {
        below_known_ = false;
        return hr;
    }
    ULARGE_INTEGER now{};
    const HRESULT hr = stream_->Seek(move, origin, &now);
    below_known_ = SUCCEEDED(hr);
    if (below_known_) below_ = now.QuadPart;
    if (SUCCEEDED(hr) && newpos) *newpos = now;
    return hr;
}

HRESULT StreamReadBuffer::Stat(STATSTG* st, DWORD flag)
{
    // A reader checking that a count it read fits what is left asks for the size at every
    // record; reading changes nothing the answer without a name holds.
    if (!st || flag != STATFLAG_NONAME) return stream_->Stat(st, flag);
    if (!stat_known_) {
        if (const HRESULT hr = stream_->Stat(&stat_, flag); FAILED(hr)) return hr;
        stat_known_ = true;
    }
    *st = stat_;
    return S_OK;
}

HRESULT StreamReadBuffer::ShareBytes(std::size_t n, platform::SharedBytes* out)
{
    if (!out) return E_POINTER;
    if (n <= end_ - at_) return S_FALSE;  // already read ahead: copied from here
    platform::ComPtr<IStreamBytesSharer> below;
    if (FAILED(stream_->QueryInterface(IID_IStreamBytesSharer, below.put_void())) || !below) return S_FALSE;
    // The stream below hands out from where it stands: what was read ahead goes back first.
    if (FAILED(finish())) {
        below_known_ = false;
        return S_FALSE;
    }
    const HRESULT hr = below->ShareBytes(n, out);
    if (hr == S_OK) below_ += n;
    return hr;
}

// Any other call: the stream is first brought to where the buffer's user stands, and what is
// known of it is asked again afterwards.
#define HAND_OVER_THEN(call)                                                                                           \
    do {                                                                                                               \
        if (const HRESULT hr_ = hand_over(); FAILED(hr_)) return hr_;                                                  \
        return stream_->call;                                                                                          \
    } while (0)

HRESULT StreamReadBuffer::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    HAND_OVER_THEN(Write(pv, cb, pcbWritten));
}
HRESULT StreamReadBuffer::SetSize(ULARGE_INTEGER size)
{
    HAND_OVER_THEN(SetSize(size));
}
HRESULT StreamReadBuffer::CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    HAND_OVER_THEN(CopyTo(dest, cb, pcbRead, pcbWritten));
}
HRESULT StreamReadBuffer::Commit(DWORD flags)
{
    HAND_OVER_THEN(Commit(flags));
}
HRESULT StreamReadBuffer::Revert()
{
    HAND_OVER_THEN(Revert());
}
HRESULT StreamReadBuffer::LockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    HAND_OVER_THEN(LockRegion(off, cb, type));
}
HRESULT StreamReadBuffer::UnlockRegion(ULARGE_INTEGER off, ULARGE_INTEGER cb, DWORD type)
{
    HAND_OVER_THEN(UnlockRegion(off, cb, type));
}
HRESULT StreamReadBuffer::Clone(IStream** out)
{
    HAND_OVER_THEN(Clone(out));
}

#undef HAND_OVER_THEN

}  // namespace common
