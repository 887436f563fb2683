// The leader label: its 18-byte record with offsets scaled to the screen unit size, its JSON,
// its putters and packed pairs, copies, and its registry defaults.
#include <platform/registry.h>

#include "proj_leader.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using common::testing::le16;
using common::testing::le32;
using schedra::CProjLeader;

// Checks one leader through its stream record, JSON, putters, clone and registry defaults. In
// memory the offsets are hundredths of a screen unit; on the way out, to stream or JSON, they are
// scaled to pixels by two globals, CurrentScreenUnitWidth for x and CurrentScreenUnitHeight for y.
// Loading a record leaves pixels in place until _updateLeader2 turns them back. Tests change those
// globals freely, so the fixture resets them after every test, and sample() and record() supply
// matching values and bytes to compare.
class LeaderTest : public SchedraTest {
protected:
    void TearDown() override
    {
        // At 100 a hundredth of a unit is one pixel, so scaling changes nothing. The globals
        // outlive the test, and a leftover size would alter what later tests save.
        schedra::CurrentScreenUnitWidth = 100;
        schedra::CurrentScreenUnitHeight = 100;
        SchedraTest::TearDown();
    }
    // FrameStyle 2, Style 3, Align 1, OffsetX 150, OffsetY -40, size 60 x 25.
    static ComPtr<CProjLeader> sample()
    {
        auto leader = CProjLeader::make();
        leader->put_FrameStyle(2);
        leader->put_Style(3);
        leader->put_Align(1);
        leader->put_Offset(static_cast<LONG>(0xFFD80096));
        leader->put_Size(25 << 16 | 60);
        return leader;
    }
    static Bytes saved(CProjLeader* leader)
    {
        auto out = MemStream::make();
        EXPECT_EQ(static_cast<IPersistStreamInit*>(leader)->Save(out.get(), TRUE), S_OK);
        return out->data();
    }
    // Takes x and y as they should stand in the stream, scaled or not; the kinds and the 60 x 25
    // size are fixed to match sample().
    static Bytes record(LONG x, LONG y)
    {
        // The first byte packs Style 3 in its high four bits and FrameStyle 2 in its low four; the
        // second holds Align 1. Four 32-bit values follow, so the record is 2 + 4 * 4 = 18 bytes.
        Bytes b = {0x32, 0x01};
        for (LONG v : {x, y, LONG{60}, LONG{25}})
            le32(b, static_cast<std::uint32_t>(v));
        return b;
    }
};

TEST_F(LeaderTest, RecordCarriesOffsetsInPixelsAtTheScreenUnitSize)
{
    auto leader = sample();
    // Different sizes for the two axes show up a mix-up between them: x is 150 * 20 / 100 = 30, y
    // is -40 * 50 / 100 = -20.
    schedra::CurrentScreenUnitWidth = 20;
    schedra::CurrentScreenUnitHeight = 50;
    EXPECT_EQ(saved(leader.get()), record(30, -20)) << "150 hundredths of 20 pixels are 30";

    auto back = CProjLeader::make();
    auto in = MemStream::make(record(30, -20));
    ASSERT_EQ(static_cast<IPersistStreamInit*>(back.get())->Load(in.get()), S_OK);
    EXPECT_EQ(back->values().offset_x, 30) << "kept in pixels until converted";
    // The way back uses the same unit sizes: 30 * 100 / 20 = 150 and -20 * 100 / 50 = -40. Calling
    // it again would scale values that are already converted.
    EXPECT_EQ(back->_updateLeader2(), S_OK);
    EXPECT_EQ(back->values().offset_x, 150);
    EXPECT_EQ(back->values().offset_y, -40);
    EXPECT_EQ(back->values().frame_style, 2);
    EXPECT_EQ(back->values().style, 3);
    EXPECT_EQ(back->values().align, 1);
    EXPECT_EQ(back->values().size_cx, 60);
    EXPECT_EQ(back->values().size_cy, 25);

    // While cloning the offsets are written as held.
    {
        // The unit sizes are still 20 and 50 here, so the scope alone keeps 150 and -40 from being
        // written as 30 and -20.
        schedra::LeaderCloneScope cloning;
        EXPECT_EQ(saved(leader.get()), record(150, -40));
    }
    // A zero unit size leaves the offsets alone.
    schedra::CurrentScreenUnitHeight = 0;
    // One zero size stops both axes: the width is still 20, yet x stays 150 instead of becoming
    // 150 * 100 / 20 = 750.
    EXPECT_EQ(back->_updateLeader2(), S_FALSE);
    EXPECT_EQ(back->values().offset_x, 150);
}

