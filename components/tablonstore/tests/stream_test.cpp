// The draw object's object stream (both editions) and property stream: golden bytes, round trips
// of each kind's fields, groups, the embedded object's image, refused streams and copies.
#include <common/memory_storage.h>
#include <common/testing/mem_stream.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>

#include <cstring>

#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::MemStream;
using common::testing::stream_of;

// Reaches the persistence base through the concrete class and not by QueryInterface, so no
// reference is added. The pointer is borrowed and lasts as long as obj does.
IPersistStreamInit* persist(IQDrawObj* obj)
{
    return static_cast<IPersistStreamInit*>(impl(obj));
}

// The object form passes TRUE to Save, which asks it to clear the dirty flag, so check is_dirty
// before calling this. A failed save is reported, but the bytes written up to then are still
// returned.
Bytes saved(IQDrawObj* obj, bool property_form = false)
{
    auto stm = stream_of();
    EXPECT_EQ(property_form ? obj->SavePropertyStream(stm.get(), 0) : persist(obj)->Save(stm.get(), TRUE), S_OK);
    return stm->data();
}

// Reads into a new object, so no field can survive from an earlier state. The object is returned
// even if the result differs from `expect`.
ComPtr<IQDrawObj> loaded(const Bytes& bytes, HRESULT expect = S_OK)
{
    auto obj = CQDrawObj::make();
    ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
    auto stm = stream_of(bytes);
    EXPECT_EQ(persist(draw.get())->Load(stm.get()), expect);
    return draw;
}

// A horizontal line without a name, drawn black.
ComPtr<IQDrawObj> plain_line()
{
    // Line style and width are left at their defaults, and the golden bytes below rely on these
    // being 0 and 1.
    auto obj = CQDrawObj::make();
    ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
    draw->put_Type(kKindHorzLine);
    RECT at{10, 20, 110, 20};
    draw->SetPosition(&at);
    draw->put_FrameColor(0);
    return draw;
}

// The part of the record common to both editions: 2 bytes of kind word, 16 of rectangle, 4 of name
// length and 4 of flags. The name length is thus at offset 18 and the line's own data begins at
// 26. In the kind word the high byte is the edition and the low byte the kind: 0x0101 is a line in
// edition 1, 0x0001 the same line in edition 0.
Bytes line_head(int kind_word)
{
    Bytes b;
    le16(b, kind_word);
    for (int v : {10, 20, 110, 20}) le32(b, static_cast<std::uint32_t>(v));
    le32(b, 0);      // no name
    le32(b, 0x204);  // WithFrame, WithEdit
    return b;
}

SHORT short_of(IQDrawObj* obj, HRESULT (IQDrawObj::*get)(SHORT*))
{
    // An unlikely start value, so a getter that leaves its output untouched is noticed.
    SHORT v = -99;
    EXPECT_EQ((obj->*get)(&v), S_OK);
    return v;
}

TEST(StreamTest, LineInBothEditionsHasTheGoldenBytes)
{
    auto line = plain_line();
    Bytes want = line_head(0x0101);
    // Edition 1 stores style, width and colour after the head: 26 + 2 + 2 + 4 = 34 bytes.
    le16(want, 0), le16(want, 1), le32(want, 0);
    EXPECT_EQ(saved(line.get()), want);
    EXPECT_EQ(want.size(), 34u);

    // Setting version 0 makes the next save write the old edition.
    line->put_ObjVersion(0);
    Bytes old = line_head(0x0001);
    // Edition 0 has a single 2-byte code in place of style and width: 26 + 2 + 4 = 32 bytes.
    le16(old, 0), le32(old, 0);
    ASSERT_EQ(saved(line.get()), old);
    EXPECT_EQ(old.size(), 32u);

    auto back = loaded(old);
    EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_ObjVersion), 1);
    EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_LineType), 0);
    EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_LineWidth), 1);
    EXPECT_TRUE(position_of(back.get()) == rect(10, 20, 110, 20));
    // A load leaves the object clean. This has to be checked before the save below, which clears
    // the flag itself.
    EXPECT_FALSE(is_dirty(back.get()));
    // Saved again it is edition 1.
    EXPECT_EQ(saved(back.get()), want);
}

