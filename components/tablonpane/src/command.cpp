/*
 * Records changes to a form as steps, joins the steps of one action into a chain and replays whole
 * chains for undo and redo. Add collects steps in pending_; Commit links them once nesting is back
 * at zero and stores the newest at top_ in chains_, while current_ marks the chain undone next. A
 * step swaps a memory snapshot with the live state, or moves its object in the list, out of it or
 * in the selection. Reloading the form replaces its objects, so the other steps are then pointed
 * at the new ones. If the document brings its own command processor, that one is used instead.
 */
#include "command.h"

#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>

#include <algorithm>
#include <iterator>

#include "draw_objects.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// Root compound files have to be opened for exclusive access, hence STGM_SHARE_EXCLUSIVE in both
// modes.
constexpr DWORD kSnapshotMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Leaves out STGM_CREATE, since restoring has to open the saved content and not start an empty
// file over it.
constexpr DWORD kRestoreMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// The form's objects in their order, as held by the form (without a reference), each group
// followed by the members it holds out of the form's list (a grouping's members leave the list;
// the steps recorded before the grouping still name them).
void collect_objects(IUnknown* list, std::vector<IUnknown*>& objects)
{
    // A group is walked with the same helper as the form, so nested groups unfold in depth: a form
    // holding A, a group G of B and C, and D gives A, G, B, C, D. ReplaceObjects pairs two such
    // lists by position and relies on this order.
    for_each_object(list, [&objects](IUnknown* object) {
        objects.push_back(object);
        platform::ComPtr<IQDrawObj> draw;
        SHORT kind = 0;
        LONG members_out = 0;
        if (SUCCEEDED(object->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw &&
            SUCCEEDED(draw->get_Type(&kind)) && kind == kKindGroup && SUCCEEDED(draw->get_RemoveDoc(&members_out)) &&
            members_out != 0)
            collect_objects(object, objects);
    });
}

std::vector<IUnknown*> objects_of(ITablonDocument* doc)
{
    std::vector<IUnknown*> objects;
    collect_objects(doc, objects);
    return objects;
}

}  // namespace

// ---- CCommand --------------------------------------------------------------------------------

CCommand::CCommand(unsigned name_id, long kind) : name_(strings::step_name(name_id)), kind_(kind) {}

// A step that owns its object is the last holder of something outside the form, so it also calls
// ObjectRelease on it before object_ lets go.
CCommand::~CCommand()
{
    // Destroying a step destroys the older steps of its chain.
    delete next;
    if (owned_ && object_) {
        platform::ComPtr<IQDrawObj> draw;
        if (SUCCEEDED(object_->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw) draw->ObjectRelease();
    }
}

// Points the step at the loaded object that took the place of its old one. An object not in the
// map is left alone. keep_ is renewed only if it was set, so a step without a counted reference
// does not gain one.
void CCommand::replace_object(const std::unordered_map<IUnknown*, IUnknown*>& replaced)
{
    // A step that holds its object outside the form keeps it: that object was not reloaded.
    if (!target_ || owned_) return;
    const auto found = replaced.find(target_);
    if (found == replaced.end()) return;
    target_ = found->second;
    if (keep_) keep_ = platform::ComPtr<IUnknown>(target_);
}

// Saves the state into memory, as a stream or a compound file depending on the step. An image
// already there is kept and counts as success, so the first call decides which state is recorded;
// Swap has to empty snapshot_ first to get a new one.
bool CCommand::Snapshot()
{
    if (snapshot_) return true;
    if (SnapshotsInStream()) {
        platform::ComPtr<IStream> stream;
        if (FAILED(platform::create_memory_stream(nullptr, 0, stream.put())) || !stream) return false;
        if (!SaveStream(stream.get())) return false;
        snapshot_.stream = std::move(stream);
        return true;
    }
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
    // A null handle with TRUE lets the byte array allocate its own memory and free it on the last
    // release, so the image lives as long as snapshot_.bytes.
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put())) || !bytes) return false;
    if (FAILED(StgCreateDocfileOnILockBytes(bytes.get(), kSnapshotMode, 0, storage.put())) || !storage) return false;
    if (!SaveState(storage.get())) {
        storage->Revert();
        return false;
    }
    if (FAILED(storage->Commit(STGC_DEFAULT))) return false;
    snapshot_.bytes = std::move(bytes);
    return true;
}

