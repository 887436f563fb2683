// The property pane's frame: window, toolbar, notices, rebuild, routing and expand state (see
// property_pane.h). The project category lives in property_project.cpp.
#include "property_pane.h"

#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <arrowpane/iprojview.h>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <vector>

#include "globals.h"
#include "main_frame.h"
#include "property_pane_frame.h"
#include "property_pane_strings.h"
#include "velta_strings.h"
#include "velta_view.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;

namespace {

constexpr WORD kComboSelChange = 1;      // CBN_SELCHANGE
constexpr UINT kSettingChange = 0x001A;  // WM_SETTINGCHANGE
constexpr WPARAM kActivated = 1;         // WA_ACTIVE
// The least size the pane lays its children out for.
constexpr int kPaneMinWidth = 160;
// These numbers index m_categories and the combo box alike, and category_of_data returns the same
// ones, so a change to the order has to be made in all three places.
constexpr short kLayerCategory = 2;
constexpr short kSelectionCategory = 3;
constexpr int kPaneMinHeight = 240;
constexpr int kComboWidth = 100;
constexpr int kToolBarHeight = 32;
// Two dates closer than half a second are the same moment.
constexpr double kPaneHalfSecond = 5.787037037037037e-6;

// Yields an empty pointer both for a null object and for one that doesn't offer the interface,
// which is why the callers test the result and not an HRESULT.
template <typename I> ComPtr<I> pane_face(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

// The groups whose state each category keeps (item bands and calendar rows have more).
constexpr int kProjectGroups[] = {30, 36, 40};
constexpr int kPaperGroups[] = {50, 54, 64};
constexpr int kLayerGroups[] = {83, 85, 113, 116, 119};
constexpr int kActivityGroups[] = {155, 165, 194, 206, 178, 203, 210};
constexpr int kCalendarGroups[] = {236, 245, 248, 252, 260};

// The category whose editor takes a data id: -1 for none.
int category_of_data(int id)
{
    // The ranges decide which editor gets a change: 229 lies in 221 to 235 and gives 4. Ids from
    // 265 to 32999 belong to no editor, and run_editor drops them.
    if (id >= 30 && id <= 49) return 0;
    if (id >= 50 && id <= 82) return 1;
    if (id >= 83 && id <= 154) return 2;
    if (id >= 155 && id <= 220) return 3;
    if (id >= 221 && id <= 235) return 4;
    if (id >= 236 && id <= 264) return 5;
    if (id >= 33000 && id <= 36000) return 1;
    return -1;
}

// The line group of an item column or row: a sub-group of the column's or row's own group, so
// that finding it costs that group's few values and not a walk of the whole grid.
PropertyGridProperty* line_group_in(PropertyGridProperty* group, int id)
{
    // Only direct sub-items are compared. A null group ends the loop at once, so callers may pass
    // on a column or row that they didn't find.
    for (int k = 0; group && k < group->GetSubItemsCount(); ++k)
        if (PropertyGridProperty* sub = group->GetSubItem(k); sub && static_cast<int>(sub->GetData()) == id) return sub;
    return nullptr;
}

bool same_moment(double a, double b)
{
    return std::fabs(a - b) < kPaneHalfSecond;
}

}  // namespace

// ---- the expand state ----

void PropertyExpandState::reset()
{
    // kInitial runs parallel to kGroups: position i holds the starting state of the group whose id
    // is kGroups[i]. A group added to one table needs its entry at the same place in the other.
    std::copy(std::begin(kInitial), std::end(kInitial), groups.begin());
    columns.fill(0);
    column_lines.fill(0);
    rows.fill(0);
    row_lines.fill(0);
    calendar_rows.fill(0);
}

// Returns a pointer into groups so that the caller can write the state, or null for an id that
// kGroups doesn't list. ShowCategory and PresetItemBandExpandState dereference the result
// directly, so the ids they name must stay in the table.
std::int32_t* PropertyExpandState::flag(int group)
{
    for (std::size_t i = 0; i < std::size(kGroups); ++i)
        if (kGroups[i] == group) return &groups[i];
    return nullptr;
}

// An unlisted group reads as 0, so AddGroup adds it collapsed.
std::int32_t PropertyExpandState::get(int group) const
{
    for (std::size_t i = 0; i < std::size(kGroups); ++i)
        if (kGroups[i] == group) return groups[i];
    return 0;
}

// ---- construction and the window ----

CPropertiesWnd::CPropertiesWnd()
{
    m_expand.reset();
    // Each slot pairs the function that builds a category's items with the one that applies an
    // edit to them. The slot number is the category, so the order of these assignments doesn't
    // matter. The lambdas hold this, so the pane must stay at its address while they can run.
    m_categories[0] = {[this] { FillProjectProperties(); },
                       [this](PropertyGridProperty* prop, int id, platform::Variant& value) {
                           ApplyProjectProperty(prop, id, value);
                       }};
    m_categories[1] = {
        [this] { FillPaperProperties(); },
        [this](PropertyGridProperty* prop, int id, platform::Variant& value) { ApplyPaperProperty(prop, id, value); }};
    m_categories[2] = {
        [this] { FillLayerProperties(); },
        [this](PropertyGridProperty* prop, int id, platform::Variant& value) { ApplyLayerProperty(prop, id, value); }};
    m_categories[4] = {[this] { FillItemBandProperties(); },
                       [this](PropertyGridProperty* prop, int id, platform::Variant& value) {
                           ApplyItemBandProperty(prop, id, value);
                       }};
    m_categories[5] = {[this] { FillCalendarProperties(); },
                       [this](PropertyGridProperty* prop, int id, platform::Variant& value) {
                           ApplyCalendarProperty(prop, id, value);
                       }};
    m_categories[3] = {[this] { FillActivityProperties(); },
                       [this](PropertyGridProperty* prop, int id, platform::Variant& value) {
                           ApplyActivityProperty(prop, id, value);
                       }};
    // This hook and the other frame hooks look the main window up at each call instead of keeping
    // a pointer. Without a CMainFrame they return null or do nothing, and their callers have to
    // allow for that.
    m_fnActiveControl = []() -> IProjView* {
        auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow());
        return frame ? frame->ActiveControl() : nullptr;
    };
    m_fnFormView = []() -> ITablonView* {
        auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow());
        return frame ? frame->m_wndFormView.Control() : nullptr;
    };
    m_fnPrinterService = []() -> IUnknown* { return FormPrinterService(); };
    m_fnFontNameOptions = [](PropertyGridProperty* prop) {
        if (auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow())) frame->FillFontNameOptions(prop);
    };
    m_fnUpdateLayerTabs = [] {
        if (auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow()))
            if (CVeltaXView* view = frame->ActiveNetworkView()) view->UpdateLayerTabs();
    };
    m_fnSelectLayerTab = [](int index) {
        auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow());
        CVeltaXView* view = frame ? frame->ActiveNetworkView() : nullptr;
        if (!view) return;
        // The layer is already current: the tab only follows it.
        ++view->m_nTabSyncGuard;
        // The call has to stay between the increment and the decrement, so that code reacting to
        // the tab change can tell it from a user's click. A count, unlike a flag, also stays right
        // if such calls nest.
        view->m_wndLayerTab.SetActiveTab(index);
        --view->m_nTabSyncGuard;
    };
    m_fnReloadDefaults = [] {
        if (theSystem) theSystem->LoadDefault(platform::Bstr(strings::kProgramKey).get());
    };
    on_command(ID_EXPAND_ALL_PROPERTIES, [this] { OnExpandAllProperties(); });
    on_command(ID_SORT_PROPERTIES, [this] { OnSortProperties(); });
    on_command(ID_PROPERTY_DIALOG, [this] { OnShowPropertyDialog(); });
    // Expanding all stays available; sorting shows its mode; the dialog needs a project and the
    // category choice a held document.
    on_update(ID_EXPAND_ALL_PROPERTIES, [](platform::frame::CommandUI&) {});
    on_update(ID_SORT_PROPERTIES,
              [this](platform::frame::CommandUI& ui) { ui.SetCheck(m_wndPropList.IsAlphabeticMode() ? 1 : 0); });
    on_update(ID_PROPERTY_DIALOG, [this](platform::frame::CommandUI& ui) { ui.Enable(Project() ? TRUE : FALSE); });
    on_update(ID_PROPERTY_CATEGORY,
              [this](platform::frame::CommandUI& ui) { ui.Enable(HoldsProject() ? TRUE : FALSE); });
}