// Edition 0 squeezes style and width into one code, so widths are lost on the way. A solid line of
// width 4 is saved as code 2 and comes back as 3, and width 12 becomes code 4 and comes back as
// 10. Width 13 falls outside the table and is saved as code 0, width 1. The other styles in the
// table use style + 4, so style 5 gives code 9.
TEST(StreamTest, OldLineCodesMapBothWays)
{
    struct Case {
        SHORT style, width;
        int code;
        SHORT read_style, read_width;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1}, {0, 2, 1, 0, 2},  {0, 4, 2, 0, 3},  {0, 6, 3, 0, 5}, {0, 12, 4, 0, 10},
        {0, 13, 0, 0, 1}, {1, 1, 5, 1, 1}, {2, 1, 6, 2, 1}, {3, 1, 7, 3, 1}, {5, 1, 9, 5, 1},
    };
    for (const Case& c : cases) {
        auto line = plain_line();
        line->put_LineType(c.style);
        line->put_LineWidth(c.width);
        line->put_ObjVersion(0);
        const Bytes bytes = saved(line.get());
        // Stops the test before the bytes at 26 and 27 are read from a record that is too short.
        ASSERT_EQ(bytes.size(), 32u);
        // The code follows the 26-byte head, low byte first.
        EXPECT_EQ(bytes[26] | (bytes[27] << 8), c.code) << c.style << "/" << c.width;
        auto back = loaded(bytes);
        EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_LineType), c.read_style) << c.style << "/" << c.width;
        EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_LineWidth), c.read_width) << c.style << "/" << c.width;
    }
}

TEST(StreamTest, EditionZeroFillTakesTheOldDefaults)
{
    Bytes b;
    // The kind without 0x0100 added has a high byte of 0, which marks edition 0.
    le16(b, kKindRect);
    for (int v : {0, 0, 50, 50}) le32(b, static_cast<std::uint32_t>(v));
    le32(b, 0);
    // With the frame bit off the record has no line part, so the fill data comes right after the
    // flags.
    le32(b, 0x002);  // WithFill only
    le16(b, 3);      // old pattern, not kept
    le32(b, 0x123456);
    auto rectangle = loaded(b);
    EXPECT_EQ(short_of(rectangle.get(), &IQDrawObj::get_FillPattern), 0);
    OLE_COLOR back = 0;
    rectangle->get_BackColor(&back);
    EXPECT_EQ(back, 0x123456u);
    // Starts at 1, so the expected 0 must come from the getter.
    LONG frame = 1;
    rectangle->get_WithFrame(&frame);
    EXPECT_EQ(frame, 0);
}

TEST(StreamTest, TextWithoutAFontWritesANullObject)
{
    auto text = make_obj(kKindText, rect(0, 0, 40, 20), "t");
    text->put_TextFont(nullptr);
    text->put_Text(bstr("ab").get());
    const Bytes bytes = saved(text.get());
    // ... text align, then the font record: type 9 and a null class id, then the text.
    Bytes tail;
    // Type 9 is VT_DISPATCH, the same value null_font writes by name; the 16 zero bytes after it
    // are the null class id.
    le16(tail, 9);
    tail.insert(tail.end(), 16, 0);
    // Two characters and the terminator at 2 bytes each make 6.
    le32(tail, 6);
    for (int v : {0x61, 0, 0x62, 0, 0, 0}) tail.push_back(static_cast<std::uint8_t>(v));
    // Without this check the subtraction below could step in front of the first byte.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size())));
    auto back = loaded(bytes);
    ComPtr<IFontDisp> font;
    EXPECT_EQ(back->get_TextFont(font.put()), S_OK);
    EXPECT_FALSE(font);
    platform::Bstr t;
    back->get_Text(t.put());
    EXPECT_EQ(common::BstrToUtf8(t.get()), "ab");
    EXPECT_EQ(saved(back.get()), bytes);
}

