#pragma once
// The records with which a holiday library keeps named masters in its own file:
//   CYearMaster  372 day flags (index (month - 1) * 31 + day - 1)
//   CYearObj     a name, then a CYearMaster
//   CWeekMaster  35 week flags (index weekday + 7 * week)
//   CWeekObj     a name, then a CWeekMaster
// Each is stored with its run-time class record (schema 8, versionable); the flags in the
// byte-array form (element count, then the bytes) and the name as a Unicode archive string.
#include <platform/archive/archive.h>
#include <platform/com/unknown.h>

#include <cstdint>
#include <string>
#include <vector>

namespace calrest {

// The flags of a record in their byte-array form; loading refuses an array of another size.
class FlagRecord : public platform::Serializable {
public:
    void serialize(platform::Archive& ar) override;
    const std::vector<std::uint8_t>& flags() const { return flags_; }

protected:
    explicit FlagRecord(std::size_t count) : flags_(count, 0) {}
    std::vector<std::uint8_t> flags_;
};

class CYearMaster : public FlagRecord {
public:
    CYearMaster() : FlagRecord(372) {}
    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }

    // 0 for a pair outside the table (day >= 32, month > 12 or a negative index).
    std::uint8_t get_flag(int day, int month) const;
    // Does nothing for a pair outside the table.
    void set_flag(int day, int month, std::uint8_t value);

    // A new yearly master with these flags (the caller owns the reference); null when it
    // cannot be made.
    IUnknown* CreateMaster() const;
    // The flags of a yearly master: E_INVALIDARG for null, E_NOINTERFACE without the face,
    // E_FAIL when a flag cannot be read (the record is then unchanged).
    HRESULT LoadFromMaster(IUnknown* master);
};

class CYearObj : public CYearMaster {
public:
    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }
    void serialize(platform::Archive& ar) override;

    std::u16string name;
};

class CWeekMaster : public FlagRecord {
public:
    CWeekMaster() : FlagRecord(35) {}
    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }

    // 0 for weekday > 6 or week > 4 (or a negative index).
    std::uint8_t get_flag(int weekday, int week) const;
    // week -1 sets the weekday (0..6) in all five weeks; an invalid single index stores nothing.
    void set_flag(int weekday, int week, std::uint8_t value);

    IUnknown* CreateMaster() const;
    HRESULT LoadFromMaster(IUnknown* master);
};

class CWeekObj : public CWeekMaster {
public:
    static const platform::RuntimeClass& class_info();
    const platform::RuntimeClass& runtime_class() const override { return class_info(); }
    void serialize(platform::Archive& ar) override;

    std::u16string name;
};

}  // namespace calrest
