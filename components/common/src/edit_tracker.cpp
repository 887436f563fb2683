// The in-place text editor's loop (see common/edit_tracker.h).
#include <common/edit_tracker.h>

#include <platform/gdi/api.h>
#include <platform/ui/controls.h>
#include <platform/ui/ime.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

namespace common {

namespace {

void finish_composition(HWND edit, DWORD how)
{
    if (HIMC context = ImmGetContext(edit)) {
        ImmNotifyIME(context, NI_COMPOSITIONSTR, how, 0);
        ImmReleaseContext(edit, context);
    }
}

bool outside_of(HWND window, POINT screen)
{
    RECT r{};
    GetWindowRect(window, &r);
    return screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom;
}

}  // namespace

BOOL CEditTracker::Track(HWND parent, const RECT& rect, std::u16string_view initial)
{
    if (!IsWindow(parent)) return FALSE;
    m_rect = rect;
    const DWORD align = m_nAlign == 1 ? ES_CENTER : m_nAlign == 2 ? ES_RIGHT : 0;
    m_hWnd = CreateWindowEx(WS_EX_NOPARENTNOTIFY, u"Edit", u"",
                            WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | align, rect.left, rect.top,
                            rect.right - rect.left, rect.bottom - rect.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)));
    if (!m_hWnd) return FALSE;
    // The loop below reads the edit's keys and presses itself: the edit hands its input over as
    // messages and edits with what the loop passes on.
    m_hWnd->set_translate_input(true);
    m_strText.assign(initial);
    HGDIOBJ font = m_hFont ? static_cast<HGDIOBJ>(m_hFont.get()) : GetStockObject(DEVICE_DEFAULT_FONT);
    SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowText(m_hWnd, m_strText.c_str());
    ShowWindow(m_hWnd, SW_SHOW);
    SetFocus(m_hWnd);
    SetCapture(m_hWnd);
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_IBEAM)));
    SendMessage(m_hWnd, EM_SETSEL, 0, -1);
    m_bByReturn = false;

    bool ctrl_down = false;
    MSG msg{};
    for (;;) {
        if (!IsWindow(m_hWnd)) return finish(Outcome::Cancel, previous);
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The program is ending: the edit is dropped and the quit goes on to the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return finish(Outcome::Cancel, previous);
        }
        TranslateMessage(&msg);
        if (const Outcome outcome = on_message(msg, ctrl_down); outcome != Outcome::Running)
            return finish(outcome, previous);
    }
}

CEditTracker::Outcome CEditTracker::on_message(MSG& msg, bool& ctrl_down)
{
    if (msg.hwnd != m_hWnd) {
        // The edit lost the mouse to another window: a press or a command there ends the edit
        // (with a beep), as does any other mouse or scroll message.
        const Outcome away = m_nLeave == Leave::Confirm ? Outcome::Confirm : Outcome::Cancel;
        switch (msg.message) {
        case WM_COMMAND:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            DispatchMessage(&msg);
            MessageBeep(MB_OK);
            return away;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            DispatchMessage(&msg);
            return away;
        default:
            if (msg.message >= WM_RBUTTONUP && msg.message <= WM_MOUSEWHEEL) {
                DispatchMessage(&msg);
                return away;
            }
            DispatchMessage(&msg);
            if (IsWindow(m_hWnd)) SetCapture(m_hWnd);
            return Outcome::Running;
        }
    }
    switch (msg.message) {
    case WM_KEYDOWN:
        if (msg.wParam == VK_RETURN && !ctrl_down) {
            finish_composition(m_hWnd, CPS_COMPLETE);
            SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
            m_bByReturn = true;
            return Outcome::Confirm;
        }
        if (msg.wParam == VK_CONTROL) {
            ctrl_down = true;
            return Outcome::Running;
        }
        if (msg.wParam == VK_ESCAPE) return Outcome::Cancel;
        break;
    case WM_KEYUP:
        if (msg.wParam == VK_CONTROL) ctrl_down = false;
        break;
    case WM_LBUTTONDOWN:
        if (outside_of(m_hWnd, msg.pt)) {
            DispatchMessage(&msg);
            return m_nLeave == Leave::Confirm ? Outcome::Confirm : Outcome::Cancel;
        }
        break;
    case WM_RBUTTONDOWN:
        if (outside_of(m_hWnd, msg.pt)) {
            DispatchMessage(&msg);
            return Outcome::Cancel;
        }
        break;
    default:
        break;
    }
    DispatchMessage(&msg);
    if (IsWindow(m_hWnd)) SetCapture(m_hWnd);
    return Outcome::Running;
}

BOOL CEditTracker::finish(Outcome outcome, HCURSOR previous)
{
    const bool confirmed = outcome == Outcome::Confirm;
    if (IsWindow(m_hWnd)) finish_composition(m_hWnd, confirmed ? CPS_COMPLETE : CPS_CANCEL);
    SetCursor(previous);
    ReleaseCapture();
    if (confirmed) {
        m_strText = platform::ui::window_text(m_hWnd);
        if (m_nMaxText != 0 && m_strText.size() > m_nMaxText) m_strText.resize(m_nMaxText);
    }
    if (IsWindow(m_hWnd)) {
        ShowWindow(m_hWnd, SW_HIDE);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    return confirmed ? TRUE : FALSE;
}

}  // namespace common
