#pragma once
// The editor's shell helper: the user's favourites and web searches as popup menus, the address
// behind a chosen entry, filing a web page among the favourites, the parameter menu of the search
// address input and the parameter input dialog. The main frame holds one and hands it to the network view; the favourites and searches
// pages number their trees the same way, because both walk the folders through the favourites
// manager in the same order (the user's folder first, then all users').
#include <platform/com/object.h>
#include <platform/com/unknown.h>
#include <platform/ui/dialog.h>

#include <functional>
#include <map>
#include <rostelpane/islmshelhelper.h>
#include <string>
#include <vector>

namespace veltax {

// What the main frame asks of the shell helper on top of what the views ask: the favourites
// menu and its answers, the parameter menu and the organise dialog.
PLATFORM_INTERFACE(IVeltaShelHelper, ISLMShelHelper, "D0513DD2-A280-46D1-A3F1-348E3F8E1BA9")
{
    // Fills the popup menu with the favourites, command ids from 3584.
    virtual HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR hMenu) = 0;
    // The address of the favourite of command `id` of the last favourites menu.
    virtual HRESULT STDMETHODCALLTYPE GetFavoritesURL(LONG id, BSTR * url) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitParamMenu() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR description, BSTR parameter) = 0;
    // Lets the user organise the favourites folder.
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeFavDlg(HWND owner) = 0;
    // Asks the user for a name and a folder for the web page and files it among the user's
    // favourites. S_OK when filed, S_FALSE when the user cancelled, E_INVALIDARG for an address
    // that is no web page (nothing is shown then), E_FAIL when the file could not be written.
    virtual HRESULT STDMETHODCALLTYPE AddFavorite(BSTR url, VARIANT * title) = 0;
};

// The text of the empty entry of a menu without entries.
inline constexpr char16_t kShelNoEntries[] = u"登録されていません";
// Between an address and its parameter template in a search's stored address.
inline constexpr char16_t kShelParamMark[] = u"?P=";

// The main frame's answer when the page could not be filed.
inline constexpr char16_t kShelAddRefused[] = u"登録しようとしているサイトは\nセキュリティ上の問題で登録できませんでした";
// The add dialog: OK with an empty name, and a name already taken in the chosen folder ("%1").
inline constexpr char16_t kShelNameMissing[] = u"名前を入力してください。";
inline constexpr char16_t kShelNameTaken[] = u"「%1」は既に登録されています。\n置き換えますか？";
// A folder the new-folder dialog could not make, and the caption of the helper's errors.
inline constexpr char16_t kShelFolderFailed[] = u"フォルダ「%1」を作成できませんでした。";
inline constexpr char16_t kShelErrorCaption[] = u"[ＳＬＭヘルパー]エラー";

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
    std::vector<std::u16string> folders_;  // tree item data n > 0 is folders_[n - 1]
    std::map<std::u16string, HTREEITEM> items_;  // by folder path ("" the favourites folder)
    HTREEITEM insert_folder(HTREEITEM parent, std::u16string text, LPARAM data);
    // The selected folder's path relative to the favourites folder ("" for the folder itself).
    std::u16string selected_folder() const;
    // Asks for a name and makes the folder below the selected one, which it then selects.
    void OnNewFolder();
};

// The new-folder dialog of the add dialog: OK takes the typed name.
class CNewFolderDlg : public platform::ui::Dialog {
public:
    static constexpr int kNameEdit = 201;
    CNewFolderDlg();
    std::u16string m_strName;

protected:
    void OnOK() override;
};

// The parameter input dialog: one text field; OK takes its text.
class CParamInputDlg : public platform::ui::Dialog {
public:
    static constexpr int kParamEdit = 204;
    static constexpr int kParamMax = 2047;

    CParamInputDlg();
    std::u16string m_strParam;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CVeltaShelHelper final : public platform::ComObject<CVeltaShelHelper, IVeltaShelHelper> {
public:
    // ISLMShelHelper
    HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG id, BSTR* url, VARIANT* param) override;
    HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND owner, BSTR* text) override;
    // IVeltaShelHelper
    HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR hMenu) override;
    HRESULT STDMETHODCALLTYPE GetFavoritesURL(LONG id, BSTR* url) override;
    HRESULT STDMETHODCALLTYPE InitParamMenu() override;
    HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR description, BSTR parameter) override;
    HRESULT STDMETHODCALLTYPE DoOrganizeFavDlg(HWND owner) override;
    HRESULT STDMETHODCALLTYPE AddFavorite(BSTR url, VARIANT* title) override;

    // The user's searches folder: the searches folder name below the home folder.
    std::u16string SearchesFolder() const;
    const std::vector<std::pair<std::u16string, std::u16string>>& param_menu() const { return params_; }

private:
    std::u16string search_directory_ = u"DefSearches";
    std::map<LONG, std::u16string> favorites_;
    std::map<LONG, std::u16string> searches_;
    std::vector<std::pair<std::u16string, std::u16string>> params_;  // description, token

    void build_menu(HMENU menu, int first_id, const std::u16string& user_folder, const std::u16string& all_folder,
                    std::map<LONG, std::u16string>& answers);
};

// The main frame's shell helper: the program's own unless a test installed another source.
// Null when none can be made (the favourites and searches features then stay empty).
platform::ComPtr<IUnknown> CreateShellHelper();
using ShellHelperSource = std::function<platform::ComPtr<IUnknown>()>;
// Answers the source it replaced; an empty source restores the program's own.
ShellHelperSource SetShellHelperSource(ShellHelperSource source);

}  // namespace veltax
