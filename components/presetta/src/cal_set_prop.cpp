/*
 * Lets the user edit a calendar set on a property page and keep it in the registry. On opening,
 * the page finds the set among its objects, copies the base modes and dates of the two date lines
 * into base_mode_ and base_date_, and fills the controls from those copies. Commands and
 * notifications go to the row list first and reach the page's own handling only when the list
 * declines them. Apply writes the base copies to the set, taking own dates from the pickers. The
 * two buttons save the set through RegSave, either as the mode's standard or as a new entry in the
 * mode's list.
 */
#include "cal_set_prop.h"

#include <platform/com/memory.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include <vector>

#include "cal_row_text.h"
#include "cal_update_dlg.h"
#include "calendar_ids.h"
#include "dialog_controls.h"
#include "page_objects.h"
#include "presetta_strings.h"
#include "registry_values.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using CalSetPage = CQCalSetProp;

platform::ui::DialogTemplate cal_set_prop_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 200;
    t.style = WS_CHILD;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    t.controls = {control(-1, ControlKind::Static, 5, 5, 130, 18, text(strings::kCalSetPageHint))};
    // Must come after the assignment above, which replaces the whole control vector. The page's
    // own controls are then appended behind those of the row list.
    CalRowList::add_controls(t.controls, 5, 8);
    t.controls.insert(t.controls.end(),
                      {
                          control(CalSetPage::kBaseMode1, ControlKind::ComboBox, 124, 126, 76, 80, {}, list),
                          control(CalSetPage::kBaseDate1, ControlKind::DateTimePicker, 204, 126, 70, 12, {},
                                  DTS_SHORTDATEFORMAT | WS_TABSTOP),
                          control(CalSetPage::kBaseMode2, ControlKind::ComboBox, 124, 143, 76, 80, {}, list),
                          control(CalSetPage::kBaseDate2, ControlKind::DateTimePicker, 204, 143, 70, 12, {},
                                  DTS_SHORTDATEFORMAT | WS_TABSTOP),
                          control(CalSetPage::kStoreStandard, ControlKind::Button, 154, 180, 58, 14,
                                  text(strings::kStoreStandard), WS_TABSTOP),
                          control(CalSetPage::kAddToList, ControlKind::Button, 216, 180, 58, 14,
                                  text(strings::kAddToList), WS_TABSTOP),
                      });
    return t;
}

// These three arrays share one index with base_mode_ and base_date_: 0 is the first date line, 1
// the second. The loops over the lines pair control ids with set lines by that index alone, so the
// order must match in all of them.
constexpr int kBaseModeIds[2] = {CalSetPage::kBaseMode1, CalSetPage::kBaseMode2};
constexpr int kBaseDateIds[2] = {CalSetPage::kBaseDate1, CalSetPage::kBaseDate2};
constexpr SHORT kLineIndex[2] = {QCALSET_LINE1, QCALSET_LINE2};

// The mode's label in the page's messages: "表示モード[旬]".
std::u16string mode_label(int mode)
{
    // The mode is used as an index without a check here, so a caller must already know that it
    // lies between 0 and kDisplayModeCount - 1, as both button handlers do.
    return strings::format_message(strings::kModeLabelPattern,
                                   strings::kDisplayModeLabels[static_cast<std::size_t>(mode)]);
}

void report(std::u16string_view text, std::u16string_view caption)
{
    // MessageBox needs null-terminated text, which a string view does not promise, hence the
    // copies.
    const std::u16string t(text), c(caption);
    MessageBox(GetActiveWindow(), t.c_str(), c.c_str(), MB_OK);
}

