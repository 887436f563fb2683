#pragma once
// The base of a component's control: an object that a container activates in place inside one
// of its windows.
//
//   class CProjView : public platform::ui::ControlObject<CProjView, IProjView, IPropertyNotifySink> {
//   public:
//       HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);                       // required
//       bool on_message(HWND, UINT, WPARAM, LPARAM, LRESULT& result);         // optional
//       HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override;          // any face member
//   };
//
// A control is never windowless: in-place activation makes its window, a generic window that
// translates input, as a child of the site's window; painting the window and IViewObject::Draw
// both call OnDraw with a drawing record for the target DC and bounds; SetObjectRects moves the
// window. Before the control's procedure sees a keyboard or mouse message, the message is offered
// to the pre-translate chain of the windows above it (see set_pre_translate), so that the host
// sees input first.
//
// The faces answer what a control that does nothing special answers; a control replaces any
// member by overriding it and may call the core (control_core()) for the default behaviour.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/ole_control.h>
#include <platform/ui/types.h>

#include <functional>

namespace platform::ui {

// What the container asked to be drawn, and where.
struct ATL_DRAWINFO {
    UINT cbSize = sizeof(ATL_DRAWINFO);
    DWORD dwDrawAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DVTARGETDEVICE* ptd = nullptr;
    HDC hicTargetDev = nullptr;
    HDC hdcDraw = nullptr;
    LPCRECTL prcBounds = nullptr;   // the rectangle to draw into, in the DC's logical units
    LPCRECTL prcWBounds = nullptr;  // the metafile's bounds when drawing into a metafile
    BOOL bOptimize = FALSE;
    BOOL bZoomed = FALSE;
    BOOL bRectInHimetric = FALSE;
    SIZEL ZoomNum{1, 1};
    SIZEL ZoomDen{1, 1};
};

// ---- the pre-translate chain ----
// A window's filter sees input messages meant for itself or for any window below it, before
// them; answering true consumes the message. An empty function removes the filter; a filter goes
// away with its window.
using PreTranslateFilter = std::function<bool(MSG* msg)>;
void set_pre_translate(HWND hwnd, PreTranslateFilter filter);
// Offers the message to the filters from msg->hwnd up to its top-level window, nearest first;
// true when one consumed it. Program message loops call it before dispatching.
bool pre_translate_message(MSG* msg);

// The state and behaviour shared by every control; the faces below forward to it.
class ControlCore {
public:
    ControlCore();
    virtual ~ControlCore();
    ControlCore(const ControlCore&) = delete;
    ControlCore& operator=(const ControlCore&) = delete;

    // ---- hooks the control answers (ControlObject forwards them to the derived class) ----
    virtual HRESULT draw(ATL_DRAWINFO& di) = 0;
    virtual bool message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) = 0;
    virtual IUnknown* self() = 0;
    // The class identifier the registry knows the control by (GetUserClassID, MiscStatus).
    virtual CLSID class_id() const { return GUID_NULL; }

    // ---- state ----
    HWND hwnd() const noexcept { return hwnd_; }
    bool in_place_active() const noexcept { return in_place_active_; }
    bool ui_active() const noexcept { return ui_active_; }
    const RECT& position() const noexcept { return pos_; }
    const RECT& clip() const noexcept { return clip_; }
    IOleClientSite* client_site() const noexcept { return client_site_.get(); }
    IOleInPlaceSite* in_place_site() const noexcept { return in_place_site_.get(); }

    // Window styles of the control's window (WS_CHILD is always added).
    DWORD window_style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The accelerators and the CTRLINFO_ flags that GetControlInfo reports; TranslateAccelerator
    // turns matching keys into WM_COMMAND to the control's window.
    HACCEL accelerators = nullptr;
    DWORD control_flags = 0;
    // Extent in HIMETRIC; the natural extent answers GetNaturalExtent.
    SIZEL extent{5080, 5080};
    SIZEL natural_extent{5080, 5080};

    // ---- default behaviour of the faces ----
    HRESULT set_client_site(IOleClientSite* site);
    HRESULT get_client_site(IOleClientSite** out);
    HRESULT close(DWORD save_option);
    HRESULT do_verb(LONG verb, HWND parent, LPCRECT pos);
    HRESULT get_misc_status(DWORD aspect, DWORD* status);
    HRESULT get_user_class_id(CLSID* out);
    HRESULT set_extent(DWORD aspect, SIZEL* size);
    HRESULT get_extent(DWORD aspect, SIZEL* size);

