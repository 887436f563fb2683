// The organise dialogs of the favourites, searches and tools folders, and their address and
// program editors (see dialogs.h).
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "dialogs.h"
#include "shellmate_strings.h"

namespace shellmate {

// OnInitDialog falls back on this menu when the searches dialog was constructed without one. The
// result is stored in param_menu_, so the dialog's destructor destroys it like a menu passed in.
HMENU DefaultSearchParamMenu();
HIMAGELIST ListImages(int kind);

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The length is passed along because a string view need not end in a null character.
QString org_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Deeper folders than the menus read are not shown either.
constexpr int kOrganizeMaxDepth = 16;
// The limit for parameters and working folders when they are read from their fields. Addresses and
// program names are cut at one more, 2048. The edit controls themselves are not held to it, so the
// cut on reading is what enforces it.
constexpr std::size_t kOrgFieldMax = 2047;
// The name a new folder starts with. OnCreateFolder opens the label for editing straight away, so
// the user can replace it.
constexpr char16_t kNewFolderName[] = u"新規フォルダ";

// The reason shown for a failed file operation.
std::u16string org_reason(int error)
{
    // The codes come from mkdir-style and rename calls, and ENOENT is also passed in directly by
    // OnMove and OnDelete for a missing path. EINVAL is what rename reports when a folder would
    // become its own descendant. Other codes, such as a move to another file system, get the
    // system's own text, which is in the locale's encoding and not necessarily UTF-8.
    switch (error) {
    case ENOENT: return u"指定されたパスが見つかりません。";
    case EEXIST:
    case ENOTEMPTY: return u"同じ名前のファイルまたはフォルダが既にあります。";
    case EACCES:
    case EPERM: return u"アクセスが拒否されました。";
    case EINVAL: return u"フォルダをそれ自身の中に移動することはできません。";
    default: return QString::fromLocal8Bit(std::strerror(error)).toStdU16String();
    }
}

// Renames `from` to `to`, never over something already there; 0 or the error.
int org_rename(const std::u16string& from, const std::u16string& to)
{
    // Both names are converted before any system call, so that errno still belongs to rename when
    // it is read.
    const QByteArray a = QFile::encodeName(org_q(from)), b = QFile::encodeName(org_q(to));
    struct stat st {};
    // rename by itself would silently replace an existing file, hence the look beforehand. lstat
    // does not follow links, so a dangling link at the target also counts as a taken name.
    if (::lstat(b.constData(), &st) == 0) return EEXIST;
    return std::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

// Lays out one dialog in two shapes. Tools get a second row for the working folder and no hint
// text; searches and favourites get the hint text and one row. The favourites' parameter row is
// created as well and hidden later by OnInitDialog.
platform::ui::DialogTemplate organize_template(COrganizeDlg::Kind kind)
{
    using D = COrganizeDlg;
    using K = COrganizeDlg::Kind;
    platform::ui::DialogTemplate t;
    const bool tool = kind == K::Tools;
    t.caption = kind == K::Tools ? u"ツールの整理" : kind == K::Searches ? u"検索の整理" : u"お気に入りの整理";
    t.cx = tool ? 279 : 285;
    t.cy = tool ? 239 : 242;
    // The layout is worked out from the right margin of 7 units. For tools, right is 272 and the
    // button column starts at 182; the tree is 168 wide and ends at 175, which leaves a gap of 7
    // before the buttons.
    const int right = t.cx - 7;
    const int bx = right - 90;
    t.controls = {
        control(D::kTree, ControlKind::TreeView, 7, 7, bx - 14, tool ? 158 : 150, {},
                TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT | WS_TABSTOP | WS_BORDER),
        control(D::kCreateFolder, ControlKind::Button, bx, 7, 90, 14, u"フォルダの作成(&C)", WS_TABSTOP),
        control(D::kRename, ControlKind::Button, bx, 25, 90, 14, u"名前の変更(&R)", WS_TABSTOP),
        control(D::kMove, ControlKind::Button, bx, 43, 90, 14, u"フォルダへ移動(&M)", WS_TABSTOP),
        control(D::kDelete, ControlKind::Button, bx, 61, 90, 14, u"削除(&D)", WS_TABSTOP),
        // The corner's lines stand one below the other: a read-only text box keeps their breaks.
        control(D::kInfo, ControlKind::Edit, bx, 82, 90, tool ? 84 : 76, u"情報コーナー",
                ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
    };
    // y is the top of the next row below the tree. For searches it starts at 162, the hint text
    // moves it to 194, and the parameter row follows there. For tools the parameter row is at 172
    // and the working folder row at 190.
    int y = tool ? 172 : 162;
    if (!tool) {
        t.controls.push_back(control(-1, ControlKind::Static, 7, y, right - 7, 26,
                                     u"新しいフォルダを作成するには、[フォルダの作成]ボタンをクリックしてください。"
                                     u"項目の名前を変更または削除するには、項目を選択してから[名前の変更]ボタン、"
                                     u"または[削除]ボタンをクリックしてください。"));
        y += 32;
    }
    t.controls.push_back(control(D::kParamLabel, ControlKind::Static, 7, y + 2, 60, 8, u"パラメータ(&P)："));
    // The field starts at 70 and ends 34 units before the right margin, which leaves room for the
    // 28 wide menu button and a gap of 6.
    t.controls.push_back(control(D::kParamEdit, ControlKind::Edit, 70, y, right - 104, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP));
    t.controls.push_back(control(D::kParamMenu, ControlKind::Button, right - 28, y, 28, 12, u"<<", WS_TABSTOP));
    // The working folder controls exist in the tools dialog alone, so the other two kinds have
    // nothing to hide for them.
    if (tool) {
        y += 18;
        t.controls.push_back(control(-1, ControlKind::Static, 7, y + 2, 60, 8, u"作業フォルダ(&S)："));
        t.controls.push_back(
            control(D::kWorkDirEdit, ControlKind::Edit, 70, y, right - 104, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP));
        t.controls.push_back(control(D::kWorkDirMenu, ControlKind::Button, right - 28, y, 28, 12, u"<<", WS_TABSTOP));
    }
    // The closing button carries IDCANCEL, so closing goes through OnCancel, where pending edits
    // are saved. There is no OK button.
    t.controls.push_back(control(IDCANCEL, ControlKind::Button, right - 60, t.cy - 21, 60, 14, u"閉じる(&L)", WS_TABSTOP));
    return t;
}

// The address and program editors: one field, OK and Cancel, placed where the system puts them.
class COrgEditDlg : public ShelDialog {
public:
    // make is static and takes the flag as an argument because the base class is constructed
    // before program_ has a value.
    COrgEditDlg(bool program, std::u16string text) : ShelDialog(make(program)), program_(program), text_(std::move(text)) {}
    std::u16string m_strText;
    // The field's number differs between the two editors and must match the one that make gives
    // the edit control.
    int field() const { return program_ ? 227 : 203; }

protected:
    BOOL OnInitDialog() override
    {
        Dialog::OnInitDialog();
        // The text can be set only now: the controls exist once the base class has handled the
        // initialisation.
        SetDlgItemText(field(), text_);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is copied out before the base class ends the dialog, because the caller reads
        // m_strText after DoModal, when the field can no longer be asked.
        m_strText = GetDlgItemText(field()).substr(0, kOrgFieldMax + 1);
        Dialog::OnOK();
    }
    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        // The input method is turned off when the field gets the focus, since addresses and
        // program names are typed directly. The message still goes on to the base class.
        if (id == field() && code == EN_SETFOCUS) set_input_method(control, false);
        return Dialog::OnCommand(id, code, control);
    }

private:
    static platform::ui::DialogTemplate make(bool program)
    {
        platform::ui::DialogTemplate t;
        t.caption = program ? u"実行プログラム名の編集" : u"検索先ＵＲＬの編集";
        t.cx = program ? 241 : 250;
        t.cy = 65;
        const int right = t.cx - 7;
        t.controls = {
            control(-1, ControlKind::Static, 7, 7, right - 7, 16,
                    program ? u"実行プログラム名を編集できます。エディトボックスに記述してください。"
                            : u"検索先のＵＲＬを編集できます。エディトボックスにそのＵＲＬを記述してください。"),
            control(-1, ControlKind::Static, 7, 27, 50, 8, program ? u"プログラム名：" : u"ＵＲＬ："),
            control(program ? 227 : 203, ControlKind::Edit, 58, 25, right - 58, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
            control(IDOK, ControlKind::Button, right - 106, 44, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(IDCANCEL, ControlKind::Button, right - 50, 44, 50, 14, u"キャンセル", WS_TABSTOP),
        };
        return t;
    }
    bool program_;
    std::u16string text_;
};

}  // namespace

// Gives local time on a 12-hour clock with the Japanese morning or afternoon word before the hour.
// A time that is invalid, or whose year does not fit four digits, gives a fixed text instead.
std::u16string FormatModifiedTime(const QDateTime& time)
{
    if (!time.isValid()) return u"Invalid DateTime";
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || !t.isValid() || d.year() < 0 || d.year() > 9999) return u"Invalid DateTime";
    // Hours 0 and 12 both show as 12, and the word in front tells them apart. 00:30 becomes 12:30
    // in the morning, 15:05 becomes 03:05 in the afternoon.
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1/%2/%3  %4 %5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("午前") : QStringLiteral("午後"))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .toStdU16String();
}

// Builds the text of the information corner: the name, the address or program, an empty line, the
// label and the time of the last change. For a folder the second line says which list it belongs
// to, because a folder has no address to show.
std::u16string InformationText(COrganizeDlg::Kind kind, const COrganizeDlg::Record& record)
{
    using K = COrganizeDlg::Kind;
    std::u16string second = record.address;
    if (record.is_folder)
        second = kind == K::Tools ? u"<ツールのフォルダ>" : kind == K::Searches ? u"<検索のフォルダ>" : u"<お気に入りのフォルダ>";
    return record.name + u'\n' + second + u"\n\n最終更新日時:\n" + FormatModifiedTime(record.last_write);
}

// folder ends in a slash, so joining is enough. The result has no extension: for an entry, callers
// add extension() to get the file, for a folder the path is complete.
std::u16string COrganizeDlg::Record::path() const
{
    return folder + name;
}

// The dialog takes over param_menu and destroys it in its destructor, so a caller must not destroy
// it or use it afterwards. It may be null.
COrganizeDlg::COrganizeDlg(Kind kind, std::u16string list, HMENU param_menu)
    : ShelDialog(organize_template(kind)), kind_(kind), list_(std::move(list)), param_menu_(param_menu)
{
}

COrganizeDlg::~COrganizeDlg()
{
    if (param_menu_) DestroyMenu(param_menu_);
    // A tree view does not destroy the image list it was given, so the dialog has to.
    if (images_) ImageList_Destroy(images_);
}

// The extension decides which files add_folder lists. It is cut from the names shown and put back
// whenever a file is written, renamed, moved or deleted.
std::u16string COrganizeDlg::extension() const
{
    return kind_ == Kind::Tools ? u".tool" : u".url";
}

BOOL COrganizeDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    centre();
    images_ = ListImages(kind_ == Kind::Tools ? 2 : kind_ == Kind::Searches ? 1 : 0);
    SendDlgItemMessage(kTree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    SendDlgItemMessage(kTree, TVM_SETITEMHEIGHT, 22);
    if (kind_ == Kind::Searches && !param_menu_) param_menu_ = DefaultSearchParamMenu();
    // Favourites have no parameter, so the row that the template creates for them is hidden.
    if (kind_ == Kind::Favorites)
        for (int id : {kParamLabel, kParamEdit, kParamMenu})
            ShowDlgItem(id, false);
    // The tree is filled after its images and row height are set. The first item is selected but
    // left collapsed, and show is then called directly so that the fields match the selection even
    // if no notification arrived.
    const HTREEITEM first = fill();
    if (first) {
        SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
        SendDlgItemMessage(kTree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(first));
    }
    show(selected());
    // A limit of zero asks an edit control for its own maximum. The lengths are cut in save
    // instead.
    SendDlgItemMessage(kParamEdit, EM_LIMITTEXT, 0);
    SendDlgItemMessage(kWorkDirEdit, EM_LIMITTEXT, 0);
    return TRUE;
}

// Reads the whole list from disk again and rebuilds the tree. All Record pointers and tree items
// obtained earlier are invalid afterwards, and edits still in the fields are lost unless
// save_selected ran first. Answers the first top-level item, or null for an empty list.
HTREEITEM COrganizeDlg::fill()
{
    root_ = ResolveProfileFolder(list_, true);
    // Cleared before the items are deleted, so that a selection change reported while the tree is
    // being emptied finds no record to save.
    current_ = nullptr;
    SendDlgItemMessage(kTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    records_.clear();
    // add_folder sets this when it meets the path in remembered_. It has to start empty, or an
    // item of the old tree could be taken for the new one.
    found_ = nullptr;
    // The trailing slash belongs to the folder text by rule: Record::path relies on it, and so
    // does the prefix replacement in end_rename.
    add_folder(TVI_ROOT, root_ + u'/', 0);
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

// Reads one folder into two groups and then inserts them, folders before entries, each group in
// name order. The recursion happens during the insertion, since a sub-folder needs its own tree
// item as the parent.
void COrganizeDlg::add_folder(HTREEITEM parent, const std::u16string& folder, int depth)
{
    const QDir dir(org_q(folder));
    const QString ext = org_q(extension());
    // Records are held through pointers, so a Record keeps its address while records_ grows during
    // the recursion below.
    std::vector<std::unique_ptr<Record>> folders, entries;
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        auto record = std::make_unique<Record>();
        record->folder = folder;
        record->last_write = info.lastModified();
        if (info.isDir()) {
            // Links to folders are not followed: no loop, and nothing outside the list.
            if (info.isSymLink() || depth + 1 >= kOrganizeMaxDepth) continue;
            record->is_folder = true;
            record->name = info.fileName().toStdU16String();
            folders.push_back(std::move(record));
            continue;
        }
        // Entries by their extension, compared with case; hidden files are no entries.
        const QString name = info.fileName();
        // The length comparison rejects a file that consists of the extension alone and would have
        // an empty name.
        if (!info.isFile() || info.isHidden() || !name.endsWith(ext, Qt::CaseSensitive) || name.size() == ext.size())
            continue;
        record->name = name.left(name.size() - ext.size()).toStdU16String();
        const std::u16string file = info.absoluteFilePath().toStdU16String();
        if (kind_ == Kind::Tools) {
            // A tool file that cannot be read as one is left out of the tree, while the file
            // itself stays untouched.
            const std::optional<ToolEntry> tool = ReadToolFile(file);
            if (!tool) continue;
            record->address = tool->program;
            record->parameter = tool->arguments;
            record->work_dir = tool->working_directory;
        } else if (kind_ == Kind::Searches) {
            // A search keeps its address and parameter in one shortcut address. They are split
            // here for the two places that show them, and save joins them again.
            const SearchAnswer search = SplitSearchAnswer(ReadShortcutAddress(file));
            record->address = search.address;
            record->parameter = search.parameter;
        } else {
            record->address = ReadShortcutAddress(file);
        }
        entries.push_back(std::move(record));
    }
    for (auto* group : {&folders, &entries}) {
        for (auto& record : *group) {
            Record* r = record.get();
            records_.push_back(std::move(record));
            std::u16string text = r->name;
            TVINSERTSTRUCT ins{};
            ins.hParent = parent;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            ins.item.pszText = text.data();
            // The item stores the record's position plus one, taken after the record was added:
            // the first record gets 1. Zero thus never names a record, and record_of subtracts the
            // one again.
            ins.item.lParam = static_cast<LPARAM>(records_.size());
            ins.item.iImage = r->is_folder ? 0 : 2;
            ins.item.iSelectedImage = r->is_folder ? 1 : 2;
            const auto item =
                reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
            // The record stays in records_ even though it has no item, so the numbers already
            // given out remain right.
            if (!item) continue;
            // Compared in the form in which OnCreateFolder stores it: the full path, with the
            // extension for entries and without a trailing slash for folders.
            const std::u16string full = r->is_folder ? r->path() : r->path() + extension();
            if (!remembered_.empty() && full == remembered_) found_ = item;
            if (r->is_folder) add_folder(item, r->path() + u'/', depth + 1);
        }
    }
}

// Turns a tree item into its record by way of the number stored in the item. Answers null for no
// item, for an item the tree does not know and for a number outside records_, so callers check for
// null instead of checking the item. The dialog keeps ownership of the record.
COrganizeDlg::Record* COrganizeDlg::record_of(HTREEITEM item) const
{
    if (!item) return nullptr;
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!SendDlgItemMessage(kTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    if (tv.lParam <= 0 || static_cast<std::size_t>(tv.lParam) > records_.size()) return nullptr;
    return records_[static_cast<std::size_t>(tv.lParam) - 1].get();
}

HTREEITEM COrganizeDlg::selected() const
{
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// Writes an entry back to its file, taking the parameter and working folder from the edit fields
// and not from the record. The record must therefore be the one the fields currently show; passing
// another would give it the wrong values. Folders have no file and are skipped.
void COrganizeDlg::save(Record& record)
{
    if (record.is_folder) return;
    const std::u16string file = record.path() + extension();
    switch (kind_) {
    case Kind::Searches:
        record.parameter = GetDlgItemText(kParamEdit).substr(0, kOrgFieldMax);
        // The mark is written even when the parameter is empty, so the address part ends at a mark
        // in every search written here.
        WriteShortcutFile(file, record.address + strings::kParamMark + record.parameter);
        break;
    case Kind::Tools:
        record.parameter = GetDlgItemText(kParamEdit).substr(0, kOrgFieldMax);
        record.work_dir = GetDlgItemText(kWorkDirEdit).substr(0, kOrgFieldMax);
        WriteToolFile(file, ToolEntry{record.address, record.parameter, record.work_dir});
        break;
    case Kind::Favorites:
        // A favourite has no fields of its own here: its file changes only with its address.
        break;
    }
}

// Goes by current_, the item the fields were filled from, and not by the tree's selection, which
// has already moved on when TVN_SELCHANGED arrives.
void COrganizeDlg::save_selected()
{
    if (Record* r = record_of(current_)) save(*r);
}

// Makes an item current and fills the fields from it. It overwrites what was typed, so
// save_selected has to come first when edits are to be kept. A null item or a folder leaves the
// fields empty and disabled.
void COrganizeDlg::show(HTREEITEM item)
{
    current_ = item;
    const Record* r = record_of(item);
    const bool entry = r && !r->is_folder;
    for (int id : {kParamEdit, kParamMenu, kWorkDirEdit, kWorkDirMenu})
        EnableDlgItem(id, entry);
    SetDlgItemText(kParamEdit, entry ? r->parameter : std::u16string());
    SetDlgItemText(kWorkDirEdit, entry ? r->work_dir : std::u16string());
    SetDlgItemText(kInfo, r ? InformationText(kind_, *r) : std::u16string(u"情報コーナー"));
}

void COrganizeDlg::error_box(std::u16string_view reason)
{
    const char16_t* caption = kind_ == Kind::Tools      ? u"[ツールの整理]エラー"
                              : kind_ == Kind::Searches ? u"[検索の整理]エラー"
                                                        : u"[お気に入りの整理]エラー";
    platform::ui::service().message_box(hwnd(), reason, caption, MB_OK | MB_ICONERROR);
}

// Creates the folder beside the selected item, in the folder that holds it, and not inside a
// selected folder. With /h/F/A selected, the new one is made in /h/F. With nothing selected it
// goes to the top of the list.
void COrganizeDlg::OnCreateFolder()
{
    const Record* r = record_of(selected());
    const std::u16string parent = r ? r->folder : root_ + u'/';
    const std::u16string path = parent + kNewFolderName;
    // A folder of that name there already: nothing happens.
    if (::mkdir(QFile::encodeName(org_q(path)).constData(), 0700) != 0) return;
    // fill discards the records, so the edits of the current entry have to be written before it.
    save_selected();
    // The tree is rebuilt from disk, so the new item can be found again only by its path. It is
    // cleared right after the fill so that later fills match nothing.
    remembered_ = path;
    fill();
    const HTREEITEM item = found_;
    remembered_.clear();
    if (!item) return;
    SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    show(item);
    SetFocus(GetDlgItem(kTree));
    // The focus must be in the tree for its label to be edited. The new name arrives later through
    // TVN_ENDLABELEDIT.
    SendDlgItemMessage(kTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item));
}

// Only starts the label editing. The renaming itself happens in end_rename, once the tree reports
// the end of the edit.
void COrganizeDlg::OnRename()
{
    const HTREEITEM item = selected();
    if (!record_of(item)) return;
    SetFocus(GetDlgItem(kTree));
    SendDlgItemMessage(kTree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item));
}

// Renames the file or folder on disk first and changes the record only when that worked, so the
// two stay in step. It answers false in every case: the tree is not to take over the typed text,
// since the cleaned name may differ from it, and the label is set here instead.
bool COrganizeDlg::end_rename(HTREEITEM item, const char16_t* text)
{
    Record* r = record_of(item);
    // The tree passes no text when the user gave up the edit.
    if (!r || !text) return false;
    // One name within the folder: one that leaves nothing usable is refused.
    const std::u16string name = SafeShortcutName(text);
    if (name.empty()) {
        error_box(r->is_folder ? strings::kFolderNameMissing : strings::kNameMissing);
    } else if (name != r->name) {
        const std::u16string ext = r->is_folder ? std::u16string() : extension();
        // The old path comes from the record, so the record's name must not change before this
        // call.
        if (const int error = org_rename(r->path() + ext, r->folder + name + ext); error != 0) {
            error_box(org_reason(error));
        } else {
            // The slash at the end keeps neighbours out. With A renamed to B, "/h/F/A/x/" becomes
            // "/h/F/B/x/", while a folder "/h/F/AB/" does not match "/h/F/A/" and stays.
            const std::u16string old_prefix = r->path() + u'/';
            r->name = name;
            // What the folder holds now lives under the new name.
            if (r->is_folder) {
                // path() already gives the new name here, because r->name was changed above.
                const std::u16string new_prefix = r->path() + u'/';
                for (auto& other : records_)
                    if (other->folder.compare(0, old_prefix.size(), old_prefix) == 0)
                        other->folder = new_prefix + other->folder.substr(old_prefix.size());
            }
        }
    }
    // The tree shows the record's name, whatever was typed.
    std::u16string shown = r->name;
    TVITEM tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = shown.data();
    SendDlgItemMessage(kTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    // The information corner shows the name too, so it is refreshed when the renamed item is the
    // one on display.
    if (item == current_) SetDlgItemText(kInfo, InformationText(kind_, *r));
    return false;
}

void COrganizeDlg::OnDelete()
{
    const HTREEITEM item = selected();
    Record* r = record_of(item);
    if (!r) return;
    // The path is worked out before the question, and the record is not used again after the item
    // is gone.
    const std::u16string path = r->is_folder ? r->path() : r->path() + extension();
    const std::u16string question = QString::fromUtf16(strings::kTrashQuestion).arg(org_q(r->name)).toStdU16String();
    if (platform::ui::service().message_box(hwnd(), question, platform::ui::window_text(hwnd()),
                                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Into the desktop's trash, from where the user can bring it back. The trash lives in the
    // user's data folder, which a new home may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(org_q(path));
    if (!file.moveToTrash()) {
        // If the file has vanished in the meantime, the user is told that the path was not found
        // instead of the less helpful trash error.
        error_box(QFileInfo::exists(org_q(path)) ? file.errorString().toStdU16String() : org_reason(ENOENT));
        return;
    }
    current_ = nullptr;  // its file is gone: nothing to save
    SendDlgItemMessage(kTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    // The tree has picked its next selection by now, or none, and the fields follow it.
    show(selected());
}

void COrganizeDlg::OnMove()
{
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::folder;
    request.owner = hwnd();
    request.title = u"移動先のフォルダを選択してください";
    request.initial = ResolveProfileFolder(list_, true);
    const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
    if (chosen.empty()) return;  // cancelled
    // The record is looked up after the file dialog has closed, so it reflects the selection at
    // that moment.
    const Record* r = record_of(selected());
    if (chosen.front().empty() || !r || !QFileInfo(org_q(chosen.front())).isDir()) {
        error_box(org_reason(ENOENT));
        return;
    }
    const std::u16string ext = r->is_folder ? std::u16string() : extension();
    std::u16string target = chosen.front();
    // A target of "/h/F/B" becomes "/h/F/B/", and an entry x then goes to "/h/F/B/x" plus its
    // extension. The test of front().empty() above is what allows back() to be used here.
    if (target.back() != u'/') target += u'/';
    // The edits are written while the file is still in its old place, so they move along with it.
    save_selected();
    // Without this, org_rename would find the file itself at the target and report that the name
    // is taken.
    if (target + r->name + ext == r->path() + ext) return;  // already there
    if (const int error = org_rename(r->path() + ext, target + r->name + ext); error != 0) {
        error_box(org_reason(error));
        return;
    }
    // The record r is gone after this call. Moving a folder changes the paths of everything in it,
    // and reading the list again covers that.
    fill();
    show(selected());
}

// Opens the small editor for the address or program and writes the entry back. Cancelling changes
// nothing.
void COrganizeDlg::OnEditAddress()
{
    Record* r = record_of(selected());
    if (!r) return;
    const bool program = kind_ == Kind::Tools;
    COrgEditDlg dlg(program, r->address);
    if (dlg.DoModal(hwnd()) != IDOK) return;
    r->address = dlg.m_strText.substr(0, kOrgFieldMax + 1);
    if (r->is_folder) return;
    // save does nothing for a favourite, so its file is written directly. For the other kinds save
    // also picks up the parameter and working folder as they stand in the fields.
    if (kind_ == Kind::Favorites)
        WriteShortcutFile(r->path() + extension(), r->address);
    else
        save(*r);
    SetDlgItemText(kInfo, InformationText(kind_, *r));
}

void COrganizeDlg::OnContextMenu()
{
    POINT pt{};
    GetCursorPos(&pt);
    const HTREEITEM item = selected();
    const Record* r = record_of(item);
    // Folders have a context menu only in the tools dialog.
    if (!r || (r->is_folder && kind_ != Kind::Tools)) return;
    RECT rc{};
    GetWindowRect(GetDlgItem(kTree), &rc);
    // The menu opens at the pointer, so nothing is offered when the pointer is outside the tree.
    // The right and bottom edges do not belong to the rectangle.
    if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    const bool tools = kind_ == Kind::Tools;
    // Favourites share the command numbers and texts of the searches; tools have their own.
    AppendMenu(menu, MF_STRING, tools ? kCtxRenameTool : kCtxRenameSearch, u"名前の変更");
    AppendMenu(menu, MF_STRING, tools ? kCtxEditProgram : kCtxEditAddress, tools ? u"実行プログラムの変更" : u"ＵＲＬの変更");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, tools ? kCtxDeleteTool : kCtxDeleteSearch, u"削除(&D)");
    // With TPM_RETURNCMD the choice is the return value and no command message is sent. Dismissing
    // the menu gives 0, which ends in the default case.
    const int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
    DestroyMenu(menu);
    switch (id) {
    case kCtxRenameSearch:
    case kCtxRenameTool: OnRename(); break;
    case kCtxEditAddress:
    case kCtxEditProgram: OnEditAddress(); break;
    case kCtxDeleteSearch:
    case kCtxDeleteTool: OnDelete(); break;
    default: break;
    }
}

// Runs for the closing button, and saves the current entry because leaving the dialog causes no
// selection change that would do it.
void COrganizeDlg::OnCancel()
{
    save_selected();
    Dialog::OnCancel();
}

bool COrganizeDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kCreateFolder: OnCreateFolder(); return true;
        case kRename: OnRename(); return true;
        case kMove: OnMove(); return true;
        case kDelete: OnDelete(); return true;
        case kParamMenu:
            if (kind_ == Kind::Searches) {
                // This menu belongs to the dialog for its whole life and is used again on the next
                // click, so it is not destroyed here. The tools' menus below are made for one
                // click and destroyed after it.
                append_from_menu(param_menu_, kParamMenu, kParamEdit);
            } else if (kind_ == Kind::Tools) {
                HMENU menu = CreatePopupMenu();
                // The tools' "Param" menu, as the add dialog offers it.
                AppendMenu(menu, MF_STRING, 33216, u"ファイルパス\t&P");
                AppendMenu(menu, MF_STRING, 33219, u"ファイルディレクトリ\t&D");
                AppendMenu(menu, MF_STRING, 33220, u"ファイル名\t&F");
                AppendMenu(menu, MF_STRING, 33221, u"ファイル拡張子\t&E");
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
                AppendMenu(menu, MF_STRING, 33222, u"現在のディレクトリ");
                AppendMenu(menu, MF_STRING, 33228, u"導入先ディレクトリ");
                append_from_menu(menu, kParamMenu, kParamEdit);
                DestroyMenu(menu);
            }
            return true;
        case kWorkDirMenu:
            if (kind_ == Kind::Tools) {
                HMENU menu = CreatePopupMenu();
                AppendMenu(menu, MF_STRING, 33219, u"ファイルディレクトリ\t&D");
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
                AppendMenu(menu, MF_STRING, 33222, u"現在のディレクトリ");
                AppendMenu(menu, MF_STRING, 33228, u"導入先ディレクトリ");
                append_from_menu(menu, kWorkDirMenu, kWorkDirEdit);
                DestroyMenu(menu);
            }
            return true;
        default: break;
        }
    }
    if (code == EN_SETFOCUS && (id == kParamEdit || id == kWorkDirEdit)) set_input_method(control, false);
    return Dialog::OnCommand(id, code, control);
}

bool COrganizeDlg::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kTree) return Dialog::OnNotify(id, nm, result);
    switch (nm->code) {
    // The order matters: save_selected reads the fields for the item being left, then show
    // overwrites them with the new item's values.
    case TVN_SELCHANGED: {
        const auto* tv = reinterpret_cast<const NMTREEVIEW*>(nm);
        save_selected();
        show(tv->itemNew.hItem);
        return true;
    }
    case TVN_ENDLABELEDIT: {
        const auto* di = reinterpret_cast<const NMTVDISPINFO*>(nm);
        // A false result tells the tree to keep its own label, which end_rename has already set.
        result = end_rename(di->item.hItem, di->item.pszText) ? TRUE : FALSE;
        return true;
    }
    case NM_RCLICK:
        OnContextMenu();
        result = TRUE;
        return true;
    case NM_SETFOCUS:
        set_input_method(nm->hwndFrom, false);
        return true;
    default:
        return Dialog::OnNotify(id, nm, result);
    }
}

}  // namespace shellmate
