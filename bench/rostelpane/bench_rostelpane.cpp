// Filling the item views: a tree view with 20,000 items (100 headings of 199 items under the
// root) and a list view with 5,000 rows, each beside its floor: walking the same items through
// their interfaces and reading every text the view shows, without any widget.
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/testing/paths.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rostel.h"
#include "rostel_document.h"
#include "rostel_list_view.h"
#include "rostel_tree_view.h"

namespace {

using platform::ComPtr;

struct Setup {
    Setup()
    {
        setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
        setenv("VELTA_REGISTRY_USER", "/tmp/bench_rostelpane_user.db", 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        CoInitialize(nullptr);
        for (auto [clsid, create] :
             {std::pair{&CLSID_RostelTreeView, &platform::create_class_instance<rostelpane::CRostelTreeView>},
              std::pair{&CLSID_RostelListView, &platform::create_class_instance<rostelpane::CRostelListView>}}) {
            DWORD cookie = 0;
            CoRegisterClassObject(*clsid, platform::ClassFactory::make(create).get(), CLSCTX_INPROC_SERVER, 1,
                                  &cookie);
        }
        host = platform::ui::create_window(nullptr, RECT{0, 0, 800, 600}, WS_POPUP | WS_VISIBLE,
                                           [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    }
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    HWND host = nullptr;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// A document whose root holds `headings` items of `per_heading` children each.
ComPtr<IRostelDocument> make_document(int headings, int per_heading)
{
    setup();
    ComPtr<IRostelDocument> doc;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void())) ||
        FAILED(doc->Init(0)))
        std::abort();
    ComPtr<IUnknown> root_unk;
    doc->get_Root(root_unk.put());
    ComPtr<IRostel> root = root_unk.query<IRostel>();
    for (int h = 0; h < headings; ++h) {
        ComPtr<IRostel> heading;
        rostelstore::CRostel::create(heading);
        heading->put_Name(platform::Bstr(u"見出し " + std::u16string(1, static_cast<char16_t>(u'0' + h % 10))).get());
        root->Add(heading.get());
        for (int i = 0; i < per_heading; ++i) {
            ComPtr<IRostel> item;
            rostelstore::CRostel::create(item);
            item->put_Name(platform::Bstr(u"項目").get());
            heading->Add(item.get());
        }
    }
    return doc;
}

// Walks the tree through IEnumVARIANT and reads every name, as a fill does.
std::size_t walk(IRostel* item)
{
    platform::Bstr name;
    item->get_Name(name.put());
    std::size_t n = 1;
    benchmark::DoNotOptimize(name.get());
    ComPtr<IEnumVARIANT> children;
    if (FAILED(item->QueryInterface(IID_IEnumVARIANT, children.put_void()))) return n;
    children->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (children->Next(1, &v, &got) != S_OK || got != 1) break;
        ComPtr<IRostel> child;
        reinterpret_cast<IUnknown*>(v.punkVal)->QueryInterface(IID_IRostel, child.put_void());
        if (child) n += walk(child.get());
    }
    return n;
}

template <typename I> ComPtr<I> hosted(platform::ui::ControlWindow& site, const CLSID& clsid)
{
    if (FAILED(site.CreateControl(clsid, u"View", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, setup().host, 1)))
        std::abort();
    return site.control<I>();
}

void BM_WalkTree20000(benchmark::State& state)
{
    auto doc = make_document(100, 199);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(root.query<IRostel>().get()));
    doc->Init(1);
}
BENCHMARK(BM_WalkTree20000)->Unit(benchmark::kMillisecond);

void BM_FillTreeView20000(benchmark::State& state)
{
    auto doc = make_document(100, 199);
    platform::ui::ControlWindow site;
    auto view = hosted<IRostelTreeView>(site, CLSID_RostelTreeView);
    for (auto _ : state) {
        if (view->Attach(doc.get()) != S_OK) std::abort();
        // Showing the tree asks for the visible texts and images.
        rostelpane::CRostelTreeView::internal(view.get())->tree()->repaint();
    }
    if (rostelpane::CRostelTreeView::internal(view.get())->tree()->topLevelItem(0)->childCount() != 100) std::abort();
    view->Detach();
    site.DestroyWindow();
    doc->Init(1);
}
BENCHMARK(BM_FillTreeView20000)->Unit(benchmark::kMillisecond);

void BM_WalkRows5000(benchmark::State& state)
{
    auto doc = make_document(5000, 0);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(root.query<IRostel>().get()));
    doc->Init(1);
}
BENCHMARK(BM_WalkRows5000)->Unit(benchmark::kMillisecond);

void BM_FillListView5000(benchmark::State& state)
{
    auto doc = make_document(5000, 0);
    platform::ui::ControlWindow site;
    auto view = hosted<IRostelListView>(site, CLSID_RostelListView);
    for (auto _ : state) {
        if (view->Attach(doc.get()) != S_OK) std::abort();
        rostelpane::CRostelListView::internal(view.get())->list()->repaint();
    }
    if (rostelpane::CRostelListView::internal(view.get())->list()->topLevelItemCount() != 5000) std::abort();
    view->Detach();
    site.DestroyWindow();
    doc->Init(1);
}
BENCHMARK(BM_FillListView5000)->Unit(benchmark::kMillisecond);

}  // namespace
