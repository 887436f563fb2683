// The calendar set's JSON form.
#include <common/testing/json_same.h>

#include <nlohmann/json.hpp>

#include <set>

#include "test_util.h"

using common::testing::same_json;

namespace presetta_test {
namespace {

using Json = nlohmann::json;
using SetJsonTest = PresettaTest;

// Checks the calendar set's JSON form in both directions: sets filled through their setters are
// read back as parsed JSON, and hand-written texts are given to SetJson and judged by the state
// they leave. keys_of reduces an object to its key names, so that a missing key and a surplus one
// both fail a comparison. Loading drops single unusable rows, but an unusable text as a whole is
// refused and changes nothing.
std::set<std::string> keys_of(const Json& j)
{
    std::set<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.insert(it.key());
    return out;
}

Json json_value_of(CQCalSet& set)
{
    return Json::parse(json_of(static_cast<IQJson*>(&set)));
}

TEST_F(SetJsonTest, TheJsonFormHasExactlyItsKeys)
{
    auto set = set_with({{9, "%d日目"}, {2, "%mm月"}});
    set->put_BaseMode(0, 3);
    set->put_BaseDate(0, 45000.0);
    set->put_DateLine1(9);
    set->put_BaseMode(QCALSET_LINE1, 3);
    set->put_BaseDate(QCALSET_LINE1, 45001.0);
    // A COLORREF holds red in its lowest byte, so 0x0000FF comes out as r 255.
    set->put_DateLine2_Color(0x0000FF);
    set->put_DisplayMode(3);
    const Json j = json_value_of(*set);
    EXPECT_EQ(keys_of(j), (std::set<std::string>{"dm_proj", "list", "dline1", "dline2", "line1_color", "line2_color",
                                                 "line1", "line2", "line1_base", "line1_date", "line2_base"}));
    EXPECT_TRUE(same_json(j["dm_proj"], 3u));
    EXPECT_TRUE(same_json(j["dline1"], 9u));
    // A line that was never set is written as -1 instead of being left out.
    EXPECT_TRUE(same_json(j["dline2"], -1));
    EXPECT_TRUE(same_json(j["line2_color"], Json({{"r", 255u}, {"g", 0u}, {"b", 0u}})));
    // Day 45001 counted from 30 December 1899 is 16 March 2023.
    EXPECT_TRUE(same_json(j["line1_date"]["year"], 2023u));
    ASSERT_EQ(j["list"].size(), 2u);
    EXPECT_EQ(keys_of(j["list"][0]), (std::set<std::string>{"id", "name", "format", "mode", "date"}));
    EXPECT_EQ(keys_of(j["list"][1]), (std::set<std::string>{"id", "name", "format", "mode"}));
    EXPECT_TRUE(same_json(j["list"][0]["name"], "累積日"));
    EXPECT_TRUE(same_json(j["line2"]["width"], 5u));

    // Read back into another set, the text is the same.
    auto other = make_set();
    ASSERT_EQ(other->SetJson(bstr(j.dump()).get()), S_OK);
    EXPECT_TRUE(same_json(json_value_of(*other), j));
    // Loading is not an edit: the set is clean afterwards.
    EXPECT_EQ(other->IsDirty(), S_FALSE);
}

TEST_F(SetJsonTest, RowsWithoutKindFormatOrTheirDateAreDropped)
{
    auto set = make_set();
    // The first and the last row are complete and stay. Between them are an empty format, a
    // missing id, and mode 3 with its date missing or null.
    const char* text = R"({"dm_proj": 1, "list": [
        {"id": 7, "name": "日", "format": "%dd", "mode": 0},
        {"id": 2, "name": "月", "format": "", "mode": 0},
        {"name": "x", "format": "%d"},
        {"id": 9, "name": "累積日", "format": "%d", "mode": 3},
        {"id": 9, "name": "累積日", "format": "%d", "mode": 3, "date": null},
        {"id": 10, "name": "名前", "format": "%d", "mode": 3,
         "date": {"year": 2024, "month": 4, "day": 1, "hour": 0, "min": 0, "sec": 0}}]})";
    ASSERT_EQ(set->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"7:%dd:0", "10:%d:0"}));
    // The stored name is kept, whatever the kind.
    EXPECT_EQ(utf8(set->state().rows[1].name), "名前");
    // The base mode is not part of the rows_of text, whose last figure is the row's line flag, so
    // it is read from the state.
    EXPECT_EQ(set->state().rows[1].base_mode, 3);
    EXPECT_EQ(set->state().display_mode, 1);
    // The text has no dline1, which leaves the line without a kind.
    EXPECT_EQ(set->state().line_kind[0], -1);
}

TEST_F(SetJsonTest, RefusedTextsLeaveTheSetAsItWas)
{
    // In order: no JSON at all, a missing list, a null list, a base of 3 without a date, the same
    // with a null date, and a line style out of range.
    const char* cases[] = {
        "not json",
        R"({"dm_proj": 2})",
        R"({"list": null})",
        R"({"list": [], "line1_base": 3})",
        R"({"list": [], "line2_base": 3, "line2_date": null})",
        R"({"list": [], "line1": {"style": 99, "width": 2}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The set starts with a row so that a half-finished load, such as a cleared list, would
        // change the text compared below.
        auto set = set_with({{7, "%dd"}});
        const std::string before = json_of(static_cast<IQJson*>(set.get()));
        EXPECT_EQ(set->SetJson(bstr(text).get()), E_FAIL);
        EXPECT_EQ(json_of(static_cast<IQJson*>(set.get())), before);
    }
}

TEST_F(SetJsonTest, RequestsDoNothingAndSucceed)
{
    auto set = set_with({{7, "%dd"}});
    platform::Bstr status, json;
    EXPECT_EQ(set->Post(bstr("jsonbackup").get(), bstr("{}").get(), status.put()), S_OK);
    EXPECT_EQ(set->Get(bstr("jsonbackup").get(), json.put(), status.put()), S_OK);
    // The row is still there, so the posted {} was not loaded as a set.
    EXPECT_EQ(rows_of(*set).size(), 1u);
}

}  // namespace
}  // namespace presetta_test
