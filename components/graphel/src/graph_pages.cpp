// The graph's property pages.
#include "graph_pages.h"

#include <platform/com/memory.h>
#include <platform/ui.h>
#include <platform/ui/ime.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <rostelstore/irostel.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <tablonstore/iqdrawobj.h>

#include "graph_strings.h"

namespace graphel {

using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogTemplate;

namespace {

// The list view's notice of an activated item (not among the platform's names).
constexpr UINT kItemActivate = static_cast<UINT>(-114);
// The item state bits an activation notice carries when the user activated a checked item's row.
constexpr UINT kActivateState = 0x407;

// An automatic check box flips itself before it sends BN_CLICKED, so the handlers can read the new
// state straight from the control.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP starts a new radio group, and the buttons after it use kRadio to stay in that group.
// Giving kFirstRadio to a later button would split the group, and two choices could then be on at
// once.
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// The list is not sorted, so an entry's index stays the order in which it was added; the unit
// combos use that index as the setting's value.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEditable = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_TABSTOP;
// UDS_AUTOBUDDY pairs the spin with the control created just before it, so in the templates each
// spin has to follow its edit field directly. UDS_NOTHOUSANDS keeps the number as plain digits,
// which GetDlgItemInt can read back whole.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// A vertical track bar has its minimum at the top. The pages therefore use the range -5 to 0 and
// negate the setting, which puts 5 at the top and 0 at the bottom.
constexpr DWORD kSlider = TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP;

// Calls a getter through a member pointer and answers the fallback when there is no graph or the
// call fails. The value is set again after a failure because the getter may have written to it
// first. Thanks to this the pages can open without a graph and show defaults.
LONG read_long(HRESULT (STDMETHODCALLTYPE IQGraph::*get)(LONG*), IQGraph* graph, LONG fallback = 0)
{
    LONG value = fallback;
    if (graph && FAILED((graph->*get)(&value))) value = fallback;
    return value;
}

SHORT read_short(HRESULT (STDMETHODCALLTYPE IQGraph::*get)(SHORT*), IQGraph* graph, SHORT fallback = 0)
{
    SHORT value = fallback;
    if (graph && FAILED((graph->*get)(&value))) value = fallback;
    return value;
}

// The time scale's unit of the graph's project: 0 days, 1 hours, 2 minutes; 0 without one.
SHORT project_time_unit(IQGraph* graph)
{
    if (!graph) return 0;
    ComPtr<IUnknown> document;
    if (FAILED(graph->get_Document(document.put())) || !document) return 0;
    // The document itself is asked for the time scale. When that fails the unit counts as days,
    // which leads to the shortest list of units.
    auto scale = document.query<IQTimeScale>();
    SHORT unit = 0;
    if (!scale || FAILED(scale->get_TimeUnit(&unit))) return 0;
    return unit;
}

void fill_units(const platform::ui::Dialog& page, int id, int count)
{
    // Emptied first, so that the list index is the unit's number and a second fill does not add
    // the entries twice. Names past count are left out, which is how hours and minutes stay hidden
    // from projects with a coarser time scale.
    page.SendDlgItemMessage(id, CB_RESETCONTENT);
    for (int i = 0; i < count; ++i)
        page.SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings::kUnitNames[i]));
}

// Fills an editable resource combo from the graph's resource names, the graph's name in its
// edit field.
void fill_resource_combo(const platform::ui::Dialog& page, int id, IQGraph* graph)
{
    // Resetting a combo clears its edit field along with the list, so the current name is written
    // last. Without a graph the combo stays empty.
    page.SendDlgItemMessage(id, CB_RESETCONTENT);
    if (!graph) return;
    // Brings the graph's list up to date before its count and names are read.
    graph->UpdateResourceList();
    SHORT count = 0;
    graph->get_ResCount(&count);
    for (SHORT i = 0; i < count; ++i) {
        platform::Bstr name;
        if (SUCCEEDED(graph->get_ResNames(i, name.put())))
            page.SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.str().c_str()));
    }
    platform::Bstr current;
    graph->get_ResName(current.put());
    page.SetDlgItemText(id, current.str());
}

void put_res_name(IQGraph* graph, const std::u16string& text)
{
    platform::Bstr name(text);
    graph->put_ResName(name.get());
}

std::vector<ControlSpec> alignment_radios(int first, int x, int y)
{
    // The three outside positions stand first on the page, as they are numbered.
    std::vector<ControlSpec> out;
    // With first = 100 the upper row gets the ids 103, 104 and 105 and the lower row 100, 101 and
    // 102. The radio group starts at the button created first, id 103, not at the lowest id.
    // AlignRadio and AlignOfRadio rely on this same shift by three.
    for (int i = 0; i < 6; ++i) {
        const int id = i < 3 ? first + 3 + i : first + i - 3;
        out.push_back(control(id, ControlKind::Button, x + (i % 3) * 44, y + (i / 3) * 12, 42, 10,
                              strings::kAlignNames[i], i == 0 ? kFirstRadio : kRadio));
    }
    return out;
}

// Six labels ten units apart, to stand beside a slider 64 units high. With all false just the top
// and bottom ones are made, but they keep their places, so they still line up with the slider's
// ends.
std::vector<ControlSpec> step_labels(int x, int y, bool all)
{
    std::vector<ControlSpec> out;
    for (int i = 0; i < 6; ++i) {
        if (!all && i != 0 && i != 5) continue;
        out.push_back(control(-1, ControlKind::Static, x, y + i * 10, 30, 9, strings::kStepNames[i]));
    }
    return out;
}

