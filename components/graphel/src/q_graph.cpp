/*
 * Serves the graph control's automation interface and ties the control to one project at a time.
 * Attach collects the project's faces, subscribes to its property notifications and has the data
 * accumulated; OnChanged answers the notifications with a rebuild, a repaint or a detach, and
 * Detach undoes the whole connection. The property setters check a value and store it in the
 * settings, and those that change the gathered data or the picture go on to Rebuild or Repaint.
 * Layers are addressed by index in the project but by LayerID in the visibility map, with layer_at
 * leading from one to the other.
 */
#include "q_graph.h"

#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/ui/control_site.h>
#include <platform/ui/window.h>

#include <mutex>
#include <penline/ids.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <schedra/iprojlayers.h>
#include <tablonstore/iqdrawobj.h>

#include "graph_strings.h"

namespace graphel {

namespace {

// A local static is built on first use, so a call made during start-up does not depend on the
// order in which files are initialised. The same holds for dom_maker.
std::mutex& dom_maker_lock()
{
    static std::mutex lock;
    return lock;
}

GraphDomMaker& dom_maker()
{
    static GraphDomMaker maker;
    return maker;
}

HRESULT make_dom(const CLSID& clsid, IXMLDOMDocument** out)
{
    GraphDomMaker custom;
    {
        std::lock_guard lock(dom_maker_lock());
        // The maker is copied under the lock and called after it is released. A maker that itself
        // calls SetGraphDomMakerForTests therefore does not deadlock, and one replaced meanwhile
        // lives until its call ends.
        custom = dom_maker();
    }
    if (custom) return custom(clsid, out);
    // The class id only decides whether the request is accepted; the three accepted ids lead to
    // the same CreateXmlDocument call.
    if (clsid != CLSID_DOMDocument && clsid != CLSID_DOMDocument30 && clsid != CLSID_DOMDocument26)
        return REGDB_E_CLASSNOTREG;
    return platform::CreateXmlDocument(out);
}

HRESULT new_font(double points, SHORT weight, platform::ComPtr<IFontDisp>& out)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    // FONTDESC takes a writable name pointer, so the face is copied into a local string, which has
    // to live until the font is created.
    std::u16string face(kGraphFontFace);
    desc.lpstrName = face.data();
    // The size is a CY, an integer scaled by 10000: 16 points become 160000.
    desc.cySize.int64 = static_cast<LONGLONG>(points * 10000);
    desc.sWeight = weight;
    desc.sCharset = 1;
    return OleCreateFontIndirect(&desc, IID_IFontDisp, out.put_void());
}

}  // namespace

// An empty maker brings back the built-in route in make_dom.
void SetGraphDomMakerForTests(GraphDomMaker maker)
{
    std::lock_guard lock(dom_maker_lock());
    dom_maker() = std::move(maker);
}

