// The activity as an item of its layer: siblings are the layer's activities in list order, the
// parent is the layer, and children are those of the item data the activity carries.
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "act_faces.h"
#include "member_access.h"
#include "net_geometry.h"
#include "proj_act.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Parent chains and descents are walked at most this far, so that a cycle cannot hang a view.
constexpr int kMaxWalk = 32767;

// Returns an owned reference, or null both for a null input and for an object without the item
// interface, so callers test the pointer and need no HRESULT.
ComPtr<IRostel> face_item_of(IUnknown* unk)
{
    ComPtr<IRostel> item;
    if (unk) unk->QueryInterface(IID_IRostel, item.put_void());
    return item;
}

}  // namespace

// An embedded object takes precedence: the Sysquote object is consulted only when there is none.
// Both branches ask for IID_IUnknown, so the result is the data's COM identity and holds a
// reference of its own.
ComPtr<IUnknown> ActItemData(const CProjAct& act)
{
    ComPtr<IUnknown> data;
    if (IOleObject* object = act.embedded().object())
        object->QueryInterface(IID_IUnknown, data.put_void());
    else if (IUnknown* sysquote = act.sysquote_unknown())
        sysquote->QueryInterface(IID_IUnknown, data.put_void());
    return data;
}

std::span<const platform::DispMember> ActItemFace::dispatch_table(const IRostel*)
{
    // The item face is reached through its vtable; late binding goes to the activity's IProjAct.
    return {};
}

// The three IUnknown members go to the activity's controlling unknown. A reference taken on this
// face therefore keeps the whole activity alive, and asking it for IID_IUnknown gives the
// activity's identity, which comparisons such as the one in GetSelfPosition depend on.
HRESULT ActItemFace::QueryInterface(REFIID riid, void** ppv)
{
    return owner_.controlling_unknown()->QueryInterface(riid, ppv);
}
ULONG ActItemFace::AddRef()
{
    return owner_.controlling_unknown()->AddRef();
}
ULONG ActItemFace::Release()
{
    return owner_.controlling_unknown()->Release();
}

// Resolved afresh on each call, so a replaced embedded object or Sysquote object is picked up at
// once and no stale item is kept.
ComPtr<IRostel> ActItemFace::target() const
{
    const ComPtr<IUnknown> data = ActItemData(owner_);
    if (!data) return {};
    ComPtr<IRostelDocument> document;
    if (SUCCEEDED(data->QueryInterface(IID_IRostelDocument, document.put_void())) && document) {
        ComPtr<IUnknown> root;
        document->get_Root(root.put());
        // An item document without a root gives null here; the search does not fall back to the
        // document's own IRostel face.
        return face_item_of(root.get());
    }
    return face_item_of(data.get());
}

ComPtr<IRostel> ActItemFace::layer_item() const
{
    return face_item_of(owner_.layer_unknown());
}

// This face keeps no cursor. Each enumeration call asks the data for its enumerator again, so the
// position between two calls is whatever the data itself keeps.
ComPtr<IEnumVARIANT> ActItemFace::data_enum() const
{
    ComPtr<IEnumVARIANT> entries;
    if (const ComPtr<IUnknown> data = ActItemData(owner_)) data->QueryInterface(IID_IEnumVARIANT, entries.put_void());
    return entries;
}

// Goes from the layer to its document, then to the document's layer collection, and gives that
// collection's item document. It is null as soon as one of these steps fails.
ComPtr<IUnknown> ActItemFace::layer_list() const
{
    ComPtr<IUnknown> list;
    const ComPtr<IUnknown> doc = GetDocumentFromLayer(owner_.layer_unknown());
    ComPtr<IProjLayers> layers;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IProjLayers, layers.put_void())) && layers)
        layers->QueryInterface(IID_IRostelDocument, list.put_void());
    return list;
}

// ---- the activity's own members ----

