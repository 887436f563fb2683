// The calendar display: its lists, values, font, stream, registry and defaults-document forms
// and JSON.
#include <common/testing/json_same.h>
#include <platform/storage/font.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/text/convert.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "cal_display.h"
#include "registry_values.h"
#include "test_util.h"

using common::testing::same_json;

namespace presetta_test {
namespace {

using Json = nlohmann::json;
using presetta::CQCalDisplay;
using DisplayTest = PresettaTest;

// Builds a font whose charset is always 128 and which is always italic; the stream test relies on
// both. The size is a CY, which counts in ten-thousandths, so 90000 means 9 points and 105000
// means 10.5.
ComPtr<IFont> make_font(const char16_t* name, LONGLONG size, SHORT weight = 700)
{
    // FONTDESC takes a pointer to writable characters, so the name is copied into a local string
    // that lives until the font is created.
    std::u16string face(name);
    CY cy{};
    cy.int64 = size;
    FONTDESC desc{40, face.data(), cy, weight, 128, TRUE, FALSE, FALSE};
    ComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()), S_OK);
    return font;
}

std::string font_name(CQCalDisplay& display)
{
    ComPtr<IUnknown> unk;
    EXPECT_EQ(display.get_CalendarFont(unk.put()), S_OK);
    // Having no font is a normal state: the getter still succeeds and hands out null, which the
    // tests see as "(none)".
    if (!unk) return "(none)";
    ComPtr<IFont> font;
    EXPECT_EQ(unk->QueryInterface(font.put()), S_OK);
    platform::Bstr name;
    font->get_Name(name.put());
    return text_of(name.get());
}

// The entries of a mode as "id:name".
std::vector<std::string> entries_of(const CQCalDisplay& display, int mode)
{
    std::vector<std::string> out;
    // Modes count from 1 and the array of lists from 0, so mode 3 reads lists()[2]. A mode of 0
    // must not be passed.
    for (const auto& e : display.lists()[static_cast<std::size_t>(mode - 1)])
        out.push_back(std::to_string(e.id) + ":" + utf8(e.name));
    return out;
}