// Maps dispatch ids to members. Compiled clients keep the numbers and scripts look up the names,
// so an existing id must not be renumbered or given to another member; 9 is not in use here.
std::span<const platform::DispMember> CQGraph::dispatch_table(const IQGraph*)
{
    using C = CQGraph;
    using namespace platform;
    // Static because the returned span only points at the table and is used after this function
    // has ended.
    static const DispMember table[] = {
        disp_method<&C::Init>(1, u"Init"),
        disp_property<&C::get_ResName, &C::put_ResName>(2, u"ResName", VT_BSTR),
        disp_method<static_cast<HRESULT (C::*)(SHORT, SHORT)>(&C::SetExtent)>(3, u"SetExtent"),
        disp_property<&C::get_IsReferenceProj, &C::put_IsReferenceProj>(4, u"IsReferenceProj", VT_I4),
        disp_property<&C::get_CurveGage, &C::put_CurveGage>(5, u"CurveGage", VT_I2),
        disp_property<&C::get_CurveGageAlign, &C::put_CurveGageAlign>(6, u"CurveGageAlign", VT_I2),
        disp_property<&C::get_CurveID, &C::put_CurveID>(7, u"CurveID", VT_I2),
        disp_property<&C::get_Color, &C::put_Color>(8, u"Color", VT_UI4, disp_color),
        disp_property<&C::get_LowerLimit, &C::put_LowerLimit>(10, u"LowerLimit", VT_UI4, disp_color),
        disp_property<&C::get_UpperLimit, &C::put_UpperLimit>(11, u"UpperLimit", VT_UI4, disp_color),
        disp_property<&C::get_LowerLimitValue, &C::put_LowerLimitValue>(12, u"LowerLimitValue", VT_I4),
        disp_property<&C::get_UpperLimitValue, &C::put_UpperLimitValue>(13, u"UpperLimitValue", VT_I4),
        disp_property_get<&C::get_ResCount>(14, u"ResCount", VT_I2),
        disp_property_get<&C::get_ResNames>(15, u"ResNames", VT_BSTR),
        disp_property<&C::get_IsPrinting, &C::put_IsPrinting>(16, u"IsPrinting", VT_I4),
        disp_property<&C::get_TitleFont, &C::put_TitleFont>(17, u"TitleFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_GageFont, &C::put_GageFont>(18, u"GageFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_LineColor, &C::put_LineColor>(19, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_IsMapped, &C::put_IsMapped>(20, u"IsMapped", VT_I4),
        disp_property<&C::get_Background, &C::put_Background>(21, u"Background", VT_I4),
        disp_property<&C::get_DateLine, &C::put_DateLine>(22, u"DateLine", VT_I2),
        disp_property<&C::get_SumUnit, &C::put_SumUnit>(23, u"SumUnit", VT_I2),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(24, u"FrameColor", VT_UI4, disp_color),
        disp_property<&C::get_IsLinkVelta, &C::put_IsLinkVelta>(25, u"IsLinkVelta", VT_I4),
        disp_property<&C::get_IsLinkDateLine, &C::put_IsLinkDateLine>(26, u"IsLinkDateLine", VT_I4),
        disp_method<&C::Attach>(27, u"Attach"),
        disp_method<&C::Detach>(28, u"Detach"),
        disp_property<&C::get_DocVersion, &C::put_DocVersion>(29, u"DocVersion", VT_I2),
        disp_property_get<&C::get_DOMVersion>(30, u"DOMVersion", VT_I2),
        disp_property<&C::get_IsCalOffset, &C::put_IsCalOffset>(31, u"IsCalOffset", VT_I4),
        disp_property<&C::get_IsLayerSep, &C::put_IsLayerSep>(32, u"IsLayerSep", VT_I4),
        disp_property<&C::get_IsSumLate, &C::put_IsSumLate>(33, u"IsSumLate", VT_I4),
        disp_method<&C::UpdateResourceList>(34, u"UpdateResourceList"),
        disp_property<&C::get_IsShowValue, &C::put_IsShowValue>(35, u"IsShowValue", VT_I4),
        disp_property<&C::get_IsShowDateLine, &C::put_IsShowDateLine>(36, u"IsShowDateLine", VT_I4),
        disp_property<&C::get_IsShowUpperLimit, &C::put_IsShowUpperLimit>(37, u"IsShowUpperLimit", VT_I4),
        disp_property<&C::get_IsShowLowerLimit, &C::put_IsShowLowerLimit>(38, u"IsShowLowerLimit", VT_I4),
        disp_property<&C::get_DisplayStyle, &C::put_DisplayStyle>(39, u"DisplayStyle", VT_I2),
        disp_property<&C::get_ContentType, &C::put_ContentType>(40, u"ContentType", VT_I2),
        disp_property<&C::get_IsShowCurveGage, &C::put_IsShowCurveGage>(41, u"IsShowCurveGage", VT_I4),
        disp_property<&C::get_IsShowDataGage, &C::put_IsShowDataGage>(42, u"IsShowDataGage", VT_I4),
        disp_property<&C::get_DataGage, &C::put_DataGage>(43, u"DataGage", VT_I2),
        disp_property<&C::get_DataGageAlign, &C::put_DataGageAlign>(44, u"DataGageAlign", VT_I2),
        disp_property<&C::get_VeltaDateLine, &C::put_VeltaDateLine>(45, u"VeltaDateLine", VT_I2),
        disp_property_get<&C::get_Document>(46, u"Document", VT_UNKNOWN),
        disp_property_get<&C::get_MaxLayer>(47, u"MaxLayer", VT_I2),
        disp_method_byref<&C::GetLayerInfo, VT_BSTR, VT_I4>(48, u"GetLayerInfo"),
        disp_property<&C::get_IsShowLayer, &C::put_IsShowLayer>(49, u"IsShowLayer", VT_I4),
        disp_property<&C::get_IsProgress, &C::put_IsProgress>(50, u"IsProgress", VT_I4),
        disp_property_get<&C::get_CanVisualizeProgress>(51, u"CanVisualizeProgress", VT_I4),
        disp_property<&C::get_BaseOffset, &C::put_BaseOffset>(52, u"BaseOffset", VT_I2),
        disp_property<&C::get_Semapho, &C::put_Semapho>(53, u"Semapho", VT_I4),
    };
    return table;
}

// The line object and the title font are required, and failing to make either fails the
// construction. The gauge font and the XML document are optional, so their results are not
// checked.
HRESULT CQGraph::final_construct()
{
    HRESULT hr = CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line_.put_void());
    if (FAILED(hr)) return hr;
    if (!line_) return E_NOINTERFACE;
    line_->put_IsExType(1);
    line_->put_Color(settings().Color);
    line_->put_Width(2);
    // Without a gauge font the graph draws its gauges in the sheet's units.
    new_font(16, 400, gage_font_);
    if (FAILED(hr = new_font(24, 700, title_font_))) return hr;
    create_dom();
    dirty_ = false;
    return S_OK;
}

// Tries the classes from the highest version down and keeps the first document it gets, together
// with its version. When none can be made dom_version_ stays 0, which switches the accumulation to
// counting mode.
HRESULT CQGraph::create_dom()
{
    struct Candidate {
        const CLSID* clsid;
        SHORT version;
    };
    static const Candidate kCandidates[] = {
        {&CLSID_DOMDocument30, 30}, {&CLSID_DOMDocument26, 26}, {&CLSID_DOMDocument, 2}, {&CLSID_DOMDocument, 1}};
    dom_version_ = 0;
    for (const Candidate& c : kCandidates) {
        platform::ComPtr<IXMLDOMDocument> document;
        if (SUCCEEDED(make_dom(*c.clsid, document.put())) && document) {
            dom_ = std::move(document);
            dom_version_ = c.version;
            return S_OK;
        }
    }
    return S_FALSE;
}

void CQGraph::final_release()
{
    // Has to run before the base class is torn down, while the project's faces and the
    // subscription cookie are still held.
    Detach();
    QGraphFaces::final_release();
}

HRESULT CQGraph::query_extra_interface(REFIID riid, void** ppv)
{
    // Hands out an interface of the held object itself, so its reference count is that object's
    // and not the control's. Nothing held gives E_NOINTERFACE and a null pointer.
    const auto forward = [&](IUnknown* held) -> HRESULT {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return held ? held->QueryInterface(riid, ppv) : E_NOINTERFACE;
    };
    if (riid == IID_IQLine2) return forward(line_.get());
    if (riid == IID_IQDrawObj) return forward(draw_object_.get());
    if (riid == IID_IQSheetDC) return forward(sheet_.get());
    if (riid == IID_IAdviseSink) {
        if (!ppv) return E_POINTER;
        *ppv = static_cast<IAdviseSink*>(&advise_sink_);
        // The sink is a member of the control and has no life of its own, so the reference is
        // counted on the control. The two system faces below work the same way.
        AddRef();
        return S_OK;
    }
    if (riid == IID_IQSysObj || riid == IID_IQSysClass) {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IQSysObj ? static_cast<void*>(static_cast<IQSysObj*>(&sys_obj_))
                                    : static_cast<void*>(static_cast<IQSysClass*>(&sys_class_));
        AddRef();
        return S_OK;
    }
    if (riid == IID_IQCmdProc) {
        platform::ComPtr<IQCmdProc> engine;
        // Asked of the project on each query and not cached, so the answer follows the attached
        // project and is E_NOINTERFACE while detached.
        if (project_) project_->QueryInterface(IID_IQCmdProc, engine.put_void());
        return forward(engine.get());
    }
    return QGraphFaces::query_extra_interface(riid, ppv);
}

HRESULT CQGraph::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_QGraph;
    return S_OK;
}

