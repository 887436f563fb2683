#pragma once
// The form view's undo history. A step (CCommand) records one change; the steps of one user
// action form a chain, newest at its head. CCommandProcessor keeps up to 100 chains, or, when
// the attached document carries the host's undo engine (IQCmdProc), keeps nothing and turns each
// commit into one whole-document commit of that engine.
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

#include <common/saved_place.h>

#include <cstdint>
#include <memory>
#include <revertix/revertix.h>
#include <string>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <unordered_map>
#include <vector>

namespace tablonpane {

class CCommandProcessor;

// What the steps change besides the document: the view's selection and its window.
class CommandView {
public:
    virtual ~CommandView() = default;
    virtual ITablonDocument* command_document() = 0;  // borrowed; null when detached
    virtual std::vector<IUnknown*>& command_selection() = 0;
    virtual CCommandProcessor& command_history() = 0;
    virtual void command_invalidate() {}
    // After the paper changed: lay the view out again for the document's paper size.
    virtual void command_relayout() {}
    // A history shared by several views of one document recorded, undid or redid an action,
    // possibly through another view: show the document as it is now.
    virtual void command_shared_change() {}
    // Whether the document holds no change since it was last saved (or made).
    virtual bool command_document_clean() { return false; }
};

// Step kinds.
enum CommandKind : long {
    kAdded = 1,
    kDeleted = 2,
    kChanged = 3,
    kSelected = 100,
    kDeselected = 101,
    kGrouped = 102,
    kUngrouped = 103,
    kChangedQuiet = 104,
    kMovedFront = 105,
    kMovedBack = 106,
    kMovedToFront = 107,
    kMovedToBack = 108,
    kEmbeddedChanged = 109,
};

class CCommand {
public:
    CCommand(unsigned name_id, long kind);
    virtual ~CCommand();
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    const std::u16string& name() const { return name_; }
    void set_name(std::u16string name) { name_ = std::move(name); }
    long kind() const { return kind_; }

    virtual bool Redo() { return true; }
    virtual bool Undo() { return true; }
    // Exchanges the saved state with the current one, so that the next Swap goes back.
    bool Swap();
    bool Restore();
    bool Snapshot();
    virtual bool SaveState(IStorage*) { return true; }
    virtual bool LoadState(IStorage*) { return true; }
    // A step whose state fits one stream keeps its snapshot in memory without a compound file
    // around it: SaveStream and LoadStream then stand for SaveState and LoadState.
    virtual bool SnapshotsInStream() const { return false; }
    virtual bool SaveStream(IStream*) { return false; }
    virtual bool LoadStream(IStream*) { return false; }
    // The view the step changes goes away while the step stays in a shared history: the step
    // changes `to` from now on.
    virtual void retarget(CommandView*, CommandView*) {}
    // The form reloaded its objects: a step on one of the replaced objects changes its
    // replacement from now on.
    virtual void replace_object(const std::unordered_map<IUnknown*, IUnknown*>& replaced);

    CCommand* next = nullptr;  // older step of the chain (owned)
    CCommand* prev = nullptr;  // newer step of the chain

protected:
    virtual void after_restore() {}
    platform::ComPtr<IUnknown> object_;  // the draw object held while the step owns it
    IUnknown* target_ = nullptr;         // the draw object (kept alive by keep_ for a draw-object step)
    // The step's own reference to its draw object: an undo that reloads the whole form replaces
    // the form's objects, and a step made before it must still find its object alive (changing
    // it then changes nothing that is shown) rather than a freed one.
    platform::ComPtr<IUnknown> keep_;
    bool owned_ = false;

private:
    struct Image {
        platform::ComPtr<ILockBytes> bytes;  // a compound file holding SaveState's storage
        platform::ComPtr<IStream> stream;    // or SaveStream's bytes
        explicit operator bool() const { return bytes || stream; }
    };
    Image snapshot_;
    std::u16string name_;
    long kind_;
};

// A step on one draw object.
class CCommandDrawObj : public CCommand {
public:
    CCommandDrawObj(unsigned name_id, long kind, IUnknown* object, CommandView* view);
    ~CCommandDrawObj() override;

    bool Redo() override;
    bool Undo() override;
    bool SaveState(IStorage* storage) override;
    bool LoadState(IStorage* storage) override;
    bool SnapshotsInStream() const override { return true; }
    bool SaveStream(IStream* stream) override;
    bool LoadStream(IStream* stream) override;

    void retarget(CommandView* from, CommandView* to) override
    {
        if (view_ == from) view_ = to;
    }
    void replace_object(const std::unordered_map<IUnknown*, IUnknown*>& replaced) override;

