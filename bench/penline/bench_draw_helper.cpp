// The element drawing object over a whole network: 10,000 activities of mixed routes and display
// modes with their nodes drawn into a memory bitmap, and their 10,000 hit regions built. The
// floor beside it is the same number of bare strokes on the same bitmap.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <benchmark/benchmark.h>

#include "draw_helper.h"

namespace {

constexpr int kActivities = 10000;
constexpr int kSize = 1024;

struct Surface {
    Surface()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kSize;
        bmi.bmiHeader.biHeight = -kSize;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap.reset(CreateDIBSection(dc.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        old = SelectObject(dc.get(), bitmap.get());
    }
    ~Surface() { SelectObject(dc.get(), old); }
    platform::GdiOwner<HDC> dc{CreateCompatibleDC(nullptr)};
    platform::GdiOwner<HBITMAP> bitmap;
    HGDIOBJ old = nullptr;
};

// The i-th activity: a start and an end point spread over the bitmap.
void activity_points(int i, POINT& a, POINT& b)
{
    a = {(i * 37) % (kSize - 200) + 10, (i * 53) % (kSize - 100) + 20};
    b = {a.x + 30 + (i % 7) * 20, a.y + ((i % 3) - 1) * (10 + i % 40)};
}

void configure(penline::CVeltaDrawHelper& h, int i)
{
    h.put_DispMode(static_cast<SHORT>(i % 4));
    h.put_LineShape(static_cast<SHORT>(i % 7));
    h.put_LineStyle(static_cast<SHORT>((i / 7) % 5));
    h.put_ArrowType(static_cast<SHORT>(i % 2));
}

void DrawActivitiesAndNodes(benchmark::State& state)
{
    Surface s;
    auto helper = penline::CVeltaDrawHelper::make();
    for (auto _ : state) {
        for (int i = 0; i < kActivities; ++i) {
            POINT a, b;
            activity_points(i, a, b);
            configure(*helper, i);
            helper->DrawActivity2(s.dc.get(), a, b, 0);
            helper->DrawNode(s.dc.get(), static_cast<SHORT>(i % 13), a, static_cast<SHORT>(i % 4));
            helper->DrawNode(s.dc.get(), static_cast<SHORT>((i + 5) % 13), b, static_cast<SHORT>(i % 4));
        }
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(DrawActivitiesAndNodes)->Unit(benchmark::kMillisecond);

void BareStrokes(benchmark::State& state)
{
    Surface s;
    for (auto _ : state) {
        for (int i = 0; i < kActivities; ++i) {
            POINT a, b;
            activity_points(i, a, b);
            MoveToEx(s.dc.get(), a.x, a.y, nullptr);
            LineTo(s.dc.get(), b.x, b.y);
        }
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BareStrokes)->Unit(benchmark::kMillisecond);

void BuildHitRegions(benchmark::State& state)
{
    Surface s;
    auto helper = penline::CVeltaDrawHelper::make();
    for (auto _ : state) {
        for (int i = 0; i < kActivities; ++i) {
            POINT a, b;
            activity_points(i, a, b);
            configure(*helper, i);
            HRGN rgn = nullptr;
            helper->CreateActivityRgn(s.dc.get(), a, b, &rgn);
            if (rgn) DeleteObject(rgn);
        }
    }
    state.SetItemsProcessed(state.iterations() * kActivities);
}
BENCHMARK(BuildHitRegions)->Unit(benchmark::kMillisecond);

}  // namespace
