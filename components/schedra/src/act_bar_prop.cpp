/*
 * Runs two property pages for an activity: one edits its line, bar shape, fill and shadow, the
 * other its line and line form alone. OnInitDialog reads the current values into members and then
 * into the controls; the command handlers note which lists the user touched and mark the page
 * dirty; OnApply writes the touched lists' entries and hands the rest back as read. Fill and
 * shadow go by the state of their controls instead. Filling a control can raise the same
 * notifications as a user's edit, so both pages bracket it with begin_initialising and
 * end_initialising.
 */
#include "act_bar_prop.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui.h>
#include <platform/ui/controls.h>

#include <algorithm>
#include <array>
#include <string>

#include "draw_text_helpers.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace bar_page {

using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CActBarProp;

// Shared by the labels and group boxes, which no handler needs to tell apart.
constexpr int kLabel = -1;
// Pixels, as WM_MEASUREITEM expects, whereas the positions and sizes in the templates below are
// dialog units.
constexpr int kLineItemHeight = 16, kSwatchItemHeight = 24, kNetItemHeight = 14;
// CBS_HASSTRINGS makes the combo box keep the entry texts although the page paints them;
// CBS_OWNERDRAWFIXED gives all entries of a list one height.
constexpr DWORD kOwnerDrawnList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

constexpr std::u16string_view kBarTitle = u"描画";
constexpr std::u16string_view kNetTitle = u"ネット";
constexpr std::u16string_view kCaption = u"Velta-X";
constexpr std::u16string_view kOffsetXOutOfRange =
    u"影の<横> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)";
constexpr std::u16string_view kOffsetYOutOfRange =
    u"影の<縦> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)";
constexpr std::array<std::u16string_view, 5> kThicknessNames = {u"極太", u"太い", u"標準", u"細い", u"極細"};
// Runs parallel to kThicknessNames: entry 2, "標準", stands for 50. Reordering or extending one
// array means doing the same to the other and to the bound in ThicknessValue.
constexpr std::array<SHORT, 5> kThicknessValues = {100, 75, 50, 30, 25};
// The position in this array is itself the value stored for a bar end, 0 to 3, so the order must
// not change.
constexpr std::array<std::u16string_view, 4> kEndNames = {u"標準", u"矢形状", u"ラウンド", u"セリフ"};

// Gives both pages the same three line lists under the CQLine2Draw ids, which is what lets the
// shared filling and drawing code serve either page. The height stretches the group box only; the
// controls inside keep their places.
std::vector<ControlSpec> line_controls(std::u16string_view group, int height)
{
    return {
        control(kLabel, ControlKind::GroupBox, 7, 7, 150, height, std::u16string(group)),
        control(kLabel, ControlKind::Static, 14, 22, 30, 8, u"線種", SS_LEFT),
        control(CQLine2Draw::kKindList, ControlKind::ComboBox, 46, 20, 104, 120, {}, kOwnerDrawnList),
        control(kLabel, ControlKind::Static, 14, 39, 30, 8, u"線幅", SS_LEFT),
        control(CQLine2Draw::kWidthList, ControlKind::ComboBox, 46, 37, 104, 120, {}, kOwnerDrawnList),
        control(kLabel, ControlKind::Static, 14, 56, 30, 8, u"線形", SS_LEFT),
        control(CQLine2Draw::kFormList, ControlKind::ComboBox, 46, 54, 104, 120, {}, kOwnerDrawnList),
    };
}

