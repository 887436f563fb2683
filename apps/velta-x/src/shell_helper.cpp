// The editor's shell helper (see shell_helper.h).
#include "shell_helper.h"

#include <platform/com/memory.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include "favorites.h"
#include "pane_attach.h"

namespace veltax {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The longest address a shortcut file is read back with.
constexpr std::size_t kShelAddressMax = 2048;

// Label controls take id -1 because no code addresses them. Each label stands directly before its
// field, since a static control's mnemonic moves the focus to the control that follows it.
platform::ui::DialogTemplate param_input_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"検索パラメータの入力";
    t.cx = 211;
    t.cy = 51;
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 56, 8, u"パラメータ(&P)："),
        control(CParamInputDlg::kParamEdit, ControlKind::Edit, 64, 7, 140, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 98, 30, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 154, 30, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

// The address field is read-only and has no WS_TABSTOP, so Tab goes past it to the name field.
platform::ui::DialogTemplate add_favorite_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"お気に入りの追加";
    t.cx = 285;
    t.cy = 187;
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 271, 8, u"このページがお気に入りに追加されます。"),
        control(CAddFavDlg::kAddressEdit, ControlKind::Edit, 7, 20, 271, 12, {}, ES_AUTOHSCROLL | ES_READONLY),
        control(-1, ControlKind::Static, 7, 42, 60, 8, u"名前(&N)："),
        control(CAddFavDlg::kNameEdit, ControlKind::Edit, 68, 40, 210, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 58, 60, 8, u"フォルダ(&I)："),
        control(CAddFavDlg::kFolderTree, ControlKind::TreeView, 68, 58, 210, 100, {},
                TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | WS_TABSTOP),
        control(CAddFavDlg::kNewFolder, ControlKind::Button, 7, 166, 80, 14, u"新規フォルダ(&W)...", WS_TABSTOP),
        control(IDOK, ControlKind::Button, 172, 166, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 228, 166, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

platform::ui::DialogTemplate new_folder_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"新規フォルダの作成";
    t.cx = 231;
    t.cy = 87;
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 217, 24,
                u"作成したいフォルダ名を入力してください。このフォルダを使用して\n[お気に入り]メニューにあるショートカットを整理できます。"),
        control(-1, ControlKind::Static, 7, 40, 60, 8, u"フォルダ名(&F)："),
        control(CNewFolderDlg::kNameEdit, ControlKind::Edit, 68, 38, 156, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 118, 66, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 174, 66, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

// The length is passed along because a view need not end in a zero character.
QString shel_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Appends a node's children to the menu: folders as sub-menus first, then the entries that have
// a command and an address. An entry past its range is listed without a command; one without an
// address is left out (its number stays taken, so the pages' numbers still agree). Answers the
// number of entries with a command.
int shel_append(HMENU menu, const CFavorit& node, std::map<LONG, std::u16string>& answers)
{
    int entries = 0;
    for (const auto& child : node.m_lstChildren) {
        if (child->m_bFolder) {
            HMENU sub = CreatePopupMenu();
            // Without a sub-menu the whole folder is skipped, and none of its entries reach the
            // menu or answers.
            if (!sub) continue;
            // The recursion writes into the same answers map, so a chosen command is looked up by
            // id alone, however deep its folder lies.
            entries += shel_append(sub, *child, answers);
            AppendMenu(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), child->m_strName.c_str());
        } else if (child->m_strURL.empty()) {
            continue;
        } else if (child->m_nID == 0) {
            AppendMenu(menu, MF_STRING | MF_GRAYED, 0, child->m_strName.c_str());
        } else {
            AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(child->m_nID), child->m_strName.c_str());
            answers[child->m_nID] = child->m_strURL;
            ++entries;
        }
    }
    return entries;
}

// The one slot that CreateShellHelper and SetShellHelperSource share, built empty on first use.
// Empty means that the program's own helper is made.
ShellHelperSource& shell_helper_source()
{
    static ShellHelperSource source;
    return source;
}

}  // namespace

