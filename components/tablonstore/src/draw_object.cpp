#include "draw_object.h"

#include <common/hyperlink.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <algorithm>
#include <cmath>
#include <sysquote/iqsysobj.h>
#include <tablonstore/itablondocument.h>

namespace tablonstore {

namespace {

// A string out-parameter: a new copy, null for an empty text.
HRESULT copy_out(const platform::Bstr& held, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (held.length() == 0) return S_OK;
    *pVal = held.copy();
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// Stores a copy of a string argument.
HRESULT copy_in(platform::Bstr& held, BSTR value)
{
    const UINT n = SysStringLen(value);
    BSTR copy = value ? SysAllocStringLen(value, n) : nullptr;
    if (value && !copy) return E_OUTOFMEMORY;
    held = platform::Bstr::adopt(copy);
    return S_OK;
}

template <typename V> HRESULT answer(V value, V* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = value;
    return S_OK;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CQDrawObj::CQDrawObj()
    : frame_color_(WindowTextColor()), back_color_(WindowColor()), pattern_back_color_(WindowColor()),
      text_color_(WindowTextColor()), text_bk_color_(WindowColor()), date_(LocalNow()), date_format_(u"%Y/%mm/%dd")
{}

std::span<const platform::DispMember> CQDrawObj::dispatch_table(const IQDrawObj*)
{
    using C = CQDrawObj;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Type, &C::put_Type>(3, u"Type", VT_I2),
        disp_property<&C::get_System, &C::put_System>(4, u"System", VT_I4),
        disp_property<&C::get_Parent, &C::put_Parent>(7, u"Parent", VT_UNKNOWN),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(9, u"FrameColor", VT_UI4, disp_color),
        disp_property<&C::get_BackColor, &C::put_BackColor>(10, u"BackColor", VT_UI4, disp_color),
        disp_property<&C::get_TextColor, &C::put_TextColor>(11, u"TextColor", VT_UI4, disp_color),
        disp_property<&C::get_TextBkColor, &C::put_TextBkColor>(12, u"TextBkColor", VT_UI4, disp_color),
        disp_property<&C::get_TextFont, &C::put_TextFont>(13, u"TextFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_Name, &C::put_Name>(14, u"Name", VT_BSTR),
        disp_property<&C::get_WithFill, &C::put_WithFill>(15, u"WithFill", VT_I4),
        disp_property<&C::get_WithFrame, &C::put_WithFrame>(16, u"WithFrame", VT_I4),
        disp_property<&C::get_WithText, &C::put_WithText>(17, u"WithText", VT_I4),
        disp_property<&C::get_LineType, &C::put_LineType>(18, u"LineType", VT_I2),
        disp_property<&C::get_FillPattern, &C::put_FillPattern>(19, u"FillPattern", VT_I2),
        disp_property<&C::get_TextAlign, &C::put_TextAlign>(20, u"TextAlign", VT_I2),
        disp_property<&C::get_DateFormat, &C::put_DateFormat>(21, u"DateFormat", VT_BSTR),
        disp_property<&C::get_CornerX, &C::put_CornerX>(22, u"CornerX", VT_I2),
        disp_property<&C::get_CornerY, &C::put_CornerY>(23, u"CornerY", VT_I2),
        disp_property<&C::get_Date, &C::put_Date>(24, u"Date", VT_DATE),
        disp_property<&C::get_ArcType, &C::put_ArcType>(25, u"ArcType", VT_I2),
        disp_property<&C::get_Text, &C::put_Text>(26, u"Text", VT_BSTR),
        disp_property<&C::get_WithCorner, &C::put_WithCorner>(27, u"WithCorner", VT_I4),
        disp_property<&C::get_WithPrintDate, &C::put_WithPrintDate>(29, u"WithPrintDate", VT_I4),
        disp_property<&C::get_RemoveDoc, &C::put_RemoveDoc>(37, u"RemoveDoc", VT_I4),
        disp_method<&C::AddGroupMember>(38, u"AddGroupMember"),
        disp_method<&C::RemoveAllGroupMember>(43, u"RemoveAllGroupMember"),
        disp_property<&C::get_WithURL, &C::put_WithURL>(44, u"WithURL", VT_I4),
        disp_property<&C::get_URL, &C::put_URL>(45, u"URL", VT_BSTR),
        disp_property<&C::get_WithEdit, &C::put_WithEdit>(46, u"WithEdit", VT_I4),
        disp_method<&C::Navigate>(47, u"Navigate"),
        disp_method<&C::ObjectRelease>(50, u"ObjectRelease"),
        disp_property<&C::get_SysID, &C::put_SysID>(63, u"SysID", VT_I2),
        disp_method<&C::SetGraphelUnknown>(65, u"SetGraphelUnknown"),
        disp_property_get<&C::get_CanDelete>(67, u"CanDelete", VT_I4),
        disp_property<&C::get_LineWidth, &C::put_LineWidth>(71, u"LineWidth", VT_I2),
        disp_method<&C::CreateCache>(72, u"CreateCache"),
        disp_method<&C::UpdateCache>(73, u"UpdateCache"),
        disp_method<&C::DeleteCache>(74, u"DeleteCache"),
        disp_property_get<&C::get_HasFont>(75, u"HasFont", VT_I4),
        disp_property<&C::get__fontName, &C::put__fontName>(76, u"_fontName", VT_BSTR),
        disp_property<&C::get__fontSize, &C::put__fontSize>(77, u"_fontSize", VT_I2),
        disp_property<&C::get__fontBold, &C::put__fontBold>(78, u"_fontBold", VT_I4),
        disp_property<&C::get__fontItalic, &C::put__fontItalic>(79, u"_fontItalic", VT_I4),
        disp_property<&C::get__fontUnderline, &C::put__fontUnderline>(80, u"_fontUnderline", VT_I4),
        disp_property<&C::get__fontStrike, &C::put__fontStrike>(81, u"_fontStrike", VT_I4),
        disp_property<&C::get_ObjVersion, &C::put_ObjVersion>(82, u"ObjVersion", VT_I2),
    };
    return table;
}

void CQDrawObj::final_release()
{
    DeleteCache();
    drop_members();
    ObjectRelease();
    font_.reset();
}

template <typename F> void CQDrawObj::each_member(F&& f) const
{
    for (IUnknown* member : members_) {
        platform::ComPtr<IQDrawObj> draw;
        if (member && SUCCEEDED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw) f(draw.get());
    }
}

void CQDrawObj::drop_members()
{
    std::vector<IUnknown*> members;
    members.swap(members_);
    if (!remove_doc_) return;
    for (IUnknown* member : members)
        if (member) member->Release();
}

// ---- kind and attributes ------------------------------------------------------------------

HRESULT CQDrawObj::get_Type(SHORT* pVal)
{
    return answer(type_, pVal);
}

HRESULT CQDrawObj::put_Type(SHORT newVal)
{
    type_ = newVal;
    struct Flags {
        LONG fill, frame, text, corner, date;
    };
    bool known = true;
    Flags f{};
    switch (newVal) {
    case kKindHorzLine:
    case kKindVertLine:
    case kKindLine:
        f = {0, 1, 0, 0, 0};
        break;
    case kKindRect:
    case kKindEllipse:
        f = {1, 1, 0, 0, 0};
        break;
    case kKindRoundRect:
        f = {1, 1, 0, 1, 0};
        break;
    case kKindSector:
        f = {1, 1, 0, 0, 0};
        arc_type_ = 1;
        break;
    case kKindText:
        f = {0, 0, 1, 0, 0};
        break;
    case kKindDate:
        f = {0, 0, 0, 0, 1};
        break;
    case kKindObject:
        f = {0, system_ ? 1 : 0, 0, 0, 0};
        break;
    case kKindPicture:
        f = {0, 0, 0, 0, 0};
        break;
    case kKindGroup:
        f = {0, 0, 0, 0, 0};
        // A group made again starts empty; members it owned go.
        drop_members();
        remove_doc_ = 0;
        break;
    default:
        known = false;
    }
    if (known) {
        with_fill_ = f.fill;
        with_frame_ = f.frame;
        with_text_ = f.text;
        with_corner_ = f.corner;
        with_date_ = f.date;
    }
    if (with_text_) text_reset();
    if (with_corner_) corner_x_ = corner_y_ = 100;
    if (with_date_) date_reset();
    CreateCache();
    return changed();
}

void CQDrawObj::text_reset()
{
    text_color_ = WindowTextColor();
    text_bk_color_ = WindowColor();
    text_align_ = 0;
    text_ = platform::Bstr();
    font_.reset();
}

void CQDrawObj::date_reset()
{
    text_color_ = WindowTextColor();
    text_bk_color_ = WindowColor();
    text_align_ = 0;
    date_format_ = platform::Bstr(u"%Y/%mm/%dd");
    font_.reset();
    date_ = LocalNow();
    with_print_date_ = 0;
}

HRESULT CQDrawObj::get_System(LONG* pVal)
{
    return answer(system_, pVal);
}

HRESULT CQDrawObj::put_System(LONG newVal)
{
    system_ = newVal;
    return S_OK;
}

HRESULT CQDrawObj::GetPosition(RECT* pRect)
{
    return answer(position_, pRect);
}

HRESULT CQDrawObj::SetPosition(RECT* pRect)
{
    if (!pRect) return E_POINTER;
    position_ = *pRect;
    return changed();
}

HRESULT CQDrawObj::get_Parent(IUnknown** pVal)
{
    return answer(parent_, pVal);
}

HRESULT CQDrawObj::put_Parent(IUnknown* newVal)
{
    parent_ = newVal;
    if (is_group()) each_member([&](IQDrawObj* m) { m->put_Parent(newVal); });
    return changed();
}

HRESULT CQDrawObj::get_FrameColor(OLE_COLOR* pVal)
{
    if (!with_frame_) return E_NOTIMPL;
    return answer(frame_color_, pVal);
}

HRESULT CQDrawObj::put_FrameColor(OLE_COLOR newVal)
{
    if (!with_frame_) return E_NOTIMPL;
    frame_color_ = newVal;
    CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_BackColor(OLE_COLOR* pVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture || !with_fill_) return E_NOTIMPL;
    return answer(back_color_, pVal);
}

HRESULT CQDrawObj::put_BackColor(OLE_COLOR newVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture || !with_fill_) return E_NOTIMPL;
    back_color_ = newVal;
    CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_TextColor(OLE_COLOR* pVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture || !has_text_or_date()) return E_NOTIMPL;
    return answer(text_color_, pVal);
}

HRESULT CQDrawObj::put_TextColor(OLE_COLOR newVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture || !has_text_or_date()) return E_NOTIMPL;
    text_color_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_TextBkColor(OLE_COLOR* pVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture) return E_NOTIMPL;
    return answer(text_bk_color_, pVal);
}

HRESULT CQDrawObj::put_TextBkColor(OLE_COLOR newVal)
{
    if (is_line() || type_ == kKindObject || type_ == kKindPicture) return E_NOTIMPL;
    text_bk_color_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_TextFont(IFontDisp** pVal)
{
    if (is_line() || (system_ && (type_ == kKindObject || type_ == kKindPicture))) return E_NOTIMPL;
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (has_text_or_date() && font_) font_->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CQDrawObj::put_TextFont(IFontDisp* newVal)
{
    if (is_line()) return E_NOTIMPL;
    if (!has_text_or_date()) return S_OK;
    font_.reset();
    platform::ComPtr<IFont> given;
    if (newVal && SUCCEEDED(newVal->QueryInterface(IID_IFont, given.put_void())) && given) given->Clone(font_.put());
    return changed();
}

HRESULT CQDrawObj::get_Name(BSTR* pVal)
{
    return copy_out(name_, pVal);
}

HRESULT CQDrawObj::put_Name(BSTR newVal)
{
    const HRESULT hr = copy_in(name_, newVal);
    return FAILED(hr) ? hr : changed();
}

HRESULT CQDrawObj::get_WithFill(LONG* pVal)
{
    return answer(is_line() ? 0 : with_fill_, pVal);
}

HRESULT CQDrawObj::put_WithFill(LONG newVal)
{
    if (is_line()) {
        with_fill_ = 0;
        return S_OK;
    }
    if (newVal == with_fill_) return S_OK;
    with_fill_ = newVal;
    CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_WithFrame(LONG* pVal)
{
    return answer(with_frame_, pVal);
}

HRESULT CQDrawObj::put_WithFrame(LONG newVal)
{
    if (newVal == with_frame_) return S_OK;
    with_frame_ = newVal;
    CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_WithText(LONG* pVal)
{
    return answer(is_line() || type_ == kKindObject ? 0 : with_text_, pVal);
}

HRESULT CQDrawObj::put_WithText(LONG newVal)
{
    if (system_) return S_OK;
    if (is_line() || type_ == kKindObject) {
        with_text_ = 0;
        return S_OK;
    }
    if (newVal == with_text_) return S_OK;
    with_text_ = newVal;
    if (newVal)
        text_reset();
    else
        font_.reset();
    return changed();
}

HRESULT CQDrawObj::get_LineType(SHORT* pVal)
{
    if (!with_frame_) return E_FAIL;
    return answer(line_type_, pVal);
}

HRESULT CQDrawObj::put_LineType(SHORT newVal)
{
    if (!with_frame_) return E_FAIL;
    line_type_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_FillPattern(SHORT* pVal)
{
    if (!with_fill_) return E_FAIL;
    return answer(fill_pattern_, pVal);
}

HRESULT CQDrawObj::put_FillPattern(SHORT newVal)
{
    if (!with_fill_) return E_FAIL;
    if (static_cast<USHORT>(newVal) > 5) return E_INVALIDARG;
    if (newVal != fill_pattern_) pattern_ext_ = 0;
    fill_pattern_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_TextAlign(SHORT* pVal)
{
    if (!has_text_or_date()) return E_FAIL;
    return answer(text_align_, pVal);
}

HRESULT CQDrawObj::put_TextAlign(SHORT newVal)
{
    if (!has_text_or_date()) return E_FAIL;
    text_align_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_DateFormat(BSTR* pVal)
{
    if (!with_date_) return E_FAIL;
    return copy_out(date_format_, pVal);
}

HRESULT CQDrawObj::put_DateFormat(BSTR newVal)
{
    if (!with_date_) return E_FAIL;
    const HRESULT hr = copy_in(date_format_, newVal);
    return FAILED(hr) ? hr : changed();
}

HRESULT CQDrawObj::get_CornerX(SHORT* pVal)
{
    return answer(corner_x_, pVal);
}

HRESULT CQDrawObj::put_CornerX(SHORT newVal)
{
    if (!with_corner_) return E_FAIL;
    corner_x_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_CornerY(SHORT* pVal)
{
    return answer(corner_y_, pVal);
}

HRESULT CQDrawObj::put_CornerY(SHORT newVal)
{
    if (!with_corner_) return E_FAIL;
    corner_y_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_Date(DATE* pVal)
{
    if (!with_date_) return E_FAIL;
    return answer(date_, pVal);
}

HRESULT CQDrawObj::put_Date(DATE newVal)
{
    if (!with_date_) return E_FAIL;
    date_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_ArcType(SHORT* pVal)
{
    if (type_ != kKindSector) return E_FAIL;
    return answer(arc_type_, pVal);
}

HRESULT CQDrawObj::put_ArcType(SHORT newVal)
{
    if (type_ != kKindSector) return E_FAIL;
    arc_type_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_Text(BSTR* pVal)
{
    if (!with_text_) return E_FAIL;
    return copy_out(text_, pVal);
}

HRESULT CQDrawObj::put_Text(BSTR newVal)
{
    if (!with_text_) return E_FAIL;
    const HRESULT hr = copy_in(text_, newVal);
    return FAILED(hr) ? hr : changed();
}

namespace {
bool corner_less(SHORT type)
{
    switch (type) {
    case kKindHorzLine:
    case kKindVertLine:
    case kKindLine:
    case kKindSector:
    case kKindObject:
    case kKindPicture:
    case kKindGroup:
        return true;
    default:
        return false;
    }
}
}  // namespace

HRESULT CQDrawObj::get_WithCorner(LONG* pVal)
{
    return answer(corner_less(type_) ? 0 : with_corner_, pVal);
}

HRESULT CQDrawObj::put_WithCorner(LONG newVal)
{
    if (corner_less(type_) || newVal == with_corner_) return S_OK;
    with_corner_ = newVal;
    if (newVal) corner_x_ = corner_y_ = 100;
    return changed();
}

HRESULT CQDrawObj::get_WithPrintDate(LONG* pVal)
{
    return answer(with_date_ ? with_print_date_ : 0, pVal);
}

HRESULT CQDrawObj::put_WithPrintDate(LONG newVal)
{
    if (!with_date_) {
        with_print_date_ = 0;
        return S_OK;
    }
    if (newVal == with_print_date_) return S_OK;
    with_print_date_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_RemoveDoc(LONG* pVal)
{
    return answer(remove_doc_, pVal);
}

HRESULT CQDrawObj::put_RemoveDoc(LONG newVal)
{
    remove_doc_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_WithURL(LONG* pVal)
{
    return answer(with_url_, pVal);
}

HRESULT CQDrawObj::put_WithURL(LONG newVal)
{
    with_url_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_URL(BSTR* pVal)
{
    if (!with_url_) return E_FAIL;
    return copy_out(url_, pVal);
}

HRESULT CQDrawObj::put_URL(BSTR newVal)
{
    if (!with_url_) return E_FAIL;
    const HRESULT hr = copy_in(url_, newVal);
    return FAILED(hr) ? hr : changed();
}

HRESULT CQDrawObj::get_WithEdit(LONG* pVal)
{
    return answer(with_edit_, pVal);
}

HRESULT CQDrawObj::put_WithEdit(LONG newVal)
{
    with_edit_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_SysID(SHORT* pVal)
{
    return answer(sys_id_, pVal);
}

HRESULT CQDrawObj::put_SysID(SHORT newVal)
{
    sys_id_ = newVal;
    return S_OK;
}

HRESULT CQDrawObj::get_LineWidth(SHORT* pVal)
{
    if (!with_frame_) return E_FAIL;
    return answer(line_width_, pVal);
}

HRESULT CQDrawObj::put_LineWidth(SHORT newVal)
{
    if (!with_frame_) return E_FAIL;
    if (static_cast<USHORT>(newVal) > 300) return E_INVALIDARG;
    line_width_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_HasFont(LONG* pVal)
{
    return answer<LONG>(has_text_or_date() ? 1 : 0, pVal);
}

HRESULT CQDrawObj::get_ObjVersion(SHORT* pVal)
{
    return answer(obj_version_, pVal);
}

HRESULT CQDrawObj::put_ObjVersion(SHORT newVal)
{
    if (newVal != 0 && newVal != 1) return E_INVALIDARG;
    obj_version_ = newVal;
    HRESULT first = S_OK;
    if (is_group())
        each_member([&](IQDrawObj* m) {
            const HRESULT hr = m->put_ObjVersion(newVal);
            if (FAILED(hr) && SUCCEEDED(first)) first = hr;
        });
    return first;
}

HRESULT CQDrawObj::get_OldObject(IUnknown** pVal)
{
    return answer<IUnknown*>(nullptr, pVal);
}

HRESULT CQDrawObj::put_OldObject(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CQDrawObj::get_NewObject(IUnknown**)
{
    return E_NOTIMPL;
}

HRESULT CQDrawObj::put_NewObject(IUnknown*)
{
    return E_NOTIMPL;
}

// ---- the text font's accessors ------------------------------------------------------------

platform::ComPtr<IFont> CQDrawObj::gated_font() const
{
    if (!has_text_or_date() || !font_) return {};
    return font_;
}

HRESULT CQDrawObj::get__fontName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto font = gated_font();
    if (!font) return S_FALSE;
    return font->get_Name(pVal);
}

HRESULT CQDrawObj::put__fontName(BSTR newVal)
{
    if (const auto font = gated_font()) font->put_Name(newVal);
    return S_OK;
}

HRESULT CQDrawObj::get__fontSize(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const auto font = gated_font();
    if (!font) return S_FALSE;
    CY size{};
    HRESULT hr = font->get_Size(&size);
    if (FAILED(hr)) return hr;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CY;
    v.cyVal = size;
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) return hr;
    *pVal = static_cast<SHORT>(v.lVal);
    return S_OK;
}

HRESULT CQDrawObj::put__fontSize(SHORT newVal)
{
    if (const auto font = gated_font()) {
        CY size{};
        size.int64 = static_cast<LONGLONG>(newVal) * 10000;
        font->put_Size(size);
    }
    return S_OK;
}

HRESULT CQDrawObj::font_flag_get(HRESULT (IFont::*get)(BOOL*), LONG* pVal) const
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const auto font = gated_font();
    if (!font) return S_FALSE;
    BOOL value = FALSE;
    const HRESULT hr = (font.get()->*get)(&value);
    if (FAILED(hr)) return hr;
    *pVal = value;
    return S_OK;
}

HRESULT CQDrawObj::font_flag_put(HRESULT (IFont::*put)(BOOL), LONG newVal)
{
    if (const auto font = gated_font()) (font.get()->*put)(newVal);
    return S_OK;
}

HRESULT CQDrawObj::get__fontBold(LONG* pVal)
{
    return font_flag_get(&IFont::get_Bold, pVal);
}
HRESULT CQDrawObj::put__fontBold(LONG newVal)
{
    return font_flag_put(&IFont::put_Bold, newVal);
}
HRESULT CQDrawObj::get__fontItalic(LONG* pVal)
{
    return font_flag_get(&IFont::get_Italic, pVal);
}
HRESULT CQDrawObj::put__fontItalic(LONG newVal)
{
    return font_flag_put(&IFont::put_Italic, newVal);
}
HRESULT CQDrawObj::get__fontUnderline(LONG* pVal)
{
    return font_flag_get(&IFont::get_Underline, pVal);
}
HRESULT CQDrawObj::put__fontUnderline(LONG newVal)
{
    return font_flag_put(&IFont::put_Underline, newVal);
}
HRESULT CQDrawObj::get__fontStrike(LONG* pVal)
{
    return font_flag_get(&IFont::get_Strikethrough, pVal);
}
HRESULT CQDrawObj::put__fontStrike(LONG newVal)
{
    return font_flag_put(&IFont::put_Strikethrough, newVal);
}

// ---- groups ---------------------------------------------------------------------------------

HRESULT CQDrawObj::AddGroupMember(IUnknown* pUnk)
{
    if (!is_group()) return E_NOTIMPL;
    if (!pUnk) return E_POINTER;
    platform::ComPtr<IQDrawObj> draw;
    if (FAILED(pUnk->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) return E_INVALIDARG;
    members_.push_back(pUnk);
    return changed();
}

HRESULT CQDrawObj::RemoveAllGroupMember()
{
    members_.clear();
    return S_OK;
}

HRESULT CQDrawObj::MoveTo(RECT* pRect)
{
    if (!pRect) return E_POINTER;
    const RECT to = *pRect;
    if (is_group()) {
        if (same_rect(to, position_)) return S_OK;
        const LONG dx = to.left - position_.left, dy = to.top - position_.top;
        position_ = RECT{position_.left + dx, position_.top + dy, position_.right + dx, position_.bottom + dy};
        each_member([&](IQDrawObj* m) {
            RECT r{};
            if (FAILED(m->GetPosition(&r))) return;
            RECT moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            m->MoveTo(&moved);
        });
    } else {
        position_ = to;
    }
    return changed();
}

HRESULT CQDrawObj::ResizeTo(RECT* pRect, LONG bResizeFont)
{
    if (!pRect) return E_POINTER;
    const RECT to = *pRect;
    if (same_rect(to, position_)) return S_OK;
    if ((type_ == kKindText || type_ == kKindDate) && bResizeFont && font_) {
        const double old_sum =
            static_cast<double>(position_.bottom - position_.top) + (position_.right - position_.left);
        // A rectangle without extent gives no scale: the font stays as it is.
        if (old_sum != 0) {
            const double factor = (static_cast<double>(to.bottom - to.top) + (to.right - to.left)) / old_sum;
            CY size{};
            if (SUCCEEDED(font_->get_Size(&size))) {
                size.int64 = static_cast<LONGLONG>(std::trunc(static_cast<double>(size.int64) * factor));
                font_->put_Size(size);
            }
        }
    } else if (type_ == kKindObject && system_) {
        IUnknown* host = nullptr;  // borrowed
        GetQSysUnknown(&host);
        platform::ComPtr<IQSysObj> sys;
        if (host && SUCCEEDED(host->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) {
            position_ = to;
            sys->NotifyChanged();
        }
    } else if (is_group()) {
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        if (dc) {
            SetMapMode(dc.get(), MM_ANISOTROPIC);
            SetWindowOrgEx(dc.get(), position_.left, position_.top, nullptr);
            SetWindowExtEx(dc.get(), position_.right - position_.left, position_.bottom - position_.top, nullptr);
            SetViewportOrgEx(dc.get(), to.left, to.top, nullptr);
            SetViewportExtEx(dc.get(), to.right - to.left, to.bottom - to.top, nullptr);
            each_member([&](IQDrawObj* m) {
                RECT r{};
                if (FAILED(m->GetPosition(&r))) return;
                POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
                LPtoDP(dc.get(), corners, 2);
                RECT mapped{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
                m->ResizeTo(&mapped, bResizeFont);
            });
        }
    }
    position_ = to;
    if (bResizeFont && font_) UpdateCache();
    return changed();
}

HRESULT CQDrawObj::FindSysObject(SHORT nSysID, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    if (is_group()) {
        HRESULT found = S_FALSE;
        for (IUnknown* member : members_) {
            platform::ComPtr<IQDrawObj> draw;
            if (!member || FAILED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) continue;
            if (draw->FindSysObject(nSysID, ppUnk) == S_OK) {
                found = S_OK;
                break;
            }
        }
        return found;
    }
    if (sys_id_ != nSysID) return S_FALSE;
    *ppUnk = static_cast<IQDrawObj*>(this);
    return S_OK;
}

HRESULT CQDrawObj::get_CanDelete(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (is_group()) {
        *pVal = 1;
        for (IUnknown* member : members_) {
            platform::ComPtr<IQDrawObj> draw;
            if (!member || FAILED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) continue;
            LONG can = 1;
            if (SUCCEEDED(draw->get_CanDelete(&can)) && can == 0) {
                *pVal = 0;
                break;
            }
        }
        return S_OK;
    }
    *pVal = (system_ && sys_id_ == 0) ? 0 : 1;
    return S_OK;
}

HRESULT CQDrawObj::GetQSysUnknown(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    platform::ComPtr<ITablonDocument> doc;
    if (!parent_ || FAILED(parent_->QueryInterface(IID_ITablonDocument, doc.put_void())) || !doc) return E_NOINTERFACE;
    return doc->GetQSysUnknown(ppUnk);
}

HRESULT CQDrawObj::SetGraphelUnknown(IUnknown* pUnk)
{
    if (is_group()) {
        each_member([&](IQDrawObj* m) { m->SetGraphelUnknown(pUnk); });
        return S_OK;
    }
    // Embedded objects come with the object face; without one there is nothing to hand on.
    return S_FALSE;
}

// ---- the member enumerator ----------------------------------------------------------------

HRESULT CQDrawObj::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    if (cursor_ == kPastEnd) return S_FALSE;
    if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
    // The list was emptied under a position set on members.
    if (members_.empty()) return E_FAIL;
    ULONG written = 0;
    while (written < celt && cursor_ < members_.size()) {
        IUnknown* member = members_[cursor_++];
        if (member) rgVar[written++].punkVal = member;
    }
    if (cursor_ >= members_.size()) cursor_ = kPastEnd;
    if (pCeltFetched) *pCeltFetched = written;
    return S_OK;
}

HRESULT CQDrawObj::Skip(ULONG celt)
{
    if (cursor_ == kPastEnd) return S_OK;
    cursor_ = celt < members_.size() - std::min(cursor_, members_.size()) ? cursor_ + celt : kPastEnd;
    return S_OK;
}

HRESULT CQDrawObj::Reset()
{
    cursor_ = members_.empty() ? kPastEnd : 0;
    return S_OK;
}

HRESULT CQDrawObj::Clone(IEnumVARIANT** ppEnum)
{
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

// ---- hit tests ----------------------------------------------------------------------------

HRESULT CQDrawObj::HitTest(POINT* ppt, SHORT* pHandle)
{
    if (!ppt || !pHandle) return E_INVALIDARG;
    if (is_line())
        *pHandle = LineHitCode(position_.left, position_.top, position_.right, position_.bottom, *ppt);
    else
        *pHandle = BoxHitCode(position_, *ppt);
    return S_OK;
}

HRESULT CQDrawObj::IntersectRect(RECT* pRect, LONG* pbOverlap)
{
    if (!pbOverlap) return E_POINTER;
    if (!pRect) {
        *pbOverlap = 1;
        return S_OK;
    }
    *pbOverlap = 0;
    if (!with_edit_) return S_OK;
    RECT& r = *pRect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    auto holds = [&](LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (is_line()) {
        *pbOverlap = holds(position_.left, position_.top) || holds(position_.right, position_.bottom) ? 1 : 0;
        return S_OK;
    }
    const LONG left = std::max(position_.left, r.left), right = std::min(position_.right, r.right);
    const LONG top = std::max(position_.top, r.top), bottom = std::min(position_.bottom, r.bottom);
    *pbOverlap = (left < right && top < bottom) ? 1 : 0;
    return S_OK;
}

// ---- links ----------------------------------------------------------------------------------

HRESULT CQDrawObj::Navigate(IUnknown*)
{
    if (!with_url_ || url_.length() == 0) return E_FAIL;
    // Web pages open at once; any other address is refused with a message that shows it.
    return common::FollowHyperlink(nullptr, std::u16string_view(url_.get(), url_.length()));
}

// ---- the embedded object and the drawing tools ----------------------------------------------

HRESULT CQDrawObj::ObjectRelease()
{
    // No embedded object is held yet; the text font goes as the object's links end.
    font_.reset();
    return S_OK;
}

// The drawing tools are module-wide cache entries that the form view selects; the object holds
// none until its drawing aids exist, so rebuilding and forgetting them have nothing to do.
HRESULT CQDrawObj::CreateCache()
{
    return S_OK;
}
HRESULT CQDrawObj::UpdateCache()
{
    return S_OK;
}
HRESULT CQDrawObj::DeleteCache()
{
    return S_OK;
}

// Members that come with the drawing aids, the embedded objects and the stream forms.
HRESULT CQDrawObj::putref_Picture(IPictureDisp*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::put_Picture(IPictureDisp*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::get_Picture(IPictureDisp** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CQDrawObj::ShowProperty(HWND)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::InitObject()
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::ObjectClose(DWORD)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::get_Object(IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CQDrawObj::put_Object(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::ObjectDraw(HDC)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::CreateOleObject(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::Clone(IUnknown** ppUnk)
{
    if (ppUnk && *ppUnk) {
        (*ppUnk)->Release();
        *ppUnk = nullptr;
    }
    return E_NOTIMPL;
}
HRESULT CQDrawObj::ObjectActivate(SHORT, HWND)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::FitSize(HDC)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::get_CanFitSize(LONG*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::SaveProperty(IStorage*, LONG)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::LoadProperty(IStorage*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::SavePropertyStream(IStream*, LONG)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::LoadPropertyStream(IStream*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::CloneObject()
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::CreateOleObjectFromData(IDataObject*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::SelectPenBrush(HDC, LONG, HPEN*, HBRUSH*)
{
    return E_NOTIMPL;
}
HRESULT CQDrawObj::get_FormattedValue(BSTR* pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CQDrawObj::get_Svg(BSTR* pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CQDrawObj::SelectFont(HDC, LONG, HFONT*, INT*)
{
    return E_NOTIMPL;
}

// ---- persistence ----------------------------------------------------------------------------

HRESULT CQDrawObj::load_stream(IStream*)
{
    return E_NOTIMPL;
}

HRESULT CQDrawObj::save_stream(IStream*, BOOL)
{
    return E_NOTIMPL;
}

void CQDrawObj::on_init_new()
{
    if (is_group())
        for (IUnknown* member : members_)
            common::InitNewPart(member);
}

bool CQDrawObj::parts_dirty()
{
    if (!is_group()) return false;
    for (IUnknown* member : members_)
        if (common::PartIsDirty(member)) return true;
    return false;
}

}  // namespace tablonstore
