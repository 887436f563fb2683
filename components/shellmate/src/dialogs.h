#pragma once
// The helper's dialogs over the searches and tools lists: adding a search or a tool, choosing a
// file or address to open (with its history in the registry), the file-open dialog with its
// filters, and the organise dialogs of the favourites, searches and tools folders.
#include <platform/registry/registry.h>
#include <platform/ui/dialog.h>

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <shellmate/favorites.h>
#include <string>
#include <vector>

namespace shellmate {

// ---- the file-open dialog ----

// The filters offered, by flag, in the order they are listed.
enum FileFilterFlag : unsigned {
    kFilterText = 0x02,
    kFilterCsv = 0x04,
    kFilterHtml = 0x08,
    kFilterExe = 0x10,
    kFilterXml = 0x20,
    kFilterPrj = 0x40,
    kFilterAll = 0x80,
};
// The add-tool dialog offers every filter; the file-choice dialog all but programs.
inline constexpr unsigned kToolFilters = 0xFE, kOpenFilters = 0xEE;
// The "text|patterns|...||" filter list of the flags in `mask`.
std::u16string FileOpenFilter(unsigned mask);
// The default extension (".txt") of filter `index` (counted from 1) of the mask's list; empty for
// the all-files filter or an index outside the list.
std::u16string FilterExtension(unsigned mask, int index);
// The path with the extension appended unless its end, lowered, is the extension already.
std::u16string WithExtension(std::u16string path, std::u16string_view extension);
// Shows the file-open dialog starting at `path`; true with the chosen path (completed with the
// chosen filter's extension), false when cancelled.
bool ShowFileOpenDialog(HWND owner, unsigned mask, std::u16string& path);

// ---- the file-choice history ----

// The history lives in the sub-key "OpenURL" of the key the helper's RegKey names: "Count" and
// "URL1" .. "URLn", each a text of at most 2047 characters.
inline constexpr std::size_t kHistoryEntryMax = 2047;
// The number of entries; 0 (with a message) when "Count" cannot be read.
DWORD ReadHistoryCount(HKEY key);
// Entry `name`: nothing when the value is missing, an empty text (with a message) when it cannot
// be read as a text of the allowed length.
std::optional<std::u16string> ReadHistoryEntry(HKEY key, std::u16string_view name);
// Writes entry `name` (silently nothing when the sub-key cannot be made).
void WriteHistoryEntry(HKEY key, std::u16string_view name, std::u16string_view text);
// The whole list in its order: the count, then every entry that is there.
std::vector<std::u16string> ReadHistory(HKEY key);
// Replaces the list: "Count" and every entry, and drops entries past the new count. False when
// the sub-key cannot be made.
bool WriteHistory(HKEY key, const std::vector<std::u16string>& entries);

// ---- dialogs ----

// What all the helper's dialogs share: centring on the work area when they open, and the input
// method switched on or off as a field takes the focus.
class ShelDialog : public platform::ui::Dialog {
public:
    using Dialog::Dialog;

protected:
    // Opens (true) or closes the input method of the window.
    static void set_input_method(HWND window, bool open);
    void centre();
    // Shows `menu` right-aligned below the bottom-right corner of `button` and appends the part
    // after the tab of the chosen item's text to field `field`; an item without a tab beeps.
    void append_from_menu(HMENU menu, int button, int field);
};

// The new-folder dialog of the add dialogs: OK takes the typed name. `menu` names the menu the
// folders organise ("お気に入り", "検索", "ツール").
class CNewFolderDlg : public ShelDialog {
public:
    static constexpr int kNameEdit = 201;
    explicit CNewFolderDlg(std::u16string_view menu = u"お気に入り");
    std::u16string m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
};

// The add-search and add-tool dialogs: a name, a folder of the list (a tree whose root is the
// list's folder name) and the entry's fields. OK with a usable name sets the file path.
class CAddEntryDlg : public ShelDialog {
public:
    static constexpr int kNewFolder = 4, kNameEdit = 201, kFolderTree = 202, kCommandEdit = 203, kParamEdit = 204,
                         kParamMenu = 205, kWorkDirEdit = 206, kWorkDirMenu = 207, kBrowse = 225;
    enum class Kind { Search, Tool };

