#pragma once
// Where the editor finds itself: the absolute path of the running program, used to start a
// second editor process without any search path.
#include <string>

namespace apps_common {

// The absolute path of the running program (empty when it cannot be told).
std::u16string ProgramPath();

}  // namespace apps_common

#include "apps_common.h"
