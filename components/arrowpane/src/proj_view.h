#pragma once
// CProjView (ProjView): the network view control. It shows one project document in four panes
// around a split point (corner, calendar header, item area, network), follows the document's
// change notices through its own IPropertyNotifySink, and keeps the layout metrics, the
// selection state and the drawing resources that its painters, hit tests and trackers share.
#include <common/control_faces.h>
#include <common/persist_storage.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/site_faces.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/gdi/owner.h>
#include <platform/ui/control.h>

#include <array>
#include <arrowpane/ids.h>
#include <arrowpane/iprojview.h>
#include <functional>
#include <span>
#include <vector>

#include "commands_state.h"
#include "net_state.h"
#include "selection_state.h"
#include "view_input.h"
#include "view_layout.h"
#include "view_paint_state.h"

struct IPlanwork;
struct IQSheetDC;
struct IQTimeScale;
struct IQCalSet;
struct IRostelFieldSet;
struct IVeltaDrawAttr;
struct IVeltaSystem;
struct IVeltaDrawHelper;
struct IQLine2;
struct IQRect2;
struct IRostel;
struct IRostelField;
struct IProjLayer;
struct IProjNode;
struct IProjAct;
struct IProjComment;
struct IProjLeader;
struct IProjNodes;
struct IProjActs;
struct IProjComments;
struct ISLMShelHelper;
struct IFontDisp;