// ---- the add-favourite dialog ----

CAddFavDlg::CAddFavDlg(std::u16string root) : Dialog(add_favorite_template()), root_(std::move(root)) {}

// Data is 0 for the favourites folder itself and index + 1 for an entry of folders_, which is how
// selected_folder gets back from an item to its path. Text is taken by value because pszText needs
// a writable buffer, and it has to live only until the message returns.
HTREEITEM CAddFavDlg::insert_folder(HTREEITEM parent, std::u16string text, LPARAM data)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = text.data();
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

BOOL CAddFavDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetDlgItemText(kAddressEdit, m_strURL);
    SetDlgItemText(kNameEdit, SafeShortcutName(m_strName));
    // The favourites folder itself, its sub-folders below it.
    folders_ = FavoritesSubfolders(root_);
    items_.clear();
    // The root is stored under the empty path, the key that OnNewFolder looks up when no
    // sub-folder is selected.
    const HTREEITEM root = insert_folder(TVI_ROOT, QFileInfo(shel_q(root_)).fileName().toStdU16String(), 0);
    items_[std::u16string()] = root;
    // For "a/b" the slash is at 1, so the parent is looked up as "a" and the item is labelled "b".
    // For "a" there is no slash: npos + 1 wraps to 0 and the label is the whole path. A parent has
    // to come before its children in folders_ to be found; otherwise the item is hung below the
    // root.
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const std::u16string& path = folders_[i];
        const std::size_t slash = path.rfind(u'/');
        const auto parent = items_.find(slash == std::u16string::npos ? std::u16string() : path.substr(0, slash));
        items_[path] = insert_folder(parent == items_.end() ? root : parent->second, path.substr(slash + 1),
                                     static_cast<LPARAM>(i + 1));
    }
    // The root is expanded only after its children are in, because an item without children has
    // nothing to expand.
    SendDlgItemMessage(kFolderTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    return TRUE;
}

// Turns the tree's selection back into a path through the item's data: 3 gives folders_[2]. No
// selection, a failed query, the root's 0 and a number beyond folders_ all give the empty path,
// which callers take as the favourites folder itself.
std::u16string CAddFavDlg::selected_folder() const
{
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item.hItem || !SendDlgItemMessage(kFolderTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)) ||
        item.lParam <= 0 || static_cast<std::size_t>(item.lParam) > folders_.size())
        return {};
    return folders_[static_cast<std::size_t>(item.lParam) - 1];
}