// Equal bytes after a second save show that nothing written is lost, but a field missing from both
// saves would go unnoticed. That is why some values are also read back by hand at the end.
TEST(StreamTest, KindsRoundTripTheirFields)
{
    // A date with a font and URL, a sector, a rounded rectangle: saved, loaded, saved again alike.
    auto date = make_obj(kKindDate, rect(1, 2, 3, 4), "d");
    // 45000.25 has an exact binary form, so the later comparison with == is sound.
    date->put_Date(45000.25);
    date->put_DateFormat(bstr("%Y").get());
    date->put_TextFont(make_font(u"Arial", 12).get());
    date->put_WithURL(1);
    date->put_URL(bstr("http://x/").get());
    auto sector = make_obj(kKindSector, rect(0, 0, 30, 30), "s");
    sector->put_ArcType(2);
    auto round = make_obj(kKindRoundRect, rect(0, 0, 30, 30), "r");
    round->put_CornerX(7);
    round->put_FillPattern(3);
    for (IQDrawObj* obj : {date.get(), sector.get(), round.get()}) {
        const Bytes bytes = saved(obj);
        auto back = loaded(bytes);
        EXPECT_EQ(saved(back.get()), bytes) << name_of(obj);
    }
    auto back = loaded(saved(date.get()));
    DATE d = 0;
    back->get_Date(&d);
    EXPECT_EQ(d, 45000.25);
    ComPtr<IFontDisp> font;
    back->get_TextFont(font.put());
    ASSERT_TRUE(font);
    // A font size is a CURRENCY, which counts ten-thousandths: 12 points are 120000.
    EXPECT_EQ(font_size_of(font.get()), 120000);
    EXPECT_EQ(short_of(loaded(saved(sector.get())).get(), &IQDrawObj::get_ArcType), 2);
    EXPECT_EQ(short_of(loaded(saved(round.get())).get(), &IQDrawObj::get_CornerX), 7);
}

// A string record: its byte count with the terminator, the UTF-16 text and the terminator.
void counted(Bytes& b, const char* ascii)
{
    // For "d" the count is 2 * 1 + 2 = 4 and the bytes 64 00 00 00 follow. The loop runs to i <= n
    // so that the terminator is written as well. An unnamed object has a bare count of 0 instead,
    // which this helper does not produce.
    const std::size_t n = std::strlen(ascii);
    le32(b, static_cast<std::uint32_t>(2 * n + 2));
    for (std::size_t i = 0; i <= n; ++i) le16(b, ascii[i]);
}

// The layout of line_head with a free rectangle, name and flags. With a one-letter name it is 2 +
// 16 + 4 + 4 + 4 = 30 bytes long.
void head(Bytes& b, int kind_word, RECT at, const char* name, std::uint32_t flags)
{
    le16(b, kind_word);
    for (LONG v : {at.left, at.top, at.right, at.bottom}) le32(b, static_cast<std::uint32_t>(v));
    counted(b, name);
    le32(b, flags);
}

// 18 bytes in all: the variant type, then a class id of zeros that says no object follows.
void null_font(Bytes& b)
{
    le16(b, VT_DISPATCH);
    b.insert(b.end(), 16, 0);
}

