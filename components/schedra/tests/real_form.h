#pragma once
// The print form and the meta form of a project as the program makes them: by class identifier
// from the build's store. What the real form cannot be made to show (a refused snapshot, a request
// that calls back into the document) HookedForm adds around a real form.
#include <common/json_face.h>
#include <platform/com/object.h>

#include <functional>

#include <revertix/revertix.h>
#include <sysquote/iqsysclass.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <templex/ids.h>

#include "planwork.h"
#include "test_util.h"

namespace schedra_test {

// A new, empty print form (A3 landscape); null when the store cannot make one.
inline ComPtr<ITablonDocument> new_print_form()
{
    ComPtr<ITablonDocument> form;
    EXPECT_EQ(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument,
                               form.put_void()),
              S_OK);
    return form;
}

// A print form on the paper whose schedule area (system draw object 0) is the rectangle and
// which was last drawn at the resolution.
inline ComPtr<ITablonDocument> print_form_with_area(RECT area, SIZE paper = {2970, 2100}, SHORT dpi = 96)
{
    auto form = new_print_form();
    if (!form) return form;
    form->put_PaperWidth(paper.cx);
    form->put_PaperHeight(paper.cy);
    form->put_Dpi(dpi);
    ComPtr<IQDrawObj> schedule;
    EXPECT_EQ(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, schedule.put_void()), S_OK);
    if (!schedule) return form;
    schedule->put_SysID(0);
    schedule->SetPosition(&area);
    EXPECT_EQ(form->Add(schedule.detach()), S_OK);  // the form takes the reference over
    return form;
}

// The form's schedule area object (system draw object 0); null without one.
inline ComPtr<IQDrawObj> form_area_object(ITablonDocument* form)
{
    IUnknown* lent = nullptr;  // the form lends its system objects
    ComPtr<IQDrawObj> area;
    if (form && form->FindSysObject(0, &lent) == S_OK && lent) lent->QueryInterface(IID_IQDrawObj, area.put_void());
    return area;
}

// The meta form's default form: the form a new project gets, its meta form held.
inline ComPtr<ITablonDocument> default_print_form()
{
    ComPtr<IQSysClass> meta;
    EXPECT_EQ(CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IQSysClass, meta.put_void()),
              S_OK);
    ComPtr<ITablonDocument> form;
    IUnknown* made = nullptr;
    if (meta && SUCCEEDED(meta->CreateDefaultForm(&made)) && made) made->QueryInterface(IID_ITablonDocument, form.put_void());
    if (made) made->Release();
    return form;
}

inline ComPtr<ITablonDocument> form_face(IUnknown* form)
{
    ComPtr<ITablonDocument> face;
    if (form) form->QueryInterface(IID_ITablonDocument, face.put_void());
    return face;
}

// The host a print form is bound to (compared only); null when unbound or no form.
inline IUnknown* form_host(IUnknown* form)
{
    IUnknown* host = nullptr;  // lent by the form
    if (auto face = form_face(form)) face->GetQSysUnknown(&host);
    return host;
}

inline LONG form_paper_width(IUnknown* form)
{
    LONG width = -1;
    if (auto face = form_face(form)) face->get_PaperWidth(&width);
    return width;
}

inline SHORT form_element_count(IUnknown* form)
{
    SHORT count = -1;
    if (auto face = form_face(form)) face->GetElemCount(&count);
    return count;
}

PLATFORM_INTERFACE(IHookedForm, IUnknown, "7E5A0B52-0000-4000-8000-000000000B52"){};

// A real print form (aggregated) whose snapshot can be made to fail and whose requests can run
// a test's step first (a form calling back into its document); everything else is the real
// form's.
class HookedForm final : public platform::ComObject<HookedForm, IHookedForm, IBackupObject, IQJson> {
public:
    // The wrapper behind a print form, or null when the form is no such wrapper.
    static HookedForm* of(IUnknown* form)
    {
        ComPtr<IHookedForm> face;
        if (!form || FAILED(form->QueryInterface(IID_IHookedForm, face.put_void())) || !face) return nullptr;
        return static_cast<HookedForm*>(face.get());
    }
    // A new wrapper over a new real form; null when the store cannot make one.
    static ComPtr<IUnknown> create()
    {
        auto wrapper = make();
        if (FAILED(CoCreateInstance(CLSID_TablonDocument, wrapper->controlling_unknown(), CLSCTX_INPROC_SERVER,
                                    IID_IUnknown, wrapper->inner_.put_void())) ||
            !wrapper->inner_)
            return {};
        return ComPtr<IUnknown>(wrapper->controlling_unknown());
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        return platform::delegate_query(inner_.get(), riid, ppv);
    }
    void final_release() override { inner_ = nullptr; }

    HRESULT get_bkoDocument(IUnknown** pVal) override { return inner<IBackupObject>()->get_bkoDocument(pVal); }
    HRESULT put_bkoDocument(IUnknown* p) override { return inner<IBackupObject>()->put_bkoDocument(p); }
    HRESULT bkoLoad(IStream* pstm) override { return inner<IBackupObject>()->bkoLoad(pstm); }
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override
    {
        return refuse_snapshot ? E_FAIL : inner<IBackupObject>()->bkoSave(pstm, fClearDirty);
    }
    HRESULT bkoSaveDocument(BSTR name) override { return inner<IBackupObject>()->bkoSaveDocument(name); }

    HRESULT GetJson(BSTR* json) override { return inner<IQJson>()->GetJson(json); }
    HRESULT SetJson(BSTR json) override { return inner<IQJson>()->SetJson(json); }
    HRESULT Post(BSTR key, BSTR json, BSTR* status) override
    {
        if (on_post) on_post();
        return inner<IQJson>()->Post(key, json, status);
    }
    HRESULT Get(BSTR key, BSTR* json, BSTR* status) override { return inner<IQJson>()->Get(key, json, status); }

    bool refuse_snapshot = false;
    std::function<void()> on_post;  // run when a request reaches the form

private:
    // A face of the real form, asked for at each call (a reference kept would hold this object
    // alive).
    template <typename I> ComPtr<I> inner() const
    {
        ComPtr<I> face;
        inner_->QueryInterface(uuidof<I>(), face.put_void());
        return face;
    }
    ComPtr<IUnknown> inner_;
};

}  // namespace schedra_test