TEST_F(LeaderTest, ReaderMasksTheKindsAndRefusesShortRecords)
{
    Bytes b = record(1, 2);
    // Each kind is cut to four bits, so 0xFF reads as 15. That is beyond what the putters accept:
    // loading does not apply their ranges.
    b[0] = 0xFF;
    b[1] = 0xFF;
    auto leader = CProjLeader::make();
    auto in = MemStream::make(b);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(leader.get())->Load(in.get()), S_OK);
    EXPECT_EQ(leader->values().frame_style, 15);
    EXPECT_EQ(leader->values().align, 15);

    auto kept = sample();
    // Tries every length from 0 to 17. From two bytes on, the cut record already carries kinds of
    // 15, so a reader that stored fields as it went would spoil FrameStyle 2; the whole record has
    // to arrive before anything changes.
    for (std::size_t n = 0; n < 18; ++n) {
        auto cut = MemStream::make(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(static_cast<IPersistStreamInit*>(kept.get())->Load(cut.get()))) << n;
        EXPECT_EQ(kept->values().offset_x, 150) << n;
        EXPECT_EQ(kept->values().frame_style, 2) << n;
    }
    ULARGE_INTEGER size{};
    EXPECT_EQ(static_cast<IPersistStreamInit*>(kept.get())->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 4u);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(kept.get())->GetSizeMax(nullptr), E_POINTER);
}

TEST_F(LeaderTest, PuttersCheckTheirRangesAndPairsPackInto32Bits)
{
    auto leader = CProjLeader::make();
    struct Case {
        HRESULT (CProjLeader::*put)(SHORT);
        SHORT value;
        HRESULT hr;
    } cases[] = {
        {&CProjLeader::put_Align, 2, S_OK},       {&CProjLeader::put_Align, 3, E_INVALIDARG},
        {&CProjLeader::put_Align, -1, E_INVALIDARG}, {&CProjLeader::put_FrameStyle, 4, S_OK},
        {&CProjLeader::put_FrameStyle, 5, E_INVALIDARG}, {&CProjLeader::put_FrameStyle, -1, E_INVALIDARG},
        {&CProjLeader::put_Style, 3, S_OK},       {&CProjLeader::put_Style, 4, E_INVALIDARG},
    };
    // For each putter the accepted value comes before the refused ones, so the values checked
    // afterwards also show that a refused call keeps the earlier value.
    for (const Case& c : cases)
        EXPECT_EQ(((*leader).*c.put)(c.value), c.hr) << c.value;
    EXPECT_EQ(leader->values().align, 2);
    EXPECT_EQ(leader->values().frame_style, 4);
    EXPECT_EQ(leader->values().style, 3);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(leader.get())->IsDirty(), S_FALSE) << "putters never mark";

    // The low half is x and the high half is y, both signed 16-bit: 0x0005 is 5 and 0xFFFF is -1.
    leader->put_Offset(static_cast<LONG>(0xFFFF0005));
    EXPECT_EQ(leader->values().offset_x, 5);
    EXPECT_EQ(leader->values().offset_y, -1);
    LONG packed = 0;
    leader->get_Offset(&packed);
    EXPECT_EQ(static_cast<std::uint32_t>(packed), 0xFFFF0005u);
    // A negative low half is the delicate case: -2 must be cut to 0xFFFE when packed, or its sign
    // bits would overwrite the 2 in the high half.
    leader->put_Size(static_cast<LONG>(0x0002FFFE));
    EXPECT_EQ(leader->values().size_cx, -2);
    EXPECT_EQ(leader->values().size_cy, 2);
    leader->get_Size(&packed);
    EXPECT_EQ(static_cast<std::uint32_t>(packed), 0x0002FFFEu);
}

