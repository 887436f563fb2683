// The stored forms of the time scale: stream (golden bytes, round trip, refused input), storage,
// JSON with the request protocol, and the calendar text.
#include <common/testing/json_same.h>

#include <nlohmann/json.hpp>

#include "test_util.h"

using common::testing::same_json;

namespace chrono_test {
namespace {

using Json = nlohmann::json;

// EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and so can't
// stand in a function that returns one. A failing GetJson is recorded and the test goes on with
// whatever text came back.
std::string json_text(CQTimeScale* ts)
{
    platform::Bstr text;
    EXPECT_EQ(ts->GetJson(text.put()), S_OK);
    return common::BstrToUtf8(text.get());
}

std::string xml_text(CQTimeScale* ts)
{
    platform::Bstr text;
    EXPECT_EQ(ts->GetXml(text.put()), S_OK);
    return common::BstrToUtf8(text.get());
}

// Day axis 2024-01-01 over 3 days, project 01-01 to 01-03, no masters, a forced holiday at
// slot 2 and the default day pattern.
class PersistTest : public TimeScaleTest {
protected:
    // Builds the same small object anew for each test. On this axis one slot is one day, so slot 2
    // is 2024-01-03. Tests that compare with expected_bytes rely on exactly these values.
    void SetUp() override
    {
        TimeScaleTest::SetUp();
        ts_ = day_axis(date(2024, 1, 1), 3);
        ts_->put_ProjectStartDate(date(2024, 1, 1));
        ts_->put_ProjectEndDate(date(2024, 1, 3));
        ts_->put_IsHoliday(2, 1);
    }

    // The stream image of the object that SetUp builds, with the flags word left to the caller. It
    // comes to 487 bytes, and the offsets kUnitAt to kHolidayCountAt below point into it, so a
    // change of field order or width here must be carried over to them.
    static Bytes expected_bytes(int flags)
    {
        Bytes b;
        le16(b, flags);
        le32(b, 0);  // day unit
        le16(b, 1);
        le64f(b, 45292.0);  // 2024-01-01
        le64f(b, 45292.0);
        // Dates are day numbers: 45292 + 2 = 45294, which is 2024-01-03, the project end.
        le64f(b, 45294.0);
        // Days first, then slots. They are equal here because a one-day slot gives one slot per
        // day; kDaysAt (32) and kUnitsAt (36) tell them apart.
        le32(b, 3);
        le32(b, 3);
        b.insert(b.end(), 372, 0);  // an empty yearly master
        // kHolidayCountAt counts this word together with the 372 bytes before it, which makes its
        // 374.
        le16(b, 0);
        b.insert(b.end(), 35, 0);  // an empty weekly master
        // The override list: a 16-bit count, then one 32-bit number per record. A forced holiday
        // is stored as its plain slot number, here 2.
        le16(b, 1);
        le32(b, 2);
        le16(b, 1);  // one day pattern from slot 0: 08:00 and 13:00, four hours each
        le32(b, 0);
        le16(b, 2);
        le16(b, 8);
        le16(b, 0);
        // Lengths are fractions of a day, so four hours are 4 / 24 = 0.1666...
        le64f(b, 4 / 24.0);
        le16(b, 13);
        le16(b, 0);
        le64f(b, 4 / 24.0);
        return b;
    }

