#pragma once
// The user's internet shortcuts as trees: one folder of shortcut files read into folder nodes and
// entries, each entry with its address, display name, icon and the command identifier that the
// shell helper gives the same entry in its favourites or searches menu, so that picking it in a
// tree runs the same command as the menu.
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltax {

// The command ranges of favourites and searches; an entry past the end of its range is listed
// without a command (id 0) instead of taking the next range's identifiers.
inline constexpr int kFirstFavoriteId = 3584, kLastFavoriteId = 3839;
inline constexpr int kFirstSearchId = 3840, kLastSearchId = 4095;
// Starts numbering entries at `first` (3584 or 3840), within that identifier's range.
void ResetFavoriteIds(int first);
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
};
// The folder of a kind; empty for a kind without one.
std::u16string FavoritesFolder(int kind);

// The address a shortcut file holds (value "URL" of section "InternetShortcut", at most 2048
// characters); empty when the file or the value is missing.
std::u16string ReadShortcutAddress(const std::u16string& path);
// Writes a shortcut file holding the address (replacing a file of that name); false when it could
// not be written, in which case no partial file is left behind.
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
    BOOL LoadFolder(const std::u16string& path, int depth = 0);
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
    // Loads a given folder (the kinds' folders come through here).
    void LoadPath(const std::u16string& folder);
};

// The small icons of folders and shortcuts: one image list for the process, an index per icon.
HIMAGELIST FavoritesImageList();
// The icon index of folders.
int FavoritesFolderIcon();
// The icon index first found for an address extension (cached per extension).
int FavoritesIconForExtension(const std::u16string& extension);

}  // namespace veltax