// Each record is built by hand from the format and not from a save, so a change made to both
// writer and reader alike still fails here.
TEST(StreamTest, DateSectorAndGroupOfTwoHaveTheGoldenBytes)
{
    auto date = make_obj(kKindDate, rect(10, 20, 90, 40), "d");
    date->put_TextBkColor(0xFFFFFF);
    date->put_TextColor(0x000080);
    date->put_TextAlign(2);
    date->put_TextFont(nullptr);
    date->put_Date(45000.5);
    date->put_DateFormat(bstr("%Y").get());
    Bytes date_bytes;
    head(date_bytes, 0x0109, rect(10, 20, 90, 40), "d", 0x220);  // the date element, WithEdit
    // Order matters: background colour, text colour, alignment, then the font record.
    le32(date_bytes, 0xFFFFFF), le32(date_bytes, 0x000080), le16(date_bytes, 2);
    null_font(date_bytes);
    const double when = 45000.5;
    std::uint64_t when_bits = 0;
    // Copies the bits of the double so that they can be written as two 32-bit halves, low half
    // first, which gives the little-endian order of the stream.
    std::memcpy(&when_bits, &when, 8);
    le32(date_bytes, static_cast<std::uint32_t>(when_bits)), le32(date_bytes, static_cast<std::uint32_t>(when_bits >> 32));
    counted(date_bytes, "%Y");

    auto sector = make_obj(kKindSector, rect(0, 0, 30, 30), "s");
    sector->put_LineType(1);
    sector->put_LineWidth(2);
    sector->put_FrameColor(0x0000FF);
    sector->put_FillPattern(3);
    sector->put_BackColor(0x00FF00);
    sector->put_ArcType(2);
    Bytes sector_bytes;
    head(sector_bytes, 0x0107, rect(0, 0, 30, 30), "s", 0x206);  // WithFill, WithFrame, WithEdit
    le16(sector_bytes, 1), le16(sector_bytes, 2), le32(sector_bytes, 0x0000FF);
    le16(sector_bytes, 3), le16(sector_bytes, 0), le32(sector_bytes, 0x00FF00), le32(sector_bytes, 0x80000005);
    le16(sector_bytes, 2);

    // A group owning two unnamed lines: RemoveDoc, the count, then each line's whole stream.
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100), "g");
    // With RemoveDoc set the group owns its members, which is why each line below gets an extra
    // reference before it is added.
    group->put_RemoveDoc(1);
    Bytes group_bytes;
    head(group_bytes, 0x010F, rect(0, 0, 100, 100), "g", 0x200);
    le32(group_bytes, 1), le32(group_bytes, 2);
    for (const RECT at : {rect(10, 20, 110, 20), rect(0, 50, 100, 50)}) {
        auto line = plain_line();
        // SetPosition takes a non-const pointer, hence the cast.
        line->SetPosition(const_cast<RECT*>(&at));
        line->AddRef();  // the group's reference
        ASSERT_EQ(group->AddGroupMember(line.get()), S_OK);
        // Members are written one after another without a length in between, so the reader finds
        // the next one only by reading the last one to its end.
        le16(group_bytes, 0x0101);
        for (LONG v : {at.left, at.top, at.right, at.bottom}) le32(group_bytes, static_cast<std::uint32_t>(v));
        le32(group_bytes, 0), le32(group_bytes, 0x204);
        le16(group_bytes, 0), le16(group_bytes, 1), le32(group_bytes, 0);
    }

    const struct {
        IQDrawObj* obj;
        const Bytes& want;
    } cases[] = {{date.get(), date_bytes}, {sector.get(), sector_bytes}, {group.get(), group_bytes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name_of(c.obj));
        EXPECT_EQ(saved(c.obj), c.want);
        // Read back from the golden bytes, written again the same.
        auto back = loaded(c.want);
        EXPECT_EQ(name_of(back.get()), name_of(c.obj));
        EXPECT_EQ(saved(back.get()), c.want);
    }
    DATE d = 0;
    loaded(date_bytes)->get_Date(&d);
    EXPECT_EQ(d, 45000.5);
    EXPECT_EQ(short_of(loaded(sector_bytes).get(), &IQDrawObj::get_ArcType), 2);
    EXPECT_EQ(short_of(loaded(sector_bytes).get(), &IQDrawObj::get_LineWidth), 2);
    auto members = loaded(group_bytes);
    // Puts the member enumeration back at the start before walking it.
    impl(members.get())->Reset();
    VARIANT v{};
    ULONG got = 0;
    std::vector<RECT> at;
    // Next hands out punkVal without a reference, so the loop must not release it or clear the
    // variant. The QueryInterface inside takes its own reference, which ends with each round.
    while (impl(members.get())->Next(1, &v, &got) == S_OK && got == 1) {
        ComPtr<IQDrawObj> member;
        ASSERT_EQ(v.punkVal->QueryInterface(IID_IQDrawObj, member.put_void()), S_OK);
        at.push_back(position_of(member.get()));
    }
    // Guards the index below: at[1] exists only if both members came back.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_TRUE(at[1] == rect(0, 50, 100, 50));
}

TEST(StreamTest, GroupCarriesItsMembers)
{
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100), "g");
    group->put_RemoveDoc(1);
    for (const char* name : {"a", "b"}) {
        auto m = make_obj(kKindRect, rect(0, 0, 10, 10), name);
        m->AddRef();  // the group's reference
        ASSERT_EQ(group->AddGroupMember(m.get()), S_OK);
    }
    const Bytes bytes = saved(group.get());
    auto back = loaded(bytes);
    std::vector<std::string> names;
    impl(back.get())->Reset();
    VARIANT v{};
    ULONG got = 0;
    while (impl(back.get())->Next(1, &v, &got) == S_OK && got == 1) names.push_back(name_of(v.punkVal));
    // Checks the order as well as the names: members come back as they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(saved(back.get()), bytes);
}