void CQGraph::on_init_new()
{
    settings().DocVersion = 3;
    settings().IsNewStyle = 1;
}

void CQGraph::Repaint()
{
    if (HWND window = control_window()) InvalidateRect(window, nullptr, TRUE);
}

// Clear comes first because Prepare does nothing without a sheet: a detached control then ends up
// empty instead of showing old records.
void CQGraph::Rebuild()
{
    Clear();
    Prepare();
}

// ---- settings ----

HRESULT CQGraph::get_ResName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // No name and an empty name are different states: with HasResName off the caller gets S_OK and
    // a null string.
    if (!settings().HasResName) return S_OK;
    *pVal = platform::bstr_from(settings().ResName);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQGraph::put_ResName(BSTR newVal)
{
    // An exception must not cross the COM boundary. When the assignment runs out of memory the old
    // name and HasResName both stay as they were.
    try {
        settings().ResName.assign(newVal ? platform::bstr_view(newVal) : std::u16string_view());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // A null string turns the name off, while an empty one counts as a name. Both fields have to
    // be set before Rebuild, which accumulates with the new settings.
    settings().HasResName = newVal != nullptr;
    Rebuild();
    dirty_ = true;
    Repaint();
    return S_OK;
}

HRESULT CQGraph::SetExtent(SHORT nWidth, SHORT nHeight)
{
    HWND window = control_window();
    if (!window) return S_OK;
    dirty_ = true;
    MoveWindow(window, 0, 0, nWidth, nHeight, TRUE);
    Repaint();
    return S_OK;
}

// Shared by the gauge setters: values 0 to 5 are accepted, and S_FALSE tells the caller that the
// value was already set and the control was not marked dirty.
HRESULT CQGraph::put_gauge(SHORT& value, SHORT newVal)
{
    if (newVal < 0 || newVal > 5) return E_INVALIDARG;
    if (newVal == value) return S_FALSE;
    value = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQGraph::get_CurveID(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = CurveIdOfCode(settings().CurveCode);
    return S_OK;
}

// Clients pass a curve id, while the settings hold the curve code; a negative code from the
// conversion means the id is unknown.
HRESULT CQGraph::put_CurveID(SHORT newVal)
{
    const SHORT code = CurveCodeOfId(newVal);
    if (code < 0) return E_INVALIDARG;
    settings().CurveCode = code;
    dirty_ = true;
    return S_OK;
}

HRESULT CQGraph::put_Color(OLE_COLOR newVal)
{
    if (newVal == settings().Color) return S_OK;
    dirty_ = true;
    settings().Color = newVal;
    // The colour is kept twice, in the settings and in the line object, so both have to be changed
    // together.
    line_->put_Color(newVal);
    return S_OK;
}

HRESULT CQGraph::put_limit_colour(OLE_COLOR& value, OLE_COLOR newVal)
{
    if (newVal != value) {
        value = newVal;
        dirty_ = true;
    }
    return S_OK;
}

HRESULT CQGraph::put_LowerLimit(OLE_COLOR newVal)
{
    return put_limit_colour(settings().LowerLimit, newVal);
}

HRESULT CQGraph::put_UpperLimit(OLE_COLOR newVal)
{
    return put_limit_colour(settings().UpperLimit, newVal);
}

HRESULT CQGraph::put_LowerLimitValue(LONG newVal)
{
    // The two limits hold each other in order, so the sequence of calls matters. To go from 0..100
    // to 200..300 the upper limit has to be set first, since a lower limit of 200 is refused while
    // the upper one is 100. Going back down, the lower limit goes first. Equal limits are allowed.
    if (newVal < 0 || newVal > settings().UpperLimitValue) return E_INVALIDARG;
    return store(settings().LowerLimitValue, newVal);
}

HRESULT CQGraph::put_UpperLimitValue(LONG newVal)
{
    if (newVal < 0 || newVal < settings().LowerLimitValue) return E_INVALIDARG;
    return store(settings().UpperLimitValue, newVal);
}

// The count is capped at 32767, the largest SHORT; a plain cast would turn 40000 names into
// -25536.
HRESULT CQGraph::get_ResCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(std::min<std::size_t>(resource_names().size(), 0x7FFF));
    return S_OK;
}

HRESULT CQGraph::get_ResNames(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= resource_names().size()) return E_INVALIDARG;
    *pVal = platform::bstr_from(resource_names()[static_cast<std::size_t>(nIndex)]);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQGraph::put_IsPrinting(LONG newVal)
{
    settings().IsPrinting = newVal;
    dirty_ = true;
    // The sheet is asked for its left column with the printing flag, so the gathered columns have
    // to be read again once the flag has changed.
    if (sheet_) {
        Rebuild();
        Repaint();
    }
    return S_OK;
}

HRESULT CQGraph::read_font(const platform::ComPtr<IFontDisp>& font, IFontDisp** out)
{
    if (!out) return E_POINTER;
    font.copy_to(out);
    return S_OK;
}

// Keeps a clone, so later changes to the caller's font object do not reach the control. A null
// font, or one that can't be cloned, leaves the current font in place and still returns S_OK.
HRESULT CQGraph::put_font(platform::ComPtr<IFontDisp>& font, IFontDisp* newVal)
{
    platform::ComPtr<IFont> given;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IFont, given.put_void())) || !given) return S_OK;
    platform::ComPtr<IFont> copy;
    platform::ComPtr<IFontDisp> kept;
    if (FAILED(given->Clone(copy.put())) || !copy || FAILED(copy->QueryInterface(IID_IFontDisp, kept.put_void())))
        return S_OK;
    font = std::move(kept);
    dirty_ = true;
    return S_OK;
}

