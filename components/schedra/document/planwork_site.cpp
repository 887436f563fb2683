// The project document as a container of embedded objects: the project's object (kept by the
// item document's root item), the document's own object read from older editions' streams with
// its storage and snapshot, and the client site and advise sink through which an object saves
// itself, asks for its monikers and reports changes.
#include <atomic>

#include <platform/storage/ole_persist.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

#include "com_clone.h"
#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The item monikers of documents' own objects are numbered across every document of the process.
std::atomic<long> site_moniker_counter{1};

ComPtr<IRostel> site_root_item(IRostelDocument* items)
{
    ComPtr<IUnknown> root;
    ComPtr<IRostel> item;
    if (items && SUCCEEDED(items->get_Root(root.put())) && root) root->QueryInterface(IID_IRostel, item.put_void());
    return item;
}

}  // namespace

// ---- the project's object: the root item's ----

HRESULT CPlanwork::CreateOleObject()
{
    // A cancelled insert leaves the project unmodified.
    if (auto root = site_root_item(items_.get()); root && SUCCEEDED(root->CreateOleObject())) dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::InitObject()
{
    if (auto root = site_root_item(items_.get())) root->InitObject();
    return S_OK;
}

HRESULT CPlanwork::ObjectRelease()
{
    if (auto root = site_root_item(items_.get())) root->ObjectRelease();
    return S_OK;
}

HRESULT CPlanwork::ObjectActivate(SHORT nVerb, HWND hParent)
{
    if (auto root = site_root_item(items_.get())) root->ObjectActivate(nVerb, hParent);
    return S_OK;
}

HRESULT CPlanwork::ObjectClose(DWORD dwCloseOption)
{
    // The close is asked for and its answer not passed on: the caller goes on either way.
    if (auto root = site_root_item(items_.get())) {
        ComPtr<IDispatch> object;
        ComPtr<IOleObject> ole;
        if (SUCCEEDED(root->get_ObjectEx(object.put())) && object &&
            SUCCEEDED(object->QueryInterface(IID_IOleObject, ole.put_void())) && ole)
            ole->Close(dwCloseOption);
    }
    return S_FALSE;
}

HRESULT CPlanwork::get_ObjectEx(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    auto root = site_root_item(items_.get());
    ComPtr<IDispatch> object;
    if (root && SUCCEEDED(root->get_ObjectEx(object.put())) && object)
        return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CPlanwork::put_ObjectEx(IUnknown* newVal)
{
    ObjectRelease();
    if (!items_) return S_FALSE;
    ComPtr<IDispatch> object;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IDispatch, object.put_void())) || !object) return S_FALSE;
    auto root = site_root_item(items_.get());
    if (!root) return S_FALSE;
    if (cmd_proc_) cmd_proc_->SetSemapho(TRUE);
    const HRESULT hr = root->put_ObjectEx(object.get());
    if (FAILED(hr)) {
        // The root item kept what it had: nothing to record.
        if (cmd_proc_) cmd_proc_->Revoke(), cmd_proc_->Commit();
        return hr;
    }
    dirty_ = true;
    if (cmd_proc_) cmd_proc_->SetSemapho(FALSE), cmd_proc_->FullCommit();
    return S_OK;
}

// ---- the document's own object ----

void CPlanwork::set_own_object(IUnknown* object, common::MemoryStorage storage)
{
    own_object_.object = ComPtr<IUnknown>(object);
    own_object_.storage = std::move(storage);
    own_object_.moniker_assigned = false;
}

HRESULT CPlanwork::CloneObject()
{
    if (!own_object_.object) return E_FAIL;
    common::MemoryStorage snapshot;
    const HRESULT hr =
        SaveObjectToMemoryStorage(own_object_.object.get(), snapshot.bytes.put(), snapshot.storage.put());
    if (SUCCEEDED(hr)) own_object_.snapshot = std::move(snapshot);
    return hr;
}

// ---- the client site ----

