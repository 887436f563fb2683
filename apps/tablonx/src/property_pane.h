#pragma once
// CPropertiesWnd: the form editor's property pane プロパティ. It follows the form view control
// of the active form window: with nothing selected it shows the form's paper (用紙) and the
// meta form's system strings (規定値); with one or more draw objects selected it shows their
// data, frame and text or date groups, a multi-selection through the form window's
// multi-selection record. Each edit is written back as one change step of the view's history,
// or as a paper change through the control. The pane listens to the form's change notices and,
// at every idle update of the frame, compares the view's selection and the edited object's
// position with what it last showed.
//
// Every grid item carries a numeric item id as its data: 0 to 33 the draw-object groups, 37 to
// 39 the paper, 40 and up the system strings; the top-level groups carry 0.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>
#include <platform/frame/property_grid.h>
#include <platform/frame/toolbar.h>

#include <array>
#include <functional>
#include <string>
#include <tablonpane/itablonview.h>
#include <tablonstore/iqdrawobj.h>

#include "control_pane.h"
#include "property_pane_frame.h"
#include "tablon_view_multisel.h"

namespace tablonx {

// Command and control ids of the pane.
inline constexpr UINT ID_PROPERTIES_EXPAND_ALL = apps_common::kExpandAllPropertiesCommand;
inline constexpr UINT ID_PROPERTIES_SORT = apps_common::kSortPropertiesCommand;
inline constexpr UINT kPropertiesToolBarId = apps_common::kGridToolBarId;
inline constexpr UINT kPropertyGridId = 2;

// Item ids of the pane's grid.
namespace prop_id {
inline constexpr int kKind = 0, kDataLink = 1, kPosition = 2, kLeft = 3, kRight = 4, kTop = 5, kBottom = 6;
inline constexpr int kLinkFlag = 7, kURL = 8, kEditGuard = 9;
inline constexpr int kFrameFlag = 10, kStyle = 11, kLineType = 12, kLineWidth = 13, kFrameColor = 14;
inline constexpr int kFillFlag = 15, kFillColor = 16, kCornerFlag = 17, kCornerSize = 18, kCornerX = 19, kCornerY = 20;
inline constexpr int kTextFlag = 21, kText = 22, kTextAlign = 23, kDate = 24, kFormat = 25;
inline constexpr int kFontName = 27, kFontSize = 28, kBold = 29, kItalic = 30, kUnderline = 31, kStrike = 32,
                     kTextColor = 33;
inline constexpr int kPaperKind = 37, kPaperWidth = 38, kPaperHeight = 39;
inline constexpr int kFirstString = 40;
}  // namespace prop_id

// The text alignment labels of 文字位置, in list order, with their codes: a horizontal part (0
// left, 1 centre, 2 right) plus a vertical part (0 top, 4 middle, 8 bottom).
struct AlignLabel {
    const char16_t* label;
    SHORT code;
};
inline constexpr AlignLabel kAlignLabels[] = {{u"左端上", 0}, {u"中央上", 1}, {u"右端上", 2},
                                              {u"左端中", 4}, {u"中央中", 5}, {u"右端中", 6},
                                              {u"左端下", 8}, {u"中央下", 9}, {u"右端下", 10}};

class CPropertiesWnd : public apps_common::GridToolBarPane<CPropertiesWnd, apps_common::PropertyPane> {
public:
    CPropertiesWnd();
    ~CPropertiesWnd() override;

    // ---- the window ----
    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnShowWindow(bool) override {}

    // ---- the view ----
    // Binds the pane to a form view control (Detach first): the control's form document gets
    // the pane's change sink, and the multi-selection record (the form window's; the pane's own
    // when none is given) follows the control. A control without a view face leaves the pane
    // detached.
    void AttachView(IUnknown* control, apps_common::CMultiSelDrawObj* record = nullptr);
    void DetachView();
    void Detach() { DetachView(); }
    ITablonView* view() const { return m_pView.get(); }