CPropertiesWnd::~CPropertiesWnd()
{
    // Cleared before the detach, so that anything running during it finds no combo box;
    // SetPropListFont and ShowCategory both test this pointer.
    m_pCategoryCombo = nullptr;
    DetachDocument();
}

int CPropertiesWnd::OnCreate()
{
    // Each window that can't be created ends the creation with -1. The grid comes first and the
    // toolbar second, because the later steps fill and measure both.
    if (ControlPane::OnCreate() == -1) return -1;
    const HWND self = hwnd();
    if (!m_wndPropList.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, self, kPropertyGridId)) return -1;
    // The toolbar's commands come to the pane (its owner), not to the frame.
    if (!m_wndToolBar.Create(self, self, this, frame(), kPropertiesToolBarId)) return -1;
    m_wndToolBar.LoadToolBar({ID_PROPERTY_CATEGORY, platform::frame::ID_SEPARATOR, ID_EXPAND_ALL_PROPERTIES,
                              ID_SORT_PROPERTIES, platform::frame::ID_SEPARATOR, ID_PROPERTY_DIALOG});
    const std::pair<UINT, const char16_t*> tips[] = {{ID_PROPERTY_CATEGORY, pane_text::kTipCategory},
                                                     {ID_EXPAND_ALL_PROPERTIES, pane_text::kTipExpand},
                                                     {ID_SORT_PROPERTIES, pane_text::kTipSort},
                                                     {ID_PROPERTY_DIALOG, pane_text::kTipDialog}};
    for (const auto& [id, tip] : tips)
        m_wndToolBar.SetButtonTooltip(id, tip);
    const apps_common::ToolBarIcon icons[] = {{ID_EXPAND_ALL_PROPERTIES, u"property-expand"},
                                              {ID_SORT_PROPERTIES, u"property-sort"},
                                              {ID_PROPERTY_DIALOG, u"property-dialog"}};
    apps_common::SetToolBarIcons(m_wndToolBar, icons);
    std::vector<std::u16string> items(std::begin(pane_text::kCategories), std::end(pane_text::kCategories));
    // The combo box takes the place of a toolbar button, so LoadToolBar must have run before. It
    // starts at m_nCategory, the category that the first rebuild below fills in.
    m_pCategoryCombo = m_wndToolBar.ReplaceWithCombo(ID_PROPERTY_CATEGORY, kComboWidth, items, m_nCategory);
    if (m_pCategoryCombo) m_pCategoryCombo->setToolTip(QString::fromStdU16String(pane_text::kCategoryButton));
    m_wndToolBar.SetHeight(kToolBarHeight);

    // Comes after the combo box exists, since the rebuild also hands the grid's font to it.
    RebuildPropertyList();
    AdjustLayout();
    return 0;
}

