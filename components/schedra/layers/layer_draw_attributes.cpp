// The layer's own box attributes (bar1 and bar2 of its draw attribute set) and their hand-down
// to its activities. A layer always holds its own copy of a box; without one the document's
// default boxes (QRects 0 and 4 of its drawing attributes) stand in.
#include <presetta/iveltadrawattr.h>

#include "proj_layer.h"

namespace schedra {

using platform::ComPtr;

namespace {

// An independent copy of the box, with its caches rebuilt; null when it cannot be had.
ComPtr<IQRect2> clone_box(IUnknown* box)
{
    ComPtr<IQRect2> source;
    if (!box || FAILED(box->QueryInterface(IID_IQRect2, source.put_void())) || !source) return {};
    ComPtr<IUnknown> copy;
    if (FAILED(source->Clone(copy.put())) || !copy) return {};
    ComPtr<IQRect2> out;
    // The result goes unchecked because a failed query leaves `out` null, which is what the caller
    // then gets.
    copy->QueryInterface(IID_IQRect2, out.put_void());
    if (out) out->UpdateCache();
    return out;
}

}  // namespace

// Returns the document's own box, not a copy, so a caller that means to change it has to clone it
// first. Null when there is no document, no drawing attributes or no such entry.
ComPtr<IQRect2> CProjLayer::default_box(SHORT index) const
{
    ComPtr<IVeltaDrawAttr> attrs;
    if (!document_ || FAILED(document_->QueryInterface(IID_IVeltaDrawAttr, attrs.put_void())) || !attrs) return {};
    IUnknown* lent = nullptr;  // QRects lends its entry
    if (FAILED(attrs->get_QRects(index == 0 ? 0 : 4, &lent)) || !lent) return {};
    ComPtr<IQRect2> box;
    // The lent pointer is never released here; this query gives `box` a reference of its own.
    lent->QueryInterface(IID_IQRect2, box.put_void());
    return box;
}

// Fills the slot on first use with a clone of the default, so later colour changes stay in the
// layer. The returned pointer is borrowed from `attrs_.box1` and may be null.
IQRect2* CProjLayer::ensure_bar1()
{
    if (!attrs_.box1) {
        if (auto fallback = default_box(0)) attrs_.box1 = clone_box(fallback.get());
    }
    return attrs_.box1.get();
}

HRESULT CProjLayer::get_DrawAttribute(SHORT nIndex, IUnknown** pVal)
{
    if (!pVal || (nIndex != 0 && nIndex != 1)) return E_INVALIDARG;
    *pVal = nullptr;
    ComPtr<IQRect2> box = nIndex == 0 ? attrs_.box1 : attrs_.box2;
    // The fallback is not stored, so the layer still has no box of its own after a read. With no
    // default either, the caller gets S_OK and a null pointer.
    if (!box) box = default_box(nIndex);
    if (!box) return S_OK;
    return box->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// The slot is emptied first, so passing null puts the layer back on the document's default.
HRESULT CProjLayer::put_DrawAttribute(SHORT nIndex, IUnknown* newVal)
{
    if (nIndex != 0 && nIndex != 1) return E_INVALIDARG;
    ComPtr<IQRect2>& slot = nIndex == 0 ? attrs_.box1 : attrs_.box2;
    slot = nullptr;
    if (newVal) slot = clone_box(newVal);
    return S_OK;
}

// Shared by the four colour setters, which pass the box method to call. Without a box of its own
// the layer answers S_FALSE, and the document's default is not touched.
HRESULT CProjLayer::set_bar1_color(HRESULT (STDMETHODCALLTYPE IQRect2::*setter)(OLE_COLOR), OLE_COLOR value)
{
    if (!attrs_.box1) return S_FALSE;
    return (attrs_.box1.get()->*setter)(value);
}

// Unlike `get_DrawAttribute`, this does not fall back to the default box: the answer is colour 0
// with S_FALSE.
HRESULT CProjLayer::get_bar1_color(HRESULT (STDMETHODCALLTYPE IQRect2::*getter)(OLE_COLOR*), OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!attrs_.box1) return S_FALSE;
    return (attrs_.box1.get()->*getter)(pVal);
}

HRESULT CProjLayer::get_LineColor(OLE_COLOR* pVal)
{
    return get_bar1_color(&IQRect2::get_LineColor, pVal);
}
HRESULT CProjLayer::put_LineColor(OLE_COLOR v)
{
    return set_bar1_color(&IQRect2::put_LineColor, v);
}
HRESULT CProjLayer::get_BarFore(OLE_COLOR* pVal)
{
    return get_bar1_color(&IQRect2::get_ForeColor, pVal);
}
HRESULT CProjLayer::put_BarFore(OLE_COLOR v)
{
    return set_bar1_color(&IQRect2::put_ForeColor, v);
}
HRESULT CProjLayer::get_BarBack(OLE_COLOR* pVal)
{
    return get_bar1_color(&IQRect2::get_BackColor, pVal);
}
HRESULT CProjLayer::put_BarBack(OLE_COLOR v)
{
    return set_bar1_color(&IQRect2::put_BackColor, v);
}
HRESULT CProjLayer::get_BarShadow(OLE_COLOR* pVal)
{
    return get_bar1_color(&IQRect2::get_ShadowColor, pVal);
}
HRESULT CProjLayer::put_BarShadow(OLE_COLOR v)
{
    return set_bar1_color(&IQRect2::put_ShadowColor, v);
}

HRESULT CProjLayer::SetCriticalDrawAttribute(IUnknown* pBox)
{
    each_act([&](IProjAct* act) {
        LONG critical = 0;
        act->get_IsCritical(&critical);
        // Any nonzero flag counts, so activities marked 1 and 2 by the critical term both take the
        // box.
        if (critical) act->put_DrawAttribute(0, pBox);
    });
    return S_OK;
}

HRESULT CProjLayer::_applyLayerColor()
{
    if (attrs_.box1) {
        attrs_.box1->put_LineColor(color_);
        attrs_.box1->put_ForeColor(color_);
        attrs_.box1->put_BackColor(color_);
        // One rebuild after all three colours are set.
        attrs_.box1->UpdateCache();
    } else {
        ensure_bar1();
    }
    each_act([&](IProjAct* act) {
        act->put_LineColor(color_);
        act->put_BarFore(color_);
        act->put_BarBack(color_);
    });
    return S_OK;
}

// Overwrites the bar measures and first box of each activity with the layer's; `ensure_bar1` may
// first give the layer a box.
HRESULT CProjLayer::_clearDrawAttribute()
{
    IQRect2* const bar1 = ensure_bar1();
    if (!bar1) return S_OK;  // neither a box of its own nor a default to copy
    SHORT style = 0;
    bar1->get_LineStyle(&style);
    each_act([&](IProjAct* act) {
        act->put_BarHeight1(attrs_.bar_height1);
        act->put_BarLeft(attrs_.bar_left);
        act->put_BarRight(attrs_.bar_right);
        // Each activity is handed a fresh clone, never the layer's own box.
        if (auto copy = clone_box(bar1)) {
            copy->put_LineStyle(style);
            // `clone_box` rebuilt the caches before the style was set, so they are rebuilt once
            // more.
            copy->UpdateCache();
            act->put_DrawAttribute(0, copy.get());
        }
    });
    return S_OK;
}

}  // namespace schedra
