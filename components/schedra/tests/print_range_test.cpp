// The print range: its record (golden bytes, the older forms), its columns, dates, rows and
// management range on a real time scale and item document, its sheet rectangle, copies, range
// tests and JSON form; and the print-range list with its requests and CleanUp.
#include <common/json_forms.h>
#include <common/testing/json_same.h>

#include "fake_network.h"
#include "item_helpers.h"
#include "print_range.h"
#include "print_ranges.h"
#include "test_dates.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using common::Json;
using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using schedra::CPrintRange;
using schedra::CPrintRanges;


// Pins down the print range by comparing whole results: records are built byte by byte with head
// and management, loaded or saved, and checked against the stored values and the written bytes.
// Other tests start from range_json, because reading JSON sets the stored columns as given, and
// then call the setters or row notices under test. The range works out its dates and rectangle
// through the fake document, so SetUp builds a scale of 100 day columns and an item tree of 10
// rows. PrintRangesTest puts a list on the same fixture and checks how changes and failures pass
// between list and ranges.
DATE day(int column)
{
    return kDay0 + column;
}

// The length counts bytes and includes the closing zero: a name of four characters gives 4 * 2 + 2
// = 10. An empty name is the count 0 alone, with no terminator after it.
void name_bytes(Bytes& b, std::u16string_view name)
{
    if (name.empty()) return le32(b, 0);
    le32(b, static_cast<std::uint32_t>(name.size() * 2 + 2));
    for (char16_t c : name)
        le16(b, c);
    le16(b, 0);
}

// The record's head: start word, end column, rows, dates and name.
Bytes head(std::uint16_t start, std::uint16_t end, std::uint16_t header, std::uint16_t footer, DATE from, DATE to,
           std::u16string_view name = u"")
{
    // The fixed fields take 24 bytes, four words and two dates, and the name follows. Bit 15 of
    // the start word tells the reader that a management block comes after the name.
    Bytes b;
    le16(b, start);
    le16(b, end);
    le16(b, header);
    le16(b, footer);
    le64f(b, from);
    le64f(b, to);
    name_bytes(b, name);
    return b;
}

// The low byte of the flags holds the revision and 0x0100 stands for IsSync. The block adds 22
// bytes: three words and two dates.
void management(Bytes& b, std::uint16_t flags, std::uint16_t start, std::uint16_t end, DATE from, DATE to)
{
    le16(b, flags);
    le16(b, start);
    le16(b, end);
    le64f(b, from);
    le64f(b, to);
}

// clear is passed on to Save, which then resets the modified flag. The default leaves the flag
// alone, so a test can save just to compare.
template <typename T> Bytes saved_init(T* object, BOOL clear = FALSE)
{
    auto s = MemStream::make();
    EXPECT_EQ(static_cast<IPersistStreamInit*>(object)->Save(s.get(), clear), S_OK);
    return s->data();
}

// A print-range JSON object over columns and rows, with the dates of those columns.
Json range_json(int x1, int x2, int from, int to)
{
    // The dates come from x1 and x2, so columns and dates agree unless a test changes one of them.
    // Only required members are given; the name and the management members are added where a case
    // needs them.
    return Json{{"x1", x1},
                {"x2", x2},
                {"from", from},
                {"to", to},
                {"start", common::DateToJson(day(x1))},
                {"end", common::DateToJson(day(x2))}};
}

class PrintRangeTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        register_class(CLSID_PrintRange, &platform::create_class_instance<CPrintRange>);
        // The scale holds columns 0 to 99, and column 100 is still accepted as a limit.
        doc->add_time_scale(100);
        // The working-slot tables behind the column counts are built by the term members.
        ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        doc->add_items(10);
    }
    void TearDown() override
    {
        // A test can end with the document still holding a range, for instance after a failed
        // ASSERT. It is let go before the base class takes the document down.
        doc->current_range = nullptr;
        NetworkTest::TearDown();
    }
    // Tests compare this pointer directly with what get_Document returns.
    IUnknown* document() { return static_cast<IPlanwork*>(doc.get()); }

    // Without a document the range has no scale or items to ask; the detached cases use that.
    ComPtr<CPrintRange> range(bool attached = true)
    {
        auto r = CPrintRange::make();
        if (attached) {
            EXPECT_EQ(r->put_Document(document()), S_OK);
        }
        return r;
    }
    // A range of the document read from JSON (which sets the stored columns as they stand).
    ComPtr<CPrintRange> range_of(const Json& j)
    {
        auto r = range();
        EXPECT_EQ(r->SetJson(bstr(j.dump()).get()), S_OK) << j.dump();
        return r;
    }
    // The range is given the document before it loads, so the record is read with the scale
    // already at hand.
    ComPtr<CPrintRange> loaded(const Bytes& bytes, HRESULT expected = S_OK)
    {
        auto r = range();
        auto in = MemStream::make(bytes);
        EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->Load(in.get()), expected);
        return r;
    }
    // The implicit conversion picks the IQJson base, one of several interfaces the class has.
    static IQJson* json_face(CPrintRange* r) { return r; }
};

