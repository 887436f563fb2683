#pragma once
// What the network view host asks of the panes around it in the main frame: the property pane
// that follows clicks, the web companion pane and its browser, the print-form view, the print
// panel and the shell helper. The program's answers come from the main frame (FramePanes);
// a test installs its own with SetViewPanesSource.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <functional>
#include <memory>

namespace veltax {

class CMainFrame;

class ViewPanes {
public:
    virtual ~ViewPanes() = default;

    // ---- the property pane ----
    // Whether the pane's window is enabled, and enabled and visible.
    virtual bool PropertyPaneEnabled() = 0;
    virtual bool PropertyPaneShown() = 0;
    // Switches the pane's category (0 プロジェクト ... 5 カレンダー) with an index (-1: none).
    virtual void ShowPropertyCategory(int category, int index) = 0;
    // The category the pane shows.
    virtual int PropertyCategory() = 0;
    // Shows the pane without a question first.
    virtual void ShowPropertyPane() = 0;

    // ---- the web companion pane ----
    virtual void ShowWebPane() = 0;
    // The browser object that the pane's wrapper holds (a new reference; null when none).
    virtual platform::ComPtr<IUnknown> WebBrowser() = 0;

    // The main frame's shell helper (a new reference; null when none).
    virtual platform::ComPtr<IUnknown> ShellHelper() = 0;

    // ---- the print-form view pane ----
    virtual void FormViewDetach() = 0;
    virtual void FormViewAttach(IUnknown* project) = 0;
    // Hands the view the form defaults of a system object.
    virtual void FormViewSetSystem(IUnknown* system) = 0;
    virtual void FormViewInit(int mode) = 0;

    // ---- the print panel ----
    // The panel reads the project again.
    virtual void PrintPanelRefresh() = 0;
    // Prints with the panel's settings; false when the panel has no control.
    virtual bool PrintPanelPrint() = 0;
    // Shows the print-form pane and the print panel pane.
    virtual void ShowPrintPanes() = 0;

    // The main frame lays itself out and redraws completely.
    virtual void RedrawFrame() = 0;
};

// The program's answers: the main frame's panes. Panes that have no content yet answer nothing.
std::unique_ptr<ViewPanes> MakeFramePanes(CMainFrame* frame);

// Where views get their panes from; answers the source it replaced.
using ViewPanesSource = std::function<std::unique_ptr<ViewPanes>(CMainFrame*)>;
ViewPanesSource SetViewPanesSource(ViewPanesSource source);
// The panes of a frame (from the source in force; null frame gives null).
std::unique_ptr<ViewPanes> PanesOf(CMainFrame* frame);

}  // namespace veltax
