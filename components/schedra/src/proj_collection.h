#pragma once
// CProjCollection: the template of every list of network objects (the activities, nodes and
// comments of a layer, the print ranges, the layers, the sub-item masters ...). It gives them one
// ordered member list with one shared enumeration position, one modified flag, one stream form
// (the collection stream) and one JSON list form:
//
//   collection stream  u16 DocVersion (0), u16 ObjVersion (0), u16 count, then each member's own
//                      stream record, one after the other, with no class id or length
//   JSON list          an array with each member's own JSON (null for a member without one)
//
// The list owns one reference per entry; Add hands the caller's reference over. Entries are
// compared by pointer identity. Counts and indexes are signed 16-bit: a list holds at most
// kMaxMembers. A Load, a JSON read or SetItemsFromJson that fails leaves the list as it was and
// releases the members made for it.
//
// A collection class derives from CProjCollection<Derived, Interface, IID, member class>, writes
// its dual interface's members over the helpers below and its dispatch table, and fills in the
// hooks it needs (attach_item, on_before_load, on_after_load, release_member, clone_hook).
#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/object_json.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/stream_io.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <schedra/iprojlayer.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "act_sort_key.h"
#include "network_index.h"
#include "network_links.h"
#include "com_clone.h"

namespace schedra {

inline constexpr std::size_t kMaxMembers = 32767;

// The enumerator face of a collection (one position, shared by every user of the collection).
class CollectionEnumFace : public IEnumVARIANT {
public:
    using interface_type = IEnumVARIANT;  // for the object template
};

// The enumerator's Clone, declared apart from the collection's own class so that it does not hide
// a Clone of another signature in the collection's interface (the layer list's item-document face
// has one). The copy is made by the collection's clone_enumerator().
template <typename Derived> class CollectionCloneFace : public CollectionEnumFace {
public:
    HRESULT Clone(IEnumVARIANT** ppEnum) override { return static_cast<Derived*>(this)->clone_enumerator(ppEnum); }
};

// Each JSON element a member is made from: the elements of an array, the values of an object, a
// single number, string or boolean once, nothing for null.
std::vector<const common::Json*> JsonElements(const common::Json& value);

// Where each member of a long list stands (its first position), for lookups by pointer: one
// open-addressed table in a single block. A layer's lists of thousands of nodes and activities
// are indexed when a project is saved or kept for undo, and let go when it is read again; a map
// of one heap node per member made that many small blocks to free and merge each time.
class PositionIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    bool built() const { return !slots_.empty(); }
    void clear()
    {
        slots_.clear();
        used_ = 0;
        null_at_ = npos;
    }
    void build(const std::vector<IUnknown*>& members)
    {
        clear();
        std::size_t size = 16;
        while (size < members.size() * 2)
            size *= 2;
        slots_.resize(size);
        for (std::size_t i = 0; i < members.size(); ++i)
            add(members[i], i);
    }
    // Keeps the position there is for the member, as the first one.
    void add(IUnknown* member, std::size_t at)
    {
        if (!member) {
            if (null_at_ == npos) null_at_ = at;
            return;
        }
        if ((used_ + 1) * 2 > slots_.size()) grow();
        Slot& slot = slots_[find_slot(member)];
        if (slot.member) return;
        slot = {member, at};
        ++used_;
    }
    std::size_t find(IUnknown* member) const
    {
        if (!member) return null_at_;
        if (slots_.empty()) return npos;
        const Slot& slot = slots_[find_slot(member)];
        return slot.member ? slot.at : npos;
    }

private:
    struct Slot {
        IUnknown* member = nullptr;
        std::size_t at = 0;
    };
    // The member's slot, or the empty one where it would go.
    std::size_t find_slot(IUnknown* member) const
    {
        const std::size_t mask = slots_.size() - 1;
        // Objects lie at least 16 bytes apart: the low bits say nothing, the product mixes the rest.
        std::size_t i = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(member) >> 4) *
                                                 0x9E3779B97F4A7C15ull >> 20) &
                        mask;
        while (slots_[i].member && slots_[i].member != member)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
        used_ = 0;
        for (const Slot& slot : old)
            if (slot.member) {
                slots_[find_slot(slot.member)] = slot;
                ++used_;
            }
    }

    std::vector<Slot> slots_;  // a power of two, at most half of them in use
    std::size_t used_ = 0;
    std::size_t null_at_ = npos;  // the first null entry's position
};

