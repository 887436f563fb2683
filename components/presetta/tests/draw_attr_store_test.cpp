// The registry and XML defaults forms of the drawing attributes.
#include <common/xml_dom.h>
#include <platform/registry.h>
#include <platform/testing/process.h>
#include <platform/text/convert.h>

#include "draw_attr_util.h"

namespace presetta_test {
namespace {

using DrawAttrStoreTest = PresettaTest;

// The path sits under HKEY_CURRENT_USER and is used both by the set (LoadDefault, SaveDefault) and
// by the direct reads in stored_word. The empty-key test counts one message per missing value, so
// it holds only while no values are left under this key when it starts.
constexpr const char16_t* kDrawTestKey = u"Software\\QUELLARCorp\\Velta-X\\DrawTest";

// Reads a value through the registry API instead of the class under test, so that a mistake made
// alike in saving and loading still shows. The checks do not stop the test: with a missing key or
// value a failure is recorded and 0 is returned.
DWORD stored_word(std::u16string_view subkey, std::u16string_view name)
{
    std::u16string path = std::u16string(kDrawTestKey) + u"\\" + std::u16string(subkey);
    platform::RegKey key;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()), ERROR_SUCCESS) << utf8(path);
    DWORD value = 0, type = 0, size = sizeof value;
    // RegQueryValueEx needs a terminated name, which a string_view does not promise, hence the
    // copy.
    const std::u16string n(name);
    EXPECT_EQ(RegQueryValueEx(key.get(), n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS)
        << utf8(name);
    // The size alone would let any value of up to four bytes through, so the type is checked as
    // well.
    EXPECT_EQ(type, REG_DWORD);
    return value;
}

TEST_F(DrawAttrStoreTest, AnEmptyKeyGivesTheDefaultsAndOneMessagePerValue)
{
    auto set = builtin_set();
    // 80 is a legal height that differs from the default of 50, so finding 50 after the load
    // proves that a missing value overwrites the old one.
    set->put_BarHeight1(80);
    ASSERT_EQ(set->LoadDefault(bstr(utf8(kDrawTestKey)).get()), S_OK);
    // Nine lines of three values, eight boxes of eleven and five colours; the bar values of
    // DrawAttribute are read silently.
    ASSERT_EQ(ui_->boxes.size(), 120u);
    // The indexes pin the reading order as well as the texts: the first line comes first, and
    // CalendarArea is the last value asked for, at 9 * 3 + 8 * 11 + 5 - 1 = 119.
    EXPECT_EQ(ui_->boxes[0].text, u"ダブルバイト値<Net1_Normal>が取得できません");
    EXPECT_EQ(ui_->boxes[1].text, u"整数値<Net1_Normal>が取得できません");
    EXPECT_EQ(ui_->boxes[119].text, u"ダブルバイト値<CalendarArea>が取得できません");
    ASSERT_EQ(set->lists().lines.size(), 9u);
    ASSERT_EQ(set->lists().rects.size(), 8u);
    for (SHORT i = 0; i < 9; ++i)
        EXPECT_EQ(line_of(set.get(), i), LineTuple(0, 1, 0)) << i;
    // Element 6 of the tuple is the extended pattern. Its default is -1, not 0, because 0 is a
    // value of its own.
    for (SHORT i = 0; i < 8; ++i)
        EXPECT_EQ(std::get<6>(box_of(set.get(), i)), -1) << i;
    EXPECT_EQ(set->values().bar_height1, 50);
    EXPECT_EQ(set->values().bar_height2, 50);
    EXPECT_EQ(set->values().holiday, 0u);
    EXPECT_EQ(set->values().is_slant, 0);
    // The subkeys the reads opened are there now.
    for (const char16_t* sub : {u"Color", u"PenStyle", u"PenWidth", u"FrameColor", u"ShadowOffsetY"}) {
        // RegOpenKeyEx opens and does not create, so success here means the subkey already existed
        // after a load that found no values.
        platform::RegKey key;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (std::u16string(kDrawTestKey) + u"\\" + sub).c_str(), 0, KEY_READ, key.put()),
                  ERROR_SUCCESS)
            << utf8(sub);
    }
}

