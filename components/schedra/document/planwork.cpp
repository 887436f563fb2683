/*
 * Sets up, tears down and serves the parts of a project document: its layer list, time scale,
 * calendar, item store, drawing defaults and print-form objects. Init(0) builds the parts and
 * Init(1) lets them go, each detached from the document before release, since several hold a
 * pointer back to it. Clients reach the parts through QueryInterface on the document itself, and
 * script callers reach members through the dispatch table. Change notices come in through
 * NotifyChanged and RequestNotify, which may recompute the current layer's schedule, renew the
 * sheet layout, and then tell the connected sinks and the layers. Layer numbers and shared-node
 * groups are kept beside the layer list and must be cleared while the layers still exist.
 */
#include "planwork.h"

#include "co_create.h"

#include <common/object_json.h>
#include <common/stock_frame.h>
#include <common/text_convert.h>
#include <platform/storage/storage.h>

#include <nlohmann/json.hpp>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/icommonnode.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <spanset/ids.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/iqsysquote.h>

#include "by_name.h"
#include "progress_inputs.h"
#include "proj_layer.h"
#include "proj_layers.h"
#include "schedra_strings.h"
#include "schedule_inputs.h"
#include "network_links.h"
#include "sub_items.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Only selectors 15 and 16 fill the list. With selector 3, for example, neither call runs, the
// array stays empty and the caller gets no value, which it can tell apart from a JSON text.
std::optional<std::u16string> alias_list(SHORT selector, std::u16string_view key)
{
    nlohmann::json list = nlohmann::json::array();
    if (selector == 15) common::MakeKeyAliasArray(key, strings::kAliasTitle, list);
    if (selector == 16) common::MakeKeyAliasArray(key, strings::kAliasItemName, list);
    // An empty list is reported as no value, so the text "[]" is never handed out.
    if (list.empty()) return std::nullopt;
    return common::Utf8ToU16(list.dump());
}

}  // namespace

std::optional<std::u16string> MakeColorAliasList(SHORT selector)
{
    return alias_list(selector, u"TextColor");
}
std::optional<std::u16string> MakeFontAliasList(SHORT selector)
{
    return alias_list(selector, u"Font");
}

// The layer number register is given a test for whether a layer is still in use. The test reads
// layers_ each time it runs, so it follows a replaced list, and it answers no when there is no
// list or the layer is null. Only the S_OK of FindIndex counts; the position found is not used.
CPlanwork::CPlanwork()
    : layer_ids_([this](IUnknown* layer) {
          SHORT at = -1;
          return layers_ && layer && layers_->FindIndex(layer, &at) == S_OK;
      }),
      notify_point_(this, IID_IPropertyNotifySink)
{}

CPlanwork::~CPlanwork() = default;

// The identifier is drawn before any part is made, so a failure here leaves nothing to take down.
// InitNew does the rest of the set-up, and its result decides whether the object comes into being.
HRESULT CPlanwork::final_construct()
{
    if (const HRESULT hr = CoCreateGuid(&document_guid_); FAILED(hr)) return hr;
    return InitNew();
}

// Runs the ordinary tear-down first, then lets go of what that may leave behind.
void CPlanwork::final_release()
{
    Init(1);
    layer_ids_.Clear();
    ClearCommonNodes();
    // Init(1) keeps a command processor that reports itself referenced. Here the document is going
    // away, so the processor is detached whatever its state; otherwise it would go on holding a
    // pointer to the document.
    if (cmd_proc_) cmd_proc_->put_Document(nullptr);
    cmd_proc_ = nullptr;
    notify_point_.clear();
}

