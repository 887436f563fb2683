// The add-search, add-tool, new-folder and file-choice dialogs, the file-open dialog and the
// file-choice history (see dialogs.h).
#include <platform/ui/controls.h>
#include <platform/ui/ime.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/monitor.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

#include "dialogs.h"
#include "shellmate_strings.h"

namespace shellmate {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The length is passed along, so the view needs no terminator; the QString holds its own copy.
QString add_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The longest text a field of these dialogs takes (with room for what "<<" appends).
constexpr std::size_t kAddFieldMax = 2048;

// One file type of the file-open dialog: the mask bit that asks for it, the text shown, the
// patterns matched and the extension given to a name that lacks it.
struct FilterRow {
    unsigned flag;
    const char16_t* label;
    const char16_t* patterns;
    const char16_t* extension;
};

// The order of the rows is the order in the dialog's type list, whatever the values of the flags.
// A row with an empty extension leaves the chosen name as it is.
constexpr FilterRow kFilterRows[] = {
    {kFilterText, u"テキストファイル(*.txt)", u"*.txt", u".txt"},
    {kFilterCsv, u"CSVファイル(*.csv)", u"*.csv", u".csv"},
    {kFilterXml, u"ＸＭＬファイル(*.xml)", u"*.xml", u".xml"},
    {kFilterPrj, u"ＶＥＬＴＡファイル(*.prj)", u"*.prj", u".prj"},
    {kFilterExe, u"実行ファイル(*.exe)", u"*.exe", u".exe"},
    {kFilterHtml, u"HTMLファイル(*.htm;*.html;*.htx)", u"*.htm;*.html;*.htx", u".htm"},
    {kFilterAll, u"全てのファイル(*.*)", u"*", u""},
};

// FileOpenFilter and FilterExtension both take their rows from here, so for the same mask position
// n in one is position n in the other. The pointers lead into the constant table and stay valid.
std::vector<const FilterRow*> filter_rows(unsigned mask)
{
    std::vector<const FilterRow*> rows;
    for (const FilterRow& row : kFilterRows)
        if (mask & row.flag) rows.push_back(&row);
    return rows;
}

}  // namespace

// Builds label and pattern pairs, each part closed by a bar, with one more bar at the end. For
// kFilterCsv | kFilterAll the result is "CSVファイル(*.csv)|*.csv|全てのファイル(*.*)|*||".
std::u16string FileOpenFilter(unsigned mask)
{
    std::u16string filter;
    for (const FilterRow* row : filter_rows(mask))
        filter += std::u16string(row->label) + u'|' + row->patterns + u'|';
    return filter + u'|';
}

// The index counts from 1 among the rows the mask selects, not in the whole table. With
// kFilterText | kFilterXml, index 2 gives ".xml"; 0 or 3 gives an empty string, which
// WithExtension takes as nothing to add.
std::u16string FilterExtension(unsigned mask, int index)
{
    const auto rows = filter_rows(mask);
    if (index < 1 || static_cast<std::size_t>(index) > rows.size()) return {};
    return rows[static_cast<std::size_t>(index) - 1]->extension;
}

// Appends the extension unless the path already ends in it, upper or lower case alike: "notes"
// with ".txt" becomes "notes.txt", while "NOTES.TXT" stays as it is.
std::u16string WithExtension(std::u16string path, std::u16string_view extension)
{
    if (extension.empty()) return path;
    const std::size_t n = extension.size();
    // The length test comes first because the subtraction would wrap for a path shorter than the
    // extension. Just the tail is put in lower case, so the extension passed in has to be lower
    // case already, as those in the table are.
    const QString tail = path.size() >= n ? add_q(std::u16string_view(path).substr(path.size() - n)).toLower() : QString();
    if (tail != add_q(extension)) path += extension;
    return path;
}

// The path is the dialog's starting value on entry and the choice on return. It is left alone when
// the result is false, so callers can pass the current field text and ignore a cancel.
bool ShowFileOpenDialog(HWND owner, unsigned mask, std::u16string& path)
{
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::open;
    request.owner = owner;
    request.title = u"ファイルの選択";
    request.filter = FileOpenFilter(mask);
    request.initial = path;
    int index = 1;
    // Passed by address so that the row chosen by the user can come back; FilterExtension below
    // needs it together with the same mask.
    request.filter_index = &index;
    const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
    if (chosen.empty() || chosen.front().empty()) return false;
    path = WithExtension(chosen.front(), FilterExtension(mask, index));
    return true;
}

// ---- the file-choice history ----

