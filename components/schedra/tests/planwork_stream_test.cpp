// The project document's stream: its bytes in each format version (each part's own block taken
// from that part's Save), round trips, the conversions of older versions, every load message with
// the document left as it was, the repairs of a damaged form and an empty sheet, and IsDirty.
#include "project_stream_fixture.h"

namespace schedra_test {
namespace {

TEST_F(ProjectStreamTest, TheCurrentVersionRoundTripsByteForByte)
{
    auto doc = sample_document();
    const Bytes first = saved(doc.get());
    expect_stream(first, expected_fields(doc.get(), 13));
    ui_->boxes.clear();

    auto other = new_document();
    ASSERT_EQ(load(other.get(), first), S_OK);
    EXPECT_EQ(persist(other.get())->IsDirty(), S_FALSE);
    EXPECT_EQ(impl(other.get())->format_version(), 13);
    // Loading tells the project template the project's name and term; every other block comes
    // back as it was written, and from then on the stream is stable.
    const Bytes second = saved(other.get());
    auto written = expected_fields(doc.get(), 13);
    const auto reread = expected_fields(other.get(), 13);
    ASSERT_EQ(written.size(), reread.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i].name != "template") expect_stream(reread[i].bytes, {written[i]});
    expect_stream(second, reread);
    auto third = new_document();
    ASSERT_EQ(load(third.get(), second), S_OK);
    expect_stream(saved(third.get()), reread);
    EXPECT_TRUE(ui_->boxes.empty());

