#pragma once
// Where a module finds the checkout's data while it runs from its build folder.
#include <string>

namespace platform {

// The data folder of the checkout that a module was built from, while the module runs from its
// build folder (<build>/lib, <build>/bin, <build>/tests...): the checkout is read from the build
// folder's CMakeCache.txt, so that no path of the build machine is compiled in and a moved or
// recloned build still finds its own sources. Empty for an installed module, or when the
// checkout has no data folder. `address_in_module` is any address inside the module.
std::u16string build_tree_data_dir(const void* address_in_module);

}  // namespace platform
