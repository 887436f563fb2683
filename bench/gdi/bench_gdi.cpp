// Drawing throughput on a memory DC: lines, styled lines, raster-operation lines, text and
// word-wrapped DrawText, the loads of a large arrow network and its calendar bands, and the
// metafile writer over a large drawing's calls. Each
// BM_Qt* case is the plain painter doing the same work on an image of the same size: the floor
// the matching GDI call is measured against.
#include <platform/gdi.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/qt.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "emf_writer.h"

namespace {

struct Canvas {
    Canvas()
    {
        SelectObject(dc, bitmap.get());
        PatBlt(dc, 0, 0, 1600, 1200, WHITENESS);
    }
    // The DC goes before its bitmap.
    const platform::GdiOwner<HBITMAP> bitmap{CreateBitmap(1600, 1200, 1, 32, nullptr)};
    const platform::GdiOwner<HDC> owner{CreateCompatibleDC(nullptr)};
    HDC dc = owner.get();
};

constexpr int kWidth = 1600, kHeight = 1200;

QImage blank_image()
{
    platform::RegisterFontSubstitutes();  // starts the GUI application the painter's fonts need
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Clearing and presenting a whole canvas.
void BM_PatBltWhiteness(benchmark::State& state)
{
    Canvas c;
    for (auto _ : state)
        PatBlt(c.dc, 0, 0, kWidth, kHeight, WHITENESS);
}
void BM_PatBltPatCopy(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HBRUSH> b(CreateSolidBrush(RGB(240, 240, 255)));
    const platform::GdiSelection selected(c.dc, b.get());
    for (auto _ : state)
        PatBlt(c.dc, 0, 0, kWidth, kHeight, PATCOPY);
}
void BM_PatBltDstInvert(benchmark::State& state)
{
    Canvas c;
    for (auto _ : state)
        PatBlt(c.dc, 0, 0, kWidth, kHeight, DSTINVERT);
}
void BM_QtFill(benchmark::State& state)
{
    QImage img = blank_image();
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(0, 0, kWidth, kHeight, QColor(240, 240, 255));
    }
}
void BM_QtInvert(benchmark::State& state)
{
    QImage img = blank_image();
    for (auto _ : state) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(0, 0, kWidth, kHeight, Qt::white);
    }
}
BENCHMARK(BM_PatBltWhiteness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatBltPatCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatBltDstInvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtInvert)->Unit(benchmark::kMillisecond);

// The highlight of marked activities: each mark's region (a few narrow, row-tall pieces along the
// activity) selected as the clip and its box inverted with a solid brush, 500 marks a repaint.
void BM_PatInvertThroughRegions(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(RGB(0, 255, 255)));
    const platform::GdiSelection selected(c.dc, brush.get());
    std::vector<platform::GdiOwner<HRGN>> marks;
    for (int i = 0; i < 500; ++i) {
        const int x = (i * 37) % 1400, y = (i * 53) % 1000;
        platform::GdiOwner<HRGN> mark(CreateRectRgn(0, 0, 0, 0));
        for (int k = 0; k < 5; ++k) {
            const platform::GdiOwner<HRGN> piece(
                CreateRectRgn(x + 13 * k, y + 24 * k, x + 13 * k + 13, y + 24 * k + 24));
            CombineRgn(mark.get(), mark.get(), piece.get(), RGN_OR);
        }
        marks.push_back(std::move(mark));
    }
    for (auto _ : state)
        for (const auto& mark : marks) {
            RECT box{};
            GetRgnBox(mark.get(), &box);
            SelectClipRgn(c.dc, mark.get());
            PatBlt(c.dc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
        }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PatInvertThroughRegions)->Unit(benchmark::kMicrosecond);

void BM_BitBltSrcCopy(benchmark::State& state)
{
    Canvas from, to;
    for (auto _ : state)
        BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
}
void BM_QtDrawImage(benchmark::State& state)
{
    const QImage from = blank_image();
    QImage to = blank_image();
    for (auto _ : state) {
        QPainter p(&to);
        p.drawImage(0, 0, from);
    }
}
BENCHMARK(BM_BitBltSrcCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDrawImage)->Unit(benchmark::kMillisecond);

