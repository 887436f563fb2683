// The form window (see child_frame.h).
#include "child_frame.h"

#include <platform/frame/command.h>
#include <platform/ui/window.h>

#include "main_frame.h"
#include "tablonx_ids.h"
#include "tablonx_view.h"

namespace tablonx {

CChildFrame::CChildFrame()
{
    // The preview's keys: handled only while a preview is shown, else the view's print runs.
    const auto preview_command = [this](UINT posted) {
        // One factory serves both registrations: the returned handler keeps its own copy of the
        // preview command to post, ID_PREVIEW_PRINT for the print ids and ID_PREVIEW_CLOSE for the
        // preview id.
        return [this, posted](UINT) -> BOOL {
            if (!m_bPreview) return FALSE;
            // Posted rather than sent, so the preview acts from the message queue after this
            // routing has returned.
            PostMessage(hwnd(), WM_COMMAND, MAKEWPARAM(posted, 0), 0);
            return TRUE;
        };
    };
    on_command_ex(ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, preview_command(ID_PREVIEW_PRINT));
    on_command_ex(ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, preview_command(ID_PREVIEW_CLOSE));
    // The posted commands go on to the preview's window, where its print and close buttons act.
    for (UINT id : {ID_PREVIEW_PRINT, ID_PREVIEW_CLOSE})
        on_command(id, [this, id] {
            // The handle was stored earlier through SetPreviewWindow and can outlast its window,
            // so it is tested when the command arrives.
            if (m_hPreview && IsWindow(m_hPreview)) PostMessage(m_hPreview, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        });
    on_update(ID_FILE_PRINT_PREVIEW, [this](platform::frame::CommandUI& ui) {
        ui.SetCheck(m_bPreview ? 1 : 0);
        if (!m_bPreview) ui.ContinueRouting();
    });
}

BOOL CChildFrame::OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui)
{
    const bool preview_key = id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW;
    // Only these three ids under a shown preview skip ahead; anything dispatch_own declines still
    // takes the base routing.
    if (m_bPreview && preview_key && dispatch_own(id, code, ui)) return TRUE;
    return platform::frame::ChildFrame::OnCmdMsg(id, code, ui);
}

CTablonXView* CChildFrame::form_view() const
{
    // Null when there is no active view and also when it is of another class, so callers have to
    // test the result.
    return dynamic_cast<CTablonXView*>(GetActiveView());
}

void CChildFrame::OnMDIActivate(BOOL activate, platform::frame::ChildFrame* activated,
                                platform::frame::ChildFrame* deactivated)
{
    platform::frame::ChildFrame::OnMDIActivate(activate, activated, deactivated);
    CMainFrame* main = MainFrame();
    if (!main) return;
    CTablonXView* view = form_view();
    if (activate) {
        // Without a form view both arguments are null, and AttachView then detaches the print
        // panel instead of leaving it on the previous form.
        main->AttachView(view ? view->m_pTablonView : nullptr, view ? view->m_MultiSel.get() : nullptr);
        // The list and the grid boxes read the form just attached, so they follow AttachView.
        main->m_wndProperties.RebuildPropertyList();
        main->SyncGridCombos();
    } else {
        main->m_wndProperties.Detach();
        if (main->m_wndClassView.m_pPrintCtrl) {
            main->m_wndClassView.m_pPrintCtrl->SetTablonView(nullptr);
            main->m_wndClassView.m_pPrintCtrl->Detach();
            main->m_wndClassView.m_pPrintCtrl->Refresh();
        }
    }
}

}  // namespace tablonx
