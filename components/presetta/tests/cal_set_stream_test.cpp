// The calendar set's stream form: golden bytes of every version, reading them back, and
// streams that must be refused without touching the set.
#include "test_util.h"

namespace presetta_test {
namespace {

using StreamTest = PresettaTest;

constexpr OLE_COLOR kColor1 = 0x0000FF;
constexpr OLE_COLOR kColor2 = 0x00FF00;
constexpr DATE kRowDate = 45000.5;
constexpr DATE kLineDate = 45001.0;

// The length prefix counts bytes and includes the terminator: "%dd" gives (3 + 1) * 2 = 8,
// followed by four words.
void text(Bytes& b, std::u16string_view s)
{
    le32(b, static_cast<std::uint32_t>((s.size() + 1) * 2));
    for (char16_t c : s)
        le16(b, c);
    le16(b, 0);
}

// Two rows (day with its own base date, month), date lines 9 and 2, line 1 counting from its
// own date, display mode 2.
ComPtr<CQCalSet> sample_set(SHORT version)
{
    auto set = CQCalSet::make();
    EXPECT_TRUE(set);
    set->Add(7, bstr("%dd").get(), 1);
    set->Add(2, bstr("%mm月").get(), 0);
    // The mode goes first, because put_BaseDate keeps a date only while its row or line is in mode
    // 3.
    set->put_BaseMode(0, 3);
    set->put_BaseDate(0, kRowDate);
    set->put_DateLine1(9);
    set->put_DateLine2(2);
    set->put_DateLine1_Color(kColor1);
    set->put_DateLine2_Color(kColor2);
    set->put_BaseMode(QCALSET_LINE1, 3);
    set->put_BaseDate(QCALSET_LINE1, kLineDate);
    set->put_DisplayMode(2);
    // Decides which layout Save writes; the other values are the same for each version, so older
    // layouts simply leave some out.
    set->put_DocVersion(version);
    return set;
}

// Builds the layout by hand, without the class, so that saving and loading can be checked apart
// from each other. Each version adds a part: 1 the line records, 2 the row bases, 3 the line
// bases.
Bytes expected_bytes(SHORT version)
{
    Bytes b;
    le16(b, version);
    // The low byte is the row count and the high byte the display mode.
    le16(b, 2 | (2 << 8));
    if (version >= 2) {
        // The high bit marks the newer row form, with the kind in the low bits. After the texts
        // come a record version and a base mode, and a date only when that mode is 3.
        le16(b, 0x8007);
        text(b, u"日");
        text(b, u"%dd");
        le16(b, 1);
        le16(b, 3);
        le64f(b, kRowDate);
        le16(b, 0x8002);
        text(b, u"月");
        text(b, u"%mm月");
        le16(b, 1);
        le16(b, 0);
    } else {
        le16(b, 0x0007);
        text(b, u"日");
        text(b, u"%dd");
        le16(b, 0x0002);
        text(b, u"月");
        text(b, u"%mm月");
    }
    le16(b, 9);
    le16(b, 2);
    le32(b, 768);
    // A type word, 19 for VT_UI4, comes before each colour and tells how many bytes follow.
    le16(b, 19);
    le32(b, kColor1);
    le16(b, 19);
    le32(b, kColor2);
    if (version >= 1) {
        // The style takes the low four bits and the width those above: width 2 with style 0 is 32.
        le16(b, 2 << 4);  // line 1: width 2, style 0
        le32(b, kColor1);
        le16(b, 5 << 4);  // line 2: width 5, style 0
        le32(b, kColor2);
    }
    if (version >= 3) {
        le16(b, 3);
        le64f(b, kLineDate);
        le16(b, 0);
    }
    return b;
}

TEST_F(StreamTest, EveryVersionWritesItsGoldenBytesAndReadsBackAsVersion3)
{
    for (SHORT version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        auto set = sample_set(version);
        EXPECT_EQ(saved_bytes(set.get()), expected_bytes(version));

        auto loaded = make_set();
        loaded->Add(1, bstr("old").get(), 0);
        // Reads the hand-built bytes, not the saved ones, so that an error shared by Save and Load
        // cannot hide itself.
        ASSERT_EQ(loaded->Load(MemStream::make(expected_bytes(version)).get()), S_OK);
        EXPECT_EQ(loaded->IsDirty(), S_FALSE);
        // Row 1 was added with its line flag on; it comes back off because the stream has no place
        // for it.
        EXPECT_EQ(rows_of(*loaded), (std::vector<std::string>{"7:%dd:0", "2:%mm月:0"}));
        const auto& s = loaded->state();
        // The loaded set takes the newest version whatever it was read from, so its next save uses
        // the version 3 layout.
        EXPECT_EQ(s.version, 3);
        EXPECT_EQ(s.display_mode, 2);
        EXPECT_EQ(s.line_kind[0], 9);
        EXPECT_EQ(s.line_kind[1], 2);
        EXPECT_EQ(utf8(s.rows[0].name), "日");
        EXPECT_EQ(s.rows[0].base_mode, version >= 2 ? 3 : 0);
        if (version >= 2) {
            EXPECT_EQ(s.rows[0].base_date.value, kRowDate);
        }
        EXPECT_EQ(s.line_base_mode[0], version >= 3 ? 3 : 0);
        if (version >= 3) {
            EXPECT_EQ(s.line_base_date[0].value, kLineDate);
        }
        // Without line streams the lines take the standard widths in the kept colours.
        SHORT style = -1, width = 0;
        OLE_COLOR color = 0;
        s.line[1]->GetProperty(&style, &width, &color);
        EXPECT_EQ(width, 5);
        EXPECT_EQ(color, kColor2);
        LONG ex = 0;
        s.line[0]->get_IsExType(&ex);
        EXPECT_EQ(ex, 1);
    }
}

TEST_F(StreamTest, OldAndNewRowWordsBothGiveTheKind)
{
    // A new-form row whose record version is 0 carries no base.
    Bytes b;
    le16(b, 2);
    le16(b, 2);
    le16(b, 0x8007);
    text(b, u"日");
    text(b, u"%dd");
    // With record version 0 neither a base mode nor a date follows; the next word already belongs
    // to row 2.
    le16(b, 0);
    // No high bit, so this is the old row form, accepted even inside a version 2 stream.
    le16(b, 0x0009);
    text(b, u"累積日");
    le32(b, 0);  // no format
    le16(b, -1);
    le16(b, -1);
    le32(b, 768);
    le16(b, 19);
    le32(b, 0);
    le16(b, 2);  // VT_I2: a colour of another type is taken as a colour
    le16(b, 0x0F);
    le16(b, 5 << 4);
    le32(b, 0);
    le16(b, 5 << 4);
    le32(b, 0);
    auto set = make_set();
    ASSERT_EQ(set->Load(MemStream::make(b).get()), S_OK);
    EXPECT_EQ(rows_of(*set), (std::vector<std::string>{"7:%dd:0", "9::0"}));
    EXPECT_EQ(set->state().rows[0].base_mode, 0);
    EXPECT_EQ(set->state().line_color[1], 0x0Fu);
    EXPECT_EQ(set->state().line_kind[0], -1);
}

// The row count has one byte in the stream, so 256 would be stored as 0.
TEST_F(StreamTest, MoreThan255RowsAreRefusedInsteadOfMiscounted)
{
    auto set = make_set();
    for (int i = 0; i < 256; ++i)
        set->Add(7, bstr("%dd").get(), 0);
    auto stream = MemStream::make();
    EXPECT_EQ(set->Save(stream.get(), TRUE), E_FAIL);
    EXPECT_TRUE(stream->data().empty());
    // A failed save leaves the set dirty even though clearing was asked for.
    EXPECT_EQ(set->IsDirty(), S_OK);
    set->Remove(0);
    EXPECT_EQ(set->Save(stream.get(), TRUE), S_OK);
    // Byte 2 is the low byte of the second word, the row count.
    EXPECT_EQ(stream->data()[2], 255);
}

TEST_F(StreamTest, DamagedStreamsFailAndLeaveTheSetAsItWas)
{
    const Bytes good = expected_bytes(3);
    auto patched = [&](std::size_t at, Bytes with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    std::vector<std::pair<std::string, Bytes>> cases;
    // Cuts the stream after 0 to 109 of its 110 bytes, so reading stops once inside each field.
    for (std::size_t n = 0; n < good.size(); ++n)
        cases.emplace_back("cut at " + std::to_string(n), Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    cases.emplace_back("row count beyond the stream", patched(2, {200}));
    // Offset 6 is the length of the first name, after the version, the count word and the row
    // word. 0xFFFFFFF0 must not be taken as a size to read.
    cases.emplace_back("huge name count", patched(6, {0xF0, 0xFF, 0xFF, 0xFF}));
    // Three bytes are not a whole number of UTF-16 units.
    cases.emplace_back("odd name count", patched(6, {3, 0, 0, 0}));
    // The colour block may not name an object to create.
    {
        Bytes b(good.begin(), good.begin() + 62);
        le16(b, 13);  // VT_UNKNOWN
        for (int i = 0; i < 16; ++i)
            b.push_back(static_cast<std::uint8_t>(i + 1));
        cases.emplace_back("object in the colour block", b);
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // The set is at version 2 and the streams at version 3, so a version taken over by a
        // failed load would show in the saved bytes.
        auto set = sample_set(2);
        set->put_Title(bstr("t").get());
        const Bytes before = saved_bytes(set.get());
        EXPECT_TRUE(FAILED(set->Load(MemStream::make(bytes).get())));
        EXPECT_EQ(saved_bytes(set.get()), before);
        EXPECT_EQ(set->IsDirty(), S_OK);
    }
    auto failing = MemStream::make(good);
    // The stream's own error has to reach the caller unchanged.
    failing->fail_with = STG_E_ACCESSDENIED;
    auto set = make_set();
    EXPECT_EQ(set->Load(failing.get()), STG_E_ACCESSDENIED);
}

TEST_F(StreamTest, SaveWithClearDirtyCleansTheSet)
{
    auto set = sample_set(3);
    EXPECT_EQ(set->IsDirty(), S_OK);
    saved_bytes(set.get());
    EXPECT_EQ(set->IsDirty(), S_OK);
    auto stream = MemStream::make();
    ASSERT_EQ(set->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    ASSERT_EQ(set->GetSizeMax(&size), S_OK);
    // The size is exact here, not just an upper bound: 110 bytes for this set.
    EXPECT_EQ(size.QuadPart, stream->data().size());
}

}  // namespace
}  // namespace presetta_test
