// The graph's stream in the current and the old layout, and its JSON object.
#include <common/json_helpers.h>
#include <common/record_forms.h>
#include <common/testing/json_same.h>
#include <common/testing/mem_stream.h>
#include <platform/storage/font.h>
#include <platform/storage/storage.h>

#include <algorithm>
#include <penline/ids.h>
#include <penline/iqline.h>

#include "test_util.h"

using common::testing::same_json;

namespace graphel_test {
namespace {

using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::MemStream;

// Checks a graph's persistence at byte level: the expected stream is put together field by field
// and compared whole with what Save writes. Fonts and lines write their own parts through the
// helpers, so the tests need not know those formats. Streams of older versions are built by hand
// in old_layout(), and loading one turns the graph into the current layout. The refusal tests
// compare the saved bytes from before and after a failed load. The JSON tests look at the settings
// behind the interface through impl(), and at the line separately.
class GraphPersistTest : public GraphTest {
protected:
    static Bytes saved(IQGraph* g)
    {
        auto stream = MemStream::make();
        // FALSE tells Save not to clear the changed flag, so taking a snapshot does not disturb a
        // test that asks IsDirty() afterwards.
        EXPECT_EQ(ComPtr<IQGraph>(g).query<IPersistStreamInit>()->Save(stream.get(), FALSE), S_OK);
        return stream->data();
    }
    // Hands the result back unchecked, because the refusal tests expect it to fail.
    static HRESULT load(IQGraph* g, const Bytes& bytes)
    {
        auto stream = MemStream::make(bytes);
        return ComPtr<IQGraph>(g).query<IPersistStreamInit>()->Load(stream.get());
    }
    // What a font object writes as a stream variant, and what a line object writes of itself.
    static Bytes font_bytes(IQGraph* g, HRESULT (STDMETHODCALLTYPE IQGraph::*get)(IFontDisp**))
    {
        ComPtr<IFontDisp> font;
        (g->*get)(font.put());
        VARIANT v{};
        v.vt = VT_DISPATCH;
        // The variant only borrows the pointer and `font` keeps the reference. Clearing the
        // variant here would release the font twice.
        v.pdispVal = font.get();
        auto stream = MemStream::make();
        EXPECT_EQ(common::WriteStreamVariant(stream.get(), v), S_OK);
        return stream->data();
    }
    static Bytes object_bytes(IUnknown* object)
    {
        auto stream = MemStream::make();
        EXPECT_EQ(ComPtr<IUnknown>(object).query<IPersistStreamInit>()->Save(stream.get(), FALSE), S_OK);
        return stream->data();
    }
    static Bytes old_line_bytes(IQGraph* g)
    {
        ComPtr<IUnknown> older;
        // The graph itself answers for the line's interface, so its line is reached by a query on
        // the graph. ConvertTo1 then gives the older line object, whose own bytes are what an
        // old-layout stream ends with.
        EXPECT_EQ(g->QueryInterface(IID_IQLine2, reinterpret_cast<void**>(older.put())), S_OK);
        ComPtr<IUnknown> converted;
        ComPtr<IUnknown>(older).query<IQLine2>()->ConvertTo1(converted.put());
        return object_bytes(converted.get());
    }
    static void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
    static void name(Bytes& b, std::u16string_view text)
    {
        // The length counts bytes and includes the closing zero: three characters give 3 * 2 + 2 =
        // 8. A missing name is a length of 0 with nothing after it, not even the zero.
        le32(b, static_cast<std::uint32_t>(text.size() * 2 + 2));
        for (char16_t c : text)
            le16(b, c);
        le16(b, 0);
    }
    // The fixed part of a stream after the name, as a default graph has it.
    static void default_colours_to_sum_unit(Bytes& b)
    {
        // Five 32-bit and two 16-bit fields, 24 bytes, the same in both layouts. A test that
        // appends this block must leave these settings at their defaults.
        le32(b, 0x808080);
        le32(b, 0x00FFFF);
        le32(b, 0x0000FF);
        le32(b, 0);
        le32(b, 100);
        le16(b, 0);
        le16(b, 0);
    }
    // An old-layout stream (no fonts, the older line) with the given header, flags and code.
    Bytes old_layout(std::uint16_t header, std::uint16_t flags, std::int16_t code)
    {
        Bytes b;
        le16(b, header);
        le16(b, flags);
        le32(b, 0);  // no name
        // The cast keeps the bits, so a negative code would be written in two's complement.
        le16(b, static_cast<std::uint16_t>(code));
        // This 3 and the 2 after it come back as CurveGage and CurveGageAlign.
        le16(b, 3);
        le16(b, 2);
        default_colours_to_sum_unit(b);
        // Both font slots have to be present even without fonts, since the line is read straight
        // after them. A null object takes a type word and 16 zero bytes, 36 bytes for the two.
        for (int font = 0; font < 2; ++font) {
            le16(b, VT_DISPATCH);
            b.insert(b.end(), 16, 0);  // a null object
        }
        ComPtr<IUnknown> older;
        EXPECT_EQ(CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, older.put_void()), S_OK);
        append(b, object_bytes(older.get()));
        return b;
    }
    template <typename T> T get(IQGraph* g, HRESULT (STDMETHODCALLTYPE IQGraph::*getter)(T*))
    {
        // Value-initialised, so the result is zero unless the getter writes to it.
        T value{};
        (g->*getter)(&value);
        return value;
    }
};

TEST_F(GraphPersistTest, TheCurrentLayoutWithALayerPattern)
{
    auto g = graph();
    g->put_BaseOffset(2);
    g->put_IsProgress(1);
    g->put_IsShowValue(1);
    // Visibility is packed into 16-bit words, so 17 layers need two, the second carrying a single
    // layer. The graph is attached to no project, and the pattern is still saved.
    impl(g.get())->SetPendingPattern({0x0005, 0x0001}, 17);
    Bytes expected;
    // The low bits hold the version, here 3. A graph read from an old stream and saved again,
    // further down, has a header of plain 3, so the upper bits have to be kept apart from the
    // version.
    le16(expected, 0x8000 | 0x2000 | 3);
    // Bit 0x4000 marks the current layout: the version 0 stream below lacks it, and old streams
    // gain it when they are loaded and saved again.
    le16(expected, 0x0001 | 0x0002 | 0x0010 | 0x0020 | 0x0200 | 0x1000 | 0x2000 | 0x4000 | 0x8000);
    name(expected, u"<未設定>");
    // This word and the next two each pack two settings, the first in the low byte: data gauge 4
    // aligned 0 is 0x0004, curve gauge 4 aligned 4 is 0x0404. The old layout instead gives the
    // curve gauge and its alignment a word each and has no data gauge.
    le16(expected, 0x0001);  // histogram, quantity
    le16(expected, 0x0404);  // curve gauge 4, aligned 4
    le16(expected, 0x0004);  // data gauge 4, aligned 0
    default_colours_to_sum_unit(expected);
    // The layer count comes before the words, because a reader has to work out from it how many
    // words follow.
    le16(expected, 17);
    le16(expected, 0x0005);
    le16(expected, 0x0001);
    append(expected, font_bytes(g.get(), &IQGraph::get_TitleFont));
    append(expected, font_bytes(g.get(), &IQGraph::get_GageFont));
    append(expected, object_bytes(g.query<IQLine2>().get()));
    EXPECT_EQ(saved(g.get()), expected);
    // Saving leaves the changed flag as it was.
    EXPECT_EQ(g.query<IPersistStreamInit>()->IsDirty(), S_OK);
}

TEST_F(GraphPersistTest, TheOldLayoutAtDocVersionZero)
{
    auto g = graph();
    g->put_ResName(nullptr);
    g->put_ContentType(kGraphAmount);
    // Version 0 switches Save to the old layout and makes the graph derive its single code from
    // style and content, so the bytes below depend on this call having worked.
    ASSERT_EQ(g->put_DocVersion(0), S_OK);
    Bytes expected;
    le16(expected, 0);
    le16(expected, 0x0001 | 0x0002 | 0x0010 | 0x0020 | 0x0200 | 0x1000 | 0x2000);
    le32(expected, 0);  // no name
    le16(expected, 15);  // the code of a histogram of amounts
    le16(expected, 4);
    le16(expected, 4);
    default_colours_to_sum_unit(expected);
    append(expected, font_bytes(g.get(), &IQGraph::get_TitleFont));
    append(expected, font_bytes(g.get(), &IQGraph::get_GageFont));
    append(expected, old_line_bytes(g.get()));
    EXPECT_EQ(saved(g.get()), expected);
    // The stream holds 15 while CurveID answers 10: the two number the same curve differently,
    // like the pairs 14 and 9 or 6 and 2 in the table of the next test.
    EXPECT_EQ(get(g.get(), &IQGraph::get_CurveID), 10);  // the derived code is the graph's own now
}

TEST_F(GraphPersistTest, OldLayoutCodesSetTheStyleAndTheOldFlags)
{
    // One code stands for style and content together: 15 and 14 are histograms of amounts and of
    // quantities, 6 and 2 the same contents in style 0. Code 1 loads as style 0 too, but has no
    // curve ID and answers -1. Layer separation follows from the code, as the flags are the same
    // in each row.
    const struct {
        std::int16_t code;
        SHORT style, content, curve_id;
        LONG layer_sep;
    } cases[] = {
        {15, 1, 1, 10, 0},
        {14, 1, 0, 9, 0},
        {6, 0, 1, 2, 1},
        {2, 0, 0, 1, 1},
        {1, 0, 0, -1, 1},
    };
    for (const auto& c : cases) {
        auto g = graph();
        ASSERT_EQ(load(g.get(), old_layout(1, 0x0001, c.code)), S_OK) << c.code;
        EXPECT_EQ(get(g.get(), &IQGraph::get_DisplayStyle), c.style) << c.code;
        EXPECT_EQ(get(g.get(), &IQGraph::get_ContentType), c.content) << c.code;
        EXPECT_EQ(get(g.get(), &IQGraph::get_CurveID), c.curve_id) << c.code;
        EXPECT_EQ(get(g.get(), &IQGraph::get_IsLayerSep), c.layer_sep) << c.code;
        // This and the next flag read 1 for each code, although the stream sets a single flag bit.
        EXPECT_EQ(get(g.get(), &IQGraph::get_IsShowDateLine), 1);
        EXPECT_EQ(get(g.get(), &IQGraph::get_IsShowCurveGage), 1);
        EXPECT_EQ(get(g.get(), &IQGraph::get_CurveGage), 3);
        EXPECT_EQ(get(g.get(), &IQGraph::get_CurveGageAlign), 2);
        // The stream says version 1, but loading raises the graph to 3. That conversion must not
        // count as a change, so IsDirty stays S_FALSE and merely opening an old document does not
        // ask for a save.
        EXPECT_EQ(get(g.get(), &IQGraph::get_DocVersion), 3);
        EXPECT_EQ(g.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
        // Saved again: the current layout at version 3.
        const Bytes again = saved(g.get());
        // Words are stored low byte first: bytes 0 and 1 are the header, 2 and 3 the flags.
        EXPECT_EQ(again[0] | (again[1] << 8), 3);
        EXPECT_TRUE((again[2] | (again[3] << 8)) & 0x4000);
    }
}

TEST_F(GraphPersistTest, AtVersionOneTheSumLateBitAlsoShowsValues)
{
    auto g = graph();
    ASSERT_EQ(load(g.get(), old_layout(1, 0x0100, 14)), S_OK);
    // The getter answers the stored bit itself, 0x100 and not 1, so a caller has to test for
    // nonzero. The same bit turns on IsShowValue at version 1 only; the version 2 stream below
    // differs in nothing but its header and leaves it 0.
    EXPECT_EQ(get(g.get(), &IQGraph::get_IsSumLate), 0x100);
    EXPECT_EQ(get(g.get(), &IQGraph::get_IsShowValue), 1);
    EXPECT_EQ(get(g.get(), &IQGraph::get_IsReferenceProj), 0);
    auto later = graph();
    ASSERT_EQ(load(later.get(), old_layout(2, 0x0100, 14)), S_OK);
    EXPECT_EQ(get(later.get(), &IQGraph::get_IsShowValue), 0);
}

TEST_F(GraphPersistTest, RoundTripsEndInTheCurrentLayout)
{
    auto g = graph();
    g->put_ResName(bstr(u"鉄筋工").get());
    g->put_DisplayStyle(kGraphTable);
    g->put_CurveGage(2);
    g->put_DataGageAlign(5);
    g->put_UpperLimitValue(5000);
    g->put_LowerLimitValue(1200);
    g->put_DateLine(9);
    g->put_SumUnit(3);
    g->put_Color(0x123456);
    g->put_IsSumLate(1);
    impl(g.get())->SetPendingPattern({0x0003}, 2);
    const Bytes first = saved(g.get());
    auto copy = graph();
    ASSERT_EQ(load(copy.get(), first), S_OK);
    // Comparing the second save with the first covers each field the stream carries, also those
    // without a getter call here.
    EXPECT_EQ(saved(copy.get()), first);
    platform::Bstr name;
    copy->get_ResName(name.put());
    EXPECT_EQ(name.str(), u"鉄筋工");
    OLE_COLOR line = 0;
    // The graph's colour is kept in its line object, so the line has to carry it through the
    // stream as well.
    copy.query<IQLine2>()->get_Color(&line);
    EXPECT_EQ(line, 0x123456u);

    // From the old layout: saved at version 0, read back, saved in the current layout.
    g->put_DocVersion(0);
    auto old = graph();
    ASSERT_EQ(load(old.get(), saved(g.get())), S_OK);
    EXPECT_EQ(get(old.get(), &IQGraph::get_DisplayStyle), 0);  // a table is not an old style
    const Bytes current = saved(old.get());
    EXPECT_TRUE((current[2] | (current[3] << 8)) & 0x4000);
}

TEST_F(GraphPersistTest, ARefusedLoadChangesNothing)
{
    auto source = graph();
    // The source gets its own name, style and colour, so that a refused load which had already
    // taken some of them over would show in the comparisons.
    source->put_ResName(bstr(u"型枠工").get());
    source->put_DisplayStyle(kGraphTable);
    source->put_Color(0x00AA00);
    ComPtr<IFontDisp> big;
    source->get_TitleFont(big.put());
    big.query<IFont>()->put_Bold(FALSE);
    const Bytes good = saved(source.get());

    auto g = graph();
    g->put_UpperLimitValue(777);
    // The bytes are kept beside the settings because they also take in the fonts and the line,
    // which write themselves.
    const Bytes before = saved(g.get());
    const graphel::GraphSettings settings = impl(g.get())->settings();
    // Every truncation, a name above the limit, a name longer than the bytes left, and a font
    // of a class that is not the standard font.
    std::vector<std::pair<std::string, Bytes>> refused;
    // Starts with an empty stream and stops one byte short, since the full length is the stream
    // that has to load at the end.
    for (std::size_t n = 0; n < good.size(); ++n)
        refused.emplace_back("cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + n));
    Bytes huge = good;
    // The name's length stands at offset 4, after the header and flag words. Low byte first, these
    // four bytes are 0x00100002.
    huge[4] = 0x02, huge[5] = 0x00, huge[6] = 0x10, huge[7] = 0x00;  // 1 MiB + 2
    refused.emplace_back("name above the limit", huge);
    Bytes past = good;
    // 0x1000 is well under the limit, so this name can be refused only because the stream ends
    // before it does.
    past[4] = 0x00, past[5] = 0x10, past[6] = 0x00, past[7] = 0x00;  // 4096 bytes
    refused.emplace_back("name past the end", past);
    // The title font's class identifier replaced by a class that is not the standard font.
    const auto class_bytes = [](const CLSID& clsid) {
        auto stream = MemStream::make();
        EXPECT_EQ(WriteClassStm(stream.get(), clsid), S_OK);
        return stream->data();
    };
    const Bytes font_class = class_bytes(CLSID_StdFont), other_class = class_bytes(CLSID_QLine2);
    Bytes foreign = good;
    // The title font is written before the gauge font, so the first match is the title font's
    // identifier. Both identifiers have the same length, so overwriting one leaves the rest of the
    // stream in place.
    const auto at = std::search(foreign.begin(), foreign.end(), font_class.begin(), font_class.end());
    ASSERT_NE(at, foreign.end());
    std::copy(other_class.begin(), other_class.end(), at);
    refused.emplace_back("a font of another class", foreign);
    // One graph takes all the refused streams in turn, so anything a load left behind would also
    // show in the cases after it.
    for (const auto& [what, bytes] : refused) {
        EXPECT_NE(load(g.get(), bytes), S_OK) << what;
        EXPECT_TRUE(impl(g.get())->settings() == settings) << what;
        EXPECT_EQ(saved(g.get()), before) << what;
    }
    // A read that fails part way.
    auto failing = MemStream::make(good);
    failing->fail_with = STG_E_READFAULT;
    // The stream's own error has to come back, not a general failure code.
    EXPECT_EQ(g.query<IPersistStreamInit>()->Load(failing.get()), STG_E_READFAULT);
    EXPECT_EQ(saved(g.get()), before);
    // The same graph still takes the good stream, so the refusals above came from the bytes and
    // not from the graph's state.
    ASSERT_EQ(load(g.get(), good), S_OK);
    EXPECT_EQ(saved(g.get()), good);
}

// A layer count past what a project can hold (read back as a negative SHORT, it once sized the
// saved pattern from a huge number) is refused and changes nothing; the largest taken count
// saves and reads back.
TEST_F(GraphPersistTest, ALayerCountPastTheLargestIsRefused)
{
    // A saved stream cut around its pattern (17 layers, two words), to put other patterns in.
    auto source = graph();
    impl(source.get())->SetPendingPattern({0x0005, 0x0001}, 17);
    const Bytes written = saved(source.get());
    // The count 17 and the two words 0x0005 and 0x0001, low byte first. All six bytes are searched
    // for, since a lone 17 could match elsewhere.
    const Bytes marker{17, 0, 5, 0, 1, 0};
    const auto at = std::search(written.begin(), written.end(), marker.begin(), marker.end());
    ASSERT_NE(at, written.end());
    const auto with_pattern = [&](std::uint16_t layers) {
        Bytes b(written.begin(), at);
        le16(b, layers);
        le16(b, 0x0005);
        // One word is already written, so layers / 16 more are added: 32767 / 16 = 2047 makes 2048
        // words, exactly enough for 32767 layers. For 0x8000 this gives 2049 words where 2048
        // would do, so that stream is refused for its count and not for missing data.
        b.insert(b.end(), 2 * (layers / 16), 0);
        b.insert(b.end(), at + static_cast<std::ptrdiff_t>(marker.size()), written.end());
        return b;
    };
    const Bytes largest = with_pattern(0x7FFF);
    auto g = graph();
    ASSERT_EQ(load(g.get(), largest), S_OK);
    EXPECT_EQ(saved(g.get()), largest);

    auto other = graph();
    const Bytes before = saved(other.get());
    EXPECT_EQ(load(other.get(), with_pattern(0x8000)), E_ACCESSDENIED);
    EXPECT_EQ(saved(other.get()), before);
}

TEST_F(GraphPersistTest, TheJsonObjectHasExactlyItsKeys)
{
    auto g = graph();
    platform::Bstr text;
    ASSERT_EQ(g.query<IQJson>()->GetJson(text.put()), S_OK);
    const nlohmann::json j = nlohmann::json::parse(platform::utf16_to_utf8(text.view()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items())
        keys.push_back(key);
    // nlohmann::json keeps object keys sorted by name, so this list has to be in alphabetical
    // order; a new key goes in its sorted place, not at the end.
    const std::vector<std::string> expected = {
        "baseoff",     "color",        "contenttype",  "dispstyle",         "dline",           "gage",
        "gagealign",   "gagealigndata", "gagedata",    "gagefont",          "is_bkgnd",        "is_caloff",
        "is_drawgage", "is_drawgagedata", "is_layersep", "is_line",         "is_linkdline",    "is_linkvelta",
        "is_map",      "is_newstyle",  "is_print",     "is_progress",       "is_ref",          "is_showdline",
        "is_showlowerlimit", "is_showupperlimit", "is_showvalue", "is_sumlate", "line",        "lower",
        "lowercolor",  "num_layers",   "packedpat",    "resname",           "sumunit",         "titlefont",
        "upper",       "uppercolor"};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(same_json(j["resname"], "<未設定>"));
    // Base64 of two zero bytes: a graph without layers still writes one zero word.
    EXPECT_TRUE(same_json(j["packedpat"], "AAA="));
    EXPECT_TRUE(same_json(j["dispstyle"], 1u));
    // The old layout writes the derived code and no data gauges or pattern.
    g->put_DocVersion(0);
    ASSERT_EQ(g.query<IQJson>()->GetJson(text.put()), S_OK);
    const nlohmann::json old = nlohmann::json::parse(platform::utf16_to_utf8(text.view()));
    EXPECT_TRUE(same_json(old["curveid"], 14u));
    EXPECT_FALSE(old.contains("gagedata"));
    EXPECT_FALSE(old.contains("packedpat"));
}

TEST_F(GraphPersistTest, AnEmptyJsonObjectGivesTheTablesDefaults)
{
    auto g = graph();
    g->put_ResName(bstr(u"足場").get());
    g->put_DisplayStyle(kGraphTable);
    g->put_IsShowValue(1);
    g->put_UpperLimitValue(9);
    g->put_Color(0x0000FF);
    // An absent key means the default, not "leave as it is", so each setting put above has to fall
    // back.
    ASSERT_EQ(g.query<IQJson>()->SetJson(bstr(u"{}").get()), S_OK);
    graphel::GraphSettings expected;
    // A new graph carries a placeholder name, but an absent "resname" gives an empty one, so this
    // field departs from the default settings.
    expected.ResName = u"";
    EXPECT_TRUE(impl(g.get())->settings() == expected);
    EXPECT_EQ(impl(g.get())->pattern_layer_count(), 0);
    // The line's colour is no part of the settings compared above and has to be checked on the
    // line.
    OLE_COLOR line = 0;
    g.query<IQLine2>()->get_Color(&line);
    EXPECT_EQ(line, 0x808080u);
}

TEST_F(GraphPersistTest, JsonReadsBackWhatItWroteAndTheOldLayoutDerivesItsCode)
{
    auto g = graph();
    g->put_ResName(bstr(u"足場").get());
    g->put_ContentType(kGraphAmount);
    g->put_DataGage(1);
    g->put_LowerLimit(0x010203);
    impl(g.get())->SetPendingPattern({0x0002}, 3);
    platform::Bstr text;
    ASSERT_EQ(g.query<IQJson>()->GetJson(text.put()), S_OK);
    auto copy = graph();
    ASSERT_EQ(copy.query<IQJson>()->SetJson(text.get()), S_OK);
    EXPECT_TRUE(impl(copy.get())->settings() == impl(g.get())->settings());
    EXPECT_EQ(impl(copy.get())->PackVisibility(), (std::vector<std::uint16_t>{0x0002}));

    auto old = graph();
    // With "is_newstyle" false the code is derived from style 0 and content 1, giving code 6,
    // curve ID 2 and separated layers, the same row as in the old stream's table.
    ASSERT_EQ(old.query<IQJson>()->SetJson(bstr(uR"({"is_newstyle":false,"dispstyle":0,"contenttype":1})").get()), S_OK);
    EXPECT_EQ(impl(old.get())->settings().CurveCode, 6);
    EXPECT_EQ(get(old.get(), &IQGraph::get_CurveID), 2);
    EXPECT_EQ(get(old.get(), &IQGraph::get_IsLayerSep), 1);
    // A pattern shorter than its layer count covers only the layers its bytes reach.
    auto short_pattern = graph();
    // The text holds the bytes 05 00, one word, while 40 layers need three; the two words it does
    // not reach read as zero.
    ASSERT_EQ(short_pattern.query<IQJson>()->SetJson(bstr(uR"({"num_layers":40,"packedpat":"BQA="})").get()), S_OK);
    EXPECT_EQ(impl(short_pattern.get())->PackVisibility(), (std::vector<std::uint16_t>{0x0005, 0, 0}));
}

TEST_F(GraphPersistTest, JsonThatDoesNotParseChangesNothingAndPostAndGetGiveNoText)
{
    auto g = graph();
    g->put_UpperLimitValue(5);
    const graphel::GraphSettings before = impl(g.get())->settings();
    // The text breaks off after the key, so parsing has to fail before any setting is touched.
    EXPECT_EQ(g.query<IQJson>()->SetJson(bstr(u"{\"upper\":").get()), E_FAIL);
    EXPECT_TRUE(impl(g.get())->settings() == before);
    // Marker values, not strings: they show that Post and Get answer S_OK without writing to their
    // out parameters. Raw BSTRs are used because an owning wrapper would try to free them.
    BSTR out = reinterpret_cast<BSTR>(0x1);
    BSTR status = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(g.query<IQJson>()->Post(nullptr, nullptr, &status), S_OK);
    EXPECT_EQ(g.query<IQJson>()->Get(nullptr, &out, &status), S_OK);
    EXPECT_EQ(out, reinterpret_cast<BSTR>(0x1));
    EXPECT_EQ(status, reinterpret_cast<BSTR>(0x1));
}

}  // namespace
}  // namespace graphel_test
