// The calendar set's registry and XML forms.
#include <platform/com/color.h>
#include <platform/com/datetime.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/text/convert.h>

#include <fstream>
#include <sstream>

#include "test_util.h"

namespace presetta_test {
namespace {

using RegistryFormTest = PresettaTest;
using XmlFormTest = PresettaTest;

// A path below HKEY_CURRENT_USER, as RegLoad and RegSave take it. The tens digit of a set number
// gives the display mode counted from 1: 31 gives 3, so the tests expect the rows of
// CreateSystemDefault(3) and the stored mode 2.
const char* const kSet31 = "Software\\QUELLARCorp\\Velta-X\\QCalSet31";

// RegOpenKeyEx does not create a missing key, and its result is dropped, so the tests read the
// returned object's truth value to learn whether the key exists.
platform::RegKey open_key(const char* key)
{
    platform::RegKey k;
    const std::u16string name = common::Utf8ToU16(key);
    RegOpenKeyEx(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ | KEY_WRITE, k.put());
    return k;
}

// Returns void because the ASSERT macros need it; a failure leaves this helper alone, and the
// calling test goes on.
void put_dword(HKEY key, const char16_t* name, DWORD value)
{
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
}
// Stores two bytes per UTF-16 unit and no terminator, so "%mm" takes 6 bytes. RegSave writes its
// texts in the same form.
void put_text(HKEY key, const char16_t* name, std::u16string_view text)
{
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size() * 2)),
              ERROR_SUCCESS);
}

TEST_F(RegistryFormTest, AMissingKeyGivesTheStandardRowsOfItsModeAndIsCreated)
{
    // The set starts with a row of its own, so the load has to replace rows, not just fill an
    // empty set.
    auto set = set_with({{1, "x"}});
    ASSERT_EQ(set->RegLoad(bstr(kSet31).get()), S_OK);
    // rows_of joins kind, format and line flag with colons: "2:%mm月:1" is kind 2, format %mm月,
    // flag on.
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"2:%mm月:1", "4:%ggd:1"}));
    EXPECT_EQ(set->state().display_mode, 2);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    // open_key cannot create the key, so finding it here shows that RegLoad did.
    EXPECT_TRUE(open_key(kSet31));
    EXPECT_EQ(set->RegLoad(bstr("").get()), E_INVALIDARG);
}

// Rows and mode come out as for a missing key, but here the set ends dirty, while the missing key
// left it clean.
TEST_F(RegistryFormTest, ACountOfZeroGivesTheStandardRowsAndMarksTheSetDirty)
{
    {
        platform::RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCalSet31", 0, nullptr, 0,
                                 KEY_WRITE, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        put_dword(key.get(), u"Count", 0);
    }
    auto set = make_set();
    ASSERT_EQ(set->RegLoad(bstr(kSet31).get()), S_OK);
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"2:%mm月:1", "4:%ggd:1"}));
    LONG mode = 0;
    set->get_DisplayMode(&mode);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(set->IsDirty(), S_OK);
}

// One faulty row costs the whole list. In the first two cases row 1 is complete and in the third
// row 2 is, yet neither is kept.
TEST_F(RegistryFormTest, AnIncompleteRowLeavesNoRows)
{
    const struct {
        const char* what;
        bool id2, format2;
        std::u16string format1;
    } cases[] = {
        {"no ID02", false, true, u"%dd"},
        {"no Format02", true, false, u"%dd"},
        // 130 two-byte characters: 260 bytes in the code page, beyond the reader's 258.
        {"too long a format", true, true, std::u16string(130, u'日')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the values of the case before. Otherwise the Format02 written for "no ID02"
        // would still be there for "no Format02", and that case would find a complete second row.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        {
            platform::RegKey key;
            ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCalSet11", 0, nullptr, 0,
                                     KEY_WRITE, nullptr, key.put(), nullptr),
                      ERROR_SUCCESS);
            put_dword(key.get(), u"Count", 2);
            put_dword(key.get(), u"ID01", 7);
            put_text(key.get(), u"Format01", c.format1);
            if (c.id2) put_dword(key.get(), u"ID02", 2);
            if (c.format2) put_text(key.get(), u"Format02", u"%mm");
        }
        auto set = set_with({{1, "x"}});
        // S_FALSE is a success code, so a caller that tests with FAILED does not notice the
        // refused rows.
        EXPECT_EQ(set->RegLoad(bstr("Software\\QUELLARCorp\\Velta-X\\QCalSet11").get()), S_FALSE);
        // The row the set started with is gone too. A refused stream, by contrast, leaves the set
        // as it was.
        EXPECT_TRUE(set->state().rows.empty());
    }
}

