#pragma once
// CPlanwork (Planwork): the project document, the root object of one project. It creates and
// owns the parts of a project (undo engine, drawing attributes, item document, layer list,
// sub-item masters, outlines, print ranges, time scale), shares the system object and the
// parts of its print form's class object, keeps the document-wide settings and answers
// QueryInterface for its parts' interfaces itself, so that a client holding any face of the
// document reaches every part.
//
// Init(0) creates the parts and Init(1) lets them go; a part whose class is not installed yet
// stays empty and the document works without it. The parts that keep a document pointer are
// given the controlling object and hold it without a reference; the document detaches them
// before it lets them go.
//
// Change notices reach views through the document's IPropertyNotifySink connection point; the
// object that asked for a notice is not told. The members of the other faces (the sheet, the
// stream and files, the JSON face, the item face, the print-form faces) come with their parts.
#include <common/json_face.h>
#include <common/json_value_face.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <optional>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojtotals.h>
#include <schedra/iqsheetdc.h>
#include <schedra/not_implemented_faces.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <templex/ids.h>
#include <templex/iveltametaform.h>
#include <span>
#include <string>
#include <vector>

#include <platform/gdi/owner.h>

#include "act_mapper.h"
#include "planwork_file_faces.h"
#include "planwork_item_face.h"
#include "form_area.h"
#include "form_draw_state.h"
#include "host_faces.h"
#include "sheet_calendar.h"
#include "sheet_state.h"

struct IProjLayers;
struct IProjLayer;
struct IQCmdProc;
struct IVeltaSystem;
struct IVeltaDrawAttr;
struct IProjTemplate;
struct IRostelDocument;
struct IQTimeScale;
struct IQCalSet;
struct IRostelFieldSet;
struct IQSysquote;
struct ICommonNode;

namespace schedra {

struct GatheredSets;

// Interfaces of parts whose classes are built elsewhere, reached by identifier only.
inline constexpr IID kIidTablonDocument = IID_ITablonDocument;
inline constexpr IID kIidQSysClass = make_guid("1A4FBDF3-5754-11D3-A7A5-00104B115836");
inline constexpr IID kIidQDrawObj = IID_IQDrawObj;
inline constexpr IID kIidPrintRanges = make_guid("60607283-5ACB-11D4-A94E-00104B115836");
inline constexpr IID kIidProjOutlines = make_guid("4557FE30-ED97-47B9-8A4D-3A9FBEDB23BA");
inline constexpr IID kIidQGraph = make_guid("1FDCAB96-1170-11D3-A50E-00104B115836");
inline constexpr CLSID kClsidTablonDocument = CLSID_TablonDocument;
inline constexpr CLSID kClsidVeltaMetaForm = CLSID_VeltaMetaForm;
inline constexpr IID kIidVeltaMetaForm = IID_IVeltaMetaForm;
inline constexpr IID kIidTablonSystem = make_guid("00D64C15-A914-11D3-A82D-00104B115836");

// The labels the stock colour and font pages show for the properties of the page selected.
// Selector 15 labels the title's, 16 the item names'; others have none (nullopt).
std::optional<std::u16string> MakeColorAliasList(SHORT selector);
std::optional<std::u16string> MakeFontAliasList(SHORT selector);
// A pattern of our own with its "%0Nd" fields filled in order from the numbers.
std::u16string FormatNumbers(std::u16string_view pattern, std::initializer_list<int> numbers);
// The calendar display mode that rows of these kinds call for under a time unit (0 day, 1 hour,
// 2 minute); nothing when no row gives a candidate.
std::optional<LONG> DisplayModeForRows(SHORT time_unit, std::span<const SHORT> kinds);
// The number of item rows of the document's sheet; nothing while the sheet has no item-row list.
std::optional<SHORT> SheetItemRowCount(IUnknown* document);

class CPlanwork final
    : public common::PersistentObject<
          CPlanwork, platform::DispatchImpl<CPlanwork, PlanworkNotImpl<IPlanwork>>, IEnumVARIANT, ISpecifyPropertyPages,
          IPerPropertyBrowsing, IObjectWithSite, IObjectSafety, QSheetDCNotImpl<IQSheetDC>,
          platform::SupportErrorInfoImpl<IID_IPlanwork>, platform::ConnectionPointContainerImpl<CPlanwork>,
          common::IQReleaseCheckImpl<CPlanwork>, common::IQXmlImpl<CPlanwork>, IQJson, IQJsonRequestText,
          PlanworkFileFace,
          PlanworkOleFace, PlanworkSnapshotFace, platform::DispatchImpl<CPlanwork, PlanworkRostelFace>,
          PlanworkColumnFace, IProjTotals> {
public:
    static constexpr const CLSID& kClassId = CLSID_Planwork;
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*);
    // The item face's dispatch members (planwork_item_face.cpp).
    static std::span<const platform::DispMember> dispatch_table(const IRostel*);
    // The members that take a window handle, as automation passes it.
    HRESULT disp_ShowProperty(LONGLONG hWnd, SHORT nMode);
    HRESULT disp_CreateNewProject(LONGLONG hWnd, IUnknown* pSystemUnk);
    HRESULT disp_ObjectActivate(SHORT nVerb, LONGLONG hParent);

