// The fixed tables of the print-form view: tools, check-mark tools, system fields, sample
// styles, gallery line widths and text positions.
#include <gtest/gtest.h>

#include "tablon_view_tables.h"

namespace {

TEST(TablonViewTables, CommandsChooseTheirToolsAndSystemFields)
{
    struct Row {
        UINT id;
        int tool;
        std::optional<int> checked_tool;
        int field;
    };
    const Row rows[] = {
        {35000, 0, 0, 0},
        {35001, 1, 1, 0},
        {35008, 5, 5, 0},
        {35005, 8, 8, 0},
        {35007, 10, 10, 0},
        {35011, 11, 11, 0},
        {33039, 14, 14, 0},
        // The toolbar's system buttons are plain tools; their items have no tool of their own
        // for check marks and carry their field codes.
        {35012, 12, 12, 0},
        {35013, 13, 13, 0},
        {35041, 12, std::nullopt, 1},
        {35028, 12, std::nullopt, 3},
        {35030, 12, std::nullopt, 10},
        {35027, 12, std::nullopt, 0},
        {35022, 13, std::nullopt, 4},
        {35025, 13, std::nullopt, 18},
        {35021, 13, std::nullopt, 0},
        // 35029 lies between the lists and belongs to neither; the ribbon's date button too.
        {35029, 0, 0, 0},
        {40181, 0, 0, 0},
        {0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(apps_common::ToolForCommand(row.id), row.tool);
        EXPECT_EQ(apps_common::CheckedToolForCommand(row.id), row.checked_tool);
        EXPECT_EQ(apps_common::SystemFieldForCommand(row.id), row.field);
    }
}

TEST(TablonViewTables, EverySystemItemHasADistinctFieldExceptTheNoneItems)
{
    std::vector<int> seen;
    for (UINT id = 35021; id <= 35041; ++id) {
        if (!apps_common::IsSystemTextItem(id) && !apps_common::IsSystemDateItem(id)) continue;
        const int code = apps_common::SystemFieldForCommand(id);
        if (id == 35021 || id == 35027) {
            EXPECT_EQ(code, 0) << id;
            continue;
        }
        EXPECT_GE(code, 1) << id;
        EXPECT_LE(code, 18) << id;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << id;
        seen.push_back(code);
    }
    EXPECT_EQ(seen.size(), 18u);
}

TEST(TablonViewTables, SampleStylesAreStoredAsOleColoursWithNoneForMissingColours)
{
    // Entry 7: black fill, no frame, white text; entry 14: no fill, black frame and text.
    EXPECT_EQ(apps_common::SampleStyleTable[7].fill, 0x000000);
    EXPECT_EQ(apps_common::SampleStyleTable[7].frame, -1);
    EXPECT_EQ(apps_common::SampleStyleTable[7].text, 0xFFFFFF);
    EXPECT_EQ(apps_common::SampleStyleTable[14].fill, -1);
    EXPECT_EQ(apps_common::SampleStyleTable[14].frame, 0x000000);
    EXPECT_EQ(apps_common::SampleStyleTable[14].text, 0x000000);
    // Red is the low byte: 85, 140, 205 reads 0xCD8C55.
    EXPECT_EQ(apps_common::SampleStyleTable[1].fill, 0xCD8C55);
    EXPECT_EQ(apps_common::SampleStyleTable[20].frame, 0x4595F6);
}

TEST(TablonViewTables, GalleryWidthsAndTextPositionsSkipTheUnusedCodes)
{
    EXPECT_EQ(apps_common::LineWidthForGalleryItem(0), 1);
    EXPECT_EQ(apps_common::LineWidthForGalleryItem(9), 30);
    EXPECT_EQ(apps_common::LineWidthForGalleryItem(10), std::nullopt);
    EXPECT_EQ(apps_common::LineWidthForGalleryItem(-1), std::nullopt);
    // Back from a width: 1.5 mm is item 7; 0.4 mm is not offered.
    EXPECT_EQ(apps_common::GalleryItemForLineWidth(15), 7);
    EXPECT_EQ(apps_common::GalleryItemForLineWidth(1), 0);
    EXPECT_EQ(apps_common::GalleryItemForLineWidth(4), -1);
    // A list shows the item whose range holds the width.
    const std::pair<int, int> shown[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {6, 3},  {8, 4},
                                         {11, 5}, {13, 6}, {17, 7}, {25, 8}, {26, 9}, {35, 9}, {36, -1}};
    for (const auto& [width, item] : shown)
        EXPECT_EQ(apps_common::LineWidthListItem(width), item) << width;

    const std::pair<UINT, int> positions[] = {{35167, 0}, {35169, 2}, {35170, 4}, {35172, 6}, {35173, 8}, {35175, 10}};
    for (const auto& [id, code] : positions)
        EXPECT_EQ(apps_common::TextAlignForCommand(id), code) << id;
    EXPECT_EQ(apps_common::TextAlignForCommand(35166), std::nullopt);
    EXPECT_EQ(apps_common::TextAlignForCommand(35176), std::nullopt);
    // A stored position above 35 stands for the code 36 lower.
    EXPECT_EQ(apps_common::EffectiveTextAlign(41), 5);
    EXPECT_EQ(apps_common::EffectiveTextAlign(35), 35);
    EXPECT_EQ(apps_common::EffectiveTextAlign(10), 10);
}

}  // namespace
