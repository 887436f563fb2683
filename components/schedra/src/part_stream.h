#pragma once
// A part saved inside its owner's record through the part's own IPersistStreamInit. A missing
// part, or one without that face, answers E_NOINTERFACE: its block cannot be written or read.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/storage/stream.h>

namespace schedra {

inline HRESULT SavePart(IUnknown* part, IStream* stream, BOOL fClearDirty)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!part || FAILED(part->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    return persist->Save(stream, fClearDirty);
}

inline HRESULT LoadPart(IUnknown* part, IStream* stream)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!part || FAILED(part->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    return persist->Load(stream);
}

}  // namespace schedra
