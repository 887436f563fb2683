#include <common/json_forms.h>
#include <common/testing/json_same.h>
#include <platform/com/color.h>

#include <gtest/gtest.h>

using common::testing::as_read;
using common::testing::same_json;

namespace {

using common::Json;

TEST(ColorJson, RgbAndSystemColours)
{
    EXPECT_TRUE(same_json(common::ColorToJson(RGB(255, 0, 0)), Json::parse(R"({"r":255,"g":0,"b":0})")));
    EXPECT_EQ(common::ColorToJson(RGB(1, 2, 3)).dump(), R"({"b":3,"g":2,"r":1})");  // sorted members
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_TRUE(same_json(common::ColorToJson(ole_system_color(COLOR_BTNFACE)),
                          (Json{{"r", GetRValue(face)}, {"g", GetGValue(face)}, {"b", GetBValue(face)}})));
    EXPECT_TRUE(same_json(as_read(common::ColorToJson(0x80000000u | 999u)),
                          Json::parse(R"({"r":0,"g":0,"b":0})")));  // untranslatable
}

TEST(ColorJson, ReadingTakesEachChannelModulo256)
{
    constexpr COLORREF def = RGB(9, 9, 9);
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":300,"g":0,"b":0})"), def), RGB(44, 0, 0));
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":1,"g":2,"b":3})"), def), RGB(1, 2, 3));
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":-1,"g":2.7,"b":3})"), def), RGB(255, 2, 3));
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":1,"g":2})"), def), def);
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":1,"g":"2","b":3})"), def), def);
    EXPECT_EQ(common::JsonToColor(Json::parse(R"([1,2,3])"), def), def);
    EXPECT_EQ(common::JsonToColor(Json(), def), def);
}

TEST(DateJson, SplitsAndBuildsDates)
{
    EXPECT_TRUE(same_json(common::DateToJson(2.5),
                          Json::parse(R"({"year":1900,"month":1,"day":1,"hour":12,"min":0,"sec":0})")));
    EXPECT_TRUE(same_json(common::DateToJson(1e9),
                          Json::parse(R"({"year":-1,"month":-1,"day":-1,"hour":-1,"min":-1,"sec":-1})")));
    // A value that is no object reads as an empty one.
    for (const Json& value : {Json::object(), Json(), Json(5), Json("x"), Json::array({1})})
        EXPECT_EQ(common::JsonToDate(value), 2.0) << value;
    EXPECT_EQ(common::JsonToDate(Json::parse(R"({"month":13})")), 0.0);
    EXPECT_EQ(common::JsonToDate(Json::parse(R"({"year":"x","month":1,"day":2})")), 3.0);  // default year
    const DATE d = common::JsonToDate(Json::parse(R"({"year":2024,"month":3,"day":5,"hour":14,"min":7,"sec":9})"));
    EXPECT_TRUE(
        same_json(common::DateToJson(d), Json::parse(R"({"year":2024,"month":3,"day":5,"hour":14,"min":7,"sec":9})")));
    // Only the low 16 bits of each member count: 65536 + 2000 is the year 2000.
    EXPECT_EQ(common::JsonToDate(Json::parse(R"({"year":67536})")),
              common::JsonToDate(Json::parse(R"({"year":2000})")));
}

}  // namespace