TEST_F(DrawAttrStoreTest, SavedDefaultsReadBackWithoutMessages)
{
    auto set = builtin_set();
    set->put_Holiday(0x0A0B0C);
    // Both heights, the right end and the arrow type are moved away from what a fresh set holds
    // (50, 50, 0 and 0); otherwise the comparison further down could pass without anything being
    // read.
    set->put_BarHeight1(25);
    set->put_BarHeight2(100);
    set->put_BarRight(2);
    set->put_ArrowType(1);
    set->put_NodeRadius(9);
    ASSERT_EQ(set->SaveDefault(bstr(utf8(kDrawTestKey)).get()), S_OK);
    // Sixteen-bit values are stored sign-extended; the slant keeps the 32-bit flag.
    EXPECT_EQ(stored_word(u"PatternExt", u"Bar1_Normal"), 0xFFFFFFFFu);
    EXPECT_EQ(stored_word(u"PenWidth", u"Net1_Critical"), 2u);
    EXPECT_EQ(stored_word(u"Color", u"Grid"), 0xC0C0C0u);
    EXPECT_EQ(stored_word(u"Color", u"Holiday"), 0x0A0B0Cu);
    EXPECT_EQ(stored_word(u"DrawAttribute", u"Slant"), 1u);
    EXPECT_EQ(stored_word(u"DrawAttribute", u"BarHeight2"), 100u);

    // A fresh set is loaded, so equal entries must have come from the registry and not from the
    // set that was saved.
    auto back = CVeltaDrawAttr::make();
    ASSERT_EQ(back->LoadDefault(bstr(utf8(kDrawTestKey)).get()), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(lines_of(back.get()), lines_of(set.get()));
    EXPECT_EQ(boxes_of(back.get()), boxes_of(set.get()));
    EXPECT_EQ(back->values().holiday, 0x0A0B0Cu);
    EXPECT_EQ(back->values().bar_height1, 25);
    EXPECT_EQ(back->values().bar_height2, 100);
    EXPECT_EQ(back->values().bar_right, 2);
    EXPECT_EQ(back->values().arrow_type, 1);
    // The radius was 9 when the set was saved, yet it comes back as 0: the registry form does not
    // bring it back.
    EXPECT_EQ(back->values().node_radius, 0);
    // A second load replaces the entries.
    ASSERT_EQ(back->LoadDefault(bstr(utf8(kDrawTestKey)).get()), S_OK);
    // Appending would give 18 lines here.
    EXPECT_EQ(back->lists().lines.size(), 9u);
}

TEST_F(DrawAttrStoreTest, KeysThatCannotBeUsedAreRefused)
{
    auto set = builtin_set();
    EXPECT_EQ(set->LoadDefault(nullptr), E_INVALIDARG);
    EXPECT_EQ(set->SaveDefault(bstr("").get()), E_INVALIDARG);
    // Every write fails without a key: the save says so.
    EXPECT_EQ(set->SaveDefaultFromKey(0), E_FAIL);
}

// ---- XML ------------------------------------------------------------------------------------

const std::u16string kFixture =
    u"<dataRoot>"
    u"<Lines><Line status=\"Net1_Normal\" Color=\"255\" Style=\"2\" Width=\"3\"/>"
    u"<Line status=\"Net1_Critical\" Color=\"65280\" Style=\"1\"/></Lines>"
    u"<Rects><Rect status=\"Bar1_Normal\" Frame=\"255\" Width=\"2\" Style=\"1\" Fore=\"16711680\" Back=\"65280\""
    u" Shadow=\"8421504\" Pattern=\"3\" Off_x=\"2\" Off_y=\"-3\" IsShadow=\"-1\"/></Rects>"
    u"<Color><Holiday>12345</Holiday><DateLine1>x</DateLine1></Color>"
    u"<DrawAttribute><BarHeight1>0</BarHeight1><BarHeight2>30</BarHeight2><Slant>-1</Slant>"
    u"<ArrowType>2</ArrowType></DrawAttribute>"
    u"</dataRoot>";

// The fixture gives two lines, one box, two colours and four shape values, so one load meets
// complete elements, elements that lack an attribute, unusable text and missing elements.
TEST_F(DrawAttrStoreTest, XmlReadsEntriesAndDefaultsForWhatIsMissing)
{
    auto set = builtin_set();
    auto doc = xml_document(kFixture);
    ASSERT_EQ(set->LoadDefaultFromXml(doc.get()), S_OK);
    ASSERT_EQ(set->lists().lines.size(), 9u);
    ASSERT_EQ(set->lists().rects.size(), 8u);
    // Colours are decimal in the XML: 255 is 0x0000FF and 65280 is 0x00FF00. The tuple holds
    // style, width and colour in that order.
    EXPECT_EQ(line_of(set.get(), 0), LineTuple(2, 3, 0x0000FF));
    EXPECT_EQ(line_of(set.get(), 1), LineTuple(1, 0, 0x00FF00));  // no "Width": width 0
    EXPECT_EQ(line_of(set.get(), 2), LineTuple(0, 1, 0));          // no element
    const BoxTuple first = box_of(set.get(), 0);
    EXPECT_EQ(std::get<2>(first), 0x0000FFu);
    EXPECT_EQ(std::get<5>(first), 3);
    // IsShadow is written as -1, the numeric value of VARIANT_TRUE.
    EXPECT_EQ(std::get<7>(first), VARIANT_TRUE);
    EXPECT_EQ(std::get<8>(first), 0x808080u);
    EXPECT_EQ(std::get<10>(first), -3);
    EXPECT_EQ(std::get<6>(box_of(set.get(), 1)), -1);  // no "PatternExt"
    EXPECT_EQ(set->values().holiday, 12345u);
    EXPECT_EQ(set->values().date_line1, 0u);  // not a number
    EXPECT_EQ(set->values().item_area, 0u);   // missing
    // The fixture says 0, which lies below the accepted range, so the height becomes 50. The 30
    // for the second height is in range and is taken.
    EXPECT_EQ(set->values().bar_height1, 50);
    EXPECT_EQ(set->values().bar_height2, 30);
    // The XML writes a set slant as -1, but the member holds 1, so the load must normalise it.
    EXPECT_EQ(set->values().is_slant, 1);
    EXPECT_EQ(set->values().arrow_type, 2);
    // Unlike the registry load, which shows a message for each missing line, box or colour value,
    // the XML load fills the gaps silently.
    EXPECT_TRUE(ui_->boxes.empty());

    // Without Lines and Rects: nine black lines and eight plain boxes, once per load.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(set->LoadDefaultFromXml(xml_document(u"<dataRoot/>").get()), S_OK);
    ASSERT_EQ(set->lists().lines.size(), 9u);
    EXPECT_EQ(line_of(set.get(), 8), LineTuple(0, 1, 0));
    ASSERT_EQ(set->lists().rects.size(), 8u);
    EXPECT_EQ(std::get<1>(box_of(set.get(), 7)), 1);

    // Anything but a document changes nothing.
    EXPECT_EQ(set->LoadDefaultFromXml(nullptr), S_FALSE);
    // A live object that is not a document is treated like null. S_FALSE passes SUCCEEDED, so a
    // caller must compare with S_OK to learn that nothing was loaded.
    EXPECT_EQ(set->LoadDefaultFromXml(set->lists().lines[0].get()), S_FALSE);
    EXPECT_EQ(set->SaveDefaultFromXml(nullptr), S_FALSE);
}

// Saving into a document that already has some of the nodes must reuse those and add the rest,
// however often it is repeated.
TEST_F(DrawAttrStoreTest, XmlSavesUpdateNodesInPlaceAndReadBack)
{
    auto set = builtin_set();
    set->put_ItemArea(0xABCDEF);
    set->put_BarLeft(3);
    auto doc = xml_document(kFixture);
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(set->SaveDefaultFromXml(doc.get()), S_OK);
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    ASSERT_TRUE(common::xml::select_all(doc.get(), u"/dataRoot/Lines/Line", nodes));
    EXPECT_EQ(nodes.size(), 9u);
    ASSERT_TRUE(common::xml::select_all(doc.get(), u"/dataRoot/Rects/Rect", nodes));
    // The vector still held nine nodes before this call, so the count also relies on select_all
    // replacing its contents.
    EXPECT_EQ(nodes.size(), 8u);
    ASSERT_TRUE(common::xml::select_all(doc.get(), u"/dataRoot/DrawAttribute/*", nodes));
    // Four of the six come from the fixture and two are added by the save.
    EXPECT_EQ(nodes.size(), 6u);
    ASSERT_TRUE(common::xml::select_all(doc.get(), u"/dataRoot/Color/*", nodes));
    EXPECT_EQ(nodes.size(), 5u);
    const auto first = common::xml::select_single(doc.get(), u"/dataRoot/Lines/Line[1]");
    // XPath counts from 1, so this is the element the fixture began with. It keeps its place while
    // Color goes from 255 to 0, Style from 2 to 0 and Width from 3 to 1.
    EXPECT_EQ(xml_text(first.get()), "<Line status=\"Net1_Normal\" Color=\"0\" Style=\"0\" Width=\"1\"/>");
    const auto bar = common::xml::select_single(doc.get(), u"/dataRoot/Rects/Rect[@status='Bar1_Critical']");
    // The fixture has no element for this status, so the save made the whole node. Shadow 12632256
    // is 0xC0C0C0 in decimal.
    EXPECT_EQ(xml_text(bar.get()),
              "<Rect status=\"Bar1_Critical\" Frame=\"0\" Width=\"2\" Style=\"0\" Fore=\"0\" Back=\"" +
                  std::to_string(std::get<4>(builtin_box(1))) +
                  "\" Shadow=\"12632256\" Pattern=\"0\" PatternExt=\"-1\" Off_x=\"0\" Off_y=\"0\" IsShadow=\"0\"/>");
    EXPECT_EQ(common::xml::text_of(common::xml::select_single(doc.get(), u"/dataRoot/DrawAttribute/Slant").get()),
              u"-1");

    auto back = CVeltaDrawAttr::make();
    ASSERT_EQ(back->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(lines_of(back.get()), lines_of(set.get()));
    EXPECT_EQ(boxes_of(back.get()), boxes_of(set.get()));
    EXPECT_EQ(back->values().item_area, 0xABCDEFu);
    EXPECT_EQ(back->values().bar_left, 3);

    // xmllint reads the saved file as an independent parser, so the check does not rest on the DOM
    // that wrote it. The program must be installed where the tests run.
    const auto path = dir_ / "draw.xml";
    ASSERT_EQ(doc->save(platform::Variant(platform::utf8_to_utf16(path.string())).get()), S_OK);
    const auto lint = platform::testing::run_process({"xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;

    // Without a root nothing can be attached.
    auto bare = xml_document(u"<other/>");
    // S_OK does not mean that anything was written: without a dataRoot the document keeps its
    // text.
    EXPECT_EQ(set->SaveDefaultFromXml(bare.get()), S_OK);
    EXPECT_EQ(xml_text(bare.get()), "<other/>\n");
}

}  // namespace
}  // namespace presetta_test
