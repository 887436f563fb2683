#include "cmd_proc.h"

#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>

#include <mutex>

#include "revertix_strings.h"

namespace revertix {

namespace {

// One lock for every engine of the process. Undo and redo hold it from reading the history
// entry until the document has taken the snapshot back; commits do not take it.
std::recursive_mutex& engine_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A copy of a BSTR; false when the copy could not be allocated.
bool copy_bstr(const platform::Bstr& from, platform::Bstr& to)
{
    to = platform::Bstr::adopt(from.copy());
    return to.get() || !from.get();
}

template <typename Entry> void make_room(std::vector<Entry>& history)
{
    if (history.size() == history.capacity()) history.reserve(history.size() * 2 + 1);
}

// The status text of a JSON request: it goes to the document as an allocated empty string (a
// document may read or append to it), and whatever the document leaves in it is freed.
class StatusText {
public:
    StatusText() : text_(SysAllocString(u"")) {}
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;
    ~StatusText() { SysFreeString(text_); }
    bool allocated() const { return text_ != nullptr; }
    BSTR* address() { return &text_; }

private:
    BSTR text_;
};

platform::ComPtr<IQJson> json_face(IUnknown* document)
{
    platform::ComPtr<IQJson> face;
    if (document) document->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

}  // namespace

std::u16string BuildMenuText(MenuKind kind, bool possible, std::u16string_view command_name)
{
    const bool undo = kind == MenuKind::Undo;
    std::u16string text;
    if (possible) {
        text = undo ? strings::kUndoPossible : strings::kRedoPossible;
        text += command_name;
    } else {
        text = undo ? strings::kUndoImpossible : strings::kRedoImpossible;
    }
    text += undo ? strings::kUndoAccelerator : strings::kRedoAccelerator;
    return text;
}

CQCmdProc::~CQCmdProc()
{
    history_.clear();
    category_history_.clear();
    entry_ids_.clear();
}

HRESULT CQCmdProc::Init(SHORT nMaxCommands, ULONG, ULONG)
{
    undo_max_ = nMaxCommands;
    guard_ = 0;
    reference_ = 0;
    revoked_ = 0;
    pointer_ = -1;
    ClearCommands();
    Commit();
    return S_OK;
}

HRESULT CQCmdProc::Submit(IUnknown*, LONG)
{
    return S_OK;
}

HRESULT CQCmdProc::Commit()
{
    return CommitCateg(1);
}

HRESULT CQCmdProc::Revoke()
{
    guard_ = 0;
    revoked_ = 1;
    return S_OK;
}

HRESULT CQCmdProc::RollBack()
{
    return Revoke();
}

HRESULT CQCmdProc::Backup()
{
    return S_OK;
}

HRESULT CQCmdProc::Recover()
{
    return undo_step();
}

HRESULT CQCmdProc::Undo()
{
    SetReference();
    const HRESULT hr = Recover();
    ResetReference();
    return hr;
}

HRESULT CQCmdProc::Redo()
{
    SetReference();
    const HRESULT hr = redo_step();
    ResetReference();
    return hr;
}

HRESULT CQCmdProc::CanUndo(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (undo_max_ == 0 || commit_running_) return S_OK;
    if (history_.empty() || pointer_ <= 0) return S_FALSE;
    *pVal = 1;
    return S_OK;
}

HRESULT CQCmdProc::CanRedo(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (undo_max_ == 0 || commit_running_) return S_OK;
    if (pointer_ >= count() - 1) return S_FALSE;
    *pVal = 1;
    return S_OK;
}

HRESULT CQCmdProc::ClearCommands()
{
    history_.clear();
    category_history_.clear();
    entry_ids_.clear();
    // The states of the history gone are no place to come back to.
    saved_place_.forget();
    pointer_ = -1;
    return S_OK;
}

HRESULT CQCmdProc::SetReference()
{
    reference_ = 1;
    return S_OK;
}

HRESULT CQCmdProc::IsReference(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = reference_;
    return S_FALSE;
}

HRESULT CQCmdProc::IsSemapho(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = guard_ > 0 ? 1 : 0;
    return S_FALSE;
}

HRESULT CQCmdProc::SetSemapho(LONG bRef)
{
    // An action opens here, before it changes the document (not one the document runs while an
    // undo or redo hands it a snapshot back).
    if (bRef && guard_ == 0 && !reference_) note_saved_place();
    if (bRef)
        ++guard_;
    else if (guard_ > 0)
        --guard_;
    return S_OK;
}

HRESULT CQCmdProc::IncrementPointer()
{
    return S_OK;
}

HRESULT CQCmdProc::DiscardAfter()
{
    const auto keep = static_cast<std::size_t>(pointer_ + 1 > 0 ? pointer_ + 1 : 0);
    history_.truncate(keep);
    if (category_history_.size() > keep) category_history_.resize(keep);
    if (entry_ids_.size() > keep) entry_ids_.resize(keep);
    return S_OK;
}

HRESULT CQCmdProc::GetUndoMenuStrings(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    LONG possible = 0;
    CanUndo(&possible);
    *pVal = platform::bstr_from(BuildMenuText(MenuKind::Undo, possible != 0, command_name_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQCmdProc::GetRedoMenuStrings(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    LONG possible = 0;
    CanRedo(&possible);
    *pVal = platform::bstr_from(BuildMenuText(MenuKind::Redo, possible != 0, command_name_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQCmdProc::GetMaxCommands(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(undo_max_);
    return S_OK;
}

HRESULT CQCmdProc::SetMaxCommands(SHORT max)
{
    undo_max_ = max;
    return S_OK;
}

HRESULT CQCmdProc::SetCommandName(SHORT nID)
{
    command_name_ = strings::CommandName(nID);
    return S_OK;
}

HRESULT CQCmdProc::ClearCommandName()
{
    command_name_.clear();
    return S_OK;
}

HRESULT CQCmdProc::ResetReference()
{
    reference_ = 0;
    return S_OK;
}

HRESULT CQCmdProc::SubmitCommand(GUID, SHORT, SHORT, IUnknown*)
{
    return S_OK;
}

HRESULT CQCmdProc::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = document_;  // lent, not referenced
    return S_OK;
}

HRESULT CQCmdProc::put_Document(IUnknown* newVal)
{
    document_ = newVal;
    return S_OK;
}

HRESULT CQCmdProc::get_UndoMax(SHORT* pVal)
{
    return GetMaxCommands(pVal);
}

HRESULT CQCmdProc::put_UndoMax(SHORT newVal)
{
    if (newVal == 0) {
        ClearCommands();
        undo_max_ = 0;
        return S_FALSE;
    }
    if (newVal < 1 || newVal > 2048) return S_FALSE;
    const bool was_off = undo_max_ == 0;
    undo_max_ = newVal;
    if (was_off) FullCommit();  // recording switched back on: take a full snapshot at once
    return S_OK;
}

HRESULT CQCmdProc::get_FileBackupCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(file_backup_count_);
    return S_OK;
}

HRESULT CQCmdProc::put_FileBackupCount(SHORT newVal)
{
    if (newVal < 1 || newVal > 2048) return S_FALSE;
    file_backup_count_ = newVal;
    return S_OK;
}

HRESULT CQCmdProc::FullCommit()
{
    return CommitCateg(0);
}

HRESULT CQCmdProc::CommitCateg(SHORT nCateg)
{
    switch (nCateg) {
    case 0:
        category_ = kCategoryAll;
        break;
    case 1:
        category_ = kCategoryJsonBackup;
        break;
    case 2:
        category_ = kCategoryForm;
        break;
    default:
        return S_FALSE;
    }
    // A snapshot that could not be taken is reported; "nothing recorded" is not a failure.
    const HRESULT hr = commit_guarded();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CQCmdProc::commit_guarded()
{
    if (commit_running_) return S_FALSE;  // a commit re-entered through the document
    commit_running_ = true;
    const std::string category = category_;
    HRESULT hr;
    try {
        hr = commit_snapshot(category);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    commit_running_ = false;
    return hr;
}

HRESULT CQCmdProc::commit_snapshot(const std::string& category)
{
    if (guard_ > 0) return S_FALSE;
    if (revoked_) {
        revoked_ = 0;
        drop_snapshot();
        return S_FALSE;
    }
    if (undo_max_ == 0 || category.empty()) return S_FALSE;
    if (reference_) {
        revoked_ = 0;
        drop_snapshot();
        return S_FALSE;
    }
    platform::Bstr wide = platform::Bstr::adopt(common::Utf8ToBstr(category));
    if (!wide.get()) return E_OUTOFMEMORY;
    if (const HRESULT hr = take_snapshot(wide); FAILED(hr)) return hr;
    // Redo entries go even when the snapshot turns out empty.
    if (pointer_ < count() - 1) DiscardAfter();
    if (current_json_.empty()) return S_FALSE;

    // The snapshot goes into the history as what changed since the entry before it; snapshots of
    // another category (the whole document beside its backup form) are not compared, they differ
    // throughout. Room for the category comes first, so a failure leaves the two histories as
    // they were and of equal length.
    make_room(category_history_);
    make_room(entry_ids_);
    const bool alike = !category_history_.empty() && category_history_.back().view() == current_category_.view();
    history_.push(std::move(current_json_), alike);
    category_history_.push_back(std::move(current_category_));
    entry_ids_.push_back(saved_place_.next_id());
    drop_snapshot();
    // One entry leaves per commit, so a lowered bound keeps the present length.
    if (count() > undo_max_) {
        history_.pop_front();
        category_history_.erase(category_history_.begin());
        entry_ids_.erase(entry_ids_.begin());
    }
    pointer_ = count() - 1;
    // A document saved before this commit with nothing changed since stands at the new entry.
    note_saved_place();
    return S_OK;
}

HRESULT CQCmdProc::take_snapshot(const platform::Bstr& category)
{
    platform::ComPtr<IQJson> face = json_face(document_);
    if (!face) return E_NOINTERFACE;
    platform::Bstr json;
    StatusText status;
    if (!status.allocated()) return E_OUTOFMEMORY;
    if (const HRESULT hr = face->Get(category.get(), json.put(), status.address()); FAILED(hr)) return hr;
    platform::Bstr categ_copy;
    if (!copy_bstr(category, categ_copy)) return E_OUTOFMEMORY;
    current_category_ = std::move(categ_copy);
    current_json_ = std::move(json);
    return S_OK;
}

void CQCmdProc::drop_snapshot()
{
    current_category_ = platform::Bstr();
    current_json_ = platform::Bstr();
}

HRESULT CQCmdProc::restore_at_pointer()
{
    if (pointer_ < 0 || pointer_ >= count()) return E_FAIL;
    platform::Bstr category;
    if (!copy_bstr(category_history_[pointer_], category)) return E_OUTOFMEMORY;
    platform::Bstr json = history_.text_at(static_cast<std::size_t>(pointer_));
    if (!category.get() || !json.get()) return E_FAIL;
    platform::ComPtr<IQJson> face = json_face(document_);
    if (!face) return E_NOINTERFACE;
    StatusText status;
    if (!status.allocated()) return E_OUTOFMEMORY;
    if (const HRESULT hr = face->Post(category.get(), json.get(), status.address()); FAILED(hr)) return hr;
    // The document stands at this entry now: its text is the one held whole.
    history_.move_to(static_cast<std::size_t>(pointer_), std::move(json));
    // Back at the state the document was saved in: it has nothing to save.
    if (saved_place_.at(place())) common::MarkDocumentClean(document_);
    const std::u16string_view key = category.view();
    return key == u"all" || key == u"form" ? S_FALSE : S_OK;
}

std::uint64_t CQCmdProc::place() const
{
    return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < entry_ids_.size()
               ? entry_ids_[static_cast<std::size_t>(pointer_)]
               : 0;
}

void CQCmdProc::note_saved_place()
{
    if (pointer_ >= 0) saved_place_.note(place(), common::DocumentClean(document_));
}

HRESULT CQCmdProc::undo_step()
{
    if (pointer_ <= 0) return S_FALSE;
    note_saved_place();
    std::lock_guard<std::recursive_mutex> hold(engine_lock());
    --pointer_;
    const HRESULT hr = restore_at_pointer();
    // The document was not brought back to that entry: keep the pointer where the document is,
    // so the step can be tried again. A pointer left on the older entry would make the next
    // commit discard the entry the document really stands at, and with it the state the user
    // could undo that commit to.
    if (FAILED(hr)) ++pointer_;
    return hr;
}

HRESULT CQCmdProc::redo_step()
{
    if (pointer_ >= count() - 1) return S_FALSE;
    note_saved_place();
    ++pointer_;
    std::lock_guard<std::recursive_mutex> hold(engine_lock());
    drop_snapshot();
    const HRESULT hr = restore_at_pointer();
    if (FAILED(hr)) --pointer_;
    return hr;
}

}  // namespace revertix
