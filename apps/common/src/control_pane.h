#pragma once
// ControlPane: a docking pane that hosts child controls and follows a document through a change
// sink of its own. The base keeps the advise (the document and its cookie), forwards the sink's
// change notices to the pane, and answers the messages every such pane answers alike: sizing
// with the pane's minimum, painting nothing of its own, focus, showing and the context menu.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/frame/docking.h>

namespace platform::frame {
class FrameWindow;
}

namespace apps_common {

// The application's main window while it has a window; null otherwise.
platform::frame::FrameWindow* PaneMainWindow();

class ControlPane : public platform::frame::DockingPane {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // ---- message handlers (public for the tests) ----
    virtual void OnSize(int cx, int cy) = 0;
    virtual void OnShowWindow(bool shown) = 0;
    virtual void OnSetFocus() = 0;
    // The size the docking framework lays the pane out with for a client of cx × cy: never
    // below its least useful size.
    static SIZE LayoutSize(int cx, int cy);

    // The change sink advised on the document; its references belong to the pane, and each
    // change notice goes to the pane's OnDocumentChanged.
    class XPropertyNotifySink final : public IPropertyNotifySink {
    public:
        explicit XPropertyNotifySink(ControlPane& pane) : pane_(pane) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT OnChanged(DISPID dispid) override { return pane_.OnDocumentChanged(dispid); }
        HRESULT OnRequestEdit(DISPID dispid) override { return pane_.OnDocumentRequestEdit(dispid); }

    private:
        ControlPane& pane_;
    };

    // The document the sink is advised on, and the advise cookie (0: not advised).
    platform::ComPtr<IUnknown> m_pDocUnknown;
    DWORD m_dwCookie = 0;
    XPropertyNotifySink m_xPropertyNotifySink{*this};

protected:
    ControlPane() = default;

    // What the pane does on a change notice of its document: S_OK when it handled the id,
    // S_FALSE otherwise.
    virtual HRESULT OnDocumentChanged(DISPID dispid) = 0;
    // What the pane does when the document asks before a change: nothing (S_FALSE) unless the
    // pane says otherwise.
    virtual HRESULT OnDocumentRequestEdit(DISPID) { return S_FALSE; }

    // Advises the sink on the document's property change point (the pane unadvises first): the
    // advise's result, or the failure of finding the point (S_FALSE without a document). The
    // document and the cookie are kept only when the advise took.
    HRESULT advise_sink(IUnknown* document);
    // Stops listening to the document; the cookie is 0 and the document let go afterwards,
    // whether or not that worked.
    void unadvise_sink();
    // A pane shown smaller than the least useful size is brought to a usable one and the frame
    // lays out again.
    void fit_shown_size();
    // Hands a wheel message to a windowless control: whether the control took it.
    static bool forward_wheel(IUnknown* control, WPARAM wp, LPARAM lp);
};

}  // namespace apps_common

#include "apps_common.h"
