// A full paint of the form view in whole-page mode: a 2970 x 2100 form holding 500 mixed objects
// (texts, dates, rounded rectangles, ellipses) into a 1920 x 1080 memory bitmap, with the grey
// around the paper, the paper, the grid, the guide lines and every object by its kind. Beside it
// the floor: the same objects on a context mapped once beforehand, each selecting its own pen,
// brush and font and drawing its shape and text with the plain calls, on a white bitmap.
#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage/font.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_form.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_mapping.h"
#include "tablon_render.h"

namespace {

using platform::ComPtr;

constexpr int kDrawn = 500, kWidth = 1920, kHeight = 1080;
constexpr SHORT kText = 8, kDate = 9, kRoundRect = 5, kEllipse = 6;

struct Canvas {
    platform::GdiOwner<HDC> dc{CreateCompatibleDC(nullptr)};
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    const std::uint32_t* pixels = nullptr;
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) std::abort();
        pixels = static_cast<const std::uint32_t*>(bits);
        old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(bitmap));
    }
    // The pixels of the filled shapes' colour: none when the objects were not drawn.
    std::size_t filled() const
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i)
            count += (pixels[i] & 0x00FFFFFF) == 0x00C0FFC0;
        return count;
    }
    ~Canvas()
    {
        SelectObject(dc.get(), old);
        DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    }
};

SHORT kind_of(int i)
{
    static const SHORT kinds[] = {kText, kDate, kRoundRect, kEllipse};
    return kinds[i % 4];
}

// A 25 x 20 grid of objects over the paper.
RECT place(int i)
{
    const LONG x = (i % 25) * 118, y = (i / 25) * 105;
    return RECT{x + 10, y + 10, x + 110, y + 95};
}

struct Form {
    ComPtr<tablonstore::CTablonDocument> doc = tablonstore::CTablonDocument::make();
    std::vector<ComPtr<IQDrawObj>> objects;
    std::vector<std::u16string> texts;  // what each text and date shows

    Form()
    {
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
        doc->put_Dpi(96);
        FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Noto Sans CJK JP"), {}, 400, 128, FALSE, FALSE, FALSE};
        desc.cySize.int64 = 24 * 10000;
        ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        for (int i = 0; i < kDrawn; ++i) {
            auto obj = tablonstore::CQDrawObj::make();
            ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
            const SHORT kind = kind_of(i);
            draw->put_Type(kind);
            RECT at = place(i);
            draw->SetPosition(&at);
            draw->put_WithFrame(1);
            if (kind == kRoundRect || kind == kEllipse) {
                draw->put_WithFill(1);
                draw->put_BackColor(0x00C0FFC0);
            }
            if (kind == kRoundRect) {
                draw->put_WithCorner(1);
                draw->put_CornerX(30);
                draw->put_CornerY(30);
            }
            if (kind == kText) {
                draw->put_WithText(1);
                platform::Bstr text(u"工程 " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
                draw->put_Text(text.get());
            }
            if (kind == kText || kind == kDate) {
                draw->put_TextFont(font.get());
                draw->put_Date(45000.0 + i);
            }
            draw->UpdateCache();
            draw->AddRef();
            doc->Add(draw.get());
            platform::Bstr shown;
            draw->get_FormattedValue(shown.put());
            texts.emplace_back(shown.get() ? std::u16string(shown.get(), shown.length()) : std::u16string());
            objects.push_back(draw);
        }
    }
};

Form& form()
{
    static Form f;
    return f;
}

// The view's paint, as the window calls it for each repaint.
void BM_FormPaintWholePage(benchmark::State& state)
{
    Form& f = form();
    Canvas canvas;
    tablonpane::FormRenderer renderer;
    tablonpane::GuidePens pens;
    const RECT client{0, 0, kWidth, kHeight};
    auto paint = [&] {
        tablonpane::PaintRequest request;
        request.document = f.doc.get();
        request.pens = &pens;
        request.guides.margins = {100, 100, 100, 100};
        tablonpane::paint_form(renderer, canvas.dc.get(), client, request);
    };
    // The first pass loads the faces; it is not measured, as a view's first paint is not.
    paint();
    state.counters["filled_pixels"] = static_cast<double>(canvas.filled());
    if (canvas.filled() == 0) return state.SkipWithError("the paint drew none of the filled shapes");
    for (auto _ : state) {
        paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormPaintWholePage)->Unit(benchmark::kMillisecond);

// The objects alone on a context mapped once: their own tools and the plain shape calls.
void BM_ObjectsOwnToolsMapped(benchmark::State& state)
{
    Form& f = form();
    Canvas canvas;
    HDC dc = canvas.dc.get();
    // On white, as the view draws them on its paper: text blended over the bitmap's zeroed,
    // transparent pixels costs markedly less than over opaque ones, and is not what a view does.
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    tablonpane::PaperView view;
    const RECT client{0, 0, kWidth, kHeight};
    tablonpane::map_form(dc, view, nullptr, client);
    SetBkMode(dc, TRANSPARENT);
    auto draw_all = [&] {
        for (int i = 0; i < kDrawn; ++i) {
            IQDrawObj* obj = f.objects[static_cast<size_t>(i)].get();
            const RECT r = place(i);
            HPEN old_pen = nullptr;
            HBRUSH old_brush = nullptr;
            obj->SelectPenBrush(dc, 0, &old_pen, &old_brush);
            switch (kind_of(i)) {
            case kRoundRect:
                RoundRect(dc, r.left, r.top, r.right, r.bottom, 30, 30);
                break;
            case kEllipse:
                Ellipse(dc, r.left, r.top, r.right, r.bottom);
                break;
            default: {
                Rectangle(dc, r.left, r.top, r.right, r.bottom);
                HFONT old_font = nullptr;
                const bool font = obj->SelectFont(dc, 0, &old_font, nullptr) == S_OK;
                const std::u16string& text = f.texts[static_cast<size_t>(i)];
                const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
                ExtTextOutW(dc, inner.left, inner.top, ETO_CLIPPED, &inner, reinterpret_cast<LPCWSTR>(text.data()),
                            static_cast<UINT>(text.size()), nullptr);
                if (font) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_font));
            }
            }
            if (old_pen) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_pen));
            if (old_brush) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_brush));
        }
    };
    draw_all();
    state.counters["filled_pixels"] = static_cast<double>(canvas.filled());
    if (canvas.filled() == 0) return state.SkipWithError("the objects' tools drew none of the filled shapes");
    for (auto _ : state) {
        draw_all();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ObjectsOwnToolsMapped)->Unit(benchmark::kMillisecond);

}  // namespace

// Text drawing needs the application object; no display is used.
int main(int argc, char** argv)
{
    return bench_form::RunBenchmarks<QGuiApplication>(argc, argv);
}
