#pragma once
// Windows over Qt widgets.
//
// An HWND points at a Window object that wraps one QWidget and lives exactly as long as it. A
// window answers messages through its procedure: either the default behaviour of its kind (a
// control answers its CB_/LB_/EM_... messages) or a procedure set with set_proc, which may call
// DefWindowProc for what it does not handle. Controls tell their parent about changes with
// WM_COMMAND and WM_NOTIFY, sent at once as the desktop controls do.
//
// Posted messages go to one process-wide queue and are delivered in order from the Qt event
// loop, always after the poster has returned. GetMessage/PeekMessage read the same queue; while
// a caller runs such a loop, mouse and key input of windows that translate input is queued too
// (so a capture loop sees WM_MOUSEMOVE and WM_LBUTTONUP as it expects).
#include <platform/ui/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;
class QEvent;

namespace platform::ui {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

class WindowAnchor;

class Window {
public:
    Window(QWidget* widget, int id, DWORD style, DWORD ex_style = 0);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* widget() const noexcept { return widget_; }
    int id() const noexcept { return id_; }
    void set_id(int id);
    DWORD style() const noexcept { return style_; }
    DWORD ex_style() const noexcept { return ex_style_; }
    // The nearest ancestor widget that is a window.
    HWND parent() const;
    LONG_PTR user_data = 0;
    // The value a dialog procedure leaves for WM_NOTIFY (DWLP_MSGRESULT).
    LONG_PTR msg_result = 0;

    // Delivers a message through the procedure (or the default behaviour).
    LRESULT dispatch(UINT msg, WPARAM wp, LPARAM lp);
    // The behaviour of this kind of window; generic windows answer text, enable and show.
    virtual LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp);
    // Replaces the procedure and answers the previous one (empty: default behaviour).
    WindowProc set_proc(WindowProc proc);

    // Sends WM_COMMAND (MAKEWPARAM(id, code), this) to the parent.
    LRESULT notify_command(WORD code);
    // Fills hwndFrom and idFrom and sends WM_NOTIFY to the parent.
    LRESULT notify(NMHDR& hdr, UINT code);

    // Generic windows translate Qt input (mouse, keys, focus, size) into window messages.
    void set_translate_input(bool on) noexcept { translate_input_ = on; }
    bool translate_input() const noexcept { return translate_input_; }

    // Style changes go through WM_STYLECHANGING/WM_STYLECHANGED; controls apply what they can.
    void change_style(int which, DWORD value);

    // Set while a control changes itself on request, so that programmatic changes do not raise
    // the notifications that only user input raises.
    bool updating() const noexcept { return updating_ > 0; }

    // Hook for control kinds: Qt events of the widget before default handling.
    virtual bool on_event(QEvent* event);
    // Hook for control kinds that translate their input: each input message about to be queued
    // or delivered with the Qt event behind it (`first` for the event's first message), so that
    // the control can answer those messages later by replaying the event.
    virtual void on_input_translated(const QEvent* event, UINT msg, WPARAM wp, bool first);
    // Called when GWL_STYLE changes.
    virtual void on_style_changed(DWORD old_style);

protected:
    struct Updating {
        explicit Updating(Window* w) : w_(w) { ++w_->updating_; }
        ~Updating() { --w_->updating_; }
        Window* w_;
    };

private:
    friend class WindowAnchor;
    bool translate(QEvent* event);

    QWidget* widget_;
    int id_;
    DWORD style_;
    DWORD ex_style_;
    WindowProc proc_;
    bool translate_input_ = false;
    int updating_ = 0;
};

// The window of a widget (null when it has none).
HWND window_from_widget(const QWidget* widget);
// The window of a widget, creating a generic one when it has none.
HWND attach_window(QWidget* widget, WindowProc proc = {}, int id = 0);
// A plain child window (or a top-level one without parent) with its own procedure; it
// receives WM_CREATE, translates input into messages and is destroyed with DestroyWindow.
HWND create_window(HWND parent, const RECT& rect, DWORD style, WindowProc proc, int id = 0);

// Text helpers in UTF-16.
std::u16string window_text(HWND hwnd);
void set_window_text(HWND hwnd, std::u16string_view text);
// Copies text into a caller buffer as WM_GETTEXT does: at most size-1 characters and a NUL;
// answers the number of characters copied.
int copy_text(std::u16string_view text, LPWSTR buffer, int size);

// Runs the Qt event loop until no posted message and no Qt event is pending; test helper.
void pump_messages();

}  // namespace platform::ui

// ---- messages ----
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
void PostQuitMessage(int exit_code);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProc(const platform::ui::WindowProc& proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Stable per name within the process, from 0xC000; shares its numbers with clipboard formats.
UINT RegisterWindowMessage(LPCWSTR name);
inline UINT RegisterWindowMessageW(LPCWSTR name)
{
    return RegisterWindowMessage(name);
}
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return SendMessage(h, m, w, l);
}
inline BOOL PostMessageW(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return PostMessage(h, m, w, l);
}

// ---- windows ----
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
BOOL SetWindowText(HWND hwnd, LPCWSTR text);
int GetWindowText(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<INT_PTR>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<INT_PTR>(-2));
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL IsChild(HWND parent, HWND hwnd);
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;
HWND GetAncestor(HWND hwnd, UINT flags);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND h, int i)
{
    return static_cast<LONG>(GetWindowLongPtr(h, i));
}
inline LONG SetWindowLong(HWND h, int i, LONG v)
{
    return static_cast<LONG>(SetWindowLongPtr(h, i, v));
}

// ---- dialog item helpers ----
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Parses the text as the desktop does: leading and trailing blanks allowed, an optional minus
// when signed, digits only otherwise; *translated tells whether it succeeded.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
inline BOOL SetDlgItemTextW(HWND d, int id, LPCWSTR t)
{
    return SetDlgItemText(d, id, t);
}
inline UINT GetDlgItemTextW(HWND d, int id, LPWSTR b, int n)
{
    return GetDlgItemText(d, id, b, n);
}

// ---- painting ----
// A window that translates input keeps a surface of its own: WM_PAINT draws into it through
// BeginPaint/EndPaint (after WM_ERASEBKGND), GetDC draws into it at any time (rubber bands with
// R2_NOTXORPEN, say), and the widget shows it. GetDC(nullptr) answers a screen-like DC for
// measuring. Both need the drawing layer; without it they answer null.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
// Invalidates (RDW_INVALIDATE) and repaints at once (RDW_UPDATENOW); the region argument is
// not used (the rectangle, or the whole window, is).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Moves the window's picture by dx, dy (within `scroll`, or all of it) and invalidates what
// the move uncovered.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// ---- timers, capture, cursors ----
// The timer fires WM_TIMER (wParam = id) to the window; without a window the id is allocated.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, void* unused_timer_proc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HCURSOR LoadCursor(const void* instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
