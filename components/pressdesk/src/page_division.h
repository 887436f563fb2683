#pragma once
// The arithmetic of the print panel's page division, apart from the panel: how wide one time
// unit is printed and how many units a page holds for each page mode, the panel's count text,
// and the paper adapted to a one-page print. Widths are 0.1 mm.
#include <string>

namespace pressdesk {

// The page modes of the panel: a fixed unit width, a fixed number of units per page, chosen
// by the font size, everything on one page.
enum PageMode : int { kByWidth = 0, kByCount = 1, kByFontSize = 2, kOnePage = 3 };

struct UnitCount {
    int width = 0;     // of one time unit
    int per_page = 0;  // time units on one page
};

// The unit width and units per page for `mode` (anything but 0, 1 and 3 is by font size) over
// `available` width, from the panel's unit width and units per page, the units of the print
// and the smallest unit width allowed. One page over no units answers 0 units per page and the
// unit width as it was.
UnitCount unit_count(int mode, int available, int unit_width, int units_per_page, int total_units, int min_unit_width);

// The time unit as the count text shows it: "日", "<scale>時間", "<scale>分", empty otherwise.
std::u16string unit_name(int time_unit, int time_scale);
// "<printed> / <total> (単位=<unit>)": the units one page prints (no more than the total).
std::u16string unit_count_text(int per_page, int total_units, std::u16string_view unit);

// The paper of a one-page print adapted to the schedule: unless the units fill the width well
// enough, the unit grows by one and both paper sides scale to the width the units need with a
// little room; neither side may then exceed kMaxPaper.
inline constexpr int kMaxPaper = 32000;
struct AdaptedPaper {
    int unit_width = 0;
    int width = 0, height = 0;
    bool cut = false;  // a side was cut to kMaxPaper
};
AdaptedPaper adapt_paper(int per_page, int unit_width, int item_field, int available, int paper_width,
                         int paper_height);

}  // namespace pressdesk
