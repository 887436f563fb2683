// Encodings: UTF-8, UTF-16 and CP932, and the Windows-shaped code page functions.
#include <platform/text.h>

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <utility>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

constexpr char16_t R = 0xFFFD;

struct Utf8Case {
    const char* name;
    std::string in;
    std::u16string out;
};

TEST(Utf8ToUtf16, WellAndIllFormedInput)
{
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"empty", "", u""},
        {"embedded NUL kept", "a\0b"s, u"a\0b"s},
        {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", u"é日\U0001F600"},
        {"stray continuation", "a\x80z", {u'a', R, u'z'}},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
        {"overlong two-byte form", "\xC0\xAF", {R, R}},
        {"overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"truncated three-byte at end", "\xE2\x82", {R}},
        {"truncated four-byte at end", "\xF0\x9F\x98", {R}},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         {R, u'A'}},
        // The maximal-subpart example of the Unicode standard (chapter 3).
        {"maximal subparts",
         "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::utf8_to_utf16(c.in), c.out) << c.name;
}

// ASCII goes in blocks: every run length, ending in every kind of byte, converts as it would
// byte by byte, and the in-place form writes nothing past what it reports.
TEST(Utf8ToUtf16, AsciiRunsMeetOtherBytesAtEveryOffset)
{
    const std::pair<std::string, std::u16string> breaks[] = {
        {"\xC3\xA9", u"é"}, {"\xE6\x97\xA5", u"日"}, {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80", {R}},      {"\xE2\x82", {R}},       {"\x7F\0"s, u"\x7F\0"s},
    };
    for (std::size_t run = 0; run < 40; ++run) {
        for (const auto& [bytes, units] : breaks) {
            std::string in;
            std::u16string want;
            for (std::size_t i = 0; i < run; ++i) {
                const char c = i % 13 == 5 ? '\0' : static_cast<char>('!' + i * 7 % 90);
                in.push_back(c);
                want.push_back(static_cast<unsigned char>(c));
            }
            in += bytes + "0123456789abcdefXYZ";
            want += units + u"0123456789abcdefXYZ";
            EXPECT_EQ(platform::utf8_to_utf16(in), want) << run << " " << bytes.size();
            std::u16string buffer(in.size() + 4, u'#');
            ASSERT_EQ(platform::utf8_to_utf16(in, buffer.data()), want.size()) << run;
            EXPECT_EQ(buffer.substr(0, want.size()), want) << run;
            EXPECT_EQ(buffer.substr(in.size()), u"####") << run;
        }
    }
}

struct Utf16Case {
    const char* name;
    std::u16string in;
    std::string out;
};

TEST(Utf16ToUtf8, WellAndIllFormedInput)
{
    const std::string r = "\xEF\xBF\xBD";
    const Utf16Case cases[] = {
        {"ascii", u"abc", "abc"},
        {"embedded NUL kept", u"a\0b"s, "a\0b"s},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", {u'a', char16_t(0xD800), u'b'}, "a" + r + "b"},
        {"lone low surrogate", {char16_t(0xDC00)}, r},
        {"high surrogate at end", {u'x', char16_t(0xDBFF)}, "x" + r},
        {"pair in the wrong order", {char16_t(0xDC00), char16_t(0xD800)}, r + r},
        {"two and three bytes among ASCII", u"a\u00E9\u5DE5b", "a\xC3\xA9\xE5\xB7\xA5" "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::utf16_to_utf8(c.in), c.out) << c.name;
        // Written into a buffer of the length it answers, with a guard byte after it.
        ASSERT_EQ(platform::utf8_length(c.in), c.out.size()) << c.name;
        std::string buffer(c.out.size() + 1, '#');
        EXPECT_EQ(platform::utf16_to_utf8(c.in, buffer.data()), c.out.size()) << c.name;
        EXPECT_EQ(buffer, c.out + "#") << c.name;
    }
}

TEST(Utf8Utf16, EveryScalarValueRoundTrips)
{
    std::u16string all;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp < 0x10000) {
            all.push_back(static_cast<char16_t>(cp));
        } else {
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    EXPECT_EQ(platform::utf8_to_utf16(platform::utf16_to_utf8(all)), all);
}

struct Cp932Decode {
    const char* name;
    std::string in;
    std::u16string out;
};

TEST(Cp932ToUtf16, CharacterSetAndExtensions)
{
    const Cp932Decode cases[] = {
        {"ascii keeps backslash and tilde", "a\\~", u"a\\~"},
        {"hiragana and kanji", "\x82\xA0\x93\xFA\x96\x7B", u"あ日本"},
        {"half-width katakana", "\xB1\xDF", u"ｱﾟ"},
        {"full-width tilde", "\x81\x60", u"\uFF5E"},
        {"NEC row 13", "\x87\x40\x87\x54", u"①Ⅰ"},
        {"IBM extension", "\xFA\x40\xFB\xFC", u"ⅰ髙"},
        {"NEC-selected IBM extension", "\xEE\xEF", u"ⅰ"},
        {"user-defined area to private use", "\xF0\x40\xF9\xFC", u"\uE000\uE757"},
        {"bytes outside the set", "\x80\xA0\xFD", u"\u0080\uF8F0\uF8F1"},
        {"embedded NUL", "a\0b"s, u"a\0b"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp932_to_utf16(c.in), c.out) << c.name;
}

TEST(Cp932ToUtf16, IllFormedInputNeverSwallowsAscii)
{
    const Cp932Decode cases[] = {
        {"lead byte at end", "a\x82", {u'a', R}},
        {"lead byte before a space", "\x82 ", {R, u' '}},
        {"unassigned code with an ASCII trail", "\x85\x40", {R, u'@'}},
        {"unassigned code before a quote", "\x85\x22x", {R, u'"', u'x'}},
        {"unassigned code with a high trail", "\x85\x80z", {R, u'z'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp932_to_utf16(c.in), c.out) << c.name;
}

struct Cp932Encode {
    const char* name;
    std::u16string in;
    std::string out;
    bool lossy;
};

TEST(Utf16ToCp932, PreferredCodesAndLoss)
{
    const Cp932Encode cases[] = {
        {"plain text", u"abc日本語ｱ", "abc\x93\xFA\x96\x7B\x8C\xEA\xB1", false},
        {"JIS X 0208 wins over NEC row 13", u"≒∵", "\x81\xE0\x81\xE6", false},
        {"NEC row 13 wins over IBM", u"Ⅰ№", "\x87\x54\x87\x82", false},
        {"IBM wins over NEC-selected IBM", u"ⅰ", "\xFA\x40", false},
        {"not sign from JIS X 0208", u"\uFFE2", "\x81\xCA", false},
        {"private use to user-defined area", u"\uE000", "\xF0\x40", false},
        {"wave dash takes the full-width tilde", u"\u301C", "\x81\x60", true},
        {"yen sign is not a backslash", u"\u00A5", "?", true},
        {"euro sign", u"a€b", "a?b", true},
        {"a surrogate pair is one character", u"\U0001F600", "?", true},
        {"lone surrogate", {char16_t(0xD800)}, "?", true},
        {"embedded NUL", u"a\0b"s, "a\0b"s, false},
    };
    for (const auto& c : cases) {
        bool lossy = !c.lossy;
        EXPECT_EQ(platform::utf16_to_cp932(c.in, &lossy), c.out) << c.name;
        EXPECT_EQ(lossy, c.lossy) << c.name;
    }
}

TEST(Cp932, EveryDoubleByteCharacterRoundTrips)
{
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!platform::is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string wide = platform::cp932_to_utf16(code);
            if (wide.size() != 1 || wide[0] == R) continue;
            ++mapped;
            bool lossy = true;
            const std::string back = platform::utf16_to_cp932(wide, &lossy);
            ASSERT_FALSE(lossy) << std::hex << lead << trail;
            // Duplicates encode to one preferred code, which decodes to the same character.
            ASSERT_EQ(platform::cp932_to_utf16(back), wide) << std::hex << lead << trail;
        }
    }
    // JIS X 0208 (6879) + NEC row 13 (83) + the IBM extensions (388 twice) + 1880 user-defined.
    EXPECT_GT(mapped, 9000);
}

// Each two-byte code decodes to what the C library's converter answers for that code alone
// (the table is built a row at a time).
TEST(Cp932, EveryDoubleByteCodeDecodesAsTheConverterAnswersItAlone)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "WINDOWS-31J");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int refused = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!platform::is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8];
            char* ip = in;
            char* op = out;
            std::size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
            std::u16string expected(1, R);
            if (r != static_cast<std::size_t>(-1) && il == 0 && sizeof out - ol == 2)
                expected[0] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    (static_cast<unsigned char>(out[1]) << 8));
            else
                ++refused;
            if (expected[0] == R && trail < 0x80) expected += static_cast<char16_t>(trail);
            ASSERT_EQ(platform::cp932_to_utf16(std::string(in, 2)), expected) << std::hex << lead << ' ' << trail;
        }
    }
    iconv_close(cd);
    EXPECT_GT(refused, 0);
}

TEST(CodePageFunctions, SizesBuffersAndFlags)
{
    char16_t wide[16] = {};
    // -1: the NUL is converted and counted; a zero size asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 16), 3);
    EXPECT_EQ(std::u16string(wide), u"hé");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82\xA0", 2, wide, 16), 1);
    EXPECT_EQ(wide[0], u'あ');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, wide, 3), 0) << "buffer too small";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 16), 2) << "replaced by default";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 16), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 16), 0) << "unknown code page";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 16), 0);

    char narrow[16] = {};
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日€", -1, nullptr, 0, nullptr, &used), 4);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日€", -1, narrow, 16, "*", &used), 4);
    EXPECT_EQ(std::string(narrow), "\x93\xFA*");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, u"\u301C", 1, narrow, 16, nullptr, &used), 1);
    EXPECT_EQ(narrow[0], '?');
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 16, "?", nullptr), 0)
        << "UTF-8 takes no default character";
    const char16_t lone[] = {u'a', char16_t(0xDC00)};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, narrow, 16, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 2, narrow, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetACP(), 932u);
}

}  // namespace
