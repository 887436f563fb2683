#pragma once
// The user's lists as trees: one folder of entry files (internet shortcuts, or tools) read into
// folder nodes and entries, each entry with its answer, display name, icon and the command
// identifier that the shell helper gives the same entry in its menu, so that picking it in a
// tree runs the same command as the menu. The list folders are resolved here, once, for the
// helper's menus and the programs' pages alike.
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shellmate {

// The command ranges of favourites, searches and tools; an entry past the end of its range is
// listed without a command (id 0) instead of taking the next range's identifiers.
inline constexpr int kFirstFavoriteId = 3584, kLastFavoriteId = 3839;
inline constexpr int kFirstSearchId = 3840, kLastSearchId = 3967;
inline constexpr int kFirstToolId = 3968, kLastToolId = 4095;
// The last identifier of the range `id` lies in.
int LastIdOfRange(int id);
// Starts numbering entries at `first`, within that identifier's range.
void ResetFavoriteIds(int first);
// Starts numbering entries at `first`, up to `last` (a start past it numbers nothing).
void ResetFavoriteIds(int first, int last);
// The identifier the next entry gets (past the range: beyond its last identifier).
int NextFavoriteId();

// The kinds of folder a manager reads.
enum FavoritesKind : int {
    kFavoritesDesktop = -1,  // the desktop's own favourites: none on this system
    kFavoritesAllUsers = 0,
    kFavoritesUser = 1,
    kSearchesAllUsers = 2,
    kSearchesUser = 3,
    kToolsUser = 4,
    kToolsAllUsers = 5,
};
// The folder of a kind; empty for a kind without one. The user's searches and tools are the
// folders named "VeltaSearches" and "VeltaTools", as the schedule editor names them.
std::u16string FavoritesFolder(int kind);

// The folder a list name stands for: the name below the home folder, a backslash naming a
// sub-folder. With `create`, when nothing (file or folder) is there, its last level is made; a
// failure shows the system's reason in a message box and the path is answered all the same.
std::u16string ResolveProfileFolder(std::u16string_view name, bool create);
// The folder of a list for all users, below the shared data folder's QUELLARCorp/Velta-X
// ("VeltaFavorites", "VeltaSearches", "VeltaTools"). Read only.
std::u16string SharedListFolder(std::u16string_view leaf);

// What the entry files of a folder are: internet shortcuts (".url"), or tools (".tool").
enum class EntryKind { Shortcut, Tool };
// A tool entry: INI text, section "Tool", keys "Program", "Arguments", "WorkingDirectory".
struct ToolEntry {
    std::u16string program, arguments, working_directory;
};
// Reads a tool file; nullopt when the file or its program is missing.
std::optional<ToolEntry> ReadToolFile(const std::u16string& path);
// Writes a tool file (whole or not at all); false when it could not be written.
bool WriteToolFile(const std::u16string& path, const ToolEntry& tool);
// The answer text of a tool: the program, "?P=" and the arguments when there are any, "?W="
// and the working folder when there is one.
std::u16string ToolAnswer(const ToolEntry& tool);
// A search's stored text split at the first "?P=": the address and the parameter template.
struct SearchAnswer {
    std::u16string address, parameter;
};
SearchAnswer SplitSearchAnswer(std::u16string_view text);
// A tool's answer text split back into program, arguments and working folder.
ToolEntry SplitToolAnswer(std::u16string_view text);

// The address a shortcut file holds (value "URL" of section "InternetShortcut", at most 2048
// characters); empty when the file or the value is missing.
std::u16string ReadShortcutAddress(const std::u16string& path);
// Writes a shortcut file holding the address (replacing a file of that name); an address
// without a scheme gets "http://". False when it could not be written, in which case no partial
// file is left behind.
bool WriteShortcutFile(const std::u16string& path, std::u16string_view address);
// The entry name made safe as a file name: path separators become "_", control characters
// spaces, leading points and surrounding spaces go, and the name is shortened to fit a file name
// with its ".url". Empty when nothing usable is left (".." for one).
std::u16string SafeShortcutName(std::u16string_view name);
// The folders below a favourites folder, as paths relative to it with "/" between the steps,
// each followed by its own sub-folders, in the order the managers walk them (links to folders
// are not followed, and the walk stops at the managers' depth).
std::vector<std::u16string> FavoritesSubfolders(const std::u16string& root);
// The extension of an address as a path splitter sees it: from the last point after the last
// separator, empty without one.
std::u16string AddressExtension(std::u16string_view address);

// One folder or entry.
class CFavorit {
public:
    std::u16string m_strName;
    std::u16string m_strURL;  // empty for folders
    int m_nID = 0;            // command of an entry; 0 for folders, the root and entries past the range
    int m_nImage = -1;        // small icon index; -1 for the root before loading
    // Folders first, then entries, each group in listing order.
    std::vector<std::unique_ptr<CFavorit>> m_lstChildren;

    bool m_bFolder = false;
    // Reads one folder level into this node and its sub-folders below it; FALSE when the folder
    // cannot be listed. Links to folders are not followed and the walk stops at a fixed depth.
    // Tools are read only from folders owned by `owner` that no one else can write.
    BOOL LoadFolder(const std::u16string& path, int depth = 0, EntryKind kind = EntryKind::Shortcut,
                    unsigned owner = 0);
    // Adds the children below `parent` of a tree control, recursively, each item carrying its
    // entry as item data.
    void FillTree(HWND tree, HTREEITEM parent) const;
};

class CFavoritesManager {
public:
    CFavorit m_root;
    HIMAGELIST m_hImageList = nullptr;
    SIZE m_sizeIcon{0, 0};

    // FALSE without loading when there is no owner (the shell helper); otherwise empties the
    // root, loads the kind's folder and answers TRUE, also when the folder does not exist. The
    // desktop's favourites (-1) have no folder here: FALSE.
    BOOL Load(IUnknown* owner, int kind);
    // Loads a given folder (the kinds' folders come through here). Tool folders must belong to
    // `owner` (the user for the user's lists, root for the shared ones).
    void LoadPath(const std::u16string& folder, EntryKind kind = EntryKind::Shortcut, unsigned owner = 0);
};

// The small icons of folders and shortcuts: one image list for the process, an index per icon.
HIMAGELIST FavoritesImageList();
// The icon index of folders.
int FavoritesFolderIcon();
// The icon index first found for an address extension (cached per extension).
int FavoritesIconForExtension(const std::u16string& extension);

}  // namespace shellmate
