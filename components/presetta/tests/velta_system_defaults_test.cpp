// The system object's defaults: the XML defaults file and its entries, the registry texts, the
// default system strings, the logging switch, the shipped file and the first start.
#include <common/first_start.h>
#include <platform/testing/process.h>

#include <calrest/imasterlib.h>
#include <penline/iqline2.h>
#include <tablonpreset/itablonsystem.h>

#include "draw_attr.h"
#include "registry_values.h"
#include "rostel_field_set.h"
#include "velta_system_util.h"

namespace presetta_test {
namespace {

using SystemDefaults = SystemTest;

// A defaults file with both fonts of the system object and the given parts.
std::string defaults_with(const std::string& parts)
{
    // The two font entries let a load run past the fonts to the steps behind them; without them it
    // stops there, as AMissingFontEntryEndsTheSystemValues shows. The parts stand beside Fonts,
    // directly under dataRoot, where queries such as /dataRoot/Other look, and they must be
    // well-formed by themselves or the whole document fails to parse.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dataRoot><Fonts>"
           "<Font categ=\"Activity\" Size=\"18\" Weight=\"400\" Charset=\"1\">Act</Font>"
           "<Font categ=\"Item\" Size=\"24\" Weight=\"400\" Charset=\"1\">Itm</Font></Fonts>" +
           parts + "</dataRoot>";
}

// Entries numbered from 1 to count, with SysID equal to id. A count of 0 would still give an empty
// QSysquote element, so a test that wants no such entry passes an empty part instead.
std::string strings_part(int count)
{
    std::string items;
    for (int id = 1; id <= count; ++id)
        items += "<QSysquoteItem id=\"" + std::to_string(id) + "\" Description=\"n\" Format=\"%s\" SysID=\"" +
                 std::to_string(id) + "\" Visibility=\"-1\">d</QSysquoteItem>";
    return "<QSysquote>" + items + "</QSysquote>";
}

// Asks the strings object that the system holds. The count starts at -1, which no expected value
// equals, so a call that fails without writing shows up in the comparison.
SHORT strings_count(CVeltaSystem* system)
{
    SHORT count = -1;
    owned<IQSysquote>(static_cast<IVeltaSystem*>(system))->get_Count(&count);
    return count;
}

TEST_F(SystemDefaults, WithoutAReadableFileNothingIsLoadedOrSaved)
{
    auto system = make_system();
    // With nothing changed, SaveDefault answers S_OK even when the file is missing, so this change
    // is what makes the save below need the file and fail. The 3 also serves the check at the end:
    // a load that succeeds without a Layer entry would set it to 0.
    system->put_DisplayMode(3);
    EXPECT_EQ(system->LoadDefault(bstr("Software\\QUELLARCorp\\Velta-X").get()), E_FAIL);
    EXPECT_EQ(system->SaveDefault(nullptr), E_FAIL);
    // Both elements are left open, so this text does not parse as XML. The case after it has a
    // path with no file behind it.
    use_defaults("<dataRoot><Layer>");
    EXPECT_EQ(system->LoadDefault(nullptr), E_FAIL);
    name_defaults(dir_ / "missing.xml");
    EXPECT_EQ(system->LoadDefault(nullptr), E_FAIL);
    EXPECT_EQ(system->layer().display_mode, 3);
    // A load that fails on a missing file must not create it either.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.xml"));
}

TEST_F(SystemDefaults, EntriesReadWithTheirDefaults)
{
    auto system = make_system();
    // Values that differ from the loaders' defaults, so that the checks can tell a reset from an
    // entry that was skipped: DisplayMode goes from 3 to 0 although the file has no Layer.
    system->put_DisplayMode(3);
    system->put_MasterType(1);
    const auto path = use_defaults(defaults_with(
        "<NewDialog><MasterType>1</MasterType><BlankLines>7</BlankLines><ItemCombo>0</ItemCombo></NewDialog>"
        "<Tablon><CustomForm>-1</CustomForm></Tablon>"));
    ASSERT_EQ(system->LoadDefault(bstr("Software\\QUELLARCorp\\Velta-X").get()), S_OK);
    // No Layer: the loaders' defaults.
    const auto& layer = system->layer();
    EXPECT_EQ((std::vector<SHORT>{layer.display_mode, layer.text_mode, layer.text_format, layer.holiday_style,
                                  layer.leader_type, layer.leader_style, layer.leader_align}),
              (std::vector<SHORT>{0, 2, 1, 1, 1, 0, 1}));
    // The object and the file both said 1 and still 0 comes out, so neither of them decides the
    // master type after a load. BlankLines and ItemCombo do come from the file, while the activity
    // template, which the file leaves out, falls back to -1.
    EXPECT_EQ(system->new_project().master_type, 0);
    EXPECT_EQ(system->new_project().blank_lines, 7);
    EXPECT_EQ(system->new_project().activity_template, -1);
    EXPECT_EQ(system->new_project().is_item_combo, 0);
    // The file's -1 is held as 1.
    EXPECT_EQ(system->custom_form(), 1);
    ASSERT_TRUE(system->activity_font());
    EXPECT_EQ(system->held_document(), nullptr);  // released at the end of the load
    EXPECT_TRUE(ui_->boxes.empty());

    // The save writes MasterType 0 and ItemCombo as -1 or 0.
    system->put_IsItemCombo(5);
    // The 5 is neither 0 nor 1: it is written as -1, and the reload at the end of the test reads
    // that -1 back as 1. Setting it also counts as a change, without which the save would leave
    // the file as it was.
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    auto saved = saved_document(path);
    EXPECT_EQ(common::xml::text_of(common::xml::select_single(saved.get(), u"/dataRoot/NewDialog/MasterType").get()),
              u"0");
    EXPECT_EQ(common::xml::text_of(common::xml::select_single(saved.get(), u"/dataRoot/NewDialog/ItemCombo").get()),
              u"-1");
    EXPECT_TRUE(system->held_document());  // kept after a save
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    EXPECT_EQ(system->new_project().is_item_combo, 1);
}

TEST_F(SystemDefaults, AMissingFontEntryEndsTheSystemValues)
{
    auto system = make_system();
    // Set before the load to show where the load ends. Layer is read ahead of the fonts, so
    // TextMode becomes 3; the registry texts come after them and are not reached, so this text
    // stays. The load still answers S_OK, so the caller gets no sign of the early end from the
    // result.
    system->put_ItemDataSource(bstr("kept").get());
    const auto path = use_defaults("<dataRoot><Layer><TextMode>3</TextMode></Layer></dataRoot>");
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    EXPECT_EQ(system->layer().text_mode, 3);
    EXPECT_EQ(system->activity_font(), nullptr);
    platform::Bstr text;
    system->get_ItemDataSource(text.put());
    EXPECT_EQ(text_of(text.get()), "kept");
    // A save with a change adds the two entries (without font data while the fonts are missing).
    system->put_DisplayMode(1);
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    auto saved = saved_document(path);
    // The file had no Fonts element, so the save has to create the parent as well before the
    // entries can be found under this path.
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Fonts/Font[@categ='Activity']"), 1u);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Fonts/Font[@categ='Item']"), 1u);
}

