#include "time_scale.h"

#include <common/stock_frame.h>
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/text/number.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <calrest/ids.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "chronoruler_strings.h"

namespace chronoruler {

namespace {

// The longest walk for a number of working slots beyond the end of the axis: one year of slots.
constexpr LONG kDaysPerYear = 366;

// The day count of a term from one date to another, both days counted, or nullopt when it lies
// outside what an axis of that unit and slot length may span.
std::optional<LONG> days_between(LONG unit, LONG scale, DATE from, DATE to_inclusive_next)
{
    const LONG days = trunc_half(to_linear(to_inclusive_next) - to_linear(from), kHalfSecond);
    if (!term_allowed(unit, scale, days)) return std::nullopt;
    return days;
}

// A property getter's answer: the value, or E_POINTER without a place to put it.
template <typename T, typename V> HRESULT answer(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A held holiday master as IUnknown; null (and S_OK) when none is held.
template <typename M> HRESULT give_master(const platform::ComPtr<M>& master, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!master) return S_OK;
    return master->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

// Holds the master `value` answers for (none for null, which answers S_FALSE and changes
// nothing else); a given value marks the time scale changed.
template <typename M> HRESULT hold_master(platform::ComPtr<M>& master, IUnknown* value, bool& changed)
{
    master.reset();
    if (!value) return S_FALSE;
    const HRESULT hr = value->QueryInterface(master.put());
    changed = true;
    return hr;
}

}  // namespace

TimeScaleState TimeScaleState::fresh()
{
    TimeScaleState s;
    const DATE today = platform::DateTime::today().value();
    s.start = s.project_start = s.project_end = Moment{today, true};
    return s;
}

CQTimeScale::CQTimeScale()
    : s_(TimeScaleState::fresh()), events_(static_cast<IConnectionPointContainer*>(this), IID__IQTimeScaleEvents)
{}

std::span<const platform::DispMember> CQTimeScale::dispatch_table(const IQTimeScale*)
{
    using C = CQTimeScale;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_TimeUnit, &C::put_TimeUnit>(1, u"TimeUnit", VT_I2),
        disp_property<&C::get_TimeScale, &C::put_TimeScale>(2, u"TimeScale", VT_I2),
        disp_property<&C::get_StartDate, &C::put_StartDate>(3, u"StartDate", VT_R8),
        disp_property<&C::get_EndDate, &C::put_EndDate>(4, u"EndDate", VT_R8),
        disp_property<&C::get_ProjectStartDate, &C::put_ProjectStartDate>(5, u"ProjectStartDate", VT_R8),
        disp_property<&C::get_ProjectEndDate, &C::put_ProjectEndDate>(6, u"ProjectEndDate", VT_R8),
        disp_property<&C::get_EndTime, &C::put_EndTime>(7, u"EndTime", VT_R8),
        disp_property<&C::get_ProjectEndTime, &C::put_ProjectEndTime>(8, u"ProjectEndTime", VT_R8),
        disp_property<&C::get_Days, &C::put_Days>(9, u"Days", VT_I4),
        disp_property<&C::get_Units, &C::put_Units>(10, u"Units", VT_I4),
        disp_property<&C::get_YearMaster, &C::put_YearMaster>(11, u"YearMaster", VT_UNKNOWN),
        disp_property<&C::get_WeekMaster, &C::put_WeekMaster>(12, u"WeekMaster", VT_UNKNOWN),
        disp_property<&C::get_IsHoliday, &C::put_IsHoliday>(13, u"IsHoliday", VT_I4),
        disp_property<&C::get_IsIdleTime, &C::put_IsIdleTime>(14, u"IsIdleTime", VT_I4),
        disp_method<&C::CreateFromDays>(15, u"CreateFromDays"),
        disp_method<&C::CreateFromDate>(16, u"CreateFromDate"),
        disp_method<&C::Clone>(17, u"Clone"),
        disp_method<&C::Combine>(18, u"Combine"),
        disp_property_get<&C::get_IsSameScale>(19, u"IsSameScale", VT_I4),
        disp_method<&C::GetTimeCount>(20, u"GetTimeCount", VT_I4),
        disp_method<&C::GetHolidays>(21, u"GetHolidays", VT_I4),
        disp_method<&C::GetWorkDays>(22, u"GetWorkDays", VT_I4),
        disp_method<&C::GetID>(23, u"GetID", VT_I4),
        disp_method<&C::GetTime>(24, u"GetTime", VT_R8),
        disp_method<&C::SetWorkDays>(25, u"SetWorkDays"),
        disp_property_get<&C::get_IsValidDate>(26, u"IsValidDate", VT_I4),
        disp_method<&C::GetHSkipID>(27, u"GetHSkipID", VT_I4),
        disp_method<&C::GetHSkipSize>(28, u"GetHSkipSize", VT_I4),
        disp_method<&C::ChangeStartDate>(29, u"ChangeStartDate"),
        disp_method<&C::GetXRefID>(30, u"GetXRefID", VT_I4),
        disp_method<&C::disp_EditWeekMaster>(31, u"EditWeekMaster"),
        disp_method<&C::disp_EditYearMaster>(32, u"EditYearMaster"),
        disp_method<&C::disp_EditHolidayMaster>(33, u"EditHolidayMaster"),
        disp_method<&C::ModifyTerm>(34, u"ModifyTerm"),
        disp_method<&C::ApplyHappyMonday>(35, u"ApplyHappyMonday"),
        disp_property_get<&C::get_IsHolidayDateTime>(36, u"IsHolidayDateTime", VT_I4),
        disp_method<&C::_calcMinNextWorkDayID>(37, u"_calcMinNextWorkDayID", VT_I4),
        disp_method<&C::_calcMaxNextWorkDayID>(38, u"_calcMaxNextWorkDayID", VT_I4),
        disp_property<&C::get_IsHappy, &C::put_IsHappy>(39, u"IsHappy", VT_I4),
        disp_method<&C::_updateHappy>(40, u"_updateHappy"),
        disp_method<&C::_syncHappyFlag>(41, u"_syncHappyFlag"),
        disp_method<&C::_updateHoliday>(42, u"_updateHoliday"),
        disp_method<&C::_setStartDate>(43, u"_setStartDate"),
    };
    return table;
}

HRESULT CQTimeScale::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IWMaster) return platform::delegate_query(s_.week_master.get(), riid, ppv);
    if (riid == IID_IYMaster) return platform::delegate_query(s_.year_master.get(), riid, ppv);
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- geometry --------------------------------------------------------------------------------