LRESULT CPropertiesWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == platform::frame::AFX_WM_PROPERTY_CHANGED)
        return OnPropertyChanged(reinterpret_cast<PropertyGridProperty*>(lp));
    // Runs a rebuild that was put off because the grid was busy. RebuildPropertyList checks again
    // and puts it off once more if the grid is still busy.
    if (m_deferredRebuild.take(msg)) {
        RebuildPropertyList();
        return 0;
    }
    if (m_deferredReselect.take(msg)) {
        // The item is looked up by its id because a rebuild may have deleted the one that sent the
        // change. If the new grid has no such item, neither the selection nor the activation
        // message follows.
        if (m_nLastDataID >= 0 && m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(m_nLastDataID), TRUE)) {
            reselect_last();
            PostMessage(hwnd(), WM_ACTIVATE, kActivated, 0);
        }
        return 0;
    }
    switch (msg) {
    case WM_COMMAND:
        // For a control's notice the low word of wp is its id, the high word the notice code, and
        // lp its window. Other commands fall through to ControlPane.
        if (LOWORD(wp) == ID_PROPERTY_CATEGORY && HIWORD(wp) == kComboSelChange) {
            OnCategoryChanged(reinterpret_cast<HWND>(lp));
            return 0;
        }
        break;
    // Breaks instead of returning, so that the base class gets the message too.
    case kSettingChange:
        SetPropListFont();
        break;
    default:
        break;
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

void CPropertiesWnd::SetPropListFont()
{
    if (!m_pCategoryCombo || !m_wndPropList.widget()) return;
    const QFont font = m_wndPropList.widget()->font();
    // Every rebuild asks; a style sheet is parsed anew each time it is set, so it is set only
    // when the font changed.
    if (m_pCategoryCombo->font() == font && m_bListFontSet) return;
    m_bListFontSet = true;
    m_pCategoryCombo->setFont(font);
    // The drop-down rows need their own minimum height, the font's height plus 2 pixels: a font 15
    // pixels high gives rows of at least 17.
    if (QAbstractItemView* list = m_pCategoryCombo->view())
        list->setStyleSheet(
            QStringLiteral("QAbstractItemView::item { min-height: %1px; }").arg(QFontMetrics(font).height() + 2));
}

// ---- the project ----

bool CPropertiesWnd::HasWindow() const
{
    return IsWindow(hwnd());
}

void CPropertiesWnd::Attach(platform::frame::Document*, IUnknown* project)
{
    // The old project is let go before the new one is looked at, so a null project makes this call
    // a plain detach.
    if (HoldsProject()) DetachDocument();
    if (!project) return;
    // The pane keeps the project also when it offers no change notices; it then shows what it
    // built until it is asked again.
    if (FAILED(advise_sink(project)) || !m_pDocUnknown) m_pDocUnknown = ComPtr<IUnknown>(project);
}

void CPropertiesWnd::DetachDocument()
{
    unadvise_sink();
}

ComPtr<IPlanwork> CPropertiesWnd::Project() const
{
    // The interface is asked for at each call and not stored. The result is empty when the pane
    // holds no project, so callers must test it.
    return pane_face<IPlanwork>(m_pDocUnknown.get());
}

HRESULT CPropertiesWnd::OnDocumentChanged(DISPID dispid)
{
    // A lambda and not a stored value, because the answer can change while a notice is handled. A
    // hidden pane skips the rebuilds below, but it still detaches on -2.
    const auto shown = [this] { return HoldsProject() && IsVisible(); };
    switch (dispid) {
    case -12:
    case -5:
    case -1:
        if (shown()) {
            if (m_fnUpdateLayerTabs) m_fnUpdateLayerTabs();
            // The tabs' rebuild may have let the project go.
            if (!shown()) return S_OK;
            // A change that took the selection away (a paste clears it before merging each copy,
            // an undo or a deletion drops it) leaves the selection's category nothing to show:
            // the pane shows what a click beside every object shows, where it showed a bare root.
            if (m_nCategory == kSelectionCategory && !ActiveControlHasSelection())
                ShowCategory(kLayerCategory, -1);
            else
                RebuildPropertyList();
        }
        return S_OK;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        if (shown()) RebuildPropertyList();
        return S_OK;
    case -10:
        if (shown()) {
            // The defaults are loaded before the rebuild, so that the items are built with the new
            // ones already in place.
            if (m_fnReloadDefaults) m_fnReloadDefaults();
            RebuildPropertyList();
        }
        return S_OK;
    case -2:
        DetachDocument();
        return S_OK;
    default:
        return S_FALSE;
    }
}

bool CPropertiesWnd::ActiveControlHasSelection() const
{
    IProjView* control = m_fnActiveControl ? m_fnActiveControl() : nullptr;
    // Without a network view there is no selection to lose: the category stays.
    if (!control) return true;
    // The counts start at zero and the call's result isn't tested, so a call that writes nothing
    // counts as no selection.
    SHORT acts = 0, nodes = 0, comments = 0;
    control->GetSelectionCountEx(&acts, &nodes, &comments);
    return acts > 0 || nodes > 0 || comments > 0;
}

// ---- the grid ----

bool CPropertiesWnd::grid_busy() const
{
    // Busy means either that OnPropertyChanged is inside an editor, counted by m_nInEditor, or
    // that an item's button is being handled.
    return m_nInEditor > 0 || apps_common::PropertyButtonPressed(m_wndPropList);
}

void CPropertiesWnd::RebuildPropertyList()
{
    if (!IsWindow(m_wndPropList.hwnd())) return;
    // A rebuild deletes every item: while an item's own handler runs (its editor writes, its
    // dialog is open) the rebuild waits for the pane's next message instead.
    if (grid_busy()) {
        m_deferredRebuild.post(hwnd());
        return;
    }
    // The state is read from the items, so it has to be saved before RemoveAll deletes them. While
    // m_bPresetExpand is set the flags already hold what the new grid should show, and saving the
    // old items would overwrite it.
    if (!m_bPresetExpand) SaveExpandState();
    // Drawing stays off while the grid is emptied and filled. Every path from here must reach the
    // call that turns it on again.
    m_wndPropList.SetRedraw(FALSE);
    m_wndPropList.RemoveAll();
    SetPropListFont();
    m_wndPropList.EnableHeaderCtrl(FALSE, pane_text::kHeaderProperty, pane_text::kHeaderValue);
    m_wndPropList.EnableDescriptionArea();
    m_wndPropList.SetVSDotNetLook();
    m_wndPropList.MarkModifiedProperties(TRUE, TRUE);
    // The category can be out of range, since a combo box without a choice reports -1. The grid
    // then stays empty.
    if (m_nCategory >= 0 && m_nCategory < kCategoryCount)
        if (const auto& fill = m_categories[static_cast<std::size_t>(m_nCategory)].fill) fill();
    m_wndPropList.SetRedraw(TRUE);
    InvalidateRect(m_wndPropList.hwnd(), nullptr, TRUE);
    // RemoveAll took the selected item with it, so the selection is restored by id once the new
    // items exist.
    reselect_last();
}

void CPropertiesWnd::reselect_last()
{
    // A negative id means there is no item to go back to. Switching the category sets it so,
    // because the old id belongs to the category just left.
    if (m_nLastDataID < 0) return;
    PropertyGridProperty* prop = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(m_nLastDataID), TRUE);
    if (!prop) return;
    m_wndPropList.SetCurSel(prop);
    apps_common::FocusPropertyGrid(m_wndPropList);
}

