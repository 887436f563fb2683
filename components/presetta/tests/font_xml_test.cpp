// The font entries of the XML defaults document.
#include <platform/storage/font.h>

#include "font_xml.h"
#include "test_util.h"

namespace presetta_test {
namespace {

using presetta::LoadFontFromXml;
using presetta::SaveFontToXml;
using FontEntryTest = PresettaTest;

ComPtr<IFont> make_font(const char16_t* name, LONGLONG size, SHORT weight, SHORT charset, bool italic, bool underline,
                        bool strike)
{
    // FONTDESC takes a writable string, so the name is copied. The copy must live until the font
    // has been created.
    std::u16string face(name);
    CY cy{};
    // A CY counts in ten-thousandths, so 105000 is a size of 10.5 points.
    cy.int64 = size;
    FONTDESC desc{40, face.data(), cy, weight, charset, italic, underline, strike};
    ComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()), S_OK);
    return font;
}

// Gathers what the tests compare into plain values, so that one EXPECT_EQ covers a whole font.
struct FontFacts {
    std::string name;
    LONGLONG size;
    SHORT weight, charset;
    BOOL italic, underline, strike;
    bool operator==(const FontFacts&) const = default;
};

FontFacts facts_of(IUnknown* unk)
{
    ComPtr<IFont> font;
    EXPECT_EQ(unk->QueryInterface(font.put()), S_OK);
    // Starts from zero because the answers of the getters below are not checked: one that fails
    // leaves its field at zero.
    FontFacts f{};
    platform::Bstr name;
    CY size{};
    font->get_Name(name.put());
    font->get_Size(&size);
    font->get_Weight(&f.weight);
    font->get_Charset(&f.charset);
    font->get_Italic(&f.italic);
    font->get_Underline(&f.underline);
    font->get_Strikethrough(&f.strike);
    f.name = text_of(name.get());
    f.size = size.int64;
    return f;
}

TEST_F(FontEntryTest, SavingIntoADocumentWithoutFontsCreatesTheEntryAndReadsBack)
{
    auto doc = xml_document(u"<dataRoot><QCal/></dataRoot>");
    auto font = make_font(u"ＭＳ ゴシック", 105000, 700, 128, true, false, true);
    ASSERT_TRUE(SaveFontToXml(doc.get(), u"Calendar", font.get()));
    // True is written as -1 and false as 0. The font was made without a bold flag, so Bold is -1
    // because of the weight 700.
    EXPECT_EQ(xml_text(doc.get()),
              "<dataRoot><QCal/><Fonts><Font categ=\"Calendar\" Size=\"10.5\" Bold=\"-1\" Italic=\"-1\" "
              "Underline=\"0\" Strikethrough=\"-1\" Weight=\"700\" Charset=\"128\">ＭＳ ゴシック</Font></Fonts>"
              "</dataRoot>\n");
    IFontDisp* loaded = nullptr;
    ASSERT_TRUE(LoadFontFromXml(doc.get(), u"Calendar", &loaded));
    // adopt takes over the reference that the load handed out, without adding one, so the font is
    // released once when held goes away.
    auto held = ComPtr<IFontDisp>::adopt(loaded);
    EXPECT_EQ(facts_of(held.get()), (FontFacts{"ＭＳ ゴシック", 105000, 700, 128, TRUE, FALSE, TRUE}));
}

TEST_F(FontEntryTest, EachCategoryHasOneEntry)
{
    auto doc = xml_document(u"<dataRoot/>");
    ASSERT_TRUE(SaveFontToXml(doc.get(), u"Calendar", make_font(u"A", 90000, 400, 1, false, false, false).get()));
    ASSERT_TRUE(SaveFontToXml(doc.get(), u"Calendar", make_font(u"B", 120000, 400, 1, false, true, false).get()));
    ASSERT_TRUE(SaveFontToXml(doc.get(), u"Item", make_font(u"C", 90000, 400, 1, false, false, false).get()));
    ComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(doc->selectNodes(bstr("/dataRoot/Fonts/Font").get(), list.put()), S_OK);
    LONG n = 0;
    list->get_length(&n);
    // Three saves leave two entries: the second Calendar font replaced the first, and Item got its
    // own.
    EXPECT_EQ(n, 2);
    IFontDisp* loaded = nullptr;
    ASSERT_TRUE(LoadFontFromXml(doc.get(), u"Calendar", &loaded));
    auto held = ComPtr<IFontDisp>::adopt(loaded);
    EXPECT_EQ(facts_of(held.get()).name, "B");
}