namespace {

constexpr char16_t kHistoryKey[] = u"OpenURL";
constexpr char16_t kHistoryCount[] = u"Count";

// The pattern's %1 takes the value name. The registry functions know no dialog, so the active
// window is used as the owner of the message.
void history_message(const char16_t* pattern, std::u16string_view name)
{
    const std::u16string text = QString::fromUtf16(pattern).arg(add_q(name)).toStdU16String();
    platform::ui::service().message_box(GetActiveWindow(), text, platform::ui::application_title(), MB_OK);
}

// "OpenURL" below the key, made when missing; null when it cannot be had.
HKEY history_key(HKEY key, REGSAM access)
{
    // RegCreateKeyEx opens a key that exists and makes one that does not, so a first read meets an
    // empty key, not an error. The caller closes the handle that is returned.
    HKEY sub = nullptr;
    if (RegCreateKeyEx(key, kHistoryKey, 0, nullptr, 0, access, nullptr, &sub, nullptr) != ERROR_SUCCESS) return nullptr;
    return sub;
}

// The counterpart of history_number: 1 gives "URL1" and 12 gives "URL12", with no padding.
std::u16string history_name(DWORD n)
{
    return u"URL" + QString::number(n).toStdU16String();
}

// The number of "URL<n>" (n written without leading zeros), 0 for any other name.
DWORD history_number(std::u16string_view name)
{
    // Three letters and one to ten digits make 4 to 13 characters, ten digits being enough for the
    // largest DWORD. Case is ignored because registry value names ignore it too.
    if (name.size() < 4 || name.size() > 13 || add_q(name.substr(0, 3)).compare(QStringLiteral("URL"), Qt::CaseInsensitive) != 0)
        return 0;
    const std::u16string_view digits = name.substr(3);
    // "URL01" would come out as 1 and then be looked up as "URL1", which is another value, so
    // leading zeros are refused. This also rules out "URL0" and keeps 0 free to mean "not an
    // entry".
    if (digits.front() == u'0') return 0;
    unsigned long long n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + static_cast<unsigned>(c - u'0');
    }
    // Ten digits can exceed a DWORD but not the 64-bit sum: "URL4294967295" is accepted, and
    // "URL4294967296" gives 0 where a plain cast would also drop the high bits.
    return n > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(n);
}

}  // namespace

// Gives 0 both when the key cannot be had, silently, and when "Count" is missing or of the wrong
// type, after a message.
DWORD ReadHistoryCount(HKEY key)
{
    HKEY sub = history_key(key, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (!sub) return 0;
    DWORD count = 0, type = 0, size = sizeof count;
    const LSTATUS status =
        RegQueryValueEx(sub, kHistoryCount, nullptr, &type, reinterpret_cast<LPBYTE>(&count), &size);
    RegCloseKey(sub);
    // A value of another type could still fit the four bytes, so a successful read is not enough;
    // type and size must match as well.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof count) {
        history_message(u"整数値<%1>が取得できません", kHistoryCount);
        return 0;
    }
    return count;
}

