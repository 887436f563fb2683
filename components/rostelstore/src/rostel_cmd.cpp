/*
 * Replays changes to an item tree for undo and redo, and can save and restore one item's state.
 * InitFromID binds the command to an item and records its position and parent. Undo and Redo then
 * pick a step by command type, and take_out and put_back share that recorded place, each reversing
 * the other. Backup writes the item's fields and embedded object into a memory storage, from which
 * Recover sets them again. Commands can also be linked into a chain that Redo and GetLastCommand
 * walk.
 */
#include "rostel_cmd.h"

#include <common/stream_io.h>
#include <platform/storage/ole_persist.h>

#include <rostelstore/irosteldocument.h>

#include "rostelstore_strings.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

// Flag word layout: auto-activate sits in bits 1 and 2, show-children in bit 3, object presence in
// bit 4. With auto-activate 2, children shown and an object, Backup writes 4 + 8 + 16 = 28;
// Recover gets (28 >> 1) & 3 = 2 and (28 >> 3) & 1 = 1.
constexpr std::uint32_t kCmdFlagShowChildren = 0x8;
constexpr std::uint32_t kFlagObject = 0x10;
// The embedded object goes into a storage of its own beside "Contents": an object that keeps
// its own "Contents" stream would otherwise overwrite the item's.
constexpr const char16_t* kObjectStorage = u"Object";

// Gives null for a null item, an item without a document, or a document that lacks
// IRostelDocument, so callers test only the result.
ComPtr<IRostelDocument> document_of(IRostel* item)
{
    ComPtr<IUnknown> doc;
    ComPtr<IRostelDocument> face;
    if (item && item->get_Document(doc.put()) == S_OK && doc) doc->QueryInterface(IID_IRostelDocument, face.put_void());
    return face;
}

// Whether `item` is `node` or lies anywhere below it.
bool in_subtree(IRostel* node, IUnknown* item)
{
    // A child that does not answer IRostel arrives here as null and counts as not found.
    if (!node) return false;
    if (platform::same_object(node, item)) return true;
    SHORT count = 0;
    node->get_ChildCount(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> child;
        if (node->FindIndex(i, child.put()) != S_OK) continue;
        if (in_subtree(child.query<IRostel>().get(), item)) return true;
    }
    return false;
}

}  // namespace

ComPtr<IRostel> CRostelCmd::target_node() const
{
    return target_.query<IRostel>();
}

template <typename Step> HRESULT CRostelCmd::replaying(Step step)
{
    // The engine is looked up once and held across the step, so ResetReference reaches the same
    // engine as SetReference even if the step changes the item's link to its document. A failed
    // HRESULT from the step still passes through the reset.
    ComPtr<IRostelDocument> doc = document_of(target_node().get());
    ComPtr<IQCmdProc> engine;
    if (doc) doc->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (engine) engine->SetReference();
    const HRESULT hr = step();
    if (engine) engine->ResetReference();
    return hr;
}

HRESULT CRostelCmd::GetName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = platform::bstr_from(name_);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRostelCmd::SetName(BSTR newVal)
{
    name_ = std::u16string(platform::bstr_view(newVal));
    return S_OK;
}

HRESULT CRostelCmd::InitFromID(SHORT nID, SHORT nCommand, IUnknown* pObj)
{
    target_.reset();
    if (pObj) pObj->QueryInterface(IID_IUnknown, target_.put_void());
    name_ = strings::CommandName(nID);
    type_ = nCommand;
    next_ = prev_ = nullptr;
    parent_.reset();
    // The place is recorded now so that put_back can undo a deletion that take_out did not
    // perform. An item that has no parent yet leaves parent_ null.
    if (ComPtr<IRostel> node = target_node()) {
        SHORT range = 0;
        node->GetSelfPosition(&position_, &range);
        node->get_Parent(parent_.put());
    }
    if (type_ == ROSTEL_CMD_EDIT) return Backup();
    return S_OK;
}

// An add is undone by taking the item out and a deletion by putting it back; Redo swaps the two.
// Selecting is the same step in both directions.
HRESULT CRostelCmd::Undo()
{
    switch (type_) {
    case ROSTEL_CMD_ADD:
        return replaying([this] { return take_out(); });
    case ROSTEL_CMD_DELETE:
        return replaying([this] { return put_back(); });
    case ROSTEL_CMD_SELECT:
        return replaying([this] { return select(); });
    default:
        return S_OK;
    }
}

