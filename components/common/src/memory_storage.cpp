#include <common/memory_storage.h>
#include <platform/storage/hglobal.h>

namespace common {

HRESULT CreateMemoryStorage(MemoryStorage& out)
{
    MemoryStorage made;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, made.bytes.put());
    if (FAILED(hr)) return hr;
    hr = StgCreateDocfileOnILockBytes(made.bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                      made.storage.put());
    if (FAILED(hr)) return hr;
    out = std::move(made);
    return S_OK;
}

}  // namespace common
