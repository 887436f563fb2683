// The line and box attribute pages.
#include "line2_pages.h"

#include <common/line_list_item.h>
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>

#include <algorithm>

#include "draw_helper.h"
#include "penline_strings.h"
#include "q_line2.h"

namespace penline {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

namespace {

constexpr SHORT kWidths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
// The thickness of each width entry's sample line.
constexpr int kWidthSamples[] = {1, 1, 1, 2, 3, 3, 4, 5, 6, 10};
constexpr COLORREF kSwatches[] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                  RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
constexpr int kLineItemHeight = 14, kSwatchItemHeight = 24;
constexpr DWORD kOwnerDrawnList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    GdiOwner<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.get());
}

std::vector<platform::ui::ControlSpec> line_controls(const char16_t* group)
{
    auto colour =
        control(LineListsPage<QLine2Prop>::kColor, ControlKind::ComboBox, 60, 56, 100, 100, {}, kOwnerDrawnList);
    colour.hidden = true;
    colour.disabled = true;
    auto colour_label = control(-1, ControlKind::Static, 14, 58, 40, 10, strings::kColorLabel);
    colour_label.hidden = true;
    return {
        control(-1, ControlKind::GroupBox, 7, 7, 271, 70, group),
        control(-1, ControlKind::Static, 14, 22, 40, 10, strings::kStyleLabel),
        control(LineListsPage<QLine2Prop>::kStyle, ControlKind::ComboBox, 60, 20, 140, 120, {}, kOwnerDrawnList),
        control(-1, ControlKind::Static, 14, 40, 40, 10, strings::kWidthLabel),
        control(LineListsPage<QLine2Prop>::kWidth, ControlKind::ComboBox, 60, 38, 140, 120, {}, kOwnerDrawnList),
        colour_label,
        colour,
    };
}

DialogTemplate line2_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = line_controls(strings::kLineGroup);
    return t;
}

DialogTemplate rect2_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = line_controls(strings::kFrameGroup);
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    const DWORD spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY;
    const std::vector<platform::ui::ControlSpec> more = {
        control(-1, ControlKind::GroupBox, 7, 82, 271, 62, strings::kFillGroup),
        control(QRect2Prop::kSolid, ControlKind::Button, 14, 94, 90, 10, strings::kFillSolid, radio),
        control(QRect2Prop::kGradient, ControlKind::Button, 14, 108, 70, 10, strings::kFillGradient, radio),
        control(QRect2Prop::kGradientList, ControlKind::ComboBox, 90, 106, 80, 120, {}, kOwnerDrawnList),
        control(QRect2Prop::kHatch, ControlKind::Button, 14, 122, 70, 10, strings::kFillHatch, radio),
        control(QRect2Prop::kHatchList, ControlKind::ComboBox, 90, 120, 80, 120, {}, kOwnerDrawnList),
        control(QRect2Prop::kNone, ControlKind::Button, 180, 94, 80, 10, strings::kFillNone, radio),
        control(QRect2Prop::kShadowCheck, ControlKind::Button, 14, 152, 30, 10, strings::kShadow,
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(-1, ControlKind::Static, 50, 152, 45, 10, strings::kShadowSize),
        control(-1, ControlKind::Static, 100, 152, 12, 10, strings::kHorizontal),
        control(QRect2Prop::kOffsetX, ControlKind::Edit, 114, 150, 30, 12, {}, edit),
        control(QRect2Prop::kSpinX, ControlKind::UpDown, 144, 150, 10, 12, {}, spin),
        control(-1, ControlKind::Static, 160, 152, 12, 10, strings::kVertical),
        control(QRect2Prop::kOffsetY, ControlKind::Edit, 174, 150, 30, 12, {}, edit),
        control(QRect2Prop::kSpinY, ControlKind::UpDown, 204, 150, 10, 12, {}, spin),
    };
    t.controls.insert(t.controls.end(), more.begin(), more.end());
    return t;
}

}  // namespace

SHORT width_of_entry(int index)
{
    return index >= 0 && index < 10 ? kWidths[index] : 1;
}

int entry_of_width(int width)
{
    if (width <= 0 || width > 30) return -1;
    int entry = 0;
    for (int i = 0; i < 10; ++i)
        if (kWidths[i] <= width) entry = i;
    return entry;
}