    HRESULT get_window(HWND* out);
    HRESULT in_place_activate(LONG verb, LPCRECT pos);
    HRESULT in_place_deactivate();
    HRESULT ui_deactivate();
    HRESULT set_object_rects(LPCRECT pos, LPCRECT clip);
    HRESULT on_window_message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

    HRESULT translate_accelerator(MSG* msg);
    HRESULT get_control_info(CONTROLINFO* info);
    HRESULT on_mnemonic(MSG* msg);

    HRESULT view_draw(DWORD aspect, HDC dc, LPCRECTL bounds, LPCRECTL wbounds);
    HRESULT query_hit_point(DWORD aspect, LPCRECT bounds, POINT pt, DWORD* result);

    // Destroys the window without calling back into the derived class (its last release).
    void shut_down() noexcept;

private:
    LRESULT window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HRESULT paint(HDC given);

    ComPtr<IOleClientSite> client_site_;
    ComPtr<IOleInPlaceSite> in_place_site_;
    ComPtr<IOleControlSite> control_site_;
    HWND hwnd_ = nullptr;
    bool in_place_active_ = false;
    bool ui_active_ = false;
    RECT pos_{0, 0, 0, 0};
    RECT clip_{0, 0, 0, 0};
};

// ---- the faces ----

template <typename D> class OleObjectFace : public IOleObject {
public:
    using interface_type = IOleObject;
    HRESULT SetClientSite(IOleClientSite* site) override { return core().set_client_site(site); }
    HRESULT GetClientSite(IOleClientSite** out) override { return core().get_client_site(out); }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD save_option) override { return core().close(save_option); }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, LPCRECT pos) override
    {
        return core().do_verb(verb, parent, pos);
    }
    // The verbs the control's class registers; a class without a registration offers none.
    HRESULT EnumVerbs(IEnumOLEVERB** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        CLSID id{};
        if (FAILED(core().get_user_class_id(&id))) return OLEOBJ_E_NOVERBS;
        const HRESULT hr = OleRegEnumVerbs(id, out);
        return hr == REGDB_E_CLASSNOTREG ? OLEOBJ_E_NOVERBS : hr;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override { return core().get_user_class_id(out); }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override
    {
        if (out) *out = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override { return core().set_extent(aspect, size); }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override { return core().get_extent(aspect, size); }
    HRESULT Advise(IAdviseSink*, DWORD* cookie) override
    {
        if (cookie) *cookie = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override
    {
        if (out) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override { return core().get_misc_status(aspect, status); }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

template <typename D> class InPlaceObjectFace : public IOleInPlaceObjectWindowless {
public:
    using interface_type = IOleInPlaceObjectWindowless;
    HRESULT GetWindow(HWND* out) override { return core().get_window(out); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return core().in_place_deactivate(); }
    HRESULT UIDeactivate() override { return core().ui_deactivate(); }
    HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override { return core().set_object_rects(pos, clip); }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        return core().on_window_message(msg, wp, lp, result);
    }
    HRESULT GetDropTarget(IUnknown** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

template <typename D> class ActiveObjectFace : public IOleInPlaceActiveObject {
public:
    using interface_type = IOleInPlaceActiveObject;
    HRESULT GetWindow(HWND* out) override { return core().get_window(out); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG* msg) override { return core().translate_accelerator(msg); }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

template <typename D> class ControlFace : public IOleControl {
public:
    using interface_type = IOleControl;
    HRESULT GetControlInfo(CONTROLINFO* info) override { return core().get_control_info(info); }
    HRESULT OnMnemonic(MSG* msg) override { return core().on_mnemonic(msg); }
    HRESULT OnAmbientPropertyChange(DISPID) override { return S_OK; }
    HRESULT FreezeEvents(BOOL) override { return S_OK; }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

template <typename D> class ViewObjectFace : public IViewObjectEx {
public:
    using interface_type = IViewObjectEx;
    HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL wbounds,
                 ContinueDrawProc, ULONG_PTR) override
    {
        return core().view_draw(aspect, dc, bounds, wbounds);
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override
    {
        return core().get_extent(aspect, size);
    }
    HRESULT GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT pt, LONG, DWORD* result) override
    {
        return core().query_hit_point(aspect, bounds, pt, result);
    }
    HRESULT QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL size) override
    {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *size = core().natural_extent;
        return S_OK;
    }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

template <typename D> class QuickActivateFace : public IQuickActivate {
public:
    using interface_type = IQuickActivate;
    HRESULT QuickActivate(QACONTAINER*, QACONTROL*) override { return E_NOTIMPL; }
    HRESULT SetContentExtent(LPSIZEL size) override
    {
        return static_cast<D*>(this)->control_core().set_extent(DVASPECT_CONTENT, size);
    }
    HRESULT GetContentExtent(LPSIZEL size) override
    {
        return static_cast<D*>(this)->control_core().get_extent(DVASPECT_CONTENT, size);
    }
};

// Optional document faces of a view control: it is its own single view.
template <typename D> class OleDocumentFace : public IOleDocument {
public:
    using interface_type = IOleDocument;
    HRESULT CreateView(IOleInPlaceSite*, IStream*, DWORD, IOleDocumentView** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocMiscStatus(DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = DOCMISC_NOFILESUPPORT;
        return S_OK;
    }
    HRESULT EnumViews(IEnumOleDocumentViews** e, IOleDocumentView** view) override
    {
        if (e) *e = nullptr;
        if (!view) return E_POINTER;
        return static_cast<D*>(this)->QueryInterface(uuidof<IOleDocumentView>(), reinterpret_cast<void**>(view));
    }
};

template <typename D> class OleDocumentViewFace : public IOleDocumentView {
public:
    using interface_type = IOleDocumentView;
    HRESULT SetInPlaceSite(IOleInPlaceSite*) override { return E_NOTIMPL; }
    HRESULT GetInPlaceSite(IOleInPlaceSite** out) override
    {
        if (!out) return E_POINTER;
        *out = core().in_place_site();
        if (*out) (*out)->AddRef();
        return S_OK;
    }
    HRESULT GetDocument(IUnknown** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetRect(LPRECT rect) override { return rect ? core().set_object_rects(rect, rect) : E_POINTER; }
    HRESULT GetRect(LPRECT rect) override
    {
        if (!rect) return E_POINTER;
        *rect = core().position();
        return S_OK;
    }
    HRESULT SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) override { return E_NOTIMPL; }
    HRESULT Show(BOOL) override { return S_OK; }
    HRESULT UIActivate(BOOL) override { return S_OK; }
    HRESULT Open() override { return E_NOTIMPL; }
    HRESULT CloseView(DWORD) override { return core().in_place_deactivate(); }
    HRESULT SaveViewState(IStream*) override { return E_NOTIMPL; }
    HRESULT ApplyViewState(IStream*) override { return E_NOTIMPL; }
    HRESULT Clone(IOleInPlaceSite*, IOleDocumentView** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    ControlCore& core() { return static_cast<D*>(this)->control_core(); }
};

// A control object: the control's own interfaces first (the first is its identity), then the
// standard control faces.
template <typename Derived, typename... Faces>
class ControlObject
    : public ComObject<Derived, Faces..., OleObjectFace<Derived>, InPlaceObjectFace<Derived>,
                       ActiveObjectFace<Derived>, ControlFace<Derived>, ViewObjectFace<Derived>,
                       QuickActivateFace<Derived>>,
      private ControlCore {
public:
    ControlCore& control_core() noexcept { return *this; }
    const ControlCore& control_core() const noexcept { return *this; }
    HWND control_window() const noexcept { return ControlCore::hwnd(); }

    void final_release() override
    {
        ControlCore::in_place_deactivate();
        ControlCore::set_client_site(nullptr);
    }
    ~ControlObject() override { ControlCore::shut_down(); }

private:
    HRESULT draw(ATL_DRAWINFO& di) override { return static_cast<Derived*>(this)->OnDraw(di); }
    bool message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if constexpr (requires(Derived& d) { d.on_message(hwnd, msg, wp, lp, result); })
            return static_cast<Derived*>(this)->on_message(hwnd, msg, wp, lp, result);
        else
            return false;
    }
    IUnknown* self() override { return this->controlling_unknown(); }
    CLSID class_id() const override
    {
        if constexpr (requires { Derived::control_class_id(); })
            return Derived::control_class_id();
        else
            return GUID_NULL;
    }
};

}  // namespace platform::ui
