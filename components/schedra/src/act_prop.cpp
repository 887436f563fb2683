/*
 * Runs the property page that shows one activity's dates, duration, cost, progress, name and
 * address and writes them back. Opening the page reads the activity and its document's time scale
 * into members and fills the controls from them. The controls' notices then update the members and
 * mark the page dirty, and OnApply checks the dates and puts the members into the activity. An
 * initialising state brackets the page's own filling, so that the notices it causes are not taken
 * for edits. The time unit steers much of the logic: dates are limited and terms recomputed only
 * when it is 0, the day unit.
 */
#include "act_prop.h"

#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/ui.h>
#include <platform/ui/controls.h>
#include <platform/ui/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <rostelstore/rostelstore.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojnode.h>

#include "date_order.h"
#include "item_helpers.h"
#include "net_geometry.h"
#include "schedra_strings.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace act_page {

using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CActProp;

// The id of the fixed captions, which this code does not address again. A control that is read or
// set needs an id of its own.
constexpr int kLabel = -1;
constexpr std::u16string_view kTitle = u"標準";
constexpr std::u16string_view kLinkedWorking = u"連動[実]";
constexpr std::u16string_view kLinkedCalendar = u"連動[暦]";
constexpr std::u16string_view kUnitNames[] = {u"日間", u"時間", u"分間"};
// Dates count in days, so half a second is about 0.0000058. whole_days uses it to absorb rounding
// errors in a difference.
constexpr double kHalfSecond = 0.5 / 86400.0;

platform::ui::DialogTemplate act_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // Push-like check boxes that switch themselves, so a click handler finds the new state already
    // set when it asks for it.
    const DWORD pushlike = BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 8, 32, 8, u"項目名：", SS_LEFT),
        control(K::kItemName, ControlKind::Static, 40, 8, 150, 8, {}, SS_LEFT),
        control(kLabel, ControlKind::Static, 200, 8, 16, 8, u"ID：", SS_LEFT),
        control(K::kId, ControlKind::Static, 216, 8, 62, 8, {}, SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 24, 32, 8, u"作業名：", SS_LEFT),
        control(K::kName, ControlKind::ComboBoxEx, 40, 22, 214, 150, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(K::kHeading, ControlKind::Button, 258, 21, 20, 14, u"補", WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 42, 32, 8, u"自：", SS_LEFT),
        control(K::kStart, ControlKind::DateTimePicker, 40, 40, 160, 12, {}, DTS_LONGDATEFORMAT | WS_TABSTOP),
        control(K::kCalendarTerm, ControlKind::Static, 210, 42, 68, 8, u"0000日間", SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 58, 32, 8, u"至：", SS_LEFT),
        control(K::kEnd, ControlKind::DateTimePicker, 40, 56, 160, 12, {}, DTS_LONGDATEFORMAT | WS_TABSTOP),
        control(K::kWorkingTerm, ControlKind::Static, 210, 58, 68, 8, u"0000日間", SS_LEFT),
        control(K::kVertical, ControlKind::Button, 40, 74, 36, 14, u"縦書", pushlike),
        control(K::kFixed, ControlKind::Button, 80, 74, 36, 14, u"固定", pushlike),
        control(K::kHoliday, ControlKind::Button, 120, 74, 36, 14, u"休日", pushlike),
        control(kLabel, ControlKind::Static, 7, 96, 32, 8, u"所要：", SS_LEFT),
        control(K::kDuration, ControlKind::Edit, 40, 94, 40, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kSpin, ControlKind::UpDown, 80, 94, 10, 12, {}, 0),
        control(K::kUnit, ControlKind::Static, 94, 96, 24, 8, u"日間", SS_LEFT),
        control(K::kLinked, ControlKind::Button, 124, 95, 60, 10, u"実働", BS_AUTOCHECKBOX | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 114, 32, 8, u"費用：", SS_LEFT),
        control(K::kCost, ControlKind::Edit, 40, 112, 90, 12, {}, edit | ES_RIGHT, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::GroupBox, 7, 128, 271, 32, u"進捗率："),
        control(kLabel, ControlKind::Static, 14, 143, 12, 8, u"0%", SS_LEFT),
        control(K::kRatioBar, ControlKind::TrackBar, 28, 140, 150, 14, {}, TBS_HORZ | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 180, 143, 20, 8, u"100%", SS_LEFT),
        control(K::kRatio, ControlKind::Edit, 214, 141, 30, 12, {}, edit | ES_RIGHT, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 246, 143, 10, 8, u"％", SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 168, 24, 8, u"URL：", SS_LEFT),
        control(K::kUrl, ControlKind::Edit, 32, 166, 204, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kCurrent, ControlKind::Button, 240, 165, 38, 14, u"カレント", WS_TABSTOP),
    };
    return t;
}

