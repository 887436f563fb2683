#pragma once
// IQReleaseCheck: the version face through which a caller learns the file version and the
// special-build number of the library that holds an object. The answers come from the version
// block of the module this code is compiled into (module_version() has hidden visibility), so
// they describe the library holding the object, never the calling program.
#include <platform/com/memory.h>
#include <platform/com/unknown.h>
#include <platform/version.h>

PLATFORM_INTERFACE(IQReleaseCheck, IUnknown, "AAAAF608-C384-46EC-9A96-5DF89C8AC9B1")
{
    virtual HRESULT STDMETHODCALLTYPE GetSpecialBuild(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFileVersion(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsReleaseBuild(LONG * pVal) = 0;
};

namespace common {

// The operations over a given block. A module without a block answers S_FALSE and leaves the
// out-parameter untouched; a missing value reads as the empty text.
HRESULT ReleaseCheckFileVersion(const platform::ModuleVersion& block, BSTR* pVal);
HRESULT ReleaseCheckSpecialBuild(const platform::ModuleVersion& block, SHORT* pVal);
// The leading decimal number of a version text (an optional sign, then digits; 0 when none),
// kept to 16 bits.
SHORT SpecialBuildNumber(const char16_t* text);

// Mixin for classes that answer the version face.
template <typename T> class IQReleaseCheckImpl : public IQReleaseCheck {
public:
    using interface_type = IQReleaseCheck;  // for the object template

    HRESULT STDMETHODCALLTYPE GetSpecialBuild(SHORT* pVal) override
    {
        return ReleaseCheckSpecialBuild(platform::module_version(), pVal);
    }
    HRESULT STDMETHODCALLTYPE GetFileVersion(BSTR* pVal) override
    {
        return ReleaseCheckFileVersion(platform::module_version(), pVal);
    }
    HRESULT STDMETHODCALLTYPE IsReleaseBuild(LONG* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = 1;
        return S_OK;
    }
};

}  // namespace common
