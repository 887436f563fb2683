#pragma once
// The project document as a benchmark's view takes it: a generated document lends no calendar
// rows of its own without a print form, so a calendar row set stands in for them; every other
// face is the document's own.
#include <platform/com/com_ptr.h>

#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iplanwork.h>

namespace arrowpane_bench {

class ViewBenchDocument final : public IUnknown {
public:
    ViewBenchDocument(IUnknown* real, IUnknown* calendar) : inner(real), cal_set(calendar) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    platform::ComPtr<IUnknown> inner;
    platform::ComPtr<IUnknown> cal_set;
    ULONG refs = 1;
};

// Gives a generated document the item columns and drawing attributes a program gives a new
// project, and answers it as a view takes it.
inline std::unique_ptr<ViewBenchDocument> MakeViewBenchDocument(IPlanwork* document)
{
    platform::ComPtr<IUnknown> calendar, fields;
    CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, calendar.put_void());
    CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields.put_void());
    if (auto set = fields.query<IRostelFieldSet>()) {
        set->SetDefault();
        document->put_ItemFieldSetting(fields.get());
    }
    if (auto attrs = platform::ComPtr<IUnknown>(document).query<IVeltaDrawAttr>()) {
        IUnknown* lent = nullptr;
        if (FAILED(attrs->get_QLines(0, &lent)) || !lent) attrs->SetFromSystem(nullptr);
    }
    return std::make_unique<ViewBenchDocument>(platform::ComPtr<IUnknown>(document).query<IUnknown>().get(),
                                               calendar.get());
}

}  // namespace arrowpane_bench
