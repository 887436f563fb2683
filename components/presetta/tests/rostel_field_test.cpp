// The item columns and their set: members, lengths, defaults, ownership, the stream forms,
// Clone and the property frames.
#include <platform/storage/ole_persist.h>
#include <platform/testing/when_shown.h>

#include <QDialog>
#include <QPushButton>
#include <QTabBar>

#include <cstring>
#include <penline/ids.h>
#include <penline/iqline.h>

#include "field_frame.h"
#include "rostel_field_util.h"

namespace presetta_test {
namespace {

using FieldTest = PresettaTest;

TEST_F(FieldTest, ANewColumnHasItsDefaultsAndKeepsItsRanges)
{
    auto column = CRostelField::make();
    ASSERT_TRUE(column);
    EXPECT_EQ(column->IsDirty(), S_OK);
    LONG ex = 0;
    column->line()->get_IsExType(&ex);
    EXPECT_EQ(ex, 1);
    ComPtr<IFont> font;
    ASSERT_EQ(column->font()->QueryInterface(font.put()), S_OK);
    platform::Bstr face;
    CY size{};
    SHORT charset = 0, weight = 0;
    font->get_Name(face.put());
    font->get_Size(&size);
    font->get_Charset(&charset);
    font->get_Weight(&weight);
    EXPECT_EQ(text_of(face.get()), "ＭＳ Ｐ明朝");
    EXPECT_EQ(size.int64, 240000);
    EXPECT_EQ(charset, 1);
    EXPECT_EQ(weight, 400);

    struct Case {
        SHORT width;
        HRESULT result;
    };
    for (const Case& c : {Case{3, E_INVALIDARG}, Case{31, E_INVALIDARG}, Case{4, S_OK}, Case{30, S_OK}})
        EXPECT_EQ(column->put_Width(c.width), c.result) << c.width;
    EXPECT_EQ(width_of(static_cast<IRostelField*>(column.get())), 30);
    EXPECT_EQ(column->Renumber(-1), E_INVALIDARG);
    EXPECT_EQ(column->put_ObjVersion(2), E_INVALIDARG);
    column->InitNew();
    EXPECT_EQ(column->put_ObjVersion(0), S_OK);
    EXPECT_EQ(column->IsDirty(), S_FALSE);  // the version is no change of its own
    // A null or non-font argument keeps the font but counts as a change.
    IFontDisp* const held = column->font();
    EXPECT_EQ(column->put_Font(nullptr), S_OK);
    EXPECT_EQ(column->font(), held);
    EXPECT_EQ(column->IsDirty(), S_OK);
}

TEST_F(FieldTest, TheColumnAnswersForItsLineAndTheOlderLineForm)
{
    auto column = CRostelField::make();
    ComPtr<IQLine2> line;
    ASSERT_EQ(column->QueryInterface(line.put()), S_OK);
    EXPECT_EQ(line.get(), column->line());
    ASSERT_EQ(line->SetProperty(2, 3, 0x00FF00), S_OK);
    SHORT style = 0;
    OLE_COLOR color = 0;
    EXPECT_EQ(column->get_Style(&style), S_OK);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(column->get_Color(&color), S_OK);
    EXPECT_EQ(color, 0x00FF00u);
    // In the older form the style is the converted line's code, and cannot be put.
    column->put_ObjVersion(0);
    ComPtr<IUnknown> older;
    ASSERT_EQ(line->ConvertTo1(older.put()), S_OK);
    SHORT code = -1;
    older.query<IQLine>()->get_Style(&code);
    EXPECT_EQ(column->get_Style(&style), S_OK);
    EXPECT_EQ(style, code);
    EXPECT_EQ(column->put_Style(1), S_FALSE);
    column->put_ObjVersion(1);
    EXPECT_EQ(column->put_Style(1), S_OK);
    EXPECT_EQ(column->put_Style(9), E_INVALIDARG);
}

TEST_F(FieldTest, TheDefaultColumnsGiveTheirLengths)
{
    auto set = CRostelFieldSet::make();
    LONG len = -1;
    EXPECT_EQ(set->get_FieldLen(1, &len), S_OK);
    EXPECT_EQ(len, 0);
    ASSERT_EQ(set->SetDefault(), S_OK);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{20, 4, 6}));
    SHORT style = -1;
    presetta::FieldOf(set->columns()[1].get())->get_Style(&style);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    set->get_FieldLen(1, &len);
    EXPECT_EQ(len, 1500);
    set->get_FieldLen(0, &len);
    EXPECT_EQ(len, 540);
    set->get_TitleLen(&len);
    EXPECT_EQ(len, 30);
    EXPECT_EQ(set->put_FieldLen(1, 5), E_NOTIMPL);
    EXPECT_EQ(set->put_UnitWidth(1, 0), E_INVALIDARG);
    EXPECT_EQ(set->put_UnitWidth(0, 20), S_OK);
    set->get_FieldLen(0, &len);
    EXPECT_EQ(len, 600);
    // SetDefault appends to what the set holds.
    auto two = CRostelFieldSet::make();
    two->Add(new_column(7));
    two->Add(new_column(8));
    ASSERT_EQ(two->SetDefault(), S_OK);
    EXPECT_EQ(widths_of(*two), (std::vector<SHORT>{7, 8, 20, 4, 6}));
}

