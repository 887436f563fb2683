#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/object_json.h>
#include <common/testing/json_same.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using common::testing::same_json;

namespace {

using common::Json;
using platform::Bstr;

std::u16string json_text_plain(const Json& value)
{
    const Bstr text = Bstr::adopt(common::JsonToBstr(value));
    return std::u16string(text.view());
}

// ---- the writers ----

std::string json_text_streamed(const Json& value)
{
    std::string text;
    common::JsonTextWriter out(text);
    out.value(value);
    return text;
}

// What dump() writes, or the message it raises.
std::string json_text_dumped_or_error(const Json& value)
{
    try {
        return value.dump();
    } catch (const Json::type_error& e) {
        return std::string("error: ") + e.what();
    }
}

std::string json_text_streamed_or_error(const Json& value)
{
    try {
        return json_text_streamed(value);
    } catch (const Json::type_error& e) {
        return std::string("error: ") + e.what();
    }
}

// The same written as UTF-16, given back as UTF-8 (or the message it raises).
std::string json_text_streamed16_or_error(const Json& value)
{
    try {
        std::u16string text;
        common::JsonText16Writer out(text);
        out.value(value);
        return common::ToUtf8(text);
    } catch (const Json::type_error& e) {
        return std::string("error: ") + e.what();
    }
}

// The text writer writes every value as dump() does: escapes, texts outside ASCII, the numbers'
// shortest forms (dates, negative zero, the ends of the range), non-finite numbers as null,
// empty containers; and refuses what is not UTF-8 with the library's own error.
TEST(JsonTextWriter, WritesWhatDumpWrites)
{
    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls.push_back(static_cast<char>(c));
    controls += "\x7F \"\\/";
    const double inf = std::numeric_limits<double>::infinity();
    const Json values[] = {
        Json(),
        Json(true),
        Json(false),
        Json::object(),
        Json::array(),
        Json({{"a", Json::object()}, {"b", Json::array()}, {"c", {Json::array(), Json::object()}}}),
        Json(""),
        Json(controls),
        Json("工程表の作業 \"一\" と\t注記\n"),
        Json("\xF0\x9F\x98\x80 and \xEF\xBF\xBF and \xC2\x80"),
        Json(0),
        Json(-1),
        Json(std::numeric_limits<std::int64_t>::min()),
        Json(std::numeric_limits<std::int64_t>::max()),
        Json(std::numeric_limits<std::uint64_t>::max()),
        Json(46113.0),  // a date
        Json(46113.541666666664),
        Json(-0.0),
        Json(0.0),
        Json(0.1),
        Json(1e15),
        Json(1e16),
        Json(123456789012345678.0),
        Json(1e-5),
        Json(1.5e-7),
        Json(1e300),
        Json(-1e-300),
        Json(std::numeric_limits<double>::denorm_min()),
        Json(std::numeric_limits<double>::max()),
        Json(std::nan("")),
        Json(inf),
        Json(-inf),
        Json({{"名前", "値"}, {"z", 1}, {"a\n", 2.5}, {"is_ext", false}, {"is_extjson", true}}),
        // Not UTF-8: an overlong form, a surrogate, past U+10FFFF, cut short, a lone
        // continuation byte, a byte that never occurs; each at the start, inside and in a key.
        Json("\xC0\x80"),
        Json("ab\xED\xA0\x80"),
        Json("\xF4\x90\x80\x80"),
        Json("x\xE3\x81"),
        Json("\x80"),
        Json("ok \xFF ok"),
        Json({{"k\xE3", 1}}),
    };
    for (const Json& value : values) {
        EXPECT_EQ(json_text_streamed_or_error(value), json_text_dumped_or_error(value))
            << json_text_dumped_or_error(value);
        EXPECT_EQ(json_text_streamed16_or_error(value), json_text_dumped_or_error(value))
            << json_text_dumped_or_error(value);
    }
}

// Names and texts, short enough to go in with one append or past that length, where they open
// an object or an array, follow their name or follow another value: each as dump() writes it
// (or the same error), as UTF-8 and as UTF-16, the UTF-16 compared unit by unit.
TEST(JsonTextWriter, NamesAndTextsAtEveryPlaceAsDumpWritesThem)
{
    const std::string ascii60(60, 'n'), ascii61 = ascii60 + "x";
    const std::string utf8_cases[] = {
        "",
        "a",
        "is_extjson",
        "with space/slash",
        ascii60.substr(0, 59),
        ascii60,
        ascii61,
        std::string(300, 'k'),
        "q\"uote",
        "back\\slash",
        "tab\there",
        "nl\n",
        std::string("nul\0z", 5),
        "\x01\x1F",
        "del\x7F",
        ascii60.substr(0, 58) + "\"",
        "名前",
        "é",
        "\xF0\x9F\x98\x80",
        ascii60.substr(0, 55) + "工程",
        // Not UTF-8: a lone continuation byte, an encoded surrogate, a sequence cut short.
        "\x80",
        "ab\xED\xA0\x80",
        "x\xE3\x81",
    };
    const auto utf8_description = [](std::string_view t) {
        return [t](common::JsonWriter& out) {
            out.begin_object();
            out.key(t);
            out.string(t);
            out.key(t);
            out.begin_array();
            out.string(t);
            out.string(t);
            out.end_array();
            out.end_object();
        };
    };
    const std::u16string units60(60, u'u');
    const std::u16string utf16_cases[] = {
        u"",
        u"ok",
        units60,
        units60 + u"v",
        std::u16string(61, u'作'),
        u"工程表の作業",
        u"\"q\" \\ \x01\x1F\x7F",
        u"\xD83D\xDE00 pair",
        u"\xFFFD\xFFFF\x80",
        u"lone \xD800",
        u"\xDC00 lone",
        u"\xDBFF\xDBFF\xDFFF",
        units60.substr(0, 59) + u"\xD800",
    };
    const auto utf16_description = [](std::u16string_view t) {
        return [t](common::JsonWriter& out) {
            out.begin_array();
            out.string(t);
            out.begin_object();
            out.key("a");
            out.string(t);
            out.end_object();
            out.string(t);
            out.end_array();
        };
    };
    const auto expected_or_error = [](const std::function<std::string()>& make) {
        try {
            return make();
        } catch (const Json::type_error& e) {
            return std::string("error: ") + e.what();
        }
    };
    const auto written = [&](const common::JsonDescription& describe) {
        return expected_or_error([&] {
            std::string text;
            common::JsonTextWriter out(text);
            describe(out);
            return text;
        });
    };
    // UTF-16 text given back as UTF-8, when it is well-formed: a lone surrogate written would
    // otherwise come back as the U+FFFD that is expected in its place.
    const auto written16 = [&](const common::JsonDescription& describe) {
        return expected_or_error([&] {
            std::u16string text;
            common::JsonText16Writer out(text);
            describe(out);
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
                const bool low_next = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
                if (high && low_next)
                    ++i;
                else if (text[i] >= 0xD800 && text[i] <= 0xDFFF)
                    return "lone surrogate at " + std::to_string(i);
            }
            return common::ToUtf8(text);
        });
    };
    for (const std::string& t : utf8_cases) {
        const std::string expected = expected_or_error([&] {
            const std::string d = Json(t).dump();
            return "{" + d + ":" + d + "," + d + ":[" + d + "," + d + "]}";
        });
        EXPECT_EQ(written(utf8_description(t)), expected) << expected;
        EXPECT_EQ(written16(utf8_description(t)), expected) << expected;
    }
    for (const std::u16string& t : utf16_cases) {
        const std::string d = Json(common::ToUtf8(t)).dump();
        const std::string expected = "[" + d + ",{\"a\":" + d + "}," + d + "]";
        EXPECT_EQ(written(utf16_description(t)), expected) << expected;
        EXPECT_EQ(written16(utf16_description(t)), expected) << expected;
    }
}