// Units from Days. A term above the bound is cut back to at most 32 000 slots, with a message;
// the bounds (1343 and 25 days per unit of slot length) let a term a little above 32 000 slots
// pass unchanged.
LONG CQTimeScale::ComputeUnits()
{
    const LONG scale = s_.scale;
    if (s_.unit == kUnitHour && scale > 0 && scale <= 24) {
        if (s_.days > scale * 1343) {
            AfxMessageBox(strings::kTermTooLong, MB_OK | MB_ICONERROR);
            s_.days = static_cast<LONG>(std::lround(32000.0 * scale / 24));
        }
        s_.units = (24 / scale) * s_.days;
    } else if (s_.unit == kUnitMinute && scale > 0 && scale <= 60) {
        if (s_.days > scale * 25) {
            AfxMessageBox(strings::kTermTooLong, MB_OK | MB_ICONERROR);
            s_.days = static_cast<LONG>(std::lround(32000.0 * scale / 1440));
        }
        s_.units = (1440 / scale) * s_.days;
    } else {
        s_.units = s_.days;
    }
    return s_.units;
}

DATE CQTimeScale::end_date() const
{
    return from_linear(to_linear(SlotToDate(s_.units)) - 1);
}

// ---- plain properties ------------------------------------------------------------------------

HRESULT CQTimeScale::get_TimeUnit(SHORT* pVal)
{
    return answer(pVal, static_cast<SHORT>(s_.unit));
}

