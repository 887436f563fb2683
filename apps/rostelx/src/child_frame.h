#pragma once
// CChildFrame: one item master's document window: the item tree on the left; on the right the
// item list above the web companion view, which keeps the window's zoom.
#include <platform/frame/mdi.h>
#include <platform/frame/splitter.h>

namespace rostelx {

class CRostelXDoc;
class CRostelXView;
class CRostelListView;
class CWebView;

class CChildFrame : public platform::frame::ChildFrame {
public:
    CChildFrame();
    ~CChildFrame() override;

    void OnMDIActivate(BOOL activate, platform::frame::ChildFrame* activated,
                       platform::frame::ChildFrame* deactivated) override;
    void InitialUpdateFrame(platform::frame::Document* doc, BOOL make_visible) override;
    // After an undo or redo: both item views run their initial update again.
    void ResetViews();

    CRostelXDoc* document() const;
    CRostelXView* tree_view() const;
    CRostelListView* list_view() const;
    // Row 1 of the inner splitter (null until the splitters exist).
    CWebView* web_view() const;

    platform::frame::SplitterWindow m_wndSplitter;
    platform::frame::SplitterWindow* m_pInner = nullptr;

protected:
    void apply_first_sizes();
    BOOL OnCreateClient(platform::frame::DocTemplate* doc_template, platform::frame::Document* doc) override;
};

}  // namespace rostelx