TEST_F(FieldTest, TheSetOwnsOneReferencePerColumn)
{
    auto set = CRostelFieldSet::make();
    IUnknown* a = new_column(5);
    IUnknown* b = new_column(6);
    IUnknown* c = new_column(7);
    ComPtr<IUnknown> watch_b(b);  // our own reference, to see the set's come and go
    const ULONG ours = references(b);
    EXPECT_EQ(set->Add(a), S_OK);
    EXPECT_EQ(set->Add(b), S_OK);
    EXPECT_EQ(set->Insert(0, c), S_OK);  // after the first column
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{5, 7, 6}));
    EXPECT_EQ(set->Add(nullptr), E_INVALIDARG);
    // A refused column stays the caller's to release.
    IUnknown* refused = new_column(9);
    EXPECT_EQ(set->Insert(-1, refused), E_INVALIDARG);
    refused->Release();
    EXPECT_EQ(set->Insert(3, nullptr), E_INVALIDARG);
    IUnknown* lent = nullptr;
    EXPECT_EQ(set->get_Item(5, &lent), E_INVALIDARG);
    ASSERT_EQ(set->get_Item(2, &lent), S_OK);
    EXPECT_EQ(lent, b);
    const ULONG with_set = references(b);
    EXPECT_GT(with_set, ours - 1);
    EXPECT_EQ(set->put_Item(0, b), E_NOTIMPL);

    // Remove hands the set's reference back: releasing it leaves ours alone.
    set->InitNew();
    EXPECT_EQ(set->Remove(b), S_OK);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{5, 7}));
    EXPECT_EQ(references(b), ours);
    b->Release();
    EXPECT_EQ(references(watch_b.get()), 1u);
    EXPECT_EQ(set->Remove(b), S_FALSE);
    EXPECT_EQ(set->columns().size(), 2u);

    // Renumbering after removing the first column numbers the rest from 0.
    ComPtr<IUnknown> first(set->columns()[0].get());
    ASSERT_EQ(set->Remove(first.get()), S_OK);
    first->Release();  // the reference Remove handed back
    set->Add(new_column(9));
    ASSERT_EQ(set->Renumber(), S_OK);
    EXPECT_EQ(indexes_of(*set), (std::vector<SHORT>{0, 1}));
    // Numbering columns already in order is no change (the view renumbers at every layout, and a
    // project just opened must stay unmodified); a column whose number moves is one, as is a
    // widened column.
    set->InitNew();
    ASSERT_EQ(set->Renumber(), S_OK);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    ASSERT_EQ(set->Insert(0, new_column(8)), S_OK);
    set->InitNew();
    ASSERT_EQ(set->Renumber(), S_OK);
    EXPECT_EQ(indexes_of(*set), (std::vector<SHORT>{0, 1, 2}));
    EXPECT_EQ(set->IsDirty(), S_OK);
    set->InitNew();
    IUnknown* second = nullptr;
    ASSERT_EQ(set->get_Item(1, &second), S_OK);
    ComPtr<IRostelField> widened;
    ASSERT_EQ(second->QueryInterface(widened.put()), S_OK);
    ASSERT_EQ(widened->put_Width(12), S_OK);
    widened.reset();
    EXPECT_EQ(set->IsDirty(), S_OK);
    // RemoveAll and the set's end release every column.
    ComPtr<IUnknown> last(set->columns()[1].get());
    EXPECT_EQ(set->RemoveAll(), S_OK);
    EXPECT_EQ(references(last.get()), 1u);
}

