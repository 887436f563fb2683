#pragma once
// CTablonView: the docking pane that shows and edits the open project's print form. It hosts the
// form view control on the project document itself, with two toolbars (drawing tools above;
// pages, zoom, undo and redo below), follows the form through its own change sink and reaches
// one or several selected elements at once through its selection record. Its command handlers
// serve its own toolbars and the main frame's command bar alike.
//
// The control is made by class identifier. Where it cannot be made the pane still stands, empty,
// and every one of its commands is disabled. A pane made hidden gets its toolbars and control at
// their first need (Control()): its first showing, a form command, printing, the zoom.
#include <platform/frame/toolbar.h>
#include <platform/ui/control_site.h>

#include <functional>
#include <optional>
#include <string>

#include "control_pane.h"
#include "tablon_faces.h"
#include "tablon_view_multisel.h"

struct IPlanwork;

namespace veltax {

// The project of the main window's active document; null without a main window, active document
// or project.
IPlanwork* TablonActiveProject();
// The program's printer service (lent): the print-form pane's control gives it, made for it at
// its first need; null while there is none.
IUnknown* FormPrinterService();

// Child window ids of the print-form pane.
inline constexpr UINT kTablonControlId = 0xE900;
inline constexpr UINT kTablonToolBarId = 40;
inline constexpr UINT kTablonStatusBarId = 41;

// Command ids of the print-form commands.
namespace tablon_cmd {
inline constexpr UINT kSelect = 35000;
inline constexpr UINT kSystemText = 35012;
inline constexpr UINT kSystemDate = 35013;
inline constexpr UINT kDateItemFirst = 35021, kDateItemLast = 35026;
inline constexpr UINT kTextItemFirst = 35027, kTextItemLast = 35041;
inline constexpr UINT kLayoutFirst = 35042, kLayoutLast = 35047;
inline constexpr UINT kEditLock = 35048;
inline constexpr UINT kUngroup = 35049;
inline constexpr UINT kMoveToFront = 35051;
inline constexpr UINT kArrange = 35177;
inline constexpr UINT kDelete = 35052;
inline constexpr UINT kFrameType = 35056;
inline constexpr UINT kFrameColor = 35058;
inline constexpr UINT kFillColor = 35060;
inline constexpr UINT kFrameWidth = 35062;
inline constexpr UINT kFrameWidthLast = 35063;
inline constexpr UINT kSample = 35064;
inline constexpr UINT kPaste = 35146;
inline constexpr UINT kCut = 35147;
inline constexpr UINT kCopy = 35148;
inline constexpr UINT kSelectAll = 35149;
inline constexpr UINT kPasteSpecial = 35150;
inline constexpr UINT kUndo = 35151;
inline constexpr UINT kRedo = 35152;
inline constexpr UINT kFontName = 35153;
inline constexpr UINT kFontSize = 35154;
inline constexpr UINT kBold = 35156, kItalic = 35157, kUnderline = 35158, kStrike = 35159;
inline constexpr UINT kFontColor = 35160;
inline constexpr UINT kAlignFirst = 35167, kAlignLast = 35175;
inline constexpr UINT kGroup = 32770;
inline constexpr UINT kNavigate = 32829;
inline constexpr UINT kMoveBack = 32918, kMoveFront = 32919, kMoveToBack = 32920;
inline constexpr UINT kFitSize = 32926;
inline constexpr UINT kGraph = 33039;
inline constexpr UINT kTextOnly = 40149;
inline constexpr UINT kInputModeMenu = 40174;
inline constexpr UINT kSystemDateMenu = 40181;
inline constexpr UINT kSystemTextMenu = 40182;
inline constexpr UINT kPrevPage = 32973, kNextPage = 32972;
inline constexpr UINT kZoomIn = 35015, kZoomOut = 35016, kWholePage = 35014;
}  // namespace tablon_cmd

class CTablonView : public ControlPane {
public:
    CTablonView();
    ~CTablonView() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The pane's control, made (with the toolbars, and attached to the active project) at the
    // first call when the pane was made hidden; null when it cannot be made.
    ITablonView* Control();
    // Whether the control still waits for its first need.
    bool ControlDue() const { return control_due_; }