TEST_F(PrintRangeTest, NewRangeRecordIsSixtyGoldenBytes)
{
    auto r = range(false);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->IsDirty(), S_OK);
    // The start word is 0x8000: column 0 with bit 15 set for the management block. The size adds
    // up as 24 bytes of fixed fields, 4 + 10 for the name and 22 for the block, which makes 60.
    Bytes golden = head(0x8000, 0, 0, 0, 0.0, 0.0, u"印刷範囲");
    management(golden, 0x0101, 0, 0, 0.0, 0.0);
    ASSERT_EQ(golden.size(), 60u);
    ULARGE_INTEGER size{};
    EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 60u) << "the size of what Save writes";
    // Saved with clear set, which is why the range no longer counts as modified on the next line.
    EXPECT_EQ(saved_init(r.get(), TRUE), golden);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->IsDirty(), S_FALSE);
    LONG sync = 0;
    r->get_IsSync(&sync);
    EXPECT_EQ(sync, 1);

    // Without a document the columns answer 0, and date and column setters do nothing.
    LONG id = -1;
    EXPECT_EQ(r->get_StartID(&id), S_OK);
    EXPECT_EQ(id, 0);
    // The setter answers S_OK although nothing is stored, so a caller cannot tell from the result
    // that the document is missing.
    EXPECT_EQ(r->put_StartID(5), S_OK);
    EXPECT_EQ(r->put_StartDate(day(5)), S_OK);
    EXPECT_EQ(r->values().start_id, 0);
    EXPECT_EQ(r->values().start_date, 0.0);
}

TEST_F(PrintRangeTest, OlderRecordsLoadAndAreWrittenBackWithTheManagementBlock)
{
    struct Case {
        const char* what;
        Bytes record;
        LONG sync;
        LONG managed_start, managed_end;
        DATE managed_from, managed_to;
    };
    // Three generations of one range, columns 3 to 10. The first has no management block, the
    // second has only the flags word, and the third has the full block with a span of its own, 5
    // to 8. Where the fields are absent, the management range is taken from the print span and the
    // range counts as in sync.
    Bytes plain = head(3, 10, 1, 4, day(3), day(10));
    Bytes revision0 = head(0x8003, 10, 1, 4, day(3), day(10));
    le16(revision0, 0x0100);  // revision 0, IsSync: no management fields
    Bytes own = head(0x8003, 10, 1, 4, day(3), day(10));
    management(own, 0x0001, 5, 8, day(5), day(8));  // revision 1, not in sync
    const Case cases[] = {
        {"bit 15 clear", plain, 1, 3, 10, day(3), day(10)},
        {"flags 0x0100", revision0, 1, 3, 10, day(3), day(10)},
        {"flags 0x0001", own, 0, 5, 8, day(5), day(8)},
    };
    for (const Case& c : cases) {
        auto r = loaded(c.record);
        const auto& v = r->values();
        EXPECT_EQ(v.start_id, 3) << c.what;
        EXPECT_EQ(v.end_id, 10) << c.what;
        EXPECT_EQ(v.header, 1) << c.what;
        EXPECT_EQ(v.footer, 4) << c.what;
        EXPECT_EQ(v.name, u"") << c.what;
        EXPECT_EQ(v.is_sync, c.sync) << c.what;
        EXPECT_EQ(v.managed_start_id, c.managed_start) << c.what;
        EXPECT_EQ(v.managed_end_id, c.managed_end) << c.what;
        EXPECT_EQ(v.managed_start_date, c.managed_from) << c.what;
        EXPECT_EQ(v.managed_end_date, c.managed_to) << c.what;
        // Any of the forms loads as revision 1, so saving adds the full block. The plain record of
        // 28 bytes comes back as 50, with the start word 3 turned into 0x8003.
        EXPECT_EQ(r->revision(), 1) << c.what;
        EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->IsDirty(), S_FALSE) << c.what;

        Bytes back = head(0x8003, 10, 1, 4, day(3), day(10));
        management(back, static_cast<std::uint16_t>(c.sync ? 0x0101 : 0x0001),
                   static_cast<std::uint16_t>(c.managed_start), static_cast<std::uint16_t>(c.managed_end),
                   c.managed_from, c.managed_to);
        EXPECT_EQ(saved_init(r.get()), back) << c.what;
    }
    // Revision 0 is written without the extension block.
    auto r = loaded(plain);
    // Revisions beyond 1 are refused. Going back to 0 drops the block and bit 15, so the bytes
    // equal the record that was loaded.
    EXPECT_EQ(r->SetFormatID(2), E_INVALIDARG);
    EXPECT_EQ(r->SetFormatID(0), S_OK);
    EXPECT_EQ(saved_init(r.get()), plain);
}

