#pragma once
// Finding the colour or font properties of the objects a page edits: the first object that
// answers IDispatch is asked, through IPerPropertyBrowsing, which of its properties belong to
// the system's stock colour (or font) page; those named in the alias map are listed with
// their current values.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

#include <string>
#include <vector>

#include "alias_list.h"

namespace stockpage {

struct FoundProperty {
    DISPID dispid = 0;
    std::u16string name;
    VARIANT value{};  // owned; cleared by the destructor

    FoundProperty() { VariantInit(&value); }
    ~FoundProperty() { VariantClear(&value); }
    FoundProperty(FoundProperty&& o) noexcept : dispid(o.dispid), name(std::move(o.name)), value(o.value)
    {
        VariantInit(&o.value);
    }
    FoundProperty(const FoundProperty&) = delete;
    FoundProperty& operator=(const FoundProperty&) = delete;
    FoundProperty& operator=(FoundProperty&&) = delete;
};

// The first of the objects that answers IDispatch; null when none does.
platform::ComPtr<IDispatch> first_dispatch(const std::vector<platform::ComPtr<IUnknown>>& objects);

// The properties mapped to `page` whose names are in `aliases`, in dispatch-id order. Empty
// when the object lacks IDispatch, type information or IPerPropertyBrowsing.
std::vector<FoundProperty> find_properties(const std::vector<platform::ComPtr<IUnknown>>& objects, REFCLSID page,
                                           const AliasMap& aliases);

// The dispatch id of a property of `disp`, as GetIDsOfNames answers it.
HRESULT dispid_of(IDispatch* disp, const std::u16string& name, DISPID& id);

// Sets a property through `disp` by `put_kind` (DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF).
HRESULT put_property(IDispatch* disp, DISPID id, VARIANT& value, WORD put_kind);

// The locale the pages pass to Invoke: the system default (Japanese).
inline constexpr LCID kSystemDefaultLcid = 0x0411;

}  // namespace stockpage
