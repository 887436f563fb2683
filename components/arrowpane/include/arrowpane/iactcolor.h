#pragma once
// IActColor: the colour chooser: one colour, edited in the stock colour page.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/types.h>

PLATFORM_INTERFACE(IActColor, IDispatch, "8BE9B993-BAEE-4B0C-8D58-23CD7DAD76D7")
{
    virtual HRESULT STDMETHODCALLTYPE get_SelectedColor(OLE_COLOR * pVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE put_SelectedColor(OLE_COLOR newVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;              // 2
};