// The unnamed parameter only picks the overload for this interface. The casts choose between
// members that share a name, such as the Clone that copies the document and the Clone that copies
// the layer enumeration. The numbers run from 1 to 148 and are what late-bound clients call by, so
// a new member goes at the end rather than in between.
std::span<const platform::DispMember> CPlanwork::dispatch_table(const IPlanwork*)
{
    using C = CPlanwork;
    using namespace platform;
    // Every member, numbered in the interface's order. The window handles of ShowProperty,
    // CreateNewProject and ObjectActivate travel as 64-bit integers.
    static const DispMember table[] = {
        disp_method<&C::Init>(1, u"Init"),
        disp_method<static_cast<HRESULT (C::*)()>(&C::NotifyChanged)>(2, u"NotifyChanged"),
        disp_method<&C::RequestNotify>(3, u"RequestNotify"),
        disp_property_get<&C::get_DocumentGUID>(4, u"DocumentGUID", VT_BSTR),
        disp_method<&C::InitMark>(5, u"InitMark"),
        disp_method<&C::InitNodeMark>(6, u"InitNodeMark"),
        disp_method<&C::_updateLeader2>(7, u"_updateLeader2"),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(8, u"Clone"),
        disp_property<&C::get_Event, &C::put_Event>(9, u"Event", VT_UNKNOWN),
        disp_property_get<&C::get_EventLayer>(10, u"EventLayer", VT_UNKNOWN),
        disp_property<&C::get_SubItems, &C::put_SubItems>(11, u"SubItems", VT_UNKNOWN),
        disp_property<&C::get_RefItem, &C::put_RefItem>(12, u"RefItem", VT_UNKNOWN),
        disp_property<&C::get_Form, &C::put_Form>(13, u"Form", VT_UNKNOWN),
        disp_property<&C::get_Layers, &C::put_Layers>(14, u"Layers", VT_UNKNOWN),
        disp_property<&C::get_PrintRanges, &C::put_PrintRanges>(15, u"PrintRanges", VT_UNKNOWN),
        disp_property<&C::get_TimeScale, &C::put_TimeScale>(16, u"TimeScale", VT_UNKNOWN),
        disp_property<&C::get_CalendarSetting, &C::put_CalendarSetting>(17, u"CalendarSetting", VT_UNKNOWN),
        disp_property<&C::get_ItemFieldSetting, &C::put_ItemFieldSetting>(18, u"ItemFieldSetting", VT_UNKNOWN),
        disp_property<&C::get_ExtString, &C::put_ExtString>(19, u"ExtString", VT_UNKNOWN),
        disp_property<&C::get_Sysquote, &C::put_Sysquote>(20, u"Sysquote", VT_UNKNOWN),
        disp_property<&C::get_CurrentLayer, &C::put_CurrentLayer>(21, u"CurrentLayer", VT_UNKNOWN),
        disp_property<&C::get_CurrentRange, &C::put_CurrentRange>(22, u"CurrentRange", VT_UNKNOWN),
        disp_property<&C::get_Root, &C::put_Root>(23, u"Root", VT_UNKNOWN),
        disp_property_get<&C::get_Outlines>(24, u"Outlines", VT_UNKNOWN),
        disp_property<&C::get_Name, &C::put_Name>(25, u"Name", VT_BSTR),
        disp_property<&C::get_IsShowHoliday, &C::put_IsShowHoliday>(26, u"IsShowHoliday", VT_I4),
        disp_property<&C::get_ActivityFontColor, &C::put_ActivityFontColor>(27, u"ActivityFontColor", VT_UI4, disp_color),
        disp_property<&C::get_CalFontColor, &C::put_CalFontColor>(28, u"CalFontColor", VT_UI4, disp_color),
        disp_property<static_cast<HRESULT (C::*)(OLE_COLOR*)>(&C::get_ItemFontColor),
                      static_cast<HRESULT (C::*)(OLE_COLOR)>(&C::put_ItemFontColor)>(29, u"ItemFontColor", VT_UI4, disp_color),
        disp_property<&C::get_ScreenFontSize, &C::put_ScreenFontSize>(30, u"ScreenFontSize", VT_I2),
        disp_property<&C::get_IsCritical, &C::put_IsCritical>(31, u"IsCritical", VT_I4),
        disp_property<&C::get_IsOptimizeCritical, &C::put_IsOptimizeCritical>(32, u"IsOptimizeCritical", VT_I4),
        disp_property<&C::get_IsItemExpand, &C::put_IsItemExpand>(33, u"IsItemExpand", VT_I4),
        disp_property<&C::get_IsPermanent, &C::put_IsPermanent>(34, u"IsPermanent", VT_I4),
        disp_property<&C::get_ViewMode, &C::put_ViewMode>(35, u"ViewMode", VT_I2),
        disp_property<&C::get_NodeRadius, &C::put_NodeRadius>(36, u"NodeRadius", VT_I2),
        disp_property<&C::get_IsPrevMonth, &C::put_IsPrevMonth>(37, u"IsPrevMonth", VT_I4),
        disp_property<&C::get_IsNextMonth, &C::put_IsNextMonth>(38, u"IsNextMonth", VT_I4),
        disp_property<&C::get_IsPrevWeek, &C::put_IsPrevWeek>(39, u"IsPrevWeek", VT_I4),
        disp_property<&C::get_IsNextWeek, &C::put_IsNextWeek>(40, u"IsNextWeek", VT_I4),
        disp_property<&C::get_PrintHeaderPosition, &C::put_PrintHeaderPosition>(41, u"PrintHeaderPosition", VT_I2),
        disp_property<&C::get_PrintFooterPosition, &C::put_PrintFooterPosition>(42, u"PrintFooterPosition", VT_I2),
        disp_property<&C::get_DispMode, &C::put_DispMode>(43, u"DispMode", VT_I2),
        disp_property<&C::get_Holiday_Color, &C::put_Holiday_Color>(44, u"Holiday_Color", VT_UI4, disp_color),
        disp_property<&C::get_CalendarArea_Color, &C::put_CalendarArea_Color>(45, u"CalendarArea_Color", VT_UI4, disp_color),
        disp_property<&C::get_ItemArea_Color, &C::put_ItemArea_Color>(46, u"ItemArea_Color", VT_UI4, disp_color),
        disp_property_get<&C::get_TotalTerm>(47, u"TotalTerm", VT_I4),
        disp_property_get<&C::get_TotalWork>(48, u"TotalWork", VT_I4),
        disp_property_get<&C::get_TotalCost>(49, u"TotalCost", VT_R8),
        disp_property_get<&C::get_RatedTerm>(50, u"RatedTerm", VT_I4),
        disp_property_get<&C::get_RatedWork>(51, u"RatedWork", VT_I4),
        disp_property_get<&C::get_RatedCost>(52, u"RatedCost", VT_R8),
        disp_property_get<&C::get_CanPrintFieldItem>(53, u"CanPrintFieldItem", VT_I4),
        disp_property_get<&C::get_Svg>(54, u"Svg", VT_BSTR),
        disp_property_ref<&C::get_ActivityFont, &C::put_ActivityFont, &C::put_ActivityFont>(55, u"ActivityFont", VT_DISPATCH, disp_font),
        disp_property_ref<&C::get_CalFont, &C::put_CalFont, &C::put_CalFont>(56, u"CalFont", VT_DISPATCH, disp_font),
        disp_property_ref<static_cast<HRESULT (C::*)(IFontDisp**)>(&C::get_ItemFont),
                          static_cast<HRESULT (C::*)(IFontDisp*)>(&C::put_ItemFont),
                          static_cast<HRESULT (C::*)(IFontDisp*)>(&C::put_ItemFont)>(57, u"ItemFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_DefLineShape, &C::put_DefLineShape>(58, u"DefLineShape", VT_I2),
        disp_property<&C::get_DefLineStyle, &C::put_DefLineStyle>(59, u"DefLineStyle", VT_I2),
        disp_property<&C::get_IsAutoRelocate, &C::put_IsAutoRelocate>(60, u"IsAutoRelocate", VT_I4),
        disp_property<&C::get_PageSetMode, &C::put_PageSetMode>(61, u"PageSetMode", VT_I2),
        disp_method<&C::SetViewPosition>(62, u"SetViewPosition"),
        disp_method<&C::MoveCalSet>(63, u"MoveCalSet"),
        disp_method<&C::GetMinUnitWidth>(64, u"GetMinUnitWidth"),
        disp_method<&C::AutoResizeField>(65, u"AutoResizeField"),
        disp_method<&C::SetFormatID>(66, u"SetFormatID"),
        disp_property_get<&C::get_ExtID>(67, u"ExtID", VT_I2),
        disp_method<&C::_AddSysquote>(68, u"_AddSysquote"),
        disp_method<&C::_SetFormSysquote>(69, u"_SetFormSysquote"),
        disp_method<&C::AddLayer>(70, u"AddLayer"),
        disp_method<&C::InsertLayer>(71, u"InsertLayer"),
        disp_method<&C::DeleteLayer>(72, u"DeleteLayer"),
        disp_method<&C::CanDeleteLayer>(73, u"CanDeleteLayer"),
        disp_method<&C::HideLayer>(74, u"HideLayer"),
        disp_method<&C::CanHideLayer>(75, u"CanHideLayer"),
        disp_method<&C::SetLayersProperty>(76, u"SetLayersProperty"),
        disp_method<&C::GetNewLayerID>(77, u"GetNewLayerID"),
        disp_method<&C::RemoveLayerID>(78, u"RemoveLayerID"),
        disp_method<&C::InitLayerID>(79, u"InitLayerID"),
        disp_method<&C::RemoveCommonNode>(80, u"RemoveCommonNode"),
        disp_method<&C::AddPrintRange>(81, u"AddPrintRange"),
        disp_method<&C::DeletePrintRange>(82, u"DeletePrintRange"),
        disp_method<&C::CheckFieldSet>(83, u"CheckFieldSet"),
        disp_method<&C::RemoveItemField>(84, u"RemoveItemField"),
        disp_method<&C::InsertAfterItemFieldString>(85, u"InsertAfterItemFieldString"),
        disp_method<&C::LinkCheck>(86, u"LinkCheck"),
        disp_method<&C::InitCriticalMark>(87, u"InitCriticalMark"),
        disp_method<&C::disp_ShowProperty>(88, u"ShowProperty"),
        disp_method<&C::GenerateMonthlyRange>(89, u"GenerateMonthlyRange"),
        disp_method<&C::GenerateWeeklyRange>(90, u"GenerateWeeklyRange"),
        disp_method<&C::InitOption>(91, u"InitOption"),
        disp_method<&C::_NewProject>(92, u"_NewProject"),
        disp_method<&C::disp_CreateNewProject>(93, u"CreateNewProject"),
        disp_method<&C::SetSystemDefaultFont>(94, u"SetSystemDefaultFont"),
        disp_method<&C::SetFileDefaultFont>(95, u"SetFileDefaultFont"),
        disp_property<&C::get_DateLine1_Color, &C::put_DateLine1_Color>(96, u"DateLine1_Color", VT_UI4, disp_color),
        disp_property<&C::get_DateLine2_Color, &C::put_DateLine2_Color>(97, u"DateLine2_Color", VT_UI4, disp_color),
        disp_property<&C::get_SubMasterID, &C::put_SubMasterID>(98, u"SubMasterID", VT_I2),
        disp_method<&C::SetSystemUnknown>(99, u"SetSystemUnknown"),
        disp_method<&C::NotifyRelease>(100, u"NotifyRelease"),
        disp_method<&C::_checkXDC>(101, u"_checkXDC"),
        disp_method<&C::_updateXDC>(102, u"_updateXDC"),
        disp_method<&C::LoopCheck>(103, u"LoopCheck"),
        disp_method<&C::CheckNode>(104, u"CheckNode"),
        disp_method<&C::CheckActivity>(105, u"CheckActivity"),
        disp_method<&C::OnEditOptimize>(106, u"OnEditOptimize"),
        disp_property_get<&C::get_CanOptimize>(107, u"CanOptimize", VT_I4),
        disp_method<&C::CanOffset>(108, u"CanOffset"),
        disp_method<&C::UpdateSegmentHeight>(109, u"UpdateSegmentHeight"),
        disp_method<&C::ResetCurrentContents>(110, u"ResetCurrentContents"),
        disp_method<&C::MoveItemRec>(111, u"MoveItemRec"),
        disp_method<&C::InsertItemRec>(112, u"InsertItemRec"),
        disp_method<&C::InsertItem>(113, u"InsertItem"),
        disp_method<&C::IsExistData>(114, u"IsExistData"),
        disp_method<&C::DeleteItemRec>(115, u"DeleteItemRec"),
        disp_method<&C::DeleteItem>(116, u"DeleteItem"),
        disp_method<&C::_insertItemRecMulti>(117, u"_insertItemRecMulti"),
        disp_method<&C::DuplicateItemRec>(118, u"DuplicateItemRec"),
        disp_method<&C::DuplicateItem>(119, u"DuplicateItem"),
        disp_method<&C::CreateSubProject>(120, u"CreateSubProject"),
        disp_method<&C::CreateSingleSubProject>(121, u"CreateSingleSubProject"),
        disp_method<&C::DeleteArea>(122, u"DeleteArea"),
        disp_method<&C::_FindActivityFromIDRange>(123, u"_FindActivityFromIDRange"),
        disp_method<&C::InterLayerLink>(124, u"InterLayerLink"),
        disp_method<&C::InterLayerUnlink>(125, u"InterLayerUnlink"),
        disp_method<&C::IsExistLayerLinkable>(126, u"IsExistLayerLinkable"),
        disp_method<&C::CreateCommonNode>(127, u"CreateCommonNode"),
        disp_method<&C::EnumLinkableNode>(128, u"EnumLinkableNode"),
        disp_method<&C::ApplyHappyMonday>(129, u"ApplyHappyMonday"),
        disp_method<&C::RemoveHappyMonday>(130, u"RemoveHappyMonday"),
        disp_property<&C::get_IsHappy, &C::put_IsHappy>(131, u"IsHappy", VT_I4),
        disp_method<&C::_SetProjectHoliday>(132, u"_SetProjectHoliday"),
        disp_method<&C::UpdateViewHoliday>(133, u"UpdateViewHoliday"),
        disp_method<&C::_updateTimeFromPosition>(134, u"_updateTimeFromPosition"),
        disp_method<&C::OnUpdateTimeFromPosition>(135, u"OnUpdateTimeFromPosition"),
        disp_method_byref<&C::GetActualDateRange, VT_DATE, VT_DATE>(136, u"GetActualDateRange"),
        disp_method_byref<&C::GetActualIDRange>(137, u"GetActualIDRange"),
        disp_method<&C::CreateOleObject>(138, u"CreateOleObject"),
        disp_method<&C::InitObject>(139, u"InitObject"),
        disp_method<&C::ObjectRelease>(140, u"ObjectRelease"),
        disp_method<&C::disp_ObjectActivate>(141, u"ObjectActivate"),
        disp_method<&C::CloneObject>(142, u"CloneObject"),
        disp_method<&C::ObjectClose>(143, u"ObjectClose"),
        disp_property<static_cast<HRESULT (C::*)(IUnknown**)>(&C::get_ObjectEx),
                      static_cast<HRESULT (C::*)(IUnknown*)>(&C::put_ObjectEx)>(144, u"ObjectEx", VT_UNKNOWN),
        disp_method<&C::DoCut>(145, u"DoCut"),
        disp_method<&C::DoCopy>(146, u"DoCopy"),
        disp_method<&C::DoCopyParts>(147, u"DoCopyParts"),
        disp_method<&C::DoPaste>(148, u"DoPaste"),
    };
    // The table is static, so the span returned here stays valid after the call, and all documents
    // share one copy.
    return table;
}

// The handle comes in as 64 bits and is first narrowed to the width of a pointer, so the same
// dispatch signature serves 32-bit and 64-bit builds. The two wrappers below do the same.
HRESULT CPlanwork::disp_ShowProperty(LONGLONG hWnd, SHORT nMode)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), nMode);
}

