#pragma once
// The library folders (print forms, item masters) and registering a project's print form or
// item master into its library as a file: the proposed name, the save dialog, the overwrite
// question and the write, with the messages the user sees.
#include <platform/com/hresult.h>
#include <platform/ui/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct IVeltaSystem;

namespace veltax {

enum class LibraryKind { Forms, Items };

// Where the library folders are kept (the system defaults object in the program).
class LibraryFolderStore {
public:
    virtual ~LibraryFolderStore() = default;
    // None when the folder cannot be read or was never chosen.
    virtual std::optional<std::u16string> folder(LibraryKind kind) = 0;
    // Stores the folder and saves the defaults.
    virtual HRESULT set_folder(LibraryKind kind, const std::u16string& folder) = 0;
};

// The store over the system defaults object (null: no store, the folders cannot be changed).
class SystemLibraryFolders final : public LibraryFolderStore {
public:
    explicit SystemLibraryFolders(IVeltaSystem* system) : system_(system) {}
    std::optional<std::u16string> folder(LibraryKind kind) override;
    HRESULT set_folder(LibraryKind kind, const std::u16string& folder) override;

private:
    IVeltaSystem* system_;
};

// The library folder; the process's current directory without a store.
std::u16string library_folder(LibraryFolderStore* store, LibraryKind kind);
// Makes `folder` the library folder. The same folder (case aside) shows that nothing was
// changed; without a store the user is told the folder cannot be registered.
bool set_library_folder(LibraryFolderStore* store, LibraryKind kind, const std::u16string& folder);

// Registers the project titled `title` into its library: proposes <folder>/<title>.lytx (or
// .itm) in a save dialog, asks before replacing a file, and writes with `write`. Answers
// whether a file was written; a failed write is reported and leaves the previous file.
bool register_library_file(LibraryFolderStore* store, LibraryKind kind, HWND owner, const std::u16string& title,
                           const std::function<HRESULT(const std::filesystem::path&)>& write);

}  // namespace veltax
