// The seventy named colours of the palettes: ten base colours, fifty shades row by row and ten
// standard colours, each found by its value and recorded in the palettes' shared name table.
#include <platform/frame/command_bar.h>
#include <platform/frame/property_grid.h>

#include <gtest/gtest.h>

#include "theme_colors.h"

using namespace apps_common;

TEST(ThemeColors, SeventyNamedColoursFoundByTheirValues)
{
    ASSERT_EQ(base_colors().size(), 10u);
    ASSERT_EQ(document_colors().size(), 50u);
    ASSERT_EQ(standard_colors().size(), 10u);
    const struct {
        const std::vector<platform::frame::NamedColor>* table;
        std::size_t index;
        COLORREF color;
        const char16_t* name;
    } samples[] = {
        {&base_colors(), 0, 0xFFFFFF, u"白, 背景 1"},
        {&base_colors(), 9, 0x4696F5, u"オレンジ, 強調 6"},
        {&document_colors(), 0, 0xF2F2F2, u"白, 背景 1, 明度 5%"},
        {&document_colors(), 22, 0x707576, u"褐色, 背景 2, 明度 35%"},
        {&document_colors(), 49, 0x2A4D7E, u"オレンジ, 強調 6, 明度 50%"},
        {&standard_colors(), 0, 0x120FC8, u"濃赤"},
        {&standard_colors(), 9, 0x9D3272, u"紫"},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ((*s.table)[s.index].color, s.color);
        EXPECT_EQ((*s.table)[s.index].name, s.name);
        EXPECT_EQ(theme_color_name(s.color), std::u16string(s.name));
    }
    EXPECT_EQ(theme_color_name(0x123456), std::nullopt);

    // Recorded, every palette cell of those colours finds its tip by the value.
    register_color_names();
    EXPECT_EQ(platform::frame::color_name(0x9D3272), std::u16string(u"紫"));
    EXPECT_EQ(platform::frame::color_name(0x707576), std::u16string(u"褐色, 背景 2, 明度 35%"));
}
