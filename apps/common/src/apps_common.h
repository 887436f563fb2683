#pragma once
// The program library shared by the suite's editors lives in namespace apps_common. The schedule
// editor's own code (namespace veltax) names its parts as its own.
namespace apps_common {}
namespace veltax {
using namespace apps_common;
}