// Loads the image back and keeps it, so the same image can be restored again. Without a snapshot
// it fails and changes nothing.
bool CCommand::Restore()
{
    if (!snapshot_) return false;
    if (snapshot_.stream) {
        // The stream pointer stands where the last write or read ended, so it has to go back to
        // the start before loading.
        LARGE_INTEGER start{};
        if (FAILED(snapshot_.stream->Seek(start, STREAM_SEEK_SET, nullptr)) || !LoadStream(snapshot_.stream.get()))
            return false;
        after_restore();
        return true;
    }
    platform::ComPtr<IStorage> storage;
    if (FAILED(StgOpenStorageOnILockBytes(snapshot_.bytes.get(), nullptr, kRestoreMode, nullptr, 0, storage.put())) ||
        !storage)
        return false;
    if (!LoadState(storage.get())) {
        storage->Revert();
        return false;
    }
    storage->Commit(STGC_DEFAULT);
    after_restore();
    return true;
}

// Exchanges the live state with the saved one, which is why Undo and Redo can both call it. With
// state 2 in the form and state 1 saved, a swap leaves state 1 in the form and state 2 saved; the
// next swap reverses that.
bool CCommand::Swap()
{
    // The image is set aside and snapshot_ emptied, because Snapshot would otherwise find an image
    // and return without saving the live state.
    Image old = std::move(snapshot_);
    snapshot_ = Image{};
    if (!Snapshot()) {
        snapshot_ = std::move(old);
        return false;
    }
    Image fresh = std::move(snapshot_);
    // Restore reads snapshot_, so the old image goes back in before the call and the fresh one
    // replaces it only after the load has succeeded.
    snapshot_ = std::move(old);
    if (!Restore()) {
        // The state stays as it is; the old snapshot is still the way back.
        return false;
    }
    snapshot_ = std::move(fresh);
    return true;
}

// ---- CCommandDrawObj -------------------------------------------------------------------------

CCommandDrawObj::CCommandDrawObj(unsigned name_id, long kind, IUnknown* object, CommandView* view)
    : CCommand(name_id, kind), view_(view)
{
    target_ = object;
    keep_ = platform::ComPtr<IUnknown>(object);
    const auto d = draw();
    if (!d) return;
    SHORT type = 0;
    d->get_Type(&type);
    if (type == 15) {
        // The flag tells whether the group's members are out of the form's list. Ungrouping clears
        // it on the group, while group_flag_ keeps the earlier value for insert to put back on
        // undo.
        d->get_RemoveDoc(&group_flag_);
        if (kind == kUngrouped) d->put_RemoveDoc(0);
    }
    // The position is read now, so a step for a deletion or a move has to be made before the
    // object leaves its place. Once GetIndex reports -1, insert has no place to put the object
    // back.
    if (ITablonDocument* doc = view_ ? view_->command_document() : nullptr) {
        SHORT index = -1;
        if (SUCCEEDED(doc->GetIndex(object, &index))) index_ = index;
    }
    if (kind == kDeleted || kind == kUngrouped) set_owned(true);
    if (kind == kChanged) Snapshot();
    if (kind == kEmbeddedChanged) embedded_ = save_embedded();
}

// Saves the embedded OLE object of a type 10 drawing object into a memory compound file. Any other
// type, or a failure on the way, gives an empty pointer, and without an image swap_embedded
// refuses to run.
platform::ComPtr<ILockBytes> CCommandDrawObj::save_embedded() const
{
    const auto d = draw();
    SHORT type = 0;
    if (!d || FAILED(d->get_Type(&type)) || type != 10) return {};
    platform::ComPtr<IUnknown> object;
    platform::ComPtr<IPersistStorage> persist;
    if (FAILED(d->get_Object(object.put())) || !object ||
        FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
        return {};
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put())) || !bytes ||
        FAILED(StgCreateDocfileOnILockBytes(bytes.get(), kSnapshotMode, 0, storage.put())) || !storage)
        return {};
    // The object is saved on its own, without its site, and given its site back afterwards.
    platform::ComPtr<IOleObject> ole;
    object->QueryInterface(IID_IOleObject, ole.put_void());
    if (ole) ole->SetClientSite(nullptr);
    // FALSE says that the storage is not the one the object was loaded from, so the object has to
    // write itself out in full.
    HRESULT hr = OleSave(persist.get(), storage.get(), FALSE);
    // After a save an object may not write to its storage until SaveCompleted is called. Null
    // tells it to go on with the storage it already had.
    persist->SaveCompleted(nullptr);
    if (ole) {
        platform::ComPtr<IOleClientSite> site;
        // The drawing object itself serves as the site, so it is asked for the interface again and
        // no earlier site has to be remembered.
        if (SUCCEEDED(d->QueryInterface(IID_IOleClientSite, site.put_void()))) ole->SetClientSite(site.get());
    }
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    return SUCCEEDED(hr) ? bytes : platform::ComPtr<ILockBytes>();
}