PropertyGridProperty* CPropertiesWnd::AddGroup(std::unique_ptr<PropertyGridProperty> group)
{
    if (!group) return nullptr;
    // The state comes from the saved flags, keyed by the group's data id. This is how a group
    // stays open across rebuilds that replace its item.
    group->Expand(m_expand.get(static_cast<int>(group->GetData())) != 0);
    // The plain pointer is taken before the move empties group. The grid owns the item from then
    // on, so the returned pointer is good only until the next rebuild.
    PropertyGridProperty* added = group.get();
    m_wndPropList.AddProperty(std::move(group), TRUE, TRUE);
    return added;
}

void CPropertiesWnd::ShowCategory(int category, int index)
{
    const auto cat = static_cast<short>(category);
    const auto at = static_cast<short>(index);
    // Must run before m_nCategory changes, because SaveExpandState uses that number to choose
    // which groups to look for.
    SaveExpandState();
    // Showing the current category again is no work, except for 4 and 5, where index may ask for a
    // different row to be opened.
    if (cat == m_nCategory && cat != 4 && cat != 5) return;
    m_nLastDataID = -1;
    m_nCategory = cat;
    if (!m_pCategoryCombo) {
        AfxMessageBox(pane_text::kNoCategoryList, MB_OK);
        return;
    }
    if (cat >= 0 && cat < kCategoryCount) m_pCategoryCombo->setCurrentIndex(cat);
    if (cat == 4) {
        // Holds off the saving in RebuildPropertyList, so that the preset made on the next line
        // reaches the new grid.
        m_bPresetExpand = 1;
        PresetItemBandExpandState(at);
        RebuildPropertyList();
        m_bPresetExpand = 0;
        // An item row's data id is 320 plus its index, so index 5 looks for 325. A negative index
        // names no row, and nothing is scrolled.
        if (at >= 0)
            if (PropertyGridProperty* row = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(at + 320), TRUE))
                m_wndPropList.EnsureVisible(row, TRUE);
        return;
    }
    if (cat == 5) {
        m_bPresetExpand = 1;
        for (int group : {236, 245, 260})
            *m_expand.flag(group) = 1;
        if (auto project = Project())
            if (auto calendars = pane_face<IQCalSet>(project.get())) {
                SHORT count = 0;
                calendars->get_Count(&count);
                // Clamped because the flags have a fixed number of slots, while the project may
                // hold more calendars.
                const int rows = std::clamp<int>(count, 0, PropertyExpandState::kCalendarRows);
                std::fill_n(m_expand.calendar_rows.begin(), rows, 0);
                // Opens the asked row after the others were closed: with three calendars and index
                // 1 the flags become 0, 1, 0.
                if (at >= 0 && at < PropertyExpandState::kCalendarRows) m_expand.calendar_rows[at] = 1;
            }
        RebuildPropertyList();
        m_bPresetExpand = 0;
        return;
    }
    RebuildPropertyList();
    m_bPresetExpand = 0;
}

