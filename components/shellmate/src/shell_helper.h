#pragma once
// The shell helper: the user's favourites, web searches and tools as popup menus, the answer
// behind a chosen entry, filing a web page among the favourites, the parameter menu of the search
// address input, the parameter input dialog and the typed-address history. Every host creates
// its own by class identifier. Its menus and the programs' favourites pages number their entries
// alike, because both walk the folders through the favourites manager in the same order (the
// user's folder first, then all users').
#include <common/release_check.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/ui/dialog.h>

#include <map>
#include <shellmate/favorites.h>
#include <shellmate/islmshelhelper.h>
#include <span>
#include <string>
#include <vector>

#include "dialogs.h"

namespace shellmate {

// The entries below the root as a bookmarks file (the HTML form browsers import and export):
// folders as headed lists, entries with an address as links, names and addresses escaped.
std::string FavoritesBookmarksHtml(const CFavorit& root);

// The first number of the parameter menu's entries.
inline constexpr int kFirstParamId = 57872;

// The add-favourite dialog: the page's address, the name to file it under and the folder within
// the favourites folder (a tree whose root is the favourites folder itself). OK with a usable
// name (and, for a name already taken, the user's consent to replace it) sets the file path.
class CAddFavDlg : public platform::ui::Dialog {
public:
    static constexpr int kAddressEdit = 203, kNameEdit = 201, kFolderTree = 202, kNewFolder = 4;

    // `root` is the favourites folder; the tree shows its sub-folders.
    explicit CAddFavDlg(std::u16string root);
    std::u16string m_strURL;
    std::u16string m_strName;
    // Set by OK: the shortcut file to write.
    std::u16string m_strFilePath;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    std::u16string root_;
    std::vector<std::u16string> folders_;        // tree item data n > 0 is folders_[n - 1]
    std::map<std::u16string, HTREEITEM> items_;  // by folder path ("" the favourites folder)
    HTREEITEM insert_folder(HTREEITEM parent, std::u16string text, LPARAM data);
    // The selected folder's path relative to the favourites folder ("" for the folder itself).
    std::u16string selected_folder() const;
    // Asks for a name and makes the folder below the selected one, which it then selects.
    void OnNewFolder();
};

// The parameter input dialog: one text field; OK takes its text.
class CParamInputDlg : public ShelDialog {
public:
    static constexpr int kParamEdit = 204;
    static constexpr int kParamMax = 2047;

    CParamInputDlg();
    std::u16string m_strParam;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
};

class CSLMShelHelper final
    : public platform::ComObject<CSLMShelHelper, platform::DispatchImpl<CSLMShelHelper, ISLMShelHelper>,
                                 common::IQReleaseCheckImpl<CSLMShelHelper>> {
public:
    static constexpr bool aggregatable = true;
    static std::span<const platform::DispMember> dispatch_table(const ISLMShelHelper*);

    CSLMShelHelper();

    HRESULT STDMETHODCALLTYPE AddFavorite(BSTR strURL, VARIANT* vtTitle) override;
    HRESULT STDMETHODCALLTYPE AddSearch(BSTR strURL, VARIANT* vtTitle, VARIANT* vtParam) override;
    HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE GetFavoritesURL(LONG nID, BSTR* pbstrURL) override;
    HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG nID, BSTR* pbstrURL, VARIANT* pvtParam) override;
    HRESULT STDMETHODCALLTYPE DoOrganizeFavDlg(HWND hWnd) override;
    HRESULT STDMETHODCALLTYPE DoOrganizeSrchDlg(HWND hWnd) override;
    HRESULT STDMETHODCALLTYPE get_SearchDirectory(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND hWnd, BSTR* pbstrParam) override;
    HRESULT STDMETHODCALLTYPE InitParamMenu() override;
    HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR bstrDescript, BSTR bstrParam) override;
    HRESULT STDMETHODCALLTYPE SetParamMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE GetParamMenu(LONG_PTR* phMenu) override;
    HRESULT STDMETHODCALLTYPE get_RegKey(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_RegKey(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE SelectFile(HWND hWnd, BSTR* pbstrFileName) override;
    HRESULT STDMETHODCALLTYPE CreateToolMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE DoOrganizeToolDlg(HWND hWnd) override;
    HRESULT STDMETHODCALLTYPE get_ToolDirectory(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ToolDirectory(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE AddTool() override;
    HRESULT STDMETHODCALLTYPE GetToolsURL(LONG nID, BSTR* pbstrURL, VARIANT* pvtParam, VARIANT* pvtWorkDir) override;
    HRESULT STDMETHODCALLTYPE LoadTypedHistory(HWND hOleCombo) override;
    HRESULT STDMETHODCALLTYPE SaveTypedHistory(HWND hOleCombo) override;
    HRESULT STDMETHODCALLTYPE CopyFavorites() override;
    HRESULT STDMETHODCALLTYPE CreateAllUserFavoritesMenu(LONG_PTR hMenu, SHORT nStartPos) override;
    HRESULT STDMETHODCALLTYPE CreateAllUserSearchesMenu(LONG_PTR hMenu, SHORT nStartPos) override;
    HRESULT STDMETHODCALLTYPE CreateAllUserToolMenu(LONG_PTR hMenu, SHORT nStartPos) override;

    // The parameter menu from the parameter lists: each "description\ttoken", a separator when
    // there are any, then the run-time input; null when no menu can be made.
    HMENU BuildParamMenu() const;

private:
    // One of the three lists: its first number, its entry files, its folders and its answers.
    struct List {
        int base;
        EntryKind kind;
        std::u16string shared_leaf;
        std::map<LONG, std::u16string> answers;
    };
    HRESULT build_menu(LONG_PTR hMenu, List& list, const std::u16string& folder, unsigned owner);
    HRESULT build_shared(LONG_PTR hMenu, SHORT start, List& list);
    static HRESULT answer(const List& list, LONG id, const std::u16string*& text);

    // dispatch helpers: menus and windows pass as numbers through IDispatch
    HRESULT disp_CreateFavoritesMenu(LONGLONG menu) { return CreateFavoritesMenu(static_cast<LONG_PTR>(menu)); }
    HRESULT disp_CreateSearchesMenu(LONGLONG menu) { return CreateSearchesMenu(static_cast<LONG_PTR>(menu)); }
    HRESULT disp_CreateToolMenu(LONGLONG menu) { return CreateToolMenu(static_cast<LONG_PTR>(menu)); }
    HRESULT disp_SetParamMenu(LONGLONG menu) { return SetParamMenu(static_cast<LONG_PTR>(menu)); }

    List favorites_{kFirstFavoriteId, EntryKind::Shortcut, u"VeltaFavorites", {}};
    List searches_{kFirstSearchId, EntryKind::Shortcut, u"VeltaSearches", {}};
    List tools_{kFirstToolId, EntryKind::Tool, u"VeltaTools", {}};
    std::vector<std::u16string> param_descriptions_;
    std::vector<std::u16string> param_values_;
    std::u16string favorites_folder_;
    std::u16string search_directory_ = u"DefSearches";
    std::u16string tool_directory_ = u"DefTools";
    std::u16string reg_key_;
};

}  // namespace shellmate
