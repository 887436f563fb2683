// The main frame's services outside the command bar's editing: the idle update, the system
// settings and holiday libraries of the application menu and how changed defaults reach the
// project and the views, and the property pane's request to have the document notify its views.
#include <platform/frame/command_bar.h>
#include <platform/ui/window.h>

#include <arrowpane/iprojview.h>
#include <penline/iqrect2.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <tablonpreset/itablonsystem.h>

#include "globals.h"
#include "main_frame.h"
#include "velta_app.h"
#include "velta_ids.h"
#include "velta_strings.h"
#include "velta_view.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::CommandUI;

void CMainFrame::RegisterServiceCommands()
{
    on_command(ID_FILE_DEFAULT_OTHERS, [this] { OnSystemSettings(); });
    on_command(ID_FILE_DEFAULT_WEEK, [this] { OnHolidayMasters(ID_FILE_DEFAULT_WEEK); });
    on_command(ID_FILE_DEFAULT_YEAR, [this] { OnHolidayMasters(ID_FILE_DEFAULT_YEAR); });
    for (UINT id : {ID_FILE_DEFAULT_OTHERS, ID_FILE_DEFAULT_WEEK, ID_FILE_DEFAULT_YEAR})
        on_update(id, [](CommandUI& ui) { ui.Enable(theSystem != nullptr); });
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    // Hiding the print-form pane leaves its place to be laid out and painted again, once.
    const bool form_visible = m_wndFormView.IsVisible();
    if (!form_visible && form_pane_was_visible_) RepaintFrame();
    form_pane_was_visible_ = form_visible;

    // The design tab in front shows the form's commands: the form pane's control answers them.
    if (m_wndFormView.ControlDue() && m_wndRibbonBar.GetActiveCategory() == m_wndRibbonBar.GetCategory(3))
        m_wndFormView.Control();

    // The tab shown follows its selection: the design tab the form's, the home tab the network's.
    CVeltaXView* view = ActiveNetworkView();
    if (view && view->project()) {
        const platform::frame::CommandCategory* active = m_wndRibbonBar.GetActiveCategory();
        if (active == m_wndRibbonBar.GetCategory(3)) {
            SyncFormFontControls();
            SyncFormLineControls();
        } else if (active == m_wndRibbonBar.GetCategory(0)) {
            SyncHomeControls();
        }
    }

    // The zoom text and the slider show the zoom of what the window shows (the print form's
    // while its pane stands with its control, or waits to make it at its first need).
    if (m_paneLinks.form && (m_wndFormView.ControlDue() || m_paneLinks.form->Control())) {
        const int percent = CurrentZoom();
        const std::string digits = std::to_string(percent) + "%";
        const std::u16string text(digits.begin(), digits.end());
        if (m_wndStatusBar.GetPaneText(ID_STATUSBAR_ZOOM) != text) m_wndStatusBar.SetPaneText(ID_STATUSBAR_ZOOM, text);
        if (m_wndStatusBar.GetSliderPos(ID_STATUSBAR_ZOOM_SLIDER) != percent)
            m_wndStatusBar.SetSliderPos(ID_STATUSBAR_ZOOM_SLIDER, percent);
    }
    FrameWindow::OnIdleUpdateCmdUI();
}

// ---- system settings ----

void CMainFrame::OnSystemSettings()
{
    IVeltaSystem* system = theSystem.get();
    if (!system) return;
    // The sheet starts from the view's item-combo switch.
    if (IProjView* control = ActiveControl()) {
        LONG combo = 0;
        control->get_IsItemCombo(&combo);
        system->put_IsItemCombo(combo);
    }
    const HRESULT hr = m_fnSystemProperty ? m_fnSystemProperty(system, hwnd()) : system->ShowProperty(hwnd());
    if (hr != S_OK) return;
    // The defaults are saved before anything is applied: a failure later leaves them saved.
    const platform::Bstr key(strings::kProgramKey);
    system->SaveDefault(key.get());
    ApplySystemSettings();
}

void CMainFrame::ApplySystemSettings()
{
    IVeltaSystem* system = theSystem.get();
    if (!system) return;
    IProjView* control = ActiveControl();
    if (control) {
        LONG combo = 0;
        system->get_IsItemCombo(&combo);
        control->put_IsItemCombo(combo);
    }
    CVeltaXView* view = ActiveNetworkView();
    IPlanwork* project = view ? view->project() : nullptr;

    // The print-form view takes the new form defaults; the project's own copy of the settings
    // takes the form font.
    ComPtr<ITablonSystem> tablon_system;
    system->QueryInterface(IID_ITablonSystem, tablon_system.put_void());
    if (ITablonView* form = m_wndFormView.Control(); form && IsWindow(m_wndFormView.hwnd()) && tablon_system) {
        ComPtr<IUnknown> unknown;
        tablon_system->QueryInterface(IID_IUnknown, unknown.put_void());
        form->SetTablonSystemData(unknown.get());
        ComPtr<IVeltaSystem> own;
        ComPtr<ITablonSystem> own_tablon;
        if (project) project->QueryInterface(IID_IVeltaSystem, own.put_void());
        if (own) own->QueryInterface(IID_ITablonSystem, own_tablon.put_void());
        if (own_tablon) {
            ComPtr<IFontDisp> font;
            if (SUCCEEDED(tablon_system->get_FormFont(font.put())) && font) own_tablon->put_FormFont(font.get());
        }
    }

    if (project) {
        project->NotifyChanged();
    } else if (CVeltaXApp* app = theApp()) {
        // Without a project the default activity line style is the first box attribute's.
        SHORT style = 0;
        ComPtr<IVeltaDrawAttr> attributes;
        system->QueryInterface(IID_IVeltaDrawAttr, attributes.put_void());
        IUnknown* box = nullptr;  // lent by the attributes
        ComPtr<IQRect2> rect;
        if (attributes && SUCCEEDED(attributes->get_QRects(0, &box)) && box)
            box->QueryInterface(IID_IQRect2, rect.put_void());
        if (!rect || FAILED(rect->get_LineStyle(&style)) || style < 0 || style > 5) style = 0;
        app->m_nLineStyleCmd = static_cast<int>(ID_LINE_STYLE_FIRST) + style;
        if (control) control->put_LineStyle(style);
    }
    RecalcLayout();
}

void CMainFrame::OnHolidayMasters(UINT id)
{
    IVeltaSystem* system = theSystem.get();
    if (!system) return;
    if (id == ID_FILE_DEFAULT_WEEK)
        system->DoOrganizeWMasterLib(hwnd());
    else
        system->DoOrganizeYMasterLib(hwnd());
}

LRESULT CMainFrame::OnDocumentUpdate()
{
    CVeltaXView* view = ActiveNetworkView();
    IPlanwork* project = view ? view->project() : nullptr;
    if (!project) return -1;
    project->RequestNotify(nullptr, -1);
    return 0;
}

}  // namespace veltax
