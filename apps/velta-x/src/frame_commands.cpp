// The main frame's own commands: looks, the print shortcuts, the pane switches, the area zoom,
// the network commands of the input mode and of the activities' line shape and style, the
// favourites, searches and help links, the caption bar and the options.
#include <platform/frame/command_bar.h>
#include <platform/frame/looks.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <platform/storage/font.h>

#include <arrowpane/iprojview.h>
#include <common/web_search.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>

#include <QFont>
#include <QFontDialog>
#include <QMainWindow>

#include <algorithm>
#include <string>

#include <functional>

#include "doc_template.h"
#include "doc_undo_step.h"
#include "globals.h"
#include "main_frame.h"
#include "velta_app.h"
#include "shell_helper_source.h"
#include "velta_ids.h"
#include "velta_view.h"

namespace veltax {

using platform::frame::CommandUI;

namespace {

constexpr UINT kFramePrint = 57607, kFramePrintDirect = 57608, kFramePrintPreview = 57609;
// Both preview commands are posted to the frame's own window by the print handlers below while a
// preview is open.
constexpr UINT kPreviewPrint = 0xE304, kPreviewClose = 0xE300;
// The shape ids end at 32856 and the style ids begin at 32857, so one registered range covers
// both, and comparing an id with this constant tells which kind it is.
constexpr UINT kLastLineShapeCmd = ID_LINE_SHAPE_FIRST + 6;  // 32856
constexpr UINT kLastLineStyleCmd = ID_LINE_STYLE_FIRST + 5;  // 32862
// The toolbar has its own ids for the same choices: seven shapes from 40150 to 40156 and six
// styles from 40157 to 40162, in the same order as the menu's, so an offset in one range is valid
// in the other.
constexpr UINT kToolShapeFirst = 40150, kToolStyleFirst = 40157, kToolLast = 40162;
// An input mode's command is ID_INPUT_SELECT plus the mode number. Handlers convert by adding or
// subtracting, so the ids must stay consecutive and in mode order.
constexpr UINT kInputProgress = ID_INPUT_SELECT + 4, kInputOutline = ID_INPUT_SELECT + 7;
constexpr UINT kInputLast = ID_INPUT_SELECT + 8;
constexpr SHORT kOutlineMode = 7;
constexpr UINT kOrganizeFavorites = CFavView::kOrganizeFavoritesCmd;

// The mode button's label and image for each input mode.
struct InputModeLook {
    SHORT mode;
    const char16_t* label;
    int image;
};
// Modes 5 and 6 have no row here. For a mode without a row the button shows an empty label and
// image 5, the defaults set in OnUpdateInputMode.
constexpr InputModeLook kInputModeLooks[] = {
    {0, u"入力モード", 5}, {1, u"単入力", 6},           {2, u"連続入力", 7},     {3, u"注釈入力", 8},
    {4, u"進捗線入力", 10}, {7, u"アウトライン入力", 11}, {8, u"イベント入力", 9},
};

// Gives 0 without a project. Callers treat a value below 1 as the view in which activities can be
// edited freely and narrow their commands above it.
SHORT frame_view_mode(IPlanwork* project)
{
    SHORT mode = 0;
    if (project) project->get_ViewMode(&mode);
    return mode;
}

}  // namespace

// Binds command ids to handlers, mostly in pairs: one that acts, and one that sets the enabled,
// checked or text state whenever the user interface is refreshed. The update handlers read the
// current state afresh, so the acting handlers need not touch the buttons.
void CMainFrame::RegisterFrameCommands()
{
    on_command_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_WINDOWS_7, [this](UINT id) { OnApplicationLook(id); });
    on_update_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_WINDOWS_7, [](CommandUI& ui) {
        const CVeltaXApp* app = theApp();
        // m_nAppLook holds the command id itself, not an index, so it compares directly with the
        // id being updated.
        ui.SetRadio(app && app->m_nAppLook == static_cast<int>(ui.m_nID));
    });
    on_command(kFramePrint, [this] { OnFilePrint(); });
    on_command(kFramePrintDirect, [this] { OnFilePrint(); });
    on_command(kFramePrintPreview, [this] { OnFilePrintPreview(); });
    on_update(kFramePrintPreview, [this](CommandUI& ui) { ui.SetCheck(IsPrintPreview() ? 1 : 0); });

    // The command handler captures the id by value because the loop variable is gone when it runs;
    // the update handler takes its id from the CommandUI instead.
    for (UINT id : {ID_VIEW_WEB, ID_VIEW_NAVIGATION, ID_VIEW_PROPERTY_WND, ID_VIEW_PRINT_WND, ID_VIEW_FORM,
                    ID_VIEW_SUBITEM_WND}) {
        on_command(id, [this, id] { OnViewPane(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateViewPane(ui); });
    }
    on_command(ID_VIEW_PRINTIMAGE, [this] { OnViewAreaZoom(); });
    on_update(ID_VIEW_PRINTIMAGE, [this](CommandUI& ui) {
        CVeltaXView* view = ActiveNetworkView();
        IProjView* control = ActiveControl();
        ui.Enable(view && view->project() && control);
        LONG on = 0;
        if (control) control->get_AreaZoom(&on);
        // This runs on each update, so as long as the area zoom is on, a hidden print-form pane
        // comes back. Code that hides the pane must therefore switch the zoom off first, as
        // OnViewPane does.
        ui.SetCheck(on ? 1 : 0);
        // The area zoom shows the enlarged area in the print-form pane.
        if (on && !m_wndFormView.IsVisible()) ShowPaneEx(&m_wndFormView, FALSE);
    });

    on_command(ID_FILE_CLOSE_SINGLE, [this] { OnFileCloseProject(); });
    on_update(ID_FILE_CLOSE_SINGLE, [this](CommandUI& ui) { OnUpdateFileCloseProject(ui); });
    for (UINT id : {ID_VIEW_ACTLIST, ID_VIEW_HISTGRAM, ID_VIEW_OUTLINE}) {
        on_command(id, [this, id] { OnViewDataPane(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateViewDataPane(ui); });
    }
    on_command(ID_STATUSBAR_ZOOM_SLIDER, [this] { OnZoomSlider(); });
    on_update(ID_STATUSBAR_ZOOM_SLIDER, [this](CommandUI& ui) { OnUpdateZoom(ui); });
    on_command(ID_STATUSBAR_ZOOM, [this] { OnZoomDialog(); });
    on_update(ID_STATUSBAR_ZOOM, [this](CommandUI& ui) { OnUpdateZoom(ui); });
    on_command(ID_ACT_FONT_DIALOG, [this] { OnActivityFont(); });
    on_update(ID_ACT_FONT_DIALOG, [this](CommandUI& ui) {
        CVeltaXView* view = ActiveNetworkView();
        ui.Enable(view && view->project() && frame_view_mode(view->project()) < 1);
    });

    on_command_range(ID_INPUT_SELECT, kInputLast, [this](UINT id) { OnInputMode(id); });
    on_update_range(ID_INPUT_SELECT, kInputLast, [this](CommandUI& ui) { OnUpdateInputMode(ui); });
    // The mode button has no action of its own. Its update handler below makes it show the current
    // mode.
    on_command(ID_INPUTS, [] {});
    on_update(ID_INPUTS, [this](CommandUI& ui) { OnUpdateInputMode(ui); });
    // One registration spans shapes and styles, 32850 to 32862; the handlers split the range again
    // at kLastLineShapeCmd.
    on_command_range(ID_LINE_SHAPE_FIRST, kLastLineStyleCmd, [this](UINT id) { OnLineAttribute(id); });
    on_update_range(ID_LINE_SHAPE_FIRST, kLastLineStyleCmd, [this](CommandUI& ui) { OnUpdateLineAttribute(ui); });
    on_command_range(kToolShapeFirst, kToolLast, [this](UINT id) { OnToolbarLineAttribute(id); });
    on_update_range(kToolShapeFirst, kToolLast, [this](CommandUI& ui) { OnUpdateToolbarLineAttribute(ui); });
    RegisterShellCommands();
    RegisterHomeCommands();
    RegisterServiceCommands();
}

// Null when there is no active view or when the active view is of another type, so callers must
// test the result.
CVeltaXView* CMainFrame::ActiveNetworkView() const
{
    return dynamic_cast<CVeltaXView*>(GetActiveView());
}

// Null without a network view, and also for a network view that has no control. A non-null result
// means ActiveNetworkView() is non-null too, which OnUpdateLineAttribute relies on.
IProjView* CMainFrame::ActiveControl() const
{
    CVeltaXView* view = ActiveNetworkView();
    return view ? view->m_pProjView : nullptr;
}

// ---- looks and printing ----

void CMainFrame::OnApplicationLook(UINT id)
{
    CVeltaXApp* app = theApp();
    if (app) app->BeginWaitCursor();
    // The id is stored as the current look, which the radio mark compares against, and is later
    // written to the profile unchanged. The look is applied even without an app object; only the
    // wait cursor and the remembering are skipped then.
    if (app) app->m_nAppLook = static_cast<int>(id);
    platform::frame::apply_look(LookOfCommand(static_cast<int>(id)));
    RepaintFrame();
    if (app) {
        app->WriteProfileInt(kWorkspaceSection, u"ApplicationLook", static_cast<int>(id));
        app->EndWaitCursor();
    }
}

void CMainFrame::OnFilePrint()
{
    // Acts only while a preview is open. The command is posted, not sent, so it is handled after
    // this handler has returned.
    if (IsPrintPreview()) PostMessage(hwnd(), WM_COMMAND, kPreviewPrint, 0);
}

void CMainFrame::OnFilePrintPreview()
{
    // With a preview open the same command closes it, which fits the check mark set in the update
    // handler.
    if (IsPrintPreview()) PostMessage(hwnd(), WM_COMMAND, kPreviewClose, 0);
}

// ---- panes ----

namespace {

// The single mapping from pane command to pane, shared by the command and its update handler. A
// new pane command must be added both here and to the id list in RegisterFrameCommands; an id
// unknown here gives null.
platform::frame::DockingPane* frame_pane_of(CMainFrame& frame, UINT id)
{
    switch (id) {
    case ID_VIEW_WEB: return &frame.m_wndWebView;
    case ID_VIEW_NAVIGATION: return &frame.m_wndNavigationBar;
    case ID_VIEW_PROPERTY_WND: return &frame.m_wndProperties;
    case ID_VIEW_PRINT_WND: return &frame.m_wndPrintView;
    case ID_VIEW_FORM: return &frame.m_wndFormView;
    case ID_VIEW_SUBITEM_WND: return &frame.m_wndSubItemView;
    default: return nullptr;
    }
}

}  // namespace

void CMainFrame::OnViewPane(UINT id)
{
    platform::frame::DockingPane* pane = frame_pane_of(*this, id);
    // A pane whose window does not exist yet or is disabled ignores the command.
    if (!pane || !IsWindow(pane->hwnd()) || !IsWindowEnabled(pane->hwnd())) return;
    // The navigation pane is toggled with ShowPane directly, while the others are brought up
    // through ShowPaneEx.
    if (id == ID_VIEW_NAVIGATION) {
        pane->ShowPane(!pane->IsVisible());
        return;
    }
    // Must happen before the pane is hidden: with the zoom still on, the next update of the area
    // zoom command would show the pane again.
    if (id == ID_VIEW_FORM && pane->IsVisible()) {
        // The area zoom draws into this pane: it ends with the pane.
        LONG on = 0;
        if (IProjView* control = ActiveControl(); control && SUCCEEDED(control->get_AreaZoom(&on)) && on)
            control->put_AreaZoom(0);
    }
    if (pane->IsVisible()) pane->ShowPane(false);
    else ShowPaneEx(pane, FALSE);
}

void CMainFrame::OnUpdateViewPane(CommandUI& ui)
{
    platform::frame::DockingPane* pane = frame_pane_of(*this, ui.m_nID);
    if (!pane) {
        ui.SetCheck(0);
        return;
    }
    // Without a window there is no visibility to report, so the command is passed on along the
    // route.
    if (!IsWindow(pane->hwnd())) {
        ui.ContinueRouting();
        return;
    }
    ui.SetCheck(pane->IsVisible() ? 1 : 0);
}

void CMainFrame::OnViewAreaZoom()
{
    IProjView* control = ActiveControl();
    if (!control) return;
    LONG on = 0;
    // Any non-zero value counts as on. Showing the print-form pane is left to the command's update
    // handler, which sees the new state.
    control->get_AreaZoom(&on);
    control->put_AreaZoom(on ? 0 : 1);
}

// ---- closing the project ----

void CMainFrame::OnUpdateFileCloseProject(CommandUI& ui)
{
    ui.Enable(HoldsProject(GetActiveDocument()));
}

void CMainFrame::OnFileCloseProject()
{
    platform::frame::Document* doc = GetActiveDocument();
    // SaveModified comes before anything is torn down, so if it returns false the project, the
    // panes and the view remain as they were.
    if (!HoldsProject(doc) || !doc->SaveModified()) return;
    if (m_paneLinks.web && m_paneLinks.web->HasWindow()) m_paneLinks.web->ClearState();
    RepaintFrame();
    // The panes let go before the contents are deleted, so that none still refers to a project
    // that is being emptied.
    DetachPanes();
    doc->DeleteContents();
    // Clears the flag after the deletion, so the emptied document does not count as changed. The
    // template then puts the frame back on an empty document.
    doc->SetModifiedFlag(FALSE);
    CVeltaXApp* app = theApp();
    if (auto* tmpl = app ? dynamic_cast<CVeltaXDocTemplate*>(app->m_pDocTemplate) : nullptr)
        tmpl->ResetToEmptyDocument();
}

void CMainFrame::OnViewDataPane(UINT id)
{
    // The casts give the conditional expression one common pointer type, since the panes are of
    // different classes. An id that is neither of the first two means the outline pane, which
    // holds because only three ids are registered for this handler.
    platform::frame::DockingPane* pane = id == ID_VIEW_ACTLIST    ? static_cast<platform::frame::DockingPane*>(&m_wndActsView)
                                         : id == ID_VIEW_HISTGRAM ? static_cast<platform::frame::DockingPane*>(&m_wndResView)
                                                                  : &m_wndOutlineView;
    if (!IsWindow(pane->hwnd()) || !IsWindowEnabled(pane->hwnd())) return;
    if (pane->IsVisible()) pane->ShowPane(false);
    else ShowPaneEx(pane, FALSE);
}

void CMainFrame::OnUpdateViewDataPane(CommandUI& ui)
{
    const platform::frame::DockingPane* pane = ui.m_nID == ID_VIEW_ACTLIST    ? static_cast<platform::frame::DockingPane*>(&m_wndActsView)
                                               : ui.m_nID == ID_VIEW_HISTGRAM ? static_cast<platform::frame::DockingPane*>(&m_wndResView)
                                                                              : &m_wndOutlineView;
    // Enabling depends on the project and the check mark on the pane, so a pane left open without
    // a project still shows as checked, though disabled.
    ui.Enable(HoldsProject(GetActiveDocument()));
    ui.SetCheck(pane->IsVisible() ? 1 : 0);
}

// ---- zoom ----

namespace {

// The network's zoom is its screen font size: 12 points show at 100 %.
constexpr int kNetworkFontAt100 = 12;
// In points. By the 12-point rule these limits correspond to zooms of 50 % and 1000 %.
constexpr int kNetworkFontMin = 6, kNetworkFontMax = 120;

// Turns a font size into a zoom, rounded to the nearest percent: 9 points give (900 + 6) / 12 =
// 75, 10 points give 83, and so do -10. A size of 0 reads as 100 %.
int network_percent(SHORT font_size)
{
    // A negative size is a character height: its zoom reads the same way.
    const int size = font_size < 0 ? -font_size : font_size;
    return size > 0 ? (size * 100 + kNetworkFontAt100 / 2) / kNetworkFontAt100 : 100;
}

// The reverse of network_percent, rounded to whole points and clamped: 75 % gives 9 points, 110 %
// gives (1320 + 50) / 100 = 13, and 10 % gives 1, raised to 6. Since only whole points exist, many
// percentages come back slightly different.
SHORT network_font_size(int percent)
{
    return static_cast<SHORT>(
        std::clamp((percent * kNetworkFontAt100 + 50) / 100, kNetworkFontMin, kNetworkFontMax));
}

std::u16string percent_text(int percent)
{
    // The text holds only digits, a possible minus sign and a percent sign, so widening it
    // character by character is correct.
    const std::string text = std::to_string(percent) + "%";
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Decides what the zoom controls act on. A visible print form with a control wins over an open
// network. The results carry guarantees that callers use without testing again: form means the
// form link is non-null, network means the view, its project and its control exist.
CMainFrame::ZoomTarget CMainFrame::CurrentZoomTarget() const
{
    if (FormPaneLink* form = m_paneLinks.form; form && m_wndFormView.IsVisible() && form->Control())
        return ZoomTarget::form;
    CVeltaXView* view = ActiveNetworkView();
    if (view && view->project() && view->m_pProjView) return ZoomTarget::network;
    return ZoomTarget::none;
}

int CMainFrame::CurrentZoom() const
{
    switch (CurrentZoomTarget()) {
    case ZoomTarget::form: {
        // A scale that is zero or negative is reported as 100 %.
        const int scale = m_paneLinks.form->GetScale();
        return scale > 0 ? scale : 100;
    }
    case ZoomTarget::network: {
        SHORT size = 0;
        ActiveNetworkView()->project()->get_ScreenFontSize(&size);
        return network_percent(size);
    }
    case ZoomTarget::none:
        break;
    }
    return 100;
}

// Sets the form's scale whether or not the form pane is visible. The status text changes even
// without a form, but the slider then stays where it is.
void CMainFrame::SetZoom(int percent)
{
    m_wndStatusBar.SetPaneText(ID_STATUSBAR_ZOOM, percent_text(percent));
    // The print form shows at the zoom, and the slider follows.
    if (FormPaneLink* form = m_paneLinks.form; form && form->Control()) {
        form->SetScale(percent);
        m_wndStatusBar.SetSliderPos(ID_STATUSBAR_ZOOM_SLIDER, percent);
    }
}

// The common end of the slider, the dialog and the network steps. It applies the zoom to the
// current target and then brings the status bar into line with what was really set.
void CMainFrame::SetViewZoom(int percent)
{
    switch (CurrentZoomTarget()) {
    case ZoomTarget::form:
        SetZoom(percent);
        return;
    case ZoomTarget::network: {
        CVeltaXView* view = ActiveNetworkView();
        IPlanwork* project = view->project();
        platform::frame::Document* doc = view->GetDocument();
        // A view setting: the project's modified state stays as it was, and no undo step is taken.
        const bool was_modified = doc && doc->IsModified();
        if (SUCCEEDED(project->put_ScreenFontSize(network_font_size(percent)))) {
            // The flag is reset only after this notification, so a change mark set by the font
            // size call or by the notification is removed as well. A document that was already
            // modified keeps its mark.
            project->RequestNotify(nullptr, -1);
            if (doc && !was_modified) doc->SetModifiedFlag(FALSE);
        }
        // Reads the zoom back because the network takes whole points: asking for 110 % sets 13
        // points, and the status bar shows 108 %. If the size was refused, the old zoom is shown.
        percent = CurrentZoom();
        break;
    }
    case ZoomTarget::none:
        break;
    }
    m_wndStatusBar.SetPaneText(ID_STATUSBAR_ZOOM, percent_text(percent));
    m_wndStatusBar.SetSliderPos(ID_STATUSBAR_ZOOM_SLIDER, percent);
}

// Steps by two points, not by a percentage, and uses only the sign of the delta; zero counts as
// down. From 12 points one step up gives 14, which is passed on as 117 % and converts back to
// exactly 14.
void CMainFrame::StepNetworkZoom(int delta)
{
    CVeltaXView* view = ActiveNetworkView();
    if (!view || !view->project()) return;
    SHORT size = 0;
    view->project()->get_ScreenFontSize(&size);
    const int points = size < 0 ? -size : size;
    const int next = std::clamp(points + (delta > 0 ? 2 : -2), kNetworkFontMin, kNetworkFontMax);
    // While the print form is the zoom target, network steps have no effect.
    if (CurrentZoomTarget() != ZoomTarget::network) return;
    SetViewZoom(network_percent(static_cast<SHORT>(next)));
}

void CMainFrame::OnZoomSlider()
{
    SetViewZoom(m_wndStatusBar.GetSliderPos(ID_STATUSBAR_ZOOM_SLIDER));
}

void CMainFrame::OnZoomDialog()
{
    if (!m_fnZoomDialog || CurrentZoomTarget() == ZoomTarget::none) return;
    int percent = CurrentZoom();
    // The callback receives the current zoom and changes it in place; the new value is used only
    // if it returns true.
    if (m_fnZoomDialog(percent)) SetViewZoom(percent);
}

void CMainFrame::OnUpdateZoom(CommandUI& ui)
{
    // While the print form fits its whole page into the pane the zoom follows the pane's size: a
    // slider, button or dialog there would change nothing, so they stand disabled as the form's
    // own zoom commands do until the whole page is switched off.
    const bool whole_page = CurrentZoomTarget() == ZoomTarget::form && m_paneLinks.form->ShowsWholePage();
    ui.Enable(m_bZoomEnabled == 1 && !whole_page);
    // The text and the slider show the zoom of what the window shows now.
    const int percent = CurrentZoom();
    if (ui.m_nID == ID_STATUSBAR_ZOOM) {
        ui.SetText(percent_text(percent));
    } else if (m_wndStatusBar.GetSliderPos(ID_STATUSBAR_ZOOM_SLIDER) != percent) {
        // The slider is moved only when it differs, so the regular updates do not keep setting the
        // same position.
        m_wndStatusBar.SetSliderPos(ID_STATUSBAR_ZOOM_SLIDER, percent);
    }
}

// ---- the project's activity font ----

void CMainFrame::OnActivityFont()
{
    CVeltaXView* view = ActiveNetworkView();
    IPlanwork* project = view ? view->project() : nullptr;
    if (!project) return;
    // The dialog starts from the project's font; a project without one starts from the default.
    QFont chosen;
    platform::ComPtr<IFontDisp> current;
    platform::ComPtr<IFont> font;
    // Any failure here, or a null font, skips the block and leaves the default QFont as the
    // starting point.
    if (SUCCEEDED(project->get_ActivityFont(current.put())) && current &&
        SUCCEEDED(current->QueryInterface(IID_IFont, font.put_void())) && font) {
        platform::Bstr name;
        CY size{};
        BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = FALSE;
        font->get_Name(name.put());
        font->get_Size(&size);
        font->get_Bold(&bold);
        font->get_Italic(&italic);
        font->get_Underline(&underline);
        font->get_Strikethrough(&strike);
        chosen.setFamily(QString::fromUtf16(name.view().data(), static_cast<qsizetype>(name.view().size())));
        // CY counts in ten-thousandths, so 105000 is 10.5 points. A size that is not positive
        // leaves the default size in place.
        if (size.int64 > 0) chosen.setPointSizeF(static_cast<double>(size.int64) / 10000.0);
        chosen.setBold(bold);
        chosen.setItalic(italic);
        chosen.setUnderline(underline);
        chosen.setStrikeOut(strike);
    }
    bool accepted = false;
    // A callback, when set, replaces Qt's own dialog. It edits the font in place and returns
    // whether it was accepted.
    if (m_fnFontDialog) {
        accepted = m_fnFontDialog(chosen);
    } else {
        chosen = QFontDialog::getFont(&accepted, chosen, main_window(), QStringLiteral("工程フォント"));
    }
    if (!accepted) return;

    // The chosen font becomes the project's, as one undo step.
    std::u16string face = chosen.family().toStdU16String();
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    // This only points into face, so that string must live until OleCreateFontIndirect has
    // returned.
    desc.lpstrName = face.data();
    // Back to ten-thousandths of a point, with 0.5 added so the cast rounds: 10.5 becomes 105000.
    desc.cySize.int64 = static_cast<LONGLONG>(chosen.pointSizeF() * 10000.0 + 0.5);
    // The weight is reduced to bold or normal; anything in between is not kept.
    desc.sWeight = static_cast<SHORT>(chosen.bold() ? 700 : 400);
    desc.sCharset = 128;  // Japanese
    desc.fItalic = chosen.italic();
    desc.fUnderline = chosen.underline();
    desc.fStrikethrough = chosen.strikeOut();
    platform::ComPtr<IFontDisp> disp;
    // The font object is built before the undo step is opened, so a failure here leaves no step
    // behind.
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, disp.put_void())) || !disp) return;
    DocUndoStep step(project);
    const HRESULT hr = project->put_ActivityFont(disp.get());
    // A refused font must not remain as an undo step, so the step is revoked before it is closed.
    // Marking the document and notifying follow only on success.
    if (FAILED(hr)) step.revoke();
    step.close();
    if (FAILED(hr)) return;
    if (platform::frame::Document* doc = view->GetDocument()) doc->SetModifiedFlag(TRUE);
    project->RequestNotify(nullptr, -1);
}

