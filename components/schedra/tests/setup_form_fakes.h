#pragma once
// The print-form side of a new project, played by the tests: a form that records the host it is
// bound to, its copies and the paper sizes it is given; the meta form class (registered under the
// real class identifier) that hands out its default form; and a system object that is a real one
// except for the custom form, its form master and the new-project dialog's answer.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <presetta/iveltasystem.h>

#include <array>
#include <vector>

#include "../../presetta/tests/logging_system.h"
#include "meta_class_stub.h"
#include "planwork.h"
#include "test_util.h"

namespace schedra_test {

inline constexpr CLSID kSetupMetaFormClsid = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");
inline constexpr IID kSetupMetaFormIid = make_guid("0D6066B2-5754-11D3-A7A5-00104B115836");

PLATFORM_INTERFACE(ISetupFakeForm, IDispatch, "7E5A0301-0000-4000-8000-000000000301")
{
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneDocument(IUnknown * *ppDoc) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspect(LONG nWidth, LONG nHeight, LONG nMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;
};

class SetupFakeForm final
    : public platform::ComObject<SetupFakeForm, platform::DispatchImpl<SetupFakeForm, ISetupFakeForm>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ISetupFakeForm*)
    {
        using C = SetupFakeForm;
        static const platform::DispMember table[] = {
            platform::disp_method<&C::SetQSysUnknown>(1, u"SetQSysUnknown"),
            platform::disp_property_get<&C::get_MetaClass>(2, u"MetaClass", VT_UNKNOWN),
            platform::disp_method_byref<&C::CloneDocument, VT_UNKNOWN>(3, u"CloneDocument"),
            platform::disp_method<&C::SetAspect>(4, u"SetAspect"),
            platform::disp_method<&C::ObjectRelease>(5, u"ObjectRelease")};
        return table;
    }
    HRESULT SetQSysUnknown(IUnknown* pUnk) override { return host = pUnk, S_OK; }
    HRESULT get_MetaClass(IUnknown** pVal) override { return meta.copy_to(pVal); }
    // A copy shares the class object, as a cloned form document does.
    HRESULT CloneDocument(IUnknown** ppDoc) override
    {
        auto copy = make();
        copy->meta = meta;
        copies.push_back(copy.get());
        return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppDoc));
    }
    HRESULT SetAspect(LONG nWidth, LONG nHeight, LONG nMode) override
    {
        return aspects.push_back({nWidth, nHeight, nMode}), S_OK;
    }
    HRESULT ObjectRelease() override { return S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == schedra::kIidTablonDocument) return QueryInterface(IID_ISetupFakeForm, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    ComPtr<IUnknown> meta;
    IUnknown* host = nullptr;                      // compared only
    std::vector<SetupFakeForm*> copies;            // compared only
    std::vector<std::array<LONG, 3>> aspects;
};

PLATFORM_INTERFACE(ISetupFakeMeta, IDispatch, "7E5A0302-0000-4000-8000-000000000302")
{
    virtual HRESULT STDMETHODCALLTYPE CreateDefaultForm(IUnknown * *ppForm) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CalendarFont(IUnknown * *pVal) = 0;
};

// The project meta form: its class-object face, its fonts (when a test gives it some) and its
// default form. The instances the document makes through the class identifier are counted and
// the last default form is kept for the test.
class SetupFakeMetaForm final
    : public platform::ComObject<SetupFakeMetaForm, platform::DispatchImpl<SetupFakeMetaForm, ISetupFakeMeta>,
                                 QSysClassStub> {
public:
    static inline int made = 0;
    static inline ComPtr<SetupFakeForm> last_default;

    static std::span<const platform::DispMember> dispatch_table(const ISetupFakeMeta*)
    {
        using C = SetupFakeMetaForm;
        static const platform::DispMember table[] = {
            platform::disp_method_byref<&C::CreateDefaultForm, VT_UNKNOWN>(1, u"CreateDefaultForm"),
            platform::disp_property_get<&C::get_ActivityFont>(2, u"ActivityFont", VT_UNKNOWN),
            platform::disp_property_get<&C::get_CalendarFont>(3, u"CalendarFont", VT_UNKNOWN)};
        return table;
    }
    static HRESULT create(IUnknown* outer, REFIID riid, void** ppv)
    {
        ++made;
        return create_instance(outer, riid, ppv);
    }
    HRESULT CreateDefaultForm(IUnknown** ppForm) override
    {
        last_default = SetupFakeForm::make();
        last_default->meta = ComPtr<IUnknown>(static_cast<ISetupFakeMeta*>(this));
        return last_default->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppForm));
    }
    HRESULT get_ActivityFont(IUnknown** pVal) override { return activity_font.copy_to(pVal); }
    HRESULT get_CalendarFont(IUnknown** pVal) override { return calendar_font.copy_to(pVal); }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kSetupMetaFormIid) return QueryInterface(IID_ISetupFakeMeta, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    ComPtr<IUnknown> activity_font, calendar_font;
};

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