TEST_F(RegistryFormTest, SaveThenLoadKeepsRowsButNotTheirBases)
{
    auto set = set_with({{9, "%d日目"}, {11, "%a"}});
    set->put_IsLine(1, 1);
    // The mode has to come before the date: put_BaseDate answers S_FALSE for a row in mode 0 and
    // keeps nothing.
    set->put_BaseMode(0, 3);
    set->put_BaseDate(0, 45000.0);
    set->put_DateLine2(10);  // date line 1 stays -1
    ASSERT_EQ(set->RegSave(bstr(kSet31).get()), S_OK);

    // The stored words: -1 with all bits set, texts in UTF-16 without their terminator.
    auto key = open_key(kSet31);
    DWORD word = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key.get(), u"DateLine1", nullptr, nullptr, reinterpret_cast<BYTE*>(&word), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    // Without a buffer the query just reports the size of the value in bytes.
    size = 0;
    RegQueryValueEx(key.get(), u"Format01", nullptr, nullptr, nullptr, &size);
    // "%d日目" is four UTF-16 units, so 8 bytes; a stored terminator would make it 10.
    EXPECT_EQ(size, 8u);

    auto loaded = make_set();
    ASSERT_EQ(loaded->RegLoad(bstr(kSet31).get()), S_OK);
    // The registry form keeps line flags as they were. The XML form turns them on when loading,
    // and the stream form turns them off.
    EXPECT_EQ(rows_of(*loaded), (std::vector<std::string>{"9:%d日目:0", "11:%a:1"}));
    EXPECT_EQ(loaded->state().rows[0].base_mode, 0);
    EXPECT_EQ(loaded->state().line_kind[0], -1);
    EXPECT_EQ(loaded->state().line_kind[1], 10);
    // This test sets no display mode; the 2 follows from set number 31 in the key path.
    EXPECT_EQ(loaded->state().display_mode, 2);
    // Loading stored rows leaves the set dirty, unlike the standard rows given for a missing key.
    EXPECT_EQ(loaded->IsDirty(), S_OK);
}

TEST_F(RegistryFormTest, AFormatTheReaderCouldNotTakeBackIsNotSaved)
{
    // 129 two-byte characters are 258 bytes in the code page and still fit.
    auto fits = set_with({{7, "%dd"}});
    const std::u16string longest(129, u'日');
    fits->put_Format(0, platform::Bstr(longest).get());
    ASSERT_EQ(fits->RegSave(bstr(kSet31).get()), S_OK);
    auto loaded = make_set();
    ASSERT_EQ(loaded->RegLoad(bstr(kSet31).get()), S_OK);
    ASSERT_EQ(loaded->state().rows.size(), 1u);
    EXPECT_EQ(loaded->state().rows[0].format, longest);

    // Without this the key from the first half would still exist, and the last check could not
    // tell whether the refused save had created it.
    RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
    auto too_long = set_with({{7, "%dd"}, {2, "%mm"}});
    // 129 two-byte characters and the one-byte x make 259 bytes, one more than the reader takes.
    too_long->put_Format(1, platform::Bstr(longest + u"x").get());
    EXPECT_EQ(too_long->RegSave(bstr(kSet31).get()), S_FALSE);
    // Row 1 would fit, yet not even the key is created: the formats have to be checked before the
    // first write.
    EXPECT_FALSE(open_key(kSet31));
}

// ---- XML ------------------------------------------------------------------------------------

