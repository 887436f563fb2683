// The drawing attributes: the built-in set, the members, copying, and the stream and JSON forms.
#include <common/json_helpers.h>
#include <common/testing/json_same.h>

#include "draw_attr_util.h"

using common::testing::same_json;

namespace presetta_test {
namespace {

using DrawAttrTest = PresettaTest;

// Release returns the count that is left, so the pair reports the current count without changing
// it: a count of 1 goes to 2 and back, and 1 is returned. The pointer must not be null.
ULONG references(IUnknown* unk)
{
    unk->AddRef();
    return unk->Release();
}

TEST_F(DrawAttrTest, TheBuiltInSetHasNineLinesAndEightBoxesAndIsNotAppendedTwice)
{
    auto set = CVeltaDrawAttr::make();
    ASSERT_TRUE(set);
    IUnknown* unk = nullptr;
    // A fresh set has no entries until something fills it, so even index 0 is refused.
    EXPECT_EQ(set->get_QLines(0, &unk), E_INVALIDARG);
    // A second run replaces the entries rather than appending nine unreachable lines.
    for (int run = 0; run < 2; ++run) {
        // A null source asks for the built-in set; an object would be copied from instead.
        ASSERT_EQ(set->SetFromSystem(nullptr), S_OK);
        ASSERT_EQ(set->lists().lines.size(), 9u);
        ASSERT_EQ(set->lists().rects.size(), 8u);
    }
    for (SHORT i = 0; i < 9; ++i)
        EXPECT_EQ(line_of(set.get(), i), kBuiltinLines[static_cast<std::size_t>(i)]) << i;
    for (SHORT i = 0; i < 8; ++i)
        EXPECT_EQ(box_of(set.get(), i), builtin_box(i)) << i;
    // Indexes start at 0, so 8 is the last line and 7 the last box. The -1 covers the signed
    // argument, which must not slip past an upper bound check.
    EXPECT_EQ(set->get_QLines(9, &unk), E_INVALIDARG);
    EXPECT_EQ(set->get_QRects(8, &unk), E_INVALIDARG);
    EXPECT_EQ(set->get_QRects(-1, &unk), E_INVALIDARG);
    // Entries cannot be replaced through the set. They are changed through their own interface, as
    // the test of the changed mark does with put_Color.
    EXPECT_EQ(set->put_QLines(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(set->put_QRects(0, nullptr), E_NOTIMPL);
}

TEST_F(DrawAttrTest, QLinesAndQRectsLendTheHeldEntryWithoutAReference)
{
    auto set = builtin_set();
    IUnknown* line = nullptr;
    IUnknown* box = nullptr;
    // The counts are taken before the getters run, so the comparison does not depend on how many
    // references the set itself holds.
    const ULONG held_line = references(set->lists().lines[8].get());
    const ULONG held_box = references(set->lists().rects[7].get());
    ASSERT_EQ(set->get_QLines(8, &line), S_OK);
    ASSERT_EQ(set->get_QRects(7, &box), S_OK);
    EXPECT_EQ(line, set->lists().lines[8].get());
    // An equal count means the getter added no reference, which departs from the usual COM rule
    // for out parameters. A caller must not release the pointer, and must add a reference of its
    // own to keep it beyond the life of the set.
    EXPECT_EQ(references(line), held_line);
    EXPECT_EQ(references(box), held_box);
    // Releasing the set releases the entries: the lent pointer lives only as long as the set.
    ComPtr<IQLine2> kept(set->lists().lines[8].get());
    set.reset();
    // The count is 1 because only kept still holds the line; a reference leaked by the getter
    // would show up as 2.
    EXPECT_EQ(references(kept.get()), 1u);
}

TEST_F(DrawAttrTest, TheEnumeratorWalksTheLines)
{
    auto set = builtin_set();
    // The set is its own enumerator, so the position belongs to the set and is shared by whoever
    // walks it. That is why a walk starts with Reset.
    IEnumVARIANT* lines = set.get();
    ASSERT_EQ(lines->Reset(), S_OK);
    VARIANT v[9];
    ULONG fetched = 0;
    ASSERT_EQ(lines->Next(9, v, &fetched), S_OK);
    ASSERT_EQ(fetched, 9u);
    // Pointers to different interfaces of one object can differ, so both sides are brought to the
    // same interface before they are compared.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(v[i].punkVal, static_cast<IDispatch*>(set->lists().lines[i].get())) << i;
    // Asking past the end gives S_FALSE, which is a success code and has to be told apart from
    // S_OK.
    EXPECT_EQ(lines->Next(1, v, &fetched), S_FALSE);
}

// The limits shown by the table are 1 to 150 for the heights, 0 to 3 for the bar ends and 0 to 2
// for the arrow type. The radius differs: a negative value is accepted and stored as 0.
TEST_F(DrawAttrTest, SettersKeepTheirRanges)
{
    auto set = CVeltaDrawAttr::make();
    using Put = HRESULT (CVeltaDrawAttr::*)(SHORT);
    using Get = HRESULT (CVeltaDrawAttr::*)(SHORT*);
    // The rows run in order on one set, and stored is the value expected after the call. A refused
    // value must leave the previous one, so order matters: "left 4" expects 0 and would find 3 if
    // it came after "left 3".
    struct Case {
        const char* what;
        Put put;
        Get get;
        SHORT value;
        HRESULT result;
        SHORT stored;
    };
    const Case cases[] = {
        {"height1 0", &CVeltaDrawAttr::put_BarHeight1, &CVeltaDrawAttr::get_BarHeight1, 0, E_INVALIDARG, 50},
        {"height1 151", &CVeltaDrawAttr::put_BarHeight1, &CVeltaDrawAttr::get_BarHeight1, 151, E_INVALIDARG, 50},
        {"height1 150", &CVeltaDrawAttr::put_BarHeight1, &CVeltaDrawAttr::get_BarHeight1, 150, S_OK, 150},
        {"height2 1", &CVeltaDrawAttr::put_BarHeight2, &CVeltaDrawAttr::get_BarHeight2, 1, S_OK, 1},
        {"left 4", &CVeltaDrawAttr::put_BarLeft, &CVeltaDrawAttr::get_BarLeft, 4, E_INVALIDARG, 0},
        {"left 3", &CVeltaDrawAttr::put_BarLeft, &CVeltaDrawAttr::get_BarLeft, 3, S_OK, 3},
        {"right -1", &CVeltaDrawAttr::put_BarRight, &CVeltaDrawAttr::get_BarRight, -1, E_INVALIDARG, 0},
        {"arrow -1", &CVeltaDrawAttr::put_ArrowType, &CVeltaDrawAttr::get_ArrowType, -1, E_INVALIDARG, 0},
        {"arrow 3", &CVeltaDrawAttr::put_ArrowType, &CVeltaDrawAttr::get_ArrowType, 3, E_INVALIDARG, 0},
        {"arrow 2", &CVeltaDrawAttr::put_ArrowType, &CVeltaDrawAttr::get_ArrowType, 2, S_OK, 2},
        {"radius -5", &CVeltaDrawAttr::put_NodeRadius, &CVeltaDrawAttr::get_NodeRadius, -5, S_OK, 0},
        {"radius 7", &CVeltaDrawAttr::put_NodeRadius, &CVeltaDrawAttr::get_NodeRadius, 7, S_OK, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(((*set).*c.put)(c.value), c.result) << c.what;
        // No row expects -99, so a getter that returns S_OK without writing is caught.
        SHORT stored = -99;
        EXPECT_EQ(((*set).*c.get)(&stored), S_OK) << c.what;
        EXPECT_EQ(stored, c.stored) << c.what;
    }
    EXPECT_EQ(set->get_BarLeft(nullptr), E_INVALIDARG);
    for (SHORT id : {SHORT(3), SHORT(-1)})
        EXPECT_EQ(set->SetFormatID(id), E_INVALIDARG) << id;
    // Format 0 can be read but not chosen for writing: asking for it is accepted and selects
    // format 1.
    EXPECT_EQ(set->SetFormatID(0), S_OK);
    EXPECT_EQ(set->format_id(), 1);
    EXPECT_EQ(set->SetFormatID(2), S_OK);
    EXPECT_EQ(set->format_id(), 2);
}

TEST_F(DrawAttrTest, OnlyTheColourSettersMarkTheSetChanged)
{
    auto set = builtin_set();
    set->InitNew();
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so
    // SUCCEEDED cannot tell them apart.
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    set->put_BarLeft(2);
    set->put_IsSlant(0);
    set->put_NodeRadius(3);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    set->put_Holiday(0x123456);
    EXPECT_EQ(set->IsDirty(), S_OK);
    // A changed entry makes the set changed too.
    set->InitNew();
    IUnknown* unk = nullptr;
    set->get_QLines(3, &unk);
    ComPtr<IQLine2> line;
    // unk is lent and must not be released here; the query gives line a reference of its own.
    unk->QueryInterface(line.put());
    line->put_Color(0x00FF00);
    // No setter of the set was called after InitNew, so IsDirty has to take the state of the
    // entries into account.
    EXPECT_EQ(set->IsDirty(), S_OK);
}

TEST_F(DrawAttrTest, SetFromSystemCopiesWithoutSharingEntries)
{
    auto source = builtin_set();
    source->put_Holiday(0x010203);
    source->put_ArrowType(1);
    auto copy = CVeltaDrawAttr::make();
    // The cast names the interface through which the set, which implements several, is passed as
    // an IUnknown.
    ASSERT_EQ(copy->SetFromSystem(static_cast<IVeltaDrawAttr*>(source.get())), S_OK);
    EXPECT_EQ(lines_of(copy.get()), lines_of(source.get()));
    EXPECT_EQ(boxes_of(copy.get()), boxes_of(source.get()));
    EXPECT_EQ(copy->values().holiday, 0x010203u);
    EXPECT_EQ(copy->values().arrow_type, 1);
    EXPECT_NE(copy->lists().lines[0].get(), source->lists().lines[0].get());
    // The colour is changed in the copy and then read in the source, which must still hold black;
    // a shared line would show 0x00FFFF there.
    copy->lists().lines[0]->put_Color(0x00FFFF);
    EXPECT_EQ(std::get<2>(line_of(source.get(), 0)), 0u);

    // An object that is no drawing attribute set changes nothing.
    auto line = copy->lists().lines[1];
    // A line is a valid COM object of the wrong kind. It must be refused before the lists are
    // cleared, as the nine lines below confirm.
    EXPECT_EQ(copy->SetFromSystem(line.get()), E_INVALIDARG);
    EXPECT_EQ(copy->lists().lines.size(), 9u);
}

// ---- stream form ----------------------------------------------------------------------------

void line2_record(Bytes& b, const LineTuple& l)
{
    // The style takes the low four bits and the width the bits above: style 1 with width 3 gives
    // 0x31. With the colour, a record is 6 bytes long.
    le16(b, std::get<1>(l) << 4 | std::get<0>(l));
    le32(b, std::get<2>(l));
}

// A box begins with a line record for its frame and is 26 bytes long in all. The shadow flag
// shares a word with the pattern, as bit 8: pattern 3 with a shadow gives 0x103.
void rect2_record(Bytes& b, const BoxTuple& r)
{
    const auto& [style, width, frame, fore, back, pattern, ext, shadow, shadow_color, off_x, off_y] = r;
    line2_record(b, {style, width, frame});
    le32(b, fore);
    le32(b, back);
    le16(b, pattern | (shadow ? 0x100 : 0));
    le16(b, ext);
    le32(b, shadow_color);
    le16(b, off_x);
    le16(b, off_y);
}

// The order is calendar area, first date line, second date line, holiday and item area, matching
// the values in sample_set. All five differ, so two swapped fields would be noticed.
void colors(Bytes& b)
{
    for (std::uint32_t c : {0x111111u, 0x222222u, 0x333333u, 0x444444u, 0x555555u})
        le32(b, c);
}

// The built-in entries with known colours and shapes.
ComPtr<CVeltaDrawAttr> sample_set()
{
    // The values set here and the bytes the tests expect must be changed together: height 75,
    // arrow type 2 and the ends 1 and 3 all appear in the headers worked out below.
    auto set = builtin_set();
    set->put_CalendarArea(0x111111);
    set->put_DateLine1(0x222222);
    set->put_DateLine2(0x333333);
    set->put_Holiday(0x444444);
    set->put_ItemArea(0x555555);
    set->put_BarHeight1(75);
    set->put_ArrowType(2);
    set->put_BarLeft(1);
    set->put_BarRight(3);
    return set;
}

TEST_F(DrawAttrTest, FormatTwoIsWrittenFieldByField)
{
    auto set = sample_set();
    Bytes expected;
    // The format number is in the low bits, the height code 1 (for 75) starts at bit 8 and the
    // arrow type 2 at bit 12. Together with bit 11 the word is 0x2902.
    le16(expected, 2 | 1 << 8 | 0x800 | 2 << 12);
    // The ends have a word of their own in format 2, left in the low byte and right in the high
    // byte: 1 and 3 give 0x0301.
    le16(expected, 1 | 3 << 8);
    le16(expected, 9);
    for (const auto& l : kBuiltinLines)
        line2_record(expected, l);
    le16(expected, 8);
    for (int i = 0; i < 8; ++i)
        rect2_record(expected, builtin_box(i));
    colors(expected);
    EXPECT_EQ(saved_bytes(set.get()), expected);

    // Read back into a set that holds other values: everything the format carries is taken.
    auto other = CVeltaDrawAttr::make();
    // Neither of these two values is in the stream, but the load treats them differently: the
    // second height stays at 80, while the radius goes back to 0.
    other->put_BarHeight2(80);
    other->put_NodeRadius(4);
    auto stream = MemStream::make(expected);
    ASSERT_EQ(other->Load(stream.get()), S_OK);
    EXPECT_EQ(lines_of(other.get()), lines_of(set.get()));
    EXPECT_EQ(boxes_of(other.get()), boxes_of(set.get()));
    EXPECT_EQ(other->values().bar_height1, 75);
    EXPECT_EQ(other->values().bar_height2, 80);  // format 2 carries no second height
    EXPECT_EQ(other->values().node_radius, 0);
    EXPECT_EQ(other->values().arrow_type, 2);
    EXPECT_EQ(other->values().bar_right, 3);
    EXPECT_EQ(other->values().holiday, 0x444444u);
    EXPECT_EQ(other->IsDirty(), S_FALSE);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DrawAttrTest, FormatOneWritesOlderRecordsAndCodesWithoutChangingTheSet)
{
    auto set = sample_set();
    set->SetFormatID(1);
    const Bytes bytes = saved_bytes(set.get());
    // Header: heights 75 and 50 both code 1, left end 1, right end 3 written as 0.
    ASSERT_GE(bytes.size(), 2u);
    // Format 1 packs both heights and both ends into the header, two bits each from bit 8 upwards,
    // which makes 0x1501 here.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1 | 1 << 8 | 1 << 10 | 1 << 12);
    // The terms are the header, the line count, nine lines of 6 bytes, the box count, eight boxes
    // of 14 bytes and five colours of 4 bytes, 192 in all. Boxes take 26 bytes in format 2, so the
    // older form drops some of their fields.
    EXPECT_EQ(bytes.size(), 2u + 2 + 9 * 6 + 2 + 8 * 14 + 20);
    // The right end was written as 0 because of the format alone; saving must not store that
    // substitute back in the set.
    EXPECT_EQ(set->values().bar_right, 3);
    EXPECT_EQ(set->format_id(), 1);

    auto back = CVeltaDrawAttr::make();
    auto stream = MemStream::make(bytes);
    ASSERT_EQ(back->Load(stream.get()), S_OK);
    // The height was 75 when saved. Format 1 has no code for it, so it was written as code 1,
    // which reads back as 50.
    EXPECT_EQ(back->values().bar_height1, 50);
    EXPECT_EQ(back->values().bar_left, 1);
    EXPECT_EQ(back->values().bar_right, 0);
    EXPECT_EQ(back->lists().lines.size(), 9u);
    EXPECT_EQ(back->lists().rects.size(), 8u);
    // Loading an older stream does not carry its format over: the set that read format 1 reports
    // format 2.
    EXPECT_EQ(back->format_id(), 2);
    // The older records keep colours; the first bar takes the first line as its frame.
    EXPECT_EQ(std::get<2>(line_of(back.get(), 2)), 0x0000FFu);
    EXPECT_EQ(std::get<2>(box_of(back.get(), 0)), std::get<2>(line_of(back.get(), 0)));
}

TEST_F(DrawAttrTest, HeaderCodesReadAsTabled)
{
    // Format 1 reads the height codes 0 to 3 as 100, 50, 25 and 50. For 0x0B01, bits 8-9 hold 3,
    // giving a first height of 50, and bits 10-11 hold 2, giving a second height of 25.
    struct Case {
        std::uint16_t header;
        SHORT height1, height2, left, right;
    };
    // Format 2 codes 0-7 in bits 8-10; format 1 codes in bits 8-9 and 10-11, ends in 12-15.
    const Case cases[] = {
        {0x0002, 100, 80, 0, 0}, {0x0102, 75, 80, 0, 0},  {0x0202, 50, 80, 0, 0},  {0x0302, 30, 80, 0, 0},
        {0x0402, 25, 80, 0, 0},  {0x0502, 50, 80, 0, 0},  {0x0702, 50, 80, 0, 0},  {0x0001, 100, 100, 0, 0},
        {0x0601, 25, 50, 0, 0},  {0x0B01, 50, 25, 0, 0},  {0x3001, 100, 100, 3, 0}, {0xC001, 100, 100, 0, 3},
    };
    for (const Case& c : cases) {
        Bytes b;
        le16(b, c.header);
        // From format 2 on, a separate word for the ends follows the header; without it the two
        // empty counts after it would be read one word too early.
        if ((c.header & 0xF) >= 2) le16(b, 0);
        le16(b, 0);
        le16(b, 0);
        colors(b);
        auto set = CVeltaDrawAttr::make();
        // 80 has no code in either format, so it can survive only if the load leaves the second
        // height alone. The format 2 rows expect exactly that, and the format 1 rows expect a
        // decoded value.
        set->put_BarHeight2(80);
        auto stream = MemStream::make(b);
        ASSERT_EQ(set->Load(stream.get()), S_OK) << std::hex << c.header;
        EXPECT_EQ(set->values().bar_height1, c.height1) << std::hex << c.header;
        EXPECT_EQ(set->values().bar_height2, c.height2) << std::hex << c.header;
        EXPECT_EQ(set->values().bar_left, c.left) << std::hex << c.header;
        EXPECT_EQ(set->values().bar_right, c.right) << std::hex << c.header;
    }
    // Heights the formats have no code for are written as the standard one.
    auto set = CVeltaDrawAttr::make();
    set->put_BarHeight1(60);
    // The low three bits of the second byte are bits 8-10 of the header. 60 has no code and is
    // written as 2, the code for 50, so a saved height of 60 reads back as 50.
    EXPECT_EQ(saved_bytes(set.get())[1] & 7, 2);
}

// Format 0 has no word for the ends: the line count follows the header at once, then come the
// lines, the box count, the boxes and the colours.
TEST_F(DrawAttrTest, FormatZeroConvertsOlderEntriesAndLendsTheFirstLineToTheFirstBar)
{
    Bytes b;
    le16(b, 0);
    le16(b, 1);
    le16(b, 0);  // first-generation pen code 0: a thin solid line
    le32(b, 0x0000FF);
    le16(b, 1);
    le16(b, 0);         // box style
    le32(b, 0x00FF00);  // fill colour
    le32(b, 0xFF0000);  // frame colour
    le32(b, 1);         // filled
    colors(b);
    auto set = CVeltaDrawAttr::make();
    set->put_BarHeight1(25);
    auto stream = MemStream::make(b);
    ASSERT_EQ(set->Load(stream.get()), S_OK);
    // The list takes its length from the stream and is not filled up to the nine built-in lines.
    ASSERT_EQ(set->lists().lines.size(), 1u);
    ASSERT_EQ(set->lists().rects.size(), 1u);
    EXPECT_EQ(std::get<2>(line_of(set.get(), 0)), 0x0000FFu);
    // The frame line is the first line's, not the older box's own frame colour.
    EXPECT_EQ(std::get<2>(box_of(set.get(), 0)), 0x0000FFu);
    EXPECT_EQ(set->values().bar_height1, 25);  // format 0 carries no shapes
    EXPECT_EQ(set->values().item_area, 0x555555u);
}

TEST_F(DrawAttrTest, TheBetaBitShowsItsMessageOnceAndTheLoadGoesOn)
{
    Bytes b;
    // Bit 7 announces one extra word, the node radius, between the header and the word for the
    // ends. A reader that ignored the bit would take the 12 for the bar ends.
    le16(b, 2 | 0x80);
    le16(b, 12);  // node radius
    le16(b, 2 | 1 << 8);
    le16(b, 1);
    line2_record(b, {1, 3, 0x00FF00});
    le16(b, 0);
    colors(b);
    auto set = CVeltaDrawAttr::make();
    auto stream = MemStream::make(b);
    ASSERT_EQ(set->Load(stream.get()), S_OK);
    // The message is a notice and not a refusal, since the load has returned S_OK and the values
    // after the radius are all taken.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"Velta2000SP8cベータ版のファイル形式です。\n正規版をご利用ください。");
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(ui_->boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(set->values().node_radius, 12);
    EXPECT_EQ(set->values().bar_left, 2);
    EXPECT_EQ(set->values().bar_right, 1);
    EXPECT_EQ(line_of(set.get(), 0), LineTuple(1, 3, 0x00FF00));
    // The radius word is never written back.
    const Bytes again = saved_bytes(set.get());
    // The set still holds radius 12, yet the bit is clear, so what it writes is an ordinary format
    // 2 stream that loads without the message.
    EXPECT_EQ(again[0] & 0x80, 0);
}

TEST_F(DrawAttrTest, RefusedStreamsLeaveTheSetAsItWas)
{
    const Bytes good = saved_bytes(sample_set().get());
    auto set = builtin_set();
    set->put_Holiday(0x777777);
    // The state is compared through its saved bytes, which covers what format 2 carries. Values
    // outside that format, such as the second height, are not checked here.
    const Bytes before = saved_bytes(set.get());
    // Each shorter prefix of a valid stream is tried, from empty to one byte short, so a cut falls
    // inside every field once. To pass, Load must not touch the set before the last byte has been
    // read. The same set is used throughout, so damage from one round would also show in the next.
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto stream = MemStream::make(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(set->Load(stream.get()))) << n;
        EXPECT_EQ(saved_bytes(set.get()), before) << n;
    }
    // A count the stream cannot hold is refused before anything is made.
    Bytes huge;
    le16(huge, 2);
    le16(huge, 0);
    // 30000 lines of 6 bytes would need 180000 bytes, and the stream ends right after the count.
    le16(huge, 30000);
    auto stream = MemStream::make(huge);
    EXPECT_EQ(set->Load(stream.get()), STG_E_READFAULT);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DrawAttrTest, ACloneLosesWhatTheStreamDoesNotCarryAndTheSourceKeepsEverything)
{
    auto set = builtin_set();
    std::string text = json_text(set.get());
    // The flag is switched on by editing the JSON text, where 14 is the length of the text being
    // replaced. If the key were written differently, find would return npos and replace would
    // throw, so the test cannot go on with an unchanged text.
    text.replace(text.find("\"is_rad\":false"), 14, "\"is_rad\":true");
    // This has to come before the setters, because SetJson also resets values the text does not
    // carry, such as the second height.
    ASSERT_EQ(set->SetJson(bstr(text).get()), S_OK);
    set->put_BarHeight2(80);
    set->put_NodeRadius(4);
    set->put_Holiday(0x010101);
    ComPtr<IUnknown> unk;
    ASSERT_EQ(set->Clone(unk.put()), S_OK);
    ComPtr<IVeltaDrawAttr> clone;
    ASSERT_EQ(unk->QueryInterface(clone.put()), S_OK);
    auto* copy = static_cast<CVeltaDrawAttr*>(clone.get());
    // The clone passes through the stream form, which has no second height, so it shows 50, the
    // value of a fresh set, instead of 80. The radius and its flag are lost in the same way.
    EXPECT_EQ(copy->values().bar_height2, 50);
    EXPECT_EQ(copy->values().node_radius, 0);
    EXPECT_EQ(copy->values().node_radius_set, 0);
    EXPECT_EQ(copy->values().holiday, 0x010101u);
    EXPECT_EQ(lines_of(copy), lines_of(set.get()));
    EXPECT_NE(copy->lists().lines[0].get(), set->lists().lines[0].get());
    EXPECT_EQ(set->values().bar_height2, 80);
    EXPECT_EQ(set->values().node_radius, 4);
    EXPECT_EQ(set->values().node_radius_set, 1);
    // The source was changed before it was cloned and must still say so; writing it to a stream
    // for the clone does not count as saving it.
    EXPECT_EQ(set->IsDirty(), S_OK);
}

// ---- JSON -----------------------------------------------------------------------------------

TEST_F(DrawAttrTest, JsonHasTheExactKeysAndReadsItsDefaults)
{
    auto set = CVeltaDrawAttr::make();
    set->put_CalendarArea(0x0000FF);
    auto j = common::Json::parse(json_text(set.get()));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"arrow", "barheight", "barleft", "barright", "calarea", "dateline1",
                                              "dateline2", "holiday", "is_rad", "is_slant", "itemarea", "lines",
                                              "rad", "rects"}));
    // Red is the lowest byte of a colour value, so 0x0000FF becomes r 255 with g and b 0.
    EXPECT_TRUE(same_json(j["calarea"], common::Json::parse(R"({"b":0,"g":0,"r":255})")));
    EXPECT_TRUE(same_json(j["is_slant"], true));

    auto full = builtin_set();
    // An empty object is not an empty update: each missing key takes its JSON default, and missing
    // lists empty the ones held.
    ASSERT_EQ(full->SetJson(bstr("{}").get()), S_OK);
    EXPECT_TRUE(full->lists().lines.empty());
    EXPECT_TRUE(full->lists().rects.empty());
    EXPECT_EQ(full->values().node_radius_set, 1);
    // With is_rad missing the flag counts as set and the radius defaults to 10. With the flag
    // explicitly false, below, the radius is 0.
    EXPECT_EQ(full->values().node_radius, 10);
    EXPECT_EQ(full->values().bar_height1, 50);
    EXPECT_EQ(full->values().calendar_area, 0xC0C0C0u);
    EXPECT_EQ(full->values().date_line2, 0x00FF00u);
    EXPECT_EQ(full->values().holiday, 0x8080FFu);
    EXPECT_EQ(full->values().is_slant, 0);
    ASSERT_EQ(full->SetJson(bstr(R"({"is_rad":false})").get()), S_OK);
    EXPECT_EQ(full->values().node_radius, 0);
    EXPECT_EQ(full->SetJson(bstr("{not json").get()), E_FAIL);
}

TEST_F(DrawAttrTest, JsonCopiesEverythingButTheSecondHeight)
{
    auto set = sample_set();
    set->put_BarHeight2(30);
    set->put_NodeRadius(6);
    auto other = CVeltaDrawAttr::make();
    ASSERT_EQ(other->SetJson(bstr(json_text(set.get())).get()), S_OK);
    EXPECT_EQ(lines_of(other.get()), lines_of(set.get()));
    EXPECT_EQ(boxes_of(other.get()), boxes_of(set.get()));
    // The texts are equal although the second heights are 30 and 50, so that height is not part of
    // the JSON at all.
    EXPECT_EQ(json_text(other.get()), json_text(set.get()));
    EXPECT_EQ(other->values().bar_height2, 50);
    // The colours were replaced here too, but loading through SetJson leaves the set unchanged in
    // the sense of IsDirty, unlike the colour setters.
    EXPECT_EQ(other->IsDirty(), S_FALSE);
}

TEST_F(DrawAttrTest, AnEntryThatIsRefusedEndsItsList)
{
    auto set = CVeltaDrawAttr::make();
    // The second line, with width 0 and no style, is the one refused. The third would follow it
    // but is not reached, so one line remains. The null in place of the boxes gives an empty list.
    const std::string text =
        R"({"lines":[{"style":1,"width":2,"color":{"r":0,"g":0,"b":255}},{"width":0},{"style":0,"width":1}],)"
        R"("rects":null})";
    // A refused entry does not fail the call, so a caller can see that lines were dropped only by
    // counting them.
    ASSERT_EQ(set->SetJson(bstr(text).get()), S_OK);
    ASSERT_EQ(set->lists().lines.size(), 1u);
    // Blue is the highest of the three bytes, so b 255 gives 0xFF0000.
    EXPECT_EQ(line_of(set.get(), 0), LineTuple(1, 2, 0xFF0000));
    EXPECT_TRUE(set->lists().rects.empty());
}

TEST_F(DrawAttrTest, RequestsTakeOnlyTheirExactKey)
{
    auto set = builtin_set();
    platform::Bstr json, status;
    ASSERT_EQ(set->Get(bstr("draw_attr").get(), json.put(), status.put()), S_OK);
    EXPECT_EQ(text_of(status.get()), "GET-[draw_attr]処理が正常に実行されました(Velta-X64)");
    platform::Bstr post_status;
    // The key is compared with its case: valid JSON under "Draw_Attr" is refused, and the reason
    // goes into the status text.
    EXPECT_EQ(set->Post(bstr("Draw_Attr").get(), json.get(), post_status.put()), E_FAIL);
    EXPECT_EQ(text_of(post_status.get()), "POST処理で定義されていないクラスが指定されました(Velta-X64)");
    EXPECT_EQ(set->Post(bstr("draw_attr").get(), bstr("{}").get(), post_status.put()), S_OK);
    // The empty object clears the lines exactly as a direct SetJson does, which shows that the
    // accepted request reached the set.
    EXPECT_TRUE(set->lists().lines.empty());
}

}  // namespace
}  // namespace presetta_test
