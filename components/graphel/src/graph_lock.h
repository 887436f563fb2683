#pragma once
// The graph lock: one for the whole process, held by every graph control while it accumulates
// and while it draws. Drawing into a print form holds it around its own rebuild, so the
// accumulation enters it a second time on the same thread: it is recursive.
#include <mutex>

namespace graphel {

std::recursive_mutex& GraphLock();

}  // namespace graphel
