/*
 * Finds the nodes and activities of a layer that a rectangle of sheet cells shows, without testing
 * them all. build files places, that is indices into the member lists, under the grid blocks their
 * boxes cover, and puts very wide boxes, unknown shapes and the columns and rows of the shapes'
 * rules into separate lists. A search gathers places from these roughly, with repeats and strays;
 * sort_unique then restores collection order and an exact test drops the strays. An index is good
 * for one value of the process-wide generation counter, and find_split also keeps its last answer
 * until the index is built again or cleared.
 */
#include "network_index.h"

#include <algorithm>
#include <atomic>

namespace schedra {

namespace {

// Starts at 1 because generation() answers 0 for an index that is not built, so the two cannot be
// taken for each other.
std::atomic<std::uint64_t> g_generation{1};

// A block of the grid: 8 item rows by 32 columns.
constexpr int kRowShift = 3;
// The shifts round down, below zero too: column 70 falls in block 2 (columns 64 to 95), and row -1
// in block -1, not in block 0 with row 1.
constexpr int kColShift = 5;
// A box over more blocks than this goes to the list looked at by every search.
constexpr LONG kMostBlocks = 64;

bool meets(const CellArea& a, const CellArea& b)
{
    // Bounds are inclusive, so boxes that share a single column and row meet: columns 0 to 5 and 5
    // to 9 do, 0 to 5 and 6 to 9 do not.
    return a.col0 <= b.col1 && b.col0 <= a.col1 && a.row0 <= b.row1 && b.row0 <= a.row1;
}

bool holds(const CellArea& area, LONG col, LONG row)
{
    return col >= area.col0 && col <= area.col1 && row >= area.row0 && row <= area.row1;
}

// Whether an activity's shape's rule shows it in the area beyond its box: bent at its start it
// shows by its start's column or its end's row, bent at its end by its start's row or its end's
// column, routed through its heading row by that row.
bool rule_meets(const NetworkIndex::ActCells& a, const CellArea& area)
{
    // One band is enough, and the other dimension is not looked at: an activity with band column
    // 12 shows in columns 10 to 20 whatever rows the area has.
    return (a.has_band_col && a.band_col >= area.col0 && a.band_col <= area.col1) ||
           (a.has_band_row && a.band_row >= area.row0 && a.band_row <= area.row1);
}

// The indices gathered (below `count`), each once and in ascending order. A search gathers
// thousands, many twice over (from neighbouring blocks and the bands): they are marked in a
// bitmap over the objects and read back word by word, which costs less than sorting them.
void sort_unique(std::vector<std::uint32_t>& found, std::size_t count)
{
    const bool in_range = std::all_of(found.begin(), found.end(), [&](std::uint32_t i) { return i < count; });
    // The bitmap is worth it just for many finds: with 100,000 objects the limit is 390 finds,
    // below which clearing and scanning 1,563 words would be the larger cost. An index out of
    // range would write past the bitmap, so such a list is sorted instead.
    if (!in_range || found.size() < 64 || found.size() < count / 256) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return;
    }
    std::vector<std::uint64_t> bits((count + 63) / 64, 0);
    // Place 70 sets bit 6 of word 1. A repeat sets the same bit again, which is how duplicates
    // vanish.
    for (const std::uint32_t i : found)
        bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    found.clear();
    // The lowest set bit is read, then cleared by word & (word - 1), so the places come out
    // ascending. The loop ends at zero, which also keeps zero from __builtin_ctzll, where its
    // result is undefined.
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
            found.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word))));
}

}  // namespace

std::uint64_t NetworkGeometryGeneration()
{
    // Relaxed order keeps the counter itself whole but orders no other memory: it does not publish
    // the geometry change to another thread.
    return g_generation.load(std::memory_order_relaxed);
}

void NoteNetworkGeometryChanged()
{
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t NetworkIndex::key(LONG row_block, LONG col_block)
{
    // Both halves pass through 32 unsigned bits. Without that, a negative column block would be
    // sign-extended and overwrite the row half of the key.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row_block)) << 32) |
           static_cast<std::uint32_t>(col_block);
}

void NetworkIndex::add_box(Grid& grid, const CellArea& box, std::uint32_t at, std::vector<std::uint32_t>* wide)
{
    if (box.col1 < box.col0 || box.row1 < box.row0) return;
    const LONG r0 = box.row0 >> kRowShift, r1 = box.row1 >> kRowShift;
    const LONG c0 = box.col0 >> kColShift, c1 = box.col1 >> kColShift;
    // The product is taken in 64 bits. Columns 0 to 2047 in one row make 64 blocks and stay in the
    // grid; columns 0 to 2079 make 65 and go to the wide list. With a null `wide` the box is filed
    // in the grid whatever its size.
    if (wide && (static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1) > kMostBlocks)) {
        wide->push_back(at);
        return;
    }
    // The first box sets the span outright. Taking the minimum and maximum with the default span
    // of 0 to -1 would draw block 0 into it wrongly.
    if (grid.blocks.empty()) {
        grid.row_block0 = r0;
        grid.row_block1 = r1;
        grid.col_block0 = c0;
        grid.col_block1 = c1;
    } else {
        grid.row_block0 = std::min(grid.row_block0, r0);
        grid.row_block1 = std::max(grid.row_block1, r1);
        grid.col_block0 = std::min(grid.col_block0, c0);
        grid.col_block1 = std::max(grid.col_block1, c1);
    }
    for (LONG r = r0; r <= r1; ++r)
        for (LONG c = c0; c <= c1; ++c)
            grid.blocks[key(r, c)].push_back(at);
}

