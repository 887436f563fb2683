/*
 * Keeps one tree of items with two cursors on it, Current and Edit, and an undo engine that is
 * told which document it serves. Edits run through undo_step against the Edit item, while the
 * cursor moves go through navigate, which ends in put_Edit so that both cursors change together. A
 * tree comes in through adopt_root and goes out through drop_tree, and the undo history restarts
 * afterwards unless the engine is replaying a command. Listeners hear of changes through
 * RequestNotify, after the step has been committed. An engine and a root must be in place, by
 * Init, put_Root or a load, before items can be added or removed.
 */
#include "rostel_document.h"

#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include "node_access.h"
#include "rostel.h"
#include "rostelstore_strings.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

// Takes an item out of its tree for good: its back references go and its object closes.
void detach_item(IRostel* item)
{
    if (!item) return;
    item->put_Parent(nullptr);
    item->put_Document(nullptr);
    item->ObjectRelease();
}

}  // namespace

// points_ stores the address of notify_, so notify_ has to stay declared before points_ in the
// class, and the object must not be copied or moved in memory.
CRostelDocument::CRostelDocument()
    : notify_(static_cast<IConnectionPointContainer*>(this), IID_IRostelNotifySink), points_{&notify_}
{}

CRostelDocument::~CRostelDocument() = default;

// Listeners go first, so nothing that happens while the tree comes down can reach them through
// notify_. The tree and the engine were both given this document through put_Document, so each is
// handed null before its reference is dropped.
void CRostelDocument::final_release()
{
    notify_.clear();
    drop_tree();
    if (engine_) {
        engine_->put_Document(nullptr);
        engine_.reset();
    }
    site_.reset();
    cache_.free_cache();
    ole_site_.reset();
    ambient_.reset();
}