// ---- input mode ----

void CMainFrame::OnInputMode(UINT id)
{
    IProjView* control = ActiveControl();
    if (!control) return;
    // The offset from the first id is the mode, for example ID_INPUT_SELECT + 4 for the progress
    // line.
    control->put_InputMode(static_cast<SHORT>(id - ID_INPUT_SELECT));
    SHORT mode = 0;
    // The mode is read back instead of taken from the id, so the remembered command and the test
    // for the outline mode follow what the control reports, even if it did not take the requested
    // mode.
    control->get_InputMode(&mode);
    if (CVeltaXApp* app = theApp()) app->m_nInputModeCmd = static_cast<int>(ID_INPUT_SELECT) + mode;
    if (mode == kOutlineMode && IsWindow(m_wndOutlineView.hwnd()) && IsWindowEnabled(m_wndOutlineView.hwnd()))
        ShowPaneEx(&m_wndOutlineView, FALSE);
}

void CMainFrame::OnUpdateInputMode(CommandUI& ui)
{
    IProjView* control = ActiveControl();
    if (!control) {
        // Without a control the mode button alone stays enabled; the single modes are disabled.
        ui.Enable(ui.m_nID == ID_INPUTS);
        return;
    }
    SHORT mode = 0;
    control->get_InputMode(&mode);
    if (ui.m_nID == ID_INPUTS) {
        ui.Enable(TRUE);
        ui.SetCheck(mode != 0 ? 1 : 0);
        const char16_t* label = u"";
        // Defaults for a mode that has no row in the table.
        int image = 5;
        for (const InputModeLook& l : kInputModeLooks)
            if (l.mode == mode) {
                label = l.label;
                image = l.image;
            }
        ui.SetText(label);
        // The button may be absent from the ribbon. When it is found, the same index is set for
        // both values of the second argument, so its two images stay in step.
        if (platform::frame::CommandElement* button = m_wndRibbonBar.FindByID(ID_INPUTS)) {
            button->SetImageIndex(image, true);
            button->SetImageIndex(image, false);
        }
        return;
    }
    ui.SetCheck(ui.m_nID == ID_INPUT_SELECT + static_cast<UINT>(mode) ? 1 : 0);
    CVeltaXView* view = ActiveNetworkView();
    IPlanwork* project = view ? view->project() : nullptr;
    // Without a project only the selection mode is offered. With one, a view mode below 1 allows
    // all modes, and a higher one leaves selection, progress line and outline.
    if (!project) ui.Enable(ui.m_nID == ID_INPUT_SELECT);
    else if (frame_view_mode(project) < 1) ui.Enable(TRUE);
    else ui.Enable(ui.m_nID == ID_INPUT_SELECT || ui.m_nID == kInputProgress || ui.m_nID == kInputOutline);
}

