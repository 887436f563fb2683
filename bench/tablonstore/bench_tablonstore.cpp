// Drawing 500 mixed objects (texts, dates, rounded rectangles, ellipses, lines) into a 1920 x 1080
// memory bitmap with the tools each object selects, beside the same shapes drawn with pens,
// brushes and a font made once beforehand and selected directly.
//
// HitTestDocument on a 2,000-object form, with the point under the back-most object so that every
// object is tested, beside a loop that reads the same objects' rectangles and tests the point
// against each directly: the floor of any walk that asks each object where it is.
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage/font.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/picture.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>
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
        if (hit != f.objects.front().get())
            return state.SkipWithError("the hit test did not find the back-most object");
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
        // Only the back-most object under the point makes the walk test every object, as above.
        if (hit != f.objects.front().get()) return state.SkipWithError("the walk did not end at the back-most object");
    }
}
BENCHMARK(BM_RectsDirect);

constexpr int kDrawn = 500;

// The memory bitmap both drawing benchmarks paint into.
struct Canvas {
    platform::GdiOwner<HDC> dc{CreateCompatibleDC(nullptr)};
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 1920;
        info.bmiHeader.biHeight = -1080;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) std::abort();
        old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(bitmap));
        SetBkMode(dc.get(), TRANSPARENT);
    }
    ~Canvas()
    {
        SelectObject(dc.get(), old);
        DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    }
};

SHORT kind_of(int i)
{
    static const SHORT kinds[] = {tablonstore::kKindText, tablonstore::kKindDate, tablonstore::kKindRoundRect,
                                  tablonstore::kKindEllipse, tablonstore::kKindHorzLine};
    return kinds[i % 5];
}

RECT place(int i)
{
    const LONG x = (i % 25) * 76, y = (i / 25) * 54;
    return RECT{x + 4, y + 4, x + 72, i % 5 == 4 ? y + 4 : y + 48};
}

struct Drawing {
    std::vector<ComPtr<IQDrawObj>> objects;
    std::vector<std::u16string> texts;  // what each text and date shows
    ComPtr<tablonstore::CTablonDocument> doc = tablonstore::CTablonDocument::make();

    Drawing()
    {
        doc->put_Dpi(96);
        FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Noto Sans CJK JP"), {}, 400, 128, FALSE, FALSE, FALSE};
        desc.cySize.int64 = 9 * 10000;
        ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        for (int i = 0; i < kDrawn; ++i) {
            auto obj = tablonstore::CQDrawObj::make();
            ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
            draw->put_Type(kind_of(i));
            RECT at = place(i);
            draw->SetPosition(&at);
            draw->AddRef();
            doc->Add(draw.get());
            if (kind_of(i) == tablonstore::kKindText) {
                platform::Bstr text(u"工程 " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
                draw->put_Text(text.get());
            }
            if (kind_of(i) == tablonstore::kKindText || kind_of(i) == tablonstore::kKindDate)
                draw->put_TextFont(font.get());
            if (kind_of(i) == tablonstore::kKindRoundRect) draw->put_FrameColor(0x000000FF);
            platform::Bstr shown;
            draw->get_FormattedValue(shown.put());
            texts.emplace_back(shown.get() ? std::u16string(shown.get(), shown.length()) : std::u16string());
            objects.push_back(draw);
        }
    }
};

Drawing& drawing()
{
    static Drawing d;
    return d;
}

void draw_shape(HDC dc, SHORT kind, const RECT& r, const std::u16string& text)
{
    switch (kind) {
    case tablonstore::kKindRoundRect:
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 12, 12);
        break;
    case tablonstore::kKindEllipse:
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
        break;
    case tablonstore::kKindHorzLine:
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        break;
    default: {
        RECT box = r;
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    }
}

// The form view's way: each object selects its own tools, shows its text and the view draws.
void BM_ObjectDrawMixed(benchmark::State& state)
{
    Drawing& d = drawing();
    Canvas canvas;
    HDC dc = canvas.dc.get();
    auto draw_all = [&] {
        for (int i = 0; i < kDrawn; ++i) {
            IQDrawObj* obj = d.objects[i].get();
            HPEN old_pen = nullptr;
            HBRUSH old_brush = nullptr;
            HFONT old_font = nullptr;
            obj->SelectPenBrush(dc, 0, &old_pen, &old_brush);
            const bool font = obj->SelectFont(dc, 0, &old_font, nullptr) == S_OK;
            if (obj->ObjectDraw(dc) == E_NOTIMPL) draw_shape(dc, kind_of(i), place(i), d.texts[i]);
            if (font) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_font));
            if (old_pen) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_pen));
            if (old_brush) SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_brush));
        }
    };
    // The first pass loads the faces; it is not measured, as a view's first paint is not.
    draw_all();
    for (auto _ : state) {
        draw_all();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ObjectDrawMixed);

