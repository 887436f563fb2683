/*
 * Holds one element of a print form in a single class, whose kind and with_ flags decide which
 * properties answer and how it is drawn, measured and exported. Setters check those flags, store
 * the value, rebuild the cached pen, brush and font through CreateCache where these depend on it,
 * and end in changed(). System elements take their content from a host found through the parent
 * form at each use. Groups forward moves, resizes and searches to their members, whose pointers
 * they hold without a reference unless remove_doc_ says they own them.
 */
#include "draw_object.h"

#include "draw_obj_sheet.h"

#include <common/date_format.h>
#include <common/hyperlink.h>
#include <common/text_pattern.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage/hglobal.h>

#include <algorithm>
#include <cmath>
#include <sysquote/iqsysobj.h>
#include <tablonstore/itablondocument.h>

#include "drawing_tools.h"

namespace tablonstore {

namespace {

// A string out-parameter: a new copy, null for an empty text.
HRESULT copy_out(const platform::Bstr& held, BSTR* pVal)
{
    // The caller receives a string of its own to free. An empty text gives S_OK with a null
    // pointer, which BSTR readers take as an empty string.
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (held.length() == 0) return S_OK;
    *pVal = held.copy();
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// Stores a copy of a string argument.
HRESULT copy_in(platform::Bstr& held, BSTR value)
{
    // SysStringLen gives 0 for null, and copying by length keeps null characters inside the text.
    // The held string is replaced only after the copy exists, so a failed allocation leaves the
    // old value in place.
    const UINT n = SysStringLen(value);
    BSTR copy = value ? SysAllocStringLen(value, n) : nullptr;
    if (value && !copy) return E_OUTOFMEMORY;
    held = platform::Bstr::adopt(copy);
    return S_OK;
}

// Common body of the plain getters. V is deduced from both arguments, so value and target must
// have the same type; where they differ the caller names it, as in answer<LONG>. An interface
// pointer goes out as it is, without AddRef, which makes such results borrowed.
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

// Starts with the system's text and window colours and the current local time. put_Type later sets
// the parts that belong to a kind.
CQDrawObj::CQDrawObj()
    : frame_color_(WindowTextColor()), back_color_(WindowColor()), pattern_back_color_(WindowColor()),
      text_color_(WindowTextColor()), text_bk_color_(WindowColor()), date_(LocalNow()), date_format_(u"%Y/%mm/%dd")
{}

// Maps names and numbers to the accessors for late-bound callers. The numbers are the contract: a
// caller may have stored one, so a number in use must keep its member. The table is static, so the
// returned span stays valid after the call.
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
        // The picture page of the property sheet reads and sets it by the standard identifier.
        disp_property_ref<&C::get_Picture, &C::put_Picture, &C::putref_Picture>(DISPID_PICTURE, u"Picture", VT_DISPATCH,
                                                                                disp_picture),
    };
    return table;
}

// Gives back the cached tools, then the members, the embedded content and the font. Members are
// released here only if the group owns them.
void CQDrawObj::final_release()
{
    DeleteCache();
    drop_members();
    ObjectRelease();
    drop_presentation();
    font_.reset();
}

// Calls f for the members that answer IQDrawObj and passes over null entries and others. The
// queried reference keeps a member alive during its call. The loop runs over members_ itself, so f
// must not add or remove members of this group.
template <typename F> void CQDrawObj::each_member(F&& f) const
{
    for (IUnknown* member : members_) {
        platform::ComPtr<IQDrawObj> draw;
        if (member && SUCCEEDED(member->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw) f(draw.get());
    }
}

// Empties the group and releases the members if remove_doc_ is set; otherwise the pointers were
// borrowed and are just forgotten.
void CQDrawObj::drop_members()
{
    std::vector<IUnknown*> members;
    // The list is emptied before the first Release, so code that runs during a release and comes
    // back to this group finds no half-released members.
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

// Sets the kind together with the parts it has, and resets the parts that are switched on. There
// is no test for an unchanged value: setting the same kind again clears text, font, corners or
// date just as a new kind does.
HRESULT CQDrawObj::put_Type(SHORT newVal)
{
    type_ = newVal;
    struct Flags {
        // One row per kind, in this order: a rounded rectangle is {1, 1, 0, 1, 0}, so fill, frame
        // and corner are on, text and date off.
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
        // Reads system_, so put_System has to come before put_Type for a system object to get its
        // frame.
        f = {0, system_ ? 1 : 0, 0, 0, 0};
        break;
    case kKindPicture:
        f = {0, 0, 0, 0, 0};
        break;
    case kKindGroup:
        f = {0, 0, 0, 0, 0};
        // A group made again starts empty; members it owned go.
        drop_members();
        // Cleared after drop_members, which reads it to decide about the releases.
        remove_doc_ = 0;
        break;
    default:
        // An unknown kind is stored all the same and keeps the flags of the kind before it.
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
    // Corner sizes share the units of the position, so 100 is 10 mm.
    if (with_corner_) corner_x_ = corner_y_ = 100;
    if (with_date_) date_reset();
    // Comes after the resets, because it builds the tools from the frame, fill and font as they
    // are now.
    CreateCache();
    return changed();
}

// Puts the text part back to its start: system colours, alignment 0 (left and top), no text and no
// font.
void CQDrawObj::text_reset()
{
    text_color_ = WindowTextColor();
    text_bk_color_ = WindowColor();
    text_align_ = 0;
    text_ = platform::Bstr();
    font_.reset();
}

// Colours, alignment and font are the same fields the text part uses, so this overwrites them for
// both.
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
    // Stores the value alone; the frame flag that depends on it is set in put_Type.
    system_ = newVal;
    return S_OK;
}

HRESULT CQDrawObj::GetPosition(RECT* pRect)
{
    return answer(position_, pRect);
}

// Stores the rectangle as given, without ordering its edges, so a line keeps its direction. Unlike
// MoveTo and ResizeTo it leaves group members and the font size as they are.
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
    // A plain pointer without a reference. The form must outlive the object or set another parent,
    // because host, resolution and paper size are looked up through it.
    parent_ = newVal;
    // Members look up the form through their own parent pointer, so a group has to pass it on.
    if (is_group()) each_member([&](IQDrawObj* m) { m->put_Parent(newVal); });
    // The font follows the resolution of the form the object is in.
    if (font_) CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_FrameColor(OLE_COLOR* pVal)
{
    // The colour accessors refuse a part the object lacks with E_NOTIMPL, while line type, fill
    // pattern, alignment and text answer E_FAIL. Callers that read properties in bulk meet both
    // codes.
    if (!with_frame_) return E_NOTIMPL;
    return answer(frame_color_, pVal);
}

HRESULT CQDrawObj::put_FrameColor(OLE_COLOR newVal)
{
    if (!with_frame_) return E_NOTIMPL;
    frame_color_ = newVal;
    // The cached pen carries the colour, so it must be made again.
    CreateCache();
    return changed();
}

HRESULT CQDrawObj::get_BackColor(OLE_COLOR* pVal)
{
    // The kinds are named besides the flag because put_WithFill lets an object or picture carry a
    // fill flag, and that must not bring the colour into play.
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
    // The cached tools do not contain the text colour, so nothing is rebuilt.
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
    // Lines and system objects or pictures refuse. Other kinds without a text or date part, or
    // without a font, answer S_OK with a null pointer.
    if (is_line() || (system_ && (type_ == kKindObject || type_ == kKindPicture))) return E_NOTIMPL;
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Hands out the object's own font with a reference for the caller. A change made through that
    // pointer bypasses CreateCache and changed(), so the caller has to see to UpdateCache.
    if (has_text_or_date() && font_) font_->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CQDrawObj::put_TextFont(IFontDisp* newVal)
{
    if (is_line()) return E_NOTIMPL;
    if (!has_text_or_date()) return S_OK;
    // The old font goes first, so null or an object without IFont leaves the element with no font.
    font_.reset();
    platform::ComPtr<IFont> given;
    // The font is cloned, so later changes to the given one do not reach the element.
    if (newVal && SUCCEEDED(newVal->QueryInterface(IID_IFont, given.put_void())) && given) given->Clone(font_.put());
    CreateCache();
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
    // A line has no area: the flag is forced to 0 and the call still succeeds.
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
    // Lines and embedded objects report 0 whatever the flag holds.
    return answer(is_line() || type_ == kKindObject ? 0 : with_text_, pVal);
}

HRESULT CQDrawObj::put_WithText(LONG newVal)
{
    // A system element's text comes from its host, so the request is accepted and ignored.
    if (system_) return S_OK;
    if (is_line() || type_ == kKindObject) {
        with_text_ = 0;
        return S_OK;
    }
    // This test protects the content, since switching on runs text_reset. With the flag at 1,
    // putting 1 again keeps the text. The values are compared as numbers, so going from 1 to -1
    // counts as a switch and clears it.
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
    CreateCache();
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
    // The cast turns negative numbers into large ones, so one comparison checks both ends: -1
    // becomes 65535 and is refused, 0 to 5 pass.
    if (static_cast<USHORT>(newVal) > 5) return E_INVALIDARG;
    // The extra value belongs to the old pattern and is cleared when another one is chosen. The
    // cached brush is solid whatever the pattern, so it is not rebuilt.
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
    // Stored unchecked as bits. FitSize reads 1 as centre and 2 as right, 4 as middle and 8 as
    // bottom; without them the text sits left and top.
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
    // The pattern is not checked. An empty one makes shown_text use kDefaultDatePattern.
    const HRESULT hr = copy_in(date_format_, newVal);
    return FAILED(hr) ? hr : changed();
}

HRESULT CQDrawObj::get_CornerX(SHORT* pVal)
{
    return answer(corner_x_, pVal);
}

HRESULT CQDrawObj::put_CornerX(SHORT newVal)
{
    // The setters need the corner part, while the getters answer the stored sizes without it.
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
// Kinds for which WithCorner is fixed at 0. Kinds not listed, unknown ones included, may switch
// corners on.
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
    // A refused kind answers S_OK and keeps its flag. The equality test keeps sizes set earlier,
    // because switching on puts both back to 100.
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
    // Without a date part the flag is cleared instead of stored, so it does not come to life when
    // a date part is added later.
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
    // A non-zero value makes the group owner of its members: drop_members then releases each
    // non-null one once. AddGroupMember takes no reference, so whoever sets this must have handed
    // one over per member.
    remove_doc_ = newVal;
    return changed();
}

HRESULT CQDrawObj::get_WithURL(LONG* pVal)
{
    return answer(with_url_, pVal);
}

HRESULT CQDrawObj::put_WithURL(LONG newVal)
{
    // The address is kept when links are switched off and is there again when they are switched
    // on.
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
    // Accepts 0 to 300; the cast makes negative widths large, so they are refused by the same
    // comparison.
    if (static_cast<USHORT>(newVal) > 300) return E_INVALIDARG;
    line_width_ = newVal;
    CreateCache();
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
    // A group stores the value first and then passes it to its members. All of them are tried even
    // if one refuses; the first failure is returned, and nothing already set is taken back.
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
    // No old object is kept: the getter succeeds with null, and the other three accessors of this
    // pair are not implemented.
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
// A setter that reaches the object's font changes what the form saves: the object counts as
// changed, as with every other property setter, so that the form is offered for saving.

platform::ComPtr<IFont> CQDrawObj::gated_font() const
{
    // A font counts only while the text or date part is on. The pointer is returned by value, so
    // the caller's copy keeps the font alive even if font_ is replaced in the meantime.
    if (!has_text_or_date() || !font_) return {};
    return font_;
}

HRESULT CQDrawObj::get__fontName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto font = gated_font();
    // S_FALSE with a null string says that there is no font to ask, as distinct from a failed
    // call.
    if (!font) return S_FALSE;
    return font->get_Name(pVal);
}

HRESULT CQDrawObj::put__fontName(BSTR newVal)
{
    // Without a usable font the setters do nothing and still answer S_OK, so callers can set font
    // properties on any element without testing it.
    if (const auto font = gated_font()) {
        font->put_Name(newVal);
        CreateCache();
        changed();
    }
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
    // The font keeps its size as currency, ten-thousandths of a point, and the conversion rounds
    // to whole points: 97500 is 9.75 and comes out as 10.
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
        // Currency counts ten-thousandths, so 12 points become 120000. The product is formed in 64
        // bits.
        size.int64 = static_cast<LONGLONG>(newVal) * 10000;
        font->put_Size(size);
        CreateCache();
        changed();
    }
    return S_OK;
}

// Common body of the four style getters; the member pointer picks the IFont method. The result
// codes follow the font name: S_FALSE and 0 without a font, the font's own code on failure.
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

// Common body of the four style setters. The cached tool font holds the style too, so it is
// rebuilt after the change.
HRESULT CQDrawObj::font_flag_put(HRESULT (IFont::*put)(BOOL), LONG newVal)
{
    if (const auto font = gated_font()) {
        (font.get()->*put)(newVal);
        CreateCache();
        changed();
    }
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
    // Keeps the given pointer without a reference; the query above only proves that the member is
    // a draw object. Duplicates are not detected, and one entered twice would be moved twice by
    // MoveTo. The group's own rectangle is not widened.
    members_.push_back(pUnk);
    return changed();
}

HRESULT CQDrawObj::RemoveAllGroupMember()
{
    // Forgets the members without releasing them, even with remove_doc_ set, so they survive being
    // ungrouped and any reference the group owned passes back to the caller. The enumerator's
    // position is left as it was.
    members_.clear();
    return S_OK;
}

HRESULT CQDrawObj::MoveTo(RECT* pRect)
{
    if (!pRect) return E_POINTER;
    const RECT to = *pRect;
    if (is_group()) {
        if (same_rect(to, position_)) return S_OK;
        // A group shifts by the difference of the top left corners and keeps its size, whatever
        // the target's right and bottom say. From (100, 100, 300, 200) to (150, 120, 999, 999) dx
        // is 50 and dy 20, which gives (150, 120, 350, 220).
        const LONG dx = to.left - position_.left, dy = to.top - position_.top;
        position_ = RECT{position_.left + dx, position_.top + dy, position_.right + dx, position_.bottom + dy};
        each_member([&](IQDrawObj* m) {
            RECT r{};
            if (FAILED(m->GetPosition(&r))) return;
            RECT moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            // A member that is a group shifts its own members in turn.
            m->MoveTo(&moved);
        });
    } else {
        position_ = to;
    }
    return changed();
}

// Sets the rectangle and carries along what depends on it: the font of a text or date if asked,
// the host of a system object, or the members of a group. An unchanged rectangle returns early
// without marking a change.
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
            // The scale compares width plus height. From 200 by 100 to 300 by 150 the sums are 300
            // and 450, so the factor is 1.5 and 12 points (120000) become 18 (180000).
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
            // The new rectangle is stored before the host is notified, so a host that asks for it
            // during the call gets the new one.
            position_ = to;
            sys->NotifyChanged();
        }
    } else if (is_group()) {
        // This memory device context draws nothing; its coordinate mapping does the arithmetic
        // from the old group rectangle to the new one. If it cannot be made, the group is resized
        // and the members stay.
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        if (dc) {
            // Must come first, because the extents are ignored in the fixed mapping modes.
            SetMapMode(dc.get(), MM_ANISOTROPIC);
            SetWindowOrgEx(dc.get(), position_.left, position_.top, nullptr);
            SetWindowExtEx(dc.get(), position_.right - position_.left, position_.bottom - position_.top, nullptr);
            SetViewportOrgEx(dc.get(), to.left, to.top, nullptr);
            SetViewportExtEx(dc.get(), to.right - to.left, to.bottom - to.top, nullptr);
            each_member([&](IQDrawObj* m) {
                RECT r{};
                if (FAILED(m->GetPosition(&r))) return;
                POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
                // Logical points are in the old group rectangle, device points in the new one.
                // With a group going from (0, 0, 100, 100) to (0, 0, 200, 50), a member at (10,
                // 10, 50, 50) lands at (20, 5, 100, 25).
                LPtoDP(dc.get(), corners, 2);
                RECT mapped{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
                m->ResizeTo(&mapped, bResizeFont);
            });
        }
    }
    position_ = to;
    // The tool font was built for the old size and has to follow the scaled one.
    if (bResizeFont && font_) UpdateCache();
    return changed();
}

HRESULT CQDrawObj::FindSysObject(SHORT nSysID, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    if (is_group()) {
        // Searches the members in list order, nested groups included, and stops at the first
        // match. The group does not offer itself.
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
    // Only the number is compared, not system_. Without a match *ppUnk is left untouched, so
    // callers must go by S_OK and not by the pointer.
    if (sys_id_ != nSysID) return S_FALSE;
    *ppUnk = static_cast<IQDrawObj*>(this);
    return S_OK;
}

// The system element with field 0 cannot be deleted, and a group can be deleted only if no member
// objects. A member that fails to answer does not stand in the way.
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
    // The form is queried anew at each call and the host pointer it lends is passed on without a
    // reference. Without a parent, or with one that is no form, the answer is E_NOINTERFACE.
    platform::ComPtr<ITablonDocument> doc;
    if (!parent_ || FAILED(parent_->QueryInterface(IID_ITablonDocument, doc.put_void())) || !doc) return E_NOINTERFACE;
    return doc->GetQSysUnknown(ppUnk);
}

HRESULT CQDrawObj::SetGraphelUnknown(IUnknown* pUnk)
{
    if (is_group()) {
        // The members' answers are dropped, so a group reports S_OK even if none of them holds an
        // embedded host.
        each_member([&](IQDrawObj* m) { m->SetGraphelUnknown(pUnk); });
        return S_OK;
    }
    // An embedded object that is itself a host hears of the form's host.
    platform::ComPtr<IQSysObj> sys;
    if (object_ && SUCCEEDED(object_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) {
        sys->SetGraphelUnknown(pUnk);
        return S_OK;
    }
    return S_FALSE;
}

// ---- the member enumerator ----------------------------------------------------------------

HRESULT CQDrawObj::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    // S_FALSE comes only when the call starts at the end. With three members and celt 5 the first
    // call gives S_OK and a count of 3, the next one S_FALSE without writing the count.
    if (cursor_ == kPastEnd) return S_FALSE;
    if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
    // The list was emptied under a position set on members.
    if (members_.empty()) return E_FAIL;
    ULONG written = 0;
    while (written < celt && cursor_ < members_.size()) {
        IUnknown* member = members_[cursor_++];
        // Null entries are passed over without using up a place in the caller's array, so fewer
        // variants than asked for may come back with S_OK.
        if (!member) continue;
        // Typed as the form's own enumerator types its objects, so readers that check the
        // variant's type see the members too (still handed out without a reference).
        rgVar[written].vt = VT_UNKNOWN;
        rgVar[written++].punkVal = member;
    }
    // The end is marked as soon as the last member is read, which keeps the emptied-list test
    // above for positions that still pointed at members.
    if (cursor_ >= members_.size()) cursor_ = kPastEnd;
    if (pCeltFetched) *pCeltFetched = written;
    return S_OK;
}

HRESULT CQDrawObj::Skip(ULONG celt)
{
    if (cursor_ == kPastEnd) return S_OK;
    // std::min keeps the subtraction from wrapping around if the list has shrunk below the cursor.
    // With five members and the cursor at 2, skipping 2 leads to 4, while skipping 3 leaves
    // nothing and gives kPastEnd.
    cursor_ = celt < members_.size() - std::min(cursor_, members_.size()) ? cursor_ + celt : kPastEnd;
    return S_OK;
}

HRESULT CQDrawObj::Reset()
{
    // An empty group starts at the end, so Next answers S_FALSE and not E_FAIL.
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
    // A line's rectangle holds its two end points, not a box, so it is tested along the line. The
    // point must be in the same units as the position.
    if (is_line())
        *pHandle = LineHitCode(position_.left, position_.top, position_.right, position_.bottom, *ppt);
    else
        *pHandle = BoxHitCode(position_, *ppt);
    return S_OK;
}

HRESULT CQDrawObj::IntersectRect(RECT* pRect, LONG* pbOverlap)
{
    if (!pbOverlap) return E_POINTER;
    // No rectangle means everything, so it overlaps even when the element is not editable; the
    // with_edit_ test comes after it.
    if (!pRect) {
        *pbOverlap = 1;
        return S_OK;
    }
    *pbOverlap = 0;
    if (!with_edit_) return S_OK;
    RECT& r = *pRect;
    // The edges are put in order in the caller's own rectangle, which is changed by this call.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    auto holds = [&](LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (is_line()) {
        *pbOverlap = holds(position_.left, position_.top) || holds(position_.right, position_.bottom) ? 1 : 0;
        return S_OK;
    }
    // The common part must have width and height: boxes that only touch, and a box without extent,
    // give 0.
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

// ---- members of the stream forms ----------------------------------------------------------

HRESULT CQDrawObj::ShowProperty(HWND hWnd)
{
    return ShowDrawObjectSheet(this, hWnd);
}
// ---- the drawing tools ----------------------------------------------------------------------

namespace {

COLORREF rgb_of(OLE_COLOR color)
{
    COLORREF rgb = 0;
    // Resolves system colours at the time the tools are built; a colour that cannot be translated
    // becomes black.
    if (FAILED(OleTranslateColor(color, nullptr, &rgb))) rgb = 0;
    return rgb;
}

RECT normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// a * b / c rounded half away from zero.
LONG mul_div(LONG a, LONG b, LONG c)
{
    // Going through double keeps the product from overflowing a LONG. For example -16 * 96 / 120
    // is -12.8 and gives -13. The divisor must not be 0; CreateCache has ruled that out before its
    // call.
    return static_cast<LONG>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

void DrawLabel(HDC hdc, const RECT& r, std::u16string_view text, bool text_out)
{
    const int count = static_cast<int>(text.size());
    if (text_out) {
        // This way centres the text across the rectangle but starts it at the top edge, and leaves
        // the centred alignment set in the device context. The other way centres it in both
        // directions.
        SetTextAlign(hdc, TA_CENTER);
        TextOutW(hdc, (r.left + r.right) / 2, r.top, text.data(), count);
        return;
    }
    // DrawTextW takes a rectangle it may write to, so it gets a copy.
    RECT box = r;
    DrawTextW(hdc, text.data(), count, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

namespace {

std::u16string text_of(const platform::Bstr& b)
{
    return b.get() ? std::u16string(b.get(), b.length()) : std::u16string();
}

// Unlike copy_out this allocates a string for an empty text too. pVal must not be null; the
// callers have checked it.
HRESULT new_string(std::u16string_view text, BSTR* pVal)
{
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// Text and attribute values inside SVG markup.
std::u16string svg_escaped(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands of entities already written are not escaped
    // again: a<b&c becomes a&lt;b&amp;c.
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::u16string number(long long n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Longest text FitSize measures; anything beyond it does not count towards the size.
constexpr std::size_t kMeasuredChars = 8191;
constexpr char16_t kDefaultDatePattern[] = u"%Y/%m/%d";

}  // namespace

// Gives up the three cached tools. ReleaseTool is handed null and stock tools as well as acquired
// ones. Clearing the pointers keeps a second call from releasing a tool twice.
void CQDrawObj::forget_tools()
{
    ReleaseTool(reinterpret_cast<HGDIOBJ>(pen_));
    ReleaseTool(reinterpret_cast<HGDIOBJ>(brush_));
    ReleaseTool(reinterpret_cast<HGDIOBJ>(tool_font_));
    pen_ = nullptr;
    brush_ = nullptr;
    tool_font_ = nullptr;
}

platform::ComPtr<ITablonDocument> CQDrawObj::parent_document() const
{
    platform::ComPtr<ITablonDocument> doc;
    if (parent_ && SUCCEEDED(parent_->QueryInterface(IID_ITablonDocument, doc.put_void()))) return doc;
    return {};
}

platform::ComPtr<IQSysObj> CQDrawObj::host() const
{
    platform::ComPtr<IQSysObj> sys;
    const auto doc = parent_document();
    if (!doc) return sys;
    IUnknown* unknown = nullptr;  // borrowed
    // The query turns the lent pointer into a held reference. The result is empty without a form,
    // without a host or if the host lacks IQSysObj.
    if (SUCCEEDED(doc->GetQSysUnknown(&unknown)) && unknown) unknown->QueryInterface(IID_IQSysObj, sys.put_void());
    return sys;
}

SHORT CQDrawObj::resolution() const
{
    // The form's answer counts even when it is -1, and then CreateCache makes no font. The
    // module's value is used only without a form or when the form's call fails.
    if (const auto doc = parent_document()) {
        SHORT dpi = -1;
        if (SUCCEEDED(doc->get_Dpi(&dpi))) return dpi;
    }
    return ModuleDpi();
}

// Rebuilds the tools from the current properties; setters call it after changing something a tool
// contains. It answers S_OK even when no font could be made, and SelectFont finds that out from
// the empty tool_font_.
HRESULT CQDrawObj::CreateCache()
{
    forget_tools();
    if (with_frame_) {
        pen_ = AcquirePen(line_type_, line_width_, rgb_of(frame_color_));
        // The stock pen keeps the outline visible if the wanted pen cannot be had.
        if (!pen_) pen_ = static_cast<HPEN>(StockTool(BLACK_PEN));
    } else {
        // A null pen, not a missing one: drawing a shape would otherwise use whatever pen the
        // device context has.
        pen_ = static_cast<HPEN>(StockTool(NULL_PEN));
    }
    if (is_line()) {
        brush_ = static_cast<HBRUSH>(StockTool(NULL_BRUSH));
        // Lines carry no text, so a font left from an earlier kind is dropped.
        font_.reset();
        return S_OK;
    }
    // Relies on the kind numbers from kKindRect to kKindPicture being consecutive. Groups and
    // unknown kinds outside them end with a pen alone.
    if (type_ < kKindRect || type_ > kKindPicture) return S_OK;
    if (with_fill_) {
        brush_ = AcquireBrush(BS_SOLID, rgb_of(back_color_), 0);
        if (!brush_) brush_ = static_cast<HBRUSH>(StockTool(WHITE_BRUSH));
    } else {
        brush_ = static_cast<HBRUSH>(StockTool(NULL_BRUSH));
    }
    if (!font_) return S_OK;
    const SHORT dpi = resolution();
    if (dpi <= 0) return S_OK;  // no resolution set yet (-1), or none usable
    HFONT own = nullptr;
    LOGFONTW lf{};
    // The handle belongs to the font object and is only read here. Its description is copied so
    // that the height can be changed without touching the font itself.
    if (FAILED(font_->get_hFont(&own)) || !own || GetObjectW(reinterpret_cast<HGDIOBJ>(own), sizeof lf, &lf) == 0)
        return S_OK;
    // Heights are taken as made for dpi and brought to 96: at 120 a height of -16 becomes -13. The
    // sign is kept, since GDI gives negative heights a meaning of their own.
    if (dpi != 96) lf.lfHeight = mul_div(lf.lfHeight, 96, dpi);
    tool_font_ = AcquireFont(lf);
    return S_OK;
}

HRESULT CQDrawObj::UpdateCache()
{
    return CreateCache();
}

HRESULT CQDrawObj::DeleteCache()
{
    forget_tools();
    return S_OK;
}

HRESULT CQDrawObj::SelectPenBrush(HDC hDC, LONG bOldMeta, HPEN* pholdpn, HBRUSH* pholdbr)
{
    HPEN old_pen = nullptr;
    HBRUSH old_brush = nullptr;
    if (bOldMeta)
        old_pen = static_cast<HPEN>(StockTool(BLACK_PEN));
    else if (pen_)
        old_pen = static_cast<HPEN>(SelectObject(hDC, reinterpret_cast<HGDIOBJ>(pen_)));
    // The cache keeps the selected tools, so the caller has to select the returned old ones back
    // before the next CreateCache or DeleteCache gives them up.
    if (brush_) old_brush = static_cast<HBRUSH>(SelectObject(hDC, reinterpret_cast<HGDIOBJ>(brush_)));
    if (pholdpn) *pholdpn = old_pen;
    if (pholdbr) *pholdbr = old_brush;
    return S_OK;
}

HRESULT CQDrawObj::SelectFont(HDC hDC, LONG bOldMeta, HFONT* pholdft, INT* pnCY)
{
    // The tool font is made on demand. S_FALSE leaves hDC and both out values untouched, so the
    // caller must not select an old font back then.
    if (!tool_font_) {
        if (!font_) return S_FALSE;
        CreateCache();
        if (!tool_font_) return S_FALSE;
    }
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(tool_font_), sizeof lf, &lf);
    // Negative heights are legal and measure the characters, so the size is taken without the
    // sign; 0 means a default height, for which 18 is reported.
    const INT height = lf.lfHeight == 0 ? 18 : std::abs(static_cast<INT>(lf.lfHeight));
    HFONT old = static_cast<HFONT>(SelectObject(hDC, reinterpret_cast<HGDIOBJ>(tool_font_)));
    // With bOldMeta the device default font is reported as the old one, whatever SelectObject
    // returned.
    if (bOldMeta) old = static_cast<HFONT>(GetStockObject(DEVICE_DEFAULT_FONT));
    if (pholdft) *pholdft = old;
    if (pnCY) *pnCY = height;
    return S_OK;
}

// ---- drawing the kinds whose content the object owns ---------------------------------------

HRESULT CQDrawObj::ObjectDraw(HDC hDC)
{
    if (type_ != kKindObject && type_ != kKindPicture) return E_NOTIMPL;
    // The stored rectangle may have its edges reversed, while the label and picture calls below
    // expect them in order.
    const RECT r = normalised(position_);
    const DWORD dc_type = GetObjectType(reinterpret_cast<HGDIOBJ>(hDC));
    const bool metafile = dc_type == OBJ_METADC || dc_type == OBJ_ENHMETADC;
    if (type_ == kKindObject) {
        if (system_) {
            // A negative field number means that no field has been chosen, so a label stands in
            // for the content.
            if (sys_id_ < 0) {
                DrawLabel(hDC, r, u"システム", metafile);
                return S_OK;
            }
            const auto sys = host();
            if (!sys) {
                DrawLabel(hDC, r, u"システム(エラー)", metafile);
                return S_OK;
            }
            // Stays 0 if the host does not give a page.
            SHORT page = 0;
            sys->GetPage(&page);
            // The host takes a pointer it could write through, so it gets a copy.
            RECT box = r;
            sys->DrawSystem(sys_id_, hDC, &box, page);
            return S_OK;
        }
        draw_embedded(hDC, r, metafile);
        return S_OK;
    }
    platform::ComPtr<IPicture> picture;
    if (!picture_ || FAILED(picture_->QueryInterface(IID_IPicture, picture.put_void())) || !picture) {
        DrawLabel(hDC, r, u"ピクチャー", dc_type == OBJ_METADC);
        return S_OK;
    }
    // Palettes are not used by the drawing layer: every picture renders in its own colours.
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    SHORT type = PICTYPE_NONE;
    picture->get_Width(&width);
    picture->get_Height(&height);
    picture->get_Type(&type);
    switch (type) {
    case PICTYPE_BITMAP:
    case PICTYPE_ICON:
    case PICTYPE_ENHMETAFILE:
        // Picture coordinates run upwards in HIMETRIC units, so the source starts at height - 1
        // and has the extent -height; with a positive height the picture would come out upside
        // down.
        picture->Render(hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, height - 1, width, -height, &r);
        break;
    case PICTYPE_METAFILE:
        // Pictures of this type are not rendered; a label says so in their place.
        DrawLabel(hDC, r, u"描画サポート外", true);
        break;
    default:
        break;
    }
    return S_OK;
}

// ---- the shown text and fitting around it --------------------------------------------------

HRESULT CQDrawObj::shown_text(bool labels, std::u16string& out) const
{
    out.clear();
    const bool system_value = system_ && (with_date_ || with_text_);
    // A system value needs the form to reach its host. Plain texts and dates work without a
    // parent.
    if (system_value && !parent_document()) return E_NOINTERFACE;
    const auto sys = system_value ? host() : platform::ComPtr<IQSysObj>();
    if (with_date_) {
        DATE date = date_;
        std::u16string format = text_of(date_format_);
        if (system_) {
            platform::Bstr sys_format;
            const HRESULT hr = sys ? sys->GetSysFormat(sys_id_, sys_format.put()) : E_FAIL;
            // With labels set, a placeholder stands for a date whose format the host does not
            // supply. get_CanFitSize asks this way, while FitSize passes false and measures real
            // content.
            if (labels && FAILED(hr)) {
                out = u"システム日付";
                return S_OK;
            }
            if (sys) {
                // The host's format replaces the element's own. If the host fails to give one, the
                // empty string leads to the default pattern below; without a host the element's
                // own date and format remain.
                format = SUCCEEDED(hr) ? text_of(sys_format) : std::u16string();
                // Date 0 is 30 December 1899, the zero point of the DATE type.
                if (FAILED(sys->GetSysDate(sys_id_, &date))) date = 0;
            }
        }
        out = common::FormatDate(date, format.empty() ? std::u16string_view(kDefaultDatePattern) : format);
        return S_OK;
    }
    if (system_ && with_text_) {
        if (!sys) {
            out = labels ? std::u16string(u"システム文字") : text_of(text_);
            return S_OK;
        }
        platform::Bstr format;
        const HRESULT hr = sys->GetSysFormat(sys_id_, format.put());
        if (FAILED(hr)) {
            if (labels && format.length() != 0) out = u"システム文字";
            return S_OK;
        }
        // An empty format from the host means that nothing is shown, and the text itself is not
        // asked for.
        if (format.length() == 0) return S_OK;
        platform::Bstr value;
        sys->GetSysText(sys_id_, value.put());
        // out goes in as the pattern and comes back as the formatted text.
        out = text_of(format);
        common::FormatTextWithPattern(text_of(value), out);
        return S_OK;
    }
    out = text_of(text_);
    return S_OK;
}

HRESULT CQDrawObj::FitSize(HDC hDC)
{
    if (is_group()) {
        HRESULT first = S_OK;
        each_member([&](IQDrawObj* m) {
            // After the first failure the remaining members are passed over; those already fitted
            // keep their new size.
            if (FAILED(first)) return;
            first = m->FitSize(hDC);
        });
        return FAILED(first) ? first : S_OK;
    }
    if (type_ < kKindRect || type_ > kKindDate || !has_text_or_date()) return S_OK;
    std::u16string text;
    if (const HRESULT hr = shown_text(false, text); FAILED(hr)) return hr;
    // Keeps the measuring call to a bounded length.
    if (text.size() > kMeasuredChars) text.resize(kMeasuredChars);

    HGDIOBJ old_font = nullptr;
    HFONT own = nullptr;
    // Measures with the object's own font, not with the cached tool font that CreateCache may have
    // scaled. Without a font, the one already in hDC is used.
    if (font_ && SUCCEEDED(font_->get_hFont(&own)) && own) old_font = SelectObject(hDC, reinterpret_cast<HGDIOBJ>(own));
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT fills the rectangle and draws nothing.
    DrawTextW(hDC, text.data(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_EXTERNALLEADING);
    if (old_font) SelectObject(hDC, old_font);
    const LONG w = measured.right - measured.left, h = measured.bottom - measured.top;

    // A4 on its side in form units, used when there is no form to ask.
    LONG paper_w = 2970, paper_h = 2100;
    if (const auto doc = parent_document()) {
        doc->get_PaperWidth(&paper_w);
        doc->get_PaperHeight(&paper_h);
    }
    RECT& p = position_;
    // The edge the text is aligned to stays put and the others move, with 2 units of room on each
    // side. For left 100, right 300 and w 80, right alignment gives left 216, centring 158 to 242,
    // and left alignment right 184. Bit 2 wins over bit 1.
    if (text_align_ & 2) {
        p.left = p.right - w - 4;
    } else if (text_align_ & 1) {
        const LONG c = (p.left + p.right) / 2;
        p.left = c - w / 2 - 2;
        p.right = c + w / 2 + 2;
    } else {
        p.right = p.left + w + 4;
    }
    // The box is cut to the paper after it was placed, so it may end up narrower than its text.
    p.left = std::max<LONG>(p.left, 0);
    p.right = std::min(p.right, paper_w);
    // The same scheme for the height: 8 holds the bottom edge, 4 the middle, otherwise the top
    // stays.
    if (text_align_ & 8) {
        p.top = p.bottom - h - 4;
    } else if (text_align_ & 4) {
        const LONG c = (p.top + p.bottom) / 2;
        p.top = c - h / 2 - 2;
        p.bottom = c + h / 2 + 2;
    } else {
        p.bottom = p.top + h + 4;
    }
    p.top = std::max<LONG>(p.top, 0);
    p.bottom = std::min(p.bottom, paper_h);
    return changed();
}

HRESULT CQDrawObj::get_CanFitSize(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (is_group()) {
        each_member([&](IQDrawObj* m) {
            LONG can = 0;
            // One member that can be fitted is enough, and the others are not asked after it.
            if (*pVal == 0 && SUCCEEDED(m->get_CanFitSize(&can)) && can == 1) *pVal = 1;
        });
        return S_OK;
    }
    if (!has_text_or_date()) return S_OK;
    // Asked of plain texts and dates too, so an element outside a form gets E_NOINTERFACE here
    // although shown_text could answer.
    if (!parent_document()) return E_NOINTERFACE;
    std::u16string text;
    // Labels count as text here, so a system text without a host can still be reported as fitting.
    if (const HRESULT hr = shown_text(true, text); FAILED(hr)) return hr;
    *pVal = text.empty() ? 0 : 1;
    return S_OK;
}

HRESULT CQDrawObj::get_FormattedValue(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (type_ != kKindDate) {
        if (!with_text_) return S_FALSE;
        // For kinds other than the date this is the stored text, also for a system element; the
        // host is not asked.
        return copy_out(text_, pVal);
    }
    if (!system_) return new_string(common::FormatDate(date_, text_of(date_format_)), pVal);
    const auto sys = host();
    // Without a host a system date answers S_OK with a null string.
    if (!sys) return S_OK;
    SHORT kind = 0;
    platform::Bstr caption;
    LONG host_value = 0;
    // Serves as a test that the host knows the field; the kind and caption it returns are not
    // used.
    if (const HRESULT hr = sys->GetSysInfo(sys_id_, &kind, caption.put(), &host_value); FAILED(hr)) return hr;
    DATE date = 0;
    platform::Bstr format;
    sys->GetSysDate(sys_id_, &date);
    sys->GetSysFormat(sys_id_, format.put());
    return new_string(common::FormatDate(date, text_of(format)), pVal);
}

HRESULT CQDrawObj::get_Svg(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const RECT& p = position_;
    const std::u16string w = number(line_width_);
    // Builds the markup shared by plain and rounded rectangles, in form units and with fixed black
    // and white instead of the element's colours. A position of (100, 200, 300, 260) gives x 100,
    // y 200, width 200 and height 60. The differences are formed in 64 bits so that they cannot
    // overflow.
    auto box = [&](bool corners) {
        std::u16string s = u"<rect x=\"" + number(p.left) + u"\" y=\"" + number(p.top) + u"\" width=\"" +
                           number(static_cast<long long>(p.right) - p.left) + u"\" height=\"" +
                           number(static_cast<long long>(p.bottom) - p.top) + u"\"";
        if (corners) s += u" rx=\"" + number(corner_x_) + u"\" ry=\"" + number(corner_y_) + u"\"";
        s += with_fill_ ? u" style=\"fill: white; stroke: black; stroke-width: "
                        : u" style=\"stroke: black; stroke-width: ";
        return s + w + u"\" />";
    };
    std::u16string svg;
    if (is_line()) {
        svg = u"<line x1=\"" + number(p.left) + u"\" y1=\"" + number(p.top) + u"\" x2=\"" + number(p.right) +
              u"\" y2=\"" + number(p.bottom) + u"\" stroke=\"black\" stroke-width=\"" + w + u"\" />";
    } else if (type_ == kKindRect) {
        svg = box(false);
    } else if (type_ == kKindRoundRect) {
        svg = box(true);
    } else if (type_ == kKindText) {
        platform::Bstr face;
        // Stays 0 in the markup when the element has no font.
        SHORT size = 0;
        get__fontName(face.put());
        get__fontSize(&size);
        svg = u"<text x=\"" + number(p.left) + u"\" y=\"" + number(p.top) + u"\" font-family=\"" +
              svg_escaped(text_of(face)) + u"\" font-size=\"" + number(size) + u"\">" + svg_escaped(text_of(text_)) +
              u"</text>";
    }
    // Kinds without a branch above, groups among them, give an empty string and not a failure.
    return new_string(svg, pVal);
}

// ---- the picture ----------------------------------------------------------------------------

HRESULT CQDrawObj::get_Picture(IPictureDisp** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = picture_.get();
    // The caller gets a reference of its own to release, unlike with get_Parent.
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

HRESULT CQDrawObj::putref_Picture(IPictureDisp* newVal)
{
    // Keeps the given picture itself, so it is shared with the caller; put_Picture makes a copy
    // instead.
    if (newVal != picture_.get()) picture_ = platform::ComPtr<IPictureDisp>(newVal);
    return changed();
}

HRESULT CQDrawObj::put_Picture(IPictureDisp* newVal)
{
    // The old picture goes first: null, a picture that cannot be saved or a failed reload leaves
    // the element without one, and the call still counts as a change.
    picture_.reset();
    platform::ComPtr<IPersistStream> persist;
    if (newVal && SUCCEEDED(newVal->QueryInterface(IID_IPersistStream, persist.put_void())) && persist) {
        // The object keeps a picture of its own: the given one is written out and read back.
        platform::ComPtr<IStream> stream;
        // TRUE makes the stream free its memory when it is released.
        if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) &&
            SUCCEEDED(persist->Save(stream.get(), FALSE))) {
            LARGE_INTEGER start{};
            // Saving left the position at the end, so the stream is rewound before it is read.
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            // Size 0 tells the loader to read the whole stream.
            OleLoadPicture(stream.get(), 0, FALSE, IID_IPictureDisp, picture_.put_void());
        }
    }
    return changed();
}

// ---- persistence ----------------------------------------------------------------------------

void CQDrawObj::on_init_new()
{
    // A group passes the start of a new document on to its members; other kinds have nothing to do
    // here.
    if (is_group())
        for (IUnknown* member : members_)
            common::InitNewPart(member);
}

bool CQDrawObj::parts_dirty()
{
    // A group has to be saved when one of its members has changed, even if the group itself has
    // not. The search stops at the first such member.
    if (!is_group()) return false;
    for (IUnknown* member : members_)
        if (common::PartIsDirty(member)) return true;
    return false;
}

}  // namespace tablonstore