// ---- line shape and style ----

void CMainFrame::OnLineAttribute(UINT id)
{
    IProjView* control = ActiveControl();
    CVeltaXApp* app = theApp();
    if (!control) return;
    // 32856 is shape 6, while 32857 is style 0.
    const bool shape = id <= kLastLineShapeCmd;
    const SHORT value = static_cast<SHORT>(id - (shape ? ID_LINE_SHAPE_FIRST : ID_LINE_STYLE_FIRST));
    SHORT acts = 0, nodes = 0, comments = 0;
    control->GetSelectionCountEx(&acts, &nodes, &comments);
    // -1 stands in for the attribute that was not picked: id 32857 passes -1 as the shape and 0 as
    // the style. Passing 0 instead would name a real shape.
    if (acts > 0) {
        // The selected activities change; the default for new ones stays.
        control->ChangeSelectedNetAttr(shape ? value : SHORT(-1), shape ? SHORT(-1) : value, -1, FALSE, 0, FALSE);
        // The flag is set before the message is posted, so it is in place when the message is
        // handled, after this handler has returned.
        RefreshPending = TRUE;
        PostMessage(hwnd(), WM_USER, 0, 0);
        return;
    }
    // With no activity selected the choice becomes the setting for new lines. It is remembered in
    // the app, where both update handlers look for their tick, and given to the control.
    if (shape) {
        if (app) app->m_nLineShapeCmd = static_cast<int>(id);
        control->put_LineShape(value);
    } else {
        if (app) app->m_nLineStyleCmd = static_cast<int>(id);
        control->put_LineStyle(value);
    }
}

