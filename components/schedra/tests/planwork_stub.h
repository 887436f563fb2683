#pragma once
// The project document's face for fakes that play only a few of its members (the rest answer
// E_NOTIMPL): the item area, the change notices, the current print range and the view mode answer as a document without them would, so that a fake writes only the
// members it plays. It has no dispatch table.
#include <platform/com/dispatch.h>

#include <schedra/iplanwork.h>
#include <schedra/not_implemented_faces.h>

#include <span>

namespace schedra_test {

template <typename Derived> class PlanworkStub : public platform::DispatchImpl<Derived, schedra::PlanworkNotImpl<IPlanwork>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }

    HRESULT get_ItemFont(IFontDisp** v) override { return *v = nullptr, E_NOTIMPL; }
    HRESULT put_ItemFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_ItemFontColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ItemFontColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT InsertAfterItemFieldString(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT RemoveItemField(IUnknown*) override { return E_NOTIMPL; }
    HRESULT NotifyChanged() override { return S_OK; }
    HRESULT RequestNotify(IUnknown*, LONG) override { return S_OK; }
    HRESULT get_CurrentRange(IUnknown** v) override { return *v = nullptr, S_OK; }
    HRESULT put_CurrentRange(IUnknown*) override { return S_OK; }
    HRESULT get_ViewMode(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT put_ViewMode(SHORT) override { return S_OK; }
};

}  // namespace schedra_test
