#pragma once
// Enumerators of the IEnumXxx shape (Next, Skip, Reset, Clone) over a shared copy of their
// items, taken when the enumerator is made: later changes to the source never disturb one, and
// a clone shares the copy and starts where its original stands.
//
// Traits supplies the interface, the element type that Next fills, the item type that is kept,
//   static HRESULT copy(const Item&, Element&)   fills one element (an owned reference or copy)
//   static void clear(Element&)                 undoes copy, when a later copy fails
#include <platform/com/object.h>

#include <memory>
#include <new>
#include <vector>

namespace platform::com_detail {

template <typename Traits>
class SnapshotEnum final : public platform::ComObject<SnapshotEnum<Traits>, typename Traits::Interface> {
    using Base = platform::ComObject<SnapshotEnum<Traits>, typename Traits::Interface>;

public:
    using Interface = typename Traits::Interface;
    using Element = typename Traits::Element;
    using Item = typename Traits::Item;
    using Items = std::shared_ptr<const std::vector<Item>>;

    SnapshotEnum(Items items, std::size_t pos) : items_(std::move(items)), pos_(pos) {}

    // An enumerator at the start of a copy of items.
    static HRESULT create(std::vector<Item> items, Interface** out)
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            auto shared = std::make_shared<const std::vector<Item>>(std::move(items));
            return Base::create_instance(nullptr, uuidof<Interface>(), reinterpret_cast<void**>(out), std::move(shared),
                                         std::size_t{0});
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT Next(ULONG celt, Element* out, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (celt == 0) return S_OK;
        if (!out) return E_POINTER;
        if (celt > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < celt && pos_ < items_->size(); ++n, ++pos_) {
            const HRESULT hr = Traits::copy((*items_)[pos_], out[n]);
            if (FAILED(hr)) {
                // Nothing is handed out and the position stays where it was.
                for (ULONG k = 0; k < n; ++k)
                    Traits::clear(out[k]);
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
    HRESULT Clone(Interface** pp) override
    {
        if (!pp) return E_POINTER;
        return Base::create_instance(nullptr, uuidof<Interface>(), reinterpret_cast<void**>(pp), items_, pos_);
    }

private:
    Items items_;
    std::size_t pos_;
};

// Enumerator interface Enum over interface pointers I, handed out as new references.
template <typename Enum, typename I> struct InterfaceEnumTraits {
    using Interface = Enum;
    using Element = I*;
    using Item = platform::ComPtr<I>;
    static HRESULT copy(const Item& item, Element& e) { return item.copy_to(&e); }
    static void clear(Element& e)
    {
        if (e) e->Release();
        e = nullptr;
    }
};

}  // namespace platform::com_detail