    // `root` is the list's folder name (below the home folder); `param_menu` the search's
    // parameter menu (taken over; null for the built-in one).
    CAddEntryDlg(Kind kind, std::u16string root, HMENU param_menu = nullptr);
    ~CAddEntryDlg() override;

    // In: the address and name shown at opening (searches). Out (OK): the fields as typed, the
    // address already joined with its parameter.
    std::u16string m_strURL, m_strName, m_strParam, m_strWorkDir;
    // Set by OK: the entry file to write.
    std::u16string m_strFilePath;

    // The list folder name and the texts from the root down to the selected folder, joined by
    // backslashes; the root name alone with the root or nothing selected.
    std::u16string SelectedFolderPath() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;

private:
    HTREEITEM insert_folder(HTREEITEM parent, const std::u16string& text);
    void OnNewFolder();
    Kind kind_;
    std::u16string root_;
    HMENU param_menu_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

// The file-choice dialog: an address or path typed or picked from the history or the file-open
// dialog. `key` is the history's key name below the user's root (empty: the root itself).
class CSelectFileDlg : public ShelDialog {
public:
    static constexpr int kBrowse = 3, kCombo = 641, kClear = 643;
    explicit CSelectFileDlg(std::u16string key);
    std::u16string m_strText;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    std::u16string key_;
};

// The organise dialogs: the list folder as a tree (folders first, then entries), with buttons to
// make a folder, rename, move and delete, an information corner, and the selected entry's
// parameter (and working folder for tools), saved as the selection leaves it.
class COrganizeDlg : public ShelDialog {
public:
    static constexpr int kTree = 221, kCreateFolder = 217, kRename = 219, kMove = 218, kDelete = 220, kInfo = 223,
                         kParamEdit = 204, kParamMenu = 205, kWorkDirEdit = 206, kWorkDirMenu = 207,
                         kParamLabel = 1204;
    // Context commands.
    static constexpr int kCtxRenameSearch = 32772, kCtxEditAddress = 32773, kCtxDeleteSearch = 32774,
                         kCtxRenameTool = 32775, kCtxEditProgram = 32776, kCtxDeleteTool = 32777;
    enum class Kind { Favorites, Searches, Tools };

    // `list` is the list's folder name below the home folder; `param_menu` the searches'
    // parameter menu (taken over; null for the built-in one).
    COrganizeDlg(Kind kind, std::u16string list, HMENU param_menu = nullptr);
    ~COrganizeDlg() override;

    // One folder or entry of the tree.
    struct Record {
        std::u16string name;    // without the entry extension
        std::u16string folder;  // the containing folder, ending in "/"
        bool is_folder = false;
        std::u16string address;  // search or favourite address; a tool's program
        std::u16string parameter;
        std::u16string work_dir;
        QDateTime last_write;
        std::u16string path() const;
    };

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;

private:
    std::u16string extension() const;
    // Empties the tree and reads the folder again; answers the first top-level item.
    HTREEITEM fill();
    void add_folder(HTREEITEM parent, const std::u16string& folder, int depth);
    Record* record_of(HTREEITEM item) const;
    HTREEITEM selected() const;
    void save(Record& record);
    void save_selected();
    void show(HTREEITEM item);
    void error_box(std::u16string_view reason);
    void OnCreateFolder();
    void OnRename();
    bool end_rename(HTREEITEM item, const char16_t* text);
    void OnDelete();
    void OnMove();
    void OnEditAddress();
    void OnContextMenu();

    Kind kind_;
    std::u16string list_;
    std::u16string root_;
    HMENU param_menu_ = nullptr;
    HIMAGELIST images_ = nullptr;
    std::vector<std::unique_ptr<Record>> records_;  // item data n is records_[n - 1]
    HTREEITEM current_ = nullptr;                   // the item whose fields are shown
    std::u16string remembered_;                     // a path to select after a refill
    HTREEITEM found_ = nullptr;
};

// The information corner's time: "yyyy/mm/dd  午前 hh:mm" in local time, "Invalid DateTime" for a
// time that cannot be read.
std::u16string FormatModifiedTime(const QDateTime& time);
// The information corner's lines for a record of the kind.
std::u16string InformationText(COrganizeDlg::Kind kind, const COrganizeDlg::Record& record);

}  // namespace shellmate
