#pragma once
// Shared parts of the browser layer.
#include <platform/web/webview2.h>

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace platform::web::detail {

// Pages of mapped folders show under this scheme, https://host/... under the program's API.
inline constexpr const char* kFolderScheme = "webview-folder";

// The profile of a user data folder (empty: nothing on disk), with the schemes' handlers.
QWebEngineProfile* profile_for(const QString& folder);
bool folder_scheme_ready();

// The file `path` (a decoded URL path) names inside `folder`, when it is a regular file that
// lies inside the folder after following links.
std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, const std::u16string& path);
bool map_folder(const QString& host, const std::filesystem::path& folder, const void* owner);
bool is_mapped(const QString& host);
void unmap_folder(const QString& host, const void* owner);
void unmap_all(const void* owner);

}  // namespace platform::web::detail
