// The form view control's alignment of a large selection.
//
// BM_DoLayout500: the control attached to a plain form of 500 boxes of varied widths, keeping its
// own history, all of them selected; each iteration aligns them on the last one's left edge, then
// on its right edge, so that every box but the reference moves each time, and each alignment is
// recorded as one undoable action.
//
// BM_SetPositionAlone500: the same boxes, as the control holds them (each reached through its
// draw-object face), moved by the same two alignments with GetPosition and SetPosition alone:
// what an alignment cannot do without. The history may cost at most as much again.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_form.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_edit.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 500;

struct AlignedForm {
    ComPtr<tablonstore::CTablonDocument> form = tablonstore::CTablonDocument::make();
    ComPtr<tablonpane::CTablonView> view = tablonpane::CTablonView::make();
    std::vector<IUnknown*> objects;  // held by the form

    AlignedForm()
    {
        auto* face = static_cast<ITablonDocument*>(form.get());
        face->put_PaperWidth(2970);
        face->put_PaperHeight(2100);
        for (int i = 0; i < kObjects; ++i) {
            auto made = tablonstore::CQDrawObj::make();
            ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(made.get()));
            const LONG x = (i % 25) * 110, y = (i / 25) * 100, width = 40 + (i % 7) * 10;
            draw->put_Type(tablonstore::kKindRect);
            draw->put_WithEdit(1);
            RECT at{x + 10, y + 10, x + 10 + width, y + 90};
            draw->SetPosition(&at);
            IUnknown* raw = draw.detach();
            face->Add(raw);
            objects.push_back(raw);
        }
        if (FAILED(view->Attach(face))) std::abort();
        view->command_selection() = objects;
    }
};

AlignedForm& aligned_form()
{
    static auto* made = new AlignedForm();
    return *made;
}

// Whether every box shares the reference box's left (code 0) or right (code 2) edge.
bool all_aligned(const AlignedForm& f, int code)
{
    RECT reference{};
    ComPtr<IQDrawObj> last;
    f.objects.back()->QueryInterface(IID_IQDrawObj, last.put_void());
    last->GetPosition(&reference);
    for (IUnknown* object : f.objects) {
        ComPtr<IQDrawObj> draw;
        object->QueryInterface(IID_IQDrawObj, draw.put_void());
        RECT r{};
        draw->GetPosition(&r);
        if (code == 0 ? r.left != reference.left : r.right != reference.right) return false;
    }
    return true;
}

void BM_DoLayout500(benchmark::State& state)
{
    auto& f = aligned_form();
    // Once untimed: each alignment must move every box and be recorded.
    if (f.view->DoLayout(0) != S_OK || !all_aligned(f, 0))
        return state.SkipWithError("the boxes were not aligned left");
    if (f.view->DoLayout(2) != S_OK || !all_aligned(f, 2))
        return state.SkipWithError("the boxes were not aligned right");
    LONG can_undo = 0;
    f.view->get_CanUndo(&can_undo);
    if (!can_undo) return state.SkipWithError("the alignments left no step in the history");
    for (auto _ : state) {
        if (f.view->DoLayout(0) != S_OK || f.view->DoLayout(2) != S_OK)
            return state.SkipWithError("an alignment failed");
    }
    // The history is dropped between runs, as a new form would.
    f.view->command_history().ClearCommands();
}
BENCHMARK(BM_DoLayout500)->Unit(benchmark::kMicrosecond);

void BM_SetPositionAlone500(benchmark::State& state)
{
    auto& f = aligned_form();
    const auto align = [&](int code) {
        RECT reference{};
        ComPtr<IQDrawObj> last;
        f.objects.back()->QueryInterface(IID_IQDrawObj, last.put_void());
        last->GetPosition(&reference);
        for (auto it = f.objects.rbegin() + 1; it != f.objects.rend(); ++it) {
            ComPtr<IQDrawObj> draw;
            if (FAILED((*it)->QueryInterface(IID_IQDrawObj, draw.put_void()))) continue;
            RECT r{};
            draw->GetPosition(&r);
            const POINT d = *tablonpane::layout_offset(code, reference, r);
            if (d.x == 0 && d.y == 0) continue;
            RECT to{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
            draw->SetPosition(&to);
        }
    };
    align(0);
    if (!all_aligned(f, 0)) return state.SkipWithError("the boxes were not aligned left");
    align(2);
    if (!all_aligned(f, 2)) return state.SkipWithError("the boxes were not aligned right");
    for (auto _ : state) {
        align(0);
        align(2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPositionAlone500)->Unit(benchmark::kMicrosecond);

}  // namespace

// The control's window pieces need the application object; no display is used.
int main(int argc, char** argv)
{
    return bench_form::RunBenchmarks<QGuiApplication>(argc, argv, [] { CoInitialize(nullptr); });
}