void CMainFrame::OnUpdateLineAttribute(CommandUI& ui)
{
    const CVeltaXApp* app = theApp();
    const bool shape = ui.m_nID <= kLastLineShapeCmd;
    // Starts from the remembered setting; a selection may replace it below. Without an app object
    // the value is 0, which matches none of these commands.
    UINT ticked = static_cast<UINT>(app ? (shape ? app->m_nLineShapeCmd : app->m_nLineStyleCmd) : 0);
    IProjView* control = ActiveControl();
    SHORT mode = 0;
    if (control) control->get_InputMode(&mode);
    // Lines can be set only in input modes 0 to 2.
    if (!control || mode > 2) {
        ui.Enable(FALSE);
    } else if (IPlanwork* project = ActiveNetworkView()->project()) {
        SHORT acts = 0, nodes = 0, comments = 0;
        control->GetSelectionCountEx(&acts, &nodes, &comments);
        // With activities selected the tick shows their attributes, not the remembered setting: a
        // reported shape of 3 ticks 32853.
        if (acts > 0) {
            SHORT s = 0, st = 0, width = 1;
            OLE_COLOR color = 0;
            LONG enable = 0;
            control->GetSelectedNetAttr(&s, &st, &width, &color, &enable);
            ticked = shape ? ID_LINE_SHAPE_FIRST + static_cast<UINT>(s) : ID_LINE_STYLE_FIRST + static_cast<UINT>(st);
        }
        ui.Enable(frame_view_mode(project) < 1);
    } else {
        ui.Enable(TRUE);
    }
    ui.SetCheck(ui.m_nID == ticked ? 1 : 0);
}

