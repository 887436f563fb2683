// The document window (see child_frame.h).
#include "child_frame.h"

#include <QSplitter>
#include <QTimer>

#include "main_frame.h"
#include "rostelx_doc.h"
#include "rostelx_views.h"
#include "web_view.h"

#include <algorithm>

namespace rostelx {

namespace {
// Builds a document window from two nested splitters and hands out its views by their cells.
// OnCreateClient puts the tree in the outer splitter's left cell and the inner splitter, list
// above web view, in the right one; the accessors name the same cells, so both must change
// together. Activating the window points the property pane and the zoom display at its document.
constexpr int kTreeWidth = 200;
constexpr int kListHeight = 300;
}  // namespace

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;

BOOL CChildFrame::OnCreateClient(platform::frame::DocTemplate*, platform::frame::Document* doc)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, std::make_unique<CRostelXView>(), SIZE{200, 100}, doc)) return FALSE;
    // The nested splitter fills row 0, column 1 of the outer one and has two rows and one column.
    m_pInner = m_wndSplitter.CreateNestedStatic(0, 1, 2, 1);
    if (!m_pInner) return FALSE;
    if (!m_pInner->CreateView(0, 0, std::make_unique<CRostelListView>(), SIZE{100, 300}, doc) ||
        !m_pInner->CreateView(1, 0, std::make_unique<CWebView>(), SIZE{0, 0}, doc))
        return FALSE;
    m_wndSplitter.SetActivePane(0, 0);
    return TRUE;
}

void CChildFrame::InitialUpdateFrame(platform::frame::Document* doc, BOOL make_visible)
{
    // The timer below has the splitter as its context, so its call is dropped if the splitter is
    // destroyed first.
    ChildFrame::InitialUpdateFrame(doc, make_visible);
    // The window gets its first size while it is still outside the tabs, too small for the
    // panes' first sizes: they are given again once it is laid out in its tab.
    QTimer::singleShot(0, m_wndSplitter.splitter(), [this] { apply_first_sizes(); });
}

void CChildFrame::apply_first_sizes()
{
    // An outer width of 1000 gives 200 and 800; below 200 the right side is asked for 0, not a
    // negative size.
    if (QSplitter* outer = m_wndSplitter.splitter(); outer && outer->count() == 2)
        outer->setSizes({kTreeWidth, std::max(0, outer->width() - kTreeWidth)});
    if (QSplitter* inner = m_pInner ? m_pInner->splitter() : nullptr; inner && inner->count() == 2)
        inner->setSizes({kListHeight, std::max(0, inner->height() - kListHeight)});
}

CRostelXDoc* CChildFrame::document() const
{
    return dynamic_cast<CRostelXDoc*>(GetActiveDocument());
}

CRostelXView* CChildFrame::tree_view() const
{
    return dynamic_cast<CRostelXView*>(m_wndSplitter.GetView(0, 0));
}

CRostelListView* CChildFrame::list_view() const
{
    return m_pInner ? dynamic_cast<CRostelListView*>(m_pInner->GetView(0, 0)) : nullptr;
}

CWebView* CChildFrame::web_view() const
{
    return m_pInner ? dynamic_cast<CWebView*>(m_pInner->GetView(1, 0)) : nullptr;
}

void CChildFrame::OnMDIActivate(BOOL activate, platform::frame::ChildFrame* activated,
                                platform::frame::ChildFrame* deactivated)
{
    ChildFrame::OnMDIActivate(activate, activated, deactivated);
    // A window losing activation leaves the pane and the zoom alone.
    if (!activate) return;
    CMainFrame* main = MainFrame();
    CRostelXDoc* doc = document();
    // A null document is passed on too, so the pane does not stay with the previous window's.
    if (main) main->m_wndProperties.AttachDocument(doc);
    // Every listener refreshes from the document now shown.
    if (doc && doc->m_pItemDocument) doc->m_pItemDocument->RequestNotify(nullptr, static_cast<ULONG>(-1), nullptr);
    if (main) main->ShowZoom(web_view() ? web_view()->m_nZoom : 100);
}

void CChildFrame::ResetViews()
{
    if (CRostelXView* tree = tree_view()) tree->OnInitialUpdate();
    if (CRostelListView* list = list_view()) list->OnInitialUpdate();
}

}  // namespace rostelx
