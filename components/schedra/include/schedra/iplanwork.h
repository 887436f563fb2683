#pragma once
// IPlanwork: the project document. Only the members the network objects call are declared here
// so far.
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

PLATFORM_INTERFACE(IPlanwork, IDispatch, "85867893-2870-11D3-A535-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_IsShowHoliday(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefLineShape(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefLineStyle(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitMark() = 0;
    // Takes a shared-node group out of the document's list of groups.
    virtual HRESULT STDMETHODCALLTYPE RemoveCommonNode(IUnknown * pGroup) = 0;
    // Tells the document's listeners, all but the sender, that the property dispID (-1: any)
    // changed.
    virtual HRESULT STDMETHODCALLTYPE RequestNotify(IUnknown * pSender, LONG dispID) = 0;
};
