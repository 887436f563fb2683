// The paper tables: loading the driver's papers, the logical table and the sheet layout.
#include "paper_tables.h"

#include "spoolery_strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace spoolery {
namespace {

// Turns the papers a driver reports into two linked tables and works out which sheet, or grid of
// sheets, a drawing size is printed on. LoadPhysPapers fills the physical list, then
// BuildLogPaperTable builds the logical one, whose entries hold raw pointers into the first, so it
// has to be rebuilt after a reload. FindLogPaper looks a size up, falling back on one reused
// custom entry, and MapSizeToPhysPaper tries a single sheet before tiling. The offset must be set
// beforehand: it filters papers, widens the tiling margin and is the default overlap.
struct StandardPaper {
    const char16_t* name;
    LONG cx, cy;
};

// A0 is 840 x 1188 mm here: the suite's forms have always been drawn on that size.
constexpr StandardPaper kStandardPapers[] = {
    {u"A0 縦", 8400, 11880}, {u"A0 横", 11880, 8400}, {u"A1 縦", 5940, 8400}, {u"A1 横", 8400, 5940},
    {u"A2 縦", 4200, 5940},  {u"A2 横", 5940, 4200},  {u"A3 縦", 2970, 4200}, {u"A3 横", 4200, 2970},
    {u"A4 縦", 2100, 2970},  {u"A4 横", 2970, 2100},  {u"B1 縦", 7280, 10280}, {u"B1 横", 10280, 7280},
    {u"B2 縦", 5140, 7280},  {u"B2 横", 7280, 5140},  {u"B3 縦", 3640, 5140}, {u"B3 横", 5140, 3640},
    {u"B4 縦", 2570, 3640},  {u"B4 横", 3640, 2570},  {u"B5 縦", 1820, 2570}, {u"B5 横", 2570, 1820},
};

// Papers a drawing larger than the printer's largest paper may be spread over: A3, A4, A5,
// JIS B4, JIS B5, A2.
bool is_tiling_id(SHORT id)
{
    return id == 8 || id == 9 || id == 11 || id == 12 || id == 13 || id == 66;
}

// Both sides must differ by less than 15: 2114 x 2970 matches A4, 2115 x 2970 does not.
bool close_to(SIZE a, SIZE b)
{
    return std::abs(static_cast<std::int64_t>(a.cx) - b.cx) < kSizeTolerance &&
           std::abs(static_cast<std::int64_t>(a.cy) - b.cy) < kSizeTolerance;
}

// Answers in the values of dmOrientation, 2 for a wide size and 1 otherwise, so a square counts as
// upright.
SHORT shape_of(SIZE s)
{
    return s.cx > s.cy ? 2 : 1;
}

// Sheets across one side and the length they cover; false when the sheet step (side less the
// margin) is not positive or the count does not fit.
bool count_sheets(std::int64_t side, std::int64_t margin, std::int64_t request, std::int64_t& count,
                  std::int64_t& total)
{
    count = 1;
    total = side;
    if (request <= side) return true;
    const std::int64_t step = side - margin;
    if (step <= 0) return false;
    // Rounds up, so the last sheet may reach past the request. With side 2100, margin 100 and
    // request 5940 the step is 2000, more is 5839 / 2000 = 2, and three sheets cover 6100.
    const std::int64_t more = (request - side + step - 1) / step;
    count = 1 + more;
    total = side + more * step;
    return count <= 0x7FFF;
}

std::int32_t area_difference(SIZE size, double cx, double cy)
{
    // Worked out in doubles because the product of two LONG sides can exceed 32 bits; the cap then
    // makes the result fit.
    const double d = std::fabs(cx * cy - static_cast<double>(size.cx) * static_cast<double>(size.cy));
    return d > kAreaCap ? kAreaCap : static_cast<std::int32_t>(d);
}

}  // namespace

std::int32_t AreaDifference(SIZE size, LONG cx, LONG cy)
{
    return area_difference(size, cx, cy);
}