// ---- saving and presetting the expand state ----

void CPropertiesWnd::save_group(int group)
{
    std::int32_t* flag = m_expand.flag(group);
    if (!flag) return;
    // A group that isn't in the grid keeps its old flag, so a category's state survives while
    // another one is shown.
    if (PropertyGridProperty* prop = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(group), TRUE))
        *flag = prop->IsExpanded() ? 1 : 0;
}

void CPropertiesWnd::SaveExpandState()
{
    if (!IsWindow(m_wndPropList.hwnd())) return;
    const auto save_all = [this](std::span<const int> groups) {
        for (int g : groups)
            save_group(g);
    };
    switch (m_nCategory) {
    case 0:
        save_all(kProjectGroups);
        break;
    case 1:
        save_all(kPaperGroups);
        break;
    case 2:
        save_all(kLayerGroups);
        break;
    case 3:
        save_all(kActivityGroups);
        break;
    case 4:
        SaveItemBandExpandState();
        break;
    case 5: {
        save_all(kCalendarGroups);
        PropertyGridProperty* rows = m_wndPropList.FindItemByData(260, TRUE);
        // Calendar rows are matched by position under group 260. Every slot is written, and one
        // without a row is recorded as collapsed.
        for (int i = 0; i < PropertyExpandState::kCalendarRows; ++i) {
            PropertyGridProperty* sub = rows && i < rows->GetSubItemsCount() ? rows->GetSubItem(i) : nullptr;
            m_expand.calendar_rows[static_cast<std::size_t>(i)] = sub && sub->IsExpanded() ? 1 : 0;
        }
        break;
    }
    default:
        break;
    }
}

