#pragma once
// The system side of a new project, played by the tests: a system object that is a real one
// except for the custom form, its form master and the new-project dialog's answer.
#include <platform/com/object.h>

#include <presetta/iveltasystem.h>

#include "../../presetta/tests/logging_system.h"
#include "planwork.h"
#include "test_util.h"

namespace schedra_test {

// A real system object with the custom-form settings and the dialog's answer of the test's
// choosing (the real one offers no custom forms and shows a modal frame).
class SetupFormSystem final : public presetta_test::LoggingSystem {
public:
    // A new one over a new real system object; null when that cannot be made.
    static ComPtr<SetupFormSystem> over_real_system()
    {
        ComPtr<SetupFormSystem> system(new SetupFormSystem);  // the pointer takes the first reference
        if (FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                    system->inner.put_void())))
            return {};
        return system;
    }
    HRESULT get_CustomForm(LONG* pVal) override { return *pVal = custom_form, S_OK; }
    HRESULT get_FormMaster(IUnknown** pVal) override
    {
        *pVal = nullptr;
        return form_master ? form_master.copy_to(pVal) : E_FAIL;
    }
    HRESULT ShowNewProjectDialog(HWND) override { return ++dialogs, dialog_answer; }

    LONG custom_form = 0;
    ComPtr<IUnknown> form_master;
    HRESULT dialog_answer = S_OK;
    int dialogs = 0;
};

}  // namespace schedra_test
