// The override and work-time records: default day patterns, stream forms and archive forms.
#include <platform/archive/archive.h>

#include <limits>

#include "test_util.h"

namespace chrono_test {
namespace {

using chronoruler::DayFlag;
using chronoruler::UnitFlag;
using chronoruler::WorkCell;

using common::testing::ascii;

void class_record(Bytes& b, int schema, const char* name)
{
    le16(b, 0xFFFF);
    le16(b, schema);
    le16(b, static_cast<int>(std::strlen(name)));
    ascii(b, name);
}

Bytes archived(platform::Serializable& object)
{
    auto stream = MemStream::make();
    platform::Archive ar(stream.get(), platform::Archive::Mode::store, &chronoruler::record_classes());
    ar.write_object(&object);
    ar.close();
    return stream->data();
}

std::shared_ptr<platform::Serializable> unarchived(const Bytes& bytes)
{
    auto stream = MemStream::make(bytes);
    platform::Archive ar(stream.get(), platform::Archive::Mode::load, &chronoruler::record_classes());
    return ar.read_object();
}

struct PatternCase {
    LONG unit, scale;
    std::vector<std::pair<int, int>> cells;  // start hour, length in hours
};

TEST(DefaultDayPattern, DependsOnTheSlotLength)
{
    const PatternCase cases[] = {
        {1, 1, {{8, 4}, {13, 4}}}, {1, 2, {{8, 4}, {14, 4}}}, {1, 3, {{6, 12}}},
        {1, 6, {{6, 12}}},         {1, 4, {{8, 8}}},          {1, 8, {{8, 8}}},
        {1, 12, {{0, 24}}},        {0, 1, {{8, 4}, {13, 4}}}, {2, 15, {{8, 4}, {13, 4}}},
    };
    for (const auto& c : cases) {
        const DayFlag pattern = chronoruler::default_day_pattern(c.unit, c.scale);
        EXPECT_EQ(pattern.n, 0);
        EXPECT_EQ(pattern.color, 0xFF0000);
        ASSERT_EQ(pattern.cells.size(), c.cells.size()) << c.unit << "/" << c.scale;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(pattern.cells[i].hour, c.cells[i].first) << c.unit << "/" << c.scale;
            EXPECT_EQ(pattern.cells[i].minute, 0);
            EXPECT_EQ(pattern.cells[i].length_minutes(), c.cells[i].second * 60) << c.unit << "/" << c.scale;
        }
    }
}

TEST(DayFlagStream, GoldenBytesAndRoundTrip)
{
    DayFlag pattern(-3);
    pattern.cells = {WorkCell(9, 30, 0.5)};
    auto stream = MemStream::make();
    ASSERT_EQ(pattern.save(stream.get()), S_OK);
    Bytes expected;
    le32(expected, static_cast<std::uint32_t>(-3));
    le16(expected, 1);
    le16(expected, 9);
    le16(expected, 30);
    le64f(expected, 0.5);
    EXPECT_EQ(stream->data(), expected);

    stream->rewind();
    DayFlag read;
    ASSERT_EQ(read.load(stream.get()), S_OK);
    EXPECT_EQ(read, pattern);

    // A cell that cannot be read fails the record and leaves it as it was.
    auto short_stream = MemStream::make(Bytes(expected.begin(), expected.end() - 3));
    DayFlag untouched(7);
    EXPECT_EQ(untouched.load(short_stream.get()), STG_E_READFAULT);
    EXPECT_EQ(untouched.n, 7);
    EXPECT_TRUE(untouched.cells.empty());
}

TEST(DayFlagStream, OutOfRangeLengthsAreMarkedInvalid)
{
    for (double days : {4.0e6, -4.0e6, std::numeric_limits<double>::quiet_NaN()}) {
        Bytes b;
        le16(b, 8);
        le16(b, 0);
        le64f(b, days);
        auto stream = MemStream::make(b);
        WorkCell cell;
        ASSERT_EQ(cell.load(stream.get()), S_OK);
        EXPECT_FALSE(cell.length.valid()) << days;
    }
    Bytes b;
    le16(b, 8);
    le16(b, 0);
    le64f(b, 3615897.0);
    auto stream = MemStream::make(b);
    WorkCell cell;
    ASSERT_EQ(cell.load(stream.get()), S_OK);
    EXPECT_TRUE(cell.length.valid());
}

TEST(RecordArchive, UnitFlagKeepsSixteenBits)
{
    UnitFlag flag(70000);
    Bytes expected;
    class_record(expected, 8, "CUnitFlag");
    le16(expected, 70000 & 0xFFFF);
    EXPECT_EQ(archived(flag), expected);
    auto read = std::dynamic_pointer_cast<UnitFlag>(unarchived(expected));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->n, 4464);

    UnitFlag negative(-2);
    read = std::dynamic_pointer_cast<UnitFlag>(unarchived(archived(negative)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->n, -2);  // read back sign-extended
}

TEST(RecordArchive, DayFlagWithCells)
{
    DayFlag pattern(12);
    pattern.cells = {WorkCell(8, 0, 4 / 24.0), WorkCell(13, 15, 0.125)};
    const Bytes bytes = archived(pattern);
    Bytes head;
    class_record(head, 8, "CDayFlag");
    le16(head, 12);
    le16(head, 2);  // the cell list's count
    class_record(head, 8, "CWorkCell");
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    auto read = std::dynamic_pointer_cast<DayFlag>(unarchived(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, pattern);
}

TEST(RecordArchive, OldWorkCellsKeepWholeSeconds)
{
    Bytes b;
    class_record(b, 0, "CWorkCell");
    le16(b, 6);
    le16(b, 45);
    le32(b, 7200);  // two hours
    auto read = std::dynamic_pointer_cast<WorkCell>(unarchived(b));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hour, 6);
    EXPECT_EQ(read->minute, 45);
    EXPECT_EQ(read->length_minutes(), 120);
}

TEST(RecordArchive, UnknownClassesAreRefused)
{
    Bytes b;
    class_record(b, 8, "CEvilThing");
    le16(b, 1);
    try {
        unarchived(b);
        ADD_FAILURE() << "an unknown class was created";
    } catch (const platform::ArchiveException& e) {
        EXPECT_EQ(e.cause(), platform::ArchiveException::badClass);
    }
}

}  // namespace
}  // namespace chrono_test