std::u16string widen(const std::string& text)
{
    // Each char becomes one UTF-16 unit, which is right for ASCII only. The callers pass formatted
    // numbers and hexadecimal digits.
    return std::u16string(text.begin(), text.end());
}
std::u16string format_int(const char* format, long value)
{
    char buffer[64];
    // The format must take exactly one long. A result longer than the buffer would be cut, not
    // overrun it.
    std::snprintf(buffer, sizeof buffer, format, value);
    return widen(buffer);
}
// The count followed by its unit ("%d日間", "%d時間", "%d分間").
std::u16string count_text(long value, int unit)
{
    // The unit is used as an index without a check and must be 0 to 2; term_text sees to that for
    // the members.
    return widen(std::to_string(value)) + std::u16string(kUnitNames[unit]);
}

// The getter is passed as a member pointer, so name and URL share this code. The activity must not
// be null.
std::u16string bstr_text(IProjAct* act, HRESULT (IProjAct::*get)(BSTR*))
{
    platform::Bstr text;
    (act->*get)(text.put());
    return text.str();
}

// The text read as a number the way the C library reads it: leading blanks skipped, anything
// that is no number giving 0.
std::string ascii(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
LONG read_long(const std::u16string& text)
{
    return static_cast<LONG>(std::strtol(ascii(text).c_str(), nullptr, 10));
}
double read_double(const std::u16string& text)
{
    return std::strtod(ascii(text).c_str(), nullptr);
}

// The whole days from one date to the other: the difference on the continuous scale, half a
// second away from zero, then rounded toward zero.
LONG whole_days(DATE from, DATE to)
{
    // A difference of 2.999999 days, a rounding error short of 3, passes 3 with the half second
    // added and gives 3, while 2.5 gives 2. Negative differences are pushed the other way, so
    // -2.999999 gives -3.
    const double diff = ContinuousDays(to) - ContinuousDays(from);
    return static_cast<LONG>(std::trunc(diff + (diff < 0 ? -kHalfSecond : kHalfSecond)));
}

}  // namespace act_page

CActProp::CActProp()
    : NetPropPage(act_page::act_template(), std::u16string(act_page::kTitle), std::u16string(act_page::kTitle))
{}

CActProp::~CActProp()
{
    // The name box only borrows the image list, so the page has to destroy it.
    if (item_images_) ImageList_Destroy(item_images_);
}

void CActProp::read_act()
{
    act_ = first_object<IProjAct>();
    // The initialising state begins here, even without an activity, and lasts until OnInitDialog
    // has filled the controls and ends it.
    begin_initialising();
    if (!act_) return;
    IProjAct* a = act_.get();
    a->get_ActID(&id_);
    a->get_IsAccrossHoliday(&across_holidays_);
    a->get_Cost(&cost_);
    a->get_IsFix(&fixed_);
    a->get_IsVert(&vertical_);
    a->get_Work(&duration_);
    a->get_Ratio(&ratio_);
    a->get_Term(&calendar_term_);
    a->get_TermWithoutHoliday(&working_term_);
    a->get_IsWorkDays(&linked_);
    a->get_StartDate(&start_.value);
    start_.valid = true;
    a->get_EndDate(&end_.value);
    end_.valid = true;
    name_ = act_page::bstr_text(a, &IProjAct::get_Name);
    url_ = act_page::bstr_text(a, &IProjAct::get_URL);
}

void CActProp::read_time_scale()
{
    // A step of 1 and the day unit are the defaults, kept when there is no activity or its
    // document has no time scale.
    spin_step_ = 1;
    time_unit_ = 0;
    if (!act_) return;
    const auto scale = DocumentTimeScale(GetDocumentFromAct(act_.get()).get());
    if (!scale) return;
    scale->get_TimeUnit(&time_unit_);
    scale->get_TimeScale(&spin_step_);
}

