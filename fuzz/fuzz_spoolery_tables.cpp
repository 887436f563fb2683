// Driver papers, printer offsets and extents feed the paper tables; then drawing sizes are looked
// up and laid out. Every answer must end, stay inside the tables, and lay out a positive number
// of sheets.
#include "paper_tables.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    template <typename T> T take()
    {
        T v{};
        const std::size_t n = std::min(sizeof v, size);
        if (n == 0) return v;
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    spoolery::PaperTables tables;
    tables.offset = {in.take<std::int16_t>(), in.take<std::int16_t>()};
    tables.set_phys_only(in.take<std::uint8_t>() & 1);
    const std::uint32_t min_extent = in.take<std::uint32_t>(), max_extent = in.take<std::uint32_t>();
    std::vector<spoolery::DriverPaper> papers(in.take<std::uint8_t>() % 40);
    for (auto& p : papers) {
        p.name = std::u16string(1, static_cast<char16_t>(u'a' + in.take<std::uint8_t>() % 8));
        p.id = in.take<std::int16_t>();
        p.size = {in.take<std::int32_t>(), in.take<std::int32_t>()};
    }
    tables.LoadPhysPapers(papers, min_extent, max_extent);
    tables.BuildLogPaperTable();
    while (in.size >= 8) {
        const SIZE request{in.take<std::int32_t>(), in.take<std::int32_t>()};
        if (spoolery::LogPaper* paper = tables.FindLogPaper(request)) {
            const int index = tables.index_of(paper);
            if (index >= static_cast<int>(tables.log_count())) std::abort();
            if (paper->columns < 1 || paper->rows < 1) std::abort();
        }
        spoolery::SheetLayout layout;
        if (tables.MapSizeToPhysPaper(request, layout) && (layout.columns < 1 || layout.rows < 1)) std::abort();
        SHORT orientation = 0;
        tables.FindPhysPaper(request, orientation);
    }
    return 0;
}
