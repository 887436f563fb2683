#pragma once
// The document window's views: the item tree (CRostelXView) and the item list (CRostelListView),
// each hosting one item control that fills it.
#include <platform/com/com_ptr.h>
#include <platform/frame/view.h>
#include <platform/ui/control_site.h>

#include <rostelpane/iviews.h>

namespace rostelx {

class CRostelXDoc;

// One item control (tree or list) filling the view. It attaches to the document's item
// document at the initial update, detaches on the update hint 1 and when it is destroyed, and
// answers the host objects the control asks for.
class CItemControlView : public platform::frame::View {
public:
    ~CItemControlView() override;

    BOOL Create(HWND parent, int id) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::frame::View* sender, LPARAM hint, void* hint_object) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // The control's mnemonics first (a failure consumes the message), then its accelerators.
    BOOL PreTranslateMessage(MSG* msg) override;

    CRostelXDoc* GetDocument() const;
    IUnknown* control() const { return m_wndControl.GetControlUnknown(); }
    // What the view answers a host-object request of the control; FALSE for ids it leaves to
    // the framework.
    BOOL AnswerHostObject(UINT id, LPARAM request);

    platform::ui::ControlWindow m_wndControl;

protected:
    explicit CItemControlView(const CLSID& clsid) : clsid_(clsid) {}
    virtual HRESULT attach_control(IUnknown* items) = 0;
    virtual HRESULT detach_control() = 0;
    virtual HRESULT init_control() = 0;
    virtual HRESULT invalidate_control() = 0;
    virtual bool has_control() const = 0;
    virtual void release_control() = 0;

    // Detaches and releases the control and destroys its window.
    void destroy_control();

private:
    const CLSID& clsid_;
};

template <typename I> class CItemViewOf : public CItemControlView {
public:
    // The control is let go while this class's members still answer for it.
    ~CItemViewOf() override { destroy_control(); }
    I* item_control() const { return control_.get(); }

protected:
    explicit CItemViewOf(const CLSID& clsid) : CItemControlView(clsid) {}
    HRESULT attach_control(IUnknown* items) override { return control_ ? control_->Attach(items) : E_UNEXPECTED; }
    HRESULT detach_control() override { return control_ ? control_->Detach() : S_FALSE; }
    HRESULT init_control() override { return control_ ? control_->Init() : S_FALSE; }
    HRESULT invalidate_control() override { return control_ ? control_->Invalidate() : S_FALSE; }
    bool has_control() const override { return control_ != nullptr; }
    void release_control() override { control_.reset(); }
    platform::ComPtr<I> control_;
    friend class CItemControlView;
};

// Column 0 of the outer splitter: the item tree.
class CRostelXView : public CItemViewOf<IRostelTreeView> {
public:
    CRostelXView();
    BOOL Create(HWND parent, int id) override;
};

// Row 0 of the inner splitter: the item list.
class CRostelListView : public CItemViewOf<IRostelListView> {
public:
    CRostelListView();
    BOOL Create(HWND parent, int id) override;
};

}  // namespace rostelx
