#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/mdi.h>
#include <platform/frame/view.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QFileInfo>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "text.h"

namespace platform::frame {

// ---- main frame ----

MDIFrameWindow::MDIFrameWindow() = default;

MDIFrameWindow::~MDIFrameWindow()
{
    // Document windows still open go now, before the main window takes their widgets with it.
    closing_ = true;
    const auto children = children_;
    for (ChildFrame* c : children) {
        c->DestroyWindow();
        c->mdi_ = nullptr;
    }
    children_.clear();
    active_ = nullptr;
}

BOOL MDIFrameWindow::OnCreateClient(DocTemplate*, Document*)
{
    tabs_ = new QTabWidget(main_window());
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    tabs_->setElideMode(Qt::ElideMiddle);
    main_window()->setCentralWidget(tabs_);
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int) { current_changed(); });
    // A tab's close button closes that document window the way its own close command would:
    // its document is asked to save first.
    QObject::connect(tabs_, &QTabWidget::tabCloseRequested, tabs_, [this](int index) {
        for (ChildFrame* c : children_)
            if (tabs_->widget(index) == c->main_window()) {
                c->OnClose();
                return;
            }
    });
    return TRUE;
}

LRESULT MDIFrameWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) closing_ = true;
    return FrameWindow::WindowProc(msg, wp, lp);
}

std::vector<ChildFrame*> MDIFrameWindow::child_frames() const
{
    std::vector<ChildFrame*> out;
    if (!tabs_) return out;
    for (int i = 0; i < tabs_->count(); ++i)
        for (ChildFrame* c : children_)
            if (tabs_->widget(i) == c->main_window()) out.push_back(c);
    return out;
}

void MDIFrameWindow::MDIActivate(ChildFrame* child)
{
    if (!tabs_ || !child || std::find(children_.begin(), children_.end(), child) == children_.end()) return;
    tabs_->setCurrentWidget(child->main_window());
    current_changed();  // no change of the current tab when it already was: nothing happens then
}

BOOL MDIFrameWindow::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    if (active_ && active_->OnCmdMsg(id, code, ui)) return TRUE;
    if (dispatch_own(id, code, ui)) return TRUE;
    Application* app = Application::current();
    return app && app->OnCmdMsg(id, code, ui);
}

void MDIFrameWindow::OnMDIChildActivate(ChildFrame*, ChildFrame*) {}

ChildFrame* MDIFrameWindow::OnWindowNew()
{
    Document* doc = active_ ? active_->GetActiveDocument() : nullptr;
    auto* multi = doc ? dynamic_cast<MultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    return multi ? dynamic_cast<ChildFrame*>(multi->OpenNewWindow(doc)) : nullptr;
}

void MDIFrameWindow::add_child(ChildFrame* child)
{
    if (!tabs_ || std::find(children_.begin(), children_.end(), child) != children_.end()) return;
    children_.push_back(child);
    Document* doc = child->GetActiveDocument();
    tabs_->addTab(child->main_window(), detail::qstr(doc ? child->window_title(*doc) : std::u16string()));
    tabs_->setCurrentWidget(child->main_window());
    current_changed();
}

void MDIFrameWindow::remove_child(ChildFrame* child)
{
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    const bool was_active = active_ == child;
    if (was_active) {
        // The window going away hears that it is no longer active; the routing leaves its view.
        active_ = nullptr;
        SetActiveView(nullptr);
        if (!closing_) child->OnMDIActivate(FALSE, nullptr, child);
    }
    if (tabs_) {
        const int index = tabs_->indexOf(child->main_window());
        if (index >= 0) tabs_->removeTab(index);
    }
    if (closing_) return;
    current_changed();
    if (was_active && !active_) {
        // The last window went: the main frame is told there is none, and its caption shows so.
        OnMDIChildActivate(nullptr, child);
        OnUpdateFrameTitle();
    }
}