TEST_F(FieldTest, DocVersionSwitchesEveryColumnToTheOlderForm)
{
    auto set = default_set();
    EXPECT_EQ(set->put_DocVersion(2), E_INVALIDARG);
    EXPECT_EQ(set->put_DocVersion(-1), E_INVALIDARG);
    ASSERT_EQ(set->put_DocVersion(0), S_OK);
    for (const auto& c : set->columns()) {
        SHORT version = -1;
        presetta::FieldOf(c.get())->get_ObjVersion(&version);
        EXPECT_EQ(version, 0);
        EXPECT_EQ(presetta::FieldOf(c.get())->put_Style(2), S_FALSE);
    }
}

// ---- stream forms -------------------------------------------------------------------------------

const char* const kColumnJson =
    R"({"id":3,"width":10,"line":{"style":0,"width":1,"color":{"r":255,"g":0,"b":0}},"font":null,)"
    R"("textcolor":{"r":0,"g":128,"b":0}})";

void null_font(Bytes& b)
{
    le16(b, VT_DISPATCH);
    b.insert(b.end(), 16, 0);
}

// The record of the column above, with the header and line record given.
Bytes column_record(std::uint16_t header, const Bytes& line, SHORT block_style = 0)
{
    Bytes b;
    le16(b, header);
    le16(b, 10);
    b.insert(b.end(), line.begin(), line.end());
    le32(b, 0x300);
    le16(b, VT_I2);
    le16(b, 10);
    null_font(b);
    le16(b, VT_I2);
    le16(b, block_style);
    le16(b, VT_UI4);
    le32(b, 0x0000FF);
    le16(b, VT_UI4);
    le32(b, 0x008000);
    return b;
}

Bytes line2(SHORT style, SHORT width, OLE_COLOR color)
{
    Bytes b;
    le16(b, width << 4 | style);
    le32(b, color);
    return b;
}

TEST_F(FieldTest, AColumnRecordIsWrittenFieldByField)
{
    auto column = column_from(kColumnJson);
    const Bytes expected = column_record(0x1003, line2(0, 1, 0x0000FF));
    EXPECT_EQ(saved_bytes(column.get()), expected);
    EXPECT_EQ(column->IsDirty(), S_FALSE);  // JSON loads end clean; saving changes nothing

    auto back = CRostelField::make();
    auto stream = MemStream::make(expected);
    ASSERT_EQ(back->Load(stream.get()), S_OK);
    EXPECT_EQ(saved_bytes(back.get()), expected);
    EXPECT_EQ(back->font(), nullptr);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    // Clone goes through the same record.
    ComPtr<IUnknown> clone;
    ASSERT_EQ(column->Clone(clone.put()), S_OK);
    EXPECT_EQ(saved_bytes(static_cast<CRostelField*>(clone.query<IRostelField>().get())), expected);
}

TEST_F(FieldTest, HeaderWordsGiveVersionAndIndex)
{
    struct Case {
        std::uint16_t header;
        SHORT index;
        bool older;
    };
    // A line of the older form: pen code 0 (thin solid), colour red.
    Bytes older;
    le16(older, 0);
    le32(older, 0x0000FF);
    for (const Case& c :
         {Case{0x1003, 3, false}, Case{0x0003, 3, true}, Case{0xF003, 3, true}, Case{0x1FFF, 4095, false}}) {
        auto column = CRostelField::make();
        auto stream = MemStream::make(column_record(c.header, c.older ? older : line2(2, 4, 0x0000FF), 3));
        ASSERT_EQ(column->Load(stream.get()), S_OK) << std::hex << c.header;
        SHORT index = -1, version = -1, style = -1, width = -1;
        OLE_COLOR color = 0;
        column->get_Index(&index);
        column->get_ObjVersion(&version);
        column->line()->GetProperty(&style, &width, &color);
        EXPECT_EQ(index, c.index) << std::hex << c.header;
        EXPECT_EQ(version, 1) << std::hex << c.header;
        EXPECT_EQ(color, 0x0000FFu) << std::hex << c.header;
        // An older record keeps the converted line and ignores the block's style (3).
        EXPECT_EQ(style, c.older ? 0 : 3) << std::hex << c.header;
        if (!c.older) {
            EXPECT_EQ(width, 4) << std::hex << c.header;
        }
    }
}