// The floor: the same shapes with tools made once and selected directly.
void BM_DirectGdiMixed(benchmark::State& state)
{
    Drawing& d = drawing();
    Canvas canvas;
    HDC dc = canvas.dc.get();
    const LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0}, red{BS_SOLID, RGB(255, 0, 0), 0};
    const DWORD geometric = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER;
    HPEN frame = ExtCreatePen(geometric, 1, &black, 0, nullptr);
    HPEN red_frame = ExtCreatePen(geometric, 1, &red, 0, nullptr);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    const std::u16string face = u"Noto Sans CJK JP";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    auto draw_all = [&] {
        for (int i = 0; i < kDrawn; ++i) {
            const SHORT kind = kind_of(i);
            const bool text = kind == tablonstore::kKindText || kind == tablonstore::kKindDate;
            HGDIOBJ old_pen =
                SelectObject(dc, reinterpret_cast<HGDIOBJ>(kind == tablonstore::kKindRoundRect ? red_frame : frame));
            HGDIOBJ old_brush = SelectObject(dc, reinterpret_cast<HGDIOBJ>(white));
            HGDIOBJ old_font = text ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
            draw_shape(dc, kind, place(i), d.texts[i]);
            if (old_font) SelectObject(dc, old_font);
            SelectObject(dc, old_brush);
            SelectObject(dc, old_pen);
        }
    };
    draw_all();
    for (auto _ : state) {
        draw_all();
        benchmark::ClobberMemory();
    }
    for (HGDIOBJ h : {reinterpret_cast<HGDIOBJ>(frame), reinterpret_cast<HGDIOBJ>(red_frame),
                      reinterpret_cast<HGDIOBJ>(white), reinterpret_cast<HGDIOBJ>(font)})
        DeleteObject(h);
}
BENCHMARK(BM_DirectGdiMixed);

// A 2000 x 1500 bitmap picture drawn by its draw object into a memory bitmap of its size, beside a
// BitBlt of the same bitmap: the picture's own path must stay close to the plain copy.
struct BigPicture {
    HBITMAP bitmap = nullptr;
    ComPtr<IQDrawObj> obj;
    BigPicture()
    {
        platform::GdiOwner<HDC> screen(CreateCompatibleDC(nullptr));
        bitmap = make_bitmap(screen.get(), 2000, 1500);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
        for (int i = 0; i < 20; ++i) {
            HBRUSH brush = CreateSolidBrush(RGB(i * 12, 255 - i * 12, (i * 37) % 256));
            const RECT band{i * 100, 0, i * 100 + 100, 1500};
            FillRect(dc, &band, brush);
            DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        ComPtr<IPictureDisp> picture;
        if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, FALSE, picture.put_void()))) std::abort();
        auto made = tablonstore::CQDrawObj::make();
        obj = ComPtr<IQDrawObj>(static_cast<IQDrawObj*>(made.get()));
        obj->put_Type(tablonstore::kKindPicture);
        RECT at{0, 0, 2000, 1500};
        obj->SetPosition(&at);
        obj->putref_Picture(picture.get());
    }
    static HBITMAP make_bitmap(HDC dc, int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP made = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!made) std::abort();
        return made;
    }
};

// Made on first use and let go before main returns: a picture must not outlive the picture
// module's own statics.
std::unique_ptr<BigPicture>& big_picture_slot()
{
    static std::unique_ptr<BigPicture> p;
    return p;
}

BigPicture& big_picture()
{
    if (!big_picture_slot()) big_picture_slot() = std::make_unique<BigPicture>();
    return *big_picture_slot();
}