// Sets the default for new lines and does not look at the selection, unlike OnLineAttribute. The
// value is stored under the menu's id, so 40152 is remembered as 32852 and menu and toolbar share
// one setting.
void CMainFrame::OnToolbarLineAttribute(UINT id)
{
    IProjView* control = ActiveControl();
    CVeltaXApp* app = theApp();
    if (!control) return;
    if (id < kToolStyleFirst) {
        const SHORT value = static_cast<SHORT>(id - kToolShapeFirst);
        if (app) app->m_nLineShapeCmd = static_cast<int>(ID_LINE_SHAPE_FIRST) + value;
        control->put_LineShape(value);
    } else {
        const SHORT value = static_cast<SHORT>(id - kToolStyleFirst);
        if (app) app->m_nLineStyleCmd = static_cast<int>(ID_LINE_STYLE_FIRST) + value;
        control->put_LineStyle(value);
    }
}

void CMainFrame::OnUpdateToolbarLineAttribute(CommandUI& ui)
{
    const CVeltaXApp* app = theApp();
    IProjView* control = ActiveControl();
    SHORT mode = 0;
    if (control) control->get_InputMode(&mode);
    CVeltaXView* view = ActiveNetworkView();
    IPlanwork* project = view ? view->project() : nullptr;
    // A missing project does not disable the buttons, but a missing control, an input mode above 2
    // or a view mode above 0 does.
    ui.Enable(control && mode <= 2 && (!project || frame_view_mode(project) <= 0));
    const bool shape = ui.m_nID < kToolStyleFirst;
    // Turns the remembered menu id into an offset that both ranges share: style command 32859 is
    // offset 2 and ticks 40159.
    const int setting = app ? (shape ? app->m_nLineShapeCmd - static_cast<int>(ID_LINE_SHAPE_FIRST)
                                     : app->m_nLineStyleCmd - static_cast<int>(ID_LINE_STYLE_FIRST))
                            : -1;
    const UINT first = shape ? kToolShapeFirst : kToolStyleFirst;
    // The sign is tested before the cast, because a negative offset would wrap to a huge unsigned
    // number.
    ui.SetCheck(setting >= 0 && ui.m_nID == first + static_cast<UINT>(setting) ? 1 : 0);
}