    CPlanwork();
    ~CPlanwork() override;
    HRESULT final_construct() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }
    // The item and column faces' members of the same names as IPlanwork's, other signatures.
    using PlanworkRostelFace::NotifyChanged;
    using PlanworkRostelFace::get_ObjectEx;
    using PlanworkRostelFace::put_ObjectEx;
    using PlanworkRostelFace::ShowProperty;
    using PlanworkColumnFace::get_Columns;

    // ---- IPlanwork: life cycle and notices ----
    HRESULT Init(SHORT nMode) override;
    HRESULT NotifyChanged() override;
    HRESULT RequestNotify(IUnknown* pSender, LONG dispID) override;
    HRESULT get_DocumentGUID(BSTR* pVal) override;
    HRESULT InitMark() override;
    HRESULT InitNodeMark() override;
    HRESULT _updateLeader2() override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT get_Event(SHORT nType, IUnknown** pVal) override;
    HRESULT put_Event(SHORT nType, IUnknown* newVal) override;
    HRESULT get_EventLayer(IUnknown** pVal) override;

    // ---- IPlanwork: the parts and the settings the other objects read ----
    HRESULT get_Layers(IUnknown** pVal) override;
    HRESULT get_TimeScale(IUnknown** pVal) override;
    HRESULT get_CurrentLayer(IUnknown** pVal) override;
    HRESULT put_CurrentLayer(IUnknown* newVal) override;
    HRESULT get_Outlines(IUnknown** pVal) override;
    HRESULT get_IsShowHoliday(LONG* pVal) override;
    HRESULT get_IsCritical(LONG* pVal) override;
    HRESULT put_IsCritical(LONG newVal) override;
    HRESULT get_IsOptimizeCritical(LONG* pVal) override;
    HRESULT put_IsOptimizeCritical(LONG newVal) override;
    HRESULT get_ViewMode(SHORT* pVal) override;
    HRESULT put_ViewMode(SHORT newVal) override;
    HRESULT get_ActivityFont(IFontDisp** pVal) override;
    HRESULT get_DefLineShape(SHORT* pVal) override;
    HRESULT get_DefLineStyle(SHORT* pVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;

    // ---- IPlanwork: layer numbers and shared-node groups ----
    HRESULT GetNewLayerID(IUnknown* pLayerUnk, SHORT* pnLayerID) override;
    HRESULT RemoveLayerID(SHORT nLayerID) override;
    HRESULT InitLayerID() override;
    HRESULT RemoveCommonNode(IUnknown* pCommonUnk) override;

    // ---- IPlanwork: network checks (planwork_checks.cpp) ----
    HRESULT LinkCheck(IUnknown* pNode1Unk, IUnknown* pNode2Unk, SHORT* pnLink) override;
    HRESULT InitCriticalMark() override;
    HRESULT LoopCheck(IUnknown* pNodeUnk) override;
    HRESULT CheckNode(IUnknown* pNodeUnk, LONG nDev) override;
    HRESULT CheckActivity(LONG bUpdate) override;
    HRESULT OnEditOptimize(SHORT nMode) override;
    HRESULT get_CanOptimize(SHORT nFlag, LONG* pVal) override;
    HRESULT CanOffset(IUnknown* pLayerUnk, LONG inp_x, LONG inp_y, LONG bPrint) override;
    HRESULT UpdateSegmentHeight() override;
    HRESULT ResetCurrentContents() override;

    // ---- IEnumVARIANT: the layers, through the layer list's own enumerator ----
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;

    // ---- ISpecifyPropertyPages, IPerPropertyBrowsing, IObjectSafety ----
    HRESULT GetPages(CAUUID* pPages) override;
    HRESULT GetDisplayString(DISPID dispID, BSTR* pBstr) override;
    HRESULT MapPropertyToPage(DISPID dispID, CLSID* pClsid) override;
    HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override;
    HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT* pVarOut) override;
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) override;

    // ---- IObjectWithSite ----
    HRESULT SetSite(IUnknown* pUnkSite) override;
    HRESULT GetSite(REFIID riid, void** ppvSite) override;

    // ---- IPlanwork: document properties and drawing defaults ----
    HRESULT get_SubItems(IUnknown** pVal) override;
    HRESULT put_SubItems(IUnknown* newVal) override;
    HRESULT get_RefItem(IUnknown** pVal) override;
    HRESULT put_RefItem(IUnknown* newVal) override;
    HRESULT get_Form(IUnknown** pVal) override;
    HRESULT put_Form(IUnknown* newVal) override;
    HRESULT put_Layers(IUnknown* newVal) override;
    HRESULT get_PrintRanges(IUnknown** pVal) override;
    HRESULT put_PrintRanges(IUnknown* newVal) override;
    HRESULT put_TimeScale(IUnknown* newVal) override;
    HRESULT get_CalendarSetting(IUnknown** pVal) override;
    HRESULT put_CalendarSetting(IUnknown* newVal) override;
    HRESULT get_ItemFieldSetting(IUnknown** pVal) override;
    HRESULT put_ItemFieldSetting(IUnknown* newVal) override;
    HRESULT get_ExtString(IUnknown** pVal) override;
    HRESULT put_ExtString(IUnknown* newVal) override;
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT put_Sysquote(IUnknown* newVal) override;
    HRESULT get_CurrentRange(IUnknown** pVal) override;
    HRESULT put_CurrentRange(IUnknown* newVal) override;
    HRESULT get_Root(IUnknown** pVal) override;
    HRESULT put_Root(IUnknown* newVal) override;
    HRESULT put_IsShowHoliday(LONG newVal) override;
    HRESULT get_ActivityFontColor(OLE_COLOR* pVal) override;
    HRESULT put_ActivityFontColor(OLE_COLOR newVal) override;
    HRESULT get_CalFontColor(OLE_COLOR* pVal) override;
    HRESULT put_CalFontColor(OLE_COLOR newVal) override;
    HRESULT get_ItemFontColor(OLE_COLOR* pVal) override;
    HRESULT put_ItemFontColor(OLE_COLOR newVal) override;
    HRESULT get_ScreenFontSize(SHORT* pVal) override;
    HRESULT put_ScreenFontSize(SHORT newVal) override;
    HRESULT get_IsItemExpand(LONG* pVal) override;
    HRESULT put_IsItemExpand(LONG newVal) override;
    HRESULT get_IsPermanent(LONG* pVal) override;
    HRESULT put_IsPermanent(LONG newVal) override;
    HRESULT get_NodeRadius(SHORT* pVal) override;
    HRESULT put_NodeRadius(SHORT newVal) override;
    HRESULT get_IsPrevMonth(LONG* pVal) override;
    HRESULT put_IsPrevMonth(LONG newVal) override;
    HRESULT get_IsNextMonth(LONG* pVal) override;
    HRESULT put_IsNextMonth(LONG newVal) override;
    HRESULT get_IsPrevWeek(LONG* pVal) override;
    HRESULT put_IsPrevWeek(LONG newVal) override;
    HRESULT get_IsNextWeek(LONG* pVal) override;
    HRESULT put_IsNextWeek(LONG newVal) override;
    HRESULT get_PrintHeaderPosition(SHORT* pVal) override;
    HRESULT put_PrintHeaderPosition(SHORT newVal) override;
    HRESULT get_PrintFooterPosition(SHORT* pVal) override;
    HRESULT put_PrintFooterPosition(SHORT newVal) override;
    HRESULT get_DispMode(SHORT* pVal) override;
    HRESULT put_DispMode(SHORT newVal) override;
    HRESULT get_Holiday_Color(OLE_COLOR* pVal) override;
    HRESULT put_Holiday_Color(OLE_COLOR newVal) override;
    HRESULT get_CalendarArea_Color(OLE_COLOR* pVal) override;
    HRESULT put_CalendarArea_Color(OLE_COLOR newVal) override;
    HRESULT get_ItemArea_Color(OLE_COLOR* pVal) override;
    HRESULT put_ItemArea_Color(OLE_COLOR newVal) override;
    HRESULT get_TotalTerm(LONG* pVal) override;
    HRESULT get_TotalWork(LONG* pVal) override;
    HRESULT get_TotalCost(DOUBLE* pVal) override;
    HRESULT get_RatedTerm(LONG* pVal) override;
    HRESULT get_RatedWork(LONG* pVal) override;
    HRESULT get_RatedCost(DOUBLE* pVal) override;
    // All six totals, each layer's taken in one walk over its activities (IProjTotals).
    HRESULT GetTotals(ProjTotals* totals) override;
    HRESULT get_Svg(BSTR* pVal) override;
    HRESULT put_ActivityFont(IFontDisp* newVal) override;
    HRESULT get_CalFont(IFontDisp** pVal) override;
    HRESULT put_CalFont(IFontDisp* newVal) override;
    HRESULT get_ItemFont(IFontDisp** pVal) override;
    HRESULT put_ItemFont(IFontDisp* newVal) override;
    HRESULT put_DefLineShape(SHORT newVal) override;
    HRESULT put_DefLineStyle(SHORT newVal) override;
    HRESULT get_IsAutoRelocate(LONG* pVal) override;
    HRESULT put_IsAutoRelocate(LONG newVal) override;
    HRESULT SetViewPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2) override;
    HRESULT MoveCalSet(SHORT nID, SHORT nNewID) override;
    HRESULT SetFormatID(SHORT nRev) override;
    HRESULT get_ExtID(BSTR bstrName, SHORT* pVal) override;
    HRESULT _AddSysquote(BSTR bstrName, BSTR bstrVal) override;
    HRESULT _SetFormSysquote(BSTR bstrName, BSTR bstrVal) override;
    HRESULT get_DateLine1_Color(OLE_COLOR* pVal) override;
    HRESULT put_DateLine1_Color(OLE_COLOR newVal) override;
    HRESULT get_DateLine2_Color(OLE_COLOR* pVal) override;
    HRESULT put_DateLine2_Color(OLE_COLOR newVal) override;
    HRESULT get_SubMasterID(SHORT* pVal) override;
    HRESULT put_SubMasterID(SHORT newVal) override;
    HRESULT SetSystemUnknown(IUnknown* pSystemUnk) override;
    HRESULT NotifyRelease() override;
    // ---- IPlanwork: layer and print-range management, print-range generation, set-up ----
    HRESULT AddLayer(SHORT nActStyle, SHORT nTextStyle, SHORT nDateFormat, SHORT nHolidayStyle,
                     IUnknown** ppLayerUnk) override;
    HRESULT InsertLayer(IUnknown* pLayerUnk) override;
    HRESULT DeleteLayer(IUnknown* pLayerUnk, LONG bUpdate) override;
    HRESULT CanDeleteLayer(IUnknown* pLayerUnk) override;
    HRESULT HideLayer(IUnknown* pLayerUnk, LONG bUpdate) override;
    HRESULT CanHideLayer(IUnknown* pLayerUnk) override;
    HRESULT SetLayersProperty(IUnknown* pLayerUnk, LONG bUpdate) override;
    HRESULT AddPrintRange(LONG nStartID, LONG nEndID, SHORT nKID_From, SHORT nKID_To, IUnknown** ppRange) override;
    HRESULT DeletePrintRange(IUnknown* pRangeUnk, LONG bUpdate) override;
    HRESULT GenerateMonthlyRange(DATE dtStart, DATE dtEnd, LONG bItemMin) override;
    HRESULT GenerateWeeklyRange(DATE dtStart, DATE dtEnd, LONG bItemMin) override;
    HRESULT InitOption(IUnknown* pUnk) override;
    HRESULT _NewProject(IUnknown* pItemDoc, IUnknown* pScale, IUnknown* pFormDoc, IUnknown* pSubItems) override;
    HRESULT CreateNewProject(HWND hWnd, IUnknown* pSystemUnk) override;
    HRESULT SetSystemDefaultFont() override;
    HRESULT SetFileDefaultFont() override;

    // The calendar display mode that the finest calendar row kind calls for; nothing without a
    // calendar set.
    void derive_display_mode_from_rows();
    LONG format_version() const { return format_version_; }

    // ---- service routines ----
    // Tells every advised sink but the caller's of a change; always S_OK.
    HRESULT NotifySinksExceptCaller(IUnknown* caller, DISPID dispid);
    // Lets every shared-node group go, each taken apart first (each member lets go of its group,
    // the group of its members, the group of the document): a group and its nodes hold one
    // another, so a closed or re-read document would otherwise keep them all.
    void ClearCommonNodes();
    // Takes the system strings, calendar set and item field set from the print form's class
    // object and hands the form the document.
    void BindFormClassObjects();
    // Shows pages over one object in the stock property frame; E_FAIL without the frame.
    HRESULT ShowPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown* object, ULONG page_count, const CLSID* pages,
                              IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases);

    // What other parts of the library hand the document (the print form and its class object,
    // a shared-node group); the document takes a reference to each.
    void set_form(IUnknown* form, IUnknown* meta_class);
    void add_common_node(IUnknown* group);
    std::size_t common_node_count() const { return common_nodes_.size(); }
    bool modified() const { return dirty_; }
    // How often the sheet layout was asked to follow a change.
    int layout_refreshes() const { return layout_refreshes_; }
    const CActMapper& layer_ids() const { return layer_ids_; }

    // ---- IQSheetDC: the calendar band, date lines and holiday clip ----
    HRESULT CalInit(SHORT nCalID, SHORT nID, RECT* prc, LONG bLink, LONG bPrint) override;
    HRESULT CalRelease() override;
    HRESULT get_IsDrawLine(SHORT nID, LONG* pVal) override;
    HRESULT GetDateStatus(SHORT nID, LONG* pbLine, LONG* pbHoliday) override;
    HRESULT DrawCalText(HDC hDC, RECT* prc, LONG bPrint) override;
    HRESULT DrawHoliday(HDC hDC, RECT* prc, LONG bPrint) override;
    HRESULT SelectHolidayClip(HDC hDC, SHORT nMode) override;
    HRESULT _backupHolidayClip() override;
    HRESULT _releaseHolidayClip() override;
    SheetCalendar& sheet_calendar() { return calendar_; }
    // ---- IQSheetDC: the sheet geometry and the item rows ----
    HRESULT get_ColumnHeaderHeight(LONG bPrint, LONG* pVal) override;
    HRESULT put_ColumnHeaderHeight(LONG bPrint, LONG newVal) override;
    HRESULT get_RowHeaderWidth(LONG bPrint, LONG* pVal) override;
    HRESULT put_RowHeaderWidth(LONG bPrint, LONG newVal) override;
    HRESULT get_ColumnUnitWidth(LONG bPrint, LONG* pVal) override;
    HRESULT put_ColumnUnitWidth(LONG bPrint, LONG newVal) override;
    HRESULT get_RowUnitHeight(LONG bPrint, LONG* pVal) override;
    HRESULT put_RowUnitHeight(LONG bPrint, LONG newVal) override;
    HRESULT get_CalUnitHeight(LONG bPrint, LONG* pVal) override;
    HRESULT put_CalUnitHeight(LONG bPrint, LONG newVal) override;
    HRESULT get_Columns(LONG bPrint, LONG* pVal) override;
    HRESULT put_Columns(LONG bPrint, LONG newVal) override;
    HRESULT get_Rows(LONG bPrint, LONG* pVal) override;
    HRESULT put_Rows(LONG bPrint, LONG newVal) override;
    HRESULT get_LeftColumn(LONG bPrint, LONG* pVal) override;
    HRESULT put_LeftColumn(LONG bPrint, LONG newVal) override;
    HRESULT get_TopRow(LONG bPrint, LONG* pVal) override;
    HRESULT put_TopRow(LONG bPrint, LONG newVal) override;
    HRESULT get_CurrentColumn(LONG* pVal) override;
    HRESULT put_CurrentColumn(LONG newVal) override;
    HRESULT get_CurrentRow(LONG* pVal) override;
    HRESULT put_CurrentRow(LONG newVal) override;
    HRESULT get_UnitPerPage(LONG* pVal) override;
    HRESULT put_UnitPerPage(LONG newVal) override;
    HRESULT get_IsSkip(LONG nID, LONG* pVal) override;
    HRESULT put_IsSkip(LONG nID, LONG newVal) override;
    HRESULT get_ItemFieldWidth(LONG bPrint, LONG* pVal) override;
    HRESULT get_RightColumn(LONG bPrint, LONG* pVal) override;
    HRESULT put_RightColumn(LONG bPrint, LONG newVal) override;
    HRESULT get_BottomRow(LONG bPrint, LONG* pVal) override;
    HRESULT put_BottomRow(LONG bPrint, LONG newVal) override;
    HRESULT get_ItemHeight(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ItemHeight(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ItemObject(SHORT nIndex, IUnknown** pVal) override;
    HRESULT get_ItemFont(SHORT nIndex, IFontDisp** pVal) override;
    HRESULT put_ItemFont(SHORT nIndex, IFontDisp* newVal) override;
    HRESULT get_ItemFontColor(SHORT nIndex, OLE_COLOR* pVal) override;
    HRESULT put_ItemFontColor(SHORT nIndex, OLE_COLOR newVal) override;
    HRESULT get_ItemLine(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_ItemLine(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR* pVal) override;
    HRESULT put_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR newVal) override;
    HRESULT get_SubItemCount(SHORT* pVal) override;
    HRESULT get_SheetWidth(LONG* pVal) override;
    HRESULT get_SheetHeight(LONG* pVal) override;
    HRESULT get_ItemCount(SHORT* pVal) override;
    HRESULT _SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG* pnPos, LONG bPrint) override;
    HRESULT SHtoLP(LONG xKid, LONG nHID, LONG yKid, LONG nVID, LONG* px, LONG* py, LONG bPrint) override;
    HRESULT _LPtoSH(SHORT nDir, LONG nz, LONG* pseg, LONG* pz, LONG bOnline, LONG bPrint) override;
    HRESULT LPtoSH(LONG x, LONG y, LONG* pxKid, LONG* pHID, LONG* pyKid, LONG* pVID, LONG bPrint) override;
    SHORT FindItemIndex(IUnknown* pUnk) override;
    HRESULT AdjustHeight(SHORT nKID, LONG y) override;
    HRESULT get_MaxPage(SHORT* pVal) override;
    HRESULT get_CurrentPage(SHORT* pVal) override;
    HRESULT put_CurrentPage(SHORT newVal) override;
    HRESULT get_MinColumnUnitWidth(LONG bPrint, LONG* pVal) override;
    HRESULT get_rawItemFieldWidth(LONG* pVal) override;
    HRESULT get_ItemVisibility(SHORT nIndex, LONG* pVal) override;
    HRESULT put_ItemVisibility(SHORT nIndex, LONG newVal) override;

    // ---- the sheet layout (document-internal) ----
    SheetState& sheet() { return sheet_; }
    const SheetState& sheet() const { return sheet_; }
    RECT GetFormAreaRect() const;
    SIZE GetScreenCellSize() const;
    SIZE GetPrintCellSize() const;
    LONG GetCalRowCount() const;
    LONG GetItemFieldUnits(bool print);
    LONG AdjustUnitCount(LONG n) const;
    LONG GetTimeUnitFactor(LONG mode) const;
    LONG GetScaledUnitFactor(LONG mode) const;
    LONG CalendarDisplayMode() const;
    void RecalcColumnUnitWidth();
    void FitDisplayModeToTimeUnit();
    LONG RecalcSheetLayout();
    // The print page grid inside the form area: the whole layout, the page count, and the
    // first row unit of a vertical page (its rows stretched to fill the page).
    LONG CalcPrintLayout(const RECT& area);
    LONG CalcPrintPages(const RECT& area);
    LONG CalcPageTopRow(const RECT& area, LONG page);
    // The first print column and the span of the print; sets the print Columns.
    void PrintColumnSpan(LONG& first, LONG& span);
    void ResetSheetMetrics() { sheet_.Reset(); }
    void BuildPrintRows();
    int RebuildItemTreeFromRows();
    void ReleaseSheetRows();
    // The print row visibility rules: the header and footer blocks, the current print range.
    bool RowInHeaderOrFooter(LONG index) const;
    bool CurrentRangeRows(SHORT& first, SHORT& last) const;
    void set_page_state(SHORT page_set_mode, SHORT unit_per_page, SHORT header, SHORT footer)
    {
        page_set_mode_ = page_set_mode, unit_per_page_ = unit_per_page;
        print_header_position_ = header, print_footer_position_ = footer;
    }
    void set_sheet_fonts(IFontDisp* item, IFontDisp* cal);
    void set_current_range(IUnknown* range) { current_range_ = platform::ComPtr<IUnknown>(range); }
    void set_screen_font_size(SHORT size) { screen_font_size_ = size; }
    void set_show_holiday(LONG show) { is_show_holiday_ = show; }
    void set_item_expand(LONG expand) { is_item_expand_ = expand; }
    void set_cal_set(IQCalSet* cal_set);
    void set_field_set(IRostelFieldSet* field_set);
    void set_modified(bool modified) { dirty_ = modified; }
    LONG max_page() const { return max_page_; }
    void set_unit_size(LONG print, LONG value, LONG& print_value, LONG& screen_value, LONG& shared);

    // ---- the screen metrics from the form area, and a new project's sheet ----
    HRESULT get_PageSetMode(SHORT* pVal) override;
    HRESULT put_PageSetMode(SHORT newVal) override;
    HRESULT _checkXDC(LONG nWidth, LONG nHeight) override;
    HRESULT _updateXDC() override;
    // Lays the screen sheet out to match the form area (in page-set mode 0), the layers and
    // their activities numbered first unless the caller numbered them already.
    void DeriveScreenMetrics(bool layers_numbered = false);
    // The project's first layer, made current, and one item row per top-level item: 1 when
    // the sheet was built, 0 when no layer could be made (nothing else changes then).
    int InitNewSheet();
    void SetCurrentLayer(IUnknown* layer);
    // A new layer with the document, the four styles and the system's layer defaults; then
    // appended to the layer list with a new identifier and name. Null when it cannot be made.
    platform::ComPtr<IProjLayer> CreateLayer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style);
    platform::ComPtr<IProjLayer> AddNewLayer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style);
    void set_system(IVeltaSystem* system);

    // ---- the project stream ----
    // The repair of a sheet stored without rows: one row for each top-level item (a new item
    // when the tree has none).
    void RebuildSheetRows();

    // ---- IQJson: the whole project as JSON, its requests and its backup snapshot ----
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;
    // Get of "all" written onto the caller's writer; E_NOTIMPL for every other class.
    HRESULT GetOnto(BSTR className, common::JsonWriter* out, BSTR* status) override;
    // The extension text: posted under "extjson" (kept unparsed) or brought by a stream; nothing
    // until one of them gives it.
    const std::optional<std::u16string>& ext_json() const { return ext_json_; }
    void set_ext_json(std::optional<std::u16string> text) { ext_json_ = std::move(text); }

    // ---- IPlanwork: the item rows kept in step with the items and the row references
    // (planwork_items.cpp) ----
    HRESULT MoveItemRec(IUnknown* pRec, IUnknown* pBaseRec) override;
    HRESULT InsertItemRec(IUnknown* pRec, IUnknown** ppNew) override;
    HRESULT InsertItem(IUnknown* pRec, IUnknown** ppNew) override;
    HRESULT IsExistData(IUnknown* pRec) override;
    HRESULT DeleteItemRec(IUnknown* pRec) override;
    HRESULT DeleteItem(IUnknown* pRec) override;
    HRESULT _insertItemRecMulti(SHORT nItem1, SHORT nItem2, LONG bCopy) override;
    HRESULT DuplicateItemRec(IUnknown* pBaseRec, IUnknown* pOrgRec, IUnknown** ppNew) override;
    HRESULT DuplicateItem(IUnknown* pBaseRec, IUnknown* pOrgRec, IUnknown** ppNew) override;
    // ---- IPlanwork: the item columns and the texts of the item rows (planwork_item_face.cpp) ----
    HRESULT CheckFieldSet() override;
    HRESULT RemoveItemField(IUnknown* pUnk) override;
    HRESULT InsertAfterItemFieldString(SHORT nFieldNum, IUnknown* pUnk) override;
    // ---- IPlanwork: links between the layers (planwork_links.cpp) ----
    HRESULT InterLayerLink(IUnknown* pNodeUnk) override;
    HRESULT InterLayerUnlink(IUnknown* pNodeUnk) override;
    HRESULT IsExistLayerLinkable(IUnknown* pNodeUnk) override;
    HRESULT CreateCommonNode(IUnknown* pNodeUnk) override;
    HRESULT EnumLinkableNode(IUnknown* pNodeUnk, IUnknown* pCommonsUnk, IUnknown** ppCommonUnk) override;
    // ---- IPlanwork: sub-projects and area deletion (planwork_subprojects.cpp) ----
    HRESULT CreateSubProject(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bDelete, LONG bPrint,
                             IUnknown** ppUnk) override;
    HRESULT CreateSingleSubProject(IUnknown* pActUnk, LONG bDelete, IUnknown** ppUnk) override;
    HRESULT DeleteArea(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint) override;
    HRESULT _FindActivityFromIDRange(LONG nStartID, LONG nEndID, IUnknown** ppActsUnk) override;
    // ---- IPlanwork: holiday views and the refresh of places and dates (planwork_holiday.cpp) ----
    HRESULT ApplyHappyMonday() override;
    HRESULT RemoveHappyMonday() override;
    HRESULT get_IsHappy(LONG* pVal) override;
    HRESULT put_IsHappy(LONG newVal) override;
    HRESULT _SetProjectHoliday(IUnknown* pSrcUnk, LONG bHoliday) override;
    HRESULT UpdateViewHoliday(LONG bChange) override;
    HRESULT _updateTimeFromPosition() override;
    HRESULT OnUpdateTimeFromPosition() override;
    HRESULT GetActualDateRange(DATE* pdtStart, DATE* pdtEnd) override;
    HRESULT GetActualIDRange(LONG* pnStartID, LONG* pnEndID) override;
    // ---- drawing the sheet into a print form, and fitting the item field to its texts ----
    // The drawing state of the form rectangle in draw_state().rect, from the print metrics.
    void CalcItemFieldLayout();
    // The whole sheet (title, calendar band, item field, network), or the sheet without its
    // calendar band, into the rectangle; the layout must have been recomputed first.
    void DrawWholeSheet(HDC hdc, const RECT& rect, SHORT page);
    void DrawSheetBody(HDC hdc, const RECT& rect, SHORT page);
    // Creates the draw helper on the first drawing; the creation's failure otherwise S_OK.
    HRESULT EnsureDrawHelper();
    // The print form's resolution, 96 without a form.
    SHORT FormDpi() const;
    FormDrawState& draw_state() { return draw_state_; }
    // The fill of holiday areas, made from the holiday colour.
    HBRUSH HolidayBrush();
    HRESULT get_CanPrintFieldItem(LONG* pVal) override;
    HRESULT GetMinUnitWidth(SHORT nDispMode, LONG* pnUnitWidth) override;
    HRESULT AutoResizeField(IUnknown* pFieldUnk) override;
    // Whether every printed row's text fits its row in every column of the item field.
    int CheckFieldItemsFit(const RECT& rect);
    int CheckColumnTextsFit(const RECT& cell, SHORT& column, IUnknown* field);
    // The width in character units (4 to 50) the field's column needs, or -1.
    LONG FitFieldWidth(IUnknown* field);
    LONG ComputeFieldWidth(IUnknown* field, SHORT index);

