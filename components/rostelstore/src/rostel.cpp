/*
 * Keeps one item of a tree (its name, link, attached object, children and place among its
 * siblings) and answers for it through COM and IDispatch. Add and the Insert methods share
 * insert_child, which gives the new child its document and parent before listing it. Steps among
 * siblings go through the parent: GetSelfPosition finds the item's index there and FindIndex
 * fetches the neighbour. Moves of the current item, deletion and change notices are passed on to
 * the document, which is only borrowed. parent_ and children_ hold counted references towards each
 * other, so neither end is freed until one lets go, by put_Parent(nullptr) or by dropping the
 * children.
 */
#include "rostel.h"

#include <platform/com/runtime.h>

#include "node_access.h"
#include "rostelstore_strings.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

// Names new items in order of creation, whatever document they belong to.
int g_next_item_number = 1;

// The column ids of an item list: name, hyperlink target, embedded object's name.
constexpr SHORT kColumnCount = 3;

// Keeps absent and empty apart for the caller: an absent text answers a null BSTR with S_OK, an
// empty one a non-null BSTR of length zero. A null BSTR after the allocation can therefore only
// mean that memory ran out.
HRESULT copy_text(const Text& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!text) return S_OK;
    *out = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The inverse of copy_text: a null BSTR becomes an absent text, so a value read from one item and
// put into another stays absent.
Text text_of(BSTR value)
{
    if (!value) return std::nullopt;
    return std::u16string(platform::bstr_view(value));
}

// Answers the pointer as it stands, with a reference for the caller. Unlike hand_out_identity it
// makes no query, so it suits pointers that are already identities, such as entries of children_,
// parent_ and document_.
HRESULT hand_out(IUnknown* object, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = object;
    if (object) object->AddRef();
    return S_OK;
}

}  // namespace

CRostel::CRostel() : name_(strings::ItemName(g_next_item_number++)) {}

CRostel::~CRostel() = default;

// Lets go of what the item refers to outside its own subtree first, then uses Clear for its object
// and children. document_ is set to null without a Release because no reference was taken on it.
void CRostel::final_release()
{
    parent_.reset();
    attached_.reset();
    site_.reset();
    document_ = nullptr;
    Clear();
}