// The order of the controls carries meaning: it is the tab order, it decides which radio buttons
// belong together, and it gives each spin its edit field. Controls that no code addresses have the
// id -1; the base offset's label has a real id because it is hidden along with its combo.
DialogTemplate disp_template()
{
    using P = QGraphDispProp;
    DialogTemplate t;
    t.cx = 285;
    t.cy = 200;
    t.controls = {
        control(-1, ControlKind::GroupBox, 7, 4, 130, 26, strings::kStyleGroup),
        control(P::kCumulative, ControlKind::Button, 12, 15, 38, 10, strings::kCumulative, kFirstRadio),
        control(P::kHistogram, ControlKind::Button, 52, 15, 56, 10, strings::kHistogram, kRadio),
        control(P::kTable, ControlKind::Button, 110, 15, 24, 10, strings::kTable, kRadio),
        control(-1, ControlKind::GroupBox, 143, 4, 80, 26, strings::kContentGroup),
        control(P::kQuantity, ControlKind::Button, 148, 15, 34, 10, strings::kQuantity, kFirstRadio),
        control(P::kAmount, ControlKind::Button, 184, 15, 34, 10, strings::kAmount, kRadio),
        control(-1, ControlKind::Static, 7, 38, 44, 10, strings::kDateLine),
        control(P::kDateLine, ControlKind::ComboBox, 52, 36, 60, 120, {}, kDropList),
        control(P::kShowDateLine, ControlKind::Button, 118, 37, 64, 10, strings::kShowDateLine, kCheck),
        control(P::kLinkVelta, ControlKind::Button, 186, 37, 70, 10, strings::kLinkVelta, kCheck),
        control(-1, ControlKind::Static, 7, 54, 44, 10, strings::kSumUnit),
        control(P::kSumUnit, ControlKind::ComboBox, 52, 52, 60, 120, {}, kDropList),
        control(P::kLinkDateLine, ControlKind::Button, 118, 53, 70, 10, strings::kLinkDateLine, kCheck),
        control(P::kResourceCheck, ControlKind::Button, 7, 70, 42, 10, strings::kResource, kCheck),
        control(P::kResource, ControlKind::ComboBox, 52, 68, 150, 120, {}, kEditable),
        control(P::kShowUpper, ControlKind::Button, 7, 88, 44, 10, strings::kUpperLimit, kCheck),
        control(P::kUpperEdit, ControlKind::Edit, 52, 86, 50, 12, {}, kNumber),
        control(P::kUpperSpin, ControlKind::UpDown, 102, 86, 10, 12, {}, kSpin),
        control(P::kShowLower, ControlKind::Button, 7, 104, 44, 10, strings::kLowerLimit, kCheck),
        control(P::kLowerEdit, ControlKind::Edit, 52, 102, 50, 12, {}, kNumber),
        control(P::kLowerSpin, ControlKind::UpDown, 102, 102, 10, 12, {}, kSpin),
        control(P::kProgress, ControlKind::Button, 130, 88, 40, 10, strings::kProgress, kCheck),
        control(P::kBaseOffsetLabel, ControlKind::Static, 130, 104, 26, 10, strings::kBaseOffset),
        control(P::kBaseOffset, ControlKind::ComboBox, 158, 102, 30, 120, {}, kDropList),
        control(P::kMapped, ControlKind::Button, 7, 124, 64, 10, strings::kMapped, kCheck),
        control(P::kShowValue, ControlKind::Button, 76, 124, 50, 10, strings::kShowValue, kCheck),
        control(P::kCalOffset, ControlKind::Button, 130, 124, 64, 10, strings::kCalOffset, kCheck),
        control(P::kBackground, ControlKind::Button, 7, 138, 64, 10, strings::kBackground, kCheck),
        control(P::kLayerSep, ControlKind::Button, 76, 138, 50, 10, strings::kLayerSep, kCheck),
        control(P::kSumLate, ControlKind::Button, 130, 138, 64, 10, strings::kSumLate, kCheck),
    };
    return t;
}

// A report list shows no rows without a column, and the template cannot supply one; OnInitDialog
// adds it, together with the check boxes.
DialogTemplate data_template()
{
    using P = QGraphDataProp;
    DialogTemplate t;
    t.cx = 285;
    t.cy = 200;
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 80, 10, strings::kLayerChoice),
        control(P::kList, ControlKind::ListView, 7, 19, 200, 160, {}, LVS_REPORT | LVS_NOCOLUMNHEADER | WS_TABSTOP),
        control(P::kShowAll, ControlKind::Button, 214, 19, 64, 14, strings::kShowAll, BS_PUSHBUTTON | WS_TABSTOP),
        control(P::kHideAll, ControlKind::Button, 214, 37, 64, 14, strings::kHideAll, BS_PUSHBUTTON | WS_TABSTOP),
        control(P::kProjectShow, ControlKind::Button, 214, 55, 64, 14, strings::kProjectShow,
                BS_PUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

// The sliders and the rows of labels are placed in pairs: labels start one unit below the slider's
// top, at 21 for 20 and at 110 for 109. Moving a slider means moving its labels as well. Each set
// of alignment buttons opens its own radio group, so the two scales are chosen independently.
DialogTemplate gage_template()
{
    using P = QGraphGageProp;
    DialogTemplate t;
    t.cx = 285;
    t.cy = 200;
    t.controls = {
        control(P::kShowCurve, ControlKind::Button, 7, 7, 70, 10, strings::kCurveGauge, kCheck),
        control(P::kCurveSlider, ControlKind::TrackBar, 12, 20, 20, 64, {}, kSlider),
        control(P::kShowData, ControlKind::Button, 7, 96, 70, 10, strings::kDataGauge, kCheck),
        control(P::kDataSlider, ControlKind::TrackBar, 12, 109, 20, 64, {}, kSlider),
    };
    for (auto& c : step_labels(34, 21, true))
        t.controls.push_back(c);
    for (auto& c : step_labels(34, 110, false))
        t.controls.push_back(c);
    for (auto& c : alignment_radios(P::kCurveFirst, 90, 30))
        t.controls.push_back(c);
    for (auto& c : alignment_radios(P::kDataFirst, 90, 119))
        t.controls.push_back(c);
    return t;
}

// Holds the display and percentage scale settings on one page, but offers no table style; the
// style and content buttons together stand for one curve number, which OnApply puts together.
DialogTemplate prop_template()
{
    using P = QGraphProp;
    DialogTemplate t;
    t.cx = 285;
    t.cy = 200;
    t.controls = {
        control(P::kReference, ControlKind::Button, 7, 7, 64, 10, strings::kReferenceProj, kCheck),
        control(P::kMapped, ControlKind::Button, 76, 7, 64, 10, strings::kMapped, kCheck),
        control(P::kCalOffset, ControlKind::Button, 146, 7, 64, 10, strings::kCalOffset, kCheck),
        control(P::kBackground, ControlKind::Button, 7, 20, 64, 10, strings::kBackground, kCheck),
        control(P::kLayerSep, ControlKind::Button, 76, 20, 64, 10, strings::kLayerSep, kCheck),
        control(P::kSumLate, ControlKind::Button, 146, 20, 64, 10, strings::kSumLate, kCheck),
        control(-1, ControlKind::Static, 7, 36, 44, 10, strings::kDateLine),
        control(P::kDateLine, ControlKind::ComboBox, 52, 34, 60, 120, {}, kDropList),
        control(P::kLinkVelta, ControlKind::Button, 118, 35, 70, 10, strings::kLinkVelta, kCheck),
        control(-1, ControlKind::Static, 7, 52, 44, 10, strings::kSumUnit),
        control(P::kSumUnit, ControlKind::ComboBox, 52, 50, 60, 120, {}, kDropList),
        control(P::kLinkDateLine, ControlKind::Button, 118, 51, 70, 10, strings::kLinkDateLine, kCheck),
        control(-1, ControlKind::Static, 7, 68, 44, 10, strings::kResourceName),
        control(P::kResource, ControlKind::ComboBox, 52, 66, 150, 120, {}, kEditable),
        control(-1, ControlKind::Static, 7, 86, 44, 10, strings::kUpperLimit),
        control(P::kUpperEdit, ControlKind::Edit, 52, 84, 50, 12, {}, kNumber),
        control(P::kUpperSpin, ControlKind::UpDown, 102, 84, 10, 12, {}, kSpin),
        control(-1, ControlKind::Static, 120, 86, 44, 10, strings::kLowerLimit),
        control(P::kLowerEdit, ControlKind::Edit, 164, 84, 50, 12, {}, kNumber),
        control(P::kLowerSpin, ControlKind::UpDown, 214, 84, 10, 12, {}, kSpin),
        control(-1, ControlKind::GroupBox, 7, 102, 130, 26, strings::kStyleGroup),
        control(P::kCumulative, ControlKind::Button, 12, 113, 50, 10, strings::kCumulative, kFirstRadio),
        control(P::kHistogram, ControlKind::Button, 64, 113, 60, 10, strings::kHistogram, kRadio),
        control(-1, ControlKind::GroupBox, 143, 102, 80, 26, strings::kContentGroup),
        control(P::kQuantity, ControlKind::Button, 148, 113, 34, 10, strings::kQuantity, kFirstRadio),
        control(P::kAmount, ControlKind::Button, 184, 113, 34, 10, strings::kAmount, kRadio),
        control(-1, ControlKind::Static, 7, 134, 30, 10, strings::kScale),
        control(P::kSlider, ControlKind::TrackBar, 12, 134, 20, 60, {}, kSlider),
        control(-1, ControlKind::Static, 90, 134, 44, 10, strings::kScaleAlign),
    };
    for (auto& c : step_labels(34, 135, true))
        t.controls.push_back(c);
    for (auto& c : alignment_radios(P::kAlignFirst, 90, 146))
        t.controls.push_back(c);
    return t;
}

}  // namespace

