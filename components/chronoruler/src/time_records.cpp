#include "time_records.h"

#include <common/stream_io.h>

#include <cmath>

#include "time_axis.h"

namespace chronoruler {

using common::read_f64;
using common::read_i16;
using common::read_i32;
using common::write_f64;
using common::write_i16;
using common::write_i32;

namespace {

constexpr UINT kRecordSchema = 8 | platform::VERSIONABLE_SCHEMA;

}  // namespace

// ---- WorkCell --------------------------------------------------------------------------------

LONG WorkCell::length_minutes() const
{
    return trunc_half(length.GetTotalDays() * 1440, 1.0 / 120);
}

void WorkCell::check_length()
{
    const double days = length.GetTotalDays();
    if (!std::isfinite(days) || days < -kMaxCellDays || days > kMaxCellDays)
        length.SetStatus(platform::DateTimeSpan::Status::invalid);
}

HRESULT WorkCell::save(IStream* stream) const
{
    HRESULT hr = write_i16(stream, hour);
    if (SUCCEEDED(hr)) hr = write_i16(stream, minute);
    if (SUCCEEDED(hr)) hr = write_f64(stream, length.GetTotalDays());
    return hr;
}

HRESULT WorkCell::load(IStream* stream)
{
    std::int16_t h = 0, m = 0;
    double days = 0;
    HRESULT hr = read_i16(stream, h);
    if (SUCCEEDED(hr)) hr = read_i16(stream, m);
    if (SUCCEEDED(hr)) hr = read_f64(stream, days);
    if (FAILED(hr)) return hr;
    hour = h;
    minute = m;
    length = platform::DateTimeSpan(days);
    check_length();
    return S_OK;
}

common::Json WorkCell::to_json() const
{
    common::Json j = common::Json::object();
    j["hour"] = hour;
    j["min"] = minute;
    j["timespan"] = length.GetTotalDays();
    return j;
}

WorkCell WorkCell::from_json(common::Json& value)
{
    WorkCell cell;
    cell.hour = static_cast<std::int16_t>(common::JsonGetInt(value, "hour", 0));
    cell.minute = static_cast<std::int16_t>(common::JsonGetInt(value, "min", 0));
    const common::Json span = common::JsonGetValue(value, "timespan");
    cell.length = platform::DateTimeSpan(span.is_number() ? span.get<double>() : 1.0);
    cell.check_length();
    return cell;
}

const platform::RuntimeClass& WorkCell::class_info()
{
    static const platform::RuntimeClass cls{"CWorkCell", kRecordSchema, [] { return std::make_shared<WorkCell>(); }};
    return cls;
}

void WorkCell::serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        ar << hour << minute;
        ar.write_date_time_span(length);
        return;
    }
    const UINT schema = ar.object_schema();
    ar >> hour >> minute;
    if (schema > 0 && schema != static_cast<UINT>(-1)) {
        length = ar.read_date_time_span();
    } else {
        // The oldest records keep the length as whole seconds.
        length = platform::DateTimeSpan(ar.read_time_span_seconds() / 86400.0);
    }
    check_length();
}

// ---- UnitFlag --------------------------------------------------------------------------------

const platform::RuntimeClass& UnitFlag::class_info()
{
    static const platform::RuntimeClass cls{"CUnitFlag", kRecordSchema, [] { return std::make_shared<UnitFlag>(); }};
    return cls;
}

// The archive form keeps the slot code in 16 bits.
void UnitFlag::serialize(platform::Archive& ar)
{
    if (ar.is_storing()) {
        ar << static_cast<std::int16_t>(n);
    } else {
        std::int16_t v = 0;
        ar >> v;
        n = v;
    }
}

// ---- DayFlag ---------------------------------------------------------------------------------

HRESULT DayFlag::save(IStream* stream) const
{
    if (cells.size() > kMaxListCount) return E_FAIL;
    HRESULT hr = write_i32(stream, n);
    if (SUCCEEDED(hr)) hr = write_i16(stream, static_cast<std::int16_t>(cells.size()));
    for (const WorkCell& cell : cells) {
        if (FAILED(hr)) break;
        hr = cell.save(stream);
    }
    return hr;
}

