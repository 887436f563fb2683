/*
 * Lets the user edit one entry of the table and writes it back on OK. OnInitDialog copies the
 * entry into members, puts a value supplied by the host in place of the entry's own, and decides
 * whether the sample is a date or a text. From then on OnCommand keeps the format and the value in
 * step with typing and refreshes the sample, while the name and the check box are read in OnOK.
 * The entry is not written before OnOK, so Cancel has nothing to undo.
 */
#include "ext_item_dialog.h"

#include <common/date_format.h>
#include <common/text_pattern.h>
#include <platform/com/datetime.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/ui/ime.h>
#include <platform/ui/service.h>

#include "host_values.h"
#include "item_record.h"
#include "sysquote_strings.h"

namespace sysquote {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// Labels share the id -1 because no handler addresses them; the other controls carry the ids by
// which the handlers find them. Number, kind and sample are read-only and filled by code.
platform::ui::DialogTemplate item_template()
{
    platform::ui::DialogTemplate t;
    t.caption = std::u16string(strings::kItemDialogCaption);
    t.cx = 226;
    t.cy = 110;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    t.controls = {
        control(-1, ControlKind::Static, 3, 10, 24, 8, std::u16string(strings::kNumberLabel)),
        control(CQExtItemDlg::kId, ControlKind::Edit, 37, 7, 40, 14, {}, edit | ES_READONLY | ES_RIGHT),
        control(CQExtItemDlg::kVisible, ControlKind::Button, 87, 9, 30, 10, std::u16string(strings::kVisibleLabel),
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(-1, ControlKind::Static, 3, 28, 24, 8, std::u16string(strings::kNameLabel)),
        control(CQExtItemDlg::kName, ControlKind::Edit, 37, 25, 80, 14, {}, edit),
        control(CQExtItemDlg::kKind, ControlKind::Edit, 121, 25, 36, 14, {}, edit | ES_READONLY),
        control(-1, ControlKind::Static, 3, 47, 24, 8, std::u16string(strings::kFormatLabel)),
        control(CQExtItemDlg::kFormat, ControlKind::Edit, 37, 44, 120, 14, {}, edit),
        control(-1, ControlKind::Static, 3, 65, 32, 8, std::u16string(strings::kDataLabel)),
        control(CQExtItemDlg::kData, ControlKind::Edit, 37, 62, 120, 14, {}, edit),
        control(-1, ControlKind::Static, 3, 84, 40, 8, std::u16string(strings::kSampleLabel)),
        control(CQExtItemDlg::kSample, ControlKind::Edit, 43, 81, 173, 14, {}, edit | ES_READONLY),
        control(IDOK, ControlKind::Button, 166, 11, 50, 14, std::u16string(strings::kOk),
                BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 166, 30, 50, 14, std::u16string(strings::kCancel), WS_TABSTOP),
    };
    return t;
}

// The reserved fields whose values are dates, for a table without a host.
bool is_date_field(SHORT sys_id)
{
    // These are the SysIDs of the kDefaultItems entries with date formats (IDs 3, 4, 8, 17 and
    // 18), so the two lists have to change together.
    return sys_id == 4 || sys_id == 5 || sys_id == 9 || sys_id == 17 || sys_id == 18;
}

std::u16string text_of(ISysquoteItem* item, HRESULT (ISysquoteItem::*get)(BSTR*))
{
    platform::Bstr text;
    (item->*get)(text.put());
    return text.str();
}

void set_ime(HWND control, bool open)
{
    // A window without an input context is left alone; a context that was obtained must be
    // released for the same window.
    if (HIMC context = ImmGetContext(control)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(control, context);
    }
}

}  // namespace

CQExtItemDlg::CQExtItemDlg(ISysquoteItem* item, IQSysObj* host) : Dialog(item_template()), item_(item), host_(host) {}

BOOL CQExtItemDlg::OnInitDialog()
{
    // Filling the edit controls raises EN_CHANGE. The flag keeps OnCommand from taking that for
    // typing, which would record a previous format and refresh the sample from half-filled
    // controls.
    starting_ = true;
    if (item_) {
        name_ = text_of(item_.get(), &ISysquoteItem::get_Name);
        item_->get_ID(&id_);
        format_ = text_of(item_.get(), &ISysquoteItem::get_Format);
        item_->get_Visible(&visible_);
        item_->get_SysID(&sys_id_);
    }
    const bool extension = sys_id_ < 0;
    SHORT kind = 0;
    const auto supplied = host_supplied_value(host_, sys_id_, &kind);
    host_supplied_ = supplied.has_value();
    data_ = supplied ? *supplied : item_ ? text_of(item_.get(), &ISysquoteItem::get_Data) : std::u16string();

    // For an extension word, SysID -8 means text and another negative value, say -3, a date. For a
    // reserved word the host's kind decides: SysID 4 with kind 9 gives a date, with kind 8 a text.
    if (extension)
        date_mode_ = sys_id_ != kExtensionSysId;
    else if (host_ && sys_id_ < host_field_count(host_))
        date_mode_ = kind != 8;
    else if (host_)
        date_mode_ = false;  // a field the host does not know: read as text
    else
        date_mode_ = is_date_field(sys_id_);

    SetDlgItemText(kKind, extension ? strings::kExtensionWord : strings::kReservedWord);
    SetDlgItemInt(kId, id_, true);
    SetDlgItemText(kName, name_);
    SetDlgItemText(kFormat, format_);
    SetDlgItemText(kData, data_);
    CheckDlgButton(kVisible, visible_ ? BST_CHECKED : BST_UNCHECKED);
    starting_ = false;
    // The change events were ignored above, so the first sample has to be made explicitly.
    update_sample();
    // Only extension words can be renamed, and a value the host supplies is shown but not
    // editable.
    EnableDlgItem(kName, extension);
    EnableDlgItem(kData, !host_supplied_);
    return TRUE;
}

bool CQExtItemDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (code == EN_CHANGE && !starting_) {
        if (id == kData) {
            data_ = GetDlgItemText(kData);
            update_sample();
            return true;
        }
        if (id == kFormat) {
            // Saved before the new text is read, so update_sample can go back one step when the
            // new format fails.
            previous_format_ = format_;
            has_previous_format_ = true;
            format_ = GetDlgItemText(kFormat);
            update_sample();
            return true;
        }
    }
    if (code == EN_SETFOCUS) {
        // Formats are typed in Latin letters; names and values are Japanese text.
        if (id == kFormat) set_ime(control, false);
        if (id == kName || id == kData) set_ime(control, true);
    }
    return Dialog::OnCommand(id, code, control);
}

