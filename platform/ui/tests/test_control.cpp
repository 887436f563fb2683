// The test control: draws a frame and a diagonal, logs what its window is told, runs a capture
// loop on request and shows a popup menu on the right button.
#include "test_control.h"

#include <platform/gdi.h>
#include <platform/registry.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>

#include <atomic>

namespace {

std::atomic<long> g_live{0};

using platform::ui::ATL_DRAWINFO;

class UiTestControl final : public platform::ui::ControlObject<UiTestControl, IUiTestControl> {
public:
    UiTestControl()
    {
        ++g_live;
        const ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'C', kUiTestCopyCommand}, {FVIRTKEY, VK_F1, 57670}};
        control_core().accelerators = CreateAcceleratorTable(keys, 2);
        control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
    }
    ~UiTestControl() override
    {
        DestroyAcceleratorTable(control_core().accelerators);
        --g_live;
    }
    static CLSID control_class_id() { return CLSID_UiTestControl; }

    HRESULT OnDraw(ATL_DRAWINFO& di)
    {
        const RECTL& b = *di.prcBounds;
        const RECT r{b.left, b.top, b.right, b.bottom};
        FillRect(di.hdcDraw, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(di.hdcDraw, pen);
        Rectangle(di.hdcDraw, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
        MoveToEx(di.hdcDraw, b.left + 2, b.top + 2, nullptr);
        LineTo(di.hdcDraw, b.right - 2, b.bottom - 2);
        SelectObject(di.hdcDraw, old);
        DeleteObject(pen);
        return S_OK;
    }

    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
    {
        const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        switch (msg) {
        case WM_KEYDOWN:
            log("keydown " + std::to_string(wp));
            return true;
        case WM_CHAR:
            log("char " + std::to_string(wp));
            return true;
        case WM_COMMAND:
            log("command " + std::to_string(LOWORD(wp)));
            return true;
        case WM_LBUTTONDBLCLK:
            log("dblclk " + point(x, y));
            return true;
        case WM_LBUTTONUP:
            log("up " + point(x, y));
            return true;
        case WM_LBUTTONDOWN:
            log("down " + point(x, y));
            if (capture_loop_) run_capture_loop(hwnd);
            return true;
        case WM_RBUTTONDOWN: {
            HMENU menu = CreatePopupMenu();
            AppendMenu(menu, MF_STRING, kUiTestMenuFirst, u"One");
            AppendMenu(menu, MF_STRING, kUiTestMenuFirst + 1, u"Two");
            POINT pt{x, y};
            ClientToScreen(hwnd, &pt);
            const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd, nullptr);
            DestroyMenu(menu);
            log("menu " + std::to_string(chosen));
            return true;
        }
        case WM_MOUSEWHEEL:
            log("wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wp)));
            return true;
        default:
            (void)result;
            return false;
        }
    }

    HRESULT OnMnemonic(MSG* msg) override
    {
        return mnemonic_answer_ == S_OK ? control_core().on_mnemonic(msg) : mnemonic_answer_;
    }

    HRESULT PostToParent(UINT msg, WPARAM wp, LPARAM lp) override
    {
        HWND parent = GetParent(control_window());
        return parent && PostMessage(parent, msg, wp, lp) ? S_OK : E_FAIL;
    }
    HRESULT AskHost(UINT id, IUnknown** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        HWND frame = nullptr;
        const HRESULT hr = platform::ui::GetInPlaceFrameWindow(control_core().client_site(), &frame);
        if (FAILED(hr)) return hr;
        *out = platform::ui::RequestHostObject(frame, id).detach();
        return S_OK;
    }
    HRESULT GetLog(std::string* out) override
    {
        if (!out) return E_POINTER;
        *out = log_;
        return S_OK;
    }
    HRESULT ClearLog() override
    {
        log_.clear();
        return S_OK;
    }
    HRESULT SetMnemonicAnswer(HRESULT answer) override
    {
        mnemonic_answer_ = answer;
        return S_OK;
    }
    HRESULT SetCaptureLoop(BOOL on) override
    {
        capture_loop_ = on != 0;
        return S_OK;
    }

private:
    static std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void log(const std::string& line) { log_ += line + "\n"; }

    // The modal drag loop of the suite's trackers: capture, then read the queue until release.
    void run_capture_loop(HWND hwnd)
    {
        SetCapture(hwnd);
        MSG m{};
        while (GetMessage(&m, nullptr, 0, 0) > 0) {
            if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
                POINT cursor{};
                GetCursorPos(&cursor);
                POINT client = cursor;
                ScreenToClient(hwnd, &client);
                log("move " + point(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)) + " cursor " +
                    point(client.x, client.y));
                continue;
            }
            if (m.message == WM_LBUTTONUP && m.hwnd == hwnd) {
                log("release " + point(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)));
                break;
            }
            DispatchMessage(&m);
        }
        ReleaseCapture();
    }

    std::string log_;
    HRESULT mnemonic_answer_ = S_OK;
    bool capture_loop_ = false;
};

HRESULT register_misc_status(const std::u16string&)
{
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_UiTestControl) + u"\\MiscStatus";
    const std::u16string value = u"131473";  // kUiTestControlMiscStatus
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    const LONG st = RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(k);
    return st == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

const platform::ClassEntry kClasses[] = {
    {&CLSID_UiTestControl, kUiTestControlProgId, u"UiTest.Control", u"UiTestControl Class",
     &platform::create_class_instance<UiTestControl>, u"Apartment", platform::class_control},
};

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_misc_status, nullptr)

PLATFORM_COM_EXPORT long ui_test_control_live()
{
    return g_live.load();
}
