// The JSON form of a 200-element form holding a 2 MB picture: GetJson and SetJson beside the work
// no JSON writer or reader of it can avoid, the picture's bytes deflated (inflated) with zlib in
// 32 KiB blocks and Base64-encoded (decoded).
#include <common/base64.h>
#include <common/text_convert.h>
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
#include <zlib.h>

#include "draw_object.h"
#include "tablon_document.h"

namespace {

using platform::ComPtr;

// The document reaches IQJson through its IQJsonImpl base, and the cast selects that base at
// compile time. No reference is added, so the result is valid only while the caller keeps the
// document alive.
IQJson* json_face(tablonstore::CTablonDocument* doc)
{
    return static_cast<common::IQJsonImpl<tablonstore::CTablonDocument>*>(doc);
}

// One form is shared by the four benchmarks. The text, the raw picture bytes and the packed
// picture all come from the same picture, so the floors handle the bytes that the JSON calls
// carry.
struct JsonForm {
    ComPtr<tablonstore::CTablonDocument> doc = tablonstore::CTablonDocument::make();
    platform::Bstr text;              // its JSON
    std::vector<std::uint8_t> image;  // the picture's saved bytes
    std::string image_text;           // those bytes deflated and in Base64

    JsonForm()
    {
        auto* face = static_cast<ITablonDocument*>(doc.get());
        // The texts carry their font, as every text of a form made in the editor does: a text
        // without one is given the default font when read, and its JSON would not read back to
        // the same text.
        FONTDESC font_desc{
            sizeof(FONTDESC), const_cast<LPOLESTR>(u"Noto Sans CJK JP"), {}, 400, 128, FALSE, FALSE, FALSE};
        // A CY value counts in ten-thousandths, so 90000 is 9 points.
        font_desc.cySize.int64 = 9 * 10000;
        ComPtr<IFontDisp> font;
        if (FAILED(OleCreateFontIndirect(&font_desc, IID_IFontDisp, font.put_void()))) std::abort();
        // Even numbers give 100 texts and odd ones 99 rectangles; the picture added afterwards
        // makes 200.
        for (int i = 0; i < 199; ++i) {
            auto made = tablonstore::CQDrawObj::make();
            made->put_Type(i % 2 ? tablonstore::kKindRect : tablonstore::kKindText);
            RECT at{i, i, i + 100, i + 40};
            made->SetPosition(&at);
            if (i % 2 == 0) made->put_TextFont(font.get());
            // detach gives up the local reference without a Release, so the end of the pass does
            // not drop the element just added.
            face->Add(static_cast<IQDrawObj*>(made.detach()));
        }
        // A 960 x 728 bitmap of soft gradients with grain: about 2 MB in the picture's stored form.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 960;
        // A negative height makes the rows run from the top down, so pixel (x, y) is at px[y * 960
        // + x].
        info.bmiHeader.biHeight = -728;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        HBITMAP bitmap = CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) std::abort();
        auto* px = static_cast<std::uint32_t*>(bits);
        std::uint32_t seed = 1;
        for (int y = 0; y < 728; ++y)
            for (int x = 0; x < 960; ++x) {
                // The fixed seed and the unsigned wrap-around give the same grain on every run.
                // The first pass makes 1103527590, whose bits 16 to 19 are 6, so the top left
                // pixel is 0x00060000.
                seed = seed * 1103515245 + 12345;
                px[y * 960 + x] = ((x / 4) & 0xFF) | (((y / 3) & 0xFF) << 8) | (((seed >> 16) & 0x0F) << 16);
            }
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        ComPtr<IPictureDisp> picture;
        // TRUE hands the bitmap to the picture, which deletes it on its last release; it must not
        // be deleted here as well.
        if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void()))) std::abort();
        auto pic = tablonstore::CQDrawObj::make();
        pic->put_Type(tablonstore::kKindPicture);
        RECT at{0, 0, 960, 728};
        pic->SetPosition(&at);
        pic->putref_Picture(picture.get());
        face->Add(static_cast<IQDrawObj*>(pic.detach()));
        // Taken only after the last Add, since BM_FormSetJson compares against this text in full.
        if (FAILED(json_face(doc.get())->GetJson(text.put()))) std::abort();

        ComPtr<IPicture> saver;
        picture->QueryInterface(IID_IPicture, saver.put_void());
        ComPtr<IStream> stm;
        LONG size = 0;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stm.put())) ||
            FAILED(saver->SaveAsFile(stm.get(), TRUE, &size)))
            std::abort();
        image.resize(static_cast<std::size_t>(size));
        // Saving leaves the stream at its end; without going back to the start, the read would get
        // nothing.
        LARGE_INTEGER start{};
        stm->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        stm->Read(image.data(), static_cast<ULONG>(image.size()), &got);
        image_text = common::Base64Encode(deflate_blocks(image));
    }

    // Packs the input as raw deflate data, without zlib header or checksum, into a buffer sized
    // once beforehand.
    static std::vector<std::uint8_t> deflate_blocks(const std::vector<std::uint8_t>& in)
    {
        z_stream z{};
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound allows for one uninterrupted pass. The extra thousandth adds about 32 bytes
        // per 32768-byte block for what each flush writes.
        std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + in.size() / 1000 + 64);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        while (z.avail_in) {
            // Only one block is shown to zlib at a time and the rest is added back afterwards:
            // 70000 bytes go in as 32768, 32768 and 4464.
            const uInt block = std::min<uInt>(z.avail_in, 32768);
            const uInt rest = z.avail_in - block;
            z.avail_in = block;
            // A full flush ends the block on a byte boundary and forgets earlier data, so no block
            // refers back to another.
            deflate(&z, Z_FULL_FLUSH);
            z.avail_in += rest;
        }
        // The input is used up by now, but this writes the end of the stream, without which
        // inflate would not report Z_STREAM_END.
        deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    }
};

