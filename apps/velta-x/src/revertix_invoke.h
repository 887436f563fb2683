#pragma once
// The face through which a client holding the editor's document has the editor run one of its
// print commands as if the user had chosen it. The command is posted to the main window and runs
// after the call has returned.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IRevertixInvoke, IUnknown, "EBFC5D37-D35F-4358-8CEE-FADD4BBCC7ED")
{
    // 0 and 5 quick print, 1 page setup, 2 printer setup, 3 form library, 4 print options;
    // anything else does nothing. Always S_OK.
    virtual HRESULT STDMETHODCALLTYPE Invoke(SHORT n) = 0;
};

namespace veltax {

class CVeltaXDoc;

// The command an Invoke number stands for; 0 for none.
UINT RevertixInvokeCommand(int n);

// The face for a document. It answers the document's project interface too (the project while
// the document holds one); the document must outlive it.
platform::ComPtr<IRevertixInvoke> MakeRevertixInvoke(CVeltaXDoc* doc);

}  // namespace veltax
