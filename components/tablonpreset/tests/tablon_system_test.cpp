// The form-editor defaults: values and limits, the XML defaults file, the registry with the font
// image, JSON, Clone, and the copies into a view's settings.
#include <common/testing/text.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <penline/iqline.h>
#include <tablonpreset/tablonpreset.h>
#include <unistd.h>

#include "tablon_system.h"

using common::testing::bstr;
using common::testing::json_of;
using platform::ComPtr;

namespace {

// Builds the object directly through create_instance. The reading helpers take an optional object
// and fall back to sys_ on null, so a test can set a reloaded or cloned object beside the
// original.
class TablonSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, sys_.put_void()), S_OK);
    }
    void TearDown() override
    {
        // Released before CoUninitialize, because the member's destructor would run only after COM
        // has ended on this thread.
        sys_.reset();
        CoUninitialize();
    }

    // Reads a document from the test data folder. Failures are reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    static ComPtr<IXMLDOMDocument> load(const std::string& file)
    {
        ComPtr<IXMLDOMDocument> doc;
        EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        const std::filesystem::path path =
            std::filesystem::path(platform::testing::source_path(TABLONPRESET_TEST_DATA)) / file;
        EXPECT_EQ(doc->load(platform::Variant(path.u16string()).get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        return doc;
    }
    static ComPtr<IXMLDOMDocument> parse(std::u16string_view text)
    {
        ComPtr<IXMLDOMDocument> doc;
        EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(doc->loadXML(platform::Bstr(text).get(), &ok), S_OK);
        return doc;
    }
    static std::u16string xml_of(IXMLDOMDocument* doc)
    {
        platform::Bstr x;
        doc->get_xml(x.put());
        return x.str();
    }

    // The member order is the order of the brace lists in the tests: Switches{1, 0, 0, 1, 0, 1,
    // 4200, 2970} has grid, printer offset and cursor off, and a paper 4200 wide and 2970 high.
    struct Switches {
        LONG full, grid, offset, center, cursor, multi, width, height;
        bool operator==(const Switches&) const = default;
    };
    Switches switches(ITablonSystem* s = nullptr) const
    {
        if (!s) s = sys_.get();
        Switches v{};
        s->get_Full(&v.full);
        s->get_Grid(&v.grid);
        s->get_PrinterOffset(&v.offset);
        s->get_CenterLine(&v.center);
        s->get_CursorPosition(&v.cursor);
        s->get_MultiPaper(&v.multi);
        s->get_PaperWidth(&v.width);
        s->get_PaperHeight(&v.height);
        return v;
    }
    struct Line {
        SHORT style, width;
        OLE_COLOR color;
        bool operator==(const Line&) const = default;
    };
    // No line count is asked for: the loop raises the index until get_QLines stops returning S_OK,
    // so an object without lines gives an empty vector.
    std::vector<Line> lines(ITablonSystem* s = nullptr) const
    {
        if (!s) s = sys_.get();
        std::vector<Line> out;
        for (SHORT i = 0;; ++i) {
            // The pointer is treated as lent: it stays raw and is not released here, and only the
            // IQLine reference taken from it is counted.
            IUnknown* unk = nullptr;
            if (s->get_QLines(i, &unk) != S_OK) break;
            ComPtr<IQLine> line;
            unk->QueryInterface(line.put());
            Line l{};
            line->GetProperty(&l.style, &l.width, &l.color);
            out.push_back(l);
        }
        return out;
    }
    // A missing font is not an error: the getter still has to return S_OK, and the result is then
    // a null pointer.
    ComPtr<IFontDisp> font(ITablonSystem* s = nullptr) const
    {
        ComPtr<IFontDisp> f;
        EXPECT_EQ((s ? s : sys_.get())->get_FormFont(f.put()), S_OK);
        return f;
    }
    static ComPtr<IFontDisp> make_font(const char16_t* face, LONG points, SHORT weight)
    {
        platform::Bstr name(face);
        CY size{};
        // CY counts ten-thousandths, so 9 points become 90000.
        size.int64 = points * 10000LL;
        FONTDESC d{40, name.get(), size, weight, 128, TRUE, FALSE, FALSE};
        ComPtr<IFontDisp> f;
        EXPECT_EQ(OleCreateFontIndirect(&d, IID_IFontDisp, f.put_void()), S_OK);
        return f;
    }
    // Compares by content, because the object keeps a clone and the pointers would differ. Two
    // nulls count as equal, a null and a font do not.
    static bool same_font(IFontDisp* a, IFontDisp* b)
    {
        if (!a || !b) return a == b;
        ComPtr<IFont> fa, fb;
        a->QueryInterface(fa.put());
        b->QueryInterface(fb.put());
        return fa->IsEqual(fb.get()) == S_OK;
    }

    ComPtr<ITablonSystem> sys_;
};

TEST_F(TablonSystemTest, NewObjectValues)
{
    // Paper sizes are in tenths of a millimetre, so a new object starts with a sheet 297 mm wide
    // and 210 mm high.
    EXPECT_EQ(switches(), (Switches{1, 1, 1, 1, 1, 1, 2970, 2100}));
    SHORT master = -1;
    sys_->get_MasterType(&master);
    EXPECT_EQ(master, 0);
    EXPECT_EQ(sys_.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    IUnknown* unk = nullptr;
    // A new object holds no lines, so even index 0 is out of range until a load brings some.
    EXPECT_EQ(sys_->get_QLines(0, &unk), E_INVALIDARG);
    EXPECT_EQ(sys_->put_QLines(0, nullptr), E_NOTIMPL);
    EXPECT_FALSE(font());
}

TEST_F(TablonSystemTest, PaperSizeLimits)
{
    // 99 and 32001 lie just outside the range, whose ends 100 and 32000 (10 mm and 3,200 mm) are
    // accepted below. A refused value leaves the old one in place.
    for (LONG refused : {99, 32001, -1}) {
        EXPECT_EQ(sys_->put_PaperWidth(refused), E_INVALIDARG) << refused;
        EXPECT_EQ(sys_->put_PaperHeight(refused), E_INVALIDARG) << refused;
    }
    EXPECT_EQ(switches().width, 2970);
    for (LONG taken : {100, 32000}) {
        EXPECT_EQ(sys_->put_PaperWidth(taken), S_OK);
        EXPECT_EQ(switches().width, taken);
    }
}

TEST_F(TablonSystemTest, XmlWithOnlyGridTakesTheDefaults)
{
    // Set beforehand to show that a load replaces the font even when the document has none,
    // instead of keeping the old one.
    sys_->put_FormFont(make_font(u"ＭＳ ゴシック", 9, 400).get());
    ASSERT_EQ(sys_->LoadDefaultFromXml(load("grid_only.xml").get()), S_OK);
    EXPECT_EQ(switches(), (Switches{1, 0, 1, 1, 1, 1, 2970, 2100}));
    // The load still makes all four lines, each with style 0, width 1 and colour 0.
    EXPECT_EQ(lines(), (std::vector<Line>(4, Line{0, 1, 0})));
    EXPECT_FALSE(font()) << "the document has no form font";
}

TEST_F(TablonSystemTest, XmlWithEverything)
{
    ASSERT_EQ(sys_->LoadDefaultFromXml(load("full_defaults.xml").get()), S_OK);
    EXPECT_EQ(switches(), (Switches{1, 0, 0, 1, 0, 1, 4200, 2970}));
    EXPECT_EQ(lines(), (std::vector<Line>{{2, 0, 12632256}, {0, 4, 255}, {0, 1, 0}, {0, 1, 65280}}));
    auto f = font();
    ASSERT_TRUE(f);
    ComPtr<IFont> face;
    f->QueryInterface(face.put());
    platform::Bstr name;
    face->get_Name(name.put());
    EXPECT_EQ(name.str(), u"ＭＳ 明朝");
    CY size{};
    face->get_Size(&size);
    // 10.5 points in ten-thousandths.
    EXPECT_EQ(size.int64, 105000);
    SHORT weight = 0;
    face->get_Weight(&weight);
    EXPECT_EQ(weight, 700);
    // A null document is answered with S_FALSE, which still counts as success for a caller that
    // tests with SUCCEEDED.
    EXPECT_EQ(sys_->LoadDefaultFromXml(nullptr), S_FALSE);
}

TEST_F(TablonSystemTest, XmlSaveCreatesTablonOnceAndNoLinesElement)
{
    auto doc = parse(u"<dataRoot/>");
    EXPECT_EQ(sys_->SaveDefaultFromXml(doc.get()), S_FALSE) << "no form font was written";
    sys_->put_FormFont(make_font(u"ＭＳ ゴシック", 12, 400).get());
    // The second save goes into the same document on purpose: it must reuse the Tablon element
    // that the first one made.
    EXPECT_EQ(sys_->SaveDefaultFromXml(doc.get()), S_OK);
    const std::u16string text = xml_of(doc.get());
    // A switch that is on is written as -1, the value of VARIANT_TRUE, although its getter returns
    // 1.
    EXPECT_NE(text.find(u"<Tablon><Full>-1</Full><Grid>-1</Grid><PrinterOffset>-1</PrinterOffset><CenterLine>-1"
                        u"</CenterLine><CursorPosition>-1</CursorPosition><MultiPaper>-1</MultiPaper><PaperWidth>2970"
                        u"</PaperWidth><PaperHeight>2100</PaperHeight></Tablon>"),
              std::u16string::npos)
        << common::ToUtf8(text);
    // The first and the last match are at the same place, so there is exactly one Tablon element
    // after two saves.
    EXPECT_EQ(text.find(u"<Tablon>"), text.rfind(u"<Tablon>"));
    EXPECT_EQ(text.find(u"Lines"), std::u16string::npos);

    auto back = parse(text);
    ComPtr<ITablonSystem> other;
    ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, other.put_void()), S_OK);
    ASSERT_EQ(other->LoadDefaultFromXml(back.get()), S_OK);
    EXPECT_EQ(switches(other.get()), switches());
    EXPECT_TRUE(same_font(font(other.get()).get(), font().get()));

    // Under a root other than dataRoot the save adds no Tablon element.
    auto no_root = parse(u"<other/>");
    sys_->SaveDefaultFromXml(no_root.get());
    EXPECT_EQ(xml_of(no_root.get()).find(u"Tablon"), std::u16string::npos);
}