TEST_F(FieldTest, ABlockWidthOutOfRangeFailsAndLeavesTheColumnClean)
{
    Bytes b = column_record(0x1002, line2(0, 1, 0));
    b[14 + 2] = 31;  // the block's Width
    auto column = CRostelField::make();
    column->put_ObjVersion(0);
    auto stream = MemStream::make(b);
    EXPECT_EQ(column->Load(stream.get()), E_FAIL);
    SHORT version = -1, index = -1;
    column->get_ObjVersion(&version);
    column->get_Index(&index);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(column->IsDirty(), S_FALSE);
}

TEST_F(FieldTest, RefusedRecordsLeaveTheColumnAsItWas)
{
    const Bytes good = column_record(0x1003, line2(0, 1, 0x0000FF));
    auto column = column_from(kColumnJson);
    column->put_Width(12);
    const Bytes before = saved_bytes(column.get());
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto stream = MemStream::make(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(column->Load(stream.get()))) << n;
        EXPECT_EQ(saved_bytes(column.get()), before) << n;
    }
    // A font may only be the standard font: any other class is refused and nothing is created.
    Bytes other = good;
    const std::size_t font_at = 14 + 4 + 2;
    const GUID foreign = CLSID_QLine2;
    std::memcpy(other.data() + font_at, &foreign, sizeof foreign);
    auto stream = MemStream::make(other);
    EXPECT_EQ(column->Load(stream.get()), E_FAIL);
    EXPECT_EQ(saved_bytes(column.get()), before);
    // A number beyond 12 bits is refused by Save rather than written as another column's.
    column->Renumber(4096);
    auto out = MemStream::make();
    EXPECT_EQ(column->Save(out.get(), FALSE), E_INVALIDARG);
}

TEST_F(FieldTest, ASetStreamHoldsItsColumnsAndFont)
{
    auto set = CRostelFieldSet::make();
    ASSERT_EQ(set->SetJson(bstr(std::string(R"({"items":[)") + kColumnJson + R"(],"font":null})").get()), S_OK);
    set->put_DocVersion(0);
    // An older set writes each line as a 16-bit code and a colour.
    Bytes older;
    le16(older, 0);
    le32(older, 0x0000FF);
    Bytes expected;
    le16(expected, 0);
    le16(expected, 1);
    const Bytes record = column_record(0x0003, older);
    expected.insert(expected.end(), record.begin(), record.end());
    null_font(expected);
    EXPECT_EQ(saved_bytes(set.get()), expected);

    // Read back, the set and its columns are of the current form and clean.
    auto back = CRostelFieldSet::make();
    auto stream = MemStream::make(expected);
    ASSERT_EQ(back->Load(stream.get()), S_OK);
    SHORT version = -1;
    back->get_DocVersion(&version);
    EXPECT_EQ(version, 1);
    presetta::FieldOf(back->columns()[0].get())->get_ObjVersion(&version);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_EQ(back->font(), nullptr);

    // The default set round-trips with its fonts; a damaged stream changes nothing.
    auto full = default_set();
    const Bytes bytes = saved_bytes(full.get());
    auto again = CRostelFieldSet::make();
    stream = MemStream::make(bytes);
    ASSERT_EQ(again->Load(stream.get()), S_OK);
    EXPECT_EQ(saved_bytes(again.get()), bytes);
    const Bytes kept = saved_bytes(again.get());
    for (std::size_t n : {std::size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        stream = MemStream::make(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(again->Load(stream.get()))) << n;
        EXPECT_EQ(saved_bytes(again.get()), kept) << n;
    }
    ComPtr<IUnknown> clone;
    ASSERT_EQ(full->Clone(clone.put()), S_OK);
    EXPECT_EQ(saved_bytes(static_cast<CRostelFieldSet*>(clone.query<IRostelFieldSet>().get())), bytes);
    // The set's font may only be the standard font.
    Bytes foreign = expected;
    const GUID other = CLSID_QLine2;
    std::memcpy(foreign.data() + foreign.size() - 16, &other, sizeof other);
    stream = MemStream::make(foreign);
    EXPECT_EQ(again->Load(stream.get()), E_FAIL);
    EXPECT_EQ(saved_bytes(again.get()), kept);
}

// ---- property frames ----------------------------------------------------------------------------

struct FrameCall {
    std::u16string caption, colors, fonts;
    std::vector<CLSID> pages;
    IUnknown* object = nullptr;
};
FrameCall g_call;
HRESULT g_answer = S_OK;

// Stands in for the stock frame: records the call and edits the object as a user would.
HRESULT frame_that_edits(HWND, std::u16string_view caption, IUnknown* object, std::span<const CLSID> pages,
                         std::u16string_view colors, std::u16string_view fonts)
{
    g_call = {std::u16string(caption), std::u16string(colors), std::u16string(fonts),
              std::vector<CLSID>(pages.begin(), pages.end()), object};
    if (auto field = presetta::FieldOf(object)) {
        field->put_Width(25);
        field->put_Color(0x123456);
    }
    if (auto set = ComPtr<IUnknown>(object).query<IRostelFieldSet>()) set->RemoveAll();
    return g_answer;
}

class FieldFrameTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        presetta::SetFieldFrameForTesting(&frame_that_edits);
    }
    void TearDown() override
    {
        presetta::SetFieldFrameForTesting(nullptr);
        FieldTest::TearDown();
    }
};

