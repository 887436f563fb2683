#pragma once
// The meta form's class face with every member answering E_NOTIMPL, so that a test's meta form
// writes only the members the project calls (CreateDefaultForm).
#include <sysquote/iqsysclass.h>

namespace schedra_test {

struct QSysClassStub : IQSysClass {
    using interface_type = IQSysClass;
    HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtension(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateDefaultForm(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDrawObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMinSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassOptions(LONG*) override { return E_NOTIMPL; }
};

}  // namespace schedra_test
