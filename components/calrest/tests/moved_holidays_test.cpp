// The process-wide moved-holiday list: where it is read from, what a missing or malformed
// document gives, and that the shipped list with the shipped default yearly master gives
// exactly the national holidays of Japan.
#include <platform/com/datetime.h>
#include <platform/testing/paths.h>

#include <calrest/calrest.h>
#include <set>
#include <tuple>

#include "master_lib.h"
#include "test_util.h"
#include "year_master.h"

using calrest::CYMaster;
using calrest::CYMasterLib;
using platform::ComPtr;
using namespace calrest_test;

namespace {

using MovedHolidayListTest = CalrestTest;

// Creating a master is what triggers the first read of the process-wide list, so a test that needs
// its own list must register the location before calling this. The check does not end the test: if
// creation fails, the caller still gets the pointer back, empty.
ComPtr<IYMaster> new_master()
{
    ComPtr<IYMaster> m;
    EXPECT_EQ(CYMaster::create_instance(nullptr, IID_IYMaster, m.put_void()), S_OK);
    return m;
}

// Builds the expected path from the source tree rather than asking the library, so comparing it
// with the library's answer is an independent check.
std::u16string shipped_list()
{
    return platform::utf8_to_utf16(platform::testing::source_path(CALREST_SHIPPED_DATA) + "/holidays/happymonday.xml");
}

TEST_F(MovedHolidayListTest, WithoutARegisteredLocationTheShippedListIsRead)
{
    EXPECT_EQ(calrest::moved_holiday_location(), shipped_list());
    auto m = new_master();
    SHORT count = 0;
    ASSERT_EQ(m->get_HappyCount(&count), S_OK);
    // A lower bound is enough here, since the contents are compared with the calendars and with
    // the generator's output further down.
    EXPECT_GT(count, 500);
    SHORT y = 0, mo = 0, d = 0;
    ASSERT_EQ(m->GetHappyMonday(0, &y, &mo, &d), S_OK);
    // Indexes start at 0, so the first entry is 10 January 2000, the second Monday of that month,
    // and the last valid index is count - 1. Together the two lookups pin the range of the list to
    // 2000 through 2050.
    EXPECT_EQ(std::tuple(y, mo, d), std::tuple(SHORT{2000}, SHORT{1}, SHORT{10}));
    ASSERT_EQ(m->GetHappyMonday(count - 1, &y, &mo, &d), S_OK);
    EXPECT_EQ(y, 2050);

    // The data folder can be moved with VELTA_DATA_DIR; a key with an empty value counts as
    // no location.
    setenv("VELTA_DATA_DIR", "/opt/velta/data", 1);
    EXPECT_EQ(calrest::default_moved_holiday_location(), u"/opt/velta/data/holidays/happymonday.xml");
    // The environment is shared by the whole process, so the variable has to go before the next
    // lookup, which expects the shipped path again.
    unsetenv("VELTA_DATA_DIR");
    register_list(u"");
    EXPECT_EQ(calrest::moved_holiday_location(), shipped_list());
}

TEST_F(MovedHolidayListTest, AnUnreadableDocumentGivesAPresentButEmptyList)
{
    // The YearHoliday element is never closed, so this document is not well formed. The next one
    // parses, but it holds no YearHoliday element and so contributes no entries.
    write_file(dir_ / "broken.xml", "<l><YearHoliday date=\"2024-01-08\"></l>");
    write_file(dir_ / "other.xml", "<l><Holiday date=\"2024-01-08\"/></l>");
    const std::u16string locations[] = {path16("missing.xml"), path16("broken.xml"), path16("other.xml"),
                                        u"http://127.0.0.1:9/happymonday.xml"};
    for (const auto& location : locations) {
        SCOPED_TRACE(utf8(location));
        // The list outlives each master. Without this reset, every pass after the first would see
        // the result of the first location and the other cases would go untested.
        calrest::moved_holidays_reset_for_tests();
        register_list(location);
        auto m = new_master();
        // Starting at -1 shows that the call really stored the 0, which a variable already holding
        // 0 could not.
        SHORT count = -1, y = 0, mo = 0, d = 0;
        EXPECT_EQ(m->get_HappyCount(&count), S_OK);
        EXPECT_EQ(count, 0);
        // Index 0 is already past the end of an empty list, which is answered as a bad argument.
        EXPECT_EQ(m->GetHappyMonday(0, &y, &mo, &d), E_INVALIDARG) << "present but empty";
        EXPECT_EQ(m->AddHappyMonday(0, 0, 0), S_OK);
        EXPECT_EQ(m->ReloadHappyMonday(), S_OK);
        // Adding and reloading both report success, yet the list afterwards must still exist and
        // hold no elements.
        ASSERT_TRUE(calrest::moved_holidays());
        EXPECT_TRUE(calrest::moved_holidays()->elements.empty());
    }
    EXPECT_TRUE(ui_->boxes.empty()) << "a missing list is not reported to the user";
}

TEST_F(MovedHolidayListTest, TheListIsLoadedOncePerProcess)
{
    // The document has one entry when the first master is created and two before the second is. A
    // count of 1 from the second master therefore proves that it used the list already in memory.
    write_file(dir_ / "a.xml", R"(<l><YearHoliday date="2024-01-08"/></l>)");
    register_list(path16("a.xml"));
    auto first = new_master();
    write_file(dir_ / "a.xml", R"(<l><YearHoliday date="2024-01-08"/><YearHoliday date="2024-02-12"/></l>)");
    auto second = new_master();
    SHORT count = 0;
    second->get_HappyCount(&count);
    EXPECT_EQ(count, 1) << "a later master does not read the document again";
    // S_FALSE means that a list is already loaded and nothing was read; only the explicit reload
    // replaces it.
    EXPECT_EQ(calrest::LoadMovedHolidays(), S_FALSE);
    EXPECT_EQ(calrest::ReloadMovedHolidays(), S_OK);
    // The first master was created before the reload and still reports 2, so masters look at the
    // shared list and hold no copy of their own.
    first->get_HappyCount(&count);
    EXPECT_EQ(count, 2);
}

// The national holidays (祝日 and the rest days the Act adds) of a year, by hand from the
// official calendars.
struct Year {
    int year;
    std::vector<std::pair<int, int>> days;  // (month, day)
};

// Each row is the complete set for its year, substitute days included: in 2024, 11 February is a
// Sunday, so 12 February is listed too.
const Year kNationalHolidays[] = {
    {2000,
     {{1, 1},
      {1, 10},
      {2, 11},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 20},
      {9, 15},
      {9, 23},
      {10, 9},
      {11, 3},
      {11, 23},
      {12, 23}}},
    // 05-04 is a Sunday and so no bridging holiday (the rule before 2007); 11-23 a Sunday.
    {2003,
     {{1, 1},
      {1, 13},
      {2, 11},
      {3, 21},
      {4, 29},
      {5, 3},
      {5, 5},
      {7, 21},
      {9, 15},
      {9, 23},
      {10, 13},
      {11, 3},
      {11, 23},
      {11, 24},
      {12, 23}}},
    // 05-03 on a Sunday moves its substitute past 05-04 and 05-05; 09-22 bridges.
    {2009,
     {{1, 1},
      {1, 12},
      {2, 11},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {5, 6},
      {7, 20},
      {9, 21},
      {9, 22},
      {9, 23},
      {10, 12},
      {11, 3},
      {11, 23},
      {12, 23}}},
    // The enthronement year: 04-30 to 05-02, 10-22, no Emperor's Birthday.
    {2019, {{1, 1}, {1, 14}, {2, 11}, {3, 21}, {4, 29}, {4, 30}, {5, 1},   {5, 2},   {5, 3},  {5, 4},  {5, 5},
            {5, 6}, {7, 15}, {8, 11}, {8, 12}, {9, 16}, {9, 23}, {10, 14}, {10, 22}, {11, 3}, {11, 4}, {11, 23}}},
    // The Olympic years.
    {2020,
     {{1, 1},
      {1, 13},
      {2, 11},
      {2, 23},
      {2, 24},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {5, 6},
      {7, 23},
      {7, 24},
      {8, 10},
      {9, 21},
      {9, 22},
      {11, 3},
      {11, 23}}},
    {2021,
     {{1, 1},
      {1, 11},
      {2, 11},
      {2, 23},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 22},
      {7, 23},
      {8, 8},
      {8, 9},
      {9, 20},
      {9, 23},
      {11, 3},
      {11, 23}}},
    {2024, {{1, 1},  {1, 8},  {2, 11}, {2, 12}, {2, 23}, {3, 20}, {4, 29},  {5, 3},  {5, 4},  {5, 5},  {5, 6},
            {7, 15}, {8, 11}, {8, 12}, {9, 16}, {9, 22}, {9, 23}, {10, 14}, {11, 3}, {11, 4}, {11, 23}}},
    // 03-20 (the equinox by the formula) is a Sunday.
    {2050,
     {{1, 1},
      {1, 10},
      {2, 11},
      {2, 23},
      {3, 20},
      {3, 21},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 18},
      {8, 11},
      {9, 19},
      {9, 23},
      {10, 10},
      {11, 3},
      {11, 23}}},
};

