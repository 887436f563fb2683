// Feeds arbitrary bytes to the readers of the standard OLE objects and their stream forms:
// pictures of every kind (bare picture files and the picture stream form, loaded through
// OleLoadPicture, OleLoadPictureEx and IPersistStream), the font stream, objects named by a
// stream or a storage, the variant stream form, the property-map block and the class-id
// readers. A loaded picture is measured, drawn and saved; a refused load leaves the object as it
// was.
#include <platform/com/runtime.h>
#include <platform/gdi.h>
#include <platform/storage.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_surface.h"

namespace {

using fuzz::Bytes;
using platform::ComPtr;

// Uses a picture the way the suite does: its type, size and attributes, drawn into a small
// bitmap, its handle, and saved as a file and as a stream.
void use_picture(IPicture* picture)
{
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC cx = 0;
    OLE_YSIZE_HIMETRIC cy = 0;
    DWORD attributes = 0;
    picture->get_Type(&type);
    picture->get_Width(&cx);
    picture->get_Height(&cy);
    picture->get_Attributes(&attributes);

    {
        const fuzz::Surface surface(32);
        picture->Render(surface.dc(), 0, 0, 32, 32, 0, cy, cx, -cy, nullptr);
    }

    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) return;
    LONG written = 0;
    picture->SaveAsFile(out.get(), TRUE, &written);
    if (auto persist = ComPtr<IUnknown>(picture).query<IPersistStream>()) (void)fuzz::saved(*persist);
}

void load_picture(Bytes bytes, bool ex)
{
    auto s = fuzz::stream_over(bytes);
    if (!s) return;
    ComPtr<IPicture> picture;
    const HRESULT hr = ex ? OleLoadPictureEx(s.get(), 0, FALSE, IID_IPicture, 32, 32, LP_DEFAULT, picture.put_void())
                          : OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, picture.put_void());
    if (SUCCEEDED(hr) != static_cast<bool>(picture)) std::abort();
    if (picture) use_picture(picture.get());
}

// The stream form through IPersistStream on a picture that already holds an image.
void reload_picture(Bytes bytes)
{
    ComPtr<IPicture> picture;
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bmp;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.put_void()))) {
        DeleteObject(bmp);
        return;
    }
    auto persist = picture.query<IPersistStream>();
    if (persist && fuzz::load_keeps_state(*persist, bytes) == S_OK) use_picture(picture.get());
}

void load_font(Bytes bytes)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"Fixed");
    desc.cySize.int64 = 90000;
    desc.sWeight = 400;
    ComPtr<IFont> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()))) return;
    auto persist = font.query<IPersistStream>();
    if (!persist || fuzz::load_keeps_state(*persist, bytes) != S_OK) return;
    BSTR name = nullptr;
    font->get_Name(&name);
    SysFreeString(name);
    HFONT hfont = nullptr;
    font->get_hFont(&hfont);
    ComPtr<IFont> copy;
    if (SUCCEEDED(font->Clone(copy.put())) && font->IsEqual(copy.get()) != S_OK) std::abort();
}

void load_object(Bytes bytes)
{
    auto s = fuzz::stream_over(bytes);
    if (!s) return;
    ComPtr<IUnknown> object;
    const HRESULT hr = OleLoadFromStream(s.get(), IID_IUnknown, object.put_void());
    if (FAILED(hr) && object) std::abort();
    CLSID clsid{};
    s = fuzz::stream_over(bytes);
    (void)ReadClassStm(s.get(), &clsid);
}

void read_variant(Bytes bytes)
{
    auto s = fuzz::stream_over(bytes);
    if (!s) return;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(platform::read_variant_from_stream(s.get(), &v))) {
        // What was read writes back.
        ComPtr<IStream> out;
        if (SUCCEEDED(platform::create_memory_stream(nullptr, 0, out.put())) &&
            FAILED(platform::write_variant_to_stream(v, out.get())))
            std::abort();
    }
    VariantClear(&v);
}

