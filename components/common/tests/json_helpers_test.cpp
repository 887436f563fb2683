#include <common/json_helpers.h>
#include <common/json_same.h>
#include <common/testing/json_same.h>
#include <platform/com/com_ptr.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using common::testing::same_json;

namespace {

using common::Json;
using platform::Bstr;

// A model object with a request key; its GetJson and SetJson can be made to fail.
class Scale final : public common::IQJsonImpl<Scale> {
public:
    static constexpr std::string_view kJsonRequestKey = "timescale";

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IQJson) {
            *ppv = static_cast<IQJson*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetJson(BSTR* json) override
    {
        if (fail) return E_UNEXPECTED;
        *json = platform::bstr_from(text);
        return S_OK;
    }
    HRESULT SetJson(BSTR json) override
    {
        if (fail) return E_UNEXPECTED;
        text = platform::bstr_view(json);
        return S_OK;
    }

    bool fail = false;
    std::u16string text = u"{\"unit\":1}";
};

// Answers no JSON face.
class Plain final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

TEST(JsonRead, IntFromEveryKindOfValue)
{
    Json j = Json::parse(R"({"f": 2.9, "n": -2.9, "t": true, "s": "2", "u": 4000000000, "big": -1e300, "i": -5})");
    EXPECT_EQ(common::JsonGetInt(j, "f", 7), 2);
    EXPECT_EQ(common::JsonGetInt(j, "n", 7), -2);
    EXPECT_EQ(common::JsonGetInt(j, "t", 7), 1);
    EXPECT_EQ(common::JsonGetInt(j, "s", 7), 7);
    EXPECT_EQ(common::JsonGetInt(j, "u", 7), 7);
    EXPECT_EQ(common::JsonGetInt(j, "big", 7), 7);
    EXPECT_EQ(common::JsonGetInt(j, "i", 7), -5);
    EXPECT_EQ(common::JsonGetInt(j, "missing", 7), 7);
    ASSERT_TRUE(j.contains("missing"));  // the mutable lookup leaves it behind as null
    EXPECT_TRUE(j["missing"].is_null());
}

TEST(JsonRead, BoolStringAndValue)
{
    Json j = Json::parse(R"({"one": 1, "yes": true, "nul": null, "txt": "工程", "obj": {"k": [1,2]}})");
    EXPECT_TRUE(common::JsonGetBool(j, "one", true));
    EXPECT_FALSE(common::JsonGetBool(j, "one", false));
    EXPECT_TRUE(common::JsonGetBool(j, "yes", false));
    EXPECT_EQ(common::JsonGetString(j, "nul", "d"), "d");
    EXPECT_EQ(common::JsonGetString(j, "txt", "d"), "工程");
    EXPECT_TRUE(same_json(common::JsonGetValue(j, "obj"), Json::parse(R"({"k": [1,2]})")));
}

TEST(JsonRead, SourceThatIsNoObject)
{
    Json null_source;  // becomes an empty object first
    EXPECT_EQ(common::JsonGetInt(null_source, "a", 3), 3);
    EXPECT_TRUE(null_source.is_object());
    Json array = Json::array({1, 2});
    EXPECT_EQ(common::JsonGetInt(array, "a", 3), 3);
    EXPECT_EQ(common::JsonGetString(array, "a", "x"), "x");
    EXPECT_TRUE(common::JsonGetValue(array, "a").is_null());
    EXPECT_EQ(array.size(), 2u);
}

TEST(JsonSubObject, ThroughTheJsonFace)
{
    Scale s;
    EXPECT_TRUE(same_json(common::JsonFromSubObject(&s), Json::parse(R"({"unit":1})")));
    EXPECT_EQ(common::SubObjectFromJson(&s, Json::parse(R"({"b": 2, "a": "工"})")), 1);
    EXPECT_EQ(s.text, u"{\"a\":\"工\",\"b\":2}");  // compact, members sorted
    s.fail = true;
    EXPECT_EQ(common::SubObjectFromJson(&s, Json::object()), 0);

    s.fail = false;
    s.text = u"{not json";
    EXPECT_THROW(common::JsonFromSubObject(&s), Json::parse_error);

    Plain p;
    EXPECT_TRUE(common::JsonFromSubObject(&p).is_null());
    EXPECT_TRUE(common::JsonFromSubObject(nullptr).is_null());
    EXPECT_EQ(common::SubObjectFromJson(&p, Json::object()), 1);

    // A string that is no valid UTF-8 cannot be written.
    s.text.clear();
    EXPECT_EQ(common::SubObjectFromJson(&s, Json(std::string("\xFF"))), 0);
}

struct RequestCase {
    const char16_t* key;
    bool fail;
    HRESULT post_hr;
    const char16_t* post_status;
    const char16_t* get_status;
};

TEST(JsonRequest, StatusTextsForEveryOutcome)
{
    const RequestCase cases[] = {
        {u"timescale", false, S_OK, u"POST-[timescale]処理が正常に実行されました(Velta-X64)",
         u"GET-[timescale]処理が正常に実行されました(Velta-X64)"},
        {u"timescale", true, E_FAIL, u"POST-[timescale]処理を実行中にエラーが発生しました(Velta-X64)",
         u"GET-[timescale]処理を実行中にエラーが発生しました(Velta-X64)"},
        {u"TimeScale", false, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)",
         u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
        {u"timescale ", false, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)",
         u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(common::ToUtf8(c.key)));
        Scale s;
        s.fail = c.fail;
        Bstr key(c.key), body(u"{\"unit\":2}");
        Bstr status(u"caller's text");  // replaced and freed
        EXPECT_EQ(s.Post(key, body, status.put()), c.post_hr);
        EXPECT_EQ(status.str(), c.post_status);
        Bstr json;
        Bstr get_status(u"old");
        EXPECT_EQ(s.Get(key, json.put(), get_status.put()), c.post_hr);
        EXPECT_EQ(get_status.str(), c.get_status);
        if (c.post_hr == S_OK) {
            EXPECT_EQ(s.text, u"{\"unit\":2}");
            EXPECT_EQ(json.str(), u"{\"unit\":2}");
        } else {
            EXPECT_EQ(json.get(), nullptr);
        }
    }
}