ComPtr<IXMLDOMDocument> fixture_document()
{
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->load(platform::Variant(
                            platform::utf8_to_utf16(platform::testing::source_path(PRESETTA_TEST_DATA "/defaults.xml")))
                            .get(),
                        &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

// Midnight makes the DATE a whole number, 45383.0 for 2024-04-01, so it can be compared exactly
// with a date read from text.
DATE day(int y, int m, int d)
{
    return platform::DateTime(y, m, d, 0, 0, 0).value();
}

TEST_F(XmlFormTest, AStoredSetLoadsWithLineFlagsOnAndItsBases)
{
    auto doc = fixture_document();
    auto set = set_with({{1, "x"}});
    ASSERT_EQ(set->RegLoadXml(doc.get(), 31), S_OK);
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"2:%mm月:1", "9:%d日目:1"}));
    const auto& s = set->state();
    EXPECT_EQ(s.display_mode, 2);
    EXPECT_EQ(s.rows[1].base_mode, 3);
    EXPECT_EQ(s.rows[1].base_date.value, day(2024, 4, 1));
    EXPECT_EQ(s.line_kind[0], 9);
    EXPECT_EQ(s.line_kind[1], 2);
    EXPECT_EQ(s.line_base_mode[0], 3);
    EXPECT_EQ(s.line_base_date[0].value, day(2024, 4, 1));
    EXPECT_EQ(s.line_base_mode[1], 0);
    platform::Bstr title;
    set->get_Title(title.put());
    EXPECT_EQ(text_of(title.get()), "旬の暦");
    // Line 1 has its element; line 2 takes the standard attributes.
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
    s.line[0]->GetProperty(&style, &width, &color);
    EXPECT_EQ(std::tuple(style, width, color), std::tuple(SHORT{1}, SHORT{3}, OLE_COLOR{255}));
    s.line[1]->GetProperty(&style, &width, &color);
    EXPECT_EQ(std::tuple(style, width, color), std::tuple(SHORT{0}, SHORT{5}, OLE_COLOR{0x00FF00}));
}

