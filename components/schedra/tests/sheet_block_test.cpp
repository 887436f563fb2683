// The sheet block of the project stream: its bytes with rows of both formats, a font, a hidden
// row and texts; round trips; the repair of an empty sheet; rows it refuses to write or read.
#include <common/record_forms.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>

#include <penline/ids.h>
#include <rostelstore/ids.h>

#include "sheet_block.h"
#include "stream_bytes.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using schedra::SheetGeometryValues;
using schedra::SheetItemRow;
using schedra::SheetRowList;

using common::testing::le16;
using common::testing::le32;

class SheetBlockTest : public SchedraTest {
protected:
    // Builds a root item with two children. Rows refer to an item by its position in this tree, so
    // the tree must exist before a block is saved or loaded.
    void SetUp() override
    {
        SchedraTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, root.put_void()), S_OK);
        for (int i = 0; i < 2; ++i) {
            ComPtr<IRostel> child;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, child.put_void()),
                      S_OK);
            root->Add(child.get());
            children.push_back(child);
        }
    }
    void TearDown() override
    {
        // The children are detached from the root before the references to the root and to them
        // are dropped, and all of this happens before the base class tears down.
        root->RemoveAll();
        root = nullptr;
        children.clear();
        SchedraTest::TearDown();
    }
    static ComPtr<IQLine2> line(SHORT style, OLE_COLOR colour)
    {
        ComPtr<IQLine2> l;
        EXPECT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, l.put_void()), S_OK);
        l->SetProperty(style, 1, colour);
        l->put_IsExType(1);
        return l;
    }
    static ComPtr<IFontDisp> font()
    {
        // The first member must be the structure's own size, which is 40 bytes with 8-byte
        // pointers.
        FONTDESC desc{40, const_cast<LPOLESTR>(u"ＭＳ ゴシック"), CY{}, 400, 128, FALSE, FALSE, FALSE};
        desc.cySize.int64 = 100000;  // 10 pt
        ComPtr<IFontDisp> f;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, f.put_void()), S_OK);
        return f;
    }
    // A current-form row of the second item with a font and two texts, and a hidden
    // first-generation row without item, font or texts.
    SheetRowList sample_rows()
    {
        // This row keeps the default format, which the layout test sees written as 1.
        auto a = std::make_unique<SheetItemRow>();
        a->height = 3;
        a->item = ComPtr<IUnknown>(children[1].get());
        a->line = line(2, 0x0000FF).query<IUnknown>();
        a->texts = {u"基礎", u""};
        a->font = font();
        a->font_color = 0x00112233;
        auto b = std::make_unique<SheetItemRow>();
        b->format = 0;
        b->height = 4095;
        b->line = line(0, 0x808080).query<IUnknown>();
        b->hidden = 1;
        SheetRowList rows;
        rows.push_back(std::move(a));
        rows.push_back(std::move(b));
        return rows;
    }
    static schedra::SheetMetrics metrics(const SheetGeometryValues& values)
    {
        schedra::SheetMetrics m;
        schedra::SetGeometryValues(m, values);
        return m;
    }
    // Gives the font's persisted form, class identifier first, so that fonts can be compared by
    // content although a loaded font is another object.
    static Bytes font_form(IFontDisp* f)
    {
        auto out = MemStream::make();
        EXPECT_EQ(OleSaveToStream(ComPtr<IUnknown>(f).query<IPersistStream>().get(), out.get()), S_OK);
        return out->data();
    }

    ComPtr<IRostel> root;
    std::vector<ComPtr<IRostel>> children;
    // 40000 and -40000 lie outside the signed 16-bit range on purpose, to exercise the clamping in
    // both directions.
    const schedra::SheetMetrics geometry = metrics({-1, 2, 40000, 7, 120, -40000, 5, 6, 16, 8, 3});
};