private:
    // The record of the item's row in the sheet's item rows, or null.
    SheetItemRow* record_of(IUnknown* item) const;
    // Puts a new item into the item tree (before `before`, at the end without it) and renumbers
    // the row references, the print ranges and the print header and footer, as one undo step.
    HRESULT place_new_item(IRostel* item, IUnknown* before, IUnknown** ppNew);
    // Inserts `row` before the record of `before`'s row (appends it when there is none).
    void insert_record(std::unique_ptr<SheetItemRow> row, IUnknown* before);
    // Inserts a new row with the item `make_item` makes, as one undo step; S_FALSE (nothing
    // changed) when no item is made.
    HRESULT insert_row(std::unique_ptr<SheetItemRow> row, IUnknown* before,
                       const std::function<HRESULT(IUnknown**)>& make_item, IUnknown** ppNew);
    // A sub-project layer holding copies of what `gather` puts into the sets; the gathered
    // objects leave the current layer when `bDelete` is set.
    HRESULT make_sub_project(const std::function<void(GatheredSets&)>& gather, LONG bDelete, IUnknown** ppUnk);
    // Takes the gathered objects out of the current layer as one undo step.
    void delete_gathered(IUnknown* nodes, IUnknown* acts, IUnknown* comments);
    // Dates from places (re-dating) and places from dates (re-placing) in every layer and print
    // range, in list order.
    void redate_everything();
    void replace_everything();
    // A column of one numbering (with or without the holiday columns) as the column of the same
    // date in the other; unchanged without a time scale or a date.
    LONG column_to_column(LONG column, bool from_shown, bool to_shown) const;
    HRESULT set_happy(LONG on);
    // Every layer of the list but the current one (borrowed), in order.
    void each_other_layer(const std::function<void(IProjLayer*)>& visit) const;
    // The row start tables and the print rows after the item rows changed.
    void refresh_row_tables();