platform::ui::DialogTemplate bar_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    t.controls = line_controls(u"線（ネット）と枠線（バー）", 70);
    // Windows clears the other automatic radio buttons of the same group on a click. The group
    // starts at kSolid, which carries WS_GROUP, and ends before the shadow check box, which
    // carries it again.
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    // UDS_AUTOBUDDY ties a spin control to the window created just before it, so each spin must
    // directly follow its edit in the list below.
    const DWORD spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY;
    const std::vector<ControlSpec> more = {
        control(kLabel, ControlKind::GroupBox, 162, 7, 116, 70, u"バーの形状"),
        control(kLabel, ControlKind::Static, 168, 22, 30, 8, u"太さ", SS_LEFT),
        control(K::kThickness, ControlKind::ComboBox, 206, 20, 66, 120, {}, kList),
        control(kLabel, ControlKind::Static, 168, 39, 30, 8, u"端部", SS_LEFT),
        control(kLabel, ControlKind::Static, 194, 39, 10, 8, u"左", SS_LEFT),
        control(K::kLeftEnd, ControlKind::ComboBox, 206, 37, 66, 120, {}, kList),
        control(kLabel, ControlKind::Static, 194, 56, 10, 8, u"右", SS_LEFT),
        control(K::kRightEnd, ControlKind::ComboBox, 206, 54, 66, 120, {}, kList),
        control(kLabel, ControlKind::GroupBox, 7, 82, 271, 56, u"塗潰し（バー）"),
        control(K::kSolid, ControlKind::Button, 14, 95, 90, 10, u"塗潰し（単一色）", radio | WS_GROUP),
        control(K::kNone, ControlKind::Button, 14, 118, 90, 10, u"なし（透明）", radio),
        control(K::kGradient, ControlKind::Button, 112, 95, 66, 10, u"グラデーション", radio),
        control(K::kGradientList, ControlKind::ComboBox, 182, 93, 90, 120, {}, kOwnerDrawnList),
        control(K::kHatch, ControlKind::Button, 112, 118, 66, 10, u"ハッチング", radio),
        control(K::kHatchList, ControlKind::ComboBox, 182, 116, 90, 120, {}, kOwnerDrawnList),
        control(K::kShadow, ControlKind::Button, 14, 152, 30, 10, u"影", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP),
        control(kLabel, ControlKind::GroupBox, 52, 142, 226, 30, u"影の大きさ"),
        control(kLabel, ControlKind::Static, 62, 155, 12, 8, u"横", SS_LEFT),
        control(K::kOffsetX, ControlKind::Edit, 76, 153, 30, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kSpinX, ControlKind::UpDown, 106, 153, 10, 12, {}, spin),
        control(kLabel, ControlKind::Static, 132, 155, 12, 8, u"縦", SS_LEFT),
        control(K::kOffsetY, ControlKind::Edit, 146, 153, 30, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kSpinY, ControlKind::UpDown, 176, 153, 10, 12, {}, spin),
    };
    // Creation order is also tab order, so the line lists come before the bar, fill and shadow
    // controls.
    t.controls.insert(t.controls.end(), more.begin(), more.end());
    return t;
}

platform::ui::DialogTemplate net_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    t.controls = line_controls(u"線", 70);
    return t;
}

