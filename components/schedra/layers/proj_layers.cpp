/*
 * Implements the layer list of a plan document, which is at once a COM collection, the root item
 * of an item tree and a source of column data for a list view. Bulk operations fan out to the
 * member layers, while name, embedded object and properties are forwarded to the plan behind the
 * borrowed document_ pointer, most of them answering S_FALSE when there is none. The selection
 * lives in current_ and edit_, which Init, put_Current and put_Edit keep in step. Change notices
 * leave through notify_point_. A document has to be set before the forwarded calls have any
 * effect.
 */
#include "proj_layers.h"

#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>

#include "proj_layer.h"

namespace schedra {

using platform::ComPtr;

namespace {

struct ListColumn {
    const char16_t* name;
    SHORT format;
};
// The array length is fixed by kColumns, so a column added there without a row here gets a null
// name, and get_ColName then reports E_OUTOFMEMORY because SysAllocString returns null for null.
constexpr ListColumn kListColumns[CProjLayers::kColumns] = {
    {u" ", 2}, {u"番号", 1}, {u"レイヤ名", 0}, {u"可視", 2}, {u"進捗", 2}, {u"タイプ", 0}, {u"文字", 0}, {u"日付", 0}};

bool in_columns(SHORT n)
{
    return n >= 0 && n < static_cast<SHORT>(CProjLayers::kColumns);
}

// Gives an empty pointer both for a null document and for one that does not offer IPlanwork, so
// callers need a single test. The returned pointer holds its own reference for the length of the
// call, which document_ itself does not.
ComPtr<IPlanwork> plan_of(IUnknown* document)
{
    ComPtr<IPlanwork> plan;
    if (document) document->QueryInterface(IID_IPlanwork, plan.put_void());
    return plan;
}

}  // namespace

CProjLayers::CProjLayers() : notify_point_(this, IID_IRostelNotifySink) {}

CProjLayers::~CProjLayers()
{
    // The entries are forgotten, not released: the document has let its layers go already.
    remove_all(0);
}

// The unused pointer parameter only selects the table by interface type. Count, Add, FindIndex and
// Remove have several overloads, so each entry needs its cast to name the one that scripts reach.
// The numbers are the dispatch ids clients bind to; Count is 1 here but 9 in the IRostel table.
std::span<const platform::DispMember> CProjLayers::dispatch_table(const IProjLayers*)
{
    using C = CProjLayers;
    using namespace platform;
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property_get<static_cast<HRESULT (C::*)(SHORT*)>(&C::get_Count)>(1, u"Count", VT_I2),
        disp_method<static_cast<HRESULT (C::*)(VARIANT)>(&C::Add)>(2, u"Add"),
        disp_method<&C::Item>(3, u"Item", VT_DISPATCH),
        disp_property<&C::get_Document, &C::put_Document>(5, u"Document", VT_UNKNOWN),
        disp_method<static_cast<HRESULT (C::*)(IUnknown*, SHORT*)>(&C::FindIndex)>(6, u"FindIndex", VT_I2),
        disp_method<static_cast<HRESULT (C::*)(VARIANT, LONG)>(&C::Remove)>(12, u"Remove"),
        disp_method<static_cast<HRESULT (C::*)(LONG)>(&C::RemoveAll)>(13, u"RemoveAll"),
    };
    return table;
}

std::span<const platform::DispMember> CProjLayers::dispatch_table(const IRostel*)
{
    using C = CProjLayers;
    using namespace platform;
    static const DispMember table[] = {
        disp_property_get<static_cast<HRESULT (C::*)(SHORT*)>(&C::get_Count)>(9, u"Count", VT_I2),
    };
    return table;
}

// Each cast picks the base subobject whose vtable matches the requested interface; storing plain
// this would hand out the wrong one. The fallback returns directly, so the AddRef below covers
// just the three interfaces matched here.
HRESULT CProjLayers::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IRostel) {
        *ppv = static_cast<IRostel*>(this);
    } else if (riid == IID_IRostelColumn) {
        *ppv = static_cast<IRostelColumn*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
    } else {
        return CProjCollection::query_extra_interface(riid, ppv);
    }
    AddRef();
    return S_OK;
}