TEST_F(TablonSystemTest, XmlSaveWritesLinesWhereTheFileKeepsThem)
{
    ASSERT_EQ(sys_->LoadDefaultFromXml(load("full_defaults.xml").get()), S_OK);
    // The document holds only the Grid line, with values unlike the loaded ones. The save must
    // overwrite that element, found by its status, and add the others such as MultiPaper.
    auto doc =
        parse(u"<dataRoot><Lines><Line status=\"Grid\" Color=\"1\" Style=\"0\" Width=\"1\"/></Lines></dataRoot>");
    sys_->SaveDefaultFromXml(doc.get());
    const std::u16string text = xml_of(doc.get());
    EXPECT_NE(text.find(u"<Line status=\"Grid\" Color=\"12632256\" Style=\"2\" Width=\"0\"/>"), std::u16string::npos)
        << common::ToUtf8(text);
    EXPECT_NE(text.find(u"<Line status=\"MultiPaper\" Color=\"65280\" Style=\"0\" Width=\"1\"/>"),
              std::u16string::npos);
}

// Gives each test a key of its own, named by a new GUID, so that tests cannot see each other's
// values. Message boxes are recorded in ui_ instead of being shown.
class Registry : public TablonSystemTest {
protected:
    void SetUp() override
    {
        TablonSystemTest::SetUp();
        GUID g{};
        CoCreateGuid(&g);
        name_ = u"Software\\TablonpresetTests\\" + platform::guid_to_u16string(g);
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                 key_.put(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is closed before its key is deleted, and the base part comes last because it
        // ends COM.
        key_.reset();
        RegDeleteTree(HKEY_CURRENT_USER, name_.c_str());
        TablonSystemTest::TearDown();
    }
    // The interface takes the key as an integer. key_ remains the owner, and the tests go on using
    // the handle after a load or save.
    LONG_PTR key() const { return reinterpret_cast<LONG_PTR>(key_.get()); }

    std::u16string name_;
    platform::RegKey key_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after ui_, since members are initialised in order and this one takes ui_ as its
    // argument.
    platform::ui::ScopedUiService scoped_{ui_};
};

TEST_F(Registry, EmptyKeyGivesOneMessagePerValueAndTheDefaults)
{
    // Grid and font are moved away from their defaults, so the values checked below must come from
    // the load.
    sys_->put_Grid(0);
    sys_->put_FormFont(make_font(u"ＭＳ ゴシック", 9, 400).get());
    ASSERT_EQ(sys_->LoadDefaultFromKey(key()), S_OK);
    // Eight switches and sizes, three values for each of four lines, and the font size: 8 + 12 + 1
    // = 21. Index 9 is therefore already among the lines.
    EXPECT_EQ(ui_->boxes.size(), 21u);
    EXPECT_EQ(ui_->boxes.front().text, u"ダブルバイト値<Full>が取得できません");
    EXPECT_EQ(ui_->boxes[9].text, u"整数値<Grid>が取得できません");
    EXPECT_EQ(ui_->boxes.back().text, u"ダブルバイト値<FormFont>が取得できません");
    EXPECT_EQ(switches(), (Switches{1, 1, 1, 1, 1, 1, 2970, 2100}));
    EXPECT_EQ(lines(), (std::vector<Line>(4, Line{0, 1, 0})));
    EXPECT_FALSE(font());
    // The subkeys did not exist before, so being able to open them shows that the load itself
    // creates them.
    for (const char16_t* sub : {u"Tablon", u"Color", u"PenStyle", u"PenWidth", u"FontDataSize"}) {
        platform::RegKey k;
        EXPECT_EQ(RegOpenKeyEx(key_.get(), sub, 0, KEY_READ, k.put()), ERROR_SUCCESS) << common::ToUtf8(sub);
    }
    // A second load starts from an empty list of lines.
    sys_->LoadDefaultFromKey(key());
    // Lines appended to the old ones would make 8.
    EXPECT_EQ(lines().size(), 4u);
}

TEST_F(Registry, RoundTripWithTheFontImage)
{
    ASSERT_EQ(sys_->LoadDefaultFromXml(load("full_defaults.xml").get()), S_OK);
    ASSERT_EQ(sys_->SaveDefaultFromKey(key()), S_OK);
    ComPtr<ITablonSystem> other;
    ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, other.put_void()), S_OK);
    ASSERT_EQ(other->LoadDefaultFromKey(key()), S_OK);
    // A value that could not be read would have raised a message, so an empty list means each one
    // was found.
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(switches(other.get()), switches());
    EXPECT_EQ(lines(other.get()), lines());
    EXPECT_TRUE(same_font(font(other.get()).get(), font().get()));

    // An image whose size disagrees with the stored size fails the font part only.
    platform::RegKey size;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"FontDataSize", 0, KEY_WRITE, size.put()), ERROR_SUCCESS);
    const DWORD wrong = 64;
    RegSetValueEx(size.get(), u"FormFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wrong), sizeof wrong);
    EXPECT_EQ(other->LoadDefaultFromKey(key()), E_FAIL);
    // Switches stay loaded although the call returned E_FAIL; a caller must not take that result
    // to mean that nothing changed. Only the font is gone.
    EXPECT_EQ(switches(other.get()), switches());
    EXPECT_FALSE(font(other.get()));
}

