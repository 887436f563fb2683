#pragma once
// IEnumVARIANTImpl<T, Build>: IEnumVARIANT over one of two lists that the class fills, e.g. the
// names and the objects of a holiday library, or the rows of a calendar display. The class
// picks the list with enum_mode_ (0 or 1; any other value enumerates nothing).
//
// Objects are handed out as they are held, without a reference: callers use them while the
// enumerating object lives and do not release or clear them. The two builds differ where
// callers can see it:
//   EnumBuild::Defaults        Next at the end answers S_FALSE; null elements are passed over
//                              uncounted; texts are handed out as the held BSTR.
//   EnumBuild::HolidayLibrary  Next at the end answers E_FAIL; null elements are delivered and
//                              counted; texts are handed out as new BSTR copies the caller frees.
// A cursor starts at the end (null): the class or the caller resets it first.
#include <platform/com/com_ptr.h>
#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace common {

enum class EnumBuild { Defaults, HolidayLibrary };

template <typename T, EnumBuild Build = EnumBuild::Defaults> class IEnumVARIANTImpl : public IEnumVARIANT {
public:
    using interface_type = IEnumVARIANT;  // for the object template

    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override
    {
        const int mode = enum_mode_;
        if constexpr (Build == EnumBuild::Defaults) {
            if (at_end(mode)) return S_FALSE;
        }
        if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
        if (!valid(mode) || lists_[mode].empty()) return E_FAIL;
        if constexpr (Build == EnumBuild::HolidayLibrary) {
            if (at_end(mode)) return E_FAIL;
        }
        if (pCeltFetched) *pCeltFetched = 0;
        const auto& list = lists_[mode];
        std::size_t& cursor = cursors_[mode];
        ULONG delivered = 0;
        while (delivered < celt && cursor < list.size()) {
            const Element& e = list[cursor++];
            if (e.empty() && Build == EnumBuild::Defaults) continue;
            if (!deliver(e, rgVar[delivered])) {
                if (cursor > 0) --cursor;  // not handed out: stays next
                break;
            }
            ++delivered;
        }
        if (pCeltFetched) *pCeltFetched = delivered;
        return S_OK;
    }

    HRESULT Skip(ULONG celt) override
    {
        const int mode = enum_mode_;
        if (!valid(mode)) return celt ? S_FALSE : S_OK;
        std::size_t& cursor = cursors_[mode];
        for (ULONG i = 0; i < celt; ++i) {
            if (cursor >= lists_[mode].size()) {
                cursor = kEnd;
                return S_FALSE;
            }
            ++cursor;
        }
        if (cursor >= lists_[mode].size()) cursor = kEnd;
        return S_OK;
    }

    HRESULT Reset() override
    {
        const int mode = enum_mode_;
        if (valid(mode)) cursors_[mode] = lists_[mode].empty() ? kEnd : 0;
        return S_OK;
    }

    HRESULT Clone(IEnumVARIANT** ppEnum) override
    {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }

protected:
    // One element: an object (handed out as VT_UNKNOWN or VT_DISPATCH), a text, or nothing.
    struct Element {
        platform::ComPtr<IUnknown> object;
        VARTYPE vt = VT_EMPTY;
        platform::Bstr text;
        bool empty() const { return vt == VT_EMPTY; }
    };

    void enum_clear()
    {
        for (int i = 0; i < 2; ++i) {
            lists_[i].clear();
            cursors_[i] = kEnd;
        }
    }
    // `object` is kept with a reference of the list's own; pass an IDispatch* with VT_DISPATCH.
    void enum_add_object(int list, IUnknown* object, VARTYPE vt = VT_UNKNOWN)
    {
        Element e;
        if (object) {
            e.object = platform::ComPtr<IUnknown>(object);
            e.vt = vt;
        }
        lists_[list].push_back(std::move(e));
    }
    void enum_add_text(int list, std::u16string_view text)
    {
        Element e;
        e.text = platform::Bstr(text);
        e.vt = VT_BSTR;
        lists_[list].push_back(std::move(e));
    }
    void enum_add_null(int list) { lists_[list].push_back(Element{}); }
    // Takes the element at `at` out of the list; a cursor past it stays on the element it was on.
    void enum_erase(int list, std::size_t at)
    {
        auto& l = lists_[list];
        if (at >= l.size()) return;
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(at));
        std::size_t& cursor = cursors_[list];
        if (cursor != kEnd && cursor > at) --cursor;
        if (cursor != kEnd && cursor >= l.size()) cursor = kEnd;
    }
    std::size_t enum_count(int list) const { return lists_[list].size(); }

    SHORT enum_mode_ = 0;

private:
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
    static bool valid(int mode) { return mode == 0 || mode == 1; }
    bool at_end(int mode) const { return !valid(mode) || cursors_[mode] >= lists_[mode].size(); }

    static bool deliver(const Element& e, VARIANT& out)
    {
        VariantInit(&out);
        if (e.vt == VT_BSTR) {
            if constexpr (Build == EnumBuild::HolidayLibrary) {
                BSTR copy = e.text.copy();
                if (!copy && e.text.get()) return false;
                out.bstrVal = copy;
            } else {
                out.bstrVal = e.text.get();
            }
            out.vt = VT_BSTR;
        } else if (e.vt != VT_EMPTY) {
            out.vt = e.vt;
            out.punkVal = e.object.get();
        } else {
            out.vt = VT_UNKNOWN;  // a null element of the holiday build
            out.punkVal = nullptr;
        }
        return true;
    }

    std::vector<Element> lists_[2];
    std::size_t cursors_[2] = {kEnd, kEnd};
};

}  // namespace common