TEST_F(SystemDefaults, MissingStringsAreCompletedNotDoubled)
{
    struct Case {
        int in_file;
        SHORT after;
    };
    // The full default set has 18 strings. A file with none or with 13 is filled up to 18, while
    // one with 14 is taken as it is and stays at 14, so the boundary lies between 13 and 14. Both
    // sides of it are tested because a change of the limit by one would otherwise go unnoticed.
    for (const Case c : {Case{0, 18}, Case{13, 18}, Case{14, 14}}) {
        auto system = make_system();
        use_defaults(defaults_with(c.in_file ? strings_part(c.in_file) : ""));
        ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
        EXPECT_EQ(strings_count(system.get()), c.after) << c.in_file;
        // The second load goes into the same object, which already holds the strings. It must
        // replace them: adding the file's 14 again would give 28.
        ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
        EXPECT_EQ(strings_count(system.get()), c.after) << c.in_file;
    }
    // The added entries are the defaults, and the strings belong to the project document.
    auto system = make_system();
    use_defaults(defaults_with(""));
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    auto strings = owned<IQSysquote>(static_cast<IVeltaSystem*>(system.get()));
    platform::Bstr name;
    // The file has no strings here, so entry 13 can only come from the completion.
    ASSERT_EQ(strings->FindName(13, name.put()), S_OK);
    EXPECT_EQ(text_of(name.get()), "会社名");
    // Starts as all zeros, so a call that writes nothing fails the comparison.
    GUID owner{};
    strings->get_DataClassID(&owner);
    EXPECT_EQ(owner, make_guid("85867894-2870-11D3-A535-00104B115836"));
}

