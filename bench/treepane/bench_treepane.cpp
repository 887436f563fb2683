// The outline view's painting over the generated project given 1,000 outlines (each between two
// nodes of the first layer): a full paint of every outline's name cell, item line and bar into a
// memory bitmap, beside the same cells, texts and bars drawn with direct GDI calls; and a scroll
// step (one row down and a paint of a pane-sized window) beside the full paint.
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <presetta/ids.h>
#include <presetta/irostelfieldset.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iprojoutlines.h>
#include <schedra/iqsheetdc.h>
#include <string>
#include <vector>

#include "outline_view.h"
#include "project_gen.h"

namespace {

using platform::ComPtr;

constexpr int kOutlines = 1000;
constexpr LONG kRowHeight = 2;  // each outline takes two rows: 4 pixels
constexpr LONG kItemWidth = 200;
constexpr int kWidth = 1200;
constexpr int kHeight = 2 * kRowHeight * kOutlines + 100;

// The project as the program's views see it: a project made without a print form is lent the
// calendar rows and item columns its form would give it.
class LendingDocument final : public IUnknown {
public:
    LendingDocument(IUnknown* real, IUnknown* calendar, IUnknown* columns)
        : inner(real), cal_set(calendar), fields(columns)
    {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IRostelFieldSet && fields) return fields->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    ComPtr<IUnknown> inner;
    ComPtr<IUnknown> cal_set;
    ComPtr<IUnknown> fields;
};

struct Bar {
    RECT cell;
    LONG x1, x2, y;
    std::u16string name;
};

struct Fixture {
    schedra_bench::GeneratedProject project;
    std::unique_ptr<LendingDocument> shown;
    ComPtr<IOutlineView> view;
    treepane::COutlineView* impl = nullptr;
    std::vector<Bar> bars;  // what the direct drawing draws
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

Fixture* fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        if (!schedra_bench::PrepareBenchRuntime()) return f;
        schedra_bench::ProjectShape shape;
        shape.activities = 3000;
        shape.comments = 0;
        f->project = schedra_bench::GenerateProject(shape);
        if (!f->project.document()) return f;
        IPlanwork* doc = f->project.document();
        ComPtr<IProjOutlines> outlines;
        doc->QueryInterface(IID_IProjOutlines, outlines.put_void());
        ComPtr<IUnknown> list;
        f->project.layers().at(0)->get_Nodes(list.put());
        ComPtr<IProjNodes> nodes;
        if (list) list->QueryInterface(IID_IProjNodes, nodes.put_void());
        SHORT count = 0;
        if (!outlines || !nodes || FAILED(nodes->get_Count(&count)) || count < 2) return f;
        for (int i = 0; i < kOutlines; ++i) {
            ComPtr<IDispatch> a, b;
            nodes->Item(static_cast<SHORT>(i % (count - 1)), a.put());
            nodes->Item(static_cast<SHORT>((i * 7 + 1) % count), b.put());
            const std::u16string name = u"工程 " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
            outlines->Add(a.get(), b.get(), platform::Bstr(name).get());
        }
        auto sheet = ComPtr<IUnknown>(doc).query<IQSheetDC>();
        sheet->put_RowUnitHeight(0, kRowHeight);
        sheet->put_RowHeaderWidth(0, kItemWidth);
        ComPtr<IUnknown> cal, fields;
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, cal.put_void());
        CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, fields.put_void());
        if (auto set = fields.query<IRostelFieldSet>()) set->SetDefault();
        f->shown = std::make_unique<LendingDocument>(doc, cal.get(), fields.get());
        if (FAILED(platform::create_class_instance<treepane::COutlineView>(nullptr, IID_IOutlineView,
                                                                           f->view.put_void())) ||
            FAILED(f->view->Attach(f->shown.get()))) {
            f->view.reset();
            return f;
        }
        f->impl = static_cast<treepane::COutlineView*>(f->view.get());
        f->impl->set_back_buffer(false);
        // A colour bitmap like the screen's: one compatible with a bare memory DC would be monochrome.
        f->dc = CreateCompatibleDC(nullptr);
        f->bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        SelectObject(f->dc, f->bitmap);
        f->impl->Layout(RECT{0, 0, kWidth, kHeight});
        const treepane::OutlineLayout& l = f->impl->layout();
        for (int i = 0; i < kOutlines; ++i) {
            Bar bar;
            bar.cell = f->impl->CellOf(i);
            ComPtr<IUnknown> s, e;
            outlines->get_ItemStart(static_cast<SHORT>(i), s.put());
            outlines->get_ItemEnd(static_cast<SHORT>(i), e.put());
            POINT p1{}, p2{};
            if (auto n = s.query<IProjNode>()) n->RecalcPosition(0, &p1);
            if (auto n = e.query<IProjNode>()) n->RecalcPosition(0, &p2);
            bar.x1 = p1.x;
            bar.x2 = p2.x;
            bar.y = (2 * i + 1) * l.r + l.H;
            platform::Bstr name;
            outlines->get_ItemName(static_cast<SHORT>(i), name.put());
            bar.name = name.str();
            f->bars.push_back(std::move(bar));
        }
        return f;
    }();
    return made;
}