HRESULT CQGraph::get_LineColor(OLE_COLOR* pVal)
{
    if (pVal) *pVal = settings().Color;
    return E_NOTIMPL;
}

HRESULT CQGraph::put_LineColor(OLE_COLOR newVal)
{
    settings().Color = newVal;
    if (SUCCEEDED(line_->put_Color(newVal))) dirty_ = true;
    return E_NOTIMPL;
}

HRESULT CQGraph::put_DateLine(SHORT newVal)
{
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 65535 and fails like any
    // value that is too large.
    if (static_cast<USHORT>(newVal) >= kSumUnitKinds) return E_INVALIDARG;
    settings().DateLine = newVal;
    // The link works in one direction: a new date line is copied to SumUnit, but put_SumUnit
    // leaves DateLine alone.
    if (settings().IsLinkDateLine) settings().SumUnit = newVal;
    dirty_ = true;
    Repaint();
    return S_OK;
}

HRESULT CQGraph::put_SumUnit(SHORT newVal)
{
    if (static_cast<USHORT>(newVal) >= kSumUnitKinds) return E_INVALIDARG;
    return store_and_repaint(settings().SumUnit, newVal);
}

HRESULT CQGraph::get_FrameColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The frame colour belongs to the drawing object that hosts the graph and not to the settings.
    // Without a host the getter reports 0 with S_OK, and the setter returns S_FALSE and stores
    // nothing.
    auto host = draw_object_.query<IQDrawObj>();
    return host ? host->get_FrameColor(pVal) : S_OK;
}

