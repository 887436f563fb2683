// The node page opened over a node of a project of 16,000 item rows whose names the page's name
// box offers (the project's item tree is its current sub-item master), beside the same names
// filled into a plain extended combo box with the same pictures: the floor the page's filling
// cannot beat. Opening the page also makes its controls, toolbar and pictures.
#include <platform/com/runtime.h>
#include <platform/ui.h>
#include <platform/ui/controls.h>
#include <platform/ui/dialog.h>
#include <platform/ui/pagehost.h>

#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <rostelstore/irosteldocument.h>
#include <schedra/isubitems.h>
#include <string>
#include <vector>

#include "item_helpers.h"
#include "net_prop_page.h"
#include "node_prop.h"
#include "project_gen.h"

namespace {

using platform::ComPtr;

constexpr int kRows = 16000;

struct NodePageProject {
    NodePageProject()
    {
        schedra_bench::ProjectShape shape;
        shape.rows = kRows;
        shape.activities = 300;
        shape.layers = 1;
        shape.comments = 0;
        project = schedra_bench::GenerateProject(shape);
        if (!project.document()) return;
        // The project's own item tree offered as the current sub-item master.
        ComPtr<IUnknown> items;
        project.document()->QueryInterface(IID_IRostelDocument, items.put_void());
        ComPtr<ISubItems> subs;
        project.document()->QueryInterface(IID_ISubItems, subs.put_void());
        if (!items || !subs) return;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = items.get();
        if (FAILED(subs->Add(v)) || FAILED(subs->put_SubMasterID(0))) return;
        root = schedra::GetItemDocumentRoot(items.get());
        node = ComPtr<IUnknown>(project.start_node(0));
        window = std::make_unique<QWidget>();
        window->resize(640, 420);
        host = new platform::ui::PropertyPageHost(window.get());
        host->resize(640, 420);
    }
    bool ready() const { return root && node && host; }

    schedra_bench::GeneratedProject project;
    ComPtr<IUnknown> root;
    ComPtr<IUnknown> node;
    std::unique_ptr<QWidget> window;
    platform::ui::PropertyPageHost* host = nullptr;
};

NodePageProject& fixture()
{
    static NodePageProject* p = new NodePageProject();  // kept for the run (see bench_main.cpp)
    return *p;
}

void BM_OpenNodePage(benchmark::State& state)
{
    auto& f = fixture();
    if (!f.ready()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    int names = 0;
    for (auto _ : state) {
        auto page = schedra::CNodeProp::make();
        IUnknown* objects[] = {f.node.get()};
        f.host->set_page(page.get(), objects, 1);
        HWND box = GetDlgItem(page->hwnd(), schedra::CNodeProp::kNote);
        names = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
        f.host->close_page();
    }
    state.counters["names"] = names;
    if (names != kRows) state.SkipWithError("the page's name box did not offer every item row");
}
BENCHMARK(BM_OpenNodePage)->Unit(benchmark::kMillisecond);

void BM_FillPlainComboEx(benchmark::State& state)
{
    auto& f = fixture();
    if (!f.ready()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // The names read once: the reference pays only for the box.
    std::vector<std::u16string> texts;
    ComPtr<IEnumVARIANT> children;
    f.root->QueryInterface(IID_IEnumVARIANT, children.put_void());
    if (children) children->Reset();
    VARIANT v;
    ULONG fetched = 0;
    while (children && children->Next(1, &v, &fetched) == S_OK && fetched == 1)
        texts.push_back(schedra::GetItemName(v.punkVal));
    HIMAGELIST images = schedra::CreateItemImages();
    // A modeless dialog of the page's size holding the box alone, made and taken down each time as
    // the page is.
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = {platform::ui::control(schedra::CNodeProp::kNote, platform::ui::ControlKind::ComboBoxEx, 40, 24, 238,
                                        150, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP)};
    int names = 0;
    for (auto _ : state) {
        platform::ui::Dialog dialog(t);
        dialog.Create(nullptr);
        HWND box = dialog.GetDlgItem(schedra::CNodeProp::kNote);
        SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            COMBOBOXEXITEMW entry{};
            entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
            entry.iItem = static_cast<INT_PTR>(i);
            entry.pszText = texts[i].data();
            entry.iImage = entry.iSelectedImage = 1;
            entry.iOverlay = 2;
            SendMessage(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        }
        names = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
        dialog.DestroyWindow();
    }
    ImageList_Destroy(images);
    state.counters["names"] = names;
    if (names != kRows) state.SkipWithError("the box did not take every item row's name");
}
BENCHMARK(BM_FillPlainComboEx)->Unit(benchmark::kMillisecond);

}  // namespace
