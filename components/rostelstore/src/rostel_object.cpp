// The item as the container of one embedded object: it keeps the object in a compound file in
// memory, is the object's client site and advise sink, and names it with monikers.
#include <platform/storage/ole_persist.h>

#include <fileobject/insert_file.h>

#include <revertix/revertix.h>

#include "rostel.h"
#include "rostelstore_strings.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

// Numbers the object-relative moniker names of every item of the process.
int g_next_moniker_number = 1;

// The undo engine of the item's document, when the document hands one out.
ComPtr<IQCmdProc> engine_of(IUnknown* document)
{
    ComPtr<IQCmdProc> engine;
    if (document) document->QueryInterface(IID_IQCmdProc, engine.put_void());
    return engine;
}

}  // namespace

HRESULT CRostel::ensure_storage()
{
    if (storage_.storage) return S_OK;
    return CreateMemoryStorage(storage_);
}

HRESULT CRostel::get_ObjectEx(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!object_) return S_OK;
    if (!OleIsRunning(object_.get())) OleRun(object_.get());
    object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CRostel::put_ObjectEx(IDispatch* newVal)
{
    if (!newVal) return E_INVALIDARG;
    ComPtr<IOleObject> given;
    if (const HRESULT hr = newVal->QueryInterface(IID_IOleObject, given.put_void()); FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist = given.query<IPersistStorage>();
    if (!persist) return E_NOINTERFACE;

    // The item keeps a copy of its own, loaded from its own storage: a fresh storage so that
    // a failed copy leaves the old object in place.
    MemoryStorage fresh;
    HRESULT hr = CreateMemoryStorage(fresh);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = SaveEmbedded(persist.get(), fresh.storage.get()))) return hr;

    ComPtr<IQCmdProc> engine = engine_of(document_);
    if (engine) engine->SetSemapho(1);
    ObjectRelease();
    storage_ = std::move(fresh);
    ComPtr<IOleObject> copy;
    hr = LoadEmbedded(storage_.storage.get(), this, copy.put());
    if (SUCCEEDED(hr)) {
        object_ = copy;
        InitObject();
        dirty_ = true;
    }
    if (engine) {
        engine->SetSemapho(0);
        engine->Commit();
    }
    return hr;
}

HRESULT CRostel::CreateOleObject()
{
    // Objects of other programs cannot be embedded on this system; the user chooses one of the
    // suite's classes the item's record can carry back, or a file kept as a file object, made in
    // the item's storage. A cancel or a failure leaves the storage as it was.
    if (const HRESULT hr = ensure_storage(); FAILED(hr)) return hr;
    ComPtr<IOleObject> made;
    if (fileobject::InsertObject(storage_.storage.get(), this, made.put(), nullptr, IsAllowedObjectClass) != S_OK ||
        !made) {
        storage_.storage->Revert();
        return E_FAIL;
    }
    ObjectRelease();
    object_ = made;
    if (const HRESULT hr = InitObject(); FAILED(hr)) return hr;
    object_->DoVerb(OLEIVERB_SHOW, nullptr, this, -1, nullptr, nullptr);
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::InitObject()
{
    if (!object_) return E_FAIL;
    if (view_) return S_OK;
    if (FAILED(object_->QueryInterface(IID_IViewObject2, view_.put_void())) || !view_) return S_OK;
    IAdviseSink* sink = this;
    object_->Advise(sink, &advise_cookie_);
    view_->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST, sink);
    const std::u16string app(strings::kContainerApp), obj(strings::kContainerObject);
    object_->SetHostNames(app.c_str(), obj.c_str());
    OleSetContainedObject(object_.get(), TRUE);
    return S_OK;
}

HRESULT CRostel::ObjectRelease()
{
    if (view_) {
        DWORD aspects = 0, advf = 0;
        ComPtr<IAdviseSink> old;
        view_->GetAdvise(&aspects, &advf, old.put());
        view_->SetAdvise(aspects, advf, nullptr);
        view_.reset();
    }
    if (object_) {
        // Held until the calls below are done: they may call back into the item.
        ComPtr<IOleObject> object = std::move(object_);
        OleSetContainedObject(object.get(), FALSE);
        if (advise_cookie_) {
            object->Unadvise(advise_cookie_);
            advise_cookie_ = 0;
        }
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
    }
    return S_OK;
}