HRESULT CPlanwork::disp_CreateNewProject(LONGLONG hWnd, IUnknown* pSystemUnk)
{
    return CreateNewProject(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), pSystemUnk);
}

HRESULT CPlanwork::disp_ObjectActivate(SHORT nVerb, LONGLONG hParent)
{
    return ObjectActivate(nVerb, reinterpret_cast<HWND>(static_cast<LONG_PTR>(hParent)));
}

// Looks for the interface in three places: the document's parts, then the small host faces, then
// the base class. The first match in the table settles the answer, even when that part is not set,
// so an interface listed here never reaches the later places.
HRESULT CPlanwork::query_extra_interface(REFIID riid, void** ppv)
{
    // The parts answer for their own interfaces, in this order; a part not set answers nothing.
    struct Entry {
        const IID& iid;
        IUnknown* part;
    };
    // The table is built anew on each call because the parts can be replaced between calls. It
    // holds plain pointers, which is enough while the members keep their references.
    const Entry entries[] = {
        {kIidTablonDocument, form_.get()},       {IID_IRostelDocument, items_.get()},
        {IID_IProjLayers, layers_.get()},        {IID_ISubItems, sub_items_.get()},
        {kIidPrintRanges, print_ranges_.get()},  {IID_IQTimeScale, time_scale_.get()},
        {IID_IProjTemplate, template_.get()},    {IID_IQCalSet, cal_set_.get()},
        {IID_IRostelFieldSet, field_set_.get()}, {IID_IQSysquote, sysquote_.get()},
        {IID_IVeltaSystem, system_.get()},       {kIidQDrawObj, sys_draw_obj_.get()},
        {IID_IWMaster, wmaster_.get()},          {IID_IYMaster, ymaster_.get()},
        {IID_IVeltaDrawAttr, draw_attr_.get()},  {kIidProjOutlines, outlines_.get()},
        {IID_IQCmdProc, cmd_proc_.get()},
    };
    for (const Entry& e : entries)
        if (riid == e.iid) return platform::delegate_query(e.part, riid, ppv);
    // Only E_NOINTERFACE lets the search go on. Any other result of the host faces, a failure
    // included, goes to the client as it is.
    if (const HRESULT hr = query_host_face(riid, ppv); hr != E_NOINTERFACE) return hr;
    return ComObject::query_extra_interface(riid, ppv);
}


