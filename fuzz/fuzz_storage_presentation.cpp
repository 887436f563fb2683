// Opens arbitrary bytes as a compound file and reads the presentations an embedded object's
// storage caches, in every standard format a container asks for; an enhanced-metafile picture
// found is made a metafile and played, as a form draws a kept object.
#include <platform/com/ole_control.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage.h>
#include <platform/storage/presentation.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using platform::ComPtr;

// A compound file holding the presentations, as a container caches them, and its bytes.
std::vector<std::uint8_t> storage_with(const std::vector<CachedPresentation>& pictures)
{
    ComPtr<ILockBytes> lb;
    ComPtr<IStorage> stg;
    if (FAILED(platform::create_memory_lock_bytes(nullptr, 0, lb.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            stg.put())))
        std::abort();
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (FAILED(WriteCachedPresentation(stg.get(), static_cast<int>(i), pictures[i]))) std::abort();
    stg->Commit(STGC_DEFAULT);
    stg.reset();
    STATSTG st{};
    lb->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    lb->ReadAt(ULARGE_INTEGER{}, file.data(), static_cast<ULONG>(file.size()), &got);
    file.resize(got);
    return file;
}

// A 4 x 2 true-colour picture as a packed DIB: header and rows.
std::vector<std::uint8_t> small_dib()
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    std::vector<std::uint8_t> dib(reinterpret_cast<const std::uint8_t*>(&h),
                                  reinterpret_cast<const std::uint8_t*>(&h) + sizeof h);
    for (int i = 0; i < 2 * 12; ++i)
        dib.push_back(static_cast<std::uint8_t>(i * 37));
    return dib;
}

void write_seeds()
{
    // The target takes no selector byte: each seed is a whole compound file.
    const auto put = [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(std::filesystem::path(fuzz::seed_folder()) / ("w-" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto emf = fuzz::file_bytes(fuzz::source_path("/platform/gdi/tests/data/small.emf"));
    CachedPresentation picture;
    picture.format = PRESENTATION_CF_ENHMETAFILE;
    picture.aspect = DVASPECT_CONTENT;
    picture.width = 2540;
    picture.height = 1270;
    picture.data = emf;
    CachedPresentation dib = picture;
    dib.format = PRESENTATION_CF_DIB;
    dib.data = small_dib();
    CachedPresentation icon = dib;
    icon.aspect = DVASPECT_ICON;
    put("emf.cfb", storage_with({picture}));
    put("dib.cfb", storage_with({dib}));
    put("icon-then-emf.cfb", storage_with({icon, picture}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::ComPtr<ILockBytes> lb;
    if (FAILED(platform::create_memory_lock_bytes(data, size, lb.put()))) return 0;
    platform::ComPtr<IStorage> stg;
    if (FAILED(StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
        return 0;
    for (DWORD format : {PRESENTATION_CF_ENHMETAFILE, PRESENTATION_CF_DIB, PRESENTATION_CF_METAFILEPICT}) {
        CachedPresentation picture;
        if (ReadCachedPresentation(stg.get(), format, &picture) != S_OK) continue;
        if (format != PRESENTATION_CF_ENHMETAFILE) continue;
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(picture.data.size()), picture.data.data());
        if (!emf) continue;
        platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
        const RECT r{0, 0, 64, 48};
        PlayEnhMetaFile(dc.get(), emf, &r);
        DeleteEnhMetaFile(emf);
    }
    return 0;
}
