/*
 * Keeps one line's style, width and colour and hands out GDI pens made from them on demand. Single
 * setters and copies from another line leave the cached pens alone, so UpdateCache() has to come
 * between such a change and the next CreatePen() or CreateHidePen(); SetProperty() calls it
 * itself. Other lines are reached through the COM interfaces IQLine2 and IQLine, so comparing,
 * copying and converting do not depend on their class. Values from a stream, JSON or another line
 * are read into a local first and taken over only when complete.
 */
#include "q_line2.h"

#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/enum.h>

#include <penline/iqline.h>

#include "convert.h"
#include "line1_model.h"
#include "q_line.h"
#include "stock_frame.h"

namespace penline {

// Late-bound callers reach the members through these ids and names. An id has to stay with its
// member: is_color_property() in the header knows the colour by id 2, so renumbering it here alone
// would cut the link to the colour page.
std::span<const platform::DispMember> CQLine2::dispatch_table(const IQLine2*)
{
    using C = CQLine2;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Style, &C::put_Style>(1, u"Style", VT_I2),
        disp_property<&C::get_Color, &C::put_Color>(2, u"Color", VT_UI4, disp_color),
        disp_property<&C::get_Width, &C::put_Width>(3, u"Width", VT_I2),
        disp_method<&C::disp_ShowProperty>(4, u"ShowProperty"),
        disp_method_byref<&C::GetProperty>(5, u"GetProperty"),
        disp_method<&C::SetProperty>(6, u"SetProperty"),
        disp_method<&C::CreatePen>(7, u"CreatePen", VT_I8),
        disp_method<&C::CreateHidePen>(8, u"CreateHidePen", VT_I8),
        disp_method<&C::IsSame>(9, u"IsSame", VT_BOOL),
        disp_method<&C::Clone>(10, u"Clone", VT_UNKNOWN),
        disp_method<&C::ConvertTo1>(11, u"ConvertTo1", VT_UNKNOWN),
        disp_method<&C::ConvertFrom1>(12, u"ConvertFrom1"),
        disp_method<&C::CopyFrom>(13, u"CopyFrom"),
        disp_method<&C::CopyTo>(14, u"CopyTo"),
        disp_method<&C::UpdateCache>(15, u"UpdateCache"),
        disp_method<&C::ClearCache>(16, u"ClearCache"),
        disp_property<&C::get_IsPrint, &C::put_IsPrint>(17, u"IsPrint", VT_I4),
        disp_property<&C::get_IsMeta, &C::put_IsMeta>(18, u"IsMeta", VT_I4),
        disp_method<&C::CreatePenEx>(19, u"CreatePenEx", VT_I8),
        disp_method<&C::CreateHidePenEx>(20, u"CreateHidePenEx", VT_I8),
        disp_property<&C::get_IsExType, &C::put_IsExType>(21, u"IsExType", VT_I4),
    };
    return table;
}

// ---- values ---------------------------------------------------------------------------------

HRESULT CQLine2::get_Style(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = values_.style;
    return S_OK;
}

HRESULT CQLine2::put_Style(SHORT newVal)
{
    if (!line2::style_in_range(newVal)) return E_INVALIDARG;
    values_.style = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine2::get_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = values_.color;
    return S_OK;
}

