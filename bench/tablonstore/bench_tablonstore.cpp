// HitTestDocument on a 2,000-object form, with the point under the back-most object so that every
// object is tested, beside a loop that reads the same objects' rectangles and tests the point
// against each directly: the floor of any walk that asks each object where it is.
#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "draw_object.h"
#include "tablon_document.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 2000;

struct Form {
    ComPtr<tablonstore::CTablonDocument> doc = tablonstore::CTablonDocument::make();
    std::vector<ComPtr<IQDrawObj>> objects;

    Form()
    {
        if (!doc) std::abort();
        // A 50 x 40 grid of boxes over the paper, every fifth a line, the back-most at the top left.
        for (int i = 0; i < kObjects; ++i) {
            auto obj = tablonstore::CQDrawObj::make();
            ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
            const LONG x = (i % 50) * 59, y = (i / 50) * 52;
            draw->put_Type(i % 5 == 4 ? tablonstore::kKindHorzLine : tablonstore::kKindRect);
            RECT at{x + 10, y + 10, x + 50, i % 5 == 4 ? y + 10 : y + 45};
            draw->SetPosition(&at);
            draw->AddRef();
            doc->Add(draw.get());
            objects.push_back(draw);
        }
    }
};

Form& form()
{
    static Form f;
    return f;
}

void BM_HitTestDocument(benchmark::State& state)
{
    Form& f = form();
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    POINT pt{30, 30};
    for (auto _ : state) {
        IUnknown* hit = nullptr;
        SHORT handle = -1;
        f.doc->HitTestDocument(dc.get(), &pt, &hit, &handle);
        benchmark::DoNotOptimize(hit);
        if (hit != f.objects.front().get()) std::abort();
    }
}
BENCHMARK(BM_HitTestDocument);

void BM_RectsDirect(benchmark::State& state)
{
    Form& f = form();
    POINT pt{30, 30};
    for (auto _ : state) {
        IQDrawObj* hit = nullptr;
        for (auto it = f.objects.rbegin(); it != f.objects.rend(); ++it) {
            RECT r{};
            SHORT type = 0;
            (*it)->GetPosition(&r);
            (*it)->get_Type(&type);
            if (pt.x >= r.left - 5 && pt.x < r.right + 5 && pt.y >= r.top - 5 && pt.y < r.bottom + 5) {
                hit = it->get();
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RectsDirect);

}  // namespace

BENCHMARK_MAIN();
