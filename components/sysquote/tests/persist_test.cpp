// The stored forms of the table: stream (golden bytes), registry image, XML and JSON.
#include <platform/registry.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/service.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "test_util.h"

using namespace sysquote_test;

namespace {

// Copies the entries out as plain values in enumeration order, so a list taken before a call can
// be compared after the table has changed.
std::vector<Read> records(IQSysquote* table)
{
    std::vector<Read> out;
    for (const auto& e : entries_of(table))
        out.push_back(read(e.get()));
    return out;
}

// Lays the GUID out field by field: four, two and two bytes little-endian, then the eight Data4
// bytes as they stand, 16 in all. {44904296-A2ED-11D3-A822-00104B115836} becomes 96 42 90 44 ED A2
// D3 11 A8 22 00 10 4B 11 58 36.
Bytes guid_bytes(const GUID& g)
{
    Bytes b;
    le32(b, g.Data1);
    le16(b, g.Data2);
    le16(b, g.Data3);
    b.insert(b.end(), g.Data4, g.Data4 + 8);
    return b;
}

// The stream opens with the class identifier (16 bytes) and a 16-bit entry count (2 bytes). With
// no entries nothing follows, which gives 18.
TEST(TableStream, EmptyTableIsEighteenBytes)
{
    auto table = new_table();
    table->put_DataClassID(CLSID_QSysquote);
    Bytes expected = guid_bytes(CLSID_QSysquote);
    le16(expected, 0);
    EXPECT_EQ(saved_bytes(table.get()), expected);

    // Loading into a table that already holds the default entries shows that Load replaces the
    // list instead of adding to it.
    auto loaded = default_table();
    auto stream = stream_of(expected);
    ASSERT_EQ(loaded.query<IPersistStreamInit>()->Load(stream.get()), S_OK);
    SHORT n = -1;
    loaded->get_Count(&n);
    EXPECT_EQ(n, 0);
}

TEST(TableStream, RoundTripThroughTheStorageForm)
{
    auto table = default_table();
    // Null Name beside empty Data, and Visible 0: Read also compares the null flags, so whatever
    // the getters report for each must survive the trip.
    add(table.get(), new_item({19, nullptr, u"%s", -8, 0, u""}));
    auto stream = stream_of(saved_bytes(table.get()));
    auto copy = new_table();
    ASSERT_EQ(copy.query<IPersistStreamInit>()->Load(stream.get()), S_OK);
    EXPECT_EQ(records(copy.get()), records(table.get()));
    EXPECT_EQ(copy.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
}

// A save asked to clear the changed state leaves the table clean; one that is not leaves it
// changed (a copy written for a snapshot does not count as saved).
TEST(TableStream, ASaveClearsTheChangedStateOnlyWhenAskedTo)
{
    for (const BOOL clear : {FALSE, TRUE}) {
        SCOPED_TRACE(clear);
        auto table = default_table();
        add(table.get(), new_item({19, u"現場", u"%s", -8, 1, u"港区"}));
        auto persist = table.query<IPersistStreamInit>();
        // The unsaved Add must have marked the table, or the S_FALSE expected after a clearing
        // save would prove nothing.
        ASSERT_EQ(persist->IsDirty(), S_OK);
        auto out = stream_of();
        ASSERT_EQ(persist->Save(out.get(), clear), S_OK);
        EXPECT_EQ(persist->IsDirty(), clear ? S_FALSE : S_OK);
    }
}

TEST(TableStream, RefusedStreamsLeaveTheTableAsItWas)
{
    auto source = new_table();
    add(source.get(), new_item({1, u"a", u"%s", 2, 1, u"x"}));
    add(source.get(), new_item({2, u"b", u"%s", -8, 1, u"y"}));
    const Bytes good = saved_bytes(source.get());
    std::vector<Bytes> bad;
    // Takes each proper prefix, from no bytes to one byte short, so the data ends once at every
    // possible offset. A cut of 18, for example, has the whole header with its count of 2 but no
    // record.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    Bytes one_more = good;
    // Bytes 0 to 15 are the class identifier, so byte 16 is the low byte of the count, which is 2
    // in the good stream.
    one_more[16] = 3;  // a count above the records present
    bad.push_back(one_more);
    Bytes broken = good;
    // The 18 skips the table's header; the 8 is the offset within the first entry's record.
    broken[18 + 8] = 1;  // the first entry's Name count of 1
    bad.push_back(broken);

    for (const Bytes& b : bad) {
        SCOPED_TRACE(b.size());
        auto table = default_table();
        table.query<IPersistStreamInit>()->InitNew();
        // An identifier that differs from the one in the streams. Many of the cuts still contain a
        // complete identifier, so a Load that stored it before reading the entries would be caught
        // below.
        table->put_DataClassID(CLSID_QSysquoteProp);
        const auto before = records(table.get());
        auto stream = stream_of(b);
        EXPECT_TRUE(FAILED(table.query<IPersistStreamInit>()->Load(stream.get())));
        EXPECT_EQ(records(table.get()), before);
        GUID g{};
        table->get_DataClassID(&g);
        EXPECT_EQ(g, CLSID_QSysquoteProp);
    }
    // The bytes are good here and only the stream fails; its own error code must come back, not a
    // general one.
    auto failing = stream_of(good);
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(new_table().query<IPersistStreamInit>()->Load(failing.get()), STG_E_ACCESSDENIED);
}

// ---- registry --------------------------------------------------------------------------------

class Registry : public testing::Test {
protected:
    // Each test works under a key of its own, named by a fresh GUID, so leftovers or a parallel
    // run cannot disturb it. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        key_name_ = u"Software\\SysquoteTests\\" + platform::guid_to_u16string(guid());
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key_name_.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                 key_.put(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Closes the test's handle before the key is deleted together with the sub-keys the table
        // created in it.
        key_.reset();
        RegDeleteTree(HKEY_CURRENT_USER, key_name_.c_str());
    }
    static GUID guid()
    {
        GUID g{};
        CoCreateGuid(&g);
        return g;
    }
    // The table's registry members take the key handle as an integer.
    LONG_PTR key() const { return reinterpret_cast<LONG_PTR>(key_.get()); }

    std::u16string key_name_;
    platform::RegKey key_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Must stay declared after ui_: members are initialised in declaration order and this one is
    // built from ui_. While it lives, message boxes are recorded in ui_->boxes, where the tests
    // read them.
    platform::ui::ScopedUiService scoped_{ui_};
};

// Asks for the size with a null buffer first, then fetches the data. A sub-key that cannot be
// opened gives an empty result, so callers compare or check sizes.
Bytes binary_value(HKEY key, const char16_t* subkey, const char16_t* name)
{
    platform::RegKey k;
    if (RegOpenKeyEx(key, subkey, 0, KEY_READ, k.put()) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    RegQueryValueEx(k.get(), name, nullptr, &type, nullptr, &size);
    Bytes b(size);
    RegQueryValueEx(k.get(), name, nullptr, &type, b.data(), &size);
    return b;
}

TEST_F(Registry, ImageIsACompoundFileOthersCanRead)
{
    auto table = default_table();
    ASSERT_EQ(table->SaveDefaultFromKey(key()), S_OK);
    const Bytes image = binary_value(key_.get(), u"BinaryData", u"QSysquote");
    const Bytes size = binary_value(key_.get(), u"DataSize", u"QSysquote");
    ASSERT_EQ(size.size(), 4u);
    // DataSize holds the image's length as four little-endian bytes: 00 0C 00 00 would mean 12 <<
    // 8 = 3072.
    EXPECT_EQ(size[0] | size[1] << 8 | size[2] << 16 | size[3] << 24, static_cast<int>(image.size()));

    const platform::testing::TempFolder folder("sysquote-image");
    const std::filesystem::path path = folder.path("image.stg");
    // The unnamed ofstream is destroyed at the end of this statement, which closes the file, so it
    // is complete before Python opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const auto result = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.get_size('Contents'), o.listdir())",
         path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // The compound file must list a single stream, Contents, as long as the table's plain stream
    // form.
    EXPECT_EQ(result.output, std::to_string(saved_bytes(table.get()).size()) + " [['Contents']]\n");

    auto copy = new_table();
    EXPECT_EQ(copy->LoadDefaultFromKey(key()), S_OK);
    EXPECT_EQ(records(copy.get()), records(table.get()));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(Registry, KeyWithoutDataSizeShowsTheMessageAndChangesNothing)
{
    auto table = default_table();
    const auto before = records(table.get());
    // The key is new and empty, so the load stops at the missing size: one message, where the
    // damaged image below gives two.
    EXPECT_EQ(table->LoadDefaultFromKey(key()), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ダブルバイト値<QSysquote>が取得できません");
    EXPECT_EQ(records(table.get()), before);
    platform::RegKey created;
    EXPECT_EQ(RegOpenKeyEx(key_.get(), u"DataSize", 0, KEY_READ, created.put()), ERROR_SUCCESS)
        << "the sub-key is created";
}

TEST_F(Registry, DamagedImagesChangeNothing)
{
    ASSERT_EQ(default_table()->SaveDefaultFromKey(key()), S_OK);
    Bytes image = binary_value(key_.get(), u"BinaryData", u"QSysquote");
    platform::RegKey data;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"BinaryData", 0, KEY_WRITE, data.put()), ERROR_SUCCESS);

    // Longer than DataSize says: both messages, S_FALSE.
    Bytes longer = image;
    // DataSize in the registry is left alone, so the stored value is now one byte longer than the
    // size recorded for it.
    longer.push_back(0);
    RegSetValueEx(data.get(), u"QSysquote", 0, REG_BINARY, longer.data(), static_cast<DWORD>(longer.size()));
    auto table = new_table();
    // An entry that the saved default image does not have, so a load that replaced the list would
    // show.
    add(table.get(), new_item({5, u"残る", u"%s", -8, 1, u"x"}));
    const auto before = records(table.get());
    EXPECT_EQ(table->LoadDefaultFromKey(key()), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].caption, u"[拡張文字]エラー");
    const std::string size = std::to_string(image.size());
    // The message names the size from DataSize, not the length of the longer value. The digits are
    // ASCII, so widening them char by char is enough.
    EXPECT_EQ(ui_->boxes[1].text,
              u"バイナリｰ値<QSysquote><size=" + std::u16string(size.begin(), size.end()) + u">が取得できません");
    EXPECT_EQ(records(table.get()), before);

    // Not a compound file.
    std::fill(image.begin(), image.end(), 0x5A);
    // Same length as DataSize says, so this value fits the recorded size and is refused for its
    // content instead.
    RegSetValueEx(data.get(), u"QSysquote", 0, REG_BINARY, image.data(), static_cast<DWORD>(image.size()));
    EXPECT_EQ(table->LoadDefaultFromKey(key()), S_FALSE);
    EXPECT_EQ(records(table.get()), before);
}

TEST_F(Registry, DefaultByKeyName)
{
    auto table = default_table();
    // The name carries no root key; it is the path that SetUp created below HKEY_CURRENT_USER.
    EXPECT_EQ(table->SaveDefault(platform::Bstr(key_name_).get()), S_OK);
    auto copy = new_table();
    EXPECT_EQ(copy->LoadDefault(platform::Bstr(key_name_).get()), S_OK);
    EXPECT_EQ(records(copy.get()), records(table.get()));
}

// ---- XML -------------------------------------------------------------------------------------

TEST(TableXml, SavesOneElementPerEntryInOrder)
{
    auto doc = xml_document(u"<dataRoot><Other/></dataRoot>");
    auto table = new_table();
    add(table.get(), new_item({1, u"表題", u"%s", 2, 1, u"工 程 表"}));
    add(table.get(), new_item({19, u"A&B", u"%s", -8, 0, u"<x>"}));
    ASSERT_EQ(table->SaveDefaultFromXml(doc.get()), S_OK);
    // The second save must replace the QSysquote element of the first, not append another, and
    // must leave the neighbouring Other element in place.
    ASSERT_EQ(table->SaveDefaultFromXml(doc.get()), S_OK);
    // Texts are escaped twice: the table turns A&B into A&amp;B, and the document escapes that
    // ampersand again when written, giving A&amp;amp;B. Loading has to undo both steps, as the
    // comparison at the end requires. Visible 1 is written as -1 and 0 as 0.
    EXPECT_EQ(xml_of(doc.get()),
              u"<dataRoot><Other/><QSysquote>"
              u"<QSysquoteItem id=\"1\" Description=\"表題\" Format=\"%s\" SysID=\"2\" Visibility=\"-1\">工 程 表"
              u"</QSysquoteItem>"
              u"<QSysquoteItem id=\"19\" Description=\"A&amp;amp;B\" Format=\"%s\" SysID=\"-8\" Visibility=\"0\">"
              u"&amp;lt;x&amp;gt;</QSysquoteItem></QSysquote></dataRoot>\n");

    const platform::testing::TempFolder folder("sysquote-xml");
    const std::filesystem::path path = folder.path("sysquote.xml");
    ASSERT_EQ(doc->save(platform::Variant(path.u16string()).get()), S_OK);
    // A separate parser confirms that the saved file is well-formed.
    const auto lint = platform::testing::run_process({"xmllint", "--noout", path.string()});
    std::filesystem::remove(path);
    EXPECT_EQ(lint.exit_code, 0) << lint.output;

    auto copy = default_table();
    ASSERT_EQ(copy->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(records(copy.get()), records(table.get()));
}

TEST(TableXml, MissingPartsAnswerSFalse)
{
    auto table = default_table();
    // Without a dataRoot element there is nowhere to save to: the answer is S_FALSE and the
    // document stays as it was.
    auto no_root = xml_document(u"<other/>");
    EXPECT_EQ(table->SaveDefaultFromXml(no_root.get()), S_FALSE);
    EXPECT_EQ(xml_of(no_root.get()), u"<other/>\n");
    EXPECT_EQ(table->SaveDefaultFromXml(nullptr), S_FALSE);
    // An entry is a valid COM object but no XML document, and gets the same soft answer as a null
    // pointer does on saving.
    EXPECT_EQ(table->LoadDefaultFromXml(new_item({}).get()), S_FALSE);

    // No entries in the document: the table is emptied and clean.
    EXPECT_EQ(table->LoadDefaultFromXml(no_root.get()), S_OK);
    SHORT n = -1;
    table->get_Count(&n);
    EXPECT_EQ(n, 0);
}

// ---- JSON ------------------------------------------------------------------------------------

TEST(TableJson, ExactKeysAndEntries)
{
    auto table = new_table();
    table->put_DataClassID(CLSID_QSysquote);
    add(table.get(), new_item({1, u"表題", u"%s", 2, 1, u"工程"}));
    // Compared as exact text, so the order of the keys counts: they are alphabetical at both
    // levels. Visible 1 becomes true.
    EXPECT_EQ(json_of(table.query<IQJson>().get()),
              R"({"clsid":"{44904296-A2ED-11D3-A822-00104B115836}","member":[{"data":"工程","format":"%s","id":1,)"
              R"("is_visible":true,"name":"表題","sysid":2}]})");

    auto copy = default_table();
    ASSERT_EQ(copy.query<IQJson>()->SetJson(bstr(json_of(table.query<IQJson>().get())).get()), S_OK);
    EXPECT_EQ(records(copy.get()), records(table.get()));
    EXPECT_EQ(copy.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
}

TEST(TableJson, EmptyTableWritesNullMemberThatDoesNotReadBack)
{
    auto table = new_table();
    const std::string text = json_of(table.query<IQJson>().get());
    // No class identifier was set, hence the zeros. An empty list is written as null, not as [],
    // and SetJson refuses that form.
    EXPECT_EQ(text, R"({"clsid":"{00000000-0000-0000-0000-000000000000}","member":null})");
    auto other = default_table();
    EXPECT_EQ(other.query<IQJson>()->SetJson(bstr(text).get()), E_FAIL);
    SHORT n = -1;
    other->get_Count(&n);
    EXPECT_EQ(n, 0) << "the table is emptied before the members are read";
}

TEST(TableJson, RefusedEntriesAreSkippedAndBadTextChangesNothing)
{
    auto table = default_table();
    // The first entry, with SysID -1, is dropped without failing the call; the other two are kept
    // in order. Keys an entry lacks, such as format and data, are no reason to refuse it.
    ASSERT_EQ(table.query<IQJson>()->SetJson(
                  bstr(R"({"clsid":"{44904296-A2ED-11D3-A822-00104B115836}","member":[)"
                       R"({"id":1,"sysid":-1},{"id":19,"sysid":-8,"name":"拡張"},{"id":2,"sysid":3}]})")
                      .get()),
              S_OK);
    const auto r = records(table.get());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].sys_id, -8) << "the page's extension entries are read back";
    EXPECT_EQ(r[1].id, 2);

    // Text that does not parse fails before the list is cleared, unlike the null member above,
    // which leaves the table empty.
    EXPECT_EQ(table.query<IQJson>()->SetJson(bstr("{not json").get()), E_FAIL);
    EXPECT_EQ(records(table.get()).size(), 2u);
    EXPECT_EQ(table.query<IQJson>()->SetJson(bstr(R"({"member":[]})").get()), E_FAIL) << "no clsid";
    // Post and Get take no requests.
    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    // Get answers S_OK but writes to neither output; the marker pointer is only compared, not
    // followed.
    EXPECT_EQ(table.query<IQJson>()->Get(bstr("all").get(), &untouched, &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1));
}

}  // namespace