// Days give 12 kinds, hours 13 and minutes 14. The finer kinds stand at the end of the name list,
// so a shorter count cuts them off without renumbering the rest.
int UnitKindCount(SHORT time_unit)
{
    return time_unit > 1 ? 14 : time_unit > 0 ? 13 : 12;
}

// Finds the button for an alignment: 0, 1, 2 go to first + 3, + 4, + 5, and 3, 4, 5 to first, + 1,
// + 2. A value outside 0 to 5 selects the button of 4, so the page opens with one button on
// whatever is stored.
int AlignRadio(int first, SHORT align)
{
    switch (align) {
    case 0:
        return first + 3;
    case 1:
        return first + 4;
    case 2:
        return first + 5;
    case 3:
        return first;
    case 5:
        return first + 2;
    default:
        return first + 1;
    }
}

// The reverse of AlignRadio for six consecutive ids: first + 4 gives 1 and first gives 3. An id
// outside them, such as the 0 that checked_radio answers when no button is on, gives 65535 as a
// SHORT, which is -1.
SHORT AlignOfRadio(int first, int checked)
{
    if (checked < first || checked > first + 5) return static_cast<SHORT>(65535);
    const int offset = checked - first;
    return static_cast<SHORT>(offset >= 3 ? offset - 3 : offset + 3);
}

// ---- what the pages share ----

template <typename Derived> void GraphPage<Derived>::find_graph()
{
    // The first object that answers IQGraph is the one the page edits; further graphs in the
    // selection are not touched. When none answers, graph_ ends up null, and the code that uses it
    // has to allow for that.
    graph_.reset();
    for (const auto& object : this->objects())
        if (object && SUCCEEDED(object->QueryInterface(IID_IQGraph, graph_.put_void())) && graph_) return;
    graph_.reset();
}

template <typename Derived> void GraphPage<Derived>::report_clean()
{
    // Runs last in OnInitDialog, after the controls are filled, so that nothing the filling did
    // leaves the page marked as changed. The site gets a direct status call just when the page was
    // not dirty before.
    const bool was_dirty = this->IsDirty();
    this->SetDirty(false);
    if (!was_dirty && this->site()) this->site()->OnStatusChange(PROPPAGESTATUS_CLEAN);
}

template <typename Derived> void GraphPage<Derived>::set_ime(int id, bool open) const
{
    HWND box = this->GetDlgItem(id);
    // A window without an input context is left alone. A context that was obtained has to be
    // released for the same window. The pages open the input method for resource names and close
    // it for the limits, which are digits.
    if (HIMC context = ImmGetContext(box)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(box, context);
    }
}

// ---- QGraphDispProp ----

QGraphDispProp::QGraphDispProp() : GraphPage(disp_template(), strings::kDisplayTitle) {}

