// The main frame's panes as the network view host sees them (see velta_view_panes.h).
#include "velta_view_panes.h"

#include <platform/ui/window.h>

#include "main_frame.h"

namespace veltax {

namespace {

// Answers the view's requests by reaching through the frame pointer to the pane members at each
// call, so nothing about a pane's state is cached here. The pointer is not owned, and the frame
// must outlive this object.
class FramePanes final : public ViewPanes {
public:
    explicit FramePanes(CMainFrame* frame) : frame_(frame) {}

    bool PropertyPaneEnabled() override
    {
        // A pane that has no window yet counts as disabled: IsWindow is tested first, so
        // IsWindowEnabled is asked only about a real window.
        const HWND w = frame_->m_wndProperties.hwnd();
        return IsWindow(w) && IsWindowEnabled(w);
    }
    bool PropertyPaneShown() override { return PropertyPaneEnabled() && frame_->m_wndProperties.IsVisible(); }
    void ShowPropertyCategory(int category, int index) override { frame_->m_wndProperties.ShowCategory(category, index); }
    int PropertyCategory() override { return frame_->m_wndProperties.CurrentCategory(); }
    void ShowPropertyPane() override { frame_->ShowPaneEx(&frame_->m_wndProperties, FALSE); }

    void ShowWebPane() override { frame_->ShowPaneEx(&frame_->m_wndWebView, FALSE); }
    // The pane's browser once the pane has made it (it does when first shown).
    platform::ComPtr<IUnknown> WebBrowser() override { return frame_->m_wndWebView.BrowserUnknown(); }
    platform::ComPtr<IUnknown> ShellHelper() override { return frame_->m_pShellHelper; }

    // The print-form pane's control and the print panel, when the panes have them.
    void FormViewDetach() override
    {
        // The control pointer is read anew on every call; while it is null the four FormView calls
        // do nothing and report nothing.
        if (ITablonView* view = frame_->m_wndFormView.m_pTablonView) view->Detach();
    }
    void FormViewAttach(IUnknown* project) override
    {
        if (ITablonView* view = frame_->m_wndFormView.m_pTablonView) view->Attach(project);
    }
    void FormViewSetSystem(IUnknown* system) override
    {
        if (ITablonView* view = frame_->m_wndFormView.m_pTablonView) view->SetTablonSystemData(system);
    }
    void FormViewInit(int mode) override
    {
        if (ITablonView* view = frame_->m_wndFormView.m_pTablonView) view->ViewInit(static_cast<SHORT>(mode));
    }
    void PrintPanelRefresh() override { frame_->m_wndPrintView.Reflesh(); }
    bool PrintPanelPrint() override { return frame_->m_wndPrintView.DoPrint(); }
    void ShowPrintPanes() override
    {
        frame_->ShowPaneEx(&frame_->m_wndFormView, FALSE);
        frame_->ShowPaneEx(&frame_->m_wndPrintView, FALSE);
    }

    void RedrawFrame() override { frame_->RepaintFrame(); }

private:
    CMainFrame* frame_;
};

ViewPanesSource& panes_source()
{
    // Created on the first call and shared by every caller; both PanesOf and SetViewPanesSource go
    // through this one variable.
    static ViewPanesSource source = MakeFramePanes;
    return source;
}

}  // namespace

std::unique_ptr<ViewPanes> MakeFramePanes(CMainFrame* frame)
{
    return frame ? std::make_unique<FramePanes>(frame) : nullptr;
}

ViewPanesSource SetViewPanesSource(ViewPanesSource source)
{
    ViewPanesSource before = std::move(panes_source());
    // An empty source restores MakeFramePanes, so the stored function can be called without a
    // check. The previous one was moved out just before, which lets a test put it back afterwards.
    panes_source() = source ? std::move(source) : ViewPanesSource(MakeFramePanes);
    return before;
}

std::unique_ptr<ViewPanes> PanesOf(CMainFrame* frame)
{
    // An installed source is not called for a null frame.
    return frame ? panes_source()(frame) : nullptr;
}

}  // namespace veltax