HRESULT PlanworkClientSite::SaveObject()
{
    CPlanwork& d = doc();
    PlanworkOwnObject& own = d.own_object_;
    ComPtr<IPersistStorage> persist;
    if (!own.object || FAILED(own.object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
        return E_FAIL;
    if (persist->IsDirty() != S_OK) return S_OK;
    d.CloneObject();
    if (!own.storage.storage) {
        if (!own.storage.bytes) return E_FAIL;
        if (const HRESULT hr = StgOpenStorageOnILockBytes(own.storage.bytes.get(), nullptr,
                                                          STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                                          own.storage.storage.put());
            FAILED(hr))
            return hr;
    }
    IStorage* storage = own.storage.storage.get();
    const HRESULT hr = OleSave(persist.get(), storage, FALSE);
    if (FAILED(hr)) {
        // A half-written object must not replace the one saved before, nor mark the project.
        storage->Revert();
        return hr;
    }
    persist->SaveCompleted(storage);
    storage->Commit(STGC_DEFAULT);
    d.dirty_ = true;
    return hr;
}

HRESULT PlanworkClientSite::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer) *ppContainer = nullptr;
    return E_NOINTERFACE;
}

HRESULT PlanworkClientSite::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)
{
    if (!ppmk) return E_POINTER;
    *ppmk = nullptr;
    CPlanwork& d = doc();
    if (!d.own_object_.object) return E_NOINTERFACE;
    // The container's moniker faces: the outer object's when the document is aggregated.
    ComPtr<IOleObject> container;
    d.self()->QueryInterface(IID_IOleObject, container.put_void());

    switch (dwWhichMoniker) {
    case OLEWHICHMK_CONTAINER:
        if (container) container->GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, ppmk);
        break;
    case OLEWHICHMK_OBJREL: {
        ComPtr<IMoniker> relative;
        if (!container || FAILED(container->GetMoniker(dwAssign, OLEWHICHMK_OBJREL, relative.put())) || !relative)
            return E_FAIL;
        bool make = false;
        switch (dwAssign) {
        case OLEGETMONIKER_ONLYIFTHERE:
            make = d.own_object_.moniker_assigned;
            break;
        case OLEGETMONIKER_FORCEASSIGN:
        case OLEGETMONIKER_TEMPFORUSER:
            make = true;
            break;
        case OLEGETMONIKER_UNASSIGN:
            d.own_object_.moniker_assigned = false;
            break;
        default:
            break;
        }
        if (!make) break;
        const long n = site_moniker_counter.fetch_add(1);
        const std::u16string item =
            platform::format_checked(strings::kOwnObjectMoniker, {platform::FormatArg(std::u16string_view(d.name_)),
                                                                  platform::FormatArg(static_cast<long long>(n))});
        if (FAILED(CreateItemMoniker(u"\\", item.c_str(), ppmk)) || !*ppmk) break;
        if (dwAssign != OLEGETMONIKER_TEMPFORUSER && !d.own_object_.moniker_assigned) {
            d.own_object_.moniker_assigned = true;
            container->SetMoniker(OLEWHICHMK_OBJREL, *ppmk);
            d.dirty_ = true;
        }
        break;
    }
    case OLEWHICHMK_OBJFULL: {
        ComPtr<IMoniker> outer, relative;
        GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, outer.put());
        GetMoniker(dwAssign, OLEWHICHMK_OBJREL, relative.put());
        if (outer && relative) CreateGenericComposite(outer.get(), relative.get(), ppmk);
        break;
    }
    default:
        break;
    }
    return *ppmk ? S_OK : E_FAIL;
}

// ---- the advise sink ----

void PlanworkAdviseSink::notice(int code)
{
    CPlanwork& d = doc();
    auto beep = [] { MessageBeep(0); };
    switch (code) {
    case 0:
        d.dirty_ = true;
        beep(), beep();
        return;
    case 2:
        beep(), beep();
        [[fallthrough]];
    case 1:
        beep();
        if (d.dirty_ && d.cmd_proc_) {
            d.cmd_proc_->SetSemapho(TRUE);
            d.cmd_proc_->SetSemapho(FALSE);
            d.cmd_proc_->FullCommit();
            d.dirty_ = false;
        }
        return;
    default:
        return;
    }
}

}  // namespace schedra