void add_entries(HWND list, auto const& names)
{
    for (std::u16string_view name : names) {
        // A string_view need not end in a null, which CB_ADDSTRING relies on, hence the copy. The
        // lists have no CBS_SORT, so an entry's index is its place in the array.
        const std::u16string text(name);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// An OLE_COLOR may name a system colour or a palette entry instead of an RGB value, so it is
// translated before drawing; a failed translation gives black.
COLORREF resolved(OLE_COLOR colour)
{
    COLORREF out = 0;
    return SUCCEEDED(OleTranslateColor(colour, nullptr, &out)) ? out : 0;
}

}  // namespace bar_page

// ---- CActBarProp ------------------------------------------------------------------------------

SHORT CActBarProp::ThicknessValue(int entry)
{
    return entry >= 0 && entry < 5 ? bar_page::kThicknessValues[static_cast<std::size_t>(entry)] : 50;
}

int CActBarProp::ThicknessEntry(SHORT thickness)
{
    for (std::size_t i = 0; i < bar_page::kThicknessValues.size(); ++i)
        if (bar_page::kThicknessValues[i] == thickness) return static_cast<int>(i);
    // A thickness of 30 is found at entry 3, while 60 matches no step and shows entry 2. That is
    // display only: thickness_ still holds 60 for OnApply.
    return 2;
}

CActBarProp::CActBarProp()
    : NetPropPage(bar_page::bar_template(), std::u16string(bar_page::kBarTitle), std::u16string(bar_page::kBarTitle))
{}

CActBarProp::~CActBarProp() = default;

// Gives -1 (CB_ERR) when the list has no selection, which the callers test for or map to a
// default.
int CActBarProp::selection(int list) const
{
    return static_cast<int>(SendDlgItemMessage(list, CB_GETCURSEL));
}

BOOL CActBarProp::OnInitDialog()
{
    // The SetDlgItemInt calls in show_fill raise EN_CHANGE, which OnCommand would otherwise take
    // for typing and mark the page dirty on opening.
    begin_initialising();
    act_ = last_object<IProjAct>();
    if (act_) {
        // This page reaches the line through the activity's box, not by asking the activity for
        // IQLine2 as CActNetProp does. Without an activity or a box the members keep the defaults
        // set in the header.
        box_ = act_.query<IQRect2>();
        if (box_) {
            ComPtr<IUnknown> line;
            box_->get_Line(line.put());
            if (line) line_ = line.query<IQLine2>();
        }
        act_->get_BarHeight1(&thickness_);
        act_->get_BarLeft(&left_end_);
        act_->get_BarRight(&right_end_);
        act_->get_Shape(&shape_);
    }
    // The values above are read before this test, but no list is filled after a failure. The
    // initialising state must be closed on this path too, or the handlers would go on ignoring
    // input.
    if (!make_draw_helper()) {
        end_initialising();
        return TRUE;
    }
    // The entries have to exist before a selection is set, because CB_SETCURSEL fails on an index
    // the list does not have.
    fill_line_lists(hwnd());
    fill_empty(GetDlgItem(kGradientList), kGradients);
    fill_empty(GetDlgItem(kHatchList), kHatches);
    if (line_) {
        OLE_COLOR colour = 0;
        // GetProperty hands out style, width and colour together; the colour is not used on this
        // page.
        line_->GetProperty(&style_, &width_, &colour);
        SendDlgItemMessage(kKindList, CB_SETCURSEL, static_cast<WPARAM>(style_));
        // A width is not a list index: SizeStepToIndex maps it to an entry here, and
        // SizeStepFromIndex maps the entry back in OnApply.
        SendDlgItemMessage(kWidthList, CB_SETCURSEL, static_cast<WPARAM>(SizeStepToIndex(width_)));
    } else {
        for (int id : {kKindList, kWidthList}) {
            // An index of -1 clears the selection, so a disabled list does not suggest a value.
            SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(-1));
            EnableDlgItem(id, false);
        }
    }
    show_fill();
    bar_page::add_entries(GetDlgItem(kLeftEnd), bar_page::kEndNames);
    bar_page::add_entries(GetDlgItem(kRightEnd), bar_page::kEndNames);
    SendDlgItemMessage(kLeftEnd, CB_SETCURSEL, static_cast<WPARAM>(left_end_));
    SendDlgItemMessage(kRightEnd, CB_SETCURSEL, static_cast<WPARAM>(right_end_));
    bar_page::add_entries(GetDlgItem(kThickness), bar_page::kThicknessNames);
    SendDlgItemMessage(kThickness, CB_SETCURSEL, static_cast<WPARAM>(ThicknessEntry(thickness_)));
    // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, so
    // this is -10 to 10, the same range read_offset enforces on typed text.
    for (int spin : {kSpinX, kSpinY})
        SendDlgItemMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(10, static_cast<WORD>(-10)));
    // The form list's order differs from the stored shape numbers as far as this page is
    // concerned: FormEntry translates on the way in, FormValue on the way out.
    SendDlgItemMessage(kFormList, CB_SETCURSEL, static_cast<WPARAM>(act_ ? FormEntry(shape_) : 0));
    end_initialising();
    return TRUE;
}

void CActBarProp::show_fill()
{
    if (!box_) {
        // Relies on the ids from kSolid (206) to kSpinY (216) being an unbroken run that holds
        // exactly the fill and shadow controls. A new id placed inside that run would be disabled
        // as well.
        for (int id = kSolid; id <= kSpinY; ++id)
            EnableDlgItem(id, false);
        return;
    }
    SHORT pattern = 0, ext = -1;
    box_->get_FillPattern(&pattern);
    box_->get_PatternExt(&ext);
    // Pattern 1 is a gradient, 3 a hatching and 5 no fill; other numbers show as solid. OnApply
    // uses the same numbers in the other direction.
    const int radio = pattern == 1 ? kGradient : pattern == 3 ? kHatch : pattern == 5 ? kNone : kSolid;
    // CheckRadioButton unchecks the whole id range first, so the four radio ids have to stay
    // consecutive.
    CheckRadioButton(kSolid, kNone, radio);
    // PatternExt is one number shared by both lists, so only the list belonging to the current
    // pattern may show it; the other gets -1.
    SendDlgItemMessage(kGradientList, CB_SETCURSEL, static_cast<WPARAM>(radio == kGradient ? ext : -1));
    SendDlgItemMessage(kHatchList, CB_SETCURSEL, static_cast<WPARAM>(radio == kHatch ? ext : -1));
    EnableDlgItem(kGradientList, radio == kGradient);
    EnableDlgItem(kHatchList, radio == kHatch);

    VARIANT_BOOL shadow = VARIANT_FALSE;
    box_->get_IsShadow(&shadow);
    SHORT x = 0, y = 0;
    // The stored offsets are read only while the shadow is on. Otherwise both edits show 0, which
    // is what OnCommand looks for when the shadow is switched on.
    if (shadow == VARIANT_TRUE) {
        box_->get_ShadowOffsetX(&x);
        box_->get_ShadowOffsetY(&y);
    }
    SetDlgItemInt(kOffsetX, x);
    SetDlgItemInt(kOffsetY, y);
    CheckDlgButton(kShadow, shadow == VARIANT_TRUE ? BST_CHECKED : BST_UNCHECKED);
    enable_offsets(shadow == VARIANT_TRUE);
}

