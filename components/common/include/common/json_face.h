#pragma once
// IQJson: the JSON face of every persistent model object of the suite. Declared once here so
// that every component shares one declaration.
//
//   GetJson  the object's whole state as JSON text
//   SetJson  replace the object's state from JSON text
//   Post     apply JSON text sent under a request key, answer a status text
//   Get      answer JSON text for a request key, answer a status text
//
// The request key "jsonbackup" stands for the complete state of an object; the undo engine's
// snapshots are such texts.
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IQJson, IUnknown, "2CBE62E2-D228-4017-800D-7B9837B3A1E5")
{
    virtual HRESULT STDMETHODCALLTYPE GetJson(BSTR * json) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetJson(BSTR json) = 0;
    virtual HRESULT STDMETHODCALLTYPE Post(BSTR className, BSTR json, BSTR * status) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(BSTR className, BSTR * json, BSTR * status) = 0;
};
