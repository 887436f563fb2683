/*
 * Builds the term page and moves values between its controls and a TermCalculator. Opening loads
 * the template from the page's objects into the calculator, fills the boxes and shows the fields.
 * After that, edits arrive through OnCommand and OnNotify, go to the calculator and mostly come
 * back to the screen through show_fields. The filling_ flag is raised while the page itself writes
 * to its controls, so that the notices this causes are not taken for edits. Edits are also passed
 * over while there is no template.
 */
#include "proj_new_prop.h"

#include <platform/com/variant.h>
#include <platform/ui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spanset_strings.h"

namespace spanset {

using namespace platform::ui;

namespace {

// The labels share this id because no code looks them up, unlike the error target, which is a
// Static too.
constexpr int kLabel = -1;

DialogTemplate term_template()
{
    using K = CProjNewProp;
    namespace s = strings;
    DialogTemplate t;
    t.cx = 230;
    t.cy = 175;
    // WS_GROUP stands on the calendar radio alone, so the working radio further down is in the
    // same group and the two exclude each other. The height of 100 given to the combo boxes
    // includes their dropped list.
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 5, 216, 9, s::kPageHeading, SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 22, 60, 9, s::kNameLabel, SS_LEFT),
        control(K::kName, ControlKind::Edit, 70, 20, 150, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 7, 38, 60, 9, s::kStartLabel, SS_LEFT),
        control(K::kStart, ControlKind::DateTimePicker, 70, 36, 80, 12, {}, DTS_SHORTDATEFORMAT | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 54, 60, 9, s::kEndLabel, SS_LEFT),
        control(K::kEnd, ControlKind::DateTimePicker, 70, 52, 80, 12, {}, DTS_SHORTDATEFORMAT | WS_TABSTOP),
        control(K::kCalendarRadio, ControlKind::Button, 7, 70, 60, 10, s::kCalendarDays,
                BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        control(K::kDays, ControlKind::Edit, 70, 69, 40, 12, {}, ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 114, 71, 20, 9, s::kDaysSuffix, SS_LEFT),
        control(K::kWorkingRadio, ControlKind::Button, 7, 86, 60, 10, s::kWorkingDays, BS_AUTORADIOBUTTON),
        control(K::kWorkDays, ControlKind::Edit, 70, 85, 40, 12, {}, ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 114, 87, 20, 9, s::kDaysSuffix, SS_LEFT),
        control(K::kCalculate, ControlKind::Button, 140, 76, 40, 14, s::kCalculate, WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 104, 60, 9, s::kTimeGrid, SS_LEFT),
        control(K::kSlotSize, ControlKind::ComboBox, 70, 102, 40, 100, {}, CBS_DROPDOWNLIST | WS_TABSTOP),
        control(K::kUnit, ControlKind::ComboBoxEx, 114, 102, 60, 100, {}, CBS_DROPDOWNLIST | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 120, 60, 9, s::kYearMasterLabel, SS_LEFT),
        control(K::kYearMaster, ControlKind::ComboBoxEx, 70, 118, 120, 100, {}, CBS_DROPDOWNLIST | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 136, 60, 9, s::kWeekMasterLabel, SS_LEFT),
        control(K::kWeekMaster, ControlKind::ComboBoxEx, 70, 134, 120, 100, {}, CBS_DROPDOWNLIST | WS_TABSTOP),
        control(K::kHappy, ControlKind::Button, 70, 152, 100, 10, s::kHappyMonday, BS_AUTOCHECKBOX | WS_TABSTOP),
        // The yearly master flags only the holidays of a fixed day; the others hang on the box.
        control(kLabel, ControlKind::Static, 7, 164, 220, 9, s::kHappyMondayCovers, SS_LEFT),
        control(K::kErrorTarget, ControlKind::Static, 190, 152, 30, 9, s::kErrorTarget, SS_LEFT),
    };
    // back() is the error target, so that entry must stay last in the list. It serves as an
    // address for posted commands and is not meant to be seen.
    t.controls.back().hidden = true;
    return t;
}

// Drops the time of day, so that a picker's value compares equal to a whole day: 2024-05-10 15:30
// gives 45422.0. A time that does not convert gives 0, the DATE of 1899-12-30.
DATE to_date(const SYSTEMTIME& st)
{
    SYSTEMTIME day = st;
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    DATE d = 0;
    return SystemTimeToVariantTime(&day, &d) ? d : 0;
}

}  // namespace