TEST_F(PrintRangeTest, RefusedRecordsLeaveTheRangeAsItWas)
{
    // The record has 54 bytes: 24 fixed, 8 for the name and 22 for the management block. The loop
    // cuts it at every length from 0 to 53, so the stream ends once inside or before each field.
    Bytes good = head(0x8003, 10, 1, 4, day(3), day(10), u"A");
    management(good, 0x0001, 5, 8, day(5), day(8));
    auto r = range_of(range_json(20, 30, 2, 3));
    const Bytes before = saved_init(r.get());
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto in = MemStream::make(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(static_cast<IPersistStreamInit*>(r.get())->Load(in.get()))) << n;
        // Saving again compares the whole state at once; a loader that stored fields while reading
        // would show here as soon as one cut comes after the first field.
        EXPECT_EQ(saved_init(r.get()), before) << n;
    }
    Bytes bad_name = head(3, 10, 1, 4, day(3), day(10));
    // Cuts off the empty name's count, so that a wrong one can take its place.
    bad_name.resize(24);
    le32(bad_name, 1);  // a count of one byte
    // Two bytes do follow the count, so the refusal comes from the odd count, which cannot hold a
    // 16-bit character, and not from the end of the stream.
    le16(bad_name, 0);
    auto in = MemStream::make(bad_name);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->Load(in.get()), E_FAIL);
    EXPECT_EQ(saved_init(r.get()), before);
}

// A column setter stores the column and its date together, while a date setter stores the date
// alone. The column getter works from the date, so it can differ from the stored column until
// OnUpdatePositionFromTime brings the two together. RecalcDays goes the other way and derives the
// dates from the stored columns.
TEST_F(PrintRangeTest, ColumnsFollowTheTimeScale)
{
    auto r = range();
    LONG count = 0;
    doc->time_scale->GetTimeCount(1, &count);
    ASSERT_EQ(count, 100);
    EXPECT_EQ(r->put_StartID(-1), E_INVALIDARG);
    // The count itself, 100, is a valid limit, so the first column refused is 101.
    EXPECT_EQ(r->put_StartID(count + 1), E_INVALIDARG);
    EXPECT_EQ(r->values().start_id, 0);
    EXPECT_EQ(r->put_StartID(count), S_OK);
    EXPECT_EQ(r->values().start_id, count);
    EXPECT_EQ(r->values().start_date, day(count));

    EXPECT_EQ(r->put_StartID(5), S_OK);
    EXPECT_EQ(r->values().start_date, day(5));
    // The end must lie after the start.
    EXPECT_EQ(r->put_EndID(5), E_INVALIDARG);
    EXPECT_EQ(r->put_EndID(4), E_INVALIDARG);
    EXPECT_EQ(r->values().end_id, 0);
    EXPECT_EQ(r->put_EndID(6), S_OK);
    EXPECT_EQ(r->values().end_date, day(6));
    LONG id = 0;
    r->get_EndID(&id);
    EXPECT_EQ(id, 6);

    // Dates the time scale does not hold are not taken.
    EXPECT_EQ(r->put_EndDate(day(500)), S_OK);
    EXPECT_EQ(r->values().end_date, day(6));
    EXPECT_EQ(r->put_EndDate(day(30)), S_OK);
    r->get_EndID(&id);
    EXPECT_EQ(id, 30);
    EXPECT_EQ(r->values().end_id, 6) << "the stored column waits for OnUpdatePositionFromTime";
    EXPECT_EQ(r->OnUpdatePositionFromTime(), S_OK);
    EXPECT_EQ(r->values().end_id, 30);

    // After a calendar change the stored columns decide, lowered to the new length.
    ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0 + 2, 20, nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(r->RecalcDays(), S_OK);
    EXPECT_EQ(r->values().start_id, 5);
    EXPECT_EQ(r->values().start_date, kDay0 + 2 + 5);
    EXPECT_EQ(r->values().end_id, 20);
    EXPECT_EQ(r->values().end_date, kDay0 + 2 + 20);
}

