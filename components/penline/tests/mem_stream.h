#pragma once
// A growable in-memory stream for the tests, which can be told to end early or to fail.
#include <platform/com/object.h>
#include <platform/storage/stream.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace penline_test {

class MemStream final : public platform::ComObject<MemStream, IStream> {
public:
    explicit MemStream(std::vector<BYTE> bytes = {}) : bytes_(std::move(bytes)) {}

    const std::vector<BYTE>& data() const { return bytes_; }
    std::size_t position() const { return pos_; }
    void rewind() { pos_ = 0; }
    // Reads and writes fail with this code once set.
    HRESULT fail_with = S_OK;

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (FAILED(fail_with)) return fail_with;
        const std::size_t n = std::min<std::size_t>(cb, bytes_.size() - pos_);
        if (n) std::memcpy(pv, bytes_.data() + pos_, n);
        pos_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (FAILED(fail_with)) return fail_with;
        if (pos_ + cb > bytes_.size()) bytes_.resize(pos_ + cb);
        if (cb) std::memcpy(bytes_.data() + pos_, pv, cb);
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override
    {
        LONGLONG base = origin == 0   ? 0
                        : origin == 1 ? static_cast<LONGLONG>(pos_)
                                      : static_cast<LONGLONG>(bytes_.size());
        const LONGLONG next = base + move.QuadPart;
        if (next < 0) return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<std::size_t>(next);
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
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<BYTE> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace penline_test
