// The pieces of the project stream that stand apart from the document's parts: the two flag
// words, the stored page set mode, the versions of older editions and the shared-node block.
#include "common_node.h"
#include "fake_network.h"
#include "project_stream_blocks.h"

namespace schedra_test {
namespace {

using schedra::ContentFlags;
using schedra::ViewFlags;

// Packing and unpacking are checked separately, each against literal words, so a bit swapped the
// same way in both directions would still show up.
TEST(ProjectStreamFlags, ContentFlagsTakeTheirBits)
{
    ContentFlags f;
    f.is_critical = true;
    f.has_common_nodes = true;
    f.is_optimize_critical = true;
    // Bit 0 for critical, bit 4 for common nodes and bit 6 for optimize critical: 0x01 + 0x10 +
    // 0x40 = 0x51.
    EXPECT_EQ(schedra::PackContentFlags(f), 0x0051);
    const ContentFlags all = schedra::UnpackContentFlags(0xFFFF);  // bits above 7 are ignored
    EXPECT_EQ(schedra::PackContentFlags(all), 0x00FF);
    // 0x26 is 0x02 + 0x04 + 0x20: holiday, embedded object and auto relocate.
    const ContentFlags read = schedra::UnpackContentFlags(0x0026);
    EXPECT_TRUE(read.is_show_holiday && read.has_embedded_object && read.is_auto_relocate);
    EXPECT_FALSE(read.is_critical || read.has_system_strings || read.has_extension_json);
}

TEST(ProjectStreamFlags, PageSetModesThreeAndFourTravelInTheViewFlags)
{
    struct Case {
        SHORT mode;
        SHORT stored;
        std::uint16_t bits;  // with the week flags set and the month flags clear
    };
    // The week flags give 0x08 + 0x10 = 0x18. Modes 3 and 4 are both stored as 2, so the word
    // tells them apart: bit 0 marks either one (0x19), and bit 5 is added for mode 4 (0x39).
    for (const Case& c : {Case{0, 0, 0x18}, Case{2, 2, 0x18}, Case{3, 2, 0x19}, Case{4, 2, 0x39}}) {
        SCOPED_TRACE(c.mode);
        ViewFlags f;
        f.page_set_mode = c.mode;
        EXPECT_EQ(schedra::StoredPageSetMode(c.mode), c.stored);
        EXPECT_EQ(schedra::PackViewFlags(f), c.bits);
        // Neither value is enough alone: a stored 2 reads back as 2, 3 or 4 depending on bits 0
        // and 5.
        EXPECT_EQ(schedra::UnpackViewFlags(c.bits, c.stored).page_set_mode, c.mode);
    }
    const ViewFlags months = schedra::UnpackViewFlags(0x06, 1);
    EXPECT_EQ(months.page_set_mode, 1);
    EXPECT_TRUE(months.is_prev_month && months.is_next_month);
    EXPECT_FALSE(months.is_prev_week || months.is_next_week);
    EXPECT_EQ(schedra::UnpackViewFlags(0x20, 2).page_set_mode, 2);  // bit 5 alone says nothing
}

TEST(ProjectStreamFlags, OlderEditionsFormatVersions)
{
    // Zero and the negative ID tried here both give version 13.
    EXPECT_EQ(schedra::FormatVersionForID(0), 13);
    EXPECT_EQ(schedra::FormatVersionForID(-4), 13);
    EXPECT_EQ(schedra::FormatVersionForID(205), 12);
    EXPECT_EQ(schedra::FormatVersionForID(110), 11);
    EXPECT_EQ(schedra::FormatVersionForID(60), 6);
    EXPECT_EQ(schedra::FormatVersionForID(63), 6);
    // An ID that belongs to no known edition gives a false result, even 64, right after the
    // accepted 63.
    EXPECT_FALSE(schedra::FormatVersionForID(64));
    EXPECT_FALSE(schedra::FormatVersionForID(1));
}

class CommonNodeBlockTest : public NetworkTest {
protected:
    ComPtr<IUnknown> group()
    {
        auto g = schedra::CCommonNode::make();
        g->put_Document(static_cast<IPlanwork*>(doc.get()));
        return ComPtr<IUnknown>(g->controlling_unknown());
    }
    static Bytes saved(IUnknown* object)
    {
        auto out = MemStream::make();
        // EXPECT is used because ASSERT cannot return from a function that has a value to give
        // back.
        EXPECT_EQ(ComPtr<IUnknown>(object).query<IPersistStreamInit>()->Save(out.get(), FALSE), S_OK);
        return out->data();
    }
};

TEST_F(CommonNodeBlockTest, TheBlockIsACountAndEachGroupsOwnStream)
{
    const std::vector<ComPtr<IUnknown>> groups = {group(), group()};
    auto out = MemStream::make();
    ASSERT_EQ(schedra::SaveCommonNodes(groups, out.get(), FALSE), S_OK);
    // The count is 16 bits with the low byte first, so two groups start the block with 2, 0.
    Bytes want = {2, 0};
    for (const auto& g : groups) {
        const Bytes one = saved(g.get());
        want.insert(want.end(), one.begin(), one.end());
    }
    EXPECT_EQ(out->data(), want);

    std::vector<ComPtr<IUnknown>> read;
    auto in = MemStream::make(want);
    ASSERT_EQ(schedra::LoadCommonNodes(static_cast<IPlanwork*>(doc.get()), in.get(), read), S_OK);
    ASSERT_EQ(read.size(), 2u);
    // The load must stop exactly at the block's end, because the project stream carries more
    // fields after it.
    EXPECT_EQ(in->position(), want.size());
    ComPtr<IUnknown> owner;
    read[0].query<ICommonNode>()->get_Document(owner.put());
    // COM promises equal pointers for one object only through IUnknown, so both sides are queried
    // for it before comparing.
    EXPECT_EQ(owner.query<IUnknown>().get(),
              ComPtr<IUnknown>(static_cast<IPlanwork*>(doc.get())).query<IUnknown>().get());
}

TEST_F(CommonNodeBlockTest, ACountBeyondTheStreamOrACutGroupFails)
{
    const std::vector<ComPtr<IUnknown>> groups = {group()};
    auto out = MemStream::make();
    ASSERT_EQ(schedra::SaveCommonNodes(groups, out.get(), FALSE), S_OK);
    Bytes many = out->data();
    // The count becomes 65535 while the bytes of just one group follow.
    many[0] = 0xFF, many[1] = 0xFF;
    std::vector<ComPtr<IUnknown>> read;
    EXPECT_TRUE(FAILED(schedra::LoadCommonNodes(nullptr, MemStream::make(many).get(), read)));
    EXPECT_TRUE(read.empty());
    Bytes cut = out->data();
    // The count of one is still right here; only the group's last byte is gone.
    cut.pop_back();
    EXPECT_TRUE(FAILED(schedra::LoadCommonNodes(nullptr, MemStream::make(cut).get(), read)));
    // A group that fails partway must not be left in the caller's list.
    EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace schedra_test
