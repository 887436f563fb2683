#include "master_records.h"

#include <platform/com/com_ptr.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <memory>

#include "week_master.h"
#include "year_master.h"

namespace calrest {

namespace {

constexpr UINT kSchema = 8 | platform::VERSIONABLE_SCHEMA;

int year_index(int day, int month)
{
    if (day >= 32 || month > 12) return -1;
    const int index = (month - 1) * 31 + day - 1;
    return index < 0 ? -1 : index;
}

int week_index(int weekday, int week)
{
    if (weekday > 6 || week > 4) return -1;
    const int index = weekday + 7 * week;
    return index < 0 ? -1 : index;
}

}  // namespace

void FlagRecord::serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        ar.write_byte_array(flags_);
        return;
    }
    std::vector<std::uint8_t> read = ar.read_byte_array();
    if (read.size() != flags_.size()) throw platform::ArchiveException(platform::ArchiveException::generic);
    flags_ = std::move(read);
}

// ---- yearly records -------------------------------------------------------------------------

const platform::RuntimeClass& CYearMaster::class_info()
{
    static const platform::RuntimeClass cls{"CYearMaster", kSchema, [] { return std::make_shared<CYearMaster>(); }};
    return cls;
}

std::uint8_t CYearMaster::get_flag(int day, int month) const
{
    const int index = year_index(day, month);
    return index < 0 ? 0 : flags_[static_cast<std::size_t>(index)];
}

void CYearMaster::set_flag(int day, int month, std::uint8_t value)
{
    if (const int index = year_index(day, month); index >= 0) flags_[static_cast<std::size_t>(index)] = value;
}

IUnknown* CYearMaster::CreateMaster() const
{
    platform::ComPtr<IYMaster> master;
    if (FAILED(CYMaster::create_instance(nullptr, IID_IYMaster, master.put_void())) || !master) return nullptr;
    for (SHORT month = 1; month <= 12; ++month)
        for (SHORT day = 1; day <= 31; ++day)
            if (FAILED(master->put_IsHoliday(day, month, get_flag(day, month)))) return nullptr;
    IUnknown* unk = nullptr;
    if (FAILED(master->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)))) return nullptr;
    return unk;
}

HRESULT CYearMaster::LoadFromMaster(IUnknown* master)
{
    if (!master) return E_INVALIDARG;
    platform::ComPtr<IYMaster> source;
    if (FAILED(master->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    std::vector<std::uint8_t> flags(flags_.size(), 0);
    for (SHORT month = 1; month <= 12; ++month)
        for (SHORT day = 1; day <= 31; ++day) {
            LONG value = 0;
            if (FAILED(source->get_IsHoliday(day, month, &value))) return E_FAIL;
            flags[static_cast<std::size_t>(year_index(day, month))] = value ? 1 : 0;
        }
    flags_ = std::move(flags);
    return S_OK;
}

const platform::RuntimeClass& CYearObj::class_info()
{
    static const platform::RuntimeClass cls{"CYearObj", kSchema, [] { return std::make_shared<CYearObj>(); }};
    return cls;
}

void CYearObj::serialize(platform::Archive& ar)
{
    if (ar.is_storing())
        ar.write_string(name);
    else
        name = ar.read_string();
    CYearMaster::serialize(ar);
}

// ---- weekly records -------------------------------------------------------------------------

const platform::RuntimeClass& CWeekMaster::class_info()
{
    static const platform::RuntimeClass cls{"CWeekMaster", kSchema, [] { return std::make_shared<CWeekMaster>(); }};
    return cls;
}

std::uint8_t CWeekMaster::get_flag(int weekday, int week) const
{
    const int index = week_index(weekday, week);
    return index < 0 ? 0 : flags_[static_cast<std::size_t>(index)];
}

void CWeekMaster::set_flag(int weekday, int week, std::uint8_t value)
{
    if (week == -1) {
        if (weekday < 0 || weekday > 6) return;
        for (int w = 0; w < 5; ++w)
            flags_[static_cast<std::size_t>(weekday + 7 * w)] = value;
        return;
    }
    if (const int index = week_index(weekday, week); index >= 0) flags_[static_cast<std::size_t>(index)] = value;
}

IUnknown* CWeekMaster::CreateMaster() const
{
    platform::ComPtr<IWMaster> master;
    if (FAILED(CWMaster::create_instance(nullptr, IID_IWMaster, master.put_void())) || !master) return nullptr;
    for (SHORT week = 0; week < 5; ++week)
        for (SHORT weekday = 0; weekday < 7; ++weekday)
            if (FAILED(master->put_IsHoliday(weekday, week, get_flag(weekday, week)))) return nullptr;
    IUnknown* unk = nullptr;
    if (FAILED(master->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)))) return nullptr;
    return unk;
}

HRESULT CWeekMaster::LoadFromMaster(IUnknown* master)
{
    if (!master) return E_INVALIDARG;
    platform::ComPtr<IWMaster> source;
    if (FAILED(master->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    std::vector<std::uint8_t> flags(flags_.size(), 0);
    for (SHORT week = 0; week < 5; ++week)
        for (SHORT weekday = 0; weekday < 7; ++weekday) {
            LONG value = 0;
            if (FAILED(source->get_IsHoliday(weekday, week, &value))) return E_FAIL;
            flags[static_cast<std::size_t>(week_index(weekday, week))] = value ? 1 : 0;
        }
    flags_ = std::move(flags);
    return S_OK;
}

const platform::RuntimeClass& CWeekObj::class_info()
{
    static const platform::RuntimeClass cls{"CWeekObj", kSchema, [] { return std::make_shared<CWeekObj>(); }};
    return cls;
}

void CWeekObj::serialize(platform::Archive& ar)
{
    if (ar.is_storing())
        ar.write_string(name);
    else
        name = ar.read_string();
    CWeekMaster::serialize(ar);
}

}  // namespace calrest
