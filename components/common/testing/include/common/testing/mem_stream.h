#pragma once
// Test support: a growable in-memory stream that can be told to fail, and little-endian pieces
// for building expected byte images.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/storage/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace common::testing {

using Bytes = std::vector<std::uint8_t>;

class MemStream final : public platform::ComObject<MemStream, IStream> {
public:
    explicit MemStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}

    const Bytes& data() const { return bytes_; }
    std::size_t position() const { return pos_; }
    void rewind() { pos_ = 0; }
    // Reads and writes fail with this code once set.
    HRESULT fail_with = S_OK;
    // Writes that would take the stream past this size are refused (STG_E_MEDIUMFULL).
    std::size_t room = SIZE_MAX;
    // Off: a stream that reads and writes forward only, as a pipe: it can neither seek nor tell
    // where it stands or its size.
    bool seekable = true;

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) *pcbRead = 0;
        if (FAILED(fail_with)) return fail_with;
        // A position sought past the end reads nothing.
        const std::size_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
        const std::size_t n = std::min<std::size_t>(cb, left);
        if (n) std::memcpy(pv, bytes_.data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (FAILED(fail_with)) return fail_with;
        if (pos_ + cb > room) return STG_E_MEDIUMFULL;
        if (pos_ + cb > bytes_.size()) bytes_.resize(pos_ + cb);
        if (cb) std::memcpy(bytes_.data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override
    {
        if (!seekable) return STG_E_INVALIDFUNCTION;
        const LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                              : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(pos_)
                                                          : static_cast<LONGLONG>(bytes_.size());
        if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<std::size_t>(base + move.QuadPart);
        if (pos) pos->QuadPart = pos_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        bytes_.resize(static_cast<std::size_t>(size.QuadPart));
        return S_OK;
    }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        if (!st) return E_POINTER;
        if (!seekable) return E_NOTIMPL;
        *st = STATSTG{};
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

inline platform::ComPtr<MemStream> stream_of(Bytes bytes = {})
{
    return MemStream::make(std::move(bytes));
}

// Little-endian pieces of expected byte images.
inline void le16(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void le32(Bytes& b, std::uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}
inline void le64f(Bytes& b, double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int s = 0; s < 64; s += 8)
        b.push_back(static_cast<std::uint8_t>((u >> s) & 0xFF));
}
inline void ascii(Bytes& b, const char* text)
{
    while (*text)
        b.push_back(static_cast<std::uint8_t>(*text++));
}

}  // namespace common::testing
