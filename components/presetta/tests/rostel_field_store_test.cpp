// The item column set's registry image, its XML defaults form and the JSON forms.
#include <common/json_helpers.h>
#include <common/testing/json_same.h>
#include <common/xml_dom.h>
#include <platform/testing/process.h>
#include <platform/text/convert.h>

#include <fstream>

#include "registry_values.h"
#include "rostel_field_util.h"
#include "xml_nodes.h"

using common::testing::same_json;

namespace presetta_test {
namespace {

using FieldStoreTest = PresettaTest;

constexpr const char16_t* kFieldTestKey = u"Software\\QUELLARCorp\\Velta-X\\FieldTest";

// Creates the subkey when it is missing, so a successful open does not tell whether anything was
// stored there. A failure is only recorded by EXPECT and the key is returned anyway. Callers that
// use get() on the temporary do so within one full expression, while the returned object still
// exists.
platform::RegKey open_key(std::u16string_view sub)
{
    platform::RegKey key;
    const std::u16string path = std::u16string(kFieldTestKey) + u"\\" + std::u16string(sub);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                             nullptr),
              ERROR_SUCCESS);
    return key;
}

// Reads in two passes: a null buffer first gives type and size, then the bytes are fetched into a
// buffer of exactly that size.
Bytes stored_image()
{
    auto key = open_key(u"BinaryData");
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key.get(), u"RostelFieldSet", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    Bytes image(size);
    RegQueryValueEx(key.get(), u"RostelFieldSet", nullptr, &type, image.data(), &size);
    return image;
}

TEST_F(FieldStoreTest, TheRegistryImageIsACompoundFileHoldingTheSetStream)
{
    auto set = default_set();
    // The standard widths are 20, 4 and 6; the extra 12 makes the set differ from them, so the
    // load at the end cannot pass by merely giving the standard columns.
    set->Add(new_column(12));
    ASSERT_EQ(set->SaveDefault(bstr(utf8(kFieldTestKey)).get()), S_OK);
    const Bytes image = stored_image();
    // The image and its length are stored apart, under BinaryData and DataSize, with the same
    // value name. A load refuses the image when the two disagree, so both have to be written
    // together.
    DWORD size = 0;
    ASSERT_TRUE(presetta::reg::read_dword(open_key(u"DataSize").get(), u"RostelFieldSet", size));
    EXPECT_EQ(size, image.size());

    // An independent reader finds one "Contents" stream holding the set's stream form.
    const auto path = dir_ / "image.bin";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the other process opens it. A named stream would need closing first.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, "-c",
         "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.listdir()); "
         "print(o.openstream('Contents').read().hex())",
         path.string()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    std::string hex;
    for (std::uint8_t b : saved_bytes(set.get())) {
        static const char* digits = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    EXPECT_EQ(read.output, "[['Contents']]\n" + hex + "\n");

    auto back = CRostelFieldSet::make();
    ASSERT_EQ(back->LoadDefault(bstr(utf8(kFieldTestKey)).get()), S_OK);
    EXPECT_EQ(widths_of(*back), (std::vector<SHORT>{20, 4, 6, 12}));
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(FieldStoreTest, AMissingOrDamagedImageGivesTheStandardColumns)
{
    auto set = CRostelFieldSet::make();
    // Width 9 occurs in no standard column, so it shows below whether a load kept, replaced or
    // extended the columns already present.
    set->Add(new_column(9));
    // No size value: one message, S_FALSE from the key, the standard columns from LoadDefault.
    platform::RegKey root;
    ASSERT_TRUE(presetta::reg::create_key(HKEY_CURRENT_USER, kFieldTestKey, root));
    EXPECT_EQ(set->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(root.get())), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ダブルバイト値<RostelFieldSet>が取得できません");
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{9}));
    ASSERT_EQ(set->LoadDefault(bstr(utf8(kFieldTestKey)).get()), S_OK);
    // The standard columns are appended after the present one, not put in its place, whereas
    // LoadDefaultFromXml replaces the columns it finds in the set.
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{9, 20, 4, 6}));

    // A size that disagrees with the image, and an image that is no compound file.
    ASSERT_EQ(default_set()->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(root.get())), S_OK);
    const Bytes image = stored_image();
    presetta::reg::write_dword(open_key(u"DataSize").get(), u"RostelFieldSet", static_cast<DWORD>(image.size() + 1));
    ui_->boxes.clear();
    EXPECT_EQ(set->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(root.get())), S_FALSE);
    // The junk keeps the length of the real image and DataSize is written back to match, so the
    // lengths agree and the refusal has to come from the bytes not being a compound file.
    Bytes junk(image.size(), 0x5A);
    RegSetValueEx(open_key(u"BinaryData").get(), u"RostelFieldSet", 0, REG_BINARY, junk.data(),
                  static_cast<DWORD>(junk.size()));
    presetta::reg::write_dword(open_key(u"DataSize").get(), u"RostelFieldSet", static_cast<DWORD>(junk.size()));
    EXPECT_EQ(set->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(root.get())), S_FALSE);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{9, 20, 4, 6}));
    // Unlike the missing size value, these two failures bring no message: boxes was cleared before
    // them and is still empty.
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(set->LoadDefault(bstr("").get()), E_INVALIDARG);
}