TEST(StreamTest, GroupWithoutRemoveDocEmptiesItsListWithoutReleasing)
{
    // RemoveDoc is not set, so the group only borrows the member and no extra reference is taken
    // for it.
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100), "g");
    auto member = make_obj(kKindRect, rect(0, 0, 10, 10), "m");
    ASSERT_EQ(group->AddGroupMember(member.get()), S_OK);
    const LONG before = refs(member.get());
    auto empty = make_obj(kKindGroup, rect(0, 0, 5, 5), "e");
    auto stm = stream_of(saved(empty.get()));
    ASSERT_EQ(persist(group.get())->Load(stm.get()), S_OK);
    // The load replaces the group's list. A Release on the borrowed member here would take away
    // the reference the test itself holds.
    EXPECT_EQ(refs(member.get()), before);
    impl(group.get())->Reset();
    VARIANT v{};
    ULONG got = 0;
    // S_FALSE on the first Next means the list is empty.
    EXPECT_EQ(impl(group.get())->Next(1, &v, &got), S_FALSE);
}

TEST(StreamTest, GroupReadWithoutRemoveDocStillHoldsTheMembersItRead)
{
    // Whatever the record says, the members a load makes have no other owner.
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100), "g");
    group->put_RemoveDoc(1);
    auto m = make_obj(kKindRect, rect(0, 0, 10, 10), "a");
    m->AddRef();  // the group's reference
    ASSERT_EQ(group->AddGroupMember(m.get()), S_OK);
    Bytes bytes = saved(group.get());
    // RemoveDoc follows the head: kind word, rectangle, name, flags.
    Bytes group_head;
    head(group_head, 0x010F, rect(0, 0, 100, 100), "g", 0x200);
    // The head is 30 bytes for the name "g", so this is the low byte of the 4-byte RemoveDoc
    // value. Clearing it turns 1 into 0.
    const std::size_t at = group_head.size();
    ASSERT_EQ(bytes[at], 1);
    bytes[at] = 0;
    auto back = loaded(bytes);
    LONG remove_doc = 0;
    back->get_RemoveDoc(&remove_doc);
    // The record says 0, but the loaded group reports 1 because it has to release the members it
    // made.
    EXPECT_EQ(remove_doc, 1);
    impl(back.get())->Reset();
    VARIANT v{};
    ULONG got = 0;
    ASSERT_EQ(impl(back.get())->Next(1, &v, &got), S_OK);
    const ComPtr<IUnknown> member(v.punkVal);  // handed out without a reference
    // The count includes the test's own reference, which keeps the member alive after the group is
    // gone. Dropping the group must lower it by exactly one.
    const LONG held = refs(member.get());
    back.reset();
    EXPECT_EQ(refs(member.get()), held - 1);
}

// The property stream takes over name and other fields but leaves the target's own SysID, so 3
// stays and 7 is not copied. It also marks the target dirty, while a load from the object stream
// leaves it clean.
TEST(StreamTest, SystemObjectKeepsSysIdByObjectStreamButNotByPropertyStream)
{
    auto sys = make_obj(kKindText, rect(0, 0, 40, 20), "s");
    sys->put_System(1);
    sys->put_SysID(7);
    auto back = loaded(saved(sys.get()));
    EXPECT_EQ(short_of(back.get(), &IQDrawObj::get_SysID), 7);

    auto other = make_obj(kKindText, rect(0, 0, 40, 20), "o");
    other->put_System(1);
    other->put_SysID(3);
    auto stm = stream_of(saved(sys.get(), true));
    ASSERT_EQ(other->LoadPropertyStream(stm.get()), S_OK);
    EXPECT_EQ(short_of(other.get(), &IQDrawObj::get_SysID), 3);
    EXPECT_EQ(name_of(other.get()), "s");
    EXPECT_TRUE(is_dirty(other.get()));
}

