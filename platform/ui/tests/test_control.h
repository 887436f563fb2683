#pragma once
// A control for the hosting and input tests, built as a server library of its own
// (ui_test_control) and created by CLSID or ProgID through the registry store.
#include <platform/com.h>
#include <platform/ui/types.h>

#include <string>

// {6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1C01}
inline constexpr CLSID CLSID_UiTestControl = make_guid("6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1C01");
inline constexpr const char16_t* kUiTestControlProgId = u"UiTest.Control.1";
inline constexpr DWORD kUiTestControlMiscStatus = 0x20191;  // what the registration writes
inline constexpr WORD kUiTestCopyCommand = 57634;             // Ctrl+C in its accelerators
inline constexpr UINT kUiTestMenuFirst = 101;                 // its popup menu: 101, 102

PLATFORM_INTERFACE(IUiTestControl, IUnknown, "6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1C02")
{
    // Posts a message to the parent of the control's window.
    virtual HRESULT PostToParent(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // Asks the container's in-place frame for host object `id`; *out gets what came back.
    virtual HRESULT AskHost(UINT id, IUnknown** out) = 0;
    // What the control's window was told, one line per message.
    virtual HRESULT GetLog(std::string* out) = 0;
    virtual HRESULT ClearLog() = 0;
    virtual HRESULT SetMnemonicAnswer(HRESULT answer) = 0;
    // While on, a left press runs a GetMessage capture loop until the button is released.
    virtual HRESULT SetCaptureLoop(BOOL on) = 0;
};

// Live objects of the control class (exported by the library as C).
using UiTestLiveCountFn = long (*)();