BOOL QGraphDispProp::OnInitDialog()
{
    // Filling the edit fields sends change notices at once. While this flag is set OnCommand
    // ignores them, so they cannot mark the page or write half-read settings into its fields.
    opening_ = true;
    find_graph();
    IQGraph* g = graph_.get();
    using I = IQGraph;
    is_reference_ = read_long(&I::get_IsReferenceProj, g);
    is_sum_late_ = read_long(&I::get_IsSumLate, g);
    fill_resource_combo(*this, kResource, g);
    lower_ = read_long(&I::get_LowerLimitValue, g, 0);
    upper_ = read_long(&I::get_UpperLimitValue, g, 100);
    show_lower_ = read_long(&I::get_IsShowLowerLimit, g);
    show_upper_ = read_long(&I::get_IsShowUpperLimit, g);
    mapped_ = read_long(&I::get_IsMapped, g);
    cal_offset_ = read_long(&I::get_IsCalOffset, g);
    layer_sep_ = read_long(&I::get_IsLayerSep, g);
    background_ = read_long(&I::get_Background, g);
    style_ = read_short(&I::get_DisplayStyle, g);
    content_ = read_short(&I::get_ContentType, g);
    show_value_ = read_long(&I::get_IsShowValue, g);
    show_date_line_ = read_long(&I::get_IsShowDateLine, g);
    link_velta_ = read_long(&I::get_IsLinkVelta, g);
    link_date_line_ = read_long(&I::get_IsLinkDateLine, g);
    date_line_ = read_short(&I::get_DateLine, g);
    sum_unit_ = read_short(&I::get_SumUnit, g);
    // A linked sum unit follows the date line from the start, whatever the graph has stored for
    // it.
    if (link_date_line_) sum_unit_ = date_line_;
    progress_ = read_long(&I::get_IsProgress, g);
    can_progress_ = read_long(&I::get_CanVisualizeProgress, g);
    // A stored progress setting is dropped when the graph cannot show progress. Otherwise enable()
    // would switch off most of the page while the check box to undo it is hidden.
    if (!can_progress_) progress_ = 0;
    base_offset_ = read_short(&I::get_BaseOffset, g);
    dom_version_ = read_short(&I::get_DOMVersion, g);
    // Resources are read from XML: without a parser the graph can only count activities.
    if (dom_version_ < 1) is_reference_ = 1;

    // The three style buttons have consecutive ids in the order of the style numbers. The clamp
    // affects just the button shown: style_ keeps the stored number, and OnApply writes it back
    // unless another style is clicked.
    CheckRadioButton(kCumulative, kTable, kCumulative + std::clamp<int>(style_, 0, 2));
    CheckRadioButton(kQuantity, kAmount, content_ == 1 ? kAmount : kQuantity);
    // The check box asks the opposite question of the setting: checked means resources are used,
    // which is is_reference_ 0.
    CheckDlgButton(kResourceCheck, is_reference_ ? BST_UNCHECKED : BST_CHECKED);
    const std::pair<int, LONG> checks[] = {
        {kShowUpper, show_upper_},  {kShowLower, show_lower_},
        {kProgress, progress_},     {kMapped, mapped_},
        {kShowValue, show_value_},  {kCalOffset, cal_offset_},
        {kBackground, background_}, {kLayerSep, layer_sep_},
        {kSumLate, is_sum_late_},   {kShowDateLine, show_date_line_},
        {kLinkVelta, link_velta_},  {kLinkDateLine, link_date_line_},
    };
    for (auto [id, on] : checks)
        CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    // The 32-bit message is needed because the older range message carries 16-bit limits.
    for (int spin : {kUpperSpin, kLowerSpin})
        SendDlgItemMessage(spin, UDM_SETRANGE32, 0, 2147483647);
    SetDlgItemInt(kUpperEdit, upper_);
    SetDlgItemInt(kLowerEdit, lower_);

    // The project's time unit decides how many kinds can be chosen. A stored kind past the end,
    // such as 12 in a list of 12 entries, leaves the combo without a selection, but date_line_ and
    // sum_unit_ keep it and OnApply writes it back unchanged.
    const int kinds = UnitKindCount(project_time_unit(g));
    fill_units(*this, kDateLine, kinds);
    fill_units(*this, kSumUnit, kinds);
    SendDlgItemMessage(kDateLine, CB_SETCURSEL, static_cast<WPARAM>(date_line_));
    SendDlgItemMessage(kSumUnit, CB_SETCURSEL, static_cast<WPARAM>(sum_unit_));

    // "底上：" lifts a chart over the form's last rows: it exists only in a print form.
    ComPtr<IUnknown> draw_object;
    in_form_ = g && SUCCEEDED(g->QueryInterface(IID_IQDrawObj, draw_object.put_void())) && draw_object;
    if (in_form_) {
        // Entries 0 to 7 in order, so the list index is the number of rows and can be stored as it
        // is.
        for (char16_t n = u'0'; n <= u'7'; ++n) {
            const char16_t text[] = {n, 0};
            SendDlgItemMessage(kBaseOffset, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        SendDlgItemMessage(kBaseOffset, CB_SETCURSEL, static_cast<WPARAM>(base_offset_));
    } else {
        ShowDlgItem(kBaseOffset, false);
        ShowDlgItem(kBaseOffsetLabel, false);
    }
    // Called directly because changed() does nothing while the page is opening.
    enable();
    opening_ = false;
    report_clean();
    return TRUE;
}

// Sets which controls can be used, in two stages: progress switches off nearly everything but its
// own options, and otherwise the style decides. It reads some choices from the buttons and others
// from the fields, such as link_velta_ and is_reference_, so a handler has to store its new value
// before calling it.
void QGraphDispProp::enable()
{
    const bool progress = IsDlgButtonChecked(kProgress) == BST_CHECKED;
    const bool amount = IsDlgButtonChecked(kAmount) == BST_CHECKED;
    const int style = IsDlgButtonChecked(kHistogram) == BST_CHECKED ? 1
                      : IsDlgButtonChecked(kTable) == BST_CHECKED   ? 2
                                                                    : 0;
    const int limits[] = {kShowUpper, kUpperEdit, kUpperSpin, kShowLower, kLowerEdit, kLowerSpin};
    if (progress) {
        for (int id : {kCumulative, kHistogram, kTable, kResourceCheck, kShowDateLine, kDateLine, kSumUnit, kResource,
                       kSumLate, kLinkDateLine, kLinkVelta, kLayerSep})
            EnableDlgItem(id, false);
        for (int id : limits)
            EnableDlgItem(id, false);
        // Values can be shown along the progress line whatever the style is, although the other
        // branch would forbid it for a histogram or a table.
        EnableDlgItem(kShowValue, true);
    } else {
        for (int id : {kCumulative, kHistogram, kTable, kResourceCheck, kShowDateLine, kLinkVelta})
            EnableDlgItem(id, true);
        // A date line linked to the velta is not chosen by hand, and a resource name matters just
        // when resources are used.
        EnableDlgItem(kDateLine, !link_velta_);
        EnableDlgItem(kResource, !is_reference_);
        EnableDlgItem(kSumLate, content_ != 1);
        if (style == 1) {
            // Bars have no sum unit of their own, so the unit and its link are off for a
            // histogram.
            EnableDlgItem(kSumUnit, false);
            EnableDlgItem(kLinkDateLine, false);
            EnableDlgItem(kShowUpper, !amount);
            EnableDlgItem(kShowLower, !amount);
            // Limits apply to quantities, as amount bars are not coloured by them. The edit field
            // and its spin need both the limit's check box and the quantity content, while the
            // check box keeps its mark when amounts are chosen.
            const bool upper = IsDlgButtonChecked(kShowUpper) == BST_CHECKED && !amount;
            const bool lower = IsDlgButtonChecked(kShowLower) == BST_CHECKED && !amount;
            EnableDlgItem(kUpperEdit, upper);
            EnableDlgItem(kUpperSpin, upper);
            EnableDlgItem(kLowerEdit, lower);
            EnableDlgItem(kLowerSpin, lower);
            EnableDlgItem(kShowValue, false);
            EnableDlgItem(kLayerSep, true);
        } else {
            EnableDlgItem(kSumUnit, !link_date_line_);
            EnableDlgItem(kLinkDateLine, true);
            // Shown values and separated layers belong to the cumulative line here; a table, style
            // 2, gets neither.
            EnableDlgItem(kShowValue, style == 0);
            EnableDlgItem(kLayerSep, style == 0);
            for (int id : limits)
                EnableDlgItem(id, false);
        }
    }
    EnableDlgItem(kProgress, can_progress_ != 0);
    // A graph without progress hides the check box instead of just greying it.
    ShowDlgItem(kProgress, can_progress_ != 0);
}

void QGraphDispProp::changed()
{
    // Notices that arrive while the page is being filled are not the user's edits.
    if (opening_) return;
    SetDirty(true);
    enable();
}

// Handles a notice by storing the new value in its field and then calling changed(), which marks
// the page and refreshes the enabled controls. True means the notice was dealt with; other
// notification codes of the same control answer false. The graph itself is not written to before
// OnApply.
bool QGraphDispProp::OnCommand(WORD id, WORD code, HWND)
{
    if (opening_) return false;
    const auto on = [&](int control) -> LONG { return IsDlgButtonChecked(control) == BST_CHECKED ? 1 : 0; };
    switch (id) {
    case kCumulative:
    case kHistogram:
    case kTable:
        if (code != BN_CLICKED) return false;
        // The three ids are consecutive, so the distance from kCumulative is the style number.
        style_ = static_cast<SHORT>(id - kCumulative);
        changed();
        return true;
    case kQuantity:
    case kAmount:
        if (code != BN_CLICKED) return false;
        content_ = id == kAmount ? 1 : 0;
        changed();
        return true;
    case kResourceCheck:
        if (code != BN_CLICKED) return false;
        is_reference_ = on(id) ? 0 : 1;
        changed();
        return true;
    case kLinkVelta:
        if (code != BN_CLICKED) return false;
        link_velta_ = on(id);
        if (link_velta_ && graph_) {
            // Starts at -1 so that an answer left unset is refused. The velta's kind is taken over
            // only if this project's list contains it; a minute kind in a list of days leaves the
            // old date line in place.
            SHORT line = -1;
            const auto kinds = SendDlgItemMessage(kDateLine, CB_GETCOUNT);
            if (SUCCEEDED(graph_->get_VeltaDateLine(&line)) && line >= 0 && line < kinds) date_line_ = line;
            SendDlgItemMessage(kDateLine, CB_SETCURSEL, static_cast<WPARAM>(date_line_));
            // The links form a chain: the velta sets the date line and the date line sets the sum
            // unit, so a change at the top has to be passed on here. Clearing a link leaves the
            // values where they are.
            if (link_date_line_) {
                sum_unit_ = date_line_;
                SendDlgItemMessage(kSumUnit, CB_SETCURSEL, static_cast<WPARAM>(sum_unit_));
            }
        }
        changed();
        return true;
    case kLinkDateLine:
        if (code != BN_CLICKED) return false;
        link_date_line_ = on(id);
        if (link_date_line_) {
            sum_unit_ = date_line_;
            SendDlgItemMessage(kSumUnit, CB_SETCURSEL, static_cast<WPARAM>(sum_unit_));
        }
        changed();
        return true;
    case kDateLine:
        if (code != CBN_SELCHANGE) return false;
        date_line_ = static_cast<SHORT>(SendDlgItemMessage(kDateLine, CB_GETCURSEL));
        if (link_date_line_) {
            // The sum unit's combo is disabled while linked, so it is moved along by code, and its
            // field with it.
            sum_unit_ = date_line_;
            SendDlgItemMessage(kSumUnit, CB_SETCURSEL, static_cast<WPARAM>(sum_unit_));
        }
        changed();
        return true;
    case kSumUnit:
        if (code != CBN_SELCHANGE) return false;
        sum_unit_ = static_cast<SHORT>(SendDlgItemMessage(kSumUnit, CB_GETCURSEL));
        changed();
        return true;
    case kResource:
        if (code == CBN_SETFOCUS) {
            set_ime(kResource, true);
            return true;
        }
        // Typing and picking from the list send different notices, and both count as a change. The
        // text is not stored in a field; OnApply reads it from the control.
        if (code != CBN_EDITCHANGE && code != CBN_SELCHANGE) return false;
        changed();
        return true;
    case kUpperEdit:
    case kLowerEdit:
        if (code == EN_SETFOCUS) {
            set_ime(id, false);
            return true;
        }
        // Also reached through the spin, which writes its number into the edit field.
        if (code != EN_CHANGE) return false;
        changed();
        return true;
    case kBaseOffset:
        if (code != CBN_SELCHANGE) return false;
        changed();
        return true;
    case kShowUpper:
    case kShowLower:
    case kProgress:
    case kMapped:
    case kShowValue:
    case kCalOffset:
    case kBackground:
    case kLayerSep:
    case kSumLate:
    case kShowDateLine: {
        if (code != BN_CLICKED) return false;
        const LONG value = on(id);
        switch (id) {
        case kShowUpper:
            show_upper_ = value;
            break;
        case kShowLower:
            show_lower_ = value;
            break;
        case kProgress:
            progress_ = value;
            break;
        case kMapped:
            mapped_ = value;
            break;
        case kShowValue:
            show_value_ = value;
            break;
        case kCalOffset:
            cal_offset_ = value;
            break;
        case kBackground:
            background_ = value;
            break;
        case kLayerSep:
            layer_sep_ = value;
            break;
        case kSumLate:
            is_sum_late_ = value;
            break;
        // The outer case lets in ten ids and nine are named above, so what is left here is
        // kShowDateLine. An id added to the outer list needs its own case, or it would overwrite
        // this setting.
        default:
            show_date_line_ = value;
            break;
        }
        changed();
        return true;
    }
    default:
        return false;
    }
}

// Writes the fields and the text controls to the graph setting by setting, without collecting
// failures. With no graph there is nothing to apply, and that counts as success.
HRESULT QGraphDispProp::OnApply()
{
    IQGraph* g = graph_.get();
    if (!g) return S_OK;
    g->put_IsMapped(mapped_);
    g->put_IsCalOffset(cal_offset_);
    g->put_IsLayerSep(layer_sep_);
    g->put_Background(background_);
    g->put_DisplayStyle(style_);
    g->put_ContentType(content_);
    g->put_IsShowValue(show_value_);
    g->put_IsShowDateLine(show_date_line_);
    g->put_IsLinkVelta(link_velta_);
    g->put_IsLinkDateLine(link_date_line_);
    g->put_DateLine(date_line_);
    g->put_SumUnit(sum_unit_);
    g->put_IsReferenceProj(is_reference_);
    g->put_IsSumLate(is_sum_late_);
    if (can_progress_) g->put_IsProgress(progress_);
    if (in_form_) {
        const auto index = SendDlgItemMessage(kBaseOffset, CB_GETCURSEL);
        // With no selection the index is CB_ERR, which is negative, and becomes 0. A stored offset
        // of 9 is not in the list, so it opens without a selection and is applied as 0.
        g->put_BaseOffset(static_cast<SHORT>(index < 0 ? 0 : index));
    } else {
        // Outside a form the combo is hidden and empty, so the value read at opening goes back
        // unchanged.
        g->put_BaseOffset(base_offset_);
    }
    put_res_name(g, GetDlgItemText(kResource));
    // The limits come from the controls because lower_ and upper_ hold just the values from
    // opening; typing does not update them.
    g->put_LowerLimitValue(GetDlgItemInt(kLowerEdit));
    g->put_UpperLimitValue(GetDlgItemInt(kUpperEdit));
    g->put_IsShowLowerLimit(show_lower_);
    g->put_IsShowUpperLimit(show_upper_);
    return S_OK;
}

// ---- QGraphDataProp ----

QGraphDataProp::QGraphDataProp() : GraphPage(data_template(), strings::kLayerTitle) {}

// Asks the list, not the graph, so loops over it match the rows that were inserted, and a page
// without a graph gets 0.
int QGraphDataProp::count() const
{
    return static_cast<int>(SendDlgItemMessage(kList, LVM_GETITEMCOUNT));
}

bool QGraphDataProp::checked(int item) const
{
    const auto state = SendDlgItemMessage(kList, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK);
    // The check mark is the item's state image, whose number stands in bits 12 to 15: 1 is the
    // empty box and 2 the checked one. A state of 0x2000 therefore gives 2.
    return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void QGraphDataProp::check(int item, bool on)
{
    LVITEMW it{};
    // The mask limits the change to the check mark, so selection and focus stay as they are.
    // Setting it makes the list send LVN_ITEMCHANGED back to the page, which is why the first fill
    // runs under filling_.
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    SendDlgItemMessage(kList, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

BOOL QGraphDataProp::OnInitDialog()
{
    find_graph();
    filling_ = true;
    HWND list = GetDlgItem(kList);
    // The check boxes are switched on before the rows are added, so the rows have state images
    // that check() can set. One-click activation lets a click on the row's text toggle it as well.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_ONECLICKACTIVATE);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 280;
    SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    SHORT layers = 0;
    if (graph_) graph_->get_MaxLayer(&layers);
    // Row i is layer i, and OnApply and the project button rely on that, so the list must not be
    // sorted. Without a graph layers stays 0 and the loop does not run, which is what allows the
    // unchecked use of graph_ in it.
    for (SHORT i = 0; i < layers; ++i) {
        platform::Bstr name;
        LONG show = 0;
        graph_->GetLayerInfo(i, name.put(), &show);
        // The item structure wants a pointer to writable text, so the name is copied into a local
        // string that lives until the message returns.
        std::u16string text = name.str();
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = text.data();
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        check(i, show != 0);
    }
    filling_ = false;
    report_clean();
    return TRUE;
}

bool QGraphDataProp::OnNotify(int id, NMHDR* nm, LRESULT&)
{
    if (id != kList || !nm || filling_) return false;
    if (nm->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(nm);
        // Compares old and new state so that just a changed check mark makes the page dirty.
        // Selecting a row or moving the focus sends the same notice with those bits equal.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
            SetDirty(true);
        return true;
    }
    if (nm->code == kItemActivate) {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(nm);
        if ((activate->uNewState & kActivateState) == kActivateState && activate->iItem >= 0) {
            // Activating a row flips its mark, so the text acts like the box in front of it. An
            // activation beside the rows has item -1 and is passed over.
            check(activate->iItem, !checked(activate->iItem));
            SetDirty(true);
        }
        return true;
    }
    return false;
}

bool QGraphDataProp::OnCommand(WORD id, WORD code, HWND)
{
    if (code != BN_CLICKED || (id != kShowAll && id != kHideAll && id != kProjectShow)) return false;
    const int n = count();
    if (id == kProjectShow) {
        // Every layer as the project itself shows it.
        ComPtr<IUnknown> document;
        // Each step from the document through its layers to the list may fail, and the next then
        // yields null. A layer that cannot be reached keeps show at 0, so its row ends up
        // unchecked.
        if (graph_) graph_->get_Document(document.put());
        auto layers = document ? document.query<IProjLayers>() : ComPtr<IProjLayers>();
        auto list = layers ? layers.query<IRostel>() : ComPtr<IRostel>();
        for (int i = 0; i < n; ++i) {
            ComPtr<IUnknown> item;
            LONG show = 0;
            if (list && SUCCEEDED(list->FindIndex(static_cast<SHORT>(i), item.put())) && item)
                if (auto layer = item.query<IProjLayer>()) layer->get_IsShow(&show);
            check(i, show != 0);
        }
    } else {
        for (int i = 0; i < n; ++i)
            check(i, id == kShowAll);
    }
    // Set even when the marks were already as asked, so Apply becomes available after any of the
    // three buttons.
    SetDirty(true);
    return true;
}

HRESULT QGraphDataProp::OnApply()
{
    if (!graph_) return S_OK;
    const int n = count();
    // The marks go to the graph layer by layer, including those that did not change.
    for (int i = 0; i < n; ++i)
        graph_->put_IsShowLayer(static_cast<SHORT>(i), checked(i) ? 1 : 0);
    return S_OK;
}

// ---- QGraphGageProp ----

QGraphGageProp::QGraphGageProp() : GraphPage(gage_template(), strings::kGaugeTitle) {}

BOOL QGraphGageProp::OnInitDialog()
{
    find_graph();
    IQGraph* g = graph_.get();
    using I = IQGraph;
    // No guard flag is needed on this page: setting buttons and sliders by message sends neither
    // BN_CLICKED nor a scroll notice, which are what its handlers react to.
    const SHORT curve = read_short(&I::get_CurveGage, g, 4);
    const SHORT curve_align = read_short(&I::get_CurveGageAlign, g, 4);
    const SHORT data = read_short(&I::get_DataGage, g, 4);
    const SHORT data_align = read_short(&I::get_DataGageAlign, g, 4);
    const LONG show_curve = read_long(&I::get_IsShowCurveGage, g);
    const LONG show_data = read_long(&I::get_IsShowDataGage, g);
    CheckRadioButton(kCurveFirst, kCurveLast, AlignRadio(kCurveFirst, curve_align));
    CheckRadioButton(kDataFirst, kDataLast, AlignRadio(kDataFirst, data_align));
    CheckDlgButton(kShowCurve, show_curve ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kShowData, show_data ? BST_CHECKED : BST_UNCHECKED);
    for (auto [slider, value] : {std::pair{kCurveSlider, curve}, std::pair{kDataSlider, data}}) {
        // The message packs two 16-bit words, so -5 is cast to a WORD and read back as a signed
        // number by the track bar.
        SendDlgItemMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-5), 0));
        // A setting of 4 goes to position -4, one step below the top.
        SendDlgItemMessage(slider, TBM_SETPOS, TRUE, -value);
    }
    enable();
    report_clean();
    return TRUE;
}

// A scale's slider and alignment buttons follow its check box. The loops need the six ids of each
// scale to be consecutive.
void QGraphGageProp::enable()
{
    const bool curve = IsDlgButtonChecked(kShowCurve) == BST_CHECKED;
    const bool data = IsDlgButtonChecked(kShowData) == BST_CHECKED;
    EnableDlgItem(kCurveSlider, curve);
    for (int id = kCurveFirst; id <= kCurveLast; ++id)
        EnableDlgItem(id, curve);
    EnableDlgItem(kDataSlider, data);
    for (int id = kDataFirst; id <= kDataLast; ++id)
        EnableDlgItem(id, data);
}

bool QGraphGageProp::OnCommand(WORD id, WORD code, HWND)
{
    if (code != BN_CLICKED) return false;
    if (id == kShowCurve || id == kShowData) {
        // Clicking a scale's check box changes what can be edited; the alignment buttons below
        // change no other control and just mark the page.
        enable();
        SetDirty(true);
        return true;
    }
    if ((id >= kCurveFirst && id <= kCurveLast) || (id >= kDataFirst && id <= kDataLast)) {
        SetDirty(true);
        return true;
    }
    return false;
}

void QGraphGageProp::OnScroll(UINT, WORD, int, HWND control)
{
    // Scroll notices arrive for the control's window, so it is matched by handle. The position is
    // not stored, as OnApply asks the slider for it.
    if (control == GetDlgItem(kCurveSlider) || control == GetDlgItem(kDataSlider)) SetDirty(true);
}

namespace {

// Answers 0 when no button in the range is on, which AlignOfRadio turns into -1.
template <typename Page> int checked_radio(const Page& page, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (page.IsDlgButtonChecked(id) == BST_CHECKED) return id;
    return 0;
}

}  // namespace

HRESULT QGraphGageProp::OnApply()
{
    IQGraph* g = graph_.get();
    if (!g) return S_OK;
    // The position is negative, so -4 is stored as 4. Slider and alignment are written even when
    // the scale is switched off, so they are still there when it is shown again.
    g->put_CurveGage(static_cast<SHORT>(-SendDlgItemMessage(kCurveSlider, TBM_GETPOS)));
    g->put_CurveGageAlign(AlignOfRadio(kCurveFirst, checked_radio(*this, kCurveFirst, kCurveLast)));
    g->put_DataGage(static_cast<SHORT>(-SendDlgItemMessage(kDataSlider, TBM_GETPOS)));
    g->put_DataGageAlign(AlignOfRadio(kDataFirst, checked_radio(*this, kDataFirst, kDataLast)));
    g->put_IsShowCurveGage(IsDlgButtonChecked(kShowCurve) == BST_CHECKED ? 1 : 0);
    g->put_IsShowDataGage(IsDlgButtonChecked(kShowData) == BST_CHECKED ? 1 : 0);
    return S_OK;
}

// ---- QGraphProp ----

QGraphProp::QGraphProp() : GraphPage(prop_template(), strings::kHistogramTitle) {}

BOOL QGraphProp::OnInitDialog()
{
    opening_ = true;
    find_graph();
    IQGraph* g = graph_.get();
    using I = IQGraph;
    dom_version_ = read_short(&I::get_DOMVersion, g);
    LONG reference = read_long(&I::get_IsReferenceProj, g);
    // Without an XML parser resources cannot be read, so the box is checked here and enable()
    // keeps it from being cleared.
    if (dom_version_ < 1) reference = 1;
    const std::pair<int, LONG> checks[] = {
        {kReference, reference},
        {kMapped, read_long(&I::get_IsMapped, g)},
        {kCalOffset, read_long(&I::get_IsCalOffset, g)},
        {kLayerSep, read_long(&I::get_IsLayerSep, g)},
        {kSumLate, read_long(&I::get_IsSumLate, g)},
        {kBackground, read_long(&I::get_Background, g)},
        {kLinkVelta, read_long(&I::get_IsLinkVelta, g)},
        {kLinkDateLine, read_long(&I::get_IsLinkDateLine, g)},
    };
    for (auto [id, on] : checks)
        CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    fill_resource_combo(*this, kResource, g);
    for (int spin : {kUpperSpin, kLowerSpin})
        SendDlgItemMessage(spin, UDM_SETRANGE32, 0, 2147483647);
    SetDlgItemInt(kLowerEdit, read_long(&I::get_LowerLimitValue, g, 0));
    SetDlgItemInt(kUpperEdit, read_long(&I::get_UpperLimitValue, g, 100));
    const SHORT curve = read_short(&I::get_CurveID, g, 14);
    // The style and content are both packed into the curve number: 1, 2, 5 and 6 are cumulative,
    // and 2, 4, 6, 8 and 10 are amounts. So 5 shows as a cumulative quantity and 8 as a histogram
    // of amounts. The fallback 14 is in neither set and shows as a histogram of quantities.
    const bool cumulative = curve == 1 || curve == 5 || curve == 2 || curve == 6;
    const bool amount = curve == 2 || curve == 6 || curve == 4 || curve == 8 || curve == 10;
    CheckRadioButton(kCumulative, kHistogram, cumulative ? kCumulative : kHistogram);
    CheckRadioButton(kQuantity, kAmount, amount ? kAmount : kQuantity);
    SendDlgItemMessage(kSlider, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-5), 0));
    SendDlgItemMessage(kSlider, TBM_SETPOS, TRUE, -read_short(&I::get_CurveGage, g, 4));
    CheckRadioButton(kAlignFirst, kAlignLast, AlignRadio(kAlignFirst, read_short(&I::get_CurveGageAlign, g, 4)));
    // Offers all 14 kinds whatever the project's time unit is, unlike the display page, so a
    // stored hour or minute kind can be selected here.
    fill_units(*this, kDateLine, 14);
    fill_units(*this, kSumUnit, 14);
    SendDlgItemMessage(kDateLine, CB_SETCURSEL, static_cast<WPARAM>(read_short(&I::get_DateLine, g)));
    SendDlgItemMessage(kSumUnit, CB_SETCURSEL, static_cast<WPARAM>(read_short(&I::get_SumUnit, g)));
    enable();
    opening_ = false;
    report_clean();
    return TRUE;
}

