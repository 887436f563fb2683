// The members of the drawing attributes: colours, shapes, the two lists, the built-in set,
// copying from another set and Clone.
#include "draw_attr.h"
#include "storage_clone.h"

#include <platform/com/color.h>
#include <platform/com/runtime.h>

#include <penline/ids.h>

namespace presetta {

namespace {

// The built-in set: lines by index, then boxes by index (the second bar style repeats the first).
constexpr LineSpec kBuiltinLines[] = {
    {0, 1, 0x000000}, {0, 2, 0x000000}, {0, 1, 0x0000FF}, {0, 2, 0x0000FF}, {0, 1, 0x000000},
    {0, 2, 0x000000}, {0, 1, 0x0000FF}, {0, 2, 0x0000FF}, {0, 1, 0xC0C0C0},
};
// Four boxes in the order normal, critical, error, critical error, with the fields in BoxSpec's
// order. append_builtin goes through them twice to fill the eight positions that kBoxKeys names.
constexpr BoxSpec kBuiltinBar[] = {
    {0, 1, 0x000000, 0xFFFFFF, 0xFFFFFF, 5, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
    {0, 2, 0x000000, 0x000000, 0x000000, 0, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
    {0, 1, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 5, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
    {0, 2, 0x0000FF, 0x0000FF, 0x0000FF, 0, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
};

// Shared body of get_QLines and get_QRects. A negative index is refused before the cast to size_t,
// which would turn it into a huge number; with nine lines, 0 to 8 are accepted and 9 gives
// E_INVALIDARG. The pointer lasts as long as the set holds the entry, so a caller that keeps it
// past a reload of the lists must add its own reference.
template <typename Entry> HRESULT lend(const std::vector<platform::ComPtr<Entry>>& list, SHORT index, IUnknown** pVal)
{
    if (!pVal || index < 0 || static_cast<std::size_t>(index) >= list.size()) return E_INVALIDARG;
    // Lent without a reference: the set keeps the only one.
    *pVal = list[static_cast<std::size_t>(index)].get();
    return S_OK;
}

// Shared body of the SHORT getters; a null target is refused before anything is written.
HRESULT get_short(SHORT value, SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = value;
    return S_OK;
}

}  // namespace

// Works on a local pointer and moves it to `out` last, so a line whose SetProperty failed is
// released here and never reaches the caller.
HRESULT MakeLine(const LineSpec& spec, platform::ComPtr<IQLine2>& out)
{
    platform::ComPtr<IQLine2> line;
    HRESULT hr = CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void());
    if (FAILED(hr)) return hr;
    // Covers a creation that reports success but hands back no object.
    if (!line) return E_NOINTERFACE;
    hr = line->SetProperty(spec.style, spec.width, spec.color);
    if (FAILED(hr)) return hr;
    out = std::move(line);
    return S_OK;
}

// Same steps as MakeLine for a box. The eleven arguments must stay in the order SetProperty takes
// them: several neighbours share a type, so a swap would still compile.
HRESULT MakeBox(const BoxSpec& s, platform::ComPtr<IQRect2>& out)
{
    platform::ComPtr<IQRect2> box;
    HRESULT hr = CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void());
    if (FAILED(hr)) return hr;
    if (!box) return E_NOINTERFACE;
    hr = box->SetProperty(s.style, s.width, s.frame, s.fore, s.back, s.pattern, s.pattern_ext, s.shadow,
                          s.shadow_color, s.off_x, s.off_y);
    if (FAILED(hr)) return hr;
    out = std::move(box);
    return S_OK;
}

// The two area colours depend on the user's system settings and cannot be constants in
// DrawAttrValues. They are read once here, so a later change of the system colour does not reach
// an existing set.
CVeltaDrawAttr::CVeltaDrawAttr()
{
    v_.calendar_area = GetSysColor(COLOR_BTNFACE);
    v_.item_area = GetSysColor(COLOR_BTNFACE);
}

// Maps automation names and ids to the members. The table is static because the returned span must
// outlive the call. Ids 1 to 5 are the colours, which page_of_property relies on. The two FromKey
// methods go through the disp_ forms, and Clone needs the cast to pick the set's own overload over
// the enumerator's.
std::span<const platform::DispMember> CVeltaDrawAttr::dispatch_table(const IVeltaDrawAttr*)
{
    using C = CVeltaDrawAttr;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_CalendarArea, &C::put_CalendarArea>(1, u"CalendarArea", VT_UI4, disp_color),
        disp_property<&C::get_DateLine1, &C::put_DateLine1>(2, u"DateLine1", VT_UI4, disp_color),
        disp_property<&C::get_DateLine2, &C::put_DateLine2>(3, u"DateLine2", VT_UI4, disp_color),
        disp_property<&C::get_Holiday, &C::put_Holiday>(4, u"Holiday", VT_UI4, disp_color),
        disp_property<&C::get_ItemArea, &C::put_ItemArea>(5, u"ItemArea", VT_UI4, disp_color),
        disp_method<&C::LoadDefault>(6, u"LoadDefault"),
        disp_method<&C::SaveDefault>(7, u"SaveDefault"),
        disp_method<&C::disp_LoadDefaultFromKey>(8, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(9, u"SaveDefaultFromKey"),
        disp_property<&C::get_QLines, &C::put_QLines>(10, u"QLines", VT_UNKNOWN),
        disp_property<&C::get_QRects, &C::put_QRects>(11, u"QRects", VT_UNKNOWN),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(12, u"Clone", VT_UNKNOWN),
        disp_method<&C::SetFromSystem>(13, u"SetFromSystem"),
        disp_property<&C::get_EnumType, &C::put_EnumType>(14, u"EnumType", VT_I2),
        disp_property<&C::get_BarHeight1, &C::put_BarHeight1>(15, u"BarHeight1", VT_I2),
        disp_property<&C::get_BarHeight2, &C::put_BarHeight2>(16, u"BarHeight2", VT_I2),
        disp_property<&C::get_BarLeft, &C::put_BarLeft>(17, u"BarLeft", VT_I2),
        disp_property<&C::get_BarRight, &C::put_BarRight>(18, u"BarRight", VT_I2),
        disp_property<&C::get_NodeRadius, &C::put_NodeRadius>(19, u"NodeRadius", VT_I2),
        disp_property<&C::get_IsSlant, &C::put_IsSlant>(20, u"IsSlant", VT_I4),
        disp_property<&C::get_ArrowType, &C::put_ArrowType>(21, u"ArrowType", VT_I2),
        disp_method<&C::SetFormatID>(22, u"SetFormatID"),
        disp_method<&C::LoadDefaultFromXml>(23, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(24, u"SaveDefaultFromXml"),
    };
    return table;
}

// The five colours are edited on the stock colour page; the set's own page is reached through
// the defaults frame, not through a property.
const CLSID* CVeltaDrawAttr::page_of_property(DISPID dispID)
{
    // The range repeats the colour ids of dispatch_table; renumbering the colours there means
    // changing it here too.
    return dispID >= 1 && dispID <= 5 ? &kStockColorPage : nullptr;
}

// Automation passes the key handle as a fixed 64-bit integer; it is narrowed to pointer size here
// before the real method takes it.
HRESULT CVeltaDrawAttr::disp_LoadDefaultFromKey(LONGLONG hKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hKey));
}
HRESULT CVeltaDrawAttr::disp_SaveDefaultFromKey(LONGLONG hKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hKey));
}