// A name written again from the same place is written as it is now: another name of the same
// length put there since, or one that needs escapes, is never taken for the one written before.
TEST(JsonTextWriter, ANameAtTheAddressOfAnEarlierOneIsWrittenAsItIsNow)
{
    char place[8] = "alpha";
    const auto written = [&](bool wide) {
        const auto describe = [&](common::JsonWriter& out) {
            out.begin_object();
            out.key(std::string_view(place, 5));
            out.integer(1);
            out.end_object();
        };
        if (!wide) {
            std::string text;
            common::JsonTextWriter out(text);
            describe(out);
            return text;
        }
        std::u16string text;
        common::JsonText16Writer out(text);
        describe(out);
        return common::ToUtf8(text);
    };
    for (const char* name : {"alpha", "alpha", "bravo", "al\"ha", "alpha", "alph\x01"}) {
        std::memcpy(place, name, 5);
        const std::string expected = Json{{std::string(place, 5), 1}}.dump();
        EXPECT_EQ(written(false), expected) << name;
        EXPECT_EQ(written(true), expected) << name;
    }
}

// Random values, texts of random bytes (mostly the interesting ones) among them: the text writer
// and dump() write the same text or raise the same error.
TEST(JsonTextWriter, AgreesWithDumpOnRandomValues)
{
    std::mt19937 random(20261214);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const unsigned char bytes[] = {'a',  'Z',  ' ',  '"',  '\\', '/',  0x00, 0x01, 0x1F, 0x7F, 0x80, 0xBF, 0xC2,
                                   0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x81, 0x9F, 0xA0};
    const auto text = [&] {
        std::string s;
        for (int n = below(8); n > 0; --n)
            s.push_back(static_cast<char>(bytes[below(static_cast<int>(sizeof bytes))]));
        return s;
    };
    std::function<Json(int)> make = [&](int depth) -> Json {
        switch (below(depth > 3 ? 7 : 9)) {
        case 0:
            return nullptr;
        case 1:
            return below(2) == 0;
        case 2:
            return static_cast<std::int64_t>(random()) - (std::int64_t{1} << 31);
        case 3:
            return static_cast<std::uint64_t>(random()) << 32 | random();
        case 4: {
            std::uint64_t bits = static_cast<std::uint64_t>(random()) << 32 | random();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 5:
            return static_cast<double>(below(100000)) / 48.0;
        case 6:
            return text();
        case 7: {
            Json list = Json::array();
            for (int n = below(4); n > 0; --n)
                list.push_back(make(depth + 1));
            return list;
        }
        default: {
            Json object = Json::object();
            for (int n = below(4); n > 0; --n)
                object[text()] = make(depth + 1);
            return object;
        }
        }
    };
    for (int i = 0; i < 3000; ++i) {
        const Json value = make(0);
        const std::string dumped = json_text_dumped_or_error(value);
        ASSERT_EQ(json_text_streamed_or_error(value), dumped) << i;
        ASSERT_EQ(json_text_streamed16_or_error(value), dumped) << i;
    }
    // UTF-16 texts with lone and paired surrogates: written as UTF-16 they are the UTF-16 of
    // what dump() writes of their UTF-8.
    const char16_t units[] = {u'a', u' ',   u'"',   u'\\',  0x01,   0x1F,   0x7F,
                              0x80, 0x3042, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD};
    for (int i = 0; i < 2000; ++i) {
        std::u16string s;
        for (int n = below(8); n > 0; --n)
            s.push_back(units[below(static_cast<int>(std::size(units)))]);
        std::u16string text;
        common::JsonText16Writer out(text);
        out.string(s);
        ASSERT_EQ(common::ToUtf8(text), Json(common::ToUtf8(s)).dump()) << i;
    }
}

// Names written as literals: the plain ones by their compiled form, each with the value of its
// member in the same call; the others (an escape, past the length limit, a NUL ending the name as
// a string_view of it ends, beyond ASCII, empty) the general way. The text is dump()'s, in both
// writers, after any kind of place, and the tree takes the same members.
void json_text_describe_literal_names(common::JsonWriter& out)
{
    out.begin_array();
    out.begin_object();
    out.member("a", true);
    out.member("b", false);
    out.member("big", std::int64_t{-9223372036854775807LL - 1});
    out.member("c", short{-7});
    out.key("d");
    out.begin_object();
    out.member("e", 0);
    out.end_object();
    out.member("f", 3u);
    out.member("g", 1.5);
    out.member("h", std::string("text"));
    out.member("q\"uote", 1);
    out.member("tab\t", true);
    out.member("u8", static_cast<unsigned char>(255));
    out.member("umax", std::uint64_t{18446744073709551615ULL});
    out.member("x1234567890123456789012345678901", 32);
    out.member("x12345678901234567890123456789012", 33);
    out.member("z", std::int64_t{9223372036854775807LL});
    out.member("\x7F", 2);
    out.member("\xC3\xA9", false);
    out.end_object();
    out.begin_object();
    out.member("", 1);
    out.end_object();
    out.begin_object();
    out.member("cut\0off", 5);
    out.key("n\0");
    out.null();
    out.end_object();
    out.end_array();
}

TEST(JsonTextWriter, LiteralNamesAndTheirMembersAsDumpWritesThem)
{
    const Json tree = common::JsonTreeOf(json_text_describe_literal_names);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].size(), 17u);
    EXPECT_TRUE(tree[0]["f"].is_number_unsigned());
    EXPECT_TRUE(tree[0]["c"].is_number_integer() && !tree[0]["c"].is_number_unsigned());
    EXPECT_TRUE(same_json(tree[0]["q\"uote"], 1));
    EXPECT_TRUE(same_json(tree[0]["c"], -7));
    EXPECT_TRUE(same_json(tree[2]["cut"], 5));
    EXPECT_TRUE(tree[2]["n"].is_null());
    std::string text;
    common::JsonTextWriter out(text);
    json_text_describe_literal_names(out);
    EXPECT_EQ(text, tree.dump());
    const Bstr wide = Bstr::adopt(common::JsonTextOf(json_text_describe_literal_names));
    EXPECT_EQ(std::u16string(wide.view()), json_text_plain(tree));
}

