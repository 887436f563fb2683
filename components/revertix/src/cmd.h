#pragma once
// CQCmd: the engine's command object. Every operation succeeds and does nothing; documents
// that keep commands of their own implement IQCmd themselves.
#include <platform/com/object.h>

#include <revertix/revertix.h>

namespace revertix {

class CQCmd final : public platform::ComObject<CQCmd, IQCmd> {
public:
    HRESULT STDMETHODCALLTYPE GetName(BSTR* pVal) override { return null_out(pVal); }
    HRESULT STDMETHODCALLTYPE UndoMove() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UndoEdit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UndoAdd() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UndoDelete() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Redo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Undo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Do() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Recover() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Backup() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLastCommand(IUnknown** pVal) override { return null_out(pVal); }
    HRESULT STDMETHODCALLTYPE InitFromName(BSTR, SHORT, IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InitFromID(SHORT, SHORT, IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Next(IUnknown** pVal) override { return null_out(pVal); }
    HRESULT STDMETHODCALLTYPE put_Next(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Prev(IUnknown** pVal) override { return null_out(pVal); }
    HRESULT STDMETHODCALLTYPE put_Prev(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetName(BSTR) override { return S_OK; }

private:
    template <typename T> static HRESULT null_out(T** out)
    {
        if (out) *out = nullptr;
        return S_OK;
    }
};

}  // namespace revertix