// ---- colours --------------------------------------------------------------------------------

HRESULT CVeltaDrawAttr::put_color(OLE_COLOR& member, OLE_COLOR value)
{
    // The set counts as changed even when the new colour equals the old one, since no comparison
    // is made.
    member = value;
    dirty_ = true;
    return S_OK;
}

// Generates the getter and putter of one colour. The getter refuses a null target; the putter goes
// through put_color, so that a colour change marks the set as changed.
#define PRESETTA_DRAW_COLOR(Name, member)                                                                              \
    HRESULT CVeltaDrawAttr::get_##Name(OLE_COLOR* pVal)                                                              \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = v_.member;                                                                                             \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CVeltaDrawAttr::put_##Name(OLE_COLOR newVal)                                                             \
    {                                                                                                                  \
        return put_color(v_.member, newVal);                                                                           \
    }
PRESETTA_DRAW_COLOR(CalendarArea, calendar_area)
PRESETTA_DRAW_COLOR(DateLine1, date_line1)
PRESETTA_DRAW_COLOR(DateLine2, date_line2)
PRESETTA_DRAW_COLOR(Holiday, holiday)
PRESETTA_DRAW_COLOR(ItemArea, item_area)
#undef PRESETTA_DRAW_COLOR

// ---- shapes: none of these marks the set changed ---------------------------------------------

