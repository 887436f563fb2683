#pragma once
// The undo/redo engine's public face: the command processor QCmdProc, the inert command object
// QCmd and the backup face of whole documents (declared here, implemented by the documents).
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

struct IStream;

// Type library REVERTIXLib 1.0.
inline constexpr GUID LIBID_REVERTIXLib = make_guid("E6C1D201-B1C9-11D4-A9D8-00104B115836");
inline constexpr CLSID CLSID_QCmdProc = make_guid("E6C1D211-B1C9-11D4-A9D8-00104B115836");
inline constexpr CLSID CLSID_QCmd = make_guid("E6C1D213-B1C9-11D4-A9D8-00104B115836");
// Described by the type library only; no class of the engine implements it.
inline constexpr CLSID CLSID_BackupObject = make_guid("505E02B4-DDE7-48C0-B30C-46CF71C01196");

// The command processor: guard counter, commit, revoke, undo, redo, history limits, menu texts.
PLATFORM_INTERFACE(IQCmdProc, IUnknown, "E6C1D210-B1C9-11D4-A9D8-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE Init(SHORT nMaxCommands, ULONG nIDUndo, ULONG nIDRedo) = 0;
    virtual HRESULT STDMETHODCALLTYPE Submit(IUnknown * pCmdUnk, LONG bStoreIt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit() = 0;
    virtual HRESULT STDMETHODCALLTYPE Revoke() = 0;
    virtual HRESULT STDMETHODCALLTYPE RollBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE Backup() = 0;
    virtual HRESULT STDMETHODCALLTYPE Recover() = 0;
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;
    virtual HRESULT STDMETHODCALLTYPE CanUndo(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanRedo(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearCommands() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetReference() = 0;
    virtual HRESULT STDMETHODCALLTYPE IsReference(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsSemapho(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSemapho(LONG bRef) = 0;
    virtual HRESULT STDMETHODCALLTYPE IncrementPointer() = 0;
    virtual HRESULT STDMETHODCALLTYPE DiscardAfter() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT max) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCommandName(SHORT nID) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearCommandName() = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetReference() = 0;
    virtual HRESULT STDMETHODCALLTYPE SubmitCommand(GUID clsid, SHORT nID, SHORT nCommand, IUnknown * pObj) = 0;
    // Lends the attached document: no reference is added, and callers do not release it.
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;
    // Attaches the document without a reference (the document owns the engine).
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE FullCommit() = 0;
    virtual HRESULT STDMETHODCALLTYPE StreamOut(BSTR bstrFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CommitCateg(SHORT nCateg) = 0;
};

// The command object; the engine's own class does nothing with it.
PLATFORM_INTERFACE(IQCmd, IUnknown, "E6C1D212-B1C9-11D4-A9D8-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE UndoMove() = 0;
    virtual HRESULT STDMETHODCALLTYPE UndoEdit() = 0;
    virtual HRESULT STDMETHODCALLTYPE UndoAdd() = 0;
    virtual HRESULT STDMETHODCALLTYPE UndoDelete() = 0;
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Do() = 0;
    virtual HRESULT STDMETHODCALLTYPE Recover() = 0;
    virtual HRESULT STDMETHODCALLTYPE Backup() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastCommand(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitFromName(BSTR bstrName, SHORT nCommand, IUnknown * pObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitFromID(SHORT nID, SHORT nCommand, IUnknown * pObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Next(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Next(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Prev(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Prev(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetName(BSTR newVal) = 0;
};

// The backup face of a whole document (project, print-form and item documents).
PLATFORM_INTERFACE(IBackupObject, IUnknown, "59301111-2216-4FAF-8403-6CC77EBE2E96")
{
    virtual HRESULT STDMETHODCALLTYPE get_bkoDocument(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_bkoDocument(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE bkoLoad(IStream * pstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE bkoSave(IStream * pstm, LONG fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE bkoSaveDocument(BSTR bstrFileName) = 0;
};