    ComPtr<CQTimeScale> ts_;
};

// Pins the stored layout byte for byte. Switching on the moved holidays may change nothing but bit
// 0x0100 of the flags word.
TEST_F(PersistTest, StreamGoldenBytes)
{
    EXPECT_EQ(saved_bytes(ts_.get()), expected_bytes(0x0001));
    ts_->put_IsHappy(1);
    EXPECT_EQ(saved_bytes(ts_.get()), expected_bytes(0x0101));
    ULARGE_INTEGER size{};
    ASSERT_EQ(ts_->GetSizeMax(&size), S_OK);
    // GetSizeMax has to give the exact size of the image here, not just an upper bound.
    EXPECT_EQ(size.QuadPart, expected_bytes(0x0101).size());
}

// Saves an object that differs from a fresh one in masters, overrides, switch and day pattern,
// loads it into a new object and compares the second save with the first. The checks after that
// look at single values, so that a fault shared by Save and Load would still show.
TEST_F(PersistTest, StreamRoundTripWithMasters)
{
    auto week = weekend_master();
    auto year = year_master({{1, 2}});
    ASSERT_EQ(ts_->CreateFromDays(date(2024, 1, 1), 10, year.get(), week.get(), 0, 1), S_OK);
    ts_->put_IsHoliday(5, 0);  // Saturday forced to work
    ts_->put_IsHappy(1);
    // Half a day instead of the default four hours, so a load that merely kept the default pattern
    // would fail the check below.
    ts_->hour_list()[0].cells[1].length = platform::DateTimeSpan(0.5);
    const Bytes bytes = saved_bytes(ts_.get());

    auto loaded = make_scale();
    auto stream = MemStream::make(bytes);
    ASSERT_EQ(loaded->Load(stream.get()), S_OK);
    // Load must stop right behind its own data, because a container may have stored something else
    // next in the same stream.
    EXPECT_EQ(stream->position(), bytes.size());
    EXPECT_EQ(saved_bytes(loaded.get()), bytes);
    EXPECT_EQ(loaded->IsDirty(), S_OK);  // a load rebuilds and marks the object changed
    // The load applies the moved holidays of the switch that was stored: 2024-01-08 too.
    ts_->_updateHoliday();
    EXPECT_EQ(loaded->xref_table(), ts_->xref_table());
    LONG moved = 0;
    // Slot 7 is Monday 2024-01-08. Neither the weekend master nor the yearly entry for January 2
    // covers it, so a 1 here can come only from the moved holidays.
    loaded->get_IsHoliday(7, &moved);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(loaded->hour_list()[0].cells[1].length.GetTotalDays(), 0.5);
    LONG v = -1;
    loaded->get_IsHoliday(1, &v);  // 2024-01-02 from the yearly master
    EXPECT_EQ(v, 1);
    loaded->get_IsHoliday(5, &v);
    EXPECT_EQ(v, 0);
    loaded->get_IsHappy(&v);
    EXPECT_EQ(v, 1);
}

// Offsets into the golden image of the fields that a reader must check.
constexpr std::size_t kUnitAt = 2, kScaleAt = 6, kDaysAt = 32, kUnitsAt = 36, kHolidayCountAt = 40 + 374 + 35;

// One damaged copy of the golden image: the bytes overwrite it from offset at, and its length
// stays the same. Unit (4 bytes) and length (2 bytes) are neighbours, so six bytes at kUnitAt
// replace both. Values are little-endian: 0x40, 0x9C is 0x9C40 = 40000.
struct BadStream {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};

TEST_F(PersistTest, RefusedStreamsLeaveTheObjectAsItWas)
{
    const Bytes good = expected_bytes(0x0001);
    const BadStream cases[] = {
        {"unit 5", kUnitAt, {5, 0, 0, 0}},
        {"hour slots of 0 hours", kUnitAt, {1, 0, 0, 0, 0, 0}},
        {"hour slots of 30 hours", kUnitAt, {1, 0, 0, 0, 30, 0}},
        {"minute slots of 61 minutes", kUnitAt, {2, 0, 0, 0, 61, 0}},
        {"day slots of 0 days", kScaleAt, {0, 0}},
        {"40000 days", kDaysAt, {0x40, 0x9C, 0, 0}},
        {"negative days", kDaysAt, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"50000 slots", kUnitsAt, {0x50, 0xC3, 0, 0}},
        {"negative override count", kHolidayCountAt, {0xFF, 0xFF}},
    };
    // The target differs from the image in start date and length, so a load that failed halfway
    // and left some fields behind would show in its saved bytes.
    auto ts = day_axis(date(2030, 5, 5), 7);
    const Bytes before = saved_bytes(ts.get());
    for (const auto& c : cases) {
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        auto stream = MemStream::make(bad);
        EXPECT_TRUE(FAILED(ts->Load(stream.get()))) << c.what;
        EXPECT_EQ(saved_bytes(ts.get()), before) << c.what;
    }
    // Every truncation fails.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        auto stream = MemStream::make(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(ts->Load(stream.get()), STG_E_READFAULT) << n;
    }
    EXPECT_EQ(saved_bytes(ts.get()), before);
    // A stream's own error is passed on.
    auto failing = MemStream::make(good);
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(ts->Load(failing.get()), STG_E_ACCESSDENIED);
}

// Every unit and length an object can hold is read back: the day unit keeps the length it had
// when the unit was switched, and a term may have asked for 5-minute slots.
TEST_F(PersistTest, WorkableLengthsOutsideTheSetterListLoad)
{
    // Ends up with day slots of length 2: the length set for hours survives the switch back to
    // days, although scale_allowed refuses 2 for the day unit.
    auto switched = day_axis(date(2024, 1, 1), 10);
    ASSERT_EQ(switched->put_TimeUnit(1), S_OK);
    ASSERT_EQ(switched->put_TimeScale(2), S_OK);
    ASSERT_EQ(switched->put_TimeUnit(0), S_OK);
    auto five = make_scale();
    ASSERT_EQ(five->CreateFromDays(date(2024, 1, 1), 2, nullptr, nullptr, 2, 5), S_OK);
    for (CQTimeScale* source : {switched.get(), five.get()}) {
        const Bytes bytes = saved_bytes(source);
        auto loaded = make_scale();
        auto stream = MemStream::make(bytes);
        ASSERT_EQ(loaded->Load(stream.get()), S_OK);
        EXPECT_EQ(saved_bytes(loaded.get()), bytes);
        auto from_json = make_scale();
        ASSERT_EQ(from_json->SetJson(bstr(json_text(source)).get()), S_OK);
        // The four start values differ pairwise between loaded and expected, so getters that wrote
        // nothing could not make the comparisons pass.
        SHORT unit = -1, scale = -1, expected_unit = -2, expected_scale = -2;
        from_json->get_TimeUnit(&unit);
        from_json->get_TimeScale(&scale);
        source->get_TimeUnit(&expected_unit);
        source->get_TimeScale(&expected_scale);
        EXPECT_EQ(unit, expected_unit);
        EXPECT_EQ(scale, expected_scale);
        EXPECT_EQ(from_json->xref_table(), loaded->xref_table());
    }
}

TEST_F(PersistTest, WriteErrorsArePassedOn)
{
    auto stream = MemStream::make();
    stream->fail_with = STG_E_MEDIUMFULL;
    EXPECT_EQ(ts_->Save(stream.get(), TRUE), STG_E_MEDIUMFULL);
}

TEST_F(PersistTest, JsonForm)
{
    Json j = Json::parse(json_text(ts_.get()));
    EXPECT_TRUE(same_json(j["is_happy"], false));
    EXPECT_TRUE(same_json(j["timeunit"], 0u));
    EXPECT_TRUE(same_json(j["scale"], 1u));
    EXPECT_TRUE(same_json(j["days"], 3u));
    EXPECT_TRUE(same_json(j["units"], 3u));
    EXPECT_TRUE(same_json(j["start"],
                          (Json{{"year", 2024u}, {"month", 1u}, {"day", 1u}, {"hour", 0u}, {"min", 0u}, {"sec", 0u}})));
    EXPECT_TRUE(same_json(j["prj_end"]["day"], 3u));
    EXPECT_TRUE(j["ymaster"].is_null());
    EXPECT_TRUE(j["wmaster"].is_null());
    EXPECT_TRUE(same_json(j["holidaylist"], Json::parse(R"([{"id":2}])")));
    EXPECT_TRUE(
        same_json(j["hourlist"], Json::parse(R"([{"id":0,"worktimes":[{"hour":8,"min":0,"timespan":0.16666666666666666},
                                             {"hour":13,"min":0,"timespan":0.16666666666666666}]}])")));
    // An empty list is written as null.
    ts_->put_IsHoliday(2, 0);
    // The lists are emptied through their accessors, which hand out the object's own storage, so
    // the next GetJson sees them empty.
    ts_->holiday_list().clear();
    ts_->hour_list().clear();
    j = Json::parse(json_text(ts_.get()));
    EXPECT_TRUE(j["holidaylist"].is_null());
    EXPECT_TRUE(j["hourlist"].is_null());
}