TEST_F(LeaderTest, JsonWritesPixelsAndReadsDefaults)
{
    auto leader = sample();
    // The height stays at 100, so in the JSON x shrinks from 150 to 30 while y remains -40.
    schedra::CurrentScreenUnitWidth = 20;
    EXPECT_EQ(json_text(leader->controlling_unknown()),
              R"({"align":1,"offset_x":30,"offset_y":-40,"size_cx":60,"size_cy":25,"style":3,"type":2})");
    // Keys left out do not keep the sample's values: frame style goes from 2 to 1, and offsets and
    // size go to 0.
    ASSERT_EQ(leader->SetJson(bstr(R"({"style":2})").get()), S_OK);
    // A reference to the live values, so the checks after the later SetJson calls see their
    // effect.
    const auto& v = leader->values();
    EXPECT_EQ(v.frame_style, 1);
    EXPECT_EQ(v.style, 2);
    EXPECT_EQ(v.align, 1);
    EXPECT_EQ(v.offset_x | v.offset_y | v.size_cx | v.size_cy, 0);
    EXPECT_EQ(leader->SetJson(bstr(R"({"type":9,"offset_x":"7"})").get()), S_OK);
    EXPECT_EQ(v.frame_style, 9) << "JSON kinds are taken unchecked";
    EXPECT_EQ(v.offset_x, 0) << "not a number: the default";
    // Text that does not parse fails before any value is touched, so the 9 from the previous call
    // remains.
    EXPECT_EQ(leader->SetJson(bstr("{").get()), E_FAIL);
    EXPECT_EQ(v.frame_style, 9);
    BSTR status = nullptr;
    EXPECT_EQ(leader->Post(bstr("cur_act").get(), bstr("{}").get(), &status), S_OK);
    EXPECT_EQ(status, nullptr);
}

TEST_F(LeaderTest, CloneCopiesTheValuesAsHeld)
{
    auto leader = sample();
    // With a width of 20, a copy made through the scaled record would hold 30 instead of 150.
    schedra::CurrentScreenUnitWidth = 20;
    ComPtr<IUnknown> copy;
    ASSERT_EQ(leader->Clone(copy.put()), S_OK);
    // The flag must be down again when Clone returns, or later saves would write unscaled offsets.
    EXPECT_FALSE(schedra::LeaderCloneFlag);
    auto face = copy.query<IProjLeader>();
    ASSERT_TRUE(face);
    LONG offset = 0;
    face->get_Offset(&offset);
    EXPECT_EQ(static_cast<std::uint32_t>(offset), 0xFFD80096u) << "150, -40 unscaled";
    face->put_Offset(0);
    EXPECT_EQ(leader->values().offset_x, 150) << "the copy is independent";
}

// Gives each test an empty registry key, passed to the leader as a LONG_PTR. The "Default" subkey
// does not exist until a test or SaveDefaultFromKey creates it.
class LeaderDefaultsTest : public LeaderTest {
protected:
    void SetUp() override
    {
        LeaderTest::SetUp();
        // Clears what an interrupted earlier run may have left, since old values would hide a
        // missing one.
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(key_);
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        LeaderTest::TearDown();
    }
    static constexpr const char16_t* kKey = u"Software\\QUELLARCorp\\SchedraTest";
    HKEY key_ = nullptr;
};

TEST_F(LeaderDefaultsTest, KindsRoundTripThroughTheDefaultSubkey)
{
    auto leader = sample();
    ASSERT_EQ(leader->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key_)), S_OK);
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyEx(key_, u"Default", 0, KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(sub, u"LeaderType", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 2u);
    RegCloseKey(sub);

    auto fresh = CProjLeader::make();
    // Non-zero offsets of 5 and 5, so that the zero found after loading comes from the load and
    // not from a new object.
    fresh->put_Offset(0x00050005);
    ASSERT_EQ(fresh->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key_)), S_OK);
    EXPECT_EQ(fresh->values().frame_style, 2);
    EXPECT_EQ(fresh->values().style, 3);
    EXPECT_EQ(fresh->values().align, 1);
    EXPECT_EQ(fresh->values().offset_x, 0) << "offsets and sizes start over";
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(LeaderDefaultsTest, UnreadableValuesGiveTheDefaultWithAMessage)
{
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyEx(key_, u"Default", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    const DWORD style = 2;
    RegSetValueEx(sub, u"LeaderStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&style), sizeof style);
    const char16_t text[] = u"33";  // six bytes: not a 32-bit value
    RegSetValueEx(sub, u"LeaderType", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(sub);  // no "LeaderAlign"

    auto leader = CProjLeader::make();
    // 4 and 2 differ from the default of 1, so the checks below tell a fallback from a value
    // merely left alone.
    leader->put_FrameStyle(4);
    leader->put_Align(2);
    // A missing or unsuitable value does not fail the load: it gives one message per value, type
    // before align, and the readable style adds none.
    ASSERT_EQ(leader->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key_)), S_OK);
    EXPECT_EQ(leader->values().style, 2);
    EXPECT_EQ(leader->values().frame_style, 1);
    EXPECT_EQ(leader->values().align, 1);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"整数値<LeaderType>が取得できません");
    EXPECT_EQ(ui_->boxes[1].text, u"整数値<LeaderAlign>が取得できません");
}

}  // namespace
}  // namespace schedra_test