TEST_F(PrintRangeTest, ManagementRangeStaysInsideThePrintSpan)
{
    Json j = range_json(5, 20, 0, 3);
    j["is_sync"] = false;
    // The start sentinel is 2.0 and the end sentinel is 1.0. They are stored as they are, and the
    // getters replace them with the print limits, here columns 5 and 20.
    j["start_M"] = common::DateToJson(2.0);
    j["end_M"] = common::DateToJson(1.0);
    auto r = range_of(j);
    ASSERT_EQ(r->values().managed_start_date, 2.0);
    ASSERT_EQ(r->values().managed_end_date, 1.0);
    // The sentinels stand for the print limits.
    DATE d = 0;
    LONG id = 0;
    r->get_ManagedStartDate(&d);
    EXPECT_EQ(d, day(5));
    r->get_ManagedEndDate(&d);
    EXPECT_EQ(d, day(20));
    r->get_ManagedStartID(&id);
    EXPECT_EQ(id, 5);
    r->get_ManagedEndID(&id);
    EXPECT_EQ(id, 20);

    // The print span runs from day 5 to day 20, so day 4 and day 21 each lie one step outside.
    EXPECT_EQ(r->put_ManagedStartDate(day(4)), E_INVALIDARG);
    EXPECT_EQ(r->put_ManagedEndDate(day(21)), E_INVALIDARG);
    EXPECT_EQ(r->put_ManagedEndDate(day(20)), S_OK);
    EXPECT_EQ(r->put_ManagedStartDate(day(20)), S_OK) << "either order, up to the limits";
    r->get_ManagedStartDate(&d);
    EXPECT_EQ(d, day(20));

    EXPECT_EQ(r->put_ManagedStartID(4), E_INVALIDARG);
    EXPECT_EQ(r->put_ManagedStartID(21), E_INVALIDARG);
    EXPECT_EQ(r->put_ManagedStartID(8), S_OK);
    EXPECT_EQ(r->values().managed_start_date, day(8));
    EXPECT_EQ(r->values().managed_start_id, 8);
    // The column setter is stricter than the date setter: with the start at 8, an end of 8 is
    // refused and 9 is the first one taken. By date, start and end could meet on day 20.
    EXPECT_EQ(r->put_ManagedEndID(8), E_INVALIDARG) << "the end must lie after the start";
    EXPECT_EQ(r->put_ManagedEndID(9), S_OK);
    EXPECT_EQ(r->values().managed_end_date, day(9));

    // Back in sync: the management range is the print span again.
    EXPECT_EQ(r->SyncManagedData(), S_FALSE);
    EXPECT_EQ(r->put_IsSync(0), S_FALSE);
    // Clears the modified flag, so that the check below shows put_IsSync(1) setting it. The print
    // span survives the call, since the management range is taken from it afterwards.
    static_cast<IPersistStreamInit*>(r.get())->InitNew();
    EXPECT_EQ(r->put_IsSync(1), S_OK);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(r.get())->IsDirty(), S_OK);
    EXPECT_EQ(r->values().managed_start_id, 5);
    EXPECT_EQ(r->values().managed_end_date, day(20));
}

TEST_F(PrintRangeTest, RowsFollowInsertedAndDeletedItems)
{
    struct Case {
        const char* what;
        bool insert;
        SHORT kid;
        SHORT header, footer;
    };
    // Header 2, footer 5 on a tree of 10 rows.
    const Case cases[] = {
        {"insert before", true, 1, 3, 6},    {"insert at header", true, 2, 3, 6}, {"insert inside", true, 4, 2, 6},
        {"insert at footer", true, 5, 2, 6}, {"insert after", true, 6, 2, 5},     {"delete before", false, 1, 1, 4},
        {"delete header", false, 2, 2, 4},   {"delete inside", false, 4, 2, 4},   {"delete footer", false, 5, 2, 5},
    };
    for (const Case& c : cases) {
        // A new range for each case, so that the shifts do not add up.
        auto r = range_of(range_json(1, 10, 2, 5));
        // An insertion at or above a limit moves it down by one: at row 4, header 2 stays and
        // footer 5 becomes 6. A deletion moves only the limits below it, so a limit whose own row
        // goes keeps its number and lands on the row that follows. These calls only tell the
        // range; the tree keeps its 10 rows.
        EXPECT_EQ(c.insert ? r->InsertItem(c.kid) : r->DeleteItem(c.kid), S_OK);
        EXPECT_EQ(r->values().header, c.header) << c.what;
        EXPECT_EQ(r->values().footer, c.footer) << c.what;
    }

    // The footer on the last row, which goes: it moves to the new last row.
    auto r = range_of(range_json(1, 10, 0, 9));
    ComPtr<IUnknown> root = schedra::GetItemDocumentRoot(document());
    ComPtr<IUnknown> last;
    root.query<IRostel>()->FindIndex(9, last.put());
    // The item is removed before the range is told. Nine rows are left by then, so the footer can
    // no longer stay at 9 and drops to 8.
    ASSERT_EQ(root.query<IRostel>()->Remove(last.get()), S_OK);
    r->DeleteItem(9);
    EXPECT_EQ(r->values().footer, 8);
}

// Index 0 means the header row and 1 the footer row; other indexes are refused. The text is not
// kept in the range: it is read from the item at that row, and put_Heading is seen again by the
// getter.
TEST_F(PrintRangeTest, HeadingsAreTheItemsOfTheRows)
{
    auto r = range_of(range_json(1, 10, 2, 5));
    platform::Bstr name;
    EXPECT_EQ(r->get_Heading(1, name.put()), S_OK);
    EXPECT_EQ(name.view(), u"row 5");
    EXPECT_EQ(r->get_Heading(2, name.put()), E_INVALIDARG);
    SHORT row = 0;
    EXPECT_EQ(r->get_HeadingPosition(3, &row), E_INVALIDARG);
    // A refused position sets the output to -1, which is no row, so a stale value cannot be
    // mistaken for an answer.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(r->put_Heading(0, bstr("見出し").get()), S_OK);
    EXPECT_EQ(r->get_Heading(0, name.put()), S_OK);
    EXPECT_EQ(name.view(), u"見出し");

    // The tree has rows 0 to 9, so 10 is the first one refused. The header may be set to 9
    // although the footer is 5; the setter does not compare the two.
    EXPECT_EQ(r->put_HeadingPosition(0, 10), E_INVALIDARG);
    EXPECT_EQ(r->put_HeadingPosition(0, 9), S_OK);
    EXPECT_EQ(r->put_HeadingPosition(2, 1), E_INVALIDARG);
    r->get_HeadingPosition(0, &row);
    EXPECT_EQ(row, 9);

    auto detached = range(false);
    EXPECT_EQ(detached->get_Heading(0, name.put()), E_FAIL);
    EXPECT_EQ(detached->put_HeadingPosition(0, 1), E_FAIL);
}

