#include "q_line.h"

#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/enum.h>

#include "gdi_objects.h"
#include "stock_frame.h"

namespace penline {

// ---- CQLine ---------------------------------------------------------------------------------

std::span<const platform::DispMember> CQLine::dispatch_table(const IQLine*)
{
    using C = CQLine;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Style, &C::put_Style>(1, u"Style", VT_I2),
        disp_property<&C::get_Color, &C::put_Color>(2, u"Color", VT_UI4, disp_color),
        disp_method<&C::disp_ShowProperty>(3, u"ShowProperty"),
        disp_method<&C::SetProperty>(4, u"SetProperty"),
        disp_method_byref<&C::GetProperty>(5, u"GetProperty"),
    };
    return table;
}

// The older attributes' getters never checked their pointers; a null one is refused here
// rather than written through.
HRESULT CQLine::get_Style(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.style;
    return S_OK;
}

HRESULT CQLine::put_Style(SHORT newVal)
{
    if (!line1::code_in_range(newVal)) return E_INVALIDARG;
    values_.style = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine::get_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.color;
    return S_OK;
}

HRESULT CQLine::put_Color(OLE_COLOR newVal)
{
    values_.color = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine::SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine)
{
    values_.style = line1::code_from_pair(nStyle, nWidth);
    values_.color = crLine;
    dirty_ = true;
    return S_OK;
}

HRESULT CQLine::GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcr)
{
    if (!pStyle || !pWidth || !pcr) return E_POINTER;
    const line1::PenPair pair = line1::pair_from_code(values_.style);
    *pStyle = pair.style;
    *pWidth = pair.width;
    *pcr = values_.color;
    return S_OK;
}

HRESULT CQLine::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    // Cancel takes back what a page already applied, exactly (system colours included).
    const LineValues saved = values_;
    const bool was_dirty = dirty_;
    const HRESULT hr = show_stock_frame(hWnd, bstrTitle, controlling_unknown(), {CLSID_QLineProp, kQStd64ColorProp});
    if (hr == S_FALSE) {
        values_ = saved;
        dirty_ = was_dirty;
    }
    return hr;
}

HRESULT CQLine::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

HRESULT CQLine::load_stream(IStream* pStm)
{
    line1::LineRecord rec{};
    const HRESULT hr = common::read_exact(pStm, rec);
    if (FAILED(hr)) return hr;
    values_ = line1::from_record(rec);
    return InitNew();
}

HRESULT CQLine::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const HRESULT hr = common::write_all(pStm, line1::to_record(values_));
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

Json CQLine::json_value() const
{
    return line1::to_json(values_, json_color(values_.color));
}

bool CQLine::read_json(const Json& j)
{
    const auto next = line1::from_json(j);
    if (!next) return false;
    values_ = *next;
    return SUCCEEDED(InitNew());
}

// ---- CQRect ---------------------------------------------------------------------------------

std::span<const platform::DispMember> CQRect::dispatch_table(const IQRect*)
{
    using C = CQRect;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Style, &C::put_Style>(1, u"Style", VT_I2),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(2, u"FrameColor", VT_UI4, disp_color),
        disp_property<&C::get_Hatch, &C::put_Hatch>(3, u"Hatch", VT_I4),
        disp_property<&C::get_FillColor, &C::put_FillColor>(4, u"FillColor", VT_UI4, disp_color),
        disp_method<&C::disp_ShowProperty>(5, u"ShowProperty"),
        disp_method<&C::SetProperty>(6, u"SetProperty"),
        disp_method_byref<&C::GetProperty>(7, u"GetProperty"),
    };
    return table;
}

HRESULT CQRect::get_Style(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.style;
    return S_OK;
}

HRESULT CQRect::put_Style(SHORT newVal)
{
    if (!line1::code_in_range(newVal)) return E_INVALIDARG;
    values_.style = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect::get_FrameColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.frame_color;
    return S_OK;
}

HRESULT CQRect::put_FrameColor(OLE_COLOR newVal)
{
    values_.frame_color = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect::get_Hatch(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.hatch;
    return S_OK;
}

HRESULT CQRect::put_Hatch(LONG newVal)
{
    values_.hatch = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect::get_FillColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = values_.fill_color;
    return S_OK;
}

HRESULT CQRect::put_FillColor(OLE_COLOR newVal)
{
    values_.fill_color = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect::SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFill, LONG bHatch)
{
    values_.style = line1::code_from_pair(nStyle, nWidth);
    values_.frame_color = crFrame;
    values_.fill_color = crFill;
    values_.hatch = bHatch;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect::GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcrFrame, OLE_COLOR* pcrFill, LONG* pbHatch)
{
    if (!pStyle || !pWidth || !pcrFrame || !pcrFill || !pbHatch) return E_POINTER;
    const line1::PenPair pair = line1::pair_from_code(values_.style);
    *pStyle = pair.style;
    *pWidth = pair.width;
    *pcrFrame = values_.frame_color;
    *pcrFill = values_.fill_color;
    *pbHatch = values_.hatch;
    return S_OK;
}

HRESULT CQRect::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    // Nothing is saved or restored: a cancelled frame keeps what a page already applied.
    return show_stock_frame(hWnd, bstrTitle, controlling_unknown(), {CLSID_QRectProp, kQStd64ColorProp});
}

HRESULT CQRect::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

HRESULT CQRect::load_stream(IStream* pStm)
{
    line1::RectRecord rec{};
    const HRESULT hr = common::read_exact(pStm, rec);
    if (FAILED(hr)) return hr;
    values_ = line1::from_record(rec);
    return InitNew();
}

HRESULT CQRect::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const HRESULT hr = common::write_all(pStm, line1::to_record(values_));
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

}  // namespace penline