// The outline view's own paint of every outline.
void BM_OutlinePaint(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->impl) {
        state.SkipWithError("the outline view could not be attached to the generated project");
        return;
    }
    // Every outline must be in the project: an outline the project refused would be drawn by the
    // direct painting alone.
    ComPtr<IProjOutlines> outlines;
    f->project.document()->QueryInterface(IID_IProjOutlines, outlines.put_void());
    SHORT count = 0;
    if (!outlines || FAILED(outlines->get_Count(&count)) || count != kOutlines)
        return state.SkipWithError("the project does not hold the 1,000 outlines");
    const RECT all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        f->impl->Layout(all);
        f->impl->Draw(f->dc, all);
    }
    state.counters["outlines"] = kOutlines;
}
BENCHMARK(BM_OutlinePaint)->Unit(benchmark::kMillisecond);

// The floor: the same strip, cells, names, lines and bars with direct GDI calls.
void BM_DirectPaint(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->impl) {
        state.SkipWithError("the outline view could not be attached to the generated project");
        return;
    }
    const treepane::OutlineLayout& l = f->impl->layout();
    HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
    HBRUSH strip = CreateSolidBrush(RGB(240, 240, 240));
    for (auto _ : state) {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(f->dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const RECT left{0, 0, l.W, kHeight};
        FillRect(f->dc, &left, strip);
        SetBkMode(f->dc, TRANSPARENT);
        for (const Bar& b : f->bars) {
            RECT text{b.cell.left + 3, b.cell.top, b.cell.right - 3, b.cell.bottom};
            DrawTextW(f->dc, b.name.c_str(), -1, &text, DT_WORDBREAK);
            SelectObject(f->dc, light);
            MoveToEx(f->dc, 0, b.cell.top, nullptr);
            LineTo(f->dc, b.cell.right - 2, b.cell.top);
            SelectObject(f->dc, dark);
            MoveToEx(f->dc, 0, b.cell.bottom - 1, nullptr);
            LineTo(f->dc, kWidth, b.cell.bottom - 1);
            Rectangle(f->dc, b.x1, b.y - 1, b.x2, b.y + 1);
        }
    }
    SelectObject(f->dc, GetStockObject(BLACK_PEN));
    DeleteObject(light);
    DeleteObject(dark);
    DeleteObject(strip);
}
BENCHMARK(BM_DirectPaint)->Unit(benchmark::kMillisecond);

// A scroll step: one row down and the paint of a pane-sized window (as the window repaints).
void BM_ScrollStep(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->impl) {
        state.SkipWithError("the outline view could not be attached to the generated project");
        return;
    }
    const RECT pane{0, 0, kWidth, 400};
    f->impl->Layout(pane);
    int step = 0;
    std::int64_t still = 0;
    for (auto _ : state) {
        const LONG top = f->impl->top_row();
        f->impl->ScrollRows((step++ % 2) ? -1 : 1);
        if (f->impl->top_row() == top) ++still;
        f->impl->Layout(pane);
        f->impl->Draw(f->dc, pane);
    }
    // A step that does not scroll only repaints: no figure for a scroll step.
    if (still) state.SkipWithError("some steps did not scroll the pane");
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace
