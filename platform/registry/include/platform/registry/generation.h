#pragma once
// Lets a caller keep what it read from the machine store until the store changes.
#include <cstdint>

namespace platform {

// A number that moves whenever what the machine store (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT)
// answers may have changed since it was last asked: a write by this process, a commit by another
// process, or the store opened again. While it stays the same, answers read from the store still
// hold. Cheap: no key or value is read. 0 when the store cannot be opened (keep nothing then).
std::uint64_t registry_machine_generation();

}  // namespace platform