void CPlanwork::each_layer(const std::function<void(IProjLayer*)>& visit) const
{
    ForEachItem<IProjLayer>(layers_.get(), visit);
}

// ---- life cycle ----

void CPlanwork::renew_cmd_proc(bool make_new)
{
    // Retires the present command processor, unless it is in use, and makes a new one on request.
    // A caller can't count on a fresh processor afterwards, nor on an empty pointer after asking
    // for none.
    if (cmd_proc_) {
        // Starts at 0, so a processor that writes no answer counts as not in use and is retired.
        LONG referenced = 0;
        cmd_proc_->IsReference(&referenced);
        if (referenced) return;  // it is handing a snapshot back to us: it stays
        // The commands are dropped and the document pointer taken back before our reference goes,
        // because someone else may still hold the processor and keep it alive.
        cmd_proc_->ClearCommands();
        cmd_proc_->put_Document(nullptr);
        cmd_proc_ = nullptr;
    }
    if (!make_new) return;
    // A failure here isn't reported: the document then works without a command processor, so code
    // using cmd_proc_ has to test it first.
    if (SUCCEEDED(create(CLSID_QCmdProc, cmd_proc_)) && cmd_proc_) cmd_proc_->put_Document(self());
}

// Makes the parts one by one and stops at the first real failure, leaving those already made in
// place. For most parts a class that is not installed yet is no failure: the pointer stays null
// and the set-up goes on, so users of these parts must test them. The system object, the layer
// list and the sub-items have no such allowance.
HRESULT CPlanwork::create_parts()
{
    // The system object is made only in view mode 0 and only when none is there. Init(0) puts the
    // earlier one back before calling this, so a repeated set-up neither replaces it nor reads the
    // defaults again.
    if (!system_ && view_mode_ == 0) {
        ComPtr<IVeltaSystem> system;
        if (const HRESULT hr = create(CLSID_VeltaSystem, system); FAILED(hr)) return hr;
        // A user whose defaults cannot be read keeps the values the system object is made with,
        // as the program's own system object does: the project still opens and loads.
        platform::Bstr key(strings::kDefaultsKey);
        system->LoadDefault(key.get());
        system_ = system;
    }
    // With a system object present, the template is another face of that same object; without one,
    // as in view mode 1 on a new document, a separate template object is made. A system object
    // lacking the face leaves template_ null without failing the set-up.
    template_ = nullptr;
    if (system_) {
        system_->QueryInterface(IID_IProjTemplate, template_.put_void());
    } else if (const HRESULT hr = create(CLSID_ProjTemplate, template_); FAILED(hr) && !NotInstalledYet(hr)) {
        return hr;
    }

    if (const HRESULT hr = create(CLSID_VeltaDrawAttr, draw_attr_); FAILED(hr) && !NotInstalledYet(hr)) return hr;
    if (const HRESULT hr = create(CLSID_RostelDocument, items_); FAILED(hr) && !NotInstalledYet(hr)) return hr;
    {
        ComPtr<IProjLayers> layers;
        // The list is initialised and given its document while only the local pointer holds it.
        // layers_ therefore never shows a half-prepared list, and a failed creation leaves it
        // untouched.
        if (const HRESULT hr = CProjLayers::create_instance(nullptr, IID_IProjLayers, layers.put_void()); FAILED(hr))
            return hr;
        layers->Init(0);
        layers->put_Document(self());
        layers_ = layers;
    }
    // Kept as plain IUnknown, so code that needs the sub-item members has to ask for ISubItems
    // first, as release_parts does.
    if (const HRESULT hr = CSubItems::create_instance(nullptr, IID_IUnknown, sub_items_.put_void()); FAILED(hr))
        return hr;
    {
        ComPtr<IUnknown> outlines;
        const HRESULT hr = create(CLSID_ProjOutlines, outlines);
        if (FAILED(hr) && !NotInstalledYet(hr)) return hr;
        if (outlines) {
            // The outlines and the print ranges are driven by member name rather than through a
            // declared interface. The results of these calls are not looked at, so a refused call
            // does not stop the set-up.
            InvokeByName(outlines.get(), u"Init", {ShortArg(0)});
            PutObjectByName(outlines.get(), u"Document", self());
            outlines_ = outlines;
        }
    }
    {
        ComPtr<IUnknown> ranges;
        const HRESULT hr = create(CLSID_PrintRanges, ranges);
        if (FAILED(hr) && !NotInstalledYet(hr)) return hr;
        if (ranges) {
            PutObjectByName(ranges.get(), u"Document", self());
            print_ranges_ = ranges;
        }
    }
    if (const HRESULT hr = create(CLSID_QTimeScale, time_scale_); FAILED(hr) && !NotInstalledYet(hr)) return hr;
    if (time_scale_) {
        // Both masters are faces of the time scale object, not objects of their own. They have to
        // be fetched again whenever time_scale_ is replaced and dropped along with it.
        time_scale_->QueryInterface(IID_IWMaster, wmaster_.put_void());
        time_scale_->QueryInterface(IID_IYMaster, ymaster_.put_void());
    }
    // The page values go back to their starting state first, so that the layout computed last sees
    // them and the finished set of parts.
    node_radius_ = 0;
    page_set_mode_ = 2;
    unit_per_page_ = 0;
    recalc_sheet_layout();
    return S_OK;
}