// Replaces the embedded object by the saved one and keeps an image of the replaced one, so that
// the same call serves undo and redo.
bool CCommandDrawObj::swap_embedded()
{
    const auto d = draw();
    if (!d || !embedded_) return false;
    // The present object is saved before anything is loaded: once put_Object has run, it can no
    // longer be reached through the drawing object.
    platform::ComPtr<ILockBytes> replaced = save_embedded();
    if (!replaced) return false;
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IOleClientSite> site;
    platform::ComPtr<IUnknown> loaded;
    d->QueryInterface(IID_IOleClientSite, site.put_void());
    if (FAILED(StgOpenStorageOnILockBytes(embedded_.get(), nullptr, kRestoreMode, nullptr, 0, storage.put())) ||
        !storage || FAILED(OleLoad(storage.get(), IID_IUnknown, site.get(), loaded.put_void())) || !loaded ||
        FAILED(d->put_Object(loaded.get())))
        return false;
    // The image is exchanged only after put_Object has succeeded, so a failed load leaves the old
    // image for another try.
    embedded_ = std::move(replaced);
    d->UpdateCache();
    if (view_) view_->command_invalidate();
    return true;
}

CCommandDrawObj::~CCommandDrawObj() = default;

// Gives null when there is no target or it lacks the interface, so callers test the result before
// using it.
platform::ComPtr<IQDrawObj> CCommandDrawObj::draw() const
{
    platform::ComPtr<IQDrawObj> d;
    if (target_ && FAILED(target_->QueryInterface(IID_IQDrawObj, d.put_void()))) d.reset();
    return d;
}

void CCommandDrawObj::set_owned(bool owned)
{
    owned_ = owned;
    // An owned object is outside the document: the step holds the reference the list gave up.
    object_ = owned ? platform::ComPtr<IUnknown>(target_) : platform::ComPtr<IUnknown>();
}

bool CCommandDrawObj::SaveState(IStorage* storage)
{
    const auto d = draw();
    return d && SUCCEEDED(d->SaveProperty(storage, 0));
}

bool CCommandDrawObj::SaveStream(IStream* stream)
{
    const auto d = draw();
    return d && SUCCEEDED(d->SavePropertyStream(stream, 0));
}

bool CCommandDrawObj::LoadStream(IStream* stream)
{
    const auto d = draw();
    if (!d || FAILED(d->LoadPropertyStream(stream))) return false;
    d->UpdateCache();
    return true;
}

bool CCommandDrawObj::LoadState(IStorage* storage)
{
    const auto d = draw();
    if (!d || FAILED(d->LoadProperty(storage))) return false;
    d->UpdateCache();
    return true;
}

void CCommandDrawObj::after_restore()
{
    if (const auto d = draw()) d->UpdateCache();
    if (view_) view_->command_invalidate();
}