bool CAddFavDlg::OnCommand(WORD id, WORD code, HWND control)
{
    // Handled here and not passed on, so the button leaves the add dialog open.
    if (id == kNewFolder) {
        OnNewFolder();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CAddFavDlg::OnNewFolder()
{
    CNewFolderDlg dlg;
    if (dlg.DoModal(hwnd()) != IDOK) return;
    // The same rule as for names: one folder level, no way out of the favourites folder.
    const std::u16string name = SafeShortcutName(dlg.m_strName);
    // A name of which SafeShortcutName leaves nothing ends the action without a message.
    if (name.empty()) return;
    const std::u16string parent = selected_folder();
    const std::u16string path = parent.empty() ? name : parent + u'/' + name;
    // The folder is made on disk at once and stays there even if the add dialog is cancelled
    // later. mkpath also succeeds for a folder that already exists.
    if (!QDir(shel_q(root_)).mkpath(shel_q(path))) {
        platform::ui::service().message_box(hwnd(), QString::fromUtf16(kShelFolderFailed).arg(shel_q(name)).toStdU16String(),
                                            kShelErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }
    auto it = items_.find(path);
    // An existing folder that the tree already shows is only selected, not listed twice. For a new
    // one the path is pushed first, so that size() is its index + 1: the third folder gets data 3
    // and is found at folders_[2].
    if (it == items_.end()) {
        folders_.push_back(path);
        it = items_.emplace(path, insert_folder(items_[parent], name, static_cast<LPARAM>(folders_.size()))).first;
    }
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(it->second));
}

// The dialog closes only through Dialog::OnOK at the end. Each earlier return leaves it open with
// the user's input, and m_strName and m_strFilePath are untouched until the name has been
// accepted.
void CAddFavDlg::OnOK()
{
    const std::u16string name = SafeShortcutName(GetDlgItemText(kNameEdit));
    if (name.empty()) {
        AfxMessageBox(kShelNameMissing, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(kNameEdit));
        return;
    }
    // The selected folder (the favourites folder itself when none is).
    const std::u16string folder = selected_folder();
    // With the name "n", folder "a/b" gives root/a/b/n.url, and the empty folder gives root/n.url.
    const QString path = shel_q(root_) + (folder.empty() ? QString() : QLatin1Char('/') + shel_q(folder)) +
                         QLatin1Char('/') + shel_q(name) + QStringLiteral(".url");
    // Consent is asked for here because AddFavorite writes to the path without asking again.
    if (QFileInfo::exists(path)) {
        const std::u16string question = QString::fromUtf16(kShelNameTaken).arg(shel_q(name)).toStdU16String();
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    m_strName = name;
    m_strFilePath = path.toStdU16String();
    Dialog::OnOK();
}

// ---- the new-folder dialog ----

CNewFolderDlg::CNewFolderDlg() : Dialog(new_folder_template()) {}

// The text is fetched before Dialog::OnOK ends the dialog. It is kept as typed; OnNewFolder turns
// it into a usable name.
void CNewFolderDlg::OnOK()
{
    m_strName = GetDlgItemText(kNameEdit);
    Dialog::OnOK();
}

// ---- the parameter input dialog ----

CParamInputDlg::CParamInputDlg() : Dialog(param_input_template()) {}

BOOL CParamInputDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // The limit holds for what the user types or pastes. It does not shorten text set by the
    // program, which is why OnOK cuts the result again.
    SendDlgItemMessage(kParamEdit, EM_LIMITTEXT, kParamMax);
    SetDlgItemText(kParamEdit, m_strParam);
    return TRUE;
}

void CParamInputDlg::OnOK()
{
    m_strParam = GetDlgItemText(kParamEdit);
    // Guarantees callers at most kParamMax characters, whichever way the text got into the field.
    if (m_strParam.size() > static_cast<std::size_t>(kParamMax)) m_strParam.resize(kParamMax);
    Dialog::OnOK();
}

// ---- the helper ----

HRESULT CVeltaShelHelper::put_SearchDirectory(BSTR newVal)
{
    // A folder below the home folder: a relative path without steps up. Backslashes separate
    // folders as slashes do.
    std::u16string name(platform::bstr_view(newVal));
    // Backslashes are turned first, so that the tests below see one separator only and "a\..\b" is
    // refused just like "a/../b".
    for (char16_t& c : name)
        if (c == u'\\') c = u'/';
    if (name.empty() || name.front() == u'/') return E_INVALIDARG;
    // Whole steps are compared, so a folder name that merely contains two dots, such as "a..b", is
    // accepted. A refused value leaves the previous folder in force.
    for (const QString& step : shel_q(name).split(QLatin1Char('/')))
        if (step == QStringLiteral("..")) return E_INVALIDARG;
    search_directory_ = name;
    return S_OK;
}

// Worked out at each call, so a changed search directory takes effect when the searches menu is
// next built. The folder need not exist.
std::u16string CVeltaShelHelper::SearchesFolder() const
{
    return (QDir::homePath() + QLatin1Char('/') + shel_q(search_directory_)).toStdU16String();
}

// Refills a menu in place and rebuilds the id-to-address map with it, so ids from an earlier
// filling no longer count. Both must change together, because GetFavoritesURL and GetSearchesURL
// answer from the map alone.
void CVeltaShelHelper::build_menu(HMENU menu, int first_id, const std::u16string& user_folder,
                                  const std::u16string& all_folder, std::map<LONG, std::u16string>& answers)
{
    // Item 0 is deleted again and again as the rest move up. The break prevents an endless loop if
    // an item cannot be deleted.
    while (GetMenuItemCount(menu) > 0)
        if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
    answers.clear();
    // The same walk as the pages' managers: the user's folder, then all users', numbered on.
    ResetFavoriteIds(first_id);
    CFavoritesManager user;
    user.LoadPath(user_folder);
    int entries = shel_append(menu, user.m_root, answers);
    // Counted before the second append, since this is the position where all users' items begin.
    // With three items from the user, the separator goes in at position 3, ahead of the fourth.
    const int own_items = GetMenuItemCount(menu);
    CFavoritesManager all;
    all.LoadPath(all_folder);
    const int shared_entries = shel_append(menu, all.m_root, answers);
    // A separator between the user's items and all users' ones, when both have entries.
    if (shared_entries > 0 && own_items > 0)
        InsertMenu(menu, static_cast<UINT>(own_items), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    entries += shared_entries;
    // entries counts only items with a command, so a menu that holds nothing but folders or greyed
    // items gets this line as well.
    if (entries == 0) AppendMenu(menu, MF_STRING | MF_GRAYED, 0, kShelNoEntries);
}

HRESULT CVeltaShelHelper::CreateFavoritesMenu(LONG_PTR hMenu)
{
    const auto menu = reinterpret_cast<HMENU>(hMenu);
    // The handle arrives as a plain integer, so it is checked before anything is deleted from it
    // or added to it.
    if (!IsMenu(menu)) return E_INVALIDARG;
    build_menu(menu, kFirstFavoriteId, FavoritesFolder(kFavoritesUser), FavoritesFolder(kFavoritesAllUsers),
               favorites_);
    return S_OK;
}

// Works like CreateFavoritesMenu but with its own first id and its own map, so building one menu
// leaves the other's answers valid.
HRESULT CVeltaShelHelper::CreateSearchesMenu(LONG_PTR hMenu)
{
    const auto menu = reinterpret_cast<HMENU>(hMenu);
    if (!IsMenu(menu)) return E_INVALIDARG;
    build_menu(menu, kFirstSearchId, SearchesFolder(), FavoritesFolder(kSearchesAllUsers), searches_);
    return S_OK;
}

// The out value is nulled before the lookup, so a failed call leaves no stale pointer. An id that
// is not in the last menu built gives E_INVALIDARG. On success the caller owns the string and must
// free it.
HRESULT CVeltaShelHelper::GetFavoritesURL(LONG id, BSTR* url)
{
    if (!url) return E_POINTER;
    *url = nullptr;
    const auto it = favorites_.find(id);
    if (it == favorites_.end()) return E_INVALIDARG;
    *url = platform::Bstr(it->second).detach();
    return S_OK;
}

HRESULT CVeltaShelHelper::GetSearchesURL(LONG id, BSTR* url, VARIANT* param)
{
    if (!url || !param) return E_POINTER;
    *url = nullptr;
    const auto it = searches_.find(id);
    if (it == searches_.end()) return E_INVALIDARG;
    // The stored address carries its parameter template after the first mark.
    const std::u16string& stored = it->second;
    const std::size_t mark = stored.find(kShelParamMark);
    const std::u16string address = mark == std::u16string::npos ? stored : stored.substr(0, mark);
    const std::u16string parameter = mark == std::u16string::npos
                                         ? std::u16string()
                                         : stored.substr(mark + std::char_traits<char16_t>::length(kShelParamMark));
    *url = platform::Bstr(address).detach();
    // Releases what the caller's variant held before it is overwritten. The caller must therefore
    // pass an initialised variant. For an unknown id the function has already returned and the
    // variant is unchanged.
    VariantClear(param);
    param->vt = VT_BSTR;
    param->bstrVal = platform::Bstr(parameter).detach();
    return S_OK;
}

HRESULT CVeltaShelHelper::DoParamInputDlg(HWND owner, BSTR* text)
{
    if (!text) return E_POINTER;
    *text = nullptr;
    CParamInputDlg dlg;
    // Cancelling gives S_FALSE and a null text, while OK on an empty field gives S_OK. Since
    // S_FALSE passes SUCCEEDED, callers have to compare with S_OK to tell the two apart.
    if (dlg.DoModal(owner) != IDOK) return S_FALSE;
    *text = platform::Bstr(dlg.m_strParam).detach();
    return S_OK;
}

// Starts the parameter list afresh. Without this call, AddParamMenu goes on adding to the previous
// list.
HRESULT CVeltaShelHelper::InitParamMenu()
{
    params_.clear();
    return S_OK;
}

// Pairs are kept in the order of the calls, and duplicates are not filtered out. param_menu()
// hands out the list.
HRESULT CVeltaShelHelper::AddParamMenu(BSTR description, BSTR parameter)
{
    params_.emplace_back(platform::bstr_view(description), platform::bstr_view(parameter));
    return S_OK;
}

HRESULT CVeltaShelHelper::DoOrganizeFavDlg(HWND)
{
    // The favourites are files in a folder: the desktop's file manager organises them.
    const QString folder = shel_q(FavoritesFolder(kFavoritesUser));
    // The folder may not exist before the first favourite is filed, so it is made here to give the
    // file manager something to open.
    if (!QDir().mkpath(folder)) return E_FAIL;
    // Full encoding keeps spaces and non-ASCII folder names valid in the address: "My Pages"
    // becomes "My%20Pages".
    const std::u16string address = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toStdU16String();
    return platform::ui::service().open_address(address) ? S_OK : E_FAIL;
}

HRESULT CVeltaShelHelper::AddFavorite(BSTR url, VARIANT* title)
{
    // Only web pages are filed: the favourites are opened by the desktop's browser too. A longer
    // address than a shortcut is read back with would come back cut.
    const std::u16string_view address = platform::bstr_view(url);
    // Tested before any folder is made or dialog shown. An address of exactly kShelAddressMax
    // characters still passes.
    if (!AddressMayBeFollowed(address, false) || address.size() > kShelAddressMax) return E_INVALIDARG;
    const std::u16string root = FavoritesFolder(kFavoritesUser);
    if (!QDir().mkpath(shel_q(root))) return E_FAIL;
    CAddFavDlg dlg(root);
    dlg.m_strURL = address;
    // The title is only a suggestion for the name field. A missing variant or one of another type
    // leaves the field empty, and the user has to type a name.
    dlg.m_strName = title && title->vt == VT_BSTR ? std::u16string(platform::bstr_view(title->bstrVal)) : std::u16string();
    if (dlg.DoModal(GetActiveWindow()) != IDOK) return S_FALSE;
    // The path was settled by CAddFavDlg::OnOK, which also got consent to replace an existing
    // file. The address written is the one checked above.
    return WriteShortcutFile(dlg.m_strFilePath, address) ? S_OK : E_FAIL;
}

// ---- the frame's helper ----

platform::ComPtr<IUnknown> CreateShellHelper()
{
    // An installed source has the last word: if it answers null, null is returned and the
    // program's own helper is not tried.
    if (const ShellHelperSource& source = shell_helper_source()) return source();
    platform::ComPtr<CVeltaShelHelper> helper = CVeltaShelHelper::make();
    if (!helper) return {};
    platform::ComPtr<IUnknown> unknown;
    helper->QueryInterface(IID_IUnknown, unknown.put_void());
    return unknown;
}

// The previous source is moved out before the new one goes in, so a caller can hand it back later
// to restore the earlier state.
ShellHelperSource SetShellHelperSource(ShellHelperSource source)
{
    ShellHelperSource before = std::move(shell_helper_source());
    shell_helper_source() = std::move(source);
    return before;
}

}  // namespace veltax