void BM_ObjectDrawPicture(benchmark::State& state)
{
    BigPicture& p = big_picture();
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    HBITMAP target = BigPicture::make_bitmap(dc.get(), 2000, 1500);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(target));
    // Once untimed: the picture must really land in the bitmap (its bands, as the source has them).
    if (FAILED(p.obj->ObjectDraw(dc.get()))) return state.SkipWithError("the picture object did not draw");
    {
        platform::GdiOwner<HDC> source(CreateCompatibleDC(nullptr));
        HGDIOBJ old_source = SelectObject(source.get(), reinterpret_cast<HGDIOBJ>(p.bitmap));
        bool same = true;
        for (int x : {50, 950, 1950})
            same = same && GetPixel(dc.get(), x, 700) == GetPixel(source.get(), x, 700);
        SelectObject(source.get(), old_source);
        if (!same) {
            SelectObject(dc.get(), old);
            DeleteObject(reinterpret_cast<HGDIOBJ>(target));
            return state.SkipWithError("the picture object drew something other than its bitmap");
        }
    }
    for (auto _ : state) {
        p.obj->ObjectDraw(dc.get());
        benchmark::ClobberMemory();
    }
    SelectObject(dc.get(), old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(target));
}
BENCHMARK(BM_ObjectDrawPicture)->Unit(benchmark::kMillisecond);

void BM_BitBltPicture(benchmark::State& state)
{
    BigPicture& p = big_picture();
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    HBITMAP target = BigPicture::make_bitmap(dc.get(), 2000, 1500);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(target));
    platform::GdiOwner<HDC> source(CreateCompatibleDC(nullptr));
    HGDIOBJ old_source = SelectObject(source.get(), reinterpret_cast<HGDIOBJ>(p.bitmap));
    for (auto _ : state) {
        BitBlt(dc.get(), 0, 0, 2000, 1500, source.get(), 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    SelectObject(source.get(), old_source);
    SelectObject(dc.get(), old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(target));
}
BENCHMARK(BM_BitBltPicture)->Unit(benchmark::kMillisecond);

}  // namespace

// Text drawing needs the application object; no display is used.
int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Blocks of a few megabytes come from the heap and stay there, as in a program that has been
    // running a while. Left to its sliding threshold the allocator maps some of them afresh at each
    // pass depending on what ran before, and the first touch of every page then outweighs the work
    // measured (a 2 MB write through a memory compound file went from 0.3 to 50 ms that way).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    big_picture_slot().reset();
    return 0;
}

// ---- the form's stream: a 200-element form holding a 2 MB picture ---------------------------

struct StreamedForm {
    ComPtr<tablonstore::CTablonDocument> doc;
    std::vector<std::uint8_t> bytes;  // its stream
    StreamedForm()
    {
        doc = tablonstore::CTablonDocument::make();
        auto* face = static_cast<ITablonDocument*>(doc.get());
        for (int i = 0; i < 199; ++i) {
            auto made = tablonstore::CQDrawObj::make();
            made->put_Type(i % 2 ? tablonstore::kKindRect : tablonstore::kKindText);
            RECT at{i, i, i + 100, i + 40};
            made->SetPosition(&at);
            face->Add(static_cast<IQDrawObj*>(made.detach()));
        }
        // A 960 x 728 bitmap: about 2 MB in the picture's stored form.
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        HBITMAP bitmap = BigPicture::make_bitmap(dc.get(), 960, 728);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        ComPtr<IPictureDisp> picture;
        if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void()))) std::abort();
        auto pic = tablonstore::CQDrawObj::make();
        pic->put_Type(tablonstore::kKindPicture);
        pic->putref_Picture(picture.get());
        face->Add(static_cast<IQDrawObj*>(pic.detach()));
        auto stm = save();
        STATSTG st{};
        stm->Stat(&st, STATFLAG_NONAME);
        bytes.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
        LARGE_INTEGER start{};
        stm->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        stm->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    }
    ComPtr<IStream> save()
    {
        ComPtr<IStream> stm;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put()))) std::abort();
        if (FAILED(static_cast<IPersistStreamInit*>(doc.get())->Save(stm.get(), FALSE))) std::abort();
        return stm;
    }
};

StreamedForm& streamed_form()
{
    static StreamedForm form;
    return form;
}

// The form goes through the same memory compound file as the reference's bytes below: its save
// makes the file and its stream and commits, its load opens the stream of a file made before.
void BM_FormStreamSave(benchmark::State& state)
{
    StreamedForm& form = streamed_form();
    for (auto _ : state) {
        common::MemoryStorage storage;
        if (FAILED(common::CreateMemoryStorage(storage))) return state.SkipWithError("no memory compound file");
        ComPtr<IStream> stm;
        if (FAILED(common::create_contents(storage.storage.get(), stm.put())))
            return state.SkipWithError("no stream in the compound file");
        if (FAILED(static_cast<IPersistStreamInit*>(form.doc.get())->Save(stm.get(), FALSE)))
            return state.SkipWithError("the form could not save to its stream");
        storage.storage->Commit(STGC_DEFAULT);
        benchmark::DoNotOptimize(stm.get());
    }
    state.counters["bytes"] = static_cast<double>(form.bytes.size());
}
BENCHMARK(BM_FormStreamSave)->Unit(benchmark::kMillisecond);

