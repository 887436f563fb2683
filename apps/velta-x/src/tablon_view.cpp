// The print-form view pane (see tablon_view.h): creation, attachment with the printer service
// swap, the change sink and the selection test, layout, showing, focus, wheel and keyboard.
// The command handlers are in tablon_view_commands.cpp.
#include "tablon_view.h"

#include <platform/com/ole_control.h>
#include <platform/frame/app.h>
#include <platform/frame/command_bar.h>
#include <platform/ui/control.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <span>

#include "globals.h"
#include "main_frame.h"
#include "tablon_view_strings.h"
#include "velta_doc.h"
#include "velta_view_panes.h"

namespace veltax {

using platform::ComPtr;

namespace {

// The two numbers index different things: this one goes to the property pane's
// ShowPropertyCategory, the next one to the command bar's GetCategory, both in OnSetFocus.
constexpr int kTablonCategoryFormat = 1;
constexpr int kTablonDesignCategory = 3;

// The cast gives null when there is no main window or it is of another class, so callers test the
// result.
CMainFrame* tablon_main_frame()
{
    return dynamic_cast<CMainFrame*>(PaneMainWindow());
}

}  // namespace

// The project of the main window's active document; null without one.
IPlanwork* TablonActiveProject()
{
    platform::frame::FrameWindow* main = PaneMainWindow();
    auto* doc = main ? dynamic_cast<CVeltaXDoc*>(main->GetActiveDocument()) : nullptr;
    // A plain pointer out of the document's own smart pointer: a caller that keeps it beyond the
    // call must take its own reference.
    return doc ? doc->m_pPlanwork.get() : nullptr;
}

IUnknown* FormPrinterService()
{
    // Control() is called for its side effect, and its result is dropped: a control made at this
    // point attaches the document, and that sets thePrinterService. The variable is read again
    // afterwards and may still be null.
    if (!thePrinterService)
        if (CMainFrame* main = tablon_main_frame()) main->m_wndFormView.Control();
    return thePrinterService.get();
}

HRESULT CTablonView::OnDocumentChanged(DISPID dispid)
{
    switch (dispid) {
    case -12:
    case -10:
    case -1:
    case 5:
        // The selection test stands first on purpose: it also brings the m_MultiSel record up to
        // date, which must happen for a hidden pane too. Just the form controls' refresh depends
        // on visibility.
        if (HasSelectionChanged() && IsWindow(hwnd()) && IsWindowVisible(hwnd()))
            refresh_form_controls();
        return S_OK;
    case -2:
        // The project closes: the pane lets the control go for good.
        UnadviseDocumentSink();
        // The print commands lose the service of the control let go with the project.
        if (m_pTablonView && thePrinterService) {
            // The service is given up only if it is this control's own; one set by another control
            // stays. This has to come before drop_control, after which the control can no longer
            // be asked.
            ComPtr<IUnknown> service;
            if (SUCCEEDED(m_pTablonView->get_PrintService(service.put())) && service &&
                platform::same_object(service.get(), thePrinterService.get()))
                thePrinterService = nullptr;
        }
        drop_control(false);
        if (IsWindow(hwnd())) RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
        return S_OK;
    default:
        return S_FALSE;
    }
}

CTablonView::CTablonView() : m_MultiSel(CMultiSelDrawObj::make())
{
    m_choices = default_choices();
    register_commands();
}

// After WM_DESTROY the control is already gone, and drop_control then merely clears the selection
// record again.
CTablonView::~CTablonView()
{
    UnadviseDocumentSink();
    drop_control(false);
}

// ---- creation ----

void CTablonView::create_toolbars()
{
    const HWND self = hwnd();
    // Fills one bar from a button table. An entry with id 0 keeps its place in the id list but
    // gets no picture and no text: ids 10, 0, 11 give three ids and two glyphs. A bar that cannot
    // be created is left out, and OnSize skips it.
    const auto load = [&](platform::frame::ToolBar& bar, UINT id, std::span<const tablon_text::TablonButton> buttons,
                          int image_size) {
        if (!bar.Create(self, self, this, frame(), id)) return;
        std::vector<UINT> ids;
        std::vector<FormGlyph> glyphs;
        for (const tablon_text::TablonButton& button : buttons) {
            ids.push_back(button.id);
            if (button.id) glyphs.push_back(button.glyph);
        }
        // The bar keeps copies of the pictures.
        HIMAGELIST images = MakeFormToolImages(glyphs, image_size);
        bar.LoadToolBar(ids, images);
        ImageList_Destroy(images);
        for (const tablon_text::TablonButton& button : buttons) {
            if (!button.id) continue;
            bar.SetButtonText(button.id, button.text);
            bar.SetButtonTooltip(button.id, button.text);
        }
    };
    load(m_wndFormToolBar, kTablonToolBarId, tablon_text::kToolButtons, tablon_text::kToolImageSize);
    load(m_wndFormStatusBar, kTablonStatusBarId, tablon_text::kStatusButtons, tablon_text::kStatusImageSize);
}

int CTablonView::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    platform::ui::set_pre_translate(hwnd(), [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
    // Hidden, the pane shows nothing: its control (and the form library behind it) waits for the
    // first need.
    if (!IsWindowVisible(hwnd())) {
        control_due_ = true;
        return 0;
    }
    // A missing control is not an error: the pane is created all the same and 0 is returned.
    make_control();
    return 0;
}

// Makes a control that was put off while the pane was hidden, then returns it. The pointer is
// lent, not handed over, and is null when the control could not be made or was dropped with its
// project.
ITablonView* CTablonView::Control()
{
    if (control_due_ && IsWindow(hwnd())) make_control();
    return m_pTablonView;
}

void CTablonView::make_control()
{
    // Cleared first, so a call to Control() during the creation below does not start a second one,
    // and a failed creation is not tried again.
    control_due_ = false;
    const HWND self = hwnd();
    create_toolbars();

    RECT client{};
    GetClientRect(self, &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
    if (SUCCEEDED(m_wndTablonView.CreateControl(kTablonViewClass, u"", style, client, self, kTablonControlId))) {
        // detach hands the reference to the raw member; drop_control releases it.
        if (ComPtr<ITablonView> view = m_wndTablonView.control<ITablonView>()) m_pTablonView = view.detach();
    }
    if (!m_pTablonView) {
        // The form view control is not available: the pane stays, empty, with its commands off.
        m_wndTablonView.DestroyWindow();
    } else {
        m_pTablonView->ViewInit(0);
        // Editing starts switched off; AttachDocument turns it on once a project is attached.
        m_pTablonView->put_CanEdit(0);
        m_pTablonView->put_Grid(0);
        m_pTablonView->put_CenterLine(0);
        m_pTablonView->put_CursorPosition(0);
        m_pTablonView->put_MultiPaper(1);
        m_pTablonView->put_PrinterOffset(0);
        // The record gets its view before it is updated. It is marked dirty first, as
        // HasSelectionChanged also does when it wants the selection taken anew.
        m_MultiSel->SetView(m_pTablonView);
        m_MultiSel->MarkDirty();
        m_MultiSel->UpdateSelection();
    }
    // The toolbars and the control may have come into being long after the pane got its size, so
    // the layout is run by hand with the current client area.
    OnSize(client.right - client.left, client.bottom - client.top);
    AttachDocument();
}

// WM_DESTROY passes true, so the control also detaches its document and settings before it is
// released. The closing project and the destructor pass false and go straight to the release.
void CTablonView::drop_control(bool detach)
{
    // The record forgets its elements and its view first, so that it does not refer to a control
    // released further down.
    if (m_MultiSel) {
        m_MultiSel->Clear();
        m_MultiSel->SetView(nullptr);
    }
    // Makes repeated calls harmless, as the closing project, WM_DESTROY and the destructor can
    // each come here in turn.
    if (!m_pTablonView) return;
    m_pTablonView->ViewInit(1);
    if (detach) {
        m_pTablonView->Detach();
        m_pTablonView->DetachAttr();
    }
    m_pTablonView->Release();
    m_pTablonView = nullptr;
}

// ---- attachment ----

void CTablonView::AttachDocument()
{
    ITablonView* view = m_pTablonView;
    if (!view) return;
    // Without a project the control stays as this call leaves it; with one, ViewInit(0) follows
    // before anything is attached.
    view->ViewInit(1);
    if (IPlanwork* project = TablonActiveProject()) {
        view->ViewInit(0);
        // The system data is optional: without theSystem, or if it lacks the interface, the form
        // is attached without it.
        if (theSystem) {
            ComPtr<ITablonSystem> system;
            ComPtr<IUnknown> system_unknown;
            if (SUCCEEDED(theSystem->QueryInterface(IID_ITablonSystem, system.put_void())) && system &&
                SUCCEEDED(system->QueryInterface(IID_IUnknown, system_unknown.put_void())))
                view->SetTablonSystemData(system_unknown.get());
        }
        // The settings object is the view's own, asked for as ITablonImpl and handed back by its
        // IUnknown. It is attached ahead of the project.
        ComPtr<ITablonImpl> settings;
        ComPtr<IUnknown> settings_unknown;
        if (SUCCEEDED(view->QueryInterface(IID_ITablonImpl, settings.put_void())) && settings &&
            SUCCEEDED(settings->QueryInterface(IID_IUnknown, settings_unknown.put_void())))
            view->AttachAttr(settings_unknown.get());
        ComPtr<IUnknown> doc;
        project->QueryInterface(IID_IUnknown, doc.put_void());
        view->Attach(doc.get());
        view->put_CanEdit(1);
        invalidate_control();

        // The print commands use the service of the control showing the open project's form.
        ComPtr<IUnknown> service_unknown;
        ComPtr<ISpooleryService> service;
        if (SUCCEEDED(view->get_PrintService(service_unknown.put())) && service_unknown)
            service_unknown->QueryInterface(IID_ISpooleryService, service.put_void());
        // Cleared before the new value is tested, so a control that offers no service leaves null
        // and not the service of an earlier control.
        thePrinterService = nullptr;
        if (service) thePrinterService = ComPtr<IUnknown>(static_cast<IUnknown*>(service.get()));
    } else {
        invalidate_control();
        thePrinterService = nullptr;
    }
    // Comes last because the sink listens to the form document, which is asked from the control
    // after Attach.
    AdviseDocumentSink();
}

void CTablonView::UnadviseDocumentSink()
{
    unadvise_sink();
}

// Listens to the form document held by the control, not to the project. The old connection ends
// before the checks, so S_FALSE means that the pane now listens to nothing.
HRESULT CTablonView::AdviseDocumentSink()
{
    UnadviseDocumentSink();
    if (!m_pTablonView) return S_FALSE;
    ComPtr<IUnknown> held;
    if (FAILED(m_pTablonView->get_TablonDocument(held.put())) || !held) return S_FALSE;
    ComPtr<ITablonDocument> form;
    ComPtr<IUnknown> form_unknown;
    if (FAILED(held->QueryInterface(IID_ITablonDocument, form.put_void())) || !form ||
        FAILED(form->QueryInterface(IID_IUnknown, form_unknown.put_void())) || !form_unknown)
        return S_FALSE;
    return advise_sink(form_unknown.get());
}

// ---- the selection ----

bool CTablonView::HasSelectionChanged()
{
    if (!PaneMainWindow()) return false;
    // Without a control the answer is true, so callers refresh and show that nothing is selected.
    if (!m_pTablonView) return true;
    SHORT count = 0;
    if (FAILED(m_pTablonView->get_SelCount(&count)) || count < 0) return false;
    // With fewer than two elements selected the answer stays true and the record is rebuilt each
    // time; the comparison is made just for multiple selections.
    bool changed = true;
    if (count >= 2) {
        ITablonView* view = m_MultiSel->view();
        SHORT again = 0;
        if (view) view->get_SelCount(&again);
        const auto& items = m_MultiSel->items();
        // The view's count must equal the recorded count and the item vector must be long enough,
        // which also keeps the index in the loop within range. With 3 selected and 3 recorded,
        // indexes 0 to 2 are compared; with 3 against 2 the selection counts as changed without a
        // comparison.
        if (again == m_MultiSel->count() && static_cast<std::size_t>(std::max<SHORT>(again, 0)) <= items.size()) {
            changed = false;
            for (SHORT i = 0; i < again && !changed; ++i) {
                IUnknown* selected = nullptr;  // lent by the view
                ComPtr<IQDrawObj> item;
                if (view->Selections(i, &selected) == S_OK && selected)
                    selected->QueryInterface(IID_IQDrawObj, item.put_void());
                // Compares interface pointers position by position and stops at the first
                // difference, so the same elements in another order count as a change.
                changed = item.get() != items[static_cast<std::size_t>(i)].get();
            }
        }
    }
    if (!changed) {
        // The same elements: a value changed through the record since is read again.
        m_MultiSel->UpdateSelection();
        return false;
    }
    m_MultiSel->MarkDirty();
    m_MultiSel->UpdateSelection();
    return true;
}

void CTablonView::refresh_form_controls()
{
    if (m_fnRefreshFormControls) m_fnRefreshFormControls();
}

void CTablonView::RefreshView()
{
    const HWND control = m_wndTablonView.hwnd();
    // HasSelectionChanged stands last because it updates the record: for a hidden control it is
    // not run, and the change is still there to be found later.
    if (!IsWindow(control) || !IsWindowVisible(control) || !HasSelectionChanged()) return;
    refresh_form_controls();
    InvalidateRect(control, nullptr, TRUE);
}

void CTablonView::invalidate_control()
{
    if (IsWindow(m_wndTablonView.hwnd())) InvalidateRect(m_wndTablonView.hwnd(), nullptr, TRUE);
}

void CTablonView::invalidate_pane()
{
    if (IsWindow(hwnd())) InvalidateRect(hwnd(), nullptr, TRUE);
}

// ---- layout, showing, focus ----

void CTablonView::OnSize(int cx, int cy)
{
    // A bar that does not exist counts as height 0. For a pane of 300 x 400 with bars of 28 and
    // 24, the lower bar goes to y 376 and the control to (-1, 27) with size 302 x 350. If the
    // height is just 40, max keeps the lower bar at 28, below the upper one, and the control
    // shrinks to a height of 2.
    int top = 0, bottom = 0;
    if (IsWindow(m_wndFormToolBar.hwnd())) {
        top = m_wndFormToolBar.CalcFixedHeight();
        MoveWindow(m_wndFormToolBar.hwnd(), 0, 0, cx, top, TRUE);
    }
    if (IsWindow(m_wndFormStatusBar.hwnd())) {
        bottom = m_wndFormStatusBar.CalcFixedHeight();
        MoveWindow(m_wndFormStatusBar.hwnd(), 0, std::max(top, cy - bottom), cx, bottom, TRUE);
    }
    // The control's border lies just outside the pane's client area.
    if (IsWindow(m_wndTablonView.hwnd()))
        MoveWindow(m_wndTablonView.hwnd(), -1, top - 1, cx + 2, std::max(0, cy - top - bottom) + 2, TRUE);
}

void CTablonView::OnShowWindow(bool shown)
{
    // Comes before the test of m_pTablonView, since the first showing is what creates a postponed
    // control.
    if (shown) Control();
    if (m_pTablonView) {
        m_pTablonView->put_IsDraw(shown ? 1 : 0);
        if (shown) m_pTablonView->Refresh();
    }
    if (shown) fit_shown_size();
}

void CTablonView::OnSetFocus()
{
    CMainFrame* main = tablon_main_frame();
    if (!main || !TablonActiveProject()) return;
    // Editing the form brings the command bar's design tab.
    if (platform::frame::CommandCategory* design = main->m_wndRibbonBar.GetCategory(kTablonDesignCategory))
        main->m_wndRibbonBar.SetActiveCategory(design);
    main->RepaintFrame();
    // The property pane is switched to the format category if it is enabled and already showing;
    // taking the focus does not open it.
    if (std::unique_ptr<ViewPanes> panes = PanesOf(main);
        panes && panes->PropertyPaneEnabled() && panes->PropertyPaneShown())
        panes->ShowPropertyCategory(kTablonCategoryFormat, -1);
}

// ---- messages ----

LRESULT CTablonView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // With a control present, 1 reports the background as erased, so it is not painted under the
    // control. An empty pane leaves the erasing to the base class.
    case WM_ERASEBKGND:
        if (m_pTablonView) return 1;
        break;
    case WM_MOUSEWHEEL:
        // A wheel message that is not forwarded goes on to the base class, and the zoom display
        // stays as it is.
        if (forward_wheel(m_pTablonView, wp, lp)) {
            // The wheel zooms the form: the main frame shows the control's new scale.
            SHORT scale = 0;
            if (m_pTablonView && SUCCEEDED(m_pTablonView->get_Scale(&scale)))
                if (CMainFrame* main = tablon_main_frame()) main->SetZoom(scale);
            return 0;
        }
        break;
    // Closing ends the listening but keeps the control; that is let go in WM_DESTROY.
    case WM_CLOSE:
        UnadviseDocumentSink();
        if (CMainFrame* main = tablon_main_frame()) main->RepaintFrame();
        break;
    case WM_DESTROY:
        // The pane goes with the main frame: laying out a frame that is being torn down would
        // touch its dying windows, so only the control is let go here.
        control_due_ = false;
        // The order matters: the sink goes while the form document is still attached, then the
        // control is detached and released, and its host window is destroyed last.
        UnadviseDocumentSink();
        drop_control(true);
        m_wndTablonView.DestroyWindow();
        break;
    default:
        break;
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

BOOL CTablonView::PreTranslateMessage(MSG* msg)
{
    if (!msg) return FALSE;
    // The control gets the key first, so a shortcut that it handles itself does not reach the
    // program's accelerator table.
    if (m_pTablonView) {
        ComPtr<IOleInPlaceActiveObject> active;
        m_pTablonView->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
        if (active && active->TranslateAccelerator(msg) == S_OK) return TRUE;
    }
    // The program's shortcuts, with the pane receiving the command so its own handlers answer.
    if (platform::frame::FrameWindow* main = PaneMainWindow(); main && main->accelerators())
        if (TranslateAccelerator(hwnd(), main->accelerators(), msg)) return TRUE;
    return FALSE;
}

}  // namespace veltax
