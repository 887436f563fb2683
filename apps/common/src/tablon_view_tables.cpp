// The print-form view pane's fixed tables (see tablon_view_tables.h).
#include "tablon_view_tables.h"

#include <utility>

namespace apps_common {

namespace {

// Red lands in the low byte, so 85, 140, 205 packs to 0xCD8C55. The parts are not masked: a value
// outside 0-255 would spill into the neighbouring colour.
constexpr LONG tablon_rgb(int r, int g, int b)
{
    return static_cast<LONG>(r | (g << 8) | (b << 16));
}
// No packed colour can equal this, since tablon_rgb leaves the top byte zero for parts in 0-255.
constexpr LONG kTablonNone = -1;

// The tool can't be computed from the id: 35008-35010 take 5-7 while the lower ids 35005-35007
// take 8-10. Hence a searched list of pairs.
constexpr std::pair<UINT, int> kTablonTools[] = {
    {35000, 0}, {35001, 1}, {35002, 2},  {35003, 3},  {35004, 4},  {35008, 5},  {35009, 6},  {35010, 7},
    {35005, 8}, {35006, 9}, {35007, 10}, {35011, 11}, {35012, 12}, {35013, 13}, {33039, 14},
};

// 35027 and 35021 are left out on purpose: they count as system text and date items, yet have no
// field, so the search runs out and gives 0.
constexpr std::pair<UINT, int> kTablonSystemFields[] = {
    {35041, 1},  {35037, 2},  {35028, 3},  {35022, 4},  {35023, 5},  {35038, 6},
    {35034, 7},  {35036, 8},  {35026, 9},  {35030, 10}, {35039, 11}, {35040, 12},
    {35031, 13}, {35032, 14}, {35033, 15}, {35035, 16}, {35024, 17}, {35025, 18},
};

// The position is the gallery item number, and LineWidthListItem has a parallel list of upper
// bounds. Adding or moving a width means changing both.
constexpr int kTablonLineWidths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};

}  // namespace

bool IsSystemTextItem(UINT id)
{
    // 35029 lies between the accepted ids but is not one of them, so ToolForCommand gives 0 for
    // it.
    return id == 35027 || id == 35028 || (id >= 35030 && id <= 35041);
}

bool IsSystemDateItem(UINT id)
{
    return id >= 35021 && id <= 35026;
}

int ToolForCommand(UINT id)
{
    // The system items are not in kTablonTools, so without these two tests they would come out as
    // 0, the selection tool. For example 35030 gives 12 and 35022 gives 13.
    if (IsSystemTextItem(id)) return 12;
    if (IsSystemDateItem(id)) return 13;
    for (const auto& [command, tool] : kTablonTools)
        if (command == id) return tool;
    return 0;
}

std::optional<int> CheckedToolForCommand(UINT id)
{
    // An empty result differs from 0 here: 0 is a real answer, given for 35000 and for unknown ids
    // alike.
    if (IsSystemTextItem(id) || IsSystemDateItem(id)) return std::nullopt;
    return ToolForCommand(id);
}

int SystemFieldForCommand(UINT id)
{
    for (const auto& [command, code] : kTablonSystemFields)
        if (command == id) return code;
    return 0;
}

// Three groups of seven: fill, frame and white text; fill and white text without a frame; frame
// and black text without a fill. Styles are found by position, so the order matters.
const std::array<SampleStyle, kSampleStyleCount> SampleStyleTable = {{
    {tablon_rgb(64, 64, 64), tablon_rgb(0, 0, 0), tablon_rgb(255, 255, 255)},
    {tablon_rgb(85, 140, 205), tablon_rgb(61, 97, 140), tablon_rgb(255, 255, 255)},
    {tablon_rgb(207, 86, 82), tablon_rgb(143, 61, 59), tablon_rgb(255, 255, 255)},
    {tablon_rgb(168, 203, 96), tablon_rgb(116, 141, 66), tablon_rgb(255, 255, 255)},
    {tablon_rgb(145, 113, 184), tablon_rgb(97, 77, 121), tablon_rgb(255, 255, 255)},
    {tablon_rgb(77, 179, 206), tablon_rgb(56, 129, 149), tablon_rgb(255, 255, 255)},
    {tablon_rgb(249, 151, 70), tablon_rgb(212, 107, 22), tablon_rgb(255, 255, 255)},
    {tablon_rgb(0, 0, 0), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(78, 128, 188), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(191, 79, 76), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(154, 186, 88), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(127, 99, 161), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(74, 171, 197), kTablonNone, tablon_rgb(255, 255, 255)},
    {tablon_rgb(246, 149, 69), kTablonNone, tablon_rgb(255, 255, 255)},
    {kTablonNone, tablon_rgb(0, 0, 0), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(78, 128, 188), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(191, 79, 76), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(154, 186, 88), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(127, 99, 161), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(74, 171, 197), tablon_rgb(0, 0, 0)},
    {kTablonNone, tablon_rgb(246, 149, 69), tablon_rgb(0, 0, 0)},
}};

std::optional<int> LineWidthForGalleryItem(int item)
{
    if (item < 0 || item >= static_cast<int>(std::size(kTablonLineWidths))) return std::nullopt;
    return kTablonLineWidths[item];
}

// Only an exact width matches: 4 gives -1 here, while LineWidthListItem puts it in item 2.
int GalleryItemForLineWidth(int width)
{
    for (std::size_t i = 0; i < std::size(kTablonLineWidths); ++i)
        if (kTablonLineWidths[i] == width) return static_cast<int>(i);
    return -1;
}

int LineWidthListItem(int width)
{
    // The upper end of each item's range, in 0.1 mm.
    constexpr int kUpTo[] = {1, 2, 4, 6, 8, 11, 13, 17, 25, 35};
    // Without this test 0 and negative widths would pass the first bound and show as item 0.
    if (width <= 0) return -1;
    // The bounds ascend, so the first one not exceeded decides: 9 is above 8 but within 11, giving
    // item 5, the 1.0 mm entry.
    for (std::size_t i = 0; i < std::size(kUpTo); ++i)
        if (width <= kUpTo[i]) return static_cast<int>(i);
    return -1;
}

std::optional<int> TextAlignForCommand(UINT id)
{
    // Three rows of three positions; codes 3 and 7 are not used.
    if (id < 35167 || id > 35175) return std::nullopt;
    // Each row starts four codes after the last: 35172 gives n = 5, row 1, position 2, code 6. The
    // last id, 35175, gives 10.
    const int n = static_cast<int>(id - 35167);
    return (n / 3) * 4 + n % 3;
}

}  // namespace apps_common
