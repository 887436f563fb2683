#pragma once
// The holiday master editor controls: a grid of cells over one master that toggles a flag when
// its cell is clicked. IYMstView edits a yearly master, IWMstView a weekly one; IDMstView has no
// members. The control changes the attached master at once and keeps no copy of it.
//
// After each toggle the control sends WM_NOTIFY to the window given to SetNotify (when that is
// a window): wParam 0xFFFE0000 + the cell identifier, header { the control's window, the cell
// identifier, NM_CLICK }. Cell identifiers: the item index 0 to 371 of the yearly grid
// ((day - 1) * 12 + month - 1), the button identifier 1000 to 1034 of the weekly grid
// (1000 + week * 7 + weekday). The message is sent, not posted: the header lives until the
// receiver has read it.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IYMstView, IDispatch, "724D13FC-17AB-11D3-A51E-00104B115836")
{
    // Releases the attached master and keeps pUnk's yearly face (null: no master); E_INVALIDARG
    // for an object without that face, which leaves the control without a master.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                 // 2
    virtual HRESULT STDMETHODCALLTYPE SetNotify(HWND hWnd) = 0;     // 3
};

PLATFORM_INTERFACE(IWMstView, IDispatch, "724D13FE-17AB-11D3-A51E-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                 // 2
    virtual HRESULT STDMETHODCALLTYPE SetNotify(HWND hWnd) = 0;     // 3
};

PLATFORM_INTERFACE(IDMstView, IDispatch, "724D1400-17AB-11D3-A51E-00104B115836"){};