// The answer follows what root_ and engine_ hold at the time of the call: after put_Root, a new
// query for IRostel reaches the new tree, while pointers handed out earlier stay with the old one.
HRESULT CRostelDocument::query_extra_interface(REFIID riid, void** ppv)
{
    // Holders of the document reach the root item and the undo engine through it.
    if (riid == IID_IRostel) return platform::delegate_query(root_.get(), riid, ppv);
    if (riid == IID_IQCmdProc) return platform::delegate_query(engine_.get(), riid, ppv);
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

std::span<const platform::DispMember> CRostelDocument::dispatch_table(const IRostelDocument*)
{
    using C = CRostelDocument;
    using namespace platform;
    // Automation clients may bind to the numbers rather than the names, so an existing number must
    // keep its member. Gaps such as 4 or 21 are harmless. The table is static because the returned
    // span only points at it.
    static const DispMember table[] = {
        disp_property<&C::get_Root, &C::put_Root>(1, u"Root", VT_UNKNOWN),
        disp_property<&C::get_Current, &C::put_Current>(2, u"Current", VT_UNKNOWN),
        disp_property<&C::get_Edit, &C::put_Edit>(3, u"Edit", VT_UNKNOWN),
        disp_method<&C::NotifyChanged>(5, u"NotifyChanged"),
        disp_method<&C::Add>(6, u"Add"),
        disp_method<&C::Remove>(7, u"Remove"),
        disp_method<&C::RequestNotify>(8, u"RequestNotify"),
        disp_method<&C::MoveChild>(14, u"MoveChild"),
        disp_method<&C::MoveHead>(15, u"MoveHead"),
        disp_method<&C::MoveNext>(16, u"MoveNext"),
        disp_method<&C::MoveParent>(17, u"MoveParent"),
        disp_method<&C::MovePrev>(18, u"MovePrev"),
        disp_method<&C::MoveTail>(19, u"MoveTail"),
        disp_method<&C::MovePosition>(20, u"MovePosition"),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(22, u"Clone", VT_UNKNOWN),
        disp_method<&C::MoveNextEx>(24, u"MoveNextEx"),
        disp_method<&C::MovePrevEx>(25, u"MovePrevEx"),
        disp_method<&C::AddEx>(26, u"AddEx"),
        disp_method<&C::Init>(27, u"Init"),
        disp_property<&C::get_SortMode, &C::put_SortMode>(28, u"SortMode", VT_I2),
        disp_method<&C::ConvertToXml>(30, u"ConvertToXml", VT_UNKNOWN),
        disp_method<&C::ConvertFromXml>(31, u"ConvertFromXml"),
    };
    return table;
}

std::span<platform::ConnectionPoint* const> CRostelDocument::connection_points()
{
    // The span points into this object, so it is valid only while the document lives.
    return points_;
}

// ---- the tree and its engine ----

bool CRostelDocument::engine_in_reference() const
{
    // Starting from 0 makes a document without an engine count as not replaying.
    LONG reference = 0;
    if (engine_) engine_->IsReference(&reference);
    return reference != 0;
}

// The new engine is created before the present one is touched, so a failed creation leaves the
// document with the engine it had. The old engine is detached first and then replaced, which also
// discards the undo history it held.
HRESULT CRostelDocument::make_engine()
{
    ComPtr<IQCmdProc> engine;
    const HRESULT hr =
        CoCreateInstance(CLSID_QCmdProc, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmdProc, engine.put_void());
    if (FAILED(hr)) return hr;
    if (engine_) engine_->put_Document(nullptr);
    engine_ = engine;
    engine_->put_Document(controlling_unknown());
    return S_OK;
}

void CRostelDocument::drop_tree()
{
    // The cursors are let go before the root, so they never point into a tree that is being
    // closed. Moving root_ into a local means the member is already empty while detach_item calls
    // into the old item.
    current_.reset();
    edit_.reset();
    if (ComPtr<IRostel> old = std::move(root_)) detach_item(old.get());
}

// The root must not be null, as it is used unchecked. It must not be the present root either:
// drop_tree would close it before it is adopted again, which is why put_Root filters that case
// out.
void CRostelDocument::adopt_root(ComPtr<IRostel> root)
{
    drop_tree();
    root_ = std::move(root);
    root_->put_Document(controlling_unknown());
    current_ = identity_of(root_.get());
    edit_ = current_;
}

void CRostelDocument::restart_history()
{
    // During a replay the engine is working through the very history that would be cleared here,
    // so it is left alone.
    if (!engine_ || engine_in_reference()) return;
    engine_->ClearCommands();
    engine_->Commit();
}

ComPtr<IRostel> CRostelDocument::edit_node() const
{
    return node_of(edit_.get());
}

// Callers check engine_ first, since it is used here without a test. Only a failure code revokes
// the step: a change that answers S_FALSE is still committed and marks the document dirty, and its
// S_FALSE is passed back to the caller.
template <typename Change> HRESULT CRostelDocument::undo_step(Change change)
{
    engine_->SetSemapho(1);
    const HRESULT hr = change();
    if (FAILED(hr)) {
        engine_->Revoke();
        engine_->Commit();
        return hr;
    }
    engine_->SetSemapho(0);
    engine_->Commit();
    dirty_ = true;
    return hr;
}

// Mode 0 builds an empty document with a named root, mode 1 empties it, and other values do
// nothing and answer S_OK. In mode 0 the root and the engine are both obtained before adopt_root,
// so a failure in either leaves the old tree in place. While the engine replays, mode 0 changes
// nothing, and mode 1 drops the tree but keeps the engine.
HRESULT CRostelDocument::Init(SHORT nMode)
{
    if (nMode == 0) {
        if (engine_ && engine_in_reference()) return S_OK;
        ComPtr<IRostel> root;
        HRESULT hr = CRostel::create(root);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = make_engine())) return hr;
        const platform::Bstr name(strings::kRootName);
        root->put_Name(name.get());
        adopt_root(root);
        common::InitNewPart(root_.get());
        // Comes last, so that naming and initialising the root are not left as steps the user
        // could undo.
        restart_history();
        return S_OK;
    }
    if (nMode == 1) {
        if (engine_ && !engine_in_reference()) {
            engine_->ClearCommands();
            engine_->put_Document(nullptr);
            engine_.reset();
        }
        drop_tree();
    }
    return S_OK;
}

HRESULT CRostelDocument::get_Root(IUnknown** pVal)
{
    return hand_out_identity(root_.get(), pVal);
}

