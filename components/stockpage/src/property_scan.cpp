#include "property_scan.h"

#include <platform/com/memory.h>
#include <platform/com/ole.h>

namespace stockpage {

namespace {

// The dispatch ids asked about: the range in which the suite's objects number their
// properties.
constexpr DISPID kFirstDispid = 0;
constexpr DISPID kLastDispid = 159;

}  // namespace

platform::ComPtr<IDispatch> first_dispatch(const std::vector<platform::ComPtr<IUnknown>>& objects)
{
    for (const auto& object : objects) {
        if (!object) continue;
        if (auto disp = object.query<IDispatch>()) return disp;
    }
    return {};
}

std::vector<FoundProperty> find_properties(const std::vector<platform::ComPtr<IUnknown>>& objects, REFCLSID page,
                                           const AliasMap& aliases)
{
    std::vector<FoundProperty> found;
    const auto disp = first_dispatch(objects);
    if (!disp) return found;
    platform::ComPtr<ITypeInfo> info;
    if (FAILED(disp->GetTypeInfo(0, kSystemDefaultLcid, info.put())) || !info) return found;
    const auto browsing = disp.query<IPerPropertyBrowsing>();
    if (!browsing) return found;

    for (DISPID id = kFirstDispid; id <= kLastDispid; ++id) {
        CLSID mapped = CLSID_NULL;
        if (FAILED(browsing->MapPropertyToPage(id, &mapped)) || mapped != page) continue;
        BSTR raw = nullptr;
        UINT count = 0;
        if (FAILED(info->GetNames(id, &raw, 1, &count)) || count == 0) {
            SysFreeString(raw);
            continue;
        }
        platform::Bstr name = platform::Bstr::adopt(raw);
        std::u16string text(name.view());
        if (!aliases.contains(text)) continue;

        FoundProperty property;
        property.dispid = id;
        property.name = std::move(text);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // A property that cannot be read is still listed, with an empty value.
        disp->Invoke(id, IID_NULL, kSystemDefaultLcid, DISPATCH_PROPERTYGET, &none, &property.value, nullptr, nullptr);
        found.push_back(std::move(property));
    }
    return found;
}

HRESULT dispid_of(IDispatch* disp, const std::u16string& name, DISPID& id)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    return disp->GetIDsOfNames(IID_NULL, names, 1, kSystemDefaultLcid, &id);
}

HRESULT put_property(IDispatch* disp, DISPID id, VARIANT& value, WORD put_kind)
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return disp->Invoke(id, IID_NULL, kSystemDefaultLcid, put_kind, &params, nullptr, nullptr, nullptr);
}

}  // namespace stockpage
