/*
 * Lets the user pick the layer display values of a system object from owner-drawn lists and
 * previews them in a sample. OnInitDialog finds the system among the page's objects and fills the
 * lists. Each later choice goes to LayerControls, which holds the edited values until OnApply
 * writes them to the system. For drawing, select_shape first gives the helper its line or box, and
 * then the helper paints the cell or the sample.
 */
#include "velta_sys_layer.h"

#include <platform/gdi/api.h>

#include <array>
#include <presetta/iveltadrawattr.h>

#include "presetta_strings.h"

namespace presetta {

namespace {

using L = LayerControls;

platform::ui::DialogTemplate velta_sys_layer_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 210;
    t.cy = 185;
    t.style = WS_CHILD;
    L::add_controls(t.controls, 4);
    return t;
}

constexpr std::array<SHORT, 4> kDisplayCells = {0, 1, 2, 3};

}  // namespace

CVeltaSysLayer::CVeltaSysLayer()
    : PropertyPageImpl(velta_sys_layer_template(), std::u16string(strings::kLayerPageTitle),
                       std::u16string(strings::kLayerPageTitle)),
      layer_(*this)
{}

BOOL CVeltaSysLayer::OnInitDialog()
{
    // While opening is set, OnCommand swallows every notification, so filling the lists cannot
    // count as a choice by the user.
    layer_.opening = true;
    layer_.find_system(objects());
    layer_.fill(kDisplayCells, layer_.values().display_mode);
    EnableDlgItem(L::kSample, false);
    layer_.repaint({L::kSample});
    layer_.opening = false;
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CVeltaSysLayer::OnDestroy()
{
    layer_.release();
    PropertyPageImpl::OnDestroy();
}

bool CVeltaSysLayer::OnCommand(WORD id, WORD code, HWND control)
{
    if (layer_.opening) return true;
    if (layer_.on_command(id, code)) {
        layer_.repaint({L::kSample});
        SetDirty(true);
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

void CVeltaSysLayer::select_shape(SHORT mode) const
{
    IVeltaDrawHelper* h = layer_.helper();
    IVeltaSystem* system = layer_.system();
    IUnknown* shape = nullptr;  // lent by the system
    if (mode == 0 || mode == 1) {
        system->get_QLines(static_cast<SHORT>(mode * 4), &shape);
        h->put_SelectedQLine2(shape);
        return;
    }
    system->get_QRects(static_cast<SHORT>((mode - 2) * 4), &shape);
    h->put_SelectedQRect2(shape);
    platform::ComPtr<IVeltaDrawAttr> attr;
    // Both ends stay 0 when the system does not answer IVeltaDrawAttr.
    SHORT left = 0, right = 0;
    if (SUCCEEDED(system->QueryInterface(attr.put())) && attr) {
        attr->get_BarLeft(&left);
        attr->get_BarRight(&right);
    }
    h->put_LeftLim(left);
    h->put_RightLim(right);
}

bool CVeltaSysLayer::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    return layer_.measure_cell(id, mis);
}

bool CVeltaSysLayer::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return false;
    if (layer_.draw_leader_cell(*dis)) return true;
    if (id != L::kDisplayList && id != L::kTextList && id != L::kSample) return false;
    IVeltaDrawHelper* h = layer_.helper();
    // An item of -1 is how Windows asks an empty list to draw itself; there is no mode to show,
    // yet the message counts as handled.
    if (!h || !layer_.system() || (id != L::kSample && dis->itemID == static_cast<UINT>(-1))) return true;
    HDC dc = dis->hDC;
    RECT r = layer_.frame(dc, dis->rcItem, id == L::kSample);
    const LayerChoices& v = layer_.values();
    if (id == L::kDisplayList) {
        const auto mode = static_cast<SHORT>(dis->itemData);
        select_shape(mode);
        h->DrawShapeSample2(dc, &r, mode);
    } else if (id == L::kTextList) {
        select_shape(0);
        // Each text mode is shown on the line of display mode 0, so the cells differ in their text
        // only.
        h->DrawShapeSample2Ex(dc, &r, 0, static_cast<SHORT>(dis->itemData), -1, -1, -1, -1);
    } else {
        if (v.display_mode >= 0 && v.display_mode <= 3) select_shape(v.display_mode);
        h->DrawShapeSample2Ex(dc, &r, v.display_mode, v.text_mode, v.text_format, v.leader_type, v.leader_style,
                              v.leader_align);
        return true;
    }
    layer_.mark_selected(*dis);
    return true;
}

bool CVeltaSysLayer::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (layer_.list_color(msg, lp, result)) return true;
    return PropertyPageImpl::OnMessage(msg, wp, lp, result);
}

HRESULT CVeltaSysLayer::OnApply()
{
    layer_.values().write(layer_.system());
    return S_OK;
}

}  // namespace presetta
