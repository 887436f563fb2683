#include "term_images.h"

#include <platform/gdi/api.h>

#include <array>
#include <cstdint>
#include <vector>

namespace spanset {

namespace {

constexpr int kSize = 16;
constexpr int kCount = 3;
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Rect {
    int x0, y0, x1, y1;
    COLORREF color;
};

// Each image as a few filled rectangles over the transparent colour.
const std::array<std::vector<Rect>, kCount> kShapes = {{
    // A calendar leaf: a red head over a white page with a grey frame.
    {{1, 2, 15, 15, RGB(128, 128, 128)},
     {2, 3, 14, 6, RGB(200, 0, 0)},
     {2, 6, 14, 14, RGB(255, 255, 255)},
     {4, 8, 6, 10, RGB(0, 0, 0)},
     {8, 8, 10, 10, RGB(0, 0, 0)},
     {4, 11, 6, 13, RGB(0, 0, 0)}},
    // A clock face: a blue ring with hands.
    {{3, 1, 13, 15, RGB(0, 64, 192)},
     {1, 3, 15, 13, RGB(0, 64, 192)},
     {4, 3, 12, 13, RGB(255, 255, 255)},
     {3, 4, 13, 12, RGB(255, 255, 255)},
     {7, 4, 9, 9, RGB(0, 0, 0)},
     {7, 7, 11, 9, RGB(0, 0, 0)}},
    // The overlay: a small green mark in the lower right corner.
    {{10, 10, 15, 15, RGB(0, 160, 0)}},
}};

}  // namespace

ImageListOwner make_term_images()
{
    const int width = kSize * kCount;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width * kSize * 4));
    auto put = [&](int x, int y, COLORREF c) {
        const std::size_t at = static_cast<std::size_t>((y * width + x) * 4);
        bits[at] = static_cast<std::uint8_t>((c >> 16) & 0xFF);  // blue
        bits[at + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        bits[at + 2] = static_cast<std::uint8_t>(c & 0xFF);  // red
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, kKey);
    for (int i = 0; i < kCount; ++i)
        for (const Rect& r : kShapes[static_cast<std::size_t>(i)])
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x)
                    put(i * kSize + x, y, r.color);

    ImageListOwner list(ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, kCount, 0));
    if (!list) return list;
    HBITMAP strip = CreateBitmap(width, kSize, 1, 32, bits.data());
    if (strip) {
        ImageList_AddMasked(list.get(), strip, kKey);
        DeleteObject(strip);
    }
    ImageList_SetOverlayImage(list.get(), kOverlay, kOverlay);
    return list;
}

}  // namespace spanset