TEST_F(FieldFrameTest, ACancelledColumnFrameRestoresTheColumn)
{
    auto column = column_from(kColumnJson);
    const std::string before = json_of(static_cast<IQJson*>(column.get()));
    g_answer = S_FALSE;
    EXPECT_EQ(column->ShowProperty(nullptr, 7), S_FALSE);
    EXPECT_EQ(g_call.caption, u"項目域");
    EXPECT_EQ(g_call.pages, (std::vector<CLSID>{CLSID_RostelFieldProp, CLSID_QLine2Prop,
                                                make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD"),
                                                make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6")}));
    EXPECT_EQ(g_call.colors,
              u"[{\"key\":\"TextColor\",\"alias\":\"項目名\"},{\"key\":\"LineColor\",\"alias\":\"段線\"},"
              u"{\"key\":\"Color\",\"alias\":\"区切線\"}]");
    EXPECT_EQ(g_call.fonts, u"[{\"key\":\"Font\",\"alias\":\"項目名\"}]");
    // Restored from the JSON taken after the new number was set.
    std::string expected = before;
    expected.replace(expected.find("\"id\":3"), 6, "\"id\":7");
    EXPECT_EQ(json_of(static_cast<IQJson*>(column.get())), expected);

    g_answer = S_OK;
    EXPECT_EQ(column->ShowProperty(nullptr, 7), S_OK);
    EXPECT_EQ(width_of(static_cast<IRostelField*>(column.get())), 25);
}

TEST_F(FieldFrameTest, ACancelledSetFrameRestoresTheSet)
{
    auto set = default_set();
    g_answer = S_FALSE;
    EXPECT_EQ(set->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(g_call.caption, u"項目帯");
    EXPECT_EQ(g_call.pages, (std::vector<CLSID>{CLSID_RostelFieldSetProp}));
    EXPECT_EQ(g_call.colors, u"[{\"key\":\"TextColor\",\"alias\":\"タイトル\"}]");
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{20, 4, 6}));
    g_answer = S_OK;
    EXPECT_EQ(set->ShowProperty(nullptr), S_OK);
    EXPECT_TRUE(set->columns().empty());
}

// Without the column page in the stock library the frame answers as for a missing page.
TEST_F(FieldTest, TheRealFrameOpensOnTheColumnPage)
{
    struct Case {
        int button;
        HRESULT answer;
    };
    for (const Case c : {Case{IDOK, S_OK}, Case{IDCANCEL, S_FALSE}}) {
        auto column = CRostelField::make();
        std::u16string tab;
        platform::testing::when_shown([&](QDialog* d) {
            if (auto* tabs = d->findChild<QTabBar*>()) tab = tabs->tabText(0).toStdU16String();
            if (auto* b = d->findChild<QPushButton*>(QString::number(c.button))) b->click();
        });
        EXPECT_EQ(column->ShowProperty(nullptr, 0), c.answer);
        EXPECT_EQ(tab, u"項目域");
    }
}

}  // namespace
}  // namespace presetta_test