// Builds the expected block by hand next to the saved one: eleven geometry words, a row count,
// then for each row three header words followed by the parts those words announce.
TEST_F(SheetBlockTest, TheBlockAsItsLayoutLaysItOut)
{
    const auto rows = sample_rows();
    auto out = MemStream::make();
    ASSERT_EQ(schedra::SaveSheetBlock(geometry, &rows, true, out.get(), FALSE), S_OK);

    Bytes want;
    // Values outside the 16-bit range are clamped, never wrapped.
    for (std::uint16_t v : {0xFFFF, 2, 0x7FFF, 7, 120, 0x8000, 5, 6, 16, 8, 3})
        le16(want, v);
    le16(want, 2);
    SHORT position = -1, range = 0;
    children[1]->GetSelfPosition(&position, &range);
    // The top four bits hold the format and the low twelve the height, so 4095 is the largest
    // height that fits.
    le16(want, 0x1003);  // format 1, height 3
    le16(want, static_cast<std::uint16_t>(position));
    // The low byte counts the texts and the high byte holds flags, 0x01 for a font and 0x02 for a
    // hidden row.
    le16(want, 0x0102);  // a font, two texts
    append(want, font_form(rows[0]->font.get()));
    le32(want, 0x00112233);
    append(want, saved_form(rows[0]->line.get()));
    // Lengths count bytes with the terminator: two characters and a zero word make 6.
    le32(want, 6);
    for (char16_t c : std::u16string(u"基礎"))
        le16(want, c);
    le16(want, 0);
    le32(want, 2);  // the empty text: just the terminator
    le16(want, 0);
    le16(want, 0x0FFF);  // format 0, height 4095
    le16(want, 0xFFFF);  // no item
    le16(want, 0x0200);  // hidden
    ComPtr<IUnknown> older;
    // A format 0 row stores its line in the older form, so the expected bytes come from the
    // converted line and not from the line itself.
    ASSERT_EQ(rows[1]->line.query<IQLine2>()->ConvertTo1(older.put()), S_OK);
    append(want, saved_form(older.get()));
    EXPECT_EQ(out->data(), want);
    EXPECT_EQ(position, 1);
}

// Loading upgrades a format 0 row to format 1, so the first save and the second differ by design.
// Stability can only be checked between the second and the third.
TEST_F(SheetBlockTest, RowsReadBackInTheCurrentForm)
{
    auto out = MemStream::make();
    const auto sample = sample_rows();
    ASSERT_EQ(schedra::SaveSheetBlock(geometry, &sample, true, out.get(), FALSE), S_OK);
    schedra::SheetMetrics read_geometry;
    SheetRowList rows;
    auto in = MemStream::make(out->data());
    ASSERT_EQ(schedra::LoadSheetBlock(read_geometry, rows, root.get(), in.get(), {}), S_OK);
    // The clamped numbers come back, not the original 40000 and -40000; the clamping loses them
    // for good.
    EXPECT_EQ(schedra::GeometryValues(read_geometry), (SheetGeometryValues{-1, 2, 32767, 7, 120, -32768, 5, 6, 16, 8, 3}));
    ASSERT_EQ(rows.size(), 2u);
    // Both sides are compared as IUnknown because other interface pointers of one object need not
    // be equal.
    EXPECT_EQ(rows[0]->item.get(), ComPtr<IUnknown>(children[1].get()).query<IUnknown>().get());
    EXPECT_EQ(rows[0]->texts, (std::vector<std::u16string>{u"基礎", u""}));
    EXPECT_EQ(rows[0]->font_color, 0x00112233u);
    ASSERT_TRUE(rows[0]->font);
    EXPECT_EQ(font_form(rows[0]->font.get()), font_form(sample[0]->font.get()));
    EXPECT_FALSE(rows[1]->item);
    EXPECT_FALSE(rows[1]->font);
    EXPECT_TRUE(rows[1]->hidden);
    EXPECT_EQ(rows[1]->height, 4095);
    // The first-generation row became a current one: it is written in the current form now.
    EXPECT_EQ(rows[1]->format, 1);
    SHORT style = -1;
    rows[1]->line.query<IQLine2>()->get_Style(&style);
    EXPECT_EQ(style, 0);
    auto again = MemStream::make();
    ASSERT_EQ(schedra::SaveSheetBlock(read_geometry, &rows, true, again.get(), FALSE), S_OK);
    auto in2 = MemStream::make(again->data());
    SheetRowList rows2;
    ASSERT_EQ(schedra::LoadSheetBlock(read_geometry, rows2, root.get(), in2.get(), {}), S_OK);
    auto third = MemStream::make();
    ASSERT_EQ(schedra::SaveSheetBlock(read_geometry, &rows2, true, third.get(), FALSE), S_OK);
    // From the second save on, all rows are in the current form, so another load and save must
    // reproduce the bytes exactly.
    EXPECT_EQ(third->data(), again->data());
}

