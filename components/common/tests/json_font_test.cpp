#include <common/json_forms.h>
#include <common/testing/json_same.h>
#include <platform/storage/font.h>

#include <gtest/gtest.h>

using common::testing::as_read;
using common::testing::same_json;

namespace {

using common::Json;
using platform::ComPtr;

ComPtr<IFont> font_of(IFontDisp* disp)
{
    ComPtr<IFontDisp> owned = ComPtr<IFontDisp>::adopt(disp);
    return owned.query<IFont>();
}

ComPtr<IFont> make_font(const char16_t* face, LONGLONG size_10000ths, SHORT weight)
{
    FONTDESC d{40, const_cast<LPOLESTR>(face), {}, weight, 128, TRUE, FALSE, TRUE};
    d.cySize.int64 = size_10000ths;
    ComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&d, IID_IFont, font.put_void()), S_OK);
    return font;
}

TEST(FontJson, EmptyObjectGivesTheDefaultFont)
{
    ComPtr<IFont> font = font_of(common::JsonToFont(Json::object()));
    ASSERT_TRUE(font);
    platform::Bstr name;
    font->get_Name(name.put());
    EXPECT_EQ(name.str(), u"ＭＳ Ｐ明朝");
    CY size{};
    font->get_Size(&size);
    EXPECT_EQ(size.int64, 180000);
    SHORT weight = 0, charset = 0;
    font->get_Weight(&weight);
    font->get_Charset(&charset);
    EXPECT_EQ(weight, 400);
    EXPECT_EQ(charset, 931);
    BOOL italic = TRUE, under = TRUE, strike = TRUE;
    font->get_Italic(&italic);
    font->get_Underline(&under);
    font->get_Strikethrough(&strike);
    EXPECT_FALSE(italic || under || strike);
}

TEST(FontJson, BoldComesFromTheWeightAlone)
{
    ComPtr<IFont> font = font_of(common::JsonToFont(Json::parse(R"({"bold": true})")));
    ASSERT_TRUE(font);
    SHORT weight = 0;
    font->get_Weight(&weight);
    EXPECT_EQ(weight, 400);
}

TEST(FontJson, HeightRoundsHalvesToEven)
{
    EXPECT_TRUE(same_json(common::FontToJson(make_font(u"A", 105000, 700).get())["height"], 10));
    EXPECT_TRUE(same_json(common::FontToJson(make_font(u"A", 115000, 700).get())["height"], 12));
    const Json j = common::FontToJson(make_font(u"游ゴシック", 90000, 700).get());
    EXPECT_TRUE(same_json(j["face"], "游ゴシック"));
    EXPECT_TRUE(same_json(j["weight"], 700));
    EXPECT_TRUE(same_json(j["chset"], 128));
    EXPECT_TRUE(same_json(j["italic"], true));
    EXPECT_TRUE(same_json(j["under"], false));
    EXPECT_TRUE(same_json(j["strike"], true));
    EXPECT_TRUE(j["bold"].is_boolean());
    EXPECT_TRUE(common::FontToJson(nullptr).is_null());
}

TEST(FontJson, RoundTrip)
{
    const Json j = Json::parse(
        R"({"face":"ＭＳ Ｐゴシック","height":11,"weight":700,"italic":true,"under":true,"strike":false,"chset":1})");
    ComPtr<IFont> font = font_of(common::JsonToFont(j));
    ASSERT_TRUE(font);
    Json back = common::FontToJson(font.get());
    back.erase("bold");
    EXPECT_TRUE(same_json(as_read(back), j));
}

}  // namespace