void CActProp::choose_heading_source()
{
    heading_source_ = nullptr;
    if (!act_) return;
    const ComPtr<IUnknown> document = GetDocumentFromAct(act_.get());
    const SHORT master = CurrentSubMaster(document.get());
    // A current sub master takes precedence. With the index -1 the activity's own heading object
    // becomes the source instead.
    if (master != -1) {
        heading_source_ = SubMasterRoot(document.get(), master);
        // The current index names no master: the page goes without a heading source.
        if (!heading_source_) MessageBeep(0);
        return;
    }
    act_->get_HeadingObject(heading_source_.put());
}

std::u16string CActProp::term_text(LONG days) const
{
    // A unit outside 0 to 2 is shown as days, which keeps the index into the unit names in range.
    const int unit = time_unit_ >= 0 && time_unit_ <= 2 ? time_unit_ : 0;
    return act_page::count_text(days, unit);
}

void CActProp::show_date(int id, const PageDate& date)
{
    SYSTEMTIME st{};
    // The conversion is tried only for a valid date. If it fails, the picker is told there is no
    // date, not given a half-filled time.
    if (date.valid && VariantTimeToSystemTime(date.value, &st))
        SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    else
        SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

void CActProp::show_terms()
{
    SetDlgItemText(kCalendarTerm, term_text(calendar_term_));
    SetDlgItemText(kWorkingTerm, term_text(working_term_));
}

// The members are read before any control is set, because the unit, the heading source and the
// link flag decide how the controls are filled and which are enabled.
BOOL CActProp::OnInitDialog()
{
    read_act();
    read_time_scale();
    if (time_unit_ == 1 || time_unit_ == 2) {
        SetDlgItemText(kUnit, std::u16string(act_page::kUnitNames[time_unit_]));
        // The pickers are closed for hours and minutes, in line with update_terms and check_dates,
        // which handle dates only in the day unit.
        EnableDlgItem(kStart, false);
        EnableDlgItem(kEnd, false);
    }
    choose_heading_source();
    if (act_) {
        ComPtr<IUnknown> heading;
        act_->get_HeadingObject(heading.put());
        if (auto item = heading ? heading.query<IRostel>() : ComPtr<IRostel>()) {
            platform::Bstr name;
            item->get_Name(name.put());
            SetDlgItemText(kItemName, name.str());
        }
        browser_ = BrowserLinkOf(act_.get());
    }
    {
        // Eight hexadecimal digits of the 32-bit identifier: -1 shows as FFFFFFFF.
        char id[16];
        std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(id_)));
        SetDlgItemText(kId, act_page::widen(id));
    }
    HWND name_box = GetDlgItem(kName);
    // The limit matches the cut OnApply makes when it reads the name back.
    SendMessage(name_box, CB_LIMITTEXT, kTextLimit, 0);
    SetDlgItemText(kName, name_);
    SetDlgItemText(kUrl, url_);
    if (time_unit_ >= 0 && time_unit_ <= 2) {
        const std::u16string format(strings::kTimePickerFormat);
        for (int id : {kStart, kEnd})
            SendDlgItemMessage(id, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format.c_str()));
    }
    show_date(kStart, start_);
    show_date(kEnd, end_);
    item_images_ = CreateItemImages();
    SendMessage(name_box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(item_images_));
    if (heading_source_) {
        RefillHeadingBox(name_box, heading_source_.get());
        // The list's names may be longer than a typed name.
        SendMessage(name_box, CB_LIMITTEXT, 0, 0);
    }
    // Without a link to a browser there is no address to fetch, so the button is disabled.
    EnableDlgItem(kCurrent, browser_ != nullptr);
    {
        char cost[64];
        // The cost is shown without decimals and padded to ten places: 1500.4 appears as 1500
        // after six blanks. The blanks do no harm, since read_double skips them.
        std::snprintf(cost, sizeof cost, "%10.0f", cost_);
        SetDlgItemText(kCost, act_page::widen(cost));
    }
    // A stored duration below 1 is replaced by the working term: a duration of 0 with a working
    // term of 5 shows 5. The flag remembers this until filling is over, when the page can be
    // marked.
    const bool defaulted = duration_ < 1;
    if (defaulted) duration_ = working_term_;
    if (time_unit_ >= 0 && time_unit_ <= 2) show_terms();
    SetDlgItemText(kDuration, act_page::format_int("%ld", duration_));
    SendDlgItemMessage(kRatioBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    // The page size equals the step of 20 that OnScroll uses.
    SendDlgItemMessage(kRatioBar, TBM_SETPAGESIZE, 0, 20);
    SendDlgItemMessage(kRatioBar, TBM_SETPOS, TRUE, ratio_);
    SetDlgItemInt(kRatio, ratio_);
    CheckDlgButton(kFixed, fixed_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kVertical, vertical_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kHoliday, across_holidays_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kLinked, linked_ ? BST_CHECKED : BST_UNCHECKED);
    // A linked duration is derived from the dates, so typing and the arrows are closed while the
    // link is on.
    EnableDlgItem(kDuration, !linked_);
    EnableDlgItem(kSpin, !linked_);
    SetDlgItemText(kLinked, std::u16string(across_holidays_ ? act_page::kLinkedWorking : act_page::kLinkedCalendar));
    // The controls have their values by now; notices from here on count as edits.
    end_initialising();
    // A duration taken from the term is a change the page still has to write.
    if (defaulted) mark_dirty();
    return TRUE;
}

