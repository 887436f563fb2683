/*
 * Shows and stores the defaults for a new project's blank rows and its activity-name option.
 * OnInitDialog copies the values from the first system object among the page's objects into
 * members and controls. OnCommand mostly just marks the page dirty; the controls are read back in
 * OnApply, which checks the row count before it changes anything.
 */
#include "velta_sys_new.h"

#include <platform/ui/service.h>

#include <string>

#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using NewItemsPage = CVeltaSysNew;

platform::ui::DialogTemplate velta_sys_new_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    t.controls = {
        control(-1, ControlKind::Static, 4, 9, 263, 20, text(strings::kNewItemsHint)),
        control(NewItemsPage::kBlankRows, ControlKind::Button, 9, 35, 36, 10, text(strings::kBlankRows),
                BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        control(NewItemsPage::kRowCount, ControlKind::Edit, 51, 33, 23, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 79, 36, 8, 8, text(strings::kRowsUnit)),
        control(NewItemsPage::kActivityName, ControlKind::Button, 144, 35, 76, 10, text(strings::kActivityNameButton),
                BS_AUTOCHECKBOX | WS_TABSTOP),
    };
    return t;
}

}  // namespace

platform::ComPtr<IVeltaSystem> first_system(const std::vector<platform::ComPtr<IUnknown>>& objects)
{
    // Empty entries are skipped, and the order of the objects decides: when two of them are
    // systems, the page works on the earlier one alone.
    for (const auto& object : objects)
        if (object)
            if (auto system = object.query<IVeltaSystem>()) return system;
    return {};
}

CVeltaSysNew::CVeltaSysNew()
    : PropertyPageImpl(velta_sys_new_template(), std::u16string(strings::kNewItemsTitle),
                       std::u16string(strings::kNewItemsTitle))
{}

BOOL CVeltaSysNew::OnInitDialog()
{
    system_ = first_system(objects());
    // Without a system the declared defaults stand: the count shows 1, and master type 1 leaves
    // its field greyed.
    if (system_) {
        system_->get_MasterType(&master_type_);
        system_->get_ActivityTemplate(&activity_template_);
        system_->get_BlankLines(&blank_lines_);
        system_->get_IsItemCombo(&item_combo_);
    }
    CheckDlgButton(kActivityName, item_combo_ ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(kRowCount, blank_lines_, true);
    CheckDlgButton(kBlankRows, BST_CHECKED);
    EnableDlgItem(kRowCount, master_type_ == 0);
    // Setting the count above sends EN_CHANGE, which OnCommand takes for typing, so the dirty mark
    // has to be cleared after the controls are filled.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CVeltaSysNew::OnDestroy()
{
    system_.reset();
    PropertyPageImpl::OnDestroy();
}

bool CVeltaSysNew::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kBlankRows:
        if (code != BN_CLICKED) break;
        master_type_ = 0;
        CheckDlgButton(kBlankRows, BST_CHECKED);
        SetDirty(true);
        return true;
    case kActivityName:
        if (code != BN_CLICKED) break;
        SetDirty(true);
        return true;
    case kRowCount:
        if (code == EN_SETFOCUS) controls::close_input_method(control);
        if (code == EN_CHANGE) SetDirty(true);
        return true;
    default:
        break;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

HRESULT CVeltaSysNew::OnApply()
{
    // The count is a 16-bit value: only the low word of what was typed counts.
    const auto lines = static_cast<SHORT>(GetDlgItemInt(kRowCount, nullptr, true));
    // 16000 passes; 16001 brings the message, puts 16000 in the field and returns S_FALSE before a
    // member or the system has changed. The corrected count is stored by the next Apply.
    if (lines > kMostRows) {
        const std::u16string text(strings::kTooManyItems), caption(strings::kProgramCaption);
        MessageBox(hwnd(), text.c_str(), caption.c_str(), MB_OK);
        SetDlgItemInt(kRowCount, kMostRows, true);
        return S_FALSE;
    }
    activity_template_ = -1;
    master_type_ = 0;
    item_combo_ = IsDlgButtonChecked(kActivityName) == BST_CHECKED ? 1 : 0;
    blank_lines_ = lines;
    if (system_) {
        // A count the system object refuses (below 1) is simply not stored.
        system_->put_MasterType(master_type_);
        system_->put_ActivityTemplate(activity_template_);
        // CVeltaSystem accepts 1 to 16000 here, so kMostRows and that range must change together.
        // After a typed 0 the system keeps its former count, since the results of these calls are
        // not tested.
        system_->put_BlankLines(blank_lines_);
        system_->put_IsItemCombo(item_combo_);
        system_->RemoveAllSubMasters();
        system_->put_SubMasterID(-1);
    }
    return S_OK;
}

}  // namespace presetta
