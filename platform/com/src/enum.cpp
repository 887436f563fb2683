// Enumerators over a shared copy of their items.
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <cstring>
#include <memory>

#include "snapshot_enum.h"

namespace {

struct VariantTraits {
    using Interface = IEnumVARIANT;
    using Element = VARIANT;
    using Item = platform::Variant;
    static HRESULT copy(const Item& item, Element& e)
    {
        VariantInit(&e);
        return VariantCopy(&e, item.ptr());
    }
    static void clear(Element& e) { VariantClear(&e); }
};

using VariantEnum = platform::com_detail::SnapshotEnum<VariantTraits>;
using UnknownEnum =
    platform::com_detail::SnapshotEnum<platform::com_detail::InterfaceEnumTraits<IEnumUnknown, IUnknown>>;

}  // namespace

namespace platform {

HRESULT create_variant_enum(const std::vector<Variant>& items, IEnumVARIANT** out)
{
    try {
        return VariantEnum::create(items, out);
    } catch (const std::bad_alloc&) {
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT create_variant_enum(const std::vector<ComPtr<IUnknown>>& items, IEnumVARIANT** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<Variant> values;
    values.reserve(items.size());
    for (const auto& item : items) {
        if (auto disp = item.query<IDispatch>())
            values.emplace_back(disp.get());
        else
            values.emplace_back(item.get());
    }
    return create_variant_enum(values, out);
}

HRESULT create_unknown_enum(const std::vector<ComPtr<IUnknown>>& items, IEnumUnknown** out)
{
    try {
        return UnknownEnum::create(items, out);
    } catch (const std::bad_alloc&) {
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT fill_cauuid(CAUUID* out, const GUID* guids, ULONG count)
{
    if (!out) return E_POINTER;
    out->cElems = 0;
    out->pElems = nullptr;
    if (count == 0) return S_OK;
    if (!guids) return E_INVALIDARG;
    auto* p = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * count));
    if (!p) return E_OUTOFMEMORY;
    std::memcpy(p, guids, sizeof(GUID) * count);
    out->pElems = p;
    out->cElems = count;
    return S_OK;
}

}  // namespace platform