// Limits the dates to the document's time scale, then recomputes both terms and, where it applies,
// the duration. Marking the page dirty is left to the caller.
void CActProp::update_terms()
{
    if (time_unit_ != 0 || !act_) return;
    const auto scale = DocumentTimeScale(GetDocumentFromAct(act_.get()).get());
    if (!scale) return;
    DATE lo = 0, hi = 0;
    scale->get_StartDate(&lo);
    scale->get_EndDate(&hi);
    // Setting a picker may raise its change notice, which would lead back into this method. While
    // the page counts as initialising, OnNotify drops such notices.
    begin_initialising();
    if (start_.valid) {
        // On a scale from 1 to 30 April, a start of 28 March becomes 1 April and one of 3 May
        // becomes 30 April. The picker is set again only when the date had to move.
        if (DateLater(lo, start_.value)) {
            start_.value = lo;
            show_date(kStart, start_);
        }
        if (DateLater(start_.value, hi)) {
            start_.value = hi;
            show_date(kStart, start_);
        }
    }
    if (end_.valid) {
        if (DateLater(lo, end_.value)) {
            end_.value = lo;
            show_date(kEnd, end_);
        }
        if (DateLater(end_.value, hi)) {
            end_.value = hi;
            show_date(kEnd, end_);
        }
    }
    resume_handling();
    // Starting at 0 means a count that cannot be made shows as no working days.
    LONG working = 0;
    scale->GetWorkDays(start_.value, end_.value, &working);
    working_term_ = working;
    calendar_term_ = act_page::whole_days(start_.value, end_.value);
    // With 5 working days within 7 calendar days, a linked duration becomes 5 when the holiday
    // button is on and 7 when it is off. An unlinked duration of 1 or more stays as it was
    // entered.
    if (duration_ < 1 || linked_) duration_ = across_holidays_ ? working_term_ : calendar_term_;
    SetDlgItemText(kCalendarTerm, act_page::count_text(calendar_term_, 0));
    SetDlgItemText(kWorkingTerm, act_page::count_text(working_term_, 0));
    if (linked_) {
        // Changing the text raises the box's update notice, which outside this bracket would be
        // taken as typing and mark the page dirty.
        begin_initialising();
        SetDlgItemText(kDuration, act_page::format_int("%ld", duration_));
        resume_handling();
    }
}

