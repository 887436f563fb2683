// What the control faces read from a class's registration.
#include <platform/com/guid.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/ole_control.h>

#include <cstring>
#include <string>
#include <vector>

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

struct Verb {
    LONG number;
    std::u16string name;
    DWORD flags;
    DWORD attributes;
};

// "name,flags,attributes": the name may itself hold commas, the two numbers come last.
bool parse_verb(const std::u16string& text, LONG number, Verb* out)
{
    const auto second = text.rfind(u',');
    if (second == std::u16string::npos || second == 0) return false;
    const auto first = text.rfind(u',', second - 1);
    if (first == std::u16string::npos || first == 0) return false;
    DWORD flags = 0, attributes = 0;
    if (!parse_status(text.substr(first + 1, second - first - 1), &flags) ||
        !parse_status(text.substr(second + 1), &attributes))
        return false;
    *out = Verb{number, text.substr(0, first), flags, attributes};
    return true;
}

class VerbList final : public platform::ComObject<VerbList, IEnumOLEVERB> {
public:
    std::vector<Verb> verbs;
    std::size_t next = 0;

    HRESULT Next(ULONG celt, OLEVERB* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched) *pceltFetched = 0;
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_POINTER;
        ULONG fetched = 0;
        for (; fetched < celt && next < verbs.size(); ++fetched, ++next) {
            const Verb& v = verbs[next];
            const std::size_t bytes = (v.name.size() + 1) * sizeof(char16_t);
            auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!name) {
                for (ULONG i = 0; i < fetched; ++i)
                    CoTaskMemFree(rgelt[i].lpszVerbName);
                next -= fetched;
                return E_OUTOFMEMORY;
            }
            std::memcpy(name, v.name.c_str(), bytes);
            rgelt[fetched] = OLEVERB{v.number, name, v.flags, v.attributes};
        }
        if (pceltFetched) *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = verbs.size() - next;
        next += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumOLEVERB** ppenum) override
    {
        if (!ppenum) return E_POINTER;
        auto copy = VerbList::make();
        copy->verbs = verbs;
        copy->next = next;
        *ppenum = copy.detach();
        return S_OK;
    }
};

}  // namespace

HRESULT OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** ppenum)
{
    if (!ppenum) return E_POINTER;
    *ppenum = nullptr;
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(clsid);
    if (!platform::detail::read_class_string(key)) return REGDB_E_CLASSNOTREG;
    std::vector<Verb> verbs;
    for (LONG number = -16; number < 16; ++number) {
        const std::string digits = std::to_string(number);
        const auto text =
            platform::detail::read_class_string(key + u"\\Verb\\" + std::u16string(digits.begin(), digits.end()));
        Verb verb;
        if (text && parse_verb(*text, number, &verb)) verbs.push_back(std::move(verb));
    }
    if (verbs.empty()) return OLEOBJ_E_NOVERBS;
    auto list = VerbList::make();
    list->verbs = std::move(verbs);
    *ppenum = list.detach();
    return S_OK;
}

HRESULT platform::register_class_verb(REFCLSID clsid, LONG number, std::u16string_view entry)
{
    const std::string digits = std::to_string(number);
    const std::u16string key =
        u"CLSID\\" + platform::guid_to_u16string(clsid) + u"\\Verb\\" + std::u16string(digits.begin(), digits.end());
    return platform::detail::write_class_string(key, nullptr, std::u16string(entry)) ? S_OK : SELFREG_E_CLASS;
}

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
