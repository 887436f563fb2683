#pragma once
// CQGraph (QGraph): the resource graph control. It shows, for one resource name of an attached
// project, the quantity or the amount used per time slot. This class holds the settings with
// their bounds and effects, the line attribute and the two fonts, the attachment to a project
// and the undo bracket it offers its host (Semapho); the data comes from MappedObject.
//
// A write that changes what is drawn marks the control changed and repaints; a write that
// changes which data is gathered (ResName, IsPrinting while attached, UpdateResourceList)
// rebuilds the data at once. No write notifies the project or commits an undo step: a host that
// wants one brackets its writes with Semapho.
#include <common/json_face.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/ui/control.h>
#include <platform/ui/window.h>
#include <platform/xml/dom.h>

#include <array>
#include <functional>
#include <graphel/iqgraph.h>
#include <penline/iqline2.h>
#include <span>

#include "graph_host.h"
#include "mapped_object.h"

namespace graphel {

// IObjectSafety claiming no safe option: the graph reads the documents and embedded objects of
// the project it is attached to, so it does not declare itself safe for untrusted callers.
class GraphSafetyFace : public IObjectSafety {
public:
    using interface_type = IObjectSafety;
    HRESULT GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) override
    {
        if (!supported || !enabled) return E_POINTER;
        *supported = 0;
        *enabled = 0;
        return S_OK;
    }
    HRESULT SetInterfaceSafetyOptions(REFIID, DWORD mask, DWORD enabled) override
    {
        return (mask & enabled) ? E_FAIL : S_OK;
    }
};

// Makes the graph's XML document for a class identifier; tests replace it to reach a system
// without any XML document class. Null restores the platform's documents.
using GraphDomMaker = std::function<HRESULT(const CLSID&, IXMLDOMDocument**)>;
void SetGraphDomMakerForTests(GraphDomMaker maker);

// Shows the stock property frame (the arguments of common::ShowStockPropertyFrame); tests put
// one in its place to see what the graph hands the frame. Null restores the stock frame.
using GraphFrameShower =
    std::function<HRESULT(HWND owner, LPCOLESTR caption, IUnknown** objects, ULONG count, const CLSID* pages,
                          ULONG page_count, IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases)>;
void SetGraphFrameForTests(GraphFrameShower shower);

class CQGraph;
using QGraphFaces =
    platform::ui::ControlObject<CQGraph, platform::DispatchImpl<CQGraph, IQGraph>,
                                common::IPersistStreamInitImpl<CQGraph>, common::IPersistStorageImpl<CQGraph>,
                                platform::SupportErrorInfoImpl<IID_IQGraph>, ISpecifyPropertyPages,
                                IPerPropertyBrowsing, GraphSafetyFace, IPropertyNotifySink,
                                common::IQReleaseCheckImpl<CQGraph>, common::IQXmlImpl<CQGraph>, IQJson>;

// One entry of the graph's property map: the page that edits a property (DISPID_UNKNOWN for a
// page that stands for no single property).
struct GraphPropertyEntry {
    DISPID dispid;
    const CLSID* page;
};
// The property map, in page order.
std::span<const GraphPropertyEntry> GraphPropertyMap();
// The pages of the graph's own property frame, in tab order.
std::span<const CLSID> GraphFramePages();

class CQGraph : public QGraphFaces, public MappedObject {
    using StreamFace = common::IPersistStreamInitImpl<CQGraph>;
    using StorageFace = common::IPersistStorageImpl<CQGraph>;

public:
    static constexpr const CLSID& kClassId = CLSID_QGraph;
    static CLSID control_class_id() { return CLSID_QGraph; }
    static std::span<const platform::DispMember> dispatch_table(const IQGraph*);

    CQGraph() : MappedObject(settings_store_) {}

    HRESULT final_construct() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    // Paints the control: the background when asked for, the chart, and the caption in the strip
    // left of the chart. Nothing while the graph is detached.
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    // The context menu and the double click open the property frame; the window's end detaches.
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The caption beside the chart: "進捗グラフ", or the resource and its total.
    std::u16string CaptionText() const;

    // IPersist, for both persistence faces
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    using StorageFace::InitNew;
    using StorageFace::Load;
    using StorageFace::Save;
    using StreamFace::InitNew;
    using StreamFace::Load;
    using StreamFace::Save;

