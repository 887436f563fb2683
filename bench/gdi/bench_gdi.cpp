// Drawing throughput on a memory DC: lines, styled lines, raster-operation lines, text and
// word-wrapped DrawText, the loads of a large arrow network and its calendar bands.
#include <platform/gdi.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Canvas {
    Canvas()
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(1600, 1200, 1, 32, nullptr);
        SelectObject(dc, bmp);
        PatBlt(dc, 0, 0, 1600, 1200, WHITENESS);
    }
    ~Canvas()
    {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    HDC dc;
    HBITMAP bmp;
};

void lines(benchmark::State& state, int style, int width, int rop2)
{
    Canvas c;
    HPEN pen = CreatePen(style, width, RGB(0, 0, 160));
    SelectObject(c.dc, pen);
    SetROP2(c.dc, rop2);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            MoveToEx(c.dc, (i * 7) % 1600, (i * 13) % 1200, nullptr);
            LineTo(c.dc, (i * 11) % 1600, (i * 5) % 1200);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

void BM_SolidLines(benchmark::State& state)
{
    lines(state, PS_SOLID, 1, R2_COPYPEN);
}
void BM_DottedLines(benchmark::State& state)
{
    lines(state, PS_DOT, 1, R2_COPYPEN);
}
void BM_WideLines(benchmark::State& state)
{
    lines(state, PS_SOLID, 3, R2_COPYPEN);
}
BENCHMARK(BM_SolidLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DottedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideLines)->Unit(benchmark::kMillisecond);

void BM_NotXorLines(benchmark::State& state)
{
    // Rubber-band feedback: a few hundred inverting lines per drag step.
    Canvas c;
    SetROP2(c.dc, R2_NOTXORPEN);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            MoveToEx(c.dc, i, 0, nullptr);
            LineTo(c.dc, 1599 - i, 1199);
        }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_NotXorLines)->Unit(benchmark::kMillisecond);

HFONT gothic(LONG height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"ＭＳ Ｐゴシック", 8);
    return CreateFontIndirectW(&lf);
}

void BM_TextOut(benchmark::State& state)
{
    Canvas c;
    HFONT f = gothic(-12);
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    const std::u16string text = u"基礎工事 12日";
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            TextOutW(c.dc, (i * 7) % 1500, (i * 13) % 1180, text.c_str(), static_cast<int>(text.size()));
    state.SetItemsProcessed(state.iterations() * 10000);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMillisecond);

void BM_TextExtent(benchmark::State& state)
{
    Canvas c;
    HFONT f = gothic(-12);
    SelectObject(c.dc, f);
    const std::u16string text = u"鉄骨建方・本締め";
    SIZE sz{};
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<int>(text.size()), &sz));
    state.SetItemsProcessed(state.iterations() * 10000);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMillisecond);

void BM_DrawTextWordBreak(benchmark::State& state)
{
    Canvas c;
    HFONT f = gothic(-12);
    SelectObject(c.dc, f);
    const std::u16string text = u"工程表の印刷では、矢線ネットワークと暦の帯を一枚に収めます。";
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            RECT r{(i * 7) % 1400, (i * 13) % 1100, (i * 7) % 1400 + 120, (i * 13) % 1100 + 80};
            DrawTextW(c.dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_DrawTextWordBreak)->Unit(benchmark::kMillisecond);

void BM_FillRects(benchmark::State& state)
{
    Canvas c;
    HBRUSH b = CreateSolidBrush(RGB(192, 192, 255));
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            RECT r{(i * 7) % 1500, (i * 13) % 1100, (i * 7) % 1500 + 60, (i * 13) % 1100 + 16};
            FillRect(c.dc, &r, b);
        }
    state.SetItemsProcessed(state.iterations() * 10000);
    DeleteObject(b);
}
BENCHMARK(BM_FillRects)->Unit(benchmark::kMillisecond);

}  // namespace