void BM_FormStreamLoad(benchmark::State& state)
{
    StreamedForm& form = streamed_form();
    common::MemoryStorage storage;
    if (FAILED(common::CreateMemoryStorage(storage))) std::abort();
    {
        ComPtr<IStream> stm;
        if (FAILED(common::create_contents(storage.storage.get(), stm.put()))) std::abort();
        if (FAILED(common::write_all(stm.get(), form.bytes))) std::abort();
    }
    storage.storage->Commit(STGC_DEFAULT);
    {
        // What is loaded saves back to the same bytes.
        ComPtr<IStream> stm;
        auto doc = tablonstore::CTablonDocument::make();
        if (FAILED(common::open_contents(storage.storage.get(), stm.put())) ||
            FAILED(static_cast<IPersistStreamInit*>(doc.get())->Load(stm.get())))
            return state.SkipWithError("the form could not load from its stream");
        ComPtr<IStream> out;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, out.put())) ||
            FAILED(static_cast<IPersistStreamInit*>(doc.get())->Save(out.get(), FALSE)))
            return state.SkipWithError("the loaded form could not save again");
        STATSTG st{};
        out->Stat(&st, STATFLAG_NONAME);
        std::vector<std::uint8_t> again(static_cast<std::size_t>(st.cbSize.QuadPart));
        const LARGE_INTEGER start{};
        out->Seek(start, STREAM_SEEK_SET, nullptr);
        if (FAILED(common::read_exact(out.get(), again)) || again != form.bytes)
            return state.SkipWithError("the loaded form does not save back to the bytes it was loaded from");
    }
    for (auto _ : state) {
        ComPtr<IStream> stm;
        if (FAILED(common::open_contents(storage.storage.get(), stm.put())))
            return state.SkipWithError("the stream could not be opened");
        auto doc = tablonstore::CTablonDocument::make();
        if (FAILED(static_cast<IPersistStreamInit*>(doc.get())->Load(stm.get())))
            return state.SkipWithError("the form could not load from its stream");
        benchmark::DoNotOptimize(doc.get());
    }
}
BENCHMARK(BM_FormStreamLoad)->Unit(benchmark::kMillisecond);

// The same bytes written into and read from a stream of a memory compound file, no objects.
void BM_StorageBytesWrite(benchmark::State& state)
{
    StreamedForm& form = streamed_form();
    for (auto _ : state) {
        common::MemoryStorage storage;
        if (FAILED(common::CreateMemoryStorage(storage))) return state.SkipWithError("no memory compound file");
        ComPtr<IStream> stm;
        if (FAILED(common::create_contents(storage.storage.get(), stm.put())))
            return state.SkipWithError("no stream in the compound file");
        if (FAILED(common::write_all(stm.get(), form.bytes)))
            return state.SkipWithError("the bytes could not be written");
        storage.storage->Commit(STGC_DEFAULT);
        benchmark::DoNotOptimize(stm.get());
    }
}
BENCHMARK(BM_StorageBytesWrite)->Unit(benchmark::kMillisecond);

void BM_StorageBytesRead(benchmark::State& state)
{
    StreamedForm& form = streamed_form();
    common::MemoryStorage storage;
    if (FAILED(common::CreateMemoryStorage(storage))) std::abort();
    {
        ComPtr<IStream> stm;
        if (FAILED(common::create_contents(storage.storage.get(), stm.put()))) std::abort();
        if (FAILED(common::write_all(stm.get(), form.bytes))) std::abort();
    }
    storage.storage->Commit(STGC_DEFAULT);
    std::vector<std::uint8_t> back(form.bytes.size());
    for (auto _ : state) {
        ComPtr<IStream> stm;
        if (FAILED(common::open_contents(storage.storage.get(), stm.put())))
            return state.SkipWithError("the stream could not be opened");
        if (FAILED(common::read_exact(stm.get(), back))) return state.SkipWithError("the bytes could not be read");
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_StorageBytesRead)->Unit(benchmark::kMillisecond);