// Lets the parts go, each detached from the document first, so that no part is left holding
// a pointer to it.
void CPlanwork::release_parts()
{
    // Numbers and groups go first, while the layers and their nodes are still there: taking a
    // group apart means calling its nodes.
    layer_ids_.Clear();
    ClearCommonNodes();
    if (outlines_) {
        PutObjectByName(outlines_.get(), u"Document", nullptr);
        outlines_ = nullptr;
    }
    if (items_) items_->Init(1);
    items_ = nullptr;
    if (layers_) {
        // The list is told to shut down, loses its document and is emptied before our reference
        // goes. Dropping the reference alone would not be enough, as a client may still hold the
        // list.
        layers_->Init(1);
        layers_->put_Document(nullptr);
        layers_->RemoveAll(1);
    }
    layers_ = nullptr;
    if (print_ranges_) PutObjectByName(print_ranges_.get(), u"Document", nullptr);
    print_ranges_ = nullptr;
    // The sub-items are held as IUnknown, so the face is queried for here; the test before it
    // avoids querying a null pointer.
    if (auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>()) subs->RemoveAll(1);
    sub_items_ = nullptr;
    sys_draw_obj_ = nullptr;
    // The form is only told to let its object go. form_ itself stays set, unlike the parts around
    // it.
    if (auto face = FormFace(form_.get())) face->ObjectRelease();
    wmaster_ = nullptr;
    ymaster_ = nullptr;
    template_ = nullptr;
    draw_attr_ = nullptr;
    cal_set_ = nullptr;
    field_set_ = nullptr;
    sysquote_ = nullptr;
    time_scale_ = nullptr;
    ext_data_ = nullptr;
    meta_class_ = nullptr;
    // Drops only the document's own reference. During a repeated Init(0) the caller holds another
    // one, which is how the system object outlives this method.
    system_ = nullptr;
    activity_font_ = nullptr;
    item_font_ = nullptr;
    cal_font_ = nullptr;
    ref_item_ = nullptr;
}

// Mode 0 sets the document up, mode 1 takes it down, and any other mode does nothing and still
// returns S_OK.
HRESULT CPlanwork::Init(SHORT nMode)
{
    if (nMode == 0) {
        // The command processor is renewed before the parts, so the old commands are gone by the
        // time the objects they worked on are released.
        renew_cmd_proc(true);
        // Parts a previous set-up left in place are let go properly rather than overwritten.
        if (layers_ || items_ || time_scale_ || draw_attr_) {
            // release_parts clears system_, so a local reference carries the object across.
            // create_parts then finds it set and skips making a new one.
            auto system = system_;
            release_parts();
            system_ = system;
        }
        return create_parts();
    }
    if (nMode == 1) {
        renew_cmd_proc(false);
        release_parts();
    }
    return S_OK;
}

// ---- notices ----

HRESULT CPlanwork::NotifySinksExceptCaller(IUnknown* caller, DISPID dispid)
{
    // The caller is recognised by its IPropertyNotifySink pointer, compared with each connected
    // sink. A null caller, or one without that interface, leaves skip empty, and then every sink
    // is told.
    ComPtr<IPropertyNotifySink> skip;
    if (caller) caller->QueryInterface(IID_IPropertyNotifySink, skip.put_void());
    notify_point_.fire<IPropertyNotifySink>([&](IPropertyNotifySink* sink) {
        if (skip && sink == skip.get()) return;
        sink->OnChanged(dispid);
    });
    return S_OK;
}

void CPlanwork::optimize_current_layer()
{
    // Nothing is computed while the critical path display is off or no layer is current. The
    // settled state is left as it was.
    if (!is_critical_ || !current_layer_) return;
    // A notice that changed no date, link, term or switch finds the network as the last
    // computation left it, and computing again would change nothing: it is not computed again.
    const std::uint64_t inputs = schedule_inputs();
    // Both conditions are needed: after a refused run schedule_settled_ is false, so the next
    // notice tries again even if the inputs are the same.
    if (schedule_settled_ && inputs == settled_inputs_) return;
    platform::Bstr message;
    const HRESULT hr = current_layer_->OptimizeTerm(is_optimize_critical_, message.put());
    // A refusal (no start node, a loop) switched the display off and said why; it is not kept.
    schedule_settled_ = hr == S_OK && is_critical_;
    // The digest is taken again after the run, because the run itself may move values that count
    // as inputs. Keeping the earlier digest would make the next notice look like a change and
    // compute once more.
    if (schedule_settled_) settled_inputs_ = schedule_inputs();
}

