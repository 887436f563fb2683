#pragma once
// ICommonNode: a shared-node group, nodes of several layers that stand for one event. A node
// names its group through its CommonNode property; the group lists its member nodes, keeps the
// member a network walk entered it through (InputNode), and persists its members by layer index
// and node index. The trailing comments give the dispatch identifiers.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

PLATFORM_INTERFACE(ICommonNode, IDispatch, "F6735DB3-6DA8-11D4-A972-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;            // -4
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                   // 1
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT varItem) = 0;                      // 2
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;            // 4
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE get_InputNode(IUnknown * *pVal) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE put_InputNode(IUnknown * newVal) = 0;          // 5
    virtual HRESULT STDMETHODCALLTYPE AttachNode(IUnknown * pNode) = 0;              // 6
    virtual HRESULT STDMETHODCALLTYPE DetachNode(IUnknown * pNode) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE Merge(IUnknown * pOther) = 0;                  // 8
    virtual HRESULT STDMETHODCALLTYPE IsExist(IUnknown * pNode) = 0;                 // 9
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;                  // 11
};
