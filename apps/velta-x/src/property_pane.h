#pragma once
// CPropertiesWnd: the docked property pane of the main frame. It shows the project of the active
// view in a property grid, one category at a time (0 プロジェクト, 1 書式, 2 レイヤ, 3 工程,
// 4 項目, 5 カレンダー), chosen in the combo of its toolbar or by the views and panes the user
// clicks. Each category has a builder that fills the grid and an editor that writes a change of
// one of its values back into the project, as one undo step. The pane listens to the project's
// change notices and rebuilds the grid on them while it is shown; it remembers which groups
// stood open across rebuilds and category switches.
//
// Every property carries a data id that names its category and value: 30-49 project, 50-82
// and 33000-36000 paper, 83-154 layer, 155-220 activity, 221-235 item bands, 236-264 calendar.
// Groups repeated per item column (256 + i, 288 + i), item row (320 + i, 18320 + i) and
// calendar header row (32500 + i) carry ids of their own; groups send no change.
#include <platform/com/datetime.h>
#include <platform/com/variant.h>
#include <platform/frame/property_grid.h>
#include <platform/frame/toolbar.h>
#include <platform/storage/font.h>

#include <array>
#include <cstdint>
#include <functional>
#include <schedra/iprojtotals.h>

#include "control_pane.h"
#include "pane_attach.h"
#include "property_pane_frame.h"

class QComboBox;
struct IPlanwork;
struct IProjView;
struct ISpooleryService;
struct ITablonView;

namespace veltax {

// Command and control ids of the pane.
inline constexpr UINT ID_PROPERTY_CATEGORY = 32904;
inline constexpr UINT ID_EXPAND_ALL_PROPERTIES = 32788;
inline constexpr UINT ID_SORT_PROPERTIES = 32786;
inline constexpr UINT ID_PROPERTY_DIALOG = 32787;
inline constexpr UINT kPropertiesToolBarId = 28;
inline constexpr UINT kPropertyGridId = 2;

// The remembered expand state of the pane's groups: 1 shown expanded, 0 collapsed. It lives as
// long as the pane and is kept in fixed tables, so saving and presetting it allocates nothing.
struct PropertyExpandState {
    static constexpr int kColumns = 32;
    static constexpr int kRows = 18000;
    static constexpr int kCalendarRows = 32;
    // The groups with a flag of their own, and their initial flags.
    static constexpr int kGroups[] = {30,  36,  40,  50,  54,  64,  83,  85,  116, 113, 119, 155, 165,
                                      194, 206, 178, 203, 210, 221, 223, 229, 236, 245, 260, 248, 252};
    static constexpr std::int32_t kInitial[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1,
                                                1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
    static_assert(std::size(kGroups) == std::size(kInitial));

    std::array<std::int32_t, std::size(kGroups)> groups{};
    std::array<std::int32_t, kColumns> columns{};             // the column groups inside group 223
    std::array<std::int32_t, kColumns> column_lines{};        // the groups 288 + i
    std::array<std::int32_t, kRows> rows{};                   // the row groups inside group 229
    std::array<std::int32_t, kRows> row_lines{};              // the groups 18320 + i
    std::array<std::int32_t, kCalendarRows> calendar_rows{};  // the sub-groups of group 260

    void reset();
    // The flag of a group with a flag of its own; null for any other id.
    std::int32_t* flag(int group);
    std::int32_t get(int group) const;
};

// The project's progress totals, which the pane shows as three rates on every refresh: asked of
// the project once, which walks its activities once for all six (a project that cannot is asked
// for each). A project without layers, or none, gives zeros.
ProjTotals ProjectTotalsOf(IPlanwork* project);

class CPropertiesWnd : public apps_common::PropertyPane, public PropertyPaneLink {
public:
    CPropertiesWnd();
    ~CPropertiesWnd() override;

    // One category: its builder and its editor (the changed property, its data id, its new value,
    // which the editor may convert in place). Empty ones build and change nothing.
    struct Category {
        std::function<void()> fill;
        std::function<void(platform::frame::PropertyGridProperty*, int, platform::Variant&)> apply;
    };
    static constexpr int kCategoryCount = 6;

    // ---- the window ----
    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnShowWindow(bool) override {}
    // The combo's list takes the grid's font, its items that font's height plus 2.
    void SetPropListFont();

    // ---- the project (PropertyPaneLink) ----
    bool HasWindow() const override;
    void Attach(platform::frame::Document* doc, IUnknown* project) override;
    void Detach() override { DetachDocument(); }
    bool HoldsProject() const override { return static_cast<bool>(m_pDocUnknown); }
    void Refresh() override { RebuildPropertyList(); }
    bool TakeFocusBack() override;
    // Stops listening to the project and lets it go.
    void DetachDocument();
    // The held project's IPlanwork (a new reference; null when none is held or it has none).
    platform::ComPtr<IPlanwork> Project() const;

    // ---- the grid ----
    // Refills the grid for the current category, then selects the last edited property again.
    // While an item's editor or dialog runs, the rebuild waits for the pane's next message.
    void RebuildPropertyList();
    // Switches to a category and rebuilds; index names an item row (4) or a calendar row (5),
    // negative for none. The current category again (other than 4 and 5) only saves the state.
    void ShowCategory(int category, int index);
    short CurrentCategory() const { return m_nCategory; }

