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
#include <schedra/iqsheetdc.h>
#include <schedra/not_implemented_faces.h>
#include <span>
#include <string>
#include <vector>

#include "act_mapper.h"
#include "planwork_file_faces.h"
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

// Interfaces of parts whose classes are built elsewhere, reached by identifier only.
inline constexpr IID kIidTablonDocument = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");
inline constexpr IID kIidQSysClass = make_guid("1A4FBDF3-5754-11D3-A7A5-00104B115836");
inline constexpr IID kIidQDrawObj = make_guid("7598CB8E-E00C-11D2-80C2-00104B115836");
inline constexpr IID kIidPrintRanges = make_guid("60607283-5ACB-11D4-A94E-00104B115836");
inline constexpr IID kIidProjOutlines = make_guid("4557FE30-ED97-47B9-8A4D-3A9FBEDB23BA");
inline constexpr IID kIidQGraph = make_guid("1FDCAB96-1170-11D3-A50E-00104B115836");
inline constexpr CLSID kClsidTablonDocument = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID kClsidVeltaMetaForm = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");
inline constexpr IID kIidVeltaMetaForm = make_guid("0D6066B2-5754-11D3-A7A5-00104B115836");
inline constexpr IID kIidTablonSystem = make_guid("00D64C15-A914-11D3-A82D-00104B115836");

// The labels the stock colour and font pages show for the properties of the page selected.
// Selector 15 labels the title's, 16 the item names'; others have none (nullopt).
std::optional<std::u16string> MakeColorAliasList(SHORT selector);
std::optional<std::u16string> MakeFontAliasList(SHORT selector);
// A pattern of our own with its "%0Nd" fields filled in order from the numbers.
std::u16string FormatNumbers(std::u16string_view pattern, std::initializer_list<int> numbers);
// An object property of another class's object read by name, or null.
platform::ComPtr<IUnknown> ObjectByName(IUnknown* object, const char16_t* name);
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
          common::IQReleaseCheckImpl<CPlanwork>, common::IQXmlImpl<CPlanwork>, PlanworkFileFace, PlanworkOleFace,
          PlanworkSnapshotFace> {
public:
    static constexpr const CLSID& kClassId = CLSID_Planwork;
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*);

    CPlanwork();
    ~CPlanwork() override;
    HRESULT final_construct() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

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
    // Lets every shared-node group go, each detached from the document first.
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
    // Lays the screen sheet out to match the form area (in page-set mode 0).
    void DeriveScreenMetrics();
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
    const std::u16string& ext_json() const { return ext_json_; }

private:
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
    bool setup_first_layer();
    HRESULT make_item_document();
    HRESULT fill_sub_items();
    HRESULT time_scale_from_template();
    void adopt_time_scale(const platform::ComPtr<IQTimeScale>& scale);
    void apply_system_fonts();
    void apply_meta_form_fonts();
    void make_form(bool share_master);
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
    int layout_refreshes_ = 0;
    DWORD safety_options_ = 0;
    SheetState sheet_;
    SHORT current_page_ = 1;
    LONG max_page_ = 1;
    LONG is_item_expand_ = 0;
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
    SHORT item_rows_flag_ = 1;

    // The project stream: the reader (messages only when `report`), its steps, and what older
    // streams bring along.
    HRESULT read_project_stream(IStream* stream, bool report, bool snapshot = false);
    HRESULT repair_damaged_form(bool report);
    void adopt_holiday_colour();
    void brief_project_template();
    // The print form a new meta form prepares, and its paper fitted to the system's form
    // defaults; false when one of them is missing.
    bool make_meta_default_form();
    bool fit_form_to_system_paper();
    // One item row per child of the root (the texts for the item columns empty), appended.
    void append_item_rows(IUnknown* root);
    std::u16string ext_json_;
    platform::ComPtr<IUnknown> own_sysquote_;  // system strings an older stream brought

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
};

}  // namespace schedra