// Takes the object out of the form and leaves the step as its owner. Undo uses it for added and
// grouped objects, Redo for deleted and ungrouped ones. It fails before touching the list if the
// object's index cannot be read.
bool CCommandDrawObj::RemoveFromDocument()
{
    ITablonDocument* doc = view_ ? view_->command_document() : nullptr;
    if (!doc || !target_) return false;
    SHORT index = -1;
    if (FAILED(doc->GetIndex(target_, &index))) return false;
    if (index >= 0) {
        if (FAILED(doc->Remove(target_))) return false;
        // The list handed its reference over: the step keeps it.
        owned_ = true;
        // attach takes over the list's reference without adding one. Going through set_owned here
        // would count one reference too many, and the object would outlive the step.
        object_.attach(target_);
    } else {
        // The object was not in the list, so there is no reference to take over and the step
        // acquires its own.
        set_owned(true);
    }
    if ((kind() == kGrouped || kind() == kUngrouped) && group_flag_) {
        // The members go back to the list, which takes over the references the group held:
        // ungrouping again puts them at the group's place, undoing a grouping appends them.
        SHORT at = kind() == kUngrouped ? index : -1;
        // Counting up keeps the members in order: for a group that stood at index 2, three members
        // go in at 2, 3 and 4. A member that cannot be inserted is appended, so it is not lost.
        for_each_object(target_, [doc, &at](IUnknown* member) {
            if (at >= 0 && SUCCEEDED(doc->Insert(at, member)))
                ++at;
            else
                doc->Add(member);
        });
        if (const auto d = draw()) d->put_RemoveDoc(0);
    }
    view_->command_invalidate();
    return true;
}

// Puts the step's object back into the list and gives up ownership if that worked. A negative
// index_ means no known place, and the object then stays with the step.
bool CCommandDrawObj::insert(bool from_end)
{
    ITablonDocument* doc = view_ ? view_->command_document() : nullptr;
    if (!doc || !target_) return false;
    SHORT count = 0;
    doc->GetElemCount(&count);
    bool put_back = false;
    // A place at or past the end is an append: with index_ 5 and five objects left, Add is used
    // instead of Insert.
    if (index_ >= count) {
        put_back = SUCCEEDED(doc->Add(target_));
    } else if (index_ >= 0) {
        put_back = SUCCEEDED(doc->Insert(static_cast<SHORT>(from_end ? count - index_ : index_), target_));
    }
    if (put_back) {
        // The list took over the reference the step held.
        owned_ = false;
        (void)object_.detach();
    }
    if ((kind() == kGrouped || kind() == kUngrouped) && group_flag_) {
        // The list hands the members' references back to the group, which holds them again.
        for_each_object(target_, [doc](IUnknown* member) { doc->Remove(member); });
        if (const auto d = draw()) d->put_RemoveDoc(group_flag_);
    }
    view_->command_invalidate();
    return put_back;
}

bool CCommandDrawObj::InsertAtIndex()
{
    return insert(false);
}

bool CCommandDrawObj::InsertFromEnd()
{
    return insert(true);
}

void CCommandDrawObj::replace_object(const std::unordered_map<IUnknown*, IUnknown*>& replaced)
{
    CCommand::replace_object(replaced);
    // A group that a grouping or ungrouping step holds outside the form lists its members, which
    // are the form's: reloaded, they are the replacements. The group holds no reference to them
    // then, so its list is only names to change.
    if (!owned_ || !group_flag_ || (kind() != kGrouped && kind() != kUngrouped)) return;
    const auto d = draw();
    if (!d) return;
    // The new list is complete before the group is emptied, so the walk does not run over a list
    // that is being changed and the members keep their order.
    std::vector<IUnknown*> members;
    bool changed = false;
    for_each_object(target_, [&](IUnknown* member) {
        const auto found = replaced.find(member);
        changed = changed || found != replaced.end();
        members.push_back(found != replaced.end() ? found->second : member);
    });
    if (!changed) return;
    d->RemoveAllGroupMember();
    for (IUnknown* member : members)
        d->AddGroupMember(member);
}

// Adds the object to the view's selection or takes it out. It refuses if the object's WithEdit
// flag is 0. Selecting twice leaves one entry, and deselecting something not selected still counts
// as success.
bool CCommandDrawObj::select(bool on)
{
    const auto d = draw();
    if (!d || !view_) return false;
    LONG editable = 0;
    d->get_WithEdit(&editable);
    if (!editable) return false;
    auto& selection = view_->command_selection();
    // From the end: an undo deselects the newest selected objects first, so undoing the
    // selection of many objects searches no further than the last one each time.
    const auto at = std::find(selection.rbegin(), selection.rend(), target_);
    if (on && at == selection.rend()) selection.push_back(target_);
    // A reverse iterator's base lies one element further on, hence std::next. With A, B, C
    // selected and B to go, at.base() is C and std::next(at).base() is B.
    if (!on && at != selection.rend()) selection.erase(std::next(at).base());
    return true;
}