HRESULT CRostelDocument::put_Root(IUnknown* newVal)
{
    ComPtr<IRostel> root = node_of(newVal);
    // Null and the present root are accepted as no change. Any other object that is not an item is
    // refused with E_NOINTERFACE before anything is altered.
    if (!newVal || platform::same_object(newVal, root_.get())) return S_OK;
    if (!root) return E_NOINTERFACE;
    // The new tree keeps a working engine: an item command may still be replaying, so the
    // present one stays when there is one.
    if (!engine_)
        if (const HRESULT hr = make_engine(); FAILED(hr)) return hr;
    adopt_root(root);
    dirty_ = true;
    restart_history();
    return S_OK;
}

HRESULT CRostelDocument::get_Current(IUnknown** pVal)
{
    return current_.copy_to(pVal);
}

HRESULT CRostelDocument::put_Current(IUnknown* newVal)
{
    // Null stands for the root. Cursors are held as COM identity pointers, which are unique per
    // object, so the plain comparison below is enough to detect no change.
    ComPtr<IUnknown> next = newVal ? identity_of(newVal) : identity_of(root_.get());
    if (next == current_) return S_OK;
    current_ = next;
    edit_ = next;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelDocument::get_Edit(IUnknown** pVal)
{
    return edit_.copy_to(pVal);
}

// Places the selection and derives Current from it. An item with 2 children becomes Current
// itself; a leaf with count 0 makes its parent Current; a childless item without a parent sends
// Current back to the root.
HRESULT CRostelDocument::put_Edit(IUnknown* newVal)
{
    ComPtr<IRostel> node = node_of(newVal);
    if (!newVal || !node) return E_INVALIDARG;
    ComPtr<IUnknown> unk = identity_of(newVal);
    if (unk == edit_) return S_OK;
    edit_ = unk;
    SHORT count = 0;
    HRESULT hr = node->get_Count(&count);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> parent;
    if (FAILED(hr = node->get_Parent(parent.put()))) return hr;
    // The Current item is always the container of the selection.
    if (count > 0)
        current_ = unk;
    else if (parent)
        current_ = identity_of(parent.get());
    else if (!platform::same_object(current_.get(), root_.get()))
        current_ = identity_of(root_.get());
    // Where the user is editing is not part of what the document saves: moving there leaves
    // the document unmodified.
    return S_OK;
}

HRESULT CRostelDocument::GetDBUnknown(IUnknown** ppUnk)
{
    if (ppUnk) *ppUnk = nullptr;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::NotifyChanged()
{
    // With no sender named, no listener is skipped; the document itself is passed as the object
    // that changed.
    return RequestNotify(nullptr, static_cast<ULONG>(ROSTEL_CHANGED_ANY), controlling_unknown());
}

// A listener that made the change itself can pass itself as pSender and is then left out, so it
// does not react to its own work. A sender that does not offer the sink interface excludes nobody.
HRESULT CRostelDocument::RequestNotify(IUnknown* pSender, ULONG dwCHID, IUnknown* pUnk)
{
    ComPtr<IRostelNotifySink> sender;
    if (pSender) pSender->QueryInterface(IID_IRostelNotifySink, sender.put_void());
    notify_.fire<IRostelNotifySink>([&](IRostelNotifySink* sink) {
        if (sender && platform::same_object(sink, sender.get())) return;
        sink->OnChanged(static_cast<LONG>(dwCHID), pUnk);
    });
    return S_OK;
}

// ---- structural changes ----

HRESULT CRostelDocument::Add(IUnknown* pUnk, LONG bNotify)
{
    // Held in a local reference, so the item stays alive even if edit_ is moved during the step.
    ComPtr<IRostel> edit = edit_node();
    if (!engine_ || !edit) return E_UNEXPECTED;
    ComPtr<IRostel> item;
    // A missing item is created inside the step, so a failed creation is revoked like a failed
    // insertion. The variable lives outside the lambda because the notification needs it
    // afterwards.
    HRESULT hr = undo_step([&] {
        if (pUnk) {
            item = node_of(pUnk);
            if (!item) return E_NOINTERFACE;
        } else if (const HRESULT made = CRostel::create(item); FAILED(made)) {
            return made;
        }
        return edit->Add(item.get());
    });
    if (FAILED(hr)) return hr;
    if (!bNotify) return S_OK;
    return RequestNotify(nullptr, ROSTEL_CHANGED_ADD, identity_of(item.get()).get());
}

HRESULT CRostelDocument::AddEx(IUnknown* pUnk, LONG bChild, LONG bMove, LONG bNotify)
{
    ComPtr<IRostel> edit = edit_node();
    if (!engine_ || !edit) return E_UNEXPECTED;
    HRESULT hr = undo_step([&] {
        ComPtr<IRostel> item;
        if (pUnk) {
            item = node_of(pUnk);
            if (!item) return E_NOINTERFACE;
        } else if (const HRESULT made = CRostel::create(item); FAILED(made)) {
            return made;
        }
        // Under the root an item always goes in as a child: the root has no siblings.
        const bool as_child = bChild || platform::same_object(edit.get(), root_.get());
        return edit->AddEx(item.get(), as_child ? 1 : 0, bMove);
    });
    if (FAILED(hr)) return hr;
    if (!bNotify) return S_OK;
    // Unlike Add, this names no item and reports a general change.
    return RequestNotify(nullptr, static_cast<ULONG>(ROSTEL_CHANGED_ANY), nullptr);
}

// The root cannot be removed and answers E_NOTIMPL; null or an object that is not an item answers
// E_NOINTERFACE. The place the selection moves to is worked out before the removal, while the item
// can still be found among its siblings: with count 3 the parent is asked for the item next to it,
// with count 1 the parent itself is chosen.
HRESULT CRostelDocument::Remove(IUnknown* pUnk, LONG bNotify)
{
    ComPtr<IRostel> item = node_of(pUnk);
    if (!pUnk || !item) return E_NOINTERFACE;
    if (platform::same_object(pUnk, root_.get())) return E_NOTIMPL;
    if (!engine_ || !root_) return E_UNEXPECTED;
    SHORT pos = 0, range = 1;
    HRESULT hr = item->GetSelfPosition(&pos, &range);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> parent_unk;
    item->get_Parent(parent_unk.put());
    ComPtr<IRostel> parent = node_of(parent_unk.get());
    if (!parent) return E_INVALIDARG;  // not in a tree
    ComPtr<IUnknown> successor;
    SHORT count = 0;
    parent->get_Count(&count);
    if (count > 1)
        parent->get_ChildNext(pUnk, successor.put());
    else
        successor = parent_unk;

    ComPtr<IUnknown> removed = identity_of(pUnk);  // alive until it is detached below
    if (FAILED(hr = undo_step([&] {
                   const HRESULT taken = parent->Remove(pUnk);
                   if (FAILED(taken)) return taken;
                   // Moved within the step, so the selection has left the item before it is
                   // closed.
                   if (successor) put_Edit(successor.get());
                   return S_OK;
               })))
        return hr;
    HRESULT answer = S_OK;
    if (bNotify) answer = RequestNotify(nullptr, ROSTEL_CHANGED_REMOVE, removed.get());
    // Closing comes after the listeners have been told, since they receive this item and may still
    // query it. The notification's result is kept in answer until then.
    detach_item(item.get());
    return answer;
}

HRESULT CRostelDocument::OleInsertNew(HWND)
{
    // Without an Edit item there is nowhere to insert, which is reported as S_FALSE rather than as
    // an error.
    ComPtr<IRostel> edit = edit_node();
    if (!edit) return S_FALSE;
    if (!engine_) return E_UNEXPECTED;
    return undo_step([&] { return edit->CreateOleObject(); });
}

// ---- navigation ----

template <typename Find> HRESULT CRostelDocument::navigate(Find find)
{
    ComPtr<IRostel> edit = edit_node();
    if (!edit) return S_FALSE;
    ComPtr<IUnknown> target;
    const HRESULT found = find(edit.get(), target.put());
    if (found != S_OK || !target) return found == S_OK ? S_FALSE : found;
    const HRESULT hr = put_Edit(target.get());
    RequestNotify(nullptr, ROSTEL_CHANGED_MOVE, target.get());
    return hr;
}

HRESULT CRostelDocument::MoveChild()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->FindIndex(0, out); });
}