template <typename Derived, typename Interface, const IID& Iid, const CLSID& MemberClsid>
class CProjCollection
    : public common::PersistentObject<Derived, platform::DispatchImpl<Derived, Interface>,
                                      platform::SupportErrorInfoImpl<Iid>, CollectionCloneFace<Derived>,
                                      common::IQReleaseCheckImpl<Derived>, common::IQXmlImpl<Derived>,
                                      common::IQJsonImpl<Derived>>,
      public CComClone {
public:
    using Members = std::vector<IUnknown*>;  // each entry holds one reference (null entries allowed)

    ~CProjCollection() override { release_all(members_); }

    // ---- IEnumVARIANT ----
    // With a sort mode the enumerator walks the sorted snapshot that Reset takes.
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override
    {
        const std::size_t size = sort_mode_ ? sorted_.size() : members_.size();
        if (pos_ >= size) return S_FALSE;
        if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
        ULONG given = 0;
        while (given < celt && pos_ < size) {
            IUnknown* const entry = sort_mode_ ? sorted_[pos_++].activity : members_[pos_++];
            if (!entry) continue;
            rgVar[given++].punkVal = entry;  // no type tag and no reference: callers borrow it
        }
        if (pCeltFetched) *pCeltFetched = given;
        return S_OK;
    }
    HRESULT Skip(ULONG celt) override
    {
        if (celt == 0) return S_OK;
        const std::size_t size = sort_mode_ ? sorted_.size() : members_.size();
        if (pos_ >= size || size - pos_ < celt) {
            pos_ = kEnd;
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        if (sort_mode_) {
            sorted_.clear();
            sorted_.reserve(members_.size());
            for (IUnknown* entry : members_)
                sorted_.push_back(entry ? sort_key_of(entry) : ActSortKey{});
            SortActKeys(sorted_);
        }
        pos_ = 0;
        return S_OK;
    }
    // IEnumVARIANT::Clone: a deep copy of the whole collection, its position at the end.
    HRESULT clone_enumerator(IEnumVARIANT** ppEnum)
    {
        if (!ppEnum) return E_POINTER;
        *ppEnum = nullptr;
        platform::ComPtr<IUnknown> copy;
        const HRESULT hr = clone_object(this->controlling_unknown(), copy.put());
        if (FAILED(hr)) return hr;
        return copy->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(ppEnum));
    }

    // The collection's size as the stream's callers are told it.
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override
    {
        if (!pCbSize) return E_POINTER;
        pCbSize->QuadPart = 4;
        return S_OK;
    }

    // ---- what the dual interfaces share ----
    HRESULT new_enum(IUnknown** pVal)
    {
        if (!pVal) return E_POINTER;
        Reset();
        IEnumVARIANT* face = this;
        face->AddRef();
        *pVal = face;
        return S_OK;
    }
    HRESULT count(SHORT* pVal) const
    {
        if (!pVal) return E_POINTER;
        *pVal = static_cast<SHORT>(members_.size());
        return S_OK;
    }
    HRESULT item(SHORT index, IDispatch** ppItem) const
    {
        if (!ppItem) return E_POINTER;
        *ppItem = nullptr;
        if (index < 0 || static_cast<std::size_t>(index) >= members_.size()) return E_INVALIDARG;
        IUnknown* const entry = members_[static_cast<std::size_t>(index)];
        if (!entry) return S_OK;
        return entry->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppItem));
    }
    HRESULT find_index(IUnknown* member, SHORT* pIndex) const
    {
        if (!pIndex) return E_POINTER;
        const std::size_t at = position_of(member);
        if (at == kEnd) {
            *pIndex = -1;  // 65535
            return E_INVALIDARG;
        }
        *pIndex = static_cast<SHORT>(at);
        return S_OK;
    }
    HRESULT owner(IUnknown** pVal) const
    {
        if (!pVal) return E_POINTER;
        *pVal = owner_.get();
        if (*pVal) (*pVal)->AddRef();
        return S_OK;
    }
    void set_owner(IUnknown* owner)
    {
        if (holds_links_ && owner_) NoteLayerListChanged(owner_.get(), nullptr, ListChange::kOther);
        owner_ = platform::ComPtr<IUnknown>(owner);
        note_geometry_changed();
        if (holds_links_ && owner_) NoteLayerListChanged(owner_.get(), nullptr, ListChange::kOther);
    }
    // A change of a layer's own list (one with an owner) changes its network's geometry; the
    // lists a node or the progress line keeps do not.
    void note_geometry_changed() const
    {
        if (owner_) NoteNetworkGeometryChanged();
    }
    // A list the links of a network are made of (a layer's nodes or activities, a node's
    // arriving or leaving activities): each change of its members changes the links
    // (NetworkLinksGeneration). Other lists, such as a node's critical activities or the
    // progress line's, change with every computation and are not counted.
    void hold_links()
    {
        holds_links_ = true;
        NoteNetworkLinksChanged();
    }
    // A node's own list tells the node (watch_links_of), a layer's its owner, which member came
    // or went where the change is one of those.
    void note_links_changed(ListChange change = ListChange::kOther, IUnknown* member = nullptr) const
    {
        if (!holds_links_) return;
        NoteNetworkLinksChanged();
        if (links_node_)
            NoteNodeLinksChanged(*links_node_);
        else if (owner_)
            NoteLayerListChanged(owner_.get(), member, change);
    }
    // The node whose leaving or arriving activities this list holds (null: none, as the node goes).
    void watch_links_of(CProjNode* node) { links_node_ = node; }
    IUnknown* owner_ptr() const { return owner_.get(); }
    HRESULT doc_version(SHORT* pVal) const
    {
        if (!pVal) return E_POINTER;
        *pVal = static_cast<SHORT>(doc_version_);
        return S_OK;
    }
    HRESULT obj_version(SHORT* pVal) const
    {
        if (!pVal) return E_POINTER;
        *pVal = static_cast<SHORT>(obj_version_);
        return S_OK;
    }

    // Appends the member, taking over the caller's reference; the list is marked. A list that is
    // full refuses with E_OUTOFMEMORY (and the caller keeps its reference).
    HRESULT add_member(IUnknown* member)
    {
        if (members_.size() >= kMaxMembers) return E_OUTOFMEMORY;
        members_.push_back(member);
        note_geometry_changed();
        note_links_changed(ListChange::kAdded, member);
        if (positions_.built()) positions_.add(member, members_.size() - 1);  // keeps a first entry
        this->dirty_ = true;
        return S_OK;
    }
    // Add of the lists of one kind of member (I): the pointer field of the VARIANT whatever its
    // tag; null: E_INVALIDARG; an object without I: E_NOINTERFACE; otherwise add_member.
    template <typename I> HRESULT add_member_of(const VARIANT& item)
    {
        IUnknown* const unk = item.punkVal;
        if (!unk) return E_INVALIDARG;
        platform::ComPtr<I> member;
        if (FAILED(unk->QueryInterface(uuidof<I>(), member.put_void())) || !member) return E_NOINTERFACE;
        return add_member(unk);
    }
    // The Layer property of a layer's lists of members I: a layer becomes the owner and marks the
    // list, its members left as they are; null lets the owner go and takes the layer from every
    // member as well, without marking; anything else: E_NOINTERFACE, and the list has no owner.
    template <typename I> HRESULT put_layer_of(IUnknown* layer)
    {
        set_owner(nullptr);
        if (!layer) {
            for (IUnknown* entry : members_) {
                platform::ComPtr<I> member;
                if (entry && SUCCEEDED(entry->QueryInterface(uuidof<I>(), member.put_void())) && member)
                    member->put_Layer(nullptr);
            }
            return S_OK;
        }
        platform::ComPtr<IProjLayer> owner;
        if (FAILED(layer->QueryInterface(IID_IProjLayer, owner.put_void())) || !owner) return E_NOINTERFACE;
        set_owner(owner.get());
        this->dirty_ = true;
        return S_OK;
    }
    // Puts the member at the position (at most the end), taking over the caller's reference; the
    // list is marked.
    HRESULT insert_member(std::size_t at, IUnknown* member)
    {
        if (members_.size() >= kMaxMembers) return E_OUTOFMEMORY;
        const bool appended = at >= members_.size();
        members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(std::min(at, members_.size())), member);
        note_geometry_changed();
        note_links_changed(appended ? ListChange::kAdded : ListChange::kOther, member);
        positions_.clear();
        this->dirty_ = true;
        return S_OK;
    }
    // Takes the entry holding the pointer of the VARIANT (its type tag is not examined) out of
    // the list; with `release` the member is let go through release_member. Marks the list.
    HRESULT remove(const VARIANT& member, LONG release, std::size_t* removed_at = nullptr)
    {
        const auto it = std::find(members_.begin(), members_.end(), member.punkVal);
        if (it == members_.end()) return E_INVALIDARG;
        const auto at = static_cast<std::size_t>(it - members_.begin());
        IUnknown* const entry = *it;
        members_.erase(it);
        positions_.clear();
        note_geometry_changed();
        note_links_changed(ListChange::kRemoved, entry);
        // The next entry stays next, and the sorted snapshot holds no pointer the list let go.
        if (sort_mode_) {
            const auto s = std::find_if(sorted_.begin(), sorted_.end(), [&](const ActSortKey& k) { return k.activity == entry; });
            if (s != sorted_.end()) {
                if (pos_ != kEnd && pos_ > static_cast<std::size_t>(s - sorted_.begin())) --pos_;
                sorted_.erase(s);
            }
        } else if (pos_ != kEnd && pos_ > at) {
            --pos_;
        }
        if (release && entry) release_member(entry);
        this->dirty_ = true;
        if (removed_at) *removed_at = at;
        return S_OK;
    }
    // Empties the list, letting every member go with `release`, else dropping the entries (the
    // caller has taken their references). The modified flag stays as it was.
    HRESULT remove_all(LONG release)
    {
        Members entries;
        entries.swap(members_);
        note_geometry_changed();
        note_links_changed();
        positions_.clear();
        sorted_.clear();
        pos_ = kEnd;
        if (release) {
            for (IUnknown* entry : entries)
                if (entry) release_member(entry);
        }
        return S_OK;
    }

    const Members& members() const { return members_; }

    // ---- the collection stream ----
    HRESULT collection_save(IStream* stream, BOOL fClearDirty)
    {
        HRESULT hr = common::write_u16(stream, doc_version_);
        if (SUCCEEDED(hr)) hr = common::write_u16(stream, obj_version_);
        if (SUCCEEDED(hr)) hr = common::write_u16(stream, static_cast<std::uint16_t>(members_.size()));
        if (FAILED(hr)) return hr;
        for (IUnknown* entry : members_) {
            platform::ComPtr<IPersistStreamInit> persist;
            if (!entry || FAILED(entry->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
                continue;
            if (FAILED(hr = persist->Save(stream, fClearDirty))) return hr;
        }
        if (fClearDirty) this->dirty_ = false;
        return hr;
    }

    // Reads the collection stream into a new list, then takes it; a count of 32768 or more, a
    // member that cannot be made or a member that refuses its record fails the load and leaves
    // the list as it was.
    HRESULT collection_load(IStream* stream)
    {
        std::uint16_t doc = 0, obj = 0, n = 0;
        HRESULT hr = common::read_u16(stream, doc);
        if (SUCCEEDED(hr)) hr = common::read_u16(stream, obj);
        if (SUCCEEDED(hr)) hr = common::read_u16(stream, n);
        if (FAILED(hr)) return hr;
        if (n > kMaxMembers) return E_FAIL;
        if (!on_before_load(stream, static_cast<SHORT>(n))) return E_FAIL;
        Members loaded;
        loaded.reserve(n);
        for (std::uint16_t i = 0; i < n; ++i) {
            platform::ComPtr<IUnknown> member;
            if (FAILED(hr = create_member(MemberClsid, member.put()))) break;
            attach_item(member.get());
            platform::ComPtr<IPersistStreamInit> persist;
            IPersistStreamInit* face = own_stream_face(member.get());
            if (!face && SUCCEEDED(member->QueryInterface(IID_IPersistStreamInit, persist.put_void())))
                face = persist.get();
            if (!face) continue;
            hr = face->Load(stream);
            loaded.push_back(member.detach());
            if (FAILED(hr)) break;
        }
        if (FAILED(hr)) {
            // Members already made go the way the list lets its members go (a layer must be taken
            // apart first), the one that refused its record among them.
            release_members(loaded);
            return hr;
        }
        take(std::move(loaded));
        on_after_load();
        if (members_start_clean()) {
            // Each member started itself afresh at the end of its own record: only the list is.
            this->dirty_ = false;
            return S_OK;
        }
        return this->InitNew();
    }

    // ---- the JSON list ----
    void write_json_list(common::JsonWriter& out) const
    {
        out.begin_array();
        for (IUnknown* entry : members_)
            out.object_json(entry);
        out.end_array();
    }
    common::Json json_list() const
    {
        return common::JsonTreeOf([this](common::JsonWriter& out) { write_json_list(out); });
    }

    // Rebuilds the list from the JSON value with new objects of `member_class`, each given to
    // `before_read` and then handed its element through its own SetJson. False when a member
    // cannot be made or refuses its element (the list is left as it was). The elements of a
    // deferred array (common::JsonParse16) are read one at a time.
    bool set_items_from_json(const common::Json& value, REFCLSID member_class,
                             const std::function<void(IUnknown*)>& before_read = {})
    {
        return set_items(value,
                         [&](const std::function<bool(const common::Json*)>& each) {
                             return common::JsonForEachElement(
                                 value, [&](const common::Json& element) { return each(&element); });
                         },
                         member_class, before_read, {});
    }

    // The same, each object element read by `read` over its members at their places in
    // `members` (a deferred array's objects straight from the text, see common::JsonMembers)
    // rather than handed to the member's SetJson; `read` answers what that SetJson would. An
    // element that is no object still goes to the member's SetJson.
    using MemberReader = std::function<bool(IUnknown*, const common::JsonMembers&)>;
    bool set_items_from_members(const common::Json& value, REFCLSID member_class, common::JsonMembers& members,
                                const MemberReader& read, const std::function<void(IUnknown*)>& before_read = {})
    {
        return set_items(
            value,
            [&](const std::function<bool(const common::Json*)>& each) {
                return common::JsonForEachObject(
                    value, members, [&](const common::JsonMembers&) { return each(nullptr); },
                    [&](const common::Json& element) { return each(&element); });
            },
            member_class, before_read, [&](IUnknown* member) { return read(member, members); });
    }

protected:
    // Given each member Load creates, before it reads its record.
    virtual HRESULT attach_item(IUnknown*) { return S_OK; }
    // After the three header words; false fails the load.
    virtual bool on_before_load(IStream*, SHORT) { return true; }
    virtual void on_after_load()
    {
        doc_version_ = 0;
        obj_version_ = 0;
    }
    // Whether every member Load makes ends its own record started afresh (InitNew), and reading
    // a later member leaves the earlier ones as they were: the list then need not start each of
    // them afresh again after the load, a walk over every member of a large project.
    virtual bool members_start_clean() const { return false; }
    // Lets a removed member go (Remove and RemoveAll with release).
    virtual void release_member(IUnknown* member) { member->Release(); }
    virtual HRESULT create_member(REFCLSID clsid, IUnknown** out)
    {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(out));
    }

    // The stream face of a member of the list's own class, borrowed without a query; null sends
    // the caller to QueryInterface. The walks that start every member clean or ask whether any
    // changed run over all of a layer's members several times when a project opens, and a query
    // costs them far more than the member's answer does.
    virtual IPersistStreamInit* own_stream_face(IUnknown*) const { return nullptr; }
    // Takes the layer from a member of the list's own class without a query; false sends the
    // caller to QueryInterface.
    virtual bool unset_own_member_layer(IUnknown*) { return false; }

    bool parts_dirty() override
    {
        return std::any_of(members_.begin(), members_.end(), [this](IUnknown* m) {
            IPersistStreamInit* const face = m ? own_stream_face(m) : nullptr;
            return face ? face->IsDirty() == S_OK : common::PartIsDirty(m);
        });
    }
    void on_init_new() override
    {
        for (IUnknown* entry : members_) {
            if (IPersistStreamInit* const face = entry ? own_stream_face(entry) : nullptr)
                face->InitNew();
            else
                common::InitNewPart(entry);
        }
    }

    // The keys of a member for the sorted enumeration; the activity collection reads them from
    // the activity and its nodes.
    virtual ActSortKey sort_key_of(IUnknown* member)
    {
        ActSortKey key;
        key.activity = member;
        return key;
    }

    std::uint16_t doc_version_ = 0;
    std::uint16_t obj_version_ = 0;
    // Non-zero: Next, Skip and Reset work on the sorted snapshot.
    SHORT sort_mode_ = 0;

private:
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
    // Lists longer than this find their members through an index of positions (a layer's nodes
    // are looked up once per activity end when the layer is saved); shorter ones are searched.
    static constexpr std::size_t kIndexedFrom = 64;

    // The first position of the member, or kEnd.
    std::size_t position_of(IUnknown* member) const
    {
        if (members_.size() < kIndexedFrom) {
            const auto it = std::find(members_.begin(), members_.end(), member);
            return it == members_.end() ? kEnd : static_cast<std::size_t>(it - members_.begin());
        }
        if (!positions_.built()) positions_.build(members_);
        const std::size_t found = positions_.find(member);
        return found == PositionIndex::npos ? kEnd : found;
    }

    // The list rebuilt from the elements `walk` hands out, one new member each: an element as a
    // value goes to the member's SetJson, none (an object whose members were taken into places)
    // to `read`.
    using ElementWalk = std::function<bool(const std::function<bool(const common::Json*)>&)>;
    bool set_items(const common::Json& value, const ElementWalk& walk, REFCLSID member_class,
                   const std::function<void(IUnknown*)>& before_read, const std::function<bool(IUnknown*)>& read)
    {
        const std::size_t count = common::JsonElementCount(value);
        if (count > kMaxMembers) return false;
        Members made;
        made.reserve(count);
        const bool ok = walk([&](const common::Json* element) {
            platform::ComPtr<IUnknown> member;
            bool taken = SUCCEEDED(create_member(member_class, member.put()));
            if (taken && before_read) before_read(member.get());
            if (taken) taken = element ? common::SetObjectJson(member.get(), *element) : read(member.get());
            if (member) made.push_back(member.detach());
            return taken;
        });
        if (!ok) {
            release_members(made);
            return false;
        }
        take(std::move(made));
        return true;
    }

    void release_members(Members& entries)
    {
        for (IUnknown* entry : entries)
            if (entry) release_member(entry);
        entries.clear();
    }
    static void release_all(Members& entries)
    {
        for (IUnknown* entry : entries)
            if (entry) entry->Release();
        entries.clear();
    }
    // The new entries replace the old ones, whose references the list let go.
    void take(Members&& entries)
    {
        Members old = std::exchange(members_, std::move(entries));
        note_links_changed();
        positions_.clear();
        sorted_.clear();
        pos_ = kEnd;
        release_all(old);
    }

    Members members_;
    bool holds_links_ = false;
    CProjNode* links_node_ = nullptr;  // borrowed: the node takes itself away as it goes
    mutable PositionIndex positions_;  // built on demand, see position_of
    std::vector<ActSortKey> sorted_;  // borrowed pointers, rebuilt by Reset
    std::size_t pos_ = kEnd;
    platform::ComPtr<IUnknown> owner_;
};

}  // namespace schedra
