// The node as the container of one embedded object: the object members of IProjNode, the
// client site's monikers and what the node does when its object reports a change.
#include <revertix/revertix.h>
#include <string>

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
    if (riid == IID_IViewObject2 && embed_.view()) return embed_.view()->QueryInterface(riid, ppv);
    IUnknown* face = site_face_.face_for(riid);
    if (!face) return E_NOINTERFACE;
    face->AddRef();
    *ppv = face;
    return S_OK;
}

HRESULT CProjNode::get_ObjectEx(IDispatch** pVal)
{
    return embed_.get_dispatch(pVal);
}

HRESULT CProjNode::put_ObjectEx(IDispatch* newVal)
{
    if (!newVal) return ObjectRelease();
    const HRESULT hr = embed_.put(newVal, site_face_.site());
    if (FAILED(hr)) return hr;
    InitObject();
    dirty_ = true;
    return S_OK;
}

HRESULT CProjNode::InitObject()
{
    return embed_.init(site_face_.sink(), next_node_object_name);
}

HRESULT CProjNode::ObjectRelease()
{
    return embed_.release();
}

HRESULT CProjNode::ObjectActivate(SHORT nVerb, LONG_PTR hWndParent)
{
    return embed_.activate(nVerb, reinterpret_cast<HWND>(hWndParent));
}

HRESULT CProjNode::CloneObject()
{
    return embed_.clone_copy();
}

HRESULT CProjNode::CreateOleObject()
{
    return embed_.create();
}

HRESULT CProjNode::ObjectClose(LONG nOption)
{
    return embed_.close(static_cast<DWORD>(nOption));
}

HRESULT CProjNode::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk)
{
    bool marked = false;
    const HRESULT hr = embed_.moniker(layer_.get(), dwAssign, dwWhichMoniker, next_node_object_name, ppmk, marked);
    if (marked) dirty_ = true;
    return hr;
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
        const ComPtr<IUnknown> doc = object_document();
        ComPtr<IQCmdProc> engine;
        if (doc && SUCCEEDED(doc->QueryInterface(IID_IQCmdProc, engine.put_void())) && engine) {
            engine->Revoke();
            engine->Commit();
            engine->Commit();
        }
        dirty_ = true;
        break;
    }
    default:
        break;
    }
    return S_OK;
}

}  // namespace schedra
