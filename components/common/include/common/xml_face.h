#pragma once
// IQXml: the XML face of the persistent objects, two stored texts. IQXmlImpl<T> keeps both
// texts; classes that write their own XML replace the first pair of operations.
#include <platform/com/memory.h>
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IQXml, IUnknown, "3295681D-3E38-4EF5-A142-8DA8B1ACB471")
{
    virtual HRESULT STDMETHODCALLTYPE GetXml(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetXml(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetXml2(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetXml2(BSTR newVal) = 0;
};

namespace common {

template <typename T> class IQXmlImpl : public IQXml {
public:
    using interface_type = IQXml;  // for the object template

    IQXmlImpl() = default;
    IQXmlImpl(const IQXmlImpl&) = delete;
    IQXmlImpl& operator=(const IQXmlImpl&) = delete;
    ~IQXmlImpl()
    {
        SysFreeString(xml_);
        SysFreeString(xml2_);
    }

    HRESULT STDMETHODCALLTYPE GetXml(BSTR* pVal) override { return get(xml_, pVal); }
    HRESULT STDMETHODCALLTYPE SetXml(BSTR newVal) override { return set(xml_, newVal); }
    HRESULT STDMETHODCALLTYPE GetXml2(BSTR* pVal) override { return get(xml2_, pVal); }
    HRESULT STDMETHODCALLTYPE SetXml2(BSTR newVal) override { return set(xml2_, newVal); }

protected:
    BSTR xml_ = nullptr;
    BSTR xml2_ = nullptr;

private:
    static HRESULT get(BSTR held, BSTR* pVal)
    {
        if (!pVal) return E_INVALIDARG;
        if (!held) {
            *pVal = nullptr;
            return S_OK;
        }
        BSTR copy = SysAllocStringLen(held, SysStringLen(held));
        if (!copy) return E_OUTOFMEMORY;
        *pVal = copy;
        return S_OK;
    }
    static HRESULT set(BSTR& held, BSTR newVal)
    {
        if (newVal == held) return S_OK;
        BSTR copy = nullptr;
        if (newVal) {
            copy = SysAllocStringLen(newVal, SysStringLen(newVal));
            if (!copy) return E_OUTOFMEMORY;
        }
        SysFreeString(held);
        held = copy;
        return S_OK;
    }
};

}  // namespace common