    // ---- the expand state ----
    void ResetExpandState() { m_expand.reset(); }
    void SaveExpandState();
    void SaveItemBandExpandState();
    void PresetItemBandExpandState(short index);
    void CollapseItemRows();

    // Whether a project period from start to end still holds the project's data: false for no
    // project, equal dates, an end before the start, a failing range query or a project without
    // a time scale; true for a
    // project without data or an invalid end; else whether end is not earlier than the data's
    // last date moved by the whole days the start moves.
    static BOOL CheckProjectDateRange(IPlanwork* project, const platform::DateTime& start,
                                      const platform::DateTime& end);

    // ---- handlers (public for the tests) ----
    // A change of the combo's selection; `from` is the window the notice came from.
    void OnCategoryChanged(HWND from);
    // A value of the grid changed: its editor writes it, then it is selected again.
    LRESULT OnPropertyChanged(platform::frame::PropertyGridProperty* prop);
    void OnExpandAllProperties();
    void OnSortProperties();
    void OnShowPropertyDialog();

    // ---- the project category ----
    void FillProjectProperties();
    void ApplyProjectProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);

    // ---- the paper category: the print form's paper, the form font, the current page, the
    // print-form view's display aids and the project's system strings ----
    void FillPaperProperties();
    void ApplyPaperProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);
    // The main frame's print-form view control (null when there is none) and the printer service.
    ITablonView* FormView() const;
    platform::ComPtr<ISpooleryService> PrinterService() const;

    // ---- the layer category: the current layer's display settings and progress line, the
    // project's node size for printing ----
    void FillLayerProperties();
    void ApplyLayerProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);

    // ---- the item band category: the item area's colour, its columns and its rows ----
    void FillItemBandProperties();
    void ApplyItemBandProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);

    // ---- the calendar category: the period, the date lines, the header's display settings and
    // its rows ----
    void FillCalendarProperties();
    void ApplyCalendarProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);

    // ---- the activity category: the selected activities, nodes and comments of the network ----
    void FillActivityProperties();
    void ApplyActivityProperty(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);

    // ---- members ----
    PropertyExpandState m_expand;
    QComboBox* m_pCategoryCombo = nullptr;  // the toolbar's combo; null until the window exists
    short m_nCategory = 0;
    int m_bPresetExpand = 0;
    int m_nLastDataID = -1;
    std::array<Category, kCategoryCount> m_categories;
    // What the pane asks of the program around it: the active network view's layer tabs rebuilt,
    // and the system defaults read again. Tests put their own in.
    std::function<void()> m_fnUpdateLayerTabs;
    std::function<void()> m_fnReloadDefaults;
    // The network view control of the main window's active view (null when there is none), and
    // the main frame's font names added to a property as options. Tests put their own in.
    std::function<IProjView*()> m_fnActiveControl;
    std::function<void(platform::frame::PropertyGridProperty*)> m_fnFontNameOptions;
    // The active network view's layer tabs show the tab of the layer at the index, without
    // choosing that layer again. Tests put their own in.
    std::function<void(int)> m_fnSelectLayerTab;
    // The main frame's print-form view control and the program's printer service (null when
    // there is none). Tests put their own in.
    std::function<ITablonView*()> m_fnFormView;
    std::function<IUnknown*()> m_fnPrinterService;

    // ---- for the editors ----
    // Sets the refresh flag and posts WM_USER to the main window, leaving this pane out of the
    // frame's own refresh (the pane's window as wParam) or not (0).
    void RequestRefresh(bool leave_pane_out);
    // A refused value: the property shows its former value again and the message, owned by the
    // pane with the caption "Velta-X" and the error icon.
    void RefuseValue(platform::frame::PropertyGridProperty* prop, std::u16string_view message);
    // A new font object made from a font item: its face, weight, character set and styles, and
    // its size in points from the item's pixel height on the pane's screen. Null on failure.
    platform::ComPtr<IFontDisp> FontFromItem(const platform::frame::PropertyGridFontProperty& item);
    // Posts the main window the registered message that has the document notify all its views.
    void PostDocumentUpdate();
    // A top-level group added to the grid with its remembered expand state.
    platform::frame::PropertyGridProperty* AddGroup(std::unique_ptr<platform::frame::PropertyGridProperty> group);

protected:
    HRESULT OnDocumentChanged(DISPID dispid) override;
    // Whether the active network view has objects selected; true without a view.
    bool ActiveControlHasSelection() const;

private:
    // Whether an item's handler is running, so that the grid's items must stay.
    bool grid_busy() const;
    int m_nInEditor = 0;
    // The pane's own message: a rebuild that had to wait.
    apps_common::DeferredRebuild m_deferredRebuild{WM_USER + 0x179};
    // The edited item is selected again once its editor has closed: selecting it while the grid
    // still writes the editor's text would close that editor under the grid.
    apps_common::DeferredRebuild m_deferredReselect{WM_USER + 0x17A};
    bool m_bListFontSet = false;
    void reselect_last();
    void save_group(int group);
    void run_editor(platform::frame::PropertyGridProperty* prop, int data_id, platform::Variant& value);
};

}  // namespace veltax
