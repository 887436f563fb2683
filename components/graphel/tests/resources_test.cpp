// The two resource forms, read element by element: XML resource documents and JSON extensions.
#include <common/json_helpers.h>
#include <platform/text/convert.h>

#include <nlohmann/json.hpp>

#include "resources.h"
#include "test_util.h"

namespace graphel_test {
namespace {

using graphel::ResourceEntry;

// Checks how the XML and JSON forms of resources become ResourceEntry values handed to a callback,
// and how the amount is summed from them as price times volume. An entry counts when its name
// equals the wanted one or is empty. Tests that touch documents use this fixture, because its base
// initialises COM; the JSON and number tests need none and are plain TESTs. The last tests cover
// the step before, which takes the extension text out of an activity.
class ResourcesTest : public GraphTest {};

TEST(LeadingNumber, ReadsTheNumberAtTheStartAsTheRuntimeDoes)
{
    // Reading stops at the first character that cannot continue the number: "1e" has no exponent
    // digits and stays 1. Full-width digits are not digits here, so that text gives 0, as does one
    // that starts with letters.
    const struct {
        std::u16string_view text;
        double value;
    } cases[] = {
        {u"1500", 1500}, {u"  2.5", 2.5},  {u"-3", -3},  {u"+4e2", 400}, {u"7円", 7},
        {u"", 0},        {u"abc", 0},      {u".5", 0.5}, {u"1e", 1},     {u"１２", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(graphel::LeadingNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST_F(ResourcesTest, EveryResourceElementIsReadInDocumentOrderAndTheUnnamedOnesCountForEveryName)
{
    auto rdom = resource_document(u"<pm:Resource name=\"型枠工\" price=\"100\" volume=\"2\"/>"
                                  u"<pm:Resource name=\"鉄筋工\" price=\"999\" volume=\"9\"/>"
                                  u"<pm:Group><pm:Resource name=\"型枠工\" price=\"50\" volume=\"1.5\" "
                                  u"dailyFlag=\"true\"/></pm:Group>"
                                  u"<pm:Resource price=\"10\" volume=\"3\" dailyFlag=\"TRUE\"/>");
    std::vector<ResourceEntry> seen;
    ASSERT_EQ(graphel::ForEachXmlResource(rdom.get(), [&](const ResourceEntry& e) { seen.push_back(e); }), S_OK);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].name, u"型枠工");
    EXPECT_TRUE(seen[2].daily);
    EXPECT_FALSE(seen[3].daily);  // only the exact text "true" prorates
    EXPECT_EQ(seen[3].name, u"");

    // Two named like the graph's resource and the unnamed one: 100×2 + 50×1.5 + 10×3.
    double amount = -1;
    EXPECT_EQ(graphel::XmlAmount(rdom.get(), {}, u"型枠工", amount), 0);
    EXPECT_DOUBLE_EQ(amount, 305);
    // Names are compared whole, so this shorter one matches neither 型枠工 entry and only the unnamed
    // 10 * 3 counts. The earlier 305 is replaced, not added to.
    EXPECT_EQ(graphel::XmlAmount(rdom.get(), {}, u"型枠", amount), 0);
    EXPECT_DOUBLE_EQ(amount, 30);
}

TEST_F(ResourcesTest, AnObjectThatIsNoDocumentGivesNoAmountAndNoElements)
{
    auto not_a_document = new_graph();
    double amount = 5;
    // An object that is no document is an error even though the JSON beside it would give 2 * 3 =
    // 6: the result is 1 and the amount is set to 0. The JSON is used only when the object is
    // null.
    EXPECT_EQ(graphel::XmlAmount(not_a_document.get(), R"({"resources":[{"price":2,"volume":3}]})", u"x", amount), 1);
    EXPECT_EQ(amount, 0);
    int visited = 0;
    EXPECT_EQ(graphel::ForEachXmlResource(not_a_document.get(), [&](const ResourceEntry&) { ++visited; }), S_FALSE);
    EXPECT_EQ(visited, 0);
    // Without an object the JSON form answers.
    EXPECT_EQ(graphel::XmlAmount(nullptr, R"({"resources":[{"price":2,"volume":3}]})", u"x", amount), 0);
    EXPECT_EQ(amount, 6);
}

TEST(JsonResources, MembersOfTheWrongTypeTakeTheirDefaults)
{
    const std::string text =
        R"({"resources":[{"name":"足場","price":1500,"volume":2.5,"is_daily":true},)"
        R"({"name":7,"price":"3","volume":4,"is_daily":"true"},5]})";
    std::vector<ResourceEntry> seen;
    ASSERT_TRUE(graphel::ForEachJsonResource(text, [&](const ResourceEntry& e) { seen.push_back(e); }));
    // The bare 5 is no object but is still visited, as an entry made of defaults, so a visitor
    // sees one entry per array element.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, u"足場");
    EXPECT_EQ(seen[0].price, 1500);
    EXPECT_TRUE(seen[0].daily);
    EXPECT_EQ(seen[1].name, u"");
    EXPECT_EQ(seen[1].price, 0);
    EXPECT_EQ(seen[1].volume, 4);
    EXPECT_FALSE(seen[1].daily);
    EXPECT_EQ(seen[2].volume, 0);
}

TEST(JsonResources, ATextThatDoesNotParseLeavesTheAmountAsItWas)
{
    // JsonAmount leaves the amount alone both on a failed parse (1) and when there are no
    // resources (0), so the caller has to set a starting value. XmlAmount, by contrast, zeroed it
    // for the wrong object.
    double amount = 7;
    EXPECT_EQ(graphel::JsonAmount("{\"resources\":[", u"x", amount), 1);
    EXPECT_EQ(amount, 7);
    // An extension without "resources" has none.
    EXPECT_EQ(graphel::JsonAmount(R"({"memo":"x"})", u"x", amount), 0);
    EXPECT_EQ(amount, 7);
}

TEST(ActivityJson, OnlyABooleanTrueFlagTakesTheExtension)
{
    // A flag of true without an "extjson" member gives the text "null", not an empty one, so an
    // empty result means that the flag was not taken or the text did not parse.
    const struct {
        const char* json;
        std::string extension;
    } cases[] = {
        {R"({"is_extjson":true,"extjson":{"resources":[{"name":"a"}]}})", R"({"resources":[{"name":"a"}]})"},
        {R"({"is_extjson":"true","extjson":{"resources":[]}})", ""},
        {R"({"is_extjson":false,"extjson":{"resources":[]}})", ""},
        {R"({"extjson":{"resources":[]}})", ""},
        {R"({"is_extjson":true})", "null"},
        {R"({"is_extjson":true,)", ""},
    };
    for (const auto& c : cases) {
        // Widens each char by itself, which is right only while the cases stay ASCII.
        const std::string text = c.json;
        EXPECT_EQ(graphel::ExtensionOfActivityJson(std::u16string(text.begin(), text.end())), c.extension) << c.json;
    }
}

// An activity that gives its extension text alone: the same extension as out of its JSON form,
// which carries the parsed text, or a text that is no JSON (or nests too deep) as a string.
TEST(ActivityJson, TheExtensionTextAloneGivesWhatTheJsonFormGives)
{
    // 600 nested arrays, balanced and otherwise valid, so only the nesting depth can make the
    // parser refuse them.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const std::string cases[] = {
        R"({"resources":[{"name":"足場","price":1500,"volume":2.5,"is_daily":true}]})",
        R"(  { "z" : 1e2 , "a" : [ -0 , 0.1 , 12345678901234567890123 ] }  )",
        "\"text\"",
        "not json {",
        "メモ",
        "[1,]",
        deep,
    };
    for (const std::string& text : cases) {
        // Builds the JSON form by the rule under test: a text the parser discards goes in as a
        // string, any other as its parsed value. dump() writes no spaces and sorts the keys, so
        // the text path has to normalise the second case too and cannot hand back its input.
        const nlohmann::json parsed = common::JsonParse(text);
        const nlohmann::json form = {{"is_extjson", true},
                                     {"extjson", parsed.is_discarded() ? nlohmann::json(text) : parsed}};
        EXPECT_EQ(graphel::ExtensionOfActivityText(platform::utf8_to_utf16(text)),
                  graphel::ExtensionOfActivityJson(platform::utf8_to_utf16(form.dump())))
            << text.substr(0, 80);
    }
}

}  // namespace
}  // namespace graphel_test