// ---- the network control and the folder page as panes ----

void CMainFrame::RegisterShellCommands()
{
    // The active view's control lets go of the project and of the frame's browser and helper.
    m_paneLinks.detach_network = [this] {
        if (IProjView* control = ActiveControl()) {
            control->Detach();
            control->DetachBrowser();
            control->DetachShellmate();
        }
    };
    m_paneLinks.refresh_folder = [this] {
        // The folder pane may not have a window yet when a refresh is asked for.
        if (IsWindow(m_wndFolderView.hwnd())) m_wndFolderView.RefreshList();
    };
    // The favourites page loads for the frame's helper and runs the frame's favourite command.
    m_wndFavView.owner = [this]() -> IUnknown* { return m_pShellHelper.get(); };
    // A pick on the page and the same id arriving as a menu command end in the same handler. The
    // owner functions look the helper up when called, so they see whichever one the frame holds at
    // that moment.
    m_wndFavView.on_pick = [this](int id) { OnFavorite(static_cast<UINT>(id)); };
    m_wndSearchView.owner = m_wndFavView.owner;
    m_wndSearchView.on_pick = [this](int id) { OnSearch(static_cast<UINT>(id)); };

    on_command_range(kFirstFavoriteId, kLastFavoriteId, [this](UINT id) { OnFavorite(id); });
    on_command_range(kFirstSearchId, kLastSearchId, [this](UINT id) { OnSearch(id); });
    for (UINT id : {ID_HELP_VERSION, ID_HELP_START, ID_HELP_REFERENCE, ID_HELP_SAMPLE, ID_HELP_XML, ID_HELP_TECH,
                    ID_HELP_SUPPORT})
        on_command(id, [this, id] { OnHelpLink(id); });
    on_command(ID_VIEW_CAPTION_BAR, [this] { OnViewCaptionBar(); });
    on_update(ID_VIEW_CAPTION_BAR, [this](CommandUI& ui) { ui.SetCheck(m_wndCaptionBar.IsVisible() ? 1 : 0); });
    on_command(ID_TOOLS_OPTIONS, [this] { OnOptions(); });
    on_command(kOrganizeFavorites, [this] { OnOrganizeFavorites(); });
    on_command(ID_FAVORITES_ADD, [this] { AddCurrentPageToFavorites(); });
    on_update(ID_FAVORITES_ADD, [this](CommandUI& ui) { OnUpdateAddFavorite(ui); });
    on_command(CSearchView::kAddSearchCmd, [this] { AddCurrentPageToSearches(); });
    on_update(CSearchView::kAddSearchCmd, [this](CommandUI& ui) { OnUpdateAddSearch(ui); });
    on_command(CSearchView::kOrganizeSearchesCmd, [this] { OnOrganizeSearches(); });
    // The favourites and search pages' toolbars send their commands to the frame.
    m_wndFavView.command_frame = this;
    m_wndSearchView.command_frame = this;
}

