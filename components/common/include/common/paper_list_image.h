#pragma once
// The picture of a paper in the form defaults' paper lists (the new project's form page and the
// form system's page): a sheet, 20 × 16 pixels, on magenta as the transparent colour.
#include <platform/gdi/api.h>
#include <platform/ui/imagelist.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace common {

// The height of a paper list's row, the picture with room around it.
inline constexpr int kPaperItemHeight = 22;

// An image list holding the picture; the caller destroys it. Null when none can be made.
inline HIMAGELIST MakePaperListImage()
{
    constexpr int kWidth = 20;
    constexpr int kHeight = 16;
    constexpr COLORREF kTransparent = RGB(255, 0, 255);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kWidth * kHeight * 4));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x > 5 && x < 14 && y > 1 && y < 14;
            const bool edge = (x == 5 || x == 14 || y == 1 || y == 14) && x >= 5 && x <= 14 && y >= 1 && y <= 14;
            const COLORREF c = edge ? RGB(96, 96, 96) : inside ? RGB(255, 255, 255) : kTransparent;
            const auto at = static_cast<std::size_t>((y * kWidth + x) * 4);
            bits[at] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            bits[at + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            bits[at + 2] = static_cast<std::uint8_t>(c & 0xFF);
        }
    HIMAGELIST list = ImageList_Create(kWidth, kHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (!list) return nullptr;
    if (HBITMAP strip = CreateBitmap(kWidth, kHeight, 1, 32, bits.data())) {
        ImageList_AddMasked(list, strip, kTransparent);
        DeleteObject(strip);
    }
    return list;
}

}  // namespace common
