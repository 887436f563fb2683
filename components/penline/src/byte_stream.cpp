#include "byte_stream.h"

#include <algorithm>
#include <cstring>

namespace penline {

HRESULT ByteReadStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    const std::size_t n = std::min<std::size_t>(cb, bytes_.size() - pos_);
    if (n) std::memcpy(pv, bytes_.data() + pos_, n);
    pos_ += n;
    if (pcbRead) *pcbRead = static_cast<ULONG>(n);
    return S_OK;
}

}  // namespace penline