private:
    friend struct PlanworkJson;
    friend class PlanworkParking;
    friend class PlanworkBefore;
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;

    IUnknown* self() { return controlling_unknown(); }
    // One undo step: the guard goes up when it is made; commit() lowers it and commits,
    // revoke() lowers it and drops the step; an untouched step commits when it ends.
    class UndoStep {
    public:
        explicit UndoStep(IQCmdProc* engine);
        ~UndoStep();
        UndoStep(const UndoStep&) = delete;
        UndoStep& operator=(const UndoStep&) = delete;
        void commit();
        void revoke();

    private:
        IQCmdProc* engine_;
    };
    platform::ComPtr<IProjLayer> make_managed_layer(SHORT act_style, SHORT text_style, SHORT date_format,
                                                    SHORT holiday_style);
    void name_new_layer(IProjLayer* layer);
    HRESULT append_layer(IProjLayer* layer);
    // A new layer made, appended and named (without an undo step of its own).
    HRESULT add_new_layer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style,
                          platform::ComPtr<IProjLayer>& made);
    // Initialises the item document: its root named and at least one blank item under it.
    HRESULT init_item_document(LONG blank_lines);
    // Pieces of the project set-up, in the order it runs them.
    HRESULT make_item_document();
    HRESULT fill_sub_items();
    HRESULT time_scale_from_template();
    void adopt_time_scale(const platform::ComPtr<IQTimeScale>& scale);
    void apply_system_fonts();
    void apply_meta_form_fonts();
    void make_form(bool share_master);
    // The meta form's default form as the print form, sized to the system's paper; false when
    // the meta form, its default form or the system's print-form defaults cannot be had.
    bool make_default_form();
    void apply_holiday_view();
    HRESULT make_outlines();
    HRESULT make_print_ranges();
    void release_layer_list();
    HRESULT derive_display_mode_from_time_unit();


    // Makes a new undo engine unless the one held is handing a snapshot back.
    void renew_cmd_proc(bool make_new);
    HRESULT create_parts();
    void release_parts();
    void recalc_sheet_layout()
    {
        ++layout_refreshes_;
        RecalcSheetLayout();
    }
    void optimize_current_layer();
    // The digest of what the schedule computation reads and writes (ScheduleInputs), and the
    // digest the network had after its last computation.
    std::uint64_t schedule_inputs();
    bool schedule_settled_ = false;
    std::uint64_t settled_inputs_ = 0;
    // Every layer of the layer list (borrowed), in order.
    void each_layer(const std::function<void(IProjLayer*)>& visit) const;

    // The parts (see the class comment) and the objects shared with the system and the form.
    platform::ComPtr<IUnknown> form_;
    platform::ComPtr<IRostelDocument> items_;
    platform::ComPtr<IUnknown> sub_items_;
    platform::ComPtr<IProjLayers> layers_;
    platform::ComPtr<IUnknown> print_ranges_;
    platform::ComPtr<IQTimeScale> time_scale_;
    platform::ComPtr<IUnknown> wmaster_, ymaster_;
    platform::ComPtr<IVeltaDrawAttr> draw_attr_;
    platform::ComPtr<IProjTemplate> template_;
    platform::ComPtr<IQCalSet> cal_set_;
    platform::ComPtr<IRostelFieldSet> field_set_;
    platform::ComPtr<IQSysquote> sysquote_;
    platform::ComPtr<IUnknown> ext_data_;
    platform::ComPtr<IVeltaSystem> system_;
    platform::ComPtr<IUnknown> meta_class_;
    platform::ComPtr<IUnknown> sys_draw_obj_;
    std::u16string name_;
    platform::ComPtr<IUnknown> outlines_;
    platform::ComPtr<IProjLayer> current_layer_;
    platform::ComPtr<IUnknown> current_range_;
    platform::ComPtr<IFontDisp> activity_font_, item_font_, cal_font_;
    platform::ComPtr<IUnknown> ref_item_;
    platform::ComPtr<IQCmdProc> cmd_proc_;
    platform::ComPtr<IUnknown> site_;

    SHORT node_radius_ = 0;
    SHORT screen_font_size_ = 12;
    LONG is_critical_ = 0;
    LONG is_show_holiday_ = 1;
    LONG is_optimize_critical_ = 0;
    OLE_COLOR holiday_color_ = 0xC0C0FF;
    SHORT unit_per_page_ = 0;
    LONG format_version_ = 13;
    SHORT page_set_mode_ = 2;
    LONG is_auto_relocate_ = 1;
    LONG is_permanent_ = 0;
    SHORT def_line_shape_ = 5;
    SHORT def_line_style_ = 0;
    SHORT print_header_position_ = -1;
    SHORT print_footer_position_ = -1;
    GUID document_guid_{};
    std::vector<platform::ComPtr<IUnknown>> common_nodes_;  // ICommonNode, one reference each
    CActMapper layer_ids_;
    SHORT view_mode_ = 0;
    LONG current_outside_list_ = 0;
    platform::ComPtr<IUnknown> listed_layer_;  // while a layer outside the list is current: the listed one before it
    int layout_refreshes_ = 0;
    DWORD safety_options_ = 0;
    SheetState sheet_;
    SHORT current_page_ = 1;
    LONG max_page_ = 1;
    // The item area shows its title columns unless a view closes it; the flag is not part of the
    // file, so a project read back opens its item area at the width of its columns.
    LONG is_item_expand_ = 1;
    LONG print_column_width_ = 1;  // the column width the cell size and display mode ask for

    SheetCalendar calendar_;
    SheetCalendarSource calendar_source();
    OLE_COLOR activity_font_color_ = 0;
    OLE_COLOR cal_font_color_ = 0;
    OLE_COLOR item_font_color_ = 0;
    LONG is_prev_month_ = 0;
    LONG is_next_month_ = 0;
    LONG is_prev_week_ = 1;
    LONG is_next_week_ = 1;

    // The project stream: the reader (messages only when `report`; `with_form` false to read the
    // form block and keep no form, as a document put back that had none; `snapshot` for the
    // snapshot layout), its steps, and what older streams bring along. The writer gives a
    // project without a form the block of a blank form (save_blank_form_block), so that every
    // project stream holds the form block the reader reads.
    HRESULT read_project_stream(IStream* stream, bool report, bool with_form, bool snapshot = false);
    HRESULT save_blank_form_block(IStream* stream);
    HRESULT repair_damaged_form(bool report);
    void adopt_holiday_colour();
    void brief_project_template(bool tell_template);
    // The print form a new meta form prepares, and its paper fitted to the system's form
    // defaults; false when one of them is missing.
    bool make_meta_default_form();
    bool fit_form_to_system_paper();
    // One item row per child of the root (the texts for the item columns empty), appended.
    void append_item_rows(IUnknown* root);
    platform::ComPtr<IUnknown> own_sysquote_;  // system strings an older stream brought
    std::optional<std::u16string> ext_json_;
    bool quiet_json_ = false;  // a JSON read being undone shows no messages
    // Drawing into a print form (planwork_draw.cpp).
    FormDrawState draw_state_;
    platform::GdiOwner<HBRUSH> holiday_brush_;
    OLE_COLOR holiday_brush_color_ = 0;
    template <typename Paint> void sheet_step(HDC dc, const RECT& clip, Paint&& paint);
    void begin_sheet_drawing(HDC dc, const RECT& rect, SHORT page, bool whole);
    void end_sheet_drawing(HDC dc);
    LONG clamped_right(LONG right);
    void draw_layers_pass(HDC dc, const RECT& clip, bool first);
    void draw_item_field_grid(HDC dc, const RECT& clip);
    void draw_item_column_texts(HDC dc, const RECT& cell, SHORT& column, IUnknown* field);
    void draw_header_text(HDC dc, const RECT& rect);
    void draw_calendar_band(HDC dc, const RECT& clip, bool text);
    void draw_item_field_border(HDC dc);
    // The font of a text in a column of the item field: the row's own in column 0, else the
    // field's, else the item font.
    platform::ComPtr<IFontDisp> item_text_font(const SheetItemRow* row, IUnknown* field) const;

    platform::ConnectionPoint notify_point_;
    platform::ConnectionPoint* points_[1] = {&notify_point_};

