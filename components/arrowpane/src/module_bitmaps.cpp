/*
 * Turns small character drawings into 32-bit bitmaps. The drawings and their palettes are
 * compile-time constants, checked to be rectangular during compilation. A load finds its drawing
 * by id, maps each character through the palette to a colour and passes the finished pixel buffer
 * to CreateBitmap. Nothing is cached, so two loads of one id make two bitmaps.
 */
#include "module_bitmaps.h"

#include <platform/gdi/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace arrowpane {

namespace {

// One picture: rows of equal length, each character a palette entry ('.' 0, '#' 1, 'o' 2, '+' 3).
struct BitmapPicture {
    WORD id;
    // A picture that draws with two characters fills the last two entries with 0, which would show
    // as black if 'o' or '+' were used in it.
    std::array<COLORREF, 4> palette;
    // The views point at string literals, so they stay valid for the whole run. A picture listing
    // fewer than sixteen rows gets empty views for the rest, which the check below rejects.
    std::array<std::string_view, 16> rows;
};

constexpr COLORREF kMarkColour = RGB(64, 64, 96);

constexpr BitmapPicture kBitmapPictures[] = {
    // A small network: two nodes joined by an arrow, on the toolbox grey.
    {kToolboxBitmap,
     {RGB(192, 192, 192), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 160)},
     {
         "................",
         "................",
         "................",
         "................",
         "................",
         ".###........###.",
         "#ooo#....+.#ooo#",
         "#ooo#++++++#ooo#",
         "#ooo#....+.#ooo#",
         ".###........###.",
         "................",
         "................",
         "................",
         "................",
         "................",
         "................",
     }},
    // A sparse dot on every fourth pixel, staggered row by row.
    {kDottedBitmap,
     {RGB(255, 255, 255), RGB(128, 128, 128), 0, 0},
     {
         "#...#...#...#...",
         "................",
         "..#...#...#...#.",
         "................",
         "#...#...#...#...",
         "................",
         "..#...#...#...#.",
         "................",
         "#...#...#...#...",
         "................",
         "..#...#...#...#.",
         "................",
         "#...#...#...#...",
         "................",
         "..#...#...#...#.",
         "................",
     }},
    // A right-pointing mark: pressing the corner shows the item area.
    {kCollapsedCornerBitmap,
     {RGB(224, 224, 232), kMarkColour, 0, 0},
     {
         "................",
         "................",
         "................",
         ".....#..........",
         ".....##.........",
         ".....###........",
         ".....#####......",
         ".....######.....",
         ".....#######....",
         ".....######.....",
         ".....#####......",
         ".....###........",
         ".....##.........",
         ".....#..........",
         "................",
         "................",
     }},
    // A left-pointing mark: pressing the corner hides the item area.
    {kExpandedCornerBitmap,
     {RGB(232, 224, 224), kMarkColour, 0, 0},
     {
         "................",
         "................",
         "................",
         "...........#....",
         "..........##....",
         ".........###....",
         ".......#####....",
         "......######....",
         ".....#######....",
         "......######....",
         ".......#####....",
         ".........###....",
         "..........##....",
         "...........#....",
         "................",
         "................",
     }},
};

// Compares each row with the first. The last test is needed because sixteen empty rows are all
// equal and would otherwise pass with a width of 0.
constexpr bool rows_are_even(const BitmapPicture& picture)
{
    for (std::string_view row : picture.rows)
        if (row.size() != picture.rows[0].size()) return false;
    return !picture.rows[0].empty();
}
constexpr bool all_rows_are_even()
{
    for (const BitmapPicture& picture : kBitmapPictures)
        if (!rows_are_even(picture)) return false;
    return true;
}
// LoadModuleBitmap takes the width from row 0 and indexes every row up to it without a check, so a
// shorter row would be read past its end.
static_assert(all_rows_are_even(), "every picture is a rectangle");

// The result stays within 0 to 3, the bounds of the palette. An unlisted character counts as
// background just like '.', so a mistyped one draws silently in entry 0.
int palette_index(char c)
{
    switch (c) {
    case '#':
        return 1;
    case 'o':
        return 2;
    case '+':
        return 3;
    default:
        return 0;
    }
}

}  // namespace

HBITMAP LoadModuleBitmap(WORD id)
{
    for (const BitmapPicture& picture : kBitmapPictures) {
        if (picture.id != id) continue;
        const int width = static_cast<int>(picture.rows[0].size());
        const int height = static_cast<int>(picture.rows.size());
        // 32-bit device bits: blue, green, red, unused for each pixel.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF colour = picture.palette[palette_index(picture.rows[y][x])];
                // Rows are stored top first with no padding between them: in a picture 16 wide, x
                // 3 and y 2 give (2 * 16 + 3) * 4 = byte 140.
                std::uint8_t* pixel = &bits[(static_cast<std::size_t>(y) * width + x) * 4];
                // A COLORREF keeps red in its lowest byte, the reverse of the order here, so the
                // channels are written one by one and not copied whole.
                pixel[0] = GetBValue(colour);
                pixel[1] = GetGValue(colour);
                pixel[2] = GetRValue(colour);
                pixel[3] = 0;
            }
        return CreateBitmap(width, height, 1, 32, bits.data());
    }
    return nullptr;
}

}  // namespace arrowpane
