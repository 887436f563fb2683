#include <platform/version.h>

extern "C" const platform::ModuleVersion* version_probe_block()
{
    return &platform::module_version();
}
