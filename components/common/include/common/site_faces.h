#pragma once
// Faces of objects that live on a script host's page: IObjectWithSite keeping the site it is
// given, and IObjectSafety with the standard safe-for-scripting answer.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

namespace common {

// IObjectWithSite keeping the site's IUnknown.
class ObjectWithSiteImpl : public IObjectWithSite {
public:
    using interface_type = IObjectWithSite;  // for the object template

    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) override
    {
        site_.reset();
        if (pUnkSite) pUnkSite->QueryInterface(IID_IUnknown, site_.put_void());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) override
    {
        if (!ppvSite) return E_POINTER;
        *ppvSite = nullptr;
        if (!site_) return E_FAIL;
        return site_->QueryInterface(riid, ppvSite);
    }

protected:
    platform::ComPtr<IUnknown> site_;
};

// IObjectSafety: safe for untrusted callers and data; any setting is accepted.
class ObjectSafetyImpl : public IObjectSafety {
public:
    using interface_type = IObjectSafety;  // for the object template

    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID, DWORD* pdwSupportedOptions,
                                                        DWORD* pdwEnabledOptions) override
    {
        if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
        *pdwSupportedOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
        *pdwEnabledOptions = *pdwSupportedOptions;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID, DWORD, DWORD) override { return S_OK; }
};

}  // namespace common