// Lists the set among the named calendars of display mode `number` (1-7) in the registry form
// of the calendar display. Answers 0, or the number of the step that failed (1-7); steps done
// before a failure stay done.
int list_calendar(int number, std::u16string_view name, IQCalSet* set)
{
    const std::u16string qcal = std::u16string(reg::kProgramKey) + u"\\QCal";
    platform::RegKey key;
    if (!reg::create_key(HKEY_CURRENT_USER, qcal, key)) return 1;
    DWORD count = 0;
    // An unreadable count ends the work before any value is written.
    if (!reg::read_dword(key.get(), reg::numbered(u"QCalSetCount", number), count)) return 3;
    key = platform::RegKey();
    if (!reg::create_key(HKEY_CURRENT_USER, qcal, key)) return 2;
    // The registry form holds nine calendars per mode; a full mode takes no further one.
    std::vector<SHORT> used;
    for (DWORD p = 1; p <= count && p <= 9; ++p) {
        DWORD id = 0;
        // An entry whose identifier cannot be read is passed over, so it does not mark any number
        // as taken.
        if (reg::read_dword(key.get(), reg::numbered(u"QCalSetID", number * 10 + static_cast<int>(p)), id))
            used.push_back(static_cast<SHORT>(id));
    }
    const auto id = count < 9 ? free_calendar_id(number, used) : std::nullopt;
    // Empty either because the mode already lists nine calendars or because no identifier is free.
    // Both answer 4, as does a failed write of the new count.
    if (!id) return 4;
    if (!reg::write_dword(key.get(), reg::numbered(u"QCalSetCount", number), count + 1)) return 4;
    // The position names the list values, while the identifier names the key of the set itself, so
    // the two can differ. For mode number 3 with four calendars listed, the position is 3 * 10 + 4
    // + 1 = 35.
    const int position = number * 10 + static_cast<int>(count) + 1;
    if (!reg::write_dword(key.get(), reg::numbered(u"QCalSetID", position), static_cast<DWORD>(*id))) return 5;
    // The display reads a name back only when it fits its reading limit.
    if (!reg::write_text(key.get(), reg::numbered(u"QCalSetName", position), reg::cut_to_text_limit(name))) return 6;
    const platform::Bstr set_key(reg::calendar_key(*id));
    // RegSave can answer S_FALSE, a success code, when the set was not fully written, so the
    // result is compared with S_OK instead of being tested with FAILED.
    if (set->RegSave(set_key.get()) != S_OK) return 7;
    return 0;
}

}  // namespace

CQCalSetProp::CQCalSetProp()
    : PropertyPageImpl(cal_set_prop_template(), std::u16string(strings::kCalendarPageTitle),
                       std::u16string(strings::kCalSetPageDocString)),
      rows_(*this, CalRowList::Samples::count_by_kind)
{}

