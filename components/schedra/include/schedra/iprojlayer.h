#pragma once
// IProjLayer: one layer of a project, holding nodes, activities and comments. Built on the item
// interface IRostel (whose Document names the layer's project document).
//
// Only the members the network objects call are declared here so far, with their places among
// the layer's members still to be filled in by the layer class itself.
#include <platform/com/dispatch.h>
#include <rostelstore/irostel.h>

PLATFORM_INTERFACE(IProjLayer, IRostel, "51318924-562E-11D4-A947-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE IsSamePosition(IUnknown * pNodeUnk1, IUnknown * pNodeUnk2) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNewActID(IUnknown * pActUnk, LONG * pnActID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNodePointer(SHORT nIndex, IUnknown * *ppNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DrawAttribute(SHORT nIndex, IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsLock(LONG * pVal) = 0;
    // The layer's start node, or null.
    virtual HRESULT STDMETHODCALLTYPE get_StartNode(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StartNode(IUnknown * newVal) = 0;
    // Switches the layer's progress line on or off.
    virtual HRESULT STDMETHODCALLTYPE put_IsActualLine(LONG newVal) = 0;
};