std::span<const platform::DispMember> CRostel::dispatch_table(const IRostel*)
{
    using C = CRostel;
    using namespace platform;
    // The numbers are the dispatch ids that late-bound callers hold, so an existing one must not
    // be renumbered. 14, 15, 20 and 32 are not used. The table is static because the returned span
    // points into it after the call. FindIndex and Clone are cast to one signature each; for Clone
    // this picks the item copy, not the enumerator's Clone.
    static const DispMember table[] = {
        disp_property<&C::get_Name, &C::put_Name>(1, u"Name", VT_BSTR),
        disp_property<&C::get_URL, &C::put_URL>(2, u"URL", VT_BSTR),
        disp_property<&C::get_ObjectEx, &C::put_ObjectEx>(3, u"ObjectEx", VT_DISPATCH),
        disp_property<&C::get_Sysquote, &C::put_Sysquote>(4, u"Sysquote", VT_UNKNOWN),
        disp_property<&C::get_Parent, &C::put_Parent>(5, u"Parent", VT_UNKNOWN),
        disp_property<&C::get_Children, &C::put_Children>(6, u"Children", VT_DISPATCH),
        disp_property<&C::get_AutoActivate, &C::put_AutoActivate>(7, u"AutoActivate", VT_I2),
        disp_property<&C::get_ShowChildren, &C::put_ShowChildren>(8, u"ShowChildren", VT_I4),
        disp_property_get<&C::get_Count>(9, u"Count", VT_I2),
        disp_method<&C::Add>(10, u"Add"),
        disp_method<&C::InsertHead>(11, u"InsertHead"),
        disp_method<&C::InsertAfter>(12, u"InsertAfter"),
        disp_method<&C::Remove>(13, u"Remove"),
        disp_property_get<&C::get_ChildNext>(16, u"ChildNext", VT_UNKNOWN),
        disp_method<&C::CreateOleObject>(17, u"CreateOleObject"),
        disp_method<&C::InitObject>(18, u"InitObject"),
        disp_method<&C::ObjectRelease>(19, u"ObjectRelease"),
        disp_method<&C::Clear>(21, u"Clear"),
        disp_method<&C::NotifyChanged>(22, u"NotifyChanged"),
        disp_method<&C::MoveChild>(23, u"MoveChild"),
        disp_method<&C::MoveHead>(24, u"MoveHead"),
        disp_method<&C::MoveNext>(25, u"MoveNext"),
        disp_method<&C::MoveParent>(26, u"MoveParent"),
        disp_method<&C::MovePrev>(27, u"MovePrev"),
        disp_method<&C::MoveTail>(28, u"MoveTail"),
        disp_method<&C::MovePosition>(29, u"MovePosition"),
        disp_method<&C::DeleteSelf>(30, u"DeleteSelf"),
        disp_property<&C::get_Document, &C::put_Document>(31, u"Document", VT_UNKNOWN),
        disp_property_get<&C::get_Next>(33, u"Next", VT_UNKNOWN),
        disp_property_get<&C::get_Prev>(34, u"Prev", VT_UNKNOWN),
        disp_property_get<&C::get_Head>(35, u"Head", VT_UNKNOWN),
        disp_property_get<&C::get_Tail>(36, u"Tail", VT_UNKNOWN),
        disp_property_get<&C::get_Sibling>(37, u"Sibling", VT_UNKNOWN),
        disp_property_get<&C::get_ObjectName>(38, u"ObjectName", VT_BSTR),
        disp_method<static_cast<HRESULT (C::*)(SHORT, IUnknown**)>(&C::FindIndex)>(39, u"FindIndex", VT_UNKNOWN),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(40, u"Clone", VT_UNKNOWN),
        disp_method<&C::InsertBefore>(41, u"InsertBefore"),
        disp_method<&C::SetVisible>(42, u"SetVisible"),
        disp_property_get<&C::get_ChildCount>(43, u"ChildCount", VT_I2),
        disp_property<&C::get_EditMode, &C::put_EditMode>(44, u"EditMode", VT_I2),
        disp_method<&C::MoveNextEx>(45, u"MoveNextEx"),
        disp_method<&C::MovePrevEx>(46, u"MovePrevEx"),
        disp_method<&C::AddEx>(47, u"AddEx"),
        disp_property_get<&C::get_NextEx>(48, u"NextEx", VT_UNKNOWN),
        disp_property_get<&C::get_PrevEx>(49, u"PrevEx", VT_UNKNOWN),
        disp_method<&C::RemoveAll>(50, u"RemoveAll"),
    };
    return table;
}

// Turns an interface pointer into the CRostel behind it, or null when the object is another
// implementer's. The result carries no reference, since node and persist are released on return,
// so the caller must keep the object alive while using it.
CRostel* CRostel::internal(IUnknown* object)
{
    ComPtr<IRostel> node = node_of(object);
    void* self = nullptr;
    if (!node || node->_GetInternalPointer(&self) != S_OK || !self) return nullptr;
    // Only items of this library answer their own address; another implementer answers
    // E_NOTIMPL or something that is not a CRostel, which the class id check rules out.
    ComPtr<IPersist> persist = node.query<IPersist>();
    CLSID clsid{};
    if (!persist || FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_Rostel) return nullptr;
    // This cast back from void* is valid because _GetInternalPointer stored a CRostel*, not a
    // pointer to one of the interfaces.
    return static_cast<CRostel*>(self);
}

HRESULT CRostel::create(ComPtr<IRostel>& out)
{
    return CRostel::create_instance(nullptr, IID_IRostel, out.put_void());
}

