#pragma once
// Test support: one switch for every test that compares with checked-in golden files.
// SUITE_UPDATE_GOLDENS=1 makes them write what they produced over the goldens instead of
// comparing. GDI_UPDATE_GOLDENS and PENLINE_UPDATE_GOLDENS, the names the drawing tests
// used to read, still work.
#include <cstdlib>
#include <string_view>

namespace platform::testing {

inline bool updating_goldens()
{
    for (const char* name : {"SUITE_UPDATE_GOLDENS", "GDI_UPDATE_GOLDENS", "PENLINE_UPDATE_GOLDENS"}) {
        const char* v = std::getenv(name);
        if (v && *v && std::string_view(v) != "0") return true;
    }
    return false;
}

}  // namespace platform::testing