TEST_F(PrintRangeTest, SheetRectangleEndsBeforeAHiddenHolidayAtItsEnd)
{
    auto r = range_of(range_json(3, 10, 1, 4));
    LONG l = 0, t = 0, rt = 0, b = 0;
    EXPECT_EQ(r->GetRangeRect(0, &l, &t, &rt, &b), S_OK);
    // Columns are 25 wide and begin at 1000, so column 3 starts at 1075. The end column 10 belongs
    // to the range, which puts the right edge at the start of column 11, 1275. Rows are 100 high,
    // and rows 1 to 4 reach from 100 to 500.
    EXPECT_EQ(l, 3 * 25 + 1000);
    EXPECT_EQ(rt, 11 * 25 + 1000);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(b, 500);
    EXPECT_EQ(r->GetRangeRect(1, &l, &t, &rt, &b), S_OK);
    // With the print argument set, the right edge is doubled as a whole, offset included: 2 * 1275
    // = 2550.
    EXPECT_EQ(rt, 2 * (11 * 25 + 1000));

    // The end day is a holiday and holidays are hidden: the rectangle ends at the end column.
    ASSERT_EQ(doc->time_scale->put_IsHoliday(10, 1), S_OK);
    LONG holiday = 0;
    doc->time_scale->get_IsHolidayDateTime(day(10), &holiday);
    ASSERT_EQ(holiday, 1);
    EXPECT_EQ(r->GetRangeRect(0, &l, &t, &rt, &b), S_OK);
    EXPECT_EQ(rt, 11 * 25 + 1000) << "shown holidays keep their column";
    doc->show_holiday = 0;
    EXPECT_EQ(r->GetRangeRect(0, &l, &t, &rt, &b), S_OK);
    EXPECT_EQ(rt, 10 * 25 + 1000);

    auto detached = range(false);
    // Filled with 7 beforehand, so the sum of 0 shows that a range without a document writes all
    // four edges as zero.
    l = t = rt = b = 7;
    EXPECT_EQ(detached->GetRangeRect(0, &l, &t, &rt, &b), S_OK);
    EXPECT_EQ(l + t + rt + b, 0);
}

TEST_F(PrintRangeTest, CloneCopiesTheRecordAndTheDocument)
{
    // Out of sync and with a management start of its own, so a copy that rebuilt the management
    // range from the print span would differ.
    Json j = range_json(3, 10, 1, 4);
    j["name"] = "第1工区";
    j["is_sync"] = false;
    j["x1_M"] = 4;
    auto r = range_of(j);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(r->Clone(copy.put()), S_OK);
    auto face = copy.query<IPrintRange>();
    ASSERT_TRUE(face);
    ComPtr<IUnknown> owner;
    face->get_Document(owner.put());
    EXPECT_EQ(owner.get(), document());
    // Comparing the JSON text covers all members that form lists in one step. Renaming the copy
    // afterwards shows that the two do not share their name.
    EXPECT_EQ(json_text(copy.get()), json_text(json_face(r.get())));
    face->put_Name(bstr("other").get());
    EXPECT_EQ(r->values().name, u"第1工区");
}

TEST_F(PrintRangeTest, RangeTests)
{
    struct Case {
        int start, end;
        HRESULT out, narrow;
    };
    // S_OK means that the property holds. With limits 0 and 100, a range starting at 100 is out,
    // and so is one whose start equals its end. A range counts as narrow up to five columns: 3 to
    // 8 is narrow, 3 to 9 is not.
    const Case cases[] = {
        {3, 10, S_FALSE, S_FALSE}, {5, 5, S_OK, S_OK},        {3, 8, S_FALSE, S_OK},
        {3, 9, S_FALSE, S_FALSE},  {100, 120, S_OK, S_FALSE}, {0, 0, S_OK, S_OK},
    };
    for (const Case& c : cases) {
        auto r = range_of(range_json(c.start, c.end, 0, 0));
        EXPECT_EQ(r->_isOutofRange(0, 100), c.out) << c.start << "-" << c.end;
        EXPECT_EQ(r->_isMinerRange(0, 100), c.narrow) << c.start << "-" << c.end;
        EXPECT_EQ(r->_isMinerManagedRange(0, 100), S_FALSE);
    }
}

