/*
 * Edits the attributes of one resource element in a modal dialog. RunResourceDialog builds the
 * dialog, OnInitDialog copies the attributes into the controls or makes a fresh element, and OnOK
 * copies the controls back. Nothing is written before OK, so a cancelled edit leaves an existing
 * element as it was. A fresh element is not appended to the document here; the caller has to do
 * that.
 */
#include "resource_dialog.h"

#include <string>

#include "resource_doc.h"

namespace glossar {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

platform::ui::DialogTemplate resource_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"リソース";
    t.cx = 232;
    t.cy = 158;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;
    // Adds right alignment only: any text can still be typed, and price and volume are stored just
    // as typed.
    const DWORD number = edit | ES_RIGHT;
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 50, 8, u"ＩＤ："),
        control(CResourceDlg::kId, ControlKind::Edit, 60, 7, 50, 12, {}, number),
        control(-1, ControlKind::Static, 7, 25, 50, 8, u"リソース名："),
        control(CResourceDlg::kName, ControlKind::Edit, 60, 23, 165, 12, {}, edit),
        control(-1, ControlKind::Static, 7, 41, 50, 8, u"単価："),
        control(CResourceDlg::kPrice, ControlKind::Edit, 60, 39, 60, 12, {}, number),
        control(-1, ControlKind::Static, 123, 41, 20, 8, u"円"),
        control(-1, ControlKind::Static, 7, 57, 50, 8, u"数量："),
        control(CResourceDlg::kVolume, ControlKind::Edit, 60, 55, 60, 12, {}, number),
        control(-1, ControlKind::Static, 7, 73, 50, 8, u"単位："),
        control(CResourceDlg::kUnit, ControlKind::ComboBox, 60, 71, 60, 80, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 125, 73, 40, 8, u"原単位："),
        control(CResourceDlg::kBaseUnit, ControlKind::ComboBox, 165, 71, 60, 80, {},
                CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 89, 50, 8, u"期間："),
        control(CResourceDlg::kTerm, ControlKind::Edit, 60, 87, 40, 12, {}, number),
        control(-1, ControlKind::Static, 103, 89, 25, 8, u"日間"),
        control(CResourceDlg::kDaily, ControlKind::Button, 140, 87, 85, 12, u"日割フラグ：",
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 105, 50, 8, u"備考："),
        control(CResourceDlg::kOthers, ControlKind::Edit, 60, 103, 165, 28, {},
                ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_BORDER),
        control(IDOK, ControlKind::Button, 118, 138, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 175, 138, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

// Each choice is copied into a string first, because CB_ADDSTRING needs a terminated text and a
// string_view does not promise one.
void add_choices(HWND combo, std::initializer_list<std::u16string_view> choices)
{
    for (std::u16string_view c : choices) {
        std::u16string text(c);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

}  // namespace

CResourceDlg::CResourceDlg(IXMLDOMDocument* document, IXMLDOMElement* element)
    : Dialog(resource_template()), document_(document), element_(element)
{}

BOOL CResourceDlg::OnInitDialog()
{
    // Both lists are filled ahead of the branch below, so a new resource gets the same choices as
    // an existing one.
    add_choices(GetDlgItem(kUnit), {u"人", u"台", u"基", u"機", u"㎡", u"m3"});
    add_choices(GetDlgItem(kBaseUnit), {u"日", u"時", u"㎡", u"m3"});
    if (!element_) {
        // The result is not looked at here: on failure element_ stays null, OnOK then writes
        // nothing and RunResourceDialog answers -1.
        NewElement(document_.get(), kResource, element_);
        return TRUE;
    }
    IXMLDOMNode* node = element_.get();
    SetDlgItemText(kId, AttributeText(node, u"resID"));
    SetDlgItemText(kName, AttributeText(node, u"name"));
    SetDlgItemText(kPrice, AttributeText(node, u"price"));
    SetDlgItemText(kVolume, AttributeText(node, u"volume"));
    SetDlgItemText(kUnit, AttributeText(node, u"unit"));
    SetDlgItemText(kBaseUnit, AttributeText(node, u"baseUnit"));
    SetDlgItemText(kTerm, AttributeText(node, u"term"));
    SetDlgItemText(kOthers, AttributeText(node, u"others"));
    // Only the exact text "true" checks the box; a missing attribute or "TRUE" shows it unchecked,
    // and OK then stores "false".
    CheckDlgButton(kDaily, AttributeText(node, u"dailyFlag") == u"true" ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CResourceDlg::OnOK()
{
    if (IXMLDOMNode* node = element_.get()) {
        // The id and the term pass through an integer, so "007" is stored as "7" and an empty
        // field as "0".
        SetAttributeText(node, u"resID", NumberText(GetDlgItemInt(kId, nullptr, true)));
        SetAttributeText(node, u"name", GetDlgItemText(kName));
        SetAttributeText(node, u"price", GetDlgItemText(kPrice));
        SetAttributeText(node, u"unit", GetDlgItemText(kUnit));
        SetAttributeText(node, u"baseUnit", GetDlgItemText(kBaseUnit));
        SetAttributeText(node, u"volume", GetDlgItemText(kVolume));
        SetAttributeText(node, u"term", NumberText(GetDlgItemInt(kTerm, nullptr, true)));
        SetAttributeText(node, u"dailyFlag", IsDlgButtonChecked(kDaily) == BST_CHECKED ? u"true" : u"false");
        SetAttributeText(node, u"others", GetDlgItemText(kOthers));
    }
    EndDialog(IDOK);
}

// The missing element is tested before the result, so -1 wins even over IDOK. The caller's pointer
// is replaced on IDOK alone: after a cancelled new resource it is still null, and for an existing
// element it gets the same element back.
INT_PTR RunResourceDialog(HWND owner, IXMLDOMDocument* document, platform::ComPtr<IXMLDOMElement>& element)
{
    CResourceDlg dialog(document, element.get());
    const INT_PTR result = dialog.DoModal(owner);
    if (!dialog.element()) return -1;
    if (result == IDOK) element = platform::ComPtr<IXMLDOMElement>(dialog.element());
    return result;
}

}  // namespace glossar