// A pointer rather than a static form, so that main can destroy the form before it returns.
std::unique_ptr<JsonForm>& form_slot()
{
    static std::unique_ptr<JsonForm> f;
    return f;
}

// The first benchmark to run builds the form, before its timed loop starts. A call after main's
// reset would build it again.
JsonForm& form()
{
    if (!form_slot()) form_slot() = std::make_unique<JsonForm>();
    return *form_slot();
}

void BM_FormGetJson(benchmark::State& state)
{
    JsonForm& f = form();
    for (auto _ : state) {
        platform::Bstr text;
        if (FAILED(json_face(f.doc.get())->GetJson(text.put()))) return state.SkipWithError("GetJson failed");
        benchmark::DoNotOptimize(text.get());
    }
    state.counters["chars"] = static_cast<double>(f.text.length());
}
BENCHMARK(BM_FormGetJson)->Unit(benchmark::kMillisecond);

void BM_FormSetJson(benchmark::State& state)
{
    JsonForm& f = form();
    {
        // Once untimed: the form read from the text gives the same text back, picture and all.
        auto doc = tablonstore::CTablonDocument::make();
        if (FAILED(json_face(doc.get())->SetJson(f.text.get())))
            return state.SkipWithError("SetJson refused the form's text");
        platform::Bstr again;
        if (FAILED(json_face(doc.get())->GetJson(again.put())) || again.view() != f.text.view())
            return state.SkipWithError("the form read by SetJson does not give its text back");
    }
    for (auto _ : state) {
        // Each pass reads into a fresh document, so making and destroying it with its elements is
        // part of the time.
        auto doc = tablonstore::CTablonDocument::make();
        if (FAILED(json_face(doc.get())->SetJson(f.text.get())))
            return state.SkipWithError("SetJson refused the form's text");
        benchmark::DoNotOptimize(doc.get());
    }
}
BENCHMARK(BM_FormSetJson)->Unit(benchmark::kMillisecond);

// The floors: the picture's bytes deflated and Base64-encoded, and decoded and inflated back.
void BM_DeflateBase64(benchmark::State& state)
{
    JsonForm& f = form();
    for (auto _ : state) {
        std::string text = common::Base64Encode(JsonForm::deflate_blocks(f.image));
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(f.image.size());
}
BENCHMARK(BM_DeflateBase64)->Unit(benchmark::kMillisecond);

void BM_InflateBase64(benchmark::State& state)
{
    JsonForm& f = form();
    std::vector<std::uint8_t> out(f.image.size());
    for (auto _ : state) {
        std::vector<std::uint8_t> packed = common::Base64Decode(f.image_text);
        z_stream z{};
        // The negative window size must match deflate_blocks; with a positive one inflate would
        // look for a zlib header.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = packed.data();
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // The output has room for the whole picture, so a single call can finish the stream.
        const int done = inflate(&z, Z_FINISH);
        const uLong made = z.total_out;
        // Released before the check, so the early return leaks no zlib state.
        inflateEnd(&z);
        if (done != Z_STREAM_END || made != out.size())
            return state.SkipWithError("the picture's bytes did not inflate back whole");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InflateBase64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application object is made, which reads it then; a platform chosen by the
    // caller is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Up to 256 MiB of free memory at the top of the heap stays with the process, so later passes
    // reuse pages already touched.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The form must go while the application object still exists, as app is destroyed on return.
    form_slot().reset();
    return 0;
}