// Runs of members written in one call: at the start of an object and after another member, with
// booleans, the ends of both integer ranges and the numbers around each count of digits, and a run
// of long names longer than the writer's piece. The text is dump()'s in both writers; the tree
// takes each value with the type member() gives it.
constexpr common::JsonNames kJsonTextShortRun{"a", "b", "c", "d"};
constexpr common::JsonNames kJsonTextLongRun{
    "run_00_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_01_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_02_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_03_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_04_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_05_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_06_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_07_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_08_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_09_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_10_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_11_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_12_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_13_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_14_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_15_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_16_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_17_aaaaaaaaaaaaaaaaaaaaaaaaa",
    "run_18_aaaaaaaaaaaaaaaaaaaaaaaaa", "run_19_aaaaaaaaaaaaaaaaaaaaaaaaa"};

void json_text_describe_runs(common::JsonWriter& out)
{
    constexpr std::uint64_t kUmax = 18446744073709551615ULL;
    out.begin_array();
    out.begin_object();
    out.members(kJsonTextShortRun, true, false, short{-7}, static_cast<unsigned char>(255));
    out.end_object();
    out.begin_object();
    out.member("_", 0);
    out.members(kJsonTextLongRun, std::int64_t{-9223372036854775807LL - 1}, std::int64_t{9223372036854775807LL}, kUmax,
                0, 9, 10, 99, 100, 999, 1000, -1, -10, -99, -100, 12345678901234LL, kUmax / 10, kUmax / 10 + 1, true,
                false, 7u);
    out.member("z", true);
    out.end_object();
    out.end_array();
}