// ---- the web companion pane ----

bool CMainFrame::NavigateWebPane(std::u16string_view address)
{
    // Tries the pane first. Without a browser there, or if the pane may not follow the address or
    // its Navigate fails, control falls through to the desktop's browser, which has its own check
    // with the second argument false. The result tells whether either of them took the address.
    if (WebPaneLink* web = m_paneLinks.web;
        web && web->HasWindow() && AddressMayBeFollowed(address, true) && web->Navigate(address))
        return true;
    // Without a browser in the pane a web page goes to the desktop's browser.
    if (!AddressMayBeFollowed(address, false)) return false;
    return platform::ui::service().open_address(address);
}

void CMainFrame::ShowWebPage(std::u16string_view address)
{
    const HWND pane = m_wndWebView.hwnd();
    // An address nothing may follow does not bring the pane up either.
    if (!IsWindow(pane) || !IsWindowEnabled(pane) || !AddressMayBeFollowed(address, true)) return;
    // The pane is shown before it navigates. OnSearch calls NavigateWebPane directly to avoid this
    // step.
    ShowPaneEx(&m_wndWebView, FALSE);
    NavigateWebPane(address);
}

void CMainFrame::OnHelpLink(UINT id)
{
    const WebAddresses& a = g_webAddresses;
    // Points into the global address table, so nothing is copied. Command and field names do not
    // match everywhere: ID_HELP_XML opens JsonSpecPage and ID_HELP_SAMPLE opens Video.
    const std::u16string* page = nullptr;
    switch (id) {
    case ID_HELP_VERSION: page = &a.VersionPage; break;
    case ID_HELP_START: page = &a.StartPage; break;
    case ID_HELP_REFERENCE: page = &a.ManualPage; break;
    case ID_HELP_SAMPLE: page = &a.Video; break;
    case ID_HELP_XML: page = &a.JsonSpecPage; break;
    case ID_HELP_TECH: page = &a.TechSite; break;
    case ID_HELP_SUPPORT: page = &a.FAQSite; break;
    default: return;
    }
    // The web companion pane shows the page when it has a browser; until then a web page opens
    // in the desktop's browser.
    if (m_paneLinks.web && m_paneLinks.web->HasWindow()) {
        ShowWebPage(*page);
        return;
    }
    if (AddressMayBeFollowed(*page, false)) platform::ui::service().open_address(*page);
}

// ---- favourites and searches ----

namespace {

// Empty when there is no helper or when it lacks this interface. The commands that use the helper
// test for that before going on.
platform::ComPtr<ISLMShelHelper> frame_shell_face(IUnknown* helper)
{
    platform::ComPtr<ISLMShelHelper> face;
    if (helper) helper->QueryInterface(IID_ISLMShelHelper, face.put_void());
    return face;
}

// Replaces the menu by a new empty one and lets `fill` fill it.
void frame_refill_menu(HMENU& menu, const std::function<void(LONG_PTR)>& fill)
{
    // The handle is passed by reference, so the frame's member switches from the old menu to the
    // new one and does not keep a destroyed handle. If no menu can be created, it is left null and
    // fill is not run.
    if (menu) DestroyMenu(menu);
    menu = CreatePopupMenu();
    if (menu) fill(reinterpret_cast<LONG_PTR>(menu));
}

}  // namespace

void CMainFrame::OnFavorite(UINT id)
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) return;
    platform::Bstr address;
    // On failure the pane is neither shown nor navigated.
    if (FAILED(helper->GetFavoritesURL(static_cast<LONG>(id), address.put()))) return;
    ShowWebPage(address.view());
}

void CMainFrame::OnSearch(UINT id)
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) return;
    platform::Bstr address;
    VARIANT param;
    VariantInit(&param);
    const HRESULT hr = helper->GetSearchesURL(static_cast<LONG>(id), address.put(), &param);
    // The parameter is not used here, but it may own memory, so it is cleared before the result is
    // tested and is released on failure too.
    VariantClear(&param);
    // The search's own page: the pane stays as it is.
    if (SUCCEEDED(hr)) NavigateWebPane(address.view());
}

