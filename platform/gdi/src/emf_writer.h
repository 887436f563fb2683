#pragma once
// Turns the call log of a metafile device context into enhanced-metafile bytes.
#include <platform/gdi/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emf_format.h"

namespace platform::gdi::emf {

struct HeaderInfo {
    RECT bounds_px{0, 0, -1, -1};  // inclusive device bounds of the drawing; empty as documented
    RECT frame{};                  // 0.01 mm, inclusive
    SIZE device_px{1, 1};          // the reference device
    int dpi_x = 96, dpi_y = 96;
    std::u16string description;  // the strings with their nulls, without the final extra null
};

// `log` is the sequence of calls the DC received, one per line, as the drawing layer records
// them; an `EmfData(i)` line hands the next call the exact data `data[i]` a hook made. `shadow` is a scratch DC with
// the reference device's metrics: the writer replays the mapping and font state on it to measure text and to work out
// device bounds.
std::vector<std::uint8_t> write_from_calls(const std::string& log, HDC shadow, const HeaderInfo& header,
                                           const std::vector<std::vector<std::uint8_t>>* data = nullptr);

}  // namespace platform::gdi::emf

class QImage;
class QRegion;

namespace platform::gdi {
struct DcObject;
struct BrushObject;
}  // namespace platform::gdi

namespace platform::gdi::emf {

// Hooks the drawing layer calls on a DC before logging a call. Each does nothing unless the DC
// records an enhanced metafile; otherwise it hands the call's exact data to the writer.
bool records_emf(const DcObject& dc);
void hook_poly_poly(DcObject& dc, const POINT* pts, const std::uint32_t* counts, size_t polys, bool polygon);
// A transfer with a source: `pixels` are the source pixels at the destination's device size.
void hook_blit(DcObject& dc, int x, int y, int w, int h, const QImage& pixels, DWORD rop);
void hook_region(DcObject& dc, std::uint32_t type, const QRegion& rgn, int width = 0, int height = 0);
void hook_clip(DcObject& dc, const QRegion& rgn);
void hook_pattern(DcObject& dc, const BrushObject& brush);
void hook_dx(DcObject& dc, const INT* dx, size_t count);
void hook_gradient(DcObject& dc, const TRIVERTEX* v, ULONG n_vertices, const void* mesh, ULONG n_mesh, ULONG mode);
// A DIB the caller passes: its header and bits go into the record as they are.
void hook_dib(DcObject& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const BITMAPINFOHEADER& header,
              const std::uint8_t* bits, size_t bits_size, DWORD rop);
void hook_alpha_blend(DcObject& dc, int x, int y, int w, int h, const QImage& pixels, BLENDFUNCTION bf);

}  // namespace platform::gdi::emf