TEST_F(Registry, SaveWithoutFontFailsAndWritesSizeZero)
{
    // E_FAIL here concerns the font only: the size entry is still written, as zero.
    EXPECT_EQ(sys_->SaveDefaultFromKey(key()), E_FAIL);
    platform::RegKey k;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"FontDataSize", 0, KEY_READ, k.put()), ERROR_SUCCESS);
    // Starts at 7, so the zero checked below can only have come from the registry.
    DWORD size = 7, type = 0, got = sizeof size;
    ASSERT_EQ(RegQueryValueEx(k.get(), u"FormFont", nullptr, &type, reinterpret_cast<BYTE*>(&size), &got),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    // A stored size of zero means "no font", so the load succeeds and leaves the font null.
    EXPECT_EQ(sys_->LoadDefaultFromKey(key()), S_OK);
    EXPECT_FALSE(font());
}

TEST_F(Registry, FontImageOfAnotherClassIsRefused)
{
    // A compound-file image that names a class other than the standard font.
    ComPtr<ITablonSystem> source;
    ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, source.put_void()), S_OK);
    source->put_FormFont(make_font(u"A", 9, 400).get());
    ASSERT_EQ(source->SaveDefaultFromKey(key()), S_OK);
    platform::RegKey data;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"FontData", 0, KEY_READ | KEY_WRITE, data.put()), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Called without a buffer first to learn the size; the second call then fills a vector of that
    // size.
    RegQueryValueEx(data.get(), u"FormFont", nullptr, &type, nullptr, &size);
    std::vector<BYTE> image(size);
    RegQueryValueEx(data.get(), u"FormFont", nullptr, &type, image.data(), &size);
    // The class identifier is the first record of the "Contents" stream: find it and change it.
    const GUID std_font = CLSID_StdFont;
    const auto* needle = reinterpret_cast<const BYTE*>(&std_font);
    // Looks for the sixteen bytes of the identifier as they lie in memory. Changing a single byte
    // is enough to name another class.
    auto at = std::search(image.begin(), image.end(), needle, needle + 16);
    ASSERT_NE(at, image.end());
    *at ^= 0xFF;
    // The image keeps its length, so it still agrees with the stored size and the refusal must
    // come from the class identifier.
    RegSetValueEx(data.get(), u"FormFont", 0, REG_BINARY, image.data(), size);
    EXPECT_EQ(sys_->LoadDefaultFromKey(key()), E_FAIL);
    EXPECT_FALSE(font());
}