HRESULT DayFlag::load(IStream* stream)
{
    std::int32_t start = 0;
    std::int16_t count = 0;
    HRESULT hr = read_i32(stream, start);
    if (SUCCEEDED(hr)) hr = read_i16(stream, count);
    if (FAILED(hr)) return hr;
    std::vector<WorkCell> read;
    for (int i = 0; i < count; ++i) {
        WorkCell cell;
        if (FAILED(hr = cell.load(stream))) return hr;
        read.push_back(cell);
    }
    n = start;
    cells = std::move(read);
    color = kDayPatternColor;
    return S_OK;
}

common::Json DayFlag::to_json() const
{
    common::Json j = common::Json::object();
    j["id"] = n;
    if (cells.empty()) {
        j["worktimes"] = nullptr;
    } else {
        common::Json list = common::Json::array();
        for (const WorkCell& cell : cells)
            list.push_back(cell.to_json());
        j["worktimes"] = std::move(list);
    }
    return j;
}

bool DayFlag::from_json(common::Json& value)
{
    n = common::JsonGetInt(value, "id", -1);
    cells.clear();
    if (!value.is_object() || !value.contains("worktimes")) return true;
    for (common::Json* element : json_elements(value["worktimes"])) {
        if (cells.size() >= kMaxListCount) return false;
        cells.push_back(WorkCell::from_json(*element));
    }
    return true;
}

const platform::RuntimeClass& DayFlag::class_info()
{
    static const platform::RuntimeClass cls{"CDayFlag", kRecordSchema, [] { return std::make_shared<DayFlag>(); }};
    return cls;
}

void DayFlag::serialize(platform::Archive& ar)
{
    UnitFlag::serialize(ar);
    if (ar.is_storing()) {
        std::vector<std::shared_ptr<WorkCell>> list;
        for (const WorkCell& cell : cells)
            list.push_back(std::make_shared<WorkCell>(cell));
        ar.write_object_list(list);
        ar << color;
    } else {
        std::vector<WorkCell> read;
        for (const auto& cell : ar.read_object_list<WorkCell>()) {
            if (!cell) throw platform::ArchiveException(platform::ArchiveException::badClass);
            read.push_back(*cell);
        }
        ar >> color;
        cells = std::move(read);
    }
}

// ---- shared ----------------------------------------------------------------------------------

const platform::ArchiveClassRegistry& record_classes()
{
    static const platform::ArchiveClassRegistry registry = [] {
        platform::ArchiveClassRegistry r;
        r.add(UnitFlag::class_info());
        r.add(DayFlag::class_info());
        r.add(WorkCell::class_info());
        return r;
    }();
    return registry;
}

DayFlag default_day_pattern(LONG unit, LONG scale)
{
    DayFlag pattern(0);
    const auto hours = [](int h) { return h / 24.0; };
    if (unit == kUnitHour && scale == 2) {
        pattern.cells = {WorkCell(8, 0, hours(4)), WorkCell(14, 0, hours(4))};
    } else if (unit == kUnitHour && (scale == 3 || scale == 6)) {
        pattern.cells = {WorkCell(6, 0, 0.5)};
    } else if (unit == kUnitHour && (scale == 4 || scale == 8)) {
        pattern.cells = {WorkCell(8, 0, hours(8))};
    } else if (unit == kUnitHour && scale == 12) {
        pattern.cells = {WorkCell(0, 0, 1.0)};
    } else {
        pattern.cells = {WorkCell(8, 0, hours(4)), WorkCell(13, 0, hours(4))};
    }
    pattern.color = kDayPatternColor;
    return pattern;
}

std::vector<common::Json*> json_elements(common::Json& value)
{
    std::vector<common::Json*> out;
    if (value.is_array()) {
        for (auto& element : value)
            out.push_back(&element);
    } else if (value.is_object()) {
        out.push_back(&value);
    }
    return out;
}

}  // namespace chronoruler