HRESULT CQLine2::put_Color(OLE_COLOR newVal)
{
    // No range check: a system colour is kept as given and resolved only when a pen is made.
    values_.color = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine2::get_Width(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = values_.width;
    return S_OK;
}

HRESULT CQLine2::put_Width(SHORT newVal)
{
    if (!line2::width_in_range(newVal)) return E_INVALIDARG;
    values_.width = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine2::GetProperty(SHORT* pnStyle, SHORT* pnWidth, OLE_COLOR* pcrLine)
{
    // All three pointers are checked before the first write, so a refused call leaves the caller's
    // variables alone.
    if (!pnStyle || !pnWidth || !pcrLine) return E_INVALIDARG;
    *pnStyle = values_.style;
    *pnWidth = values_.width;
    *pcrLine = values_.color;
    return S_OK;
}

// Tries all three setters even when one refuses, so the valid parts are kept. With a style out of
// range but a good colour and width, the style stays old, colour and width are new, and the answer
// is E_FAIL.
HRESULT CQLine2::SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine)
{
    bool failed = FAILED(put_Style(nStyle));
    failed |= FAILED(put_Color(crLine));
    failed |= FAILED(put_Width(nWidth));
    UpdateCache();
    return failed ? E_FAIL : S_OK;
}

HRESULT CQLine2::get_IsPrint(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = is_print_;
    return S_OK;
}
HRESULT CQLine2::put_IsPrint(LONG newVal)
{
    // Does not set dirty_, since the record and the JSON form hold only values_. The flag picks
    // the cache slot, so it can be switched without clearing the cache.
    is_print_ = newVal;
    return S_OK;
}
HRESULT CQLine2::get_IsMeta(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = is_meta_;
    return S_OK;
}
HRESULT CQLine2::put_IsMeta(LONG newVal)
{
    // Counts only while a slot is being filled: a pen already cached is handed out whatever the
    // flag says. UpdateCache() puts the flag back to 0, so the working order is UpdateCache(),
    // put_IsMeta(1), CreatePen().
    is_meta_ = newVal;
    return S_OK;
}
HRESULT CQLine2::get_IsExType(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = is_ex_type_;
    return S_OK;
}
HRESULT CQLine2::put_IsExType(LONG newVal)
{
    // Nonzero makes ConvertTo1() and ConvertFrom1() treat the older line's style as one code made
    // from style and width; the pens do not look at it.
    is_ex_type_ = newVal;
    return S_OK;
}

// ---- pens -----------------------------------------------------------------------------------

HRESULT CQLine2::hand_out_pen(PenFamily family, LONG_PTR* phPen)
{
    if (!phPen) return E_INVALIDARG;
    const bool print = is_print_ != 0;
    // A reference into the cache, so the pen made below is stored and later calls return the same
    // handle. The cache keeps it, and the caller must not delete it. Plain and Ex share the slot;
    // the family counts only in the call that fills it.
    HPEN& slot = pens_.normal(print);
    if (!slot) {
        const PenSpec spec = line_pen(values_.style, values_.width, print, is_meta_ != 0, family);
        slot = make_pen(spec, resolve_color(values_.color));
    }
    *phPen = reinterpret_cast<LONG_PTR>(slot);
    return S_OK;
}

HRESULT CQLine2::hand_out_hide_pen(PenFamily family, SHORT nHideType, LONG_PTR* phPen)
{
    // Tested before the pointer, so this type gives S_FALSE even with a null phPen, and nothing is
    // written.
    if (nHideType == QLINE2_HIDE_NONE) return S_FALSE;
    if (!phPen || nHideType < 0 || nHideType > 2) return E_INVALIDARG;
    const bool print = is_print_ != 0;
    HPEN& slot = pens_.hide(print, nHideType);
    if (!slot) {
        const auto spec = hide_pen(nHideType, values_.style, values_.width, print, is_meta_ != 0, family);
        slot = make_pen(*spec, resolve_color(values_.color));
    }
    *phPen = reinterpret_cast<LONG_PTR>(slot);
    return S_OK;
}

HRESULT CQLine2::CreatePen(LONG_PTR* phPen)
{
    return hand_out_pen(PenFamily::Plain, phPen);
}
HRESULT CQLine2::CreatePenEx(LONG_PTR* phPen)
{
    return hand_out_pen(PenFamily::Ex, phPen);
}
HRESULT CQLine2::CreateHidePen(SHORT nHideType, LONG_PTR* phPen)
{
    return hand_out_hide_pen(PenFamily::Plain, nHideType, phPen);
}
HRESULT CQLine2::CreateHidePenEx(SHORT nHideType, LONG_PTR* phPen)
{
    return hand_out_hide_pen(PenFamily::Ex, nHideType, phPen);
}

HRESULT CQLine2::UpdateCache()
{
    // Handles given out earlier must not be used after this; the next CreatePen() makes a new pen
    // from the present values.
    pens_.clear();
    is_meta_ = 0;
    return S_OK;
}

HRESULT CQLine2::ClearCache()
{
    return UpdateCache();
}

// ---- other lines ----------------------------------------------------------------------------

HRESULT CQLine2::IsSame(IUnknown* pPenUnk, VARIANT_BOOL* pbSame)
{
    if (!pPenUnk || !pbSame) return E_INVALIDARG;
    platform::ComPtr<IQLine2> other;
    if (FAILED(pPenUnk->QueryInterface(other.put())) || !other) return E_INVALIDARG;
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
    const HRESULT hr = other->GetProperty(&style, &width, &color);
    if (FAILED(hr)) return hr;
    // Colours are compared as stored, so a system colour and the RGB value it has at present count
    // as different.
    const bool same = style == values_.style && width == values_.width && color == values_.color;
    *pbSame = same ? VARIANT_TRUE : VARIANT_FALSE;
    // S_FALSE is a success code too, so a caller that tests with SUCCEEDED() has to read pbSame.
    return same ? S_OK : S_FALSE;
}

HRESULT CQLine2::Clone(IUnknown** ppClone)
{
    if (!ppClone) return E_INVALIDARG;
    *ppClone = nullptr;
    // The values are copied as they are: a style code beyond the setter's range (read from a
    // file) is copied too instead of failing the copy. The flags are not copied.
    auto copy = CQLine2::make();
    if (!copy) return E_OUTOFMEMORY;
    copy->values_ = values_;
    copy->InitNew();
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
}

HRESULT CQLine2::ConvertTo1(IUnknown** ppLine1)
{
    if (!ppLine1) return E_INVALIDARG;
    *ppLine1 = nullptr;
    platform::ComPtr<IQLine> older;
    HRESULT hr = CQLine::create_instance(nullptr, IID_IQLine, older.put_void());
    if (FAILED(hr)) return hr;
    if (is_ex_type_) {
        // The older line gets style and width in one code, so no width is set on it.
        hr = older->put_Style(convert::ex_code_from_line2(values_.style, values_.width));
        if (SUCCEEDED(hr)) hr = older->put_Color(values_.color);
    } else {
        const line1::PenPair pair = convert::plain_pair_from_line2(values_.style, values_.width);
        hr = older->SetProperty(pair.style, pair.width, values_.color);
    }
    if (FAILED(hr)) return hr;
    return older->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppLine1));
}