// The best standard and the best driver-defined paper of a walk.
struct PaperTables::Best {
    const PhysPaper* standard = nullptr;
    std::int32_t standard_d = 0;
    const PhysPaper* driver = nullptr;
    std::int32_t driver_d = 0;

    // Answers true when the walk can stop (a standard paper of exactly the area).
    bool consider(const PhysPaper& p, std::int32_t d)
    {
        if (p.driver_defined) {
            if (!driver || d < driver_d) {
                driver = &p;
                driver_d = d;
            }
        } else if (!standard || d < standard_d) {
            standard = &p;
            standard_d = d;
        }
        // An exact driver-defined paper does not stop the walk, as a standard one further on may
        // still be preferred by choose.
        return standard && standard_d == 0;
    }
    // A standard paper wins unless a driver-defined one is closer by more than 2500.
    const PhysPaper* choose() const
    {
        // With no driver-defined paper the value past the cap lets the standard one win; with
        // neither the answer is null. Differences of 12000 and 10000 favour the standard paper,
        // 13000 and 10000 the driver's.
        const std::int64_t driver_d64 = driver ? driver_d : static_cast<std::int64_t>(kAreaCap) + 1;
        if (standard && standard_d - driver_d64 <= kStandardPreference) return standard;
        return driver;
    }
    void walk(std::span<const std::unique_ptr<PhysPaper>> papers, LONG w, LONG h, bool landscape)
    {
        const std::int64_t ww = static_cast<std::int64_t>(w) - kSizeTolerance;
        const std::int64_t hh = static_cast<std::int64_t>(h) - kSizeTolerance;
        for (const auto& p : papers) {
            const std::int64_t along_x = landscape ? hh : ww, along_y = landscape ? ww : hh;
            // A paper up to 14 short of the request still passes: for w = 2114 the test is 2099 <
            // 2100. Sides below the tolerance go negative and match no paper.
            if (along_x < 0 || along_x >= p->size.cx || along_y < 0 || along_y >= p->size.cy) continue;
            if (consider(*p, area_difference({w, h}, p->size.cx, p->size.cy))) break;
        }
    }
};

void PaperTables::LoadPhysPapers(std::span<const DriverPaper> papers, std::uint32_t min_extent,
                                 std::uint32_t max_extent)
{
    // Logical entries go first, since they point into the physical list freed next.
    FreeLogPapers();
    FreePhysPapers();
    const LONG min_w = static_cast<LONG>(min_extent & 0xFFFF), min_h = static_cast<LONG>(min_extent >> 16);
    const LONG max_w = static_cast<LONG>(max_extent & 0xFFFF), max_h = static_cast<LONG>(max_extent >> 16);
    min_extent_ = {min_w - 5, min_h - 5};
    // A printer that takes wider or longer paper still counts as an A3 printer.
    max_extent_ = {(max_w >= 2940 ? 2970 : max_w) + 5, std::min<LONG>(max_h, 4200) + 5};
    if (papers.size() > static_cast<std::size_t>(kMaxDriverPapers)) papers = papers.first(kMaxDriverPapers);
    for (const DriverPaper& d : papers) {
        const LONG cx = d.size.cx, cy = d.size.cy;
        // Drops papers of 10 mm or less on a side and those smaller than the offset taken from
        // both edges.
        if (cx <= 100 || cy <= 100 || cx < 2 * static_cast<std::int64_t>(offset.cx) ||
            cy < 2 * static_cast<std::int64_t>(offset.cy))
            continue;
        // Names are unique: a repeated one overwrites the earlier entry in place, keeping its
        // position in the list.
        auto same = std::find_if(phys_.begin(), phys_.end(), [&](const auto& p) { return p->name == d.name; });
        if (same == phys_.end()) same = phys_.insert(phys_.end(), std::make_unique<PhysPaper>());
        **same = PhysPaper{d.name, d.id, d.size, false, d.id > 123};
    }
    for (const auto& p : phys_)
        if (FitsMaxExtent(p->size.cx, p->size.cy) && is_tiling_id(p->id)) tiling_.push_back(p.get());
    can_print_ = !papers.empty();
}

