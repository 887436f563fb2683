// The container side of control hosting: the site window, its client site and its in-place frame.
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/control_site.h>
#include <platform/ui/window.h>

#include <string>

namespace platform::ui {

namespace {

// The in-place frame a site hands to its control: its window is the host, so that whatever the
// control sends to its frame reaches the hosting view or pane. Menus are never merged.
class HostFrame final : public ComObject<HostFrame, IOleInPlaceFrame> {
public:
    // The host is a plain handle that does not keep its window alive. A control may hold the frame
    // longer than the host exists, so the handle is tested at each use.
    explicit HostFrame(HWND host) : host_(host) {}

    HRESULT GetWindow(HWND* out) override
    {
        if (!out) return E_POINTER;
        *out = IsWindow(host_) ? host_ : nullptr;
        return *out ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Tells the control that there is no room for its tool bars in this frame.
    HRESULT GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT SetStatusText(LPCOLESTR text) override
    {
        // The host shows it in its frame's status bar, when it has one.
        if (IsWindow(host_)) SendMessage(host_, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text));
        return S_OK;
    }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the key was not used here, so the control goes on with it.
    HRESULT TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }

private:
    HWND host_;
};

RECT client_rect(HWND hwnd)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
}

// The control's parent is the site window, yet its notifications are meant for the host. These
// messages are passed up as they are; the last test takes in WM_USER and everything above it,
// private and registered messages included.
bool forwarded_to_host(UINT msg)
{
    return msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_CONTEXTMENU || msg >= WM_USER;
}

}  // namespace