TEST(JsonRequest, NotConvertibleTextWithAndWithoutKey)
{
    EXPECT_EQ(common::json_status::NotConvertible(u"GET", u"jsonbackup"),
              u"GET-[jsonbackup]処理中にJson変換ができませんでした(Velta-X64)");
    EXPECT_EQ(common::json_status::NotConvertible(u"POST"), u"POST処理中にJson変換ができませんでした(Velta-X64)");
}

TEST(JsonRequest, StatusBstrPassedInIsReplaced)
{
    Scale s;
    BSTR status = SysAllocString(u"to be freed");  // freed by the call (checked under ASan)
    Bstr key(u"timescale"), json;
    EXPECT_EQ(s.Get(key, json.put(), &status), S_OK);
    EXPECT_EQ(platform::bstr_view(status), u"GET-[timescale]処理が正常に実行されました(Velta-X64)");
    SysFreeString(status);
}

}  // namespace

TEST(JsonDepth, TextNestedPastTheBoundIsRefusedBeforeAnyValueIsMade)
{
    const auto nested = [](std::size_t n, char open, char close) {
        return std::string(n, open) + std::string(n, close);
    };
    struct Case {
        const char* what;
        std::string text;
        bool too_deep;
    };
    const Case cases[] = {
        {"256 arrays", nested(256, '[', ']'), false},
        {"257 arrays", nested(257, '[', ']'), true},
        {"40,000 arrays", nested(40000, '[', ']'), true},
        {"objects and arrays mixed",
         [] {
             std::string t;
             for (int i = 0; i < 130; ++i)
                 t += "[{\"a\":";
             t += "1";
             for (int i = 0; i < 130; ++i)
                 t += "}]";
             return t;
         }(),
         true},
        {"brackets inside strings", "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::JsonTooDeep(c.text), c.too_deep);
        if (c.too_deep) {
            EXPECT_TRUE(common::JsonParse(c.text).is_discarded());
            EXPECT_TRUE(common::JsonFromBstr(Bstr(std::u16string(c.text.begin(), c.text.end())).get()).is_discarded());
            EXPECT_THROW(common::JsonParseOrThrow(c.text), common::JsonDepthError);
        }
    }
    EXPECT_EQ(common::JsonParse(nested(256, '[', ']')).dump(), nested(256, '[', ']'));
    // Wide is fine: 10,000 sibling arrays side by side.
    std::string wide = "[";
    for (int i = 0; i < 10000; ++i)
        wide += i ? ",[]" : "[]";
    wide += "]";
    EXPECT_FALSE(common::JsonParse(wide).is_discarded());
}

namespace {

// What the UTF-16 reader must give: the library's value of the text's UTF-8, discarded alike.
void expect_same_reading(std::u16string_view text)
{
    const Json wide = common::JsonParse16(text);
    const Json narrow = common::JsonParse(common::ToUtf8(text));
    ASSERT_EQ(wide.is_discarded(), narrow.is_discarded());
    if (narrow.is_discarded()) return;
    EXPECT_EQ(wide.dump(), narrow.dump());
    // The same kinds of number too: dump() writes 1 and 1u alike.
    EXPECT_TRUE(common::JsonSameValue(wide, narrow));
}

}  // namespace

TEST(JsonParse16, ReadsEveryTextAsTheLibraryReadsItsUtf8)
{
    const std::u16string cases[] = {
        u"{}", u"[]", u"  {\"a\" : [1, 2.5, -3, true, false, null, \"x\"] }\r\n\t", u"\"just a string\"", u"0", u"-0",
        u"1.0", u"1e2", u"1E+2", u"-1.5e-3", u"18446744073709551615", u"18446744073709551616", u"-9223372036854775808",
        u"-9223372036854775809", u"1e400", u"-1e400", u"1e-400", u"{\"b\":1,\"a\":2,\"b\":3}", u"{\"a\":{\"x\":1},\"a\":[2]}",
        u"\"\\u00e9\\u3042\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\"", u"\"\\u0000\"", u"\"\\ud83d\"", u"\"\\ude00\"",
        u"\"\\ud83dx\"", u"\"\\ud83d\\u0041\"", u"\"\\uZZZZ\"", u"\"\\x\"", u"\"工程表 ✓\"", u"\"\U0001F600\"",
        std::u16string(u"\"a") + char16_t(0xD800) + u"b\"", std::u16string(u"\"") + char16_t(0xDC00) + u"\"",
        std::u16string(u"\"") + char16_t(0xDBFF) + char16_t(0xDFFF) + u"\"", u"\"tab\there\"", u"\"line\nbreak\"",
        std::u16string(1, char16_t(0xFEFF)) + u"[1]", u" \xFEFF[1]", std::u16string(u"[1]") + char16_t(0) + u"junk",
        std::u16string(u"[1,") + char16_t(0) + u"]", std::u16string(1, char16_t(0)), u"", u"   ", u"[1,]", u"{\"a\":1,}",
        u"{\"a\"1}", u"{1:2}", u"[01]", u"[1.]", u"[.5]", u"[1e]", u"[-]", u"[+1]", u"tru", u"nul", u"[true false]",
        u"[1] [2]", u"{\"a\":1} x", u"\"open", u"[", u"{", u"{\"a\":", u"[\"\\", u"NaN", u"[Infinity]", u"// x\n1",
        // Past a NUL the text is not read, yet its nesting counts, as for the library's reading.
        std::u16string(u"1 ") + char16_t(0) + std::u16string(300, u'{'), std::u16string(u"[1]") + char16_t(0) + u"[[",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(common::ToUtf8(text));
        expect_same_reading(text);
    }
}

TEST(JsonParse16, AgreesWithTheLibraryOnEveryCutAndChangedCharacterOfADocument)
{
    const std::u16string doc =
        u"{\"acts\":[{\"cost\":1.25,\"days\":3,\"name\":\"基礎\\u0041\",\"n1\":0,\"n2\":-1,\"ok\":true,\"r\":null}],"
        u"\"deep\":[[[{\"e\":1e-3}]]],\"s\":\"a\\\"b\\ud83d\\ude00\"}";
    expect_same_reading(doc);
    const char16_t replacements[] = {u'"', u'\\', u'{', u'}', u'[', u']', u',', u':', u'0', u'-', u'.', u'e', u' ', 0};
    for (std::size_t i = 0; i < doc.size(); ++i) {
        SCOPED_TRACE(i);
        expect_same_reading(std::u16string_view(doc).substr(0, i));
        for (char16_t c : replacements) {
            std::u16string changed = doc;
            changed[i] = c;
            expect_same_reading(changed);
        }
    }
}

TEST(JsonParse16, RefusesTextNestedTooDeeply)
{
    const auto nested = [](int n) { return std::u16string(n, u'[') + std::u16string(n, u']'); };
    EXPECT_FALSE(common::JsonParse16(nested(256)).is_discarded());
    EXPECT_TRUE(common::JsonParse16(nested(257)).is_discarded());
    EXPECT_TRUE(common::JsonParse16(nested(100000)).is_discarded());
}

TEST(JsonParse16, DeferredArraysAreCheckedWholeAndReadElementByElement)
{
    const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() && path[2] == "acts";
    };
    const std::u16string text =
        u"{\"acts\":[1],\"layers\":[{\"acts\":[{\"n\":1},{\"n\":2,\"x\":[3]},4],\"name\":\"L\"},{\"acts\":[]}]}";
    const Json plain = common::JsonParse16(text);
    const Json deferred = common::JsonParse16(text, lists);
    ASSERT_FALSE(deferred.is_discarded());
    // Only the arrays at the path stand deferred; the rest is the plain value.
    EXPECT_TRUE(common::JsonSameValue(deferred["acts"], plain["acts"]));
    EXPECT_TRUE(same_json(deferred["layers"][0]["name"], "L"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Json& list = deferred["layers"][i]["acts"];
        ASSERT_TRUE(common::JsonIsDeferred(list));
        EXPECT_FALSE(common::JsonIsDeferred(plain["layers"][i]["acts"]));
        EXPECT_EQ(common::JsonElementCount(list), plain["layers"][i]["acts"].size());
        Json read = Json::array();
        EXPECT_TRUE(common::JsonForEachElement(list, [&](const Json& e) { return read.push_back(e), true; }));
        EXPECT_TRUE(common::JsonSameValue(read, plain["layers"][i]["acts"]));
    }
    // A visit answering false stops the reading.
    int seen = 0;
    EXPECT_FALSE(common::JsonForEachElement(deferred["layers"][0]["acts"], [&](const Json&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);

    // A deferred array that would not read makes the whole text not read, as without the rule.
    const std::u16string broken[] = {
        u"{\"layers\":[{\"acts\":[{\"n\":1},]}]}",           u"{\"layers\":[{\"acts\":[1e400]}]}",
        u"{\"layers\":[{\"acts\":[\"\\ud800\"]}]}",           u"{\"layers\":[{\"acts\":[{\"n\" 1}]}]}",
        u"{\"layers\":[{\"acts\":[" + std::u16string(300, u'[') + std::u16string(300, u']') + u"]}]}",
    };
    for (const auto& t : broken) {
        SCOPED_TRACE(common::ToUtf8(t));
        EXPECT_TRUE(common::JsonParse16(t).is_discarded());
        EXPECT_TRUE(common::JsonParse16(t, lists).is_discarded());
    }
}

TEST(JsonParse16, ElementsOfADeferredListReadOneByOneAreEachTheirOwnValue)
{
    // Each element is read over the one before: members, nested values and strings of an earlier
    // element must not show through in a later one of another shape.
    const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() && path[2] == "acts";
    };
    const std::u16string text =
        u"{\"layers\":[{\"acts\":[{\"a\":1,\"b\":2,\"c\":3},{\"a\":4},{\"b\":5,\"a\":6},{\"a\":7,\"a\":8,\"d\":9},"
        u"{},{\"a\":{\"x\":1,\"y\":[1,2,3]}},{\"a\":{\"y\":[4]}},{\"a\":{\"y\":[]}},{\"a\":[[1,2],[3]]},{\"a\":[[4]]},"
        u"{\"s\":\"a long string that does not fit in place\"},{\"s\":\"short\"},{\"s\":7},\"text\",[1,{\"a\":1}],"
        u"{\"z\":1,\"a\":2},{\"a\":1,\"b\":2,\"c\":3}]}]}";
    const Json plain = common::JsonParse16(text);
    const Json deferred = common::JsonParse16(text, lists);
    ASSERT_FALSE(plain.is_discarded());
    ASSERT_FALSE(deferred.is_discarded());
    Json read = Json::array();
    EXPECT_TRUE(common::JsonForEachElement(deferred["layers"][0]["acts"], [&](const Json& e) {
        read.push_back(e);
        return true;
    }));
    EXPECT_EQ(read.dump(), plain["layers"][0]["acts"].dump());
    EXPECT_TRUE(common::JsonSameValue(read, plain["layers"][0]["acts"]));
}

TEST(JsonParse16, ObjectsOfADeferredListReadIntoPlacesAnswerWhatTheirMembersAre)
{
    // Each object element's members go into their places straight from the text, over what the
    // element before left there; each place must answer what the plain element's member is
    // (missing, null, repeated, nested, of another name), and every other element is handed on
    // as its value. The same walk over a plain value points the places at the members.
    const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() && path[2] == "acts";
    };
    const std::u16string text =
        u"{\"layers\":[{\"acts\":[{\"a\":1,\"b\":\"long enough not to fit in place\",\"c\":{\"x\":1,\"y\":2}},"
        u"{\"c\":{\"y\":3}},{\"b\":null,\"z\":[1,{\"a\":2}]},{\"a\":1,\"a\":{\"k\":2},\"c\":[1,2]},{},"
        u"{\"c\":1,\"b\":\"s\",\"a\":false},7,[{\"a\":1}],null,{\"\\u0061\":5,\"ab\":6},"
        // Names that start with the expected one, or spell it with an escape, are other names.
        u"{\"ab\":1,\"a\":2,\"bc\":3,\"b\":4,\"c\":5,\"c\":6},{\"a\":1,\"\\u0062\":2,\"c \":3}]}]}";
    const Json plain = common::JsonParse16(text);
    const Json deferred = common::JsonParse16(text, lists);
    ASSERT_FALSE(plain.is_discarded());
    const Json& expected = plain["layers"][0]["acts"];
    static constexpr std::string_view names[] = {"a", "b", "c"};
    for (const Json* list : {&deferred["layers"][0]["acts"], &expected}) {
        SCOPED_TRACE(common::JsonIsDeferred(*list) ? "from the text" : "over the value");
        common::JsonMembers places(names);
        std::size_t at = 0;
        const bool ok = common::JsonForEachObject(
            *list, places,
            [&](const common::JsonMembers& read) {
                const Json& element = expected.at(at++);
                EXPECT_TRUE(element.is_object());
                for (std::size_t i = 0; i < std::size(names); ++i) {
                    SCOPED_TRACE(testing::Message() << "element " << at - 1 << ", member " << names[i]);
                    const auto it = element.find(names[i]);
                    EXPECT_EQ(read.has(i), it != element.end());
                    EXPECT_TRUE(common::JsonSameValue(read[i], it != element.end() ? *it : Json()));
                }
                return true;
            },
            [&](const Json& other) {
                EXPECT_TRUE(common::JsonSameValue(other, expected.at(at++)));
                return true;
            });
        EXPECT_TRUE(ok);
        EXPECT_EQ(at, expected.size());
        // A visit answering false stops the walk.
        at = 0;
        EXPECT_FALSE(common::JsonForEachObject(
            *list, places, [&](const common::JsonMembers&) { return ++at < 2; }, [](const Json&) { return true; }));
        EXPECT_EQ(at, 2u);
    }
}

TEST(JsonParse16, DeferredArraysReadOrFailAsThePlainReadingOnEveryCutAndChangedCharacter)
{
    // The deferred array is only checked when the text is read: strings, escapes, numbers and
    // nesting must fail there exactly where the plain reading fails.
    const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() && path[2] == "acts";
    };
    const std::u16string doc =
        u"{\"layers\":[{\"acts\":[{\"cost\":1.25,\"d\":-30,\"e\":2E+3,\"name\":\"基\\u0041\\ud83d\\ude00\\n\","
        u"\"n\":0,\"x\":[true,false,null,{}],\"k\\\"\":\"\\/\"},7]}]}";
    ASSERT_FALSE(common::JsonParse16(doc, lists).is_discarded());
    const char16_t replacements[] = {u'"', u'\\', u'{', u'}', u'[', u']', u',', u':', u'0', u'-', u'.',
                                     u'e', u'+', u'u', u'd', u' ', u'\n', 0x1F, 0};
    auto same = [&](std::u16string_view text) {
        EXPECT_EQ(common::JsonParse16(text, lists).is_discarded(), common::JsonParse16(text).is_discarded());
    };
    for (std::size_t i = 0; i < doc.size(); ++i) {
        SCOPED_TRACE(i);
        same(std::u16string_view(doc).substr(0, i));
        for (char16_t c : replacements) {
            std::u16string changed = doc;
            changed[i] = c;
            same(changed);
        }
    }
    // Numbers that convert to no finite double, and long ones that do.
    for (const std::u16string& number : std::vector<std::u16string>{u"1e400", u"-1E+999", u"1" + std::u16string(400, u'0'),
                                         u"1" + std::u16string(299, u'0'), u"0." + std::u16string(400, u'1')}) {
        SCOPED_TRACE(common::ToUtf8(number));
        same(u"{\"layers\":[{\"acts\":[" + number + u"]}]}");
    }
}