BOOL CQCalSetProp::OnInitDialog()
{
    const auto found = find_page_objects<IQCalSet>(objects());
    rows_.set_set(found.target);
    system_ = found.system;
    const DATE now = sample_clock();
    for (int i = 0; i < 2; ++i) {
        base_mode_[i] = 0;
        base_date_[i] = {now, true};
        if (!rows_.set()) continue;
        rows_.set()->get_BaseMode(kLineIndex[i], &base_mode_[i]);
        DATE date = 0;
        // The date is read only for the own-date mode. Otherwise the sample clock stays in place
        // and is what the picker first shows if the user switches to an own date.
        if (base_mode_[i] == kBaseOwnDate && SUCCEEDED(rows_.set()->get_BaseDate(kLineIndex[i], &date)))
            base_date_[i] = {date, true};
    }
    rows_.build_columns();
    fill();
    // Filling the controls is not an edit, so a change mark left by it is taken back before the
    // user starts.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CQCalSetProp::OnDestroy()
{
    // Handlers that run after this find no set and leave without using one.
    rows_.set_set(nullptr);
    system_.reset();
    PropertyPageImpl::OnDestroy();
}

void CQCalSetProp::fill()
{
    rows_.fill();
    for (int i = 0; i < 2; ++i) {
        controls::fill_list(*this, kBaseModeIds[i], strings::kBaseModeNames, rows_.set() ? base_mode_[i] : -1);
        if (base_mode_[i] == kBaseOwnDate) controls::set_picker_date(*this, kBaseDateIds[i], base_date_[i].value);
    }
    show_base_controls();
}

void CQCalSetProp::show_base_controls()
{
    for (int i = 0; i < 2; ++i) {
        SHORT kind = -1;
        // Only the kind is asked from the set; the base mode comes from the page's copy. The kind
        // can change through the row list, so it is read again on each call.
        if (IQCalSet* set = rows_.set()) (i == 0 ? set->get_DateLine1(&kind) : set->get_DateLine2(&kind));
        // A picker belongs to its base list: it shows only beside it.
        const bool counting = rows_.set() && is_counting_kind(kind);
        const bool own_date = counting && base_mode_[i] == kBaseOwnDate;
        ShowDlgItem(kBaseModeIds[i], counting);
        ShowDlgItem(kBaseDateIds[i], own_date);
        EnableDlgItem(kBaseDateIds[i], own_date);
    }
}

bool CQCalSetProp::OnCommand(WORD id, WORD code, HWND control)
{
    // An empty answer means the command was not meant for the rows. A held value says whether
    // something changed: false still ends the handling here but does not mark the page.
    if (const auto changed = rows_.on_command(id, code)) {
        // A new line kind can start or stop counting from a base, so the base controls must be
        // shown or hidden again.
        if (id == CalRowList::kDateLine1 || id == CalRowList::kDateLine2) show_base_controls();
        if (*changed) SetDirty(true);
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        if (id != kBaseModeIds[i] || code != CBN_SELCHANGE) continue;
        const int mode = controls::selection(*this, id);
        if (mode < 0 || !rows_.set()) return true;
        base_mode_[i] = static_cast<SHORT>(mode);
        rows_.set()->put_BaseMode(kLineIndex[i], base_mode_[i]);
        // The picker may never have been given a date, since fill() sets it only for lines already
        // in own-date mode.
        if (base_mode_[i] == kBaseOwnDate) controls::set_picker_date(*this, kBaseDateIds[i], base_date_[i].value);
        show_base_controls();
        SetDirty(true);
        return true;
    }
    if (code == BN_CLICKED && id == kStoreStandard) {
        store_standard();
        return true;
    }
    if (code == BN_CLICKED && id == kAddToList) {
        add_to_list();
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CQCalSetProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (const auto changed = rows_.on_notify(id, nm)) {
        if (*changed) SetDirty(true);
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

HRESULT CQCalSetProp::OnApply()
{
    IQCalSet* set = rows_.set();
    if (!set) return S_OK;
    for (int i = 0; i < 2; ++i) {
        set->put_BaseMode(kLineIndex[i], base_mode_[i]);
        if (base_mode_[i] != kBaseOwnDate) continue;
        // If the picker yields no date, the one already held in base_date_ is written instead.
        if (const auto date = controls::picker_date(*this, kBaseDateIds[i])) base_date_[i] = {*date, true};
        set->put_BaseDate(kLineIndex[i], base_date_[i].value);
    }
    return S_OK;
}

void CQCalSetProp::store_standard()
{
    IQCalSet* set = rows_.set();
    LONG mode = -1;
    if (!set || FAILED(set->get_DisplayMode(&mode)) || mode < 0 || mode >= kDisplayModeCount) return;
    // A standard set takes the identifier ending in 0. Mode 2 gives (2 + 1) * 10 = 30, which
    // ReadRegistry turns back into 30 / 10 - 1 = 2.
    const platform::Bstr key(reg::calendar_key((mode + 1) * 10));
    const HRESULT hr = set->RegSave(key.get());
    SetDirty(true);
    // A set the registry form cannot hold is not written: that is a failure too.
    report(
        strings::format_message(hr == S_OK ? strings::kStandardStored : strings::kStandardNotStored, mode_label(mode)),
        strings::kStandardCaption);
}

void CQCalSetProp::add_to_list()
{
    IQCalSet* set = rows_.set();
    LONG mode = -1;
    if (!set || FAILED(set->get_DisplayMode(&mode)) || mode < 0 || mode >= kDisplayModeCount) return;
    CCalUpdateDlg dialog{std::u16string(strings::kDisplayModeLabels[static_cast<std::size_t>(mode)])};
    dialog.name = strings::kNewCalendarName;
    HWND over = GetActiveWindow();
    dialog.DoModal(over ? over : hwnd());
    // The set counts display modes from 0, the registry list from 1. The answer is kept as a step
    // number because the failure caption shows it.
    const int failed = list_calendar(mode + 1, dialog.name, set);
    const std::u16string label = mode_label(mode);
    if (failed == 0) {
        report(platform::format_checked(strings::kAdded, {label, dialog.name}), strings::kAddedCaption);
        return;
    }
    report(platform::format_checked(strings::kNotAdded, {label, dialog.name}),
           platform::format_checked(strings::kNotAddedCaption, failed));
}

}  // namespace presetta
