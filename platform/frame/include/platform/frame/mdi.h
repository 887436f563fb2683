#pragma once
// Multi-document windows: a main frame whose client area is a strip of tabbed document windows,
// and the child frames shown in it, one per document window. Choosing a tab activates its child
// frame: the child that goes inactive and the one that becomes active hear OnMDIActivate, the
// main frame hears OnMDIChildActivate, and the main frame's active view (and so the command
// routing and the caption) becomes that of the active child.
#include <platform/frame/frame_window.h>

#include <vector>

class QTabWidget;

namespace platform::frame {

class ChildFrame;

class MDIFrameWindow : public FrameWindow {
public:
    MDIFrameWindow();
    ~MDIFrameWindow() override;

    // The active document window (null while none is open).
    ChildFrame* MDIGetActive() const { return active_; }
    // Makes the child's tab the current one (and the child active).
    void MDIActivate(ChildFrame* child);
    // The open document windows in the order of their tabs.
    std::vector<ChildFrame*> child_frames() const;
    QTabWidget* tabs() const { return tabs_; }

    // The active child (its view, the view's document, the child itself), then the main frame,
    // then the application.
    BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui) override;

    // The main frame learns that another document window became active (null: none is left).
    virtual void OnMDIChildActivate(ChildFrame* active, ChildFrame* previous);

    // The bars, then the tabs and the caption follow the documents' titles and modified marks.
    void OnIdleUpdateCmdUI() override;

    // A further window on the active window's document, made active (the new-window command);
    // null without an active document or when the window could not be made.
    ChildFrame* OnWindowNew();

protected:
    // The client area is the tab strip of the document windows.
    BOOL OnCreateClient(DocTemplate* doc_template, Document* doc) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class ChildFrame;
    QTabWidget* tabs_ = nullptr;
    ChildFrame* active_ = nullptr;
    std::vector<ChildFrame*> children_;
    bool closing_ = false;

    void add_child(ChildFrame* child);
    void remove_child(ChildFrame* child);
    void child_title_changed(ChildFrame* child);
    // The tab strip's current tab changed: runs the activation notices.
    void current_changed();
};

class ChildFrame : public FrameWindow {
public:
    ChildFrame();
    ~ChildFrame() override;

    // The main frame the window is shown in (null before it is created and after it is gone).
    MDIFrameWindow* GetMDIFrame() const { return mdi_; }
    // Makes this document window the active one.
    void MDIActivate();

    // Activation: activate tells whether this frame becomes active; activated and deactivated
    // are the frames that become active and inactive (either may be null).
    virtual void OnMDIActivate(BOOL activate, ChildFrame* activated, ChildFrame* deactivated);

    // While the frame is active, its active view is the main frame's too.
    void SetActiveView(View* view) override;
    // The active view (with its document), then the frame itself; the main frame routes on.
    BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui) override;
    // The initial update runs, then the window joins the main frame's tabs and becomes active.
    void InitialUpdateFrame(Document* doc, BOOL make_visible) override;
    // A window made without being shown (its document still loading) joins the tabs and becomes
    // active; nothing when it is there already.
    void ShowInTabs();
    // The tab shows the document's title; the main frame's caption follows the active one.
    void OnUpdateFrameTitle() override;

protected:
    bool is_top_level() const override { return false; }
    // Inside the application's main frame, which must be a multi-document one.
    BOOL PlaceWindow(QMainWindow* window) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class MDIFrameWindow;
    MDIFrameWindow* mdi_ = nullptr;
    bool in_tabs_ = false;
};

}  // namespace platform::frame
