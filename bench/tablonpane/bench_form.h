#pragma once
// What the form view's benchmarks share: a form of draw objects laid out in a grid over its
// paper, the form view control hosted in a window of its own, and the program's main that runs
// the benchmarks under a Qt application object without a display.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>

#include <QByteArray>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <span>
#include <tablonpane/tablonpane.h>

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

namespace bench_form {

// Cell i of the grid is column i % columns, row i / columns; its object takes `box` within it.
struct Grid {
    int columns;
    LONG cell_width, cell_height;
    RECT box;
};

// A form on a paper of width × height with `count` objects, object i of kind kinds[i % size] in
// cell i of the grid. Each object is handed to `each` (when given) with its index before the form
// takes it.
inline platform::ComPtr<ITablonDocument> MakeGridForm(LONG width, LONG height, int count, const Grid& grid,
                                                      std::span<const SHORT> kinds,
                                                      const std::function<void(IQDrawObj*, int)>& each = {})
{
    platform::ComPtr<ITablonDocument> form;
    tablonstore::CTablonDocument::make()->QueryInterface(IID_ITablonDocument, form.put_void());
    form->put_PaperWidth(width);
    form->put_PaperHeight(height);
    for (int i = 0; i < count; ++i) {
        platform::ComPtr<IQDrawObj> draw;
        tablonstore::CQDrawObj::make()->QueryInterface(IID_IQDrawObj, draw.put_void());
        const LONG x = (i % grid.columns) * grid.cell_width, y = (i / grid.columns) * grid.cell_height;
        draw->put_Type(kinds[static_cast<std::size_t>(i) % kinds.size()]);
        RECT at{x + grid.box.left, y + grid.box.top, x + grid.box.right, y + grid.box.bottom};
        draw->SetPosition(&at);
        if (each) each(draw.get(), i);
        form->Add(draw.detach());  // the form takes the reference
    }
    return form;
}

// The form view control in a window of its own (width × height, shown), initialised for its
// view; taken down again at the end.
struct HostedView {
    DWORD cookie = 0;
    HWND host = nullptr;
    platform::ui::ControlWindow site;
    platform::ComPtr<ITablonView> view;
    tablonpane::CTablonView* impl = nullptr;

    HostedView(int width, int height)
    {
        CoInitialize(nullptr);
        static auto factory = platform::ClassFactory::make(&platform::create_class_instance<tablonpane::CTablonView>);
        CoRegisterClassObject(CLSID_TablonView, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        host = platform::ui::create_window(nullptr, RECT{0, 0, width, height}, WS_POPUP | WS_VISIBLE,
                                           [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        if (!host || FAILED(site.CreateControl(CLSID_TablonView, u"", WS_CHILD | WS_VISIBLE,
                                               RECT{0, 0, width, height}, host, 0xE900)))
            std::abort();
        view = site.control<ITablonView>();
        impl = static_cast<tablonpane::CTablonView*>(view.get());
        view->ViewInit(0);
    }
    ~HostedView()
    {
        view->ViewInit(1);
        view.reset();
        site.DestroyWindow();
        DestroyWindow(host);
        CoRevokeClassObject(cookie);
    }
    HostedView(const HostedView&) = delete;
    HostedView& operator=(const HostedView&) = delete;
};

// Runs the program's benchmarks under the application object `App` (the offscreen platform
// unless one is set); `before` runs once the application exists.
template <typename App> int RunBenchmarks(int argc, char** argv, const std::function<void()>& before = {})
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    if (before) before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_form
