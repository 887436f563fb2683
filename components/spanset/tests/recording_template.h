/*
 * Puts a recorder between a caller and a real spanset::CProjTemplate: calls arrive through
 * IProjTemplate, and the values themselves stay in the inner object. Macros that live only inside
 * the class generate the property accessors, while the other methods and the IDispatch members are
 * written out by hand. Arguments and HRESULTs pass through unchanged. A setter leaves a log entry
 * only while recording is on, so a test can arrange the template first, then switch recording on
 * and read the log afterwards.
 */
#pragma once
// A template that passes every member on to a real one and logs the setters it receives, so a
// test sees which values the page writes and in which order.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <string>
#include <vector>

#include "proj_template.h"

namespace spanset_test {

class RecordingTemplate : public platform::ComObject<RecordingTemplate, IProjTemplate> {
public:
    // Holds all the property state; values put directly on it skip the log.
    platform::ComPtr<spanset::CProjTemplate> inner = spanset::CProjTemplate::make();
    // Entries stay in call order and nothing here clears them, so a setter called twice appears
    // twice.
    std::vector<std::string> log;
    bool recording = false;

#define SPANSET_FORWARD_GET(name, type)                                                                                \
    HRESULT get_##name(type* v) override                                                                               \
    {                                                                                                                  \
        return inner->get_##name(v);                                                                                   \
    }
// The entry is pushed before the call is forwarded, so a setter that the inner template refuses is
// logged as well. The # operator turns the argument into text: for Name the entry is "put_Name".
#define SPANSET_FORWARD_PUT(name, type)                                                                                \
    HRESULT put_##name(type v) override                                                                                \
    {                                                                                                                  \
        if (recording) log.push_back("put_" #name);                                                                    \
        return inner->put_##name(v);                                                                                   \
    }
#define SPANSET_FORWARD(name, type) SPANSET_FORWARD_GET(name, type) SPANSET_FORWARD_PUT(name, type)
    SPANSET_FORWARD(Name, BSTR)
    SPANSET_FORWARD(StartDate, DATE)
    SPANSET_FORWARD(EndDate, DATE)
    SPANSET_FORWARD(TimeUnit, SHORT)
    SPANSET_FORWARD(TimeScale, SHORT)
    SPANSET_FORWARD(WeekMasterID, SHORT)
    SPANSET_FORWARD(YearMasterID, SHORT)
    SPANSET_FORWARD(IsNew, LONG)
    SPANSET_FORWARD(IsDirty, LONG)
    SPANSET_FORWARD(DataMinID, LONG)
    SPANSET_FORWARD(DataMaxID, LONG)
    SPANSET_FORWARD(IsHappy, LONG)
#undef SPANSET_FORWARD
#undef SPANSET_FORWARD_PUT
#undef SPANSET_FORWARD_GET
    HRESULT Init() override
    {
        return inner->Init();
    }
    HRESULT SetWeekMasterLib(IUnknown* p) override
    {
        return inner->SetWeekMasterLib(p);
    }
    HRESULT SetYearMasterLib(IUnknown* p) override
    {
        return inner->SetYearMasterLib(p);
    }
    HRESULT SetWeekComboBox(HWND h) override
    {
        return inner->SetWeekComboBox(h);
    }
    HRESULT SetYearComboBox(HWND h) override
    {
        return inner->SetYearComboBox(h);
    }
    HRESULT CreateQTimeScale(IUnknown** pp) override
    {
        return inner->CreateQTimeScale(pp);
    }
    // The answer is the inner template's clone and not another recorder, so setters called on it
    // are not logged.
    HRESULT Clone(IUnknown** pp) override
    {
        return inner->Clone(pp);
    }
    HRESULT UpdateQTimeScale(IUnknown* p) override
    {
        return inner->UpdateQTimeScale(p);
    }

    HRESULT GetTypeInfoCount(UINT* n) override
    {
        return inner->GetTypeInfoCount(n);
    }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override
    {
        return inner->GetTypeInfo(i, l, pp);
    }
    HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* ids) override
    {
        return inner->GetIDsOfNames(r, n, c, l, ids);
    }
    // A property set by DISPID runs on the inner object's own setters and so adds nothing to the
    // log.
    HRESULT Invoke(DISPID id, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, UINT* a) override
    {
        return inner->Invoke(id, r, l, f, p, v, e, a);
    }
};

}  // namespace spanset_test