TEST_F(SystemDefaults, TheLogEntrySwitchesLoggingOn)
{
    struct Case {
        const char* log;  // null: no Log entry
        const char* path;
    };
    // The file name is joined to the folder with a slash only where the entry does not already end
    // in a separator: the first two folders give the same path, and a closing backslash counts as
    // a separator too. An empty Log element still switches logging on and leaves the bare file
    // name.
    const Case cases[] = {
        {nullptr, nullptr},
        {"<Log>/var/log/velta</Log>", "/var/log/velta/veltalog.xml"},
        {"<Log>/var/log/velta/</Log>", "/var/log/velta/veltalog.xml"},
        {"<Log>C:\\logs\\</Log>", "C:\\logs\\veltalog.xml"},
        {"<Log/>", "veltalog.xml"},
    };
    for (const Case& c : cases) {
        auto system = make_system();
        use_defaults(defaults_with(c.log ? c.log : ""));
        ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
        LONG logging = -1;
        system->get_IsLogging(&logging);
        EXPECT_EQ(logging, c.log ? 1 : 0);
        // A marker that is compared and not followed. Without a Log entry the call answers S_FALSE
        // and must leave the caller's variable untouched, which a null start value could not show.
        BSTR path = reinterpret_cast<BSTR>(1);
        if (!c.log) {
            EXPECT_EQ(system->get_LogFilePath(&path), S_FALSE);
            EXPECT_EQ(path, reinterpret_cast<BSTR>(1));
            continue;
        }
        // On S_OK the marker has been replaced by a string that the caller owns and frees below.
        // The continue above keeps the marker itself from reaching SysFreeString.
        ASSERT_EQ(system->get_LogFilePath(&path), S_OK);
        EXPECT_EQ(text_of(path), c.path);
        SysFreeString(path);
    }
}