HRESULT CQLine2::ConvertFrom1(IUnknown* pLine1)
{
    if (!pLine1) return E_INVALIDARG;
    platform::ComPtr<IQLine> older;
    if (FAILED(pLine1->QueryInterface(older.put())) || !older) return E_NOINTERFACE;
    // Filled first and taken over at the end, so an older line that fails half way leaves this one
    // unchanged.
    Line2Values next;
    if (is_ex_type_) {
        SHORT code = 0;
        OLE_COLOR color = 0;
        HRESULT hr = older->get_Style(&code);
        if (SUCCEEDED(hr)) hr = older->get_Color(&color);
        if (FAILED(hr)) return hr;
        next = convert::ex_line2_from_code(code, color);
    } else {
        const HRESULT hr = older->GetProperty(&next.style, &next.width, &next.color);
        if (FAILED(hr)) return hr;
        if (!line2::record_can_hold(next)) return E_INVALIDARG;
    }
    values_ = next;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine2::CopyFrom(IUnknown* pSrcUnk)
{
    if (!pSrcUnk) return E_INVALIDARG;
    platform::ComPtr<IQLine2> source;
    if (FAILED(pSrcUnk->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    Line2Values next;
    const HRESULT hr = source->GetProperty(&next.style, &next.width, &next.color);
    if (FAILED(hr)) return hr;
    // A line of another make may carry values our record cannot keep.
    if (!line2::record_can_hold(next)) return E_INVALIDARG;
    values_ = next;
    dirty_ = true;
    return S_OK;
}

// Goes through the target's own SetProperty(). If the target is a CQLine2, a style beyond the
// setter's range is refused there, and E_FAIL comes back with colour and width already copied.
HRESULT CQLine2::CopyTo(IUnknown* pDstUnk)
{
    if (!pDstUnk) return E_INVALIDARG;
    platform::ComPtr<IQLine2> target;
    if (FAILED(pDstUnk->QueryInterface(target.put())) || !target) return E_NOINTERFACE;
    return target->SetProperty(values_.style, values_.width, values_.color);
}

// ---- property pages -------------------------------------------------------------------------

HRESULT CQLine2::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    // The values are kept as they are (not through the JSON form, which would turn a system
    // colour into its present RGB value) so that Cancel gives back exactly what was there.
    const Line2Values saved = values_;
    const bool was_dirty = dirty_;
    const HRESULT hr = show_stock_frame(hWnd, bstrTitle, controlling_unknown(), {CLSID_QLine2Prop, kQStd64ColorProp});
    // S_FALSE is the Cancel answer. Pens may have been cached from edited values while the pages
    // were open, so they are dropped as well.
    if (hr == S_FALSE) {
        values_ = saved;
        dirty_ = was_dirty;
        UpdateCache();
        return S_FALSE;
    }
    if (hr == S_OK) return UpdateCache();
    return hr;
}

// The window handle arrives as a 64-bit integer, because a VARIANT has no type for handles;
// LONG_PTR brings it to pointer size.
HRESULT CQLine2::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

// ---- persistence ----------------------------------------------------------------------------

HRESULT CQLine2::load_stream(IStream* pStm)
{
    line2::Record rec{};
    const HRESULT hr = common::read_exact(pStm, rec);
    if (FAILED(hr)) return hr;
    // Reached only with a full record, so a short stream leaves the old values. The setters are
    // bypassed, and with them their range checks.
    values_ = line2::from_record(rec);
    return InitNew();
}

HRESULT CQLine2::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const HRESULT hr = common::write_all(pStm, line2::to_record(values_));
    if (FAILED(hr)) return hr;
    // Falls only after a complete write and only on request, so saving with FALSE leaves the line
    // marked as modified.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// ---- JSON -----------------------------------------------------------------------------------

Json CQLine2::json_value() const
{
    return line2::to_json(values_, json_color(values_.color));
}

bool CQLine2::read_json(const Json& j)
{
    const auto next = line2::from_json(j);
    if (!next) return false;
    values_ = *next;
    InitNew();
    return true;
}

}  // namespace penline