// Runs one of the document's move methods, passed in as a member pointer. Only S_OK counts as
// moved: another success code such as S_FALSE gives false, though the view is redrawn either way.
bool CCommandDrawObj::move(HRESULT (STDMETHODCALLTYPE ITablonDocument::*op)(IUnknown*))
{
    ITablonDocument* doc = view_ ? view_->command_document() : nullptr;
    if (!doc || !target_) return false;
    const bool moved = (doc->*op)(target_) == S_OK;
    view_->command_invalidate();
    return moved;
}

// Carries out the step again according to its kind. The kinds that swap an image make the same
// call here as in Undo, since each swap leaves the other state behind.
bool CCommandDrawObj::Redo()
{
    if (!view_ || !target_) return false;
    switch (kind()) {
    case kAdded:
    case kGrouped:
        return InsertFromEnd();
    case kDeleted:
    case kUngrouped:
        return RemoveFromDocument();
    case kChanged:
    case kChangedQuiet:
        return Swap();
    case kEmbeddedChanged:
        return swap_embedded();
    case kSelected:
        return select(true);
    case kDeselected:
        return select(false);
    case kMovedFront:
        return move(&ITablonDocument::MoveFront);
    case kMovedBack:
        return move(&ITablonDocument::MoveBack);
    case kMovedToFront:
        return move(&ITablonDocument::MoveToFront);
    case kMovedToBack:
        return move(&ITablonDocument::MoveToBack);
    default:
        return false;
    }
}

// Reverses the step: what was added leaves the form and what was deleted comes back. A move to the
// front or back has no opposite method that knows the old place, so it is undone through the
// recorded index.
bool CCommandDrawObj::Undo()
{
    if (!view_ || !target_) return false;
    switch (kind()) {
    case kAdded:
    case kGrouped:
        return RemoveFromDocument();
    case kDeleted:
    case kUngrouped:
        return InsertAtIndex();
    case kChanged:
    case kChangedQuiet:
        return Swap();
    case kEmbeddedChanged:
        return swap_embedded();
    case kSelected:
        return select(false);
    case kDeselected:
        return select(true);
    case kMovedFront:
        return move(&ITablonDocument::MoveBack);
    case kMovedBack:
        return move(&ITablonDocument::MoveFront);
    case kMovedToFront:
    case kMovedToBack: {
        ITablonDocument* doc = view_->command_document();
        if (!doc) return false;
        const bool moved = doc->MoveIndex(target_, static_cast<SHORT>(index_)) == S_OK;
        view_->command_invalidate();
        return moved;
    }
    default:
        return false;
    }
}

// ---- CCommandTablonstore ---------------------------------------------------------------------

CCommandTablonstore::CCommandTablonstore(CommandView* view) : CCommand(strings::kPaperSizeStep, kChanged), view_(view)
{
    // The snapshot is taken on construction, so the step has to be made before the paper settings
    // change. Made later, it would hold the new state and undo would have nothing to bring back.
    Snapshot();
}

bool CCommandTablonstore::SaveState(IStorage* storage)
{
    ITablonDocument* doc = view_ ? view_->command_document() : nullptr;
    return doc && SUCCEEDED(doc->SaveProperty(storage, 0));
}

bool CCommandTablonstore::LoadState(IStorage* storage)
{
    ITablonDocument* doc = view_ ? view_->command_document() : nullptr;
    if (!doc) return false;
    // The form's objects are replaced by the ones loaded: no view may keep the old ones selected.
    view_->command_history().ForgetSelections();
    // Collected before the load, because LoadProperty replaces the objects. Afterwards these
    // pointers only serve as keys for the lookup and must not be called.
    const std::vector<IUnknown*> before = objects_of(doc);
    if (FAILED(doc->LoadProperty(storage))) return false;
    // The steps recorded before and after this one name the objects they change: they go on
    // naming the same objects, now the loaded ones. The form holds the same objects in the same
    // order on both sides of this step (a paper or grid change adds and removes none).
    view_->command_history().ReplaceObjects(before, objects_of(doc));
    return true;
}

// Swaps the state of the whole form. The layout and the document's update call run even after a
// failed swap, so the view is brought in line with whatever the form now holds.
bool CCommandTablonstore::replay()
{
    if (!view_) return false;
    const bool swapped = Swap();
    view_->command_relayout();
    if (ITablonDocument* doc = view_->command_document()) doc->OnUpdateTablonObject(static_cast<ULONG>(-1), nullptr);
    return swapped;
}

