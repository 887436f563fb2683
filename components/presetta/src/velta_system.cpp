// The system defaults object: its creation, the faces it hands out, its property list and the
// members of IVeltaSystem that read, write or pass on one value.
#include "velta_system.h"

#include <platform/com/runtime.h>

#include <calrest/ids.h>
#include <penline/iqrect2.h>
#include <spanset/ids.h>
#include <sysquote/ids.h>
#include <tablonpreset/ids.h>

#include "presetta_strings.h"
#include "rostel_field.h"

namespace presetta {

namespace {

// The item document, created for ItemMaster.
constexpr CLSID kRostelDocumentClass = make_guid("B69B4E6C-0803-11D3-A4FD-00104B115836");

template <typename I> HRESULT create(REFCLSID clsid, platform::ComPtr<I>& out)
{
    platform::ComPtr<I> made;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void());
    if (FAILED(hr)) return hr;
    if (!made) return E_NOINTERFACE;
    out = std::move(made);
    return S_OK;
}

std::u16string system_text_of(BSTR text)
{
    // A null BSTR is a valid empty text in COM. The length comes from the BSTR itself, so embedded
    // null characters survive.
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// Gives the caller a new BSTR that the caller must free. Empty text becomes a BSTR of length 0 and
// not a null pointer, so null can only mean that memory ran out.
HRESULT system_hand_out(std::u16string_view text, BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// An object's IUnknown with a new reference, or null.
HRESULT unknown_of(IUnknown* object, IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    if (!object) return S_OK;
    return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// Like unknown_of, but for fonts: no font is a success with a null pointer, while an object that
// is not an IFontDisp returns the error of its QueryInterface. A font handed out carries a new
// reference for the caller.
HRESULT font_of(IUnknown* font, IFontDisp** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    if (!font) return S_OK;
    return font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

HRESULT CVeltaSystem::final_construct()
{
    // Each step runs only while all earlier ones succeeded, and the first error code is returned
    // as it is. The enumerator is a second interface of the drawing attributes, so that step must
    // follow the creation of draw_attr_.
    HRESULT hr = create(CLSID_TablonSystem, tablon_);
    if (SUCCEEDED(hr)) hr = create(CLSID_QCalDisplay, cal_display_);
    if (SUCCEEDED(hr)) hr = create(CLSID_RostelFieldSet, fields_);
    if (SUCCEEDED(hr)) hr = create(CLSID_QSysquote, sysquote_);
    if (SUCCEEDED(hr)) hr = create(CLSID_WMasterLib, week_lib_);
    if (SUCCEEDED(hr)) hr = create(CLSID_YMasterLib, year_lib_);
    if (SUCCEEDED(hr)) hr = create(CLSID_VeltaDrawAttr, draw_attr_);
    if (SUCCEEDED(hr)) hr = draw_attr_->QueryInterface(attr_enum_.put());
    if (SUCCEEDED(hr)) hr = create(CLSID_ProjTemplate, template_);
    return hr;
}

void CVeltaSystem::final_release()
{
    empty_sub_masters();
    tablon_.reset();
    cal_display_.reset();
    fields_.reset();
    sysquote_.reset();
    // attr_enum_ and draw_attr_ refer to the same object, so both have to be dropped before it can
    // go away.
    attr_enum_.reset();
    draw_attr_.reset();
    template_.reset();
}

// An owned object answers for itself: the pointer handed out is the owned object's own.
HRESULT CVeltaSystem::query_extra_interface(REFIID riid, void** ppv)
{
    // The layer pages and other callers reach the owned objects by querying the system:
    // CVeltaSysLayer, for example, gets the bar ends by asking it for IVeltaDrawAttr. Asking for
    // IEnumVARIANT enumerates the drawing attributes. A new owned object that callers should reach
    // this way needs its own branch here.
    IUnknown* owner = nullptr;
    bool owned = true;
    if (riid == IID_IEnumVARIANT)
        owner = attr_enum_.get();
    else if (riid == IID_ITablonSystem)
        owner = tablon_.get();
    else if (riid == IID_IQCalDisplay)
        owner = cal_display_.get();
    else if (riid == IID_IRostelFieldSet)
        owner = fields_.get();
    else if (riid == IID_IQSysquote)
        owner = sysquote_.get();
    else if (riid == IID_IWMasterLib)
        owner = week_lib_.get();
    else if (riid == IID_IYMasterLib)
        owner = year_lib_.get();
    else if (riid == IID_IVeltaDrawAttr)
        owner = draw_attr_.get();
    else if (riid == IID_IProjTemplate)
        owner = template_.get();
    else
        owned = false;
    // A known interface whose object is absent ends like an unknown one: a null pointer and
    // E_NOINTERFACE.
    if (owned && owner) return platform::delegate_query(owner, riid, ppv);
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- property list ----------------------------------------------------------------------------

std::span<const CLSID> CVeltaSystem::property_pages()
{
    // Static because the returned span only refers to the array and must stay valid after the
    // call.
    static const CLSID pages[] = {CLSID_VeltaSysNew, kStockColorPage, kStockFontPage};
    return pages;
}

const CLSID* CVeltaSystem::page_of_property(DISPID dispID)
{
    // The numbers are the dispatch ids of dispatch_table: 7 to 9 and 49 to 54 are the colour
    // properties; 10, 11, 37 and 46 are the fonts. A colour or font added to the table needs its
    // case here too; any other id gets null, meaning that it has no page of its own.
    switch (dispID) {
    case 7:
    case 8:
    case 9:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54: return &kStockColorPage;
    case 10:
    case 11:
    case 37:
    case 46: return &kStockFontPage;
    default: return nullptr;
    }
}

HRESULT CVeltaSystem::GetDisplayString(DISPID, BSTR* pBstr)
{
    if (!pBstr) return E_POINTER;
    *pBstr = nullptr;
    // S_FALSE with a null text says, for every property alike, that there is no display text.
    return S_FALSE;
}
HRESULT CVeltaSystem::GetPredefinedStrings(DISPID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut)
{
    // Both arrays are set empty before the refusal, so a caller that walks or frees them
    // regardless finds nothing in them.
    if (!pCaStringsOut || !pCaCookiesOut) return E_POINTER;
    *pCaStringsOut = {0, nullptr};
    *pCaCookiesOut = {0, nullptr};
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::GetPredefinedValue(DISPID, DWORD, VARIANT* pVarOut)
{
    return pVarOut ? E_NOTIMPL : E_POINTER;
}

// Joins names and dispatch ids to the members for callers that go through IDispatch. Clients may
// have the ids built in, so an existing number must not be reused or moved; new members go on
// after 67. SubMasterCount, IsLogging and LogFilePath can only be read. The table is static
// because the span returned refers to it.
std::span<const platform::DispMember> CVeltaSystem::dispatch_table(const IVeltaSystem*)
{
    using C = CVeltaSystem;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::disp_ShowProperty>(1, u"ShowProperty"),
        disp_property<&C::get_EnumType, &C::put_EnumType>(2, u"EnumType", VT_I2),
        disp_method<&C::LoadDefault>(3, u"LoadDefault"),
        disp_method<&C::SaveDefault>(4, u"SaveDefault"),
        disp_property<&C::get_QLines, &C::put_QLines>(5, u"QLines", VT_UNKNOWN),
        disp_property<&C::get_QRects, &C::put_QRects>(6, u"QRects", VT_UNKNOWN),
        disp_property<&C::get_Holiday, &C::put_Holiday>(7, u"Holiday", VT_UI4, disp_color),
        disp_property<&C::get_DateLine1, &C::put_DateLine1>(8, u"DateLine1", VT_UI4, disp_color),
        disp_property<&C::get_DateLine2, &C::put_DateLine2>(9, u"DateLine2", VT_UI4, disp_color),
        disp_property<&C::get_ActivityFont, &C::put_ActivityFont>(10, u"ActivityFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_ItemFont, &C::put_ItemFont>(11, u"ItemFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_DisplayMode, &C::put_DisplayMode>(12, u"DisplayMode", VT_I2),
        disp_property<&C::get_TextMode, &C::put_TextMode>(13, u"TextMode", VT_I2),
        disp_property<&C::get_TextFormat, &C::put_TextFormat>(14, u"TextFormat", VT_I2),
        disp_property<&C::get_HolidayStyle, &C::put_HolidayStyle>(15, u"HolidayStyle", VT_I2),
        disp_property<&C::get_LeaderType, &C::put_LeaderType>(16, u"LeaderType", VT_I2),
        disp_property<&C::get_LeaderStyle, &C::put_LeaderStyle>(17, u"LeaderStyle", VT_I2),
        disp_property<&C::get_LeaderAlign, &C::put_LeaderAlign>(18, u"LeaderAlign", VT_I2),
        disp_property<&C::get_PreDays, &C::put_PreDays>(19, u"PreDays", VT_I2),
        disp_property<&C::get_PostDays, &C::put_PostDays>(20, u"PostDays", VT_I2),
        disp_property<&C::get_MasterType, &C::put_MasterType>(21, u"MasterType", VT_I2),
        disp_property<&C::get_ItemMaster, &C::put_ItemMaster>(22, u"ItemMaster", VT_UNKNOWN),
        disp_property<&C::get_SubMasters, &C::put_SubMasters>(23, u"SubMasters", VT_UNKNOWN),
        disp_property<&C::get_ActivityTemplate, &C::put_ActivityTemplate>(24, u"ActivityTemplate", VT_I2),
        disp_property<&C::get_BlankLines, &C::put_BlankLines>(25, u"BlankLines", VT_I2),
        disp_property<&C::get_ItemDataSource, &C::put_ItemDataSource>(26, u"ItemDataSource", VT_BSTR),
        disp_property<&C::get_ItemMasterName, &C::put_ItemMasterName>(27, u"ItemMasterName", VT_BSTR),
        disp_method<&C::AddSubMaster>(28, u"AddSubMaster"),
        disp_method<&C::RemoveSubMaster>(29, u"RemoveSubMaster"),
        disp_property_get<&C::get_SubMasterCount>(30, u"SubMasterCount", VT_I2),
        disp_method<&C::RemoveAllSubMasters>(31, u"RemoveAllSubMasters"),
        disp_property<&C::get_SubMasterID, &C::put_SubMasterID>(32, u"SubMasterID", VT_I2),
        disp_property<&C::get_FormDataSource, &C::put_FormDataSource>(33, u"FormDataSource", VT_BSTR),
        disp_property<&C::get_FormMasterName, &C::put_FormMasterName>(34, u"FormMasterName", VT_BSTR),
        disp_property<&C::get_FormMaster, &C::put_FormMaster>(35, u"FormMaster", VT_UNKNOWN),
        disp_property<&C::get_CustomForm, &C::put_CustomForm>(36, u"CustomForm", VT_I4),
        disp_property<&C::get_FormFont, &C::put_FormFont>(37, u"FormFont", VT_DISPATCH, disp_font),
        disp_method<&C::disp_ShowNewProjectDialog>(38, u"ShowNewProjectDialog"),
        disp_method<&C::disp_CreateNewProject>(39, u"CreateNewProject", VT_UNKNOWN),
        disp_method<&C::disp_DoOrganizeYMasterLib>(40, u"DoOrganizeYMasterLib"),
        disp_method<&C::disp_DoOrganizeWMasterLib>(41, u"DoOrganizeWMasterLib"),
        disp_property<&C::get_WeekMaster, &C::put_WeekMaster>(42, u"WeekMaster", VT_UNKNOWN),
        disp_property<&C::get_YearMaster, &C::put_YearMaster>(43, u"YearMaster", VT_UNKNOWN),
        disp_property<&C::get_WeekMasterLib, &C::put_WeekMasterLib>(44, u"WeekMasterLib", VT_UNKNOWN),
        disp_property<&C::get_YearMasterLib, &C::put_YearMasterLib>(45, u"YearMasterLib", VT_UNKNOWN),
        disp_property<&C::get_CalendarFont, &C::put_CalendarFont>(46, u"CalendarFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_NewPropFlag, &C::put_NewPropFlag>(47, u"NewPropFlag", VT_I4),
        disp_property<&C::get_IsItemCombo, &C::put_IsItemCombo>(48, u"IsItemCombo", VT_I4),
        disp_property<&C::get_ItemArea, &C::put_ItemArea>(49, u"ItemArea", VT_UI4, disp_color),
        disp_property<&C::get_CalendarArea, &C::put_CalendarArea>(50, u"CalendarArea", VT_UI4, disp_color),
        disp_property<&C::get_LineColor, &C::put_LineColor>(51, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_BarFore, &C::put_BarFore>(52, u"BarFore", VT_UI4, disp_color),
        disp_property<&C::get_BarBack, &C::put_BarBack>(53, u"BarBack", VT_UI4, disp_color),
        disp_property<&C::get_BarShadow, &C::put_BarShadow>(54, u"BarShadow", VT_UI4, disp_color),
        disp_property<&C::get_IsSlant, &C::put_IsSlant>(55, u"IsSlant", VT_I4),
        disp_property<&C::get_BarHeight1, &C::put_BarHeight1>(56, u"BarHeight1", VT_I2),
        disp_property<&C::get_BarHeight2, &C::put_BarHeight2>(57, u"BarHeight2", VT_I2),
        disp_property<&C::get_BarLeft, &C::put_BarLeft>(58, u"BarLeft", VT_I2),
        disp_property<&C::get_BarRight, &C::put_BarRight>(59, u"BarRight", VT_I2),
        disp_property<&C::get_NodeRadius, &C::put_NodeRadius>(60, u"NodeRadius", VT_I2),
        disp_property<&C::get_ArrowType, &C::put_ArrowType>(61, u"ArrowType", VT_I2),
        disp_property<&C::get_DefaultXml, &C::put_DefaultXml>(62, u"DefaultXml", VT_UNKNOWN),
        disp_method<&C::ReleaseXmlSettings>(63, u"ReleaseXmlSettings"),
        disp_method<&C::UpdateDefaultXml>(64, u"UpdateDefaultXml"),
        disp_property_get<&C::get_IsLogging>(65, u"IsLogging", VT_I4),
        disp_property_get<&C::get_LogFilePath>(66, u"LogFilePath", VT_BSTR),
        disp_method<&C::Clone>(67, u"Clone", VT_UNKNOWN),
    };
    return table;
}

// IDispatch has no type for a window handle, so it arrives as a 64-bit integer. The step through
// LONG_PTR brings it to pointer size first, which matters where pointers have 32 bits. The other
// disp_ methods that take a window work the same way.
HRESULT CVeltaSystem::disp_ShowProperty(LONGLONG hWnd)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}
HRESULT CVeltaSystem::disp_ShowNewProjectDialog(LONGLONG hWnd)
{
    return ShowNewProjectDialog(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}
HRESULT CVeltaSystem::disp_CreateNewProject(LONGLONG hWnd, IUnknown** ppDoc)
{
    return CreateNewProject(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), ppDoc);
}
HRESULT CVeltaSystem::disp_DoOrganizeYMasterLib(LONGLONG hWnd)
{
    return DoOrganizeYMasterLib(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}
HRESULT CVeltaSystem::disp_DoOrganizeWMasterLib(LONGLONG hWnd)
{
    return DoOrganizeWMasterLib(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}

// ---- own values -------------------------------------------------------------------------------

HRESULT CVeltaSystem::set_short(SHORT& member, SHORT value, int low, int high)
{
    // Both limits are themselves allowed. With 1 to 16000, a value of 16000 is stored, while 0
    // returns E_INVALIDARG and the member keeps its old value.
    if (value < low || value > high) return E_INVALIDARG;
    member = value;
    return S_OK;
}

// Writes the getter and setter of one 16-bit value. The range is checked only when storing; the
// getter returns the member as it stands.
#define PRESETTA_SYSTEM_SHORT(Name, member, low, high)                                                                 \
    HRESULT CVeltaSystem::get_##Name(SHORT* pVal)                                                                    \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = member;                                                                                                \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CVeltaSystem::put_##Name(SHORT newVal)                                                                   \
    {                                                                                                                  \
        return set_short(member, newVal, low, high);                                                                   \
    }
// The ranges are part of the contract with the pages: DisplayMode 0 to 3 are the modes the layer
// pages can draw, and ActivityTemplate must admit the -1 that CVeltaSysNew stores for no template.
// A value added to a list on a page also needs its upper limit raised here, or the setter refuses
// it.
PRESETTA_SYSTEM_SHORT(DisplayMode, layer_.display_mode, 0, 3)
PRESETTA_SYSTEM_SHORT(TextMode, layer_.text_mode, 0, 3)
PRESETTA_SYSTEM_SHORT(TextFormat, layer_.text_format, 0, 7)
PRESETTA_SYSTEM_SHORT(HolidayStyle, layer_.holiday_style, 0, 3)
PRESETTA_SYSTEM_SHORT(LeaderType, layer_.leader_type, 0, 4)
PRESETTA_SYSTEM_SHORT(LeaderStyle, layer_.leader_style, 0, 3)
PRESETTA_SYSTEM_SHORT(LeaderAlign, layer_.leader_align, 0, 2)
PRESETTA_SYSTEM_SHORT(PreDays, new_.pre_days, 0, 1000)
PRESETTA_SYSTEM_SHORT(PostDays, new_.post_days, 0, 1000)
PRESETTA_SYSTEM_SHORT(MasterType, new_.master_type, 0, 1)
PRESETTA_SYSTEM_SHORT(ActivityTemplate, new_.activity_template, -1, 256)
PRESETTA_SYSTEM_SHORT(BlankLines, new_.blank_lines, 1, 16000)
#undef PRESETTA_SYSTEM_SHORT

HRESULT CVeltaSystem::get_NewPropFlag(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = new_prop_flag_;
    return S_OK;
}
HRESULT CVeltaSystem::put_NewPropFlag(LONG newVal)
{
    new_prop_flag_ = newVal;
    return S_OK;
}
HRESULT CVeltaSystem::get_IsItemCombo(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = new_.is_item_combo;
    return S_OK;
}
HRESULT CVeltaSystem::put_IsItemCombo(LONG newVal)
{
    // Kept as given and not reduced to 0 or 1; CVeltaSysNew shows any value but 0 as checked.
    new_.is_item_combo = newVal;
    return S_OK;
}

HRESULT CVeltaSystem::get_ItemDataSource(BSTR* pVal)
{
    return system_hand_out(item_data_source_, pVal);
}
HRESULT CVeltaSystem::put_ItemDataSource(BSTR newVal)
{
    // The text is copied, so the caller keeps its BSTR and must free it; passing null clears the
    // stored source.
    item_data_source_ = system_text_of(newVal);
    return S_OK;
}
HRESULT CVeltaSystem::get_FormDataSource(BSTR* pVal)
{
    return system_hand_out(form_data_source_, pVal);
}
HRESULT CVeltaSystem::put_FormDataSource(BSTR newVal)
{
    form_data_source_ = system_text_of(newVal);
    return S_OK;
}
// The master names are not offered to callers; reading them keeps the stored text, so that a
// read does not wipe the value the next save writes back.
HRESULT CVeltaSystem::get_ItemMasterName(BSTR* pVal)
{
    return system_hand_out(u"", pVal);
}
HRESULT CVeltaSystem::put_ItemMasterName(BSTR)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_FormMasterName(BSTR* pVal)
{
    return system_hand_out(u"", pVal);
}
HRESULT CVeltaSystem::put_FormMasterName(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CVeltaSystem::get_CustomForm(LONG* pVal)
{
    custom_form_ = 0;
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    return S_OK;
}
HRESULT CVeltaSystem::put_CustomForm(LONG)
{
    custom_form_ = 0;
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_FormMaster(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // The pointer is null on either result, so a caller has to test the pointer and not just the
    // code.
    return custom_form_ ? S_OK : E_FAIL;
}
HRESULT CVeltaSystem::put_FormMaster(IUnknown*)
{
    return E_NOTIMPL;
}

// ---- sub-masters: nothing adds to the list -----------------------------------------------------

void CVeltaSystem::empty_sub_masters()
{
    sub_masters_.clear();
}
HRESULT CVeltaSystem::get_SubMasters(SHORT, IUnknown** pVal)
{
    // The pointer is cleared even though the call is refused, so a caller that ignores the code
    // does not use a stray value.
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::put_SubMasters(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::AddSubMaster(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::RemoveSubMaster(SHORT)
{
    return E_NOTIMPL;
}
// Always 0: the count is a fixed answer and is not taken from sub_masters_, which fits a list that
// cannot be added to.
HRESULT CVeltaSystem::get_SubMasterCount(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    return S_OK;
}
HRESULT CVeltaSystem::RemoveAllSubMasters()
{
    // Succeeds on an empty list too, so CVeltaSysNew can call it at every Apply.
    empty_sub_masters();
    return S_OK;
}
HRESULT CVeltaSystem::get_SubMasterID(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = -1;
    return S_OK;
}
HRESULT CVeltaSystem::put_SubMasterID(SHORT)
{
    // CVeltaSysNew calls this with -1 and ignores the refusal; get_SubMasterID answers -1 in any
    // case.
    return E_NOTIMPL;
}

// ---- fonts ------------------------------------------------------------------------------------

HRESULT CVeltaSystem::get_ActivityFont(IFontDisp** pVal)
{
    return font_of(activity_font_.get(), pVal);
}
HRESULT CVeltaSystem::put_ActivityFont(IFontDisp* newVal)
{
    // The object keeps a copy of its own, so the caller may release or alter its font afterwards.
    // If no copy can be made the former font stays, and the call still returns S_OK and sets the
    // dirty mark.
    if (auto copy = CloneFont(newVal)) activity_font_ = std::move(copy);
    dirty_ = true;
    return S_OK;
}

// The item font is the first column's while a column set exists.
HRESULT CVeltaSystem::get_ItemFont(IFontDisp** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // item_font_ is used only when there is no column set. Once there is one, a missing first
    // column or one that is not an IRostelField gives S_OK with a null font, without falling back
    // to item_font_.
    if (!fields_) return font_of(item_font_.get(), pVal);
    // Not released here or in put_ItemFont: the column set's pointer is treated as lent, and the
    // query below takes the reference that is needed.
    IUnknown* first = nullptr;
    if (FAILED(fields_->get_Item(0, &first)) || !first) return S_OK;
    platform::ComPtr<IRostelField> field;
    if (FAILED(first->QueryInterface(field.put())) || !field) return S_OK;
    platform::ComPtr<IUnknown> font;
    field->get_Font(font.put());
    return font_of(font.get(), pVal);
}
HRESULT CVeltaSystem::put_ItemFont(IFontDisp* newVal)
{
    if (!newVal) return S_OK;
    // Stores in the place get_ItemFont reads from: the first column while a column set exists,
    // else item_font_. The column is handed the caller's font itself; only the member gets a copy.
    // A null font returns earlier, without setting the dirty mark.
    if (fields_) {
        IUnknown* first = nullptr;
        platform::ComPtr<IRostelField> field;
        if (SUCCEEDED(fields_->get_Item(0, &first)) && first && SUCCEEDED(first->QueryInterface(field.put())))
            field->put_Font(newVal);
    } else if (auto copy = CloneFont(newVal)) {
        item_font_ = std::move(copy);
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CVeltaSystem::get_FormFont(IFontDisp** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // The form font lives in the tablon system, so there is no copy here to keep in step. Without
    // that object the answer is S_OK and a null font, whereas storing a font then fails with
    // E_FAIL.
    return tablon_ ? tablon_->get_FormFont(pVal) : S_OK;
}
HRESULT CVeltaSystem::put_FormFont(IFontDisp* newVal)
{
    if (!tablon_) return E_FAIL;
    dirty_ = true;
    return tablon_->put_FormFont(newVal);
}

HRESULT CVeltaSystem::get_CalendarFont(IFontDisp** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    if (!cal_display_) return S_OK;
    // The calendar display hands its font over as a plain IUnknown held by this local pointer;
    // font_of then gives the caller a separate reference of the type it asked for.
    platform::ComPtr<IUnknown> font;
    const HRESULT hr = cal_display_->get_CalendarFont(font.put());
    if (FAILED(hr)) return hr;
    font_of(font.get(), pVal);
    return hr;
}
HRESULT CVeltaSystem::put_CalendarFont(IFontDisp* newVal)
{
    return cal_display_ ? cal_display_->put_CalendarFont(newVal) : S_OK;
}

// ---- the item document ------------------------------------------------------------------------

HRESULT CVeltaSystem::get_ItemMaster(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // The document is created at the first request and kept, so later calls return the same one.
    // If creation fails the member stays empty and the next call tries again. A document set
    // earlier through put_ItemMaster is used as it is.
    if (!item_master_) {
        platform::ComPtr<IUnknown> made;
        const HRESULT hr =
            CoCreateInstance(kRostelDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void());
        if (FAILED(hr)) return hr;
        item_master_ = std::move(made);
    }
    return unknown_of(item_master_.get(), pVal);
}
HRESULT CVeltaSystem::put_ItemMaster(IUnknown* newVal)
{
    if (!newVal) return E_INVALIDARG;
    // COM promises one fixed IUnknown pointer per object, so the comparison below recognises the
    // same document even when it is passed in through another interface. Setting the present
    // document again changes nothing.
    platform::ComPtr<IUnknown> identity;
    if (FAILED(newVal->QueryInterface(identity.put()))) return E_INVALIDARG;
    if (identity.get() != item_master_.get()) item_master_ = std::move(identity);
    return S_OK;
}

// ---- holiday masters and libraries ------------------------------------------------------------

HRESULT CVeltaSystem::get_WeekMaster(IUnknown** pVal)
{
    // While no week master has been found this is S_OK with a null pointer, so callers must test
    // the pointer. The year master and both libraries answer in the same way.
    return unknown_of(week_master_.get(), pVal);
}
HRESULT CVeltaSystem::put_WeekMaster(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_YearMaster(IUnknown** pVal)
{
    return unknown_of(year_master_.get(), pVal);
}
HRESULT CVeltaSystem::put_YearMaster(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_WeekMasterLib(IUnknown** pVal)
{
    return unknown_of(week_lib_.get(), pVal);
}
HRESULT CVeltaSystem::put_WeekMasterLib(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_YearMasterLib(IUnknown** pVal)
{
    return unknown_of(year_lib_.get(), pVal);
}
HRESULT CVeltaSystem::put_YearMasterLib(IUnknown*)
{
    return E_NOTIMPL;
}

// Brings the project template and the two cached masters in line with the libraries. The template
// gets the libraries first and then the ids selected in them; after that the default masters are
// fetched for get_YearMaster and get_WeekMaster. Without a template nothing is done at all, not
// even the fetching. Each library is handled on its own, so a missing one does not stop the other.
void CVeltaSystem::link_master_libraries()
{
    if (!template_) return;
    if (week_lib_) template_->SetWeekMasterLib(week_lib_.get());
    if (year_lib_) template_->SetYearMasterLib(year_lib_.get());
    SHORT year_id = 0, week_id = 0;
    // An id is passed on only when the library could supply it; otherwise the template keeps the
    // one it has.
    if (year_lib_ && SUCCEEDED(year_lib_->get_SelectedID(&year_id))) template_->put_YearMasterID(year_id);
    if (week_lib_ && SUCCEEDED(week_lib_->get_SelectedID(&week_id))) template_->put_WeekMasterID(week_id);
    platform::ComPtr<IUnknown> master;
    if (year_lib_ && SUCCEEDED(year_lib_->GetDefaultMaster(master.put())) && master) {
        platform::ComPtr<IYMaster> year;
        // Replaced only by an object that answers IYMaster, so a failed query leaves the former
        // master in place.
        if (SUCCEEDED(master->QueryInterface(year.put()))) year_master_ = std::move(year);
    }
    // Emptied before it serves again, so the week part starts from a null pointer and cannot take
    // up the year master.
    master.reset();
    if (week_lib_ && SUCCEEDED(week_lib_->GetDefaultMaster(master.put())) && master) {
        platform::ComPtr<IWMaster> week;
        if (SUCCEEDED(master->QueryInterface(week.put()))) week_master_ = std::move(week);
    }
}

// Lets the user organise the year library, then carries the new selection to the template and the
// cached master and saves the library. The order matters: the selection and default master are
// read after the dialog, as it may have changed them.
HRESULT CVeltaSystem::DoOrganizeYMasterLib(HWND hWnd)
{
    if (!year_lib_) return S_FALSE;
    // Any answer but S_OK, an error included, is reported as S_FALSE; the template, the cached
    // master and the saved library then stay untouched.
    if (year_lib_->DoOrganize(hWnd) != S_OK) return S_FALSE;
    SHORT id = 0;
    year_lib_->get_SelectedID(&id);
    if (template_) template_->put_YearMasterID(id);
    platform::ComPtr<IUnknown> master;
    if (SUCCEEDED(year_lib_->GetDefaultMaster(master.put())) && master) {
        platform::ComPtr<IYMaster> year;
        if (SUCCEEDED(master->QueryInterface(year.put()))) year_master_ = std::move(year);
    }
    platform::Bstr key{std::u16string_view(kProgramKeyName)};
    // The result of saving becomes the result of the call. By then the template and the master
    // have already changed, so an error here means only that the library was not saved.
    return year_lib_->SaveDefault(key.get());
}

// Follows the same course as DoOrganizeYMasterLib with the week library and week master; a change
// to one of the two methods usually belongs in the other as well.
HRESULT CVeltaSystem::DoOrganizeWMasterLib(HWND hWnd)
{
    if (!week_lib_) return S_FALSE;
    if (week_lib_->DoOrganize(hWnd) != S_OK) return S_FALSE;
    SHORT id = 0;
    week_lib_->get_SelectedID(&id);
    if (template_) template_->put_WeekMasterID(id);
    platform::ComPtr<IUnknown> master;
    if (SUCCEEDED(week_lib_->GetDefaultMaster(master.put())) && master) {
        platform::ComPtr<IWMaster> week;
        if (SUCCEEDED(master->QueryInterface(week.put()))) week_master_ = std::move(week);
    }
    platform::Bstr key{std::u16string_view(kProgramKeyName)};
    return week_lib_->SaveDefault(key.get());
}

// ---- passed to the drawing attributes ---------------------------------------------------------

HRESULT CVeltaSystem::get_EnumType(SHORT* pVal)
{
    // Reading without the drawing attributes gives 0 and S_OK, while put_EnumType fails with
    // E_FAIL, because a value that cannot be kept must not look stored.
    if (!draw_attr_) {
        if (pVal) *pVal = 0;
        return S_OK;
    }
    return draw_attr_->get_EnumType(pVal);
}
HRESULT CVeltaSystem::put_EnumType(SHORT newVal)
{
    return draw_attr_ ? draw_attr_->put_EnumType(newVal) : E_FAIL;
}

HRESULT CVeltaSystem::get_QLines(SHORT nIndex, IUnknown** pVal)
{
    // The index and the pointer pass through unchanged, so the drawing attributes decide which
    // indexes are valid and who owns the result. The layer pages treat the pointer as lent and do
    // not release it.
    if (!draw_attr_) {
        if (pVal) *pVal = nullptr;
        return S_OK;
    }
    return draw_attr_->get_QLines(nIndex, pVal);
}
HRESULT CVeltaSystem::put_QLines(SHORT, IUnknown*)
{
    // The lines cannot be exchanged, and neither can the boxes below; a caller changes one by
    // working on the object the getter returns, as CVeltaSysLayer2 does with box 0.
    return E_NOTIMPL;
}
HRESULT CVeltaSystem::get_QRects(SHORT nIndex, IUnknown** pVal)
{
    if (!draw_attr_) {
        if (pVal) *pVal = nullptr;
        return S_OK;
    }
    return draw_attr_->get_QRects(nIndex, pVal);
}
HRESULT CVeltaSystem::put_QRects(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}

// These colours are held by the drawing attributes alone. Without that object both directions
// return S_FALSE, which passes a SUCCEEDED test, and the getter does not write to pVal, so callers
// should set it beforehand.
#define PRESETTA_SYSTEM_COLOR(Name)                                                                                    \
    HRESULT CVeltaSystem::get_##Name(OLE_COLOR* pVal)                                                                \
    {                                                                                                                  \
        return draw_attr_ ? draw_attr_->get_##Name(pVal) : S_FALSE;                                                    \
    }                                                                                                                  \
    HRESULT CVeltaSystem::put_##Name(OLE_COLOR newVal)                                                               \
    {                                                                                                                  \
        return draw_attr_ ? draw_attr_->put_##Name(newVal) : S_FALSE;                                                  \
    }
PRESETTA_SYSTEM_COLOR(Holiday)
PRESETTA_SYSTEM_COLOR(DateLine1)
PRESETTA_SYSTEM_COLOR(DateLine2)
PRESETTA_SYSTEM_COLOR(ItemArea)
PRESETTA_SYSTEM_COLOR(CalendarArea)
#undef PRESETTA_SYSTEM_COLOR

// The colours of the first bar ("Bar1_Normal").
template <typename Step> HRESULT CVeltaSystem::through_first_box(Step step) const
{
    // Runs step on box 0 and returns its result. If the attributes, the box or its IQRect2
    // interface is missing, step is not called and the answer is S_FALSE. The raw box pointer is
    // lent; the reference in rect keeps the object alive during the step.
    if (!draw_attr_) return S_FALSE;
    IUnknown* box = nullptr;
    platform::ComPtr<IQRect2> rect;
    if (FAILED(draw_attr_->get_QRects(0, &box)) || !box || FAILED(box->QueryInterface(rect.put())) || !rect)
        return S_FALSE;
    return step(rect.get());
}

// The getter writes 0 before it looks for the box, so the colour is defined even when S_FALSE
// comes back.
#define PRESETTA_SYSTEM_BOX_COLOR(Name, Property)                                                                      \
    HRESULT CVeltaSystem::get_##Name(OLE_COLOR* pVal)                                                                \
    {                                                                                                                  \
        if (pVal) *pVal = 0;                                                                                           \
        return through_first_box([&](IQRect2* r) { return r->get_##Property(pVal); });                               \
    }                                                                                                                  \
    HRESULT CVeltaSystem::put_##Name(OLE_COLOR newVal)                                                               \
    {                                                                                                                  \
        return through_first_box([&](IQRect2* r) { return r->put_##Property(newVal); });                             \
    }
// The system's names differ from the box's: BarFore is the box's ForeColor, BarBack its BackColor
// and BarShadow its ShadowColor. Since these are the colours of box 0 itself, a change made in the
// box dialog of CVeltaSysLayer2 shows here at once.
PRESETTA_SYSTEM_BOX_COLOR(LineColor, LineColor)
PRESETTA_SYSTEM_BOX_COLOR(BarFore, ForeColor)
PRESETTA_SYSTEM_BOX_COLOR(BarBack, BackColor)
PRESETTA_SYSTEM_BOX_COLOR(BarShadow, ShadowColor)
#undef PRESETTA_SYSTEM_BOX_COLOR

HRESULT CVeltaSystem::get_IsSlant(LONG* pVal)
{
    // Set to 0 first, so that absent drawing attributes read as no slant. S_OK is returned in
    // every case, even for a null pVal.
    if (pVal) *pVal = 0;
    if (draw_attr_ && pVal) draw_attr_->get_IsSlant(pVal);
    return S_OK;
}
HRESULT CVeltaSystem::put_IsSlant(LONG newVal)
{
    if (draw_attr_) draw_attr_->put_IsSlant(newVal);
    return S_OK;
}

// Passes one 16-bit shape value to the drawing attributes and drops their result. Reading gives 0
// when they are absent, and storing returns S_OK whether or not the value was taken, so a caller
// that must know has to read it back.
#define PRESETTA_SYSTEM_SHAPE(Name)                                                                                    \
    HRESULT CVeltaSystem::get_##Name(SHORT* pVal)                                                                    \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = 0;                                                                                                     \
        if (draw_attr_) draw_attr_->get_##Name(pVal);                                                                  \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CVeltaSystem::put_##Name(SHORT newVal)                                                                   \
    {                                                                                                                  \
        if (draw_attr_) draw_attr_->put_##Name(newVal);                                                                \
        return S_OK;                                                                                                   \
    }
// BarLeft and BarRight are the values CVeltaSysLayer reads directly through IVeltaDrawAttr, so
// both layer pages work on the same bar ends.
PRESETTA_SYSTEM_SHAPE(BarHeight1)
PRESETTA_SYSTEM_SHAPE(BarHeight2)
PRESETTA_SYSTEM_SHAPE(BarLeft)
PRESETTA_SYSTEM_SHAPE(BarRight)
PRESETTA_SYSTEM_SHAPE(NodeRadius)
PRESETTA_SYSTEM_SHAPE(ArrowType)
#undef PRESETTA_SYSTEM_SHAPE

}  // namespace presetta
