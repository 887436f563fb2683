#pragma once
// PersistentObject<T, Faces...>: the object template of every class that stores itself as a
// stream record. It is platform::ComObject<T, Faces...> with IPersistStreamInit and
// IPersistStorage (the stream form kept in the storage's "Contents" stream) added, and answers
// GetClassID, IsDirty, InitNew and GetSizeMax itself, so that T writes only its stream form:
//
//   static constexpr const CLSID& kClassId = CLSID_...;   what GetClassID answers
//   HRESULT Load(IStream*) override;                       read the whole record, then take it
//   HRESULT Save(IStream*, BOOL fClearDirty) override;     write it (fClearDirty: dirty_ = false)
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

template <typename T, typename... Faces>
class PersistentObject : public platform::ComObject<T, Faces..., IPersistStreamInit, IPersistStorageImpl<T>> {
public:
    // One answer for every face that derives from IPersist.
    HRESULT GetClassID(CLSID* pClassID) override
    {
        if (!pClassID) return E_POINTER;
        *pClassID = T::kClassId;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ || parts_dirty() ? S_OK : S_FALSE; }
    HRESULT InitNew() override
    {
        dirty_ = false;
        on_init_new();
        return S_OK;
    }
    using IPersistStorageImpl<T>::InitNew;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override
    {
        return SavedSize(static_cast<IPersistStreamInit*>(this), pCbSize);
    }

protected:
    virtual void on_init_new() {}
    virtual bool parts_dirty() { return false; }

    bool dirty_ = false;  // unsaved changes of the object's own state
};

}  // namespace common