// Limits the dates once more before they are written. False means there is no time scale to check
// them against, and OnApply then stops. Hours and minutes pass unchecked because their pickers are
// disabled.
bool CActProp::check_dates()
{
    if (time_unit_ != 0) return true;
    const auto scale = act_ ? DocumentTimeScale(GetDocumentFromAct(act_.get()).get()) : ComPtr<IQTimeScale>();
    if (!scale) return false;
    DATE lo = 0, hi = 0;
    scale->get_StartDate(&lo);
    scale->get_EndDate(&hi);
    // The upper limit is one day past the scale's end, so a date on the last day passes whatever
    // its time. With an end of 30 April at midnight, 30 April 15:00 is kept.
    hi = ContinuousDays(hi) + 1.0;
    for (PageDate* date : {&start_, &end_}) {
        if (!date->valid) continue;
        if (DateLater(lo, date->value)) date->value = lo;
        if (DateLater(date->value, hi)) date->value = hi;
    }
    return true;
}

void CActProp::set_ratio_text(int ratio)
{
    // Outside initialising, the text's update notice leads to ratio_typed, which stores the figure
    // and moves the bar. Setting the text is therefore enough to bring everything in step.
    SetDlgItemInt(kRatio, ratio);
}

void CActProp::ratio_typed()
{
    // An empty or unreadable text counts as 0, which is in range, so clearing the box raises no
    // beep.
    LONG ratio = act_page::read_long(GetDlgItemText(kRatio));
    if (ratio < 0) {
        MessageBeep(0);
        set_ratio_text(0);
        ratio = 0;
    } else if (ratio > 100) {
        MessageBeep(0);
        // Typing 150 beeps and writes 100 into the box. That raises a nested update notice, which
        // reads 100, finds it in range and returns, so the correction does not repeat.
        set_ratio_text(100);
        ratio = 100;
    }
    ratio_ = static_cast<SHORT>(ratio);
    // Setting the position by message sends no scroll notice, so the bar does not answer by
    // setting the text again.
    SendDlgItemMessage(kRatioBar, TBM_SETPOS, TRUE, ratio_);
}

void CActProp::holiday_clicked()
{
    across_holidays_ = IsDlgButtonChecked(kHoliday) == BST_CHECKED ? 1 : 0;
    SetDlgItemText(kLinked, std::u16string(across_holidays_ ? act_page::kLinkedWorking : act_page::kLinkedCalendar));
    // The holiday setting decides which of the two terms a linked duration follows, so it has to
    // be recomputed. An unlinked one is not affected.
    if (linked_) update_terms();
}

void CActProp::linked_clicked()
{
    linked_ = IsDlgButtonChecked(kLinked) == BST_CHECKED ? 1 : 0;
    if (linked_) {
        duration_ = working_term_;
        SetDlgItemText(kDuration, act_page::format_int("%ld", duration_));
    }
    EnableDlgItem(kDuration, !linked_);
    EnableDlgItem(kSpin, !linked_);
}

void CActProp::show_heading_menu()
{
    if (!act_) return;
    const ComPtr<IUnknown> document = GetDocumentFromAct(act_.get());
    ComPtr<IUnknown> heading;
    act_->get_HeadingObject(heading.put());
    // The menu is built from the document, the activity's heading and the present source, so it is
    // made anew at each click and destroyed after use.
    HMENU menu = CreateHeadingMenu(document.get(), heading.get(), heading_source_.get());
    if (!menu) return;
    RECT button{};
    GetWindowRect(GetDlgItem(kHeading), &button);
    // TPM_RETURNCMD makes the call return the chosen entry, or 0 when the menu is dismissed, and
    // no command message is sent. The menu opens below the button with their right edges in line.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD,
                                                         button.right, button.bottom, 0, hwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen) heading_chosen(static_cast<int>(chosen));
    // Opening the menu counts as a change, whether or not an entry was chosen.
    mark_dirty();
}

// Reached both from the menu's return value and from a command in the heading range, so it makes
// its own checks for initialising and a missing activity.
void CActProp::heading_chosen(int command)
{
    if (initialising() || !act_) return;
    const ComPtr<IUnknown> document = GetDocumentFromAct(act_.get());
    ComPtr<IUnknown> heading;
    act_->get_HeadingObject(heading.put());
    // A command that yields no source leaves the list as it is. Otherwise heading_source_ has been
    // set by the call and the list is refilled from it.
    if (!ChooseHeadingSource(command, document.get(), heading.get(), heading_source_)) return;
    RefillHeadingBox(GetDlgItem(kName), heading_source_.get());
    mark_dirty();
}

