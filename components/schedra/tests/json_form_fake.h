#pragma once
// A print form for the project document's JSON tests, registered under the print-form class
// identifier: its JSON is {"paper": n}; a JSON with "reject": true is refused; it takes the
// request "form", records the host it is bound to and whether it was let go, and can refuse the
// document's snapshot.
#include <common/json_helpers.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <revertix/revertix.h>

#include <functional>

#include "meta_class_stub.h"
#include "planwork.h"

namespace schedra_test {

inline constexpr CLSID CLSID_JsonFakeFormDocument = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");

PLATFORM_INTERFACE(IJsonFakeForm, IDispatch, "7E5A0A41-0000-4000-8000-000000000A41")
{
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;
};

class JsonFakeForm final : public platform::ComObject<JsonFakeForm, platform::DispatchImpl<JsonFakeForm, IJsonFakeForm>,
                                                      IQJson, IBackupObject> {
public:
    // The fake behind a document's print form, or null.
    static JsonFakeForm* of(IUnknown* document)
    {
        platform::ComPtr<IJsonFakeForm> form;
        if (FAILED(document->QueryInterface(schedra::kIidTablonDocument, form.put_void())) || !form) return nullptr;
        return static_cast<JsonFakeForm*>(form.get());
    }
    static std::span<const platform::DispMember> dispatch_table(const IJsonFakeForm*)
    {
        using C = JsonFakeForm;
        static const platform::DispMember table[] = {
            platform::disp_method<&C::SetQSysUnknown>(1, u"SetQSysUnknown"),
            platform::disp_method<&C::SetTablonViewSite>(2, u"SetTablonViewSite"),
            platform::disp_method<&C::ObjectRelease>(3, u"ObjectRelease"),
        };
        return table;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == schedra::kIidTablonDocument) return QueryInterface(IID_IJsonFakeForm, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT SetQSysUnknown(IUnknown* pUnk) override { return host = pUnk, S_OK; }
    HRESULT SetTablonViewSite(IUnknown*) override { return S_OK; }
    HRESULT ObjectRelease() override { return released = true, S_OK; }

    HRESULT GetJson(BSTR* json) override
    {
        *json = common::JsonToBstr(common::Json{{"paper", paper}});
        return S_OK;
    }
    HRESULT SetJson(BSTR json) override
    {
        common::Json j = common::JsonFromBstr(json);
        if (j.is_discarded() || !j.is_object() || common::JsonGetBool(j, "reject", false)) return E_FAIL;
        paper = common::JsonGetInt(j, "paper", 0);
        return S_OK;
    }
    HRESULT Post(BSTR key, BSTR json, BSTR* status) override
    {
        if (on_post) on_post();
        common::SetStatusText(status, u"form's own");
        return common::IsRequestKey(key, "form") ? SetJson(json) : E_FAIL;
    }
    HRESULT Get(BSTR key, BSTR* json, BSTR* status) override
    {
        common::SetStatusText(status, u"form's own");
        return common::IsRequestKey(key, "form") ? GetJson(json) : E_FAIL;
    }

    // The snapshot face: nothing of its own to keep; it can be made to refuse a snapshot.
    HRESULT get_bkoDocument(IUnknown** pVal) override { return *pVal = nullptr, S_OK; }
    HRESULT put_bkoDocument(IUnknown*) override { return S_OK; }
    HRESULT bkoLoad(IStream*) override { return S_OK; }
    HRESULT bkoSave(IStream*, LONG) override { return refuse_snapshot ? E_FAIL : S_OK; }
    HRESULT bkoSaveDocument(BSTR) override { return S_OK; }

    int paper = 2970;
    bool refuse_snapshot = false;
    std::function<void()> on_post;  // run when a request reaches the form
    IUnknown* host = nullptr;  // compared only
    bool released = false;
};

// The meta form of the JSON tests, registered under the meta form's class identifier: its default
// form is the fake above, so that a new project's form is one the tests can look into.
class JsonFakeMetaForm final : public platform::ComObject<JsonFakeMetaForm, QSysClassStub> {
public:
    HRESULT CreateDefaultForm(IUnknown** ppForm) override
    {
        auto form = JsonFakeForm::make();
        return form->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppForm));
    }
};

}  // namespace schedra_test