TEST_F(XmlFormTest, WithoutStoredRowsTheStandardRowsApply)
{
    auto doc = fixture_document();
    // The tens digit of the id picks the standard rows: 32 takes those of number 3, 55 those of 5
    // and 61 those of 6.
    const struct {
        const char* what;
        IUnknown* document;
        SHORT id;
        std::vector<std::string> rows;
    } cases[] = {
        {"set without rows", doc.get(), 32, {"2:%mm月:1", "4:%ggd:1"}},
        {"missing set", doc.get(), 55, {"1:%ggge年:1", "2:%mm月:1"}},
        {"no document", nullptr, 61, {"7:%mm月%dd日:1", "12:%H:%M:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = set_with({{1, "x"}});
        set->put_Title(bstr("old").get());
        ASSERT_EQ(set->RegLoadXml(c.document, c.id), S_OK);
        EXPECT_EQ(rows_of(*set), c.rows);
        platform::Bstr title;
        set->get_Title(title.put());
        // A document supplies the standard title even when the set is not in it; without a
        // document the old title stays.
        EXPECT_EQ(text_of(title.get()), c.document ? "標準" : "old");
    }
}

TEST_F(XmlFormTest, SavedSetsWriteBasesOnlyForCountingKinds)
{
    auto doc = xml_document(u"<dataRoot><QCal/></dataRoot>");
    auto set = set_with({{2, "%mm月"}, {9, "%d日目"}});
    set->put_BaseMode(1, 3);
    set->put_BaseDate(1, day(2024, 4, 1));
    set->put_DateLine1(7);
    set->put_BaseMode(QCALSET_LINE1, 3);
    set->put_DateLine2(10);
    set->put_BaseMode(QCALSET_LINE2, 3);
    set->put_BaseDate(QCALSET_LINE2, day(2025, 1, 6));
    set->put_DateLine1_Color(0x123456);
    set->put_Title(bstr("暦").get());
    ASSERT_EQ(set->RegSaveXml(doc.get(), 33), S_OK);
    // The text is compared whole, so attribute order counts too. Colours are written in decimal:
    // 0x123456 becomes 1193046.
    EXPECT_EQ(xml_text(doc.get()),
              "<dataRoot><QCal><QCalSets id=\"3\" Label=\"旬\">"
              "<QCalSet id=\"4\" SetID=\"33\" Name=\"暦\" DateLine1=\"7\" DateLine2=\"10\" Line2_BaseMode=\"3\" "
              "Line2_BaseDate=\"2025/01/06\">"
              "<QCalItem id=\"1\" CalID=\"2\" Format=\"%mm月\" BaseMode=\"0\"/>"
              "<QCalItem id=\"2\" CalID=\"9\" Format=\"%d日目\" BaseMode=\"3\" BaseDate=\"2024/04/01\"/>"
              "<DateLine1 Color=\"1193046\" Style=\"0\" Width=\"2\"/>"
              "<DateLine2 Color=\"0\" Style=\"0\" Width=\"5\"/>"
              "</QCalSet></QCalSets></QCal></dataRoot>\n");

    // Read back: the rows and bases as saved, every line flag on.
    auto loaded = make_set();
    ASSERT_EQ(loaded->RegLoadXml(doc.get(), 33), S_OK);
    EXPECT_EQ(rows_of(*loaded), (std::vector<std::string>{"2:%mm月:1", "9:%d日目:1"}));
    EXPECT_EQ(loaded->state().rows[1].base_date.value, day(2024, 4, 1));
    EXPECT_EQ(loaded->state().line_base_date[1].value, day(2025, 1, 6));
    OLE_COLOR color = 0;
    loaded->get_DateLine1_Color(&color);
    EXPECT_EQ(color, 0x123456u);
}

TEST_F(XmlFormTest, SavingAgainReplacesTheSetsElement)
{
    auto doc = fixture_document();
    // This set gets no title, so the fixture's title must vanish once its element is replaced.
    auto set = set_with({{4, "%ggd"}});
    ASSERT_EQ(set->RegSaveXml(doc.get(), 31), S_OK);
    ASSERT_EQ(set->RegSaveXml(doc.get(), 31), S_OK);
    ASSERT_EQ(set->RegSaveXml(doc.get(), 41), S_OK);
    EXPECT_EQ(xml_text(doc.get()).find("旬の暦"), std::string::npos);
    ComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(doc->selectNodes(bstr("//QCalSet[@SetID=31]").get(), list.put()), S_OK);
    LONG n = 0;
    list->get_length(&n);
    // Two saves under 31 must leave one element, neither a second copy nor the old one beside the
    // new.
    EXPECT_EQ(n, 1);
    // The set keeps its place among the others, and mode 4 gets its own list.
    ComPtr<IXMLDOMNode> first;
    // XPath positions start at 1, so this asks for the first set in the list of mode 3.
    ASSERT_EQ(doc->selectSingleNode(bstr("/dataRoot/QCal/QCalSets[@id=3]/QCalSet[1]/@SetID").get(), first.put()), S_OK);
    platform::Bstr text;
    first->get_text(text.put());
    EXPECT_EQ(text_of(text.get()), "31");
    ComPtr<IXMLDOMNode> label;
    ASSERT_EQ(doc->selectSingleNode(bstr("/dataRoot/QCal/QCalSets[@id=4]/@Label").get(), label.put()), S_OK);
    label->get_text(text.put());
    EXPECT_EQ(text_of(text.get()), "月１");

    // The saved file is well-formed XML for an independent reader.
    const auto path = dir_ / "saved.xml";
    ASSERT_EQ(doc->save(platform::Variant(platform::utf8_to_utf16(path.string())).get()), S_OK);
    // Needs xmllint on the machine that runs the test; --noout makes it check the file without
    // printing it.
    const auto lint = platform::testing::run_process({"xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
}

TEST_F(XmlFormTest, SavesNeedADocumentWithACalendarPart)
{
    auto set = set_with({{4, "%ggd"}});
    auto bare = xml_document(u"<dataRoot/>");
    EXPECT_EQ(set->RegSaveXml(bare.get(), 31), S_FALSE);
    // A refused save must not add the missing QCal element by itself.
    EXPECT_EQ(xml_text(bare.get()), "<dataRoot/>\n");
    auto doc = xml_document(u"<dataRoot><QCal/></dataRoot>");
    // 5 has the tens digit 0, which belongs to no display mode, so the number is refused although
    // the document is usable.
    EXPECT_EQ(set->RegSaveXml(doc.get(), 5), S_FALSE);
    EXPECT_EQ(set->RegSaveXml(nullptr, 31), S_FALSE);
    // The set is a COM object but not a document. The cast picks one of its interfaces, since the
    // class has several that lead to IUnknown.
    EXPECT_EQ(set->RegSaveXml(static_cast<IQCalSet*>(set.get()), 31), S_FALSE);
}

}  // namespace
}  // namespace presetta_test