// Folds what the schedule computation depends on into one number, which optimize_current_layer
// compares with that of the last settled run. Anything new that the computation comes to read must
// be added here as well, or a change to it would be taken for no change and the schedule would
// stay stale.
std::uint64_t CPlanwork::schedule_inputs()
{
    ScheduleInputs in;
    // Every link of the networks (list members, activities' ends, nodes' groups) as one count.
    in.add_int(static_cast<std::int64_t>(NetworkLinksGeneration()));
    in.add_ptr(current_layer_.get());
    in.add_int(is_critical_);
    in.add_int(is_optimize_critical_);
    in.add_int(is_show_holiday_);
    // Starts at 0 so that a failed call adds a fixed value rather than a random one.
    LONG columns = 0;
    get_Columns(0, &columns);
    in.add_int(columns);
    // The calendar and the document's default box, as their texts (a few hundred bytes each).
    for (IUnknown* part : {static_cast<IUnknown*>(time_scale_.get()), static_cast<IUnknown*>(draw_attr_.get())}) {
        platform::Bstr text;
        const auto face = part ? platform::ComPtr<IUnknown>(part).query<IQJson>() : platform::ComPtr<IQJson>();
        if (face && SUCCEEDED(face->GetJson(text.put()))) in.add_text(text.view());
        // Written for each part, even one that is missing or gives no text, to keep the places
        // apart. A time scale text alone gives text, -6, -6; a drawing default text alone gives
        // -6, text, -6. Without the mark, equal texts would give the same digest in both cases.
        in.add_int(-6);
    }
    // Groups count by address and by the addresses of their members, so a node joining or leaving
    // a group changes the digest.
    for (const auto& group : common_nodes_) {
        in.add_ptr(group.get());
        ForEachMember(group.get(), [&](IUnknown* member) { in.add_ptr(member); });
        in.add_int(-7);
    }
    each_layer([&](IProjLayer* layer) {
        // The document's own kind of layer adds its inputs in detail; another implementation of
        // IProjLayer is represented by its address alone.
        if (const CProjLayer* own = CProjLayer::internal(layer))
            own->add_schedule_inputs(in);
        else
            in.add_ptr(layer);
    });
    return in.digest();
}

HRESULT CPlanwork::NotifyChanged()
{
    // The schedule comes before the layout, and both before the notices, so that a listener
    // reading the document back from its callback finds the new state. The layers are told last.
    optimize_current_layer();
    recalc_sheet_layout();
    NotifySinksExceptCaller(nullptr, -1);
    if (layers_) layers_->RequestNotify(nullptr, static_cast<ULONG>(-1), nullptr);
    return S_OK;
}

HRESULT CPlanwork::RequestNotify(IUnknown* pSender, LONG dispID)
{
    // Whatever changed (the time scale, the holiday setting, a layer's settings) may move the
    // progress lines.
    NoteProgressInputsChanged();
    // Each code picks up to three effects: renewing the sheet layout, telling the layers, and
    // marking the project changed. The sinks are told in every case.
    bool tell_layers = true;
    switch (dispID) {
    // The only code that recomputes the schedule, and it does so before the layout and before
    // anyone is told.
    case -12:
        optimize_current_layer();
        recalc_sheet_layout();
        break;
    // These three codes stop at the sinks: no layout work and no word to the layers.
    case -5:
    case -4:
    case -3:
        tell_layers = false;
        break;
    // The layers and the sinks hear of it, but the layout stays as it is.
    case -2:
        break;
    // The layout is renewed, yet the layers are not told.
    case 1:
    case 16:
        recalc_sheet_layout();
        tell_layers = false;
        break;
    case 2:
        // Of all the codes only this one marks the project as changed; for the others this method
        // leaves the mark alone.
        dirty_ = true;
        recalc_sheet_layout();
        break;
    default:
        recalc_sheet_layout();
        break;
    }
    NotifySinksExceptCaller(pSender, dispID);
    // The code is passed as an unsigned number with the same bits: -12 arrives as 0xFFFFFFF4, and
    // a layer list has to cast it back to compare it.
    if (tell_layers && layers_) layers_->RequestNotify(pSender, static_cast<ULONG>(dispID), nullptr);
    return S_OK;
}