void CPropertiesWnd::SaveItemBandExpandState()
{
    const auto find = [this](int id) { return m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE); };
    save_group(221);
    save_group(223);
    PropertyGridProperty* columns = find(223);
    for (int i = 0; i < PropertyExpandState::kColumns; ++i) {
        PropertyGridProperty* sub = columns && i < columns->GetSubItemsCount() ? columns->GetSubItem(i) : nullptr;
        // A column without an item is recorded as expanded, unlike its line group and the rows,
        // which default to collapsed.
        m_expand.columns[static_cast<std::size_t>(i)] = sub ? (sub->IsExpanded() ? 1 : 0) : 1;
        // The line group's id is 288 plus the column's index, so column 3 has 291. Looking inside
        // the column itself keeps the search short.
        PropertyGridProperty* line = line_group_in(sub, 288 + i);
        m_expand.column_lines[static_cast<std::size_t>(i)] = line && line->IsExpanded() ? 1 : 0;
    }
    save_group(229);
    PropertyGridProperty* rows = find(229);
    // Only rows present in the grid are saved. Flags past them keep their values, whereas the
    // column loop above writes every slot.
    const int shown_rows = rows ? std::min(rows->GetSubItemsCount(), PropertyExpandState::kRows) : 0;
    for (int i = 0; i < shown_rows; ++i) {
        PropertyGridProperty* sub = rows->GetSubItem(i);
        m_expand.rows[static_cast<std::size_t>(i)] = sub && sub->IsExpanded() ? 1 : 0;
        PropertyGridProperty* line = line_group_in(sub, 18320 + i);
        m_expand.row_lines[static_cast<std::size_t>(i)] = line && line->IsExpanded() ? 1 : 0;
    }
}

void CPropertiesWnd::PresetItemBandExpandState(short index)
{
    // The three enclosing groups are opened first, because a column or row inside a closed group
    // wouldn't be seen. This holds even without a project.
    for (int group : {221, 223, 229})
        *m_expand.flag(group) = 1;
    auto project = Project();
    if (!project) return;
    if (auto fields = pane_face<IRostelFieldSet>(project.get())) {
        SHORT count = 0;
        fields->get_Count(&count);
        for (int i = 0; i < std::clamp<int>(count, 0, PropertyExpandState::kColumns); ++i) {
            m_expand.columns[static_cast<std::size_t>(i)] = 1;
            // A negative index asks for the columns, so their line groups open as well. Otherwise
            // the columns open without them, and the chosen row gets the detail.
            m_expand.column_lines[static_cast<std::size_t>(i)] = index < 0 ? 1 : 0;
        }
    }
    if (auto sheet = pane_face<IQSheetDC>(project.get())) {
        SHORT count = 0;
        sheet->get_ItemCount(&count);
        const int rows = std::clamp<int>(count, 0, PropertyExpandState::kRows);
        std::fill_n(m_expand.rows.begin(), rows, 0);
        std::fill_n(m_expand.row_lines.begin(), rows, 0);
    }
    // Has to follow the clearing above. With ten items and index 4, only row 4 and its line group
    // are left open among those ten.
    if (index >= 0 && index < PropertyExpandState::kRows) {
        m_expand.rows[static_cast<std::size_t>(index)] = 1;
        m_expand.row_lines[static_cast<std::size_t>(index)] = 1;
    }
}

