#pragma once
// ISLMShelHelper: the shell helper's dual interface. It builds the hosts' popup menus of the
// user's favourites, web searches and tools from their list folders, answers what a chosen
// menu number stands for, keeps the parameter menu of the search address input, shows the
// helper's dialogs and loads and saves the typed-address history of a combo box. DISPIDs as
// trailing comments; a property's get and put share one.
//
// Menu numbers: favourites from 3584, searches from 3840, tools from 3968, parameters from
// 57872; a host keeps its own commands clear of these ranges.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

#include <shellmate/ids.h>

PLATFORM_INTERFACE(ISLMShelHelper, IDispatch, "0E8AB857-4178-11D3-A565-00104B115836")
{
    // Files the web page among the user's favourites (the add dialog). S_OK when filed, S_FALSE
    // when the user cancelled, E_INVALIDARG for an address that is no web page.
    virtual HRESULT STDMETHODCALLTYPE AddFavorite(BSTR strURL, VARIANT * vtTitle) = 0;                   // 1
    virtual HRESULT STDMETHODCALLTYPE AddSearch(BSTR strURL, VARIANT * vtTitle, VARIANT * vtParam) = 0;  // 2
    // Refill the popup menu with the user's and then all users' entries. Always S_OK.
    virtual HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR hMenu) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR hMenu) = 0;   // 4
    // The address of favourite `nID` of the last favourites menu; E_INVALIDARG for a number
    // outside it.
    virtual HRESULT STDMETHODCALLTYPE GetFavoritesURL(LONG nID, BSTR * pbstrURL) = 0;  // 5
    // The address and the parameter template (the text after the first "?P=") of search `nID`.
    virtual HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG nID, BSTR * pbstrURL, VARIANT * pvtParam) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeFavDlg(HWND hWnd) = 0;                                    // 7
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeSrchDlg(HWND hWnd) = 0;                                   // 8
    // The searches folder below the home folder ("DefSearches"; a backslash names a sub-folder).
    virtual HRESULT STDMETHODCALLTYPE get_SearchDirectory(BSTR * pVal) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR newVal) = 0;  // 9
    // Asks the user for a parameter text: S_OK with the text, S_FALSE without one.
    virtual HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND hWnd, BSTR * pbstrParam) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE InitParamMenu() = 0;                                  // 11
    virtual HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR bstrDescript, BSTR bstrParam) = 0;  // 12
    // Appends the items of a menu ("description\ttoken"; without a tab the token "%NULL%").
    virtual HRESULT STDMETHODCALLTYPE SetParamMenu(LONG_PTR hMenu) = 0;  // 13
    // A new popup menu of the parameters and "実行時入力\t%INP%"; the caller destroys it.
    virtual HRESULT STDMETHODCALLTYPE GetParamMenu(LONG_PTR * phMenu) = 0;              // 14
    virtual HRESULT STDMETHODCALLTYPE get_RegKey(BSTR * pVal) = 0;                      // 15
    virtual HRESULT STDMETHODCALLTYPE put_RegKey(BSTR newVal) = 0;                      // 15
    virtual HRESULT STDMETHODCALLTYPE SelectFile(HWND hWnd, BSTR * pbstrFileName) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE CreateToolMenu(LONG_PTR hMenu) = 0;               // 17
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeToolDlg(HWND hWnd) = 0;                 // 18
    virtual HRESULT STDMETHODCALLTYPE get_ToolDirectory(BSTR * pVal) = 0;               // 19
    virtual HRESULT STDMETHODCALLTYPE put_ToolDirectory(BSTR newVal) = 0;               // 19
    virtual HRESULT STDMETHODCALLTYPE AddTool() = 0;                                    // 20
    // The program, its arguments ("?P=") and its working folder ("?W=") of tool `nID`; the
    // helper only answers, it starts nothing. The variants may be null.
    virtual HRESULT STDMETHODCALLTYPE GetToolsURL(LONG nID, BSTR * pbstrURL, VARIANT * pvtParam,
                                                  VARIANT * pvtWorkDir) = 0;  // 21
    // The typed-address history ("url1", "url2", ...) into and out of a combo box.
    virtual HRESULT STDMETHODCALLTYPE LoadTypedHistory(HWND hOleCombo) = 0;  // 22
    virtual HRESULT STDMETHODCALLTYPE SaveTypedHistory(HWND hOleCombo) = 0;  // 23
    virtual HRESULT STDMETHODCALLTYPE CopyFavorites() = 0;                   // 24
    // Append all users' entries numbered from nStartPos; S_OK when any were added, else S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE CreateAllUserFavoritesMenu(LONG_PTR hMenu, SHORT nStartPos) = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE CreateAllUserSearchesMenu(LONG_PTR hMenu, SHORT nStartPos) = 0;   // 26
    virtual HRESULT STDMETHODCALLTYPE CreateAllUserToolMenu(LONG_PTR hMenu, SHORT nStartPos) = 0;       // 27
};

// Declared for hosts that look for it; the helper raises no events.
PLATFORM_INTERFACE(_ISLMShelHelperEvents, IDispatch, "0E8AB859-4178-11D3-A565-00104B115836"){};