TEST_F(Registry, DefaultsFileNamedInTheRegistry)
{
    platform::RegKey defaults;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, defaults.put(), nullptr),
              ERROR_SUCCESS);
    // With no file named, both calls return S_FALSE instead of an error. A value left by an
    // earlier run would spoil that, so it is deleted first.
    RegDeleteValue(defaults.get(), u"XmlFile");
    EXPECT_EQ(sys_->LoadDefault(nullptr), S_FALSE);
    EXPECT_EQ(sys_->SaveDefault(nullptr), S_FALSE);

    const platform::testing::TempFolder folder("tablonpreset");
    const std::filesystem::path path = folder.path("defaults.xml");
    // Works on a copy, because SaveDefault writes back to the file named in the registry.
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path(TABLONPRESET_TEST_DATA)) /
                                   "grid_only.xml",
                               path, std::filesystem::copy_options::overwrite_existing);
    const std::u16string value = path.u16string();
    // The byte count includes the terminating null, and each char16_t takes two bytes.
    RegSetValueEx(defaults.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * 2));
    // The argument is the key above "Default"; the subkey is added by the object. The later calls
    // with null find the same file.
    ASSERT_EQ(sys_->LoadDefault(bstr("Software\\QUELLARCorp\\Velta-X").get()), S_OK);
    EXPECT_EQ(switches().grid, 0);
    sys_->put_Grid(1);
    sys_->put_PaperWidth(4200);
    EXPECT_EQ(sys_->SaveDefault(nullptr), S_OK);
    // Changed again after the save, so the 4200 read below must come from the file.
    sys_->put_PaperWidth(1000);
    ASSERT_EQ(sys_->LoadDefault(nullptr), S_OK);
    EXPECT_EQ(switches().grid, 1);
    EXPECT_EQ(switches().width, 4200);
    std::filesystem::remove(path);
    // This key lies outside the fixture's own one, so TearDown does not clear it and the value has
    // to be removed here.
    RegDeleteValue(defaults.get(), u"XmlFile");
}

