#pragma once
// TermCalculator: the arithmetic and checks of the term page, apart from its window. It keeps
// what the page's fields show (name, first and last day, calendar and working days, unit, slot
// size, masters, moved holidays), a working time scale in step with them, so that calendar days
// and working days convert into each other, and writes the term back into the template on
// Apply. The page hands each control event to it and shows its fields; a test drives it the
// same way without a window, against a real time scale.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

#include <chronoruler/iqtimescale.h>
#include <functional>
#include <span>
#include <spanset/iprojtemplate.h>
#include <string>

namespace spanset {

// What the page's controls show.
struct TermFields {
    std::u16string name;
    DATE start = 0;
    DATE end = 0;
    LONG days = 0;          // calendar days (1045)
    LONG work_days = 0;     // working days (1046)
    int calendar_mode = 1;  // 1: the length is given in calendar days, 0: in working days
    SHORT unit = 0;
    // The slot size counted with; when the list does not offer it (a template's 5-minute slots),
    // the list shows no selection and the template's own size still counts.
    SHORT slot_size = 1;
    SHORT week_index = -1;
    SHORT year_index = -1;
    LONG happy = 0;
};

// The slot sizes the page offers for a unit ("1" only for days; no 5 for minutes).
std::span<const SHORT> offered_slot_sizes(SHORT unit);

class TermCalculator {
public:
    // The largest number of slots a term may hold.
    static constexpr long long kMaxSlots = 32000;

    TermCalculator();

    // Shows the message of a limit error (codes 1 to 5). The page defers it through a posted
    // command; by default it is shown at once.
    std::function<void(int code)> post_error;
    // Called on the first change after initialisation or Apply (the page reports itself dirty).
    std::function<void()> on_changed;
    // Owner of the message boxes.
    HWND owner = nullptr;

    // Opening: finds the template and the project's time scale among the objects and reads the
    // template into the fields. False without a template.
    bool load(std::span<IUnknown* const> objects);
    // After the controls were filled: makes the working time scale and recalculates. Answers
    // whether the page runs Apply once now (an existing project with its time scale).
    bool start();
    // The end of opening: nothing counts as changed.
    void finish_open() { changed_ = false; }

    // Control events.
    void name_changed(std::u16string name);
    void first_day_changed(DATE day);
    void last_day_changed(DATE day);
    void days_typed(LONG days);
    void work_days_typed(LONG days);
    void calculate();
    void set_mode(int calendar_mode);
    void unit_changed(SHORT unit);
    void slot_size_changed(SHORT size);
    void year_master_changed(SHORT index);
    void week_master_changed(SHORT index);
    void happy_changed(bool on);

    // S_OK (written, or nothing to write), E_FAIL (a length beyond the limits) or E_UNEXPECTED
    // (recalculated values to confirm, or a term shorter than the project's data).
    HRESULT apply();

    // The message of a limit error code (1 to 5), shown as the posted command does.
    void show_limit_message(int code) const;

    const TermFields& fields() const { return f_; }
    bool pending() const { return pending_; }
    bool changed() const { return changed_; }
    bool is_new() const { return is_new_ != 0; }
    // The unit, slot size and master boxes can be used (a new project).
    bool boxes_enabled() const { return is_new_ || !project_scale_; }
    int error_code() const { return error_code_; }
    IProjTemplate* proj_template() const { return template_.get(); }
    IQTimeScale* working_scale() const { return working_.get(); }

    long long slots_per_day() const;
    LONG max_days() const;

private:
    bool make_working_scale();
    HRESULT create_day_scale(platform::ComPtr<IQTimeScale>& out) const;
    void master_changed();
    // Keeps the template and the working time scale in step with the fields; false when the
    // time scale could not follow.
    bool keep_in_step();
    void recalculate_and_validate();
    bool validate(int code, long long slots);
    long long working_slots() const;
    void calendar_days_entered();
    void working_days_entered();
    void update_moved_holidays();
    // The day count of the active mode applied, the way "計算" does.
    void apply_active_entry();
    void set_template_dates();
    void mark_changed();
    LONG work_days_between(DATE from, DATE to_inclusive) const;

    platform::ComPtr<IProjTemplate> template_;
    platform::ComPtr<IQTimeScale> project_scale_;
    platform::ComPtr<IQTimeScale> working_;
    TermFields f_;
    LONG is_new_ = 1;
    LONG data_min_ = 0;
    LONG data_max_ = 0;
    bool pending_ = true;
    bool initialising_ = true;
    bool changed_ = false;
    int error_code_ = 0;
};

}  // namespace spanset
