// Enhanced metafile bytes from outside: checked, loaded and played into a memory surface.
#include <platform/gdi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz_surface.h"

// With FUZZ_WRITE_SEEDS set to a folder, a metafile recorded by the suite's own recorder that
// holds every region record (a clip region, regions filled, painted, inverted and framed) is
// written there as a seed: the checked-in fixtures hold none.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("FUZZ_WRITE_SEEDS");
    if (!folder || !*folder) return 0;
    const RECT bounds{0, 0, 2000, 2000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &bounds, nullptr);
    if (!dc) std::abort();
    HRGN box = CreateRectRgn(2, 2, 40, 30);
    HRGN round = CreateEllipticRgn(10, 10, 60, 50);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(both, box, round, RGN_OR);
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
    ExtSelectClipRgn(dc, both, RGN_COPY);
    FillRgn(dc, box, brush);
    PaintRgn(dc, round);
    InvertRgn(dc, box);
    FrameRgn(dc, both, brush, 2, 3);
    SelectClipRgn(dc, nullptr);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf) std::abort();
    std::vector<BYTE> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
    std::ofstream(std::filesystem::path(folder) / "w-regions.emf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    DeleteEnhMetaFile(emf);
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(box), static_cast<HGDIOBJ>(round), static_cast<HGDIOBJ>(both),
                      static_cast<HGDIOBJ>(brush)})
        DeleteObject(h);
    std::exit(0);
}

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
