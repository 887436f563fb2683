// The activity as the container of one embedded object: the object members of IProjAct, the
// client site's monikers and what the activity does when its object reports a change.
#include <schedra/iplanwork.h>

#include "net_geometry.h"
#include "proj_act.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

std::u16string CProjAct::object_name() const
{
    char hex[16];
    const int n = std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(static_cast<ULONG>(v_.act_id)));
    std::u16string name(strings::kActObjectBefore);
    name += v_.name;
    name += strings::kActObjectAfter;
    for (int i = 0; i < n; ++i)
        name.push_back(static_cast<char16_t>(hex[i]));
    name += u')';
    return name;
}

HRESULT CProjAct::query_embed_faces(REFIID riid, void** ppv)
{
    IUnknown* face = nullptr;
    if (riid == IID_IRostel) face = static_cast<IRostel*>(&item_face_);
    if (riid == IID_IEnumVARIANT) face = static_cast<IEnumVARIANT*>(&item_face_);
    if (riid == IID_IRostelColumn) face = static_cast<IRostelColumn*>(&column_face_);
    if (riid == IID_IProjCellTexts) face = static_cast<IProjCellTexts*>(&column_face_);
    if (!face) return site_face_.query(riid, ppv);
    face->AddRef();
    *ppv = face;
    return S_OK;
}

SCHEDRA_EMBEDDED_OBJECT_MEMBERS(CProjAct, [this] { return object_name(); }, OLEIVERB_SHOW)

HRESULT CProjAct::OnEmbeddedObjectChanged(LONG code)
{
    switch (code) {
    case 0:
    case 1:
        dirty_ = true;
        break;
    case 2: {
        // The object was edited and closed: the pending step is dropped and the views redrawn.
        const ComPtr<IUnknown> doc = object_document();
        if (!doc) break;
        DropPendingStep(doc.get(), 1);
        ComPtr<IPlanwork> plan;
        if (SUCCEEDED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) && plan) plan->NotifyChanged();
        break;
    }
    default:
        break;
    }
    return S_OK;
}

}  // namespace schedra