HRESULT ActItemFace::get_Name(BSTR* pVal)
{
    return owner_.get_Name(pVal);
}
HRESULT ActItemFace::put_Name(BSTR newVal)
{
    return owner_.put_Name(newVal);
}
HRESULT ActItemFace::get_URL(BSTR* pVal)
{
    return owner_.get_URL(pVal);
}
HRESULT ActItemFace::put_URL(BSTR newVal)
{
    return owner_.put_URL(newVal);
}
HRESULT ActItemFace::get_ObjectEx(IDispatch** pVal)
{
    return owner_.get_ObjectEx(pVal);
}
HRESULT ActItemFace::put_ObjectEx(IDispatch* newVal)
{
    return owner_.put_ObjectEx(newVal);
}
HRESULT ActItemFace::get_Sysquote(IUnknown** pVal)
{
    return owner_.get_Sysquote(pVal);
}
HRESULT ActItemFace::put_Sysquote(IUnknown* newVal)
{
    return owner_.put_Sysquote(newVal);
}
HRESULT ActItemFace::_GetInternalPointer(void** ppVal)
{
    // The pointer handed out is the address of the CProjAct, not of this face, and carries no
    // reference: the caller must cast it to exactly that type and hold the activity by other means
    // while using it.
    if (!ppVal) return E_POINTER;
    *ppVal = &owner_;
    return S_OK;
}
HRESULT ActItemFace::ShowProperty(HWND hWnd)
{
    return owner_.ShowProperty(reinterpret_cast<LONG_PTR>(hWnd));
}
HRESULT ActItemFace::CreateOleObject()
{
    return owner_.CreateOleObject();
}
HRESULT ActItemFace::InitObject()
{
    return owner_.InitObject();
}
HRESULT ActItemFace::ObjectRelease()
{
    return owner_.ObjectRelease();
}
HRESULT ActItemFace::ObjectActivate(SHORT nVerb, HWND hParent)
{
    return owner_.ObjectActivate(nVerb, reinterpret_cast<LONG_PTR>(hParent));
}
HRESULT ActItemFace::Clone(IUnknown** ppUnk)
{
    return owner_.Clone(ppUnk);
}
HRESULT ActItemFace::get_ShowChildren(LONG* pVal)
{
    return answer(owner_.show_children(), pVal);
}
HRESULT ActItemFace::put_ShowChildren(LONG newVal)
{
    // show_children() gives access to the activity's own field, so the value is stored there
    // unchanged and get_ShowChildren reads it back.
    owner_.show_children() = newVal;
    return S_OK;
}

// ---- fixed answers ----

HRESULT ActItemFace::put_Parent(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT ActItemFace::put_Children(IDispatch*)
{
    return E_NOTIMPL;
}
HRESULT ActItemFace::get_AutoActivate(SHORT* pVal)
{
    return answer(SHORT{0}, pVal);
}
// Accepts the value and drops it: get_AutoActivate still answers 0 afterwards.
HRESULT ActItemFace::put_AutoActivate(SHORT)
{
    return S_OK;
}
// Refused even when the activity carries item data; children go in through InsertHead, InsertAfter
// or InsertBefore, which forward to that data.
HRESULT ActItemFace::Add(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT ActItemFace::get_ChildNext(IUnknown*, IUnknown** pVal)
{
    // The out pointer is cleared even though the call fails, so a caller that releases it
    // regardless does not touch garbage.
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT ActItemFace::Clear()
{
    return S_OK;
}
// The Move members from here to MovePosition do nothing and say so with S_FALSE. That is a success
// code, so SUCCEEDED() does not tell a caller that nothing moved; a comparison with S_OK does.
HRESULT ActItemFace::MoveChild()
{
    return S_FALSE;
}
HRESULT ActItemFace::MoveHead()
{
    return S_FALSE;
}
HRESULT ActItemFace::MoveNext()
{
    return S_FALSE;
}
HRESULT ActItemFace::MoveParent()
{
    return S_FALSE;
}
HRESULT ActItemFace::MovePrev()
{
    return S_FALSE;
}
HRESULT ActItemFace::MoveTail()
{
    return S_FALSE;
}
HRESULT ActItemFace::MovePosition(SHORT)
{
    return S_FALSE;
}
HRESULT ActItemFace::DeleteSelf(LONG)
{
    return S_FALSE;
}
// The value is ignored because the document is never stored here: get_Document asks the layer for
// it each time.
HRESULT ActItemFace::put_Document(IUnknown*)
{
    return S_OK;
}
HRESULT ActItemFace::get_ObjectName(BSTR* pVal)
{
    return answer_text(u"", pVal);
}
HRESULT ActItemFace::get_EditMode(SHORT* pVal)
{
    return answer(SHORT{1}, pVal);
}
HRESULT ActItemFace::put_EditMode(SHORT)
{
    return S_OK;
}
HRESULT ActItemFace::AddEx(IUnknown*, LONG, LONG)
{
    return E_NOTIMPL;
}
HRESULT ActItemFace::RemoveAll()
{
    return S_OK;
}

// ---- children: the item data ----

HRESULT ActItemFace::get_Children(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Hands out the target item itself, not one of its children. The query's result is not passed
    // on, so S_OK can come with a null pointer and callers must test the pointer.
    if (const auto item = target()) item->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
    return S_OK;
}
HRESULT ActItemFace::get_Count(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const auto item = target();
    // No item data counts as zero children and is not an error.
    return item ? item->get_Count(pVal) : S_OK;
}
HRESULT ActItemFace::get_ChildCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const auto item = target();
    return item ? item->get_ChildCount(pVal) : S_OK;
}
HRESULT ActItemFace::InsertHead(IUnknown* pUnk)
{
    const auto item = target();
    // S_FALSE means there was no item data to insert into. InsertAfter, InsertBefore and Remove
    // answer the same way, while the reading members answer S_OK with an empty result.
    return item ? item->InsertHead(pUnk) : S_FALSE;
}
HRESULT ActItemFace::InsertAfter(IUnknown* pOrg, IUnknown* pUnk)
{
    const auto item = target();
    return item ? item->InsertAfter(pOrg, pUnk) : S_FALSE;
}
HRESULT ActItemFace::InsertBefore(IUnknown* pOrg, IUnknown* pUnk)
{
    const auto item = target();
    return item ? item->InsertBefore(pOrg, pUnk) : S_FALSE;
}
HRESULT ActItemFace::Remove(IUnknown* pUnk)
{
    const auto item = target();
    return item ? item->Remove(pUnk) : S_FALSE;
}
HRESULT ActItemFace::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    const auto item = target();
    return item ? item->FindIndex(nIndex, ppUnk) : S_OK;
}
HRESULT ActItemFace::SetVisible(LONG bShow)
{
    const auto item = target();
    return item ? item->SetVisible(bShow) : S_OK;
}

// ---- the layer and the document ----

HRESULT ActItemFace::get_Parent(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    IUnknown* layer = owner_.layer_unknown();
    // S_FALSE with a null pointer marks an activity outside a layer; a caller walking up the
    // parents stops on anything but S_OK.
    if (!layer) return S_FALSE;
    return layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT ActItemFace::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    IUnknown* layer = owner_.layer_unknown();
    if (!layer) return S_FALSE;
    ComPtr<IProjLayer> face;
    if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) return E_NOINTERFACE;
    return face->get_Document(pVal);
}