HRESULT CQTimeScale::put_TimeUnit(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    s_.unit = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_TimeScale(SHORT* pVal)
{
    return answer(pVal, s_.scale);
}

HRESULT CQTimeScale::put_TimeScale(SHORT newVal)
{
    if (s_.unit < 0 || s_.unit > 2) return E_FAIL;
    if (!scale_allowed(s_.unit, newVal)) return E_INVALIDARG;
    s_.scale = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_StartDate(DATE* pVal)
{
    return answer(pVal, s_.start.value);
}

HRESULT CQTimeScale::get_EndDate(DATE* pVal)
{
    return answer(pVal, end_date());
}

HRESULT CQTimeScale::get_ProjectStartDate(DATE* pVal)
{
    return answer(pVal, s_.project_start.value);
}

HRESULT CQTimeScale::put_ProjectStartDate(DATE newVal)
{
    if (OutsideAxis(newVal, s_.start)) return E_INVALIDARG;
    s_.project_start = Moment{newVal, true};
    if (s_.project_end.valid && before(s_.project_end.value, newVal)) s_.project_end = s_.project_start;
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_ProjectEndDate(DATE* pVal)
{
    return answer(pVal, s_.project_end.value);
}

HRESULT CQTimeScale::put_ProjectEndDate(DATE newVal)
{
    if (OutsideAxis(newVal, s_.project_start)) return E_INVALIDARG;
    s_.project_end = Moment{newVal, true};
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_EndTime(DATE* pVal)
{
    return answer(pVal, SlotToDate(s_.units));
}

HRESULT CQTimeScale::put_EndTime(DATE)
{
    dirty_ = true;
    return S_OK;
}

// The project's end moment is not kept apart from the axis: the first moment after it.
HRESULT CQTimeScale::get_ProjectEndTime(DATE* pVal)
{
    return get_EndTime(pVal);
}

HRESULT CQTimeScale::put_ProjectEndTime(DATE)
{
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_Days(LONG* pVal)
{
    return answer(pVal, s_.days);
}

HRESULT CQTimeScale::get_Units(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = ComputeUnits();
    return S_OK;
}

HRESULT CQTimeScale::put_Units(LONG)
{
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_YearMaster(IUnknown** pVal)
{
    return give_master(s_.year_master, pVal);
}

HRESULT CQTimeScale::put_YearMaster(IUnknown* newVal)
{
    return hold_master(s_.year_master, newVal, dirty_);
}

HRESULT CQTimeScale::get_WeekMaster(IUnknown** pVal)
{
    return give_master(s_.week_master, pVal);
}

HRESULT CQTimeScale::put_WeekMaster(IUnknown* newVal)
{
    return hold_master(s_.week_master, newVal, dirty_);
}

HRESULT CQTimeScale::Combine(IUnknown*)
{
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::get_IsSameScale(IUnknown* pOther, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    platform::ComPtr<IQTimeScale> other;
    if (!pOther || FAILED(pOther->QueryInterface(other.put())) || !other) return E_NOINTERFACE;
    SHORT unit = 0, scale = 0;
    other->get_TimeUnit(&unit);
    other->get_TimeScale(&scale);
    *pVal = unit == s_.unit && scale == s_.scale ? 1 : 0;
    return S_OK;
}

HRESULT CQTimeScale::GetTimeCount(LONG bShowHoliday, LONG* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = bShowHoliday ? s_.units : hskip_size_;
    return S_OK;
}

HRESULT CQTimeScale::get_IsValidDate(DATE dtDate, LONG* pVal)
{
    return answer(pVal, OutsideAxis(dtDate, s_.start) ? 0 : 1);
}

// Whether a date lies before `from` (when set) or after the end of the axis. A date within
// half a second of either end is that end, and lies inside.
bool CQTimeScale::OutsideAxis(DATE d, Moment from) const
{
    const Moment end = end_moment();
    return (from.valid && before(d, from.value)) || (end.valid && after(d, end.value));
}

// ---- holiday test ----------------------------------------------------------------------------

bool CQTimeScale::IsMovedHoliday(int year, int month, int day) const
{
    if (!s_.year_master || !s_.is_happy || moved_.empty()) return false;
    if (!make_date(year, month, day)) return false;
    return moved_.count(day_key(year, month, day)) != 0;
}

bool CQTimeScale::MastersSayHoliday(const std::optional<DateFields>& f) const
{
    const int weekday = f ? f->weekday : -2;
    const int day = f ? f->day : -1;
    const int month = f ? f->month : -1;
    LONG answer = 0;
    // A master that refuses the pair (an unsplittable date) counts as saying "no holiday".
    if (s_.week_master &&
        SUCCEEDED(
            s_.week_master->get_IsHoliday(static_cast<SHORT>(weekday), static_cast<SHORT>((day - 1) / 7), &answer)) &&
        answer)
        return true;
    if (s_.year_master) {
        answer = 0;
        if (SUCCEEDED(s_.year_master->get_IsHoliday(static_cast<SHORT>(day), static_cast<SHORT>(month), &answer)) &&
            answer)
            return true;
        if (f && IsMovedHoliday(f->year, f->month, f->day)) return true;
    }
    return false;
}

const DayFlag* CQTimeScale::FindDayPattern(DATE t) const
{
    if (s_.hours.empty()) return nullptr;
    const DayFlag* found = nullptr;
    for (const DayFlag& pattern : s_.hours) {
        const DATE begins = SlotToDate(pattern.n);
        if (before(begins, t) || same_moment(begins, t))
            found = &pattern;
        else
            break;
    }
    return found ? found : &s_.hours.front();
}

bool CQTimeScale::IdleAt(const std::optional<DateFields>& f, DATE t) const
{
    if (s_.unit == kUnitDay) return false;
    const DayFlag* pattern = FindDayPattern(t);
    if (!pattern) return false;
    const int hour = f ? f->hour : -1;
    const int minute = f ? f->minute : -1;
    for (const WorkCell& cell : pattern->cells) {
        const LONG c = (hour - cell.hour) * 60 - cell.minute + minute;
        if (c >= 0 && c < cell.length_minutes()) return false;
    }
    return true;
}

bool CQTimeScale::IsIdleSlot(LONG a) const
{
    if (s_.unit == kUnitDay) return false;
    const DATE t = SlotToDate(a);
    return IdleAt(split_date(t), t);
}

bool CQTimeScale::IsHolidaySlot(LONG a) const
{
    // A record decides its own slot only: the code of a forced-working record (~slot, always
    // negative) is no slot number, so a slot before the axis is never decided by a record.
    for (const UnitFlag& record : s_.holidays) {
        if (record.slot() == a) return record.n >= 0;
        if (record.slot() > a) break;
    }
    const DATE t = SlotToDate(a);
    const auto fields = split_date(t);
    if (MastersSayHoliday(fields)) return true;
    if (s_.unit != kUnitDay) return IdleAt(fields, t);
    return false;
}

HRESULT CQTimeScale::get_IsHoliday(LONG nID, LONG* pVal)
{
    return answer(pVal, IsHolidaySlot(nID) ? 1 : 0);
}

// An override record cannot name a slot before the axis: its code would read as the opposite
// override of another slot. The slot changes only where `state` (holiday or idle) differs from
// what is asked.
HRESULT CQTimeScale::PutSlotOverride(LONG nID, LONG newVal, bool (CQTimeScale::*state)(LONG) const)
{
    if (nID < 0) return E_INVALIDARG;
    if ((newVal != 0) != (this->*state)(nID)) ForceSlot(nID, newVal != 0);
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::put_IsHoliday(LONG nID, LONG newVal)
{
    return PutSlotOverride(nID, newVal, &CQTimeScale::IsHolidaySlot);
}

HRESULT CQTimeScale::get_IsIdleTime(LONG nID, LONG* pVal)
{
    return answer(pVal, IsIdleSlot(nID) ? 1 : 0);
}

HRESULT CQTimeScale::put_IsIdleTime(LONG nID, LONG newVal)
{
    return PutSlotOverride(nID, newVal, &CQTimeScale::IsIdleSlot);
}

HRESULT CQTimeScale::get_IsHolidayDateTime(DATE dtDate, LONG* pVal)
{
    return answer(pVal, IsHolidaySlot(DateToSlot(dtDate)) ? 1 : 0);
}

// Forces slot a to be a holiday or to work. Removing the opposite override returns the slot to
// what the masters say; otherwise a record forcing the slot goes in, in slot order, unless one
// is there already.
void CQTimeScale::ForceSlot(LONG a, bool holiday)
{
    const LONG code = holiday ? a : ~a;
    auto& list = s_.holidays;
    for (auto it = list.begin(); it != list.end() && it->slot() <= a; ++it) {
        if (it->n == ~code) {
            list.erase(it);
            RebuildSlotTables();
            return;
        }
    }
    if (std::any_of(list.begin(), list.end(), [code](const UnitFlag& r) { return r.n == code; })) return;
    const auto at = std::find_if(list.begin(), list.end(), [a](const UnitFlag& r) { return r.slot() > a; });
    try {
        list.insert(at, UnitFlag(code));
    } catch (const std::bad_alloc&) {
        AfxMessageBox(strings::kOutOfMemory, MB_OK);
        return;
    }
    RebuildSlotTables();
}

// ---- moved holidays --------------------------------------------------------------------------

void CQTimeScale::EnterMovedHoliday(int year, int month, int day)
{
    const auto date = make_date(year, month, day);
    if (!date) return;
    // The date goes in only when the axis has a slot on that day.
    const Axis ax = axis();
    const LONG first = ax.date_to_slot(*date);
    const auto f = split_date(ax.slot_to_date(first));
    if (!f || f->year != year || f->month != month || f->day != day) return;
    moved_.insert(day_key(year, month, day));
}

// Enters the first count moved holidays of the yearly master that lie from lo to hi.
void CQTimeScale::EnterMovedHolidays(SHORT count, Moment lo, Moment hi)
{
    for (SHORT i = 0; i < count; ++i) {
        SHORT y = 0, m = 0, d = 0;
        if (s_.year_master->GetHappyMonday(i, &y, &m, &d) != S_OK) continue;
        const auto date = make_date(y, m, d);
        if (!date) continue;
        if (lo.valid && before(*date, lo.value)) continue;
        if (hi.valid && after(*date, hi.value)) continue;
        EnterMovedHoliday(y, m, d);
    }
}

void CQTimeScale::ApplyMovedHolidays(Moment from, Moment to)
{
    Moment lo = from;
    if (lo.valid && s_.start.valid && after(s_.start.value, lo.value)) lo = s_.start;
    Moment hi = end_moment();
    if (hi.valid && to.valid && before(to.value, hi.value)) hi = to;
    s_.is_happy = 1;
    if (!s_.year_master) return;
    SHORT count = 0;
    s_.year_master->get_HappyCount(&count);
    if (count == 0) {
        s_.year_master->ReloadHappyMonday();
        s_.year_master->get_HappyCount(&count);
    }
    moved_.clear();
    EnterMovedHolidays(count, lo, hi);
}

void CQTimeScale::RebuildMovedHolidays()
{
    moved_.clear();
    ClearTables();
    if (!s_.year_master) return;
    const Moment lo = s_.start;
    const Moment hi = end_moment();
    SHORT count = 0;
    s_.year_master->get_HappyCount(&count);
    EnterMovedHolidays(count, lo, hi);
}

HRESULT CQTimeScale::ApplyHappyMonday(DATE dtFrom, DATE dtTo, LONG)
{
    ApplyMovedHolidays(Moment{dtFrom, true}, Moment{dtTo, true});
    RebuildSlotTables();
    return S_OK;
}

HRESULT CQTimeScale::get_IsHappy(LONG* pVal)
{
    return answer(pVal, s_.is_happy);
}

HRESULT CQTimeScale::put_IsHappy(LONG newVal)
{
    s_.is_happy = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::_updateHappy()
{
    if (s_.is_happy) {
        ApplyMovedHolidays(s_.start, end_moment());
    } else {
        moved_.clear();
        s_.is_happy = 0;
    }
    RebuildSlotTables();
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::_updateHoliday()
{
    if (s_.is_happy) {
        moved_.clear();
        ClearTables();
        return _updateHappy();  // rebuilds the tables and marks the object changed
    }
    RebuildSlotTables();
    dirty_ = true;
    return S_OK;
}

// Decides the switch from the present holidays: it stays on when at least 70 % of the slots on
// the yearly master's moved holidays within the term are holidays.
HRESULT CQTimeScale::_syncHappyFlag(LONG)
{
    if (!s_.year_master) {
        dirty_ = true;
        return S_OK;
    }
    s_.is_happy = 1;
    std::int16_t total = 0, holidays = 0;
    SHORT count = 0;
    s_.year_master->get_HappyCount(&count);
    const Moment lo = s_.start;
    const Moment hi = end_moment();
    const Axis ax = axis();
    const LONG per_day = std::max<LONG>(ax.slots_per_day(), 1);
    for (SHORT i = 0; i < count; ++i) {
        SHORT y = 0, m = 0, d = 0;
        if (s_.year_master->GetHappyMonday(i, &y, &m, &d) != S_OK) continue;
        const auto date = make_date(y, m, d);
        if (!date) continue;
        if (lo.valid && hi.valid && (before(*date, lo.value) || after(*date, hi.value))) continue;
        const LONG first = ax.date_to_slot(*date);
        LONG last = first;
        for (; last < first + per_day + 1; ++last) {
            const auto f = split_date(ax.slot_to_date(last));
            if (!f || f->year != y || f->month != m || f->day != d) break;
        }
        total = static_cast<std::int16_t>(total + (last - first));
        for (LONG a = first; a < last; ++a)
            if (IsHolidaySlot(a)) holidays = static_cast<std::int16_t>(holidays + 1);
    }
    s_.is_happy = static_cast<std::int16_t>(MulDiv(holidays, 100, total)) >= 70 ? 1 : 0;
    dirty_ = true;
    return S_OK;
}

// ---- working-slot tables ---------------------------------------------------------------------

void CQTimeScale::ClearTables()
{
    hskip_.clear();
    xref_.clear();
}

// The holiday test of IsHolidaySlot for a walk over the slots in order, for a slot that no
// override decides. The answer is the same; the work is not: a slot's date is split into a day
// number and a second without building its fields, the calendar fields and the verdict of the
// masters and moved holidays are worked out once per calendar day, each master flag is asked
// once per walk, and the start of every working-time pattern is worked out once.
class CQTimeScale::SlotWalk {
public:
    explicit SlotWalk(const CQTimeScale& ts) : ts_(ts), axis_(ts.axis()), idle_test_(ts.s_.unit != kUnitDay)
    {
        for (const DayFlag& pattern : ts.s_.hours) {
            Pattern p{to_linear(ts.SlotToDate(pattern.n)), {}};
            for (const WorkCell& cell : pattern.cells) p.cells.push_back({cell.hour, cell.minute, cell.length_minutes()});
            patterns_.push_back(std::move(p));
        }
        if (ts.s_.year_master && ts.s_.is_happy) {
            moved_.assign(ts.moved_.begin(), ts.moved_.end());
            std::sort(moved_.begin(), moved_.end());
        }
        std::memset(week_, -1, sizeof week_);  // nothing asked yet
        std::memset(year_, -1, sizeof year_);
    }

    bool holiday(LONG a)
    {
        const DATE t = axis_.slot_to_date(a);
        const auto ds = split_day_second(t);
        if (!ds) {
            // No fields: the plain test, never cached.
            const auto none = split_date(t);
            return ts_.MastersSayHoliday(none) || (idle_test_ && ts_.IdleAt(none, t));
        }
        if (!day_known_ || ds->day != day_) {
            if (day_known_ && ds->day == day_ + 1)
                next_day(fields_);
            else
                fields_ = day_fields(ds->day);
            day_ = ds->day;
            day_known_ = true;
            verdict_ = masters_say(fields_, ds->day);
        }
        return verdict_ || (idle_test_ && idle(ds->second, t));
    }

private:
    struct Cell {
        int hour, minute;
        LONG length;
    };
    struct Pattern {
        double begins;  // the linear value of the pattern's first slot
        std::vector<Cell> cells;
    };

    // MastersSayHoliday for the fields of a day.
    bool masters_say(const DateFields& f, std::int64_t day)
    {
        const TimeScaleState& s = ts_.s_;
        if (s.week_master &&
            flag(week_[f.weekday][(f.day - 1) / 7], [&](LONG* v) {
                return s.week_master->get_IsHoliday(static_cast<SHORT>(f.weekday), static_cast<SHORT>((f.day - 1) / 7), v);
            }))
            return true;
        if (!s.year_master) return false;
        if (flag(year_[f.month - 1][f.day - 1], [&](LONG* v) {
                return s.year_master->get_IsHoliday(static_cast<SHORT>(f.day), static_cast<SHORT>(f.month), v);
            }))
            return true;
        return moved(day);
    }

    // A master's answer for one flag, asked the first time it is needed: a refused pair counts
    // as no holiday.
    template <typename Ask> static bool flag(std::int8_t& memo, Ask ask)
    {
        if (memo < 0) {
            LONG answer = 0;
            memo = SUCCEEDED(ask(&answer)) && answer ? 1 : 0;
        }
        return memo != 0;
    }

    // Whether the day is one of the time scale's moved holidays. Days mostly come in order, so
    // the search goes on from where the last one ended.
    bool moved(std::int64_t day)
    {
        if (moved_.empty()) return false;
        if (next_moved_ > 0 && moved_[next_moved_ - 1] >= day)
            next_moved_ = static_cast<std::size_t>(std::lower_bound(moved_.begin(), moved_.end(), day) - moved_.begin());
        while (next_moved_ < moved_.size() && moved_[next_moved_] < day)
            ++next_moved_;
        if (next_moved_ < moved_.size() && moved_[next_moved_] == day) {
            ++next_moved_;
            return true;
        }
        return false;
    }

    // IdleAt for a slot starting at second `second` of its day, t its date.
    bool idle(int second, DATE t) const
    {
        if (patterns_.empty()) return false;
        const double lt = to_linear(t);
        const Pattern* found = nullptr;
        for (const Pattern& p : patterns_) {
            const bool same = std::fabs(p.begins - lt) < kHalfSecond;
            if ((p.begins < lt && !same) || same)
                found = &p;
            else
                break;
        }
        if (!found) found = &patterns_.front();
        const int hour = second / 3600;
        const int minute = second / 60 % 60;
        for (const Cell& cell : found->cells) {
            const LONG c = (hour - cell.hour) * 60 - cell.minute + minute;
            if (c >= 0 && c < cell.length) return false;
        }
        return true;
    }

    const CQTimeScale& ts_;
    const Axis axis_;
    const bool idle_test_;
    std::vector<Pattern> patterns_;
    std::vector<std::int64_t> moved_;  // sorted day numbers
    std::size_t next_moved_ = 0;
    std::int8_t week_[7][5];
    std::int8_t year_[12][31];
    bool day_known_ = false;
    std::int64_t day_ = 0;
    DateFields fields_{};
    bool verdict_ = false;
};

// Tests every slot from 0 to Units once and fills both tables from the answers. The overrides
// are walked alongside the slots: a record decides a slot only when the walk for that slot
// reaches it, which happens exactly when no earlier record names a later slot.
void CQTimeScale::RebuildSlotTables()
{
    ClearTables();
    const LONG units = std::clamp<LONG>(s_.units, 0, kMaxUnits);
    std::vector<LONG> hskip, xref;
    try {
        hskip.assign(static_cast<std::size_t>(units) + 2, 0);
        xref.assign(static_cast<std::size_t>(units) + 2, 0);
    } catch (const std::bad_alloc&) {
        return;
    }

    SlotWalk walk(*this);
    const auto& list = s_.holidays;
    std::size_t next = 0;
    LONG k = 0, c = 0;
    for (LONG a = 0; a <= units; ++a) {
        int decided = 0;  // 1 holiday, 2 working
        for (; next < list.size() && list[next].slot() <= a; ++next)
            if (!decided && list[next].slot() == a) decided = list[next].n >= 0 ? 1 : 2;
        const bool holiday = decided ? decided == 1 : walk.holiday(a);
        xref[static_cast<std::size_t>(a)] = c;
        if (!holiday) {
            ++c;
            if (a < units) hskip[static_cast<std::size_t>(k++)] = a;
        }
    }
    hskip[static_cast<std::size_t>(k)] = units;
    xref[static_cast<std::size_t>(units) + 1] = c;
    if (s_.unit >= 0 && s_.unit <= 2) hskip_size_ = k;
    hskip_ = std::move(hskip);
    xref_ = std::move(xref);
}

HRESULT CQTimeScale::GetID(DATE dtToday, LONG bShowHoliday, LONG* pnID)
{
    if (!pnID) return E_POINTER;
    const LONG s = DateToSlot(dtToday);
    if (bShowHoliday) {
        *pnID = s;
        return S_OK;
    }
    if (s < 0) {
        *pnID = -1;
        return S_FALSE;
    }
    if (xref_.empty()) {
        *pnID = 0;
        return E_UNEXPECTED;
    }
    *pnID = static_cast<std::size_t>(s) < xref_.size() ? xref_[static_cast<std::size_t>(s)] : xref_.back() + 1;
    return S_OK;
}

HRESULT CQTimeScale::GetTime(LONG nID, LONG bShowHoliday, DATE* pdtToday)
{
    if (!pdtToday) return E_POINTER;
    if (bShowHoliday) {
        *pdtToday = SlotToDate(nID);
        return S_OK;
    }
    if (hskip_.empty()) return E_UNEXPECTED;
    if (nID < 0) return E_INVALIDARG;
    // Past the last working slot the table holds nothing: the answer is past the axis.
    if (nID > hskip_size_ || static_cast<std::size_t>(nID) >= hskip_.size())
        *pdtToday = SlotToDate(s_.units + 1);
    else
        *pdtToday = SlotToDate(hskip_[static_cast<std::size_t>(nID)]);
    return S_OK;
}

HRESULT CQTimeScale::GetHSkipID(LONG nID, LONG* pnHSID)
{
    if (!pnHSID) return E_POINTER;
    *pnHSID = 0;
    if (nID < 0 || nID > hskip_size_ || static_cast<std::size_t>(nID) >= hskip_.size()) return E_INVALIDARG;
    *pnHSID = hskip_[static_cast<std::size_t>(nID)];
    return S_OK;
}

HRESULT CQTimeScale::GetHSkipSize(LONG* pnSize)
{
    if (!pnSize) return E_POINTER;
    *pnSize = hskip_size_;
    return S_OK;
}

HRESULT CQTimeScale::GetXRefID(LONG nID, LONG* pnXRefID)
{
    if (!pnXRefID) return E_POINTER;
    *pnXRefID = 0;
    if (nID < 0 || nID > s_.units || static_cast<std::size_t>(nID) + 1 >= xref_.size()) return E_INVALIDARG;
    *pnXRefID = xref_[static_cast<std::size_t>(nID)];
    return S_OK;
}

namespace {

// The working slots in [i, j) of the slots of two dates, each kept within the axis.
std::optional<LONG> count_working(const std::vector<LONG>& xref, LONG i, LONG j)
{
    if (xref.size() < 2) return std::nullopt;
    const LONG last = static_cast<LONG>(xref.size()) - 2;
    i = std::clamp<LONG>(i, 0, last);
    j = std::clamp<LONG>(j, 0, last);
    return xref[static_cast<std::size_t>(j)] - xref[static_cast<std::size_t>(i)];
}

}  // namespace

HRESULT CQTimeScale::GetWorkDays(DATE dtFrom, DATE dtTo, LONG* pWorkDays)
{
    if (!pWorkDays) return E_POINTER;
    const bool swapped = dtFrom > dtTo;
    const auto n = swapped ? count_working(xref_, DateToSlot(dtTo), DateToSlot(dtFrom))
                           : count_working(xref_, DateToSlot(dtFrom), DateToSlot(dtTo));
    if (!n) return E_UNEXPECTED;
    *pWorkDays = swapped ? -*n : *n;
    return S_OK;
}

HRESULT CQTimeScale::GetHolidays(DATE dtFrom, DATE dtTo, LONG* pHolidays)
{
    if (!pHolidays) return E_POINTER;
    if (xref_.size() < 2) return E_UNEXPECTED;
    const LONG last = static_cast<LONG>(xref_.size()) - 2;
    const LONG i = std::clamp<LONG>(DateToSlot(dtFrom), 0, last);
    const LONG j = std::clamp<LONG>(DateToSlot(dtTo), 0, last);
    *pHolidays = (j - i) - (xref_[static_cast<std::size_t>(j)] - xref_[static_cast<std::size_t>(i)]);
    return S_OK;
}

// The start of a forward count of nWorkDays working slots from slot nID1: the last slot of the
// table, the count of working slots before nID1 and the first slot that can end the count
// (at most one past the axis). None for a negative count, a slot off the axis, or a sum that
// overflows.
std::optional<CQTimeScale::ForwardStart> CQTimeScale::ForwardCount(LONG nID1, LONG nWorkDays) const
{
    const LONG units = static_cast<LONG>(xref_.size()) - 2;
    if (nWorkDays < 0 || nID1 < 0 || nID1 > s_.units || nID1 > units ||
        static_cast<long long>(nID1) + nWorkDays > std::numeric_limits<LONG>::max())
        return std::nullopt;
    return ForwardStart{units, xref_[static_cast<std::size_t>(nID1)], std::min<LONG>(nID1 + nWorkDays, units + 1)};
}

HRESULT CQTimeScale::_calcMinNextWorkDayID(LONG nID1, LONG nWorkDays, LONG* pnID2)
{
    if (!pnID2) return E_POINTER;
    *pnID2 = 0;
    const auto count = ForwardCount(nID1, nWorkDays);
    if (!count) return E_INVALIDARG;
    const auto [units, base, first] = *count;
    LONG k = first;
    while (xref_[static_cast<std::size_t>(k)] - base < nWorkDays) {
        if (++k > units) {
            k = units + 1;
            break;
        }
    }
    *pnID2 = k;
    return S_OK;
}

HRESULT CQTimeScale::_calcMaxNextWorkDayID(LONG nID1, LONG nWorkDays, LONG* pnID2)
{
    if (!pnID2) return E_POINTER;
    *pnID2 = 0;
    const auto count = ForwardCount(nID1, nWorkDays);
    if (!count) return E_INVALIDARG;
    const auto [units, base, first] = *count;
    LONG k = first;
    if (xref_[static_cast<std::size_t>(k)] - base > nWorkDays) {
        *pnID2 = k - 1;
        return S_OK;
    }
    for (;;) {
        if (++k > units) {
            *pnID2 = units;
            return S_OK;
        }
        if (xref_[static_cast<std::size_t>(k)] - base > nWorkDays) {
            *pnID2 = k - 1;
            return S_OK;
        }
    }
}

// ---- term editing ----------------------------------------------------------------------------

void CQTimeScale::ShiftOverrides(LONG k)
{
    auto& list = s_.holidays;
    std::vector<UnitFlag> kept;
    kept.reserve(list.size());
    for (const UnitFlag& record : list) {
        const long long moved = static_cast<long long>(record.slot()) + k;
        if (moved < 0 || moved >= s_.units) continue;
        const LONG slot = static_cast<LONG>(moved);
        kept.emplace_back(record.n >= 0 ? slot : ~slot);
    }
    list = std::move(kept);
}

void CQTimeScale::ClearOverrides()
{
    s_.holidays.clear();
    moved_.clear();
    ClearTables();
}

void CQTimeScale::RebaseTerm(DATE new_start, LONG days, bool reset)
{
    const LONG k = axis().slot_shift(new_start);
    s_.days = days;
    s_.start = Moment{new_start, true};
    ComputeUnits();
    if (reset) {
        ClearOverrides();
        if (s_.is_happy) RebuildMovedHolidays();
    } else {
        ShiftOverrides(k);
    }
    RebuildSlotTables();
}

HRESULT CQTimeScale::put_StartDate(DATE newVal)
{
    RebaseTerm(newVal, s_.days, false);
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::_setStartDate(DATE dtStart)
{
    // Counted wide: a start far before the end must not overflow the day count.
    const long long span =
        static_cast<long long>(trunc_half(to_linear(end_date()) - to_linear(dtStart), kHalfSecond)) + 1;
    const LONG days = static_cast<LONG>(std::min<long long>(span, std::numeric_limits<LONG>::max()));
    if (!term_allowed(s_.unit, s_.scale, days)) return E_INVALIDARG;
    s_.days = days;
    ComputeUnits();
    RebaseTerm(dtStart, s_.days, false);
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::put_EndDate(DATE newVal)
{
    if (s_.start.valid && after(s_.start.value, newVal)) return E_INVALIDARG;
    // An end past any representable term counts as the longest term, which is refused below,
    // rather than wrapping round to a negative count.
    const long long span =
        static_cast<long long>(trunc_half(to_linear(newVal) - to_linear(s_.start.value), kHalfSecond)) + 1;
    const LONG days = static_cast<LONG>(std::min<long long>(span, std::numeric_limits<LONG>::max()));
    if (!term_allowed(s_.unit, s_.scale, days)) return E_INVALIDARG;
    s_.days = days;
    ComputeUnits();
    RebuildSlotTables();
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::put_Days(LONG newVal)
{
    if (static_cast<ULONG>(newVal) > static_cast<ULONG>(kMaxDays)) return E_INVALIDARG;
    RebaseTerm(s_.start.value, newVal, false);
    dirty_ = true;
    return S_OK;
}

HRESULT CQTimeScale::ChangeStartDate(DATE dtStart, LONG nDays, LONG bResetHoliday, LONG)
{
    if (!term_allowed(s_.unit, s_.scale, nDays)) return E_INVALIDARG;
    RebaseTerm(dtStart, nDays, bResetHoliday != 0);
    dirty_ = true;
    return S_OK;
}

// The number of slots from slot 0 that hold n working slots; nullopt when they are not found
// within the axis and one year of slots beyond it (every slot a holiday).
std::optional<LONG> CQTimeScale::CountSlotsForWorkDays(LONG n) const
{
    if (n <= 0) return 0;
    const LONG per_day = std::max<LONG>(axis().slots_per_day(), 1);
    const long long bound = static_cast<long long>(std::max<LONG>(s_.units, 0)) + kDaysPerYear * per_day;
    LONG seen = 0;
    for (long long a = 0; a < bound; ++a) {
        if (!IsHolidaySlot(static_cast<LONG>(a)) && ++seen == n) return static_cast<LONG>(a + 1);
    }
    return std::nullopt;
}

HRESULT CQTimeScale::SetWorkDays(LONG nWorkDays)
{
    const auto slots = CountSlotsForWorkDays(nWorkDays);
    if (!slots) return E_FAIL;
    return put_Days(*slots);
}

HRESULT CQTimeScale::CreateFrom(DATE start, LONG days, IUnknown* year, IUnknown* week, SHORT unit, SHORT scale)
{
    // A unit and length without a slot per day would divide by zero; a longer term than an axis
    // may hold is cut back by ComputeUnits for hour and minute slots and refused for days.
    if (!axis_usable(unit, scale) || !term_allowed(unit, scale, days)) return E_INVALIDARG;
    s_.unit = unit;
    s_.scale = scale;
    s_.start = Moment{start, true};
    s_.days = days;
    ComputeUnits();

    platform::ComPtr<IYMaster> year_source;
    if (year && SUCCEEDED(year->QueryInterface(year_source.put())) && year_source) {
        platform::ComPtr<IUnknown> copy;
        platform::ComPtr<IYMaster> held;
        if (SUCCEEDED(year_source->Clone(copy.put())) && copy && SUCCEEDED(copy->QueryInterface(held.put())) && held)
            s_.year_master = std::move(held);
    } else {
        s_.year_master.reset();
    }
    platform::ComPtr<IWMaster> week_source;
    if (week && SUCCEEDED(week->QueryInterface(week_source.put())) && week_source) {
        platform::ComPtr<IUnknown> copy;
        platform::ComPtr<IWMaster> held;
        if (SUCCEEDED(week_source->Clone(copy.put())) && copy && SUCCEEDED(copy->QueryInterface(held.put())) && held)
            s_.week_master = std::move(held);
    } else {
        s_.week_master.reset();
    }

    s_.hours.clear();
    s_.hours.push_back(default_day_pattern(s_.unit, s_.scale));
    if (s_.is_happy) RebuildMovedHolidays();
    RebuildSlotTables();
    return InitNew();
}

HRESULT CQTimeScale::CreateFromDays(DATE dtStart, LONG nDays, IUnknown* pYMst, IUnknown* pWMst, SHORT nTimeUnit,
                                    SHORT nTimeScale)
{
    return CreateFrom(dtStart, nDays, pYMst, pWMst, nTimeUnit, nTimeScale);
}

HRESULT CQTimeScale::CreateFromDate(DATE dtStart, DATE dtEnd, IUnknown* pYMst, IUnknown* pWMst, SHORT nTimeUnit,
                                    SHORT nTimeScale)
{
    const double span = to_linear(dtEnd) - to_linear(dtStart);
    const double c = (span < -kMaxDaySpan || span > kMaxDaySpan) ? 0.0 : span + 1;
    return CreateFrom(dtStart, trunc_half(c, kHalfSecond), pYMst, pWMst, nTimeUnit, nTimeScale);
}

HRESULT CQTimeScale::ModifyTerm(DATE dtFrom, DATE dtTo, LONG)
{
    const Moment S = s_.start;
    const Moment E = end_moment();
    const DATE e = from_linear(to_linear(dtTo) + 1);  // the day after the new last day

    bool changed = false, grows = false, apart = false;
    if (!S.valid) {
        changed = grows = true;
    } else {
        changed = !same_moment(dtFrom, S.value);
        if (!before(dtFrom, S.value)) {
            grows = !E.valid || before(E.value, e);
            if (changed && dtFrom >= E.value) {
                apart = true;
                changed = false;
            }
        } else {
            grows = true;
            apart = after(S.value, e);
        }
    }

    if (!changed && !grows) {
        const auto days = days_between(s_.unit, s_.scale, S.value, e);
        if (!days) return E_INVALIDARG;
        s_.days = *days;
        ComputeUnits();
        RebuildSlotTables();
        return S_OK;
    }
    const auto days = days_between(s_.unit, s_.scale, dtFrom, e);
    if (!days) return E_INVALIDARG;
    if (apart) {
        s_.start = Moment{dtFrom, true};
        s_.days = *days;
        ComputeUnits();
        if (s_.is_happy) RebuildMovedHolidays();
        RebuildSlotTables();
        return S_OK;
    }
    const LONG k = axis().slot_shift(dtFrom);
    if (!grows) {
        s_.start = Moment{dtFrom, true};
        s_.days = *days;
        ComputeUnits();
        ShiftOverrides(k);
        RebuildSlotTables();
        return S_OK;
    }
    const Moment old_start = S;
    const Moment old_end = E;
    s_.start = Moment{dtFrom, true};
    s_.days = *days;
    ComputeUnits();
    if (k != 0) ShiftOverrides(k);
    if (s_.is_happy) {
        const Moment new_end = end_moment();
        if (old_end.valid && new_end.valid && after(new_end.value, old_end.value)) ApplyMovedHolidays(old_end, new_end);
        if (old_start.valid && s_.start.valid && after(old_start.value, dtFrom))
            ApplyMovedHolidays(Moment{dtFrom, true}, old_start);
    }
    RebuildSlotTables();
    return S_OK;
}

// ---- master editing --------------------------------------------------------------------------

HRESULT CQTimeScale::AfterMasterEdit()
{
    return ChangeStartDate(s_.start.value, s_.days, FALSE, FALSE);
}

// The pages change the masters at once and Cancel does not undo their clicks: the tables are
// rebuilt after a cancelled frame as after OK, so that they agree with the masters.
HRESULT CQTimeScale::AfterMasterFrame(HRESULT frame)
{
    if (frame != S_OK && frame != S_FALSE) return frame;
    const HRESULT rebuilt = AfterMasterEdit();
    return frame == S_OK ? rebuilt : frame;
}

HRESULT CQTimeScale::EditWeekMaster(HWND hOleWnd)
{
    if (!s_.week_master) return S_FALSE;
    const HRESULT frame = s_.week_master->ShowProperty(hOleWnd);
    const HRESULT hr = AfterMasterFrame(frame);
    return frame == S_OK ? hr : S_FALSE;
}

HRESULT CQTimeScale::EditYearMaster(HWND hOleWnd)
{
    if (!s_.year_master) return S_FALSE;
    const HRESULT frame = s_.year_master->ShowProperty(hOleWnd);
    const HRESULT hr = AfterMasterFrame(frame);
    return frame == S_OK ? hr : S_FALSE;
}

HRESULT CQTimeScale::EditHolidayMaster(HWND hOleWnd)
{
    IUnknown* self = controlling_unknown();
    const CLSID pages[] = {CLSID_WMasterProp, CLSID_YMasterProp};
    return AfterMasterFrame(common::ShowStockPropertyFrame(hOleWnd ? hOleWnd : GetActiveWindow(),
                                                           strings::kHolidayCaption, &self, 1, pages, 2, self));
}

HRESULT CQTimeScale::disp_EditWeekMaster(LONGLONG hOleWnd)
{
    return EditWeekMaster(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
}

HRESULT CQTimeScale::disp_EditYearMaster(LONGLONG hOleWnd)
{
    return EditYearMaster(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
}

HRESULT CQTimeScale::disp_EditHolidayMaster(LONGLONG hOleWnd)
{
    return EditHolidayMaster(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
}

}  // namespace chronoruler
