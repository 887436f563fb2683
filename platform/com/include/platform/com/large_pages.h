#pragma once
// Large pages for a big block written once from start to end.
#include <cstddef>

namespace platform {

// A text built in place can run to megabytes (a whole document's JSON); on fresh memory every
// 4 KB page of it faults on its own, which costs more than the writing. Large pages take a fault
// per 2 MB. Only the whole large pages inside the block are asked for; blocks under 4 MB are left
// alone, and where the system declines, nothing changes.
void ask_for_large_pages(void* block, std::size_t size) noexcept;

}  // namespace platform