void QGraphProp::fill_resources()
{
    // Refilling puts the graph's stored name into the edit field, so text the user has typed is
    // saved first and restored afterwards. An empty field takes the graph's name.
    const std::u16string text = GetDlgItemText(kResource);
    fill_resource_combo(*this, kResource, graph_.get());
    if (!text.empty()) SetDlgItemText(kResource, text);
}

void QGraphProp::enable()
{
    const bool reference = IsDlgButtonChecked(kReference) == BST_CHECKED;
    const bool link_velta = IsDlgButtonChecked(kLinkVelta) == BST_CHECKED;
    const bool link_date_line = IsDlgButtonChecked(kLinkDateLine) == BST_CHECKED;
    const bool cumulative = IsDlgButtonChecked(kCumulative) == BST_CHECKED;
    EnableDlgItem(kReference, dom_version_ > 0);
    EnableDlgItem(kDateLine, !reference && !link_velta);
    // Read before the loop below changes it: the list is filled again just when the resource field
    // goes from disabled to enabled. While the page opens OnInitDialog has already filled it.
    const bool was_enabled = IsWindowEnabled(GetDlgItem(kResource));
    for (int id : {kLinkVelta, kResource, kUpperEdit, kUpperSpin, kLowerEdit, kLowerSpin})
        EnableDlgItem(id, !reference);
    if (!reference && !was_enabled && !opening_) fill_resources();
    // The sum unit, its link and the alignment buttons matter for the cumulative line alone, and a
    // linked unit is not chosen by hand.
    EnableDlgItem(kSumUnit, cumulative && !link_date_line);
    EnableDlgItem(kLinkDateLine, cumulative);
    for (int id = kAlignFirst; id <= kAlignLast; ++id)
        EnableDlgItem(id, cumulative);
}