HRESULT CVeltaDrawAttr::get_EnumType(SHORT*)
{
    return S_OK;
}
HRESULT CVeltaDrawAttr::put_EnumType(SHORT)
{
    return S_OK;
}

HRESULT CVeltaDrawAttr::get_BarHeight1(SHORT* pVal)
{
    return get_short(v_.bar_height1, pVal);
}
HRESULT CVeltaDrawAttr::put_BarHeight1(SHORT newVal)
{
    // Accepts 1 to 150; with 0 or 151 the call fails and the old height stays.
    if (newVal < 1 || newVal > 150) return E_INVALIDARG;
    v_.bar_height1 = newVal;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_BarHeight2(SHORT* pVal)
{
    return get_short(v_.bar_height2, pVal);
}
HRESULT CVeltaDrawAttr::put_BarHeight2(SHORT newVal)
{
    // Same range as the first bar height, checked separately because the two heights are
    // independent.
    if (newVal < 1 || newVal > 150) return E_INVALIDARG;
    v_.bar_height2 = newVal;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_BarLeft(SHORT* pVal)
{
    return get_short(v_.bar_left, pVal);
}
HRESULT CVeltaDrawAttr::put_BarLeft(SHORT newVal)
{
    // Accepts 0 to 3; a refused value leaves the member as it was.
    if (newVal < 0 || newVal > 3) return E_INVALIDARG;
    v_.bar_left = newVal;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_BarRight(SHORT* pVal)
{
    return get_short(v_.bar_right, pVal);
}
HRESULT CVeltaDrawAttr::put_BarRight(SHORT newVal)
{
    if (newVal < 0 || newVal > 3) return E_INVALIDARG;
    v_.bar_right = newVal;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_NodeRadius(SHORT* pVal)
{
    return get_short(v_.node_radius, pVal);
}
HRESULT CVeltaDrawAttr::put_NodeRadius(SHORT newVal)
{
    // Out-of-range input is corrected here instead of refused: -5 is stored as 0 and the call
    // still succeeds.
    v_.node_radius = newVal > 0 ? newVal : 0;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_IsSlant(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = v_.is_slant;
    return S_OK;
}
HRESULT CVeltaDrawAttr::put_IsSlant(LONG newVal)
{
    // The value is stored as given, so get_IsSlant returns the same number, not a normalised 0 or
    // 1.
    v_.is_slant = newVal;
    return S_OK;
}
HRESULT CVeltaDrawAttr::get_ArrowType(SHORT* pVal)
{
    return get_short(v_.arrow_type, pVal);
}
HRESULT CVeltaDrawAttr::put_ArrowType(SHORT newVal)
{
    // The unsigned cast checks both ends at once: -1 becomes 65535 and fails, while 0, 1 and 2
    // pass.
    if (static_cast<USHORT>(newVal) > 2) return E_INVALIDARG;
    v_.arrow_type = newVal;
    return S_OK;
}

HRESULT CVeltaDrawAttr::SetFormatID(SHORT nID)
{
    if (static_cast<USHORT>(nID) > 2) return E_INVALIDARG;
    // 0 and 1 both select format 1, and only 2 selects format 2. Negative numbers were refused
    // above by the unsigned comparison.
    format_id_ = nID == 2 ? 2 : 1;
    return S_OK;
}

// ---- the lists --------------------------------------------------------------------------------

HRESULT CVeltaDrawAttr::get_QLines(SHORT nIndex, IUnknown** pVal)
{
    return lend(lists_.lines, nIndex, pVal);
}
HRESULT CVeltaDrawAttr::put_QLines(SHORT, IUnknown*)
{
    // Lines cannot be replaced one at a time through the property: a caller changes the entry lent
    // by get_QLines, or the whole list is exchanged through take_lists.
    return E_NOTIMPL;
}
HRESULT CVeltaDrawAttr::get_QRects(SHORT nIndex, IUnknown** pVal)
{
    return lend(lists_.rects, nIndex, pVal);
}
HRESULT CVeltaDrawAttr::put_QRects(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}

// The one place here where the lists are exchanged, which keeps lists_ and the enumerator in step.
// The enumerator is emptied before the new entries are added, since it would otherwise still refer
// to replaced ones. Lines go into its group 0 and boxes into group 1, in index order.
void CVeltaDrawAttr::take_lists(DrawAttrLists lists)
{
    lists_ = std::move(lists);
    enum_clear();
    for (const auto& line : lists_.lines)
        enum_add_object(0, static_cast<IDispatch*>(line.get()), VT_DISPATCH);
    for (const auto& rect : lists_.rects)
        enum_add_object(1, static_cast<IDispatch*>(rect.get()), VT_DISPATCH);
}

// Passes the initialisation on to the entries the set holds at this moment; the colours, the
// shapes and the format id are not reset here.
void CVeltaDrawAttr::on_init_new()
{
    for (const auto& line : lists_.lines)
        common::InitNewPart(line.get());
    for (const auto& rect : lists_.rects)
        common::InitNewPart(rect.get());
}

// Entries are lent out and can be edited without the set noticing, so dirty_ alone does not tell
// whether anything changed. The search ends at the first changed entry.
bool CVeltaDrawAttr::parts_dirty()
{
    for (const auto& line : lists_.lines)
        if (common::PartIsDirty(line.get())) return true;
    for (const auto& rect : lists_.rects)
        if (common::PartIsDirty(rect.get())) return true;
    return false;
}

// An entry that cannot be made is left out and the next one follows.
void CVeltaDrawAttr::append_builtin()
{
    DrawAttrLists lists;
    for (const LineSpec& spec : kBuiltinLines) {
        platform::ComPtr<IQLine2> line;
        if (SUCCEEDED(MakeLine(spec, line))) lists.lines.push_back(std::move(line));
    }
    // The first pass fills boxes 0 to 3 and the second 4 to 7. When all are made, box 5 comes from
    // row 1 of the table and matches the key Bar2_Critical.
    for (int bar = 0; bar < 2; ++bar) {
        for (const BoxSpec& spec : kBuiltinBar) {
            platform::ComPtr<IQRect2> box;
            if (SUCCEEDED(MakeBox(spec, box))) lists.rects.push_back(std::move(box));
        }
    }
    take_lists(std::move(lists));
}

// A copy is taken through the source's JSON form, so that it shares no entry with the source.
// A new set starts from the built-in entries instead.
HRESULT CVeltaDrawAttr::SetFromSystem(IUnknown* pSystemUnk)
{
    // Null is a valid request, not an error: it fills both lists with the built-in entries and
    // leaves the colours and shapes alone.
    if (!pSystemUnk) {
        append_builtin();
        return S_OK;
    }
    platform::ComPtr<IVeltaDrawAttr> source;
    // An object that is not a set of drawing attributes is refused before anything in this set
    // changes.
    if (FAILED(pSystemUnk->QueryInterface(source.put())) || !source) return E_INVALIDARG;
    return common::JsonGuard([&] {
        common::Json j = common::JsonFromSubObject(source.get());
        return read_json(j) ? S_OK : E_FAIL;
    });
}

HRESULT CVeltaDrawAttr::Clone(IUnknown** ppClone)
{
    return CloneThroughStorage(*this, dirty_, ppClone);
}

}  // namespace presetta