TEST(StreamTest, PropertyStreamCarriesTheHostsState)
{
    auto form = CTablonDocument::make();
    auto* doc = static_cast<ITablonDocument*>(form.get());
    auto host = FakeHost::make();
    // The host is given to the form, and the object reaches it by being added to that form.
    doc->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    auto sys = make_obj(kKindText, rect(0, 0, 40, 20), "s");
    sys->put_System(1);
    // The form's reference, taken before Add in the same way as for an owning group.
    sys->AddRef();
    ASSERT_EQ(doc->Add(sys.get()), S_OK);
    host->state = 0x0A0B0C0D;
    const Bytes snapshot = saved(sys.get(), true);
    ASSERT_GE(snapshot.size(), 4u);
    // The host's state is the last 4 bytes, low byte first.
    EXPECT_EQ(Bytes(snapshot.end() - 4, snapshot.end()), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
    // Changed in between, so the old value can only come back from the snapshot.
    host->state = 5;
    auto stm = stream_of(snapshot);
    ASSERT_EQ(sys->LoadPropertyStream(stm.get()), S_OK);
    EXPECT_EQ(host->state, 0x0A0B0C0D);
    // The object stream leaves the host out.
    EXPECT_EQ(saved(sys.get()).size() + 2, snapshot.size());
    // Locals go in reverse order, so `host` is dropped before `form`. Detaching it first leaves
    // the form with no link to it.
    doc->SetQSysUnknown(nullptr);
}

TEST(StreamTest, PropertyStreamRestoresGroupMembersInPlace)
{
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100), "g");
    auto member = make_obj(kKindRect, rect(0, 0, 10, 10), "a");
    ASSERT_EQ(group->AddGroupMember(member.get()), S_OK);
    // The snapshot holds the member's fields, and loading it writes them into the existing member,
    // so the test's own pointer sees the old name again.
    const Bytes snapshot = saved(group.get(), true);
    member->put_Name(bstr("changed").get());
    member->put_BackColor(0x00FF00);

    auto storage = common::MemoryStorage{};
    ASSERT_EQ(common::CreateMemoryStorage(storage), S_OK);
    auto stm = stream_of(snapshot);
    ASSERT_EQ(group->LoadPropertyStream(stm.get()), S_OK);
    EXPECT_EQ(name_of(member.get()), "a");
    // The storage face carries the same bytes in its "Contents" stream.
    ASSERT_EQ(group->SaveProperty(storage.storage.get(), 0), S_OK);
    // Renamed once more, so the next check can pass only through the storage and not through the
    // stream load above.
    member->put_Name(bstr("again").get());
    ASSERT_EQ(group->LoadProperty(storage.storage.get()), S_OK);
    EXPECT_EQ(name_of(member.get()), "a");

    // A snapshot cut inside the member's part: the member is put back as it was.
    member->put_Name(bstr("later").get());
    // Two bytes short, so the failure comes after the load has begun on the member. The name
    // "later" must survive, which means a failed load undoes what it had already changed.
    auto cut = stream_of(Bytes(snapshot.begin(), snapshot.end() - 2));
    EXPECT_TRUE(FAILED(group->LoadPropertyStream(cut.get())));
    EXPECT_EQ(name_of(member.get()), "later");
}

TEST(StreamTest, RefusedStreamLeavesTheObjectAsItWas)
{
    auto text = make_obj(kKindText, rect(0, 0, 40, 20), "keep");
    text->put_Text(bstr("kept").get());
    clean(text.get());
    const Bytes before = saved(text.get());
    auto other = make_obj(kKindRect, rect(5, 5, 9, 9), "new");
    Bytes cut = saved(other.get());
    // The cuts fall in three places: inside the 2-byte kind word, inside the name's byte count at
    // offsets 18 to 21, and one byte before the end.
    for (std::size_t n : {std::size_t{1}, std::size_t{20}, cut.size() - 1}) {
        auto stm = stream_of(Bytes(cut.begin(), cut.begin() + static_cast<long>(n)));
        EXPECT_TRUE(FAILED(persist(text.get())->Load(stm.get())));
        EXPECT_EQ(saved(text.get()), before) << n;
    }
    Bytes long_name = line_head(0x0101);
    // Offset 21 is still 0, so the count reads 0x200001 while the whole stream has 26 bytes. The
    // load has to refuse it and leave the text object alone.
    long_name[18] = 0x01, long_name[19] = 0x00, long_name[20] = 0x20;  // a name of 2 MiB
    auto stm = stream_of(long_name);
    EXPECT_TRUE(FAILED(persist(text.get())->Load(stm.get())));
    EXPECT_EQ(saved(text.get()), before);
}