void MDIFrameWindow::OnIdleUpdateCmdUI()
{
    // The caption and the tabs show the same documents' marks: each document is asked once.
    const ModifiedAskedOnce asked_once;
    FrameWindow::OnIdleUpdateCmdUI();
    const Application* app = Application::current();
    if (closing_ || !app || !app->m_bShowModifiedMark) return;
    // An edit or a save changes the mark of the document's tabs (and the caption).
    for (ChildFrame* child : std::vector<ChildFrame*>(children_))
        child_title_changed(child);
}

void MDIFrameWindow::child_title_changed(ChildFrame* child)
{
    if (!tabs_) return;
    const int index = tabs_->indexOf(child->main_window());
    Document* doc = child->GetActiveDocument();
    if (index >= 0) {
        const QString title = detail::qstr(doc ? child->window_title(*doc) : std::u16string());
        if (tabs_->tabText(index) != title) tabs_->setTabText(index, title);
    }
    if (child == active_) OnUpdateFrameTitle();
}

void MDIFrameWindow::current_changed()
{
    if (closing_ || !tabs_) return;
    ChildFrame* now = nullptr;
    for (ChildFrame* c : children_)
        if (tabs_->currentWidget() == c->main_window()) now = c;
    if (now == active_) return;
    ChildFrame* before = active_;
    active_ = now;
    SetActiveView(now ? now->GetActiveView() : nullptr);
    // File dialogs start in the folder of the document brought to the front.
    if (Document* doc = now ? now->GetActiveDocument() : nullptr; doc && !doc->GetPathName().empty())
        platform::ui::set_document_folder(
            detail::u16(QFileInfo(detail::qstr(doc->GetPathName())).absolutePath()));
    if (before) before->OnMDIActivate(FALSE, now, before);
    if (now) now->OnMDIActivate(TRUE, now, before);
    OnMDIChildActivate(now, before);
    OnUpdateFrameTitle();
    if (Application* app = Application::current()) app->request_idle();
}

// ---- child frame ----

ChildFrame::ChildFrame() = default;

ChildFrame::~ChildFrame()
{
    if (mdi_) mdi_->remove_child(this);
}

BOOL ChildFrame::PlaceWindow(QMainWindow* window)
{
    Application* app = Application::current();
    mdi_ = app ? dynamic_cast<MDIFrameWindow*>(app->m_pMainWnd) : nullptr;
    if (!mdi_ || !mdi_->tabs()) return FALSE;
    // Hidden inside the main frame until its initial update puts it into the tabs.
    window->setParent(mdi_->tabs());
    window->setWindowFlags(Qt::Widget);
    window->hide();
    return TRUE;
}

LRESULT ChildFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY && mdi_) {
        const LRESULT r = FrameWindow::WindowProc(msg, wp, lp);
        mdi_->remove_child(this);
        in_tabs_ = false;
        // The window is gone from the main frame, which may itself go before this object does.
        mdi_ = nullptr;
        return r;
    }
    return FrameWindow::WindowProc(msg, wp, lp);
}

void ChildFrame::MDIActivate()
{
    if (mdi_) mdi_->MDIActivate(this);
}

void ChildFrame::OnMDIActivate(BOOL, ChildFrame*, ChildFrame*) {}

void ChildFrame::SetActiveView(View* view)
{
    FrameWindow::SetActiveView(view);
    if (mdi_ && mdi_->MDIGetActive() == this) mdi_->SetActiveView(view);
}

BOOL ChildFrame::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    if (View* v = GetActiveView(); v && v->OnCmdMsg(id, code, ui)) return TRUE;
    return dispatch_own(id, code, ui);
}

void ChildFrame::InitialUpdateFrame(Document* doc, BOOL make_visible)
{
    FrameWindow::InitialUpdateFrame(doc, FALSE);
    if (make_visible && mdi_ && !in_tabs_) {
        in_tabs_ = true;
        mdi_->add_child(this);
    }
}

void ChildFrame::ShowInTabs()
{
    if (!mdi_ || in_tabs_) return;
    in_tabs_ = true;
    mdi_->add_child(this);
}

void ChildFrame::OnUpdateFrameTitle()
{
    if (mdi_ && in_tabs_) mdi_->child_title_changed(this);
}

}  // namespace platform::frame