// Closes the rows in the existing items and in the flags together, so no rebuild is needed and the
// next one shows the same. Group 229 itself keeps its state, which is saved first.
void CPropertiesWnd::CollapseItemRows()
{
    PropertyGridProperty* rows = m_wndPropList.FindItemByData(229, TRUE);
    if (!rows) return;
    save_group(229);
    const int count = std::min(rows->GetSubItemsCount(), PropertyExpandState::kRows);
    for (int i = 0; i < count; ++i) {
        if (PropertyGridProperty* sub = rows->GetSubItem(i)) sub->Expand(FALSE);
        m_expand.rows[static_cast<std::size_t>(i)] = 0;
        if (PropertyGridProperty* line = line_group_in(rows->GetSubItem(i), 18320 + i)) {
            line->Expand(FALSE);
            m_expand.row_lines[static_cast<std::size_t>(i)] = 0;
        }
    }
}

// ---- the project period ----

BOOL CPropertiesWnd::CheckProjectDateRange(IPlanwork* project, const platform::DateTime& start,
                                           const platform::DateTime& end)
{
    if (!project) return FALSE;
    // FALSE also stands for nothing to change: a period equal to the present one within half a
    // second isn't worth applying. The status is compared too, so a set date never equals an unset
    // one.
    if (start.GetStatus() == end.GetStatus() && same_moment(start.linear(), end.linear())) return FALSE;
    // A period that would end before it starts holds nothing, with or without data.
    if (start.valid() && end.valid() && end.linear() < start.linear()) return FALSE;
    DATE first = 0, last = 0;
    const HRESULT hr = project->GetActualDateRange(&first, &last);
    if (FAILED(hr)) return FALSE;
    // S_FALSE is a success code, so it must be tested apart from FAILED. It is taken to mean that
    // no dates restrict the period.
    if (hr == S_FALSE) return TRUE;
    auto scale = pane_face<IQTimeScale>(project);
    if (!scale) return FALSE;
    // An OLE DATE isn't linear below zero: -1.25 is six in the morning of day -1, which lies 0.75
    // days before zero. Dates are therefore converted to linear days before they are subtracted.
    DATE scale_start = 0;
    scale->get_StartDate(&scale_start);
    // The whole days the start moves, rounded by half a second away from zero, then cut.
    const double diff = start.linear() - platform::date_to_linear(scale_start);
    // The half second absorbs rounding errors next to a whole day: a difference of 2.999999
    // becomes about 3.000005 and is cut to 3, while 2.5 still gives 2 and -2.999999 gives -3.
    const double shift = std::trunc(diff + (diff > 0 ? kPaneHalfSecond : diff < 0 ? -kPaneHalfSecond : 0.0));
    // The last actual date is taken to move with the start: if it is day 45010 and the shift is 3,
    // a new end of 45012 is refused and 45013 accepted.
    const double moved_end = platform::date_to_linear(last) + shift;
    // An unset end sets no limit, so there is nothing that the moved data could run past.
    if (!end.valid()) return TRUE;
    return end.linear() < moved_end - kPaneHalfSecond ? FALSE : TRUE;
}

// ---- the handlers ----

void CPropertiesWnd::OnCategoryChanged(HWND from)
{
    // m_nCategory still names the category on screen here, so its groups are saved before the
    // number changes.
    SaveExpandState();
    QComboBox* combo = m_wndToolBar.GetCombo(ID_PROPERTY_CATEGORY);
    // Only the pane's own combo may switch the category.
    if (!combo || !from || platform::ui::attach_window(combo) != from) {
        AfxMessageBox(pane_text::kInitFailed, MB_OK);
        return;
    }
    m_nCategory = static_cast<short>(combo->currentIndex());
    m_nLastDataID = -1;
    RebuildPropertyList();
}

// Works once for each remembered item: clearing the id makes the next call return false until
// another item is edited. The focus goes to the grid, or to the pane if the grid has no window.
bool CPropertiesWnd::TakeFocusBack()
{
    if (m_nLastDataID < 0 || !IsWindow(hwnd())) return false;
    m_nLastDataID = -1;
    SetFocus(IsWindow(m_wndPropList.hwnd()) ? m_wndPropList.hwnd() : hwnd());
    return true;
}

LRESULT CPropertiesWnd::OnPropertyChanged(PropertyGridProperty* prop)
{
    if (!prop) return 0;
    const int id = static_cast<int>(prop->GetData());
    platform::Variant value = prop->GetValue();
    m_nLastDataID = id;
    // Groups send no change: a notice naming one reaches no editor.
    if (!prop->IsGroup()) {
        // While the count is above zero, a rebuild requested by the editor is only posted. That
        // keeps prop alive until run_editor has returned.
        ++m_nInEditor;
        run_editor(prop, id, value);
        --m_nInEditor;
    }
    // The change arrives while the grid writes the editor's text: the item is selected again
    // once the editor has closed, after a rebuild the change asked for.
    m_deferredReselect.post(hwnd());
    return 0;
}