HRESULT CRostelDocument::MoveHead()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->get_Head(out); });
}

HRESULT CRostelDocument::MoveNext()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->get_Next(out); });
}

HRESULT CRostelDocument::MovePrev()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->get_Prev(out); });
}

HRESULT CRostelDocument::MoveTail()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->get_Tail(out); });
}

HRESULT CRostelDocument::MovePosition(SHORT nPos)
{
    // The position is not checked here; whatever get_Sibling answers for an unsuitable one is what
    // the caller sees.
    return navigate([nPos](IRostel* e, IUnknown** out) { return e->get_Sibling(nPos, out); });
}

HRESULT CRostelDocument::MoveNextEx()
{
    return navigate([](IRostel* e, IUnknown** out) { return e->get_NextEx(out); });
}

HRESULT CRostelDocument::MovePrevEx(SHORT nLevel)
{
    return navigate([nLevel](IRostel* e, IUnknown** out) { return e->get_PrevEx(nLevel, out); });
}

HRESULT CRostelDocument::MoveParent()
{
    // Stops at the root, which has no parent to move to.
    if (!edit_ || platform::same_object(edit_.get(), root_.get())) return S_FALSE;
    return navigate([](IRostel* e, IUnknown** out) {
        const HRESULT hr = e->get_Parent(out);
        // Any result other than S_OK with a parent becomes S_FALSE, so a failed look-up also reads
        // as no move.
        return hr == S_OK && *out ? S_OK : S_FALSE;
    });
}

