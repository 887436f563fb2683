#include <common/stock_frame.h>
#include <platform/registry.h>
#include <platform/text/convert.h>

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace common {

namespace {

constexpr DWORD kMaxPathBytes = 8192;

// Closes a library handle from dlopen.
struct LibraryCloser {
    void operator()(void* handle) const
    {
        if (handle) dlclose(handle);
    }
};

}  // namespace

std::u16string StockPageLibraryPath()
{
    const std::u16string key_name =
        u"CLSID\\" + platform::guid_to_u16string(kStockPageLibraryClass) + u"\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key_name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    std::u16string path;
    if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 0 &&
        size <= kMaxPathBytes) {
        std::vector<BYTE> data(size);
        if (RegQueryValueEx(key, nullptr, nullptr, &type, data.data(), &size) == ERROR_SUCCESS && size <= data.size()) {
            for (DWORD i = 0; i + 1 < size; i += 2) {
                const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                if (c == 0) break;
                path += c;
            }
        }
    }
    RegCloseKey(key);
    // Only an absolute path is ever loaded: a bare name would go through the search path.
    if (path.empty() || path.front() != u'/') return {};
    return path;
}

HRESULT ShowStockPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown** objects, ULONG object_count,
                               const CLSID* pages, ULONG page_count, IUnknown* context, LPCOLESTR color_aliases,
                               LPCOLESTR font_aliases)
{
    const std::u16string path = StockPageLibraryPath();
    if (path.empty()) return E_FAIL;
    std::unique_ptr<void, LibraryCloser> library(dlopen(platform::utf16_to_utf8(path).c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) return E_FAIL;
    auto frame = reinterpret_cast<QStd64PropertyFrameFn>(dlsym(library.get(), "QStd64PropertyFrame"));
    if (!frame) return E_FAIL;
    return frame(owner, caption, object_count, objects, page_count, pages, context, color_aliases, font_aliases);
}

}  // namespace common