// Null entries and members without IProjLayer are skipped silently. The layer passed to visit is
// borrowed and is released after the callback, so a visitor that keeps it must AddRef. Visitors
// must not add or remove entries, because the loop is walking members() at that moment.
void CProjLayers::each_layer(const std::function<void(IProjLayer*)>& visit) const
{
    for (IUnknown* member : members()) {
        ComPtr<IProjLayer> layer;
        if (member && SUCCEEDED(member->QueryInterface(IID_IProjLayer, layer.put_void())) && layer) visit(layer.get());
    }
}

// ---- the collection ----

HRESULT CProjLayers::Add(VARIANT varItem)
{
    IUnknown* const unk = varItem.punkVal;  // the tag is not looked at
    if (!unk) return E_INVALIDARG;
    ComPtr<IProjLayer> layer;
    if (FAILED(unk->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return E_NOINTERFACE;
    // The layer pointer above serves only as a type check; the entry stored is the caller's own
    // pointer.
    return add_member(unk);
}

// Hands the list's document to a joining layer. With no document set yet, or a member that is not
// a layer, nothing is done and the answer is still S_OK.
HRESULT CProjLayers::attach_item(IUnknown* member)
{
    ComPtr<IProjLayer> layer;
    if (document_ && SUCCEEDED(member->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
        layer->put_Document(document_);
    return S_OK;
}

void CProjLayers::release_member(IUnknown* member)
{
    ComPtr<IProjLayer> layer;
    if (SUCCEEDED(member->QueryInterface(IID_IProjLayer, layer.put_void())) && layer) {
        // The layer gets Init(1) while it still has its document, then loses the document, and the
        // list's reference goes last. Releasing earlier could destroy the layer before it is
        // detached.
        layer->Init(1);
        layer->put_Document(nullptr);
    }
    member->Release();
}

HRESULT CProjLayers::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = document_;
    if (document_) document_->AddRef();
    return S_OK;
}

HRESULT CProjLayers::put_Document(IUnknown* newVal)
{
    // Cleared first, so a newVal that is not a plan leaves the list without a document instead of
    // with the previous one.
    document_ = nullptr;
    if (!newVal) {
        // Layers hold the document too, so a detach has to be passed down to them.
        each_layer([](IProjLayer* layer) { layer->put_Document(nullptr); });
        return S_OK;
    }
    auto plan = plan_of(newVal);
    if (!plan) return E_NOINTERFACE;
    // Asks for IUnknown because COM guarantees one stable pointer per object for it, whichever
    // interface the caller passed. The reference ends with this scope; the document must therefore
    // call put_Document(nullptr) before it goes away.
    ComPtr<IUnknown> identity;
    newVal->QueryInterface(IID_IUnknown, identity.put_void());
    document_ = identity.get();  // borrowed
    dirty_ = true;
    return S_OK;
}

HRESULT CProjLayers::GetActualDateRange(DATE* pdtFrom, DATE* pdtTo)
{
    if (!pdtFrom || !pdtTo) return E_POINTER;
    bool any = false;
    DATE from = 0, to = 0;
    each_layer([&](IProjLayer* layer) {
        DATE a = 0, b = 0;
        // Only S_OK counts, so a layer answering S_FALSE does not pull the range to its zero
        // dates.
        if (layer->GetActualDateRange(&a, &b) != S_OK) return;
        // DATE values before 30 December 1899 do not order as plain numbers: -1.25 is 06:00 and
        // -1.75 is 18:00 of the same day. Hence the comparison through DateToLinear. Ranges 10 to
        // 20 and 5 to 12 combine to 5 to 20; the first layer is taken as it stands because any is
        // still false.
        if (!any || DateToLinear(a) < DateToLinear(from)) from = a;
        if (!any || DateToLinear(b) > DateToLinear(to)) to = b;
        any = true;
    });
    *pdtFrom = any ? from : 0.0;
    *pdtTo = any ? to : 0.0;
    return any ? S_OK : S_FALSE;
}

HRESULT CProjLayers::GetMinSize(SHORT nSeg, SHORT* pnMin)
{
    if (!pnMin) return E_POINTER;
    // Two is the floor: layers answering 1, 5 and 3 give 5, while an empty list or one where all
    // calls fail gives 2.
    SHORT most = 2;
    each_layer([&](IProjLayer* layer) {
        SHORT n = 0;
        if (SUCCEEDED(layer->GetMinSize(nSeg, &n)) && n > most) most = n;
    });
    *pnMin = most;
    return S_OK;
}

HRESULT CProjLayers::MoveItemNode(SHORT nKID1, SHORT nKID2)
{
    // Results of the single layers are not collected, and the list is marked dirty even if it has
    // no layers. Inserting and deleting nodes work the same way.
    each_layer([&](IProjLayer* layer) { layer->MoveItemNode(nKID1, nKID2); });
    dirty_ = true;
    return S_OK;
}
HRESULT CProjLayers::InsertItemNode(SHORT nKID)
{
    each_layer([&](IProjLayer* layer) { layer->InsertItemNode(nKID); });
    dirty_ = true;
    return S_OK;
}
HRESULT CProjLayers::DeleteItemNode(SHORT nKID)
{
    each_layer([&](IProjLayer* layer) { layer->DeleteItemNode(nKID); });
    dirty_ = true;
    return S_OK;
}
HRESULT CProjLayers::IsExistData(SHORT nKID)
{
    // Loops by hand instead of through each_layer, which cannot stop at the first hit.
    for (IUnknown* member : members()) {
        ComPtr<IProjLayer> layer;
        if (member && SUCCEEDED(member->QueryInterface(IID_IProjLayer, layer.put_void())) && layer &&
            layer->IsExistData(nKID) == S_OK)
            return S_OK;
    }
    return S_FALSE;
}

// ---- the item document ----

HRESULT CProjLayers::get_Root(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = self();
    self()->AddRef();
    return S_OK;
}

HRESULT CProjLayers::put_Current(IUnknown* newVal)
{
    if (!newVal) {
        current_ = nullptr;
        edit_ = nullptr;
        return S_FALSE;
    }
    // Choosing the same current item again returns early and leaves edit_ alone, so an edit item
    // set by put_Edit under this parent survives.
    if (newVal == current_.get()) return S_OK;
    current_ = ComPtr<IUnknown>(newVal);
    edit_ = ComPtr<IUnknown>(newVal);
    return S_OK;
}

// Sets the edit item and derives the current one from it. An item with children becomes current
// itself, a leaf makes its parent current, and a leaf without a parent falls back to the list.
// Passing null clears only edit_; current_ stays.
HRESULT CProjLayers::put_Edit(IUnknown* newVal)
{
    edit_ = nullptr;
    if (!newVal) return S_FALSE;
    ComPtr<IRostel> item;
    if (FAILED(newVal->QueryInterface(IID_IRostel, item.put_void())) || !item) return E_NOINTERFACE;
    edit_ = ComPtr<IUnknown>(newVal);
    SHORT children = 0;
    // From here on edit_ is already set, so a failure returns with the new edit item but the old
    // current_.
    if (const HRESULT hr = item->get_ChildCount(&children); FAILED(hr)) return hr;
    ComPtr<IUnknown> parent;
    if (const HRESULT hr = item->get_Parent(parent.put()); FAILED(hr)) return hr;
    if (children > 0)
        current_ = ComPtr<IUnknown>(newVal);
    else if (parent)
        current_ = parent;
    else
        current_ = ComPtr<IUnknown>(self());
    // An activity is also reported to the plan's current layer, so that the layer's own current
    // activity follows the selection. Without a plan or a current layer this step is skipped and
    // the call still succeeds.
    ComPtr<IProjAct> act;
    if (SUCCEEDED(newVal->QueryInterface(IID_IProjAct, act.put_void())) && act) {
        ComPtr<IUnknown> current_layer;
        if (auto plan = plan_of(document_);
            plan && SUCCEEDED(plan->get_CurrentLayer(current_layer.put())) && current_layer)
            if (auto layer = current_layer.query<IProjLayer>()) layer->put_CurrentActivity(newVal);
    }
    return S_OK;
}

HRESULT CProjLayers::NotifyChanged()
{
    // The -1 passes through ULONG and is cast back in RequestNotify, so sinks receive it as -1.
    return RequestNotify(nullptr, static_cast<ULONG>(-1), self());
}

HRESULT CProjLayers::RequestNotify(IUnknown* pSender, ULONG dwCHID, IUnknown* pUnk)
{
    // The sender's own sink is left out, so it does not hear of its own change. If the sender is
    // null or offers no sink interface, skip stays empty and all sinks are told.
    ComPtr<IRostelNotifySink> skip;
    if (pSender) pSender->QueryInterface(IID_IRostelNotifySink, skip.put_void());
    notify_point_.fire<IRostelNotifySink>([&](IRostelNotifySink* sink) {
        if (skip && sink == skip.get()) return;
        sink->OnChanged(static_cast<LONG>(dwCHID), pUnk);
    });
    return S_OK;
}

HRESULT CProjLayers::get_CanPaste(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CProjLayers::OleInsertNew(HWND)
{
    ComPtr<IRostel> item;
    // After Init(0) edit_ is the list itself, so the request ends in this class's CreateOleObject
    // and goes on to the plan.
    if (!edit_ || FAILED(edit_->QueryInterface(IID_IRostel, item.put_void())) || !item) return S_FALSE;
    return item->CreateOleObject();
}

HRESULT CProjLayers::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    auto plan = plan_of(document_);
    // Copies the whole plan, not just this list.
    return plan ? plan->Clone(ppUnk) : S_FALSE;
}

// Mode 0 makes the list the root and selects it as both current and edit item; mode 1 undoes this,
// dropping the pointers to itself. Other values change nothing and still return S_OK.
HRESULT CProjLayers::Init(SHORT nMode)
{
    if (nMode == 0) {
        root_set_ = true;
        current_ = ComPtr<IUnknown>(self());
        edit_ = ComPtr<IUnknown>(self());
    } else if (nMode == 1) {
        root_set_ = false;
        current_ = nullptr;
        edit_ = nullptr;
    }
    return S_OK;
}

HRESULT CProjLayers::get_SortMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = stored_sort_mode_;
    return S_OK;
}

HRESULT CProjLayers::put_SortMode(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    sort_mode_ = 0;  // the list itself enumerates its layers in order
    // Kept apart from sort_mode_ so that get_SortMode can report the requested mode. The sorting
    // itself is applied to the activity list of each layer below.
    stored_sort_mode_ = newVal;
    each_layer([&](IProjLayer* layer) {
        ComPtr<IUnknown> acts;
        if (SUCCEEDED(layer->get_Activities(acts.put())) && acts)
            if (auto list = acts.query<IProjActs>()) list->put_SortMode(newVal);
    });
    return S_OK;
}

HRESULT CProjLayers::ShowProperty(HWND hWnd)
{
    auto plan = plan_of(document_);
    return plan ? plan->ShowProperty(hWnd, 3) : S_FALSE;
}

// ---- the root item ----

HRESULT CProjLayers::nothing(IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return S_FALSE;
}

HRESULT CProjLayers::get_Name(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    auto plan = plan_of(document_);
    return plan ? plan->get_Name(pVal) : S_FALSE;
}
HRESULT CProjLayers::put_Name(BSTR newVal)
{
    auto plan = plan_of(document_);
    return plan ? plan->put_Name(newVal) : S_FALSE;
}
HRESULT CProjLayers::get_URL(BSTR* pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
// The user type name of the document's embedded object; the document's embedded objects come
// with its item face, so the list answers the text for none.
HRESULT CProjLayers::get_ObjectName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(u" ");
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CProjLayers::get_ObjectEx(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    auto plan = plan_of(document_);
    if (!plan) return S_FALSE;
    ComPtr<IUnknown> object;
    if (const HRESULT hr = plan->get_ObjectEx(object.put()); FAILED(hr)) return hr;
    if (!object) return S_FALSE;
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}
HRESULT CProjLayers::put_ObjectEx(IDispatch* newVal)
{
    auto plan = plan_of(document_);
    return plan ? plan->put_ObjectEx(newVal) : S_FALSE;
}
HRESULT CProjLayers::CreateOleObject()
{
    auto plan = plan_of(document_);
    return plan ? plan->CreateOleObject() : S_FALSE;
}
HRESULT CProjLayers::InitObject()
{
    auto plan = plan_of(document_);
    return plan ? plan->InitObject() : S_FALSE;
}
HRESULT CProjLayers::ObjectRelease()
{
    auto plan = plan_of(document_);
    return plan ? plan->ObjectRelease() : S_FALSE;
}
HRESULT CProjLayers::ObjectActivate(SHORT nVerb, HWND hParent)
{
    auto plan = plan_of(document_);
    return plan ? plan->ObjectActivate(nVerb, hParent) : S_FALSE;
}

HRESULT CProjLayers::get_Children(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // An empty list is a success with a null child here, while get_NextEx answers S_FALSE for it.
    if (members().empty()) return S_OK;
    item(0, pVal);
    return S_OK;
}

HRESULT CProjLayers::get_ShowChildren(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = show_children_;
    return S_OK;
}

HRESULT CProjLayers::get_AutoActivate(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return S_OK;
}
HRESULT CProjLayers::put_AutoActivate(SHORT newVal)
{
    // The value is only checked for range, not stored; get_AutoActivate answers 0 regardless.
    return newVal >= 0 && newVal <= 2 ? S_OK : E_INVALIDARG;
}

HRESULT CProjLayers::Add(IUnknown* pUnk)
{
    VARIANT v;
    VariantInit(&v);
    // The tag stays VT_EMPTY, which works because the VARIANT overload reads punkVal directly.
    // That overload also rejects null.
    v.punkVal = pUnk;
    return Add(v);
}

HRESULT CProjLayers::insert_at(std::size_t at, IUnknown* layer)
{
    // This reference belongs to the list and is paired with the Release in release_member. It is
    // taken before the insert and given back if the insert fails.
    layer->AddRef();
    const HRESULT hr = insert_member(at, layer);
    if (FAILED(hr)) layer->Release();
    return hr;
}

HRESULT CProjLayers::InsertHead(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    return insert_at(0, pUnk);
}

HRESULT CProjLayers::InsertAfter(IUnknown* pOrg, IUnknown* pUnk)
{
    SHORT at = -1;
    // Anything but S_OK counts as not found. Testing with FAILED would let S_FALSE through, and an
    // at still at -1 would become 0 and put the layer at the head. Following the last entry, at +
    // 1 equals the list size, which appends.
    if (!pUnk || find_index(pOrg, &at) != S_OK) return E_INVALIDARG;
    return insert_at(static_cast<std::size_t>(at) + 1, pUnk);
}

HRESULT CProjLayers::InsertBefore(IUnknown* pOrg, IUnknown* pUnk)
{
    SHORT at = -1;
    if (!pUnk || find_index(pOrg, &at) != S_OK) return E_INVALIDARG;
    // Takes the position of pOrg, which moves up by one.
    return insert_at(static_cast<std::size_t>(at), pUnk);
}

HRESULT CProjLayers::Remove(IUnknown* pUnk)
{
    VARIANT v;
    VariantInit(&v);
    v.punkVal = pUnk;
    return remove(v, 1);
}

HRESULT CProjLayers::_GetInternalPointer(void** ppVal)
{
    if (!ppVal) return E_POINTER;
    *ppVal = this;
    return S_OK;
}

HRESULT CProjLayers::get_ChildNext(IUnknown* pUnk, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto& list = members();
    if (list.empty()) return S_FALSE;
    SHORT at = -1;
    if (find_index(pUnk, &at) != S_OK) return E_INVALIDARG;
    // Picks the neighbour to go to from pUnk: the following layer, or the preceding one at the
    // end. With three layers, 0 gives 1, 1 gives 2 and 2 gives 1. A single layer has no neighbour
    // and gives the list itself; that case must come first, since at - 1 would wrap around for
    // index 0.
    IUnknown* next = list.size() == 1                                 ? self()
                     : static_cast<std::size_t>(at) + 1 < list.size() ? list[static_cast<std::size_t>(at) + 1]
                                                                      : list[static_cast<std::size_t>(at) - 1];
    next->AddRef();
    *pVal = next;
    return S_OK;
}

HRESULT CProjLayers::Clear()
{
    remove_all(0);  // forgets the entries without releasing them
    return S_OK;
}

HRESULT CProjLayers::NotifyChanged(LONG lCHID)
{
    return RequestNotify(nullptr, static_cast<ULONG>(lCHID), self());
}

HRESULT CProjLayers::GetSelfPosition(SHORT* pnPos, SHORT* pnRange)
{
    // The root has no siblings, so it is position 0 in a range of 1.
    if (!pnPos || !pnRange) return E_POINTER;
    *pnPos = 0;
    *pnRange = 1;
    return S_OK;
}

HRESULT CProjLayers::get_Parent(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // A null parent with S_OK marks the root; put_Edit reads a null parent as a reason to make the
    // list current.
    return S_OK;
}
HRESULT CProjLayers::get_Sysquote(IUnknown** pVal)
{
    return get_Parent(pVal);
}

HRESULT CProjLayers::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    const auto& list = members();
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= list.size()) return E_INVALIDARG;
    IUnknown* const layer = list[static_cast<std::size_t>(nIndex)];
    // A null entry is a valid position without a layer, so it yields S_OK and a null result,
    // unlike an index out of range.
    if (!layer) return S_OK;
    layer->AddRef();
    *ppUnk = layer;
    return S_OK;
}

HRESULT CProjLayers::SetVisible(LONG bShow)
{
    // Visibility belongs to the item interface, so this asks for IRostel and cannot use
    // each_layer.
    for (IUnknown* member : members()) {
        ComPtr<IRostel> item;
        if (member && SUCCEEDED(member->QueryInterface(IID_IRostel, item.put_void())) && item) item->SetVisible(bShow);
    }
    return S_OK;
}

HRESULT CProjLayers::get_EditMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}

