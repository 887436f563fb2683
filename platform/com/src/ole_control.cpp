// What the control faces read from a class's registration.
#include <platform/com/guid.h>
#include <platform/com/ole_control.h>

#include <string>

#include "registry_access.h"

namespace {

// A registered MiscStatus value: decimal digits only, within 32 bits.
bool parse_status(const std::u16string& text, DWORD* out)
{
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + static_cast<unsigned>(c - u'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *out = static_cast<DWORD>(v);
    return true;
}

}  // namespace

HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus)
{
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = 0;
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(clsid);
    if (!platform::detail::read_class_string(key)) return REGDB_E_CLASSNOTREG;
    const std::u16string misc = key + u"\\MiscStatus";
    const std::string aspect = std::to_string(dwAspect);
    if (auto v = platform::detail::read_class_string(misc + u"\\" + std::u16string(aspect.begin(), aspect.end()));
        v && parse_status(*v, pdwStatus))
        return S_OK;
    if (auto v = platform::detail::read_class_string(misc); v && parse_status(*v, pdwStatus)) return S_OK;
    *pdwStatus = 0;
    return S_OK;
}