namespace {

// The elements of a list, read from a deferred array one by one, must be the library's reading's;
// each object's members read into places must answer what a lookup of their names finds.
void expect_same_list_reading(std::u16string_view elements)
{
    static const common::JsonDeferRule lists = [](const std::vector<std::string>& path) {
        return path.size() == 3 && path[0] == "layers" && path[1].empty() && path[2] == "acts";
    };
    const std::u16string text = u"{\"layers\":[{\"acts\":[" + std::u16string(elements) + u"]}]}";
    const Json plain = common::JsonParse(common::ToUtf8(text));
    const Json deferred = common::JsonParse16(text, lists);
    ASSERT_EQ(deferred.is_discarded(), plain.is_discarded());
    if (plain.is_discarded()) return;
    const Json& expected = plain["layers"][0]["acts"];
    Json read = Json::array();
    EXPECT_TRUE(common::JsonForEachElement(deferred["layers"][0]["acts"], [&](const Json& e) {
        read.push_back(e);
        return true;
    }));
    EXPECT_EQ(read.dump(), expected.dump());
    EXPECT_TRUE(common::JsonSameValue(read, expected));

    static constexpr std::string_view names[] = {"a", "aa", "ab", "b", "id", "name", "x", "\xE5\xB7\xA5"};
    // From the text, and over the plain value (where each place is pointed at its member).
    for (const Json* list : {&deferred["layers"][0]["acts"], &expected}) {
        SCOPED_TRACE(list == &expected ? "over the value" : "from the text");
        common::JsonMembers places(names);
        std::size_t at = 0;
        EXPECT_TRUE(common::JsonForEachObject(
            *list, places,
            [&](const common::JsonMembers& members) {
                const Json& element = expected.at(at++);
                for (std::size_t i = 0; i < std::size(names); ++i) {
                    SCOPED_TRACE(names[i]);
                    const auto it = element.find(names[i]);
                    EXPECT_EQ(members.has(i), it != element.end());
                    const Json& member = it != element.end() ? *it : Json();
                    EXPECT_EQ(members[i].dump(), member.dump());
                    EXPECT_TRUE(common::JsonSameValue(members[i], member));
                }
                return true;
            },
            [&](const Json& other) {
                EXPECT_TRUE(common::JsonSameValue(other, expected.at(at++)));
                return true;
            }));
        EXPECT_EQ(at, expected.size());
    }
}

}  // namespace