// ---- CCommandProcessor -----------------------------------------------------------------------

CCommandProcessor::CCommandProcessor() : chains_(kMaximum, nullptr), chain_ids_(kMaximum, 0) {}

CCommandProcessor::~CCommandProcessor()
{
    ClearCommands();
    pending_.clear();
}

// Deletes the head, whose destructor takes the older steps with it, and clears the slot so that it
// cannot be deleted twice. An empty slot is allowed.
void CCommandProcessor::destroy_chain(CCommand*& head)
{
    delete head;
    head = nullptr;
}

// Takes the step over in every case. With an engine the step is dropped, the change is noted for
// Commit and the result is false. While locked it is dropped too, but the result is true.
bool CCommandProcessor::Add(std::unique_ptr<CCommand> step)
{
    if (engine_) {
        engine_change_ = true;
        return false;
    }
    if (locked_) return true;
    if (pending_.empty()) NoteCleanPlace();
    pending_.push_back(std::move(step));
    return true;
}

// Opens or closes one level of an action. Commit does nothing until the count is back at 0, so the
// steps of nested actions end up in one chain. Closing at 0 is ignored.
int CCommandProcessor::Nest(bool up)
{
    // An action opens here before it changes the form (some add their first step only after).
    if (up && nesting_ == 0 && pending_.empty()) NoteCleanPlace();
    if (up)
        ++nesting_;
    else if (nesting_ > 0)
        --nesting_;
    return nesting_;
}

// Turns the pending steps into one entry of the history. During a replay or while locked they are
// thrown away instead, so that undoing does not record itself.
void CCommandProcessor::Commit()
{
    if (nesting_ > 0) return;
    if (!engine_ && pending_.empty()) return;
    if (replaying_ || locked_) {
        DiscardPending();
        return;
    }
    if (engine_) {
        // A pure change of selection is not passed on, so it does not become a commit of its own
        // in the engine.
        const bool selection_only = engine_selection_ && !engine_change_;
        engine_selection_ = engine_change_ = false;
        if (!selection_only) engine_->FullCommit();
        return;
    }
    // Link the pending steps, newest at the head, each one's next being the older one.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // For pending steps A, B, C the head is C, with next leading C, B, A for undo and prev
        // leading A, B, C for redo.
        CCommand* step = pending_[i].get();
        step->next = i > 0 ? pending_[i - 1].get() : nullptr;
        step->prev = i + 1 < pending_.size() ? pending_[i + 1].get() : nullptr;
    }
    CCommand* head = pending_.back().get();
    // The chain owns the steps from here on. Clearing the vector without this release would delete
    // steps that the chain still points to.
    for (auto& step : pending_)
        step.release();
    pending_.clear();
    // Has to come before the store: it drops the chains that could be redone and moves top_ to the
    // free slot.
    Push();
    chains_[static_cast<std::size_t>(top_)] = head;
    chain_ids_[static_cast<std::size_t>(top_)] = saved_place_.next_id();
    shared_change();
}

// Also closes all open nesting, so a later end of action finds the count at 0 and is ignored by
// Nest.
void CCommandProcessor::DiscardPending()
{
    nesting_ = 0;
    engine_selection_ = engine_change_ = false;
    if (!engine_) pending_.clear();
}

// Takes back an action that was not committed, newest step first, since a later step can depend on
// an earlier one.
void CCommandProcessor::RollBack()
{
    if (engine_) return;
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        (*it)->Undo();
    DiscardPending();
    forget_if_unmapped();
}

// Makes room for one more chain. With kMaximum chains stored the oldest is deleted and the rest
// move down one slot, so top_ ends at the last index again.
void CCommandProcessor::Push()
{
    DiscardAfter();
    ++top_;
    if (top_ >= kMaximum) {
        top_ = kMaximum - 1;
        destroy_chain(chains_[0]);
        std::move(chains_.begin() + 1, chains_.end(), chains_.begin());
        chains_.back() = nullptr;
        // With the oldest chain gone, the earliest state undo can reach is the one that chain led
        // to, so its id becomes the base. For ids 11, 12, 13 the base becomes 11 and 12, 13 stay.
        base_id_ = chain_ids_[0];
        std::move(chain_ids_.begin() + 1, chain_ids_.end(), chain_ids_.begin());
        chain_ids_.back() = 0;
    }
    current_ = top_;
}