TEST_F(PersistTest, JsonRoundTrip)
{
    auto week = weekend_master();
    auto year = year_master({{1, 3}});
    // Six-hour slots, four to a day. Slot 3 is January 1, 18:00; slot 8 is January 3, 00:00, a
    // holiday in the yearly master that the override below forces to work.
    ASSERT_EQ(ts_->CreateFromDays(date(2024, 1, 1), 10, year.get(), week.get(), 1, 6), S_OK);
    ts_->put_IsHoliday(3, 1);
    ts_->put_IsHoliday(8, 0);
    ts_->put_IsHappy(1);
    const std::string text = json_text(ts_.get());
    auto loaded = make_scale();
    ASSERT_EQ(loaded->SetJson(bstr(text).get()), S_OK);
    // The right side is the source text parsed and dumped again, so the loaded object's text must
    // match the JSON library's own compact form as well as the content.
    EXPECT_TRUE(json_text(loaded.get()) == Json::parse(text).dump());
    ts_->_updateHoliday();
    EXPECT_EQ(loaded->xref_table(), ts_->xref_table());
    EXPECT_EQ(loaded->IsDirty(), S_OK);
}

// Shows which gaps SetJson fills and which records it skips: a missing switch counts as on, a
// missing yearly master is created, and list records without a usable id are left out without
// failing the load.
TEST_F(PersistTest, JsonDefaultsAndDroppedRecords)
{
    Json j = Json::parse(json_text(ts_.get()));
    j.erase("is_happy");
    j.erase("ymaster");
    // Slot 0 forced to work is n = -1, the value that stands for a missing id: it is dropped.
    j["holidaylist"] = Json::parse(R"([{"id":-1},{"id":1},{"x":4}])");
    j["hourlist"] = Json::parse(R"([{"id":0,"worktimes":{"hour":7}},{"id":2},{"worktimes":[]}])");
    auto loaded = make_scale();
    ASSERT_EQ(loaded->SetJson(bstr(j.dump()).get()), S_OK);
    LONG happy = 0;
    loaded->get_IsHappy(&happy);
    EXPECT_EQ(happy, 1);
    ASSERT_EQ(loaded->holiday_list().size(), 1u);
    EXPECT_EQ(loaded->holiday_list()[0].n, 1);
    // Of the three records the last has no id and is dropped. The second has an id but no
    // worktimes and stays, with an empty pattern.
    ASSERT_EQ(loaded->hour_list().size(), 2u);
    ASSERT_EQ(loaded->hour_list()[0].cells.size(), 1u);  // a single object counts as one cell
    EXPECT_EQ(loaded->hour_list()[0].cells[0].hour, 7);
    EXPECT_EQ(loaded->hour_list()[0].cells[0].length.GetTotalDays(), 1.0);  // no timespan: a whole day
    EXPECT_TRUE(loaded->hour_list()[1].cells.empty());
    // A missing yearly master comes back as a new one without flags, with the moved holidays.
    ComPtr<IYMaster> year;
    ASSERT_EQ(loaded->QueryInterface(IID_IYMaster, year.put_void()), S_OK);
    SHORT moved = 0;
    year->get_HappyCount(&moved);
    EXPECT_GT(moved, 0);
    // Starts at 1 so that the expected 0 must really have been written by the call.
    LONG flag = 1;
    year->get_IsHoliday(1, 1, &flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(PersistTest, RefusedJsonLeavesTheObjectAsItWas)
{
    const std::string good = json_text(ts_.get());
    const char* const edits[] = {
        R"({"scale":null})", R"({"scale":-1})",   R"({"scale":0})",      R"({"timeunit":1,"scale":25})",
        R"({"timeunit":7})", R"({"start":null})", R"({"prj_end":null})", R"({"days":0})",
        R"({"days":40000})", R"({"units":0})",    R"({"units":99999})",  R"({"wmaster":{"data":"AAAA"}})",
    };
    auto ts = day_axis(date(2030, 5, 5), 7);
    const std::string before = json_text(ts.get());
    for (const char* edit : edits) {
        Json j = Json::parse(good);
        // In a merge patch a null removes the key, so the edits with null test a missing member,
        // while the others replace its value.
        j.merge_patch(Json::parse(edit));
        EXPECT_EQ(ts->SetJson(bstr(j.dump()).get()), E_FAIL) << edit;
        EXPECT_EQ(json_text(ts.get()), before) << edit;
    }
    EXPECT_EQ(ts->SetJson(bstr("{not json").get()), E_FAIL);
    // Valid JSON, but an array at the top instead of an object.
    EXPECT_EQ(ts->SetJson(bstr("[1,2]").get()), E_FAIL);
    EXPECT_EQ(json_text(ts.get()), before);
}

TEST_F(PersistTest, RequestProtocol)
{
    platform::Bstr json, status;
    ASSERT_EQ(ts_->Get(bstr("timescale").get(), json.put(), status.put()), S_OK);
    EXPECT_TRUE(common::BstrToUtf8(json.get()) == json_text(ts_.get()));
    EXPECT_EQ(common::BstrToUtf8(status.get()), "GET-[timescale]処理が正常に実行されました(Velta-X64)");

    auto other = make_scale();
    ASSERT_EQ(other->Post(bstr("timescale").get(), json.get(), status.put()), S_OK);
    // The loaded object has new masters of its own; everything else is the same.
    Json posted = Json::parse(json_text(other.get())), sent = Json::parse(json_text(ts_.get()));
    for (const char* key : {"ymaster", "wmaster"}) {
        posted.erase(key);
        sent.erase(key);
    }
    EXPECT_TRUE(same_json(posted, sent));
    // The payload is the one just accepted, so the class name alone causes the failure, and the
    // status text says so. The next call has a known class with an empty object and gets the text
    // for an error during processing instead.
    EXPECT_EQ(other->Post(bstr("draw_attr").get(), json.get(), status.put()), E_FAIL);
    EXPECT_EQ(common::BstrToUtf8(status.get()), "POST処理で定義されていないクラスが指定されました(Velta-X64)");
    EXPECT_EQ(other->Post(bstr("timescale").get(), bstr("{}").get(), status.put()), E_FAIL);
    EXPECT_EQ(common::BstrToUtf8(status.get()), "POST-[timescale]処理を実行中にエラーが発生しました(Velta-X64)");
}

// Attribute values are written without quotes, and the override at slot 2 appears as its date. The
// text is output only, as SetXml accepts input and leaves the object alone.
TEST_F(PersistTest, CalendarText)
{
    EXPECT_EQ(xml_text(ts_.get()), "<Calendar unit=day scale=1>\n"
                                   "<HolidayExceptions>\n"
                                   "<HolidayException date=2024-01-03 holiday=true />\n"
                                   "</HolidayExceptions>\n"
                                   "</Calendar>");
    // Storing a text does nothing.
    EXPECT_EQ(ts_->SetXml(bstr("<x/>").get()), S_OK);
    EXPECT_EQ(xml_text(ts_.get()).substr(0, 9), "<Calendar");
}

// On an hour axis slot 33 is 24 + 9, so 09:00 on January 2. Forcing a holiday on an hour that is
// idle anyway gives no line, so four calls leave three exceptions. They come out in slot order
// (31, 33, 57), not in call order, and carry the date without the hour.
TEST_F(PersistTest, CalendarTextOfAnHourAxisWithMasters)
{
    auto week = weekend_master();
    auto year = year_master({});
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 1, 1), 3, year.get(), week.get(), 1, 1), S_OK);
    ts->put_IsHoliday(30, 1);  // day 2, 06:00 (idle) stays as it is
    ts->put_IsHoliday(33, 1);  // day 2, 09:00
    ts->put_IsHoliday(31, 0);  // day 2, 07:00
    ts->put_IsHoliday(57, 1);  // day 3, 09:00
    const std::string text = xml_text(ts.get());
    EXPECT_EQ(text.substr(0, 29), "<Calendar unit=hour scale=1>\n");
    platform::Bstr year_text, week_text;
    ComPtr<IQXml> face;
    ASSERT_EQ(ts->QueryInterface(IID_IYMaster, face.put_void()) == S_OK ? S_OK : E_FAIL, S_OK);
    ComPtr<IUnknown> held;
    // The expected text takes each master's part from that master's own GetXml. The test thus
    // fixes where the parts stand, yearly before weekly and each on its own lines, but not what
    // the masters write.
    ts->get_YearMaster(held.put());
    held->QueryInterface(IID_IQXml, face.put_void());
    face->GetXml(year_text.put());
    ts->get_WeekMaster(held.put());
    held->QueryInterface(IID_IQXml, face.put_void());
    face->GetXml(week_text.put());
    EXPECT_EQ(text, "<Calendar unit=hour scale=1>\n" + common::BstrToUtf8(year_text.get()) + "\n" +
                        common::BstrToUtf8(week_text.get()) + "\n" +
                        "<HolidayExceptions>\n"
                        "<HolidayException date=2024-01-02 holiday=false />\n"
                        "<HolidayException date=2024-01-02 holiday=true />\n"
                        "<HolidayException date=2024-01-03 holiday=true />\n"
                        "</HolidayExceptions>\n"
                        "</Calendar>");
}

}  // namespace
}  // namespace chrono_test