void CActBarProp::enable_offsets(bool on)
{
    for (int id : {kOffsetX, kOffsetY, kSpinX, kSpinY})
        EnableDlgItem(id, on);
}

// Runs after the radio button has already moved its check mark. It keeps the two lists exclusive:
// the one that does not belong to the chosen fill loses its selection and is disabled, and solid
// or none clears both.
void CActBarProp::choose_fill(int radio)
{
    const auto open = [&](int list, int other) {
        SendDlgItemMessage(other, CB_SETCURSEL, static_cast<WPARAM>(-1));
        EnableDlgItem(other, false);
        EnableDlgItem(list, true);
        // A list without a choice yet drops open to ask for one.
        if (selection(list) < 0) SendDlgItemMessage(list, CB_SHOWDROPDOWN, TRUE);
    };
    if (radio == kGradient) {
        open(kGradientList, kHatchList);
    } else if (radio == kHatch) {
        open(kHatchList, kGradientList);
    } else {
        for (int list : {kGradientList, kHatchList}) {
            SendDlgItemMessage(list, CB_SETCURSEL, static_cast<WPARAM>(-1));
            EnableDlgItem(list, false);
        }
    }
}

// Returning true marks the message as handled, and the cases that break out of the switch share
// the mark_dirty at the end. Messages arriving during initialisation are swallowed without marking
// anything.
bool CActBarProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kKindList:
    case kWidthList:
    case kFormList:
    case kThickness:
    case kLeftEnd:
    case kRightEnd:
    case kGradientList:
    case kHatchList:
        if (code != CBN_SELCHANGE) return false;
        if (initialising()) return true;
        // Entries are not removed after an Apply, so a list touched once keeps writing its current
        // selection at later ones.
        changed_.insert(id);
        break;
    case kSolid:
    case kGradient:
    case kHatch:
    case kNone:
        if (code != BN_CLICKED) return false;
        if (initialising()) return true;
        choose_fill(id);
        break;
    case kShadow: {
        if (code != BN_CLICKED) return false;
        if (initialising()) return true;
        // An automatic check box has toggled itself by the time BN_CLICKED arrives, so this reads
        // the new state.
        const bool on = IsDlgButtonChecked(kShadow) == BST_CHECKED;
        enable_offsets(on);
        // A shadow at 0, 0 would lie hidden behind the bar, so it starts at 3, 3. If either offset
        // is already set, say 0 and 5, both are kept.
        if (on && GetDlgItemInt(kOffsetX) == 0 && GetDlgItemInt(kOffsetY) == 0) {
            SetDlgItemInt(kOffsetX, 3);
            SetDlgItemInt(kOffsetY, 3);
        }
        break;
    }
    case kOffsetX:
    case kOffsetY:
        // A typed offset is a change like any other: it is read and written at Apply.
        if (code != EN_CHANGE) return false;
        if (initialising()) return true;
        break;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
    mark_dirty();
    return true;
}

bool CActBarProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    // UDN_DELTAPOS is sent before the position changes, so only the intent to change is known
    // here; the figure itself is read at Apply.
    if (nm && (id == kSpinX || id == kSpinY) && nm->code == UDN_DELTAPOS) {
        if (!initialising()) mark_dirty();
        return false;  // the up-down control still writes the new figure into its edit
    }
    return NetPropPage::OnNotify(id, nm, result);
}