// Deletes the chains after current_, which a new action makes impossible to redo.
void CCommandProcessor::DiscardAfter()
{
    for (int i = current_ + 1; i < kMaximum; ++i)
        destroy_chain(chains_[static_cast<std::size_t>(i)]);
    top_ = current_;
}

const CCommand* CCommandProcessor::head_at(int index) const
{
    if (index < 0 || index >= static_cast<int>(chains_.size())) return nullptr;
    return chains_[static_cast<std::size_t>(index)];
}

// Names the state the form is in: the id of the last chain applied, or base_id_ once everything
// has been undone.
std::uint64_t CCommandProcessor::place() const
{
    return current_ >= 0 ? chain_ids_[static_cast<std::size_t>(current_)] : base_id_;
}

// Notes whether the document is clean at the present place. It has to run before the form changes,
// and it does nothing during a replay, when the form is between two states.
void CCommandProcessor::NoteCleanPlace()
{
    if (engine_ || replaying_ || sharers_.empty()) return;
    saved_place_.note(place(), sharers_.front()->command_document_clean());
}

bool CCommandProcessor::Undo()
{
    if (engine_ || current_ < 0) return false;
    NoteCleanPlace();
    // The steps change the form while they run. The flag makes a Commit called from there discard
    // what was recorded, and the previous value is put back afterwards so that nested use works.
    const bool was = SetSemapho();
    for (CCommand* step = chains_[static_cast<std::size_t>(current_)]; step; step = step->next)
        step->Undo();
    replaying_ = was;
    current_ = std::max(current_ - 1, -1);
    // Only now may the history be cleared: doing it inside the loop would delete the steps being
    // walked.
    forget_if_unmapped();
    prune_selections();
    shared_change();
    return true;
}

bool CCommandProcessor::Redo()
{
    if (engine_ || current_ == top_) return false;
    NoteCleanPlace();
    // The slot holds the newest step, but redo has to begin with the oldest, so it walks to the
    // end of next and comes back along prev.
    CCommand* step = chains_[static_cast<std::size_t>(current_ + 1)];
    while (step && step->next)
        step = step->next;
    const bool was = SetSemapho();
    for (; step; step = step->prev)
        step->Redo();
    replaying_ = was;
    current_ = std::min(current_ + 1, top_);
    forget_if_unmapped();
    prune_selections();
    shared_change();
    return true;
}

bool CCommandProcessor::CanUndo() const
{
    return top_ >= 0 && current_ >= 0 && !engine_;
}

bool CCommandProcessor::CanRedo() const
{
    return top_ >= 0 && current_ != top_ && !engine_;
}

void CCommandProcessor::ClearCommands()
{
    for (auto& head : chains_)
        destroy_chain(head);
    chains_.assign(kMaximum, nullptr);
    chain_ids_.assign(kMaximum, 0);
    // The states of the history gone are no place to come back to.
    base_id_ = saved_place_.next_id();
    saved_place_.forget();
    nesting_ = 0;
    locked_ = false;
    replay_reset_ = false;
    current_ = top_ = -1;
}

// Returns the previous value so that the caller can restore it instead of simply clearing the
// flag.
bool CCommandProcessor::SetSemapho()
{
    const bool was = replaying_;
    replaying_ = true;
    return was;
}

void CCommandProcessor::ResetSemapho()
{
    replaying_ = false;
    replay_reset_ = true;
}

// Takes a snapshot for the newest step of the current chain only. If that step already has one, it
// is kept and the call succeeds.
bool CCommandProcessor::Backup()
{
    if (engine_) return false;
    CCommand* head = current_ >= 0 && current_ < kMaximum ? chains_[static_cast<std::size_t>(current_)] : nullptr;
    return head && head->Snapshot();
}

// Loads the snapshot of the same step back without moving current_, so the history stays at its
// place unless the reload asked for it to be forgotten.
bool CCommandProcessor::Recover()
{
    if (engine_) return false;
    CCommand* head = current_ >= 0 && current_ < kMaximum ? chains_[static_cast<std::size_t>(current_)] : nullptr;
    const bool restored = head && head->Restore();
    forget_if_unmapped();
    return restored;
}