// The change code is not used: the project is told only that something changed. Outside a project
// the call fails with E_FAIL.
HRESULT ActItemFace::NotifyChanged(LONG)
{
    const ComPtr<IUnknown> doc = GetDocumentFromLayer(owner_.layer_unknown());
    ComPtr<IPlanwork> plan;
    if (!doc || FAILED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_FAIL;
    return plan->NotifyChanged();
}

HRESULT ActItemFace::MoveNextEx()
{
    const ComPtr<IUnknown> list = layer_list();
    // The second query is used without a test because layer_list() returns non-null only after the
    // same object has already answered for IRostelDocument.
    return list ? list.query<IRostelDocument>()->MoveNextEx() : E_FAIL;
}

HRESULT ActItemFace::MovePrevEx(SHORT nLevel)
{
    const ComPtr<IUnknown> list = layer_list();
    return list ? list.query<IRostelDocument>()->MovePrevEx(nLevel) : E_FAIL;
}

// ---- siblings: the layer's activities ----

HRESULT ActItemFace::GetSelfPosition(SHORT* pnPos, SHORT* pnRange)
{
    if (!pnPos || !pnRange) return E_POINTER;
    *pnPos = 0;
    *pnRange = 1;
    IUnknown* layer = owner_.layer_unknown();
    if (!layer) return S_OK;
    ComPtr<IEnumVARIANT> entries;
    if (FAILED(layer->QueryInterface(IID_IEnumVARIANT, entries.put_void())) || !entries) return S_OK;
    // The enumerator comes from the layer itself, so where it stands is unknown; counting from the
    // middle would give wrong positions.
    entries->Reset();
    IUnknown* const self = owner_.controlling_unknown();
    SHORT range = 0, index = 0;
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (entries->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
        // Collections lend their members: no tag, no reference.
        IUnknown* const element = v.punkVal;
        // The range counts elements with an item face, while the index below advances for each
        // element, so the two agree as long as each member of the layer is an item.
        if (face_item_of(element)) ++range;
        // Compares COM identities, since the element may be a pointer to another interface of the
        // same activity.
        if (unknown_of(element) == self) *pnPos = index;
        ++index;
    }
    *pnRange = range;
    return S_OK;
}

// Takes a zero-based position in the layer and leaves range checks to the callers and FindIndex.
// Without a layer pVal is not written, so callers clear it first.
HRESULT ActItemFace::sibling(SHORT index, IUnknown** pVal) const
{
    const auto layer = layer_item();
    if (!layer) return S_FALSE;
    return layer->FindIndex(index, pVal);
}

HRESULT ActItemFace::get_Head(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return sibling(0, pVal);
}

HRESULT ActItemFace::get_Tail(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT pos = 0, range = 1;
    if (FAILED(GetSelfPosition(&pos, &range))) return S_FALSE;
    // With a range of 3 the last position is 2.
    return sibling(static_cast<SHORT>(range - 1), pVal);
}

HRESULT ActItemFace::get_Prev(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT pos = 0, range = 1;
    if (FAILED(GetSelfPosition(&pos, &range)) || pos < 1) return S_FALSE;
    return sibling(static_cast<SHORT>(pos - 1), pVal);
}

HRESULT ActItemFace::get_Next(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT pos = 0, range = 1;
    // With a range of 3, position 1 passes (1 < 2) and leads to sibling 2, while position 2 is the
    // end and gives S_FALSE.
    if (FAILED(GetSelfPosition(&pos, &range)) || pos >= range - 1) return S_FALSE;
    return sibling(static_cast<SHORT>(pos + 1), pVal);
}

HRESULT ActItemFace::get_Sibling(SHORT nPos, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return sibling(nPos, pVal);
}

// Finds the following item without going down into the activity's children: first the next
// activity, else upwards. For the last activity of a layer that has a next sibling, the answer is
// that sibling layer itself, not its first activity.
HRESULT ActItemFace::get_NextEx(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT pos = 0, range = 1;
    if (FAILED(GetSelfPosition(&pos, &range))) return S_FALSE;
    if (pos < range - 1) return get_Next(pVal);
    // The last activity: the next item is the next sibling of the nearest ancestor that has one.
    ComPtr<IUnknown> parent(owner_.layer_unknown());
    for (int step = 0; parent && step < kMaxWalk; ++step) {
        const auto item = face_item_of(parent.get());
        if (!item) break;
        ComPtr<IUnknown> next;
        // Both tests are needed: a get_Next like the one above reports the end with S_FALSE, which
        // SUCCEEDED() would accept.
        if (item->get_Next(next.put()) == S_OK && next) {
            *pVal = next.detach();
            // The reference moves to the caller with detach(), so no extra AddRef is needed.
            return S_OK;
        }
        ComPtr<IUnknown> up;
        if (item->get_Parent(up.put()) != S_OK) break;
        parent = up;
    }
    return S_FALSE;
}

// Finds the preceding item in tree order. For position 2 and level 1 it starts at sibling 1 and
// answers that sibling's last child, or the sibling itself when it has none.
HRESULT ActItemFace::get_PrevEx(SHORT nLevel, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!owner_.layer_unknown()) return S_FALSE;
    SHORT pos = 0, range = 1;
    if (FAILED(GetSelfPosition(&pos, &range))) return S_FALSE;
    // The first activity is preceded by its layer, whatever the level asked for.
    if (pos < 1) return get_Parent(pVal);
    ComPtr<IUnknown> current;
    sibling(static_cast<SHORT>(pos - 1), current.put());
    if (!current) return S_FALSE;
    // Each step goes down to the last child; level 0 stays, a negative level goes to the bottom.
    const int steps = nLevel < 0 ? kMaxWalk : nLevel;
    for (int step = 0; step < steps; ++step) {
        const auto item = face_item_of(current.get());
        ComPtr<IDispatch> first;
        // Running out of children is not a failure: the loop ends and the deepest item reached so
        // far is the answer.
        if (!item || FAILED(item->get_Children(first.put())) || !first) break;
        const auto child = face_item_of(first.get());
        ComPtr<IUnknown> last;
        // The last child is found by asking the item that get_Children returned for its tail.
        if (!child || FAILED(child->get_Tail(last.put())) || !last) break;
        current = last;
    }
    // Gives the caller a reference of its own, since `current` releases its reference on return.
    return current->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// ---- IEnumVARIANT over the item data ----

HRESULT ActItemFace::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    if (pCeltFetched) *pCeltFetched = 0;
    // Clears only the value of the first VARIANT, not its type tag. Without item data the call
    // then ends as an exhausted enumeration does, with S_FALSE and nothing fetched.
    if (rgVar) rgVar->llVal = 0;
    const auto entries = data_enum();
    return entries ? entries->Next(celt, rgVar, pCeltFetched) : S_FALSE;
}
HRESULT ActItemFace::Skip(ULONG celt)
{
    const auto entries = data_enum();
    return entries ? entries->Skip(celt) : S_FALSE;
}
HRESULT ActItemFace::Reset()
{
    const auto entries = data_enum();
    return entries ? entries->Reset() : S_FALSE;
}
// Clones the enumerator, unlike the IUnknown overload, which clones the activity. The result is
// the data's own enumerator, so later calls on it do not pass through this face.
HRESULT ActItemFace::Clone(IEnumVARIANT** ppEnum)
{
    if (ppEnum) *ppEnum = nullptr;
    const auto entries = data_enum();
    return entries ? entries->Clone(ppEnum) : S_FALSE;
}

}  // namespace schedra
