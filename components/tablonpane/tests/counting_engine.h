#pragma once
// The host's undo engine for the view's tests: it counts its whole-document commits; nothing else
// of it is used.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/enum.h>
#include <platform/com/object.h>

#include <revertix/revertix.h>
#include <tablonstore/itablondocument.h>

namespace tablonpane_test {

// The host's undo engine: counts its whole-document commits; nothing else is used. Given a form,
// it also stands for the host document that carries the engine, as the project does: it answers
// the form's faces for its form.
class Engine final : public platform::ComObject<Engine, IQCmdProc> {
public:
    platform::ComPtr<IUnknown> form;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (form && (riid == IID_ITablonDocument || riid == IID_IConnectionPointContainer || riid == IID_IEnumVARIANT))
            return form->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE Init(SHORT, ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Submit(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revoke() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RollBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Backup() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Recover() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Undo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Redo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanUndo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanRedo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommands() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReference() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsReference(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsSemapho(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IncrementPointer() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DiscardAfter() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCommandName(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommandName() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResetReference() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FullCommit() override
    {
        ++full_commits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StreamOut(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CommitCateg(SHORT) override { return E_NOTIMPL; }
    int full_commits = 0;
};

}  // namespace tablonpane_test
