// Opens arbitrary bytes as a compound file and reads the presentations an embedded object's
// storage caches, in every standard format a container asks for; an enhanced-metafile picture
// found is made a metafile and played, as a form draws a kept object.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage.h>
#include <platform/storage/presentation.h>

#include <cstddef>
#include <cstdint>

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