TEST_F(PrintRangeTest, JsonReadingCases)
{
    // Only the required members: no name, in sync, management range = print range.
    auto r = range_of(range_json(3, 10, 0, 4));
    const auto& v = r->values();
    EXPECT_EQ(v.name, u"");
    EXPECT_EQ(v.is_sync, 1);
    EXPECT_EQ(v.start_date, day(3));
    EXPECT_EQ(v.managed_start_id, 3);
    EXPECT_EQ(v.managed_end_id, 10);
    EXPECT_EQ(v.managed_end_date, day(10));

    // Not in sync without "x1_M": the management start is the start column read.
    Json j = range_json(3, 10, 0, 4);
    j["is_sync"] = false;
    j["x2_M"] = 7;
    r = range_of(j);
    EXPECT_EQ(r->values().is_sync, 0);
    EXPECT_EQ(r->values().managed_start_id, 3);
    EXPECT_EQ(r->values().managed_end_id, 7);
    EXPECT_EQ(r->values().managed_start_date, day(3));

    // The only negative row the cases accept; -1 is among the refused values below.
    j = range_json(3, 10, -2, 4);
    r = range_of(j);
    EXPECT_EQ(r->values().header, -2) << "-2 is a row value the reader takes";

    // Refused texts leave the range as it was.
    const std::string before = json_text(json_face(r.get()));
    const auto without = [](const char* key) {
        Json k = range_json(3, 10, 0, 4);
        k.erase(key);
        return k;
    };
    // The value replaces one member and leaves the rest valid, so each refusal has a single cause.
    const auto with = [](const char* key, Json value) {
        Json k = range_json(3, 10, 0, 4);
        k[key] = std::move(value);
        return k;
    };
    const std::string refused[] = {
        with("from", 65535).dump(),
        with("from", -1).dump(),
        with("to", 65535).dump(),
        without("x1").dump(),
        without("x2").dump(),
        without("to").dump(),
        without("start").dump(),
        with("end", nullptr).dump(),
        with("x1", 32768).dump(),
        with("x1", -3).dump(),
        "[1, 2]",
        "{\"x1\": ",
    };
    for (const std::string& text : refused) {
        EXPECT_EQ(r->SetJson(bstr(text).get()), E_FAIL) << text;
        EXPECT_EQ(json_text(json_face(r.get())), before) << text;
    }
    // 32767 is the largest column the reader takes, one below the refused 32768. The end column is
    // still 10, so the reader does not ask for a start before the end.
    EXPECT_EQ(r->SetJson(bstr(with("x1", 32767).dump()).get()), S_OK);
}

TEST_F(PrintRangeTest, JsonFormListsItsKeysInOrder)
{
    Json j = range_json(3, 10, 1, 4);
    j["name"] = "A";
    auto r = range_of(j);
    const Json back = Json::parse(json_text(json_face(r.get())));
    std::vector<std::string> keys;
    for (auto it = back.begin(); it != back.end(); ++it)
        keys.push_back(it.key());
    // Comparing the whole vector also catches a missing or additional key, which lookups by name
    // would not.
    EXPECT_EQ(keys, (std::vector<std::string>{"end", "end_M", "from", "is_sync", "name", "start", "start_M", "to", "x1",
                                              "x1_M", "x2", "x2_M"}));
    EXPECT_TRUE(same_json(back["start"], common::DateToJson(day(3))));
    // The text gave no management members, so the range is in sync and x2_M repeats the end column
    // 10.
    EXPECT_TRUE(same_json(back["x2_M"], 10u));
    EXPECT_TRUE(same_json(back["is_sync"], true));
}