HRESULT CPlanwork::get_DocumentGUID(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    OLECHAR text[64];
    // The text form of a GUID takes 38 characters with its braces and a closing null, so 64 leaves
    // room to spare.
    StringFromGUID2(document_guid_, text, 64);
    *pVal = SysAllocString(text);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPlanwork::InitMark()
{
    each_layer([](IProjLayer* layer) { layer->InitMark(); });
    return S_OK;
}
HRESULT CPlanwork::InitNodeMark()
{
    each_layer([](IProjLayer* layer) { layer->InitNodeMark(); });
    return S_OK;
}
HRESULT CPlanwork::_updateLeader2()
{
    each_layer([](IProjLayer* layer) { layer->_updateLeader2(); });
    return S_OK;
}

// Copies the whole document by way of a storage. The overload taking IEnumVARIANT**, further down,
// copies only the layer enumeration.
HRESULT CPlanwork::Clone(IUnknown** ppClone)
{
    if (!ppClone) return E_POINTER;
    *ppClone = nullptr;
    return CloneThroughStorage(self(), ppClone);
}

// The document holds no event object, so the answer is null with S_FALSE; a null result pointer is
// accepted too.
HRESULT CPlanwork::get_Event(SHORT, IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return S_FALSE;
}
// The object passed in is not kept. The result only tells types 0 and 1 from the rest.
HRESULT CPlanwork::put_Event(SHORT nType, IUnknown*)
{
    return nType == 0 || nType == 1 ? S_OK : S_FALSE;
}
HRESULT CPlanwork::get_EventLayer(IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return S_FALSE;
}

// ---- parts and settings ----

HRESULT CPlanwork::get_Layers(IUnknown** pVal)
{
    return HandOutUnknown(layers_, pVal);
}
HRESULT CPlanwork::get_TimeScale(IUnknown** pVal)
{
    return HandOutUnknown(time_scale_, pVal);
}
HRESULT CPlanwork::get_Outlines(IUnknown** pVal)
{
    // A null result pointer gives E_INVALIDARG here, while the value getters further down return
    // E_POINTER.
    if (!pVal) return E_INVALIDARG;
    return HandOutUnknown(outlines_, pVal);
}
HRESULT CPlanwork::get_CurrentLayer(IUnknown** pVal)
{
    return HandOutUnknown(current_layer_, pVal);
}

HRESULT CPlanwork::put_CurrentLayer(IUnknown* newVal)
{
    // Without a layer list there is nothing to be current in, so the call succeeds and changes
    // nothing.
    if (!layers_) return S_OK;
    // The file keeps the current layer by its place in the list. A layer outside the list (the
    // selection a copy puts on the clipboard) is current only for a moment and never saved as
    // such: going there and back to the same listed layer leaves the project unchanged.
    const ComPtr<IUnknown> listed_before =
        current_outside_list_ ? listed_layer_
                              : (current_layer_ ? current_layer_.query<IUnknown>() : ComPtr<IUnknown>());
    // The list gets the new layer before it is asked for the position, and whether it knows the
    // layer decides all that follows.
    layers_->put_Current(newVal);
    SHORT at = -1;
    const bool listed = layers_->FindIndex(newVal, &at) == S_OK;
    if (!listed) {
        ComPtr<IProjLayer> layer;
        // A layer outside the list must at least be a project layer. If it is not, or is null, the
        // call fails here, before the document's own record of the current layer is touched.
        const HRESULT hr = newVal ? newVal->QueryInterface(IID_IProjLayer, layer.put_void()) : E_NOINTERFACE;
        if (FAILED(hr)) return hr;
    }
    current_outside_list_ = listed ? 0 : 1;
    // While an outside layer is current, the last listed one is remembered. Take listed layer A,
    // then outside layer X, then A again: the first call stores A, the second finds A as
    // listed_before, sees the same layer and leaves dirty_ alone. Going from X to listed layer B
    // would set it.
    listed_layer_ = listed ? ComPtr<IUnknown>() : listed_before;
    current_layer_ = nullptr;
    if (newVal && SUCCEEDED(newVal->QueryInterface(IID_IProjLayer, current_layer_.put_void()))) {
        // Compared through IUnknown, since COM promises a single pointer per object only for that
        // interface; two pointers of other interfaces may differ for the same layer.
        const ComPtr<IUnknown> now = ComPtr<IUnknown>(newVal).query<IUnknown>();
        if (listed && now.get() != listed_before.get()) dirty_ = true;
    }
    return S_OK;
}

// Stamps out getters that merely copy a field and refuse a null pointer. The setters are written
// by hand because they also mark the project changed and may check the range.
#define PLANWORK_VALUE(Name, Type, field)                                                                              \
    HRESULT CPlanwork::get_##Name(Type* pVal)                                                                          \
    {                                                                                                                  \
        if (!pVal) return E_POINTER;                                                                                   \
        *pVal = field;                                                                                                 \
        return S_OK;                                                                                                   \
    }
PLANWORK_VALUE(IsShowHoliday, LONG, is_show_holiday_)
PLANWORK_VALUE(IsCritical, LONG, is_critical_)
PLANWORK_VALUE(IsOptimizeCritical, LONG, is_optimize_critical_)
PLANWORK_VALUE(ViewMode, SHORT, view_mode_)
PLANWORK_VALUE(DefLineShape, SHORT, def_line_shape_)
PLANWORK_VALUE(DefLineStyle, SHORT, def_line_style_)
#undef PLANWORK_VALUE

HRESULT CPlanwork::put_IsCritical(LONG newVal)
{
    // Only the switch is stored here. The schedule is computed at the next NotifyChanged or
    // RequestNotify with -12, so a caller that wants to see the effect must send one of them. The
    // project is marked changed even if the value is the same.
    is_critical_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::put_IsOptimizeCritical(LONG newVal)
{
    is_optimize_critical_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::put_ViewMode(SHORT newVal)
{
    // Modes 0 to 2 are accepted, and a refused value leaves both the mode and the changed mark
    // alone. A new mode does not rebuild the parts: create_parts looks at it only during the next
    // Init(0).
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    view_mode_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_Name(BSTR* pVal)
{
    // An empty name comes back as an allocated empty string, so a null result can only mean that
    // memory ran out.
    if (!pVal) return E_POINTER;
    *pVal = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}
HRESULT CPlanwork::put_Name(BSTR newVal)
{
    // The length is taken from the BSTR itself, so a name with embedded nulls is kept whole. A
    // null BSTR stands for the empty name.
    name_.assign(newVal ? newVal : u"", newVal ? SysStringLen(newVal) : 0);
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_ActivityFont(IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = activity_font_.get();
    // The caller receives a reference of its own and has to release it. With no font set the
    // result is null and still S_OK.
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

// ---- layer numbers and shared-node groups ----

HRESULT CPlanwork::GetNewLayerID(IUnknown* pLayerUnk, SHORT* pnLayerID)
{
    if (!pnLayerID) return E_POINTER;
    // The number is taken and registered in one call, so the caller needs no separate step to
    // claim it. Without a layer it is registered with a null identity.
    const std::uint16_t id = layer_ids_.NextFreeID();
    *pnLayerID = static_cast<SHORT>(id);
    // The register is given the layer's IUnknown, which is the same pointer whichever interface
    // the caller passed.
    ComPtr<IUnknown> identity;
    if (pLayerUnk) pLayerUnk->QueryInterface(IID_IUnknown, identity.put_void());
    layer_ids_.Register(id, identity.get());
    return S_OK;
}

HRESULT CPlanwork::RemoveLayerID(SHORT nLayerID)
{
    // Zero is not accepted as a layer number: nothing is removed and the caller gets S_FALSE.
    if (nLayerID == 0) return S_FALSE;
    layer_ids_.Remove(static_cast<std::uint16_t>(nLayerID));
    return S_OK;
}

HRESULT CPlanwork::InitLayerID()
{
    // Rebuilds the register from the numbers the layers already carry, so entries of layers no
    // longer in the list disappear.
    layer_ids_.Clear();
    each_layer([&](IProjLayer* layer) {
        ComPtr<IUnknown> doc;
        // Only a layer that has no document yet is given this one; a layer already bound to a
        // document keeps it.
        if (SUCCEEDED(layer->get_Document(doc.put())) && !doc) layer->put_Document(self());
        SHORT id = -1;
        layer->get_LayerID(&id);
        ComPtr<IUnknown> identity;
        layer->QueryInterface(IID_IUnknown, identity.put_void());
        layer_ids_.Register(static_cast<std::uint16_t>(id), identity.get());
        layer->InitActID();
    });
    return S_OK;
}

HRESULT CPlanwork::RemoveCommonNode(IUnknown* pCommonUnk)
{
    // Groups are matched by the plain pointer, so the caller must pass the same interface pointer
    // that was added, not just any pointer to the same object.
    for (auto it = common_nodes_.begin(); it != common_nodes_.end(); ++it) {
        if (it->get() != pCommonUnk) continue;
        [[maybe_unused]] IUnknown* kept = it->detach();  // taken out without releasing it
        // Erasing invalidates the iterator, so the method returns at once. At most one entry is
        // removed per call, and S_FALSE tells that none matched.
        common_nodes_.erase(it);
        return S_OK;
    }
    return S_FALSE;
}

void CPlanwork::add_common_node(IUnknown* group)
{
    // The list takes a reference of its own. Null is ignored, but a group added twice is listed
    // twice.
    if (group) common_nodes_.push_back(ComPtr<IUnknown>(group));
}

void CPlanwork::ClearCommonNodes()
{
    // The groups are moved out before any of them is taken apart. A call back into
    // RemoveCommonNode during the loop then finds an empty list and cannot disturb the one being
    // walked, while the local list keeps the groups alive to the end.
    auto groups = std::move(common_nodes_);
    // A moved-from vector is only promised to be valid, not empty, so it is emptied explicitly.
    common_nodes_.clear();
    for (auto& group : groups) {
        ComPtr<ICommonNode> face;
        // An entry without the group interface can't be taken apart; it is just released with the
        // local list.
        if (!group || FAILED(group->QueryInterface(IID_ICommonNode, face.put_void())) || !face) continue;
        // A group and its nodes hold one another: the group is taken apart, or a reading that
        // keeps some of the nodes (an undo over unchanged layers) and a closing project would
        // leave both alive. A node that has already joined another group keeps it.
        IUnknown* const identity = unknown_of(group.get());
        SHORT count = 0;
        face->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> member;
            ComPtr<IProjNode> node;
            // Members that cannot be fetched or are not project nodes are passed over, and the
            // rest are still handled.
            if (face->Item(i, member.put()) != S_OK || !member ||
                FAILED(member->QueryInterface(IID_IProjNode, node.put_void())) || !node)
                continue;
            ComPtr<IUnknown> current;
            node->get_CommonNode(current.put());
            if (current && unknown_of(current.get()) == identity) node->put_CommonNode(nullptr);
        }
        // Done after the loop, because the loop reads the members by index and needs the group
        // still filled. Dropping the document pointer last leaves the group, if a client still
        // holds it, with no way back to this document.
        face->put_InputNode(nullptr);
        face->RemoveAll(1);
        face->put_Document(nullptr);
    }
}

// ---- the print form's class objects ----

void CPlanwork::set_form(IUnknown* form, IUnknown* meta_class)
{
    // Only stores the two objects. The faces taken from an earlier class object stay in use until
    // BindFormClassObjects is called.
    form_ = ComPtr<IUnknown>(form);
    meta_class_ = ComPtr<IUnknown>(meta_class);
}

void CPlanwork::BindFormClassObjects()
{
    // All four are cleared first, so that a missing class object, or one lacking some of the
    // interfaces, leaves null pointers and not faces of the previous form.
    sysquote_ = nullptr;
    cal_set_ = nullptr;
    field_set_ = nullptr;
    sys_draw_obj_ = nullptr;
    if (meta_class_) {
        // The three pointers are faces of one class object. An interface it does not have simply
        // leaves its pointer null.
        meta_class_->QueryInterface(IID_IQSysquote, sysquote_.put_void());
        meta_class_->QueryInterface(IID_IQCalSet, cal_set_.put_void());
        meta_class_->QueryInterface(IID_IRostelFieldSet, field_set_.put_void());
    }
    if (field_set_) field_set_->Renumber();
    // The form gets the document itself as its system object, so this has to come after the faces
    // above are in place: the form may query the document for them.
    if (auto face = FormFace(form_.get())) face->SetQSysUnknown(self());
}

HRESULT CPlanwork::ShowPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown* object, ULONG page_count,
                                     const CLSID* pages, IUnknown* context, LPCOLESTR color_aliases,
                                     LPCOLESTR font_aliases)
{
    // The property frame takes an array of objects, so the single object is wrapped in an array of
    // one, which matches the count of 1 passed below.
    IUnknown* objects[] = {object};
    return common::ShowStockPropertyFrame(owner, caption, objects, 1, pages, page_count, context, color_aliases,
                                          font_aliases);
}

// ---- the layers as an enumeration ----

namespace {
// Asks the layer list for its enumerator on every call; the document keeps no position of its own.
// The result is null when there is no list or the list does not enumerate.
ComPtr<IEnumVARIANT> layer_enum(IProjLayers* layers)
{
    ComPtr<IEnumVARIANT> e;
    if (layers) layers->QueryInterface(IID_IEnumVARIANT, e.put_void());
    return e;
}
}  // namespace

HRESULT CPlanwork::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    auto e = layer_enum(layers_.get());
    // With no enumerator the answer is S_FALSE, the same as at the end of an enumeration, so a
    // client's loop ends normally. Skip, Reset and Clone below follow the same rule.
    return e ? e->Next(celt, rgVar, pCeltFetched) : S_FALSE;
}
HRESULT CPlanwork::Skip(ULONG celt)
{
    auto e = layer_enum(layers_.get());
    return e ? e->Skip(celt) : S_FALSE;
}
HRESULT CPlanwork::Reset()
{
    auto e = layer_enum(layers_.get());
    return e ? e->Reset() : S_FALSE;
}
HRESULT CPlanwork::Clone(IEnumVARIANT** ppEnum)
{
    auto e = layer_enum(layers_.get());
    return e ? e->Clone(ppEnum) : S_FALSE;
}

// ---- the site (the document's parent item) ----

HRESULT CPlanwork::SetSite(IUnknown* pUnkSite)
{
    // Replaces any earlier site, and null clears it. Tearing the parts down with Init(1) does not
    // touch the site.
    site_ = ComPtr<IUnknown>(pUnkSite);
    return S_OK;
}
HRESULT CPlanwork::GetSite(REFIID riid, void** ppvSite)
{
    if (!ppvSite) return E_POINTER;
    *ppvSite = nullptr;
    // No site is told apart from a site lacking the interface: the first gives E_FAIL, the second
    // whatever the site's own query returns. The result pointer is null in the first case.
    if (!site_) return E_FAIL;
    return site_->QueryInterface(riid, ppvSite);
}

}  // namespace schedra