TEST(JsonTextWriter, RunsOfMembersAsDumpWritesThem)
{
    const Json tree = common::JsonTreeOf(json_text_describe_runs);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_TRUE(tree[0]["a"].is_boolean());
    EXPECT_TRUE(tree[0]["c"].is_number_integer() && !tree[0]["c"].is_number_unsigned());
    EXPECT_TRUE(tree[0]["d"].is_number_unsigned());
    EXPECT_EQ(tree[1].size(), 22u);
    EXPECT_TRUE(same_json(tree[1]["run_02_aaaaaaaaaaaaaaaaaaaaaaaaa"], std::uint64_t{18446744073709551615ULL}));
    EXPECT_TRUE(same_json(tree[1]["run_00_aaaaaaaaaaaaaaaaaaaaaaaaa"], std::int64_t{-9223372036854775807LL - 1}));
    std::string text;
    common::JsonTextWriter out(text);
    json_text_describe_runs(out);
    EXPECT_EQ(text, tree.dump());
    const Bstr wide = Bstr::adopt(common::JsonTextOf(json_text_describe_runs));
    EXPECT_EQ(std::u16string(wide.view()), json_text_plain(tree));
}

// Whole numbers as the library writes them ("5.0", "-0.0", "1e+15"), in both writers: every one
// near zero, and on each side of each power of ten and of two up to where the library changes form.
TEST(JsonTextWriter, WholeNumbersAsDumpWritesThem)
{
    std::vector<double> values;
    for (int i = -2000; i <= 2000; ++i)
        values.push_back(i);
    values.push_back(-0.0);
    for (double p = 10; p <= 1e17; p *= 10)
        for (double v : {p - 1, p, p + 1, -p, -(p - 1)})
            values.push_back(v);
    for (int bits = 10; bits <= 60; ++bits) {
        const double p = std::ldexp(1.0, bits);
        for (double v : {p - 1, p, p + 1, -p})
            values.push_back(v);
    }
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<double>(random() % 1000000000000000ULL) * (i % 2 ? 1 : -1));
    for (const double d : values) {
        const Json value(d);
        const std::string dumped = value.dump();
        ASSERT_EQ(json_text_streamed_or_error(value), dumped) << dumped;
        ASSERT_EQ(json_text_streamed16_or_error(value), dumped) << dumped;
    }
}

