#pragma once
// The generation of what the progress line reads of every network in the process beyond its
// geometry and links: an activity's progress, work and line style, a node's date, any plain field
// of a network object, and every change notice of a document (its time scale, holiday setting
// and layer settings change under one). A layer keeps the activities its progress line passes
// while this, the geometry and the links generations and the line's own column stay the same.
#include <atomic>
#include <cstdint>

namespace schedra {

inline std::atomic<std::uint64_t> g_progress_inputs_generation{1};

inline std::uint64_t ProgressInputsGeneration()
{
    return g_progress_inputs_generation.load(std::memory_order_relaxed);
}

inline void NoteProgressInputsChanged()
{
    g_progress_inputs_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace schedra