// There are three outcomes: nullopt when no such value exists, an empty string when the key cannot
// be had or the value cannot be used, and otherwise the text. ReadHistory drops the first and
// keeps an empty string as an entry.
std::optional<std::u16string> ReadHistoryEntry(HKEY key, std::u16string_view name)
{
    HKEY sub = history_key(key, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (!sub) return std::u16string();
    // The registry calls need a terminated name, which a view does not promise.
    const std::u16string value_name(name);
    DWORD type = 0, size = 0;
    // With no buffer this call asks just for type and size, so an unsuitable or oversized value is
    // turned down before memory is set aside for it.
    if (RegQueryValueEx(sub, value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(sub);
        return std::nullopt;
    }
    // A text value of at most the entry length, its terminator included.
    constexpr DWORD kMaxBytes = (kHistoryEntryMax + 1) * sizeof(char16_t);
    std::u16string text;
    bool read = (type == REG_SZ || type == REG_EXPAND_SZ) && size <= kMaxBytes;
    if (read) {
        // Rounds an odd byte count up and adds one character, so that the stored data always
        // leaves a terminator behind it. For 7 bytes that is (7 + 1) / 2 + 1 = 5 characters.
        text.assign((size + 1) / sizeof(char16_t) + 1, u'\0');
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
        read = RegQueryValueEx(sub, value_name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes) ==
               ERROR_SUCCESS;
        // The byte count may include a terminator, several or none, since the registry stores what
        // it was given. The text is therefore cut to the bytes reported and then at the first
        // null; the minimum keeps it from growing if the value became larger between the two
        // calls.
        text.resize(std::min<std::size_t>(bytes / sizeof(char16_t), text.size()));
        if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
        // A value stored without a terminator can pass the byte limit and still hold one character
        // too many.
        if (text.size() > kHistoryEntryMax) read = false;
    }
    RegCloseKey(sub);
    if (!read) {
        history_message(u"文字列値<%1>が取得できません", name);
        return std::u16string();
    }
    return text;
}

// The text is cut so that with its terminator it takes at most (kHistoryEntryMax + 1) characters,
// exactly what ReadHistoryEntry accepts. The caller gets no word of a failure.
void WriteHistoryEntry(HKEY key, std::u16string_view name, std::u16string_view text)
{
    HKEY sub = history_key(key, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (!sub) return;
    const std::u16string value_name(name);
    const std::u16string value(text.substr(0, kHistoryEntryMax));
    RegSetValueEx(sub, value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(sub);
}

// Reads "Count" first, then collects the numbered values that lie within it, then fetches their
// texts. A count of 0 ends the work even when numbered values are present, and gaps in the numbers
// are closed up in the result.
std::vector<std::u16string> ReadHistory(HKEY key)
{
    const DWORD count = ReadHistoryCount(key);
    std::vector<std::u16string> out;
    if (count == 0) return out;
    // The entries that are there, in number order: only the key's own values are looked at, so a
    // huge count costs no more than the values it names.
    std::vector<DWORD> numbers;
    if (HKEY sub = history_key(key, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) {
        for (DWORD i = 0;; ++i) {
            // The length goes in as the buffer size and comes back as the name's length without
            // terminator, so it is set anew in each round. A name too long for the buffer fails
            // and is passed over; an entry's name has at most 13 characters.
            char16_t name[64];
            DWORD length = 64;
            const LSTATUS status = RegEnumValue(sub, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) continue;
            const DWORD n = history_number(std::u16string_view(name, length));
            // Values numbered above the count do not belong to the list: with a count of 2 and the
            // values URL1, URL2 and URL5, the last is ignored.
            if (n >= 1 && n <= count) numbers.push_back(n);
        }
        RegCloseKey(sub);
    }
    // The registry promises no order for enumerated values. Sorting the numbers rather than the
    // names puts URL2 before URL10.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (DWORD n : numbers)
        if (auto text = ReadHistoryEntry(key, history_name(n))) out.push_back(std::move(*text));
    return out;
}

// Replaces the stored list. After the writes, deletion starts at the first number past the new
// count and stops at the first value that is not there: going from five entries to three removes
// URL4 and URL5 and ends at URL6. Values beyond a gap stay, but ReadHistory skips them because
// they exceed the count. True means that the sub-key could be opened; single writes are not
// reported.
bool WriteHistory(HKEY key, const std::vector<std::u16string>& entries)
{
    HKEY sub = history_key(key, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (!sub) return false;
    const DWORD count = static_cast<DWORD>(entries.size());
    RegSetValueEx(sub, kHistoryCount, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    // The vector counts from 0 and the names from 1, so entries[0] goes to URL1.
    for (DWORD i = 0; i < count; ++i)
        WriteHistoryEntry(key, history_name(i + 1), entries[i]);
    // Entries of a longer list before are dropped.
    for (DWORD n = count + 1; RegDeleteValue(sub, history_name(n).c_str()) == ERROR_SUCCESS; ++n) {
    }
    RegCloseKey(sub);
    return true;
}

// ---- what the dialogs share ----

void ShelDialog::set_input_method(HWND window, bool open)
{
    // A window without an input context is left alone. Just the open state is switched, not the
    // conversion mode, and the context has to be given back for the same window.
    if (HIMC context = ImmGetContext(window)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(window, context);
    }
}

// Uses the work area of the nearest monitor, which leaves out the taskbar. For a work area of 1920
// by 1040 at (0, 0) and a dialog of 400 by 300, the corner goes to (760, 370). The area's own left
// and top are added because a second monitor does not start at 0.
void ShelDialog::centre()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &info)) return;
    RECT rc{};
    GetWindowRect(hwnd(), &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    const RECT& work = info.rcWork;
    SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows the menu at the button and adds the chosen item's token to the end of the field. The token
// is the part after the tab: "名称\t%NAME%" appends "%NAME%". The menu still belongs to the caller
// afterwards.
void ShelDialog::append_from_menu(HMENU menu, int button, int field)
{
    if (!menu) return;
    RECT rc{};
    GetWindowRect(GetDlgItem(button), &rc);
    // TPM_RETURNCMD makes the call return the chosen identifier, so the choice is dealt with right
    // here; 0 means that the menu was closed without one. The menu's top right corner sits at the
    // button's bottom right.
    const UINT id = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON,
                                                     rc.right, rc.bottom, 0, hwnd(), nullptr));
    if (id == 0) return;
    const platform::ui::Menu::Item* item = platform::ui::find_menu_item(menu, id, MF_BYCOMMAND);
    // An item that is not found and an item without a tab are treated alike: there is no token, so
    // a beep is the answer and the field stays unchanged.
    const std::size_t tab = item ? item->text.find(u'\t') : std::u16string::npos;
    if (tab == std::u16string::npos) {
        MessageBeep(MB_OK);
        return;
    }
    // The token is added whole or not at all, as half of one would mean nothing: with 2045
    // characters in the field, "%NAME%" would make 2051 and is left out.
    std::u16string text = GetDlgItemText(field);
    const std::u16string token = item->text.substr(tab + 1);
    // A result too long for the field leaves it as it was.
    if (text.size() + token.size() > kAddFieldMax) return;
    text += token;
    SetDlgItemText(field, text);
}

// ---- the new-folder dialog ----

namespace {

// The word passed in appears in brackets in the prompt, so one dialog serves both searches and
// tools. Controls that no code addresses have the identifier -1.
platform::ui::DialogTemplate new_folder_template(std::u16string_view menu)
{
    platform::ui::DialogTemplate t;
    t.caption = u"新規フォルダの作成";
    t.cx = 231;
    t.cy = 87;
    const std::u16string text = u"作成したいフォルダ名を入力してください。このフォルダを使用して\n[" + std::u16string(menu) +
                                u"]メニューにあるショートカットを整理できます。";
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 217, 24, text),
        control(-1, ControlKind::Static, 7, 40, 60, 8, u"フォルダ名(&F)："),
        control(CNewFolderDlg::kNameEdit, ControlKind::Edit, 68, 38, 156, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 118, 66, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 174, 66, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

}  // namespace

CNewFolderDlg::CNewFolderDlg(std::u16string_view menu) : ShelDialog(new_folder_template(menu)) {}

BOOL CNewFolderDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    centre();
    return TRUE;
}

// The text is fetched before the base class ends the dialog. Whether it can be used as a folder
// name is decided by CAddEntryDlg::OnNewFolder, so an empty name also closes this dialog with OK.
void CNewFolderDlg::OnOK()
{
    m_strName = GetDlgItemText(kNameEdit).substr(0, kHistoryEntryMax);
    Dialog::OnOK();
}

// The event is passed on after the input method is switched off, so the base class still sees it.
bool CNewFolderDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kNameEdit && code == EN_SETFOCUS) set_input_method(control, false);
    return Dialog::OnCommand(id, code, control);
}

// ---- the add dialogs ----

namespace {

// Both kinds share the upper part. The tool form narrows the command field from 271 to 217 units
// to make room for the browse button at 228, and gets a working-folder row that the search form
// does not have.
platform::ui::DialogTemplate add_entry_template(CAddEntryDlg::Kind kind)
{
    using D = CAddEntryDlg;
    platform::ui::DialogTemplate t;
    const bool tool = kind == D::Kind::Tool;
    t.caption = tool ? u"ツールの追加" : u"検索の追加";
    t.cx = 285;
    t.cy = tool ? 205 : 187;
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 271, 8,
                tool ? u"このコマンドがツールに追加されます。" : u"このページが検索に追加されます。"),
        control(D::kCommandEdit, ControlKind::Edit, 7, 20, tool ? 217 : 271, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 42, 60, 8, u"名前(&N)："),
        control(D::kNameEdit, ControlKind::Edit, 68, 40, 210, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 58, 60, 8, u"フォルダ(&I)："),
        control(D::kFolderTree, ControlKind::TreeView, 68, 58, 210, 84, {},
                TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 150, 60, 8, u"パラメータ(&P)："),
        control(D::kParamEdit, ControlKind::Edit, 68, 148, 180, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(D::kParamMenu, ControlKind::Button, 252, 148, 26, 12, u"<<", WS_TABSTOP),
    };
    if (tool) {
        t.controls.push_back(control(D::kBrowse, ControlKind::Button, 228, 19, 50, 14, u"参照...", WS_TABSTOP));
        t.controls.push_back(control(-1, ControlKind::Static, 7, 168, 60, 8, u"作業フォルダ(&S)："));
        t.controls.push_back(control(D::kWorkDirEdit, ControlKind::Edit, 68, 166, 180, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP));
        t.controls.push_back(control(D::kWorkDirMenu, ControlKind::Button, 252, 166, 26, 12, u"<<", WS_TABSTOP));
    }
    // The extra row takes 18 units, which is also the difference between the two dialog heights,
    // 205 and 187.
    const int y = tool ? 184 : 166;
    t.controls.push_back(control(D::kNewFolder, ControlKind::Button, 7, y, 80, 14, u"新規フォルダ(&W)...", WS_TABSTOP));
    t.controls.push_back(control(IDOK, ControlKind::Button, 172, y, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP));
    t.controls.push_back(control(IDCANCEL, ControlKind::Button, 228, y, 50, 14, u"キャンセル", WS_TABSTOP));
    return t;
}

// The tool menus: "Param" for the arguments, "Dir" for the working folder.
HMENU tool_menu(bool working_folder)
{
    // The caller destroys the menu. In the working-folder form the items for a file's path, name
    // and extension are left out, since they do not name a folder. What follows the tab is what
    // append_from_menu puts into the field.
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    if (!working_folder) AppendMenu(menu, MF_STRING, 33216, u"ファイルパス\t&P");
    AppendMenu(menu, MF_STRING, 33219, u"ファイルディレクトリ\t&D");
    if (!working_folder) {
        AppendMenu(menu, MF_STRING, 33220, u"ファイル名\t&F");
        AppendMenu(menu, MF_STRING, 33221, u"ファイル拡張子\t&E");
    }
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 33222, u"現在のディレクトリ");
    AppendMenu(menu, MF_STRING, 33228, u"導入先ディレクトリ");
    return menu;
}

}  // namespace

