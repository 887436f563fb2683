#pragma once
// The records of a time scale: per-slot overrides (CUnitFlag), working-time patterns of the day
// (CDayFlag) and their work cells (CWorkCell). Each has a stream form (inside the time scale's
// stream), a JSON form and an archive form with run-time class records.
#include <common/json_helpers.h>
#include <platform/archive/archive.h>
#include <platform/com/datetime.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <vector>

namespace chronoruler {

// Lengths of work cells beyond this many days are kept but marked invalid.
inline constexpr double kMaxCellDays = 3615897.0;
// The colour value every day pattern carries in its archive form.
inline constexpr std::int32_t kDayPatternColor = 0xFF0000;
// Lists are counted with 16 bits in the stream form.
inline constexpr std::size_t kMaxListCount = 0x7FFF;

// A stretch of working time within a day: start hour and minute and a length in days.
class WorkCell : public platform::Serializable {
public:
    WorkCell() = default;
    WorkCell(std::int16_t h, std::int16_t m, double days) : hour(h), minute(m), length(days) {}

    std::int16_t hour = 0;
    std::int16_t minute = 0;
    platform::DateTimeSpan length{1.0};

    // The length in whole minutes (rounded by half a minute away from zero).
    LONG length_minutes() const;
    // Marks a length read from outside invalid when it is not a finite number within range.
    void check_length();

    HRESULT save(IStream* stream) const;
    HRESULT load(IStream* stream);
    common::Json to_json() const;
    static WorkCell from_json(common::Json& value);

    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }
    void serialize(platform::Archive& ar) override;

    friend bool operator==(const WorkCell& a, const WorkCell& b)
    {
        return a.hour == b.hour && a.minute == b.minute && a.length == b.length;
    }
};

// A per-slot override: n >= 0 forces slot n to be a holiday, n < 0 forces slot ~n to work.
class UnitFlag : public platform::Serializable {
public:
    UnitFlag() = default;
    explicit UnitFlag(LONG code) : n(code) {}

    LONG n = 0;
    LONG slot() const { return n >= 0 ? n : ~n; }

    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }
    void serialize(platform::Archive& ar) override;
};

// A working-time pattern that governs the slots from slot n on.
class DayFlag : public UnitFlag {
public:
    DayFlag() = default;
    explicit DayFlag(LONG start) : UnitFlag(start) {}

    std::vector<WorkCell> cells;
    std::int32_t color = kDayPatternColor;

    HRESULT save(IStream* stream) const;
    // The stream form; a cell that cannot be read fails the record.
    HRESULT load(IStream* stream);
    common::Json to_json() const;
    // False when the value holds more cells than the stream form can count.
    bool from_json(common::Json& value);

    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }
    void serialize(platform::Archive& ar) override;

    friend bool operator==(const DayFlag& a, const DayFlag& b)
    {
        return a.n == b.n && a.cells == b.cells && a.color == b.color;
    }
};

// The classes a loading archive of these records may create.
const platform::ArchiveClassRegistry& record_classes();

// The working time of a new axis: one pattern from slot 0 whose cells depend on the unit and
// slot length.
DayFlag default_day_pattern(LONG unit, LONG scale);

// The elements of a JSON list value: an array's elements, a single object as one element,
// nothing for anything else.
std::vector<common::Json*> json_elements(common::Json& value);

}  // namespace chronoruler