TEST_F(SystemDefaults, RegistryTextsLiveUnderTheProgramKey)
{
    auto system = make_system();
    const auto path = use_defaults(defaults_with(""));
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    system->put_ItemDataSource(bstr("項目データ").get());
    system->put_FormDataSource(bstr("帳票").get());
    // The argument names another key, but it does not choose where the texts go. The value planted
    // further down under Velta-X is the one that LoadDefault(nullptr) finds, and a reader given
    // Software\Other sees the same texts as the writer.
    ASSERT_EQ(system->SaveDefault(bstr("Software\\Other").get()), S_OK);
    // A second object, so that the texts it shows must have come from the registry and not from
    // members left over from the put calls.
    auto again = make_system();
    ASSERT_EQ(again->LoadDefault(bstr("Software\\Other").get()), S_OK);
    platform::Bstr text;
    again->get_ItemDataSource(text.put());
    EXPECT_EQ(text_of(text.get()), "項目データ");
    again->get_FormDataSource(text.put());
    EXPECT_EQ(text_of(text.get()), "帳票");
    // A text too long for the suite is shown as unreadable and read as empty.
    platform::RegKey key;
    ASSERT_TRUE(presetta::reg::create_key(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\ItemDataSource", key));
    const std::u16string long_text(5000, u'x');
    // The size is in bytes and includes the terminating null: 5001 characters of two bytes each
    // make 10002.
    RegSetValueEx(key.get(), u"DataSourceName", 0, REG_SZ, reinterpret_cast<const BYTE*>(long_text.c_str()),
                  static_cast<DWORD>((long_text.size() + 1) * 2));
    // The unreadable value does not fail the load. It costs one message box, and the text held
    // from the load before is cleared instead of being kept.
    ASSERT_EQ(again->LoadDefault(nullptr), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"文字列値<DataSourceName>が取得できません");
    again->get_ItemDataSource(text.put());
    EXPECT_EQ(text_of(text.get()), "");
}

TEST_F(SystemDefaults, SavingTwiceAddsNothingTwice)
{
    auto system = make_system();
    // An element the system object does not use. The count below shows that saving edits the
    // document in place and carries foreign entries along.
    const auto path = use_defaults(defaults_with("<Other keep=\"1\"/>"));
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    for (int run = 0; run < 2; ++run) {
        system->put_DisplayMode(static_cast<SHORT>(run + 1));  // so that each save writes
        ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    }
    auto saved = saved_document(path);
    // Each query must match exactly once after two saves. A save that appended without looking for
    // the existing entry would give 2, and one that rebuilt the document from its own values would
    // lose Other and give 0.
    for (const char16_t* q :
         {u"/dataRoot/Layer", u"/dataRoot/NewDialog", u"/dataRoot/Layer/DisplayMode",
          u"/dataRoot/SubItems/Count[@Count='0']", u"/dataRoot/SubItems/SubMasterID[@SubMasterID='-1']",
          u"/dataRoot/Other", u"/dataRoot/QSysquote", u"/dataRoot/Rects", u"/dataRoot/Fonts/Font[@categ='Item']"})
        EXPECT_EQ(count(saved.get(), q), 1u) << utf8(q);
    // The nine lines of the drawing attributes and three guide lines of the form defaults.
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Lines/Line"), 12u);
    // The file came without fields and strings, so these are the system's own 3 and 18. Appending
    // on the second save would show as 6 and 36.
    EXPECT_EQ(count(saved.get(), u"/dataRoot/RostelFieldSet/RostelField"), 3u);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/QSysquote/QSysquoteItem"), 18u);
    // A second parser checks the file, so that an error shared by the suite's own reader and
    // writer does not hide. With --noout it prints no document, and exit code 0 means the file is
    // well-formed.
    const auto lint = platform::testing::run_process({"xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
    // DefaultXml answers the document just saved.
    ComPtr<IUnknown> document;
    ASSERT_EQ(system->get_DefaultXml(document.put()), S_OK);
    // COM promises a stable pointer only for IUnknown, so both sides are brought to that interface
    // before they are compared.
    ComPtr<IUnknown> held;
    system->held_document()->QueryInterface(held.put());
    EXPECT_EQ(document.get(), held.get());
    // Drops the system's own reference. The pointer obtained above keeps the document alive until
    // the test ends.
    EXPECT_EQ(system->ReleaseXmlSettings(), S_OK);
    EXPECT_EQ(system->held_document(), nullptr);
}

// The save at every exit: nothing changed since the load or the last save leaves the file as it
// is; a change to a held value, a font or an owned part writes the file again.
TEST_F(SystemDefaults, ASaveWithoutAChangeLeavesTheFileAlone)
{
    auto system = make_system();
    const std::string original = defaults_with("<Other keep=\"1\"/>");
    const auto path = use_defaults(original);
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    // The original lacks Layer, Lines and the other parts that a writing save adds, so equal text
    // shows that no writing step ran.
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    EXPECT_EQ(read_file(path), original);

    // The loaded values saved again: the writing steps run.
    system->put_DisplayMode(2);
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    const std::string written = read_file(path);
    EXPECT_NE(written, original);
    auto saved = saved_document(path);
    EXPECT_EQ(common::xml::text_of(common::xml::select_single(saved.get(), u"/dataRoot/Layer/DisplayMode").get()),
              u"2");
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Lines/Line"), 12u);
    // The save before this one has to clear the change state as well; otherwise every later exit
    // would go through the writing steps again.
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    EXPECT_EQ(read_file(path), written) << "saved state, saved again";

    // A change made through the font object the system hands out, and one inside an owned part.
    ComPtr<IFontDisp> font;
    ASSERT_EQ(system->get_ActivityFont(font.put()), S_OK);
    ASSERT_TRUE(font);
    CY size{};
    // CY is a fixed-point number scaled by 10000, so 300000 means 30 points, against the 18 in the
    // file.
    size.int64 = 300000;
    // The font is changed in place, without a put call on the system, so a flag set in the
    // system's own setters would miss it.
    ASSERT_EQ(font.query<IFont>()->put_Size(size), S_OK);
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    const std::string with_font = read_file(path);
    EXPECT_NE(with_font, written);
    system->put_LineColor(0x123456);
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    const std::string with_colour = read_file(path);
    EXPECT_NE(with_colour, with_font);
    // The form defaults' paper, which their stream record leaves out.
    auto tablon = owned<ITablonSystem>(static_cast<IVeltaSystem*>(system.get()));
    ASSERT_TRUE(tablon);
    LONG width = 0;
    tablon->get_PaperWidth(&width);
    // Picks a width that differs from the present one: 2100 becomes 2970 and anything else becomes
    // 2100. Putting the same value again would be no change, and the check on the file would then
    // fail whatever the default is.
    ASSERT_EQ(tablon->put_PaperWidth(width == 2100 ? 2970 : 2100), S_OK);
    ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    EXPECT_NE(read_file(path), with_colour);

    // A change still reports a file that cannot be read.
    name_defaults(dir_ / "missing.xml");
    // The path is already wrong here, yet the answer is S_OK: whether anything changed is decided
    // before the file is needed.
    EXPECT_EQ(system->SaveDefault(nullptr), S_OK) << "nothing changed";
    system->put_DisplayMode(3);
    EXPECT_EQ(system->SaveDefault(nullptr), E_FAIL);
}

TEST_F(SystemDefaults, AFailedWriteOfTheFileIsAnswered)
{
    auto system = make_system();
    const auto path = use_defaults(defaults_with(""));
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    // The document is fetched while the file can still be read, so the failure at the end belongs
    // to the write and not to the load.
    ComPtr<IUnknown> document;
    ASSERT_EQ(system->get_DefaultXml(document.put()), S_OK);
    // The file has to go first, because create_directory cannot make a folder where a file of that
    // name stands.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the path is now a folder: the save cannot write
    EXPECT_EQ(system->UpdateDefaultXml(), E_FAIL);
}

// ---- the shipped file and the first start ----------------------------------------------------

// A user store of the test's own, so that the first start writes into the test's folder.
class FirstStart : public SystemTest {
protected:
    // The base comes first: it makes dir_, and after it VELTA_REGISTRY_USER is set, which matters
    // because a std::string cannot be assigned from the null that getenv gives for a missing
    // variable. The registry is reset after the variable changes, in the same order as in
    // use_private_registry.
    void SetUp() override
    {
        SystemTest::SetUp();
        saved_user_ = std::getenv("VELTA_REGISTRY_USER");
        setenv("VELTA_REGISTRY_USER", (dir_ / "user.db").c_str(), 1);
        platform::registry_reset_for_tests();
    }
    // Undoes SetUp in reverse. The former store is back in place before the base removes dir_,
    // which holds this test's user.db.
    void TearDown() override
    {
        setenv("VELTA_REGISTRY_USER", saved_user_.c_str(), 1);
        platform::registry_reset_for_tests();
        SystemTest::TearDown();
    }
    // RegCreateKeyEx opens the Default key or makes it if it is missing. The results are not
    // checked here; the callers' comparison with the full path catches a failed read.
    std::u16string registered_file()
    {
        platform::RegKey key;
        RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0, KEY_READ, nullptr,
                       key.put(), nullptr);
        std::u16string text;
        presetta::reg::read_text(key.get(), u"XmlFile", text);
        return text;
    }
    // The store named before SetUp, needed by the tests that follow in the same process.
    std::string saved_user_;
};

TEST_F(FirstStart, CopiesTheShippedFileOnceAndKeepsAnEditedCopy)
{
    const auto shipped = common::ShippedDefaultsFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << shipped;
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    // The copy is placed next to user.db, in the folder that SetUp chose for the store.
    const auto copy = dir_ / "defaults.xml";
    EXPECT_EQ(registered_file(), platform::utf8_to_utf16(copy.string()));
    EXPECT_EQ(read_file(copy), read_file(shipped));
    // Starts at a value that neither check expects. After the first read it is 1, so the 0 of the
    // second must have been read too.
    DWORD value = 9;
    platform::RegKey qcal;
    ASSERT_TRUE(presetta::reg::create_key(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCal", qcal));
    EXPECT_TRUE(presetta::reg::read_dword(qcal.get(), u"ViewHoliday", value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(presetta::reg::read_dword(qcal.get(), u"QCalSetCount07", value));
    EXPECT_EQ(value, 0u);

    // A second start keeps the user's edits; a registered file is never replaced.
    std::ofstream(copy, std::ios::app) << "<!-- edited -->\n";
    // The stream above is a temporary that closes at the end of its statement, so the added line
    // is in the file before this read.
    const std::string edited = read_file(copy);
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    EXPECT_EQ(read_file(copy), edited);
    // A registered path counts even when its file is gone: the start answers S_OK and does not put
    // a new copy there.
    name_defaults(dir_ / "gone.xml");
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.xml"));
    // With the value gone, an existing copy is named again but not overwritten.
    RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default");
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    EXPECT_EQ(read_file(copy), edited);
    EXPECT_EQ(registered_file(), platform::utf8_to_utf16(copy.string()));
    // A file is registered by now, so a missing source is no error.
    EXPECT_EQ(common::PrepareUserDefaults(dir_ / "no-such-file.xml"), S_OK);
}

TEST_F(FirstStart, TheShippedFileGivesTheBuiltInDefaultsWithoutAMessage)
{
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    auto system = make_system();
    auto* unk = static_cast<IVeltaSystem*>(system.get());
    // The second load runs over an object that is already filled, so the counts below would double
    // if a part were added to instead of replaced.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(system->LoadDefault(bstr("Software\\QUELLARCorp\\Velta-X").get()), S_OK);
    EXPECT_TRUE(ui_->boxes.empty()) << (ui_->boxes.empty() ? "" : utf8(ui_->boxes[0].text));

    // Drawing attributes and columns as their built-in sets.
    auto builtin = presetta::CVeltaDrawAttr::make();
    // Called with null, this fills the object with the built-in values. The comparison goes
    // through JSON, so a value changed in the code but not in the shipped file, or the other way
    // round, fails here.
    builtin->SetFromSystem(nullptr);
    EXPECT_EQ(json_of(owned<IQJson>(owned<IVeltaDrawAttr>(unk).get()).get()),
              json_of(static_cast<IQJson*>(builtin.get())));
    auto columns = presetta::CRostelFieldSet::make();
    columns->SetDefault();
    EXPECT_EQ(json_of(owned<IQJson>(owned<IRostelFieldSet>(unk).get()).get()),
              json_of(static_cast<IQJson*>(columns.get())));
    // There are nine lines, with indexes 0 to 8, so 9 is the first one refused.
    IUnknown* line = nullptr;
    EXPECT_EQ(system->get_QLines(9, &line), E_INVALIDARG);
    // The new-project values, fonts, strings, libraries and form defaults.
    EXPECT_EQ(system->new_project().blank_lines, 10);
    EXPECT_EQ(system->new_project().activity_template, -1);
    ASSERT_TRUE(system->activity_font());
    ASSERT_TRUE(system->stored_item_font());
    EXPECT_EQ(strings_count(system.get()), 18);
    SHORT libs = 0;
    owned<IYMasterLib>(unk)->get_Count(&libs);
    EXPECT_EQ(libs, 1);
    owned<IWMasterLib>(unk)->get_Count(&libs);
    EXPECT_EQ(libs, 3);
    ComPtr<IUnknown> week;
    system->get_WeekMaster(week.put());
    EXPECT_TRUE(week);
    LONG paper = 0, full = 0;
    auto tablon = owned<ITablonSystem>(unk);
    tablon->get_PaperWidth(&paper);
    tablon->get_Full(&full);
    EXPECT_EQ(paper, 2970);
    EXPECT_EQ(full, 1);
    ComPtr<IFontDisp> font;
    system->get_CalendarFont(font.put());
    EXPECT_TRUE(font);
    // Starts at 1 so that the expected 0 has to be written by the call. It also means that the
    // shipped file has no Log entry, since even an empty one would switch logging on.
    LONG logging = 1;
    system->get_IsLogging(&logging);
    EXPECT_EQ(logging, 0);

    // Saved twice, the file keeps each part once.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(system->SaveDefault(nullptr), S_OK);
    const auto copy = dir_ / "defaults.xml";
    auto saved = saved_document(copy);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Lines/Line"), 12u);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/QCal/QCalSets"), 7u);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/RostelFieldSet/RostelField"), 3u);
    EXPECT_EQ(count(saved.get(), u"/dataRoot/Fonts/Font"), 4u);
    const auto lint = platform::testing::run_process({"xmllint", "--noout", copy.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
}

}  // namespace
}  // namespace presetta_test