std::u16string CQExtItemDlg::sample_text() const
{
    if (!date_mode_) {
        // The formatter turns the pattern into the result in place; working on a copy keeps
        // format_ for the next sample.
        std::u16string pattern = format_;
        common::FormatTextWithPattern(data_, pattern);
        return pattern;
    }
    if (host_) {
        DATE date = 0;
        // Uses the same locale value with which host_supplied_value turns a date into text.
        if (FAILED(VarDateFromStr(data_.c_str(), 0x0411, 0, &date)))
            return common::FormatDateTrimmed(date, common::DateStatus::Invalid, format_);
        return common::FormatDate(date, format_);
    }
    // Without a host the value may be a placeholder such as ＆StartDate, which holds no date, so
    // the current time is shown instead.
    return common::FormatDateTrimmed(platform::DateTime::now(), format_);
}

void CQExtItemDlg::update_sample()
{
    try {
        SetDlgItemText(kSample, sample_text());
    } catch (...) {
        // A format the sample cannot use: say so and go back to the format before it.
        const std::u16string text(strings::kFormatWarning), caption(strings::kWarningCaption);
        MessageBox(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        // Before the first edit of the format there is nothing to return to. Setting the control
        // raises EN_CHANGE again, so the flag is held to keep this from counting as a new edit.
        if (has_previous_format_) {
            format_ = previous_format_;
            starting_ = true;
            SetDlgItemText(kFormat, format_);
            starting_ = false;
        }
    }
}

void CQExtItemDlg::OnOK()
{
    name_ = GetDlgItemText(kName).substr(0, 259);
    visible_ = IsDlgButtonChecked(kVisible) == BST_CHECKED ? 1 : 0;
    if (item_) {
        const platform::Bstr name(name_), format(format_), data(data_);
        item_->put_Name(name.get());
        item_->put_ID(id_);
        item_->put_Format(format.get());
        item_->put_SysID(sys_id_);
        item_->put_Visible(visible_);
        // Here data_ can be the host's value; storing it would overwrite the entry's own text,
        // such as a placeholder.
        if (!host_supplied_) item_->put_Data(data.get());
    }
    Dialog::OnOK();
}

}  // namespace sysquote
