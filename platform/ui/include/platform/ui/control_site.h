#pragma once
// Hosting a component's control in a window.
//
//   platform::ui::ControlWindow site;
//   site.CreateControl(CLSID_ProjView, u"ProjView", WS_CHILD | WS_VISIBLE | 0x200, rect, view, 0xE900);
//   auto pv = site.control<IProjView>();
//
// CreateControl makes a site window with the caller's id, style and rectangle as a child of the
// host, creates the control by CLSID (or by ProgID or "{...}" text), gives it the site and
// activates it in place, so that the control's window becomes a child of the site window. The
// control follows the site window's size. What the control tells its parent window (WM_COMMAND,
// WM_NOTIFY, WM_CONTEXTMENU and private messages from WM_USER up) reaches the host, and the
// in-place frame of the site answers the host window, so requests sent to the frame
// (HostObjectRequest) reach the host too; a status text the control gives its frame
// (IOleInPlaceFrame::SetStatusText) reaches the host as WM_SETMESSAGESTRING. Destroying the site
// window, or the host, closes and releases the control.
#include <platform/com/com_ptr.h>
#include <platform/com/ole_control.h>
#include <platform/ui/types.h>

// To a control's host: lParam is the status bar's text (a C string), null or empty for the idle
// text.
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;

namespace platform::ui {

class ControlSite;

class ControlWindow {
public:
    ControlWindow();
    ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HRESULT CreateControl(REFCLSID clsid, LPCWSTR window_name, DWORD style, const RECT& rect, HWND parent, UINT id);
    // `class_name` is a ProgID ("Lib.Class.1" or "Lib.Class") or a "{...}" CLSID text.
    HRESULT CreateControl(LPCOLESTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect, HWND parent,
                          UINT id);

    // The site window (null before creation and after destruction).
    HWND hwnd() const;
    HWND GetSafeHwnd() const { return hwnd(); }
    // The control (lent, no reference); null when there is none.
    IUnknown* GetControlUnknown() const;
    template <typename I> ComPtr<I> control() const
    {
        ComPtr<I> r;
        if (IUnknown* u = GetControlUnknown()) u->QueryInterface(uuidof<I>(), r.put_void());
        return r;
    }
    // Closes and releases the control and destroys the site window.
    BOOL DestroyWindow();

private:
    ComPtr<ControlSite> site_;
};

// ---- host objects ----
// A hosted control asks its container for an object by sending WM_NOTIFY to the container's
// in-place frame window, with the object's identifier as wParam and this record as lParam. The
// container writes a pointer it has added a reference to, or leaves the slot empty; the sender
// releases what it gets.
struct HostObjectRequest {
    NMHDR hdr;
    IUnknown* punk;
};
inline constexpr UINT kHostObjectFirst = 39000;
inline constexpr UINT kHostObjectLast = 39006;

// The window of the client site's in-place frame, through IOleInPlaceSite::GetWindowContext.
HRESULT GetInPlaceFrameWindow(IOleClientSite* site, HWND* frame);
// Sends the request `id` to `frame` and answers what came back (null when nothing did).
ComPtr<IUnknown> RequestHostObject(HWND frame, UINT id);
// For containers: puts `object` (a new reference) into the request record of a WM_NOTIFY.
void AnswerHostObject(LPARAM request, IUnknown* object);

}  // namespace platform::ui
