#pragma once
// The docking panes that each host one component control drawing a view of the open project by
// itself: the outline pane (outline view control), the graph pane (resource graph control) and
// the print settings pane (project print panel). The panes do not listen to the project: the
// controls follow its change notices once bound. The main frame binds and unbinds them.
//
// A pane whose control cannot be made (its component is not installed, or the object does not
// answer the control's face) stands empty with its caption, so that the frame's layout, the
// saved pane state and the commands keep working; the control is hosted once it is available.
#include <platform/ui/control_site.h>

#include <memory>

class QObject;

#include "control_pane.h"
#include "host_control_faces.h"
#include "pane_attach.h"

namespace veltax {

// The child window id of the hosted control.
inline constexpr UINT kHostedControlId = 59648;

// What the three panes share: the control's creation by class identifier, the size handling,
// painting and background.
class ControlHostPane : public ControlPane {
public:
    ~ControlHostPane() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnSize(int cx, int cy) override;
    // A pane made hidden gets its control at its first showing.
    void OnShowWindow(bool shown) override;
    void OnSetFocus() override;
    // Offers a key message to the control before the window it is meant for; TRUE when it was
    // consumed.
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;

    // The control's object (lent), null while the pane has none.
    virtual IUnknown* HostedControl() const = 0;
    // Makes the control of a pane that waits to be shown first (nothing for any other).
    void EnsureControl();

    platform::ui::ControlWindow m_wndControl;

protected:
    ControlHostPane() = default;
    // The controls follow the project themselves: the pane keeps no sink of its own.
    HRESULT OnDocumentChanged(DISPID) override { return S_FALSE; }

    virtual const CLSID& control_class() const = 0;
    virtual const char16_t* control_window_name() const = 0;
    // Takes the control's face from the made control; false when it does not answer it.
    virtual bool take_control() = 0;
    // Lets the control go (the outline and graph controls are detached first).
    virtual void release_control() = 0;
    // The control's rectangle in the pane's client area.
    virtual RECT control_rect(const RECT& client) const = 0;
    // After the control was made: the outline and graph bind it to the active project.
    virtual void on_control_made() {}
    // The answer to WM_ERASEBKGND while a control is held.
    virtual LRESULT erase_answer() const = 0;
    // Whether a pane made hidden gets its control only when it first shows.
    virtual bool made_when_shown() const { return false; }

private:
    void make_control();
    // Set while a pane made hidden waits to be shown for its control.
    bool control_due_ = false;
};

// The outline and graph panes: binding with the active project, the property pane's layer
// category with the focus, the wheel to the control, repainting the frame when closed.
class ViewControlPane : public ControlHostPane, public ProjectPaneLink {
public:
    ViewControlPane();
    ~ViewControlPane() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnShowWindow(bool shown) override;
    void OnSetFocus() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Detaches the control, then binds it to the project of the main window's active document
    // (left detached without a main window, active document or project).
    void AttachDocument();

    // ---- as the main frame's binding sees the pane ----
    bool HasWindow() const override;
    void Attach(platform::frame::Document* doc, IUnknown* project) override;
    void Detach() override;

protected:
    RECT control_rect(const RECT& client) const override;
    LRESULT erase_answer() const override { return TRUE; }
    // The outline and graph controls only draw the project: they come with the pane's showing,
    // bound to the active project then.
    bool made_when_shown() const override { return true; }
    void on_control_made() override;
    // The control's own Attach and Detach.
    virtual void control_attach(IUnknown* project) = 0;
    virtual void control_detach() = 0;

private:
    // With a project open, a shown property pane turns to its layer category.
    void show_layer_category();
    // Watches the keyboard focus coming into the pane's control from elsewhere.
    std::unique_ptr<QObject> focus_watch_;
};

// The outline pane アウトライン.
class COutlineView final : public ViewControlPane {
public:
    ~COutlineView() override;
    IUnknown* HostedControl() const override { return m_pOutlineView; }

    IOutlineView* m_pOutlineView = nullptr;  // held

protected:
    const CLSID& control_class() const override { return kOutlineViewClass; }
    const char16_t* control_window_name() const override { return u"OutlineView Control"; }
    bool take_control() override;
    void release_control() override;
    void control_attach(IUnknown* project) override;
    void control_detach() override;
};

// The graph pane 資源／累積線.
class CResView final : public ViewControlPane {
public:
    ~CResView() override;
    IUnknown* HostedControl() const override { return m_pGraph; }

    IQGraph* m_pGraph = nullptr;  // held

protected:
    const CLSID& control_class() const override { return kQGraphClass; }
    const char16_t* control_window_name() const override { return u"QGraph Control"; }
    bool take_control() override;
    void release_control() override;
    void control_attach(IUnknown* project) override;
    void control_detach() override;
};

// The print settings pane 印刷設定 with the project print panel; bound by the main frame only. A
// pane made hidden gets its panel when it first shows or first prints, bound then to the active
// project and the form control as the main frame's binding would have left it.
class CPrintView final : public ControlHostPane, public PrintPanelLink {
public:
    ~CPrintView() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnSetFocus() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    IUnknown* HostedControl() const override { return m_pPrintCtrl; }

    // The panel reads the attached project again (nothing without a panel).
    void Reflesh();
    // Prints with the panel's settings; false when the pane has no panel.
    bool DoPrint();

    // ---- as the main frame's binding sees the pane ----
    bool HasControl() const override;
    void Attach(IUnknown* project) override;
    void SetTablonView(IUnknown* form_control) override;
    void Detach() override;
    void Repaint() override;

    IVeltaXPrintCtrl* m_pPrintCtrl = nullptr;  // held

protected:
    const CLSID& control_class() const override { return kVeltaXPrintCtrlClass; }
    const char16_t* control_window_name() const override { return u"PrintControl"; }
    bool take_control() override;
    void release_control() override;
    RECT control_rect(const RECT& client) const override;
    LRESULT erase_answer() const override { return FALSE; }
    bool made_when_shown() const override { return true; }
    void on_control_made() override;
};

}  // namespace veltax
