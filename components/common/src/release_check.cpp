#include <common/release_check.h>

#include <cstdint>

namespace common {

SHORT SpecialBuildNumber(const char16_t* text)
{
    if (!text) return 0;
    const char16_t* p = text;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    // Keep the value in 32 bits while reading (any longer text is reduced the same way), then
    // take its low 16 bits as the answer.
    std::uint32_t v = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        v = v * 10u + static_cast<std::uint32_t>(*p - u'0');
    if (negative) v = 0u - v;
    return static_cast<SHORT>(static_cast<std::uint16_t>(v & 0xFFFFu));
}

HRESULT ReleaseCheckFileVersion(const platform::ModuleVersion& block, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    if (!block.has_block) return S_FALSE;
    BSTR text = SysAllocString(block.file_version ? block.file_version : u"");
    if (!text) return E_OUTOFMEMORY;
    *pVal = text;
    return S_OK;
}

HRESULT ReleaseCheckSpecialBuild(const platform::ModuleVersion& block, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (!block.has_block) return S_FALSE;
    *pVal = SpecialBuildNumber(block.special_build);
    return S_OK;
}

}  // namespace common
