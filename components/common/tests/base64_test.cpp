#include <common/base64.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::Base64Decode;
using common::Base64Encode;

std::vector<std::uint8_t> bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

struct Vector {
    const char* plain;
    const char* encoded;
};

// The test vectors of RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsEncodeAndDecode)
{
    for (const auto& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(Base64Encode(bytes(v.plain)), v.encoded);
        EXPECT_EQ(Base64Decode(v.encoded), bytes(v.plain));
    }
}

TEST(Base64, HolidayTableSizes)
{
    std::vector<std::uint8_t> week(35, 1), year(372, 0);
    const auto w = Base64Encode(week);
    EXPECT_EQ(w.size(), 48u);
    EXPECT_EQ(w.back(), '=');
    EXPECT_NE(w[46], '=');
    const auto y = Base64Encode(year);
    EXPECT_EQ(y.size(), 496u);
    EXPECT_EQ(y.find('='), std::string::npos);
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(255 - i);
    for (std::size_t n : {254u, 255u, 256u}) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + n);
        EXPECT_EQ(Base64Decode(Base64Encode(part)), part);
    }
}

TEST(Base64, DecodingIsLenient)
{
    // Padding is optional; decoding stops at "=", a space, a line break or any other stranger.
    EXPECT_EQ(Base64Decode("Zm9vYg"), bytes("foob"));
    EXPECT_EQ(Base64Decode("Zm9vYmE"), bytes("fooba"));
    EXPECT_EQ(Base64Decode("Zm9v\nYmFy"), bytes("foo"));
    EXPECT_EQ(Base64Decode("Zm9v YmFy"), bytes("foo"));
    EXPECT_EQ(Base64Decode("Zm9v=YmFy"), bytes("foo"));
    EXPECT_EQ(Base64Decode("Zm9v-_"), bytes("foo"));
    EXPECT_TRUE(Base64Decode("Z").empty());
    EXPECT_TRUE(Base64Decode("=Zm9v").empty());
    EXPECT_EQ(Base64Decode("+/+/"), (std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}));
}

}  // namespace
