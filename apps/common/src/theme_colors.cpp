/*
 * Turns fixed colour tables into three lists of named colours and answers name lookups over them.
 * The base and standard lists are copied from their tables, while the shade list composes each
 * name from its column's base colour and a brightness. A list is built on first use and then kept,
 * so the returned references stay valid while the program runs. Both the lookup and the
 * registration go through the lists in the same order: base, shades, standard.
 */
#include "theme_colors.h"

#include <platform/frame/property_grid.h>

#include <array>

namespace apps_common {

namespace {

using platform::frame::NamedColor;

struct ThemeColorEntry {
    // COLORREF keeps blue in the high colour byte, so the literals read blue, green, red: 0x120FC8
    // is red 200, green 15, blue 18.
    COLORREF color;
    const char16_t* name;
};
// The order is tied to the columns of kShades: document_colors takes a shade's name from the entry
// at the same column. Moving an entry here means moving its shade column too.
constexpr ThemeColorEntry kThemeColors[] = {
    {0xFFFFFF, u"白, 背景 1"},       {0x000000, u"黒, 文字 1"}, {0xE1ECEE, u"褐色, 背景 2"},
    {0x7D491F, u"濃青, 文字 2"},     {0xBD814F, u"青, 強調 1"}, {0x4D50C0, u"赤, 強調 2"},
    {0x59BB9B, u"黄緑, 強調 3"},     {0xA26480, u"紫, 強調 4"}, {0xC6AC4B, u"水色, 強調 5"},
    {0x4696F5, u"オレンジ, 強調 6"},
};
constexpr ThemeColorEntry kStandardColors[] = {
    {0x120FC8, u"濃赤"}, {0x1814FF, u"赤"},   {0x28BFFF, u"オレンジ"}, {0x31FFFF, u"黄"}, {0x57CF8A, u"淡緑"},
    {0x54AF00, u"緑"},   {0xEEAE00, u"淡青"}, {0xBD6F00, u"青"},       {0x5F2400, u"黒"}, {0x9D3272, u"紫"},
};
// Five rows of shades, one column per theme colour; the brightness of each shade is named:
// the first three columns have their own values, the other seven share the row's last one.
constexpr COLORREF kShades[5][10] = {
    {0xF2F2F2, 0x7F7F7F, 0xCAD4D6, 0xE5DAD2, 0xF0E4D9, 0xDADBF4, 0xDDF1EA, 0xEBDFE5, 0xF2EDD8, 0xDAEAFF},
    {0xD7D7D7, 0x595959, 0xA7B0B1, 0xC9B4A1, 0xE2CAB3, 0xB6B8E9, 0xBCE2D5, 0xD7BFCB, 0xE7DCB0, 0xB5D4FF},
    {0xBEBEBE, 0x414141, 0x707576, 0xAF8F73, 0xD5B18F, 0x9395DE, 0x9BD5C0, 0xC5A0B1, 0xDACB89, 0x91BFFF},
    {0xA3A3A3, 0x2A2A2A, 0x3B3D3D, 0x5C3914, 0x8B6036, 0x3C3F95, 0x478B72, 0x774C61, 0x928029, 0x3B70BE},
    {0x7E7E7E, 0x141414, 0x1C1D1D, 0x402811, 0x5E4226, 0x2B2C64, 0x315D4D, 0x513543, 0x63561F, 0x2A4D7E},
};
// Rows match those of kShades. The fourth number serves columns 3 to 9.
constexpr int kShadeBrightness[5][4] = {
    {5, 50, 10, 80}, {15, 35, 25, 60}, {25, 25, 35, 40}, {35, 15, 50, 25}, {50, 5, 90, 50}};

std::u16string shade_percent_text(int n)
{
    // Copying char by char into UTF-16 is correct because std::to_string gives only ASCII
    // characters here.
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The range is half open, as std::begin and std::end give it: last itself is not read.
std::vector<NamedColor> named_colors_of(const ThemeColorEntry* first, const ThemeColorEntry* last)
{
    std::vector<NamedColor> out;
    for (; first != last; ++first)
        out.push_back({first->color, first->name});
    return out;
}

}  // namespace

const std::vector<NamedColor>& base_colors()
{
    static const std::vector<NamedColor> colors = named_colors_of(std::begin(kThemeColors), std::end(kThemeColors));
    return colors;
}

const std::vector<NamedColor>& document_colors()
{
    static const std::vector<NamedColor> colors = [] {
        std::vector<NamedColor> out;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 10; ++column) {
                // Row 0, column 4 takes the fourth number, 80, so 0xF0E4D9 is named "青, 強調 1, 明度
                // 80%". Column 1 in the same row has its own number, 50.
                const int brightness = kShadeBrightness[row][column < 3 ? column : 3];
                out.push_back({kShades[row][column], std::u16string(kThemeColors[column].name) + u", 明度 " +
                                                         shade_percent_text(brightness) + u"%"});
            }
        return out;
    }();
    return colors;
}

const std::vector<NamedColor>& standard_colors()
{
    static const std::vector<NamedColor> colors =
        named_colors_of(std::begin(kStandardColors), std::end(kStandardColors));
    return colors;
}

std::optional<std::u16string> theme_color_name(COLORREF color)
{
    // The first match wins, so a value present in two lists would get the name from the earlier
    // one. The comparison covers the whole value: a colour with anything in its top byte finds no
    // name.
    for (const auto* table : {&base_colors(), &document_colors(), &standard_colors()})
        for (const auto& c : *table)
            if (c.color == color) return c.name;
    return std::nullopt;
}

// Later calls do not write the names again, so a name replaced through set_color_name after the
// first call is not restored by this one.
void register_color_names()
{
    // The tables never change: every colour item of a grid asks, the names go in once.
    static const bool registered = [] {
        for (const auto* table : {&base_colors(), &document_colors(), &standard_colors()})
            for (const auto& c : *table)
                platform::frame::set_color_name(c.color, c.name);
        return true;
    }();
    (void)registered;
}

}  // namespace apps_common
