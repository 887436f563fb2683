#pragma once
// PersistentObject<T, Faces...>: the object template of every class that stores itself as a
// stream record. It is platform::ComObject<T, Faces...> with IPersistStreamInit and
// IPersistStorage (the stream form kept in the storage's "Contents" stream) added, and answers
// GetClassID, IsDirty, InitNew and GetSizeMax itself, so that T writes only its stream form,
// which Load and Save (of either face) run:
//
//   static constexpr const CLSID& kClassId = CLSID_...;        what GetClassID answers
//   HRESULT load_stream(IStream*) override;                     read the whole record, then take it
//   HRESULT save_stream(IStream*, BOOL fClearDirty) override;   write it (fClearDirty: dirty_ = false)
//
// T sets dirty_ when its state changes. Optionally T overrides
//   void on_init_new()   what InitNew does beyond clearing dirty_ (drop caches, reset parts)
//   bool parts_dirty()   whether parts saved with the object (held masters, a frame) are dirty
// GetSizeMax answers what Save writes now, measured by saving into memory, so the two never
// disagree.
#include <common/persist_storage.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>

#include <cstdint>

namespace common {

// The number of bytes IPersistStreamInit::Save writes (fClearDirty FALSE), saved into memory.
// E_POINTER for null pointers; the save's own failure is passed on.
HRESULT SavedSize(IPersistStreamInit* object, ULARGE_INTEGER* pCbSize);

// The persistence of a part that an object saves inside its own record: whether the part has
// unsaved changes (false without a stream face), and starting it clean.
bool PartIsDirty(IUnknown* part);
void InitNewPart(IUnknown* part);

// IPersistStreamInit over T's stream form, with the modified flag and the hooks above. A face
// of PersistentObject; GetClassID and IsDirty are answered there for every face.
template <typename T> class IPersistStreamInitImpl : public IPersistStreamInit {
public:
    using interface_type = IPersistStreamInit;  // for the object template

    HRESULT Load(IStream* pStm) override { return load_stream(pStm); }
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override { return save_stream(pStm, fClearDirty); }
    HRESULT InitNew() override
    {
        dirty_ = false;
        on_init_new();
        return S_OK;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override { return SavedSize(this, pCbSize); }

protected:
    virtual HRESULT load_stream(IStream* pStm) = 0;
    virtual HRESULT save_stream(IStream* pStm, BOOL fClearDirty) = 0;
    virtual void on_init_new() {}
    virtual bool parts_dirty() { return false; }

    bool dirty_ = false;  // unsaved changes of the object's own state
};

template <typename T, typename... Faces>
class PersistentObject
    : public platform::ComObject<T, Faces..., IPersistStreamInitImpl<T>, IPersistStorageImpl<T>> {
    using StreamFace = IPersistStreamInitImpl<T>;
    using StorageFace = IPersistStorageImpl<T>;

public:
    // One answer for every face that derives from IPersist.
    HRESULT GetClassID(CLSID* pClassID) override
    {
        if (!pClassID) return E_POINTER;
        *pClassID = T::kClassId;
        return S_OK;
    }
    HRESULT IsDirty() override { return this->dirty_ || this->parts_dirty() ? S_OK : S_FALSE; }

    // Both faces' members under the names they share.
    using StreamFace::InitNew;
    using StorageFace::InitNew;
    using StreamFace::Load;
    using StorageFace::Load;
    using StreamFace::Save;
    using StorageFace::Save;
    using StorageFace::SaveCompleted;
};

}  // namespace common