HRESULT CRostelCmd::Redo()
{
    switch (type_) {
    case ROSTEL_CMD_ADD:
        return replaying([this] { return put_back(); });
    case ROSTEL_CMD_DELETE:
        return replaying([this] { return take_out(); });
    case ROSTEL_CMD_SELECT:
        return replaying([this] { return select(); });
    case ROSTEL_CMD_COMPOUND: {
        HRESULT result = S_OK;
        for (IUnknown* at = next_; at;) {
            ComPtr<IQCmd> cmd;
            if (FAILED(at->QueryInterface(IID_IQCmd, cmd.put_void())) || !cmd) break;
            // A failing command does not stop the chain, and the first failure is the one
            // returned: S_OK, E_FAIL, E_OUTOFMEMORY gives E_FAIL.
            if (const HRESULT hr = cmd->Redo(); FAILED(hr) && SUCCEEDED(result)) result = hr;
            // A raw pointer, because this class's get_Next adds no reference; a ComPtr here would
            // release one it never owned.
            IUnknown* next = nullptr;
            cmd->get_Next(&next);
            at = next;
        }
        return result;
    }
    default:
        return S_OK;
    }
}

HRESULT CRostelCmd::take_out()
{
    ComPtr<IRostel> node = target_node();
    ComPtr<IRostelDocument> doc = document_of(node.get());
    if (!doc) return S_FALSE;
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    // The root is never taken out; S_FALSE reports that nothing was done.
    if (!root || platform::same_object(root.get(), target_.get())) return S_FALSE;
    SHORT range = 0;
    // The place is read again just before removal, since the item may have moved since InitFromID.
    node->GetSelfPosition(&position_, &range);
    parent_.reset();
    node->get_Parent(parent_.put());
    return doc->Remove(target_.get(), TRUE);
}

HRESULT CRostelCmd::put_back()
{
    ComPtr<IRostel> node = target_node();
    if (!node) return S_FALSE;
    ComPtr<IUnknown> present_parent;
    if (node->get_Parent(present_parent.put()) == S_OK && present_parent) return S_FALSE;  // still in a tree
    ComPtr<IRostel> parent = parent_.query<IRostel>();
    if (!parent) return S_FALSE;
    SHORT count = 0;
    parent->get_Count(&count);
    HRESULT hr;
    // position_ serves as a zero-based child index. With 5 children, position 2 inserts before the
    // child at index 2, position 5 appends, and position 6 no longer fits and falls through to the
    // document's own Add.
    if (position_ <= count) {
        ComPtr<IUnknown> at;
        if (position_ < count && parent->FindIndex(position_, at.put()) == S_OK && at)
            hr = parent->InsertBefore(at.get(), target_.get());
        else
            hr = parent->Add(target_.get());
        if (FAILED(hr)) return hr;
        // The insertion went straight to the parent, so the document is told separately.
        if (ComPtr<IRostelDocument> doc = document_of(parent.get())) doc->NotifyChanged();
        return hr;
    }
    ComPtr<IRostelDocument> doc = document_of(parent.get());
    if (!doc) return S_FALSE;
    return doc->Add(target_.get(), TRUE);
}

HRESULT CRostelCmd::select()
{
    ComPtr<IRostelDocument> doc = document_of(target_node().get());
    if (!doc) return S_FALSE;
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    // target_ keeps a removed item alive, so its presence under the root is checked before it
    // becomes the document's edit item.
    if (!in_subtree(root.query<IRostel>().get(), target_.get())) return S_FALSE;
    return doc->put_Edit(target_.get());
}