TEST(JsonParse16, StringsReadAlikeWhereverTheirSpecialCharactersFall)
{
    // Plain runs are taken several characters at a time: an escape, a character beyond ASCII, a
    // surrogate or a character not allowed must count at every place in and around such a step,
    // in values and in names alike.
    const std::u16string specials[] = {
        u"\\\"", u"\\\\", u"\\n", u"\\u3042", u"\\ud83d\\ude00", u"\\ud83d", u"\\q", u"\x7F", u"\x80", u"\u00E9",
        u"工", u"\U0001F600", std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)),
        std::u16string(1, char16_t(0x1F)), u"\t", std::u16string(1, char16_t(0xFFFF)),
    };
    for (const auto& special : specials) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {0, 1, 7, 8, 9}) {
                const std::u16string body = std::u16string(before, u'a') + special + std::u16string(after, u'b');
                SCOPED_TRACE(testing::Message() << common::ToUtf8(special) << " after " << before << ", then " << after);
                expect_same_reading(u"\"" + body + u"\"");
                expect_same_reading(u"{\"" + body + u"\":[\"" + body + u"\"],\"a\":1}");
                expect_same_list_reading(u"{\"" + body + u"\":1,\"name\":\"" + body + u"\"},{\"a\":\"" + body + u"\"}");
            }
        }
    }
}

