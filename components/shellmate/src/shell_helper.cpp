// The shell helper (see shell_helper.h).
#include "shell_helper.h"

#include <common/web_search.h>
#include <platform/com/memory.h>
#include <platform/registry/registry.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/controls.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <mutex>
#include <unistd.h>

#include "shellmate_strings.h"

namespace shellmate {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The longest address a shortcut file is read back with.
constexpr std::size_t kShelAddressMax = 2048;

// The edit field's number comes from CParamInputDlg, whose methods address the control by it. OK
// is the default button, so the Enter key confirms.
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

// The address field is read-only and has no tab stop, because the address is shown for information
// and AddFavorite writes the one it was given. The folder tree has no label editing; new folders
// are made with the button.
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

// Takes the length from the view, which need not be null-terminated.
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
    // Entries inside sub-menus count too: a folder with two usable entries and one more beside it
    // answer 3.
    int entries = 0;
    for (const auto& child : node.m_lstChildren) {
        if (child->m_bFolder) {
            // The sub-menu is filled before it is attached. From then on it belongs to the parent
            // menu and is destroyed together with it. A folder without entries still appears, as
            // an empty sub-menu.
            HMENU sub = CreatePopupMenu();
            if (!sub) continue;
            entries += shel_append(sub, *child, answers);
            AppendMenu(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), child->m_strName.c_str());
        } else if (child->m_strURL.empty()) {
            continue;
        } else if (child->m_nID == 0) {
            AppendMenu(menu, MF_STRING | MF_GRAYED, 0, child->m_strName.c_str());
        } else {
            AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(child->m_nID), child->m_strName.c_str());
            // What a command number stands for is remembered here, and the Get...URL methods look
            // it up after the user has chosen. The text is kept as loaded; searches and tools are
            // split later.
            answers[child->m_nID] = child->m_strURL;
            ++entries;
        }
    }
    return entries;
}

}  // namespace

// ---- the add-favourite dialog ----

CAddFavDlg::CAddFavDlg(std::u16string root) : Dialog(add_favorite_template()), root_(std::move(root)) {}

