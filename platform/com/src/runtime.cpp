// The COM runtime: initialisation counts, class objects registered in-process, and server
// libraries loaded by the absolute path their registration recorded.
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <sys/stat.h>
#include <vector>

#include "registry_access.h"
#include "text_util.h"

namespace {

// SUITE_KEEP_SERVER_LIBRARIES=1 (set by the sanitizer run) keeps a server library mapped after it
// is let go: LeakSanitizer looks up the code of every allocation at exit, and memory lost by a
// library already unloaded would be reported with none of its frames named.
int server_load_keep()
{
    static const int keep = [] {
        const char* v = std::getenv("SUITE_KEEP_SERVER_LIBRARIES");
        return v && *v && std::string_view(v) != "0" ? RTLD_NODELETE : 0;
    }();
    return keep;
}

struct LoadedLibrary {
    void* handle = nullptr;
    DllGetClassObjectFn get_class_object = nullptr;
    DllCanUnloadNowFn can_unload_now = nullptr;
};

struct RegisteredClass {
    CLSID clsid;
    platform::ComPtr<IUnknown> object;
    DWORD flags;
};

struct Runtime {
    std::recursive_mutex mutex;
    std::map<std::u16string, LoadedLibrary> libraries;  // by absolute path
    std::map<DWORD, RegisteredClass> classes;           // by cookie
    DWORD next_cookie = 1;
};

Runtime& runtime()
{
    // Never destroyed: libraries and class objects may still be referenced at exit.
    static Runtime* r = [] {
        static std::aligned_storage_t<sizeof(Runtime), alignof(Runtime)> storage;
        return ::new (&storage) Runtime();
    }();
    return *r;
}

thread_local int t_init_count = 0;

bool is_regular_file(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string clsid_key(REFCLSID clsid)
{
    return u"CLSID\\" + platform::guid_to_u16string(clsid);
}

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return t_init_count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (t_init_count <= 0) return;
    if (--t_init_count == 0) CoFreeUnusedLibraries();
}

HRESULT OleInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
void OleUninitialize()
{
    CoUninitialize();
}

namespace platform {

int com_init_count()
{
    return t_init_count;
}

HRESULT load_server_library(const std::u16string& path, DllGetClassObjectFn* get_class_object)
{
    if (get_class_object) *get_class_object = nullptr;
    // Only an absolute path recorded by a registration is loaded: never a search path.
    if (path.empty() || path[0] != u'/') return CO_E_DLLNOTFOUND;
    Runtime& rt = runtime();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    auto it = rt.libraries.find(path);
    if (it == rt.libraries.end()) {
        const std::string native = detail::u16_to_utf8(path);
        if (native.find('\0') != std::string::npos || !is_regular_file(native)) return CO_E_DLLNOTFOUND;
        // Lazy binding: a library's calls into other libraries (and those of the libraries it
        // brings in) are bound when first made, so loading it binds only its data references.
        // Registration loads it with every reference bound, so a library whose imports do not
        // resolve is refused there.
        void* h = ::dlopen(native.c_str(), RTLD_LAZY | RTLD_LOCAL | server_load_keep());
        if (!h) return CO_E_DLLNOTFOUND;
        LoadedLibrary lib;
        lib.handle = h;
        lib.get_class_object = reinterpret_cast<DllGetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
        lib.can_unload_now = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
        if (!lib.get_class_object) {
            ::dlclose(h);
            return CO_E_ERRORINDLL;
        }
        it = rt.libraries.emplace(path, lib).first;
    }
    if (get_class_object) *get_class_object = it->second.get_class_object;
    return S_OK;
}

std::size_t loaded_server_library_count()
{
    Runtime& rt = runtime();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    return rt.libraries.size();
}

bool detail::start_thread_then_unlock(std::atomic<long>& lock_count, void (*run)(void*), void* job) noexcept
{
    try {
        // Everything this thread runs after `run` is this library's or the standard library's.
        std::thread([&lock_count, run, job] {
            run(job);
            --lock_count;
        }).detach();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace platform

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER))) return E_INVALIDARG;
    Runtime& rt = runtime();
    platform::ComPtr<IUnknown> registered;
    {
        std::lock_guard<std::recursive_mutex> lock(rt.mutex);
        for (const auto& [cookie, c] : rt.classes) {
            if (c.clsid == rclsid) {
                registered = c.object;
                break;
            }
        }
    }
    if (registered) return registered->QueryInterface(riid, ppv);
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;