// A case that changes a member ends in break and reaches mark_dirty at the bottom. Cases that
// return directly have either changed nothing or leave the marking to another handler.
bool CActProp::OnCommand(WORD id, WORD code, HWND control)
{
    // The input method follows the focus whatever the page is doing.
    if (id == kName && code == CBN_SETFOCUS) {
        // The combo box holds an edit control of its own, and that is the window that has the
        // focus. The box itself is used only when there is none.
        HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(kName, CBEM_GETEDITCONTROL));
        OpenIme(edit ? edit : GetDlgItem(kName));
        return true;
    }
    // Numbers and addresses are typed in plain characters, so the input method is closed for these
    // boxes, whereas the name box opens it.
    if ((id == kDuration || id == kCost || id == kRatio || id == kUrl) && code == EN_SETFOCUS) {
        CloseIme(GetDlgItem(id));
        return true;
    }
    if (id >= kHeadingMain && id <= kHeadingLast) {
        heading_chosen(id);
        return true;
    }
    // The name box's notices mark the page dirty even while it fills itself; its text is read
    // at Apply.
    if (id == kName) {
        if (code != CBN_EDITCHANGE && code != CBN_SELCHANGE) return false;
        if (!initialising()) mark_dirty();
        return true;
    }
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kCost:
        if (code != EN_UPDATE) return false;
        // Returning early protects the stored value while the page fills itself: a cost of 1500.4
        // is shown as 1500, and reading that back would lose the fraction.
        if (initialising()) return true;
        cost_ = act_page::read_double(GetDlgItemText(kCost).substr(0, kTextLimit));
        break;
    case kDuration:
        if (code != EN_UPDATE) return false;
        if (initialising()) return true;
        duration_ = act_page::read_long(GetDlgItemText(kDuration));
        break;
    case kRatio:
        if (code != EN_UPDATE) return false;
        if (initialising()) return true;
        ratio_typed();
        break;
    case kUrl:
        if (code != EN_UPDATE) return false;
        if (initialising()) return true;
        url_ = GetDlgItemText(kUrl).substr(0, kTextLimit);
        break;
    case kHoliday:
        if (!clicked) return false;
        if (initialising()) return true;
        holiday_clicked();
        break;
    case kLinked:
        if (!clicked) return false;
        if (initialising()) return true;
        linked_clicked();
        break;
    case kFixed:
        if (!clicked) return false;
        if (initialising()) return true;
        // The button has already switched itself when the click arrives, so its state is the new
        // setting.
        fixed_ = IsDlgButtonChecked(kFixed) == BST_CHECKED ? 1 : 0;
        break;
    case kVertical:
        if (!clicked) return false;
        if (initialising()) return true;
        vertical_ = IsDlgButtonChecked(kVertical) == BST_CHECKED ? 1 : 0;
        break;
    case kCurrent:
        // The URL box's own notice records the address and marks the page dirty.
        if (clicked && !initialising()) SetDlgItemText(kUrl, CurrentBrowserAddress(browser_.get()));
        return clicked;
    case kHeading:
        // The menu's method marks the page dirty itself, so this case returns without reaching the
        // common marking.
        if (clicked && !initialising()) show_heading_menu();
        return clicked;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
    mark_dirty();
    return true;
}

