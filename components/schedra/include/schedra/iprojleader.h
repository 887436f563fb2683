#pragma once
// IProjLeader: the leader label of an activity or a node: its frame, leader line, alignment,
// offset from the owner's anchor and box size.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(IProjLeader, IDispatch, "51318930-562E-11D4-A947-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Align(SHORT * pVal) = 0;             // 1
    virtual HRESULT STDMETHODCALLTYPE put_Align(SHORT newVal) = 0;             // 1
    virtual HRESULT STDMETHODCALLTYPE get_FrameStyle(SHORT * pVal) = 0;        // 2
    virtual HRESULT STDMETHODCALLTYPE put_FrameStyle(SHORT newVal) = 0;        // 2
    virtual HRESULT STDMETHODCALLTYPE get_Offset(LONG * pVal) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE put_Offset(LONG newVal) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;            // 7
    virtual HRESULT STDMETHODCALLTYPE get_Size(LONG * pVal) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE put_Size(LONG newVal) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE _updateLeader2() = 0;                    // 9
};

// The event interface the type library names for the leader; it has no members.
PLATFORM_INTERFACE(_IProjLeaderEvents, IDispatch, "51318932-562E-11D4-A947-00104B115836"){};