public:
    // ---- files, embedding and snapshots (planwork_file.cpp, planwork_embedding.cpp,
    // planwork_snapshot.cpp) ----
    using PersistentObject::Load;
    using PersistentObject::Save;
    using PlanworkFileFace::Load;
    using PlanworkFileFace::Save;
    // IPersistStorage: the storage's "Contents" stream is the project stream. A null storage is
    // refused, and a save clears the modified state only when it is the document's own storage.
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;

private:
    // The project stream's writer, which also writes the snapshot stream.
    HRESULT write_project_stream(IStream* s, BOOL fClearDirty, bool snapshot, bool report = true);
    // The snapshot's reading around the stream's: fresh parts first, and the steps that bring the
    // restored document up to date last (planwork_snapshot.cpp).
    HRESULT renew_parts_for_snapshot();
    void finish_snapshot_load();
    friend class PlanworkFileFace;
    friend class PlanworkOleFace;
    friend class PlanworkSnapshotFace;
    // ---- the print-form host faces (planwork_sysobj.cpp) ----
    friend class PlanworkSysObj;
    friend class PlanworkSysClass;
    HRESULT query_host_face(REFIID riid, void** ppv);
    PlanworkSysObj sys_obj_face_{this};
    PlanworkSysClass sys_class_face_{this};

