/*
 * Declares the abstract COM contract through which a form view's display settings are read and
 * written one property at a time, with a separate call that closes a batch of changes.
 */
#pragma once
// ITablonImpl: the display settings of one form view. Writers call NotifyChanged when they have
// finished their changes.
#include <platform/com/dispatch.h>

// Method order fixes the vtable layout, so inserting or reordering members under the same IID
// breaks callers already built.
PLATFORM_INTERFACE(ITablonImpl, IDispatch, "CB562B23-22D7-11D3-A52F-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Full(LONG * pVal) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE put_Full(LONG newVal) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE get_Grid(LONG * pVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE put_Grid(LONG newVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE get_CenterLine(LONG * pVal) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE put_CenterLine(LONG newVal) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG * pVal) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG newVal) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG * pVal) = 0;   // 5
    virtual HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG newVal) = 0;   // 5
    virtual HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG * pVal) = 0;      // 6
    virtual HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG newVal) = 0;      // 6
    // Unlike the LONG properties, this getter writes 16 bits; the caller must supply a SHORT.
    virtual HRESULT STDMETHODCALLTYPE get_Scale(SHORT * pVal) = 0;          // 7
    virtual HRESULT STDMETHODCALLTYPE put_Scale(SHORT newVal) = 0;          // 7
    // ITablonSystem has no counterpart for the scale or the grid sizes.
    virtual HRESULT STDMETHODCALLTYPE get_GridWidth(LONG * pVal) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE put_GridWidth(LONG newVal) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE get_GridHeight(LONG * pVal) = 0;      // 9
    virtual HRESULT STDMETHODCALLTYPE put_GridHeight(LONG newVal) = 0;      // 9
    // Carries no argument, so the call itself doesn't tell which property changed.
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;                  // 10
};
