#pragma once
// The members of the web companion's shell helper that the item views use for their web
// searches: the searches folder, the searches menu, a search's address and parameter template,
// and the parameter input dialog.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(ISLMShelHelper, IUnknown, "5C1E7A51-2B6D-4E1F-9A3C-7D2B8E4F6A10")
{
    virtual HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR newVal) = 0;
    // Fills the popup menu with the saved searches, command ids from 3840.
    virtual HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR hMenu) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG id, BSTR * url, VARIANT * param) = 0;
    // Asks the user for a parameter text; S_OK with the text when the user confirms.
    virtual HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND owner, BSTR * text) = 0;
};
