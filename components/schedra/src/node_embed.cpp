// The node as the container of one embedded object: the object members of IProjNode, the
// client site's monikers and what the node does when its object reports a change.
#include <string>

#include "member_access.h"
#include "proj_act.h"  // kIidWebView
#include "proj_node.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Numbers the names of the embedded objects of every node of the process; each name takes the
// current number, so no two objects get the same name during a run.
int g_node_object_counter = 1;

std::u16string next_node_object_name()
{
    const std::string number = std::to_string(g_node_object_counter++);
    std::u16string name(strings::kNodeObjectBefore);
    name.append(number.begin(), number.end());
    name += u')';
    return name;
}

}  // namespace

HRESULT CProjNode::query_embed_faces(REFIID riid, void** ppv)
{
    if (riid == kIidWebView && browser_) return browser_->QueryInterface(riid, ppv);
    return site_face_.query(riid, ppv);
}

SCHEDRA_EMBEDDED_OBJECT_MEMBERS(CProjNode, next_node_object_name, OLEIVERB_OPEN)

void CProjNode::release_item_data()
{
    ReleaseSitedCopy(sysquote_);
}

HRESULT CProjNode::put_Sysquote(IUnknown* newVal)
{
    if (KeepSitedStreamCopy(sysquote_, newVal, controlling_unknown())) dirty_ = true;
    return S_OK;
}

HRESULT CProjNode::get_BrowserUnknown(IUnknown** pVal)
{
    return answer_unknown(browser_, pVal);
}

HRESULT CProjNode::put_BrowserUnknown(IUnknown* newVal)
{
    // The browser is the application's, not part of the node's state: the node stays clean.
    return hold_face(browser_, newVal, kIidWebView);
}

HRESULT CProjNode::OnEmbeddedObjectChanged(LONG code)
{
    switch (code) {
    case 0:
    case 1:
        dirty_ = true;
        break;
    case 2: {
        // The object was edited and closed: the pending step is dropped and recorded afresh.
        DropPendingStep(object_document().get(), 2);
        dirty_ = true;
        break;
    }
    default:
        break;
    }
    return S_OK;
}

}  // namespace schedra