    platform::Bstr name;
    other->get_Name(name.put());
    EXPECT_EQ(name.view(), u"新築工事");
    EXPECT_EQ(current_index(other.get()), 1);
    SHORT mode = 0, radius = 0, header = 0, footer = 0;
    other->get_PageSetMode(&mode);
    other->get_NodeRadius(&radius);
    other->get_PrintHeaderPosition(&header);
    other->get_PrintFooterPosition(&footer);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(radius, 6);
    EXPECT_EQ(header, 0);
    EXPECT_EQ(footer, 1);
    LONG prev_month = 0, next_week = 1, relocate = 1, optimize = 0;
    other->get_IsPrevMonth(&prev_month);
    other->get_IsNextWeek(&next_week);
    other->get_IsAutoRelocate(&relocate);
    other->get_IsOptimizeCritical(&optimize);
    EXPECT_EQ(prev_month, 1);
    EXPECT_EQ(next_week, 0);
    EXPECT_EQ(relocate, 0);
    EXPECT_EQ(optimize, 1);
    EXPECT_EQ(impl(other.get())->sheet().row_count(), 2);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The fields of a stream without those of the named ones.
StreamFields without(StreamFields fields, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        std::erase_if(fields, [&](const StreamField& f) { return f.name == name; });
    return fields;
}

struct OlderCase {
    LONG version;
    SHORT format_id;  // 0: the stream is written from the layout alone
    SHORT page_set_mode, node_radius, header, footer;
    LONG prev_month, next_week;
};

TEST_F(ProjectStreamTest, OlderVersionsHaveTheirLayoutAndConvertWhenRead)
{
    // The sample: page set mode 4, node radius 6, previous month on, next week off, header and
    // footer rows 0 and 1. What each version keeps of it after loading:
    const OlderCase cases[] = {
        {6, 60, 2, 0, -1, -1, 0, 1},  // nothing of the newer fields: a fresh document's values
        {7, 0, 2, 0, -1, -1, 0, 1},   // the page set mode travels as 2, its view flags are not read
        {8, 0, 2, 0, -1, -1, 0, 1},   // and the drawing attributes block is there
        {11, 110, 4, 6, -1, -1, 1, 0},
        {12, 205, 4, 6, 0, 1, 1, 0},
    };
    for (const OlderCase& c : cases) {
        SCOPED_TRACE(c.version);
        auto doc = sample_document();
        Bytes bytes;
        if (c.format_id) {
            ASSERT_EQ(doc->SetFormatID(c.format_id), S_OK);
            bytes = saved(doc.get());
            expect_stream(bytes, expected_fields(doc.get(), c.version));
        } else {
            // No older edition's identifier asks for these: the stream is the current one with
            // the fields these versions lack taken out.
            auto fields = without(expected_fields(doc.get(), 13), {"header", "footer", "outlines"});
            fields.front().bytes = u32_bytes(static_cast<std::uint32_t>(c.version));
            if (c.version < 8) fields = without(fields, {"draw attributes"});
            bytes = joined(fields);
        }
        auto other = new_document();
        ui_->boxes.clear();
        ASSERT_EQ(load(other.get(), bytes), S_OK);
        EXPECT_TRUE(ui_->boxes.empty());
        EXPECT_EQ(persist(other.get())->IsDirty(), S_OK);  // converted: modified
        EXPECT_EQ(impl(other.get())->format_version(), 13);
        SHORT mode = 0, radius = -1, header = 0, footer = 0;
        other->get_PageSetMode(&mode);
        other->get_NodeRadius(&radius);
        other->get_PrintHeaderPosition(&header);
        other->get_PrintFooterPosition(&footer);
        EXPECT_EQ(mode, c.page_set_mode);
        EXPECT_EQ(radius, c.node_radius);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(footer, c.footer);
        LONG prev_month = -1, next_month = -1, prev_week = -1, next_week = -1;
        other->get_IsPrevMonth(&prev_month);
        other->get_IsNextMonth(&next_month);
        other->get_IsPrevWeek(&prev_week);
        other->get_IsNextWeek(&next_week);
        EXPECT_EQ(prev_month, c.prev_month);
        EXPECT_EQ(next_month, 0);
        EXPECT_EQ(prev_week, 1);
        EXPECT_EQ(next_week, c.next_week);
        EXPECT_EQ(current_index(other.get()), 1);
        EXPECT_EQ(impl(other.get())->sheet().row_count(), 2);
        // Saved again, it is a current stream.
        const Bytes again = saved(other.get());
        ASSERT_GE(again.size(), 4u);
        EXPECT_EQ(again[0], 13);
    }
}

TEST_F(ProjectStreamTest, SharedNodesNoCurrentLayerAndAnEmptyNameAsTheyAreStored)
{
    auto doc = sample_document();
    auto group = schedra::CCommonNode::make();
    groups.push_back(ComPtr<IUnknown>(group->controlling_unknown()));
    impl(doc.get())->add_common_node(group->controlling_unknown());
    doc->put_Name(bstr("").get());
    // A current layer that is not one of the project's: the stream names none.
    auto loose = schedra::CProjLayer::make();
    ASSERT_EQ(doc->put_CurrentLayer(static_cast<IProjLayer*>(loose.get())), S_OK);
    const auto fields = expected_fields(doc.get(), 13);
    const Bytes bytes = saved(doc.get());
    expect_stream(bytes, fields);
    EXPECT_EQ(fields[offset_index(fields, "current layer")].bytes, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(fields[offset_index(fields, "name")].bytes, (Bytes{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fields[offset_index(fields, "content flags")].bytes[0] & 0x10, 0x10);

    // No current layer: loading beeps and takes the first layer.
    auto other = new_document();
    ui_->beeps.clear();
    ASSERT_EQ(load(other.get(), bytes), S_OK);
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(current_index(other.get()), 0);
    EXPECT_EQ(impl(other.get())->common_node_count(), 1u);
    platform::Bstr name;
    other->get_Name(name.put());
    EXPECT_EQ(name.view(), u"");

    // A name stored as no string at all reads as the empty name too; without groups the block
    // and its bit are gone.
    auto plain = sample_document();
    auto plain_fields = expected_fields(plain.get(), 13);
    EXPECT_EQ(offset_index(plain_fields, "shared nodes"), plain_fields.size());
    EXPECT_EQ(plain_fields[offset_index(plain_fields, "content flags")].bytes[0] & 0x10, 0);
    plain_fields[offset_index(plain_fields, "name")].bytes = u32_bytes(0);
    ASSERT_EQ(load(other.get(), joined(plain_fields)), S_OK);
    other->get_Name(name.put());
    EXPECT_EQ(name.view(), u"");
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

std::u16string load_message(int code)
{
    return schedra::FormatNumbers(u"ファイルの読み込み時にエラーが発生しました(#%03d)", {code});
}

struct SpoilCase {
    const char* field;
    bool cut;      // the stream ends where the field starts; else the field is replaced
    Bytes bytes;   // the replacement
    int code;      // the message's number; 0 for the newer-format message
    HRESULT result;
};

TEST_F(ProjectStreamTest, EachFailingFieldShowsItsMessageAndLeavesTheDocumentAsItWas)
{
    auto source = sample_document();
    auto group = schedra::CCommonNode::make();
    groups.push_back(ComPtr<IUnknown>(group->controlling_unknown()));
    impl(source.get())->add_common_node(group->controlling_unknown());
    const auto fields = expected_fields(source.get(), 13);
    ASSERT_EQ(saved(source.get()), joined(fields));

    const Bytes not_a_font = {VT_I4, 0, 0, 0, 0, 0};
    const SpoilCase cases[] = {
        {"version", false, u32_bytes(14), 0, E_FAIL},
        {"draw attributes", true, {}, 1, E_FAIL},
        {"template", true, {}, 3, E_FAIL},
        {"time scale", true, {}, 4, E_FAIL},
        {"items", true, {}, 5, E_FAIL},
        {"layers", true, {}, 6, E_FAIL},
        {"ranges", true, {}, 8, E_FAIL},
        {"sub-items", true, {}, 9, E_FAIL},
        {"sheet", true, {}, 10, E_FAIL},
        {"page set mode", true, {}, 11, E_FAIL},
        {"unit per page", true, {}, 12, E_FAIL},
        {"current layer", true, {}, 13, E_FAIL},
        {"current range", true, {}, 14, E_FAIL},
        {"name", true, {}, 15, E_FAIL},
        {"content flags", true, {}, 16, E_FAIL},
        {"shared nodes", true, {}, 17, E_FAIL},
        {"screen font size", true, {}, 18, E_FAIL},
        {"activity font", true, {}, 19, E_FAIL},
        {"activity font", false, not_a_font, 20, DISP_E_TYPEMISMATCH},
        {"item font", true, {}, 21, E_FAIL},
        {"item font", false, not_a_font, 22, DISP_E_TYPEMISMATCH},
        {"calendar font", true, {}, 23, E_FAIL},
        {"calendar font", false, not_a_font, 24, DISP_E_TYPEMISMATCH},
    };

    // The document a failed load must leave alone: an opened project, renamed since.
    auto target = new_document();
    ASSERT_EQ(load(target.get(), joined(fields)), S_OK);
    target->put_Name(bstr("開いていた工程").get());
    const Bytes before = saved(target.get());
    ASSERT_EQ(persist(target.get())->IsDirty(), S_OK);

    for (const SpoilCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.cut ? " cut" : " spoiled"));
        Bytes bad;
        for (const auto& f : fields) {
            if (f.name == c.field) {
                if (!c.cut) append(bad, c.bytes);
                if (c.cut) break;
                continue;
            }
            append(bad, f.bytes);
        }
        ui_->boxes.clear();
        const HRESULT hr = load(target.get(), bad);
        if (c.cut) {
            EXPECT_TRUE(FAILED(hr));
        } else {
            EXPECT_EQ(hr, c.result);
        }
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text,
                  c.code ? load_message(c.code) : u"新しいファイル形式です。\n最新版のプログラムを導入してください。");
        EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(saved(target.get()), before);
        EXPECT_EQ(persist(target.get())->IsDirty(), S_OK);
    }
}

// Streams whose parts go missing or cannot be read past: no drawing attributes for an older
// stream, a row naming an item the tree does not hold.
class ProjectStreamNoDrawAttributes : public ProjectStreamTest {
protected:
    static HRESULT not_installed(IUnknown*, REFIID, void** ppv)
    {
        *ppv = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    void register_overrides() override
    {
        ProjectStreamTest::register_overrides();
        register_class(CLSID_VeltaDrawAttr, &not_installed);
    }
};

TEST_F(ProjectStreamNoDrawAttributes, AnOlderStreamNeedsTheDrawingAttributes)
{
    auto doc = sample_document();
    ASSERT_FALSE(part(doc.get(), IID_IVeltaDrawAttr));
    auto fields = expected_fields(doc.get(), 13);
    fields.front().bytes = u32_bytes(7);
    auto other = new_document();
    ui_->boxes.clear();
    EXPECT_EQ(load(other.get(), joined(without(fields, {"header", "footer", "outlines"}))), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, load_message(2));
    // The current version has no use for them.
    ui_->boxes.clear();
    EXPECT_EQ(load(other.get(), saved(doc.get())), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(ProjectStreamTest, ARowWhoseItemIsNotInTheTreeFailsTheSheet)
{
    auto doc = sample_document();
    auto fields = expected_fields(doc.get(), 13);
    Bytes& sheet = fields[offset_index(fields, "sheet")].bytes;
    // The first row's item position follows the eleven geometry values, the row count and the
    // row header.
    sheet[11 * 2 + 2 + 2] = 9;
    auto other = new_document();
    ui_->boxes.clear();
    EXPECT_TRUE(FAILED(load(other.get(), joined(fields))));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, load_message(10));
}

}  // namespace
}  // namespace schedra_test
