/*
 * Tests the free helpers that carry colours, member objects, backups and alias lists to and from
 * JSON. Member plays a COM object with a JSON face: its text and fail fields set what it answers,
 * and its calls list logs what arrives. PlainObject answers IUnknown alone, so the same helpers
 * also meet an object without that face. A test changes text and fail between calls on one Member,
 * and the log grows until it is cleared, so the order of statements within a test matters.
 */
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <common/testing/json_same.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::testing::same_json;

namespace {

using common::Json;

// A member object that records what reaches its JSON face; every operation can be made to fail.
class Member final : public IQJson {
public:
    // Hands out the pointer without counting, which holds because AddRef and Release keep no count
    // here.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IQJson ? static_cast<IQJson*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The tests keep these objects on the stack, so a Release must never delete; the constant 1
    // keeps callers from seeing a last reference.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // The text is handed out even when fail is set, so a null result in that case has to come from
    // the HRESULT.
    HRESULT GetJson(BSTR* json) override
    {
        *json = platform::bstr_from(text);
        return fail ? E_FAIL : S_OK;
    }
    HRESULT SetJson(BSTR json) override
    {
        // Logged before the result is chosen, so a refused call leaves an entry too.
        calls.push_back("set " + common::BstrToUtf8(json));
        return fail ? E_FAIL : S_OK;
    }
    HRESULT Post(BSTR key, BSTR json, BSTR* status) override
    {
        calls.push_back("post " + common::BstrToUtf8(key) + " " + common::BstrToUtf8(json));
        *status = platform::bstr_from(u"ok");
        return fail ? E_FAIL : S_OK;
    }
    HRESULT Get(BSTR key, BSTR* json, BSTR* status) override
    {
        calls.push_back("get " + common::BstrToUtf8(key));
        *json = platform::bstr_from(text);
        *status = platform::bstr_from(u"ok");
        return fail ? E_FAIL : S_OK;
    }

    std::u16string text = u"{\"a\":1}";
    bool fail = false;
    std::vector<std::string> calls;
};

class PlainObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

TEST(ObjectJson, RgbFromColorJson)
{
    struct Case {
        const char* json;
        // COLORREF keeps red in the low byte, then green, then blue: 10, 20, 30 are 0x0A, 0x14,
        // 0x1E and give 0x1E140A. -1 wraps to 255, and 1.9 loses its fraction.
        COLORREF rgb;
    } cases[] = {
        {R"({"r":256,"g":1,"b":2})", 0x020100},  // components modulo 256
        {R"({"r":10,"g":20,"b":30})", 0x1E140A},
        {R"({"r":-1,"g":0,"b":0})", 0xFF},
        {R"({"r":1.9,"g":0,"b":0})", 1},
        {R"({"r":1,"g":2})", 0},         // a missing member
        {R"({"r":1,"g":"2","b":3})", 0},  // not a number
        {R"([1,2,3])", 0},
        {"null", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::JsonToRgb(Json::parse(c.json)), c.rgb) << c.json;
}

TEST(ObjectJson, MemberJsonPassesThroughTheMembersFace)
{
    Member m;
    EXPECT_TRUE(same_json(common::GetObjectJson(&m), Json::parse(R"({"a":1})")));
    m.text = u"not json";
    EXPECT_TRUE(common::GetObjectJson(&m).is_null());
    // Valid JSON again, so the null below can't be blamed on parsing.
    m.text = u"{}";
    m.fail = true;
    EXPECT_TRUE(common::GetObjectJson(&m).is_null());
    PlainObject plain;
    EXPECT_TRUE(common::GetObjectJson(&plain).is_null());
    EXPECT_TRUE(common::GetObjectJson(nullptr).is_null());

    m.fail = false;
    EXPECT_TRUE(common::SetObjectJson(&m, Json{{"x", "日本"}}));
    EXPECT_EQ(m.calls.back(), R"(set {"x":"日本"})");
    m.fail = true;
    EXPECT_FALSE(common::SetObjectJson(&m, Json::object()));
    EXPECT_TRUE(common::SetObjectJson(nullptr, Json::object())) << "an absent member is no failure";
    EXPECT_TRUE(common::SetObjectJson(&plain, Json::object()));
    // A value that cannot be written (ill-formed UTF-8) fails before the member is called.
    m.fail = false;
    // Emptied so that an empty log afterwards proves the member was not reached.
    m.calls.clear();
    EXPECT_FALSE(common::SetObjectJson(&m, Json(std::string("\xff"))));
    EXPECT_TRUE(m.calls.empty());
}

TEST(ObjectJson, BackupGoesUnderJsonbackup)
{
    Member m;
    EXPECT_TRUE(same_json(common::GetJsonBackup(&m), Json::parse(R"({"a":1})")));
    EXPECT_TRUE(common::SetJsonBackup(&m, Json{{"b", 2}}));
    // Comparing the whole log also shows that the backup travels by Get and Post, with no GetJson
    // or SetJson call beside them.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"get jsonbackup", R"(post jsonbackup {"b":2})"}));
    m.fail = true;
    EXPECT_TRUE(common::GetJsonBackup(&m).is_null());
    EXPECT_FALSE(common::SetJsonBackup(&m, Json{{"b", 2}}));
    PlainObject plain;
    EXPECT_TRUE(common::GetJsonBackup(&plain).is_null());
    EXPECT_TRUE(common::SetJsonBackup(&plain, Json::object()));
}

TEST(ObjectJson, AliasArrayGrowsInCallOrder)
{
    Json list;
    common::MakeKeyAliasArray(u"ForeColor", u"文字色", list);
    common::MakeKeyAliasArray(u"BackColor", u"背景色", list);
    EXPECT_EQ(list.dump(), R"([{"alias":"文字色","key":"ForeColor"},{"alias":"背景色","key":"BackColor"}])");
}

}  // namespace