    // IQGraph
    HRESULT Init() override;
    HRESULT get_ResName(BSTR* pVal) override;
    HRESULT put_ResName(BSTR newVal) override;
    HRESULT SetExtent(SHORT nWidth, SHORT nHeight) override;
    using platform::ui::OleObjectFace<CQGraph>::SetExtent;  // the container's, in HIMETRIC
    HRESULT get_IsReferenceProj(LONG* pVal) override { return read(settings().IsReferenceProj, pVal); }
    HRESULT put_IsReferenceProj(LONG newVal) override { return store(settings().IsReferenceProj, newVal); }
    HRESULT get_CurveGage(SHORT* pVal) override { return read(settings().CurveGage, pVal); }
    HRESULT put_CurveGage(SHORT newVal) override { return put_gauge(settings().CurveGage, newVal); }
    HRESULT get_CurveGageAlign(SHORT* pVal) override { return read(settings().CurveGageAlign, pVal); }
    HRESULT put_CurveGageAlign(SHORT newVal) override { return put_gauge(settings().CurveGageAlign, newVal); }
    HRESULT get_CurveID(SHORT* pVal) override;
    HRESULT put_CurveID(SHORT newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override { return read(settings().Color, pVal); }
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_LowerLimit(OLE_COLOR* pVal) override { return read(settings().LowerLimit, pVal); }
    HRESULT put_LowerLimit(OLE_COLOR newVal) override;
    HRESULT get_UpperLimit(OLE_COLOR* pVal) override { return read(settings().UpperLimit, pVal); }
    HRESULT put_UpperLimit(OLE_COLOR newVal) override;
    HRESULT get_LowerLimitValue(LONG* pVal) override { return read(settings().LowerLimitValue, pVal); }
    HRESULT put_LowerLimitValue(LONG newVal) override;
    HRESULT get_UpperLimitValue(LONG* pVal) override { return read(settings().UpperLimitValue, pVal); }
    HRESULT put_UpperLimitValue(LONG newVal) override;
    HRESULT get_ResCount(SHORT* pVal) override;
    HRESULT get_ResNames(SHORT nIndex, BSTR* pVal) override;
    HRESULT get_IsPrinting(LONG* pVal) override { return read(settings().IsPrinting, pVal); }
    HRESULT put_IsPrinting(LONG newVal) override;
    HRESULT get_TitleFont(IFontDisp** pVal) override { return read_font(title_font_, pVal); }
    HRESULT put_TitleFont(IFontDisp* newVal) override { return put_font(title_font_, newVal); }
    HRESULT get_GageFont(IFontDisp** pVal) override { return read_font(gage_font_, pVal); }
    HRESULT put_GageFont(IFontDisp* newVal) override { return put_font(gage_font_, newVal); }
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_IsMapped(LONG* pVal) override { return read(settings().IsMapped, pVal); }
    HRESULT put_IsMapped(LONG newVal) override { return store_and_repaint(settings().IsMapped, newVal); }
    HRESULT get_Background(LONG* pVal) override { return read(settings().Background, pVal); }
    HRESULT put_Background(LONG newVal) override { return store_and_repaint(settings().Background, newVal); }
    HRESULT get_DateLine(SHORT* pVal) override { return read(settings().DateLine, pVal); }
    HRESULT put_DateLine(SHORT newVal) override;
    HRESULT get_SumUnit(SHORT* pVal) override { return read(settings().SumUnit, pVal); }
    HRESULT put_SumUnit(SHORT newVal) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT get_IsLinkVelta(LONG* pVal) override { return read(settings().IsLinkVelta, pVal); }
    HRESULT put_IsLinkVelta(LONG newVal) override { return store(settings().IsLinkVelta, newVal); }
    HRESULT get_IsLinkDateLine(LONG* pVal) override { return read(settings().IsLinkDateLine, pVal); }
    HRESULT put_IsLinkDateLine(LONG newVal) override { return store(settings().IsLinkDateLine, newVal); }
    HRESULT Attach(IUnknown* pDocUnk) override;
    HRESULT Detach() override;
    HRESULT get_DocVersion(SHORT* pVal) override { return read(settings().DocVersion, pVal); }
    HRESULT put_DocVersion(SHORT newVal) override;
    HRESULT get_DOMVersion(SHORT* pVal) override { return read(dom_version_, pVal); }
    HRESULT get_IsCalOffset(LONG* pVal) override { return read(settings().IsCalOffset, pVal); }
    HRESULT put_IsCalOffset(LONG newVal) override { return store(settings().IsCalOffset, newVal); }
    HRESULT get_IsLayerSep(LONG* pVal) override { return read(settings().IsLayerSep, pVal); }
    HRESULT put_IsLayerSep(LONG newVal) override { return store(settings().IsLayerSep, newVal); }
    HRESULT get_IsSumLate(LONG* pVal) override { return read(settings().IsSumLate, pVal); }
    HRESULT put_IsSumLate(LONG newVal) override { return store(settings().IsSumLate, newVal); }
    HRESULT UpdateResourceList() override;
    HRESULT get_IsShowValue(LONG* pVal) override { return read(settings().IsShowValue, pVal); }
    HRESULT put_IsShowValue(LONG newVal) override { return store(settings().IsShowValue, newVal); }
    HRESULT get_IsShowDateLine(LONG* pVal) override { return read(settings().IsShowDateLine, pVal); }
    HRESULT put_IsShowDateLine(LONG newVal) override { return store(settings().IsShowDateLine, newVal); }
    HRESULT get_IsShowUpperLimit(LONG* pVal) override { return read(settings().IsShowUpperLimit, pVal); }
    HRESULT put_IsShowUpperLimit(LONG newVal) override { return store(settings().IsShowUpperLimit, newVal); }
    HRESULT get_IsShowLowerLimit(LONG* pVal) override { return read(settings().IsShowLowerLimit, pVal); }
    HRESULT put_IsShowLowerLimit(LONG newVal) override { return store(settings().IsShowLowerLimit, newVal); }
    HRESULT get_DisplayStyle(SHORT* pVal) override { return read(settings().DisplayStyle, pVal); }
    HRESULT put_DisplayStyle(SHORT newVal) override;
    HRESULT get_ContentType(SHORT* pVal) override { return read(settings().ContentType, pVal); }
    HRESULT put_ContentType(SHORT newVal) override;
    HRESULT get_IsShowCurveGage(LONG* pVal) override { return read(settings().IsShowCurveGage, pVal); }
    HRESULT put_IsShowCurveGage(LONG newVal) override { return store(settings().IsShowCurveGage, newVal); }
    HRESULT get_IsShowDataGage(LONG* pVal) override { return read(settings().IsShowDataGage, pVal); }
    HRESULT put_IsShowDataGage(LONG newVal) override { return store(settings().IsShowDataGage, newVal); }
    HRESULT get_DataGage(SHORT* pVal) override { return read(settings().DataGage, pVal); }
    HRESULT put_DataGage(SHORT newVal) override { return put_gauge(settings().DataGage, newVal); }
    HRESULT get_DataGageAlign(SHORT* pVal) override { return read(settings().DataGageAlign, pVal); }
    HRESULT put_DataGageAlign(SHORT newVal) override { return put_gauge(settings().DataGageAlign, newVal); }
    HRESULT get_VeltaDateLine(SHORT* pVal) override;
    HRESULT put_VeltaDateLine(SHORT newVal) override;
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT get_MaxLayer(SHORT* pVal) override;
    HRESULT GetLayerInfo(SHORT nIndex, BSTR* pbstrName, LONG* pbShow) override;
    HRESULT get_IsShowLayer(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsShowLayer(SHORT nIndex, LONG newVal) override;
    HRESULT get_IsProgress(LONG* pVal) override { return read(settings().IsProgress, pVal); }
    HRESULT put_IsProgress(LONG newVal) override;
    HRESULT get_CanVisualizeProgress(LONG* pVal) override;
    HRESULT get_BaseOffset(SHORT* pVal) override { return read(settings().BaseOffset, pVal); }
    HRESULT put_BaseOffset(SHORT newVal) override;
    HRESULT get_Semapho(LONG* pVal) override;
    HRESULT put_Semapho(LONG newVal) override;

    // ISpecifyPropertyPages, IPerPropertyBrowsing: from the property map.
    HRESULT GetPages(CAUUID* pPages) override;
    HRESULT GetDisplayString(DISPID, BSTR* pBstr) override
    {
        if (pBstr) *pBstr = nullptr;
        return E_NOTIMPL;
    }
    HRESULT MapPropertyToPage(DISPID dispID, CLSID* pClsid) override;
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override
    {
        if (pCaStringsOut) *pCaStringsOut = {0, nullptr};
        if (pCaCookiesOut) *pCaCookiesOut = {0, nullptr};
        return E_NOTIMPL;
    }
    HRESULT GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }

    // IPropertyNotifySink: the attached project's change notices.
    HRESULT OnChanged(DISPID dispID) override;
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    // IQJson: the graph's settings as a JSON object.
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR, BSTR, BSTR*) override { return S_OK; }
    HRESULT Get(BSTR, BSTR*, BSTR*) override { return S_OK; }