    // ---- the grid ----
    // Refills the grid for the view's selection. While an item's handler runs the rebuild waits
    // for the pane's next message.
    void RebuildPropertyList();
    // The idle checks of the main frame: 1 when the grid no longer matches the view's selection
    // (a rebuild is due); 1 when the edited object's position changed (its four items are due).
    int CheckSelectionChanged();
    int CheckPositionChanged();
    void UpdatePositionItems();
    // The font names for フォント名 once the command bar's design category shows: a grid built
    // for a new selection is filled before the idle step brings that category (and its font-name
    // box) in.
    void OfferFontNames();

    // ---- handlers (public for the tests) ----
    LRESULT OnPropertyChanged(platform::frame::PropertyGridProperty* prop);
    // Every item expanded, and the sub-groups remembered expanded.
    void OnExpandAllProperties();

    // ---- the groups ----
    void FillPaperGroup();
    void FillDefaultsGroup();
    void FillSingleSelection();
    void FillMultiSelection();
    void FillDataGroup(platform::frame::PropertyGridProperty* group, IQDrawObj* object, bool system);
    void FillFrameGroup(platform::frame::PropertyGridProperty* group, IQDrawObj* object, SHORT kind);
    void FillTextGroup(platform::frame::PropertyGridProperty* group, IQDrawObj* object, bool system);
    void FillDateGroup(platform::frame::PropertyGridProperty* group, IQDrawObj* object, bool system);

    // The remembered expansion of the sub-groups 位置, スタイル and コーナーサイズ.
    struct Expansion {
        std::int32_t position = 0, style = 0, corner = 0;
    };

    platform::ComPtr<ITablonView> m_pView;
    platform::ComPtr<IUnknown> m_pHeldSelection;
    platform::ComPtr<apps_common::CMultiSelDrawObj> m_pMultiSel;
    RECT m_rcLastPosition{};
    Expansion m_expand;
    // The font names フォント名 offers: those of the command bar's font-name box, else (without
    // the main frame) the screen's font families. Tests put their own in.
    std::function<void(platform::frame::PropertyGridProperty*)> m_fnFontNameOptions;
    // Whether the application has its main window (the first build, during the frame's
    // creation, shows only the empty group データ). Tests put their own in.
    std::function<bool()> m_fnHasMainWindow;

protected:
    HRESULT OnDocumentChanged(DISPID dispid) override;
    HRESULT OnDocumentRequestEdit(DISPID dispid) override;

private:
    // The object a draw-object edit goes to: the record's face for several selected objects,
    // else the held selection.
    platform::ComPtr<IQDrawObj> edited_object(SHORT selected);
    void apply_object_edit(platform::frame::PropertyGridProperty* prop, int id, SHORT selected,
                           const platform::Variant& value);
    void apply_paper_edit(platform::frame::PropertyGridProperty* prop, int id, const platform::Variant& value);
    // The single system element's host values (データ連動, 書式, 文字列).
    struct HostValues {
        bool known = false;
        std::u16string field, format, text;
        SHORT kind = 0;
    };
    static HostValues host_values(IQDrawObj* object);
    // The selection the grid was built for: its count (-1 without a view) and its first and last
    // objects.
    struct ShownSelection {
        SHORT count = -1;
        platform::ComPtr<IUnknown> first, last;
    };
    ShownSelection current_selection() const;
    // Whether the selection record holds the view's selection (its count, first and last).
    bool record_follows(const ShownSelection& now) const;
    ShownSelection m_shown;
    void remember_expansion();
    // Whether an item's own handler runs or its dialog or palette is open.
    bool grid_busy() const;
    bool has_main_window() const;
    void refresh_record();
    // A change notice of the form: a changed form builds the grid again (when `rebuild`), a
    // closing one detaches the view.
    void follow_notice(DISPID dispid, bool rebuild);
    int m_nInEditor = 0;
    // The pane's own message: a rebuild that had to wait for an item's handler.
    apps_common::DeferredRebuild m_deferredRebuild{WM_USER + 0x17A};
    bool m_bOwnRecord = false;
};

}  // namespace tablonx
