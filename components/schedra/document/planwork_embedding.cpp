// The project document as an embedded object: its storage holds the project stream in one
// "Contents" stream, and a minimal IOleObject keeps the container's client site, asks it to save
// a modified document on closing and answers from the class's registration (no verbs, the user
// type "Planwork Class", no status flags). In-place activation, monikers, extents and advisory
// connections are declined.
#include <common/stream_io.h>
#include <platform/com/memory.h>

#include <cstring>

#include "planwork.h"

namespace schedra {

using platform::ComPtr;

namespace {
constexpr std::u16string_view kPlanworkUserType = u"Planwork Class";
}  // namespace

// ---- IPersistStorage ----

HRESULT CPlanwork::Load(IStorage* pStg)
{
    if (!pStg) return E_INVALIDARG;
    ComPtr<IStream> contents;
    if (const HRESULT hr = common::open_contents(pStg, contents.put()); FAILED(hr)) return hr;
    return static_cast<IPersistStreamInit*>(this)->Load(contents.get());
}

HRESULT CPlanwork::Save(IStorage* pStgSave, BOOL fSameAsLoad)
{
    if (!pStgSave) return E_INVALIDARG;
    ComPtr<IStream> contents;
    if (const HRESULT hr = common::create_contents(pStgSave, contents.put()); FAILED(hr)) return hr;
    return static_cast<IPersistStreamInit*>(this)->Save(contents.get(), fSameAsLoad);
}

// ---- IOleObject ----

CPlanwork& PlanworkOleFace::document()
{
    return static_cast<CPlanwork&>(*this);
}

HRESULT PlanworkOleFace::SetClientSite(IOleClientSite* pClientSite)
{
    if (pClientSite != site_.get()) site_ = ComPtr<IOleClientSite>(pClientSite);
    site_dispatch_ = nullptr;
    if (site_) site_->QueryInterface(IID_IDispatch, site_dispatch_.put_void());
    return S_OK;
}

HRESULT PlanworkOleFace::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite) return E_POINTER;
    *ppClientSite = site_.get();
    if (*ppClientSite) (*ppClientSite)->AddRef();
    return S_OK;
}

HRESULT PlanworkOleFace::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

HRESULT PlanworkOleFace::Close(DWORD dwSaveOption)
{
    const bool save = dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE;
    if (save && site_ && document().IsDirty() == S_OK) site_->SaveObject();
    return S_OK;
}

HRESULT PlanworkOleFace::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

// The document's data object, its formats rendered as a copy renders them.
HRESULT PlanworkOleFace::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    return document().ClipboardDataObject(ppDataObject);
}

HRESULT PlanworkOleFace::DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, LPCRECT)
{
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (!ppEnumOleVerb) return E_POINTER;
    *ppEnumOleVerb = nullptr;
    return OLEOBJ_E_NOVERBS;  // the class registers no verbs
}

HRESULT PlanworkOleFace::Update()
{
    return S_OK;
}

HRESULT PlanworkOleFace::IsUpToDate()
{
    return S_OK;
}

HRESULT PlanworkOleFace::GetUserClassID(CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_Planwork;
    return S_OK;
}

// Every form of the user type is the class's description: it registers no other.
HRESULT PlanworkOleFace::GetUserType(DWORD, LPOLESTR* pszUserType)
{
    if (!pszUserType) return E_POINTER;
    const std::size_t bytes = (kPlanworkUserType.size() + 1) * sizeof(OLECHAR);
    *pszUserType = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*pszUserType) return E_OUTOFMEMORY;
    std::memcpy(*pszUserType, kPlanworkUserType.data(), bytes - sizeof(OLECHAR));
    (*pszUserType)[kPlanworkUserType.size()] = 0;
    return S_OK;
}

HRESULT PlanworkOleFace::SetExtent(DWORD, SIZEL*)
{
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::GetExtent(DWORD, SIZEL*)
{
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::Advise(IAdviseSink*, DWORD* pdwConnection)
{
    if (pdwConnection) *pdwConnection = 0;
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::Unadvise(DWORD)
{
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (ppenumAdvise) *ppenumAdvise = nullptr;
    return E_NOTIMPL;
}

HRESULT PlanworkOleFace::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = 0;  // the class registers no status flags
    return S_OK;
}

HRESULT PlanworkOleFace::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

}  // namespace schedra