CProjNewProp::CProjNewProp() : PropertyPageImpl(term_template(), strings::kPageTitle, strings::kPageDoc) {}

// The order counts: load the template, fill the boxes, start the calculator, show the fields, and
// apply after that. When load fails the dialog still opens, with its boxes unfilled.
BOOL CProjNewProp::OnInitDialog()
{
    // The new calculator drops what an earlier opening left, and with it the owner and callbacks,
    // so these are set after this line.
    calc_ = TermCalculator();
    calc_.owner = hwnd();
    // Limit messages are shown after the event that caused them has finished.
    calc_.post_error = [this](int) {
        // Posting puts the command in the queue, and it returns through OnCommand. The code passed
        // to this callback is dropped, because OnCommand asks the calculator for it again.
        PostMessage(hwnd(), WM_COMMAND, MAKEWPARAM(kErrorTarget, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(kErrorTarget)));
    };
    calc_.on_changed = [this] { SetDirty(true); };

    std::vector<IUnknown*> objects;
    // The local vector hides the page's objects(), hence the this->. The vector holds plain
    // pointers and owns no references.
    for (const auto& object : this->objects())
        objects.push_back(object.get());
    if (!calc_.load(objects)) return TRUE;

    // A ComboBoxEx does not take over its image list, so the page keeps it in images_ while the
    // boxes draw from it.
    images_ = make_term_images();
    for (int id : {kUnit, kYearMaster, kWeekMaster})
        SendDlgItemMessage(id, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));

    // Setting the text of an edit sends EN_CHANGE just as typing does, so the flag goes up before
    // the first write.
    filling_ = true;
    const TermFields& f = calc_.fields();
    SetDlgItemText(kName, f.name);
    fill_units();
    fill_slot_sizes();
    calc_.proj_template()->SetYearComboBox(GetDlgItem(kYearMaster));
    calc_.proj_template()->SetWeekComboBox(GetDlgItem(kWeekMaster));
    // The selections follow the filling, because an index without an item leaves a box unselected.
    SendDlgItemMessage(kYearMaster, CB_SETCURSEL, static_cast<WPARAM>(f.year_index));
    SendDlgItemMessage(kWeekMaster, CB_SETCURSEL, static_cast<WPARAM>(f.week_index));
    CheckDlgButton(kHappy, f.happy ? BST_CHECKED : BST_UNCHECKED);
    // The pickers report no focus of their own: their input method stays closed.
    set_ime(kStart, false);
    set_ime(kEnd, false);
    filling_ = false;

    // start runs before show_fields, so that the controls first show the fields as start leaves
    // them. Its answer decides whether the page applies itself below.
    const bool apply_now = calc_.start();
    if (!calc_.boxes_enabled())
        for (int id : {kYearMaster, kWeekMaster, kUnit, kSlotSize})
            EnableDlgItem(id, false);
    show_fields();
    // An existing project's page is applied once as it opens; nothing has been changed by then,
    // so that Apply only answers "修正はありませんでした".
    if (apply_now) Apply();
    calc_.finish_open();
    // A dirty mark raised while opening does not come from the user, so the page ends up clean.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CProjNewProp::fill_units()
{
    SendDlgItemMessage(kUnit, CB_RESETCONTENT);
    // An item's index is the unit value itself, 0 to 2, so OnCommand can pass the selection on as
    // the unit without a lookup.
    for (int i = 0; i < 3; ++i) {
        std::u16string text = strings::kUnitNames[i];
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY;
        item.iItem = i;
        item.pszText = text.data();
        item.iImage = item.iSelectedImage = kImageUnit;
        item.iOverlay = kOverlay;
        SendDlgItemMessage(kUnit, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendDlgItemMessage(kUnit, CB_SETCURSEL, static_cast<WPARAM>(calc_.fields().unit));
}

// The sizes offered for the unit, the present one selected; a size the list does not offer
// leaves it without a selection.
void CProjNewProp::fill_slot_sizes()
{
    const TermFields& f = calc_.fields();
    SendDlgItemMessage(kSlotSize, CB_RESETCONTENT);
    const auto sizes = offered_slot_sizes(f.unit);
    int selected = -1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string digits = std::to_string(sizes[i]);
        // The digits are plain ASCII, so widening them one by one gives valid UTF-16.
        const std::u16string text(digits.begin(), digits.end());
        SendDlgItemMessage(kSlotSize, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (sizes[i] == f.slot_size) selected = static_cast<int>(i);
    }
    SendDlgItemMessage(kSlotSize, CB_SETCURSEL, static_cast<WPARAM>(selected));
    // The template accepts no size but 1 for unit 0, so there is nothing to choose and the box is
    // closed.
    EnableDlgItem(kSlotSize, f.unit != 0 && calc_.boxes_enabled());
}

// Leaves the picker alone when it already shows the day, whatever its time of day. A day that does
// not convert to a SYSTEMTIME leaves the picker as it was.
void CProjNewProp::set_date(int id, DATE day)
{
    SYSTEMTIME shown{};
    if (SendDlgItemMessage(id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)) == GDT_VALID &&
        to_date(shown) == day)
        return;
    SYSTEMTIME st{};
    if (VariantTimeToSystemTime(day, &st))
        SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// Skips the write when the edit already reads as the value, so the caret stays put and a typed
// "007" is not rewritten for 7. An empty edit reads as 0 with ok false, so a value of 0 is still
// written into it.
void CProjNewProp::set_number(int id, LONG value)
{
    BOOL ok = FALSE;
    if (GetDlgItemInt(id, &ok) == value && ok) return;
    SetDlgItemInt(id, value);
}

// A context that was obtained must be released for the same window. A control without one is
// passed over.
void CProjNewProp::set_ime(int id, bool open)
{
    HWND item = GetDlgItem(id);
    if (HIMC context = ImmGetContext(item)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(item, context);
    }
}

// The flag is lowered at the end and not restored, so a caller that raised it itself must raise it
// again after this call.
void CProjNewProp::show_fields()
{
    filling_ = true;
    const TermFields& f = calc_.fields();
    // This runs after each change of the name, and rewriting equal text would throw the caret back
    // to the start while the user types.
    if (GetDlgItemText(kName) != f.name) SetDlgItemText(kName, f.name);
    set_date(kStart, f.start);
    set_date(kEnd, f.end);
    set_number(kDays, f.days);
    set_number(kWorkDays, f.work_days);
    CheckRadioButton(kCalendarRadio, kWorkingRadio, f.calendar_mode ? kCalendarRadio : kWorkingRadio);
    // The mode opens one of the two count edits and closes the other.
    EnableDlgItem(kDays, f.calendar_mode != 0);
    EnableDlgItem(kWorkDays, f.calendar_mode == 0);
    EnableDlgItem(kCalculate, calc_.pending());
    filling_ = false;
}

// The error target and the focus notices are handled before the test of filling_ and the template,
// so they work in any state of the page. A handled edit leaves the switch for show_fields at the
// end, except a typed day count.
bool CProjNewProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kErrorTarget) {
        calc_.show_limit_message(calc_.error_code());
        return true;
    }
    if (code == EN_SETFOCUS && (id == kName || id == kDays || id == kWorkDays)) {
        set_ime(id, id == kName);
        return true;
    }
    if (filling_ || !calc_.proj_template()) return PropertyPageImpl::OnCommand(id, code, control);
    // CB_GETCURSEL answers -1 when nothing is selected, and the cast keeps that value for the
    // cases to test.
    const auto selection = [&](int box) { return static_cast<SHORT>(SendDlgItemMessage(box, CB_GETCURSEL)); };
    switch (id) {
    case kName:
        if (code != EN_CHANGE) return false;
        calc_.name_changed(GetDlgItemText(kName));
        break;
    case kDays:
    case kWorkDays:
        if (code != EN_CHANGE) return false;
        if (id == kDays)
            calc_.days_typed(static_cast<LONG>(GetDlgItemInt(kDays)));
        else
            calc_.work_days_typed(static_cast<LONG>(GetDlgItemInt(kWorkDays)));
        // Returns without show_fields, so a half-typed count is not overwritten. Opening the
        // button lets the user say when the count is complete; until then an emptied edit is
        // passed on as 0.
        EnableDlgItem(kCalculate, true);
        return true;
    case kCalculate:
        if (code != BN_CLICKED) return false;
        calc_.calculate();
        break;
    case kCalendarRadio:
    case kWorkingRadio:
        if (code != BN_CLICKED) return false;
        calc_.set_mode(id == kCalendarRadio ? 1 : 0);
        break;
    case kUnit:
        if (code != CBN_SELCHANGE || selection(kUnit) < 0) return false;
        calc_.unit_changed(selection(kUnit));
        // The sizes on offer depend on the unit, so the list is rebuilt once the calculator has
        // taken the new one.
        fill_slot_sizes();
        break;
    case kSlotSize: {
        if (code != CBN_SELCHANGE) return false;
        // This is the call that filled the box, asked with the calculator's present unit, so the
        // selected position finds the same size here.
        const auto sizes = offered_slot_sizes(calc_.fields().unit);
        const SHORT at = selection(kSlotSize);
        if (at < 0 || static_cast<std::size_t>(at) >= sizes.size()) return false;
        calc_.slot_size_changed(sizes[static_cast<std::size_t>(at)]);
        break;
    }
    case kYearMaster:
    case kWeekMaster:
        if (code != CBN_SELCHANGE || selection(id) < 0) return false;
        if (id == kYearMaster)
            calc_.year_master_changed(selection(id));
        else
            calc_.week_master_changed(selection(id));
        break;
    case kHappy:
        if (code != BN_CLICKED) return false;
        calc_.happy_changed(IsDlgButtonChecked(kHappy) == BST_CHECKED);
        break;
    default:
        return PropertyPageImpl::OnCommand(id, code, control);
    }
    show_fields();
    return true;
}

bool CProjNewProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm || (id != kStart && id != kEnd)) return PropertyPageImpl::OnNotify(id, nm, result);
    if (nm->code == NM_SETFOCUS) {
        set_ime(id, false);
        return true;
    }
    if (nm->code != DTN_DATETIMECHANGE || filling_ || !calc_.proj_template()) return false;
    // The notice carries the new date, so the picker is not read back.
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(nm);
    if (change->dwFlags != GDT_VALID) return false;
    const DATE day = to_date(change->st);
    if (id == kStart)
        calc_.first_day_changed(day);
    else
        calc_.last_day_changed(day);
    show_fields();
    return true;
}

HRESULT CProjNewProp::Apply()
{
    if (!calc_.proj_template()) return S_OK;
    const HRESULT hr = calc_.apply();
    // The fields are shown whatever apply answered. The dirty mark goes on exactly S_OK, so
    // S_FALSE or a failure leaves the page's edits marked.
    show_fields();
    if (hr == S_OK && IsDirty()) SetDirty(false);
    return hr;
}

}  // namespace spanset