TEST_F(TablonSystemTest, JsonDefaultsAndRoundTrip)
{
    auto json = sys_.query<IQJson>();
    // Moved off its default, so that 2970 below shows that an empty JSON object resets what it
    // does not mention.
    sys_->put_PaperWidth(4200);
    ASSERT_EQ(json->SetJson(bstr("{}").get()), S_OK);
    EXPECT_EQ(switches(), (Switches{1, 1, 1, 1, 1, 1, 2970, 2100}));
    // Unlike the XML and registry loads, JSON does not fill in four default lines.
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(font());
    ASSERT_EQ(json->SetJson(bstr(R"({"lines":[]})").get()), S_OK);
    EXPECT_TRUE(lines().empty());

    ASSERT_EQ(sys_->LoadDefaultFromXml(load("full_defaults.xml").get()), S_OK);
    const std::string text = json_of(json.get());
    EXPECT_EQ(text.substr(0, 9), R"({"font":{)");
    // The keys come out in alphabetical order, from font to paperWidth, so a run of neighbouring
    // members can be matched as one piece of text.
    EXPECT_NE(text.find(R"("is_center":true,"is_cursorPos":false,"is_full":true,"is_grid":false,)"
                        R"("is_multiPaper":true,"is_prtOffset":false,"lines":[)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("paperHeight":2970,"paperWidth":4200})"), std::string::npos);

    ComPtr<ITablonSystem> other;
    ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, other.put_void()), S_OK);
    ASSERT_EQ(other.query<IQJson>()->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(switches(other.get()), switches());
    EXPECT_EQ(lines(other.get()), lines());
    // Comparing the whole text also covers the font, which the two checks above leave out.
    EXPECT_EQ(json_of(other.query<IQJson>().get()), text);

    EXPECT_EQ(other.query<IQJson>()->SetJson(bstr("{broken").get()), E_FAIL);
    EXPECT_EQ(lines(other.get()).size(), 4u) << "text that does not parse changes nothing";
    BSTR status = nullptr;
    EXPECT_EQ(json->Post(bstr("all").get(), bstr("{}").get(), &status), E_NOTIMPL);
}