bool QGraphProp::OnCommand(WORD id, WORD code, HWND)
{
    if (opening_) return false;
    switch (id) {
    case kReference:
    case kMapped:
    case kCalOffset:
    case kBackground:
    case kLayerSep:
    case kSumLate:
    case kLinkVelta:
    case kLinkDateLine:
    case kCumulative:
    case kHistogram:
        if (code != BN_CLICKED) return false;
        // These buttons share one path, since the page keeps no copy of their state: enable() and
        // OnApply read the controls themselves.
        SetDirty(true);
        enable();
        return true;
    case kQuantity:
    case kAmount:
        if (code != BN_CLICKED) return false;
        SetDirty(true);
        return true;
    case kResource:
        if (code == CBN_SETFOCUS) {
            set_ime(kResource, true);
            return true;
        }
        if (code != CBN_EDITCHANGE) return false;
        SetDirty(true);
        return true;
    case kUpperEdit:
    case kLowerEdit:
        if (code == EN_SETFOCUS) {
            set_ime(id, false);
            return true;
        }
        if (code != EN_CHANGE) return false;
        SetDirty(true);
        return true;
    default:
        // The alignment ids form a range, so they are tested here and not listed as cases.
        if (id >= kAlignFirst && id <= kAlignLast && code == BN_CLICKED) {
            SetDirty(true);
            return true;
        }
        return false;
    }
}