// Clears the tiling list along with the papers it borrows from. Logical entries are not touched
// and still point at the freed papers, so they must be rebuilt before use.
void PaperTables::FreePhysPapers()
{
    tiling_.clear();
    phys_.clear();
    can_print_ = false;
}

// Clears the in_use marks as well, because AddDriverPapersAsLogical would otherwise skip papers
// claimed by the table being dropped.
void PaperTables::FreeLogPapers()
{
    for (const auto& p : phys_)
        p->in_use = false;
    log_.clear();
    custom_outside_.reset();
}

// The standard papers go in first and mark the physical papers they print on, so that the driver
// papers added next can leave those out. The custom entry goes last, where FindLogPaper expects
// it.
void PaperTables::BuildLogPaperTable()
{
    FreeLogPapers();
    if (!phys_only_)
        for (const StandardPaper& s : kStandardPapers)
            Append(s.name, {s.cx, s.cy}, false);
    AddDriverPapersAsLogical();
    if (!phys_only_) {
        Append(std::u16string(kCustomPaperName), {100, 100}, true);
    } else {
        // Kept outside the list, so that no driver paper is ever resized by a request.
        custom_outside_ = std::make_unique<LogPaper>();
        custom_outside_->name = kCustomPaperName;
        custom_outside_->size = {100, 100};
        custom_outside_->custom = true;
        custom_outside_->overlap = offset;
        MapToPhysPaper(*custom_outside_);
    }
}

LogPaper& PaperTables::Append(std::u16string name, SIZE size, bool custom)
{
    auto paper = std::make_unique<LogPaper>();
    paper->name = std::move(name);
    paper->size = size;
    paper->custom = custom;
    paper->overlap = offset;
    MapToPhysPaper(*paper);
    log_.push_back(std::move(paper));
    return *log_.back();
}

bool PaperTables::HasLogName(const std::u16string& name) const
{
    return std::any_of(log_.begin(), log_.end(), [&](const auto& l) { return l->name == name; });
}

// The list grows during the loop, so two driver papers of nearly the same size yield one pair of
// entries, not two.
void PaperTables::AddDriverPapersAsLogical()
{
    for (const auto& p : phys_) {
        if (!phys_only_ && p->in_use) continue;
        if (std::any_of(log_.begin(), log_.end(), [&](const auto& l) { return close_to(l->size, p->size); }))
            continue;
        const std::u16string portrait = p->name + std::u16string(kPortraitSuffix);
        const std::u16string landscape = p->name + std::u16string(kLandscapeSuffix);
        if (!HasLogName(portrait)) Append(portrait, p->size, false);
        if (!HasLogName(landscape)) Append(landscape, {p->size.cy, p->size.cx}, false);
    }
}

int PaperTables::index_of(const LogPaper* paper) const
{
    for (std::size_t i = 0; i < log_.size(); ++i)
        if (log_[i].get() == paper) return static_cast<int>(i);
    return -1;
}

// The comparisons are strict because max_extent_ is stored 5 larger: an A3 printer has 2975 x
// 4205, so 2970 x 4200 fits. Before a first load the extent is 0 x 0 and nothing fits.
bool PaperTables::FitsMaxExtent(LONG w, LONG h) const
{
    return w >= 0 && w < max_extent_.cx && h >= 0 && h < max_extent_.cy;
}