// The flag in each row chooses between POST (true) and GET (false). Class names are matched with
// their case, so Cur_range is unknown, and a single range does not answer for the list's name. A
// name the range knows but cannot serve gets the failure message and not the unknown-class one.
TEST_F(PrintRangeTest, RangeRequests)
{
    auto r = range();
    const std::string text = range_json(3, 10, 1, 4).dump();
    expect_requests(
        json_face(r.get()), text,
        {
            {"print_range", true, E_FAIL, u"POST-[print_range]処理を実行中にエラーが発生しました(Velta-X64)"},
            {"cur_range", true, S_OK, u"POST-[cur_range]処理が正常に実行されました(Velta-X64)"},
            {"Cur_range", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
            {"print_range", false, E_FAIL, u"GET-[print_range]処理を実行中にエラーが発生しました(Velta-X64)"},
            {"cur_range", false, S_OK, u"GET-[cur_range]処理が正常に実行されました(Velta-X64)"},
            {"print_ranges", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
        });
    // The end column was set by the cur_range POST in the table; the range had none before.
    EXPECT_EQ(r->values().end_id, 10);
    // An empty object lacks the required members. The request fails and the columns from the
    // earlier POST stay.
    expect_requests(json_face(r.get()), "{}",
                    {{"cur_range", true, E_FAIL, u"POST-[cur_range]処理を実行中にエラーが発生しました(Velta-X64)"}});
    EXPECT_EQ(r->values().end_id, 10);
}

TEST_F(PrintRangeTest, ScriptsReachRowsAndTheRectangleByName)
{
    auto r = range_of(range_json(3, 10, 1, 4));
    IDispatch* face = static_cast<IPrintRange*>(r.get());
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(platform::dispatch_get_id(face, u"GetRangeRect", &id), S_OK);
    LONG edges[4] = {};
    // Automation passes arguments last to first, so args[0] takes the bottom edge, edges[3], and
    // args[3] the left edge, edges[0]. The print flag, first in the declaration, comes last in the
    // array.
    VARIANT args[5] = {};  // in reverse order: bottom, right, top, left, bPrint
    for (int i = 0; i < 4; ++i) {
        args[i].vt = VT_BYREF | VT_I4;
        args[i].plVal = &edges[3 - i];
    }
    args[4].vt = VT_I4;
    args[4].lVal = 0;
    DISPPARAMS dp{args, nullptr, 5, 0};
    ASSERT_EQ(face->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(edges[0], 3 * 25 + 1000);
    EXPECT_EQ(edges[1], 100);
    EXPECT_EQ(edges[2], 11 * 25 + 1000);
    EXPECT_EQ(edges[3], 500);

    ASSERT_EQ(platform::dispatch_get_id(face, u"Heading", &id), S_OK);
    // Index 1 asks for the footer row, which is 4 here, hence the text "row 4".
    VARIANT which{};
    which.vt = VT_I2;
    which.iVal = 1;
    DISPPARAMS one{&which, nullptr, 1, 0};
    platform::Variant name;
    ASSERT_EQ(face->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &one, name.put(), nullptr, nullptr), S_OK);
    ASSERT_EQ(name.get().vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(name.get().bstrVal), u"row 4");
}

// ---- the list ----

class PrintRangesTest : public PrintRangeTest {
protected:
    // The document is set before any range is added, so the list has one to give to the ranges it
    // reads.
    ComPtr<CPrintRanges> list()
    {
        auto l = CPrintRanges::make();
        EXPECT_EQ(l->put_Document(document()), S_OK);
        return l;
    }
    // Adds a new range over the columns to the list; borrowed.
    CPrintRange* add(CPrintRanges* l, int start, int end)
    {
        auto r = range_of(range_json(start, end, 0, 3));
        IUnknown* unk = r->controlling_unknown();
        // r lets go when this function returns, so the reference added here is the one that goes
        // with the pointer into the list. The returned pointer is good only as long as the list
        // keeps the range.
        unk->AddRef();
        EXPECT_EQ(l->Add(pointer_variant(unk)), S_OK);
        return r.get();
    }
    // The downcast relies on the tests adding nothing but CPrintRange objects. The start column is
    // enough to tell the ranges in a test apart.
    static std::vector<LONG> starts(CPrintRanges* l)
    {
        std::vector<LONG> out;
        for (IUnknown* m : l->members()) {
            ComPtr<IPrintRange> r;
            m->QueryInterface(IID_IPrintRange, r.put_void());
            out.push_back(static_cast<CPrintRange*>(r.get())->values().start_id);
        }
        return out;
    }
};

TEST_F(PrintRangesTest, ListTakesRangesAndPassesRowChangesOn)
{
    auto l = list();
    // The two refusals differ: a null pointer is a bad argument, while a layer is a real object
    // that lacks the print-range interface.
    EXPECT_EQ(l->Add(pointer_variant(nullptr)), E_INVALIDARG);
    EXPECT_EQ(l->Add(pointer_variant(layer_unknown())), E_NOINTERFACE);
    auto* a = add(l.get(), 3, 10);
    auto* b = add(l.get(), 20, 30);
    // Both ranges cover rows 0 to 3. An insertion at row 0 shifts them to 1 and 4; checking the
    // header of one and the footer of the other shows that each range was told.
    EXPECT_EQ(l->InsertItem(0), S_OK);
    EXPECT_EQ(a->values().header, 1);
    EXPECT_EQ(b->values().footer, 4);

    // Read back from the list's stream, each range has the list's document.
    const Bytes bytes = saved_init(l.get());
    auto back = list();
    auto in = MemStream::make(bytes);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(back.get())->Load(in.get()), S_OK);
    EXPECT_EQ(starts(back.get()), (std::vector<LONG>{3, 20}));
    ComPtr<IDispatch> item;
    back->Item(1, item.put());
    ComPtr<IUnknown> owner;
    item.query<IPrintRange>()->get_Document(owner.put());
    EXPECT_EQ(owner.get(), document());

    // Let go of the document, the ranges let it go too.
    EXPECT_EQ(back->put_Document(nullptr), S_OK);
    item.query<IPrintRange>()->get_Document(owner.put());
    EXPECT_FALSE(owner);
    EXPECT_EQ(back->put_Document(layer_unknown()), E_NOINTERFACE);
    l->RemoveAll(1);
    back->RemoveAll(1);
}

TEST_F(PrintRangesTest, JsonListIsReadWholeOrNotAtAll)
{
    auto l = list();
    add(l.get(), 3, 10);
    const std::string before = json_text(static_cast<IPrintRanges*>(l.get()));

    Json text = Json::array({range_json(20, 30, 0, 2), range_json(40, 50, 0, 2)});
    // The first element stays valid and only the second lacks a member. A list that added elements
    // while reading would end up holding column 20 here.
    text[1].erase("start");
    EXPECT_EQ(static_cast<IQJson*>(l.get())->SetJson(bstr(text.dump()).get()), E_FAIL);
    EXPECT_EQ(json_text(static_cast<IPrintRanges*>(l.get())), before);
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{3}));

    text[1] = range_json(40, 50, 0, 2);
    EXPECT_EQ(static_cast<IQJson*>(l.get())->SetJson(bstr(text.dump()).get()), S_OK);
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{20, 40}));
    ComPtr<IDispatch> item;
    l->Item(0, item.put());
    ComPtr<IUnknown> owner;
    item.query<IPrintRange>()->get_Document(owner.put());
    EXPECT_EQ(owner.get(), document());

    // An object's values and a single object count as elements; null empties the list.
    Json object = {{"a", range_json(5, 15, 0, 1)}};
    EXPECT_EQ(static_cast<IQJson*>(l.get())->SetJson(bstr(object.dump()).get()), S_OK);
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{5}));
    // Null is a valid text with no elements, so the list is emptied, unlike after a text that
    // cannot be read.
    EXPECT_EQ(static_cast<IQJson*>(l.get())->SetJson(bstr("null").get()), S_OK);
    EXPECT_EQ(json_text(static_cast<IPrintRanges*>(l.get())), "[]");
}

