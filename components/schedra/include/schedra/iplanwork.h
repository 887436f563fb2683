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
    // The default font and text colour of the item area, the edits of the item field set, and
    // the change notices to the document's views (NotifyChanged) and listeners (RequestNotify,
    // with the changed member's dispatch identifier: -1 for everything).
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemFontColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ItemFontColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertAfterItemFieldString(SHORT nField, IUnknown * pObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveItemField(IUnknown * pObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestNotify(IUnknown * pSender, LONG nDispID) = 0;
    // The current print range (a print range or null).
    virtual HRESULT STDMETHODCALLTYPE get_CurrentRange(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CurrentRange(IUnknown * newVal) = 0;
    // 0 to 2; the outline list sets 2 when an outline is added.
    virtual HRESULT STDMETHODCALLTYPE get_ViewMode(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ViewMode(SHORT newVal) = 0;
};
