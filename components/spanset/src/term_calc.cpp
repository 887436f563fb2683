// The term page's arithmetic: calendar and working days through a working time scale, the
// limits of a term, and the writing of the template.
#include "term_calc.h"

#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <calrest/iymaster.h>
#include <chronoruler/ids.h>
#include <cmath>

#include "spanset_strings.h"

namespace spanset {

namespace {

// Turns edits of a term into matching dates and counts, held in f_ and mirrored in a template and
// a working time scale. An event stores its value, has validate report a length outside 1 to 32000
// slots, then recalculates: from the dates through keep_in_step, or from a count through
// calendar_days_entered or working_days_entered. Typed counts just wait, marked by pending_, until
// calculate or apply takes them up. load has to succeed before start and the date or master
// events, which use template_ without testing it. Lengths include both end days, and slots_per_day
// converts them into the slots that the limit counts.
constexpr SHORT kDaySizes[] = {1};
// Each size divides 24, so 24 / size leaves no remainder; size 8 gives 3 slots a day.
constexpr SHORT kHourSizes[] = {1, 2, 3, 4, 6, 8, 12};
constexpr SHORT kMinuteSizes[] = {1, 2, 3, 4, 6, 10, 12, 15, 20, 30};

DATE today_date()
{
    return platform::DateTime::today().value();
}

// Whole days from one midnight to another (the page's dates are always at 00:00).
long long day_span(DATE from, DATE to)
{
    const double d = to - from;
    // An infinite or NaN difference counts as 0, which callers that add 1 read as a one-day term.
    if (!std::isfinite(d)) return 0;
    // The clamp keeps llround in range, and 1e9 + 1 still fits the LONG that load and keep_in_step
    // cast to.
    return std::llround(std::clamp(d, -1e9, 1e9));
}

}  // namespace

// Any unit other than 1 and 2 gets the day list. The span views a static array, so it stays valid
// after the call.
std::span<const SHORT> offered_slot_sizes(SHORT unit)
{
    switch (unit) {
    case 1:
        return kHourSizes;
    case 2:
        return kMinuteSizes;
    default:
        return kDaySizes;
    }
}

TermCalculator::TermCalculator()
{
    post_error = [this](int code) { show_limit_message(code); };
}

long long TermCalculator::slots_per_day() const
{
    // A slot size of 0 (none offered, or nonsense from a file) counts as 1: never a division by 0.
    const long long size = f_.slot_size > 0 ? f_.slot_size : 1;
    switch (f_.unit) {
    case 1:
        // A size longer than a day would divide to 0 (24 / 48), and max_days divides by this
        // result; hence the floor of 1.
        return std::max(24 / size, 1LL);
    case 2:
        return std::max(1440 / size, 1LL);
    default:
        return 1;
    }
}

// Rounds down to whole days: 1-hour slots give 32000 / 24 = 1333, 1-minute slots 32000 / 1440 =
// 22.
LONG TermCalculator::max_days() const
{
    if (f_.unit == 1 || f_.unit == 2) return static_cast<LONG>(kMaxSlots / slots_per_day());
    return static_cast<LONG>(kMaxSlots);
}

void TermCalculator::show_limit_message(int code) const
{
    if (code < 1 || code > 5) return;
    MessageBox(owner, strings::kLimitMessages[code - 1], strings::kCaption, code == 5 ? MB_OK : MB_ICONINFORMATION);
}

// ---- opening -----------------------------------------------------------------------------------

bool TermCalculator::load(std::span<IUnknown* const> objects)
{
    // The first object that answers for an interface is kept, and one object may supply both.
    for (IUnknown* object : objects) {
        if (!object) continue;
        if (!template_) object->QueryInterface(template_.put());
        if (!project_scale_) object->QueryInterface(project_scale_.put());
    }
    if (!template_) return false;
    template_->get_IsNew(&is_new_);
    platform::Bstr name;
    if (SUCCEEDED(template_->get_Name(name.put()))) f_.name = std::u16string(name.view());
    template_->get_StartDate(&f_.start);
    template_->get_EndDate(&f_.end);
    // A date of 0 becomes today, so a template with neither date set opens as a one-day term.
    if (f_.start == 0.0) f_.start = today_date();
    if (f_.end == 0.0) f_.end = today_date();
    template_->get_TimeUnit(&f_.unit);
    template_->get_TimeScale(&f_.slot_size);
    template_->get_WeekMasterID(&f_.week_index);
    template_->get_YearMasterID(&f_.year_index);
    template_->get_IsHappy(&f_.happy);
    f_.week_index = std::max<SHORT>(f_.week_index, 0);
    f_.year_index = std::max<SHORT>(f_.year_index, 0);
    f_.days = static_cast<LONG>(day_span(f_.start, f_.end) + 1);
    return true;
}

// The scale of an existing project must exist before the recalculation, which updates it.
// initialising_ falls last, so that mark_changed ignores events raised while the page is still
// being filled.
bool TermCalculator::start()
{
    bool apply_now = false;
    if (!is_new_) {
        if (project_scale_) {
            if (!make_working_scale()) return false;
            apply_now = true;
        }
        template_->get_DataMinID(&data_min_);
        template_->get_DataMaxID(&data_max_);
    }
    recalculate_and_validate();
    initialising_ = false;
    return apply_now;
}

// An existing project's working time scale counts in days whatever the project's unit, so that
// its day counts are calendar days.
bool TermCalculator::make_working_scale()
{
    SHORT unit = 0;
    template_->get_TimeUnit(&unit);
    HRESULT hr;
    if (unit != 0) {
        hr = create_day_scale(working_);
    } else {
        hr = CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, working_.put_void());
        if (SUCCEEDED(hr)) hr = working_->Clone(project_scale_.get());
    }
    if (FAILED(hr)) working_.reset();
    return SUCCEEDED(hr);
}

