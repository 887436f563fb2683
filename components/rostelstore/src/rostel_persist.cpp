// The item stream: the stream form of an item and its subtree, which is also its storage form
// (in "Contents"), and the deep copy made through it.
#include <common/stream_io.h>
#include <platform/storage/ole_persist.h>

#include "rostel.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

constexpr std::uint32_t kFlagShowChildren = 0x8;
constexpr std::uint32_t kFlagObjectImage = 0x10;
constexpr std::uint32_t kFlagAttached = 0x20;
constexpr std::uint32_t kFlagExtJson = 0x40;

// Everything an item stream holds, read before any of it is taken.
struct LoadedItem {
    Text name;
    Text url;
    std::uint32_t flags = 0;
    MemoryStorage storage;  // of the embedded object, when the stream carries one
    ComPtr<IUnknown> attached;
    Text ext_json;
    std::vector<ComPtr<IRostel>> children;

    LoadedItem() = default;
    LoadedItem(const LoadedItem&) = delete;
    LoadedItem& operator=(const LoadedItem&) = delete;
    // Children read before a later part failed hold their own subtrees: break those cycles.
    ~LoadedItem()
    {
        for (const ComPtr<IRostel>& child : children)
            child->put_Parent(nullptr);
    }
};

}  // namespace

HRESULT CRostel::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_INVALIDARG;
    std::uint32_t flags = static_cast<std::uint32_t>(auto_activate_) * 2;
    if (show_children_) flags |= kFlagShowChildren;
    if (object_) flags |= kFlagObjectImage;
    if (attached_) flags |= kFlagAttached;
    if (ext_json_ && !ext_json_->empty()) flags |= kFlagExtJson;
    // Name, hyperlink and flags go out in one write: a master has tens of thousands of items.
    std::vector<std::uint8_t> head;
    head.reserve(32);
    if (!AppendCountedString(head, name_) || !AppendCountedString(head, url_)) return E_INVALIDARG;
    for (int i = 0; i < 4; ++i)
        head.push_back(static_cast<std::uint8_t>(flags >> (8 * i)));
    HRESULT hr = common::write_all(pStm, head);
    if (FAILED(hr)) return hr;
    if ((flags & kFlagObjectImage) && FAILED(hr = save_object_image(pStm))) return hr;
    if ((flags & kFlagAttached) && FAILED(hr = WriteObjectToStream(pStm, attached_.get()))) return hr;
    if ((flags & kFlagExtJson) && FAILED(hr = WriteCountedString(pStm, ext_json_))) return hr;

    // Only children that can write themselves are counted, so the count always matches what
    // follows it.
    std::vector<ComPtr<IPersistStreamInit>> savable;
    savable.reserve(children_.size());
    for (const ComPtr<IUnknown>& c : children_)
        if (ComPtr<IPersistStreamInit> p = c.query<IPersistStreamInit>()) savable.push_back(std::move(p));
    if (FAILED(hr = common::write_i16(pStm, static_cast<std::int16_t>(savable.size())))) return hr;
    for (const ComPtr<IPersistStreamInit>& child : savable)
        if (FAILED(hr = child->Save(pStm, fClearDirty))) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CRostel::save_object_image(IStream* pStm)
{
    HRESULT hr = ensure_storage();
    if (FAILED(hr)) return hr;
    // The storage holds the object as last saved; bring it up to date first.
    if (ComPtr<IPersistStorage> persist = object_.query<IPersistStorage>(); persist && persist->IsDirty() == S_OK) {
        if (FAILED(hr = SaveEmbedded(persist.get(), storage_.storage.get()))) return hr;
    } else if (FAILED(hr = storage_.storage->Commit(STGC_DEFAULT))) {
        return hr;
    }
    std::vector<std::uint8_t> image;
    if (FAILED(hr = StorageImage(storage_.bytes.get(), image))) return hr;
    if (FAILED(hr = common::write_u32(pStm, static_cast<std::uint32_t>(image.size())))) return hr;
    return common::write_all(pStm, image);
}