HRESULT CRostelCmd::Backup()
{
    ComPtr<IRostel> node = target_node();
    if (!node) return S_FALSE;
    HRESULT hr;
    // The storage is made on the first backup and reused by later ones.
    if (!snapshot_.storage && FAILED(hr = CreateMemoryStorage(snapshot_))) return hr;
    ComPtr<IStream> contents;
    if (FAILED(hr = common::create_contents(snapshot_.storage.get(), contents.put()))) return hr;
    platform::Bstr name, url;
    node->get_Name(name.put());
    node->get_URL(url.put());
    SHORT auto_activate = 0;
    LONG show = 0;
    node->get_AutoActivate(&auto_activate);
    node->get_ShowChildren(&show);
    ComPtr<IDispatch> object;
    node->get_ObjectEx(object.put());
    std::uint32_t flags = static_cast<std::uint32_t>(auto_activate) << 1;
    if (show) flags |= kCmdFlagShowChildren;
    if (object) flags |= kFlagObject;
    // A null BSTR becomes an absent Text, distinct from an empty one.
    auto text = [](const platform::Bstr& b) -> Text { return b.get() ? Text(b.str()) : std::nullopt; };
    // Recover reads in this same order: name, hyperlink, flags.
    if (FAILED(hr = WriteCountedString(contents.get(), text(name)))) return hr;
    if (FAILED(hr = WriteCountedString(contents.get(), text(url)))) return hr;
    if (FAILED(hr = common::write_u32(contents.get(), flags))) return hr;
    contents.reset();
    // Drops the object of an earlier backup, which would otherwise linger when the item no longer
    // has one. The result is ignored, as a first backup has nothing to remove.
    snapshot_.storage->DestroyElement(kObjectStorage);
    if (object) {
        ComPtr<IPersistStorage> persist = object.query<IPersistStorage>();
        if (!persist) return E_NOINTERFACE;
        ComPtr<IStorage> sub;
        if (FAILED(hr = snapshot_.storage->CreateStorage(
                       kObjectStorage, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, sub.put())))
            return hr;
        if (FAILED(hr = SaveEmbedded(persist.get(), sub.get()))) return hr;
    }
    return snapshot_.storage->Commit(STGC_DEFAULT);
}

HRESULT CRostelCmd::Recover()
{
    ComPtr<IRostel> node = target_node();
    if (!node || !snapshot_.storage) return S_FALSE;
    ComPtr<IStream> contents;
    HRESULT hr = common::open_contents(snapshot_.storage.get(), contents.put());
    if (FAILED(hr)) return hr;
    Text name, url;
    std::uint32_t flags = 0;
    // All three values are read before the item is touched, so a truncated stream fails without
    // changing it. The setters that follow are not rolled back if a later one fails.
    if (FAILED(hr = ReadCountedString(contents.get(), name))) return hr;
    if (FAILED(hr = ReadCountedString(contents.get(), url))) return hr;
    if (FAILED(hr = common::read_u32(contents.get(), flags))) return hr;
    const platform::Bstr name_text = name ? platform::Bstr(*name) : platform::Bstr();
    const platform::Bstr url_text = url ? platform::Bstr(*url) : platform::Bstr();
    if (FAILED(hr = node->put_Name(name_text.get()))) return hr;
    if (FAILED(hr = node->put_URL(url_text.get()))) return hr;
    if (FAILED(hr = node->put_AutoActivate(static_cast<SHORT>((flags >> 1) & 3)))) return hr;
    if (FAILED(hr = node->put_ShowChildren(static_cast<LONG>((flags >> 3) & 1)))) return hr;
    if (flags & kFlagObject) {
        ComPtr<IStorage> sub;
        if (FAILED(hr = snapshot_.storage->OpenStorage(kObjectStorage, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                                       nullptr, 0, sub.put())))
            return hr;
        ComPtr<IOleObject> object;
        if (FAILED(hr = LoadEmbedded(sub.get(), target_.query<IOleClientSite>().get(), object.put()))) return hr;
        ComPtr<IDispatch> dispatch = object.query<IDispatch>();
        if (!dispatch) {
            object->Close(OLECLOSE_NOSAVE);
            return E_OUTOFMEMORY;
        }
        hr = node->put_ObjectEx(dispatch.get());
        // hr is checked only after the loaded object has dropped its site and closed, so both
        // happen on failure too.
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
        if (FAILED(hr)) return hr;
    }
    return snapshot_.storage->Commit(STGC_DEFAULT);
}

HRESULT CRostelCmd::GetLastCommand(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    // With no chain, the command itself is the last one.
    IUnknown* last = static_cast<IQCmd*>(this);
    for (IUnknown* at = next_; at;) {
        last = at;
        ComPtr<IQCmd> cmd;
        if (FAILED(at->QueryInterface(IID_IQCmd, cmd.put_void())) || !cmd) break;
        IUnknown* next = nullptr;
        cmd->get_Next(&next);
        at = next;
    }
    *pVal = last;
    // Unlike get_Next and get_Prev, this result is counted and the caller must release it.
    last->AddRef();
    return S_OK;
}

HRESULT CRostelCmd::get_Next(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = next_;
    return S_OK;
}

HRESULT CRostelCmd::put_Next(IUnknown* newVal)
{
    // No reference is taken, so whoever links commands must keep them alive while they are
    // chained.
    next_ = newVal;
    return S_OK;
}

HRESULT CRostelCmd::get_Prev(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = prev_;
    return S_OK;
}

HRESULT CRostelCmd::put_Prev(IUnknown* newVal)
{
    prev_ = newVal;
    return S_OK;
}

}  // namespace rostelstore
