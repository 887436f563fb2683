// One entry: its stream record (golden bytes and refused records), its JSON value and its
// XML element.
#include <common/json_helpers.h>

#include "item_record.h"
#include "test_util.h"

using namespace sysquote_test;

namespace {

// Appends a text as the record stores it: a byte count that includes the final zero, the UTF-16
// units, then the zero. "%s" has the count (2 + 1) * 2 = 6.
void counted(Bytes& b, std::u16string_view text)
{
    le32(b, static_cast<std::uint32_t>((text.size() + 1) * 2));
    for (char16_t c : text)
        le16(b, c);
    le16(b, 0);
}

// The expected bytes are built by hand, so a change of layout fails here even if saving and
// loading still agree with each other. The order is ID, SysID, visible flag, name, format, data. A
// null text is the bare count 0, an empty one the count 2 and its zero.
TEST(ItemStream, NullEmptyAndShortTextsHaveTheirCounts)
{
    auto item = new_item({7, nullptr, u"%s", -8, 1, u""});
    Bytes expected;
    le16(expected, 7);
    le16(expected, -8);
    le32(expected, 1);
    le32(expected, 0);         // Name: null
    counted(expected, u"%s");  // 6
    counted(expected, u"");    // 2
    EXPECT_EQ(saved_bytes(item.get()), expected);

    // The hand-made bytes, not the saved ones, are loaded into a blank entry, which tests reading
    // on its own.
    auto copy = new_item({});
    auto persist = copy.query<IPersistStreamInit>();
    auto stream = stream_of(expected);
    ASSERT_EQ(persist->Load(stream.get()), S_OK);
    const Read r = read(copy.get());
    EXPECT_TRUE(r.name_null);
    EXPECT_FALSE(r.data_null) << "an empty text reads back as empty, not as null";
    EXPECT_EQ(r.format, u"%s");
    EXPECT_EQ(r.sys_id, -8);
}

TEST(ItemStream, RefusedRecordsLeaveTheEntryAsItWas)
{
    // The numbers take 2 + 2 + 4 bytes, so the name's count lies at offset 8, its one character at
    // 12 and its final zero at 14. The damages below rely on these offsets.
    Bytes good;
    le16(good, 3);
    le16(good, 4);
    le32(good, 0);
    counted(good, u"名");
    counted(good, u"%s");
    counted(good, u"値");

    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // Overwrites the name's count in little-endian order and leaves the rest of the record intact.
    const auto set_count = [](std::uint32_t n) {
        return [n](Bytes& b) {
            for (int i = 0; i < 4; ++i)
                b[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        };
    };
    // The count 1048578 is even and only 2 above 1048576, so nothing but the limit can refuse it
    // for its value. Writing X at offset 14 turns the name's final zero into a character.
    const Damage damages[] = {
        {"count of one", set_count(1)},
        {"odd count", set_count(3)},
        {"count above one MiB", set_count(1048578)},
        {"no final zero", [](Bytes& b) { b[14] = 'X'; }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes bytes = good;
        d.apply(bytes);
        auto item = new_item({1, u"元", u"元", 2, 1, u"元"});
        // The entry starts with values that differ from the record's, so a partly applied load
        // would show in the comparison.
        const Read before = read(item.get());
        auto stream = stream_of(bytes);
        EXPECT_TRUE(FAILED(item.query<IPersistStreamInit>()->Load(stream.get())));
        EXPECT_EQ(read(item.get()), before);
    }
    // The record is cut at every length from 0 up to one byte short, so each field is once missing
    // and each wider field once split.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        auto item = new_item({1, u"元", u"元", 2, 1, u"元"});
        const Read before = read(item.get());
        auto stream = stream_of(Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_EQ(item.query<IPersistStreamInit>()->Load(stream.get()), STG_E_READFAULT) << cut;
        EXPECT_EQ(read(item.get()), before);
    }
    // A count of exactly one MiB is still taken.
    Bytes big;
    le16(big, 1);
    le16(big, 1);
    le32(big, 1);
    // 1048576 / 2 - 1 = 524287 characters and the final zero make exactly 1048576 bytes.
    counted(big, std::u16string(1048576 / 2 - 1, u'あ'));
    le32(big, 0);
    le32(big, 0);
    auto item = new_item({});
    auto stream = stream_of(big);
    EXPECT_EQ(item.query<IPersistStreamInit>()->Load(stream.get()), S_OK);
}

TEST(ItemJson, WritesSortedKeysAndReadsDefaults)
{
    // The null format comes out as an empty JSON string, and the ampersand stays plain because the
    // XML escaping has no part here.
    auto item = new_item({19, u"名&前", nullptr, -8, 0, u"データ"});
    EXPECT_EQ(json_of(item.query<IQJson>().get()),
              R"({"data":"データ","format":"","id":19,"is_visible":false,"name":"名&前","sysid":-8})");

    auto json = item.query<IQJson>();
    // The entry held other values before, so the defaults seen below come from the missing members
    // and are not leftovers.
    ASSERT_EQ(json->SetJson(bstr(R"({"id":3,"sysid":-8,"name":"n"})").get()), S_OK);
    const Read r = read(item.get());
    EXPECT_EQ(r.visible, 1) << "an entry without is_visible is visible";
    EXPECT_EQ(r.format, u"%s") << "an entry without format gets %s";
    EXPECT_EQ(r.data, u"");
    EXPECT_EQ(r.sys_id, -8);

    // A SysID of -1 is refused although -8 was taken above. An ID may not be negative or missing,
    // and 65535 is beyond the 32767 a SHORT can hold.
    for (const char* refused : {R"({"id":3,"sysid":-1})", R"({"id":-1,"sysid":2})", R"({"sysid":2})", R"({"id":3})",
                                R"({"id":65535,"sysid":2})", "not json"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(json->SetJson(bstr(refused).get()), E_FAIL);
        EXPECT_EQ(read(item.get()), r) << "a refused value changes nothing";
    }
}

TEST(ItemXml, TextsAreEscapedBeforeTheDocumentEscapesThem)
{
    auto doc = xml_document(u"<dataRoot><QSysquoteItem/></dataRoot>");
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(doc->selectSingleNode(bstr("/dataRoot/QSysquoteItem").get(), node.put()), S_OK);
    // The three texts together hold all five characters that get escaped.
    auto item = new_item({12, u"A&B", u"<%s>", 13, 1, u"\"x\" & 'y'"});
    ASSERT_EQ(item->SetToXml(node.get()), S_OK);
    // The DOM's own escaping comes on top of the entry's: "<" is handed over as "&lt;" and
    // serialised as "&amp;lt;". Visible 1 appears as -1.
    EXPECT_NE(
        xml_of(doc.get()).find(
            uR"(<QSysquoteItem id="12" Description="A&amp;amp;B" Format="&amp;lt;%s&amp;gt;" SysID="13" Visibility="-1">&amp;quot;x&amp;quot; &amp;amp; &amp;apos;y&amp;apos;</QSysquoteItem>)"),
        std::u16string::npos)
        << common::ToUtf8(xml_of(doc.get()));

    auto back = new_item({});
    ASSERT_EQ(back->InitFromXml(node.get()), S_OK);
    EXPECT_EQ(read(back.get()), read(item.get()));

    // Missing attributes: numbers 0, texts empty, invisible.
    auto bare = xml_document(u"<dataRoot><QSysquoteItem>v</QSysquoteItem></dataRoot>");
    ASSERT_EQ(bare->selectSingleNode(bstr("/dataRoot/QSysquoteItem").get(), node.put()), S_OK);
    // The same object still holds the values read above, so this also shows that missing
    // attributes overwrite old ones.
    ASSERT_EQ(back->InitFromXml(node.get()), S_OK);
    const Read r = read(back.get());
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.sys_id, 0);
    EXPECT_EQ(r.visible, 0);
    EXPECT_EQ(r.name, u"");
    EXPECT_FALSE(r.name_null);
    EXPECT_EQ(r.data, u"v");

    EXPECT_EQ(back->InitFromXml(doc.get()), S_FALSE) << "a document is not an element";
    EXPECT_EQ(back->SetToXml(nullptr), S_FALSE);
}

TEST(ItemXml, EscapingRoundTrips)
{
    for (std::u16string_view t : {u"", u"&", u"<a href='x'>\"q\"</a>", u"普通の文字"})
        EXPECT_EQ(sysquote::xml_unescape(sysquote::xml_escape(t)), t);
    // A round trip would pass with any matching pair of functions; this line fixes the entities
    // themselves.
    EXPECT_EQ(sysquote::xml_escape(u"&<>'\""), u"&amp;&lt;&gt;&apos;&quot;");
}

}  // namespace