// Prepares the helper in a fixed order: first the searches' folder and the parameter entries, then
// the two menus, which are thus built from a helper that is already set up.
void CMainFrame::SetUpShellHelper()
{
    platform::ComPtr<ISLMShelHelper> searches = frame_shell_face(m_pShellHelper.get());
    if (!searches) return;
    platform::Bstr folder(u"VeltaSearches");
    searches->put_SearchDirectory(folder.get());
    if (platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get())) {
        helper->InitParamMenu();
        // Each row pairs the label shown to the user with the token it stands for.
        static constexpr const char16_t* kParams[][2] = {{u"ＩＤ", u"%ID%"},
                                                          {u"名称", u"%NAME%"},
                                                          {u"ハイパーリンク", u"%URL%"},
                                                          {u"作業開始日", u"%STARTDATE%"},
                                                          {u"作業終了日", u"%ENDDATE%"}};
        for (const auto& p : kParams) {
            platform::Bstr description(p[0]), token(p[1]);
            helper->AddParamMenu(description.get(), token.get());
        }
    }
    RebuildFavoritesMenu();
    RebuildSearchesMenu();
}

void CMainFrame::RebuildFavoritesMenu()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) return;
    // The lambda borrows helper by reference, which holds because frame_refill_menu calls it
    // before returning.
    frame_refill_menu(m_menuFavorites, [&helper](LONG_PTR menu) { helper->CreateFavoritesMenu(menu); });
    // The favourites page keeps its own lists, so it reloads along with the menu, provided its
    // window exists.
    if (IsWindow(m_wndFavView.hwnd())) m_wndFavView.ReloadLists();
}

void CMainFrame::RebuildSearchesMenu()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) return;
    frame_refill_menu(m_menuSearches, [&helper](LONG_PTR menu) { helper->CreateSearchesMenu(menu); });
    if (IsWindow(m_wndSearchView.hwnd())) m_wndSearchView.ReloadLists();
}

void CMainFrame::OnOrganizeFavorites()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    // The menu is rebuilt only after the dialog reports success, so the entries match what was
    // changed in it.
    if (helper && SUCCEEDED(helper->DoOrganizeFavDlg(hwnd()))) RebuildFavoritesMenu();
}

namespace {

// Whether a page may be filed among the searches: an http or https address without control
// characters (which could carry a second request).
bool frame_fileable_page(std::u16string_view address)
{
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7F) return false;
    // The explicit search for "://" also turns down an address written without a scheme.
    return common::IsWebAddress(address) && address.find(u"://") != std::u16string_view::npos;
}

// The web companion pane's page, empty without a pane or a page.
std::u16string frame_web_page(const FramePaneLinks& links)
{
    return links.web && links.web->HasWindow() ? links.web->CurrentAddress() : std::u16string();
}

}  // namespace

void CMainFrame::OnUpdateAddFavorite(CommandUI& ui)
{
    // Adding a favourite needs both the helper and a page; the matching search command asks only
    // for the page.
    ui.Enable(frame_shell_face(m_pShellHelper.get()) && !frame_web_page(m_paneLinks).empty());
}

void CMainFrame::OnUpdateAddSearch(CommandUI& ui)
{
    // Offered whenever the pane shows a page, so that a missing helper is reported.
    ui.Enable(!frame_web_page(m_paneLinks).empty());
}

void CMainFrame::OnOrganizeSearches()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (helper && SUCCEEDED(helper->DoOrganizeSrchDlg(hwnd()))) RebuildSearchesMenu();
}

void CMainFrame::AddCurrentPageToFavorites()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) {
        AfxMessageBox(kShelModuleFailed, MB_OK | MB_ICONERROR);
        return;
    }
    const std::u16string address = frame_web_page(m_paneLinks);
    // Past this point the web link is known to be non-null, since a non-empty address can only
    // have come from it, so the title is read without another test.
    if (address.empty()) return;
    // The page's title names the favourite; a page without one goes by its address.
    std::u16string title = m_paneLinks.web->CurrentTitle();
    if (title.empty()) title = address;
    platform::Bstr url(address);
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    // detach hands the string over to the VARIANT, and VariantClear frees it after the call.
    // Without the detach, the temporary would free it at the end of this statement.
    name.bstrVal = platform::Bstr(title).detach();
    const HRESULT hr = helper->AddFavorite(url.get(), &name);
    VariantClear(&name);
    if (FAILED(hr)) AfxMessageBox(kShelAddRefused, MB_OK | MB_ICONERROR);
    else if (hr == S_OK) RebuildFavoritesMenu();
}

void CMainFrame::AddCurrentPageToSearches()
{
    platform::ComPtr<ISLMShelHelper> helper = frame_shell_face(m_pShellHelper.get());
    if (!helper) {
        AfxMessageBox(kShelModuleFailed, MB_OK | MB_ICONERROR);
        return;
    }
    const std::u16string address = frame_web_page(m_paneLinks);
    if (address.empty()) return;
    // Searches follow the favourites' rule: only web pages are filed.
    if (!frame_fileable_page(address)) {
        AfxMessageBox(kShelAddRefused, MB_OK | MB_ICONERROR);
        return;
    }
    // The search is named by its address and keeps it as its parameter.
    platform::Bstr url(address);
    VARIANT name, param;
    VariantInit(&name);
    VariantInit(&param);
    name.vt = param.vt = VT_BSTR;
    // Name and parameter hold the same text but need a string each, because each VariantClear
    // frees its own; a shared one would be freed twice.
    name.bstrVal = platform::Bstr(address).detach();
    param.bstrVal = platform::Bstr(address).detach();
    const HRESULT hr = helper->AddSearch(url.get(), &name, &param);
    VariantClear(&name);
    VariantClear(&param);
    if (hr == S_OK) RebuildSearchesMenu();
}

// ---- caption bar and options ----

void CMainFrame::OnViewCaptionBar()
{
    m_wndCaptionBar.ShowWindow(!m_wndCaptionBar.IsVisible());
    // The frame is laid out again so that the other windows give up or take over the caption bar's
    // space.
    RecalcLayout();
}

void CMainFrame::OnOptions()
{
    // The options command opens the ribbon's customize dialog; the frame has no options dialog of
    // its own here.
    m_wndRibbonBar.ShowCustomizeDialog();
}

}  // namespace veltax
