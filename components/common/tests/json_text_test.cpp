#include <common/json_helpers.h>
#include <common/json_text.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using common::Json;
using platform::Bstr;

std::u16string json_text_sized(const Json& value, std::size_t& hint)
{
    const Bstr text = Bstr::adopt(common::JsonToBstrSized(value, hint));
    return std::u16string(text.view());
}

std::u16string json_text_plain(const Json& value)
{
    const Bstr text = Bstr::adopt(common::JsonToBstr(value));
    return std::u16string(text.view());
}

// A project-sized value: thousands of objects with texts outside ASCII.
Json json_text_large(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", i}, {"name", "工程 " + std::to_string(i)}, {"dur", i * 0.25}, {"done", i % 2 == 0}});
    return {{"acts", std::move(list)}, {"version", "1.0"}};
}

// The sized text is exactly the plain one, whatever room it starts with, and the hint takes the
// size of the UTF-8 text written.
TEST(JsonTextSized, WritesWhatTheLibraryWrites)
{
    const Json values[] = {
        Json(),
        Json::object(),
        Json::array(),
        Json("ascii"),
        Json("カレンダー \"quoted\" back\\slash\ttab\x01 ctl"),
        Json("😀 outside the basic plane"),
        Json(-2147483648LL),
        Json(18446744073709551615ULL),
        Json(0.1),
        Json(1e300),
        Json({{"b", 1}, {"a", {1, 2.5, "x", nullptr, true}}, {"c", Json::object()}}),
    };
    for (const Json& value : values) {
        const std::string utf8 = value.dump();
        for (std::size_t start : {std::size_t{0}, std::size_t{1}, utf8.size(), std::size_t{1} << 20}) {
            std::size_t hint = start;
            EXPECT_EQ(json_text_sized(value, hint), json_text_plain(value)) << utf8 << " from " << start;
            EXPECT_EQ(hint, utf8.size()) << utf8;
        }
    }
}

// Megabytes of text (the size where the buffers are kept and large pages asked for), then a short
// text on the same thread: the short one carries nothing of the long one.
TEST(JsonTextSized, LargeThenSmallText)
{
    const Json large = json_text_large(60000);
    std::size_t hint = 0;
    const std::u16string first = json_text_sized(large, hint);
    EXPECT_GT(first.size() * sizeof(char16_t), std::size_t{4} << 20);
    EXPECT_EQ(first, json_text_plain(large));
    EXPECT_EQ(json_text_sized(large, hint), first);

    const Json small = {{"k", "v"}};
    EXPECT_EQ(json_text_sized(small, hint), u"{\"k\":\"v\"}");
    EXPECT_EQ(hint, 9u);
}

}  // namespace