HRESULT CQGraph::put_FrameColor(OLE_COLOR newVal)
{
    auto host = draw_object_.query<IQDrawObj>();
    if (!host) return S_FALSE;
    const HRESULT hr = host->put_FrameColor(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT CQGraph::put_DocVersion(SHORT newVal)
{
    if (newVal != 0 && newVal != 1) return E_INVALIDARG;
    settings().DocVersion = newVal;
    settings().IsNewStyle = newVal == 1 ? 1 : 0;
    return S_OK;
}

HRESULT CQGraph::UpdateResourceList()
{
    Rebuild();
    Repaint();
    return S_OK;
}

HRESULT CQGraph::put_DisplayStyle(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    return store_and_repaint(settings().DisplayStyle, newVal);
}

HRESULT CQGraph::put_ContentType(SHORT newVal)
{
    if (newVal < 0 || newVal > 1) return E_INVALIDARG;
    return store_and_repaint(settings().ContentType, newVal);
}

HRESULT CQGraph::get_VeltaDateLine(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    // The project's calendar set has the say while attached; S_FALSE marks a value that comes from
    // the control's own settings instead.
    if (cal_set_) return cal_set_->get_DateLine1(pVal);
    *pVal = settings().DateLine;
    return S_FALSE;
}

HRESULT CQGraph::put_VeltaDateLine(SHORT newVal)
{
    // Without a calendar set the value goes to the control's own date line, with the range check
    // and the SumUnit link of put_DateLine.
    if (!cal_set_) return put_DateLine(newVal);
    if (FAILED(cal_set_->put_DateLine1(newVal))) return S_FALSE;
    dirty_ = true;
    Repaint();
    return S_OK;
}

HRESULT CQGraph::put_IsProgress(LONG newVal)
{
    settings().IsProgress = newVal;
    return S_OK;
}

HRESULT CQGraph::put_BaseOffset(SHORT newVal)
{
    if (static_cast<USHORT>(newVal) > 7) return E_INVALIDARG;
    settings().BaseOffset = newVal;
    return S_OK;
}

// ---- the project ----

HRESULT CQGraph::Init()
{
    // A second call while a project is attached changes nothing.
    if (document_) return S_OK;
    HWND frame = nullptr;
    if (const HRESULT hr = platform::ui::GetInPlaceFrameWindow(control_core().client_site(), &frame); FAILED(hr))
        return hr;
    platform::ComPtr<IUnknown> answer = platform::ui::RequestHostObject(GetParent(frame), 39000);
    platform::ComPtr<IUnknown> document;
    if (answer) answer->QueryInterface(IID_IUnknown, document.put_void());
    // Called even when the host gave no document; Attach then only detaches and reports
    // E_INVALIDARG, which is replaced by E_NOINTERFACE below.
    const HRESULT hr = Attach(document.get());
    return document ? hr : E_NOINTERFACE;
}

HRESULT CQGraph::Attach(IUnknown* pDocUnk)
{
    // document_ holds the object's IUnknown, so this matches only when the caller passes that same
    // pointer. Another interface of the same project goes through a full detach and attach.
    if (pDocUnk && pDocUnk == document_.get()) return S_OK;
    // The old project is let go before the new one is checked, so a refused document leaves the
    // control detached and not on its former project. Passing null therefore detaches too, and
    // then reports E_INVALIDARG.
    if (const HRESULT hr = Detach(); FAILED(hr)) return hr;
    if (!pDocUnk) return E_INVALIDARG;
    // A document that is no project (or lacks a part the graph draws from) is refused and not
    // held: the graph stays detached, and nothing of the refused one is touched afterwards.
    platform::ComPtr<IPlanwork> project;
    if (FAILED(pDocUnk->QueryInterface(IID_IPlanwork, project.put_void())) || !project) return E_NOINTERFACE;
    platform::ComPtr<IQSheetDC> sheet;
    HRESULT hr = pDocUnk->QueryInterface(IID_IQSheetDC, sheet.put_void());
    if (FAILED(hr)) return hr;
    platform::ComPtr<IQCalSet> cal_set;
    if (FAILED(hr = pDocUnk->QueryInterface(IID_IQCalSet, cal_set.put_void()))) return hr;
    // Only tests that the project has a command engine; the pointer is dropped and later calls ask
    // the project again.
    platform::ComPtr<IQCmdProc> engine;
    if (FAILED(hr = pDocUnk->QueryInterface(IID_IQCmdProc, engine.put_void()))) return hr;
    pDocUnk->QueryInterface(IID_IUnknown, document_.put_void());
    sheet_ = sheet;
    cal_set_ = std::move(cal_set);
    // The order carries the value through both links: with both on, a calendar date line of 2
    // first becomes DateLine 2 and then SumUnit 2.
    if (settings().IsLinkVelta && cal_set_) cal_set_->get_DateLine1(&settings().DateLine);
    if (settings().IsLinkDateLine) settings().SumUnit = settings().DateLine;

    platform::ComPtr<IConnectionPointContainer> container;
    platform::ComPtr<IConnectionPoint> point;
    hr = pDocUnk->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (SUCCEEDED(hr) && container) hr = container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    if (SUCCEEDED(hr) && point) hr = point->Advise(controlling_unknown(), &cookie_);
    // A cookie of 0 means no subscription, and Detach then skips Unadvise. A failed subscription
    // does not undo the attachment: the data is still prepared, and the failure is returned at the
    // end.
    if (FAILED(hr)) cookie_ = 0;

    project_ = std::move(project);
    if (sheet_) {
        chart_rect() = RECT{0, 0, 0, 0};
        Prepare();
    }
    return hr;
}

HRESULT CQGraph::Detach()
{
    // Unadvise is reached through document_, so it has to come before the faces are released.
    // After one run the cookie is 0 and the pointers are null, so a second call finds nothing left
    // to undo.
    if (document_ && cookie_) {
        platform::ComPtr<IConnectionPointContainer> container;
        platform::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(document_->QueryInterface(IID_IConnectionPointContainer, container.put_void())) && container &&
            SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point)
            point->Unadvise(cookie_);
    }
    cookie_ = 0;
    // The layer records hold interfaces of the project's layers and activities, so they are
    // dropped before the project itself.
    Clear();
    project_.reset();
    sheet_.reset();
    cal_set_.reset();
    document_.reset();
    draw_object_.reset();
    FreeProgress();
    return S_OK;
}

// Sorts notifications by id: -11 rebuilds even when the control is hidden, -3 and -4 only repaint,
// -2 detaches, and other ids rebuild and repaint. That last group is ignored while the window is
// hidden or missing, so the records then keep their state until the next rebuild.
HRESULT CQGraph::OnChanged(DISPID dispID)
{
    HWND window = control_window();
    const bool visible = window && IsWindowVisible(window);
    switch (dispID) {
    case -11: Rebuild(); break;
    case -4:
    case -3:
        if (visible) Repaint();
        break;
    case -2: Detach(); break;
    default:
        if (visible) {
            Rebuild();
            Repaint();
        }
        break;
    }
    return S_OK;
}

HRESULT CQGraph::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!document_) return S_FALSE;
    return document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT CQGraph::get_MaxLayer(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    platform::ComPtr<IProjLayers> layers;
    if (!project_ || FAILED(project_->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return S_FALSE;
    return layers->get_Count(pVal);
}

// Finds a layer by its index in the project. S_FALSE means that no project is attached or the item
// is no layer, while a failure of the lookup itself is passed on. Callers have to compare with
// S_OK, since S_FALSE also counts as success.
HRESULT CQGraph::layer_at(SHORT index, platform::ComPtr<IProjLayer>& layer)
{
    layer.reset();
    platform::ComPtr<IProjLayers> layers;
    if (!project_ || FAILED(project_->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return S_FALSE;
    auto list = layers.query<IRostel>();
    if (!list) return S_FALSE;
    platform::ComPtr<IUnknown> item;
    if (const HRESULT hr = list->FindIndex(index, item.put()); FAILED(hr)) return hr;
    layer = item.query<IProjLayer>();
    return layer ? S_OK : S_FALSE;
}

HRESULT CQGraph::GetLayerInfo(SHORT nIndex, BSTR* pbstrName, LONG* pbShow)
{
    if (!pbstrName || !pbShow) return E_POINTER;
    // An empty map means it has not been built yet, so it is filled on first need.
    if (visibility_map().empty()) BuildVisibilityMap();
    platform::ComPtr<IProjLayer> layer;
    const HRESULT hr = layer_at(nIndex, layer);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) {
        *pbstrName = platform::bstr_from(u"");
        *pbShow = 0;
        return S_FALSE;
    }
    layer->get_Name(pbstrName);
    // If the map is still empty after that, the layer's own curve flag answers; otherwise the map
    // decides, and a layer it does not list counts as not shown.
    if (visibility_map().empty()) {
        layer->get_IsShowCurve(pbShow);
    } else {
        SHORT id = 0;
        layer->get_LayerID(&id);
        const auto found = visibility_map().find(id);
        *pbShow = found != visibility_map().end() && found->second == 1 ? 1 : 0;
    }
    return S_OK;
}

HRESULT CQGraph::get_IsShowLayer(SHORT nIndex, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (visibility_map().empty()) BuildVisibilityMap();
    platform::ComPtr<IProjLayer> layer;
    if (layer_at(nIndex, layer) != S_OK) return S_FALSE;
    SHORT id = 0;
    layer->get_LayerID(&id);
    const auto found = visibility_map().find(id);
    *pVal = found != visibility_map().end() && found->second == 1 ? 1 : 0;
    return S_OK;
}

HRESULT CQGraph::put_IsShowLayer(SHORT nIndex, LONG newVal)
{
    platform::ComPtr<IProjLayer> layer;
    if (layer_at(nIndex, layer) != S_OK) return S_FALSE;
    SHORT id = 0;
    layer->get_LayerID(&id);
    // Keyed by LayerID, so the choice stays with the layer when its index changes. Any nonzero
    // value is stored as 1, the value the getters compare with. Nothing is rebuilt or repainted
    // here; UpdateResourceList does both.
    visibility_map()[id] = static_cast<SHORT>(newVal ? 1 : 0);
    return S_OK;
}

HRESULT CQGraph::get_CanVisualizeProgress(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    platform::ComPtr<IUnknown> master;
    // The search result is also the return value, so a project without a progress master gives 0
    // together with S_FALSE.
    const HRESULT hr = FindProgressMaster(master.put());
    *pVal = hr == S_OK && master ? 1 : 0;
    return hr;
}

HRESULT CQGraph::get_Semapho(LONG*)
{
    platform::ComPtr<IQCmdProc> engine;
    if (!project_ || FAILED(project_->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) return S_FALSE;
    engine->Revoke();
    engine->Commit();
    return S_OK;
}

HRESULT CQGraph::put_Semapho(LONG newVal)
{
    platform::ComPtr<IQCmdProc> engine;
    if (!project_ || FAILED(project_->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) return S_FALSE;
    engine->SetSemapho(newVal);
    // Setting 0 also commits, after the new value has reached the engine; a nonzero value leaves
    // the commit to a later call.
    if (newVal == 0) engine->Commit();
    return S_OK;
}

// ---- the companion control ----

std::span<const platform::DispMember> CQMappedGraph::dispatch_table(const IQMappedGraph*)
{
    using C = CQMappedGraph;
    using namespace platform;
    static const DispMember table[] = {disp_method<&C::Init>(1, u"Init")};
    return table;
}

HRESULT CQMappedGraph::Init()
{
    // A control that already has its window needs nothing more, so its site is not consulted.
    if (control_window()) return S_OK;
    platform::ComPtr<IOleInPlaceSite> site;
    IOleClientSite* client = control_core().client_site();
    if (!client || FAILED(client->QueryInterface(IID_IOleInPlaceSite, site.put_void())) || !site) return E_FAIL;
    HWND frame = nullptr;
    const HRESULT hr = platform::ui::GetInPlaceFrameWindow(control_core().client_site(), &frame);
    return FAILED(hr) ? hr : E_FAIL;
}

}  // namespace graphel
