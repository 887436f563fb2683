#include "control_host.h"

#include <calrest/ids.h>
#include <map>

namespace calrest {

namespace {

// The site windows of live hosts. Everything runs on the thread of the windows.
std::map<HWND, const platform::ui::ControlWindow*>& sites()
{
    static std::map<HWND, const platform::ui::ControlWindow*> m;
    return m;
}

bool hostable(REFCLSID clsid)
{
    return clsid == CLSID_YMstView || clsid == CLSID_WMstView || clsid == CLSID_DMstView;
}

}  // namespace

HostedControl::~HostedControl()
{
    destroy();
}

HRESULT HostedControl::create(HWND parent, REFCLSID clsid, int id, const RECT& rect, bool disabled)
{
    if (!hostable(clsid)) return E_ACCESSDENIED;
    destroy();
    const HRESULT hr =
        window_.CreateControl(clsid, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, static_cast<UINT>(id));
    if (FAILED(hr)) return hr;
    sites()[window_.hwnd()] = &window_;
    if (auto ambient = window_.control<IAmbientBackColor>())
        ambient->OnAmbientBackColor(ole_system_color(COLOR_BTNFACE));
    if (disabled) EnableWindow(window_.hwnd(), FALSE);
    return S_OK;
}

void HostedControl::destroy()
{
    std::erase_if(sites(), [this](const auto& entry) { return entry.second == &window_; });
    window_.DestroyWindow();
}

platform::ComPtr<IUnknown> hosted_control(HWND site)
{
    if (!IsWindow(site)) return {};
    const auto it = sites().find(site);
    if (it == sites().end() || it->second->hwnd() != site) return {};
    return platform::ComPtr<IUnknown>::borrow(it->second->GetControlUnknown());
}

}  // namespace calrest