HRESULT CProjLayers::AddEx(IUnknown* pUnk, LONG, LONG bMove)
{
    if (!pUnk) return E_INVALIDARG;
    Add(pUnk);
    if (bMove) put_Edit(pUnk);
    return S_OK;
}

HRESULT CProjLayers::get_NextEx(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (members().empty()) return S_FALSE;
    // The item after the root is its first layer.
    return FindIndex(static_cast<SHORT>(0), pVal);
}

// ---- columns ----

HRESULT CProjLayers::get_Columns(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(kColumns);
    return S_OK;
}

HRESULT CProjLayers::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    // Stops at the first failure. An index out of range already fails in get_ColName with a null
    // name, so format and width are then left untouched.
    HRESULT hr = get_ColName(nIndex, pName);
    if (SUCCEEDED(hr)) hr = get_ColFormat(nIndex, pFmt);
    if (SUCCEEDED(hr)) hr = get_ColWidth(nIndex, pWidth);
    return hr;
}

HRESULT CProjLayers::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (!in_columns(nIndex)) return E_INVALIDARG;
    *pVal = widths_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}
HRESULT CProjLayers::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    if (!in_columns(nIndex)) return E_INVALIDARG;
    widths_[static_cast<std::size_t>(nIndex)] = newVal;
    return S_OK;
}
HRESULT CProjLayers::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (!in_columns(nIndex)) return E_INVALIDARG;
    *pVal = kListColumns[nIndex].format;
    return S_OK;
}
HRESULT CProjLayers::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!in_columns(nIndex)) return E_INVALIDARG;
    *pVal = SysAllocString(kListColumns[nIndex].name);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}
HRESULT CProjLayers::get_IsColVisible(SHORT, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT CProjLayers::get_IsColPrint(SHORT, LONG* pVal)
{
    // Printing follows visibility, which is 1 for whatever index is passed.
    return get_IsColVisible(0, pVal);
}
HRESULT CProjLayers::ColumnUpdate()
{
    auto plan = plan_of(document_);
    // The notice goes out through the plan, not through this list's own notify_point_.
    return plan ? plan->NotifyChanged() : S_FALSE;
}
HRESULT CProjLayers::get_ColID(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nIndex;
    return S_OK;
}

}  // namespace schedra