// Windows asks for the height of a fixed owner-drawn combo box while creating it, before
// OnInitDialog runs. The answer may therefore depend on the id but not on box_, line_ or the
// helper.
bool CActBarProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return NetPropPage::OnMeasureItem(id, mis);
    if (id == kKindList || id == kWidthList || id == kFormList) {
        mis->itemHeight = bar_page::kLineItemHeight;
        return true;
    }
    if (id == kGradientList || id == kHatchList) {
        mis->itemHeight = bar_page::kSwatchItemHeight;
        return true;
    }
    return NetPropPage::OnMeasureItem(id, mis);
}

bool CActBarProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return NetPropPage::OnDrawItem(id, dis);
    OLE_COLOR fore = 0;
    // Fetched on each draw, so the swatches follow the box's present fore colour; without a box
    // they are drawn in black.
    if (box_) box_->get_ForeColor(&fore);
    switch (id) {
    case kKindList:
        draw_kind_item(*dis);
        return true;
    case kWidthList:
        draw_width_item(*dis);
        return true;
    case kFormList:
        draw_form_item(*dis);
        return true;
    case kGradientList:
        draw_gradient_item(*dis, box_ ? bar_page::resolved(fore) : RGB(0, 0, 0));
        return true;
    case kHatchList:
        draw_hatch_item(*dis, box_ ? bar_page::resolved(fore) : RGB(0, 0, 0));
        return true;
    default:
        return NetPropPage::OnDrawItem(id, dis);
    }
}

// Reads one shadow offset and brings it into -10 to 10. A typed 25 is replaced by 10 in the edit,
// the message is shown and 10 is returned; -3 passes through silently.
SHORT CActBarProp::read_offset(int edit, std::u16string_view message)
{
    const int value = GetDlgItemInt(edit, nullptr, true);
    const int clamped = std::clamp(value, -10, 10);
    if (clamped != value) {
        SetDlgItemInt(edit, clamped);
        const std::u16string text(message), caption(bar_page::kCaption);
        MessageBoxW(hwnd(), text.c_str(), caption.c_str(), MB_OK);
    }
    return static_cast<SHORT>(clamped);
}

HRESULT CActBarProp::OnApply()
{
    // A page that could not make its draw helper showed none of the values: it writes nothing.
    if (!helper_) return S_OK;
    if (IQRect2* box = box_.get()) {
        // Without a line, style_ and width_ hold only the header's defaults, 0 and 1, and writing
        // them would overwrite the box's own settings. The test skips that unless a list was
        // really used.
        if (line_ || changed(kKindList) || changed(kWidthList)) {
            box->put_LineStyle(changed(kKindList) ? static_cast<SHORT>(selection(kKindList)) : style_);
            box->put_LineWidth(changed(kWidthList) ? static_cast<SHORT>(SizeStepFromIndex(selection(kWidthList)))
                                                   : width_);
        }
        // The fill is written from the checked button, not through changed_. A solid or empty fill
        // takes -1 as its extension, and so does a gradient or hatching whose list has no
        // selection.
        if (IsDlgButtonChecked(kSolid) == BST_CHECKED) {
            box->put_FillPattern(0);
            box->put_PatternExt(-1);
        } else if (IsDlgButtonChecked(kGradient) == BST_CHECKED) {
            box->put_FillPattern(1);
            box->put_PatternExt(static_cast<SHORT>(selection(kGradientList)));
        } else if (IsDlgButtonChecked(kHatch) == BST_CHECKED) {
            box->put_FillPattern(3);
            box->put_PatternExt(static_cast<SHORT>(selection(kHatchList)));
        } else if (IsDlgButtonChecked(kNone) == BST_CHECKED) {
            box->put_FillPattern(5);
            box->put_PatternExt(-1);
        }
        if (IsDlgButtonChecked(kShadow) == BST_CHECKED) {
            box->put_IsShadow(VARIANT_TRUE);
            // Reading may stop for a message box, so both figures are settled before either is
            // written.
            const SHORT x = read_offset(kOffsetX, bar_page::kOffsetXOutOfRange);
            const SHORT y = read_offset(kOffsetY, bar_page::kOffsetYOutOfRange);
            box->put_ShadowOffsetX(x);
            box->put_ShadowOffsetY(y);
        } else {
            // Switching the shadow off also resets the stored offsets, so the earlier figures do
            // not come back when it is switched on again.
            box->put_IsShadow(VARIANT_FALSE);
            box->put_ShadowOffsetX(0);
            box->put_ShadowOffsetY(0);
        }
        // Called once, after all the box's properties have been set.
        box->UpdateCache();
    }
    if (IProjAct* act = act_.get()) {
        act->put_Shape(changed(kFormList) ? FormValue(selection(kFormList)) : shape_);
        act->put_BarHeight1(changed(kThickness) ? ThicknessValue(selection(kThickness)) : thickness_);
        // A list the user left alone returns the value read, even one outside 0 to 3. A touched
        // list gives its index, and a missing selection (-1) becomes 0.
        const auto end = [&](int list, SHORT read) {
            if (!changed(list)) return read;
            const int at = selection(list);
            return static_cast<SHORT>(at >= 0 && at <= 3 ? at : 0);
        };
        act->put_BarLeft(end(kLeftEnd, left_end_));
        act->put_BarRight(end(kRightEnd, right_end_));
    }
    return S_OK;
}

