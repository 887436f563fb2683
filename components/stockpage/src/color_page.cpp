#include "color_page.h"

#include <platform/com/color.h>
#include <platform/ui.h>

#include <stockpage/stockpage.h>

#include "common_dialogs.h"
#include "neighbour_faces.h"
#include "stockpage_strings.h"

namespace stockpage {

using namespace platform::ui;

namespace {

DialogTemplate color_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = {
        control(ColorPage::kList, ControlKind::ListBox, 7, 7, 120, 171, {},
                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(ColorPage::kWell, ControlKind::Button, 140, 7, 48, 48, text::kSetColor, BS_OWNERDRAW | WS_TABSTOP),
        control(ColorPage::kWellLabel, ControlKind::Static, 132, 58, 64, 10, text::kSetColor, SS_CENTER),
    };
    return t;
}

COLORREF translated(OLE_COLOR color)
{
    COLORREF rgb = 0;
    return SUCCEEDED(OleTranslateColor(color, nullptr, &rgb)) ? rgb : 0;
}

// An OLE colour is a 32-bit pattern: a getter typed as a signed long hands system colours
// (0x80000000 and up) as negative numbers, which keep their bits instead of being refused as
// out of range (and then written back as black by Apply).
OLE_COLOR color_from_variant(const VARIANT& value)
{
    if (value.vt == VT_I4 || value.vt == VT_INT) return static_cast<OLE_COLOR>(value.lVal);
    VARIANT converted;
    VariantInit(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_UI4))) return converted.ulVal;
    if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_I4))) return static_cast<OLE_COLOR>(converted.lVal);
    return 0;
}

}  // namespace

ColorPage::ColorPage()
    : ListedPropertyPage(color_template(), text::kColorTitle, text::kColorDoc, AliasKind::Color)
{}

bool ColorPage::color_of(const std::u16string& name, OLE_COLOR& color) const
{
    const auto it = values_.find(name);
    if (it == values_.end()) return false;
    color = it->second;
    return true;
}

BOOL ColorPage::OnInitDialog()
{
    list_properties(CLSID_StockColorPage, color_from_variant);
    return TRUE;
}

bool ColorPage::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kList && code == LBN_SELCHANGE) {
        InvalidateRect(GetDlgItem(kWell), nullptr, TRUE);
        return true;
    }
    if ((id == kList && code == LBN_DBLCLK) || (id == kWell && code == BN_CLICKED)) {
        pick_color();
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

void ColorPage::pick_color()
{
    const int index = selected();
    if (index < 0) return;
    const std::u16string& name = names_[static_cast<std::size_t>(index)];
    const COLORREF current = translated(values_[name]);
    COLORREF chosen = current;
    if (!choose_color(hwnd(), current, chosen) || chosen == current) return;
    values_[name] = chosen;
    InvalidateRect(GetDlgItem(kList), nullptr, TRUE);
    InvalidateRect(GetDlgItem(kWell), nullptr, TRUE);
    SetDirty(true);
}

bool ColorPage::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kList || !mis) return false;
    mis->itemHeight = kItemHeight;
    return true;
}

bool ColorPage::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return false;
    if (id == kList) {
        draw_item(dis);
        return true;
    }
    if (id == kWell) {
        draw_well(dis);
        return true;
    }
    return false;
}

void ColorPage::draw_item(DRAWITEMSTRUCT* dis)
{
    const RECT& r = dis->rcItem;
    const int middle = r.left + (r.right - r.left) / 2;
    COLORREF ink = 0;
    const std::u16string* name = draw_item_label(dis, middle, ink);
    if (!name) return;
    const RECT sample = deflated(RECT{middle, r.top, r.right, r.bottom}, 10, 2);
    fill_solid(dis->hDC, sample, translated(values_[*name]));
}

void ColorPage::draw_well(DRAWITEMSTRUCT* dis)
{
    const int index = selected();
    const COLORREF color =
        index >= 0 ? translated(values_[names_[static_cast<std::size_t>(index)]]) : RGB(0xC0, 0xC0, 0xC0);
    fill_solid(dis->hDC, dis->rcItem, color);
    frame_black(dis->hDC, dis->rcItem);
}

HRESULT ColorPage::OnApply()
{
    const auto disp = first_dispatch(objects());
    if (disp) {
        for (const auto& [name, color] : values_) {
            DISPID id = DISPID_UNKNOWN;
            if (FAILED(dispid_of(disp.get(), name, id))) continue;
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_UI4;
            value.ulVal = color;
            put_property(disp.get(), id, value, DISPATCH_PROPERTYPUT);
        }
        // The attribute objects rebuild their cached pens and brushes from the new colours.
        if (auto box = disp.query<IQRect2>())
            box->UpdateCache();
        else if (auto line = disp.query<IQLine2>())
            line->UpdateCache();
    }
    return S_OK;
}

}  // namespace stockpage