// Stands between one control and the window it lives in. create() brings the control up, proc()
// serves the window's messages, and close() takes the control down. Site and control hold
// references to each other, and it is close() that breaks that ring. The window's procedure holds
// the site too, until WM_DESTROY clears it.
class ControlSite final : public ComObject<ControlSite, IOleClientSite, IOleInPlaceSite, IOleControlSite> {
public:
    HRESULT create(REFCLSID clsid, HWND window)
    {
        // Set first, because the control calls back during DoVerb and CanInPlaceActivate and
        // GetWindowContext answer from it.
        window_ = window;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object_.put_void());
        if (FAILED(hr)) return hr;
        // The site comes before InitNew and activation, so that the control can reach its
        // container in both. On a failure from here on the object stays set; the caller destroys
        // the window, and WM_DESTROY then runs close().
        if (FAILED(hr = object_->SetClientSite(this))) return hr;
        // Optional: a control without IPersistStreamInit is simply not initialised this way.
        if (auto init = object_.query<IPersistStreamInit>()) {
            if (FAILED(hr = init->InitNew())) return hr;
        }
        const RECT r = client_rect(window_);
        SIZEL size{himetric_from_pixels(r.right - r.left), himetric_from_pixels(r.bottom - r.top)};
        object_->SetExtent(DVASPECT_CONTENT, &size);
        if (FAILED(hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &r))) return hr;
        // Fetched last, so a WM_SIZE that arrives during activation does not reach a control that
        // is only half up.
        in_place_ = object_.query<IOleInPlaceObject>();
        return S_OK;
    }

    // Closes and releases the control; the site forgets its window.
    void close()
    {
        // Reached from ControlWindow::DestroyWindow and again from the WM_DESTROY that follows it.
        // The flag is not reset, so a site serves one control and cannot be used again.
        if (closing_) return;
        closing_ = true;
        // Moved out first, so control() already answers null while the control runs its closing
        // code.
        if (auto obj = std::move(object_)) {
            if (in_place_) in_place_->InPlaceDeactivate();
            obj->Close(OLECLOSE_NOSAVE);
            // Makes the control let go of this site; otherwise the two would keep each other
            // alive.
            obj->SetClientSite(nullptr);
        }
        in_place_ = nullptr;
        window_ = nullptr;
    }

    // Gives null once the site is closed or its window is gone, so callers need no test of their
    // own.
    HWND window() const { return IsWindow(window_) ? window_ : nullptr; }
    IUnknown* control() const { return object_.get(); }

    LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        case WM_SIZE:
            // The control fills the site, so the new client area is both its position and its
            // clip. Before activation has finished there is nothing to size.
            if (in_place_) {
                const RECT r = client_rect(hwnd);
                in_place_->SetObjectRects(&r, &r);
            }
            return 0;
        case WM_SETFOCUS: {
            HWND child = nullptr;
            // The site window does not keep the focus for itself but hands it to the control's
            // window, if it has one.
            if (in_place_ && SUCCEEDED(in_place_->GetWindow(&child)) && IsWindow(child)) SetFocus(child);
            return 0;
        }
        case WM_DESTROY: {
            // Clearing the procedure below drops the reference it holds, which may be the last
            // one. This one keeps the site alive until the method returns.
            ComPtr<ControlSite> keep(this);
            close();
            hwnd->set_proc({});
            return 0;
        }
        default:
            // Without a parent the message falls through to the default handling.
            if (forwarded_to_host(msg))
                if (HWND host = GetParent(hwnd)) return SendMessage(host, msg, wp, lp);
            return DefWindowProc(hwnd, msg, wp, lp);
        }
    }

    // IOleWindow
    HRESULT GetWindow(HWND* out) override
    {
        if (!out) return E_POINTER;
        *out = window();
        return *out ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleClientSite
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer** out) override
    {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT CanInPlaceActivate() override { return window() ? S_OK : S_FALSE; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                             LPOLEINPLACEFRAMEINFO info) override
    {
        // Both outputs are cleared before anything can fail, so the caller is not left with stale
        // pointers.
        if (frame) *frame = nullptr;
        if (doc) *doc = nullptr;
        if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
        // The site must have a live window and that window a parent, which becomes the frame
        // window.
        HWND w = window();
        HWND host = w ? GetParent(w) : nullptr;
        if (!host) return E_FAIL;
        *frame = HostFrame::make(host).detach();
        // The frame's one reference now belongs to the caller. doc stays null, which in OLE means
        // that the document window and the frame window are the same.
        if (!*frame) return E_OUTOFMEMORY;
        *pos = *clip = client_rect(w);
        info->cb = sizeof(OLEINPLACEFRAMEINFO);
        info->fMDIApp = FALSE;
        info->hwndFrame = host;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    // The control gets the rectangle it asks for, with no clipping to the site.
    HRESULT OnPosRectChange(LPCRECT pos) override
    {
        if (!pos) return E_POINTER;
        return in_place_ ? in_place_->SetObjectRects(pos, pos) : E_UNEXPECTED;
    }

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL* himetric, POINT* container, DWORD flags) override
    {
        if (!himetric || !container) return E_POINTER;
        // Converts scale only, without any offset, so the same code serves positions and sizes. If
        // both direction flags are set, this one wins.
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            container->x = pixels_from_himetric(himetric->x);
            container->y = pixels_from_himetric(himetric->y);
        } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
            himetric->x = himetric_from_pixels(container->x);
            himetric->y = himetric_from_pixels(container->y);
        } else {
            return E_INVALIDARG;
        }
        return S_OK;
    }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

private:
    HWND window_ = nullptr;
    ComPtr<IOleObject> object_;
    ComPtr<IOleInPlaceObject> in_place_;
    bool closing_ = false;
};

ControlWindow::ControlWindow() = default;

// A control still open is closed here together with its window, so the owner need not call
// DestroyWindow first.
ControlWindow::~ControlWindow()
{
    DestroyWindow();
}

