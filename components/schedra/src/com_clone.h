#pragma once
// Copies of the document objects: through a memory compound file (what the object's stream
// record carries, plus what its class gives a copy in its clone hook), the save of an object
// into a memory storage, and a copy of a font.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>
#include <platform/storage/font.h>

#include <functional>

namespace schedra {

using CloneHook = std::function<void(IUnknown* copy)>;

// Saves the object (its controlling IUnknown) into a new memory compound file, creates a new
// object of its class in process, calls the hook with it, and loads it from the storage. The
// copy is handed out only when its load succeeded; otherwise the load's result is answered.
// An object or a copy without IPersistStorage: E_NOINTERFACE.
HRESULT CloneThroughStorage(IUnknown* object, IUnknown** copy, const CloneHook& hook = {});

// The storage copy of an object as containers know it: CloneThroughStorage without a hook (a
// class's own clone hook runs when the class copies itself through CComClone).
inline HRESULT OleObjectToStorageCopy(IUnknown* source, IUnknown** copy)
{
    return CloneThroughStorage(source, copy);
}

// The cloning mixin of the document objects: a class fills in clone_hook to give the copy what
// its record does not carry (an owner, a layer).
class CComClone {
public:
    virtual ~CComClone() = default;

protected:
    virtual void clone_hook(IUnknown*) {}
    HRESULT clone_object(IUnknown* self, IUnknown** copy)
    {
        return CloneThroughStorage(self, copy, [this](IUnknown* made) { clone_hook(made); });
    }
};

// Saves the object with the standard OLE save into a new memory compound file and hands out the
// bytes and the storage. Without IPersistStorage: E_NOINTERFACE; a failing save is answered;
// both outs stay null on failure.
HRESULT SaveObjectToMemoryStorage(IUnknown* object, ILockBytes** bytes, IStorage** storage);

// Keeps in `slot` a copy of an object that keeps itself in a stream (IPersistStreamInit or
// IPersistStream), made in process from its class through a memory stream, and gives the copy
// `site` when it answers IObjectWithSite. The slot is emptied first; a null object, one without
// stream persistence or one that cannot be copied leaves it empty. True when a copy is kept.
bool KeepSitedStreamCopy(platform::ComPtr<IUnknown>& slot, IUnknown* object, IUnknown* site);
// Lets go of a copy KeepSitedStreamCopy kept: the copy is taken off its site and, when it is an
// item, its tree is taken apart (items hold their parents), so that the copy and its holder do
// not keep each other alive. The slot is emptied.
void ReleaseSitedCopy(platform::ComPtr<IUnknown>& slot);

// An independent copy of the font: its IFontDisp, or null when there is no font or a step is
// missing. Always S_OK.
HRESULT CloneFontDisp(IUnknown* font, IFontDisp** copy);

}  // namespace schedra