    // IViewObject's Draw stays callable beside the chart's own.
    using platform::ui::ViewObjectFace<CQGraph>::Draw;
    // Draws the chart into the rectangle set with chart_rect(): scales, limit lines and the
    // layers' charts by DisplayStyle and ContentType, over the attached sheet's columns.
    void Draw(HDC dc);
    // A font for one paint made from a title or gauge font: its height follows the form's
    // resolution and, on screen, the project's screen font size. The caller deletes it.
    HFONT CreateDrawingFont(HFONT source);
    // Horizontal scaling for contexts that do not follow the sheet's columns (IsMapped off):
    // sheet units from `source` are drawn into `target`, the first column at `item_field`.
    void SetHorizontalSpans(int source_left, int source_right, int target_left, int target_right, int item_field)
    {
        spans_ = {source_left, source_right, target_left, target_right};
        item_field_start_ = item_field;
    }

    // Clears and prepares the data again.
    void Rebuild();
    GraphSettings& settings() { return settings_store_; }
    const GraphSettings& settings() const { return settings_store_; }
    IQLine2* line() const { return line_.get(); }

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;

private:
    template <typename T> static HRESULT read(const T& value, T* out)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    template <typename T> HRESULT store(T& value, T newVal)
    {
        value = newVal;
        dirty_ = true;
        return S_OK;
    }
    template <typename T> HRESULT store_and_repaint(T& value, T newVal)
    {
        store(value, newVal);
        Repaint();
        return S_OK;
    }
    HRESULT put_gauge(SHORT& value, SHORT newVal);
    HRESULT put_limit_colour(OLE_COLOR& value, OLE_COLOR newVal);
    static HRESULT read_font(const platform::ComPtr<IFontDisp>& font, IFontDisp** out);
    HRESULT put_font(platform::ComPtr<IFontDisp>& font, IFontDisp* newVal);
    void Repaint();
    // The layer at a position of the project's layer list; S_FALSE with none, or FindIndex's
    // failure.
    HRESULT layer_at(SHORT index, platform::ComPtr<IProjLayer>& layer);
    HRESULT create_dom();

