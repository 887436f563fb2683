// The stored form of a file object: its exact bytes, and every kind of damage refused with the
// record left as it was.
#include <common/testing/mem_stream.h>

#include <gtest/gtest.h>

#include "file_record.h"

namespace {

using common::testing::ascii;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::stream_of;
using fileobject::FileRecord;
using fileobject::ReadFileRecord;
using fileobject::WriteFileRecord;

// The name holds a character outside ASCII and the content holds a zero and 0xFF, so text handling
// that stops at a NUL or assumes ASCII would show up in the comparison.
FileRecord sample()
{
    return FileRecord{u"図.pdf", "application/pdf", {'%', 'P', 'D', 'F', 0, 0xFF}};
}

// Spelled out by hand rather than through WriteFileRecord, so a layout change made to writer and
// reader alike still fails. Fields start at 0 (version), 4 (name count), 8 (name), 18 (type
// count), 22 (type), 37 (content count) and 41 (content), 47 bytes in all. The damage offsets
// below depend on these.
Bytes sample_bytes()
{
    Bytes b;
    le32(b, 1);
    // The name is counted in UTF-16 units, not bytes: 5 units fill 10 bytes, 8 to 17.
    le32(b, 5);
    for (char16_t c : std::u16string(u"図.pdf"))
        le16(b, c);
    le32(b, 15);
    ascii(b, "application/pdf");
    le32(b, 6);
    for (std::uint8_t c : std::initializer_list<std::uint8_t>{'%', 'P', 'D', 'F', 0, 0xFF})
        b.push_back(c);
    return b;
}

TEST(FileRecord, WritesItsFieldsInOrderAndReadsThemBack)
{
    auto out = stream_of();
    ASSERT_EQ(WriteFileRecord(out.get(), sample()), S_OK);
    EXPECT_EQ(out->data(), sample_bytes());
    auto in = stream_of(sample_bytes());
    FileRecord read;
    ASSERT_EQ(ReadFileRecord(in.get(), read), S_OK);
    EXPECT_EQ(read, sample());
    // The reader must stop exactly at the record's end, so that data stored after it could be read
    // next.
    EXPECT_EQ(in->position(), sample_bytes().size());
}

TEST(FileRecord, ARecordOutsideTheLimitsIsNotWritten)
{
    const FileRecord cases[] = {
        {u"", "text/plain", {}},
        {u"a/b.txt", "text/plain", {}},
        {u"..", "text/plain", {}},
        {std::u16string(1025, u'x'), "text/plain", {}},
        {u"a.txt", "", {}},
        {u"a.txt", "text/plain\n", {}},
        {u"a.txt", std::string(256, 'x'), {}},
    };
    for (const FileRecord& r : cases) {
        auto out = stream_of();
        EXPECT_EQ(WriteFileRecord(out.get(), r), E_INVALIDARG);
        // An empty stream shows that the fields are checked before the first byte goes out.
        EXPECT_TRUE(out->data().empty());
    }
}

TEST(FileRecord, DamageIsRefusedAndLeavesTheRecordAsItWas)
{
    struct Damage {
        const char* what;
        std::size_t offset;
        Bytes bytes;
    };
    // Counts are little-endian: 0x0401 is 1025 name units, and 0x40 asks for 128 bytes where 39
    // remain.
    const Damage cases[] = {
        {"a newer version", 0, {2, 0, 0, 0}},
        {"a name count past its limit", 4, {0x01, 0x04, 0, 0}},
        {"a name count past the end", 4, {0x40, 0, 0, 0}},
        {"a slash in the name", 8, {'/', 0}},
        {"a NUL in the name", 10, {0, 0}},
        {"a type count past its limit", 18, {0x00, 0x01, 0, 0}},
        {"a control character in the type", 22, {'\t'}},
        {"a content count past the end", 37, {7, 0, 0, 0}},
        {"a content count past its limit", 37, {0, 0, 0, 0x20}},
    };
    const FileRecord kept{u"kept.txt", "text/plain", {'k'}};
    for (const Damage& d : cases) {
        Bytes bytes = sample_bytes();
        // Overwrites in place, so the length stays 47 and only the patched field differs.
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.offset));
        FileRecord record = kept;
        EXPECT_EQ(ReadFileRecord(stream_of(bytes).get(), record), E_FAIL) << d.what;
        EXPECT_EQ(record, kept) << d.what;
    }
    // Every truncation fails too.
    const Bytes whole = sample_bytes();
    // Lengths 0 to 46 are tried; 47 would be the whole, valid record.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        FileRecord record = kept;
        EXPECT_TRUE(FAILED(ReadFileRecord(stream_of(Bytes(whole.begin(), whole.begin() + n)).get(), record))) << n;
        EXPECT_EQ(record, kept) << n;
    }
}

}  // namespace
