#pragma once
// Test support: where the checkout and the build folder are, found when the test runs.
// The test programs carry no absolute path of their own, so that two checkouts in different
// folders compile them to the same text (the compiler cache then serves one from the other).
//
//   source_path("/data/samples/sample.veltax")   a file of the checkout
//   binary_path("/bin/velta-x")                   a file of the build folder
//
// CTest gives each test SUITE_SOURCE_DIR and SUITE_BINARY_DIR. A test program started by hand
// finds the build folder from its own location (<build>/tests/<program>) and the checkout from
// that folder's CMakeCache.txt.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace platform::testing {

namespace paths_detail {

inline std::string from_environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

inline std::string parent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

inline std::string find_binary_dir()
{
    std::string dir = from_environment("SUITE_BINARY_DIR");
    if (!dir.empty()) return dir;
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) throw std::runtime_error("test paths: cannot read /proc/self/exe");
    return parent(parent(std::string(buffer, static_cast<std::size_t>(n))));
}

inline const std::string& binary_dir()
{
    static const std::string dir = find_binary_dir();
    return dir;
}

inline std::string find_source_dir()
{
    std::string dir = from_environment("SUITE_SOURCE_DIR");
    if (!dir.empty()) return dir;
    std::ifstream cache(binary_dir() + "/CMakeCache.txt");
    constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    throw std::runtime_error("test paths: no SUITE_SOURCE_DIR and no CMakeCache.txt in " + binary_dir());
}

inline const std::string& source_dir()
{
    static const std::string dir = find_source_dir();
    return dir;
}

inline std::string join(const std::string& dir, std::string_view relative)
{
    if (relative.empty()) return dir;
    if (relative.front() == '/') return dir + std::string(relative);
    return dir + '/' + std::string(relative);
}

}  // namespace paths_detail

// The checkout's folder, or a path inside it ("/data/x" and "data/x" alike).
inline std::string source_path(std::string_view relative = {})
{
    return paths_detail::join(paths_detail::source_dir(), relative);
}

// The build folder, or a path inside it.
inline std::string binary_path(std::string_view relative = {})
{
    return paths_detail::join(paths_detail::binary_dir(), relative);
}

}  // namespace platform::testing