// Carries out the clearing that ReplaceObjects asked for. The request is withdrawn first, so it
// takes effect once.
void CCommandProcessor::forget_if_unmapped()
{
    if (!forget_after_replay_) return;
    forget_after_replay_ = false;
    ClearCommands();
}

// Looks for a command processor in the document. Null, or a document without that interface,
// leaves engine_ empty, and the history kept here is used.
void CCommandProcessor::SetCmdProc(IUnknown* document)
{
    engine_.reset();
    if (document && FAILED(document->QueryInterface(IID_IQCmdProc, engine_.put_void()))) engine_.reset();
}

void CCommandProcessor::SetCommandName(unsigned id)
{
    if (engine_) return;
    current_name_ = std::u16string(strings::step_name(id));
    // The newest pending step becomes the head of the chain, and the head's name is the one the
    // menus show.
    if (!pending_.empty()) pending_.back()->set_name(current_name_);
}

std::u16string CCommandProcessor::GetUndoMenuText() const
{
    if (!CanUndo()) return std::u16string(strings::kCannotUndo);
    std::u16string text(strings::kUndoPrefix);
    if (const CCommand* head = head_at(current_)) text += head->name();
    return text += strings::kUndoSuffix;
}

std::u16string CCommandProcessor::GetRedoMenuText() const
{
    if (!CanRedo()) return std::u16string(strings::kCannotRedo);
    std::u16string text(strings::kRedoPrefix);
    // The chain to redo lies one slot after current_, while the undo text takes the one at
    // current_.
    if (const CCommand* head = head_at(current_ + 1)) text += head->name();
    return text += strings::kRedoSuffix;
}

void CCommandProcessor::Share(CommandView* view)
{
    if (view && std::find(sharers_.begin(), sharers_.end(), view) == sharers_.end()) sharers_.push_back(view);
}

// Steps hold a plain pointer to their view. When a view leaves and others remain, its steps in the
// history and among the pending ones pass to the first remaining view, so they can still be
// replayed.
void CCommandProcessor::Unshare(CommandView* view)
{
    std::erase(sharers_, view);
    if (sharers_.empty()) return;
    CommandView* heir = sharers_.front();
    for (CCommand* head : chains_)
        for (CCommand* step = head; step; step = step->next)
            step->retarget(view, heir);
    for (auto& step : pending_)
        step->retarget(view, heir);
}

void CCommandProcessor::ReplaceObjects(const std::vector<IUnknown*>& from, const std::vector<IUnknown*>& to)
{
    // Forms that differ in their objects (the form was changed outside the history, or a step
    // failed to replay) give no replacement for some of them: steps naming those would act on
    // released objects. The history is forgotten once the replay that loaded the form is over.
    if (from.size() != to.size()) {
        forget_after_replay_ = true;
        return;
    }
    std::unordered_map<IUnknown*, IUnknown*> replaced;
    // Objects are matched by position: from A, B to A2, B2 gives A to A2 and B to B2. A pair that
    // did not change needs no entry.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] != to[i]) replaced.emplace(from[i], to[i]);
    if (replaced.empty()) return;
    for (CCommand* head : chains_)
        for (CCommand* step = head; step; step = step->next)
            step->replace_object(replaced);
    for (auto& step : pending_)
        step->replace_object(replaced);
}

// Empties the selection of each sharing view. The entries are plain pointers and would dangle once
// the form has loaded new objects.
void CCommandProcessor::ForgetSelections()
{
    for (CommandView* v : sharers_)
        v->command_selection().clear();
}

// Drops selected objects that a replay has taken out of the form. A view without a document loses
// its whole selection.
void CCommandProcessor::prune_selections()
{
    for (CommandView* v : sharers_) {
        ITablonDocument* doc = v->command_document();
        auto& selection = v->command_selection();
        std::erase_if(selection, [doc](IUnknown* object) {
            SHORT index = -1;
            return !doc || FAILED(doc->GetIndex(object, &index)) || index < 0;
        });
    }
}

void CCommandProcessor::shared_change()
{
    if (sharers_.size() < 2) return;
    // The loop runs over a copy, so a view that joins or leaves the sharers during its callback
    // does not upset the iteration.
    const auto views = sharers_;
    for (CommandView* v : views)
        v->command_shared_change();
}

}  // namespace tablonpane
