#pragma once
// The item heading object's two members that the item column set page calls (the project
// document's are members of IPlanwork), so that a document keeps its item texts in step with
// the columns the page removed or inserted. Both hand the column on to the document's own column
// set: Insert takes over the caller's reference.
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <schedra/iplanwork.h>

PLATFORM_INTERFACE(IProjItem, IUnknown, "DF63DC68-68CD-11D4-A967-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE InsertAfterItemFieldString(SHORT nFieldNum, IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveItemField(IUnknown * pUnk) = 0;
};