// The dimmed picture of a view-only document: a whole canvas blended at a constant alpha over black.
void BM_AlphaBlendDimmed(benchmark::State& state)
{
    Canvas from, to;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 236, 0};
    for (auto _ : state) {
        PatBlt(to.dc, 0, 0, kWidth, kHeight, BLACKNESS);
        AlphaBlend(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, kWidth, kHeight, blend);
    }
}
// The same picture in one pass over the colour.
void BM_AlphaBlendOverColorDimmed(benchmark::State& state)
{
    Canvas from, to;
    for (auto _ : state)
        AlphaBlendOverColor(to.dc, 0, 0, kWidth, kHeight, RGB(0, 0, 0), from.dc, 0, 0, 236);
}
BENCHMARK(BM_AlphaBlendDimmed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlendOverColorDimmed)->Unit(benchmark::kMillisecond);

void lines(benchmark::State& state, int style, int width, int rop2)
{
    Canvas c;
    const platform::GdiOwner<HPEN> pen(CreatePen(style, width, RGB(0, 0, 160)));
    const platform::GdiSelection selected(c.dc, pen.get());
    SetROP2(c.dc, rop2);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            MoveToEx(c.dc, (i * 7) % 1600, (i * 13) % 1200, nullptr);
            LineTo(c.dc, (i * 11) % 1600, (i * 5) % 1200);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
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
void BM_QtLines(benchmark::State& state)
{
    QImage img = blank_image();
    for (auto _ : state) {
        QPainter p(&img);
        p.setPen(QPen(QColor(160, 0, 0), 0));
        for (int i = 0; i < 10000; ++i)
            p.drawLine(QPoint((i * 7) % 1600, (i * 13) % 1200), QPoint((i * 11) % 1600, (i * 5) % 1200));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
// Activity lines redrawn through a view's holiday columns: 2000 lines, level, slanted and steep,
// solid and dashed, under a clip of 24 columns a day wide.
void BM_LinesThroughColumns(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HRGN> columns(CreateRectRgn(0, 0, 0, 0));
    for (int k = 0; k < 24; ++k) {
        const platform::GdiOwner<HRGN> column(CreateRectRgn(30 + k * 64, 0, 48 + k * 64, 1200));
        CombineRgn(columns.get(), columns.get(), column.get(), RGN_OR);
    }
    SelectClipRgn(c.dc, columns.get());
    const platform::GdiOwner<HPEN> solid(CreatePen(PS_SOLID, 1, RGB(0, 0, 160)));
    const platform::GdiOwner<HPEN> dashed(CreatePen(PS_DASH, 1, RGB(160, 0, 0)));
    SetBkMode(c.dc, TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            SelectObject(c.dc, i % 4 ? solid.get() : dashed.get());
            const int x = (i * 37) % 1400, y = (i * 13) % 1150, run = 60 + (i * 17) % 400;
            MoveToEx(c.dc, x, y, nullptr);
            LineTo(c.dc, x + run, y + (i % 3 == 0 ? run * 2 : i % 3 == 1 ? run / 5 : 1));
        }
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LinesThroughColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolidLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DottedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideLines)->Unit(benchmark::kMillisecond);

// The calls around each short stroke of a network view: a pen made for the activity, selected,
// a two-point line, the old pen back and the pen deleted. What it measures is mostly each call's
// own cost (finding the objects behind the handles, making and dropping them), not pixels.
void BM_PenPerStroke(benchmark::State& state)
{
    Canvas c;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            const HPEN pen = CreatePen(PS_SOLID, 0, RGB(i & 0xFF, 0, 0));
            const HGDIOBJ before = SelectObject(c.dc, pen);
            MoveToEx(c.dc, (i * 7) % 1590, (i * 13) % 1190, nullptr);
            LineTo(c.dc, (i * 7) % 1590 + 6, (i * 13) % 1190 + 3);
            SelectObject(c.dc, before);
            DeleteObject(pen);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PenPerStroke)->Unit(benchmark::kMicrosecond);

// A calendar's grid: a one-pixel line down every day's column and across every row.
void BM_GridLines(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 0, RGB(200, 200, 200)));
    const platform::GdiSelection selected(c.dc, pen.get());
    for (auto _ : state) {
        for (int x = 0; x < kWidth; x += 18) {
            MoveToEx(c.dc, x, 0, nullptr);
            LineTo(c.dc, x, kHeight);
        }
        for (int y = 0; y < kHeight; y += 16) {
            MoveToEx(c.dc, 0, y, nullptr);
            LineTo(c.dc, kWidth, y);
        }
    }
}
BENCHMARK(BM_GridLines)->Unit(benchmark::kMicrosecond);

// Rubber-band feedback: a few hundred inverting lines per drag step.
void rubber_band(benchmark::State& state, int style)
{
    Canvas c;
    const platform::GdiOwner<HPEN> pen(CreatePen(style, 0, RGB(0, 0, 0)));
    const platform::GdiSelection selected(c.dc, pen.get());
    SetROP2(c.dc, R2_NOTXORPEN);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            MoveToEx(c.dc, i, 0, nullptr);
            LineTo(c.dc, 1599 - i, 1199);
        }
    state.SetItemsProcessed(state.iterations() * 100);
}
void BM_NotXorLines(benchmark::State& state)
{
    rubber_band(state, PS_SOLID);
}
void BM_DottedNotXorLines(benchmark::State& state)
{
    // The dotted pen rubber bands usually have, in opaque background mode.
    rubber_band(state, PS_DOT);
}
BENCHMARK(BM_DottedNotXorLines)->Unit(benchmark::kMillisecond);

