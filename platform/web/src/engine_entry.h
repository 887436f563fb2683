#pragma once
// The table of entry points the browser engine's library (libplatform_web_engine.so) hands to
// this layer's front library, which loads it on first use: a program that never shows a page
// never loads the engine.
#include <platform/web/webview2.h>

#include <string_view>

namespace platform::web::detail {

// Raised whenever the table changes shape: a front finding another number does not use it.
inline constexpr int kEngineEntryVersion = 1;

struct EngineEntry {
    int version;
    HRESULT (*browser_version)(LPWSTR* versionInfo);
    HRESULT (*create_environment)(LPCWSTR userDataFolder,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
    // Declares a scheme (lower case) to the engine; the folder scheme is declared with the first.
    void (*declare_scheme)(std::u16string_view scheme);
    // Sets, or with an empty function removes, the handler of a scheme (lower case).
    void (*set_scheme_handler)(std::u16string_view scheme, WebSchemeHandler handler);
};

// The name of the engine's exported function answering its table.
inline constexpr const char* kEngineEntryName = "platform_web_engine_entry";
inline constexpr const char* kEngineLibraryName = "libplatform_web_engine.so";

void declare_scheme(std::u16string_view scheme);
void set_scheme_handler(std::u16string_view scheme, WebSchemeHandler handler);

}  // namespace platform::web::detail