// The window is made before the control, because activation asks the site for it. The object
// itself takes hold of the site at the very end, so hwnd() and GetControlUnknown() answer null
// while the control is still starting.
HRESULT ControlWindow::CreateControl(REFCLSID clsid, LPCWSTR window_name, DWORD style, const RECT& rect, HWND parent,
                                     UINT id)
{
    if (hwnd()) return E_UNEXPECTED;  // one control per site
    if (!IsWindow(parent)) return E_INVALIDARG;
    auto site = ControlSite::make();
    if (!site) return E_OUTOFMEMORY;
    // This copy goes into the window's procedure, so the site lasts as long as its window can
    // still send it messages.
    ComPtr<ControlSite> held = site;
    HWND w = create_window(
        parent, rect, (style | WS_CHILD) & ~WS_POPUP,
        [held](HWND h, UINT m, WPARAM wp, LPARAM lp) { return held->proc(h, m, wp, lp); }, static_cast<int>(id));
    if (!w) return E_FAIL;
    if (window_name) SetWindowText(w, window_name);
    const HRESULT hr = site->create(clsid, w);
    if (FAILED(hr)) {
        ::DestroyWindow(w);
        // The window's WM_DESTROY runs the site's close(), which releases a control that got only
        // part of the way.
        return hr;
    }
    site_ = std::move(site);
    return S_OK;
}

// Takes either form of class name: one that starts with a brace is parsed as a class id, anything
// else is looked up as a ProgID.
HRESULT ControlWindow::CreateControl(LPCOLESTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect,
                                     HWND parent, UINT id)
{
    if (!class_name || !*class_name) return E_INVALIDARG;
    CLSID clsid{};
    const HRESULT hr =
        class_name[0] == u'{' ? CLSIDFromString(class_name, &clsid) : CLSIDFromProgID(class_name, &clsid);
    if (FAILED(hr)) return hr;
    return CreateControl(clsid, window_name, style, rect, parent, id);
}

HWND ControlWindow::hwnd() const
{
    return site_ ? site_->window() : nullptr;
}

// The pointer comes without a reference of its own; a caller that keeps it must add one.
IUnknown* ControlWindow::GetControlUnknown() const
{
    return site_ ? site_->control() : nullptr;
}

// The member is emptied first, so a repeated or nested call returns FALSE at once. The control is
// closed while its window still exists, and the window goes after it.
BOOL ControlWindow::DestroyWindow()
{
    auto site = std::move(site_);
    if (!site) return FALSE;
    // Read before close(), which makes the site forget its window.
    HWND w = site->window();
    site->close();
    return w ? ::DestroyWindow(w) : TRUE;
}

// ---- host objects ----

HRESULT GetInPlaceFrameWindow(IOleClientSite* client, HWND* frame)
{
    if (!frame) return E_POINTER;
    *frame = nullptr;
    if (!client) return E_UNEXPECTED;
    // The site is asked for its whole window context just to reach the frame. The frame object is
    // released on return, and only its window handle is handed out.
    ComPtr<IOleInPlaceSite> site;
    HRESULT hr = client->QueryInterface(IID_PPV_ARGS(site.put()));
    if (FAILED(hr)) return hr;
    ComPtr<IOleInPlaceFrame> f;
    ComPtr<IOleInPlaceUIWindow> doc;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    if (FAILED(hr = site->GetWindowContext(f.put(), doc.put(), &pos, &clip, &info))) return hr;
    if (!f) return E_FAIL;
    return f->GetWindow(frame);
}

// Asks the frame for an object by a WM_NOTIFY that has the id as both control id and code. The
// request can live on the stack because SendMessage returns after it has been handled. If nobody
// answers, the result is empty.
ComPtr<IUnknown> RequestHostObject(HWND frame, UINT id)
{
    if (!IsWindow(frame)) return {};
    HostObjectRequest request{{frame, id, id}, nullptr};
    SendMessage(frame, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&request));
    // Takes over the reference that AnswerHostObject added, without adding another.
    return ComPtr<IUnknown>::adopt(request.punk);
}

// Called by the receiver of the request while it handles the WM_NOTIFY, since the request is gone
// once the sender returns. A null object is a valid answer and means there is none.
void AnswerHostObject(LPARAM request, IUnknown* object)
{
    auto* r = reinterpret_cast<HostObjectRequest*>(request);
    if (!r) return;
    if (object) object->AddRef();
    r->punk = object;
}

}  // namespace platform::ui
