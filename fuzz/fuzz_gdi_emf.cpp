// Enhanced metafile bytes from outside: checked, loaded and played into a memory surface.
#include <platform/gdi.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) return 0;
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data);
    if (!emf) return 0;
    {
        const fuzz::Surface surface(64);
        const RECT rc{0, 0, 64, 64};
        PlayEnhMetaFile(surface.dc(), emf, &rc);
    }
    DeleteEnhMetaFile(emf);
    return 0;
}
