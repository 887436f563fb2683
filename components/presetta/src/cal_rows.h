#pragma once
// The values of a calendar header: rows, row kinds, display modes and the standard rows every
// display mode starts from. No COM here.
#include <platform/com/types.h>

#include <string>
#include <string_view>

namespace presetta {

// A date with a validity status.
struct Moment {
    DATE value = 0;
    bool valid = true;
    static Moment now();
};

// Counting bases of the counting kinds: 0 project range, 1 print range, 2 management range,
// 3 a date of the row's own.
inline constexpr SHORT kBaseOwnDate = 3;

inline constexpr int kRowKindCount = 14;
inline constexpr int kDisplayModeCount = 7;

inline bool is_row_kind(int kind)
{
    return kind >= 0 && kind < kRowKindCount;
}
// The kinds that count from a base (months, weeks, days, working days) and take a printf-style
// pattern with one integer.
inline bool is_counting_kind(int kind)
{
    return kind == 3 || kind == 6 || kind == 9 || kind == 10;
}
// The name a row of the kind carries; empty outside 0-13.
std::u16string_view row_kind_name(int kind);
// The label of display mode number 1-7; empty for any other number.
std::u16string_view display_mode_label(int number);

// One header row.
struct CalItem {
    SHORT kind = 0;
    std::u16string name = std::u16string(row_kind_name(0));
    std::u16string format;
    LONG line = 0;  // the row's date-line option
    SHORT base_mode = 0;
    Moment base_date;  // a new row (make) counts from the current moment

    // A new row of the kind; the name follows the kind only when the kind is known.
    static CalItem make(SHORT kind, std::u16string format, LONG line);
    void set_kind(SHORT k);
};

// The standard rows of a display mode and its two date-line kinds.
struct StandardRows {
    SHORT kind1;
    std::u16string_view pattern1;
    SHORT kind2;
    std::u16string_view pattern2;
    SHORT date_line1;
    SHORT date_line2;
};
// Those of display mode number 1-7; null for any other number.
const StandardRows* standard_rows(int number);

}  // namespace presetta