// ---- XML ----------------------------------------------------------------------------------------

TEST_F(FieldStoreTest, TheDefaultColumnsGoToXmlAndBack)
{
    auto set = default_set();
    auto doc = xml_document(u"<dataRoot><RostelFieldSet><RostelField id=\"9\"/></RostelFieldSet></dataRoot>");
    // The second save has to replace the first one's nodes, as the first replaced the id 9 that
    // the document began with: three columns must give three nodes, not four or six.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(set->SaveDefaultFromXml(doc.get()), S_OK);
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    ASSERT_TRUE(common::xml::select_all(doc.get(), u"/dataRoot/RostelFieldSet/RostelField", nodes));
    ASSERT_EQ(nodes.size(), 3u);
    std::vector<std::u16string> ids;
    for (const auto& n : nodes)
        ids.push_back(std::u16string(platform::bstr_view(
            common::xml::attribute(presetta::xml::as_element(n.get()).get(), u"id").get().bstrVal)));
    // Ids in XML count from 1 and indexes in the set from 0: column 0 is written as id 1 and read
    // back as index 0.
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(xml_text(common::xml::select_single(nodes[1].get(), u"Line").get()),
              "<Line status=\"Rostel\" Color=\"0\" Style=\"1\" Width=\"1\"/>");
    // The document had no Fonts: the save adds it with the "Item" entry.
    const auto item = common::xml::select_single(doc.get(), u"/dataRoot/Fonts/Font[@categ='Item']");
    ASSERT_TRUE(item);
    EXPECT_EQ(common::xml::text_of(item.get()), u"ＭＳ Ｐ明朝");

    auto back = CRostelFieldSet::make();
    ASSERT_EQ(back->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(widths_of(*back), (std::vector<SHORT>{20, 4, 6}));
    EXPECT_EQ(indexes_of(*back), (std::vector<SHORT>{0, 1, 2}));
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    ASSERT_TRUE(back->font());
    SHORT style = -1;
    presetta::FieldOf(back->columns()[1].get())->get_Style(&style);
    EXPECT_EQ(style, 1);

    const auto path = dir_ / "fields.xml";
    ASSERT_EQ(doc->save(platform::Variant(platform::utf8_to_utf16(path.string())).get()), S_OK);
    const auto lint = platform::testing::run_process({"xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;
}

TEST_F(FieldStoreTest, XmlReadsDefaultsForWhatIsMissing)
{
    auto set = default_set();
    // Without the "Item" font the columns are read but the set has no font.
    auto doc = xml_document(
        u"<dataRoot><RostelFieldSet><RostelField Width=\"31\" TextColor=\"255\"><Line Style=\"2\"/></RostelField>"
        u"<RostelField id=\"4\" Width=\"8\"/></RostelFieldSet></dataRoot>");
    // S_FALSE does not mean that nothing happened: the three standard columns have been replaced
    // by the two from the document. The code passes SUCCEEDED, so a caller who cares must compare
    // it.
    EXPECT_EQ(set->LoadDefaultFromXml(doc.get()), S_FALSE);
    EXPECT_EQ(set->font(), nullptr);
    ASSERT_EQ(set->columns().size(), 2u);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{31, 8}));  // read unchecked
    // The index is the id less one: id 4 gives 3, and the column without an id gets -1.
    EXPECT_EQ(indexes_of(*set), (std::vector<SHORT>{-1, 3}));
    auto* first = static_cast<CRostelField*>(presetta::FieldOf(set->columns()[0].get()).get());
    // Start values that the checks below do not expect, so a GetProperty that wrote nothing would
    // be noticed: width must become 0, not stay -1.
    SHORT style = -1, width = -1;
    OLE_COLOR color = 1;
    first->line()->GetProperty(&style, &width, &color);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(width, 0);  // a Line without the attribute reads 0
    auto* second = static_cast<CRostelField*>(presetta::FieldOf(set->columns()[1].get()).get());
    second->line()->GetProperty(&style, &width, &color);
    EXPECT_EQ(width, 1);  // no Line at all: style 0, width 1
    EXPECT_TRUE(second->font());  // no Font child: the column keeps its own

    EXPECT_EQ(set->LoadDefaultFromXml(nullptr), S_FALSE);
    EXPECT_EQ(set->SaveDefaultFromXml(xml_document(u"<other/>").get()), S_FALSE);
    EXPECT_EQ(first->InitFromXml(nullptr), S_FALSE);
}

// ---- JSON ---------------------------------------------------------------------------------------

TEST_F(FieldStoreTest, JsonHasTheExactKeysAndRefusesIncompleteColumns)
{
    auto set = default_set();
    auto j = common::Json::parse(json_of(static_cast<IQJson*>(set.get())));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"font", "items"}));
    keys.clear();
    for (auto it = j["items"][1].begin(); it != j["items"][1].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"font", "id", "line", "textcolor", "width"}));
    EXPECT_TRUE(same_json(j["items"][1]["line"]["style"], 1u));
    EXPECT_TRUE(same_json(common::Json::parse(json_of(static_cast<IQJson*>(CRostelFieldSet::make().get())))["items"],
                          common::Json::array()));

    // Each refused row spoils one needed key of the accepted row at the end: id, width or line,
    // absent or of the wrong type. That accepted row has no font or textcolor, so those two are
    // optional.
    struct Case {
        const char* json;
        HRESULT result;
    };
    const Case cases[] = {
        {R"({"width":5,"line":{"style":0,"width":1}})", E_FAIL},           // no id
        {R"({"id":"2","width":5,"line":{"style":0,"width":1}})", E_FAIL},  // id not a number
        {R"({"id":2,"line":{"style":0,"width":1}})", E_FAIL},              // no width
        {R"({"id":2,"width":5})", E_FAIL},                                 // no line
        {R"({"id":2,"width":5,"line":null})", E_FAIL},
        {R"({"id":2,"width":5,"line":{"style":0,"width":1}})", S_OK},
    };
    for (const Case& c : cases) {
        auto column = CRostelField::make();
        const std::string before = json_of(static_cast<IQJson*>(column.get()));
        EXPECT_EQ(column->SetJson(bstr(c.json).get()), c.result) << c.json;
        if (FAILED(c.result)) {
            // A refused text must leave the column as it was, so the needed keys have to be
            // checked before a value takes effect; a half-applied id or width would show in this
            // comparison.
            EXPECT_EQ(json_of(static_cast<IQJson*>(column.get())), before) << c.json;
        }
    }
    // A set keeps the columns it can read; "font" null leaves it without one.
    ASSERT_EQ(set->SetJson(bstr(R"({"items":[{"id":0,"width":9,"line":{"style":0,"width":1}},{"id":1}],"font":null})")
                                .get()),
              S_OK);
    // The three standard columns were replaced. The item with only an id lacks width and line,
    // which a lone column refuses with E_FAIL; here it is dropped and the call still returns S_OK.
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{9}));
    EXPECT_EQ(set->font(), nullptr);
    EXPECT_EQ(set->SetJson(bstr("[").get()), E_FAIL);
    EXPECT_EQ(set->columns().size(), 1u);

    // Round trip of the default set through another set.
    auto full = default_set();
    auto other = CRostelFieldSet::make();
    const std::string text = json_of(static_cast<IQJson*>(full.get()));
    ASSERT_EQ(other->SetJson(bstr(text).get()), S_OK);
    // Compared as text, so key order and number form must match too, not only the values.
    EXPECT_EQ(json_of(static_cast<IQJson*>(other.get())), text);
    EXPECT_EQ(other->IsDirty(), S_FALSE);
    platform::Bstr status;
    EXPECT_EQ(other->Post(bstr("any").get(), bstr("{}").get(), status.put()), S_OK);
    // Post accepts this name and an empty object with S_OK but leaves the number of columns
    // unchanged.
    EXPECT_EQ(other->columns().size(), 3u);
}

}  // namespace
}  // namespace presetta_test
