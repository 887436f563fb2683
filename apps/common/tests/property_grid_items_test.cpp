// The paper names the property panes offer and their kinds and orientations.
#include <gtest/gtest.h>

#include <string>

#include "property_grid_items.h"

namespace {

TEST(PaperNames, ParseKindAndOrientation)
{
    const char16_t* const kinds[] = {u"A0", u"A1", u"A2", u"A3", u"A4", u"A5",
                                     u"B0", u"B1", u"B2", u"B3", u"B4", u"B5"};
    // The kind is the name's index in the table and 縦 is orientation 0, 横 is 1, so "B0 横" must
    // give kind 6, orientation 1.
    for (int k = 0; k < 12; ++k)
        for (int o = 0; o < 2; ++o) {
            const std::u16string name = std::u16string(kinds[k]) + (o == 0 ? u" 縦" : u" 横");
            // 99 is no expected result, so an output the parser leaves unwritten fails the checks.
            short kind = 99;
            int orientation = 99;
            apps_common::ParsePaperName(name, &kind, &orientation);
            EXPECT_EQ(kind, k);
            EXPECT_EQ(orientation, o);
        }
    // The custom size is kind 12; an unknown size, lower case, a missing space or an empty name
    // gives kind -1. Orientation is 1 in each of these cases.
    struct Case {
        const char16_t* name;
        short kind;
        int orientation;
    } const cases[] = {{u"任意", 12, 1}, {u"A6 縦", -1, 1}, {u"a4 縦", -1, 1}, {u"A4縦", -1, 1}, {u"", -1, 1}};
    for (const auto& c : cases) {
        short kind = 99;
        int orientation = 99;
        apps_common::ParsePaperName(c.name, &kind, &orientation);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(orientation, c.orientation);
    }
}

TEST(PaperNames, ListTheKindsInOrderWithTheCustomSizeLast)
{
    const auto names = apps_common::PaperNames();
    // Twelve kinds in two orientations, then the custom size: a name's index is kind * 2 +
    // orientation, so A3 横 is at 3 * 2 + 1 = 7.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(std::u16string(names[0]), u"A0 縦");
    EXPECT_EQ(std::u16string(names[7]), u"A3 横");
    EXPECT_EQ(std::u16string(names[23]), u"B5 横");
    EXPECT_EQ(std::u16string(names[24]), u"任意");
}

}  // namespace