    GraphSettings settings_store_;
    platform::ComPtr<IQLine2> line_;
    platform::ComPtr<IFontDisp> title_font_;
    platform::ComPtr<IFontDisp> gage_font_;
    platform::ComPtr<IXMLDOMDocument> dom_;
    platform::ComPtr<IUnknown> draw_object_;  // the print-form draw object that shows the graph
    DWORD cookie_ = 0;
    friend class GraphSysObj;
    friend class GraphSysClass;
    friend class GraphAdviseSink;
    GraphAdviseSink advise_sink_{*this};
    GraphSysObj sys_obj_{*this};
    GraphSysClass sys_class_{*this};
    std::array<int, 4> spans_{0, 0, 0, 0};
    int item_field_start_ = 0;
};

class CQMappedGraph;
using QMappedGraphFaces =
    platform::ui::ControlObject<CQMappedGraph, platform::DispatchImpl<CQMappedGraph, IQMappedGraph>, IAdviseSink>;

// CQMappedGraph (QMappedGraph): a companion control that keeps only its window, repainted when
// the data or the view it is advised on changes.
class CQMappedGraph final : public QMappedGraphFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_QMappedGraph;
    static CLSID control_class_id() { return CLSID_QMappedGraph; }
    static std::span<const platform::DispMember> dispatch_table(const IQMappedGraph*);
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
    HRESULT Init() override;

    // IAdviseSink
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { repaint(); }
    void OnViewChange(DWORD, LONG) override { repaint(); }
    void OnRename(struct IMoniker*) override {}
    void OnSave() override {}
    void OnClose() override {}

private:
    void repaint()
    {
        if (HWND window = control_window()) InvalidateRect(window, nullptr, TRUE);
    }
};

}  // namespace graphel
