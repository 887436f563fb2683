// The selection record's rebuild (UpdateSelection) over 1,000 selected stand-in draw objects that
// share every value, beside reading the same properties from the objects directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "multisel_fakes.h"
#include "tablon_view_multisel.h"

namespace {

using apps_common::CMultiSelDrawObj;
using multisel_fake::StandInDraw;
using multisel_fake::StandInView;
using platform::ComPtr;

constexpr int kSelected = 1000;

// Holds a view together with the objects selected in it. The objects vector keeps a reference to
// each one for as long as the fixture lives.
struct Selection {
    ComPtr<StandInView> view = StandInView::make();
    std::vector<ComPtr<StandInDraw>> objects;
    Selection()
    {
        for (int i = 0; i < kSelected; ++i) {
            auto o = StandInDraw::make();
            // Only the position is set per object, so the rectangles differ: object 0 gets (0, 0,
            // 100, 40) and object 999 gets (999, 999, 1099, 1039).
            o->position = RECT{i, i, i + 100, i + 40};
            // The pointer goes to the view first, because the move below takes the reference out
            // of o.
            view->selection.push_back(static_cast<IQDrawObj*>(o.get()));
            objects.push_back(std::move(o));
        }
    }
};

void BM_MultiSelUpdateSelection(benchmark::State& state)
{
    Selection s;
    auto record = CMultiSelDrawObj::make();
    // The selection is declared before the record, so the record is destroyed first and the view
    // outlives it.
    record->SetView(s.view.get());
    for (auto _ : state) {
        // Marking the record dirty is inside the timed loop, so its cost counts in the result.
        record->MarkDirty();
        record->UpdateSelection();
        benchmark::DoNotOptimize(record->count());
    }
    // Checked once after timing: any other count marks the run as failed.
    if (record->count() != kSelected) state.SkipWithError("the record does not hold the 1,000 selected objects");
}
BENCHMARK(BM_MultiSelUpdateSelection);

// The reads a rebuild makes of each object, made directly and kept nowhere.
void BM_MultiSelDirectReads(benchmark::State& state)
{
    Selection s;
    for (auto _ : state) {
        for (const auto& o : s.objects) {
            IQDrawObj& d = *o;
            LONG l = 0;
            SHORT n = 0;
            OLE_COLOR c = 0;
            DATE date = 0;
            RECT r{};
            BSTR name = nullptr;
            d.get_System(&l);
            // Getters of one signature share a loop through member pointers. With the 15 LONG and
            // 8 SHORT ones below and five single calls, that makes 32 calls per object, 32,000 per
            // iteration.
            for (auto get : {&IQDrawObj::get_FrameColor, &IQDrawObj::get_BackColor, &IQDrawObj::get_TextColor,
                             &IQDrawObj::get_TextBkColor})
                (d.*get)(&c);
            for (auto get : {&IQDrawObj::get_WithFill, &IQDrawObj::get_WithFrame, &IQDrawObj::get_WithText,
                             &IQDrawObj::get_WithCorner, &IQDrawObj::get_WithPrintDate, &IQDrawObj::get_RemoveDoc,
                             &IQDrawObj::get_WithURL, &IQDrawObj::get_WithEdit, &IQDrawObj::get_CanFitSize,
                             &IQDrawObj::get_CanDelete, &IQDrawObj::get_HasFont, &IQDrawObj::get__fontBold,
                             &IQDrawObj::get__fontItalic, &IQDrawObj::get__fontUnderline, &IQDrawObj::get__fontStrike})
                (d.*get)(&l);
            for (auto get : {&IQDrawObj::get_LineType, &IQDrawObj::get_FillPattern, &IQDrawObj::get_TextAlign,
                             &IQDrawObj::get_CornerX, &IQDrawObj::get_CornerY, &IQDrawObj::get_ArcType,
                             &IQDrawObj::get_LineWidth, &IQDrawObj::get__fontSize})
                (d.*get)(&n);
            d.get_Type(&n);
            d.get_Date(&date);
            d.GetPosition(&r);
            d.get_Name(&name);
            // The caller owns the returned string, so it is freed for each object; a null name is
            // accepted.
            SysFreeString(name);
            benchmark::DoNotOptimize(r);
        }
    }
}
BENCHMARK(BM_MultiSelDirectReads);

}  // namespace
