/*
 * Supplies a body for each IDispatch and ISLMShelHelper member listed here, so that a test class
 * can derive from it and still be created when it overrides just one or two of them. Nothing is
 * stored and no member calls another, so the calls may come in any order. A call that the test did
 * not expect comes back as a failed HRESULT with its out parameters untouched. The IUnknown
 * methods are not written here and have to come from the object that lists this class as its base.
 */
#pragma once
// A base for stand-ins of the shell helper in tests: every member answers E_NOTIMPL, so that a
// stand-in writes only the members its test uses. List it in a ComObject in place of the
// interface: ComObject<FakeShell, shellmate::ShelHelperStub>.
#include <shellmate/islmshelhelper.h>

namespace shellmate {

// A test class overrides members with the exact signatures below; marking them override makes the
// compiler report one that has drifted from the interface.
class ShelHelperStub : public ISLMShelHelper {
public:
    using interface_type = ISLMShelHelper;

    // Zero with S_OK is how an IDispatch object says that it has no type information. The comma
    // expression stores the zero first and then yields S_OK; a null pointer gives E_POINTER.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late-bound calls end here whatever the DISPID, so a member overridden in a test class is
    // reached through the interface pointer, not by name.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddFavorite(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddSearch(BSTR, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR) override { return E_NOTIMPL; }
    // The BSTR is not set, so a caller should start it as null and test the HRESULT before it
    // reads or frees the string.
    HRESULT STDMETHODCALLTYPE GetFavoritesURL(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG, BSTR*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoOrganizeFavDlg(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoOrganizeSrchDlg(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SearchDirectory(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitParamMenu() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetParamMenu(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParamMenu(LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegKey(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegKey(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectFile(HWND, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToolMenu(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoOrganizeToolDlg(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolDirectory(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToolDirectory(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddTool() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetToolsURL(LONG, BSTR*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadTypedHistory(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveTypedHistory(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyFavorites() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAllUserFavoritesMenu(LONG_PTR, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAllUserSearchesMenu(LONG_PTR, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAllUserToolMenu(LONG_PTR, SHORT) override { return E_NOTIMPL; }
};

}  // namespace shellmate
