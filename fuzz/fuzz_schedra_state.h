#pragma once
// The schedra library's process-wide values that one input can change for the inputs after it
// in the same process: the screen unit size a sheet block sets (leader offsets are scaled by it)
// and the cloning flag. Each input starts from the values a new process has, so that a finding
// is the input's own and replays on its own.
#include "proj_leader.h"

namespace fuzz {

inline void reset_schedra_state()
{
    schedra::CurrentScreenUnitWidth = 100;
    schedra::CurrentScreenUnitHeight = 100;
    schedra::LeaderCloneFlag = false;
}

}  // namespace fuzz
