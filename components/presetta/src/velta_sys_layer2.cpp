/*
 * Edits how layers are drawn, keeping the choices in LayerControls and in the page's own members
 * until OnApply stores them in the system object. OnInitDialog reads the system and fills the
 * controls with notifications held back; after that OnCommand takes each choice, repaints the
 * drawings and marks the page dirty. Every drawing runs through the one helper, whose state is set
 * anew before each cell: slant and arrow first, then the shape and the bar values through
 * select_shape. The small conversion functions tie list positions to stored values and serve
 * reading as well as writing.
 */
#include "velta_sys_layer2.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>

#include <array>
#include <penline/iqrect2.h>

#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using Layer2Page = CVeltaSysLayer2;
using L = LayerControls;

platform::ui::DialogTemplate velta_sys_layer2_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 300;
    t.cy = 200;
    t.style = WS_CHILD;
    L::add_controls(t.controls, 2);
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // UDS_AUTOBUDDY makes the spin control adopt the control created just before it, so the
    // kNodeRadius edit must stay directly ahead of kNodeRadiusSpin in this list.
    t.controls.insert(t.controls.end(),
                      {
                          control(-1, ControlKind::Static, 210, 8, 30, 8, text(strings::kArrowLabel)),
                          control(Layer2Page::kArrowType, ControlKind::ComboBox, 240, 5, 55, 60, {}, list),
                          control(Layer2Page::kSlant, ControlKind::Button, 210, 22, 80, 10, text(strings::kSlantCheck),
                                  BS_AUTOCHECKBOX | WS_TABSTOP),
                          control(-1, ControlKind::Static, 210, 40, 30, 8, text(strings::kBarHeightLabel)),
                          control(Layer2Page::kBarHeight, ControlKind::ComboBox, 240, 37, 55, 80, {}, list),
                          control(-1, ControlKind::Static, 210, 56, 30, 8, text(strings::kBarLeftLabel)),
                          control(Layer2Page::kBarLeft, ControlKind::ComboBox, 240, 53, 55, 80, {}, list),
                          control(-1, ControlKind::Static, 210, 72, 30, 8, text(strings::kBarRightLabel)),
                          control(Layer2Page::kBarRight, ControlKind::ComboBox, 240, 69, 55, 80, {}, list),
                          control(Layer2Page::kNodeRadiusOn, ControlKind::Button, 210, 88, 80, 10,
                                  text(strings::kNodeRadiusCheck), BS_AUTOCHECKBOX | WS_TABSTOP),
                          control(Layer2Page::kNodeRadius, ControlKind::Edit, 210, 100, 40, 12, {},
                                  ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
                          control(Layer2Page::kNodeRadiusSpin, ControlKind::UpDown, 250, 100, 9, 12, {},
                                  UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT),
                          control(-1, ControlKind::Static, 40, 182, 200, 8, text(strings::kSampleGuidance)),
                      });
    return t;
}

// The bar heights of the list's entries, thickest first.
constexpr std::array<SHORT, 5> kBarHeightValues = {100, 75, 50, 30, 25};
// The position of 50 in kBarHeightValues. Both conversions below fall back on it, so it must
// follow when the table is reordered, and the texts of strings::kBarHeights must keep the same
// order as the table.
constexpr int kStandardHeightEntry = 2;

// A height of 30 gives entry 3. One the table lacks, such as 60, gives entry 2, and Apply then
// stores the 50 shown there.
int entry_of_height(SHORT height)
{
    for (std::size_t i = 0; i < kBarHeightValues.size(); ++i)
        if (kBarHeightValues[i] == height) return static_cast<int>(i);
    return kStandardHeightEntry;
}

// The way back from entry_of_height: entry 0 gives 100 and entry 4 gives 25. Entry 2 and anything
// outside the table, a negative entry included, give 50.
SHORT height_of_entry(int entry)
{
    return entry >= 0 && entry < static_cast<int>(kBarHeightValues.size()) && entry != kStandardHeightEntry
               ? kBarHeightValues[static_cast<std::size_t>(entry)]
               : SHORT{50};
}

// Here the entry is itself the stored value, 0 to 3; anything else becomes 0.
SHORT bar_end_of_entry(int entry)
{
    return entry >= 0 && entry <= 3 ? static_cast<SHORT>(entry) : SHORT{0};
}

// The cells hold display modes 0 and 2, which is why OnInitDialog can get the cell's position by
// halving the mode.
constexpr std::array<SHORT, 2> kLayer2DisplayCells = {0, 2};

}  // namespace

CVeltaSysLayer2::CVeltaSysLayer2()
    : PropertyPageImpl(velta_sys_layer2_template(), std::u16string(strings::kLayerPageTitle),
                       std::u16string(strings::kLayerPageTitle)),
      layer_(*this)
{}