TEST_F(TablonSystemTest, CloneCarriesTheFontOnly)
{
    // Switched off so that the 1 read from the copy is seen to be a new object's default and not a
    // copied value.
    sys_->put_Grid(0);
    sys_->put_FormFont(make_font(u"ＭＳ ゴシック", 11, 700).get());
    ComPtr<IUnknown> copy_unknown;
    ASSERT_EQ(sys_->Clone(copy_unknown.put()), S_OK);
    auto copy = copy_unknown.query<ITablonSystem>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(switches(copy.get()).grid, 1);
    EXPECT_TRUE(same_font(font(copy.get()).get(), font().get()));
    EXPECT_TRUE(lines(copy.get()).empty());
    EXPECT_EQ(sys_->Clone(nullptr), E_INVALIDARG);
}

TEST_F(TablonSystemTest, FontIsClonedAndMarksTheObject)
{
    auto f = make_font(u"ＭＳ ゴシック", 9, 400);
    // InitNew comes first, so that the dirty flag checked below is the work of put_FormFont.
    sys_.query<IPersistStreamInit>()->InitNew();
    EXPECT_EQ(sys_->put_FormFont(f.get()), S_OK);
    EXPECT_EQ(sys_.query<IPersistStreamInit>()->IsDirty(), S_OK);
    EXPECT_NE(font().get(), f.get()) << "a clone is kept";
    EXPECT_TRUE(same_font(font().get(), f.get()));
    EXPECT_EQ(sys_->put_FormFont(nullptr), S_OK);
    EXPECT_TRUE(font()) << "a null argument keeps the font";
}

TEST_F(TablonSystemTest, FormImplCopiesNeedAnObject)
{
    // Null is refused in both directions, while an object that merely lacks the needed interface
    // is accepted without an error. The defaults object itself serves as such an object.
    EXPECT_EQ(sys_->SetFormImpl(nullptr), E_INVALIDARG);
    EXPECT_EQ(sys_->GetFormImpl(nullptr), E_INVALIDARG);
    EXPECT_EQ(sys_->SetFormImpl(sys_.get()), S_OK) << "an object without the settings face";
}

}  // namespace