// ---- The line lists ---------------------------------------------------------------------------

template <typename Derived> void LineListsPage<Derived>::init_line_lists(IQLine2* line, bool ex_type)
{
    ex_type_ = ex_type;
    for (const char16_t* name : ex_type ? strings::kExStyleNames : strings::kStyleNames)
        this->SendDlgItemMessage(kStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    for (const char16_t* name : strings::kWidthNames)
        this->SendDlgItemMessage(kWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    for (int i = 0; i < 8; ++i)
        this->SendDlgItemMessage(kColor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    if (!line) {
        for (int id : {kStyle, kWidth, kColor})
            this->EnableDlgItem(id, false);
        return;
    }
    SHORT style = 0, width = 0;
    line->get_Style(&style);
    line->get_Width(&width);
    this->SendDlgItemMessage(kStyle, CB_SETCURSEL, static_cast<WPARAM>(style));
    this->SendDlgItemMessage(kWidth, CB_SETCURSEL, static_cast<WPARAM>(entry_of_width(width)));
    this->SendDlgItemMessage(kColor, CB_SETCURSEL, 0);
}

template <typename Derived> bool LineListsPage<Derived>::line_command(WORD id, WORD code)
{
    if ((id == kStyle || id == kWidth || id == kColor) && code == CBN_SELCHANGE) {
        this->SetDirty(true);
        return true;
    }
    return false;
}

template <typename Derived> bool LineListsPage<Derived>::draw_line_item(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kStyle && id != kWidth && id != kColor) return false;
    const RECT& r = dis->rcItem;
    const int index = static_cast<int>(dis->itemID);
    if (index < 0) return true;
    if (id == kColor) {
        if (index < 8) fill(dis->hDC, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, kSwatches[index]);
        return true;
    }
    const int middle = r.left + (r.right - r.left) / 2;
    const int last = id == kStyle ? 5 : 9;
    const int entry = index < last ? index : last;
    const char16_t* text =
        id == kStyle ? (ex_type_ ? strings::kExStyleNames : strings::kStyleNames)[entry] : strings::kWidthNames[entry];
    OLE_COLOR colour = 0;
    if (line_) line_->get_Color(&colour);
    common::DrawLineListEntry(*dis, text, RECT{r.left + 2, r.top, middle, r.bottom}, common::LineListLook{},
                              resolve_colour(colour));
    const LONG y = (r.top + r.bottom) / 2;
    const POINT from{middle + 2, y}, to{r.right - 2, y};
    if (id == kStyle) {
        // A temporary line of the entry's style, drawn by the page's drawing object.
        auto sample = CQLine2::make();
        sample->put_IsExType(ex_type_ ? 1 : 0);
        sample->put_IsPrint(0);
        sample->SetProperty(static_cast<SHORT>(index), 1, colour);
        if (helper_) {
            helper_->put_PrintImage(0);
            helper_->DrawQLine2(dis->hDC, from, to, sample->controlling_unknown());
        }
        return true;
    }
    common::DrawLineListSample(dis->hDC,
                               common::LineSample{from, to, PS_SOLID, kWidthSamples[entry], resolve_colour(colour)});
    return true;
}

template <typename Derived> template <class Put> void LineListsPage<Derived>::apply_line(Put put) const
{
    const auto style = static_cast<SHORT>(this->SendDlgItemMessage(kStyle, CB_GETCURSEL));
    const auto entry = static_cast<int>(this->SendDlgItemMessage(kWidth, CB_GETCURSEL));
    put(style, width_of_entry(entry));
}

// ---- QLine2Prop -------------------------------------------------------------------------------

QLine2Prop::QLine2Prop() : LineListsPage(line2_template(), strings::kDrawTitle, strings::kLineDoc) {}

BOOL QLine2Prop::OnInitDialog()
{
    for (const auto& object : objects()) {
        if (object && SUCCEEDED(object->QueryInterface(IID_IQLine2, line_.put_void()))) break;
    }
    helper_ = CVeltaDrawHelper::make();
    LONG ex = 0;
    if (line_) line_->get_IsExType(&ex);
    init_line_lists(line_.get(), ex != 0);
    SetDirty(false);
    return TRUE;
}

bool QLine2Prop::OnCommand(WORD id, WORD code, HWND)
{
    return line_command(id, code);
}

bool QLine2Prop::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    return dis && draw_line_item(id, dis);
}

bool QLine2Prop::OnMeasureItem(int, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return false;
    mis->itemHeight = kLineItemHeight;
    return true;
}

HRESULT QLine2Prop::OnApply()
{
    if (!line_) return S_OK;
    apply_line([&](SHORT style, SHORT width) {
        line_->put_Style(style);
        line_->put_Width(width);
    });
    line_->UpdateCache();
    return S_OK;
}

// ---- QRect2Prop -------------------------------------------------------------------------------

QRect2Prop::QRect2Prop() : LineListsPage(rect2_template(), strings::kDrawTitle, strings::kRectDoc) {}

BOOL QRect2Prop::OnInitDialog()
{
    for (const auto& object : objects()) {
        if (object && SUCCEEDED(object->QueryInterface(IID_IQRect2, box_.put_void()))) break;
    }
    helper_ = CVeltaDrawHelper::make();
    if (box_) {
        ComPtr<IUnknown> line;
        box_->get_Line(line.put());
        if (line) line->QueryInterface(IID_IQLine2, line_.put_void());
    }
    init_line_lists(line_.get(), false);

    for (int i = 0; i < 8; ++i)
        SendDlgItemMessage(kGradientList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    for (int i = 0; i < 6; ++i)
        SendDlgItemMessage(kHatchList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    for (int spin : {kSpinX, kSpinY})
        SendDlgItemMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(10, static_cast<WORD>(-10)));

    if (!box_) {
        for (int id = kSolid; id <= kSpinY; ++id)
            EnableDlgItem(id, false);
        SetDirty(false);
        return TRUE;
    }
    SHORT pattern = 0, ext = 0;
    box_->get_FillPattern(&pattern);
    box_->get_PatternExt(&ext);
    const int radio = pattern == 1 ? kGradient : pattern == 3 ? kHatch : pattern == 5 ? kNone : kSolid;
    CheckRadioButton(kSolid, kNone, radio);
    SendDlgItemMessage(kGradientList, CB_SETCURSEL, static_cast<WPARAM>(radio == kGradient ? ext : -1));
    SendDlgItemMessage(kHatchList, CB_SETCURSEL, static_cast<WPARAM>(radio == kHatch ? ext : -1));
    EnableDlgItem(kGradientList, radio == kGradient);
    EnableDlgItem(kHatchList, radio == kHatch);

    VARIANT_BOOL shadow = 0;
    box_->get_IsShadow(&shadow);
    SHORT x = 0, y = 0;
    if (shadow == -1) {
        box_->get_ShadowOffsetX(&x);
        box_->get_ShadowOffsetY(&y);
    }
    SetDlgItemInt(kOffsetX, x);
    SetDlgItemInt(kOffsetY, y);
    CheckDlgButton(kShadowCheck, shadow == -1 ? BST_CHECKED : BST_UNCHECKED);
    enable_offsets(shadow == -1);
    SetDirty(false);
    return TRUE;
}

void QRect2Prop::enable_offsets(bool on) const
{
    for (int id : {kOffsetX, kSpinX, kOffsetY, kSpinY})
        EnableDlgItem(id, on);
}

void QRect2Prop::choose_fill(int radio)
{
    auto open_list = [&](int list, int other) {
        SendDlgItemMessage(other, CB_SETCURSEL, static_cast<WPARAM>(-1));
        EnableDlgItem(other, false);
        EnableDlgItem(list, true);
        if (SendDlgItemMessage(list, CB_GETCURSEL) < 0) SendDlgItemMessage(list, CB_SHOWDROPDOWN, TRUE);
    };
    if (radio == kGradient) {
        open_list(kGradientList, kHatchList);
    } else if (radio == kHatch) {
        open_list(kHatchList, kGradientList);
    } else {
        for (int list : {kGradientList, kHatchList}) {
            SendDlgItemMessage(list, CB_SETCURSEL, static_cast<WPARAM>(-1));
            EnableDlgItem(list, false);
        }
    }
}

bool QRect2Prop::OnCommand(WORD id, WORD code, HWND)
{
    if (line_command(id, code)) return true;
    if ((id == kGradientList || id == kHatchList) && code == CBN_SELCHANGE) {
        SetDirty(true);
        return true;
    }
    if (code != BN_CLICKED) return false;
    if (id >= kSolid && id <= kNone) {
        choose_fill(id);
        SetDirty(true);
        return true;
    }
    if (id == kShadowCheck) {
        const bool on = IsDlgButtonChecked(kShadowCheck) == BST_CHECKED;
        enable_offsets(on);
        if (on && GetDlgItemInt(kOffsetX) == 0 && GetDlgItemInt(kOffsetY) == 0) {
            SetDlgItemInt(kOffsetX, 3);
            SetDlgItemInt(kOffsetY, 3);
        }
        SetDirty(true);
        return true;
    }
    return false;
}

bool QRect2Prop::OnNotify(int id, NMHDR* nm, LRESULT&)
{
    if (nm && (id == kSpinX || id == kSpinY) && nm->code == UDN_DELTAPOS) {
        SetDirty(true);
        return false;  // the spin still moves
    }
    return false;
}

void QRect2Prop::OnScroll(UINT, WORD, int, HWND control)
{
    if (control && (control == GetDlgItem(kSpinX) || control == GetDlgItem(kSpinY))) SetDirty(true);
}

void QRect2Prop::draw_swatch(int id, DRAWITEMSTRUCT* dis)
{
    const RECT& r = dis->rcItem;
    const int index = static_cast<int>(dis->itemID);
    if (index < 0) return;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    fill(dis->hDC, r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    OLE_COLOR fore = 0;
    if (box_) box_->get_ForeColor(&fore);
    if (id == kGradientList) {
        paint_gradient(dis->hDC, inner, index, resolve_colour(fore));
    } else {
        GdiOwner<HBRUSH> hatch(CreateHatchBrush(index, resolve_colour(fore)));
        FillRect(dis->hDC, &inner, hatch.get());
    }
}

bool QRect2Prop::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return false;
    if (id == kGradientList || id == kHatchList) {
        draw_swatch(id, dis);
        return true;
    }
    return draw_line_item(id, dis);
}

bool QRect2Prop::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return false;
    mis->itemHeight = id == kGradientList || id == kHatchList ? kSwatchItemHeight : kLineItemHeight;
    return true;
}

SHORT QRect2Prop::read_offset(int edit, const char16_t* message) const
{
    const int value = GetDlgItemInt(edit, nullptr, true);
    const int clamped = std::clamp(value, -10, 10);
    if (clamped != value) {
        SetDlgItemInt(edit, clamped);
        MessageBoxW(hwnd(), message, strings::kOffsetCaption, MB_OK);
    }
    return static_cast<SHORT>(clamped);
}

HRESULT QRect2Prop::OnApply()
{
    if (!box_) return S_OK;
    apply_line([&](SHORT style, SHORT width) {
        box_->put_LineStyle(style);
        box_->put_LineWidth(width);
    });
    if (IsDlgButtonChecked(kGradient) == BST_CHECKED) {
        box_->put_FillPattern(1);
        box_->put_PatternExt(static_cast<SHORT>(SendDlgItemMessage(kGradientList, CB_GETCURSEL)));
    } else if (IsDlgButtonChecked(kHatch) == BST_CHECKED) {
        box_->put_FillPattern(3);
        box_->put_PatternExt(static_cast<SHORT>(SendDlgItemMessage(kHatchList, CB_GETCURSEL)));
    } else if (IsDlgButtonChecked(kNone) == BST_CHECKED) {
        box_->put_FillPattern(5);
        box_->put_PatternExt(-1);
    } else {
        box_->put_FillPattern(0);
        box_->put_PatternExt(-1);
    }
    if (IsDlgButtonChecked(kShadowCheck) == BST_CHECKED) {
        box_->put_IsShadow(-1);
        const SHORT x = read_offset(kOffsetX, strings::kOffsetXOutOfRange);
        const SHORT y = read_offset(kOffsetY, strings::kOffsetYOutOfRange);
        box_->put_ShadowOffsetX(x);
        box_->put_ShadowOffsetY(y);
    } else {
        box_->put_IsShadow(0);
        box_->put_ShadowOffsetX(0);
        box_->put_ShadowOffsetY(0);
    }
    box_->UpdateCache();
    return S_OK;
}

template class LineListsPage<QLine2Prop>;
template class LineListsPage<QRect2Prop>;

}  // namespace penline