BOOL CVeltaSysLayer2::OnInitDialog()
{
    layer_.opening = true;
    layer_.find_system(objects());
    LayerChoices& v = layer_.values();
    // The results are not tested: a value that cannot be read keeps the default its member was
    // declared with.
    if (IVeltaSystem* system = layer_.system()) {
        system->get_ArrowType(&arrow_type_);
        system->get_BarHeight1(&bar_height_);
        system->get_BarLeft(&bar_left_);
        system->get_BarRight(&bar_right_);
        system->get_NodeRadius(&node_radius_);
        node_radius_on_ = node_radius_ > 0 ? 1 : 0;
        system->get_IsSlant(&slant_);
    }
    CheckDlgButton(kSlant, slant_ ? BST_CHECKED : BST_UNCHECKED);
    // The page offers the network and the bar: the other modes show as their kin.
    int display_cell = -1;
    if (layer_.system()) {
        // The reduction is made in the values that Apply writes, not just on screen. A system on
        // mode 3 becomes mode 2, shows cell 1 and is stored as mode 2 at the next Apply.
        v.display_mode = v.display_mode > 1 ? SHORT{2} : SHORT{0};
        display_cell = v.display_mode / 2;
    }
    layer_.fill(kLayer2DisplayCells, display_cell);
    const bool held = layer_.system() != nullptr;
    // Without a system the lists get entry -1 instead of a default that would look like a stored
    // value.
    controls::fill_list(*this, kArrowType, strings::kArrowTypes, held ? arrow_type_ : -1);
    controls::fill_list(*this, kBarLeft, strings::kBarEnds, held ? bar_left_ : -1);
    controls::fill_list(*this, kBarRight, strings::kBarEnds, held ? bar_right_ : -1);
    controls::fill_list(*this, kBarHeight, strings::kBarHeights, held ? entry_of_height(bar_height_) : -1);
    for (const int id : {kNodeRadiusOn, kNodeRadius, kNodeRadiusSpin})
        ShowDlgItem(id, false);
    repaint_all();
    layer_.opening = false;
    // Cleared last, so that nothing done while the controls were filled leaves the page marked as
    // changed.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CVeltaSysLayer2::OnDestroy()
{
    layer_.release();
    PropertyPageImpl::OnDestroy();
}

// The helper draws from its own copy of the bar values. They are handed over after a choice in the
// bar lists and again by select_shape, so a drawing cannot use values left from an earlier state.
void CVeltaSysLayer2::give_bar_values() const
{
    if (IVeltaDrawHelper* h = layer_.helper()) {
        h->put_BarHeight1(bar_height_);
        h->put_LeftLim(bar_left_);
        h->put_RightLim(bar_right_);
    }
}

bool CVeltaSysLayer2::OnCommand(WORD id, WORD code, HWND control)
{
    if (layer_.opening) return true;
    if (layer_.on_command(id, code)) {
        repaint_all();
        SetDirty(true);
        return true;
    }
    if (id == kSlant && code == BN_CLICKED) {
        slant_ = IsDlgButtonChecked(kSlant) == BST_CHECKED ? 1 : 0;
        repaint_all();
        SetDirty(true);
        return true;
    }
    if (id == kArrowType && code == CBN_SELCHANGE) {
        // With no entry selected the former arrow stays, unlike the bar lists below, whose
        // conversions turn a missing entry into 50 or 0.
        if (const int entry = controls::selection(*this, id); entry >= 0) arrow_type_ = static_cast<SHORT>(entry);
        repaint_all();
        SetDirty(true);
        return true;
    }
    if ((id == kBarHeight || id == kBarLeft || id == kBarRight) && code == CBN_SELCHANGE) {
        const int entry = controls::selection(*this, id);
        if (id == kBarHeight)
            bar_height_ = height_of_entry(entry);
        else
            (id == kBarLeft ? bar_left_ : bar_right_) = bar_end_of_entry(entry);
        give_bar_values();
        repaint_all(true);
        SetDirty(true);
        return true;
    }
    if (id == kNodeRadiusOn && code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(kNodeRadiusOn) == BST_CHECKED;
        if (!on) SetDlgItemInt(kNodeRadius, 0, true);
        EnableDlgItem(kNodeRadius, on);
        EnableDlgItem(kNodeRadiusSpin, on);
        SetDirty(true);
        return true;
    }
    if (id == L::kSample && code == BN_CLICKED) {
        edit_box();
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CVeltaSysLayer2::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kNodeRadiusSpin || !nm || nm->code != UDN_DELTAPOS) return PropertyPageImpl::OnNotify(id, nm, result);
    const auto* ud = reinterpret_cast<const NMUPDOWN*>(nm);
    // The step is subtracted: from 5, a delta of -1 gives 6 and a delta of 1 gives 4. From 1, a
    // delta of 1 reaches 0, which counts as switched off, so the check mark goes and both controls
    // are greyed.
    const int next = GetDlgItemInt(kNodeRadius, nullptr, true) - ud->iDelta;
    if (next > 0) {
        SetDlgItemInt(kNodeRadius, next, true);
    } else {
        CheckDlgButton(kNodeRadiusOn, BST_UNCHECKED);
        SetDlgItemInt(kNodeRadius, 0, true);
        EnableDlgItem(kNodeRadius, false);
        EnableDlgItem(kNodeRadiusSpin, false);
    }
    SetDirty(true);
    // The page wrote the value itself.
    result = 1;
    return true;
}

void CVeltaSysLayer2::edit_box()
{
    IVeltaSystem* system = layer_.system();
    IUnknown* box = nullptr;  // lent by the system
    if (!system || FAILED(system->get_QRects(0, &box)) || !box) return;
    auto rect = platform::ComPtr<IUnknown>(box).query<IQRect2>();
    if (!rect) return;
    const platform::Bstr title(strings::kBoxDialogTitle);
    // A dialog that does not end with OK keeps what the page held: choices made before the
    // sample was clicked still wait for Apply.
    if (rect->ShowProperty(hwnd(), title.get()) == S_OK) SetDirty(true);
    // Repainted whatever the dialog returned, because the drawings use this very box and must show
    // its present state.
    repaint_all(true);
}

// Both modes draw with box 0; the mode only decides whether the helper receives it as a line or as
// a box. The helper is used unchecked, so it must exist before this is called.
void CVeltaSysLayer2::select_shape(SHORT mode) const
{
    IVeltaDrawHelper* h = layer_.helper();
    IUnknown* box = nullptr;  // lent by the system
    if (IVeltaSystem* system = layer_.system()) system->get_QRects(0, &box);
    if (mode == 0)
        h->put_SelectedQLine2(box);
    else
        h->put_SelectedQRect2(box);
    give_bar_values();
}

bool CVeltaSysLayer2::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    return layer_.measure_cell(id, mis);
}

