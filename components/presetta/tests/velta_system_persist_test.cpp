// The system object's stream, storage, file and JSON forms and Clone.
#include <common/json_forms.h>
#include <common/testing/json_same.h>
#include <platform/storage/ole_persist.h>
#include <platform/testing/process.h>

#include <calrest/imasterlib.h>
#include <cstring>

#include "velta_system_util.h"

using common::testing::as_read;
using common::testing::same_json;

namespace presetta_test {
namespace {

using SystemPersist = SystemTest;

// Saves one part to a stream of its own, so that its bytes can be compared with the stretch it
// takes up in the system's stream.
Bytes part_bytes(IUnknown* part)
{
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(part->QueryInterface(persist.put()), S_OK);
    return saved_bytes(persist.get());
}

// Appends the font in the form the system's stream uses, a VT_DISPATCH variant. The variant
// borrows the caller's pointer without AddRef and is therefore not cleared: VariantClear would
// release a reference that was not taken. A null font is allowed and gives a type with a null
// class identifier.
void font_variant(Bytes& b, IFontDisp* font)
{
    auto s = MemStream::make();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;
    EXPECT_EQ(platform::write_variant_to_stream(v, s.get()), S_OK);
    const Bytes bytes = s->data();
    b.insert(b.end(), bytes.begin(), bytes.end());
}

// Takes over the reference that JsonToFont returns, without adding one. The JSON names just the
// face, so the remaining properties are left to the conversion.
ComPtr<IFontDisp> font_named(const char* face)
{
    return ComPtr<IFontDisp>::adopt(common::JsonToFont(common::Json{{"face", face}}));
}

// A null font gives a text of its own, so a missing font fails a comparison with a readable
// message instead of a crash. The name is copied into the result before the BSTR is freed on
// return.
std::u16string face_of(IFontDisp* font)
{
    if (!font) return u"(none)";
    ComPtr<IFont> f;
    font->QueryInterface(f.put());
    platform::Bstr name;
    f->get_Name(name.put());
    return std::u16string(platform::bstr_view(name.get()));
}

// A system with three columns, the default strings and libraries, and three of its four fonts.
ComPtr<CVeltaSystem> filled_system(SystemTest& test)
{
    auto system = make_system();
    auto* unk = static_cast<IVeltaSystem*>(system.get());
    // Reaches the columns through the object that the system owns, so the three default fields
    // land in the system itself.
    owned<IRostelFieldSet>(unk)->SetDefault();
    platform::ComPtr<IXMLDOMDocument> doc = xml_document(
        u"<dataRoot><YearHolidayLib Default=\"A\"><YearHoliday id=\"1\" Name=\"A\"><Holiday Month=\"1\" Day=\"1\"/>"
        u"</YearHoliday></YearHolidayLib><WeekHolidayLib Default=\"W\"><WeekHoliday id=\"1\" Name=\"W\">"
        u"<Holiday WeekDay=\"0\" Week=\"-1\"/></WeekHoliday></WeekHolidayLib></dataRoot>");
    // One document serves both libraries, each of which picks out its own element. The result is
    // one year entry and one week entry, enough to see in a count whether they were carried over.
    owned<IYMasterLib>(unk)->LoadDefaultFromXml(doc.get());
    owned<IWMasterLib>(unk)->LoadDefaultFromXml(doc.get());
    system->put_ActivityFont(font_named("Act").get());
    system->put_ItemFont(font_named("Itm").get());
    // The calendar font is left unset, so the stream test also covers a null font.
    // JsonCopiesEveryPartToAnotherObject adds one itself.
    system->put_FormFont(font_named("Frm").get());
    (void)test;
    return system;
}

TEST_F(SystemPersist, TheStreamHoldsFourPartsAndFourFonts)
{
    auto system = filled_system(*this);
    auto* unk = static_cast<IVeltaSystem*>(system.get());
    // The expected stream is built from the parts' own bytes, which fixes the order: columns,
    // strings, week library, year library, then the activity, item, form and calendar fonts.
    // Nothing stands between them, neither a header nor a length, so reordering the save would
    // make existing streams unreadable.
    Bytes expected;
    for (IUnknown* part : {static_cast<IUnknown*>(owned<IRostelFieldSet>(unk).get()),
                           static_cast<IUnknown*>(owned<IQSysquote>(unk).get()),
                           static_cast<IUnknown*>(owned<IWMasterLib>(unk).get()),
                           static_cast<IUnknown*>(owned<IYMasterLib>(unk).get())}) {
        const Bytes b = part_bytes(part);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    ComPtr<IFontDisp> font;
    system->get_ActivityFont(font.put());
    font_variant(expected, font.get());
    system->get_ItemFont(font.put());
    font_variant(expected, font.get());
    system->get_FormFont(font.put());
    font_variant(expected, font.get());
    system->get_CalendarFont(font.put());
    ASSERT_EQ(font.get(), nullptr);  // no calendar font: the null class identifier
    // Kept as an offset and not as an iterator, because the append that follows can reallocate the
    // vector.
    const std::size_t null_font = expected.size();
    font_variant(expected, nullptr);
    // 18 bytes: VT_DISPATCH, which is 9, as two bytes with the low one first, then the 16 zero
    // bytes of the null class identifier.
    EXPECT_EQ(Bytes(expected.begin() + static_cast<std::ptrdiff_t>(null_font), expected.end()),
              (Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(saved_bytes(system.get()), expected);
}

TEST_F(SystemPersist, AStreamCarriesColumnsStringsLibrariesAndFontsOnly)
{
    auto source = filled_system(*this);
    // Neither value is part of the stream. The target gets different ones, 2 and 0x0A0B0C, so the
    // checks can tell a value that stayed from one that was copied or reset.
    source->put_DisplayMode(3);
    source->put_Holiday(0x010203);
    const Bytes bytes = saved_bytes(source.get());

    auto target = make_system();
    target->put_DisplayMode(2);
    auto* unk = static_cast<IVeltaSystem*>(target.get());
    owned<IVeltaDrawAttr>(unk)->put_Holiday(0x0A0B0C);
    auto stream = MemStream::make(bytes);
    ASSERT_EQ(target->Load(stream.get()), S_OK);
    // The put on the target had marked it as changed; a successful load clears that.
    EXPECT_FALSE(target->changed());
    EXPECT_EQ(saved_bytes(target.get()), bytes);
    SHORT count = 0;
    owned<IRostelFieldSet>(unk)->get_Count(&count);
    EXPECT_EQ(count, 3);
    owned<IYMasterLib>(unk)->get_Count(&count);
    EXPECT_EQ(count, 1);
    ComPtr<IFontDisp> font;
    target->get_ActivityFont(font.put());
    EXPECT_EQ(face_of(font.get()), u"Act");
    target->get_FormFont(font.put());
    EXPECT_EQ(face_of(font.get()), u"Frm");
    // What the stream does not carry stays.
    EXPECT_EQ(target->layer().display_mode, 2);
    OLE_COLOR holiday = 0;
    target->get_Holiday(&holiday);
    EXPECT_EQ(holiday, 0x0A0B0Cu);

    // A Clone is a new object holding the stream: its layer values are a new object's.
    ComPtr<IUnknown> clone;
    EXPECT_EQ(source->Clone(nullptr), E_INVALIDARG);
    ASSERT_EQ(source->Clone(clone.put()), S_OK);
    // The pointer returned by query is a temporary that releases its reference at the end of the
    // statement. The raw pointer stays valid because clone still holds the object.
    auto* copy = static_cast<CVeltaSystem*>(clone.query<IVeltaSystem>().get());
    // The source has 3 here, so the 0 shows that Clone goes through the stream and does not copy
    // members.
    EXPECT_EQ(copy->layer().display_mode, 0);
    EXPECT_EQ(saved_bytes(copy), bytes);
    // A damaged stream is refused; so is a font of any class but the standard font's.
    stream = MemStream::make(Bytes(bytes.begin(), bytes.begin() + 10));
    EXPECT_TRUE(FAILED(target->Load(stream.get())));
    Bytes foreign;
    // Four parts that load correctly come first, so that Load gets as far as the fonts and the
    // refusal is about the class of the first one.
    for (IUnknown* part : {static_cast<IUnknown*>(owned<IRostelFieldSet>(unk).get()),
                           static_cast<IUnknown*>(owned<IQSysquote>(unk).get()),
                           static_cast<IUnknown*>(owned<IWMasterLib>(unk).get()),
                           static_cast<IUnknown*>(owned<IYMasterLib>(unk).get())}) {
        const Bytes b = part_bytes(part);
        foreign.insert(foreign.end(), b.begin(), b.end());
    }
    // A variant as font_variant writes it: the type in two bytes, then a class identifier of 16.
    // The identifier is a real class, but not a font, and no object data needs to follow.
    le16(foreign, VT_DISPATCH);  // the activity font, of another class
    const GUID other = CLSID_VeltaSystem;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&other);
    foreign.insert(foreign.end(), raw, raw + sizeof other);
    stream = MemStream::make(foreign);
    EXPECT_TRUE(FAILED(target->Load(stream.get())));
    // The refused load must leave the font that was held before.
    target->get_ActivityFont(font.put());
    EXPECT_EQ(face_of(font.get()), u"Act");
}

TEST_F(SystemPersist, TheFileFaceWritesACompoundFileAndRefusesOtherFiles)
{
    auto system = filled_system(*this);
    const auto path = dir_ / "system.bin";
    const std::u16string name = platform::utf8_to_utf16(path.string());
    // TRUE asks the object to remember the file, so GetCurFile names it afterwards and the changed
    // state is cleared. The name from GetCurFile is allocated for the caller, who frees it with
    // CoTaskMemFree.
    ASSERT_EQ(system->Save(name.c_str(), TRUE), S_OK);
    LPOLESTR current = nullptr;
    ASSERT_EQ(system->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), name);
    CoTaskMemFree(current);
    EXPECT_FALSE(system->changed());
    // An independent reader checks the container: exactly one stream, Contents, whose size equals
    // that of the plain stream form.
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.listdir(), o.get_size('Contents'))",
         path.string()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    EXPECT_EQ(read.output, "[['Contents']] " + std::to_string(saved_bytes(system.get()).size()) + "\n");

    auto other = make_system();
    ASSERT_EQ(other->Load(name.c_str(), STGM_READ), S_OK);
    EXPECT_EQ(saved_bytes(other.get()), saved_bytes(system.get()));

    // A file that is not a compound file is refused and left exactly as it was.
    const auto plain = dir_ / "plain.bin";
    std::ofstream(plain, std::ios::binary) << std::string(600, 'x');
    // The file has 600 bytes, more than the 512-byte header of a compound file, so it is refused
    // for its content and not for being short. The digest is taken before and after, because
    // opening a storage could write to the file.
    const auto digest = [&] { return platform::testing::run_process({"sha512sum", plain.string()}).output; };
    const std::string before = digest();
    EXPECT_TRUE(FAILED(other->Load(platform::utf8_to_utf16(plain.string()).c_str(), STGM_READ)));
    EXPECT_EQ(digest(), before);
    // The failed load does not take over the new name: the object still belongs to system.bin.
    ASSERT_EQ(other->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), name);
    CoTaskMemFree(current);
}

// ---- JSON ------------------------------------------------------------------------------------

std::vector<std::string> system_keys_of(const common::Json& j)
{
    // Keys are collected in the order in which the object iterates them. The lists below are in
    // byte order, where a capital comes before an underscore, so itmFont stands ahead of itm_dmst.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST_F(SystemPersist, JsonHasTheExactKeysAndResetsTheMasterType)
{
    auto system = make_system();
    system->put_MasterType(1);
    const auto j = common::Json::parse(json_of(static_cast<IQJson*>(system.get())));
    // Producing the JSON changes the object: the 1 set above is 0 afterwards. The new_dialog keys
    // below hold no master type, so a reader of the text cannot restore it.
    EXPECT_EQ(system->new_project().master_type, 0);
    EXPECT_EQ(system_keys_of(j),
              (std::vector<std::string>{"actFont", "calDisp", "drawAttr", "form", "is_log", "itemFieldSet", "itmFont",
                                        "itm_dmst", "itm_dsrc", "layer", "logFile", "new_dialog", "projTemp",
                                        "sysquote", "wmstlib", "ymstlib"}));
    EXPECT_EQ(system_keys_of(j["layer"]),
              (std::vector<std::string>{"dispMode", "holidayStyle", "leaderAlign", "leaderStyle", "leaderType",
                                        "textFormat", "textMode"}));
    EXPECT_EQ(system_keys_of(j["new_dialog"]),
              (std::vector<std::string>{"actTemp", "blankLines", "itemCombo", "postDays", "preDays"}));
    EXPECT_EQ(system_keys_of(j["form"]), (std::vector<std::string>{"frm_dmst", "frm_dsrc", "is_custom", "ksys"}));
    EXPECT_TRUE(j["actFont"].is_null());
    platform::Bstr out, status;
    EXPECT_EQ(system->Get(bstr("all").get(), out.put(), status.put()), E_NOTIMPL);
    EXPECT_EQ(system->Post(bstr("all").get(), bstr("{}").get(), status.put()), E_NOTIMPL);
}

TEST_F(SystemPersist, SetJsonReadsItsDefaultsAndLeavesLoggingAlone)
{
    auto system = make_system();
    use_defaults("<dataRoot><Log>/var/log/velta</Log></dataRoot>");
    // This file has no fonts, yet logging is on after the load, so the Log entry is read before
    // the missing fonts end it.
    ASSERT_EQ(system->LoadDefault(nullptr), S_OK);
    system->put_DisplayMode(3);
    ASSERT_EQ(system->SetJson(bstr(R"({"itm_dsrc":"","itm_dmst":"","logFile":"/tmp/elsewhere","is_log":false,)"
                                   R"("form":{"frm_dsrc":"","frm_dmst":""}})")
                                  .get()),
              S_OK);
    const auto& layer = system->layer();
    EXPECT_EQ((std::vector<SHORT>{layer.display_mode, layer.text_mode, layer.text_format, layer.holiday_style,
                                  layer.leader_type, layer.leader_style, layer.leader_align}),
              (std::vector<SHORT>{0, 2, 1, 1, 1, 0, 1}));
    EXPECT_EQ(system->new_project().blank_lines, 10);
    EXPECT_EQ(system->new_project().activity_template, -1);
    EXPECT_EQ(system->new_project().is_item_combo, 1);
    EXPECT_EQ(system->custom_form(), 1);
    // The JSON has no font keys, and a missing font is read as the default face, not as no font.
    EXPECT_EQ(face_of(system->activity_font()), u"ＭＳ Ｐ明朝");
    EXPECT_EQ(face_of(system->stored_item_font()), u"ＭＳ Ｐ明朝");
    LONG logging = 0;
    system->get_IsLogging(&logging);
    // The text asked for logging off and another path. Both are ignored, so the state from the
    // defaults file stays.
    EXPECT_EQ(logging, 1);
    platform::Bstr path;
    ASSERT_EQ(system->get_LogFilePath(path.put()), S_OK);
    EXPECT_EQ(text_of(path.get()), "/var/log/velta/veltalog.xml");

    // A number is no JSON boolean: "itemCombo" 0 reads as the default.
    struct Case {
        const char* json;
        LONG combo;
    };
    // Only a real false gives 0. The number 0 is of the wrong type, counts as missing and takes
    // the default 1, so a writer has to send a boolean.
    for (const Case c : {Case{R"({"new_dialog":{"itemCombo":0}})", 1}, Case{R"({"new_dialog":{"itemCombo":false}})", 0}}) {
        ASSERT_EQ(system->SetJson(bstr(c.json).get()), S_OK) << c.json;
        EXPECT_EQ(system->new_project().is_item_combo, c.combo) << c.json;
    }
    system->put_DisplayMode(1);
    // A text that does not parse is refused before any value is touched. Had the defaults been
    // applied first, DisplayMode would be 0 and not 1.
    EXPECT_EQ(system->SetJson(bstr("{not json").get()), E_FAIL);
    EXPECT_EQ(system->layer().display_mode, 1);
}

TEST_F(SystemPersist, JsonCopiesEveryPartToAnotherObject)
{
    auto source = filled_system(*this);
    source->put_PreDays(12);
    source->put_ItemDataSource(bstr("ds").get());
    source->put_Holiday(0x030201);
    source->put_CalendarFont(font_named("Cal").get());
    const std::string text = json_of(static_cast<IQJson*>(source.get()));
    auto target = make_system();
    ASSERT_EQ(target->SetJson(bstr(text).get()), S_OK);
    // A font given as null is read as the default font; everything else comes back as it went.
    auto want = common::Json::parse(text);
    ASSERT_TRUE(want["itmFont"].is_null());
    EXPECT_EQ(face_of(target->stored_item_font()), u"ＭＳ Ｐ明朝");
    // The expected text gets this one key from the target, since the source wrote null and the
    // target holds the default font. The other keys are compared with the source's text unaltered,
    // so a part lost on the way still fails.
    want["itmFont"] = as_read(common::FontToJson(target->stored_item_font()));
    EXPECT_TRUE(same_json(common::Json::parse(json_of(static_cast<IQJson*>(target.get()))), want));
    // SetJson, like a load, leaves the object unchanged in its own eyes.
    EXPECT_FALSE(target->changed());
    ComPtr<IUnknown> week;
    target->get_WeekMaster(week.put());
    EXPECT_TRUE(week);  // the libraries are linked to the template again
}

}  // namespace
}  // namespace presetta_test
