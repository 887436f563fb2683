// Attaching the panes to the active document and detaching them (see pane_attach.h).
#include "pane_attach.h"

#include <platform/frame/view.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <schedra/iplanwork.h>

#include "globals.h"
#include "main_frame.h"
#include "velta_doc.h"

namespace veltax {

namespace {

// Follows the URI scheme grammar: a letter first, then letters, digits, "+", "-" or ".". Only
// ASCII counts, so a full-width letter ends the match.
bool attach_scheme_char(char16_t c, bool first)
{
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first) return letter;
    return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Folds the case of `a` only, so `b` must be given in lower case: "HTTPS" matches u"https", but
// u"HTTPS" as `b` would match nothing.
bool attach_same_text(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

bool AddressMayBeFollowed(std::u16string_view address, bool in_browser_pane)
{
    // An address with control characters could carry more than one request.
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7F) return false;
    const std::size_t colon = address.find(u':');
    if (colon == std::u16string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!attach_scheme_char(address[i], i == 0)) return false;
    const std::u16string_view scheme = address.substr(0, colon);
    // A well-formed scheme is not enough: "localhost:8080" gets this far with the scheme
    // "localhost" and is still refused.
    if (attach_same_text(scheme, u"http") || attach_same_text(scheme, u"https")) return true;
    // The browser pane shows local files and the program's own pages; the desktop would run or
    // open them with whatever program it chose, so it gets neither.
    return in_browser_pane && (attach_same_text(scheme, u"file") || attach_same_text(scheme, u"velta"));
}

// Hands the active view's document and project to each listed pane that has its window. The form
// pane comes before the print panel, which takes the form's control.
void CMainFrame::AttachPanesToDocument()
{
    m_pActiveView = GetActiveView();
    if (!m_pActiveView || !IsWindow(m_pActiveView->hwnd())) return;
    platform::frame::Document* doc = m_pActiveView->GetDocument();
    if (!doc) doc = GetActiveDocument();
    if (!doc) return;
    platform::ComPtr<IUnknown> project;
    // `project` stays null for another document class or a document without a plan; the panes are
    // attached all the same and must accept null. The reference taken here lasts until the
    // function returns.
    if (auto* vdoc = dynamic_cast<CVeltaXDoc*>(doc); vdoc && vdoc->m_pPlanwork)
        vdoc->m_pPlanwork->QueryInterface(IID_IUnknown, project.put_void());
    FramePaneLinks& links = m_paneLinks;

    if (links.form && links.form->HasWindow()) links.form->Attach(doc, project.get());
    if (links.properties && links.properties->HasWindow()) {
        // An earlier project lets go of the pane (and of its change notices) first.
        if (links.properties->HoldsProject()) links.properties->Detach();
        links.properties->Attach(doc, project.get());
        links.properties->Refresh();
    }
    if (links.acts && links.acts->HasWindow()) links.acts->Attach(doc, project.get());
    if (links.web && links.web->HasWindow()) {
        links.web->Attach(doc, project.get());
        // An empty or refused start page leaves the pane attached without navigating it.
        if (AddressMayBeFollowed(g_webAddresses.StartPage, true)) links.web->Navigate(g_webAddresses.StartPage);
    }
    for (ProjectPaneLink* pane : {links.sub_item, links.graph, links.outline})
        if (pane && pane->HasWindow()) pane->Attach(doc, project.get());
    if (links.print && links.print->HasControl()) {
        links.print->Attach(project.get());
        // Asked for even when the form pane has no window; without a form pane or control the
        // panel gets null, which drops any earlier control.
        platform::ComPtr<IUnknown> form_control = links.form ? links.form->Control() : platform::ComPtr<IUnknown>();
        links.print->SetTablonView(form_control.get());
        links.print->Repaint();
    }
    if (links.refresh_folder) links.refresh_folder();
}

// Needs no live view or document, unlike attaching, so it can also run while the frame is being
// destroyed.
void CMainFrame::DetachPanes()
{
    m_pActiveView = GetActiveView();
    FramePaneLinks& links = m_paneLinks;
    if (links.detach_network) links.detach_network();
    if (links.form && links.form->HasWindow()) links.form->Detach();
    if (links.properties && links.properties->HasWindow()) links.properties->Detach();
    if (links.acts && links.acts->HasWindow()) links.acts->Detach();
    if (links.web && links.web->HasWindow()) links.web->Detach();
    for (ProjectPaneLink* pane : {links.sub_item, links.graph, links.outline})
        if (pane && pane->HasWindow()) pane->Detach();
    if (links.print && links.print->HasControl()) {
        // The panel gives up the form's control before it lets go of the project.
        links.print->SetTablonView(nullptr);
        links.print->Detach();
    }
}

void CMainFrame::OnDestroy()
{
    // Comes before the base class's handling, because a pane whose window is already gone would be
    // skipped and keep its project.
    DetachPanes();
    FrameWindow::OnDestroy();
    // The favourites and web-searches menus go with the frame.
    if (m_menuFavorites) DestroyMenu(m_menuFavorites);
    if (m_menuSearches) DestroyMenu(m_menuSearches);
    // Cleared so that a second call cannot destroy the same menus again.
    m_menuFavorites = m_menuSearches = nullptr;
}

}  // namespace veltax