TEST(JsonParse16, NumbersReadAlikeAtEveryLengthAndForm)
{
    std::vector<std::u16string> numbers = {u"0",   u"-0",   u"7",    u"-7",    u"00",   u"-01",  u"0123", u"1.5",
                                           u"-0.0", u"12e3", u"12E-3", u"1.e3", u"-",    u"--1",  u"1-",   u"0x1F",
                                           u"18446744073709551615",     u"18446744073709551616",
                                           u"-9223372036854775808",     u"-9223372036854775809"};
    // Every length around the end of what a 64-bit integer holds, as it is and with a fraction.
    for (std::size_t digits = 16; digits <= 21; ++digits) {
        for (const std::u16string& n : {std::u16string(digits, u'9'), u"1" + std::u16string(digits - 1, u'0'),
                                        u"9223372036854775807" + std::u16string(digits - 16, u'1')}) {
            numbers.push_back(n);
            numbers.push_back(u"-" + n);
            numbers.push_back(n + u".5");
            numbers.push_back(n + u"e1");
        }
    }
    // Decimals with their point at every place, around the fifteen digits a double holds exactly.
    const std::u16string many = u"98765432109876543";
    for (std::size_t digits = 2; digits <= many.size(); ++digits)
        for (std::size_t point = 1; point < digits; ++point) {
            const std::u16string n = many.substr(0, point) + u"." + many.substr(point, digits - point);
            numbers.push_back(n);
            numbers.push_back(u"-" + n);
        }
    for (const char16_t* n : {u"0.1", u"-0.30000000000000004", u"72000.0", u"0.000", u"-0.5", u"1.0e5", u"00.5",
                              u"1.5.3", u"1.5e", u"0.1234567890123456789"})
        numbers.emplace_back(n);
    for (const auto& n : numbers) {
        SCOPED_TRACE(common::ToUtf8(n));
        expect_same_reading(n);
        expect_same_reading(u"[" + n + u"," + n + u"]");
        expect_same_list_reading(u"{\"id\":" + n + u",\"x\":[" + n + u"]}," + n);
    }
}