// Saves without rows, once with a stored row count of 0 and once with 7. Both load successfully,
// but the repair callback may run only for 0.
TEST_F(SheetBlockTest, AnEmptySheetIsRepairedAndNoRowsWithRowsIsNot)
{
    for (LONG row_count : {0, 7}) {
        SCOPED_TRACE(row_count);
        schedra::SheetMetrics g = geometry;
        g.pt1.y = row_count;
        auto out = MemStream::make();
        ASSERT_EQ(schedra::SaveSheetBlock(g, nullptr, true, out.get(), FALSE), S_OK);
        SheetRowList rows;
        // The list starts with a leftover row, so finding it empty afterwards proves that the load
        // replaces the list and does not append to it.
        rows.push_back(std::make_unique<SheetItemRow>());
        int repaired = 0;
        auto in = MemStream::make(out->data());
        EXPECT_EQ(schedra::LoadSheetBlock(g, rows, root.get(), in.get(), [&] { ++repaired; }), S_OK);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(repaired, row_count == 0 ? 1 : 0);
    }
}

TEST_F(SheetBlockTest, UnrepresentableRowsAreRefusedAndDamagedBlocksFail)
{
    auto rows = sample_rows();
    // The count has one byte, so 255 is the limit. Written as it is, 256 would be 0x0100, which
    // reads as a font flag and no texts.
    rows[0]->texts.assign(256, u"x");
    EXPECT_EQ(schedra::SaveSheetBlock(geometry, &rows, true, MemStream::make().get(), FALSE), E_INVALIDARG);
    rows = sample_rows();
    // One above the twelve-bit limit: 4096 in a format 0 row would be 0x1000, which reads back as
    // format 1 with height 0.
    rows[1]->height = 4096;
    EXPECT_EQ(schedra::SaveSheetBlock(geometry, &rows, true, MemStream::make().get(), FALSE), E_INVALIDARG);

    auto out = MemStream::make();
    rows = sample_rows();
    ASSERT_EQ(schedra::SaveSheetBlock(geometry, &rows, true, out.get(), FALSE), S_OK);
    const Bytes good = out->data();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Skips the 22 bytes of geometry, the row count and the first row's format word, giving offset
    // 26. The font starts after the position and flag words, at 30, with its class identifier.
    const std::size_t position_at = 11 * 2 + 2 + 2;
    const std::size_t font_at = position_at + 4;
    const Case cases[] = {
        {"an item position the tree does not hold", position_at, 9},
        {"a font of another class", font_at, 0x77},
        {"a row count beyond the stream", 22, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        // One byte changes per case. At offset 22 the low byte of the row count turns 2 rows into
        // 255, far more than the stream holds.
        bad[c.at] = c.value;
        schedra::SheetMetrics g;
        SheetRowList read;
        EXPECT_TRUE(FAILED(schedra::LoadSheetBlock(g, read, root.get(), MemStream::make(bad).get(), {})));
    }
    // Each shorter prefix must fail, including the empty one, so the block has no optional tail
    // and a cut is noticed wherever it falls.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        schedra::SheetMetrics g;
        SheetRowList read;
        ASSERT_TRUE(FAILED(schedra::LoadSheetBlock(
            g, read, root.get(), MemStream::make(Bytes(good.begin(), good.begin() + static_cast<long>(cut))).get(),
            {})))
            << cut;
    }
}

}  // namespace
}  // namespace schedra_test