namespace arrowpane {

struct NodeSymbolRun;

// What IProvideClassInfo2 names as the view's event interface: it fires none.
inline constexpr IID kProjViewNoEvents{};

class CProjView final : public platform::ui::ControlObject<
                            CProjView, platform::DispatchImpl<CProjView, IProjView>, IPropertyNotifySink,
                            platform::SupportErrorInfoImpl<IID_IProjView>,
                            platform::ProvideClassInfo2Impl<CProjView, CLSID_ProjView, IProjView, kProjViewNoEvents>,
                            platform::ui::OleDocumentFace<CProjView>, platform::ui::OleDocumentViewFace<CProjView>,
                            common::IQReleaseCheckImpl<CProjView>, common::IPersistStreamInitImpl<CProjView>,
                            common::IPersistStorageImpl<CProjView>, common::NoPropertyPagesFace,
                            common::NoRenderingDataFace, common::ObjectSafetyImpl> {
    using StreamFace = common::IPersistStreamInitImpl<CProjView>;
    using StorageFace = common::IPersistStorageImpl<CProjView>;

public:
    static std::span<const platform::DispMember> dispatch_table(const IProjView*);
    static CLSID control_class_id() { return CLSID_ProjView; }
    // The view behind an object of this class (null for anything else).
    static CProjView* internal(IUnknown* object);

    CProjView();
    ~CProjView() override;
    HRESULT final_construct() override;

    // ---- IProjView: the members of the control object ----
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE Detach() override;
    HRESULT STDMETHODCALLTYPE Reflesh() override;
    HRESULT STDMETHODCALLTYPE get_IsActivatePropertyPage(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsActivatePropertyPage(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE AttachShellmate(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE DetachShellmate() override;
    HRESULT STDMETHODCALLTYPE get_InputMode(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_InputMode(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_LineShape(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_LineShape(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE SetSystemUnknown(IUnknown* pSystemUnk) override;
    HRESULT STDMETHODCALLTYPE Init() override;
    HRESULT STDMETHODCALLTYPE get_SelectedFont(IFontDisp** pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectedFont(IFontDisp* newVal) override;
    HRESULT STDMETHODCALLTYPE get_NetDrawAttribute(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_NetDrawAttribute(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_BarDrawAttribute(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_BarDrawAttribute(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsWorkDays(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsWorkDays(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_LimitDate(DATE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_AreaZoom(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AreaZoom(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsItemExpand(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsItemExpand(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE AttachBrowser(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE DetachBrowser() override;
    HRESULT STDMETHODCALLTYPE get_IsItemCombo(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsItemCombo(LONG newVal) override;

    // ---- IProjView: the selection counts ----
    HRESULT STDMETHODCALLTYPE _getSelectionCountEx(SHORT* pnSelAct, SHORT* pnSelNode, SHORT* pnSelCmt) override;
    HRESULT STDMETHODCALLTYPE GetSelectionCountEx(SHORT* pnSelAct, SHORT* pnSelNode, SHORT* pnSelCmt) override;

    // ---- IProjView: the selection as a whole (selection_members.cpp, selection_clipboard.cpp) ----
    HRESULT STDMETHODCALLTYPE get_CanCut(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_CanCopy(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_CanPaste(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE DoCut() override;
    HRESULT STDMETHODCALLTYPE DoCopy() override;
    HRESULT STDMETHODCALLTYPE DoPaste() override;
    HRESULT STDMETHODCALLTYPE ResetSelection() override;
    HRESULT STDMETHODCALLTYPE DoSelectedCut() override;
    HRESULT STDMETHODCALLTYPE DoSelectedCopy() override;
    HRESULT STDMETHODCALLTYPE get_IsExistSelection(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE DoSelectedDelete() override;
    HRESULT STDMETHODCALLTYPE DoSelectAll() override;
    HRESULT STDMETHODCALLTYPE GetTypedSelection(SHORT nType, IUnknown** ppUnk) override;

    // ---- IProjView: the look of the selected objects (selection_fonts.cpp, selection_acts.cpp,
    // selection_shapes.cpp) ----
    HRESULT STDMETHODCALLTYPE ChangeSelectedFont() override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedActivityStyle() override;
    HRESULT STDMETHODCALLTYPE GetSelectedFontAttr(BSTR* pbstr, SHORT* pnSize, LONG* pbEnable) override;
    HRESULT STDMETHODCALLTYPE GetDefaultNetAttr(SHORT* pnShape, SHORT* pnStyle, SHORT* pnWidth,
                                                OLE_COLOR* pcrLine) override;
    HRESULT STDMETHODCALLTYPE GetSelectedNetAttr(SHORT* pnShape, SHORT* pnStyle, SHORT* pnWidth, OLE_COLOR* pcrLine,
                                                 LONG* pbEnable) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedNetAttr(SHORT nShape, SHORT nStyle, SHORT nWidth, LONG bColor,
                                                    OLE_COLOR crLine, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetDefaultBarAttr(SHORT* pnFill, SHORT* pnPattern, OLE_COLOR* pcrLine,
                                                OLE_COLOR* pcrBack) override;
    HRESULT STDMETHODCALLTYPE GetSelectedBarAttr(SHORT* pnFill, SHORT* pnPattern, OLE_COLOR* pcrLine, LONG* pbEnable,
                                                 OLE_COLOR* pcrBack, LONG* pbBack) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedBarAttr(SHORT nFill, SHORT nPattern, LONG bColor, OLE_COLOR crLine,
                                                    LONG bBkColor, OLE_COLOR crBack, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE SelectColor(OLE_COLOR* pcrLine, LONG* pbEnable) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedFontFace(BSTR bstrFace, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedFontSize(SHORT nSize, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedActColor(OLE_COLOR crLine, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedFontColor(LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedFontColor(OLE_COLOR* pcrFont, LONG* pbEnable) override;
    HRESULT STDMETHODCALLTYPE _changeSelectedFontColor(OLE_COLOR crFont, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectedFontBold(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsSelectedFontBold(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectedFontItalic(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsSelectedFontItalic(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectedFontUnderline(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsSelectedFontUnderline(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectedFontStrikethrough(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_IsSelectedFontStrikethrough(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedBarStyle(SHORT nLeft, SHORT nRight, SHORT nHeight, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedBarStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnHeight,
                                                  LONG* pbEnable) override;
    HRESULT STDMETHODCALLTYPE GetDefaultBarStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnHeight) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedNodeStyle(SHORT nShape, SHORT nAlign, SHORT nVert, SHORT nEvent, SHORT nFix,
                                                      SHORT nDate, BSTR bstrFormat, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedNodeStyle(SHORT* pnShape, SHORT* pnAlign, SHORT* pnVert, SHORT* pnEvent,
                                                   SHORT* pnFix, SHORT* pnDate, BSTR* pbstrFormat) override;
    HRESULT STDMETHODCALLTYPE GetDefaultNodeStyle(SHORT* pnShape, SHORT* pnAlign, SHORT* pnVert, SHORT* pnEvent,
                                                  SHORT* pnFix) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedCmtStyle(SHORT nLeft, SHORT nRight, SHORT nAlign, SHORT nTrans, LONG bColor,
                                                     OLE_COLOR crFill, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedCmtStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnAlign, SHORT* pnTrans,
                                                  LONG* pbColor, OLE_COLOR* pcrFill) override;
    HRESULT STDMETHODCALLTYPE GetDefaultCmtStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnAlign, SHORT* pnTrans,
                                                 LONG* pbColor, OLE_COLOR* pcrFill) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedCmtFrame(SHORT nWidth, SHORT nStyle, LONG bcrFrame, OLE_COLOR crFrame,
                                                     LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedCmtFrame(SHORT* pnWidth, SHORT* pStyle, LONG* pbcrFrame,
                                                  OLE_COLOR* pcrFrame) override;
    HRESULT STDMETHODCALLTYPE GetDefaultCmtFrame(SHORT* pnWidth, SHORT* pnStyle, LONG* pbcrFrame,
                                                 OLE_COLOR* pcrFrame) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedActStyle(SHORT nVert, SHORT nFix, SHORT nHoliday, SHORT nSync,
                                                     LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedActStyle(SHORT* pnVert, SHORT* pnFix, SHORT* pnHoliday,
                                                  SHORT* pnSync) override;
    HRESULT STDMETHODCALLTYPE GetDefaultActStyle(SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangeSelectedBarShadow(SHORT nShadow, LONG bOffX, SHORT nOffX, LONG bOffY, SHORT nOffY,
                                                      LONG bCol, OLE_COLOR clrShadow, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedBarShadow(SHORT* pnShadow, LONG* pbOffX, SHORT* pnOffX, LONG* pbOffY,
                                                   SHORT* pnOffY, LONG* pbCol, OLE_COLOR* pclrShadow) override;
    HRESULT STDMETHODCALLTYPE GetDefaultBarShadow(SHORT* pnShadow, SHORT* pnOffX, SHORT* pnOffY,
                                                  OLE_COLOR* pclrShadow) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedURL(BSTR bstrURL) override;
    HRESULT STDMETHODCALLTYPE GetSelectedURL(BSTR* pbstrURL) override;
    HRESULT STDMETHODCALLTYPE ChangeSelectedActNeed(LONG nNeed, LONG bUpdate) override;
    HRESULT STDMETHODCALLTYPE GetSelectedActNeed(LONG* pnNeed) override;

    // ---- IPropertyNotifySink: the document's change notices ----
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID dispID) override;
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }

    // ---- persistence: the view stores no properties of its own, only its extent ----
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    using StorageFace::InitNew;
    using StorageFace::Load;
    using StorageFace::Save;
    using StorageFace::SaveCompleted;
    using StreamFace::InitNew;
    using StreamFace::Load;
    using StreamFace::Save;

    // ---- the control plumbing this view answers itself ----
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT rect, IOleInPlaceUIWindow*, BOOL) override;
    HRESULT STDMETHODCALLTYPE GetDocument(IUnknown** ppUnk) override;

    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // ---- the panes (view_panes.cpp) ----
    void UpdateLayout();
    void OnHScroll(int code, int pos);
    void OnVScroll(int code, int pos);
    void OnMouseWheel(UINT keys, short delta);
    bool HitItemColumnEdge(POINT pt, RECT* rect, platform::ComPtr<IRostelField>* field);
    bool HitItemEdge(bool columns, POINT pt, RECT* rect);
    bool HitItemRow(POINT pt, RECT* rect, platform::ComPtr<IUnknown>* item, LONG* visible, bool* movable, int* index);
    void InvertItemRows(int first, int last);
    void InvertItemRow(HDC hdc, int index, bool skip_selected);
    // The pane code of a client point: 0 corner, 1 calendar header, 2 item area, 3 network.
    int PaneOf(POINT pt) const;

    // ---- geometry, hit tests and selection (view_select.cpp) ----
    RECT GetTextRect(HDC hdc, POINT anchor, std::u16string_view text, int code, bool vertical) const;
    // The same for a text of the extent `ext`, measured beforehand in the context's font.
    RECT GetTextRect(POINT anchor, SIZE ext, int code, bool vertical) const;
    RECT GetLeaderTextRect(IProjLeader* leader, POINT anchor) const;
    HRGN CreateActivityRegion(HDC hdc, IProjAct* act, SHORT weight);
    // The helper set for an activity's region: its line style, shape and width, and for a route
    // through its heading row, that row.
    void set_region_line(IProjAct* act, POINT p1, POINT p2, SHORT line_style, SHORT shape, SHORT width);
    HRGN CreateNodeRegion(HDC hdc, IProjNode* node, double factor);
    bool HitTestComment(const RECT& pane, POINT pt, int* part, platform::ComPtr<IUnknown>* comment);
    bool HitTestNodeCell(HDC hdc, const RECT& pane, POINT pt, platform::ComPtr<IUnknown>* node);
    void SelectInRect(UINT flags, IProjLayer* layer, const RECT& rect);
    void SelectOne(UINT flags, IUnknown* object);
    // The activity's label anchor (the midpoint, at the y its shape calls for).
    POINT ActivityLabelAnchor(IProjAct* act);
    bool GetActivityTextAnchor(IProjAct* act, POINT p1, POINT p2, POINT* out, SHORT act_style, SHORT text_style);
    // The document's current layer, or null.
    platform::ComPtr<IProjLayer> CurrentLayer() const;

    // Clears the selected objects and rows, the cached counts, the row anchor and the hover region.
    void ClearSelectionState();
    // Whether the object is selected.
    bool IsSelected(IUnknown* object) const;
    // Drops from the selection what is no longer a node, activity or comment of the current
    // layer (after an edit that merged or moved objects away). Members are matched by identity,
    // so an object that was released meanwhile is never asked anything.
    void PruneSelection();

    // ---- window messages, commands and context menus (view_messages.cpp) ----
    bool OnViewMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    void OnMouseMove(UINT keys, POINT pt);
    // Answers whether the command was handled.
    bool OnViewCommand(UINT id, UINT code);
    // Starts an edit of another part of the view (see view_input.h); false when it did not complete.
    bool RunEdit(ViewEdit edit, const ViewEditRequest& request = {});
    // Who stands in for the edits and for the hyperlink navigation (none: not available).
    ViewEditHandler edit_handler;
    ViewNavigator navigator;
    LONG drag_state() const { return drag_state_; }
    void set_drag_state(LONG state) { drag_state_ = state; }
    void set_row_drag(int anchor, int target) { drag_anchor_row_ = anchor, drop_target_row_ = target; }
    int drop_target_row() const { return drop_target_row_; }
    IRostel* current_row() const { return current_row_.get(); }

    // ---- hit testing of the network pane (view_hit_test.cpp) ----
    // The drawn part of the network pane.
    RECT NetworkPaneRect() const;
    // Whether the point lies on the drawn sheet: inside the network pane's rows and columns and
    // not under the window's scroll bars.
    bool IsSheetPoint(POINT pt);
    int HoverHitTest(HDC hdc, POINT pt);
    void SetHoverRegion(HDC hdc, HRGN& region);
    bool HitProgressHandle(POINT pt, platform::ComPtr<IUnknown>* act);
    bool HitProgressLine(POINT pt, platform::ComPtr<IUnknown>* act);
    bool HitActTextHandle(HDC hdc, const RECT& pane, POINT pt, RECT* rect);
    bool HitActAnchor(HDC hdc, const RECT& pane, POINT pt, platform::ComPtr<IUnknown>* act);
    bool HitNodeText(HDC hdc, const RECT& pane, POINT pt, RECT* rect, platform::ComPtr<IUnknown>* node);
    bool HitActText(HDC hdc, const RECT& pane, POINT pt, RECT* rect, platform::ComPtr<IUnknown>* act);
    bool HitNode(HDC hdc, const RECT& pane, POINT pt, platform::ComPtr<IUnknown>* node);
    bool HitEventNode(HDC hdc, const RECT& pane, POINT pt, platform::ComPtr<IUnknown>* node);
    bool HitAct(HDC hdc, const RECT& pane, POINT pt, platform::ComPtr<IUnknown>* act);
    HRGN CreateActRegion(HDC hdc, IProjAct* act);

    // ---- mouse clicks (view_clicks.cpp) ----
    void OnLButtonDown(UINT flags, POINT pt);
    void OnNetworkClick(POINT pt, UINT flags);
    void ClearHover();
    void OnMButtonDown(POINT pt);
    // The host's status bar: a text of the view's own (the prompt of a running loop), or which
    // input mode is on and what a click does in it (kept from repeating an unchanged text).
    void ShowStatusText(std::u16string_view text);
    void ShowModeStatus();
    // Ends a chain of single input: the start node that waits for the next click is let go (the
    // node itself stays). True when there was one.
    bool EndPendingStart();

    // ---- state the other parts of the view read ----
    const ViewLayout& layout() const { return layout_; }
    ViewLayout& layout() { return layout_; }
    const std::vector<IUnknown*>& selection() const { return selection_; }
    const std::vector<IUnknown*>& selected_rows() const { return selected_rows_; }
    std::vector<IUnknown*>& selected_rows() { return selected_rows_; }
    IUnknown* document() const { return document_.get(); }
    IQSheetDC* sheet() const { return sheet_.get(); }
    IVeltaDrawHelper* draw_helper() const { return draw_helper_.get(); }
    DWORD advise_cookie() const { return advise_cookie_; }
    SHORT view_mode() const { return view_mode_; }
    SHORT screen_font_size() const { return screen_font_size_; }
    // The visible part of the view as the container last gave it (at activation, or since by
    // SetObjectRects).
    const RECT& clip_rect() const { return clip_given_ ? rc_clip_ : control_core().clip(); }
    // The region the window is clipped to when the container shows only part of it (null when
    // the whole window shows), in window coordinates.
    HRGN window_region() const { return window_region_.get(); }
    int paint_count() const { return paint_count_; }
    int row_anchor() const { return row_anchor_; }
    void set_row_anchor(int row) { row_anchor_ = row; }
    HRGN hover_region() const { return hover_region_.get(); }
    void set_hover_region(HRGN region) { hover_region_.reset(region); }
    std::vector<IUnknown*>& outline_nodes() { return outline_nodes_; }
    ISLMShelHelper* shell_helper() const { return shell_helper_.get(); }
    IUnknown* browser() const { return browser_.get(); }
    HWND frame_window() const { return frame_window_; }
    bool cancelled_drag = false;

    // ---- painting (view_paint.cpp, pane_drawing.cpp, layer_drawing.cpp) ----
    // Steps of a paint below the off-screen picture: backgrounds, panes, layer passes, marks.
    void DrawPanes(HDC hdc, const RECT& bounds);
    void keep_walks();
    void DrawLayersHolidayPass(HDC hdc, const RECT& rect);
    void DrawLayersMainPass(HDC hdc, const RECT& rect);
    void DrawSelectionMarks(HDC hdc);
    // Selects the font scaled for the screen; answers the font selected before (null without a
    // font). The created font is deleted by RestoreFont.
    HGDIOBJ SelectScaledFont(HDC hdc, IFontDisp* font);
    HGDIOBJ SelectScaledVerticalFont(HDC hdc, IFontDisp* font);
    HGDIOBJ SelectDefaultVerticalFont(HDC hdc);
    // Selects back what a font helper answered (the device default font for null) and deletes
    // the font the helper created, unless it is one the view keeps for its paints.
    void RestoreFont(HDC hdc, HGDIOBJ previous);
    RECT ClipToPrintRange(const RECT& rect) const;
    void DrawCorner(HDC hdc, const RECT& rect);
    void DrawCornerBitmap(HDC hdc, const RECT& rect);
    void DrawCalendarHolidays(HDC hdc, const RECT& rect);
    void DrawCalendarHeader(HDC hdc, const RECT& rect);
    void HighlightHeaderColumn(HDC hdc, LONG column);
    void DrawItemArea(HDC hdc, const RECT& rect);
    void DrawItemColumn(HDC hdc, const RECT& rect, int& counter);
    void DrawLayer(HDC hdc, IProjLayer* layer, const RECT& rect, bool holiday_pass, bool current);
    void UpdateNodeVisibility(IProjLayer* layer, const RECT& rect);
    // Places a node for the screen against the network's rectangle and marks it visible when its
    // point falls inside; during a paint it is kept for the activities, and added to `to_draw`
    // when it is to be drawn.
    void PlaceNodeForPaint(IUnknown* member, IProjNode* node, const RECT& rect,
                           std::vector<platform::ComPtr<IUnknown>>* to_draw);
    // During a paint: places a node this paint has not placed yet (an end of an activity that
    // can show, a selected node), against the paint's network.
    void PlaceNodeOnce(IUnknown* member);
    // The nodes and activities of the layer whose regions can hold the point, by its index, in
    // the lists' order; false when the index cannot answer (the caller walks everything).
    bool HitCandidates(IProjLayer* layer, POINT pt, std::vector<IUnknown*>* nodes, std::vector<IUnknown*>* acts);
    // Whether the layer's index places objects on the sheet the view draws on.
    bool IndexSharesSheet(IProjLayer* layer) const;
    // Measures the activity font on the context for the layers' searches of this paint.
    void measure_activity_font(HDC hdc);
    // Whether the texts of an activity only its shape's rule shows, standing on a row of the
    // network but `gap` logical units beside it, can reach it (true when the font is unknown):
    // by its date texts alone, or with its name of `name_length` units (-1: asked of the activity).
    bool ActivityTextCanReach(IUnknown* member, LONG gap, LONG name_length = -1) const;
    // The reach (logical units) beyond its route within which anything of an activity of the
    // layer can be drawn, for the layer index's search.
    LONG ActivityReachBound(IProjLayer* layer) const;
    // Of the activities found for a paint (`walked_at` the places of those walked), the last one
    // the visibility rules show in `rect` when it is not walked; null otherwise. The ends it
    // places of activities not walked are added to `placed`.
    IUnknown* LastShownActivity(const std::vector<IUnknown*>& found, const std::vector<std::size_t>& walked_at,
                                const RECT& rect, std::vector<IUnknown*>* placed);
    HRESULT GetProgressPoint(IProjAct* act, POINT* point);
    ViewPaintState& paint_state() { return paint_; }
    // The text's extent in the context's font; in the activity font of the main pass, as kept
    // from earlier paints.
    SIZE ActivityTextExtent(HDC hdc, std::u16string_view text);
    LONG marked_column() const { return paint_.marked_column; }
    void set_marked_column(LONG column) { paint_.marked_column = column; }

protected:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

private:
    IUnknown* identity_for_notices();
    // Takes the sheet geometry, time scale, calendar rows and item columns from the document.
    HRESULT take_document_faces();
    // Every layer of the project forgets its current node.
    void clear_current_nodes(IPlanwork* plan);
    void release_document_faces();
    void read_view_settings();
    void redraw_now();
    void rebuild_holidays_keeping_saved_state();
    void invalidate(bool erase);
    void request_notify(LONG code, bool as_self);
    void show_scroll_bars(bool show);
    // Walks the item rows from the top of the sheet with their pixel extents until the visitor
    // answers false or a row ends below the drawn sheet.
    void walk_item_rows(const std::function<bool(SHORT index, LONG top, LONG bottom)>& visit);
    // Whether an item row lies within the printed part: below the header row, above the footer
    // row and inside the current print range.
    bool row_is_movable(SHORT row) const;

    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IQTimeScale> time_scale_;
    platform::ComPtr<IQCalSet> cal_set_;
    platform::ComPtr<IRostelFieldSet> field_set_;
    platform::ComPtr<IVeltaDrawAttr> draw_attr_;
    platform::ComPtr<IVeltaSystem> system_;
    platform::ComPtr<IVeltaDrawHelper> draw_helper_;
    platform::ComPtr<IQLine2> net_draw_attr_;
    platform::ComPtr<IQRect2> bar_draw_attr_;
    platform::ComPtr<IFontDisp> selected_font_;
    platform::ComPtr<IRostel> current_row_;
    platform::ComPtr<ISLMShelHelper> shell_helper_;
    platform::ComPtr<IUnknown> browser_;
    HWND frame_window_ = nullptr;
    HWND frame_parent_ = nullptr;
    DWORD advise_cookie_ = 0;
    SHORT input_mode_ = 0;
    std::u16string status_shown_;  // the last text given to the host's status bar
    SHORT line_style_ = 0;
    SHORT line_shape_ = 5;
    SHORT view_mode_ = 0;
    SHORT screen_font_size_ = 10;
    LONG area_zoom_ = 0;
    LONG item_expand_ = 1;
    LONG item_combo_ = 1;
    LONG activate_property_page_ = 0;
    LONG work_days_ = 0;
    LONG drag_state_ = 0;
    HACCEL accelerators_ = nullptr;
    RECT rc_clip_{0, 0, 0, 0};
    bool clip_given_ = false;
    platform::GdiOwner<HRGN> window_region_;

    // The selection: identity pointers of objects their layer owns, no references.
    std::vector<IUnknown*> selection_;
    std::vector<IUnknown*> selected_rows_;
    SHORT selected_acts_ = 0;
    SHORT selected_nodes_ = 0;
    SHORT selected_comments_ = 0;
    int row_anchor_ = -1;
    platform::GdiOwner<HRGN> hover_region_;
    std::vector<IUnknown*> outline_nodes_;

    ViewLayout layout_;
    int paint_count_ = 0;

    // Pens: button face (two), black, green of width 2. Brushes: application workspace,
    // RGB(24,24,24), RGB(64,64,0), RGB(48,48,0), RGB(0,128,128), RGB(96,0,96), RGB(0,128,0).
    std::array<platform::GdiOwner<HPEN>, 4> pens_;
    std::array<platform::GdiOwner<HBRUSH>, 7> brushes_;
    ViewPaintState paint_;

    // Painting steps (view_paint.cpp, pane_drawing.cpp, layer_drawing.cpp).
    void tell_form_resolution(HDC target);
    HDC paint_surface(HDC target, const RECT& bounds);
    void draw_side_backgrounds(HDC hdc, const RECT& bounds);
    void invert_print_range(HDC hdc);
    void draw_layer_nodes(HDC hdc, IProjLayer* layer, const RECT& rect, bool current);
    // With `run`, a node that shows its symbol alone waits in the run, which is drawn before
    // anything else of a node.
    void draw_node(HDC hdc, IProjNode* node, bool current, bool start, SHORT act_style, SHORT text_style,
                   NodeSymbolRun* run = nullptr);
    void draw_layer_activities(HDC hdc, IProjLayer* layer, const RECT& rect, bool progress_line, bool holiday_pass,
                               bool current);
    // Draws one activity; with `cull`, an activity that could not reach its clip is passed over.
    ActivityPaint draw_activity(HDC hdc, IProjAct* act, const RECT& rect, bool current, bool holiday_pass,
                                SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style,
                                const ActivityCull* cull, ActivitySeen* seen = nullptr);
    // An activity's line style, kept in `seen` for the paint's other walks.
    SHORT activity_line_style(IProjAct* act, ActivitySeen* seen);
    // Whether the holiday pass's clip leaves anything of the columns an activity spans.
    // With `cull`, its clip box stands for the context's.
    bool holiday_columns_meet(HDC hdc, POINT p1, POINT p2, const ActivityCull* cull) const;
    void highlight_activity(HDC hdc, int type, IProjAct* act, POINT p1, POINT p2, SHORT line_style, SHORT shape,
                            SHORT width);
    void draw_comment(HDC hdc, IProjComment* comment);
    void draw_progress_line(HDC hdc, IProjLayer* layer, const RECT& rect);
    // The screen mapping of the sheet's columns and rows, compared by what is kept between paints.
    std::vector<LONG> sheet_mapping() const;
    // The same, made once in a paint.
    const std::vector<LONG>& paint_sheet_mapping();
    static bool same_visibility_inputs(const ViewPaintState::VisibilityKept& a,
                                       const ViewPaintState::VisibilityKept& b);
    void draw_leader_line(HDC hdc, IProjLeader* leader, RECT rect, POINT anchor, int code, SHORT text_style);
    void set_arrow_end_offsets(IProjAct* act, ActivitySeen* seen = nullptr);

    // Mouse and menu state: the item rows dragged
    // (anchor and drop target), the context menu while it is open and the highlight bitmap.
    int drag_anchor_row_ = -1;
    int drop_target_row_ = -1;
    HMENU context_menu_ = nullptr;
    platform::GdiOwner<HBITMAP> hover_bitmap_;
    // Inverts the region filled with the brush onto the context, moved down by dy; the region
    // is taken over.
    void invert_region_mark(HDC hdc, HRGN region, HBRUSH brush, LONG dy);
    // Whether a mark filled with the brush can be inverted in place under its region as a clip:
    // a context of colour pixels whose mapping only moves (by `device`, set then), and a solid
    // brush. No work surface the size of the region's box is then filled and copied.
    static bool mark_inverts_in_place(HDC hdc, HBRUSH brush, POINT* device);
    // Inverts in place the part of the context under `region` (moved already to the device as
    // the clip takes it) whose box the helper made as `box` (GetRgnBox's `kind`), moved down by dy.
    static void invert_mark_clipped(HDC hdc, HRGN region, const RECT& box, int kind, HBRUSH brush, LONG dy);
    // Darkens a rectangle of the context (alpha 236 over black).
    void darken_rect(HDC hdc, const RECT& rect);
    // Prepares the sheet's calendar rows for the rectangle; false when there is nothing to draw.
    bool begin_calendar(const RECT& rect);

public:
    // The view's copy of a module bitmap (see module_bitmaps.h); null for any other id.
    HBITMAP view_bitmap(WORD id) const;

    // ---- network edits: what they keep between clicks (net_state.h) ----
    NetEditState net_edits;

    // ---- the selection as a whole: clipboard, layer transfer, attributes (selection_*.cpp) ----
    SelectionEditState& selection_edits() { return selection_edits_; }
    // The selection edits that IProjView and the commands start (see edits_selection.cpp).
    HRESULT SelectedDeleteEdit();
    HRESULT SelectedCutEdit();
    HRESULT SelectedCopyEdit();
    HRESULT PasteEdit();
    // Copies (or with `move` transfers) the selection into layers the user chooses.
    HRESULT TransferSelection(bool move);
    // Moves the selection as a group with the mouse, as one undo step.
    HRESULT MoveSelectionCommand();
    // Finishes an item-row range at the left-button release (drag state 12); false otherwise.
    bool FinishRowRange();
    // Makes the temporary selection layer from the selection (the activities' end nodes join the
    // selection); with `remove` the selected objects leave the current layer in an undo step of
    // their own and the selection is cleared. False when nothing is selected.
    bool BuildSelectionLayer(bool remove);
    // Adds the selected objects by kind to the lists, which borrow them (empty them without
    // releasing); an activity brings its two nodes, which join the selection. False when nothing
    // is selected.
    bool FillFromSelection(IProjNodes* nodes, IProjActs* acts, IProjComments* comments);
    void DiscardSelectionLayer();
    // Recomputes the cached selection counts.
    void RefreshSelectionCounts();

private:
    SelectionEditState selection_edits_;
    HRESULT selection_member(ViewEdit edit);
    HRESULT copy_selection_layer_to_clipboard();
    // The end of an edit of the selection: the critical path recomputed or the views told.
    void selection_notice(LONG code);

public:
    // ---- item and calendar commands, context menus, hyperlinks and web searches
    //      (commands_*.cpp, menus_*.cpp) ----
    // Command handlers; each answers whether it handled the command.
    bool OnWorkDay();
    bool OnCalDisplayUnit(UINT id);
    bool OnCalWidth();
    bool OnCalProperties();
    bool OnItemProperties();
    bool OnItemAdd(bool copy);
    bool OnItemMultiAdd();
    bool OnItemDelete();
    bool OnItemPrint();
    bool OnItemAreaShow();
    bool OnStandardFont(bool node);
    bool OnActInsertOrSplit(UINT id);
    bool OnCriticalAttribute();
    bool OnProgressLineProperties();
    bool OnResetObjects();
    // The context menus of the item area and the network, the adapters of their popups and the
    // double click in the network.
    void OnItemContextMenu(POINT pt);
    void OnNetworkContextMenu(POINT pt);
    void PrepareItemPopup(HMENU menu);
    void PrepareNodePopup(HMENU menu);
    void PrepareActPopup(HMENU menu);
    void PrepareCommentPopup(HMENU menu);
    void PrepareCalendarSetMenus(HMENU menu);
    void PrepareCalendarPopup(HMENU menu);
    void OnNetworkDoubleClick(POINT pt);
    // The item cell under a point (row index, column index, the cell's edit rectangle); false
    // while the item area is hidden or without a cell there.
    bool HitItemCell(POINT pt, int* row, int* column, RECT* rect);
    // The current node (0), activity (1) or comment (2): its property pages with the host's
    // browser, the navigation to its address, its web search.
    HRESULT ShowObjectProperty(int kind);
    HRESULT NavigateObjectLink(int kind);
    HRESULT OnWebSearchCommand(UINT id);
    // Asks the host's frame for its browser and shell helper again.
    HRESULT UpdateNavigateTargets();
    // Through the host's browser, else through the desktop (web pages at once, other addresses
    // after the user agreed); `navigator`, when set, stands in for both.
    HRESULT Navigate(const OLECHAR* address);
    // The context menu while it is open (null otherwise).
    HMENU context_menu() const { return context_menu_; }
    CommandState command_state;

private:
    // The module bitmaps 214, 216 and 217, made with the view and freed with it.
    std::array<platform::GdiOwner<HBITMAP>, 3> bitmaps_;
};

// Brush indexes of the view's own brushes.
inline constexpr int kRowMarkBrush = 2;  // RGB(64,64,0), the inverting mark of item rows

}  // namespace arrowpane
