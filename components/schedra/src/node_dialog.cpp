// The node's property dialog: the node page, the leader page when the node has a leader, and
// the stock colour and font pages, as one undo step.
#include <vector>

#include "proj_node.h"
#include "property_dialog.h"
#include "schedra_strings.h"

namespace schedra {

HRESULT CProjNode::ShowProperty(LONG_PTR hWndParent)
{
    std::vector<CLSID> pages{CLSID_NodeProp};
    if (leader_) pages.push_back(CLSID_LeaderProp);
    pages.push_back(kSuiteColorPage);
    pages.push_back(kSuiteFontPage);

    const platform::ComPtr<IUnknown> document = object_document();
    PropertyDialogStep step(document.get());
    common::Json snapshot;
    OwnParts parts;
    NodePlaces places;
    HRESULT hr = common::JsonGuard([&] {
        TakeNodeDialogSnapshot(this, snapshot);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    parts = TakeOwnParts(this);
    places.take(document.get(), layer_.get());

    hr = ShowNetworkFrame(hWndParent, strings::kNodeDialogCaption, controlling_unknown(), pages, document.get(),
                          MakeNodeColorAliasText(), MakeNodeFontAliasText());
    // A frame that showed no page changed nothing: no step is recorded.
    if (FAILED(hr)) {
        step.abandon();
        return hr;
    }
    if (hr == S_FALSE) {
        step.cancel();
        common::JsonGuard([&] {
            RestoreNodeDialogSnapshot(this, snapshot);
            return S_OK;
        });
        // The leader and font as they were held, not as the JSON form rounds them.
        RestoreOwnParts(this, parts);
        places.restore(document.get());
        step.notify_all();
        return S_FALSE;
    }
    LONG offset = 0;
    if (leader_ && ((SUCCEEDED(leader_->get_Offset(&offset)) && offset == 0) || v_.is_event)) ResetLeader();
    step.finish();
    step.notify_all();
    return hr;
}

}  // namespace schedra
