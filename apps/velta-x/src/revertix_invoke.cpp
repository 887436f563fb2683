// The command-invoke face of the editor's document (see revertix_invoke.h).
#include "revertix_invoke.h"

#include <platform/com/object.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/ui/window.h>

#include <schedra/schedra.h>

#include "velta_doc.h"

namespace veltax {

namespace {

// These ids are posted as WM_COMMAND to the main window, so each must match the id its handler
// there is registered under.
constexpr UINT kInvokeFilePrintDirect = 57608;
constexpr UINT kInvokeFilePageSetup = 57605;
constexpr UINT kInvokeFilePrintSetup = 57606;
constexpr UINT kInvokeFormLibrary = 40109;
constexpr UINT kInvokePrintOptions = 32963;

// doc_ is a raw pointer that this object does not own or keep alive.
class CRevertixInvoke final : public platform::ComObject<CRevertixInvoke, IRevertixInvoke> {
public:
    explicit CRevertixInvoke(CVeltaXDoc* doc) : doc_(doc) {}

    HRESULT STDMETHODCALLTYPE Invoke(SHORT n) override
    {
        const UINT command = RevertixInvokeCommand(n);
        platform::frame::Application* app = platform::frame::Application::current();
        // Nothing is posted for an unknown number (command 0) or when there is no application or
        // live main window. The caller still gets S_OK, so success does not mean that a command
        // ran.
        if (command && app && app->m_pMainWnd && IsWindow(app->m_pMainWnd->hwnd()))
            PostMessage(app->m_pMainWnd->hwnd(), WM_COMMAND, command, 0);
        return S_OK;
    }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // m_pPlanwork is read at each query, so the answer follows what the document holds at that
        // moment.
        if (riid == IID_IPlanwork && doc_ && doc_->m_pPlanwork)
            return doc_->m_pPlanwork->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }

private:
    CVeltaXDoc* doc_;
};

}  // namespace

UINT RevertixInvokeCommand(int n)
{
    switch (n) {
    case 0:
    case 5: return kInvokeFilePrintDirect;
    case 1: return kInvokeFilePageSetup;
    case 2: return kInvokeFilePrintSetup;
    case 3: return kInvokeFormLibrary;
    case 4: return kInvokePrintOptions;
    default: return 0;
    }
}

platform::ComPtr<IRevertixInvoke> MakeRevertixInvoke(CVeltaXDoc* doc)
{
    auto object = CRevertixInvoke::make(doc);
    platform::ComPtr<IRevertixInvoke> face;
    // If the object cannot be made or the query fails, face stays empty and the caller gets null.
    if (object) object->QueryInterface(IID_IRevertixInvoke, face.put_void());
    return face;
}

}  // namespace veltax