TEST(JsonParse16, AValueReadOverAnotherOfAnySignOrKindIsTheLibrarysReading)
{
    // A value is read over the one before it in three places: a member named again, the
    // elements of a deferred list read one by one, and the members of its objects read into
    // their places. Every pair of these, in both orders, in each of those places, must read as
    // the library reads the text, by text and by kind: a negative number put over an unsigned
    // one must not come back as 2^64 + n, nor 1 as 1.0.
    const std::u16string values[] = {
        u"0", u"1", u"40", u"-1", u"-60", u"-0",
        // The longest integers read straight from their digits, and the ends of both kinds.
        u"999999999999999999", u"-999999999999999999", u"9223372036854775807", u"9223372036854775808",
        u"18446744073709551615", u"-9223372036854775807", u"-9223372036854775808",
        // Decimals read straight from their digits, and through the conversion.
        u"0.25", u"-5000.5", u"-0.0", u"1e3", u"-1.5E-3", u"1.7976931348623157e308", u"true", u"false", u"null",
        u"\"s\""};
    for (const auto& x : values) {
        for (const auto& y : values) {
            SCOPED_TRACE(common::ToUtf8(x + u" then " + y));
            const std::u16string elements = x + u"," + y + u",[" + x + u"],[" + y + u"],{\"a\":" + x + u",\"b\":[" + x +
                                            u"]},{\"a\":" + y + u",\"b\":[" + y + u"]},{\"a\":" + x + u",\"a\":" + y +
                                            u"}";
            expect_same_reading(u"{\"a\":" + x + u",\"l\":[" + elements + u"],\"a\":" + y + u"}");
            expect_same_list_reading(elements);
        }
    }
}

