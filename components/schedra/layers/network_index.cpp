#include "network_index.h"

#include <algorithm>
#include <atomic>

namespace schedra {

namespace {

std::atomic<std::uint64_t> g_generation{1};

// A block of the grid: 8 item rows by 32 columns.
constexpr int kRowShift = 3;
constexpr int kColShift = 5;
// A box over more blocks than this goes to the list looked at by every search.
constexpr LONG kMostBlocks = 64;

bool meets(const CellArea& a, const CellArea& b)
{
    return a.col0 <= b.col1 && b.col0 <= a.col1 && a.row0 <= b.row1 && b.row0 <= a.row1;
}

bool holds(const CellArea& area, LONG col, LONG row)
{
    return col >= area.col0 && col <= area.col1 && row >= area.row0 && row <= area.row1;
}

// Whether an activity can show in the area: its box meets it, or its shape's rule shows it
// there (an activity bent at its start shows by its start's column or its end's row, one bent at
// its end by its start's row or its end's column; an unknown shape always shows).
bool act_meets(const NetworkIndex::ActCells& a, const CellArea& area)
{
    if (meets(a.box, area)) return true;
    switch (a.shape) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        return false;
    case 5:
    case 6:
        return (a.band_col >= area.col0 && a.band_col <= area.col1) ||
               (a.band_row >= area.row0 && a.band_row <= area.row1);
    default:
        return true;
    }
}

}  // namespace

std::uint64_t NetworkGeometryGeneration()
{
    return g_generation.load(std::memory_order_relaxed);
}

void NoteNetworkGeometryChanged()
{
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t NetworkIndex::key(LONG row_block, LONG col_block)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row_block)) << 32) |
           static_cast<std::uint32_t>(col_block);
}

void NetworkIndex::add_box(std::unordered_map<std::uint64_t, Bucket>& grid, const CellArea& box, std::uint32_t at,
                           std::vector<std::uint32_t>* wide)
{
    if (box.col1 < box.col0 || box.row1 < box.row0) return;
    const LONG r0 = box.row0 >> kRowShift, r1 = box.row1 >> kRowShift;
    const LONG c0 = box.col0 >> kColShift, c1 = box.col1 >> kColShift;
    if (wide && (static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1) > kMostBlocks)) {
        wide->push_back(at);
        return;
    }
    for (LONG r = r0; r <= r1; ++r)
        for (LONG c = c0; c <= c1; ++c)
            grid[key(r, c)].push_back(at);
}

void NetworkIndex::collect(const std::unordered_map<std::uint64_t, Bucket>& grid, const CellArea& area,
                           std::vector<std::uint32_t>& out)
{
    if (area.col1 < area.col0 || area.row1 < area.row0) return;
    const LONG r0 = area.row0 >> kRowShift, r1 = area.row1 >> kRowShift;
    const LONG c0 = area.col0 >> kColShift, c1 = area.col1 >> kColShift;
    if (static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1) > static_cast<long long>(grid.size())) {
        // A search wider than the grid is full: every bucket once.
        for (const auto& [k, bucket] : grid)
            out.insert(out.end(), bucket.begin(), bucket.end());
        return;
    }
    for (LONG r = r0; r <= r1; ++r)
        for (LONG c = c0; c <= c1; ++c)
            if (const auto it = grid.find(key(r, c)); it != grid.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
}

void NetworkIndex::clear()
{
    built_ = false;
    nodes_.clear();
    acts_.clear();
    node_cells_.clear();
    act_cells_.clear();
    node_grid_.clear();
    act_grid_.clear();
    wide_acts_.clear();
    banded_acts_.clear();
}

void NetworkIndex::build(std::vector<IUnknown*> nodes, const std::vector<CellArea>& node_cells,
                         std::vector<IUnknown*> acts, const std::vector<ActCells>& act_cells,
                         std::uint64_t generation)
{
    clear();
    nodes_ = std::move(nodes);
    acts_ = std::move(acts);
    node_cells_ = node_cells;
    act_cells_ = act_cells;
    for (std::uint32_t i = 0; i < node_cells_.size(); ++i)
        add_box(node_grid_, node_cells_[i], i, nullptr);
    for (std::uint32_t i = 0; i < act_cells_.size(); ++i) {
        const ActCells& a = act_cells_[i];
        if (a.shape < 0 || a.shape > 4)
            banded_acts_.push_back(i);
        else
            add_box(act_grid_, a.box, i, &wide_acts_);
    }
    generation_ = generation;
    built_ = true;
}

void NetworkIndex::find(const CellArea& nodes_area, const CellArea& acts_area, std::vector<IUnknown*>* nodes,
                        std::vector<IUnknown*>* acts) const
{
    std::vector<std::uint32_t> found;
    if (nodes) {
        collect(node_grid_, nodes_area, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        nodes->clear();
        for (const std::uint32_t i : found)
            if (holds(nodes_area, node_cells_[i].col0, node_cells_[i].row0)) nodes->push_back(nodes_[i]);
    }
    if (acts) {
        found.clear();
        collect(act_grid_, acts_area, found);
        found.insert(found.end(), wide_acts_.begin(), wide_acts_.end());
        found.insert(found.end(), banded_acts_.begin(), banded_acts_.end());
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        acts->clear();
        for (const std::uint32_t i : found)
            if (act_meets(act_cells_[i], acts_area)) acts->push_back(acts_[i]);
    }
}

}  // namespace schedra
