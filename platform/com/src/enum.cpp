// Enumerators over a shared copy of their items.
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <cstring>
#include <memory>

namespace {

class VariantEnum final : public platform::ComObject<VariantEnum, IEnumVARIANT> {
public:
    VariantEnum(std::shared_ptr<const std::vector<platform::Variant>> items, std::size_t pos)
        : items_(std::move(items)), pos_(pos)
    {}
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (celt == 0) return S_OK;
        if (!rgVar) return E_POINTER;
        if (celt > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < celt && pos_ < items_->size(); ++n, ++pos_) {
            VariantInit(&rgVar[n]);
            const HRESULT hr = VariantCopy(&rgVar[n], (*items_)[pos_].ptr());
            if (FAILED(hr)) {
                for (ULONG k = 0; k < n; ++k)
                    VariantClear(&rgVar[k]);
                pos_ -= n;
                return hr;
            }
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = items_->size() - pos_;
        if (celt > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** pp) override
    {
        if (!pp) return E_POINTER;
        return create_instance(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(pp), items_, pos_);
    }

private:
    std::shared_ptr<const std::vector<platform::Variant>> items_;
    std::size_t pos_;
};

class UnknownEnum final : public platform::ComObject<UnknownEnum, IEnumUnknown> {
public:
    UnknownEnum(std::shared_ptr<const std::vector<platform::ComPtr<IUnknown>>> items, std::size_t pos)
        : items_(std::move(items)), pos_(pos)
    {}
    HRESULT Next(ULONG celt, IUnknown** rgelt, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (celt == 0) return S_OK;
        if (!rgelt) return E_POINTER;
        if (celt > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < celt && pos_ < items_->size(); ++n, ++pos_)
            (*items_)[pos_].copy_to(&rgelt[n]);
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = items_->size() - pos_;
        if (celt > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumUnknown** pp) override
    {
        if (!pp) return E_POINTER;
        return create_instance(nullptr, IID_IEnumUnknown, reinterpret_cast<void**>(pp), items_, pos_);
    }

private:
    std::shared_ptr<const std::vector<platform::ComPtr<IUnknown>>> items_;
    std::size_t pos_;
};

}  // namespace

namespace platform {

HRESULT create_variant_enum(const std::vector<Variant>& items, IEnumVARIANT** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto copy = std::make_shared<const std::vector<Variant>>(items);
        return VariantEnum::create_instance(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(out), std::move(copy),
                                            std::size_t{0});
    } catch (const std::bad_alloc&) {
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
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto copy = std::make_shared<const std::vector<ComPtr<IUnknown>>>(items);
        return UnknownEnum::create_instance(nullptr, IID_IEnumUnknown, reinterpret_cast<void**>(out), std::move(copy),
                                            std::size_t{0});
    } catch (const std::bad_alloc&) {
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