// The template's term as a time scale of day slots: the fields count calendar and working days,
// whatever slots the project has. The template's own unit and size come back afterwards.
HRESULT TermCalculator::create_day_scale(platform::ComPtr<IQTimeScale>& out) const
{
    SHORT unit = 0, size = 1;
    template_->get_TimeUnit(&unit);
    template_->get_TimeScale(&size);
    const bool days = unit == 0 && size == 1;
    if (!days) {
        template_->put_TimeUnit(0);
        template_->put_TimeScale(1);
    }
    platform::ComPtr<IUnknown> made;
    HRESULT hr = template_->CreateQTimeScale(made.put());
    // Restored before hr is examined, so a failed creation leaves the template's unit and size
    // untouched as well.
    if (!days) {
        template_->put_TimeUnit(unit);
        template_->put_TimeScale(size);
    }
    if (SUCCEEDED(hr)) hr = made ? made->QueryInterface(out.put()) : E_POINTER;
    return hr;
}

// ---- keeping in step ----------------------------------------------------------------------------

void TermCalculator::set_template_dates()
{
    template_->put_StartDate(f_.start);
    template_->put_EndDate(f_.end);
}

// GetWorkDays is given the day after the last one, so that the last day itself is counted. Without
// a scale, or when the call fails, the answer is 0.
LONG TermCalculator::work_days_between(DATE from, DATE to_inclusive) const
{
    LONG n = 0;
    if (!working_ || FAILED(working_->GetWorkDays(from, to_inclusive + 1, &n))) return 0;
    return n;
}

// The dates go to the template first, because the scale is built or updated from it; both counts
// are then read back from the scale. That overwrites a typed count, which is why pending_ ends
// false and master_changed saves the working days beforehand. Without a scale, days comes from the
// dates and work_days stays as it was.
bool TermCalculator::keep_in_step()
{
    if (!template_) return false;
    template_->put_IsHappy(f_.happy);
    set_template_dates();
    bool followed = true;
    if (is_new_) {
        platform::ComPtr<IQTimeScale> scale;
        if (SUCCEEDED(create_day_scale(scale)))
            working_ = scale;
        else
            followed = false;  // the last working time scale stays
    } else if (working_) {
        // The flag is up just for the update, so editing leaves the template unmarked; apply is
        // where it stays raised.
        template_->put_IsDirty(1);
        followed = SUCCEEDED(template_->UpdateQTimeScale(working_.get()));
        template_->put_IsDirty(0);
    }
    if (working_) {
        working_->get_Days(&f_.days);
        f_.work_days = work_days_between(f_.start, f_.end);
    } else {
        f_.days = static_cast<LONG>(day_span(f_.start, f_.end) + 1);
    }
    pending_ = false;
    return followed;
}

void TermCalculator::recalculate_and_validate()
{
    if (!keep_in_step()) MessageBox(owner, strings::kTermRefused, strings::kCaption, MB_ICONINFORMATION);
    if (day_span(f_.start, f_.end) + 1 > kMaxSlots) {
        MessageBox(owner, strings::kTermRefused, strings::kCaption, MB_ICONINFORMATION);
        if (working_) {
            DATE end = f_.end;
            working_->get_EndDate(&end);
            // The scale's end may carry a time of day, while the fields hold midnights.
            f_.end = std::floor(end);
            template_->put_EndDate(f_.end);
        }
    }
}