TEST(StreamTest, AnotherProgramsEmbeddedStorageSurvivesByteForByte)
{
    common::MemoryStorage foreign;
    ASSERT_EQ(common::CreateMemoryStorage(foreign), S_OK);
    WriteClassStg(foreign.storage.get(), make_guid("00020906-0000-0000-C000-000000000046"));
    {
        ComPtr<IStream> own;
        foreign.storage->CreateStream(u"WordDocument", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                      own.put());
        own->Write("abcdef", 6, nullptr);
    }
    // The stream above is closed at the end of its block before this commit, so the image taken
    // next contains its data.
    foreign.storage->Commit(STGC_DEFAULT);
    Bytes image;
    ASSERT_EQ(common::StorageImage(foreign.bytes.get(), image), S_OK);

    auto obj = make_obj(kKindObject, rect(0, 0, 50, 50), "o");
    ASSERT_EQ(impl(obj.get())->AdoptObjectStorage(foreign.storage.get()), S_OK);
    // What a file from another machine holds: the head with the embedded-object bit and WithEdit,
    // N, and the compound file's original bytes.
    Bytes stream;
    head(stream, 0x010A, rect(0, 0, 50, 50), "o", 0x280);
    const std::size_t head_size = stream.size();
    const Bytes written = saved(obj.get());
    ASSERT_GT(written.size(), head_size);
    // Compares the head alone; the image that follows in this save is not compared here.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(head_size)), stream);
    le32(stream, static_cast<std::uint32_t>(image.size()));
    stream.insert(stream.end(), image.begin(), image.end());

    auto back = loaded(stream);
    // Loading and saving without touching the embedded object must give back the foreign image
    // unchanged, byte count included.
    EXPECT_EQ(saved(back.get()), stream);
    ComPtr<IStream> own;
    ASSERT_EQ(impl(back.get())->object_storage()->OpenStream(u"WordDocument", nullptr,
                                                             STGM_READ | STGM_SHARE_EXCLUSIVE, 0, own.put()),
              S_OK);
}

TEST(StreamTest, CutShortImageIsSkippedAndTheRestReadsFromWhereItStopped)
{
    Bytes b;
    le16(b, 0x0100 | kKindObject);
    for (int v : {0, 0, 50, 50}) le32(b, static_cast<std::uint32_t>(v));
    le32(b, 0);
    le32(b, 0x280);  // embedded object, WithEdit
    le32(b, 1000);   // more than is left
    b.insert(b.end(), {1, 2, 3});
    // `loaded` expects S_OK here: an image with 3 of its 1000 bytes does not make the load fail,
    // unlike a name that is too long.
    auto obj = loaded(b);
    ComPtr<IUnknown> none;
    obj->get_Object(none.put());
    EXPECT_FALSE(none);
    LONG edit = 0;
    obj->get_WithEdit(&edit);
    // The flags come before the image in the record, so WithEdit is kept although the object
    // itself is missing.
    EXPECT_EQ(edit, 1);
}

TEST(StreamTest, CloneCopiesTheObjectAndCloneObjectRefusesAPicture)
{
    auto text = make_obj(kKindText, rect(3, 4, 40, 20), "orig");
    text->put_Text(bstr("words").get());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(text->Clone(copy.put()), S_OK);
    ComPtr<IQDrawObj> draw;
    ASSERT_EQ(copy->QueryInterface(IID_IQDrawObj, draw.put_void()), S_OK);
    // The copy must be an object of its own and not the original with one more reference.
    EXPECT_NE(draw.get(), text.get());
    EXPECT_EQ(saved(draw.get()), saved(text.get()));
    EXPECT_FALSE(is_dirty(draw.get()));

    auto picture = make_obj(kKindPicture, rect(0, 0, 10, 10), "p");
    // CloneObject fails for a picture, a separate path from Clone above, which is tried on a text
    // object.
    EXPECT_EQ(picture->CloneObject(), E_FAIL);
}

}  // namespace
}  // namespace tablon_test