bool CActProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm) return NetPropPage::OnNotify(id, nm, result);
    if (id == kSpin && nm->code == UDN_DELTAPOS) {
        if (initialising()) return true;
        const auto* change = reinterpret_cast<const NMUPDOWN*>(nm);
        // A negative delta raises the duration: from 10 with a step of 5, a delta of -1 gives 15.
        // The result is held between 0 and kMaxDuration, so 3 with a delta of 1 gives 0, not -2.
        const long next = static_cast<long>(duration_) - static_cast<long>(spin_step_) * change->iDelta;
        duration_ = static_cast<LONG>(std::clamp<long>(next, 0, kMaxDuration));
        SetDlgItemText(kDuration, act_page::format_int("%ld", duration_));
        mark_dirty();
        // A result of 0 lets the up-down control go on with its own position change; a nonzero one
        // would forbid it.
        result = 0;
        return true;
    }
    if ((id == kStart || id == kEnd) && nm->code == DTN_DATETIMECHANGE) {
        if (initialising()) return true;
        const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(nm);
        PageDate& date = id == kStart ? start_ : end_;
        SYSTEMTIME st = change->st;
        DATE value = 0;
        // A cleared picker or a failed conversion only marks the date invalid. Its last value
        // stays in the member and is still used by update_terms.
        date.valid = change->dwFlags == GDT_VALID && SystemTimeToVariantTime(&st, &value);
        if (date.valid) date.value = value;
        update_terms();
        mark_dirty();
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

void CActProp::OnScroll(UINT msg, WORD code, int pos, HWND control)
{
    // Only the ratio bar's scrolling is handled here. Other messages, and any that arrive while
    // the page fills itself, go to the base class.
    if (msg != WM_HSCROLL || !control || control != GetDlgItem(kRatioBar) || initialising()) {
        NetPropPage::OnScroll(msg, code, pos, control);
        return;
    }
    int ratio = ratio_;
    switch (code) {
    case TB_LINEUP:
    case TB_PAGEUP:
        // Arrow keys and page clicks both move by 20 and stop at the ends: 10 goes down to 0 and
        // 90 goes up to 100. The bar's own position is brought in line later, through ratio_typed.
        ratio = std::max(0, ratio - 20);
        break;
    case TB_LINEDOWN:
    case TB_PAGEDOWN:
        ratio = std::min(100, ratio + 20);
        break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
        // The position that comes with the message means something only for the thumb codes, so
        // the other codes compute from ratio_.
        ratio = pos;
        break;
    case TB_TOP:
    case TB_BOTTOM:
    case TB_ENDTRACK:
        return;
    default:
        break;
    }
    ratio_ = static_cast<SHORT>(ratio);
    // The figure's own notice moves the bar and marks the page dirty.
    set_ratio_text(ratio_);
}

void CActProp::OnDestroy()
{
    // The activity is told to close its embedded object, with the option that asks about saving,
    // before the base class takes the page down.
    if (act_) act_->ObjectClose(static_cast<LONG>(OLECLOSE_PROMPTSAVE));
    NetPropPage::OnDestroy();
}

HRESULT CActProp::OnApply()
{
    // The name is read only here, because typing in its box just marks the page dirty. The other
    // values were stored as their notices came in.
    name_ = GetDlgItemText(kName).substr(0, kTextLimit);
    duration_ = act_page::read_long(GetDlgItemText(kDuration));
    // The dates are checked before the first put, so a failed check leaves the activity unchanged
    // and S_FALSE tells the caller that nothing was written.
    if (!check_dates()) return S_FALSE;
    IProjAct* a = act_.get();
    if (!a) return S_OK;
    a->put_IsAccrossHoliday(across_holidays_);
    a->put_Cost(cost_);
    a->put_IsFix(fixed_);
    a->put_IsVert(vertical_);
    a->put_Work(duration_);
    a->put_Ratio(ratio_);
    a->put_IsWorkDays(linked_);
    a->put_StartDate(start_.value);
    a->put_EndDate(end_.value);
    ComPtr<IProjNode> start_node, end_node;
    {
        ComPtr<IUnknown> node;
        a->get_StartNode(node.put());
        if (node) start_node = node.query<IProjNode>();
        // The pointer is emptied before it is used to receive the second node, so that the start
        // node's reference is released first.
        node = nullptr;
        a->get_EndNode(node.put());
        if (node) end_node = node.query<IProjNode>();
    }
    // The nodes take their positions from the time, so this comes after both dates have been
    // written.
    if (start_node) start_node->OnUpdatePositionFromTime();
    if (end_node) end_node->OnUpdatePositionFromTime();
    platform::Bstr name(name_), url(url_);
    a->put_Name(name.get());
    a->put_URL(url.get());
    const ComPtr<IUnknown> document = GetDocumentFromAct(a);
    if (auto plan = document ? document.query<IPlanwork>() : ComPtr<IPlanwork>()) {
        // The plan's marks are reset before the recalculation starts at the start node, so it does
        // not meet marks left from an earlier run. Without a plan document or a start node there
        // is no recalculation.
        plan->InitMark();
        if (start_node) start_node->RecalcDays();
    }
    return S_OK;
}

}  // namespace schedra