// Takes one sheet when FindPhysPaper has a match, otherwise the layout of MapSizeToPhysPaper with
// fits off. The one-sheet path leaves columns, rows and overlap alone, so callers preset them.
void PaperTables::MapToPhysPaper(LogPaper& paper)
{
    SHORT orientation = 1;
    if (const PhysPaper* p = FindPhysPaper(paper.size, orientation)) {
        paper.orientation = orientation;
        auto* owned = const_cast<PhysPaper*>(p);
        owned->in_use = true;
        paper.fits = true;
        paper.phys = owned;
        return;
    }
    paper.fits = false;
    SheetLayout layout;
    MapSizeToPhysPaper(paper.size, layout);
    paper.orientation = layout.orientation;
    paper.columns = layout.columns;
    paper.rows = layout.rows;
    paper.overlap = layout.overlap;
    SIZE phys = layout.phys;
    // FindPhysPaper rewrites paper.orientation from the shape it is given, so a turned 2970 x 4200
    // goes in as 4200 x 2970 and comes back as 2.
    if (layout.orientation == 2) std::swap(phys.cx, phys.cy);
    paper.phys = const_cast<PhysPaper*>(FindPhysPaper(phys, paper.orientation));
}

// The custom entry is shared: the next call with an unlisted size overwrites it. After
// set_phys_only the table must be rebuilt before this runs, as the flag decides where the custom
// entry is looked for.
LogPaper* PaperTables::FindLogPaper(SIZE size)
{
    if ((size.cx == 0 && size.cy == 0) || log_.empty()) return nullptr;
    // Leaves out the custom entry at the end, whose previous size must not count as listed.
    const std::size_t listed = phys_only_ ? log_.size() : log_.size() - 1;
    for (std::size_t i = 0; i < listed; ++i)
        if (close_to(log_[i]->size, size)) return log_[i].get();
    LogPaper& custom = phys_only_ ? *custom_outside_ : *log_.back();
    // Undoes the grid of the previous request, which the one-sheet path of MapToPhysPaper would
    // leave in place.
    custom.columns = custom.rows = 1;
    custom.fits = true;
    custom.overlap = offset;
    custom.size = size;
    custom.custom = true;
    MapToPhysPaper(custom);
    return &custom;
}

// Sorts the sides, so both orientations of a size find the same paper. The orientation is set even
// when the answer is null.
const PhysPaper* PaperTables::FindPhysPaper(SIZE size, SHORT& orientation) const
{
    const LONG w = std::min(size.cx, size.cy), h = std::max(size.cx, size.cy);
    orientation = shape_of(size);
    if (!FitsMaxExtent(w, h)) return nullptr;
    Best best;
    best.walk(phys_, w, h, false);
    return best.choose();
}

bool PaperTables::MapSizeToPhysPaper(SIZE size, SheetLayout& out) const
{
    const LONG w = std::min(size.cx, size.cy), h = std::max(size.cx, size.cy);
    out.orientation = shape_of(size);
    out.columns = out.rows = 1;
    out.overlap = {0, 0};
    if (FitsMaxExtent(w, h)) {
        out.phys = {w, h};
        Best best;
        best.walk(phys_, w, h, false);
        const PhysPaper* chosen = best.choose();
        if (!chosen) {
            // Papers whose cx is the longer side are tried next, with the orientation flipped.
            // best is still empty here, as choose answers null only when nothing was found.
            out.orientation = out.orientation == 2 ? 1 : 2;
            out.phys = {h, w};
            best.walk(phys_, w, h, true);
            chosen = best.choose();
        }
        if (chosen) {
            out.name = chosen->name;
            out.paper_id = chosen->id;
            out.phys = chosen->size;
            return true;
        }
        out.name = kUndecidedPaperName;
        out.paper_id = 0;
        out.phys = {100, 100};
        return false;
    }
    // Larger than the printer's largest paper: spread over sheets of one tiling paper.
    out.phys = {0, 0};
    // Fewest sheets win, then the closest area; on a full tie the earlier paper stays. Grids of
    // more than 32000 sheets are not taken.
    std::int64_t best_sheets = 32000;
    std::int64_t best_d = static_cast<std::int64_t>(kAreaCap) + 1;
    const PhysPaper* taken = nullptr;
    for (const PhysPaper* p : tiling_) {
        if (p->size.cx <= 2 * static_cast<std::int64_t>(offset.cx) ||
            p->size.cy <= 2 * static_cast<std::int64_t>(offset.cy))
            continue;
        Tiling t;
        if (!ComputeSheetTiling(*p, size, t)) continue;
        if (t.sheets < best_sheets || (t.sheets == best_sheets && std::abs(t.difference) < best_d)) {
            best_sheets = t.sheets;
            best_d = std::abs(t.difference);
            taken = p;
            out.columns = t.columns;
            out.rows = t.rows;
            out.orientation = t.orientation;
        }
    }
    if (!taken) {
        out.name = kUndecidedPaperName;
        out.paper_id = 0;
        return false;
    }
    out.name = taken->name;
    out.paper_id = taken->id;
    out.phys = taken->size;
    out.overlap = ComputeSheetOverlap(*taken, size, out.columns, out.rows, out.orientation);
    return true;
}

