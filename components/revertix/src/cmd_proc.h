#pragma once
// CQCmdProc: the undo/redo engine. It keeps a bounded history of whole-document snapshots (the
// JSON text the attached document answers for a category key) and moves a pointer over them;
// undo and redo hand an older or newer snapshot back to the document, which rebuilds itself.
// The engine knows nothing of the document's contents. The snapshots wait in the history as
// what changed between neighbours (TextHistory), the one the document stands at held whole.
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <common/saved_place.h>
#include <cstdint>
#include <revertix/revertix.h>
#include <string>
#include <vector>

#include "text_history.h"

namespace revertix {

// Category keys the engine itself produces.
inline constexpr std::string_view kCategoryAll = "all";
inline constexpr std::string_view kCategoryJsonBackup = "jsonbackup";
inline constexpr std::string_view kCategoryForm = "form";

enum class MenuKind { Undo, Redo };
// "元に戻す(&U) " + name + "\tCtrl+Z" when possible, "元に戻せません(&U)\tCtrl+Z" when not;
// the same with the redo texts.
std::u16string BuildMenuText(MenuKind kind, bool possible, std::u16string_view command_name);

// Answers IUnknown, IQCmdProc and ISupportErrorInfo (rich errors for IQCmdProc) only.
class CQCmdProc final
    : public platform::ComObject<CQCmdProc, IQCmdProc, platform::SupportErrorInfoImpl<IID_IQCmdProc>> {
public:
    CQCmdProc() = default;
    ~CQCmdProc() override;

    HRESULT STDMETHODCALLTYPE Init(SHORT nMaxCommands, ULONG nIDUndo, ULONG nIDRedo) override;
    HRESULT STDMETHODCALLTYPE Submit(IUnknown* pCmdUnk, LONG bStoreIt) override;
    HRESULT STDMETHODCALLTYPE Commit() override;
    HRESULT STDMETHODCALLTYPE Revoke() override;
    HRESULT STDMETHODCALLTYPE RollBack() override;
    HRESULT STDMETHODCALLTYPE Backup() override;
    HRESULT STDMETHODCALLTYPE Recover() override;
    HRESULT STDMETHODCALLTYPE Undo() override;
    HRESULT STDMETHODCALLTYPE Redo() override;
    HRESULT STDMETHODCALLTYPE CanUndo(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE CanRedo(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE ClearCommands() override;
    HRESULT STDMETHODCALLTYPE SetReference() override;
    HRESULT STDMETHODCALLTYPE IsReference(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE IsSemapho(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG bRef) override;
    HRESULT STDMETHODCALLTYPE IncrementPointer() override;
    HRESULT STDMETHODCALLTYPE DiscardAfter() override;
    HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT max) override;
    HRESULT STDMETHODCALLTYPE SetCommandName(SHORT nID) override;
    HRESULT STDMETHODCALLTYPE ClearCommandName() override;
    HRESULT STDMETHODCALLTYPE ResetReference() override;
    HRESULT STDMETHODCALLTYPE SubmitCommand(GUID clsid, SHORT nID, SHORT nCommand, IUnknown* pObj) override;
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE FullCommit() override;
    HRESULT STDMETHODCALLTYPE StreamOut(BSTR bstrFileName) override;
    HRESULT STDMETHODCALLTYPE CommitCateg(SHORT nCateg) override;

    // For tests and diagnostics: the history as it stands.
    std::size_t history_size() const { return history_.size(); }
    int pointer() const { return pointer_; }
    std::u16string_view category_at(std::size_t i) const { return category_history_.at(i).view(); }
    // The entry's text, rebuilt.
    std::u16string json_at(std::size_t i) const { return history_.text_at(i).str(); }
    // The bytes the history keeps beside the text the document stands at.
    std::size_t packed_bytes() const { return history_.kept_bytes(); }

private:
    HRESULT commit_guarded();
    HRESULT commit_snapshot(const std::string& category);
    HRESULT take_snapshot(const platform::Bstr& category);
    void drop_snapshot();
    // Hands the entry at the pointer back to the document; the caller holds the lock.
    HRESULT restore_at_pointer();
    HRESULT undo_step();
    HRESULT redo_step();
    int count() const { return static_cast<int>(history_.size()); }
    // The id of the entry the pointer stands at (0 while the history is empty).
    std::uint64_t place() const;
    // Notes the entry the pointer stands at as the saved one when the document holds no change.
    void note_saved_place();

    TextHistory history_;
    std::vector<platform::Bstr> category_history_;  // entry i belongs to JSON entry i
    std::vector<std::uint64_t> entry_ids_;           // entry i's own id, never given twice
    // The entry whose state the document was last saved in: an undo or redo that comes back to
    // it leaves the document with nothing to save.
    common::SavedPlace saved_place_;
    int pointer_ = -1;                              // the entry matching the document's state
    int undo_max_ = 26;                             // 0 switches recording off
    int file_backup_count_ = 25;
    int guard_ = 0;       // nesting depth of SetSemapho
    LONG reference_ = 0;  // set while undo or redo runs
    LONG revoked_ = 0;    // the next commit only clears it
    bool commit_running_ = false;
    std::string category_{kCategoryAll};  // key of the next commit
    platform::Bstr current_category_;     // what the last Get answered
    platform::Bstr current_json_;
    std::u16string command_name_;
    IUnknown* document_ = nullptr;  // not referenced: the document owns the engine
};

}  // namespace revertix