bool key_exists(const std::u16string& name)
{
    platform::RegKey k;
    // Opening, unlike creating, leaves the registry as it is, so a check for a missing key does
    // not bring it into being.
    return RegOpenKeyEx(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

TEST_F(DisplayTest, ANewDisplayHoldsTheLoadersDefaults)
{
    auto display = CQCalDisplay::make();
    // Each variable starts with a value other than the one expected, so a getter that returned
    // without writing would be caught.
    LONG view = 0, fill = 0, sum = -1, work = -1;
    SHORT grid = -1, id = -1;
    display->get_ViewHoliday(&view);
    display->get_HolidayFill(&fill);
    display->get_Sum(&sum);
    display->get_WorkDay(&work);
    display->get_TimeGrid(&grid);
    display->get_DefaultID(&id);
    EXPECT_EQ(std::tuple(view, fill, sum, work, grid, id), std::tuple(1, 1, 0, 0, SHORT{0}, SHORT{0}));
    EXPECT_EQ(font_name(*display), "(none)");
    for (SHORT mode = 1; mode <= 7; ++mode) {
        SHORT count = -1;
        EXPECT_EQ(display->get_Count(mode, &count), S_OK);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(display->IsDirty(), S_FALSE);
}

TEST_F(DisplayTest, AModeListsAtMostNineCalendars)
{
    auto display = CQCalDisplay::make();
    // The same identifier is added nine times and accepted each time: the list is limited by its
    // length, not by distinct identifiers. The tenth call fails with E_FAIL, unlike the wrong
    // modes and positions below, which give E_INVALIDARG.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(display->AddCalSet(1, bstr("A").get(), 11), S_OK);
    EXPECT_EQ(display->AddCalSet(1, bstr("A").get(), 11), E_FAIL);
    SHORT count = 0;
    display->get_Count(1, &count);
    EXPECT_EQ(count, 9);
    // The calls run in order while the array is being filled, and the codes are compared only
    // afterwards. count merely serves as an output here. As each call is refused, the list still
    // has nine entries for the checks that follow.
    const struct {
        const char* what;
        HRESULT hr;
    } refused[] = {
        {"mode 8", display->AddCalSet(8, bstr("A").get(), 81)},
        {"mode 0 count", display->get_Count(0, &count)},
        {"index 0", display->get_CalID(1, 0, &count)},
        {"index past the end", display->get_CalID(1, 10, &count)},
        {"name of mode 8", display->put_CalName(8, 1, nullptr)},
        {"remove index 0", display->RemoveCalSet(1, 0)},
        {"remove absent id", display->RemoveCalSetAtID(2, 23)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.hr, E_INVALIDARG) << r.what;
    EXPECT_EQ(display->put_Count(1, 3), E_NOTIMPL);
    // Position 9 is the last valid one, as positions count from 1; 10 was refused above.
    // Identifier and name of an existing entry can be changed, while the count can only change by
    // adding or removing.
    EXPECT_EQ(display->put_CalID(1, 9, 19), S_OK);
    EXPECT_EQ(display->put_CalName(1, 9, bstr("最後").get()), S_OK);
    EXPECT_EQ(entries_of(*display, 1).back(), "19:最後");
    // Lists are no change of the display's own state.
    EXPECT_EQ(display->IsDirty(), S_FALSE);
}

TEST_F(DisplayTest, RemovingACalendarDeletesItsStoredRows)
{
    auto display = CQCalDisplay::make();
    display->AddCalSet(2, bstr("a").get(), 21);
    display->AddCalSet(2, bstr("b").get(), 23);
    display->AddCalSet(2, bstr("c").get(), 22);
    // Identifier 23 is listed twice on purpose, to show which entry a removal by identifier takes.
    display->AddCalSet(2, bstr("d").get(), 23);
    auto set = set_with({{5, "%dd"}});
    ASSERT_EQ(set->RegSave(bstr("Software\\QUELLARCorp\\Velta-X\\QCalSet23").get()), S_OK);
    ASSERT_EQ(set->RegSave(bstr("Software\\QUELLARCorp\\Velta-X\\QCalSet21").get()), S_OK);

    ASSERT_EQ(display->RemoveCalSetAtID(2, 23), S_OK);
    // Only the first entry with identifier 23, b, is gone; d stays in the list. The stored rows
    // under 23 are deleted all the same, although d still carries that number.
    EXPECT_EQ(entries_of(*display, 2), (std::vector<std::string>{"21:a", "22:c", "23:d"}));
    EXPECT_FALSE(key_exists(u"Software\\QUELLARCorp\\Velta-X\\QCalSet23"));
    EXPECT_TRUE(key_exists(u"Software\\QUELLARCorp\\Velta-X\\QCalSet21"));
    // This call takes a position, not an identifier: position 1 is calendar 21, and the key
    // deleted is the one of that calendar.
    ASSERT_EQ(display->RemoveCalSet(2, 1), S_OK);
    EXPECT_FALSE(key_exists(u"Software\\QUELLARCorp\\Velta-X\\QCalSet21"));
    EXPECT_EQ(entries_of(*display, 2), (std::vector<std::string>{"22:c", "23:d"}));
}

TEST_F(DisplayTest, ValuesKeepTheirRanges)
{
    auto display = CQCalDisplay::make();
    EXPECT_EQ(display->put_TimeGrid(2), S_OK);
    // The grid accepts 0 to 2. A refused value changes nothing, so the 2 set before is still read
    // back below.
    EXPECT_EQ(display->put_TimeGrid(3), E_INVALIDARG);
    EXPECT_EQ(display->put_TimeGrid(-1), E_INVALIDARG);
    SHORT grid = 0;
    display->get_TimeGrid(&grid);
    EXPECT_EQ(grid, 2);
    EXPECT_EQ(display->put_DefaultID(-1), E_INVALIDARG);
    // The default need not name a listed calendar: 35 is accepted while all the lists are empty.
    // Only negative identifiers are refused.
    EXPECT_EQ(display->put_DefaultID(35), S_OK);
    // The holiday value is kept as given and not reduced to 0 or 1, so -7 reads back as -7.
    EXPECT_EQ(display->put_ViewHoliday(-7), S_OK);
    LONG view = 0;
    display->get_ViewHoliday(&view);
    EXPECT_EQ(view, -7);
    EXPECT_EQ(display->IsDirty(), S_FALSE);
    display->cache()[3] = ComPtr<IUnknown>(static_cast<IQCalSet*>(set_with({}).get()));
    display->AddCalSet(3, bstr("x").get(), 31);
    // Despite its name, this empties only the cache of calendar sets; the entry added to mode 3
    // stays in its list.
    EXPECT_EQ(display->DeleteAllItems(), S_OK);
    EXPECT_TRUE(display->cache().empty());
    EXPECT_EQ(entries_of(*display, 3).size(), 1u);
}

TEST_F(DisplayTest, TheDisplayKeepsACopyOfTheFont)
{
    auto display = CQCalDisplay::make();
    auto font = make_font(u"ゴシック", 90000);
    ASSERT_EQ(display->put_CalendarFont(font.get()), S_OK);
    EXPECT_EQ(display->IsDirty(), S_OK);
    // Renaming the caller's font after it was set must not reach the display, which would happen
    // if it merely held a reference to the same object.
    font->put_Name(platform::Bstr(u"変更").get());
    EXPECT_EQ(font_name(*display), "ゴシック");
    // An object that is not a font is not refused: the call succeeds and leaves the display
    // without a font.
    ASSERT_EQ(display->put_CalendarFont(static_cast<IQCalSet*>(set_with({}).get())), S_OK);
    EXPECT_EQ(font_name(*display), "(none)");
}

// ---- stream ---------------------------------------------------------------------------------

void std_font_class(Bytes& b)
{
    const std::uint8_t clsid[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                    0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
    // The class identifier stands directly before the font's own bytes, where a display without a
    // font writes 16 zero bytes.
    b.insert(b.end(), clsid, clsid + 16);
}

TEST_F(DisplayTest, TheStreamHoldsTheFontAlone)
{
    auto display = CQCalDisplay::make();
    display->AddCalSet(1, bstr("x").get(), 11);
    // Without a font the stream is 4 + 2 + 16 = 22 bytes long. The calendar added above leaves no
    // trace in it, since the lists are kept in the registry and the JSON form instead.
    Bytes empty;
    le32(empty, 3584);
    le16(empty, 9);
    empty.insert(empty.end(), 16, 0);
    EXPECT_EQ(saved_bytes(display.get()), empty);

    display->put_CalendarFont(make_font(u"AB", 105000, 400).get());
    Bytes with_font;
    le32(with_font, 3584);
    le16(with_font, 9);
    std_font_class(with_font);
    with_font.push_back(0x01);  // font form version
    le16(with_font, 128);       // charset
    with_font.push_back(0x02);  // italic
    le16(with_font, 400);
    le32(with_font, 105000);
    // The name is preceded by its length in one byte and takes one byte for each of these letters.
    // The font's part is 1 + 2 + 1 + 2 + 4 + 1 + 2 = 13 bytes, which makes 35 in all.
    with_font.push_back(2);
    with_font.push_back('A');
    with_font.push_back('B');
    EXPECT_EQ(saved_bytes(display.get()), with_font);

    auto loaded = CQCalDisplay::make();
    // InitNew marks the display as changed and a successful load clears the mark, so the second
    // IsDirty check shows the effect of Load.
    loaded->InitNew();
    EXPECT_EQ(loaded->IsDirty(), S_OK);
    ASSERT_EQ(loaded->Load(MemStream::make(with_font).get()), S_OK);
    EXPECT_EQ(font_name(*loaded), "AB");
    EXPECT_EQ(loaded->IsDirty(), S_FALSE);
    // Loading replaces the state instead of adding to it: a stream without a font removes the one
    // loaded before.
    ASSERT_EQ(loaded->Load(MemStream::make(empty).get()), S_OK);
    EXPECT_EQ(font_name(*loaded), "(none)");
}

TEST_F(DisplayTest, StreamsOfANewerFormOrAnotherClassAreRefused)
{
    Bytes newer;
    // One above the 3584 that the display itself writes is enough to be refused.
    le32(newer, 3585);
    le16(newer, 9);
    newer.insert(newer.end(), 16, 0);
    Bytes other_class;
    le32(other_class, 3584);
    le16(other_class, 9);
    const std::uint8_t set_class[16] = {0x29, 0x7E, 0x63, 0x30, 0x95, 0xAE, 0xD3, 0x11,
                                        0xA8, 0x3A, 0x00, 0x10, 0x4B, 0x11, 0x58, 0x36};
    other_class.insert(other_class.end(), set_class, set_class + 16);
    for (const auto& [what, bytes, hr] :
         {std::tuple{"newer", newer, E_FAIL}, std::tuple{"other class", other_class, REGDB_E_CLASSNOTREG}}) {
        SCOPED_TRACE(what);
        auto display = CQCalDisplay::make();
        // The display gets a font before the load so that the check at the end can tell an
        // untouched display from one that was cleared halfway. Both refusals must leave the old
        // font in place.
        display->put_CalendarFont(make_font(u"keep", 90000).get());
        EXPECT_EQ(display->Load(MemStream::make(bytes).get()), hr);
        EXPECT_EQ(font_name(*display), "keep");
    }
}

// ---- registry and the defaults document -----------------------------------------------------

class DisplayDefaultsTest : public PresettaTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, because the copy below goes into its dir_. Each test works
        // on a copy of the document, so saving does not change the test data.
        PresettaTest::SetUp();
        std::filesystem::copy_file(platform::testing::source_path(PRESETTA_TEST_DATA "/defaults.xml"),
                                   dir_ / "defaults.xml");
        // The key stays open in program_ for the whole test, since put, put_text and key all work
        // through it. The document is not registered here; a test that wants it found calls
        // register_file.
        ASSERT_TRUE(presetta::reg::create_key(HKEY_CURRENT_USER, kProgramKey, program_));
    }
    void register_file()
    {
        platform::RegKey key;
        ASSERT_TRUE(presetta::reg::create_key(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", key));
        // The registry holds only the path of the document. Without this value the load calls find
        // no file and answer S_FALSE, which some tests want.
        ASSERT_TRUE(presetta::reg::write_text(key.get(), u"XmlFile",
                                              platform::utf8_to_utf16((dir_ / "defaults.xml").string()) + u'\0'));
    }
    // Values under the program key's QCal subkey.
    void put(const char16_t* name, DWORD value)
    {
        platform::RegKey qcal;
        ASSERT_TRUE(presetta::reg::create_key(program_.get(), u"QCal", qcal));
        ASSERT_TRUE(presetta::reg::write_dword(qcal.get(), name, value));
    }
    void put_text(const char16_t* name, const char16_t* text)
    {
        platform::RegKey qcal;
        ASSERT_TRUE(presetta::reg::create_key(program_.get(), u"QCal", qcal));
        ASSERT_TRUE(presetta::reg::write_text(qcal.get(), name, text));
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(utf8(b.text));
        return out;
    }
    // The display's methods take the key as an integer. It remains owned by program_ and is valid
    // only as long as the fixture lives.
    LONG_PTR key() const { return reinterpret_cast<LONG_PTR>(program_.get()); }

    platform::RegKey program_;
};

TEST_F(DisplayDefaultsTest, LoadingFromAKeyReadsItsValuesListsAndTheDocumentsFont)
{
    register_file();
    put(u"ViewHoliday", 0u);
    put(u"HolidayFill", 1);
    put(u"DefaultID", 12);
    put(u"QCalSetCount01", 2);
    put(u"QCalSetID11", 11);
    put_text(u"QCalSetName11", u"第一");
    put(u"QCalSetID12", 12);
    put_text(u"QCalSetName12", u"第二");
    put(u"QCalSetCount02", 1);  // its values are missing
    put(u"QCalSetCount04", 1);  // after a mode without a count: not read
    put(u"QCalSetID41", 41);
    put_text(u"QCalSetName41", u"x");

    auto display = CQCalDisplay::make();
    // An entry from before the load, in a mode for which the registry has nothing, shows that
    // loading replaces all the lists and does not merge into them.
    display->AddCalSet(5, bstr("old").get(), 51);
    ASSERT_EQ(display->LoadDefaultFromKey(key()), S_OK);
    // TimeGrid is the one display value not stored above and gives the only message. The missing
    // identifier and name of the mode 2 entry are passed over in silence.
    EXPECT_EQ(shown(), std::vector<std::string>{"ダブルバイト値<TimeGrid>が取得できません"});
    EXPECT_EQ(entries_of(*display, 1), (std::vector<std::string>{"11:第一", "12:第二"}));
    // The count alone decides how many entries are made: a count of 1 with no values behind it
    // gives an entry with identifier 0 and an empty name.
    EXPECT_EQ(entries_of(*display, 2), (std::vector<std::string>{"0:"}));
    EXPECT_TRUE(entries_of(*display, 4).empty());
    EXPECT_TRUE(entries_of(*display, 5).empty());
    LONG view = 1;
    SHORT id = 0;
    display->get_ViewHoliday(&view);
    display->get_DefaultID(&id);
    EXPECT_EQ(view, 0);
    EXPECT_EQ(id, 12);
    // The font is not in the registry; it comes from the copied defaults document registered at
    // the start.
    EXPECT_EQ(font_name(*display), "ＭＳ ゴシック");
}

TEST_F(DisplayDefaultsTest, EachMissingValueIsShownOnceAndTakesItsDefault)
{
    auto display = CQCalDisplay::make();
    // Both values are moved away from their defaults first, so that reading 1 and 0 afterwards
    // proves the load put them back.
    display->put_ViewHoliday(0);
    display->put_TimeGrid(2);
    EXPECT_EQ(display->LoadDefaultFromKey(key()), S_FALSE);  // no defaults file either
    // Only the four display values are reported, in the order they are read. The missing list
    // counts give no message, as an absent count just means that there are no more lists.
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "ダブルバイト値<ViewHoliday>が取得できません", "ダブルバイト値<HolidayFill>が取得できません",
                           "ダブルバイト値<TimeGrid>が取得できません", "ダブルバイト値<DefaultID>が取得できません"}));
    LONG view = 0;
    SHORT grid = 2;
    display->get_ViewHoliday(&view);
    display->get_TimeGrid(&grid);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(grid, 0);
    // The subkey was created by the first read.
    EXPECT_TRUE(key_exists(u"Software\\QUELLARCorp\\Velta-X\\QCal"));
}

TEST_F(DisplayDefaultsTest, WithoutTheDefaultsFileTheRegistryPartStillLoads)
{
    put(u"ViewHoliday", 1);
    put(u"HolidayFill", 0u);
    put(u"TimeGrid", 1);
    put(u"DefaultID", 0u);
    auto display = CQCalDisplay::make();
    // The old font is there to show that it does not survive: without a document to read from, the
    // load leaves the display with no font.
    display->put_CalendarFont(make_font(u"old", 90000).get());
    // S_FALSE refers to the document alone. The registry values have been taken over by then, as
    // the grid of 1 below shows.
    EXPECT_EQ(display->LoadDefaultFromKey(key()), S_FALSE);
    EXPECT_TRUE(shown().empty());
    SHORT grid = 0;
    display->get_TimeGrid(&grid);
    EXPECT_EQ(grid, 1);
    EXPECT_EQ(font_name(*display), "(none)");
    EXPECT_EQ(display->LoadDefault(bstr("ignored").get()), S_FALSE);
    EXPECT_EQ(display->SaveDefault(bstr("ignored").get()), S_FALSE);
}

TEST_F(DisplayDefaultsTest, SavedDefaultsLoadBackAndTheFileStaysReadable)
{
    register_file();
    auto display = CQCalDisplay::make();
    display->put_CalendarFont(make_font(u"明朝", 120000).get());
    display->put_TimeGrid(2);
    display->put_HolidayFill(0);
    display->put_DefaultID(32);
    display->AddCalSet(3, bstr("三").get(), 32);
    display->AddCalSet(7, platform::Bstr(std::u16string(200, u'長')).get(), 71);
    // A font has to be set before this call, because saving without one writes nothing at all.
    ASSERT_EQ(display->SaveDefault(nullptr), S_OK);

    auto loaded = CQCalDisplay::make();
    ASSERT_EQ(loaded->LoadDefault(nullptr), S_OK);
    // No message means that the save wrote all four display values, those left at their defaults
    // included.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(font_name(*loaded), "明朝");
    SHORT grid = 0, id = 0;
    LONG fill = 1;
    loaded->get_TimeGrid(&grid);
    loaded->get_DefaultID(&id);
    loaded->get_HolidayFill(&fill);
    EXPECT_EQ(std::tuple(grid, id, fill), std::tuple(SHORT{2}, SHORT{32}, 0));
    EXPECT_EQ(entries_of(*loaded, 3), (std::vector<std::string>{"32:三"}));
    // A name longer than the registry form holds is cut between characters.
    EXPECT_EQ(loaded->lists()[6][0].name, std::u16string(129, u'長'));

    // The saved document is parsed by the external tool xmllint, which has to be installed; exit
    // code 0 means that it is still well-formed XML.
    const auto lint = platform::testing::run_process({"xmllint", "--noout", (dir_ / "defaults.xml").string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
}

TEST_F(DisplayDefaultsTest, EntriesBeyondNineStayOutOfTheRegistry)
{
    register_file();
    // SetJson is used because AddCalSet stops at nine entries, while the JSON form has no such
    // limit. The font is needed too, since nothing would be saved without one.
    Json j = {{"font", {{"face", "f"}}}};
    for (int mode = 1; mode <= 7; ++mode)
        j["QCalSetCount0" + std::to_string(mode)] = Json::array();
    // The identifiers run from 31 to 42. Value names such as QCalSetID41 have one digit for the
    // mode and one for the position, so only positions 1 to 9 fit, which are identifiers 31 to 39.
    for (int i = 1; i <= 12; ++i)
        j["QCalSetCount03"].push_back({{"id", 30 + i}, {"name", "n" + std::to_string(i)}});
    j["QCalSetCount04"].push_back({{"id", 41}, {"name", "四"}});
    auto display = CQCalDisplay::make();
    ASSERT_EQ(display->SetJson(bstr(j.dump()).get()), S_OK);
    EXPECT_EQ(entries_of(*display, 3).size(), 12u);
    ASSERT_EQ(display->SaveDefaultFromKey(key()), S_OK);
    // Saving cuts only what is written; the display itself keeps its twelve entries.
    EXPECT_EQ(entries_of(*display, 3).size(), 12u);

    auto loaded = CQCalDisplay::make();
    ASSERT_EQ(loaded->LoadDefaultFromKey(key()), S_OK);
    EXPECT_EQ(entries_of(*loaded, 3).size(), 9u);
    EXPECT_EQ(entries_of(*loaded, 3).back(), "39:n9");
    // Mode 4 must come back with its own single entry, which shows that the surplus entries of
    // mode 3 did not spill over into it.
    EXPECT_EQ(entries_of(*loaded, 4), (std::vector<std::string>{"41:四"}));
}

TEST_F(DisplayDefaultsTest, TheDocumentsCalendarFontDecidesWhetherAnythingIsRead)
{
    put(u"ViewHoliday", 0u);
    put(u"HolidayFill", 0u);
    put(u"TimeGrid", 1);
    put(u"DefaultID", 0u);
    put(u"QCalSetCount01", 1);
    put(u"QCalSetID11", 11);
    put_text(u"QCalSetName11", u"一");

    auto display = CQCalDisplay::make();
    auto no_font = xml_document(u"<dataRoot/>");
    // The call succeeds but reads nothing, not even the registry, because the document has no
    // calendar font. A null document is told apart by S_FALSE.
    ASSERT_EQ(display->LoadDefaultFromXml(no_font.get()), S_OK);
    EXPECT_TRUE(entries_of(*display, 1).empty());
    EXPECT_EQ(display->LoadDefaultFromXml(nullptr), S_FALSE);

    // With a font of category Calendar in the document, the same registry values are now read, and
    // the list of mode 1 appears together with the font.
    auto doc = xml_document(u"<dataRoot><Fonts><Font categ=\"Calendar\" Size=\"9\">f</Font></Fonts></dataRoot>");
    ASSERT_EQ(display->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(entries_of(*display, 1), (std::vector<std::string>{"11:一"}));
    EXPECT_EQ(font_name(*display), "f");

    // Without a font nothing is saved, not even to the registry.
    auto empty = CQCalDisplay::make();
    empty->put_TimeGrid(2);
    ASSERT_EQ(empty->SaveDefaultFromXml(no_font.get()), S_OK);
    EXPECT_EQ(xml_text(no_font.get()), "<dataRoot/>\n");
    // Reading the registry again is what proves the claim: the grid is still the 1 stored at the
    // start, and not the 2 held by the display that was just saved.
    display->LoadDefaultFromXml(doc.get());
    SHORT grid = 0;
    display->get_TimeGrid(&grid);
    EXPECT_EQ(grid, 1);
}

// ---- JSON -----------------------------------------------------------------------------------

TEST_F(DisplayTest, TheJsonFormHasExactlyItsKeys)
{
    auto display = CQCalDisplay::make();
    display->put_CalendarFont(make_font(u"ゴシック", 105000).get());
    display->put_HolidayFill(0);
    display->put_TimeGrid(1);
    display->put_DefaultID(21);
    display->AddCalSet(2, bstr("週の暦").get(), 21);
    const Json j = Json::parse(json_of(static_cast<IQJson*>(display.get())));
    std::set<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.insert(it.key());
    // Five display keys and seven list keys are written, with the empty lists included. Sum and
    // WorkDay have no key in this form.
    EXPECT_EQ(keys, (std::set<std::string>{"font", "is_viewHoliday", "is_holidayFill", "timeGrid", "default",
                                           "QCalSetCount01", "QCalSetCount02", "QCalSetCount03", "QCalSetCount04",
                                           "QCalSetCount05", "QCalSetCount06", "QCalSetCount07"}));
    // The two holiday values are LONGs in the display but become true and false in JSON; the grid
    // and the default stay numbers.
    EXPECT_TRUE(same_json(j["is_viewHoliday"], true));
    EXPECT_TRUE(same_json(j["is_holidayFill"], false));
    EXPECT_TRUE(same_json(j["QCalSetCount02"], Json::parse(R"([{"id": 21, "name": "週の暦"}])")));
    EXPECT_TRUE(same_json(j["QCalSetCount01"], Json::array()));
    EXPECT_TRUE(same_json(j["font"]["face"], "ゴシック"));

    auto other = CQCalDisplay::make();
    // A grid other than the 1 in the JSON makes sure that the comparison below sees the loaded
    // value. Although SetJson also sets the font, the display does not count as changed, unlike
    // after put_CalendarFont.
    other->put_TimeGrid(2);
    ASSERT_EQ(other->SetJson(bstr(j.dump()).get()), S_OK);
    EXPECT_TRUE(same_json(Json::parse(json_of(static_cast<IQJson*>(other.get()))), j));
    EXPECT_EQ(other->IsDirty(), S_FALSE);
}

TEST_F(DisplayTest, SetJsonTakesDefaultsAndAnyNumberOfEntries)
{
    auto display = CQCalDisplay::make();
    display->AddCalSet(1, bstr("old").get(), 11);
    Json j = Json::object();
    // push_back turns the absent key into an array on first use. The twelve entries have
    // identifiers 31 to 42 and no names, and go past the nine that AddCalSet allows.
    for (int i = 0; i < 12; ++i)
        j["QCalSetCount03"].push_back({{"id", 31 + i}});
    // An object without an identifier and a value that is not an object both still make an entry,
    // with identifier -1 and an empty name; neither is skipped or makes the call fail.
    j["QCalSetCount05"] = Json::array({Json::object(), 5});
    ASSERT_EQ(display->SetJson(bstr(j.dump()).get()), S_OK);
    EXPECT_EQ(entries_of(*display, 3).size(), 12u);
    EXPECT_EQ(entries_of(*display, 5), (std::vector<std::string>{"-1:", "-1:"}));
    // A list key absent from the JSON empties its list, so the old entry of mode 1 is gone.
    EXPECT_TRUE(entries_of(*display, 1).empty());
    // An absent font gives the form's default font.
    EXPECT_EQ(font_name(*display), "ＭＳ Ｐ明朝");
    LONG view = 0;
    display->get_ViewHoliday(&view);
    EXPECT_EQ(view, 1);

    // Text that does not parse is refused before anything is changed: the twelve entries of the
    // earlier call are still there.
    EXPECT_EQ(display->SetJson(bstr("{broken").get()), E_FAIL);
    EXPECT_EQ(entries_of(*display, 3).size(), 12u);
    platform::Bstr status, json;
    EXPECT_EQ(display->Post(bstr("jsonbackup").get(), bstr("{}").get(), status.put()), E_NOTIMPL);
    EXPECT_EQ(display->Get(bstr("jsonbackup").get(), json.put(), status.put()), E_NOTIMPL);
}

}  // namespace
}  // namespace presetta_test