void QGraphProp::OnScroll(UINT, WORD, int, HWND control)
{
    if (control == GetDlgItem(kSlider)) SetDirty(true);
}

// Reads the settings from the controls at the moment of applying, including disabled ones, so a
// setting that is out of use for the chosen style is written as it stands.
HRESULT QGraphProp::OnApply()
{
    IQGraph* g = graph_.get();
    if (!g) return S_OK;
    const auto on = [&](int id) -> LONG { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    g->put_IsReferenceProj(on(kReference));
    g->put_IsMapped(on(kMapped));
    g->put_IsCalOffset(on(kCalOffset));
    g->put_IsLayerSep(on(kLayerSep));
    g->put_IsSumLate(on(kSumLate));
    g->put_Background(on(kBackground));
    put_res_name(g, GetDlgItemText(kResource));
    g->put_LowerLimitValue(GetDlgItemInt(kLowerEdit));
    g->put_UpperLimitValue(GetDlgItemInt(kUpperEdit));
    const bool cumulative = on(kCumulative) != 0;
    const bool amount = on(kAmount) != 0;
    // Writes one of four curve numbers: 1 and 2 for a cumulative quantity and amount, 9 and 10 for
    // the histograms. A graph that came in with 5 shows the same buttons as 1 and is stored as 1
    // from then on; likewise 8 becomes 10.
    g->put_CurveID(static_cast<SHORT>(cumulative ? (amount ? 2 : 1) : (amount ? 10 : 9)));
    g->put_CurveGage(static_cast<SHORT>(-SendDlgItemMessage(kSlider, TBM_GETPOS)));
    g->put_CurveGageAlign(AlignOfRadio(kAlignFirst, checked_radio(*this, kAlignFirst, kAlignLast)));
    g->put_IsLinkVelta(on(kLinkVelta));
    g->put_IsLinkDateLine(on(kLinkDateLine));
    g->put_DateLine(static_cast<SHORT>(SendDlgItemMessage(kDateLine, CB_GETCURSEL)));
    g->put_SumUnit(static_cast<SHORT>(SendDlgItemMessage(kSumUnit, CB_GETCURSEL)));
    return S_OK;
}

}  // namespace graphel