// ---- members that belong to other faces of the document ----

HRESULT CRostelDocument::get_XMLSchema(IDispatch** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::get_SortMode(SHORT* pVal)
{
    // The views keep their own sort mode; the document has none.
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CRostelDocument::put_SortMode(SHORT)
{
    // Accepted and dropped, so a later get_SortMode still answers 0.
    return S_OK;
}

HRESULT CRostelDocument::ShowProperty(HWND hOleWnd)
{
    // The std::u16string copies guarantee the terminating null that MessageBoxW relies on. The
    // call returns only once the user has closed the box.
    const std::u16string text(strings::kNoProperties), caption(strings::kPropertiesCaption);
    MessageBoxW(hOleWnd, text.c_str(), caption.c_str(), MB_OK);
    return S_OK;
}

// ---- columns ----

HRESULT CRostelDocument::get_Columns(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(widths_.size());
    return S_OK;
}

HRESULT CRostelDocument::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    if (!pName || !pFmt || !pWidth) return E_POINTER;
    // Asked first because it checks the index: get_ColFormat accepts any number, so a bad index
    // has to be stopped here. On success the caller owns the name and frees it with SysFreeString.
    HRESULT hr = get_ColName(nIndex, pName);
    if (FAILED(hr)) return hr;
    get_ColFormat(nIndex, pFmt);
    return get_ColWidth(nIndex, pWidth);
}

HRESULT CRostelDocument::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    // With three widths, 0 to 2 are valid: index 2 starts out as 150, and 3 is refused.
    if (nIndex < 0 || nIndex >= static_cast<SHORT>(widths_.size())) return E_INVALIDARG;
    *pVal = widths_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CRostelDocument::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    if (nIndex < 0 || nIndex >= static_cast<SHORT>(widths_.size())) return E_INVALIDARG;
    // The width is stored as given, without a range check, and neither marks the document dirty
    // nor notifies listeners; ColumnUpdate does the telling.
    widths_[static_cast<std::size_t>(nIndex)] = newVal;
    return S_OK;
}

HRESULT CRostelDocument::get_ColFormat(SHORT, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return S_OK;
}

HRESULT CRostelDocument::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const std::u16string_view names[] = {strings::kColumnName, strings::kColumnUrl, strings::kColumnObject};
    // The bound matches the three names above and the three entries of widths_; adding a column
    // means changing all of them together.
    if (nIndex < 0 || nIndex > 2) return E_INVALIDARG;
    *pVal = platform::bstr_from(names[nIndex]);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRostelDocument::ColumnUpdate()
{
    return NotifyChanged();
}

// ---- dirty state ----

bool CRostelDocument::parts_dirty()
{
    // Asks the tree for its own state; changes made through the document are tracked separately in
    // dirty_.
    return common::PartIsDirty(root_.get());
}

void CRostelDocument::on_init_new()
{
    // Works on whatever root_ holds, so a new tree has to be adopted before this runs.
    common::InitNewPart(root_.get());
}

}  // namespace rostelstore