// A text of megabytes, grown many times over by the writer itself (into blocks that ask for
// large pages), is still dump()'s text in both writers.
TEST(JsonTextWriter, ATextOfMegabytesAsDumpWritesIt)
{
    Json big = Json::array();
    for (int i = 0; i < 120000; ++i)
        big.push_back(Json{{"at", i}, {"name", "工程 " + std::to_string(i)}, {"on", i % 3 == 0}});
    std::string text;
    common::JsonTextWriter out(text);
    out.value(big);
    ASSERT_GT(text.size(), std::size_t{4} << 20);
    EXPECT_EQ(text, big.dump());
    const Bstr wide = Bstr::adopt(common::JsonTextOf([&big](common::JsonWriter& w) { w.value(big); }));
    EXPECT_EQ(std::u16string(wide.view()), json_text_plain(big));
}

// One description, written both ways: the tree is the value the text is of, whatever the order
// of the members in the tree (the description writes them in the library's order).
void json_text_describe(common::JsonWriter& out)
{
    out.begin_object();
    out.member("a_list", std::u16string(u"x"));
    out.key("items");
    out.begin_array();
    out.put(short{-3});
    out.put(static_cast<unsigned char>(200));
    out.put(2.0);
    out.put("text");
    out.put(std::u16string_view(u"作業 \"1\""));
    // Ill-formed UTF-16: each lone surrogate U+FFFD, as ToUtf8 makes it; a pair is one character.
    out.put(std::u16string_view(u"\xD800 lone"));
    out.put(std::u16string_view(u"\xDC00\x01 \xD83D\xDE00 \xD83D"));
    out.null();
    out.begin_object();
    out.end_object();
    out.value(Json({{"nested", {1, 2}}}));
    out.end_array();
    out.member("on", true);
    out.member("size", std::uint64_t{1} << 40);
    out.end_object();
}