public:
    // ---- the project's embedded object and the document's own (planwork_site.cpp) ----
    HRESULT CreateOleObject() override;
    HRESULT InitObject() override;
    HRESULT ObjectRelease() override;
    HRESULT ObjectActivate(SHORT nVerb, HWND hParent) override;
    HRESULT CloneObject() override;
    HRESULT ObjectClose(DWORD dwCloseOption) override;
    HRESULT get_ObjectEx(IUnknown** pVal) override;
    HRESULT put_ObjectEx(IUnknown* newVal) override;
    // The document's own object as a project stream holds it: the object loaded from `storage`.
    void set_own_object(IUnknown* object, common::MemoryStorage storage);
    const PlanworkOwnObject& own_object() const { return own_object_; }

private:
    friend class PlanworkClientSite;
    friend class PlanworkAdviseSink;
    PlanworkOwnObject own_object_;
    PlanworkClientSite client_site_face_{this};
    PlanworkAdviseSink advise_sink_face_{this};

public:
    // ---- the property display (planwork_property.cpp) ----
    HRESULT ShowProperty(HWND hWnd, SHORT nMode) override;

private:
    HRESULT show_holiday_masters(HWND owner, LPCOLESTR caption, std::span<const CLSID> pages, IUnknown* context);
    void fill_term_record();
    // The term record applied to the time scale and the network re-dated; the failure of the
    // application is answered with the holiday columns as they were.
    HRESULT apply_term_record(bool take_name);
    LONG time_scale_columns(bool show_holiday) const;