// ---- CActNetProp ------------------------------------------------------------------------------

CActNetProp::CActNetProp()
    : NetPropPage(bar_page::net_template(), std::u16string(bar_page::kNetTitle), std::u16string(bar_page::kNetTitle))
{}

CActNetProp::~CActNetProp() = default;

// Works like the other page's version, but asks the activity itself for IQLine2. Without that line
// the kind and width lists are disabled, while the form list stays usable because the shape comes
// from the activity.
BOOL CActNetProp::OnInitDialog()
{
    begin_initialising();
    act_ = last_object<IProjAct>();
    if (act_) {
        line_ = act_.query<IQLine2>();
        act_->get_Shape(&shape_);
    }
    if (!make_draw_helper()) {
        end_initialising();
        return TRUE;
    }
    fill_line_lists(hwnd());
    if (line_) {
        OLE_COLOR colour = 0;
        line_->GetProperty(&style_, &width_, &colour);
        SendDlgItemMessage(kKindList, CB_SETCURSEL, static_cast<WPARAM>(style_));
        SendDlgItemMessage(kWidthList, CB_SETCURSEL, static_cast<WPARAM>(SizeStepToIndex(width_)));
    } else {
        for (int id : {kKindList, kWidthList}) {
            SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(-1));
            EnableDlgItem(id, false);
        }
    }
    SendDlgItemMessage(kFormList, CB_SETCURSEL, static_cast<WPARAM>(act_ ? FormEntry(shape_) : 0));
    end_initialising();
    return TRUE;
}

bool CActNetProp::OnCommand(WORD id, WORD code, HWND control)
{
    // Only the three line lists exist on this page, so all else goes to the base class.
    if (id != kKindList && id != kWidthList && id != kFormList) return NetPropPage::OnCommand(id, code, control);
    if (code != CBN_SELCHANGE) return false;
    if (initialising()) return true;
    changed_.insert(id);
    mark_dirty();
    return true;
}

bool CActNetProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    // Depends on the id alone for the same reason as on the other page: the height is requested
    // before OnInitDialog.
    if (!mis || (id != kKindList && id != kWidthList && id != kFormList)) return NetPropPage::OnMeasureItem(id, mis);
    mis->itemHeight = bar_page::kNetItemHeight;
    return true;
}

// Needs no fore colour, since this page has neither gradient nor hatch list.
bool CActNetProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return NetPropPage::OnDrawItem(id, dis);
    switch (id) {
    case kKindList:
        draw_kind_item(*dis);
        return true;
    case kWidthList:
        draw_width_item(*dis);
        return true;
    case kFormList:
        draw_form_item(*dis);
        return true;
    default:
        return NetPropPage::OnDrawItem(id, dis);
    }
}

HRESULT CActNetProp::OnApply()
{
    if (!helper_) return S_OK;
    if (IQLine2* line = line_.get()) {
        // Kind and width go straight to the line here, not through a box; width entries again pass
        // through SizeStepFromIndex to become stored widths.
        line->put_Style(changed_.count(kKindList) ? static_cast<SHORT>(SendDlgItemMessage(kKindList, CB_GETCURSEL))
                                                  : style_);
        line->put_Width(
            changed_.count(kWidthList)
                ? static_cast<SHORT>(SizeStepFromIndex(static_cast<int>(SendDlgItemMessage(kWidthList, CB_GETCURSEL))))
                : width_);
        line->UpdateCache();
    }
    // Independent of the line above: an activity without its own line still gets its shape
    // written.
    if (IProjAct* act = act_.get())
        act->put_Shape(changed_.count(kFormList)
                           ? FormValue(static_cast<int>(SendDlgItemMessage(kFormList, CB_GETCURSEL)))
                           : shape_);
    return S_OK;
}

}  // namespace schedra