// Gives candidates, not answers: a block is taken whole, so places outside the area come along,
// and a box over several blocks comes once for each block visited. Callers must remove repeats and
// test the cells themselves.
void NetworkIndex::collect(const Grid& grid, const CellArea& area, std::vector<std::uint32_t>& out)
{
    if (area.col1 < area.col0 || area.row1 < area.row0 || grid.blocks.empty()) return;
    // The area may reach to the ends of the number range; cutting it to the filled span first
    // keeps the loops and the product below small.
    const LONG r0 = std::max(area.row0 >> kRowShift, grid.row_block0);
    const LONG r1 = std::min(area.row1 >> kRowShift, grid.row_block1);
    const LONG c0 = std::max(area.col0 >> kColShift, grid.col_block0);
    const LONG c1 = std::min(area.col1 >> kColShift, grid.col_block1);
    if (r1 < r0 || c1 < c0) return;
    if (static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1) > static_cast<long long>(grid.blocks.size())) {
        // A search wider than the grid is full: every bucket once.
        for (const auto& [k, bucket] : grid.blocks)
            out.insert(out.end(), bucket.begin(), bucket.end());
        return;
    }
    for (LONG r = r0; r <= r1; ++r)
        for (LONG c = c0; c <= c1; ++c)
            if (const auto it = grid.blocks.find(key(r, c)); it != grid.blocks.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
}

void NetworkIndex::clear()
{
    built_ = false;
    last_split_ = LastSplit{};
    nodes_.clear();
    acts_.clear();
    node_cells_.clear();
    act_cells_.clear();
    node_grid_ = Grid{};
    act_grid_ = Grid{};
    wide_acts_.clear();
    unknown_acts_.clear();
    band_cols_.clear();
    band_rows_.clear();
}

void NetworkIndex::build(std::vector<IUnknown*> nodes, const std::vector<CellArea>& node_cells,
                         std::vector<IUnknown*> acts, const std::vector<ActCells>& act_cells,
                         std::uint64_t generation)
{
    // Also drops the kept find_split answer, whose places would otherwise point into the new
    // lists.
    clear();
    // The pointers are stored as they come, without a reference taken here, so the objects must
    // outlive their use through the index. Places tie the lists together: entry i of the cells
    // describes entry i of the objects.
    nodes_ = std::move(nodes);
    acts_ = std::move(acts);
    node_cells_ = node_cells;
    act_cells_ = act_cells;
    for (std::uint32_t i = 0; i < node_cells_.size(); ++i)
        add_box(node_grid_, node_cells_[i], i, nullptr);
    for (std::uint32_t i = 0; i < act_cells_.size(); ++i) {
        const ActCells& a = act_cells_[i];
        // Such a shape goes into neither grid nor bands; the searches return it for every area,
        // since its route cannot be ruled out.
        if (a.shape < 0 || a.shape > 6) {
            unknown_acts_.push_back(i);
            continue;
        }
        add_box(act_grid_, a.box, i, &wide_acts_);
        if (a.has_band_col) band_cols_.emplace_back(a.band_col, i);
        if (a.has_band_row) band_rows_.emplace_back(a.band_row, i);
    }
    // collect_band searches these by halves, so they must be sorted before the index counts as
    // built.
    std::sort(band_cols_.begin(), band_cols_.end());
    std::sort(band_rows_.begin(), band_rows_.end());
    generation_ = generation;
    built_ = true;
}

void NetworkIndex::collect_band(const Band& band, LONG from, LONG to, std::vector<std::uint32_t>& out)
{
    if (to < from) return;
    // Place 0 is the smallest there is, so the search lands on the first entry of column or row
    // `from`, and all entries sharing that value are read.
    auto at = std::lower_bound(band.begin(), band.end(), std::pair<LONG, std::uint32_t>{from, 0});
    for (; at != band.end() && at->first <= to; ++at)
        out.push_back(at->second);
}

void NetworkIndex::collect_routes(const CellArea& area, std::vector<std::uint32_t>& out) const
{
    collect(act_grid_, area, out);
    for (const std::uint32_t i : wide_acts_)
        if (meets(act_cells_[i].box, area)) out.push_back(i);
    out.insert(out.end(), unknown_acts_.begin(), unknown_acts_.end());
}

