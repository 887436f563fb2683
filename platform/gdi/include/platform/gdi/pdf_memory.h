#pragma once
// A PDF device context that keeps its document in memory: for a caller that wants the bytes
// (to embed or send them) and has no use for a file.
#include <platform/gdi/types.h>

#include <cstdint>
#include <vector>

namespace platform {

// As CreatePdfDC, but the document is written into memory. The page size is in 0.1 mm, the
// resolution in dots per inch; nullptr for a size or resolution CreatePdfDC refuses.
HDC CreatePdfMemoryDC(int pageWidthTenthMm, int pageHeightTenthMm, int dpi = 600);

// The document a memory PDF DC holds after EndDoc, moved out of it (a second call answers
// empty). Empty for any other DC, or before the document is ended.
std::vector<std::uint8_t> TakePdfBytes(HDC hdc);

}  // namespace platform