HRESULT CRostel::load_stream(IStream* pStm)
{
    if (!pStm) return E_INVALIDARG;
    if (!NestingGuard::room()) return E_FAIL;
    NestingGuard depth;

    LoadedItem in;
    HRESULT hr;
    if (FAILED(hr = ReadCountedString(pStm, in.name))) return hr;
    if (FAILED(hr = ReadCountedString(pStm, in.url))) return hr;
    if (FAILED(hr = common::read_u32(pStm, in.flags))) return E_FAIL;

    if (in.flags & kFlagObjectImage) {
        std::uint32_t m = 0;
        if (FAILED(common::read_u32(pStm, m)) || m > BytesLeft(pStm)) return E_FAIL;
        std::vector<std::uint8_t> image(m);
        if (FAILED(common::read_exact(pStm, image))) return E_FAIL;
        // A damaged image fails the load: nothing after it could be trusted to line up.
        if (FAILED(hr = OpenMemoryStorage(image, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, in.storage))) return hr;
    }
    if (in.flags & kFlagAttached) {
        // A refused class or a failed object load leaves the item without the object; the
        // record itself has been read to its end. A record that runs past the stream fails.
        bool damaged = false;
        hr = ReadObjectFromStream(pStm, in.attached.put(), &damaged);
        if (damaged) return E_FAIL;
    }
    if ((in.flags & kFlagExtJson) && FAILED(hr = ReadCountedString(pStm, in.ext_json))) return hr;

    std::int16_t count = 0;
    if (FAILED(common::read_i16(pStm, count))) return E_FAIL;
    if (count < 0) return E_FAIL;
    in.children.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ComPtr<IRostel> child;
        if (FAILED(hr = create(child))) return hr;
        ComPtr<IPersistStreamInit> persist = child.query<IPersistStreamInit>();
        if (!persist) return E_NOINTERFACE;
        if (FAILED(hr = persist->Load(pStm))) return hr;
        in.children.push_back(std::move(child));
    }

    // Everything was read: take it.
    name_ = std::move(in.name);
    url_ = std::move(in.url);
    auto_activate_ = static_cast<SHORT>((in.flags >> 1) & 3);
    show_children_ = static_cast<LONG>((in.flags >> 3) & 1);
    ObjectRelease();
    storage_ = MemoryStorage{};
    if (in.storage.storage) {
        storage_ = std::move(in.storage);
        ComPtr<IOleObject> object;
        if (SUCCEEDED(LoadEmbedded(storage_.storage.get(), this, object.put()))) {
            object_ = object;
            if (FAILED(InitObject())) ObjectRelease();
        } else {
            storage_ = MemoryStorage{};
        }
    }
    attached_ = in.attached;
    if (attached_)
        if (ComPtr<IObjectWithSite> sited = attached_.query<IObjectWithSite>()) sited->SetSite(controlling_unknown());
    ext_json_ = std::move(in.ext_json);
    drop_children(false);
    children_.reserve(in.children.size());
    IUnknown* self = controlling_unknown();
    for (const ComPtr<IRostel>& child : in.children) {
        child->put_Document(document_);
        child->put_Parent(self);
        ComPtr<IUnknown> unk;
        child->QueryInterface(IID_IUnknown, unk.put_void());
        children_.push_back(std::move(unk));
        // Joining this item marked the child changed; a loaded tree starts clean.
        if (CRostel* item = internal(child.get())) item->dirty_ = false;
    }
    in.children.clear();
    dirty_ = false;
    return S_OK;
}

HRESULT CRostel::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    ComPtr<IRostel> copy;
    const HRESULT hr = create(copy);
    if (FAILED(hr)) return hr;
    return CloneThroughStorage(static_cast<IPersistStorage*>(this), copy.query<IPersistStorage>().get(), ppUnk);
}

}  // namespace rostelstore