void NetworkIndex::collect_rules(const CellArea& area, std::vector<std::uint32_t>& out) const
{
    collect_band(band_cols_, area.col0, area.col1, out);
    collect_band(band_rows_, area.row0, area.row1, out);
}

void NetworkIndex::find_node_places(const CellArea& area, std::vector<std::uint32_t>& out) const
{
    out.clear();
    collect(node_grid_, area, out);
    sort_unique(out, nodes_.size());
    // A node is tested by the first corner of its cell; the grid alone would also give its
    // neighbours in the same block.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](std::uint32_t i) { return !holds(area, node_cells_[i].col0, node_cells_[i].row0); }),
              out.end());
}

void NetworkIndex::find_nodes(const CellArea& area, std::vector<IUnknown*>* nodes) const
{
    std::vector<std::uint32_t> found;
    find_node_places(area, found);
    nodes->clear();
    for (const std::uint32_t i : found)
        nodes->push_back(nodes_[i]);
}

void NetworkIndex::find(const CellArea& nodes_area, const CellArea& acts_area, std::vector<IUnknown*>* nodes,
                        std::vector<IUnknown*>* acts) const
{
    if (nodes) find_nodes(nodes_area, nodes);
    if (acts) {
        std::vector<std::uint32_t> found;
        collect_routes(acts_area, found);
        collect_rules(acts_area, found);
        sort_unique(found, acts_.size());
        acts->clear();
        for (const std::uint32_t i : found) {
            const ActCells& a = act_cells_[i];
            // The same tests as in the gathering, now exact: a place may have come from a block
            // that the area just touches.
            if (a.shape < 0 || a.shape > 6 || meets(a.box, acts_area) || rule_meets(a, acts_area))
                acts->push_back(acts_[i]);
        }
    }
}

namespace {

bool same_area(const CellArea& a, const CellArea& b)
{
    return a.col0 == b.col0 && a.col1 == b.col1 && a.row0 == b.row0 && a.row1 == b.row1;
}

}  // namespace

void NetworkIndex::find_split(const CellArea& nodes_area, const CellArea& route_area, const CellArea& rule_area,
                              std::vector<IUnknown*>* nodes, std::vector<IUnknown*>* acts,
                              std::vector<unsigned char>* kinds, std::vector<CellArea>* boxes,
                              std::vector<LONG>* name_lengths) const
{
    LastSplit& last = last_split_;
    if (!last.held || !same_area(last.nodes_area, nodes_area) || !same_area(last.route_area, route_area) ||
        !same_area(last.rule_area, rule_area)) {
        // Let go before the refill, so that an exception halfway, such as a failed allocation,
        // cannot leave a half-made answer marked as held.
        last.held = false;
        find_node_places(nodes_area, last.nodes);
        std::vector<std::uint32_t> found;
        collect_routes(route_area, found);
        collect_rules(rule_area, found);
        sort_unique(found, acts_.size());
        last.acts.clear();
        for (const std::uint32_t i : found) {
            const ActCells& a = act_cells_[i];
            // The route is tested first, so an activity that both its box and its rule show is a
            // kRoute. A place that passes neither test is a stray of the blocks and is dropped.
            if (a.shape < 0 || a.shape > 6 || meets(a.box, route_area))
                last.acts.emplace_back(i, kRoute);
            else if (rule_meets(a, rule_area))
                last.acts.emplace_back(i, a.free_text                                                       ? kFreeText
                                          : a.text_row >= route_area.row0 && a.text_row <= route_area.row1 ? kTextRow
                                                                                                           : kElsewhere);
        }
        last.nodes_area = nodes_area;
        last.route_area = route_area;
        last.rule_area = rule_area;
        last.held = true;
    }
    if (nodes) {
        nodes->clear();
        nodes->reserve(last.nodes.size());
        for (const std::uint32_t i : last.nodes)
            nodes->push_back(nodes_[i]);
    }
    if (!acts) return;
    acts->clear();
    if (kinds) kinds->clear();
    if (boxes) boxes->clear();
    if (name_lengths) name_lengths->clear();
    acts->reserve(last.acts.size());
    for (const auto& [i, kind] : last.acts) {
        acts->push_back(acts_[i]);
        if (kinds) kinds->push_back(kind);
        if (boxes) boxes->push_back(act_cells_[i].box);
        if (name_lengths) {
            // The kept answer holds places and kinds but no lengths: the name is read through its
            // pointer here, so a renamed activity gives its new length without a new search.
            const ActCells& a = act_cells_[i];
            name_lengths->push_back(kind == kTextRow && a.name ? static_cast<LONG>(a.name->size()) : -1);
        }
    }
}

}  // namespace schedra