TEST(JsonSameValue, TellsNumbersApartByKindAndText)
{
    const auto same = [](const char* a, const char* b) {
        return common::JsonSameValue(Json::parse(a), Json::parse(b));
    };
    EXPECT_TRUE(same(R"({"a":[1,-1,0.5,"x",null,true],"b":{}})", R"({"b":{},"a":[1,-1,0.5,"x",null,true]})"));
    // The library's == takes each of these pairs for one value.
    EXPECT_FALSE(same("-1", "18446744073709551615"));
    EXPECT_FALSE(same("[1]", "[-1]") || same("[1]", "[1.0]") || same("[-0]", "[0]") || same("-0.0", "0.0"));
    EXPECT_FALSE(same(R"({"a":1})", R"({"b":1})") || same("[1]", "[1,1]") || same("{}", "[]"));
    Json signed_one = 1, unsigned_one = 1u;
    EXPECT_FALSE(common::JsonSameValue(signed_one, unsigned_one));
}

// The tests' check names the first place where two values part, and the kind of each number there
// (their texts alone may be alike).
TEST(JsonSameValue, TheTestsCheckNamesWhereAndHowTwoValuesDiffer)
{
    const Json read = Json::parse(R"({"a/b":[1,{"n":5}],"c":2})");
    EXPECT_TRUE(same_json(read, Json::parse(R"({"c":2,"a/b":[1,{"n":5}]})")));
    const auto message = [&](const Json& other) { return std::string(same_json(read, other).message()); };
    EXPECT_NE(message(Json::parse(R"({"a/b":[1,{"n":5.0}],"c":2})")).find(R"(at "/a~1b/1/n": 5 (unsigned) vs 5.0)"),
              std::string::npos);
    EXPECT_NE(message(Json{{"a/b", {1u, {{"n", 5}}}}, {"c", 2u}}).find("5 (unsigned) vs 5 (signed)"),
              std::string::npos);
    EXPECT_NE(message(Json::parse(R"({"a/b":[1]})")).find(R"(at "/a~1b/1": {"n":5} vs (nothing))"), std::string::npos);
    EXPECT_EQ(common::testing::as_read(Json(7)).type(), Json::value_t::number_unsigned);
}

