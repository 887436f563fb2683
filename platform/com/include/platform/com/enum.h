#pragma once
// Enumerators: IEnumVARIANT, IEnumUnknown, IEnumString, and CAUUID.
//
// The enumerators made here walk a copy of the items taken when they are created; Clone shares
// that copy and starts at the clone's position. Next hands out new references (and BSTR copies):
// the caller clears what it receives.
#include <platform/com/com_ptr.h>
#include <platform/com/hresult.h>
#include <platform/com/unknown.h>
#include <platform/com/variant.h>

#include <vector>

// A counted array of GUIDs allocated with CoTaskMemAlloc (the caller frees pElems).
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

PLATFORM_INTERFACE(IEnumVARIANT, IUnknown, "00020404-0000-0000-C000-000000000046")
{
    virtual HRESULT Next(ULONG celt, VARIANT * rgVar, ULONG * pCeltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT * *ppEnum) = 0;
};

PLATFORM_INTERFACE(IEnumUnknown, IUnknown, "00000100-0000-0000-C000-000000000046")
{
    virtual HRESULT Next(ULONG celt, IUnknown * *rgelt, ULONG * pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumUnknown * *ppenum) = 0;
};

PLATFORM_INTERFACE(IEnumString, IUnknown, "00000101-0000-0000-C000-000000000046")
{
    virtual HRESULT Next(ULONG celt, LPOLESTR * rgelt, ULONG * pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString * *ppenum) = 0;
};

namespace platform {

// An IEnumVARIANT over a copy of the items.
HRESULT create_variant_enum(const std::vector<Variant>& items, IEnumVARIANT** out);
// An IEnumVARIANT over interface pointers: each item as VT_DISPATCH when it has IDispatch,
// else VT_UNKNOWN.
HRESULT create_variant_enum(const std::vector<ComPtr<IUnknown>>& items, IEnumVARIANT** out);
HRESULT create_unknown_enum(const std::vector<ComPtr<IUnknown>>& items, IEnumUnknown** out);

// Fills a CAUUID with a CoTaskMemAlloc'ed copy of the GUIDs (E_OUTOFMEMORY leaves it empty).
HRESULT fill_cauuid(CAUUID* out, const GUID* guids, ULONG count);

}  // namespace platform
