#pragma once
// The spatial index of one layer's network: each node's cell and each activity's box of cells
// (the cells of its two nodes, and its heading row for the shapes routed through it), kept in a
// grid of blocks so that a rectangle of cells finds what meets it without visiting the rest.
// It is made from the layer's lists and made again when the network's geometry generation
// moves on: every change of a node's cell, of an activity's ends, shape or heading row, and of
// a list's members, and whether an activity's texts can stand anywhere, moves it on.
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace schedra {

// The generation of every network's geometry in the process.
std::uint64_t NetworkGeometryGeneration();
void NoteNetworkGeometryChanged();

// A rectangle of sheet cells, bounds included.
struct CellArea {
    LONG col0 = 0, col1 = -1, row0 = 0, row1 = -1;
};

class NetworkIndex {
public:
    // What the index keeps of an activity: the box of cells its route keeps to (its two nodes'
    // cells, and its heading row for the shapes routed through it), its shape, the row its texts
    // stand on, and the column and rows by which its shape's visibility rule shows it beyond its
    // box (bent shapes 5 and 6: a column and a row; shapes 3 and 4: the heading row), and
    // whether its texts can stand anywhere (a leader, a font of its own or upright text).
    struct ActCells {
        CellArea box;
        SHORT shape = 0;
        LONG text_row = 0;
        LONG band_col = 0, band_row = 0;
        bool has_band_col = false, has_band_row = false;
        bool free_text = false;
        // The activity's own name, read when it is asked for (null: an object of another library).
        const std::u16string* name = nullptr;
    };

    // How an activity found by find_split meets the search.
    enum Kind : unsigned char {
        kRoute = 0,     // its route's box meets the activities' area, or its shape is unknown
        kTextRow = 1,   // only its shape's rule shows it; its text row lies in the text rows
        kElsewhere = 2, // only its shape's rule shows it, far from the area
        kFreeText = 3,  // only its shape's rule shows it, and its texts can stand anywhere
    };

    // Made from the layer's members (in collection order) with their cells.
    void build(std::vector<IUnknown*> nodes, const std::vector<CellArea>& node_cells, std::vector<IUnknown*> acts,
               const std::vector<ActCells>& act_cells, std::uint64_t generation);
    bool current(std::uint64_t generation) const { return built_ && generation_ == generation; }
    // The generation it was made for (0 before it is made).
    std::uint64_t generation() const { return built_ ? generation_ : 0; }
    void clear();

    // The nodes whose cell lies in `nodes_area` and the activities whose box meets `acts_area`
    // (or whose shape's rule shows them there), each in collection order.
    void find(const CellArea& nodes_area, const CellArea& acts_area, std::vector<IUnknown*>* nodes,
              std::vector<IUnknown*>* acts) const;
    // The nodes whose cell lies in `nodes_area`; the activities whose route's box meets
    // `route_area`, and those the rules of their shapes show in `rule_area`, each with its kind
    // (a kFreeText when its texts can stand anywhere, else a kTextRow when its text row lies
    // within `route_area`'s rows), in collection order;
    // `boxes` (may be null) beside them their boxes; `name_lengths` (may be null) beside them the
    // length of a kTextRow's name as it stands now, -1 for the others and unknown names.
    void find_split(const CellArea& nodes_area, const CellArea& route_area, const CellArea& rule_area,
                    std::vector<IUnknown*>* nodes, std::vector<IUnknown*>* acts, std::vector<unsigned char>* kinds,
                    std::vector<CellArea>* boxes, std::vector<LONG>* name_lengths = nullptr) const;

private:
    using Bucket = std::vector<std::uint32_t>;
    using Band = std::vector<std::pair<LONG, std::uint32_t>>;  // sorted by the column or row
    // The blocks that hold anything, and the rows and columns of blocks they span: a search
    // looks only at blocks within that span, however far its area reaches (an area open to the
    // first or last rows reaches without end).
    struct Grid {
        std::unordered_map<std::uint64_t, Bucket> blocks;
        LONG row_block0 = 0, row_block1 = -1, col_block0 = 0, col_block1 = -1;
    };
    static std::uint64_t key(LONG row_block, LONG col_block);
    static void add_box(Grid& grid, const CellArea& box, std::uint32_t at, std::vector<std::uint32_t>* wide);
    static void collect(const Grid& grid, const CellArea& area, std::vector<std::uint32_t>& out);
    static void collect_band(const Band& band, LONG from, LONG to, std::vector<std::uint32_t>& out);
    void collect_routes(const CellArea& area, std::vector<std::uint32_t>& out) const;
    void collect_rules(const CellArea& area, std::vector<std::uint32_t>& out) const;
    void find_nodes(const CellArea& area, std::vector<IUnknown*>* nodes) const;
    void find_node_places(const CellArea& area, std::vector<std::uint32_t>& out) const;

    bool built_ = false;
    std::uint64_t generation_ = 0;
    std::vector<IUnknown*> nodes_, acts_;
    std::vector<CellArea> node_cells_;
    std::vector<ActCells> act_cells_;
    Grid node_grid_, act_grid_;
    std::vector<std::uint32_t> wide_acts_;     // boxes over too many blocks: always looked at
    std::vector<std::uint32_t> unknown_acts_;  // shapes without a known route: shown anywhere
    Band band_cols_, band_rows_;               // the columns and rows of the shapes' rules

    // The last find_split's answer, by the places of its objects: a paint that asks again for
    // the same areas (the view repainted where it stands) is answered from it. It holds nothing
    // once the index is made again or cleared; names are read afresh at each answer.
    struct LastSplit {
        bool held = false;
        CellArea nodes_area, route_area, rule_area;
        std::vector<std::uint32_t> nodes;
        std::vector<std::pair<std::uint32_t, Kind>> acts;
    };
    mutable LastSplit last_split_;
};

}  // namespace schedra