HRESULT CRostel::ObjectActivate(SHORT nVerb, HWND hParent)
{
    if (!object_) return S_FALSE;
    ComPtr<IOleClientSite> site;
    object_->GetClientSite(site.put());
    return object_->DoVerb(nVerb, nullptr, site.get(), 0, hParent, nullptr);
}

HRESULT CRostel::get_ObjectName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(u"");
    if (!*pVal) return E_OUTOFMEMORY;
    if (!object_) return S_OK;
    if (!OleIsRunning(object_.get())) OleRun(object_.get());
    constexpr DWORD kUserTypeFull = 1;
    LPOLESTR type = nullptr;
    const HRESULT hr = object_->GetUserType(kUserTypeFull, &type);
    if (FAILED(hr)) return hr;
    BSTR text = SysAllocString(type ? type : u"");
    CoTaskMemFree(type);
    if (!text) return E_OUTOFMEMORY;
    SysFreeString(*pVal);
    *pVal = text;
    return S_OK;
}

// ---- IOleClientSite ----

HRESULT CRostel::SaveObject()
{
    if (!object_ || !storage_.storage) return S_OK;
    ComPtr<IPersistStorage> persist = object_.query<IPersistStorage>();
    HRESULT result = S_OK;
    if (persist && persist->IsDirty() == S_OK) {
        result = OleSave(persist.get(), storage_.storage.get(), FALSE);
        if (SUCCEEDED(result)) persist->SaveCompleted(storage_.storage.get());
    }
    storage_.storage->Commit(STGC_DEFAULT);
    return result;
}

HRESULT CRostel::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)
{
    if (!ppmk) return E_POINTER;
    *ppmk = nullptr;
    if (!document_) return E_NOINTERFACE;
    ComPtr<IOleObject> container;
    document_->QueryInterface(IID_IOleObject, container.put_void());

    ComPtr<IMoniker> result;
    switch (dwWhichMoniker) {
    case OLEWHICHMK_CONTAINER:
        if (container) container->GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, result.put());
        break;
    case OLEWHICHMK_OBJREL: {
        ComPtr<IMoniker> document_moniker;
        if (!container ||
            FAILED(container->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, document_moniker.put())) ||
            !document_moniker)
            break;
        if (dwAssign == OLEGETMONIKER_UNASSIGN) {
            moniker_assigned_ = false;
            break;
        }
        if (dwAssign == OLEGETMONIKER_ONLYIFTHERE && !moniker_assigned_) break;
        const std::u16string name = strings::ObjectMonikerName(g_next_moniker_number++);
        if (FAILED(CreateItemMoniker(u"\\", name.c_str(), result.put()))) break;
        if (dwAssign == OLEGETMONIKER_FORCEASSIGN && !moniker_assigned_ && object_) {
            object_->SetMoniker(OLEWHICHMK_OBJREL, result.get());
            moniker_assigned_ = true;
            dirty_ = true;
        }
        break;
    }
    case OLEWHICHMK_OBJFULL: {
        ComPtr<IMoniker> left, right;
        GetMoniker(dwAssign, OLEWHICHMK_CONTAINER, left.put());
        GetMoniker(dwAssign, OLEWHICHMK_OBJREL, right.put());
        if (left && right) CreateGenericComposite(left.get(), right.get(), result.put());
        break;
    }
    default:
        break;
    }
    if (!result) return E_FAIL;
    *ppmk = result.detach();
    return S_OK;
}

HRESULT CRostel::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer) *ppContainer = nullptr;
    return E_NOINTERFACE;
}

HRESULT CRostel::ShowObject()
{
    return E_NOTIMPL;
}

HRESULT CRostel::OnShowWindow(BOOL)
{
    return S_OK;
}

HRESULT CRostel::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// ---- IAdviseSink ----

void CRostel::OnDataChange(FORMATETC*, STGMEDIUM*)
{
    dirty_ = true;
}

void CRostel::OnViewChange(DWORD, LONG)
{
    dirty_ = true;
}

void CRostel::OnRename(IMoniker*) {}

void CRostel::OnSave()
{
    dirty_ = true;
}

void CRostel::OnClose() {}

}  // namespace rostelstore
