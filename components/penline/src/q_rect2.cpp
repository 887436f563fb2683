/*
 * Keeps a box: a frame line held as a separate IQLine2 object, fill and shadow values in box_, and
 * one cached brush. Line values, pens, IsPrint and IsMeta are passed on to the frame. The single
 * setters leave the cached brush alone, so UpdateCache() has to follow a change before
 * CreateBrush() gives a brush that fits; SetProperty() calls it itself. Loading from a stream or
 * JSON gives the frame its part first and replaces box_ only when the frame has accepted it.
 */
#include "q_rect2.h"

#include <common/json_helpers.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/color.h>
#include <platform/com/enum.h>
#include <platform/storage/storage.h>

#include <penline/iqline.h>

#include "q_line.h"
#include "q_line2.h"
#include "stock_frame.h"

namespace penline {

namespace {

// Gives the RGB value of this moment and not a reference to the system colour, so a stored back
// colour does not follow a later change of the desktop colours.
OLE_COLOR window_color()
{
    return GetSysColor(COLOR_WINDOW);
}

}  // namespace

CQRect2::~CQRect2()
{
    delete_brush();
}

HRESULT CQRect2::final_construct()
{
    auto line = CQLine2::make();
    if (!line) return S_OK;  // without a frame the box answers S_FALSE where it needs one
    frame_ = platform::ComPtr<IQLine2>(static_cast<IQLine2*>(line.get()));
    frame_->SetProperty(0, 1, 0);
    box_ = Rect2Values{};
    box_.back_color = window_color();
    // Comes after box_ is filled, because on_init_new() builds the brush from it.
    InitNew();
    return S_OK;
}

std::span<const platform::DispMember> CQRect2::dispatch_table(const IQRect2*)
{
    using C = CQRect2;
    using namespace platform;
    // The eleven types listed for GetProperty stand in the order of its parameters and have to
    // change with them. The C++ types alone would not do: SHORT and VARIANT_BOOL are the same
    // type, so VT_I2 and VT_BOOL could not be told apart.
    static const DispMember table[] = {
        disp_property<&C::get_Line, &C::put_Line>(1, u"Line", VT_UNKNOWN),
        disp_property<&C::get_LineStyle, &C::put_LineStyle>(2, u"LineStyle", VT_I2),
        disp_property<&C::get_LineColor, &C::put_LineColor>(3, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_LineWidth, &C::put_LineWidth>(4, u"LineWidth", VT_I2),
        disp_property<&C::get_ForeColor, &C::put_ForeColor>(5, u"ForeColor", VT_UI4, disp_color),
        disp_property<&C::get_BackColor, &C::put_BackColor>(6, u"BackColor", VT_UI4, disp_color),
        disp_property<&C::get_FillPattern, &C::put_FillPattern>(7, u"FillPattern", VT_I2),
        disp_property<&C::get_IsShadow, &C::put_IsShadow>(8, u"IsShadow", VT_BOOL),
        disp_property<&C::get_ShadowColor, &C::put_ShadowColor>(9, u"ShadowColor", VT_UI4, disp_color),
        disp_property<&C::get_ShadowOffsetX, &C::put_ShadowOffsetX>(10, u"ShadowOffsetX", VT_I2),
        disp_property<&C::get_ShadowOffsetY, &C::put_ShadowOffsetY>(11, u"ShadowOffsetY", VT_I2),
        disp_method<&C::disp_ShowProperty>(12, u"ShowProperty"),
        disp_method_byref<&C::GetProperty, VT_I2, VT_I2, VT_UI4, VT_UI4, VT_UI4, VT_I2, VT_I2, VT_BOOL, VT_UI4, VT_I2,
                          VT_I2>(13, u"GetProperty"),
        disp_method<&C::SetProperty>(14, u"SetProperty"),
        disp_method<&C::CreatePen>(15, u"CreatePen", VT_I8),
        disp_method<&C::CreateHidePen>(16, u"CreateHidePen", VT_I8),
        disp_method<&C::IsSame>(17, u"IsSame", VT_BOOL),
        disp_method<&C::Clone>(18, u"Clone", VT_UNKNOWN),
        disp_method<&C::ConvertTo1>(19, u"ConvertTo1", VT_UNKNOWN),
        disp_method<&C::ConvertFrom1>(20, u"ConvertFrom1"),
        disp_method<&C::CreateBrush>(21, u"CreateBrush", VT_I8),
        disp_property<&C::get_PatternExt, &C::put_PatternExt>(22, u"PatternExt", VT_I2),
        disp_method<&C::UpdateCache>(23, u"UpdateCache"),
        disp_method<&C::ClearCache>(24, u"ClearCache"),
        disp_method<&C::CreateHideBrush>(25, u"CreateHideBrush", VT_I8),
        disp_property<&C::get_IsPrint, &C::put_IsPrint>(26, u"IsPrint", VT_I4),
        disp_property<&C::get_IsMeta, &C::put_IsMeta>(27, u"IsMeta", VT_I4),
    };
    return table;
}

// ---- frame ----------------------------------------------------------------------------------

HRESULT CQRect2::get_Line(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    if (!frame_) return S_FALSE;
    // Hands out the live frame, while put_Line() takes a copy: a change made through this pointer
    // reaches the box at once but does not set the box's own dirty_.
    return frame_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT CQRect2::put_Line(IUnknown* newVal)
{
    if (!newVal) return E_INVALIDARG;
    platform::ComPtr<IQLine2> given;
    if (FAILED(newVal->QueryInterface(given.put())) || !given) return E_NOINTERFACE;
    // The box keeps a copy of its own: later changes to the caller's line do not reach it.
    platform::ComPtr<IUnknown> copy;
    HRESULT hr = given->Clone(copy.put());
    if (FAILED(hr)) return hr;
    if (!copy) return E_FAIL;
    platform::ComPtr<IQLine2> line;
    if (FAILED(copy->QueryInterface(line.put())) || !line) return E_NOINTERFACE;
    // Replaced only when the copy is complete, so a failure keeps the old frame. IsPrint and
    // IsMeta live in the frame, and a cloned CQLine2 starts with both at 0, so they have to be set
    // after this call.
    frame_ = line;
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect2::get_LineStyle(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // Without a frame the three line getters answer S_FALSE, which is a success code, and leave
    // the caller's variable unwritten.
    return frame_ ? frame_->get_Style(pVal) : S_FALSE;
}
HRESULT CQRect2::put_LineStyle(SHORT newVal)
{
    if (!frame_) return S_FALSE;
    const HRESULT hr = frame_->put_Style(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}
HRESULT CQRect2::get_LineColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    return frame_ ? frame_->get_Color(pVal) : S_FALSE;
}
HRESULT CQRect2::put_LineColor(OLE_COLOR newVal)
{
    if (!frame_) return S_FALSE;
    const HRESULT hr = frame_->put_Color(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}
HRESULT CQRect2::get_LineWidth(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    return frame_ ? frame_->get_Width(pVal) : S_FALSE;
}
HRESULT CQRect2::put_LineWidth(SHORT newVal)
{
    if (!frame_) return S_FALSE;
    const HRESULT hr = frame_->put_Width(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

// ---- box values -----------------------------------------------------------------------------

HRESULT CQRect2::get_ForeColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.fore_color;
    return S_OK;
}
HRESULT CQRect2::put_ForeColor(OLE_COLOR newVal)
{
    // A fore colour equal to the back colour is accepted here; the rule that separates them runs
    // in put_FillPattern().
    box_.fore_color = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_BackColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.back_color;
    return S_OK;
}
HRESULT CQRect2::put_BackColor(OLE_COLOR newVal)
{
    box_.back_color = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_FillPattern(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.fill_pattern;
    return S_OK;
}
HRESULT CQRect2::put_FillPattern(SHORT newVal)
{
    if (!rect2::fill_pattern_in_range(newVal)) return E_INVALIDARG;
    // The rule below looks at the colours stored now, whatever the new pattern is, so colours have
    // to be set before the pattern. With fore and back both 0, a valid pattern turns the back
    // colour into the window colour.
    box_.fill_pattern = newVal;
    // A gradient or hatch in one colour shows nothing: the background falls back to the window.
    if (box_.fore_color == box_.back_color) box_.back_color = window_color();
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_IsShadow(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.is_shadow;
    return S_OK;
}
HRESULT CQRect2::put_IsShadow(VARIANT_BOOL newVal)
{
    // The record and the JSON form know a shadow only as VARIANT_TRUE or VARIANT_FALSE.
    if (!rect2::shadow_flag_valid(newVal)) return E_INVALIDARG;
    box_.is_shadow = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_ShadowColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.shadow_color;
    return S_OK;
}
HRESULT CQRect2::put_ShadowColor(OLE_COLOR newVal)
{
    box_.shadow_color = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_ShadowOffsetX(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.shadow_offset_x;
    return S_OK;
}
HRESULT CQRect2::put_ShadowOffsetX(SHORT newVal)
{
    if (!rect2::shadow_offset_in_range(newVal)) return E_INVALIDARG;
    box_.shadow_offset_x = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_ShadowOffsetY(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = box_.shadow_offset_y;
    return S_OK;
}
HRESULT CQRect2::put_ShadowOffsetY(SHORT newVal)
{
    if (!rect2::shadow_offset_in_range(newVal)) return E_INVALIDARG;
    box_.shadow_offset_y = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CQRect2::get_PatternExt(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    const SHORT answer = rect2::pattern_ext_answer(box_.fill_pattern, box_.pattern_ext);
    // For patterns 1 and 3 this getter also writes: the answer replaces the stored value, so the
    // next brush is made from what the caller was told. dirty_ is left alone. GetProperty() gives
    // the same answer without storing it.
    if (box_.fill_pattern == 1 || box_.fill_pattern == 3) box_.pattern_ext = answer;
    *pVal = answer;
    return S_OK;
}
HRESULT CQRect2::put_PatternExt(SHORT newVal)
{
    // No value is refused. What is stored depends on the present fill pattern, so the pattern has
    // to be set first.
    box_.pattern_ext = rect2::pattern_ext_for(box_.fill_pattern, newVal);
    dirty_ = true;
    return S_OK;
}

HRESULT CQRect2::GetProperty(SHORT* pnFStyle, SHORT* pnWidth, OLE_COLOR* pcrFrame, OLE_COLOR* pcrFore,
                             OLE_COLOR* pcrBack, SHORT* pnPattern, SHORT* pnPatternExt, VARIANT_BOOL* pbShadow,
                             OLE_COLOR* pcrShadow, SHORT* pnOffX, SHORT* pnOffY)
{
    if (!pnFStyle || !pnWidth || !pcrFrame || !pcrFore || !pcrBack || !pnPattern || !pnPatternExt || !pbShadow ||
        !pcrShadow || !pnOffX || !pnOffY)
        return E_INVALIDARG;
    // Tested before any write, so after S_FALSE the caller's variables still hold what they held
    // before.
    if (!frame_) return S_FALSE;
    const HRESULT hr = frame_->GetProperty(pnFStyle, pnWidth, pcrFrame);
    if (FAILED(hr)) return hr;
    *pcrFore = box_.fore_color;
    *pcrBack = box_.back_color;
    *pnPattern = box_.fill_pattern;
    *pnPatternExt = rect2::pattern_ext_answer(box_.fill_pattern, box_.pattern_ext);
    *pbShadow = box_.is_shadow;
    *pcrShadow = box_.shadow_color;
    *pnOffX = box_.shadow_offset_x;
    *pnOffY = box_.shadow_offset_y;
    return S_OK;
}

HRESULT CQRect2::SetProperty(SHORT nFStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFore, OLE_COLOR crBack,
                             SHORT nPattern, SHORT nPatternExt, VARIANT_BOOL bShadow, OLE_COLOR crShadow, SHORT nOffX,
                             SHORT nOffY)
{
    if (!frame_) return S_FALSE;
    bool failed = FAILED(frame_->SetProperty(nFStyle, nWidth, crFrame));
    // The order counts. Colours come before the pattern, because put_FillPattern() compares them;
    // the pattern comes before its extension, because put_PatternExt() works from the stored
    // pattern. Each setter runs even after a refusal, so a shadow offset out of range gives E_FAIL
    // with the other valid values in place.
    failed |= FAILED(put_ForeColor(crFore));
    failed |= FAILED(put_BackColor(crBack));
    failed |= FAILED(put_FillPattern(nPattern));
    failed |= FAILED(put_PatternExt(nPatternExt));
    failed |= FAILED(put_IsShadow(bShadow));
    failed |= FAILED(put_ShadowColor(crShadow));
    failed |= FAILED(put_ShadowOffsetX(nOffX));
    failed |= FAILED(put_ShadowOffsetY(nOffY));
    dirty_ = true;
    UpdateCache();
    return failed ? E_FAIL : S_OK;
}

// ---- pens and brushes -----------------------------------------------------------------------

HRESULT CQRect2::CreatePen(LONG_PTR* phPen)
{
    if (!frame_) return S_FALSE;
    // With a CQLine2 as frame the pen belongs to the frame's cache, so the caller must not delete
    // it, and the frame's IsPrint and IsMeta decide how it is made.
    return frame_->CreatePen(phPen);
}

HRESULT CQRect2::CreateHidePen(SHORT nHideType, LONG_PTR* phPen)
{
    if (!frame_) return S_FALSE;
    return frame_->CreateHidePen(nHideType, phPen);
}

void CQRect2::delete_brush()
{
    delete_gdi_object(brush_);
    // Null marks the cache as empty: CreateBrush() then makes a new brush, and a second
    // delete_brush() does not free the same handle again.
    brush_ = nullptr;
}

// Overwrites brush_ without deleting it, so brush_ has to be null on entry; CreateBrush() tests
// for that and UpdateCache() deletes first. The back colour plays no part, so changing it alone
// calls for no new brush.
void CQRect2::make_brush_now()
{
    brush_ = make_brush(fill_brush(box_.fill_pattern, box_.pattern_ext), resolve_color(box_.fore_color));
}

HRESULT CQRect2::CreateBrush(LONG_PTR* phBrush)
{
    if (!phBrush) return E_INVALIDARG;
    // The box keeps the handle and deletes it in delete_brush(), so the caller must not delete it,
    // nor use it after the next UpdateCache() or ClearCache().
    if (!brush_) make_brush_now();
    *phBrush = reinterpret_cast<LONG_PTR>(brush_);
    return S_OK;
}

// The stock null brush paints nothing and belongs to the system. It is not kept in brush_ and the
// caller need not delete it.
HRESULT CQRect2::CreateHideBrush(LONG_PTR* phBrush)
{
    if (!phBrush) return E_INVALIDARG;
    *phBrush = reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH));
    return S_OK;
}

// Makes the brush again at once, while ClearCache() leaves it empty until the next CreateBrush().
// In both, a CQLine2 frame drops its pens and puts IsMeta back to 0, so IsMeta has to be set
// afterwards.
HRESULT CQRect2::UpdateCache()
{
    if (frame_) frame_->UpdateCache();
    delete_brush();
    make_brush_now();
    return S_OK;
}

HRESULT CQRect2::ClearCache()
{
    if (frame_) frame_->ClearCache();
    delete_brush();
    return S_OK;
}

HRESULT CQRect2::get_IsPrint(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // Unlike the line getters above, this one writes 0 along with S_FALSE.
    if (!frame_) {
        *pVal = 0;
        return S_FALSE;
    }
    return frame_->get_IsPrint(pVal);
}
HRESULT CQRect2::put_IsPrint(LONG newVal)
{
    return frame_ ? frame_->put_IsPrint(newVal) : S_FALSE;
}
HRESULT CQRect2::get_IsMeta(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    if (!frame_) {
        *pVal = 0;
        return S_FALSE;
    }
    return frame_->get_IsMeta(pVal);
}
HRESULT CQRect2::put_IsMeta(LONG newVal)
{
    return frame_ ? frame_->put_IsMeta(newVal) : S_FALSE;
}

// ---- other boxes ----------------------------------------------------------------------------

HRESULT CQRect2::IsSame(IUnknown* pRectUnk, VARIANT_BOOL* pbSame)
{
    if (!pRectUnk || !pbSame) return E_INVALIDARG;
    platform::ComPtr<IQRect2> other;
    if (FAILED(pRectUnk->QueryInterface(other.put())) || !other) return E_NOINTERFACE;
    *pbSame = VARIANT_FALSE;
    if (!frame_) return S_FALSE;

    // These start without values and may be read only after GetProperty() has written them. A
    // CQRect2 without a frame answers S_FALSE and writes nothing, so the test below has to turn
    // S_FALSE into an error before the comparison.
    SHORT style, width, pattern, ext, off_x, off_y;
    OLE_COLOR frame_color, fore, back, shadow_color;
    VARIANT_BOOL shadow;
    HRESULT hr = other->GetProperty(&style, &width, &frame_color, &fore, &back, &pattern, &ext, &shadow, &shadow_color,
                                    &off_x, &off_y);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return E_FAIL;
    platform::ComPtr<IUnknown> other_line;
    hr = other->get_Line(other_line.put());
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE || !other_line) return E_FAIL;

    VARIANT_BOOL same_frame = VARIANT_FALSE;
    // The frame compares style, width and colour itself, so the three values read above are not
    // compared again. Unequal frames give S_FALSE, which is no failure; the result is in
    // same_frame.
    hr = frame_->IsSame(other_line.get(), &same_frame);
    if (FAILED(hr)) return hr;
    // A CQRect2 reports its extension through pattern_ext_answer(), so the stored one here goes
    // through the same function. Comparing the raw value could call two boxes different that
    // report the same properties.
    const bool same = same_frame == VARIANT_TRUE && fore == box_.fore_color && back == box_.back_color &&
                      pattern == box_.fill_pattern &&
                      ext == rect2::pattern_ext_answer(box_.fill_pattern, box_.pattern_ext) &&
                      shadow == box_.is_shadow && shadow_color == box_.shadow_color && off_x == box_.shadow_offset_x &&
                      off_y == box_.shadow_offset_y;
    *pbSame = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
}

HRESULT CQRect2::Clone(IUnknown** ppClone)
{
    if (!ppClone) return E_INVALIDARG;
    *ppClone = nullptr;
    if (!frame_) return S_FALSE;
    auto copy = CQRect2::make();
    if (!copy) return E_OUTOFMEMORY;
    platform::ComPtr<IUnknown> frame_unknown;
    HRESULT hr = frame_->QueryInterface(IID_IUnknown, frame_unknown.put_void());
    // put_Line() clones the frame, so the two boxes do not share a line.
    if (SUCCEEDED(hr)) hr = copy->put_Line(frame_unknown.get());
    if (FAILED(hr)) return hr;
    // The box's own values are copied as they are; putting them one by one would let the
    // fill-pattern rule replace a back colour equal to the fore colour.
    copy->box_ = box_;
    // Comes after box_ is copied, so that the brush of the copy is made from the copied values.
    copy->InitNew();
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
}

HRESULT CQRect2::ConvertTo1(IUnknown** ppRect1)
{
    if (!ppRect1) return E_INVALIDARG;
    *ppRect1 = nullptr;
    if (!frame_) return S_FALSE;
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
    HRESULT hr = frame_->GetProperty(&style, &width, &color);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IQRect> older;
    hr = CQRect::create_instance(nullptr, IID_IQRect, older.put_void());
    if (FAILED(hr)) return hr;
    // The older box takes one fill colour and a hatch flag: pattern 5 becomes 0 and every other
    // pattern becomes 1. Back colour, shadow and pattern extension are not carried over.
    hr = older->SetProperty(style, width, color, box_.fore_color, box_.fill_pattern != 5 ? 1 : 0);
    if (FAILED(hr)) return hr;
    return older->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppRect1));
}

HRESULT CQRect2::ConvertFrom1(IUnknown* pRect1)
{
    if (!pRect1) return E_INVALIDARG;
    if (!frame_) return S_FALSE;
    platform::ComPtr<IQRect> older;
    if (FAILED(pRect1->QueryInterface(older.put())) || !older) return E_NOINTERFACE;
    SHORT style = 0, width = 0;
    OLE_COLOR frame_color = 0, fill_color = 0;
    LONG hatch = 0;
    HRESULT hr = older->GetProperty(&style, &width, &frame_color, &fill_color, &hatch);
    if (FAILED(hr)) return hr;
    // The frame goes first because it can refuse; box_ is touched only after it has accepted.
    hr = frame_->SetProperty(style, width, frame_color);
    if (FAILED(hr)) return hr;
    box_.fore_color = fill_color;
    box_.back_color = window_color();
    // Reverses ConvertTo1() as far as a flag allows: pattern 5 goes out as 0 and a 0 comes back as
    // 5, but pattern 3 goes out as 1 and a 1 comes back as 0.
    box_.fill_pattern = hatch ? 0 : 5;
    box_.is_shadow = VARIANT_FALSE;
    box_.shadow_color = 0;
    box_.shadow_offset_x = 0;
    box_.shadow_offset_y = 0;
    dirty_ = true;
    return S_OK;
}

// ---- property pages -------------------------------------------------------------------------

HRESULT CQRect2::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    // Cancel gives back exactly what was there (system colours included), frame and box alike.
    // The frame's own modified flag counts too: a box that was clean is clean again after Cancel.
    const Rect2Values saved_box = box_;
    const bool was_dirty = IsDirty() == S_OK;
    auto saved_frame = CQLine2::make();
    if (!saved_frame) return E_OUTOFMEMORY;
    if (frame_) saved_frame->CopyFrom(frame_.get());

    const HRESULT hr = show_stock_frame(hWnd, bstrTitle, controlling_unknown(), {CLSID_QRect2Prop, kQStd64ColorProp});
    if (hr == S_FALSE) {
        box_ = saved_box;
        if (frame_) {
            frame_->CopyFrom(static_cast<IQLine2*>(saved_frame.get()));
            // CopyFrom() marks a CQLine2 frame as modified, so a box that was clean needs this
            // step; a box that was already modified keeps the mark.
            if (!was_dirty) common::InitNewPart(frame_.get());
        }
        dirty_ = was_dirty;
        // CopyFrom() leaves cached pens in place, so this call is what removes pens and brush made
        // from the edited values.
        UpdateCache();
        return S_FALSE;
    }
    if (hr == S_OK) return UpdateCache();
    return hr;
}

HRESULT CQRect2::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

// ---- persistence ----------------------------------------------------------------------------

HRESULT CQRect2::load_stream(IStream* pStm)
{
    // Loading and saving need a frame, so its absence is an error here and not S_FALSE.
    if (!frame_) return E_NOINTERFACE;
    platform::ComPtr<IPersistStreamInit> persist;
    if (FAILED(frame_->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;

    // The whole record is read before anything changes, so a short stream leaves the box and
    // its frame as they were.
    std::array<BYTE, rect2::kRecordSize> rec{};
    HRESULT hr = common::read_exact(pStm, rec);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IStream> frame_bytes;
    // The first 6 bytes are the frame's record. The frame gets a stream holding just these, so it
    // cannot read into the box's part, which starts at byte 6.
    hr = platform::create_memory_stream(rec.data(), line2::kRecordSize, frame_bytes.put());
    if (FAILED(hr)) return hr;
    hr = persist->Load(frame_bytes.get());
    if (FAILED(hr)) return hr;
    box_ = rect2::from_tail(std::span<const BYTE, rect2::kTailSize>(rec.data() + line2::kRecordSize, rect2::kTailSize));
    return InitNew();
}

HRESULT CQRect2::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!frame_) return E_NOINTERFACE;
    platform::ComPtr<IPersistStreamInit> persist;
    if (FAILED(frame_->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;
    // Frame first, then the tail: load_stream() splits the record in this order.
    HRESULT hr = persist->Save(pStm, fClearDirty);
    if (FAILED(hr)) return hr;
    hr = common::write_all(pStm, rect2::to_tail(box_));
    if (FAILED(hr)) return hr;
    // The box's flag falls only when both parts are written; the frame looks after its own flag in
    // Save().
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

void CQRect2::on_init_new()
{
    common::InitNewPart(frame_.get());
    // Makes the brush from box_, so box_ has to be filled before InitNew() is called, as
    // load_stream(), read_json() and Clone() do.
    UpdateCache();
}

// ---- JSON -----------------------------------------------------------------------------------

Json CQRect2::json_value() const
{
    Json frame;  // null without a frame that has a JSON face
    if (frame_) {
        platform::ComPtr<IQJson> face;
        platform::Bstr text;
        if (SUCCEEDED(frame_->QueryInterface(face.put())) && face && SUCCEEDED(face->GetJson(text.put()))) {
            frame = common::JsonParse(common::BstrToUtf8(text.get()));
            // Text that cannot be parsed comes back as a discarded value; the result carries null
            // in its place.
            if (frame.is_discarded()) frame = nullptr;
        }
    }
    return rect2::to_json(frame, box_,
                          {json_color(box_.fore_color), json_color(box_.back_color), json_color(box_.shadow_color)});
}

bool CQRect2::read_json(const Json& j)
{
    // Runs before any check, so pens and brush are gone even when the JSON is refused, and handles
    // given out earlier must not be used any more.
    ClearCache();
    const auto next = rect2::from_json(j);
    if (!next || !frame_) return false;
    platform::ComPtr<IQJson> face;
    if (FAILED(frame_->QueryInterface(face.put())) || !face) return false;
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(next->frame.dump()));
    // Any answer but S_OK counts as a refusal, S_FALSE included. box_ has not been touched yet, so
    // fill and shadow keep their old values then.
    if (face->SetJson(text.get()) != S_OK) return false;
    box_ = next->values;
    InitNew();
    return true;
}

}  // namespace penline