    const auto path = platform::detail::read_class_string(clsid_key(rclsid) + u"\\InprocServer32");
    if (!path) return REGDB_E_CLASSNOTREG;
    DllGetClassObjectFn get = nullptr;
    const HRESULT hr = platform::load_server_library(*path, &get);
    if (FAILED(hr)) return hr;
    try {
        return get(rclsid, riid, ppv);
    } catch (...) {
        *ppv = nullptr;
        return CO_E_ERRORINDLL;
    }
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    platform::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.put_void());
    if (FAILED(hr)) return hr;
    if (!factory) return E_UNEXPECTED;
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    std::u16string prog(lpszProgID);
    if (!prog.empty() && prog[0] == u'{') {
        if (auto g = platform::guid_from_string(std::u16string_view(prog))) {
            *lpclsid = *g;
            return S_OK;
        }
        return CO_E_CLASSSTRING;
    }
    if (prog.empty() || prog.size() > 255 || prog.find(u'\\') != std::u16string::npos) return CO_E_CLASSSTRING;
    // A version-independent ProgID names its current version; follow a few such links only.
    for (int hop = 0; hop < 4; ++hop) {
        const auto cur = platform::detail::read_class_string(prog + u"\\CurVer");
        if (!cur || cur->empty() || *cur == prog || cur->find(u'\\') != std::u16string::npos) break;
        if (!platform::detail::read_class_string(*cur + u"\\CLSID")) break;
        prog = *cur;
    }
    const auto text = platform::detail::read_class_string(prog + u"\\CLSID");
    if (!text) return CO_E_CLASSSTRING;
    const auto g = platform::guid_from_string(std::u16string_view(*text));
    if (!g) return CO_E_CLASSSTRING;
    *lpclsid = *g;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    const auto prog = platform::detail::read_class_string(clsid_key(clsid) + u"\\ProgID");
    if (!prog || prog->empty()) return REGDB_E_CLASSNOTREG;
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((prog->size() + 1) * sizeof(OLECHAR)));
    if (!p) return E_OUTOFMEMORY;
    std::copy(prog->begin(), prog->end(), p);
    p[prog->size()] = 0;
    *lplpszProgID = p;
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    Runtime& rt = runtime();
    std::vector<void*> to_close;
    {
        std::lock_guard<std::recursive_mutex> lock(rt.mutex);
        for (auto it = rt.libraries.begin(); it != rt.libraries.end();) {
            const LoadedLibrary& lib = it->second;
            if (lib.can_unload_now && lib.can_unload_now() == S_OK) {
                to_close.push_back(lib.handle);
                it = rt.libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (void* h : to_close)
        ::dlclose(h);
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD)
{
    CoFreeUnusedLibraries();
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD, DWORD flags, LPDWORD lpdwRegister)
{
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    Runtime& rt = runtime();
    std::lock_guard<std::recursive_mutex> lock(rt.mutex);
    const DWORD cookie = rt.next_cookie++;
    rt.classes.emplace(cookie, RegisteredClass{rclsid, platform::ComPtr<IUnknown>(pUnk), flags});
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    platform::ComPtr<IUnknown> gone;  // released after the lock is dropped
    Runtime& rt = runtime();
    {
        std::lock_guard<std::recursive_mutex> lock(rt.mutex);
        auto it = rt.classes.find(dwRegister);
        if (it == rt.classes.end()) return CO_E_OBJNOTREG;
        gone = std::move(it->second.object);
        rt.classes.erase(it);
    }
    return S_OK;
}

HRESULT CoDisconnectObject(LPUNKNOWN, DWORD)
{
    return S_OK;
}
