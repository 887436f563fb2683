/*
 * Copies COM objects by saving them and loading the result into a new object of the same class.
 * Storage copies go through a memory compound file that save_into fills; the same step also serves
 * callers who want the saved bytes themselves. Stream copies go through a memory stream and are
 * kept in a slot, with a site where the copy takes one, until ReleaseSitedCopy undoes those ties.
 * Fonts are the exception: they clone themselves.
 */
#include "com_clone.h"

#include <rostelstore/irostel.h>

#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>

namespace schedra {

using platform::ComPtr;

namespace {

// The object saved into `memory`, committed.
HRESULT save_into(IUnknown* object, common::MemoryStorage& memory, ComPtr<IPersistStorage>& persist)
{
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    // A null object is answered like one without the interface. The interface goes back to the
    // caller through `persist`, because CloneThroughStorage still needs it for the class id.
    if (!object || FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    // FALSE says that this is not the storage the object was loaded from, so it has to write
    // everything out.
    if (FAILED(hr = OleSave(persist.get(), memory.storage.get(), FALSE))) return hr;
    if (FAILED(hr = persist->SaveCompleted(memory.storage.get()))) return hr;
    return memory.storage->Commit(STGC_DEFAULT);
}

}  // namespace

HRESULT CloneThroughStorage(IUnknown* object, IUnknown** copy, const CloneHook& hook)
{
    if (!copy) return E_POINTER;
    *copy = nullptr;
    common::MemoryStorage memory;
    ComPtr<IPersistStorage> persist;
    HRESULT hr = save_into(object, memory, persist);
    if (FAILED(hr)) return hr;
    CLSID clsid{};
    if (FAILED(hr = persist->GetClassID(&clsid))) return hr;
    ComPtr<IUnknown> made;
    if (FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void()))) return hr;
    // The hook runs before the load, so the loading object can already use what the hook gives it,
    // such as an owner.
    if (hook) hook(made.get());
    ComPtr<IPersistStorage> target;
    if (FAILED(made->QueryInterface(IID_IPersistStorage, target.put_void())) || !target) return E_NOINTERFACE;
    hr = target->Load(memory.storage.get());
    target->SaveCompleted(memory.storage.get());
    if (FAILED(hr)) return hr;
    memory.storage->Commit(STGC_DEFAULT);
    *copy = made.detach();
    return S_OK;
}

HRESULT SaveObjectToMemoryStorage(IUnknown* object, ILockBytes** bytes, IStorage** storage)
{
    // Both outs are cleared before the check, so a caller who passes only one pointer still gets
    // null in it.
    if (bytes) *bytes = nullptr;
    if (storage) *storage = nullptr;
    if (!bytes || !storage) return E_POINTER;
    common::MemoryStorage memory;
    ComPtr<IPersistStorage> persist;
    const HRESULT hr = save_into(object, memory, persist);
    if (FAILED(hr)) return hr;
    *bytes = memory.bytes.detach();
    *storage = memory.storage.detach();
    return S_OK;
}

HRESULT CloneFontDisp(IUnknown* font, IFontDisp** copy)
{
    if (!copy) return S_OK;
    *copy = nullptr;
    ComPtr<IFont> face;
    if (!font || FAILED(font->QueryInterface(IID_IFont, face.put_void())) || !face) return S_OK;
    ComPtr<IFont> cloned;
    if (FAILED(face->Clone(cloned.put())) || !cloned) return S_OK;
    cloned->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(copy));
    return S_OK;
}

namespace {

// A copy of an object that keeps itself in a stream, made through a memory stream.
ComPtr<IUnknown> copy_by_stream(IUnknown* object)
{
    ComPtr<IPersistStream> persist;
    ComPtr<IPersistStreamInit> persist_init;
    CLSID clsid{};
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, persist_init.put_void())) && persist_init)
        persist_init->GetClassID(&clsid);
    else if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, persist.put_void())) && persist)
        persist->GetClassID(&clsid);
    else
        return {};
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return {};
    // FALSE leaves the original's dirty flag alone, so being copied does not make it look saved.
    HRESULT hr = persist_init ? persist_init->Save(stream.get(), FALSE) : persist->Save(stream.get(), FALSE);
    if (FAILED(hr)) return {};
    // Save leaves the stream position behind the last byte written; without going back to the
    // start, Load would find nothing to read.
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IUnknown> copy;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, copy.put_void()))) return {};
    ComPtr<IPersistStreamInit> in_init;
    ComPtr<IPersistStream> in;
    if (SUCCEEDED(copy->QueryInterface(IID_IPersistStreamInit, in_init.put_void())) && in_init)
        hr = in_init->Load(stream.get());
    else if (SUCCEEDED(copy->QueryInterface(IID_IPersistStream, in.put_void())) && in)
        hr = in->Load(stream.get());
    else
        hr = E_NOINTERFACE;
    return SUCCEEDED(hr) ? copy : ComPtr<IUnknown>();
}

}  // namespace

void ReleaseSitedCopy(ComPtr<IUnknown>& slot)
{
    // This reference keeps the copy alive while the slot is emptied, so anything run by SetSite or
    // put_Parent already finds the slot empty.
    ComPtr<IUnknown> copy = slot;
    slot = nullptr;
    if (!copy) return;
    ComPtr<IObjectWithSite> sited;
    if (SUCCEEDED(copy->QueryInterface(IID_IObjectWithSite, sited.put_void())) && sited) sited->SetSite(nullptr);
    ComPtr<IRostel> item;
    if (SUCCEEDED(copy->QueryInterface(IID_IRostel, item.put_void())) && item) item->put_Parent(nullptr);
}

bool KeepSitedStreamCopy(ComPtr<IUnknown>& slot, IUnknown* object, IUnknown* site)
{
    ReleaseSitedCopy(slot);
    if (!object) return false;
    slot = copy_by_stream(object);
    if (!slot) return false;
    ComPtr<IObjectWithSite> sited;
    // The site comes after the load, and a copy that takes none still counts as kept.
    if (SUCCEEDED(slot->QueryInterface(IID_IObjectWithSite, sited.put_void())) && sited) sited->SetSite(site);
    return true;
}

}  // namespace schedra
