#pragma once
// A generated project shown in a view control of its own, hosted the way a program hosts it: the
// benchmarks of the view drive it through this.
#include <platform/com.h>
#include <platform/com/object.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>

#include <arrowpane/arrowpane.h>
#include <memory>

#include "proj_view.h"
#include "project_gen.h"
#include "view_bench_document.h"

namespace arrowpane_bench {

// The view's class, registered once for the process.
inline void RegisterViewClass()
{
    static DWORD cookie = 0;
    if (cookie) return;
    static auto factory = platform::ClassFactory::make(&platform::create_class_instance<arrowpane::CProjView>);
    CoRegisterClassObject(CLSID_ProjView, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie);
}

struct HostedView {
    schedra_bench::GeneratedProject project;
    std::unique_ptr<ViewBenchDocument> shown;
    std::unique_ptr<platform::ui::ControlWindow> site;
    platform::ComPtr<IProjView> view;
    arrowpane::CProjView* impl = nullptr;

    // Makes the control over `rect` of `parent` and attaches it to the project (which must have
    // been generated): S_OK, or what failed.
    HRESULT host(HWND parent, const RECT& rect)
    {
        RegisterViewClass();
        shown = MakeViewBenchDocument(project.document());
        site = std::make_unique<platform::ui::ControlWindow>();
        if (const HRESULT hr = site->CreateControl(CLSID_ProjView, u"View", WS_CHILD | WS_VISIBLE, rect, parent, 0xE900);
            FAILED(hr))
            return hr;
        platform::ui::pump_messages();
        view = site->control<IProjView>();
        if (!view) return E_NOINTERFACE;
        if (const HRESULT hr = view->Attach(shown.get()); FAILED(hr)) return hr;
        impl = arrowpane::CProjView::internal(view.get());
        return impl ? S_OK : E_FAIL;
    }
};

}  // namespace arrowpane_bench
