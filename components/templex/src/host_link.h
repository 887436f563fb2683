#pragma once
// HostLink: what the meta form hands its system strings as their host. The strings keep their
// host with a reference, and the meta form keeps its strings: handed the meta form itself, the
// two would keep each other alive for ever. The link forwards every call to the meta form while
// it lives and answers E_UNEXPECTED once the meta form has let it go.
#include <platform/com/object.h>

#include <sysquote/iqsysobj.h>

namespace templex {

class HostLink final : public platform::ComObject<HostLink, IQSysObj> {
public:
    static constexpr bool aggregatable = false;

    void attach(IQSysObj* host) noexcept { host_ = host; }
    void detach() noexcept { host_ = nullptr; }

    HRESULT GetSysText(SHORT n, BSTR* p) override { return host_ ? host_->GetSysText(n, p) : E_UNEXPECTED; }
    HRESULT SetSysText(SHORT n, BSTR t) override { return host_ ? host_->SetSysText(n, t) : E_UNEXPECTED; }
    HRESULT GetSysDate(SHORT n, DATE* p) override { return host_ ? host_->GetSysDate(n, p) : E_UNEXPECTED; }
    HRESULT SetSysDate(SHORT n, DATE d) override { return host_ ? host_->SetSysDate(n, d) : E_UNEXPECTED; }
    HRESULT GetPage(SHORT* p) override { return host_ ? host_->GetPage(p) : E_UNEXPECTED; }
    HRESULT SetPage(SHORT n) override { return host_ ? host_->SetPage(n) : E_UNEXPECTED; }
    HRESULT GetPageCount(SHORT* p) override { return host_ ? host_->GetPageCount(p) : E_UNEXPECTED; }
    HRESULT GetSysCount(SHORT* p) override { return host_ ? host_->GetSysCount(p) : E_UNEXPECTED; }
    HRESULT GetClassInfo(BSTR* a, BSTR* b, BSTR* c) override
    {
        return host_ ? host_->GetClassInfo(a, b, c) : E_UNEXPECTED;
    }
    HRESULT DrawSystem(SHORT n, HDC dc, RECT* r, SHORT page) override
    {
        return host_ ? host_->DrawSystem(n, dc, r, page) : E_UNEXPECTED;
    }
    HRESULT GetSysInfo(SHORT n, SHORT* k, BSTR* c, LONG* h) override
    {
        return host_ ? host_->GetSysInfo(n, k, c, h) : E_UNEXPECTED;
    }
    HRESULT GetSysPages(SHORT n, CAUUID* p, SHORT* r) override
    {
        return host_ ? host_->GetSysPages(n, p, r) : E_UNEXPECTED;
    }
    HRESULT UpdateSystem(SHORT n) override { return host_ ? host_->UpdateSystem(n) : E_UNEXPECTED; }
    HRESULT GetHostUnknown(IUnknown** pp) override { return host_ ? host_->GetHostUnknown(pp) : E_UNEXPECTED; }
    HRESULT SetGraphelUnknown(IUnknown* p) override { return host_ ? host_->SetGraphelUnknown(p) : E_UNEXPECTED; }
    HRESULT GetSysFormat(SHORT n, BSTR* p) override { return host_ ? host_->GetSysFormat(n, p) : E_UNEXPECTED; }
    HRESULT SetSysFormat(SHORT n, BSTR f) override { return host_ ? host_->SetSysFormat(n, f) : E_UNEXPECTED; }
    HRESULT GetSysVisible(SHORT n, LONG* p) override { return host_ ? host_->GetSysVisible(n, p) : E_UNEXPECTED; }
    HRESULT SetSysVisible(SHORT n, LONG v) override { return host_ ? host_->SetSysVisible(n, v) : E_UNEXPECTED; }
    HRESULT NotifyChanged() override { return host_ ? host_->NotifyChanged() : E_UNEXPECTED; }
    HRESULT LoadPropertyStream(IStream* s) override { return host_ ? host_->LoadPropertyStream(s) : E_UNEXPECTED; }
    HRESULT SavePropertyStream(IStream* s, BOOL c) override
    {
        return host_ ? host_->SavePropertyStream(s, c) : E_UNEXPECTED;
    }

private:
    IQSysObj* host_ = nullptr;  // borrowed from the meta form, which detaches before it goes
};

}  // namespace templex