bool CVeltaSysLayer2::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return false;
    IVeltaDrawHelper* h = layer_.helper();
    if (layer_.draw_leader_cell(*dis)) return true;
    if (id != L::kDisplayList && id != L::kTextList && id != L::kSample) return false;
    // Without a system or a helper there is nothing to draw with.
    if (!h || !layer_.system() || (id != L::kSample && dis->itemID == static_cast<UINT>(-1))) return true;
    HDC dc = dis->hDC;
    RECT r = layer_.frame(dc, dis->rcItem, id == L::kSample);
    // Leader cells have returned by now; all the other drawings share the helper, so the slant is
    // set for each of them.
    h->put_IsSlant(slant_);
    const LayerChoices& v = layer_.values();
    if (id == L::kDisplayList) {
        h->put_ArrowType(arrow_type_);
        const auto mode = static_cast<SHORT>(dis->itemData);
        select_shape(mode);
        h->DrawShapeSample2(dc, &r, mode);
    } else if (id == L::kTextList) {
        h->put_ArrowType(arrow_type_);
        // Text cells are all drawn in mode 0, whatever display mode is chosen, so that only the
        // text differs between them.
        select_shape(0);
        h->DrawShapeSample2Ex(dc, &r, 0, static_cast<SHORT>(dis->itemData), -1, -1, -1, -1);
    } else {
        if (v.display_mode < 0 || v.display_mode > 3) return true;
        // The same reduction as in OnInitDialog: 1 draws as 0 and 3 as 2, the two modes the page
        // offers.
        const SHORT mode = v.display_mode < 2 ? SHORT{0} : SHORT{2};
        select_shape(mode);
        h->DrawShapeSample2Ex(dc, &r, mode, v.text_mode, v.text_format, v.leader_type, v.leader_style, v.leader_align);
        // The sample is a button and not a list item, so it leaves before the selection mark is
        // drawn.
        return true;
    }
    layer_.mark_selected(*dis);
    return true;
}

bool CVeltaSysLayer2::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (layer_.list_color(msg, lp, result)) return true;
    return PropertyPageImpl::OnMessage(msg, wp, lp, result);
}

HRESULT CVeltaSysLayer2::OnApply()
{
    IVeltaSystem* system = layer_.system();
    // Without a system there is nowhere to store the values, and Apply still reports success.
    if (!system) return S_OK;
    layer_.values().write(system);
    system->put_ArrowType(arrow_type_);
    // The bar values are read from the lists through the same conversions OnCommand uses, so what
    // is stored matches what the samples showed.
    const SHORT height = height_of_entry(controls::selection(*this, kBarHeight));
    const SHORT left = bar_end_of_entry(controls::selection(*this, kBarLeft));
    const SHORT right = bar_end_of_entry(controls::selection(*this, kBarRight));
    system->put_BarHeight1(height);
    system->put_BarLeft(left);
    system->put_BarRight(right);
    if (IsDlgButtonChecked(kNodeRadiusOn) == BST_CHECKED)
        system->put_NodeRadius(static_cast<SHORT>(GetDlgItemInt(kNodeRadius, nullptr, true)));
    else
        system->put_NodeRadius(0);
    system->put_IsSlant(IsDlgButtonChecked(kSlant) == BST_CHECKED ? 1 : 0);
    return S_OK;
}

}  // namespace presetta