TEST_F(PrintRangesTest, ListRequests)
{
    auto l = list();
    add(l.get(), 3, 10);
    const std::string text = Json::array({range_json(20, 30, 0, 2)}).dump();
    // The rows run in order: the GET sees the range added above, and the POST after it replaces
    // the whole content, leaving only the range that starts at column 20.
    expect_requests(static_cast<IQJson*>(l.get()), text,
                    {
                        {"cur_range", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
                        {"print_ranges", false, S_OK, u"GET-[print_ranges]処理が正常に実行されました(Velta-X64)"},
                        {"print_ranges", true, S_OK, u"POST-[print_ranges]処理が正常に実行されました(Velta-X64)"},
                        {"cur_range", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
                    });
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{20}));
    // The element lacks the required members. The class name is known, so the failure message
    // comes back, and the list keeps its range.
    expect_requests(
        static_cast<IQJson*>(l.get()), "[{}]",
        {{"print_ranges", true, E_FAIL, u"POST-[print_ranges]処理を実行中にエラーが発生しました(Velta-X64)"}});
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{20}));
    l->RemoveAll(1);
}

// CleanUp drops ranges by the two tests shown in RangeTests, against the 100 columns of the scale:
// 20 to 25 is too narrow, and 100 to 110 begins at the limit. Where a dropped range is the
// document's current one, that reference is cleared too.
TEST_F(PrintRangesTest, CleanUpDropsNarrowAndOutlyingRangesAndTheCurrentOne)
{
    auto l = list();
    add(l.get(), 3, 10);
    auto* narrow = add(l.get(), 20, 25);  // five columns
    add(l.get(), 100, 110);               // after the last column
    // narrow is borrowed from the list, so it must not be used once CleanUp has dropped the range.
    doc->current_range = ComPtr<IUnknown>(static_cast<IPrintRange*>(narrow));
    EXPECT_EQ(l->CleanUp(), S_OK);
    EXPECT_EQ(starts(l.get()), (std::vector<LONG>{3}));
    EXPECT_FALSE(doc->current_range);

    // A current range that stays is kept.
    auto* kept = add(l.get(), 30, 40);
    doc->current_range = ComPtr<IUnknown>(static_cast<IPrintRange*>(kept));
    EXPECT_EQ(l->CleanUp(), S_OK);
    EXPECT_TRUE(doc->current_range);
    // The document lets go of the range before the list is emptied, so nothing outlives the test.
    doc->current_range = nullptr;

    auto detached = CPrintRanges::make();
    // Without a document there is no scale to measure against, and the call reports that as an
    // error instead of leaving the list quietly alone.
    EXPECT_EQ(detached->CleanUp(), E_NOINTERFACE);
    l->RemoveAll(1);
}

TEST_F(PrintRangesTest, FindIndexComparesTheStoredPointer)
{
    auto l = list();
    auto* r = add(l.get(), 3, 10);
    SHORT at = 9;
    EXPECT_EQ(l->FindIndex(r->controlling_unknown(), &at), S_OK);
    EXPECT_EQ(at, 0);
    // The same object through another of its interfaces is not found, because no identity query is
    // made. Callers must pass the controlling unknown, as it was added; otherwise the index comes
    // back as -1.
    EXPECT_EQ(l->FindIndex(static_cast<IQJson*>(r), &at), E_INVALIDARG);
    EXPECT_EQ(at, -1);
    l->RemoveAll(1);
}

}  // namespace
}  // namespace schedra_test