TEST(JsonParse16, MembersFindTheirPlacesByNameInAnyOrder)
{
    // Names that share a start, come out of order, repeat, are written with an escape or are not
    // ASCII must each land in their own place, and no other name in any.
    const std::u16string cases[] = {
        u"{\"a\":1,\"aa\":2,\"ab\":3,\"b\":4,\"id\":5,\"name\":6,\"x\":7,\"工\":8}",
        u"{\"x\":1,\"name\":2,\"b\":3,\"a\":4}",
        u"{\"aaa\":1,\"ab\":2,\"\":3,\"A\":4,\"nam\":5,\"names\":6,\"y\":7,\"a\":8}",
        u"{\"\\u0061\\u0062\":1,\"n\\u0061me\":2,\"\\u5de5\":3,\"x\":4,\"x\":5}",
        u"{\"b\":1,\"a\":2,\"b\":3}",
        u"{\"id\":{\"a\":1,\"id\":[2]},\"name\":{}}",
        u"{}",
    };
    std::u16string all;
    for (const auto& c : cases) {
        SCOPED_TRACE(common::ToUtf8(c));
        expect_same_list_reading(c);
        all += (all.empty() ? u"" : u",") + c;
    }
    // And one after another, each read over the places the one before filled.
    expect_same_list_reading(all);
}

TEST(JsonParse16, DeferredListsNestedToTheLimitReadAsThePlainReading)
{
    // The check of a deferred list keeps its own count of the containers it is in: it must refuse
    // exactly where the plain reading does, in arrays, in objects and in members no place takes.
    for (int n = 245; n <= 258; ++n) {
        SCOPED_TRACE(n);
        const std::u16string arrays = std::u16string(n, u'[') + u"1" + std::u16string(n, u']');
        std::u16string objects;
        for (int i = 0; i < n; ++i)
            objects += u"{\"q\":";
        objects += u"2" + std::u16string(n, u'}');
        expect_same_list_reading(arrays + u"," + objects);
        expect_same_list_reading(u"{\"unknown\":" + arrays + u",\"id\":1}");
        expect_same_list_reading(u"{\"unknown\":" + objects + u",\"id\":1}");
    }
}
