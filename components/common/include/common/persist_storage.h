#pragma once
// IPersistStorageImpl<T>: IPersistStorage for an object whose storage form is its stream form
// kept in the "Contents" stream of the storage. The storage is never held between calls, so
// SaveCompleted and HandsOffStorage have nothing to do.
//
// T offers its IPersistStreamInit methods:
//   HRESULT InitNew()
//   HRESULT Load(IStream*)
//   HRESULT Save(IStream*, BOOL fClearDirty)
// and GetClassID/IsDirty, which serve both faces. Classes get all of this from
// PersistentObject (persistent_object.h) and write only their Load and Save.
#include <common/stream_io.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

namespace common {

template <typename T> class IPersistStorageImpl : public IPersistStorage {
public:
    using interface_type = IPersistStorage;  // for the object template

    HRESULT InitNew(IStorage*) override { return self()->InitNew(); }
    HRESULT Load(IStorage* pStg) override
    {
        platform::ComPtr<IStream> stream;
        const HRESULT hr = open_contents(pStg, stream.put());
        if (FAILED(hr)) return hr;
        return self()->Load(stream.get());
    }
    // The object's stream form goes into a new "Contents" stream; a storage save always leaves
    // the object clean.
    HRESULT Save(IStorage* pStgSave, BOOL) override
    {
        platform::ComPtr<IStream> stream;
        const HRESULT hr = create_contents(pStgSave, stream.put());
        if (FAILED(hr)) return hr;
        return self()->Save(stream.get(), TRUE);
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

private:
    T* self() { return static_cast<T*>(this); }
};

}  // namespace common
