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
#include <string>
#include <vector>

#include "act_mapper.h"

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

// The labels the stock colour and font pages show for the properties of the page selected.
// Selector 15 labels the title's, 16 the item names'; others have none (nullopt).
std::optional<std::u16string> MakeColorAliasList(SHORT selector);
std::optional<std::u16string> MakeFontAliasList(SHORT selector);

class CPlanwork final
    : public common::PersistentObject<
          CPlanwork, platform::DispatchImpl<CPlanwork, PlanworkNotImpl<IPlanwork>>, IEnumVARIANT, ISpecifyPropertyPages,
          IPerPropertyBrowsing, IObjectWithSite, IObjectSafety, QSheetDCNotImpl<IQSheetDC>,
          platform::SupportErrorInfoImpl<IID_IPlanwork>, platform::ConnectionPointContainerImpl<CPlanwork>,
          common::IQReleaseCheckImpl<CPlanwork>, common::IQXmlImpl<CPlanwork>> {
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

private:
    HRESULT load_stream(IStream*) override { return E_NOTIMPL; }
    HRESULT save_stream(IStream*, BOOL) override { return E_NOTIMPL; }
    void on_init_new() override;

    IUnknown* self() { return controlling_unknown(); }
    // Makes a new undo engine unless the one held is handing a snapshot back.
    void renew_cmd_proc(bool make_new);
    HRESULT create_parts();
    void release_parts();
    void recalc_sheet_layout() { ++layout_refreshes_; }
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

    platform::ConnectionPoint notify_point_;
    platform::ConnectionPoint* points_[1] = {&notify_point_};
};

}  // namespace schedra