TEST_F(MovedHolidayListTest, ShippedListAndDefaultYearlyMasterGiveTheNationalHolidays)
{
    // The shipped default library, as the defaults document carries it.
    platform::ComPtr<IXMLDOMDocument> doc;
    ASSERT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const platform::Variant path(platform::utf8_to_utf16(platform::testing::source_path(CALREST_SHIPPED_DATA) +
                                                         "/holidays/holiday_libraries.xml"));
    ASSERT_EQ(doc->load(path.get(), &ok), S_OK);
    // The load call can succeed while the parse fails, so the separate flag has to be checked as
    // well.
    ASSERT_EQ(ok, VARIANT_TRUE);
    auto lib = CYMasterLib::make();
    ASSERT_EQ(lib->LoadDefaultFromXml(doc.get()), S_OK);
    ComPtr<IUnknown> unk;
    ASSERT_EQ(lib->GetDefaultMaster(unk.put()), S_OK);
    auto master = unk.query<IYMaster>();
    ASSERT_TRUE(master);

    std::set<std::tuple<int, int, int>> moved;
    SHORT y = 0, mo = 0, d = 0;
    // The list is walked without asking for its count: the first index past the end returns
    // something other than S_OK and ends the loop.
    for (SHORT i = 0; master->GetHappyMonday(i, &y, &mo, &d) == S_OK; ++i)
        moved.insert({y, mo, d});

    for (const Year& year : kNationalHolidays) {
        SCOPED_TRACE(year.year);
        const std::set<std::pair<int, int>> expected(year.days.begin(), year.days.end());
        std::set<std::pair<int, int>> found;
        // Steps one day at a time until the year changes, so leap years get their 366th day
        // without special handling.
        for (platform::DateTime day(year.year, 1, 1, 0, 0, 0); day.GetYear() == year.year;
             day += platform::DateTimeSpan(1.0)) {
            LONG fixed = 0;
            // The day comes before the month in this call, the reverse of the pairs in the table.
            ASSERT_EQ(
                master->get_IsHoliday(static_cast<SHORT>(day.GetDay()), static_cast<SHORT>(day.GetMonth()), &fixed),
                S_OK);
            // The master's flags carry no year, so they suit only days that are holidays in every
            // year. 23 December is expected in 2000 but not in 2019, so it has to come from the
            // dated list.
            if (fixed || moved.count({year.year, day.GetMonth(), day.GetDay()}))
                found.insert({day.GetMonth(), day.GetDay()});
        }
        // Comparing whole sets catches a surplus holiday as well as a missing one.
        EXPECT_EQ(found, expected);
    }
}

// The shipped files are exactly what the generator writes, so that neither drifts from the
// rules it encodes.
TEST_F(MovedHolidayListTest, ShippedFilesAreThoseTheGeneratorWrites)
{
    const std::string folder = platform::testing::source_path(CALREST_SHIPPED_DATA) + "/holidays";
    // The quotes keep paths with spaces in one piece. The second argument is the test's own
    // folder, where the fresh copies are read back.
    const std::string command = std::string(SUITE_PYTHON) + " '" + folder + "/gen_holidays.py' '" + dir_.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"happymonday.xml", "holiday_libraries.xml"}) {
        SCOPED_TRACE(name);
        const Bytes generated = read_file(dir_ / name);
        // Two empty results would compare equal, so the generated file must first be shown to have
        // content.
        EXPECT_FALSE(generated.empty());
        EXPECT_EQ(generated, read_file(std::filesystem::path(folder) / name));
    }
}

}  // namespace
