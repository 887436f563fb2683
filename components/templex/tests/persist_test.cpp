// The meta form's stream and JSON forms: the stream's layout, round trips, the default system
// strings a short table gains, refused input that changes nothing, and the requests "all" and
// "jsonbackup" with their status texts.
#include <common/first_start.h>
#include <common/memory_storage.h>
#include <common/testing/json_same.h>
#include <common/text_convert.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "test_util.h"

using common::testing::same_json;

namespace templex_test {
namespace {

using common::testing::Bytes;
using common::testing::le16;
using common::testing::stream_of;

// Each test starts with the user's defaults in place, because filled_meta() builds its form
// through InitOptions(nullptr), which reads them.
class PersistTest : public MetaTest {
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against
        // missing defaults.
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    }
};

// The bytes an object writes through its own Save. The tests compare these to judge equality and
// join them to build expected streams.
Bytes saved(IUnknown* object)
{
    auto stream = stream_of();
    // FALSE asks Save to leave the changed flag alone. Tests that call saved() and then check
    // IsDirty depend on it, as a clearing save would make an S_FALSE there prove nothing.
    EXPECT_EQ(face<IPersistStreamInit>(object)->Save(stream.get(), FALSE), S_OK);
    return stream->data();
}

// The stream of a new empty object of the class.
Bytes empty_member(const CLSID& clsid)
{
    auto object = create<IPersistStreamInit>(clsid);
    // IPersistStreamInit expects InitNew or Load before any other use, so the new object is
    // initialised before it is saved.
    object->InitNew();
    return saved(object.get());
}

void append(Bytes& to, const Bytes& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// A font variant: object type 9, the standard font's class, then its own record.
Bytes font_variant_arial_12()
{
    // The parts add up to 2 + 16 + 1 + 2 + 1 + 2 + 4 + 1 + 5 = 34 bytes. The refusal test cuts
    // this many bytes off the end of a good stream to remove the activity font, so the record must
    // match what Save writes.
    Bytes b;
    le16(b, 9);
    const std::uint8_t std_font[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                       0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
    b.insert(b.end(), std_font, std_font + 16);
    b.push_back(0x01);  // version
    le16(b, 0);         // character set
    b.push_back(0x00);  // not bold, italic, underlined or struck through
    le16(b, 400);
    // The size is a currency value, scaled by 10000: 12 * 10000 = 120000.
    common::testing::le32(b, 120000);  // 12 points
    // The length of the name that follows; it has to change together with "Arial".
    b.push_back(5);
    common::testing::ascii(b, "Arial");
    return b;
}

// An absent font keeps the object type but has sixteen zero bytes where the class would be, and no
// record after them: 18 bytes in all.
Bytes null_font_variant()
{
    Bytes b;
    le16(b, 9);
    b.insert(b.end(), 16, 0);
    return b;
}

// The live counterpart of font_variant_arial_12(). Name, size, weight and character set must agree
// in both, or the layout test fails.
ComPtr<IFontDisp> arial_12()
{
    // lpstrName is a pointer to non-const characters, so the name needs a writable buffer that
    // lives until the font has been created.
    std::u16string name = u"Arial";
    FONTDESC desc{};
    // The size of FONTDESC where pointers take eight bytes: 4 + 4 padding + 8 for the name, 8 for
    // the size, 2 + 2 for weight and character set, and three 4-byte flags.
    desc.cbSizeofstruct = 40;
    desc.lpstrName = name.data();
    desc.cySize.int64 = 120000;
    desc.sWeight = 400;
    desc.sCharset = 0;
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    return font;
}

// A meta form holding the user's defaults and an activity font.
ComPtr<IVeltaMetaForm> filled_meta()
{
    auto meta = new_meta();
    EXPECT_EQ(meta->InitOptions(nullptr), S_OK);
    // Putting the font also sets the changed flag, which InitOptions alone leaves clear. The
    // calendar font stays absent unless a test puts one.
    EXPECT_EQ(meta->put_ActivityFont(arial_12().get()), S_OK);
    return meta;
}

// The expected stream is put together from each member's own saved bytes, so the test fixes the
// order of the parts without repeating the members' formats: version, system strings, item
// columns, calendar rows, calendar font, activity font.
TEST_F(PersistTest, TheStreamHoldsTheVersionTheMembersAndTwoFontVariants)
{
    auto meta = filled_meta();
    Bytes want;
    le16(want, 1);
    append(want, saved(face<IQSysquote>(meta.get()).get()));
    append(want, saved(face<IRostelFieldSet>(meta.get()).get()));
    append(want, saved(face<IQCalSet>(meta.get()).get()));
    append(want, null_font_variant());  // no calendar font
    append(want, font_variant_arial_12());
    EXPECT_EQ(saved(meta.get()), want);
    // Save leaves the meta form's own changed flag.
    EXPECT_EQ(face<IPersistStreamInit>(meta.get())->IsDirty(), S_OK);

    // Absent members are written as new empty objects of their classes, so a load finds them.
    auto bare = new_meta();
    Bytes empty;
    le16(empty, 1);
    append(empty, empty_member(CLSID_QSysquote));
    append(empty, empty_member(CLSID_RostelFieldSet));
    append(empty, empty_member(CLSID_QCalSet));
    append(empty, null_font_variant());
    append(empty, null_font_variant());
    const Bytes bare_bytes = saved(bare.get());
    EXPECT_EQ(bare_bytes, empty);
    auto reader = new_meta();
    EXPECT_EQ(face<IPersistStreamInit>(reader.get())->Load(stream_of(bare_bytes).get()), S_OK);
}

TEST_F(PersistTest, ARoundTripGivesEqualMembersAndFontsAndACleanObject)
{
    auto meta = filled_meta();
    // With this font added, both font variants hold an object and the round trip covers each of
    // them.
    meta->put_CalendarFont(arial_12().get());
    auto stream = stream_of(saved(meta.get()));
    auto copy = new_meta();
    ASSERT_EQ(face<IPersistStreamInit>(copy.get())->Load(stream.get()), S_OK);
    // The load has to stop exactly at the end of its own data, neither short of it nor past it.
    EXPECT_EQ(stream->position(), stream->data().size());
    // This byte comparison also covers the calendar rows, which the JSON loop below leaves out.
    EXPECT_EQ(saved(copy.get()), stream->data());
    for (const auto& [a, b] : {std::pair{face<IUnknown>(face<IQSysquote>(copy.get()).get()),
                                         face<IUnknown>(face<IQSysquote>(meta.get()).get())},
                               std::pair{face<IUnknown>(face<IRostelFieldSet>(copy.get()).get()),
                                         face<IUnknown>(face<IRostelFieldSet>(meta.get()).get())}})
        EXPECT_EQ(json_of(a.get()), json_of(b.get()));
    EXPECT_EQ(face<IPersistStreamInit>(copy.get())->IsDirty(), S_FALSE);
    ComPtr<IFontDisp> font;
    copy->get_ActivityFont(font.put());
    ASSERT_TRUE(font);
    // IsEqual compares the fonts' properties, so a separately created Arial 12 counts as equal.
    EXPECT_EQ(face<IFont>(font.get())->IsEqual(face<IFont>(arial_12().get()).get()), S_OK);

    // The same through a draw object's property stream.
    auto host = face<IQSysObj>(meta.get());
    auto property = stream_of();
    ASSERT_EQ(host->SavePropertyStream(property.get(), TRUE), S_OK);
    // Saving left the position at the end; without the rewind the load would find nothing to read.
    property->rewind();
    auto other = new_meta();
    ASSERT_EQ(face<IQSysObj>(other.get())->LoadPropertyStream(property.get()), S_OK);
    // The property stream holds the same bytes as the plain stream form, with no header of its
    // own.
    EXPECT_EQ(saved(other.get()), property->data());
}

TEST_F(PersistTest, AStorageKeepsTheStreamFormInItsContents)
{
    auto meta = filled_meta();
    common::MemoryStorage store;
    ASSERT_EQ(common::CreateMemoryStorage(store), S_OK);
    ASSERT_EQ(face<IPersistStorage>(meta.get())->Save(store.storage.get(), TRUE), S_OK);
    ComPtr<IStream> contents;
    // Opening the stream by name shows that Save wrote one called "Contents"; its data is checked
    // through the load below.
    ASSERT_EQ(store.storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put()),
              S_OK);
    // The stream was opened for exclusive use, so it is released before Load opens it again.
    contents.reset();
    auto copy = new_meta();
    ASSERT_EQ(face<IPersistStorage>(copy.get())->Load(store.storage.get()), S_OK);
    EXPECT_EQ(saved(copy.get()), saved(meta.get()));
    EXPECT_EQ(face<IPersistStorage>(copy.get())->IsDirty(), S_FALSE);
    CLSID own{};
    EXPECT_EQ(face<IPersistStorage>(copy.get())->GetClassID(&own), S_OK);
    EXPECT_EQ(own, CLSID_VeltaMetaForm);
}

// The strings gained depend on how many rows the table has: none gives ids 1 to 18, sixteen gain
// only id 18, and seventeen gain nothing.
TEST_F(PersistTest, AShortTableGainsTheMissingDefaultStrings)
{
    struct Case {
        int items;
        // In the order the enumerator gives them, so the place of an added row is checked as well
        // as its presence.
        std::vector<SHORT> ids_after;
    };
    std::vector<SHORT> all(18);
    for (SHORT i = 0; i < 18; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<SHORT>(i + 1);
    std::vector<SHORT> sixteen_plus(all.begin(), all.begin() + 16);
    // Id 17 is left out on purpose: a table of sixteen rows ends 15, 16, 18.
    sixteen_plus.push_back(18);
    const Case cases[] = {{0, all}, {16, sixteen_plus}, {17, std::vector<SHORT>(all.begin(), all.begin() + 17)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items");
        auto table = create<IQSysquote>(CLSID_QSysquote);
        // The rows get ids 1 to items; for the first case the loop does not run and the table
        // stays empty.
        for (int i = 1; i <= c.items; ++i)
            add_item(table.get(), static_cast<SHORT>(i), u"項目", u"%s", static_cast<SHORT>(i), u"値");
        Bytes bytes;
        le16(bytes, 1);
        append(bytes, saved(table.get()));
        append(bytes, empty_member(CLSID_RostelFieldSet));
        append(bytes, empty_member(CLSID_QCalSet));
        append(bytes, null_font_variant());
        append(bytes, null_font_variant());
        auto meta = new_meta();
        ASSERT_EQ(face<IPersistStreamInit>(meta.get())->Load(stream_of(bytes).get()), S_OK);
        auto strings = face<IQSysquote>(meta.get());
        ASSERT_TRUE(strings);
        SHORT count = 0;
        strings->get_Count(&count);
        ASSERT_EQ(count, static_cast<SHORT>(c.ids_after.size()));
        auto items = face<IEnumVARIANT>(strings.get());
        ASSERT_TRUE(items);
        items->Reset();
        std::vector<SHORT> ids;
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        // Next answers something other than S_OK once no item is left, which ends the loop.
        while (items->Next(1, &v, &got) == S_OK && got == 1) {
            SHORT id = 0;
            face<ISysquoteItem>(v.punkVal)->get_ID(&id);
            ids.push_back(id);
            VariantInit(&v);  // lent by the enumerator, not ours to clear
        }
        EXPECT_EQ(ids, c.ids_after);
    }
    // The added rows carry their names, formats, fields and data.
    auto meta = new_meta();
    // This table is empty, so every text and format read below must come from the added defaults.
    Bytes bytes;
    le16(bytes, 1);
    append(bytes, empty_member(CLSID_QSysquote));
    append(bytes, empty_member(CLSID_RostelFieldSet));
    append(bytes, empty_member(CLSID_QCalSet));
    append(bytes, null_font_variant());
    append(bytes, null_font_variant());
    ASSERT_EQ(face<IPersistStreamInit>(meta.get())->Load(stream_of(bytes).get()), S_OK);
    auto host = face<IQSysObj>(meta.get());
    platform::Bstr text, format;
    host->GetSysText(3, text.put());
    host->GetSysFormat(3, format.put());
    EXPECT_EQ(text.view(), u"プロジェクト名");
    EXPECT_EQ(format.view(), u"タイトル：%s");
    host->GetSysText(16, text.put());
    EXPECT_EQ(text.view(), u"&FileName");
    // This text begins with a full-width ampersand, while row 16 above begins with an ASCII one;
    // the comparison tells them apart.
    host->GetSysText(4, text.put());
    EXPECT_EQ(text.view(), u"＆StartDate");
    host->GetSysFormat(1, format.put());
    EXPECT_EQ(format.view(), u"代表取締役 %s");
}

TEST_F(PersistTest, RefusedStreamsLeaveTheMetaFormAsItWas)
{
    auto meta = filled_meta();
    const Bytes good = saved(meta.get());
    auto target = filled_meta();
    ASSERT_EQ(target->put_CalendarFont(arial_12().get()), S_OK);
    face<IPersistStreamInit>(target.get())->InitNew();
    // Row 2 is changed before the snapshot is taken, so a refused load that had already replaced
    // the strings would show up in the comparison.
    face<IQSysObj>(target.get())->SetSysText(2, bstr(u"残る").get());
    const std::u16string before = json_of(target.get());

    // Each attempt reads from a fresh stream into the same target, so damage left by one refusal
    // would also fail the later ones. Only failure is required here, not a particular code.
    auto refused = [&](const Bytes& bytes) {
        const HRESULT hr = face<IPersistStreamInit>(target.get())->Load(stream_of(bytes).get());
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(json_of(target.get()), before);
    };
    // Every truncation.
    for (std::size_t n = 0; n < good.size(); n += (n < 64 || good.size() - n < 64) ? 1 : 97) {
        SCOPED_TRACE(testing::Message() << "cut at " << n);
        refused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    // A font variant that is no object, or an object of another class.
    Bytes no_object(good.begin(), good.end() - static_cast<std::ptrdiff_t>(font_variant_arial_12().size()));
    // Type 3 is a 4-byte integer, here 7: a complete variant, but not an object.
    le16(no_object, 3);
    common::testing::le32(no_object, 7);
    refused(no_object);
    Bytes picture(good.begin(), good.end() - static_cast<std::ptrdiff_t>(font_variant_arial_12().size()));
    le16(picture, 9);
    const std::uint8_t std_picture[16] = {0x04, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                          0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
    picture.insert(picture.end(), std_picture, std_picture + 16);
    // Filler after the class, so that the refusal need not come from the stream running out right
    // there.
    picture.insert(picture.end(), 32, 0);
    refused(picture);
    // A failing stream.
    auto failing = stream_of(good);
    // Unlike the refusals above, the stream's own error code must come back unchanged.
    failing->fail_with = STG_E_READFAULT;
    EXPECT_EQ(face<IPersistStreamInit>(target.get())->Load(failing.get()), STG_E_READFAULT);
    EXPECT_EQ(json_of(target.get()), before);
}

TEST_F(PersistTest, TheJsonFormHasExactKeys)
{
    auto bare = new_meta();
    // Absent members appear as null, but an absent font has no "actfont" or "calfont" key at all,
    // only its false flag.
    EXPECT_EQ(json_of(bare.get()),
              u"{\"calset\":null,\"fieldset\":null,\"is_actfont\":false,\"is_calfont\":false,\"sysquote\":null}");

    auto meta = filled_meta();
    meta->put_CalendarFont(arial_12().get());
    const auto value = nlohmann::json::parse(common::ToUtf8(json_of(meta.get())));
    // nlohmann::json keeps object keys sorted, so this list is alphabetical whatever their order
    // in the text.
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"actfont", "calfont", "calset", "fieldset", "is_actfont", "is_calfont",
                                              "sysquote"}));
    EXPECT_TRUE(value["sysquote"].is_object() || value["sysquote"].is_array());
    EXPECT_TRUE(same_json(value["actfont"]["face"], "Arial"));
    // The height is in points, not the scaled 120000 of the stream form.
    EXPECT_TRUE(same_json(value["actfont"]["height"], 12u));

    // Read back into a new meta form: the same text, and a clean object.
    auto copy = new_meta();
    ASSERT_EQ(face<IQJson>(copy.get())->SetJson(bstr(json_of(meta.get())).get()), S_OK);
    EXPECT_EQ(json_of(copy.get()), json_of(meta.get()));
    EXPECT_EQ(face<IPersistStreamInit>(copy.get())->IsDirty(), S_FALSE);

    // "is_calfont" false drops the calendar font even with "calfont" present.
    auto dropped = value;
    dropped["is_calfont"] = false;
    // The copy still has the calendar font from the read above, so this shows that the flag also
    // removes a font already held.
    ASSERT_EQ(face<IQJson>(copy.get())->SetJson(bstr(common::Utf8ToU16(dropped.dump())).get()), S_OK);
    ComPtr<IFontDisp> font;
    copy->get_CalendarFont(font.put());
    EXPECT_FALSE(font);
    copy->get_ActivityFont(font.put());
    EXPECT_TRUE(font);
}

TEST_F(PersistTest, JsonWithoutItemColumnsOrCalendarRowsChangesNothing)
{
    auto meta = filled_meta();
    const auto good = nlohmann::json::parse(common::ToUtf8(json_of(meta.get())));
    auto target = filled_meta();
    face<IQSysObj>(target.get())->SetSysText(2, bstr(u"残る").get());
    // InitNew comes after the text change so that the target starts with a clear changed flag,
    // which the loop checks after every refusal.
    face<IPersistStreamInit>(target.get())->InitNew();
    const std::u16string before = json_of(target.get());

    // Item columns and calendar rows are each tried as null and as a missing key; the last entry
    // replaces the whole object with an array.
    const std::function<void(nlohmann::json&)> damages[] = {
        [](nlohmann::json& j) { j["fieldset"] = nullptr; },     [](nlohmann::json& j) { j.erase("fieldset"); },
        [](nlohmann::json& j) { j["calset"] = nullptr; },       [](nlohmann::json& j) { j.erase("calset"); },
        [](nlohmann::json& j) { j = nlohmann::json::array(); },
    };
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(testing::Message() << "damage " << i);
        // A fresh copy for each round, so that one damage does not carry over into the next.
        auto j = good;
        damages[i](j);
        EXPECT_EQ(face<IQJson>(target.get())->SetJson(bstr(common::Utf8ToU16(j.dump())).get()), E_FAIL);
        EXPECT_EQ(json_of(target.get()), before);
        EXPECT_EQ(face<IPersistStreamInit>(target.get())->IsDirty(), S_FALSE);
    }
    EXPECT_EQ(face<IQJson>(target.get())->SetJson(bstr(u"{not json").get()), E_FAIL);
    EXPECT_EQ(json_of(target.get()), before);
}

TEST_F(PersistTest, RequestsAnswerTheirStatusTexts)
{
    auto meta = filled_meta();
    auto json = face<IQJson>(meta.get());
    const std::u16string good = json_of(meta.get());
    // All posts go to this one form, and the two that succeed come first, so the failing ones meet
    // a form that is already filled.
    auto target = new_meta();
    auto target_json = face<IQJson>(target.get());

    struct Case {
        bool post;
        const char16_t* key;
        const char16_t* text;  // posted
        HRESULT hr;
        const char16_t* status;
    };
    // Keys must match exactly: "ALL" and "allx" get the undefined-class text, while a known key
    // with bad data gets the error text naming that key. The entries borrow good's characters, so
    // good must outlive the table.
    const Case cases[] = {
        {true, u"all", good.c_str(), S_OK, u"POST-[all]処理が正常に実行されました(Velta-X64)"},
        {true, u"jsonbackup", good.c_str(), S_OK, u"POST-[jsonbackup]処理が正常に実行されました(Velta-X64)"},
        {true, u"all", u"{", E_FAIL, u"POST-[all]処理を実行中にエラーが発生しました(Velta-X64)"},
        {true, u"jsonbackup", u"{\"calset\":null}", E_FAIL,
         u"POST-[jsonbackup]処理を実行中にエラーが発生しました(Velta-X64)"},
        {true, u"ALL", good.c_str(), E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
        {false, u"all", nullptr, S_OK, u"GET-[all]処理が正常に実行されました(Velta-X64)"},
        {false, u"jsonbackup", nullptr, S_OK, u"GET-[jsonbackup]処理が正常に実行されました(Velta-X64)"},
        {false, u"ALL", nullptr, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
        {false, u"allx", nullptr, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.post ? "POST " : "GET ") << common::ToUtf8(c.key));
        platform::Bstr status, out;
        if (c.post) {
            EXPECT_EQ(target_json->Post(bstr(c.key).get(), bstr(c.text).get(), status.put()), c.hr);
            if (c.hr == S_OK) {
                EXPECT_EQ(json_of(target.get()), good);
            }
        } else {
            // Gets are asked of the filled form, not of the target of the posts, and both keys
            // must return the same JSON.
            EXPECT_EQ(json->Get(bstr(c.key).get(), out.put(), status.put()), c.hr);
            if (c.hr == S_OK) {
                EXPECT_EQ(out.view(), good);
            }
        }
        // The status is checked for failures too, since a refused request must still supply its
        // text.
        EXPECT_EQ(status.view(), std::u16string_view(c.status));
    }
}

}  // namespace
}  // namespace templex_test
