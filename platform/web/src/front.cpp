// The browser layer's front: the functions programs call, without the engine. The engine and its
// toolkit live in libplatform_web_engine.so beside this library and are loaded on first use
// (a page's environment, or the engine's version asked for), so a program that shows no page
// never loads them. Schemes and their handlers given before then are kept here and handed to
// the engine as it loads, before it makes anything that reads them.
#include <platform/com/hresult.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine_entry.h"

namespace platform::web::detail {
namespace {

struct Front {
    std::mutex lock;
    std::vector<std::u16string> declared;
    std::map<std::u16string, WebSchemeHandler> handlers;  // given before the engine loaded
    const EngineEntry* entry = nullptr;
    bool tried = false;
};

Front& front()
{
    static Front f;
    return f;
}

std::u16string lowered(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The engine library lies in this library's own folder; no search path is consulted.
std::filesystem::path engine_path()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&engine_path), &info) || !info.dli_fname) return {};
    std::error_code ec;
    const auto self = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return {};
    return self.parent_path() / kEngineLibraryName;
}

const EngineEntry* open_engine()
{
    const auto path = engine_path();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "platform_web: the browser engine could not be loaded: %s\n", dlerror());
        return nullptr;
    }
    using EntryFn = const EngineEntry* (*)();
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, kEngineEntryName));
    const EngineEntry* entry = fn ? fn() : nullptr;
    if (!entry || entry->version != kEngineEntryVersion) {
        std::fprintf(stderr, "platform_web: %s is not this build's browser engine\n", path.c_str());
        return nullptr;  // left loaded: its static objects may already be registered with the toolkit
    }
    return entry;
}

// The engine, loaded on the first call, with the schemes and handlers given so far.
const EngineEntry* engine()
{
    Front& f = front();
    std::lock_guard guard(f.lock);
    if (f.tried) return f.entry;
    f.tried = true;
    // The engine needs the application object: without it nothing is loaded, and a later call
    // tries again.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        f.tried = false;
        return nullptr;
    }
    f.entry = open_engine();
    if (!f.entry) return nullptr;
    for (const std::u16string& s : f.declared)
        f.entry->declare_scheme(s);
    for (auto& [scheme, handler] : f.handlers)
        f.entry->set_scheme_handler(scheme, std::move(handler));
    f.handlers.clear();
    return f.entry;
}

}  // namespace
}  // namespace platform::web::detail

using platform::web::detail::engine;
using platform::web::detail::front;

HRESULT GetAvailableCoreWebView2BrowserVersionString(LPCWSTR, LPWSTR* versionInfo)
{
    if (!versionInfo) return E_POINTER;
    *versionInfo = nullptr;
    const auto* e = engine();
    return e ? e->browser_version(versionInfo) : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT CreateCoreWebView2EnvironmentWithOptions(LPCWSTR, LPCWSTR userDataFolder, ICoreWebView2EnvironmentOptions*,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (!handler) return E_INVALIDARG;
    const auto* e = engine();
    return e ? e->create_environment(userDataFolder, handler) : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

namespace platform::web {

void RegisterWebSchemes(std::initializer_list<std::u16string_view> schemes)
{
    auto& f = front();
    const platform::web::detail::EngineEntry* loaded = nullptr;
    {
        std::lock_guard guard(f.lock);
        for (auto s : schemes) {
            const std::u16string name = detail::lowered(s);
            if (name.empty() || std::find(f.declared.begin(), f.declared.end(), name) != f.declared.end()) continue;
            f.declared.push_back(name);
        }
        // An engine already loaded hears of them at once (which it ignores once it has made a page).
        if (f.tried) loaded = f.entry;
    }
    if (loaded)
        for (auto s : schemes)
            if (!s.empty()) loaded->declare_scheme(detail::lowered(s));
}

void SetWebSchemeHandler(std::u16string_view scheme, WebSchemeHandler handler)
{
    auto& f = front();
    std::unique_lock guard(f.lock);
    const std::u16string key = detail::lowered(scheme);
    if (f.tried && f.entry) {
        const auto* loaded = f.entry;
        guard.unlock();
        loaded->set_scheme_handler(key, std::move(handler));
        return;
    }
    if (handler)
        f.handlers[key] = std::move(handler);
    else
        f.handlers.erase(key);
}

std::u16string InstalledWebEngineVersion()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    std::error_code ec;
    const auto path = detail::engine_path();
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    return QString::fromLatin1(SUITE_WEB_ENGINE_VERSION).toStdU16String();
}

bool WebEngineLoaded()
{
    auto& f = front();
    std::lock_guard guard(f.lock);
    return f.entry != nullptr;
}

}  // namespace platform::web
