// The attribute values without COM: ranges, records, JSON forms, pen tables, conversions.
#include <common/testing/json_same.h>

#include <gtest/gtest.h>

#include <vector>

#include "convert.h"
#include "line1_model.h"
#include "line2_model.h"
#include "pen_spec.h"
#include "rect2_model.h"

using common::testing::same_json;

using namespace penline;

namespace {

std::vector<BYTE> bytes(std::span<const BYTE> s)
{
    return {s.begin(), s.end()};
}

// ---- line attribute -------------------------------------------------------------------

TEST(Line2Model, RangesKeepToWhatTheRecordHolds)
{
    EXPECT_TRUE(line2::style_in_range(0));
    EXPECT_TRUE(line2::style_in_range(5));
    EXPECT_FALSE(line2::style_in_range(6));
    EXPECT_FALSE(line2::style_in_range(-1));
    EXPECT_TRUE(line2::width_in_range(0));
    EXPECT_TRUE(line2::width_in_range(63));
    EXPECT_FALSE(line2::width_in_range(64));  // would come back as 0 from a saved record
    EXPECT_FALSE(line2::width_in_range(300));
    EXPECT_FALSE(line2::width_in_range(-1));
    EXPECT_TRUE(line2::record_can_hold({15, 63, 0}));
    EXPECT_FALSE(line2::record_can_hold({16, 1, 0}));
    EXPECT_FALSE(line2::record_can_hold({0, 64, 0}));
}

TEST(Line2Model, RecordGoldenBytesAndRoundTrip)
{
    const Line2Values v{3, 21, 0x80000005};  // a system colour is stored as it is
    const auto rec = line2::to_record(v);
    EXPECT_EQ(bytes(rec), (std::vector<BYTE>{0x53, 0x01, 0x05, 0x00, 0x00, 0x80}));
    EXPECT_EQ(line2::from_record(rec), v);

    // Only bits 0..3 and 4..9 of the first word count.
    const line2::Record high{0xFF, 0xFF, 0x10, 0x20, 0x30, 0x00};
    EXPECT_EQ(line2::from_record(high), (Line2Values{15, 63, 0x302010}));
}

TEST(Line2Model, JsonTextHasSortedKeys)
{
    const Line2Values v{1, 5, 0x123456};
    EXPECT_EQ(line2::to_json(v, 0x0000FF).dump(), R"({"color":{"b":0,"g":0,"r":255},"style":1,"width":5})");
}

TEST(Line2Model, JsonReading)
{
    struct Case {
        const char* text;
        std::optional<Line2Values> want;
    };
    const Case cases[] = {
        {R"({"style":2,"width":7,"color":{"r":1,"g":2,"b":3}})", Line2Values{2, 7, 0x030201}},
        {R"({"style":1,"width":5})", Line2Values{1, 5, 0}},                                 // no colour: black
        {R"({"style":1,"width":5,"color":{"r":255}})", Line2Values{1, 5, 0}},               // broken colour: black
        {R"({"style":1,"width":5,"color":{"r":300,"g":0,"b":0}})", Line2Values{1, 5, 44}},  // low 8 bits
        {R"({"style":0,"width":0,"color":{"r":0,"g":0,"b":0}})", Line2Values{0, 0, 0}},     // width 0 is a real width
        {R"({"style":2.9,"width":true})", Line2Values{2, 1, 0}},
        {R"({"style":9,"width":63})", Line2Values{9, 63, 0}},  // style codes of files survive
        {R"({"width":5})", std::nullopt},
        {R"({"style":-1,"width":5})", std::nullopt},
        {R"({"style":16,"width":5})", std::nullopt},
        {R"({"style":"1","width":5})", std::nullopt},
        {R"({"style":1})", std::nullopt},
        {R"({"style":1,"width":null})", std::nullopt},
        {R"({"style":1,"width":64})", std::nullopt},
        {R"({"style":1,"width":300})", std::nullopt},
        {R"([1,2])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(line2::from_json(Json::parse(c.text)), c.want);
    }
}

// ---- pens ---------------------------------------------------------------------------------

TEST(PenSpec, ScreenWidthIsAThirdAtLeastOne)
{
    EXPECT_EQ(pen_base_width(0, false), 1);
    EXPECT_EQ(pen_base_width(1, false), 1);
    EXPECT_EQ(pen_base_width(4, false), 1);
    EXPECT_EQ(pen_base_width(5, false), 2);
    EXPECT_EQ(pen_base_width(30, false), 10);
    EXPECT_EQ(pen_base_width(5, true), 5);
    const PenSpec dotted = line_pen(1, 5, false, false, PenFamily::Plain);
    EXPECT_EQ(dotted.line, PenLine::User);
    EXPECT_EQ(dotted.width, 2);
    EXPECT_EQ(dotted.dashes, (std::vector<DWORD>{6, 6}));
}

TEST(PenSpec, StyleTables)
{
    struct Case {
        SHORT style;
        PenFamily family;
        bool meta;
        PenSpec want;
    };
    const bool G = false, M = true;  // geometric or metafile (indirect) pen
    using L = PenLine;
    const auto P = PenFamily::Plain, X = PenFamily::Ex;
    // Width 6 printed: w = 6.
    const Case cases[] = {
        {0, P, G, {G, L::Solid, 6, {}}},
        {1, P, G, {G, L::User, 6, {18, 18}}},
        {2, P, G, {G, L::User, 6, {54, 18, 18, 18}}},
        {3, P, G, {G, L::Solid, 6, {}}},
        {4, P, G, {G, L::Solid, 6, {}}},
        {5, P, G, {G, L::Solid, 12, {}}},
        {-1, P, G, {G, L::Null, 6, {}}},
        {-2, P, G, {G, L::User, 6, {36, 18}}},
        {9, P, G, {G, L::User, 6, {36, 18}}},
        {0, P, M, {M, L::Solid, 6, {}}},
        {1, P, M, {M, L::Dot, 6, {}}},
        {2, P, M, {M, L::DashDot, 6, {}}},
        {3, P, M, {M, L::Solid, 6, {}}},
        {5, P, M, {M, L::Solid, 12, {}}},
        {-1, P, M, {M, L::Null, 6, {}}},
        {-2, P, M, {M, L::Dash, 6, {}}},
        {9, P, M, {M, L::Solid, 6, {}}},
        {0, X, G, {G, L::Solid, 6, {}}},
        {1, X, G, {G, L::User, 6, {36, 18}}},
        {2, X, G, {G, L::User, 6, {18, 18}}},
        {3, X, G, {G, L::User, 6, {54, 18, 18, 18}}},
        {4, X, G, {G, L::User, 6, {48, 12, 12, 12, 12, 12}}},
        {5, X, G, {G, L::Null, 6, {}}},
        {9, X, G, {G, L::User, 6, {36, 18}}},
        {1, X, M, {M, L::Dash, 6, {}}},
        {2, X, M, {M, L::Dot, 6, {}}},
        {3, X, M, {M, L::DashDot, 6, {}}},
        {4, X, M, {M, L::DashDotDot, 6, {}}},
        {5, X, M, {M, L::Null, 6, {}}},
        {9, X, M, {M, L::Solid, 6, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.family == P ? " plain" : " ex")
                                        << (c.meta ? " meta" : ""));
        EXPECT_EQ(pen_spec(c.style, 6, true, c.meta, c.family), c.want);
    }
}

TEST(PenSpec, HidePens)
{
    EXPECT_EQ(hide_style(0, PenFamily::Plain), SHORT(-1));
    EXPECT_EQ(hide_style(1, PenFamily::Plain), SHORT(1));
    EXPECT_EQ(hide_style(2, PenFamily::Plain), SHORT(-2));
    EXPECT_EQ(hide_style(0, PenFamily::Ex), SHORT(5));
    EXPECT_EQ(hide_style(2, PenFamily::Ex), SHORT(2));
    EXPECT_FALSE(hide_style(3, PenFamily::Plain));
    EXPECT_FALSE(hide_style(-1, PenFamily::Ex));

    // Width 3 on screen: w = 1. Hidden forms of a thick line are twice as wide.
    EXPECT_EQ(hide_pen(1, 0, 3, false, false, PenFamily::Plain), (PenSpec{false, PenLine::User, 1, {3, 3}}));
    EXPECT_EQ(hide_pen(1, 5, 3, false, false, PenFamily::Plain), (PenSpec{false, PenLine::User, 2, {6, 6}}));
    EXPECT_EQ(hide_pen(2, 5, 3, false, true, PenFamily::Plain), (PenSpec{true, PenLine::Dash, 2, {}}));
    EXPECT_EQ(hide_pen(1, 5, 3, false, false, PenFamily::Ex), (PenSpec{false, PenLine::User, 1, {6, 3}}));
    EXPECT_FALSE(hide_pen(3, 0, 3, false, false, PenFamily::Plain));
}

TEST(PenSpec, FillBrushByPattern)
{
    EXPECT_EQ(fill_brush(0, -1), (BrushSpec{BrushKind::Solid, 0}));
    EXPECT_EQ(fill_brush(1, 4), (BrushSpec{BrushKind::Solid, 0}));
    EXPECT_EQ(fill_brush(2, 4), (BrushSpec{BrushKind::Solid, 0}));
    EXPECT_EQ(fill_brush(3, 2), (BrushSpec{BrushKind::Hatched, 2}));
    EXPECT_EQ(fill_brush(4, -1), (BrushSpec{BrushKind::Hatched, -1}));
    EXPECT_EQ(fill_brush(5, 2), (BrushSpec{BrushKind::Null, 0}));
    EXPECT_EQ(fill_brush(6, 2), (BrushSpec{BrushKind::None, 0}));
}

// ---- box attribute ------------------------------------------------------------------------

TEST(Rect2Model, PatternExtension)
{
    EXPECT_EQ(rect2::pattern_ext_for(3, 6), -1);
    EXPECT_EQ(rect2::pattern_ext_for(3, 5), 5);
    EXPECT_EQ(rect2::pattern_ext_for(1, 6), 6);
    EXPECT_EQ(rect2::pattern_ext_for(1, 8), -1);
    EXPECT_EQ(rect2::pattern_ext_for(1, -2), -1);  // taken unsigned
    EXPECT_EQ(rect2::pattern_ext_for(0, 2), -1);
    EXPECT_EQ(rect2::pattern_ext_answer(3, 7), -1);
    EXPECT_EQ(rect2::pattern_ext_answer(1, 7), 7);
    EXPECT_EQ(rect2::pattern_ext_answer(0, 2), -1);
}

TEST(Rect2Model, TailGoldenBytesAndRoundTrip)
{
    Rect2Values v;
    v.fore_color = 0x112233;
    v.back_color = 0x80000005;
    v.fill_pattern = 3;
    v.pattern_ext = 2;
    v.is_shadow = VARIANT_TRUE;
    v.shadow_color = 0xC0C0C0;
    v.shadow_offset_x = -10;
    v.shadow_offset_y = 4;
    const auto t = rect2::to_tail(v);
    EXPECT_EQ(bytes(t), (std::vector<BYTE>{0x33, 0x22, 0x11, 0x00, 0x05, 0x00, 0x00, 0x80, 0x03, 0x01,
                                           0x02, 0x00, 0xC0, 0xC0, 0xC0, 0x00, 0xF6, 0xFF, 0x04, 0x00}));
    EXPECT_EQ(rect2::from_tail(t), v);
    EXPECT_EQ(rect2::kRecordSize, 26u);
}

TEST(Rect2Model, FlagsWordKeepsPatternBitsAndShadowBit)
{
    rect2::Tail t{};
    t[8] = 0x03;
    t[9] = 0x01;
    auto v = rect2::from_tail(t);
    EXPECT_EQ(v.fill_pattern, 3);
    EXPECT_EQ(v.is_shadow, VARIANT_TRUE);
    t[8] = 0xFD;  // only bits 0..2 are the pattern
    t[9] = 0x00;
    v = rect2::from_tail(t);
    EXPECT_EQ(v.fill_pattern, 5);
    EXPECT_EQ(v.is_shadow, VARIANT_FALSE);

    Rect2Values one;
    one.is_shadow = 1;  // only VARIANT_TRUE is a shadow; the record cannot keep 1
    EXPECT_FALSE(rect2::record_can_hold(one));
    EXPECT_FALSE(rect2::shadow_flag_valid(1));
    EXPECT_TRUE(rect2::shadow_flag_valid(VARIANT_TRUE));
}

TEST(Rect2Model, JsonText)
{
    Rect2Values v;
    v.fill_pattern = 1;
    v.pattern_ext = 4;
    v.is_shadow = VARIANT_TRUE;
    v.shadow_offset_x = -3;
    v.shadow_offset_y = 2;
    const Json frame = Json::parse(R"({"color":{"b":0,"g":0,"r":0},"style":0,"width":1})");
    EXPECT_EQ(rect2::to_json(frame, v, {0x0000FF, 0xFFFFFF, 0xC0C0C0}).dump(),
              R"({"backcolor":{"b":255,"g":255,"r":255},"fillpat":1,)"
              R"("forecolor":{"b":0,"g":0,"r":255},"frame":{"color":{"b":0,"g":0,"r":0},"style":0,"width":1},)"
              R"("is_shadow":true,"patext":4,"shadowcolor":{"b":192,"g":192,"r":192},"shoff_x":-3,"shoff_y":2})");
}

TEST(Rect2Model, JsonReading)
{
    const auto only_frame = rect2::from_json(Json::parse(R"({"frame":{"style":0,"width":1}})"));
    ASSERT_TRUE(only_frame);
    EXPECT_TRUE(same_json(only_frame->frame, Json::parse(R"({"style":0,"width":1})")));
    EXPECT_EQ(only_frame->values.fore_color, 0u);
    EXPECT_EQ(only_frame->values.back_color, 0xFFFFFFu);
    EXPECT_EQ(only_frame->values.shadow_color, 0x404040u);
    EXPECT_EQ(only_frame->values.fill_pattern, 0);
    EXPECT_EQ(only_frame->values.pattern_ext, 0);
    EXPECT_EQ(only_frame->values.is_shadow, VARIANT_FALSE);

    const auto full = rect2::from_json(
        Json::parse(R"({"frame":{},"forecolor":{"r":1,"g":2,"b":3},"backcolor":{"r":1},"fillpat":3,"patext":9,)"
                    R"("is_shadow":true,"shadowcolor":{"r":0,"g":0,"b":9},"shoff_x":-40,"shoff_y":7})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->values.fore_color, 0x030201u);
    EXPECT_EQ(full->values.back_color, 0xFFFFFFu);  // broken colour: its default
    EXPECT_EQ(full->values.fill_pattern, 3);
    EXPECT_EQ(full->values.pattern_ext, 9);  // no range check on reading
    EXPECT_EQ(full->values.is_shadow, VARIANT_TRUE);
    EXPECT_EQ(full->values.shadow_color, 0x090000u);
    EXPECT_EQ(full->values.shadow_offset_x, -40);
    EXPECT_EQ(full->values.shadow_offset_y, 7);

    const auto numeric_shadow = rect2::from_json(Json::parse(R"({"frame":{},"is_shadow":1})"));
    ASSERT_TRUE(numeric_shadow);
    EXPECT_EQ(numeric_shadow->values.is_shadow, VARIANT_FALSE);

    for (const char* bad : {R"({"fillpat":0})", R"({"frame":{},"fillpat":8})", R"({"frame":{},"fillpat":-1})",
                            R"({"frame":{},"patext":40000})", R"({"frame":{},"shoff_y":-40000})", R"("frame")"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rect2::from_json(Json::parse(bad)));
    }
}

// ---- older attributes -----------------------------------------------------------------------

TEST(Line1Model, PairsAndCodes)
{
    struct Case {
        SHORT style, width, code;
    };
    const Case to_code[] = {
        {0, -5, 0}, {0, 1, 0},  {0, 2, 1},  {0, 3, 1},  {0, 4, 2},  {0, 6, 2}, {0, 7, 3},
        {0, 10, 3}, {0, 11, 4}, {0, 14, 4}, {0, 15, 0}, {0, 20, 0}, {1, 9, 6}, {2, 9, 5},
        {3, 0, 7},  {4, 0, 8},  {5, 0, 9},  {6, 3, 0},  {-1, 3, 0},
    };
    for (const auto& c : to_code) {
        SCOPED_TRACE(testing::Message() << c.style << "," << c.width);
        EXPECT_EQ(line1::code_from_pair(c.style, c.width), c.code);
    }
    const line1::PenPair pairs[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 12}, {2, 0},
                                    {1, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}};
    for (SHORT code = 0; code <= 10; ++code) {
        EXPECT_EQ(line1::pair_from_code(code), pairs[code]) << "code " << code;
        // Every code except the spare 10 survives the trip through GDI terms.
        if (code < 10) {
            EXPECT_EQ(line1::code_from_pair(pairs[code].style, pairs[code].width), code);
        }
    }
    EXPECT_EQ(line1::pair_from_code(-1), (line1::PenPair{0, 1}));
    EXPECT_TRUE(line1::code_in_range(10));
    EXPECT_FALSE(line1::code_in_range(11));
    EXPECT_FALSE(line1::code_in_range(-1));
}

TEST(Line1Model, RecordsGoldenBytes)
{
    const LineValues line{7, 0x00A0B0C0};
    const auto lr = line1::to_record(line);
    EXPECT_EQ(bytes(lr), (std::vector<BYTE>{0x07, 0x00, 0xC0, 0xB0, 0xA0, 0x00}));
    EXPECT_EQ(line1::from_record(lr), line);

    // Fill colour before frame colour, the fill flag last; a new box is filled.
    const RectValues fresh;
    EXPECT_EQ(fresh.hatch, 1);
    const RectValues box{-2, 0x00000011, 0x00000022, 1};
    const auto rr = line1::to_record(box);
    EXPECT_EQ(bytes(rr),
              (std::vector<BYTE>{0xFE, 0xFF, 0x22, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(line1::from_record(rr), box);
}

TEST(Line1Model, Json)
{
    EXPECT_EQ(line1::to_json({3, 0x123456}, 0x010203).dump(), R"({"color":{"b":1,"g":2,"r":3},"id":3})");
    EXPECT_EQ(line1::from_json(Json::parse(R"({"color":{"r":255}})")), (LineValues{0, 0}));
    EXPECT_EQ(line1::from_json(Json::parse(R"({"id":12,"color":{"r":1,"g":0,"b":0}})")), (LineValues{12, 1}));
    EXPECT_EQ(line1::from_json(Json::parse(R"({"id":"x"})")), (LineValues{0, 0}));
    EXPECT_EQ(line1::from_json(Json::parse(R"({"id":-3})")), (LineValues{-3, 0}));
    EXPECT_FALSE(line1::from_json(Json::parse(R"({"id":70000})")));
}

// ---- conversions ------------------------------------------------------------------------------

TEST(Convert, ExtendedMappingBothWays)
{
    EXPECT_EQ(convert::ex_code_from_line2(0, 20), 0);  // a very wide solid line is not the 1.2 mm pen
    EXPECT_EQ(convert::ex_code_from_line2(0, 1), 0);
    EXPECT_EQ(convert::ex_code_from_line2(0, 3), 1);
    EXPECT_EQ(convert::ex_code_from_line2(0, 12), 4);
    const SHORT by_style[] = {-1, 6, 5, 7, 8, 9};
    for (SHORT s = 1; s <= 5; ++s)
        EXPECT_EQ(convert::ex_code_from_line2(s, 40), by_style[s]);
    EXPECT_EQ(convert::ex_code_from_line2(12, 2), 6);

    const Line2Values back[] = {{0, 2, 7}, {0, 3, 7}, {0, 5, 7}, {0, 7, 7}, {0, 12, 7}, {2, 2, 7},
                                {1, 2, 7}, {3, 2, 7}, {4, 2, 7}, {5, 1, 7}, {0, 2, 7}};
    for (SHORT code = 0; code <= 10; ++code)
        EXPECT_EQ(convert::ex_line2_from_code(code, 7), back[code]);
    // Each extended style comes back as itself through the older code.
    for (SHORT s = 1; s <= 5; ++s)
        EXPECT_EQ(convert::ex_line2_from_code(convert::ex_code_from_line2(s, 2), 0).style, s);
}

TEST(Convert, PlainMappingHalvesTheWidth)
{
    EXPECT_EQ(convert::plain_pair_from_line2(0, 7), (line1::PenPair{0, 3}));
    EXPECT_EQ(line1::code_from_pair(0, 7 / 2), 1);
}

}  // namespace