    // Repaints the form after a selection change while the control is visible, and has the main
    // frame refresh its form controls.
    virtual void RefreshView();
    // (Re)attaches the control to the active project, swapping in the control's printer service
    // (or dropping it without a project), and advises the sink on the control's document.
    void AttachDocument();
    // Stops listening to the document (the cookie is 0 afterwards, whether or not that worked).
    void UnadviseDocumentSink();
    // Unadvises, then advises the sink on the control's document: the advise's result, or
    // S_FALSE without a control or a document.
    HRESULT AdviseDocumentSink();
    // Whether the control's selection differs from the remembered one; a change re-reads it.
    bool HasSelectionChanged();
    // The control's accelerators, then the main frame's with the pane receiving the command.
    BOOL PreTranslateMessage(MSG* msg);

    // ---- command handlers (the main frame calls them for its command bar) ----
    void OnTool(UINT id);
    void OnUpdateTool(platform::frame::CommandUI& ui);
    void OnSystemText(UINT id);
    void OnUpdateSystemText(platform::frame::CommandUI& ui);
    void OnSystemDate(UINT id);
    void OnUpdateSystemDate(platform::frame::CommandUI& ui);
    void OnEditCommand(UINT id);
    void OnUpdateEditCommand(platform::frame::CommandUI& ui);
    void OnFormat(UINT id);
    void OnUpdateFormat(platform::frame::CommandUI& ui);
    void OnInsertGraph();
    // Places a new graph on the project's form, in the area of its system object 0: a draw
    // object holding a graph control bound to the project, added as one undo step of the
    // control. Beeps when the draw object or the graph cannot be made.
    static void InsertGraph(IUnknown* project, ITablonView* view);
    // Whether the pane handles a command id (its own and the command bar's copies).
    static bool IsFormCommand(UINT id);

    // ---- message handlers (public for the tests) ----
    void OnSize(int cx, int cy) override;
    void OnShowWindow(bool shown) override;
    void OnSetFocus() override;

    // What formatting reads from the main frame's command bar: the item chosen in a gallery (-1
    // none), the colour of a colour button, the chosen font name and the typed font size. Each
    // defaults to the main frame's own element.
    struct BarChoices {
        std::function<int(UINT)> gallery;
        std::function<std::optional<OLE_COLOR>(UINT)> color;
        std::function<std::optional<std::u16string>()> font_name;
        std::function<std::u16string()> font_size;
    };
    BarChoices m_choices;
    // Called when the selection changed so that the main frame refreshes its form font and colour
    // controls from the selection record; may be empty.
    std::function<void()> m_fnRefreshFormControls;

    // ---- members ----
    platform::ui::ControlWindow m_wndTablonView;
    ITablonView* m_pTablonView = nullptr;  // held; null without a control or after the closing notice
    platform::ComPtr<CMultiSelDrawObj> m_MultiSel;
    platform::frame::ToolBar m_wndFormToolBar;
    platform::frame::ToolBar m_wndFormStatusBar;
    // The system text and system date items chosen last (0: none yet), for the check marks.
    UINT m_nSystemTextItem = 0;
    UINT m_nSystemDateItem = 0;

protected:
    // The form's selection changed (refresh the form controls) or the project closes (let the
    // control go).
    HRESULT OnDocumentChanged(DISPID dispid) override;

private:
    void register_commands();
    void create_toolbars();
    // The toolbars and the control, attached to the active project.
    void make_control();
    // Empties the selection record and lets the control go (shut down with ViewInit(1), and
    // detached from its document and settings when asked).
    void drop_control(bool detach);
    void invalidate_control();
    void invalidate_pane();
    void refresh_form_controls();
    // Runs one formatting change on the edited element as one undo step of the control.
    template <typename Change> void edit_element(UINT id, Change&& change);
    void apply_format(UINT id, IQDrawObj& element);
    void give_font(IQDrawObj& element);
    BarChoices default_choices();
    // Set while a pane made hidden waits for the first need of its control.
    bool control_due_ = false;
};

}  // namespace veltax
