#pragma once
// The host's undo engine for the view's tests: it counts its whole-document commits; nothing else
// of it is used.
#include <common/testing/face_stubs.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/object.h>

#include <revertix/revertix.h>
#include <tablonstore/itablondocument.h>

namespace tablonpane_test {

// The host's undo engine: counts its whole-document commits; nothing else is used. Given a form,
// it also stands for the host document that carries the engine, as the project does: it answers
// the form's interface and its notices for its form, and none of the form's other faces.
class Engine final : public platform::ComObject<Engine, face_stubs::QCmdProcStub> {
public:
    platform::ComPtr<IUnknown> form;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (form && (riid == IID_ITablonDocument || riid == IID_IConnectionPointContainer))
            return form->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE FullCommit() override
    {
        ++full_commits;
        return S_OK;
    }
    int full_commits = 0;
};

}  // namespace tablonpane_test
