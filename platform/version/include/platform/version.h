#pragma once
// The version block every library and program of the suite carries. The build generates one
// definition per module; its visibility is hidden, so code compiled into a module always reads
// that module's own block.

namespace platform {

struct ModuleVersion {
    const char16_t* module_name;    // the library or program name
    const char16_t* file_version;   // "FileVersion": 1.0.0.<build number>
    const char16_t* special_build;  // "SpecialBuild": the build number
    bool has_block;                 // false only for a module built without a block
};

// The block of the module this call is compiled into.
__attribute__((visibility("hidden"))) const ModuleVersion& module_version() noexcept;

}  // namespace platform
