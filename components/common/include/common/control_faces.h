#pragma once
// Faces that the suite's controls share when they have nothing of their own to offer through
// them: no property pages, and a data face that hands out no rendering. Header-only; a control
// that uses them links the platform's UI layer, where the data transfer types live.
#include <platform/com/enum.h>
#include <platform/com/hresult.h>
#include <platform/com/ole.h>
#include <platform/ui/data_transfer.h>

namespace common {

// A control without property pages of its own.
class NoPropertyPagesFace : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        pPages->cElems = 0;
        pPages->pElems = nullptr;
        return S_OK;
    }
};

// A control's data face when there is no picture format to hand out: every format is refused
// and none is listed; nothing can be set and nobody can be advised.
class NoRenderingDataFace : public IDataObject {
public:
    using interface_type = IDataObject;  // for the object template
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium) return E_INVALIDARG;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override
    {
        return GetData(format, medium);
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return format ? DV_E_FORMATETC : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (!out) return E_INVALIDARG;
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Nothing to list: the answer says so instead of handing out an enumerator of nothing.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) override
    {
        if (connection) *connection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
};

}  // namespace common