// Reports but corrects nothing; bringing the count into range is left to the caller. 32000 slots
// pass, 0 and 32001 fail. error_code_ keeps the last failure, and a later success does not clear
// it.
bool TermCalculator::validate(int code, long long slots)
{
    if (slots >= 1 && slots <= kMaxSlots) return true;
    error_code_ = code;
    if (post_error) post_error(code);
    return false;
}

// Working days in slots; a count that no term of the limit could hold counts as one too many.
long long TermCalculator::working_slots() const
{
    if (f_.work_days > kMaxSlots) return kMaxSlots + 1;
    return static_cast<long long>(f_.work_days) * slots_per_day();
}

void TermCalculator::update_moved_holidays()
{
    if (!f_.happy || !working_) return;
    platform::ComPtr<IUnknown> master;
    platform::ComPtr<IYMaster> year;
    if (SUCCEEDED(working_->get_YearMaster(master.put())) && master && SUCCEEDED(master->QueryInterface(year.put()))) {
        SHORT count = 0;
        // Loads the moved holidays when the year master reports none; a master that has some is
        // left as it is.
        if (SUCCEEDED(year->get_HappyCount(&count)) && count == 0) year->ReloadHappyMonday();
    }
    working_->put_IsHappy(1);
    working_->_updateHappy();
}

// Fits the count into 1 to max_days: 0 becomes 1, and with 1-hour slots 1334 (32016 slots) becomes
// 1333 (31992).
void TermCalculator::calendar_days_entered()
{
    LONG n = std::max<LONG>(f_.days, 1);
    if (static_cast<long long>(n) * slots_per_day() > kMaxSlots) n = max_days();
    f_.days = n;
    if (!working_) {
        // Both end days count, so 10 days from the 1st end on the 10th. work_days stays, as there
        // is no scale to count with.
        f_.end = f_.start + (n - 1);
        return;
    }
    working_->put_Days(n);
    DATE end = f_.end;
    working_->get_EndDate(&end);
    f_.end = std::floor(end);
    // Has to precede the count, which would otherwise miss the moved holidays.
    update_moved_holidays();
    f_.work_days = work_days_between(f_.start, f_.end);
}

void TermCalculator::working_days_entered()
{
    if (!working_) return;
    const LONG n = std::max<LONG>(f_.work_days, 1);
    // Has to precede SetWorkDays, since the holidays decide how far the term must stretch to hold
    // n working days.
    update_moved_holidays();
    working_->SetWorkDays(n);
    DATE start = f_.start, end = f_.end;
    working_->get_StartDate(&start);
    working_->get_EndDate(&end);
    end = std::floor(end);
    const LONG limit = max_days();
    bool limited = false;
    if (f_.unit == 1 || f_.unit == 2) {
        const long long span = day_span(start, end) + 1;
        // n working days cannot fit into fewer than n calendar days, so a shorter span is treated
        // like one over the limit.
        if (span > limit || span < n) {
            limited = true;
            f_.end = f_.start + (limit - 1);
            f_.work_days = work_days_between(f_.start, f_.end);
        }
    } else {
        // With day slots the result is checked by recounting: fewer working days than asked for
        // means the scale stopped short.
        const LONG counted = work_days_between(f_.start, end);
        if (counted < n) {
            limited = true;
            f_.work_days = counted;
            f_.end = f_.start + (limit - 1);
        }
    }
    if (!limited) {
        f_.end = end;
        working_->get_Days(&f_.days);
    } else {
        f_.days = limit;
    }
}

void TermCalculator::apply_active_entry()
{
    if (f_.calendar_mode)
        calendar_days_entered();
    else
        working_days_entered();
    // Brings the scale in step with the new dates once more and rereads both counts from it.
    if (f_.happy) keep_in_step();
    pending_ = false;
}

void TermCalculator::mark_changed()
{
    if (initialising_) return;
    const bool first = !changed_;
    changed_ = true;
    if (first && on_changed) on_changed();
}

// ---- control events -------------------------------------------------------------------------------

void TermCalculator::name_changed(std::u16string name)
{
    f_.name = std::move(name);
    mark_changed();
}

void TermCalculator::first_day_changed(DATE day)
{
    day = std::floor(day);
    const long long moved = day_span(f_.start, day);
    // With 1 to 10 April, a start of 3 April gives 3 to 12 April; an earlier start leaves the last
    // day alone and the term grows.
    if (moved > 0) f_.end += static_cast<double>(moved);  // a later start keeps the length
    f_.start = day;
    set_template_dates();
    validate(1, (day_span(f_.start, f_.end) + 1) * slots_per_day());
    keep_in_step();
    mark_changed();
}