// ---- simple properties ----

HRESULT CRostel::get_Name(BSTR* pVal)
{
    return copy_text(name_, pVal);
}

HRESULT CRostel::put_Name(BSTR newVal)
{
    try {
        // The new text is built in full before it replaces the old one, so when memory runs out
        // the item keeps its name and its dirty flag as they were.
        name_ = text_of(newVal);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::get_URL(BSTR* pVal)
{
    return copy_text(url_, pVal);
}

HRESULT CRostel::put_URL(BSTR newVal)
{
    try {
        url_ = text_of(newVal);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::get_Sysquote(IUnknown** pVal)
{
    return hand_out_identity(attached_.get(), pVal);
}

// Keeps a copy made through the stream form, never the caller's object, so get_Sysquote answers a
// different identity from the one put in. The old object goes first, and null simply leaves the
// item without one.
HRESULT CRostel::put_Sysquote(IUnknown* newVal)
{
    attached_.reset();
    if (!newVal) return S_OK;
    ComPtr<IUnknown> copy;
    if (CloneObjectByStream(newVal, copy.put()) != S_OK || !copy) return S_OK;
    attached_ = copy;
    // The copy gets this item as its site, which put_Parent withdraws again when the item leaves
    // its tree.
    if (ComPtr<IObjectWithSite> sited = attached_.query<IObjectWithSite>()) sited->SetSite(controlling_unknown());
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::get_Parent(IUnknown** pVal)
{
    return hand_out(parent_.get(), pVal);
}

// Attaches the item to a parent or, with null, detaches it along with everything below it. The
// parent's child list is not touched here; insert_child and Remove look after that side.
HRESULT CRostel::put_Parent(IUnknown* newVal)
{
    parent_.reset();
    ComPtr<IObjectWithSite> sited = attached_.query<IObjectWithSite>();
    if (newVal) {
        parent_ = identity_of(newVal);
        dirty_ = true;
        if (sited) sited->SetSite(controlling_unknown());
        // Children that lost their parent when this item was detached get it back, so a
        // subtree put back into a tree walks as before.
        for (const ComPtr<IUnknown>& c : children_) {
            // Only children without a parent are adopted, so one that already has another parent
            // keeps it. The call recurses: each adopted child restores its own orphaned children
            // in turn.
            if (CRostel* item = internal(c.get()); item && !item->parent_) item->put_Parent(controlling_unknown());
        }
        return S_OK;
    }
    // The attached object holds the item as its site: taking the item out of its tree takes it
    // off that site too, or the two would keep each other alive.
    if (sited) sited->SetSite(nullptr);
    // Detaching runs down the whole subtree and clears each child's counted reference to its
    // parent, which breaks the cycles between parents and children. children_ itself stays filled,
    // and that is what lets a later attach restore the links.
    for (const ComPtr<IUnknown>& c : children_) {
        if (ComPtr<IRostel> node = node_of(c.get())) node->put_Parent(nullptr);
    }
    return S_OK;
}

// Answers the first child only, not a collection; the rest are reached as its siblings. An item
// without children gives null and S_FALSE, which get_PrevEx takes as the bottom of its descent.
HRESULT CRostel::get_Children(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (children_.empty()) return S_FALSE;
    children_.front()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CRostel::put_Children(IDispatch*)
{
    return E_NOTIMPL;
}

HRESULT CRostel::get_AutoActivate(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = auto_activate_;
    return S_OK;
}

HRESULT CRostel::put_AutoActivate(SHORT newVal)
{
    // 0, 1 and 2 are the accepted values; anything else is refused before the item is changed or
    // marked dirty.
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    auto_activate_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::get_ShowChildren(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = show_children_;
    return S_OK;
}

HRESULT CRostel::put_ShowChildren(LONG newVal)
{
    show_children_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::get_Count(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(children_.size());
    // The cast loses nothing for lists built through insert_child, which stops at 0x7FFF (32767)
    // children, the largest SHORT.
    return S_OK;
}

HRESULT CRostel::get_ChildCount(SHORT* pVal)
{
    return get_Count(pVal);
}

HRESULT CRostel::get_EditMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = edit_mode_;
    return S_OK;
}

HRESULT CRostel::put_EditMode(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    edit_mode_ = newVal;
    dirty_ = true;
    return S_OK;
}

// Sets the same field as put_ShowChildren, but also for the whole subtree, as each child passes
// the call on to its own children.
HRESULT CRostel::SetVisible(LONG bShow)
{
    show_children_ = bShow;
    dirty_ = true;
    for (const ComPtr<IUnknown>& c : children_) {
        if (ComPtr<IRostel> node = node_of(c.get())) node->SetVisible(bShow);
    }
    return S_OK;
}

// Gives internal() the object's own address. No reference is added, so the pointer lasts only as
// long as the caller's interface pointer.
HRESULT CRostel::_GetInternalPointer(void** ppVal)
{
    if (!ppVal) return E_POINTER;
    *ppVal = this;
    return S_OK;
}

HRESULT CRostel::ShowProperty(HWND)
{
    return S_FALSE;
}

// ---- children ----

std::size_t CRostel::index_of(IUnknown* pUnk) const
{
    // COM promises a stable pointer only for IUnknown, so the argument is reduced to its identity
    // before it is compared with the entries, which insert_child stores in the same form. No match
    // answers the largest size_t, which callers must test before doing arithmetic on it.
    const ComPtr<IUnknown> unk = identity_of(pUnk);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == unk.get()) return i;
    return static_cast<std::size_t>(-1);
}

// Callers pass a position from 0 to children_.size(). Both queries are made before any change, so
// an object that is not an item is refused with the tree and the object untouched.
HRESULT CRostel::insert_child(std::size_t at, IUnknown* pUnk)
{
    ComPtr<IUnknown> unk = identity_of(pUnk);
    ComPtr<IRostel> node = node_of(pUnk);
    // Only items join a tree: everything that walks it relies on IRostel.
    if (!unk || !node) return E_NOINTERFACE;
    if (children_.size() >= 0x7FFF) return E_OUTOFMEMORY;  // counts are signed 16-bit
    // put_Document also hands the document down to the new child's own children, so a whole
    // subtree can be inserted in one call.
    node->put_Document(document_);
    node->put_Parent(controlling_unknown());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), std::move(unk));
    dirty_ = true;
    return S_OK;
}

HRESULT CRostel::Add(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    return insert_child(children_.size(), pUnk);
}

HRESULT CRostel::InsertHead(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    return insert_child(0, pUnk);
}

HRESULT CRostel::InsertAfter(IUnknown* pOrg, IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    const std::size_t at = index_of(pOrg);
    // The test has to come before the addition: for a reference item that is not a child, at + 1
    // would wrap round to 0 and insert at the head.
    if (!pOrg || at == static_cast<std::size_t>(-1)) return E_INVALIDARG;
    return insert_child(at + 1, pUnk);
}

HRESULT CRostel::InsertBefore(IUnknown* pOrg, IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    const std::size_t at = index_of(pOrg);
    if (!pOrg || at == static_cast<std::size_t>(-1)) return E_INVALIDARG;
    return insert_child(at, pUnk);
}

HRESULT CRostel::Remove(IUnknown* pUnk)
{
    if (!pUnk) return S_OK;
    const std::size_t at = index_of(pUnk);
    if (at == static_cast<std::size_t>(-1)) return S_OK;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
    // Keeps a running enumeration on the same next child. With the cursor at 2, removing child 0
    // moves the next child from index 2 to 1, so the cursor becomes 1. Removing the child at the
    // cursor needs no change, because its successor slides into that place.
    if (cursor_ > at) --cursor_;
    dirty_ = true;
    return S_OK;
}

void CRostel::drop_children(bool release_objects)
{
    std::vector<ComPtr<IUnknown>> gone;
    // The list is emptied before any child is called or released, so code that calls back into
    // this item in the meantime sees no children rather than a half-cleared list. The references
    // themselves are dropped when gone leaves scope.
    gone.swap(children_);
    cursor_ = 0;
    if (release_objects) {
        for (const ComPtr<IUnknown>& c : gone)
            if (ComPtr<IRostel> node = node_of(c.get())) node->ObjectRelease();
    }
}

// Releases this item's own object, then has each child release its object before the child is
// dropped. RemoveAll differs in that it leaves both this item's object and the children's objects
// alone.
HRESULT CRostel::Clear()
{
    ObjectRelease();
    drop_children(true);
    return S_OK;
}

HRESULT CRostel::RemoveAll()
{
    drop_children(false);
    return S_OK;
}

HRESULT CRostel::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    // An index out of range is S_FALSE with null, not an error, and the sibling getters pass that
    // on as the end of the list.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= children_.size()) return S_FALSE;
    return hand_out(children_[static_cast<std::size_t>(nIndex)].get(), ppUnk);
}

// Answers the neighbour of a child: the one after it, or the one before it when it is the last.
// With children A, B and C, asking for A gives B and asking for C (at = 2, so next = 1) gives B as
// well. For an only child the answer is this item itself.
HRESULT CRostel::get_ChildNext(IUnknown* pUnk, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (children_.empty()) return S_FALSE;
    const std::size_t at = index_of(pUnk);
    if (!pUnk || at == static_cast<std::size_t>(-1)) return E_INVALIDARG;
    if (children_.size() == 1) return hand_out(controlling_unknown(), pVal);
    const std::size_t next = at + 1 < children_.size() ? at + 1 : at - 1;
    return hand_out(children_[next].get(), pVal);
}

// ---- position among the siblings ----

ComPtr<IRostel> CRostel::parent_node() const
{
    return node_of(parent_.get());
}

// Finds the item's index among its siblings and how many there are. An item without a parent
// counts as position 0 of 1. A parent of this library is read directly through its list; any other
// is walked through its enumerator.
HRESULT CRostel::GetSelfPosition(SHORT* pnPos, SHORT* pnRange)
{
    if (!pnPos || !pnRange) return E_POINTER;
    *pnPos = 0;
    *pnRange = 1;
    if (!parent_) return S_OK;
    if (CRostel* parent = internal(parent_.get())) {
        *pnRange = static_cast<SHORT>(parent->children_.size());
        const std::size_t at = parent->index_of(controlling_unknown());
        if (at == static_cast<std::size_t>(-1)) return S_FALSE;
        *pnPos = static_cast<SHORT>(at);
        return S_OK;
    }
    // Another implementer: walk its enumerator.
    ComPtr<IRostel> node = parent_node();
    if (node) node->get_Count(pnRange);
    ComPtr<IEnumVARIANT> walk = parent_.query<IEnumVARIANT>();
    if (!walk) return S_FALSE;
    walk->Reset();
    IUnknown* self = controlling_unknown();
    for (SHORT i = 0;; ++i) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (walk->Next(1, &v, &got) != S_OK || got == 0) break;
        // Entries from a foreign enumerator need not be IUnknown identities, so same_object is
        // used here instead of a plain pointer comparison.
        if (platform::same_object(v.punkVal, self)) {
            *pnPos = i;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CRostel::get_Next(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IRostel> parent = parent_node();
    if (!parent) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    // For the last of three siblings pos is 2 and range - 1 is 2, so the walk ends here without
    // asking the parent.
    if (pos >= range - 1) return S_FALSE;
    return parent->FindIndex(static_cast<SHORT>(pos + 1), pVal);
}

HRESULT CRostel::get_Prev(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IRostel> parent = parent_node();
    if (!parent) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    if (pos <= 0) return S_FALSE;
    return parent->FindIndex(static_cast<SHORT>(pos - 1), pVal);
}

HRESULT CRostel::get_Head(IUnknown** pVal)
{
    return get_Sibling(0, pVal);
}

HRESULT CRostel::get_Tail(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IRostel> parent = parent_node();
    if (!parent) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    // The last sibling is at range - 1, for example index 4 of 5. The item may find itself here,
    // when it is the last one.
    return parent->FindIndex(static_cast<SHORT>(range - 1), pVal);
}

HRESULT CRostel::get_Sibling(SHORT nPos, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IRostel> parent = parent_node();
    if (!parent) return S_FALSE;
    return parent->FindIndex(nPos, pVal);
}

// The next item in reading order: the first child, else the next sibling, else the next sibling of
// the nearest ancestor that has one. If A holds A1 and A2 and is followed by B, the walk goes from
// A to A1, A2 and then B.
HRESULT CRostel::get_NextEx(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!children_.empty()) return hand_out(children_.front().get(), pVal);
    if (get_Next(pVal) == S_OK) return S_OK;
    // Climb, but never out of a block whose head is fixed.
    ComPtr<IRostel> at = parent_node();
    while (at) {
        SHORT mode = 2;
        at->get_EditMode(&mode);
        // The ancestor's mode is tested before its sibling is asked for, so with 0 or 1 the walk
        // ends inside that ancestor's subtree. mode starts at 2, so an ancestor that leaves it
        // unset does not stop the climb.
        if (mode == 0 || mode == 1) break;
        if (at->get_Next(pVal) == S_OK) return S_OK;
        if (*pVal) {
            (*pVal)->Release();
            *pVal = nullptr;
        }
        ComPtr<IUnknown> up;
        at->get_Parent(up.put());
        at = node_of(up.get());
    }
    return S_FALSE;
}

// The reverse of get_NextEx: a first sibling answers its parent, any other the previous sibling or
// an item below it. nLevel limits the descent: 0 gives the previous sibling itself, 1 its last
// child, and a negative value the deepest last descendant.
HRESULT CRostel::get_PrevEx(SHORT nLevel, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!parent_) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    if (pos == 0) return hand_out(parent_.get(), pVal);
    ComPtr<IUnknown> at;
    if (get_Prev(at.put()) != S_OK || !at) return S_FALSE;
    // Descend to the last child, nLevel steps at most; a negative level has no bound.
    for (int steps = 0; nLevel < 0 || steps < nLevel; ++steps) {
        ComPtr<IRostel> node = node_of(at.get());
        ComPtr<IDispatch> first;
        if (!node || node->get_Children(first.put()) != S_OK || !first) break;
        // get_Children offers only the first child, so the last one is found by asking that child
        // for the tail of its siblings.
        ComPtr<IRostel> first_node = node_of(first.get());
        ComPtr<IUnknown> last;
        if (!first_node || first_node->get_Tail(last.put()) != S_OK || !last) break;
        at = last;
    }
    return at->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// Puts pUnk among this item's children when bChild is set or there is no parent to hold a sibling;
// otherwise places it right after this item. bMove then asks the document, if there is one, to
// make the new item the one being edited.
HRESULT CRostel::AddEx(IUnknown* pUnk, LONG bChild, LONG bMove)
{
    if (!pUnk) return E_INVALIDARG;
    ComPtr<IRostel> parent = parent_node();
    if (bChild || !parent)
        Add(pUnk);
    else
        parent->InsertAfter(controlling_unknown(), pUnk);
    if (bMove) {
        ComPtr<IRostelDocument> doc;
        if (document_face(doc) == S_OK) doc->put_Edit(pUnk);
    }
    return S_OK;
}

// ---- the document ----

HRESULT CRostel::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    if (!document_) return S_FALSE;
    return hand_out(document_, pVal);
}

HRESULT CRostel::put_Document(IUnknown* newVal)
{
    // identity_of's temporary reference is gone by the end of this statement, so the pointer is
    // good only while others keep the document alive. The document has to be cleared here with
    // null before it goes away.
    document_ = identity_of(newVal).get();  // held without a reference: see the class comment
    for (const ComPtr<IUnknown>& c : children_) {
        if (ComPtr<IRostel> node = node_of(c.get())) node->put_Document(newVal);
    }
    dirty_ = true;
    return S_OK;
}

// Answers S_FALSE when the item belongs to no document and E_FAIL when the document lacks the
// interface, so callers compare with S_OK rather than use SUCCEEDED. On success out holds a
// counted reference, which keeps the document alive during the call that follows.
HRESULT CRostel::document_face(ComPtr<IRostelDocument>& out) const
{
    if (!document_) return S_FALSE;
    if (FAILED(document_->QueryInterface(IID_IRostelDocument, out.put_void())) || !out) return E_FAIL;
    return S_OK;
}

HRESULT CRostel::NotifyChanged(LONG lCHID)
{
    ComPtr<IRostelDocument> doc;
    if (const HRESULT hr = document_face(doc); hr != S_OK) return hr;
    return doc->RequestNotify(nullptr, static_cast<ULONG>(lCHID), controlling_unknown());
}

// Both paths return, so a method whose body is this macro needs no return of its own. Without a
// document the caller sees document_face's S_FALSE.
#define ROSTEL_DOCUMENT_CALL(call)                                                                                     \
    do {                                                                                                               \
        ComPtr<IRostelDocument> doc;                                                                                   \
        if (const HRESULT face_hr = document_face(doc); face_hr != S_OK) return face_hr;                               \
        return doc->call;                                                                                              \
    } while (0)

HRESULT CRostel::MoveChild()
{
    ROSTEL_DOCUMENT_CALL(MoveChild());
}
HRESULT CRostel::MoveHead()
{
    ROSTEL_DOCUMENT_CALL(MoveHead());
}
HRESULT CRostel::MoveNext()
{
    ROSTEL_DOCUMENT_CALL(MoveNext());
}
HRESULT CRostel::MoveParent()
{
    ROSTEL_DOCUMENT_CALL(MoveParent());
}
HRESULT CRostel::MovePrev()
{
    ROSTEL_DOCUMENT_CALL(MovePrev());
}
HRESULT CRostel::MoveTail()
{
    ROSTEL_DOCUMENT_CALL(MoveTail());
}
HRESULT CRostel::MovePosition(SHORT nPos)
{
    ROSTEL_DOCUMENT_CALL(MovePosition(nPos));
}
HRESULT CRostel::MoveNextEx()
{
    ROSTEL_DOCUMENT_CALL(MoveNextEx());
}
HRESULT CRostel::MovePrevEx(SHORT nLevel)
{
    ROSTEL_DOCUMENT_CALL(MovePrevEx(nLevel));
}
HRESULT CRostel::DeleteSelf(LONG bNotify)
{
    ROSTEL_DOCUMENT_CALL(Remove(controlling_unknown(), bNotify));
}

#undef ROSTEL_DOCUMENT_CALL

// ---- columns ----

ComPtr<IRostelColumn> CRostel::document_columns() const
{
    ComPtr<IRostelColumn> columns;
    if (document_) document_->QueryInterface(IID_IRostelColumn, columns.put_void());
    return columns;
}

HRESULT CRostel::get_Columns(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = kColumnCount;
    return S_OK;
}

HRESULT CRostel::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    if (ComPtr<IRostelColumn> doc = document_columns()) return doc->GetColumnInfo(nIndex, pName, pFmt, pWidth);
    if (!pName || !pFmt || !pWidth) return E_POINTER;
    // The range check guards the names array below. The fallback describes the three columns 0 to
    // 2 with format 0.
    if (nIndex < 0 || nIndex >= kColumnCount) return E_INVALIDARG;
    const std::u16string_view names[] = {strings::kColumnName, strings::kColumnUrl, strings::kColumnObject};
    *pName = platform::bstr_from(names[nIndex]);
    *pFmt = 0;
    return get_ColWidth(nIndex, pWidth);
}

HRESULT CRostel::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (ComPtr<IRostelColumn> doc = document_columns()) {
        // The document keeps widths by column id, so the position is translated first. id starts
        // as the position, which then stands if get_ColID leaves it alone.
        SHORT id = nIndex;
        doc->get_ColID(nIndex, &id);
        return doc->get_ColWidth(id, pVal);
    }
    if (nIndex == 0 || nIndex == 1) {
        *pVal = 250;
        return S_OK;
    }
    if (nIndex == 2) {
        *pVal = 100;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT CRostel::put_ColWidth(SHORT, SHORT)
{
    return E_NOTIMPL;
}

HRESULT CRostel::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (ComPtr<IRostelColumn> doc = document_columns()) {
        SHORT id = nIndex;
        doc->get_ColID(nIndex, &id);
        return doc->get_ColFormat(id, pVal);
    }
    *pVal = 0;
    return S_OK;
}

// Despite its name this answers the item's own text for a column, not the heading, which comes
// from GetColumnInfo. It needs the document's columns to turn the position into an id. An absent
// name or link, or a missing object, gives an empty text.
HRESULT CRostel::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IRostelColumn> doc = document_columns();
    if (!doc) return E_FAIL;
    SHORT id = nIndex;
    doc->get_ColID(nIndex, &id);
    std::u16string cell;
    switch (id) {
    case 0:
        cell = name_.value_or(u"");
        break;
    case 1:
        cell = url_.value_or(u"");
        break;
    case 2:
        if (object_) {
            platform::Bstr text;
            get_ObjectName(text.put());
            cell = text.str();
        }
        break;
    default:
        return E_INVALIDARG;
    }
    *pVal = platform::bstr_from(cell);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRostel::ColumnUpdate()
{
    return NotifyChanged(ROSTEL_CHANGED_ITEM);
}

// ---- the children enumerator ----

HRESULT CRostel::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    // The end is reported before the arguments are checked. With three children and celt 2, the
    // calls give 2, then 1 with S_OK, then 0 with S_FALSE, so callers must read the fetched count
    // and not just the result.
    if (cursor_ >= children_.size()) {
        if (pCeltFetched) *pCeltFetched = 0;
        return S_FALSE;
    }
    if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
    ULONG given = 0;
    while (given < celt && cursor_ < children_.size()) {
        // The pointer only, without a type tag or a reference: callers read it for identity.
        VariantInit(&rgVar[given]);
        rgVar[given].punkVal = children_[cursor_++].get();
        ++given;
    }
    if (pCeltFetched) *pCeltFetched = given;
    return S_OK;
}

HRESULT CRostel::Skip(ULONG celt)
{
    // The cursor stops at the end of the list: at 1 of 3 children, skipping 5 leaves it at 3, and
    // the next call to Next answers S_FALSE.
    cursor_ = std::min(children_.size(), cursor_ + celt);
    return S_OK;
}

HRESULT CRostel::Reset()
{
    cursor_ = 0;
    return S_OK;
}

HRESULT CRostel::Clone(IEnumVARIANT** ppEnum)
{
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

// ---- dirty state ----

bool CRostel::parts_dirty()
{
    for (const ComPtr<IUnknown>& c : children_)
        if (common::PartIsDirty(c.get())) return true;
    return false;
}

void CRostel::on_init_new()
{
    for (const ComPtr<IUnknown>& c : children_)
        common::InitNewPart(c.get());
}

}  // namespace rostelstore