void read_property_map(Bytes bytes)
{
    auto s = fuzz::stream_over(bytes);
    if (!s) return;
    std::array<VARIANT, 4> entries;
    for (auto& v : entries) VariantInit(&v);
    DWORD version = 0;
    const HRESULT hr = platform::read_property_map(s.get(), 3, entries, &version);
    for (auto& v : entries) {
        if (FAILED(hr) && v.vt != VT_EMPTY) std::abort();  // a failed read clears the entries
        VariantClear(&v);
    }
}

// A compound file: its class, and the object it names.
void load_from_storage(Bytes bytes)
{
    ComPtr<ILockBytes> lb;
    ComPtr<IStorage> stg;
    if (FAILED(platform::create_memory_lock_bytes(bytes.data(), bytes.size(), lb.put())) ||
        FAILED(StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
        return;
    CLSID clsid{};
    (void)ReadClassStg(stg.get(), &clsid);
    ComPtr<IUnknown> object;
    if (FAILED(OleLoad(stg.get(), IID_IUnknown, nullptr, object.put_void())) && object) std::abort();
}

ComPtr<IStream> memory_stream()
{
    ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(nullptr, 0, s.put()))) std::abort();
    return s;
}

// The stream forms of a font, an object stream, variants of each stored kind, a property map
// and a compound file naming its class, as the suite's writers make them.
void write_seeds()
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"Sans");
    desc.cySize.int64 = 105000;
    desc.sWeight = 700;
    desc.sCharset = 128;
    desc.fItalic = TRUE;
    ComPtr<IFont> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()))) std::abort();
    auto persist = font.query<IPersistStream>();
    fuzz::write_seed("font", 3, fuzz::saved(*persist));

    auto object = memory_stream();
    OleSaveToStream(persist.get(), object.get());
    fuzz::write_seed("object", 4, fuzz::contents(object.get()));

    std::vector<platform::Variant> values;
    values.emplace_back(std::u16string(u"text"));
    values.emplace_back(static_cast<IUnknown*>(font.get()));
    VARIANT numbers[4];
    for (auto& v : numbers) VariantInit(&v);
    numbers[0].vt = VT_I4;
    numbers[0].lVal = -7;
    numbers[1].vt = VT_R8;
    numbers[1].dblVal = 2.5;
    numbers[2].vt = VT_BOOL;
    numbers[2].boolVal = VARIANT_TRUE;
    numbers[3].vt = VT_DATE;
    numbers[3].date = 45000.25;
    auto map = memory_stream();
    platform::write_property_map(map.get(), 2, numbers);
    fuzz::write_seed("property-map", 6, fuzz::contents(map.get()));
    for (std::size_t i = 0; i < 4; ++i) {
        auto v = memory_stream();
        platform::write_variant_to_stream(numbers[i], v.get());
        fuzz::write_seed("variant" + std::to_string(i), 5, fuzz::contents(v.get()));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto v = memory_stream();
        platform::write_variant_to_stream(*values[i].ptr(), v.get());
        fuzz::write_seed("variant-" + std::to_string(i), 5, fuzz::contents(v.get()));
    }

    ComPtr<ILockBytes> lb;
    ComPtr<IStorage> stg;
    if (FAILED(platform::create_memory_lock_bytes(nullptr, 0, lb.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            stg.put())))
        std::abort();
    if (auto storage_face = font.query<IPersistStorage>()) {
        OleSave(storage_face.get(), stg.get(), FALSE);
        storage_face->SaveCompleted(nullptr);
    } else {
        WriteClassStg(stg.get(), CLSID_StdFont);
    }
    stg->Commit(STGC_DEFAULT);
    stg.reset();
    STATSTG st{};
    lb->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    lb->ReadAt(ULARGE_INTEGER{}, file.data(), static_cast<ULONG>(file.size()), &got);
    fuzz::write_seed("storage", 7, file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    const Bytes bytes = input->rest;
    switch (input->first % 8) {
    case 0: load_picture(bytes, false); break;
    case 1: load_picture(bytes, true); break;
    case 2: reload_picture(bytes); break;
    case 3: load_font(bytes); break;
    case 4: load_object(bytes); break;
    case 5: read_variant(bytes); break;
    case 6: read_property_map(bytes); break;
    case 7: load_from_storage(bytes); break;
    }
    return 0;
}