// The searches' parameter menu when the helper's cannot be made.
HMENU DefaultSearchParamMenu()
{
    // Each token is separated from its label by a tab, as append_from_menu expects. The caller
    // takes over the menu; null means that it could not be made.
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    AppendMenu(menu, MF_STRING, 32768, u"名称\t%NAME%");
    AppendMenu(menu, MF_STRING, 32769, u"ハイパーリンク\t%URL%");
    AppendMenu(menu, MF_STRING, 32770, u"オブジェクト名\t%OBJNAME%");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 32771, u"実行時入力\t%INP%");
    return menu;
}

// Returns a new list that the caller destroys. Images 0 and 1 are the folders used by
// insert_folder; image 2 depends on the kind: a page for 0, a small window for 2 and a magnifying
// glass for other values.
HIMAGELIST ListImages(int kind)
{
    // Closed folder, open folder, entry: 20 pixels wide each, magenta for the transparent parts.
    constexpr int w = 20, h = 16;
    // The three pictures lie side by side in one strip of 60 by 16 pixels. A new QImage has
    // undefined pixels, so the fill has to come before the drawing.
    QImage strip(w * 3, h, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    p.setPen(QColor(128, 96, 0));
    for (int i = 0; i < 2; ++i) {
        const int x = i * w;
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(x + 2, 3, 6, 3);
        p.drawRect(x + 2, 5, 15, 9);
        // The second folder gets a lighter front flap on top, which makes it look open.
        if (i == 1) {
            p.setBrush(QColor(255, 228, 140));
            p.drawPolygon(QPolygon({QPoint(x + 4, 8), QPoint(x + 19, 8), QPoint(x + 16, 14), QPoint(x + 2, 14)}));
        }
    }
    const int x = 2 * w;
    if (kind == 2) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(x + 3, 2, 13, 12);
        p.setBrush(QColor(40, 80, 160));
        p.drawRect(x + 3, 2, 13, 3);
    } else if (kind == 0) {
        // A page.
        p.setPen(QColor(70, 90, 120));
        p.setBrush(QColor(250, 250, 255));
        p.drawRect(x + 4, 1, 11, 14);
        p.setPen(QColor(90, 140, 200));
        for (int line = 4; line <= 12; line += 3)
            p.drawLine(x + 6, line, x + 13, line);
    } else {
        p.setPen(QColor(30, 90, 160));
        p.setBrush(QColor(190, 220, 250));
        p.drawEllipse(x + 3, 1, 10, 10);
        p.setPen(QPen(QColor(30, 90, 160), 2));
        p.drawLine(x + 11, 10, x + 16, 15);
    }
    // The painter has to finish before the image is read below.
    p.end();
    // The mask is what lets the magenta pixels become transparent. QPainter draws without
    // smoothing unless asked, so no edge pixels blend with the magenta and escape the mask.
    HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 3, 0);
    if (list) platform::ui::image_list_add(list, strip, RGB(255, 0, 255));
    return list;
}

