#pragma once
// The process-wide moved-holiday list: the "YearHoliday" elements of an XML document, loaded
// once per process and shared by every yearly master. Each element with a "date" attribute
// stands for one dated holiday of a particular year; the masters copy those dates into their
// own lists.
//
// The document is named by the value "HappyMonday" under HKEY_CURRENT_USER
// "Software\QUELLARCorp\Velta-X\HolidayFile". When the key or the value is missing (or empty),
// the list the suite ships is used (see default_moved_holiday_location). Network addresses are
// never fetched: the XML layer refuses them, and the list is then present but empty.
#include <platform/com/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calrest {

// A dated holiday: year, month and day; a part that cannot be formed is -1.
struct MovedHolidayEntry {
    std::int16_t year = -1;
    std::int16_t month = -1;
    std::int16_t day = -1;
    friend bool operator==(const MovedHolidayEntry&, const MovedHolidayEntry&) = default;
};

// A snapshot of the list: one element per "YearHoliday" element in document order, empty
// (nullopt) for an element without a "date" attribute.
struct MovedHolidayList {
    std::vector<std::optional<MovedHolidayEntry>> elements;
};

// Loads the list unless it is present: S_FALSE when it already was, otherwise the result of
// creating the document or of loading it (S_FALSE from a document that could not be read,
// which leaves the list present but empty; an error leaves it absent).
HRESULT LoadMovedHolidays();
// Forgets the present list and loads it again.
HRESULT ReloadMovedHolidays();

// The list, or nullopt while it is absent.
std::optional<MovedHolidayList> moved_holidays();
// Appends the list's dated entries to `out` while it holds fewer than `limit`, without a copy of
// the list; false (and nothing appended) while the list is absent.
bool append_dated_moved_holidays(std::vector<MovedHolidayEntry>& out, std::size_t limit);
// Whether the list is present, and its element count (0 while absent), without copying it.
bool moved_holidays_present();
std::size_t moved_holiday_count();

// The location the next load reads: the registered one, else the shipped list.
std::u16string moved_holiday_location();
// The shipped list, data/holidays/happymonday.xml below the suite's data folder, which is the
// first of:
//   1. $VELTA_DATA_DIR, when set and not empty;
//   2. <folder of this library>/../share/velta-x/data, when the list exists there (installed);
//   3. the source tree's data/ folder (running from the build tree).
std::u16string default_moved_holiday_location();

// Forgets the list so that the next load starts afresh. For tests.
void moved_holidays_reset_for_tests();

}  // namespace calrest
