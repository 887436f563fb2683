// The print-form pane's selection record (see tablon_view_multisel.h).
#include "tablon_view_multisel.h"

#include <platform/com/memory.h>

#include <string_view>

namespace apps_common {

void CMultiSelDrawObj::SetView(ITablonView* view)
{
    view_ = platform::ComPtr<ITablonView>(view);
}

void CMultiSelDrawObj::Clear()
{
    items_.clear();
    count_ = 0;
}

HRESULT CMultiSelDrawObj::RefreshSelection()
{
    if (!dirty_) return S_OK;
    Clear();
    if (view_) {
        SHORT n = 0;
        if (FAILED(view_->get_SelCount(&n)) || n < 0) n = 0;
        for (SHORT i = 0; i < n; ++i) {
            IUnknown* selected = nullptr;  // lent by the view
            if (view_->Selections(i, &selected) != S_OK || !selected) continue;
            platform::ComPtr<IQDrawObj> item;
            if (SUCCEEDED(selected->QueryInterface(IID_IQDrawObj, item.put_void())) && item)
                items_.push_back(std::move(item));
        }
        count_ = static_cast<SHORT>(items_.size());
    }
    dirty_ = false;
    return S_OK;
}

HRESULT CMultiSelDrawObj::QueryDrawObj(IQDrawObj** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!view_) return E_NOINTERFACE;
    SHORT n = 0;
    if (FAILED(view_->get_SelCount(&n)) || n < 1) return E_NOINTERFACE;
    if (n > 1) {
        RefreshSelection();
        return QueryInterface(IID_IQDrawObj, reinterpret_cast<void**>(out));
    }
    IUnknown* first = nullptr;
    if (view_->Selections(0, &first) != S_OK || !first) return E_NOINTERFACE;
    return first->QueryInterface(IID_IQDrawObj, reinterpret_cast<void**>(out));
}

HRESULT CMultiSelDrawObj::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CMultiSelDrawObj::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CMultiSelDrawObj::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CMultiSelDrawObj::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CMultiSelDrawObj::get__fontName(BSTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!view_ || busy_ || items_.empty()) return S_FALSE;
    const auto text = [](BSTR s) { return std::u16string_view(s ? s : u"", s ? SysStringLen(s) : 0); };
    bool first = true;
    for (const auto& item : items_) {
        BSTR name = nullptr;
        const HRESULT hr = item->get__fontName(&name);
        if (first && hr == S_OK) {
            *out = name;
            first = false;
            continue;
        }
        const bool same = hr == S_OK && text(name) == text(*out);
        SysFreeString(name);
        if (!same) return S_FALSE;
    }
    return S_OK;
}

}  // namespace apps_common