// The dialog takes over the parameter menu, which may be null, and destroys it in the destructor;
// the caller must not do so as well.
CAddEntryDlg::CAddEntryDlg(Kind kind, std::u16string root, HMENU param_menu)
    : ShelDialog(add_entry_template(kind)), kind_(kind), root_(std::move(root)), param_menu_(param_menu)
{
}

// Frees the parameter menu whether it was passed in or made in OnInitDialog. A tree view does not
// destroy its image list, so that is done here too.
CAddEntryDlg::~CAddEntryDlg()
{
    if (param_menu_) DestroyMenu(param_menu_);
    if (images_) ImageList_Destroy(images_);
}

// The item structure wants a writable text pointer, hence the copy. New items go last among their
// siblings, so the order on screen is the order of the calls. The open folder is shown while an
// item is selected.
HTREEITEM CAddEntryDlg::insert_folder(HTREEITEM parent, const std::u16string& text)
{
    std::u16string copy = text;
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = copy.data();
    ins.item.iImage = 0;
    ins.item.iSelectedImage = 1;
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

// Fills the tree and the fields before the dialog is shown. For a search, m_strURL and m_strName
// have to be set by then, as they are the starting texts.
BOOL CAddEntryDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    centre();
    images_ = ListImages(kind_ == Kind::Tool ? 2 : 1);
    SendDlgItemMessage(kFolderTree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    // The tool form builds its menus at each click, so a menu is needed here just for searches.
    if (kind_ == Kind::Search && !param_menu_) param_menu_ = DefaultSearchParamMenu();
    // The list folder as the root, its sub-folders below it.
    const std::u16string folder = ResolveProfileFolder(root_, true);
    SendDlgItemMessage(kFolderTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    const HTREEITEM root = insert_folder(TVI_ROOT, root_);
    // Leads from a folder's relative path to its tree item. The empty path stands for the root, so
    // first-level folders find their parent in the same way as deeper ones.
    std::map<std::u16string, HTREEITEM> items{{std::u16string(), root}};
    for (const std::u16string& path : FavoritesSubfolders(folder)) {
        const std::size_t slash = path.rfind(u'/');
        const auto parent = items.find(slash == std::u16string::npos ? std::u16string() : path.substr(0, slash));
        // For "a/b" the parent is looked up as "a" and the text is "b". Without a slash, rfind
        // gives npos, and npos + 1 wraps to 0, so the whole path is the text. A folder whose
        // parent has not been inserted yet is placed under the root.
        items[path] = insert_folder(parent == items.end() ? root : parent->second, path.substr(slash + 1));
    }
    SendDlgItemMessage(kFolderTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // With the root selected from the start, OnOK and OnNewFolder have a folder to work with even
    // if the user does not touch the tree.
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    // A limit of 0 asks an edit control for its largest capacity; OnOK does the cutting to
    // kHistoryEntryMax instead. The search form has no working-folder field, so that message finds
    // no control there.
    for (int id : {kNameEdit, kCommandEdit, kParamEdit, kWorkDirEdit})
        SendDlgItemMessage(id, EM_LIMITTEXT, 0);
    if (kind_ == Kind::Search) {
        SetDlgItemText(kCommandEdit, m_strURL);
        SetDlgItemText(kNameEdit, m_strName);
    }
    return TRUE;
}

// Walks from the selected item up to the root and joins the texts below root_. With b selected
// inside a, the result is root_ followed by "\a\b"; the separators are backslashes, unlike the
// slashes in the paths used to fill the tree.
std::u16string CAddEntryDlg::SelectedFolderPath() const
{
    std::vector<std::u16string> steps;
    auto item = reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    while (item) {
        const auto parent =
            reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
        if (!parent) break;  // the root item stands for the root name
        // Room for 260 characters and a terminator. The zeros it starts with mean that the search
        // for the end below also succeeds when the control writes nothing.
        std::u16string text(261, u'\0');
        TVITEM tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text.data();
        tv.cchTextMax = static_cast<int>(text.size());
        SendDlgItemMessage(kFolderTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        text.resize(text.find(u'\0'));
        // The walk goes from the innermost folder outwards, so each step is put in front.
        steps.insert(steps.begin(), text);
        item = parent;
    }
    std::u16string path = root_;
    // The root item, or no selection, gives root_ unchanged, without a backslash at its end.
    if (steps.empty()) return path;
    // A root that already ends in a backslash does not get a second one.
    if (path.empty() || path.back() != u'\\') path += u'\\';
    for (std::size_t i = 0; i < steps.size(); ++i)
        path += (i ? u"\\" : u"") + steps[i];
    return path;
}

// Makes the folder below the selected one and shows it in the tree. This happens at once, not when
// the add dialog is confirmed, so cancelling that dialog later leaves the folder in place.
void CAddEntryDlg::OnNewFolder()
{
    CNewFolderDlg dlg(kind_ == Kind::Tool ? u"ツール" : u"検索");
    if (dlg.DoModal(hwnd()) != IDOK) return;
    // One folder level inside the list: a name that leaves nothing usable is refused.
    const std::u16string name = SafeShortcutName(dlg.m_strName);
    if (name.empty()) {
        platform::ui::service().message_box(hwnd(), strings::kFolderNameMissing, strings::kErrorCaption,
                                            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::u16string folder = ResolveProfileFolder(SelectedFolderPath() + u'\\' + name, true);
    // The tree may show just folders that exist, so the disk is asked before an item is added.
    if (!QFileInfo(add_q(folder)).isDir()) return;  // the reason was shown
    const auto selected = reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // A folder that is there already is only selected.
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(selected)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendDlgItemMessage(kFolderTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        std::u16string text(261, u'\0');
        TVITEM tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text.data();
        tv.cchTextMax = static_cast<int>(text.size());
        SendDlgItemMessage(kFolderTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        if (text.substr(0, text.find(u'\0')) == name) break;
    }
    // A null item means that the loop ran through the children without a match; otherwise it
    // stopped at the one to reuse, and a second item of the same name is avoided.
    if (!item) item = insert_folder(selected, name);
    SendDlgItemMessage(kFolderTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(selected));
    // Selecting the folder makes it the target of the entry when OK is pressed.
    SendDlgItemMessage(kFolderTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Checks the fields first, then asks about a name that is taken, and fills the result members
// last, so a refusal or a "no" leaves them as they were and the dialog open. The entry's file is
// not written here; m_strFilePath tells the caller where it goes.
void CAddEntryDlg::OnOK()
{
    const std::u16string command = GetDlgItemText(kCommandEdit).substr(0, kHistoryEntryMax);
    // The name becomes part of a file name, so it is cleaned first; if nothing usable remains, it
    // counts as missing.
    const std::u16string name = SafeShortcutName(GetDlgItemText(kNameEdit).substr(0, kHistoryEntryMax));
    const std::u16string param = GetDlgItemText(kParamEdit).substr(0, kHistoryEntryMax);
    // Shows the reason and moves the focus to the field at fault. It returns nothing, so "return
    // refuse(...)" reports and leaves OnOK in one step.
    auto refuse = [this](const char16_t* text, int field) {
        platform::ui::service().message_box(hwnd(), text, strings::kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(field));
    };
    if (command.empty()) return refuse(kind_ == Kind::Tool ? strings::kCommandMissing : strings::kAddressMissing, kCommandEdit);
    if (name.empty()) return refuse(strings::kNameMissing, kNameEdit);
    const std::u16string folder = ResolveProfileFolder(SelectedFolderPath(), false);
    const QString path = add_q(folder) + QLatin1Char('/') + add_q(name) +
                         (kind_ == Kind::Tool ? QStringLiteral(".tool") : QStringLiteral(".url"));
    // Tools and searches have different extensions, so the same name in one folder clashes just
    // within its own kind.
    if (QFileInfo::exists(path)) {
        const std::u16string question = QString::fromUtf16(strings::kNameTaken).arg(add_q(name)).toStdU16String();
        if (platform::ui::service().message_box(hwnd(), question, strings::kErrorCaption, MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return;
    }
    m_strName = name;
    m_strParam = param;
    // A search carries its parameter inside m_strURL behind the mark, and the mark is there even
    // when the parameter is empty. A tool keeps command, parameter and working folder apart.
    // m_strParam is set for both.
    if (kind_ == Kind::Search) {
        m_strURL = command + strings::kParamMark + param;
    } else {
        m_strURL = command;
        m_strWorkDir = GetDlgItemText(kWorkDirEdit).substr(0, kHistoryEntryMax);
    }
    m_strFilePath = path.toStdU16String();
    Dialog::OnOK();
}

// Returning true marks the event as dealt with and keeps it from the base class, also for button
// codes other than a click.
bool CAddEntryDlg::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kNewFolder:
        if (code == BN_CLICKED) OnNewFolder();
        return true;
    case kParamMenu:
        if (code != BN_CLICKED) return true;
        // The search menu lives as long as the dialog and is reused; a tool menu is made for one
        // click and destroyed straight after it.
        if (kind_ == Kind::Search) {
            append_from_menu(param_menu_, kParamMenu, kParamEdit);
        } else {
            HMENU menu = tool_menu(false);
            append_from_menu(menu, kParamMenu, kParamEdit);
            if (menu) DestroyMenu(menu);
        }
        return true;
    case kWorkDirMenu:
        if (code == BN_CLICKED && kind_ == Kind::Tool) {
            HMENU menu = tool_menu(true);
            append_from_menu(menu, kWorkDirMenu, kWorkDirEdit);
            if (menu) DestroyMenu(menu);
        }
        return true;
    case kBrowse:
        if (code == BN_CLICKED && kind_ == Kind::Tool) {
            // The present command is the file dialog's starting value, and the field is rewritten
            // just when a file was chosen.
            std::u16string path = GetDlgItemText(kCommandEdit);
            if (ShowFileOpenDialog(hwnd(), kToolFilters, path)) SetDlgItemText(kCommandEdit, path);
        }
        return true;
    default:
        break;
    }
    // Names are Japanese text; addresses, commands, parameters and folders are typed in Latin.
    if (code == EN_SETFOCUS) set_input_method(control, id == kNameEdit);
    return Dialog::OnCommand(id, code, control);
}

// A tree view reports focus through WM_NOTIFY and not through a command code, so it needs this
// second place to switch the input method off.
bool CAddEntryDlg::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id == kFolderTree && nm->code == NM_SETFOCUS && kind_ == Kind::Tool) set_input_method(nm->hwndFrom, false);
    return Dialog::OnNotify(id, nm, result);
}

// ---- the file-choice dialog ----

namespace {

// The combo box's height of 80 units includes its drop-down list, which is why it reaches past the
// buttons at 60. It has no sorting style, so entries keep the order in which they are added.
platform::ui::DialogTemplate select_file_template()
{
    using D = CSelectFileDlg;
    platform::ui::DialogTemplate t;
    t.caption = u"ファイルを開く";
    t.cx = 226;
    t.cy = 81;
    t.controls = {
        control(-1, ControlKind::Static, 34, 7, 185, 18,
                u"ドキュメントやフォルダを開くには、インターネット アドレスまたはパスを入力してください。"),
        control(-1, ControlKind::Static, 7, 32, 24, 8, u"開く"),
        control(D::kCombo, ControlKind::ComboBox, 34, 30, 185, 80, {}, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 7, 60, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 61, 60, 50, 14, u"キャンセル", WS_TABSTOP),
        control(D::kBrowse, ControlKind::Button, 115, 60, 50, 14, u"参照(&B)...", WS_TABSTOP),
        control(D::kClear, ControlKind::Button, 169, 60, 50, 14, u"クリア", WS_TABSTOP),
    };
    return t;
}

}  // namespace

// The key is a path below HKEY_CURRENT_USER; an empty one means that the history lies directly
// below that root.
CSelectFileDlg::CSelectFileDlg(std::u16string key) : ShelDialog(select_file_template()), key_(std::move(key)) {}

BOOL CSelectFileDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SendDlgItemMessage(kCombo, CB_RESETCONTENT);
    // Keeps typed text within the length that WriteHistoryEntry stores, so nothing is cut off
    // later.
    SendDlgItemMessage(kCombo, CB_LIMITTEXT, kHistoryEntryMax);
    // Stays at the root when no key was given. That handle is predefined and not opened here,
    // hence the comparison before RegCloseKey.
    HKEY key = HKEY_CURRENT_USER;
    // Read, and make the history's own sub-key below it when it is missing.
    if (!key_.empty() && RegOpenKeyEx(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                      &key) != ERROR_SUCCESS) {
        const std::u16string text = QString::fromUtf16(strings::kKeyNotOpened).arg(add_q(key_)).toStdU16String();
        platform::ui::service().message_box(hwnd(), text, platform::ui::application_title(), MB_OK);
        // The dialog still opens after the message, with an empty list, and a path can be typed or
        // browsed for.
        return TRUE;
    }
    for (const std::u16string& entry : ReadHistory(key))
        SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    if (key != HKEY_CURRENT_USER) RegCloseKey(key);
    return TRUE;
}

// Adds the text to the list if it is new, stores the whole list and then closes. After a clear,
// this is where the stored history really shrinks: with five stored entries and "a" in the field,
// URL1 becomes "a" and URL2 to URL5 are deleted.
void CSelectFileDlg::OnOK()
{
    const HWND combo = GetDlgItem(kCombo);
    m_strText = platform::ui::window_text(combo).substr(0, kHistoryEntryMax);
    // The search starts at the top and ignores case, so a path that differs from a listed one just
    // in case is not added again. Empty text is not stored, and a new entry goes to the end.
    if (!m_strText.empty() &&
        SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_strText.c_str())) ==
            CB_ERR)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_strText.c_str()));
    HKEY key = HKEY_CURRENT_USER;
    // Unlike OnInitDialog, this makes the key when it is missing, as there is now something to
    // store in it.
    if (!key_.empty() && RegCreateKeyEx(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0,
                                        KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        const std::u16string text = QString::fromUtf16(strings::kKeyNotOpened).arg(add_q(key_)).toStdU16String();
        platform::ui::service().message_box(hwnd(), text, platform::ui::application_title(), MB_OK);
        // The dialog stays open because the base class has not been called yet.
        return;
    }
    std::vector<std::u16string> entries;
    const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        entries.push_back(platform::ui::combo_box_text(combo, i));
    WriteHistory(key, entries);
    if (key != HKEY_CURRENT_USER) RegCloseKey(key);
    Dialog::OnOK();
}

bool CSelectFileDlg::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kBrowse:
        if (code == BN_CLICKED) {
            // What stands in the combo box is the starting value for the file dialog, and a cancel
            // leaves it there.
            std::u16string path = platform::ui::window_text(GetDlgItem(kCombo));
            if (ShowFileOpenDialog(hwnd(), kOpenFilters, path)) {
                m_strText = path;
                SetDlgItemText(kCombo, path);
            }
        }
        return true;
    case kClear:
        // Only the list: the stored history changes with OK.
        if (code == BN_CLICKED &&
            platform::ui::service().message_box(hwnd(), strings::kClearHistory, platform::ui::application_title(),
                                                MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // Resetting a combo box empties its edit field too, so the typed text is saved first
            // and put back afterwards.
            const std::u16string text = platform::ui::window_text(GetDlgItem(kCombo));
            SendDlgItemMessage(kCombo, CB_RESETCONTENT);
            SetDlgItemText(kCombo, text);
        }
        return true;
    case kCombo:
        // Leaves the switch instead of returning, so the base class gets the combo box's events as
        // well.
        if (code == CBN_SETFOCUS) set_input_method(control, false);
        break;
    default:
        break;
    }
    return Dialog::OnCommand(id, code, control);
}

}  // namespace shellmate
