#pragma once
// Shared parts of the browser layer.
#include <platform/web/webview2.h>

#include <QString>

#include <platform/com/com_ptr.h>

#include <filesystem>
#include <optional>
#include <string>

class QUrl;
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
// What a request of one of the schemes is answered: a mapped folder's file (the "webview-folder"
// scheme) or what the program's handler of the scheme gives (false: not found). The body and its
// MIME type (application/octet-stream when nobody named one).
bool serve_request(const QUrl& url, std::string& body, std::string& mime);

// A page's post through the bridge: "s" and the JSON text of a string, or "j" and the JSON text
// of any other value, with the page's origin. None for a post that is dropped (another kind, a
// text that is no JSON, a string kind whose text is no JSON string, or a text beyond 16 Mi
// characters).
platform::ComPtr<ICoreWebView2WebMessageReceivedEventArgs> read_post(const QString& origin, const QString& kind,
                                                                      const QString& text);

bool map_folder(const QString& host, const std::filesystem::path& folder, const void* owner);
bool is_mapped(const QString& host);
void unmap_folder(const QString& host, const void* owner);
void unmap_all(const void* owner);

}  // namespace platform::web::detail