TEST_F(FontEntryTest, WeightCarriesBoldnessAndMissingAttributesReadAsZero)
{
    auto doc =
        xml_document(u"<dataRoot><Fonts>"
                     u"<Font categ=\"Activity\" Size=\"9\" Bold=\"-1\" Weight=\"400\" Charset=\"128\">明朝</Font>"
                     u"<Font categ=\"Bare\">x</Font>"
                     u"<Font categ=\"Odd\" Size=\"big\" Weight=\"99999\" Italic=\"maybe\">y</Font>"
                     u"</Fonts></dataRoot>");
    // Activity says Bold but has weight 400, and 400 is what comes back. In Odd, "big" and "maybe"
    // are not values and 99999 is beyond a SHORT's 32767, so all three read as zero instead of
    // failing the load.
    const struct {
        const char16_t* category;
        FontFacts facts;
    } cases[] = {
        {u"Activity", {"明朝", 90000, 400, 128, FALSE, FALSE, FALSE}},
        {u"Bare", {"x", 0, 0, 0, FALSE, FALSE, FALSE}},
        {u"Odd", {"y", 0, 0, 0, FALSE, FALSE, FALSE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.category));
        IFontDisp* loaded = nullptr;
        ASSERT_TRUE(LoadFontFromXml(doc.get(), c.category, &loaded));
        auto held = ComPtr<IFontDisp>::adopt(loaded);
        FontFacts got = facts_of(held.get());
        // The font object may settle a zero weight to its own default; the rest is as stored.
        if (c.facts.weight == 0) got.weight = 0;
        EXPECT_EQ(got, c.facts);
    }
}

TEST_F(FontEntryTest, MissingPiecesAnswerFalseAndTouchNothing)
{
    auto doc = xml_document(u"<dataRoot><Fonts><Font categ=\"Calendar\">x</Font></Fonts></dataRoot>");
    // A marker that is only compared, never used as an object. It shows that a failed load does
    // not even set the result to null.
    IFontDisp* untouched = reinterpret_cast<IFontDisp*>(0x1);
    EXPECT_FALSE(LoadFontFromXml(nullptr, u"Calendar", &untouched));
    EXPECT_FALSE(LoadFontFromXml(doc.get(), u"Other", &untouched));
    // The entry exists here, so it is the null result pointer alone that makes the load answer
    // false.
    EXPECT_FALSE(LoadFontFromXml(doc.get(), u"Calendar", nullptr));
    // Placed unchanged in a query this text would form a condition that is true for every entry,
    // and the Calendar font would be found. It must count as a plain name that no entry has.
    EXPECT_FALSE(LoadFontFromXml(doc.get(), u"x' or '1'='1", &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<IFontDisp*>(0x1));

    auto font = make_font(u"A", 90000, 400, 1, false, false, false);
    EXPECT_FALSE(SaveFontToXml(nullptr, u"Calendar", font.get()));
    // A null font leaves the new entry behind, without font data.
    EXPECT_FALSE(SaveFontToXml(doc.get(), u"Item", nullptr));
    EXPECT_NE(xml_text(doc.get()).find("<Font categ=\"Item\"/>"), std::string::npos);
    auto other_root = xml_document(u"<other/>");
    // Fonts are saved only under a dataRoot element; with another root the save answers false.
    EXPECT_FALSE(SaveFontToXml(other_root.get(), u"Calendar", font.get()));
}

}  // namespace
}  // namespace presetta_test
