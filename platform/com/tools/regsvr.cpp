// suite-regsvr: registers (or with -u unregisters) the classes of a server library.
//
//   suite-regsvr [-u] /absolute/path/libname.so
//
// The library is loaded by the absolute path given and nothing else; the exit code is 0 on
// success and 1 on any failure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

using EntryPoint = std::int32_t (*)();

int usage()
{
    std::fprintf(stderr, "usage: suite-regsvr [-u] /absolute/path/library.so\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (!path)
            path = argv[i];
        else
            return usage();
    }
    if (!path) return usage();
    if (path[0] != '/') {
        std::fprintf(stderr, "suite-regsvr: %s: the library must be named by its absolute path\n", path);
        return 1;
    }
    // Every reference bound now: a library whose imports do not resolve fails its registration
    // here, at the build or the install, rather than when a call first reaches the import.
    // The tool ends right after the call, so the library stays mapped to the end: a leak checker's
    // report at exit then names the library's code.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        std::fprintf(stderr, "suite-regsvr: cannot load %s: %s\n", path, ::dlerror());
        return 1;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, name));
    if (!entry) {
        std::fprintf(stderr, "suite-regsvr: %s has no %s\n", path, name);
        ::dlclose(handle);
        return 1;
    }
    const std::int32_t hr = entry();
    ::dlclose(handle);
    if (hr < 0) {
        std::fprintf(stderr, "suite-regsvr: %s failed in %s: 0x%08X\n", path, name, static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