TEST(JsonTextWriter, OneDescriptionWritesTheTreeAndItsText)
{
    const Json tree = common::JsonTreeOf(json_text_describe);
    EXPECT_TRUE(tree["items"][1].is_number_unsigned());
    EXPECT_TRUE(tree["items"][2].is_number_float());
    EXPECT_TRUE(same_json(tree["items"][4], "作業 \"1\""));
    EXPECT_TRUE(same_json(tree["items"][5], "\xEF\xBF\xBD lone"));
    EXPECT_TRUE(same_json(tree["size"], std::uint64_t{1} << 40));

    std::string text;
    common::JsonTextWriter out(text);
    json_text_describe(out);
    EXPECT_EQ(text, tree.dump());

    // The BSTR of it, written as UTF-16, with and without a size hint (in UTF-16 units).
    std::size_t hint = 3;
    const Bstr sized = Bstr::adopt(common::JsonTextOf(json_text_describe, &hint));
    EXPECT_EQ(std::u16string(sized.view()), json_text_plain(tree));
    EXPECT_EQ(hint, sized.view().size());
    const Bstr plain = Bstr::adopt(common::JsonTextOf(json_text_describe));
    EXPECT_EQ(std::u16string(plain.view()), json_text_plain(tree));
}

// A member that writes its own text: the parent's text takes it in place; when it fails midway,
// what it wrote is taken back and its value face answers, as for a parent built as a tree.
class JsonTextMember final : public platform::ComObject<JsonTextMember, common::IQJsonImpl<JsonTextMember>> {
public:
    Json json_value() const
    {
        return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
    }
    void write_json(common::JsonWriter& out) const
    {
        ++written;
        out.begin_object();
        out.member("a", 1);
        if (fail_after < 0 || written == fail_after) throw std::runtime_error("midway");
        out.member("b", std::u16string(u"ß"));
        out.end_object();
    }
    bool read_json(Json&) { return true; }
    int fail_after = 0;
    mutable int written = 0;
};

TEST(JsonTextWriter, MemberTextInPlaceOrItsValue)
{
    auto member = JsonTextMember::make();
    IUnknown* unknown = static_cast<IQJsonText*>(member.get());
    const auto parent = [&](common::JsonWriter& out) {
        out.begin_array();
        out.object_json(unknown);
        out.object_json(nullptr);
        out.object_backup(unknown);
        out.end_array();
    };
    const auto text_of = [&] {
        std::string text;
        common::JsonTextWriter out(text);
        parent(out);
        return text;
    };
    EXPECT_EQ(text_of(), R"([{"a":1,"b":"ß"},null,null])");
    EXPECT_EQ(text_of(), common::JsonTreeOf(parent).dump());
    EXPECT_EQ(common::GetObjectJson(unknown).dump(), R"({"a":1,"b":"ß"})");

    // The first text fails midway; the value face then answers in its place.
    member->written = 0;
    member->fail_after = 1;
    EXPECT_EQ(text_of(), R"([{"a":1,"b":"ß"},null,null])");
    // Every description fails: null, as GetObjectJson answers.
    member->fail_after = -1;
    member->written = 1;
    EXPECT_EQ(text_of(), R"([null,null,null])");
    EXPECT_EQ(text_of(), common::JsonTreeOf(parent).dump());
}

}  // namespace