    bool InsertAtIndex();
    bool InsertFromEnd();
    bool RemoveFromDocument();
    void set_index(long index) { index_ = index; }
    long index() const { return index_; }
    bool owned() const { return owned_; }

private:
    void after_restore() override;
    bool insert(bool from_end);
    bool select(bool on);
    bool move(HRESULT (STDMETHODCALLTYPE ITablonDocument::*op)(IUnknown*));
    void set_owned(bool owned);
    platform::ComPtr<IQDrawObj> draw() const;
    // The embedded object's own storage image, for steps that replace its content; null when the
    // object has none (or is no embedded object).
    platform::ComPtr<ILockBytes> save_embedded() const;
    // Puts the saved embedded object back and keeps the replaced one as the way back.
    bool swap_embedded();

    CommandView* view_;
    platform::ComPtr<ILockBytes> embedded_;
    long index_ = -1;
    LONG group_flag_ = 0;
};

// A step on the whole form (paper size, grid spacing): a snapshot of the document.
class CCommandTablonstore : public CCommand {
public:
    explicit CCommandTablonstore(CommandView* view);
    bool Redo() override { return replay(); }
    bool Undo() override { return replay(); }
    bool SaveState(IStorage* storage) override;
    bool LoadState(IStorage* storage) override;
    void retarget(CommandView* from, CommandView* to) override
    {
        if (view_ == from) view_ = to;
    }

private:
    bool replay();
    CommandView* view_;
};

class CCommandProcessor {
public:
    static constexpr int kMaximum = 100;

    CCommandProcessor();
    ~CCommandProcessor();
    CCommandProcessor(const CCommandProcessor&) = delete;
    CCommandProcessor& operator=(const CCommandProcessor&) = delete;

    void Lock() { locked_ = true; }
    void Unlock() { locked_ = false; }
    // Takes the step over; false when an engine makes the history keep nothing.
    bool Add(std::unique_ptr<CCommand> step);
    // With the host's engine the history keeps no steps, only what kind of change is pending: a
    // commit that only changed the selection takes no snapshot, since the snapshot holds no
    // selection and its undo would take nothing back.
    void NoteSelection() { engine_selection_ = true; }
    void NoteChange() { engine_change_ = true; }
    void Commit();
    void DiscardPending();
    void RollBack();
    bool Backup();
    bool Recover();
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearCommands();
    bool SetSemapho();
    void ResetSemapho();
    bool IsSemapho() const { return replaying_; }
    bool IsNested() const { return nesting_ > 0; }
    int Nest(bool up);

    void SetCmdProc(IUnknown* document);
    bool HasEngine() const { return static_cast<bool>(engine_); }
    void SetCommandName(unsigned id);
    std::u16string GetUndoMenuText() const;
    std::u16string GetRedoMenuText() const;

    int current() const { return current_; }
    // The place in the history where the document was last seen unchanged since its save: taken
    // before each action and each undo or redo while the document is clean. AtCleanPlace is true
    // when the history stands there again, so that the document is as it was saved.
    void NoteCleanPlace();
    bool AtCleanPlace() const { return saved_place_.at(place()); }
    int top() const { return top_; }
    std::size_t pending() const { return pending_.size(); }

    // The views that use this history: one, or every view of a document shown in several
    // windows, so that an undo in any of them takes back the form's last action whichever view
    // made it. A view that leaves hands its steps to the first view that stays.
    void Share(CommandView* view);
    void Unshare(CommandView* view);
    std::size_t sharers() const { return sharers_.size(); }
    // Every sharing view lets go of its selection: the form's objects are about to be replaced.
    void ForgetSelections();
    // The form replaced its objects from[i] by to[i] (a whole-form step reloaded it): every step
    // of the history names the replacements from now on. Lists of different lengths cannot be
    // paired: the history is then cleared when the replay that reloaded the form ends.
    void ReplaceObjects(const std::vector<IUnknown*>& from, const std::vector<IUnknown*>& to);

private:
    // After an action was recorded, undone or redone: every sharing view shows the result.
    void shared_change();
    // After an undo or a redo: each sharing view keeps selected only the objects of its form.
    void prune_selections();
    std::vector<CommandView*> sharers_;

    void Push();
    void DiscardAfter();
    // An id of the state the history stands at: that of the chain at current_, or of the state
    // before the oldest chain kept.
    std::uint64_t place() const;
    static void destroy_chain(CCommand*& head);
    const CCommand* head_at(int index) const;

    bool locked_ = false;
    int nesting_ = 0;
    bool replaying_ = false;
    bool replay_reset_ = false;
    int current_ = -1;
    int top_ = -1;
    std::vector<CCommand*> chains_;
    std::vector<std::uint64_t> chain_ids_;  // beside chains_: each committed chain's own id
    std::uint64_t base_id_ = 0;  // the state before chains_[0]
    common::SavedPlace saved_place_;
    std::u16string current_name_;
    std::vector<std::unique_ptr<CCommand>> pending_;  // oldest first; the newest is at the back
    platform::ComPtr<IQCmdProc> engine_;
    bool engine_selection_ = false;
    bool engine_change_ = false;
    // Set when a reload left objects without replacement; see ReplaceObjects.
    bool forget_after_replay_ = false;
    void forget_if_unmapped();
};

}  // namespace tablonpane