void TermCalculator::last_day_changed(DATE day)
{
    day = std::floor(day);
    // A day before the first is raised to it, so the term keeps at least one day.
    f_.end = day < f_.start ? f_.start : day;
    set_template_dates();
    validate(2, (day_span(f_.start, f_.end) + 1) * slots_per_day());
    keep_in_step();
    mark_changed();
}

// Stores the number unchecked and leaves the dates alone; the range is dealt with when the count
// is applied.
void TermCalculator::days_typed(LONG days)
{
    f_.days = days;
    pending_ = true;
    mark_changed();
}

void TermCalculator::work_days_typed(LONG days)
{
    f_.work_days = days;
    pending_ = true;
    mark_changed();
}

void TermCalculator::calculate()
{
    // Checked before applying, because apply_active_entry pulls the count into range and nothing
    // would be left to report.
    if (f_.calendar_mode)
        validate(3, static_cast<long long>(f_.days) * slots_per_day());
    else
        validate(4, working_slots());
    apply_active_entry();
    mark_changed();
}

void TermCalculator::set_mode(int calendar_mode)
{
    f_.calendar_mode = calendar_mode ? 1 : 0;
    mark_changed();
}

void TermCalculator::unit_changed(SHORT unit)
{
    f_.unit = unit;
    // Size 1 is offered for all units, so the old unit's size is never carried into a list that
    // lacks it.
    slot_size_changed(1);
}

void TermCalculator::slot_size_changed(SHORT size)
{
    f_.slot_size = size;
    if (validate(5, static_cast<long long>(f_.days) * slots_per_day())) {
        keep_in_step();
    } else {
        // 30 days in 1-minute slots make 43200, so the count drops to 22 and the last day follows
        // it.
        f_.days = max_days();
        calendar_days_entered();
    }
    mark_changed();
}

// In working-day mode the working days stay as entered and the last day moves to hold them
// under the new master.
void TermCalculator::master_changed()
{
    const LONG entered = f_.work_days;
    keep_in_step();
    if (!f_.calendar_mode) {
        f_.work_days = entered;
        validate(4, working_slots());
        working_days_entered();
    }
}

void TermCalculator::year_master_changed(SHORT index)
{
    f_.year_index = index;
    template_->put_YearMasterID(index);
    master_changed();
    mark_changed();
}

void TermCalculator::week_master_changed(SHORT index)
{
    f_.week_index = index;
    template_->put_WeekMasterID(index);
    master_changed();
    mark_changed();
}

void TermCalculator::happy_changed(bool on)
{
    f_.happy = on ? 1 : 0;
    template_->put_IsHappy(f_.happy);
    template_->put_YearMasterID(f_.year_index);
    calculate();
}

// ---- Apply ---------------------------------------------------------------------------------------

HRESULT TermCalculator::apply()
{
    if (!template_) return E_UNEXPECTED;
    if (!changed_) {
        MessageBox(owner, strings::kNothingChanged, strings::kCaption64, MB_ICONINFORMATION);
        return S_OK;
    }
    // This and the next value are taken before apply_active_entry, which clamps the count and
    // clears pending_.
    const long long slots = f_.calendar_mode ? static_cast<long long>(f_.days) * slots_per_day() : working_slots();
    const bool was_pending = pending_;
    apply_active_entry();
    if (slots < 1 || slots > kMaxSlots) {
        error_code_ = 1;
        if (post_error) post_error(1);
        return E_FAIL;
    }
    // Values recalculated from a typed count are shown first; a second Apply confirms them.
    if (was_pending) {
        recalculate_and_validate();
        return E_UNEXPECTED;
    }
    // The new length in slots must reach data_max_, which start read from the template of an
    // existing project.
    if (!is_new_ && static_cast<long long>(f_.days) * slots_per_day() < data_max_) {
        MessageBox(owner, strings::kDataInTheWay, strings::kCaption64, MB_ICONERROR);
        return E_UNEXPECTED;
    }
    recalculate_and_validate();
    platform::Bstr name(f_.name);
    template_->put_Name(name.get());
    template_->put_StartDate(f_.start);
    template_->put_EndDate(f_.end);
    if (is_new_) {
        // Until here the chosen unit and slot size lived in f_ alone; edits do not leave them in
        // the template.
        template_->put_TimeUnit(f_.unit);
        template_->put_TimeScale(f_.slot_size);
        template_->put_YearMasterID(f_.year_index);
        template_->put_WeekMasterID(f_.week_index);
    }
    // Must follow recalculate_and_validate, which lowers this flag again for an existing project
    // through keep_in_step.
    template_->put_IsDirty(1);
    template_->put_IsHappy(f_.happy);
    // From here an Apply without further edits reports that nothing changed, and the next edit
    // calls on_changed again.
    changed_ = false;
    return S_OK;
}

}  // namespace spanset
