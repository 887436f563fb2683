/*
 * Property page that shows a column's number and lets the user edit its width by typing or with a
 * spin control. Opening the page picks one column from the selected objects and fills the controls
 * from it. Edits only mark the page as changed; the width reaches the column when the page is
 * applied and the range test passes.
 */
#include "rostel_field_prop.h"

#include <platform/text/format.h>
#include <platform/ui/service.h>

#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using FieldPage = CRostelFieldProp;

platform::ui::DialogTemplate rostel_field_prop_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    // The order matters: with UDS_AUTOBUDDY the spin attaches itself to the control created just
    // before it, so it must directly follow the width field.
    t.controls = {
        control(FieldPage::kNumber, ControlKind::Static, 7, 19, 114, 8, text(strings::kFieldNumberLabel)),
        control(-1, ControlKind::Static, 7, 35, 16, 8, text(strings::kFieldWidthLabel)),
        control(FieldPage::kWidth, ControlKind::Edit, 24, 33, 40, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(FieldPage::kWidthSpin, ControlKind::UpDown, 64, 33, 9, 14, {},
                UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT),
    };
    return t;
}

}  // namespace

CRostelFieldProp::CRostelFieldProp()
    : PropertyPageImpl(rostel_field_prop_template(), std::u16string(strings::kFieldCaption),
                       std::u16string(strings::kFieldCaption))
{}

BOOL CRostelFieldProp::OnInitDialog()
{
    field_.reset();
    // Only the first object that answers IRostelField is shown and changed.
    for (const auto& object : objects())
        if (object && (field_ = object.query<IRostelField>())) break;
    SHORT index = 0, width = 0;
    if (field_) {
        field_->get_Index(&index);
        field_->get_Width(&width);
    }
    // Columns are numbered from 0 but shown from 1.
    SetDlgItemText(kNumber, platform::format_checked(strings::kFieldNumberPattern, index + 1));
    SetDlgItemInt(kWidth, width, true);
    EnableDlgItem(kWidth, field_ && width != 0);
    // Filling the width field sends EN_CHANGE, which OnCommand takes for an edit, so the mark is
    // removed once the controls are set.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CRostelFieldProp::OnDestroy()
{
    field_.reset();
    PropertyPageImpl::OnDestroy();
}

bool CRostelFieldProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kWidth && code == EN_SETFOCUS) {
        controls::close_input_method(control);
        return true;
    }
    if (id == kWidth && code == EN_CHANGE) {
        SetDirty(true);
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CRostelFieldProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kWidthSpin || !nm || nm->code != UDN_DELTAPOS) return PropertyPageImpl::OnNotify(id, nm, result);
    // The spin counts down from its upper arrow: turned round, the upper arrow widens the column.
    auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
    ud->iDelta = -ud->iDelta;
    BOOL read = FALSE;
    // The step is tested against the number in the field, which the user may have typed. A step
    // that would leave the range becomes 0, so the width stays where it is.
    const int next = GetDlgItemInt(kWidth, &read, true) + ud->iDelta;
    if (next < kMinWidth || next > kMaxWidth) ud->iDelta = 0;
    SetDirty(true);
    // Zero lets the spin go on with the changed step; any other result would cancel it.
    result = 0;
    return true;
}

HRESULT CRostelFieldProp::OnApply()
{
    const auto width = static_cast<SHORT>(GetDlgItemInt(kWidth, nullptr, true));
    // The failure is returned before the column is touched, so it keeps its previous width.
    if (width < kMinWidth || width > kMaxWidth) {
        const std::u16string text(strings::kFieldWidthRange), caption(strings::kProgramCaption);
        MessageBox(hwnd(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        return E_FAIL;
    }
    if (field_) field_->put_Width(width);
    return S_OK;
}

}  // namespace presetta