void BM_QtNotXorLines(benchmark::State& state)
{
    QImage img = blank_image();
    for (auto _ : state) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(Qt::black, 0));
        for (int i = 0; i < 100; ++i)
            p.drawLine(QPoint(i, 0), QPoint(1599 - i, 1199));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_NotXorLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtNotXorLines)->Unit(benchmark::kMillisecond);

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
    const platform::GdiOwner<HFONT> f(gothic(-12));
    const platform::GdiSelection selected(c.dc, f.get());
    SetBkMode(c.dc, TRANSPARENT);
    const std::u16string text = u"基礎工事 12日";
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            TextOutW(c.dc, (i * 7) % 1500, (i * 13) % 1180, text.c_str(), static_cast<int>(text.size()));
    state.SetItemsProcessed(state.iterations() * 10000);
}
void BM_QtDrawText(benchmark::State& state)
{
    QImage img = blank_image();
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    const QString text = QStringLiteral(u"基礎工事 12日");
    for (auto _ : state) {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int i = 0; i < 10000; ++i)
            p.drawText(QPointF((i * 7) % 1500, (i * 13) % 1180 + 11), text);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
// A repaint of a network's labels: the surface filled, then 1000 labels of four layers drawn over
// one another, each where it was the last time, as a repaint of an unchanged view draws them.
void BM_LabelsRepainted(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HFONT> f(gothic(-12));
    const platform::GdiSelection selected(c.dc, f.get());
    SetBkMode(c.dc, TRANSPARENT);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 120; ++i)
        texts.push_back(i % 2 ? u"基礎工事" + QString::number(i).toStdU16String()
                              : QString::number(i % 9 + 1).toStdU16String() + u"/" +
                                    QString::number(i % 5 + 2).toStdU16String());
    for (auto _ : state) {
        PatBlt(c.dc, 0, 0, 1600, 1200, WHITENESS);
        for (int layer = 0; layer < 4; ++layer)
            for (int i = 0; i < 250; ++i) {
                const std::u16string& t = texts[(i * 7 + layer) % texts.size()];
                TextOutW(c.dc, (i * 61) % 1500 + 3 * layer, (i * 37) % 1150 + 5 * layer, t.c_str(),
                         static_cast<int>(t.size()));
            }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
// A network's node circles (four curves, as the view draws them) and arrowheads, filled and
// outlined 4000 times at places all over the surface, then the same through 24 day-wide columns,
// as the view's holiday pass draws them.
void shapes_drawn(benchmark::State& state, bool columns)
{
    Canvas c;
    const platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    const platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(RGB(255, 255, 255)));
    const platform::GdiSelection pen_selected(c.dc, pen.get()), brush_selected(c.dc, brush.get());
    if (columns) {
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        for (int x = 10; x < kWidth; x += 66) {
            HRGN column = CreateRectRgn(x, 0, x + 18, kHeight);
            CombineRgn(all, all, column, RGN_OR);
            DeleteObject(column);
        }
        SelectClipRgn(c.dc, all);
        DeleteObject(all);
    }
    for (auto _ : state) {
        for (int i = 0; i < 4000; ++i) {
            const POINT p{(i * 61) % 1560 + 20, (i * 37) % 1160 + 20};
            if (i % 2) {
                const int r = 4 + i % 3, h = r / 2;
                const POINT pts[13] = {
                    {p.x - r, p.y},         {p.x - r, p.y - r + h}, {p.x - r + h, p.y - r}, {p.x, p.y - r},
                    {p.x + r - h, p.y - r}, {p.x + r, p.y - r + h}, {p.x + r, p.y},         {p.x + r, p.y + r - h},
                    {p.x + r - h, p.y + r}, {p.x, p.y + r},         {p.x - r + h, p.y + r}, {p.x - r, p.y + r - h},
                    {p.x - r, p.y},
                };
                BYTE types[13];
                types[0] = PT_MOVETO;
                for (int k = 1; k < 13; ++k)
                    types[k] = PT_BEZIERTO;
                types[12] |= PT_CLOSEFIGURE;
                BeginPath(c.dc);
                PolyDraw(c.dc, pts, types, 13);
                EndPath(c.dc);
                StrokeAndFillPath(c.dc);
            } else {
                const POINT head[3] = {p, {p.x - 9, p.y - 4}, {p.x - 9, p.y + 4}};
                Polygon(c.dc, head, 3);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 4000);
}
void BM_NodesAndArrowheads(benchmark::State& state)
{
    shapes_drawn(state, false);
}
void BM_NodesAndArrowheadsThroughColumns(benchmark::State& state)
{
    shapes_drawn(state, true);
}
BENCHMARK(BM_NodesAndArrowheads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodesAndArrowheadsThroughColumns)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_TextOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsRepainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtDrawText)->Unit(benchmark::kMillisecond);

// Writing metafile records from a drawing's call log, the step a metafile DC takes at close.
// The log is recorded once: n labelled arrows (a line and a text each, as a network drawing
// makes them). BM_EmfWriteTexts writes it; BM_EmfWriteTextless writes the same log with each
// text call replaced by a text record without text (an opaque box), which has no text to find
// the end of or to measure: the floor the text calls are measured against. Complexity() fits
// both against n; the text calls must stay linear, like the floor.
std::string arrows_log(int n, bool with_text)
{
    platform::RegisterFontSubstitutes();
    const platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(1600, 1200));
    const platform::GdiOwner<HFONT> f(gothic(-12));
    const platform::GdiSelection selected(dc.get(), f.get());
    SetBkMode(dc.get(), TRANSPARENT);
    const std::u16string text = u"基礎工事 12日";
    for (int i = 0; i < n; ++i) {
        const int x = (i * 7) % 1500, y = (i * 13) % 1180;
        MoveToEx(dc.get(), x, y + 14, nullptr);
        LineTo(dc.get(), x + 80, y + 14);
        if (with_text) {
            TextOutW(dc.get(), x, y, text.c_str(), static_cast<int>(text.size()));
        } else {
            const RECT box{x, y, x + 80, y + 12};
            ExtTextOutW(dc.get(), x, y, ETO_OPAQUE, &box, nullptr, 0, nullptr);
        }
    }
    return platform::GetRecordedCalls(dc.get());
}
void write_records(benchmark::State& state, bool with_text)
{
    const auto n = static_cast<int>(state.range(0));
    const std::string log = arrows_log(n, with_text);
    const platform::GdiOwner<HDC> shadow(CreateCompatibleDC(nullptr));
    platform::gdi::emf::HeaderInfo header;
    header.frame = {0, 0, 42333, 31750};
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::gdi::emf::write_from_calls(log, shadow.get(), header).size());
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
void BM_EmfWriteTexts(benchmark::State& state)
{
    write_records(state, true);
}
void BM_EmfWriteTextless(benchmark::State& state)
{
    write_records(state, false);
}
BENCHMARK(BM_EmfWriteTexts)->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmfWriteTextless)->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_TextExtent(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HFONT> f(gothic(-12));
    const platform::GdiSelection selected(c.dc, f.get());
    const std::u16string text = u"鉄骨建方・本締め";
    SIZE sz{};
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<int>(text.size()), &sz));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMillisecond);

