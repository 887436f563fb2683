#pragma once
// Whole files the editors read and write beside their documents (the JSON forms, the old form
// files), through the same check as every document open: only a regular file is opened (a
// folder, a named pipe or a device is refused at once), one another program is writing is in
// use, and a file beyond the size the program reads is refused before it is read. What a
// program writes it can read again: a file beyond that size is never written.
#include <platform/com/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::frame {
class Document;
}

namespace apps_common {

// The largest JSON file the form and item editors read, and so the largest they write.
inline constexpr std::uint64_t kMaxJsonFileBytes = std::uint64_t{64} << 20;

// What WriteWholeFile answers for bytes beyond its limit (nothing is written).
inline constexpr HRESULT kFileTooLarge = STG_E_CANTSAVE;

// The file's bytes; STG_E_MEDIUMFULL for a file larger than max_bytes, the storage layer's
// answer for what cannot be opened (ERROR_DIRECTORY, ERROR_BAD_FILE_TYPE, STG_E_FILENOTFOUND,
// STG_E_ACCESSDENIED, STG_E_SHAREVIOLATION...).
HRESULT ReadWholeFile(const std::u16string& path, std::uint64_t max_bytes, std::string& out);
// Writes the bytes as a save does (beside the file, then in its place; the owner, group,
// permissions and other names of an existing file kept); kFileTooLarge beyond max_bytes.
HRESULT WriteWholeFile(const std::u16string& path, std::string_view bytes, std::uint64_t max_bytes);

// True for an answer of ReadWholeFile or WriteWholeFile about the file itself (what the name
// names, its size, its permissions, another program's use), as against its content.
bool IsFileFailure(HRESULT hr);

// Tells the user why the file could not be read or written: too large with the size the
// program takes, else the framework's message for the failure (what the name is when it names
// no file, not found, no access, in use, disk full...).
void ReportFileFailure(platform::frame::Document& doc, const std::u16string& path, HRESULT hr, bool saving,
                       std::uint64_t max_bytes);

// An existing file marked read-only (no write permission for anyone) or that this user may not
// write. A save replaces a file by renaming over it, which the folder may still allow: that is
// exactly what must not happen silently.
bool IsReadOnlyFile(std::u16string_view path);
// The folder a save to the path writes its new file into, when this user may not write there
// (empty when it may).
std::u16string ReadOnlyFolderOf(std::u16string_view path);

// Before a save replaces the file at the path: a read-only file or a folder that cannot be
// written is never tried; the user is told which and asked whether to save under another name.
enum class SaveTarget { writable, save_as, cancelled };
SaveTarget CheckSaveTarget(std::u16string_view path);

}  // namespace apps_common