public:
    // ---- the clipboard (planwork_clipboard.cpp) ----
    HRESULT DoCut() override;
    HRESULT DoCopy() override;
    HRESULT DoCopyParts() override;
    HRESULT DoPaste(IStorage** ppstg) override;
    // The print image (the whole print form as a print-form view draws it) into an enhanced
    // metafile, and the current layer saved into a memory compound storage; each fills the
    // medium only when it made something.
    HRESULT RenderPrintImage(STGMEDIUM& medium);
    HRESULT SaveLayerToStorage(STGMEDIUM& medium);
    // Stores a rendering for a format, in place of an earlier one of that format; the cache
    // takes the medium over.
    HRESULT CacheClipboardMedium(CLIPFORMAT format, const STGMEDIUM& medium);
    const platform::ui::DataCache& clipboard_cache() const { return clip_cache_; }
    // What the document as an embedded object hands out for the clipboard: the format cache
    // filled as a copy fills it, and the document's data object.
    HRESULT ClipboardDataObject(IDataObject** ppDataObject);

private:
    friend class PlanworkDataObject;
    // Fills the format cache for a copy: the layer storage, then the print image unless only the
    // layer is wanted. E_FAIL when no layer storage could be made.
    HRESULT fill_clipboard_cache(bool with_image);
    HRESULT copy_to_clipboard(bool with_image);
    // The schedule drawn into a new metafile over the form area, for formats not cached.
    HRESULT draw_print_image(STGMEDIUM& medium);
    platform::ui::DataCache clip_cache_;
    PlanworkDataObject data_object_face_{this};
};

}  // namespace schedra