// Tries the paper upright and turned and takes fewer sheets, then the closer area, then upright.
// For A1 (5940 x 8400) on A3 with a margin of 100, upright needs 3 x 3 sheets and turned 2 x 3, so
// orientation 2 is chosen.
bool PaperTables::ComputeSheetTiling(const PhysPaper& p, SIZE request, Tiling& out) const
{
    const std::int64_t mx = std::max<LONG>(100, offset.cx), my = std::max<LONG>(100, offset.cy);
    struct Option {
        bool usable = false;
        std::int64_t columns = 1, rows = 1, width = 0, height = 0;
        std::int64_t sheets() const { return columns * rows; }
    } options[2];
    for (int o = 0; o < 2; ++o) {
        const std::int64_t w = o == 0 ? p.size.cx : p.size.cy, h = o == 0 ? p.size.cy : p.size.cx;
        Option& opt = options[o];
        opt.usable = count_sheets(w, mx, request.cx, opt.columns, opt.width) &&
                     count_sheets(h, my, request.cy, opt.rows, opt.height);
    }
    auto diff = [&](const Option& o) {
        return area_difference(request, static_cast<double>(o.width), static_cast<double>(o.height));
    };
    int chosen;
    if (!options[0].usable && !options[1].usable) return false;
    if (!options[0].usable) {
        chosen = 1;
    } else if (!options[1].usable) {
        chosen = 0;
    } else if (options[1].sheets() != options[0].sheets()) {
        chosen = options[1].sheets() < options[0].sheets() ? 1 : 0;
    } else {
        chosen = diff(options[0]) > diff(options[1]) ? 1 : 0;
    }
    const Option& c = options[chosen];
    out.columns = static_cast<SHORT>(c.columns);
    out.rows = static_cast<SHORT>(c.rows);
    out.orientation = static_cast<SHORT>(chosen + 1);
    out.sheets = c.sheets();
    out.difference = diff(c);
    return true;
}

// Spreads the surplus evenly over the seams. For A1 on 2 x 3 turned A3 sheets they get (8400 -
// 5940) / 1 = 2460 and (8910 - 8400) / 2 = 255. A side with one sheet keeps the offset, which also
// avoids dividing by zero.
SIZE PaperTables::ComputeSheetOverlap(const PhysPaper& p, SIZE request, SHORT columns, SHORT rows,
                                      SHORT orientation) const
{
    const std::int64_t w = orientation == 1 ? p.size.cx : p.size.cy;
    const std::int64_t h = orientation == 1 ? p.size.cy : p.size.cx;
    SIZE overlap = offset;
    if (columns > 1) overlap.cx = static_cast<LONG>((columns * w - request.cx) / (columns - 1));
    if (rows > 1) overlap.cy = static_cast<LONG>((rows * h - request.cy) / (rows - 1));
    return overlap;
}

}  // namespace spoolery
