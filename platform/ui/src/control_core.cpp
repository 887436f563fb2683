// The shared behaviour of the controls' faces, and the pre-translate chain.
#include <platform/ui/control.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <QPointer>
#include <QWidget>

#include <map>

namespace platform::ui {

// ---------------------------------------------------------------------------------------------
// Pre-translate chain

namespace {

// An entry pairs a filter with the widget its window had when the filter was set. filter_of
// compares the two again on each lookup, so an entry that no longer fits its window is dropped
// there.
struct FilterEntry {
    QPointer<QWidget> widget;  // a filter dies with its window's widget, whatever the handle
    PreTranslateFilter filter;
};

// The map is a function-local static, built on first use, so it does not depend on the order in
// which other files set up their globals.
std::map<const Window*, FilterEntry>& filters()
{
    static std::map<const Window*, FilterEntry> m;
    return m;
}

// hwnd must be a live window, because its widget is read once an entry is found. The result points
// into the map and goes stale as soon as that entry is erased, which is why pre_translate_message
// copies the filter before running it.
const PreTranslateFilter* filter_of(HWND hwnd)
{
    auto& m = filters();
    auto it = m.find(hwnd);
    if (it == m.end()) return nullptr;
    // Entries are keyed by address, and a later window may get the address of a dead one. The
    // widget check keeps it from inheriting the old filter.
    if (!it->second.widget || it->second.widget != hwnd->widget()) {
        m.erase(it);
        return nullptr;
    }
    return &it->second.filter;
}

// Both tests are closed ranges over message numbers, so what lies between the ends counts too:
// WM_CHAR between the key messages, the button messages between WM_MOUSEMOVE and WM_MOUSEWHEEL.
bool is_input(UINT msg)
{
    return (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL);
}

}  // namespace

// A window has at most one filter: setting another replaces it, and an empty one removes it.
void set_pre_translate(HWND hwnd, PreTranslateFilter filter)
{
    if (!IsWindow(hwnd)) return;
    if (!filter) {
        filters().erase(hwnd);
        return;
    }
    filters()[hwnd] = FilterEntry{hwnd->widget(), std::move(filter)};
}

// Asks the target's filter first, then those of its parents in turn: for an edit in a dialog, the
// edit, the dialog, then the dialog's parent. True means the message is used up and the caller
// must not handle it further.
bool pre_translate_message(MSG* msg)
{
    if (!msg || !IsWindow(msg->hwnd)) return false;
    for (HWND h = msg->hwnd; h; h = h->parent()) {
        if (const PreTranslateFilter* f = filter_of(h)) {
            // The filter may remove itself while it runs.
            const PreTranslateFilter keep = *f;
            if (keep(msg)) return true;
        }
        if (!IsWindow(msg->hwnd)) return true;  // the target went away meanwhile
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Control core

ControlCore::ControlCore() = default;

ControlCore::~ControlCore()
{
    shut_down();
}

// Takes the window down without telling the site. The handle is cleared first, so calls that come
// in meanwhile find no window.
void ControlCore::shut_down() noexcept
{
    if (HWND h = std::exchange(hwnd_, nullptr); IsWindow(h)) {
        // The procedure must go before the window does: window_proc takes a reference to this
        // object, which may already be in its destructor here.
        h->set_proc({});
        DestroyWindow(h);
    }
    in_place_active_ = ui_active_ = false;
}

HRESULT ControlCore::set_client_site(IOleClientSite* site)
{
    client_site_ = ComPtr<IOleClientSite>::borrow(site);
    control_site_ = client_site_.query<IOleControlSite>();
    return S_OK;
}

HRESULT ControlCore::get_client_site(IOleClientSite** out)
{
    return client_site_.copy_to(out);
}

// The save option is ignored. The client site stays set until set_client_site replaces it, so the
// control can be activated again.
HRESULT ControlCore::close(DWORD)
{
    in_place_deactivate();
    return S_OK;
}

// The window argument is not used, as the parent comes from the site. Showing, activating and the
// primary verb share in_place_activate, which decides by the verb whether to take the focus.
HRESULT ControlCore::do_verb(LONG verb, HWND, LPCRECT pos)
{
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
        return in_place_activate(verb, pos);
    case OLEIVERB_HIDE:
        ui_deactivate();
        // Hiding keeps the window and the in-place state. A later show verb finds the control
        // active and makes the window visible again.
        if (IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
        return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        // Foreign windows and property verbs do not exist here.
        return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT ControlCore::get_misc_status(DWORD aspect, DWORD* status)
{
    return OleRegGetMiscStatus(class_id(), aspect, status);
}

// With a null class id the output is still written, but the call fails.
HRESULT ControlCore::get_user_class_id(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = class_id();
    return *out == GUID_NULL ? E_FAIL : S_OK;
}

// Records the size and leaves the window as it is; moving and sizing the window is the work of
// set_object_rects.
HRESULT ControlCore::set_extent(DWORD aspect, SIZEL* size)
{
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    extent = *size;
    return S_OK;
}

HRESULT ControlCore::get_extent(DWORD aspect, SIZEL* size)
{
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = extent;
    return S_OK;
}

HRESULT ControlCore::get_window(HWND* out)
{
    if (!out) return E_POINTER;
    *out = IsWindow(hwnd_) ? hwnd_ : nullptr;
    return *out ? S_OK : E_FAIL;
}

// The first activation asks the site, creates the window and shows it; a later call on an active
// control only moves, shows or focuses it. The interface calls may run foreign code, so the window
// is tested again before each use.
HRESULT ControlCore::in_place_activate(LONG verb, LPCRECT pos)
{
    if (!client_site_) return E_UNEXPECTED;
    if (!in_place_active_) {
        auto site = client_site_.query<IOleInPlaceSite>();
        if (!site) return E_NOINTERFACE;
        // Compared with S_OK and not through FAILED, because a site refuses with S_FALSE, which is
        // a success code.
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        HRESULT hr = site->OnInPlaceActivate();
        if (FAILED(hr)) return hr;
        in_place_site_ = site;
        // Set before the steps that can still fail, so that in_place_deactivate on those paths
        // sends the OnInPlaceDeactivate that matches the call above.
        in_place_active_ = true;

        HWND parent = nullptr;
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> doc;
        RECT p{}, c{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        if (FAILED(hr = site->GetWindow(&parent)) ||
            FAILED(hr = site->GetWindowContext(frame.put(), doc.put(), &p, &c, &info)) || !IsWindow(parent)) {
            in_place_deactivate();
            return FAILED(hr) ? hr : E_FAIL;
        }
        // A rectangle given by the caller wins over the one the site reported.
        if (pos) p = *pos;
        pos_ = p;
        clip_ = c;
        // The control's window carries the id of the window it sits in, so that it reports
        // itself under the id its host gave the control.
        hwnd_ = create_window(
            parent, p, (window_style | WS_CHILD) & ~WS_POPUP,
            [this](HWND h, UINT m, WPARAM w, LPARAM l) { return window_proc(h, m, w, l); }, GetDlgCtrlID(parent));
        if (!hwnd_) {
            in_place_deactivate();
            return E_FAIL;
        }
    } else if (pos) {
        set_object_rects(pos, pos);
    }
    if (IsWindow(hwnd_) && !hwnd_->widget()->isVisible() && (window_style & WS_VISIBLE)) ShowWindow(hwnd_, SW_SHOW);
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !ui_active_ && in_place_site_) {
        // Set before the calls below: SetFocus brings WM_SETFOCUS to window_proc, which would
        // otherwise report the UI activation a second time.
        ui_active_ = true;
        in_place_site_->OnUIActivate();
        if (IsWindow(hwnd_)) SetFocus(hwnd_);
    }
    return S_OK;
}

HRESULT ControlCore::ui_deactivate()
{
    if (!ui_active_) return S_OK;
    ui_active_ = false;
    if (in_place_site_) in_place_site_->OnUIDeactivate(FALSE);
    return S_OK;
}

// Undoes activation in reverse order: UI state, window, then in-place state. It may be called in
// any state, including halfway through a failed activation.
HRESULT ControlCore::in_place_deactivate()
{
    ui_deactivate();
    // Unlike shut_down, this leaves the procedure in place, so message() still sees the window's
    // last messages, though hwnd_ is already null by then.
    if (HWND h = std::exchange(hwnd_, nullptr); IsWindow(h)) DestroyWindow(h);
    if (in_place_active_) {
        in_place_active_ = false;
        // Moved into a local, which holds the site through the call while the member is already
        // empty.
        if (auto site = std::move(in_place_site_)) site->OnInPlaceDeactivate();
    }
    in_place_site_ = nullptr;
    return S_OK;
}

// Without a clip rectangle the position serves as both. SetWindowPos wants a size, so 10, 20, 110,
// 70 becomes 100 by 50 at 10, 20.
HRESULT ControlCore::set_object_rects(LPCRECT pos, LPCRECT clip)
{
    if (!pos) return E_POINTER;
    pos_ = *pos;
    clip_ = clip ? *clip : *pos;
    if (IsWindow(hwnd_))
        SetWindowPos(hwnd_, nullptr, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT ControlCore::on_window_message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (!IsWindow(hwnd_)) return OLE_E_NOT_INPLACEACTIVE;
    const LRESULT r = SendMessage(hwnd_, msg, wp, lp);
    if (result) *result = r;
    return S_OK;
}

HRESULT ControlCore::translate_accelerator(MSG* msg)
{
    if (!msg) return E_POINTER;
    if (!accelerators || !IsWindow(hwnd_)) return S_FALSE;
    return ::TranslateAccelerator(hwnd_, accelerators, msg) ? S_OK : S_FALSE;
}

HRESULT ControlCore::get_control_info(CONTROLINFO* info)
{
    if (!info) return E_POINTER;
    if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = accelerators;
    // With no buffer, CopyAcceleratorTable copies nothing and returns the number of entries.
    info->cAccel = static_cast<USHORT>(accelerators ? CopyAcceleratorTable(accelerators, nullptr, 0) : 0);
    info->dwFlags = control_flags;
    return S_OK;
}

HRESULT ControlCore::on_mnemonic(MSG*)
{
    // A control only takes keys meant for it: those that arrive while it has the focus.
    return IsWindow(hwnd_) && GetFocus() == hwnd_ ? S_OK : S_FALSE;
}

// Without bounds the window's client area is used; with neither there is nothing to draw into. The
// bounds handed to draw() live on this stack frame, so draw() must not keep the pointer.
HRESULT ControlCore::view_draw(DWORD aspect, HDC dc, LPCRECTL bounds, LPCRECTL wbounds)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECTL area{};
    if (bounds) {
        area = *bounds;
    } else if (IsWindow(hwnd_)) {
        RECT r{};
        GetClientRect(hwnd_, &r);
        area = RECTL{r.left, r.top, r.right, r.bottom};
    } else {
        return E_INVALIDARG;
    }
    ATL_DRAWINFO di;
    di.hdcDraw = dc;
    di.prcBounds = &area;
    di.prcWBounds = wbounds;
    return draw(di);
}

// The right and bottom edges are outside: with left 10 and right 110, x = 10 hits and x = 110 does
// not.
HRESULT ControlCore::query_hit_point(DWORD aspect, LPCRECT bounds, POINT pt, DWORD* result)
{
    if (!result) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!bounds) return E_POINTER;
    *result = pt.x >= bounds->left && pt.x < bounds->right && pt.y >= bounds->top && pt.y < bounds->bottom
                  ? HITRESULT_HIT
                  : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT ControlCore::paint(HDC given)
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    RECTL area{r.left, r.top, r.right, r.bottom};
    ATL_DRAWINFO di;
    di.prcBounds = &area;
    // A DC handed over with WM_PAINT is drawn into as it is, as the desktop controls do.
    if (given) {
        di.hdcDraw = given;
        return draw(di);
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return E_FAIL;
    di.hdcDraw = dc;
    // The result is kept so that EndPaint closes BeginPaint even when drawing fails.
    const HRESULT hr = draw(di);
    EndPaint(hwnd_, &ps);
    return hr;
}

// Input goes through the filters first, then focus changes are reported, then message() may take
// the message, and painting and the default handling come last.
LRESULT ControlCore::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Keep the object alive while one of its handlers runs; a handler may release the last
    // outside reference (closing the host, say).
    ComPtr<IUnknown> keep(self());
    if (is_input(msg)) {
        MSG m{hwnd, msg, wp, lp, 0, {}};
        GetCursorPos(&m.pt);
        if (pre_translate_message(&m)) return 0;
        if (!IsWindow(hwnd)) return 0;
    }
    switch (msg) {
    case WM_SETFOCUS:
        if (control_site_) control_site_->OnFocus(TRUE);
        // Focus can arrive by a click or the Tab key without any verb, so UI activation is
        // reported here as well. Losing the focus does not undo it.
        if (in_place_active_ && !ui_active_ && in_place_site_) {
            ui_active_ = true;
            in_place_site_->OnUIActivate();
        }
        break;
    case WM_KILLFOCUS:
        if (control_site_) control_site_->OnFocus(FALSE);
        break;
    default:
        break;
    }
    // Reached with hwnd_ still set when the window is destroyed from outside, such as along with
    // its parent. It is forgotten before message() runs.
    if (msg == WM_DESTROY && hwnd == hwnd_) hwnd_ = nullptr;
    LRESULT result = 0;
    if (message(hwnd, msg, wp, lp, result)) return result;
    if (msg == WM_PAINT) {
        if (IsWindow(hwnd_)) paint(reinterpret_cast<HDC>(wp));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace platform::ui
