#pragma once
// The paper tables of a printer: the physical papers its driver offers, the logical papers the
// suite's documents are drawn on (A0 to A4 and JIS B1 to B5 in both orientations, the driver's
// other papers, one custom size), and how a drawing size is laid out on physical sheets. Sizes
// are in 0.1 mm, areas in square 0.1 mm. No COM and no printer here: the service feeds in what
// the driver reported.
#include <platform/com/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace spoolery {

inline constexpr int kMaxDriverPapers = 256;
inline constexpr LONG kSizeTolerance = 15;          // sizes closer than this in both directions match
inline constexpr std::int32_t kAreaCap = 2'880'000;  // area differences are capped here
inline constexpr std::int32_t kStandardPreference = 2500;

// One paper as the driver reports it.
struct DriverPaper {
    std::u16string name;
    SHORT id = 0;
    SIZE size{0, 0};
};

struct PhysPaper {
    std::u16string name;
    SHORT id = 0;
    SIZE size{0, 0};
    bool in_use = false;          // a logical paper prints on it as one sheet
    bool driver_defined = false;  // identifier above 123
};

struct LogPaper {
    std::u16string name;
    SIZE size{0, 0};
    PhysPaper* phys = nullptr;
    SHORT orientation = 1;
    bool custom = false;
    bool fits = true;
    SHORT columns = 1, rows = 1;
    SIZE overlap{0, 0};
};

// Where a drawing size goes: one paper (columns and rows 1) or a grid of overlapping sheets.
struct SheetLayout {
    std::u16string name;
    SHORT orientation = 1;
    SHORT paper_id = 0;
    SIZE phys{0, 0};
    SHORT columns = 1, rows = 1;
    SIZE overlap{0, 0};
};

std::int32_t AreaDifference(SIZE size, LONG cx, LONG cy);

class PaperTables {
public:
    // The printer's metrics, read before the papers are loaded.
    SIZE offset{0, 0};
    SIZE phys_page{0, 0};

    // Takes the driver's extents (width in the low, height in the high word) and papers, at most
    // kMaxDriverPapers of them in the driver's order.
    void LoadPhysPapers(std::span<const DriverPaper> papers, std::uint32_t min_extent, std::uint32_t max_extent);
    void FreePhysPapers();
    void BuildLogPaperTable();

    bool phys_only() const { return phys_only_; }
    void set_phys_only(bool on) { phys_only_ = on; }
    bool can_print() const { return can_print_; }
    SIZE min_extent() const { return min_extent_; }
    SIZE max_extent() const { return max_extent_; }

    std::size_t log_count() const { return log_.size(); }
    std::size_t phys_count() const { return phys_.size(); }
    const LogPaper& log(std::size_t i) const { return *log_[i]; }
    std::span<const std::unique_ptr<PhysPaper>> phys() const { return phys_; }
    std::span<PhysPaper* const> tiling() const { return tiling_; }
    // The index of an entry in the list, -1 when it is not there (the custom entry of a
    // table of driver papers only).
    int index_of(const LogPaper* paper) const;

    // The logical paper of a size: a listed one within the tolerance, else the custom entry set
    // to that size. Null for 0 x 0 and an empty table.
    LogPaper* FindLogPaper(SIZE size);
    const PhysPaper* FindPhysPaper(SIZE size, SHORT& orientation) const;
    // False when no paper takes the size (one sheet: "未確定"; several: no tiling paper).
    bool MapSizeToPhysPaper(SIZE size, SheetLayout& out) const;
    bool FitsMaxExtent(LONG w, LONG h) const;

private:
    struct Tiling {
        SHORT columns = 1, rows = 1, orientation = 1;
        std::int32_t difference = 0;
        std::int64_t sheets = 0;
    };
    struct Best;
    bool ComputeSheetTiling(const PhysPaper& p, SIZE request, Tiling& out) const;
    SIZE ComputeSheetOverlap(const PhysPaper& p, SIZE request, SHORT columns, SHORT rows, SHORT orientation) const;
    void MapToPhysPaper(LogPaper& paper);
    LogPaper& Append(std::u16string name, SIZE size, bool custom);
    void AddDriverPapersAsLogical();
    void FreeLogPapers();
    bool HasLogName(const std::u16string& name) const;

    bool phys_only_ = false;
    bool can_print_ = false;
    SIZE min_extent_{0, 0};
    SIZE max_extent_{0, 0};
    std::vector<std::unique_ptr<PhysPaper>> phys_;  // by name, in the driver's order
    std::vector<PhysPaper*> tiling_;
    std::vector<std::unique_ptr<LogPaper>> log_;
    std::unique_ptr<LogPaper> custom_outside_;  // the custom entry of a table of driver papers only
};

}  // namespace spoolery