void CPropertiesWnd::run_editor(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    // The editor is chosen by the item's id and not by m_nCategory.
    const int category = category_of_data(data_id);
    if (category < 0) return;
    if (const auto& apply = m_categories[static_cast<std::size_t>(category)].apply) apply(prop, data_id, value);
}

void CPropertiesWnd::OnExpandAllProperties()
{
    m_wndPropList.ExpandAll(TRUE);
    // Recorded at once, so that the flags agree with the opened items before anything reads them.
    SaveExpandState();
}

void CPropertiesWnd::OnSortProperties()
{
    m_wndPropList.SetAlphabeticMode(!m_wndPropList.IsAlphabeticMode());
}

void CPropertiesWnd::OnShowPropertyDialog()
{
    auto project = Project();
    if (!project) return;
    switch (m_nCategory) {
    case 0:
        project->ShowProperty(hwnd(), 10);
        break;
    case 1:
        project->ShowProperty(hwnd(), 11);
        break;
    case 2:
        project->ShowProperty(hwnd(), 12);
        // Only this sheet is followed by a refresh from here, the same one that
        // RequestRefresh(false) posts.
        RefreshPending = TRUE;
        if (platform::frame::FrameWindow* main = PaneMainWindow()) PostMessage(main->hwnd(), WM_USER, 0, 0);
        break;
    case 3:
        break;  // activities have no such sheet
    case 4:
        project->ShowProperty(hwnd(), 13);
        break;
    case 5:
        project->ShowProperty(hwnd(), 14);
        break;
    default:
        AfxMessageBox(pane_text::kBadCategory, MB_OK);
        break;
    }
}

// ---- for the editors ----

void CPropertiesWnd::RequestRefresh(bool leave_pane_out)
{
    // The flag is set before the message is posted, so the main window finds it when the message
    // arrives. The pane's handle in WPARAM marks the window to leave out, and 0 leaves out none.
    RefreshPending = TRUE;
    if (platform::frame::FrameWindow* main = PaneMainWindow())
        PostMessage(main->hwnd(), WM_USER, leave_pane_out ? reinterpret_cast<WPARAM>(hwnd()) : 0, 0);
}

void CPropertiesWnd::PostDocumentUpdate()
{
    if (platform::frame::FrameWindow* main = PaneMainWindow())
        PostMessage(main->hwnd(), QFX_WM_ON_DOCUMENT_UPDATE, 0, 0);
}

ComPtr<IFontDisp> CPropertiesWnd::FontFromItem(const platform::frame::PropertyGridFontProperty& item)
{
    const LOGFONTW& lf = item.GetLogFont();
    // 96 pixels per inch stands in when there is no device context or it reports no usable value.
    int ppi = 96;
    if (HDC dc = GetDC(hwnd())) {
        if (const int caps = GetDeviceCaps(dc, LOGPIXELSY); caps > 0) ppi = caps;
        ReleaseDC(hwnd(), dc);
    }
    // A negative lfHeight is a character height in pixels, hence the absolute value. At 96 pixels
    // per inch -16 gives 12 points, and -13 gives 9.75, rounded to 10.
    const long points = std::lround(std::abs(static_cast<double>(lf.lfHeight)) * 72.0 / ppi);
    // desc.lpstrName points into this string, so it has to live until OleCreateFontIndirect has
    // returned.
    std::u16string face(lf.lfFaceName);
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = face.data();
    // The size is a CY, an integer scaled by 10000, so 12 points are stored as 120000.
    desc.cySize.int64 = static_cast<LONGLONG>(points) * 10000;
    desc.sWeight = static_cast<SHORT>(lf.lfWeight);
    desc.sCharset = static_cast<SHORT>(lf.lfCharSet);
    desc.fItalic = lf.lfItalic != 0;
    desc.fUnderline = lf.lfUnderline != 0;
    desc.fStrikethrough = lf.lfStrikeOut != 0;
    ComPtr<IFontDisp> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void())) || !font) return nullptr;
    return font;
}

void CPropertiesWnd::RefuseValue(PropertyGridProperty* prop, std::u16string_view message)
{
    // The old value is put back before the message box opens, because the box blocks until it is
    // closed and the refused value would stay visible behind it.
    if (prop) prop->ResetOriginalValue();
    // A string view need not end in a null character, which c_str of this copy guarantees.
    const std::u16string text(message);
    MessageBox(hwnd(), text.c_str(), pane_text::kErrorCaption, MB_ICONERROR);
}

}  // namespace veltax
