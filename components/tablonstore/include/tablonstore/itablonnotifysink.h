#pragma once
// ITablonNotifySink: the declared change sink of the form document, one method taking a change
// identifier and the changed object. Documents notify through IPropertyNotifySink instead; the
// class TablonNotifySink answers this face and does nothing.
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(ITablonNotifySink, IUnknown, "2F230C71-38CC-11D3-A554-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE OnChanged(LONG lCHID, IUnknown * pUnk) = 0;
};
