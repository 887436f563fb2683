#pragma once
// A popup menu as the user sees it, for the menu tests (the shell helper's tests describe menus
// the same way).
#include "favorites_test_support.h"

namespace veltax_test {

using shellmate_test::describe_menu;

}  // namespace veltax_test