void BM_DrawTextWordBreak(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HFONT> f(gothic(-12));
    const platform::GdiSelection selected(c.dc, f.get());
    const std::u16string text = u"工程表の印刷では、矢線ネットワークと暦の帯を一枚に収めます。";
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            RECT r{(i * 7) % 1400, (i * 13) % 1100, (i * 7) % 1400 + 120, (i * 13) % 1100 + 80};
            DrawTextW(c.dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawTextWordBreak)->Unit(benchmark::kMillisecond);

void BM_FillRects(benchmark::State& state)
{
    Canvas c;
    const platform::GdiOwner<HBRUSH> b(CreateSolidBrush(RGB(192, 192, 255)));
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            RECT r{(i * 7) % 1500, (i * 13) % 1100, (i * 7) % 1500 + 60, (i * 13) % 1100 + 16};
            FillRect(c.dc, &r, b.get());
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FillRects)->Unit(benchmark::kMillisecond);

// Loading a picture: a small one with a stretched transfer, and the same bytes with the
// transfer's extent edited to claim 2^31 pixels a side, which must be refused in about the same time.
std::vector<BYTE> transfers_picture(bool hostile)
{
    const RECT frame{0, 0, 1000, 1000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Canvas src;
    StretchBlt(dc, 2, 2, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
    const platform::GdiOwner<HENHMETAFILE> emf(CloseEnhMetaFile(dc));
    std::vector<BYTE> b(GetEnhMetaFileBits(emf.get(), 0, nullptr));
    GetEnhMetaFileBits(emf.get(), static_cast<UINT>(b.size()), b.data());
    for (size_t at = 0; hostile && at + 8 <= b.size();) {
        const auto u32 = [&](size_t i) {
            return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<unsigned>(b[i + 3]) << 24;
        };
        if (u32(at) == 77) {  // the stretched transfer record
            b[at + 32] = b[at + 33] = b[at + 34] = 0xFF;
            b[at + 35] = 0x7F;
            break;
        }
        at += u32(at + 4);
    }
    return b;
}
void load_picture(benchmark::State& state, bool hostile)
{
    const std::vector<BYTE> b = transfers_picture(hostile);
    for (auto _ : state) {
        const platform::GdiOwner<HENHMETAFILE> emf(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()));
        benchmark::DoNotOptimize(emf.get());
    }
}
void BM_LoadSmallPicture(benchmark::State& state)
{
    load_picture(state, false);
}
void BM_LoadHostilePicture(benchmark::State& state)
{
    load_picture(state, true);
}
BENCHMARK(BM_LoadSmallPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadHostilePicture)->Unit(benchmark::kMicrosecond);

}  // namespace