// The text is taken by value because the tree's structure needs a pointer to writable characters.
// data is 0 for the favourites folder itself and otherwise the position in folders_ plus one,
// which selected_folder turns back into a path.
HTREEITEM CAddFavDlg::insert_folder(HTREEITEM parent, std::u16string text, LPARAM data)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = text.data();
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(
        SendDlgItemMessage(kFolderTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

// Builds the folder tree from a flat list of relative paths. items_ maps each path to its tree
// item, with the empty path standing for the favourites folder, so that a sub-folder can find its
// parent's item.
BOOL CAddFavDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetDlgItemText(kAddressEdit, m_strURL);
    // The suggested name is cleaned in the same way as the final one in OnOK, so the user sees
    // beforehand what will be used.
    SetDlgItemText(kNameEdit, SafeShortcutName(m_strName));
    // The favourites folder itself, its sub-folders below it.
    folders_ = FavoritesSubfolders(root_);
    items_.clear();
    const HTREEITEM root = insert_folder(TVI_ROOT, QFileInfo(shel_q(root_)).fileName().toStdU16String(), 0);
    items_[std::u16string()] = root;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const std::u16string& path = folders_[i];
        const std::size_t slash = path.rfind(u'/');
        // For "a/b" the parent looked up is "a" and the label is "b". A path without a slash looks
        // up the empty path, which is the root; its label is the whole path, since npos + 1 wraps
        // to 0. A parent has to come before its children in folders_, otherwise the child is
        // placed directly under the root.
        const auto parent = items_.find(slash == std::u16string::npos ? std::u16string() : path.substr(0, slash));
        items_[path] = insert_folder(parent == items_.end() ? root : parent->second, path.substr(slash + 1),
                                     static_cast<LPARAM>(i + 1));
    }
    // Expanded after the children are in place, because an item without children has nothing to
    // expand.
    SendDlgItemMessage(kFolderTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    return TRUE;
}

// Answers the selected folder relative to the favourites folder. An empty result means the
// favourites folder itself, whether it is selected or nothing is, and both callers treat it that
// way.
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
    if (id == kNewFolder) {
        OnNewFolder();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// Asks for a name, creates the folder below the selected one and selects it, so that the favourite
// goes there unless the user picks another. A refused name or a failed creation leaves the dialog
// and its tree as they were.
void CAddFavDlg::OnNewFolder()
{
    CNewFolderDlg dlg;
    if (dlg.DoModal(hwnd()) != IDOK) return;
    // The same rule as for names: one folder level, no way out of the favourites folder.
    const std::u16string name = SafeShortcutName(dlg.m_strName);
    if (name.empty()) {
        platform::ui::service().message_box(hwnd(), strings::kFolderNameMissing, strings::kErrorCaption,
                                            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::u16string parent = selected_folder();
    const std::u16string path = parent.empty() ? name : parent + u'/' + name;
    // mkpath also succeeds when the folder exists already. In that case the code below just
    // selects the item it has.
    if (!QDir(shel_q(root_)).mkpath(shel_q(path))) {
        platform::ui::service().message_box(
            hwnd(), QString::fromUtf16(strings::kFolderFailed).arg(shel_q(name)).toStdU16String(),
            strings::kErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }
    auto it = items_.find(path);
    if (it == items_.end()) {
        // Appended at the end, so the numbers stored in the existing items stay valid. The new
        // size is exactly the new folder's position plus one, which is why this comes before
        // insert_folder.
        folders_.push_back(path);
        it = items_.emplace(path, insert_folder(items_[parent], name, static_cast<LPARAM>(folders_.size()))).first;
    }
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(it->second));
}

// Checks the input and works out the file's path but writes nothing: AddFavorite does that from
// m_strFilePath after the dialog has closed. Each return before the base class call keeps the
// dialog open for another try.
void CAddFavDlg::OnOK()
{
    const std::u16string name = SafeShortcutName(GetDlgItemText(kNameEdit));
    if (name.empty()) {
        AfxMessageBox(strings::kNameMissing, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(kNameEdit));
        return;
    }
    // The selected folder (the favourites folder itself when none is).
    const std::u16string folder = selected_folder();
    // With the root /h/Fav, the folder "a/b" and the name "x", the path is /h/Fav/a/b/x.url. An
    // empty folder adds no step, which avoids a doubled slash.
    const QString path = shel_q(root_) + (folder.empty() ? QString() : QLatin1Char('/') + shel_q(folder)) +
                         QLatin1Char('/') + shel_q(name) + QStringLiteral(".url");
    if (QFileInfo::exists(path)) {
        const std::u16string question = QString::fromUtf16(strings::kNameTaken).arg(shel_q(name)).toStdU16String();
        // Any answer but yes returns to the dialog, where the name can be changed. After a yes the
        // caller writes over the existing file.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    m_strName = name;
    m_strFilePath = path.toStdU16String();
    Dialog::OnOK();
}

// ---- the parameter input dialog ----

CParamInputDlg::CParamInputDlg() : ShelDialog(param_input_template()) {}

BOOL CParamInputDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    centre();
    // The limit applies to what the user types. A text set by the program can be longer, which is
    // why OnOK cuts it once more.
    SendDlgItemMessage(kParamEdit, EM_LIMITTEXT, kParamMax);
    SetDlgItemText(kParamEdit, m_strParam);
    return TRUE;
}

void CParamInputDlg::OnOK()
{
    m_strParam = GetDlgItemText(kParamEdit);
    if (m_strParam.size() > static_cast<std::size_t>(kParamMax)) m_strParam.resize(kParamMax);
    Dialog::OnOK();
}

bool CParamInputDlg::OnCommand(WORD id, WORD code, HWND control)
{
    // Switches the input method off as the field gets the focus, then lets the base class see the
    // message as well.
    if (id == kParamEdit && code == EN_SETFOCUS) set_input_method(control, false);
    return Dialog::OnCommand(id, code, control);
}

// ---- the helper ----

namespace {

// One lock for every helper of the process: the menu builds, the parameter list changes and the
// typed history. A per-user build takes it again through its all-users build.
std::recursive_mutex& shel_menu_lock()
{
    // Being local to the function, the lock is constructed on first use, and the language
    // guarantees that this happens once even with several threads.
    static std::recursive_mutex lock;
    return lock;
}

// The longest text of a typed address, and of a parameter menu item.
constexpr std::size_t kShelTypedMax = 2084;
// SetParamMenu applies this to the whole item text, so the description, the tab and the value
// share it.
constexpr std::size_t kShelItemTextMax = 2047;

// Hands a new string to the caller, who has to free it. A null BSTR is the usual COM form of an
// empty string.
HRESULT shel_text_out(const std::u16string& text, BSTR* out)
{
    if (!out) return E_POINTER;
    // An empty text is answered as no text.
    *out = text.empty() ? nullptr : platform::Bstr(text).detach();
    return S_OK;
}

// A null pointer is accepted, which makes an output optional for GetToolsURL. The old content is
// released first, so the caller must pass an initialised VARIANT.
void shel_variant_text(VARIANT* v, const std::u16string& text)
{
    if (!v) return;
    VariantClear(v);
    v->vt = VT_BSTR;
    v->bstrVal = platform::Bstr(text).detach();
}

// A list folder name names a folder below the home folder: no absolute path, no step up.
bool shel_folder_name_ok(std::u16string_view name)
{
    // Backslashes count as separators for the test, so "a\..\b" is refused just like "a/../b". The
    // comparison is by whole steps, which lets a name such as "a..b" pass. The conversion is made
    // on a copy, and the setters store the name as it was given.
    std::u16string n(name);
    for (char16_t& c : n)
        if (c == u'\\') c = u'/';
    if (n.empty() || n.front() == u'/') return false;
    for (const QString& step : shel_q(n).split(QLatin1Char('/')))
        if (step == QStringLiteral("..")) return false;
    return true;
}

// Asks for more than IsWebAddress does: the address must also contain "://", so one written
// without a scheme is refused. An empty address fails for the same reason.
bool shel_is_web_page(std::u16string_view address)
{
    // An address with control characters could carry more than one request.
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return common::IsWebAddress(address) && address.find(u"://") != std::u16string_view::npos;
}

}  // namespace

// The table through which late-bound callers reach the helper. The numbers and names are what such
// callers bind to, so an existing entry must keep both. Methods not listed, such as
// GetSearchesURL, are not reachable by this route. The table is static because the returned span
// merely points at it.
std::span<const platform::DispMember> CSLMShelHelper::dispatch_table(const ISLMShelHelper*)
{
    using C = CSLMShelHelper;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::disp_CreateFavoritesMenu>(3, u"CreateFavoritesMenu"),
        disp_method<&C::disp_CreateSearchesMenu>(4, u"CreateSearchesMenu"),
        disp_method<&C::GetFavoritesURL>(5, u"GetFavoritesURL", VT_BSTR),
        disp_property<&C::get_SearchDirectory, &C::put_SearchDirectory>(9, u"SearchDirectory", VT_BSTR),
        disp_method<&C::InitParamMenu>(11, u"InitParamMenu"),
        disp_method<&C::AddParamMenu>(12, u"AddParamMenu"),
        disp_method<&C::disp_SetParamMenu>(13, u"SetParamMenu"),
        disp_property<&C::get_RegKey, &C::put_RegKey>(15, u"RegKey", VT_BSTR),
        disp_method<&C::disp_CreateToolMenu>(17, u"CreateToolMenu"),
        disp_property<&C::get_ToolDirectory, &C::put_ToolDirectory>(19, u"ToolDirectory", VT_BSTR),
        disp_method<&C::CopyFavorites>(24, u"CopyFavorites"),
    };
    return table;
}

// The folders of the searches and tools are not resolved here, because their names can be changed
// through the properties. They are resolved again on each use.
CSLMShelHelper::CSLMShelHelper()
{
    // The user's own favourites folder is there from the start: the add dialog files into it.
    favorites_folder_ = ResolveProfileFolder(u"VeltaFavorites", true);
}

// Replaces the content of the caller's menu with the user's entries followed by those for all
// users, and records in list.answers what each command number means. Numbers from an earlier build
// of the same list lose their meaning. When there is nothing to choose, a greyed entry says so and
// the result is still S_OK.
HRESULT CSLMShelHelper::build_menu(LONG_PTR hMenu, List& list, const std::u16string& folder, unsigned owner)
{
    const auto menu = reinterpret_cast<HMENU>(hMenu);
    if (!IsMenu(menu)) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    // Position 0 is deleted again and again, as the rest move up. Leaving the loop on a failure
    // prevents it from running forever on an item that cannot be removed.
    while (GetMenuItemCount(menu) > 0)
        if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
    list.answers.clear();
    // The same walk as the pages' managers: the user's folder, then all users', numbered on.
    ResetFavoriteIds(list.base);
    CFavoritesManager user;
    user.LoadPath(folder, list.kind, owner);
    if (!QFileInfo(shel_q(folder)).isDir()) {
        // A folder that cannot be reached: only the empty entry, all users' are not looked for.
        AppendMenu(menu, MF_STRING | MF_GRAYED, 0, strings::kNoEntries);
        return S_OK;
    }
    const int own = shel_append(menu, user.m_root, list.answers);
    const int next = NextFavoriteId();
    // Turned into an offset from the list's base, as build_shared expects. With a base of 100 and
    // 103 as the next number, start is 3, and the shared entries go on from 103.
    const SHORT start = static_cast<SHORT>(next > list.base ? next - list.base : 0);
    const HRESULT shared = build_shared(hMenu, start, list);
    // S_FALSE from build_shared means that it added nothing, and an error counts in the same way
    // here. The greyed entry appears only if the user's own list gave no commands either.
    if (own == 0 && shared != S_OK) AppendMenu(menu, MF_STRING | MF_GRAYED, 0, strings::kNoEntries);
    return S_OK;
}

// Appends the entries for all users to a menu and adds their answers to those already in the list,
// without clearing either. It therefore works both as the second half of build_menu and as a call
// of its own. Answers S_FALSE, which is a success code, when there was nothing to add.
HRESULT CSLMShelHelper::build_shared(LONG_PTR hMenu, SHORT start, List& list)
{
    const auto menu = reinterpret_cast<HMENU>(hMenu);
    if (!IsMenu(menu) || start < 0) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    // Counted before anything is appended, since this is where the separator goes later. With 5
    // items at positions 0 to 4, inserting at 5 puts it in front of the first shared entry.
    const int items_before = GetMenuItemCount(menu);
    // Numbered on within the list's own range: a start past its end numbers nothing.
    ResetFavoriteIds(list.base + start, LastIdOfRange(list.base));
    CFavoritesManager all;
    // The shared lists are loaded with 0 as the owner, also for the tools, where the user's own
    // list is loaded with the user's number.
    all.LoadPath(SharedListFolder(list.shared_leaf), list.kind, 0);
    const int added = shel_append(menu, all.m_root, list.answers);
    if (added == 0) return S_FALSE;
    // A separator between what the menu held (the user's items) and all users' entries.
    if (items_before > 0) InsertMenu(menu, static_cast<UINT>(items_before), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return S_OK;
}

HRESULT CSLMShelHelper::CreateFavoritesMenu(LONG_PTR hMenu)
{
    return build_menu(hMenu, favorites_, favorites_folder_, 0);
}

HRESULT CSLMShelHelper::CreateSearchesMenu(LONG_PTR hMenu)
{
    // The folder is resolved on every call, so a changed SearchDirectory takes effect with the
    // next menu.
    return build_menu(hMenu, searches_, ResolveProfileFolder(search_directory_, true), 0);
}

HRESULT CSLMShelHelper::CreateToolMenu(LONG_PTR hMenu)
{
    // The tools are the one list that passes the user's number to the loader; the other two pass
    // 0.
    return build_menu(hMenu, tools_, ResolveProfileFolder(tool_directory_, true), static_cast<unsigned>(::getuid()));
}

// nStartPos is an offset into the list's command numbers and not a position in the menu: the first
// shared entry gets the list's base plus this value. A negative one is refused. The same holds for
// the searches and tools below.
HRESULT CSLMShelHelper::CreateAllUserFavoritesMenu(LONG_PTR hMenu, SHORT nStartPos)
{
    return build_shared(hMenu, nStartPos, favorites_);
}

HRESULT CSLMShelHelper::CreateAllUserSearchesMenu(LONG_PTR hMenu, SHORT nStartPos)
{
    return build_shared(hMenu, nStartPos, searches_);
}

HRESULT CSLMShelHelper::CreateAllUserToolMenu(LONG_PTR hMenu, SHORT nStartPos)
{
    return build_shared(hMenu, nStartPos, tools_);
}

// Looks up a command number from the last build. On success text points into the list's own map,
// so it must be used before the next build clears the map. On failure it is left unchanged.
HRESULT CSLMShelHelper::answer(const List& list, LONG id, const std::u16string*& text)
{
    const auto it = list.answers.find(id);
    if (it == list.answers.end()) return E_INVALIDARG;
    text = &it->second;
    return S_OK;
}

// Answers the address behind a command number of the favourites menu. A number that the menu does
// not hold gives E_INVALIDARG, with the output already set to null. The caller frees the returned
// string.
HRESULT CSLMShelHelper::GetFavoritesURL(LONG nID, BSTR* pbstrURL)
{
    if (!pbstrURL) return E_POINTER;
    *pbstrURL = nullptr;
    const std::u16string* text = nullptr;
    if (const HRESULT hr = answer(favorites_, nID, text); FAILED(hr)) return hr;
    *pbstrURL = platform::Bstr(*text).detach();
    return S_OK;
}

HRESULT CSLMShelHelper::GetSearchesURL(LONG nID, BSTR* pbstrURL, VARIANT* pvtParam)
{
    // Both outputs are required here, in contrast to GetToolsURL, where the two variants may be
    // null.
    if (!pbstrURL || !pvtParam) return E_POINTER;
    *pbstrURL = nullptr;
    const std::u16string* text = nullptr;
    if (const HRESULT hr = answer(searches_, nID, text); FAILED(hr)) return hr;
    // Split at the time of the question: the stored answer still holds the address and the
    // parameter in one text.
    const SearchAnswer search = SplitSearchAnswer(*text);
    *pbstrURL = platform::Bstr(search.address).detach();
    shel_variant_text(pvtParam, search.parameter);
    return S_OK;
}

HRESULT CSLMShelHelper::GetToolsURL(LONG nID, BSTR* pbstrURL, VARIANT* pvtParam, VARIANT* pvtWorkDir)
{
    if (!pbstrURL) return E_POINTER;
    *pbstrURL = nullptr;
    const std::u16string* text = nullptr;
    if (const HRESULT hr = answer(tools_, nID, text); FAILED(hr)) return hr;
    // Only the answer: the host decides whether and how to start the program.
    const ToolEntry tool = SplitToolAnswer(*text);
    *pbstrURL = platform::Bstr(tool.program).detach();
    shel_variant_text(pvtParam, tool.arguments);
    shel_variant_text(pvtWorkDir, tool.working_directory);
    return S_OK;
}

// ---- folder names ----

HRESULT CSLMShelHelper::get_SearchDirectory(BSTR* pVal)
{
    return shel_text_out(search_directory_, pVal);
}

HRESULT CSLMShelHelper::put_SearchDirectory(BSTR newVal)
{
    // A refused name leaves the previous one in force. Whether the folder exists is not looked at
    // here, as it is resolved when it is used.
    if (!shel_folder_name_ok(platform::bstr_view(newVal))) return E_INVALIDARG;
    search_directory_ = platform::bstr_view(newVal);
    return S_OK;
}

HRESULT CSLMShelHelper::get_ToolDirectory(BSTR* pVal)
{
    return shel_text_out(tool_directory_, pVal);
}

HRESULT CSLMShelHelper::put_ToolDirectory(BSTR newVal)
{
    // The same rule as for the searches: the name is checked for its form and kept unchanged when
    // it does not pass.
    if (!shel_folder_name_ok(platform::bstr_view(newVal))) return E_INVALIDARG;
    tool_directory_ = platform::bstr_view(newVal);
    return S_OK;
}

HRESULT CSLMShelHelper::get_RegKey(BSTR* pVal)
{
    return shel_text_out(reg_key_, pVal);
}

HRESULT CSLMShelHelper::put_RegKey(BSTR newVal)
{
    // Taken as it comes, without a check. SelectFile hands it to its dialog.
    reg_key_ = platform::bstr_view(newVal);
    return S_OK;
}

// ---- the parameter menu ----

HRESULT CSLMShelHelper::InitParamMenu()
{
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    // The two lists run in parallel: the description at one position belongs to the value at the
    // same position. Whatever changes one has to change the other, or BuildParamMenu would pair
    // the wrong texts or read past the end.
    param_descriptions_.clear();
    param_values_.clear();
    return S_OK;
}

HRESULT CSLMShelHelper::AddParamMenu(BSTR bstrDescript, BSTR bstrParam)
{
    param_descriptions_.emplace_back(platform::bstr_view(bstrDescript));
    param_values_.emplace_back(platform::bstr_view(bstrParam));
    return S_OK;
}

// Takes the parameters from an existing menu and adds them to those already there. To replace the
// list, InitParamMenu has to be called first. The menu itself is only read.
HRESULT CSLMShelHelper::SetParamMenu(LONG_PTR hMenu)
{
    const auto menu = reinterpret_cast<HMENU>(hMenu);
    if (!IsMenu(menu)) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const platform::ui::Menu::Item* item = platform::ui::find_menu_item(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // Separators and sub-menus offer no parameter.
        if (!item || (item->flags & (MF_SEPARATOR | MF_POPUP))) continue;
        std::u16string text = item->text.substr(0, kShelItemTextMax);
        const std::size_t tab = text.find(u'\t');
        // An item "Page<tab>abc" gives the description "Page" and the value "abc". Without a tab,
        // find answers npos, so the whole text becomes the description and the null token stands
        // in as the value.
        param_descriptions_.push_back(text.substr(0, tab));
        param_values_.push_back(tab == std::u16string::npos ? std::u16string(strings::kNullToken)
                                                            : text.substr(tab + 1));
    }
    return S_OK;
}

// Makes a new menu from the parameter list with each call, and whoever receives it owns it:
// DoOrganizeSrchDlg and AddSearch hand it to their dialogs, GetParamMenu to its caller. Answers
// null when no menu can be made.
HMENU CSLMShelHelper::BuildParamMenu() const
{
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    const std::size_t count = param_descriptions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The same form that SetParamMenu reads, a description, a tab and the value, so a menu
        // built here can be taken apart again.
        const std::u16string text = param_descriptions_[i] + u'\t' + param_values_[i];
        InsertMenu(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(kFirstParamId + i),
                   text.c_str());
    }
    if (count > 0) InsertMenu(menu, static_cast<UINT>(count), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // The item for input at run time takes the number after the last parameter. With two
    // parameters they have kFirstParamId and the next one, and this item has kFirstParamId + 2.
    // Without parameters it has kFirstParamId itself and no separator above it, so its number
    // depends on the length of the list.
    AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(kFirstParamId + count), strings::kRunTimeInput);
    return menu;
}

HRESULT CSLMShelHelper::GetParamMenu(LONG_PTR* phMenu)
{
    if (!phMenu) return E_POINTER;
    *phMenu = reinterpret_cast<LONG_PTR>(BuildParamMenu());
    return *phMenu ? S_OK : E_FAIL;
}

// Cancelling answers S_FALSE with a null string, while an empty text that was confirmed answers
// S_OK. A caller has to look at the result to tell the two apart.
HRESULT CSLMShelHelper::DoParamInputDlg(HWND hWnd, BSTR* pbstrParam)
{
    if (!pbstrParam) return E_POINTER;
    *pbstrParam = nullptr;
    CParamInputDlg dlg;
    if (dlg.DoModal(hWnd) != IDOK) return S_FALSE;
    *pbstrParam = platform::Bstr(dlg.m_strParam).detach();
    return S_OK;
}

// ---- the typed-address history ----

namespace {

// The history key, opened or made; null when neither works.
HKEY shel_typed_key()
{
    HKEY key = nullptr;
    // Creating instead of opening means that the first use works without any preparation. The
    // caller has to close the key.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, strings::kTypedUrlsKey, 0, nullptr, 0,
                       KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The values are counted from 1, and both loading and saving get their names from here, which
// keeps them in agreement.
std::u16string shel_typed_name(int n)
{
    return u"url" + QString::number(n).toStdU16String();
}

}  // namespace

// Adds the stored addresses to the end of the combo box's list, in the order of their numbers.
// What the box already holds stays.
HRESULT CSLMShelHelper::LoadTypedHistory(HWND hOleCombo)
{
    if (!IsWindow(hOleCombo)) return E_INVALIDARG;
    HKEY key = shel_typed_key();
    if (!key) return E_FAIL;
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    // url1, url2, ... up to the first missing one; a value that does not fit ends the list.
    for (int n = 1;; ++n) {
        const std::u16string name = shel_typed_name(n);
        DWORD type = 0, size = 0;
        // Asked without a buffer first, which gives the type and size, so that a value of another
        // type or too large is turned away before it is read. With url1 and url3 present, only
        // url1 is loaded, since the missing url2 ends the loop.
        if (RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > (kShelTypedMax + 1) * sizeof(char16_t)) break;
        std::u16string text(kShelTypedMax + 1, u'\0');
        // Counted in bytes, as the registry does: 2085 characters of two bytes are 4170. The same
        // limit was applied to the size above.
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
        if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes) !=
            ERROR_SUCCESS)
            break;
        // A stored string may or may not include its final null. "abc" with one arrives as 8
        // bytes, which is 4 characters, and the search for the null then cuts it to 3.
        text.resize(std::min<std::size_t>(bytes / sizeof(char16_t), text.size()));
        if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
        SendMessage(hOleCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    RegCloseKey(key);
    return S_OK;
}

// Writes the box's items as url1, url2 and so on, so the first item is also the first one loaded
// again. Writing stops at the first value that fails.
HRESULT CSLMShelHelper::SaveTypedHistory(HWND hOleCombo)
{
    if (!IsWindow(hOleCombo)) return E_INVALIDARG;
    HKEY key = shel_typed_key();
    if (!key) return E_FAIL;
    std::lock_guard<std::recursive_mutex> lock(shel_menu_lock());
    const auto count = static_cast<SHORT>(SendMessage(hOleCombo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Cut to the length that LoadTypedHistory accepts. A longer value would end the list there
        // and hide those after it.
        const std::u16string text = platform::ui::combo_box_text(hOleCombo, i).substr(0, kShelTypedMax);
        const std::u16string name = shel_typed_name(i + 1);
        // The terminating null is part of the stored size, as is usual for REG_SZ: "abc" is
        // written as 8 bytes.
        if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    return S_OK;
}

// ---- favourites ----

HRESULT CSLMShelHelper::AddFavorite(BSTR strURL, VARIANT* vtTitle)
{
    // Only web pages are filed: the favourites are opened by the desktop's browser too. A longer
    // address than a shortcut is read back with would come back cut.
    const std::u16string_view address = platform::bstr_view(strURL);
    if (!shel_is_web_page(address) || address.size() > kShelAddressMax) return E_INVALIDARG;
    // Copied, so the folder shown by the dialog and the one created here are the same for the
    // whole call.
    const std::u16string root = favorites_folder_;
    if (!QDir().mkpath(shel_q(root))) return E_FAIL;
    CAddFavDlg dlg(root);
    dlg.m_strURL = address;
    // A title of another type than a plain string counts as no title. The name field then starts
    // empty, and OnOK insists on one.
    dlg.m_strName =
        vtTitle && vtTitle->vt == VT_BSTR ? std::u16string(platform::bstr_view(vtTitle->bstrVal)) : std::u16string();
    if (dlg.DoModal(GetActiveWindow()) != IDOK) return S_FALSE;
    // The address checked above is what gets written, not the dialog's copy of it. Cancelling has
    // already answered S_FALSE at this point.
    return WriteShortcutFile(dlg.m_strFilePath, address) ? S_OK : E_FAIL;
}

HRESULT CSLMShelHelper::DoOrganizeFavDlg(HWND)
{
    // The favourites are organised in the same dialog as the searches, on their own folder.
    COrganizeDlg dlg(COrganizeDlg::Kind::Favorites, u"VeltaFavorites");
    // The dialog belongs to the active window; the window that the caller passes is not used. The
    // other two organise methods do the same.
    dlg.DoModal(GetActiveWindow());
    return S_OK;
}

HRESULT CSLMShelHelper::DoOrganizeSrchDlg(HWND)
{
    // The new menu passes to the dialog, which destroys it. If none could be made, the dialog puts
    // the default menu in its place.
    COrganizeDlg dlg(COrganizeDlg::Kind::Searches, search_directory_, BuildParamMenu());
    dlg.DoModal(GetActiveWindow());
    return S_OK;
}

HRESULT CSLMShelHelper::DoOrganizeToolDlg(HWND)
{
    // No parameter menu is passed, because the dialog builds the tools' menus itself at the moment
    // of the click.
    COrganizeDlg dlg(COrganizeDlg::Kind::Tools, tool_directory_);
    dlg.DoModal(GetActiveWindow());
    return S_OK;
}

namespace {

// A failure to write the entry chosen in an add dialog is shown; answers E_FAIL for it.
HRESULT shel_written(bool written, const std::u16string& path)
{
    if (written) return S_OK;
    const std::u16string text =
        QString::fromUtf16(strings::kWriteFailed).arg(QFileInfo(shel_q(path)).fileName()).toStdU16String();
    platform::ui::service().message_box(GetActiveWindow(), text, strings::kErrorCaption, MB_OK | MB_ICONERROR);
    return E_FAIL;
}

}  // namespace

// Lets the user edit the address, name and parameter in the add dialog and writes the resulting
// shortcut. The address passed in is merely the starting value. Unlike AddFavorite, this answers
// S_OK when the user cancels.
HRESULT CSLMShelHelper::AddSearch(BSTR strURL, VARIANT* vtTitle, VARIANT*)
{
    // Called for its effect on the folder, before the dialog works with it; the returned path is
    // not needed.
    ResolveProfileFolder(search_directory_, true);
    CAddEntryDlg dlg(CAddEntryDlg::Kind::Search, search_directory_, BuildParamMenu());
    dlg.m_strURL = platform::bstr_view(strURL);
    dlg.m_strName =
        vtTitle && vtTitle->vt == VT_BSTR ? std::u16string(platform::bstr_view(vtTitle->bstrVal)) : std::u16string();
    if (dlg.DoModal(GetActiveWindow()) != IDOK) return S_OK;
    return shel_written(WriteShortcutFile(dlg.m_strFilePath, dlg.m_strURL), dlg.m_strFilePath);
}

HRESULT CSLMShelHelper::AddTool()
{
    ResolveProfileFolder(tool_directory_, true);
    CAddEntryDlg dlg(CAddEntryDlg::Kind::Tool, tool_directory_);
    if (dlg.DoModal(GetActiveWindow()) != IDOK) return S_OK;
    // The order follows ToolEntry: the program, its arguments, the working folder. For a tool, the
    // dialog's m_strURL holds the program.
    const ToolEntry tool{dlg.m_strURL, dlg.m_strParam, dlg.m_strWorkDir};
    return shel_written(WriteToolFile(dlg.m_strFilePath, tool), dlg.m_strFilePath);
}

// Answers the chosen name in a string that the caller frees, or S_FALSE and null when the user
// cancels.
HRESULT CSLMShelHelper::SelectFile(HWND hWnd, BSTR* pbstrFileName)
{
    if (!pbstrFileName) return E_POINTER;
    *pbstrFileName = nullptr;
    CSelectFileDlg dlg(reg_key_);
    if (dlg.DoModal(hWnd) != IDOK) return S_FALSE;
    *pbstrFileName = platform::Bstr(dlg.m_strText).detach();
    return S_OK;
}

namespace {

// Replaces &, <, > and the double quote, the last because addresses are placed inside a quoted
// HREF. The result is UTF-8, as the file's META line announces.
QByteArray shel_html(std::u16string_view text)
{
    return shel_q(text).toHtmlEscaped().toUtf8();
}

// Writes one folder level and calls itself for the levels below. A folder becomes a heading
// followed by a list of its own, which is closed only after all its children are written. Entries
// without an address are left out, while folders appear even when they are empty.
void shel_bookmarks(const CFavorit& node, int depth, QByteArray& out)
{
    // Four spaces per level. The top level is called with depth 1, which sets it in from the outer
    // list's tags.
    const QByteArray indent(4 * depth, ' ');
    for (const auto& child : node.m_lstChildren) {
        if (child->m_bFolder) {
            out += indent + "<DT><H3>" + shel_html(child->m_strName) + "</H3>\n" + indent + "<DL><p>\n";
            shel_bookmarks(*child, depth + 1, out);
            out += indent + "</DL><p>\n";
        } else if (!child->m_strURL.empty()) {
            out += indent + "<DT><A HREF=\"" + shel_html(child->m_strURL) + "\">" + shel_html(child->m_strName) + "</A>\n";
        }
    }
}

}  // namespace

// Gives the complete file in the bookmark format that browsers read. The tree is only read, and an
// empty one gives a valid file with an empty list.
std::string FavoritesBookmarksHtml(const CFavorit& root)
{
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    shel_bookmarks(root, 1, out);
    out += "</DL><p>\n";
    return out.toStdString();
}

HRESULT CSLMShelHelper::CopyFavorites()
{
    // The favourites go out as a bookmarks file, which browsers import, where the user chooses.
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::save;
    request.owner = GetActiveWindow();
    request.title = strings::kExportTitle;
    request.filter = u"HTMLファイル(*.htm;*.html)|*.htm;*.html||";
    request.default_ext = u"htm";
    request.initial = u"bookmark.htm";
    const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
    // Both no answer and an empty path count as cancelled, and nothing has been loaded or written
    // by then.
    if (chosen.empty() || chosen.front().empty()) return S_FALSE;
    CFavorit root;
    // Read from disk at this moment, so the export does not depend on a menu having been built. It
    // covers the user's own folder; the entries for all users are not part of it.
    root.LoadFolder(favorites_folder_);
    const std::string html = FavoritesBookmarksHtml(root);
    // Saved as every document is: a file chosen over keeps its owner, group, permissions and
    // other names, and a failed write leaves it as it was.
    std::string path;
    // The path conversion comes first, and if it fails nothing is written. Both failures lead to
    // the same message and to E_FAIL.
    const bool written = platform::storage::path_from_utf16(chosen.front().c_str(), path) &&
                         SUCCEEDED(platform::storage::write_whole_file(path, html));
    if (!written) {
        const std::u16string text =
            QString::fromUtf16(strings::kWriteFailed).arg(QFileInfo(shel_q(chosen.front())).fileName()).toStdU16String();
        platform::ui::service().message_box(GetActiveWindow(), text, strings::kErrorCaption, MB_OK | MB_ICONERROR);
        return E_FAIL;
    }
    platform::ui::service().message_box(GetActiveWindow(), strings::kExported, platform::ui::application_title(), MB_OK);
    return S_OK;
}

}  // namespace shellmate
