// Self-registration of a server library's classes.
#include <platform/com/build_tree.h>
#include <platform/com/module.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "registry_access.h"
#include "text_util.h"

namespace platform {

std::u16string library_path_of(const void* address)
{
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return {};
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(info.dli_fname, nullptr), &std::free);
    if (!real || real.get()[0] != '/') return {};
    return detail::utf8_to_u16(real.get());
}

std::u16string build_tree_data_dir(const void* address_in_module)
{
    namespace fs = std::filesystem;
    const std::u16string self = library_path_of(address_in_module);
    if (self.empty()) return {};
    // Every module of a build lies one folder below the build folder.
    const fs::path build = fs::path(detail::u16_to_utf8(self)).parent_path().parent_path();
    std::ifstream cache(build / "CMakeCache.txt");
    if (!cache) return {};
    constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        const fs::path data = fs::path(line.substr(key.size())) / "data";
        std::error_code ec;
        if (!fs::is_directory(data, ec)) return {};
        return detail::utf8_to_u16(data.lexically_normal().string());
    }
    return {};
}

HRESULT register_classes(std::span<const ClassEntry> classes, const void* address_in_library, RegistrationHook hook)
{
    using detail::write_class_string;
    const std::u16string path = library_path_of(address_in_library);
    if (path.empty()) return SELFREG_E_CLASS;
    for (const ClassEntry& e : classes) {
        if (!e.clsid) return SELFREG_E_CLASS;
        const std::u16string key = u"CLSID\\" + guid_to_u16string(*e.clsid);
        const std::u16string text = guid_to_u16string(*e.clsid);
        bool ok = write_class_string(key, nullptr, e.description ? e.description : u"");
        ok = ok && write_class_string(key + u"\\InprocServer32", nullptr, path);
        ok = ok && write_class_string(key + u"\\InprocServer32", u"ThreadingModel",
                                      e.threading_model ? e.threading_model : u"Apartment");
        if (e.prog_id) ok = ok && write_class_string(key + u"\\ProgID", nullptr, e.prog_id);
        if (e.vi_prog_id) ok = ok && write_class_string(key + u"\\VersionIndependentProgID", nullptr, e.vi_prog_id);
        if (e.flags & class_programmable) ok = ok && detail::create_class_key(key + u"\\Programmable");
        if (e.flags & class_control) ok = ok && detail::create_class_key(key + u"\\Control");
        if (e.type_lib) ok = ok && write_class_string(key + u"\\TypeLib", nullptr, guid_to_u16string(*e.type_lib));
        if (e.prog_id) {
            ok = ok && write_class_string(e.prog_id, nullptr, e.description ? e.description : u"");
            ok = ok && write_class_string(std::u16string(e.prog_id) + u"\\CLSID", nullptr, text);
        }
        if (e.vi_prog_id) {
            ok = ok && write_class_string(e.vi_prog_id, nullptr, e.description ? e.description : u"");
            ok = ok && write_class_string(std::u16string(e.vi_prog_id) + u"\\CLSID", nullptr, text);
            if (e.prog_id)
                ok = ok && write_class_string(std::u16string(e.vi_prog_id) + u"\\CurVer", nullptr, e.prog_id);
        }
        if (!ok) return SELFREG_E_CLASS;
    }
    if (hook) {
        const HRESULT hr = hook(path);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT unregister_classes(std::span<const ClassEntry> classes, const void* address_in_library,
                           RegistrationHook hook)
{
    bool ok = true;
    if (hook) ok = SUCCEEDED(hook(address_in_library ? library_path_of(address_in_library) : std::u16string()));
    for (const ClassEntry& e : classes) {
        if (!e.clsid) continue;
        const std::u16string text = guid_to_u16string(*e.clsid);
        // A ProgID is removed only while it still names this class.
        for (const char16_t* prog : {e.prog_id, e.vi_prog_id}) {
            if (!prog) continue;
            const auto owner = detail::read_class_string(std::u16string(prog) + u"\\CLSID");
            if (owner && guid_from_string(std::u16string_view(*owner)) == *e.clsid)
                ok = detail::delete_class_tree(prog) && ok;
        }
        ok = detail::delete_class_tree(u"CLSID\\" + text) && ok;
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace platform
