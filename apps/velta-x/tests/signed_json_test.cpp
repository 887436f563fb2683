// The signed JSON file: the digest against sha512sum, the file's layout and the check of a file.
#include <common/base64.h>
#include <platform/gdi/api.h>
#include <platform/testing/process.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "signed_json.h"
#include "doc_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace veltax;

// An outside program, sha512sum, vouches for the digest, and the checking and reading functions
// are run on what the signing and writing functions produce. Signed content is 128 lower-case hex
// digits followed directly by the JSON text, so the tests cut it at offset 128. The helper here
// keeps the first 128 characters of the program's output, which drops the file name after them.
// Its unnamed stream closes at the end of the statement, so the bytes are in the file before the
// program starts.
std::string sha512sum_of(const std::string& bytes)
{
    veltax_test::Scratch scratch("sha");
    const fs::path file = scratch.path() / "message";
    std::ofstream(file, std::ios::binary) << bytes;
    const auto result = platform::testing::run_process({"sha512sum", file.string()});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return result.output.substr(0, 128);
}

TEST(SignedJsonDigest, AgreesWithSha512sumAcrossThePaddingBoundaries)
{
    struct Case {
        std::string message;
        std::size_t padded;  // bytes of the last blocks
    };
    // Padding adds at least 17 bytes, a marker and a 16-byte length, and fills up to a multiple of
    // 128: 111 + 17 is exactly 128, 112 + 17 needs 256. Whole blocks before the last are not
    // counted, so 1000 bytes leave 104 after seven blocks, and 104 + 17 fits into 128.
    const Case cases[] = {
        {"", 128},
        {"abc", 128},  // FIPS 180-4 one-block example
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         256},  // the two-block example (112 bytes)
        {std::string(111, 'x'), 128},  // marker and length just fit
        {std::string(112, 'y'), 256},  // one byte too many: a second block
        {std::string(128, 'z'), 128},  // a whole block, then padding alone
        {std::string(1000, '\xE5'), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(Sha512Pad(c.message).size(), c.padded);
        EXPECT_EQ(Sha512HexOfBytes(c.message), sha512sum_of(c.message));
    }
    EXPECT_EQ(Sha512HexOfBytes("abc").substr(0, 32), "ddaf35a193617abacc417349ae204131");
}

TEST(SignedJsonFile, LeadsWithTheDigestOfASortedCompactText)
{
    const json project = {{"zeta", 1}, {"name", "工程表 \"A\""}, {"version", "0.9"}, {"alpha", {{"b", 2}, {"a", 1}}}};
    const std::string content = SignedJsonContent(project, "QUJD");
    // More than 129 bytes means a whole digest and at least two characters of text, so the cuts
    // below stay in range.
    ASSERT_GT(content.size(), 129u);
    const std::string digest = content.substr(0, 128);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(content[128], '{');
    const std::string text = content.substr(128);
    EXPECT_EQ(digest, sha512sum_of(text));
    EXPECT_EQ(text,
              R"({"alpha":{"a":1,"b":2},"name":"工程表 \"A\"","version":"1.1","view":{"data":"QUJD","type":"pdf"},"zeta":1})");
    // Parsing the text and digesting the value gives the same digest, so the written form does not
    // depend on the order in which keys were added.
    EXPECT_EQ(Sha512Hex(json::parse(text)), digest);

    std::string_view body;
    EXPECT_EQ(VerifySignedJson(content, &body), SignedJsonCheck::genuine);
    EXPECT_EQ(body, text);
}

TEST(SignedJsonFile, AChangedOrShortFileIsRefused)
{
    const std::string good = SignedJsonContent(json{{"a", "b"}}, "");
    struct Case {
        const char* what;
        std::string content;
        SignedJsonCheck expected;
    };
    std::string edited = good;
    // Three from the end lies in the JSON text, so the stored digest stays as it was and no longer
    // fits.
    edited[good.size() - 3] = 'c';
    std::string upper = good;
    // The digits keep their value as a number, but the digest is compared as text and must be
    // lower case.
    for (std::size_t i = 0; i < 128; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    // The zero byte is added as a counted string, since a literal would end at it. The check has
    // to cover the bytes behind it.
    std::string nul_tail = good + std::string(1, '\0') + "}";
    // The last two rows show that 128 bytes are enough: an empty text with its own digest is
    // genuine, so this result does not promise that JSON follows.
    const Case cases[] = {
        {"one character of the text", edited, SignedJsonCheck::tampered},
        {"upper-case digits", upper, SignedJsonCheck::tampered},
        {"bytes after a zero byte", nul_tail, SignedJsonCheck::tampered},
        {"127 bytes", good.substr(0, 127), SignedJsonCheck::too_short},
        {"empty", "", SignedJsonCheck::too_short},
        {"the digest alone", Sha512HexOfBytes(""), SignedJsonCheck::genuine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifySignedJson(c.content), c.expected);
    }
}

TEST(SignedJsonFile, WritesWholeFilesAndReadsThemBack)
{
    veltax_test::Scratch scratch("write");
    const std::u16string path = (scratch.path() / "plan.json").u16string();
    // Neither writing nor reading looks at the content, so plain words do here; checking is left
    // to VerifySignedJson.
    ASSERT_EQ(WriteSignedJsonFile(path, "first"), S_OK);
    ASSERT_EQ(WriteSignedJsonFile(path, "second"), S_OK);
    std::string back;
    ASSERT_EQ(ReadSignedJsonFile(path, back), S_OK);
    EXPECT_EQ(back, "second");
    // One entry in the folder means that replacing the file left no temporary or backup file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadSignedJsonFile((scratch.path() / "none.json").u16string(), back), STG_E_FILENOTFOUND);
    EXPECT_TRUE(FAILED(WriteSignedJsonFile((scratch.path() / "no/such/folder.json").u16string(), "x")));
}

// What is written can be read again: a file of exactly the largest size read is written and
// read back; one byte more is refused before anything is written, and an older file stays.
TEST(SignedJsonFile, WritesOnlyWhatItReadsUpToTheLimitExactly)
{
    veltax_test::Scratch scratch("limit");
    const std::u16string path = (scratch.path() / "plan.json").u16string();
    ASSERT_EQ(WriteSignedJsonFile(path, "older"), S_OK);
    std::string content(kMaxSignedJsonBytes + 1, 'x');
    EXPECT_EQ(WriteSignedJsonFile(path, content), kSignedJsonTooLarge);
    std::string back;
    ASSERT_EQ(ReadSignedJsonFile(path, back), S_OK);
    EXPECT_EQ(back, "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
    // Dropping one byte brings the same string to exactly the limit.
    content.pop_back();
    ASSERT_EQ(WriteSignedJsonFile(path, content), S_OK);
    ASSERT_EQ(ReadSignedJsonFile(path, back), S_OK);
    EXPECT_EQ(back.size(), kMaxSignedJsonBytes);
}

}  // namespace
