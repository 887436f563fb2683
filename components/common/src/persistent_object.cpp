#include <common/persistent_object.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

namespace common {

HRESULT SavedSize(IPersistStreamInit* object, ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize || !object) return E_POINTER;
    platform::ComPtr<IStream> stream;
    HRESULT hr = platform::create_memory_stream(nullptr, 0, stream.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = object->Save(stream.get(), FALSE))) return hr;
    STATSTG st{};
    if (FAILED(hr = stream->Stat(&st, STATFLAG_NONAME))) return hr;
    pCbSize->QuadPart = st.cbSize.QuadPart;
    return S_OK;
}

bool PartIsDirty(IUnknown* part)
{
    if (!part) return false;
    platform::ComPtr<IPersistStreamInit> persist;
    return SUCCEEDED(part->QueryInterface(persist.put())) && persist && persist->IsDirty() == S_OK;
}

void InitNewPart(IUnknown* part)
{
    if (!part) return;
    platform::ComPtr<IPersistStreamInit> persist;
    if (SUCCEEDED(part->QueryInterface(persist.put())) && persist) persist->InitNew();
}

}  // namespace common
