// The project document's stream: its bytes in each format version (each part's own block taken
// from that part's Save), round trips, the conversions of older versions, every load message with
// the document left as it was, the repairs of a damaged form and an empty sheet, and IsDirty.
#include <common/contents_image.h>
#include <common/first_start.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/text/convert.h>

#include <algorithm>
#include <presetta/iveltasystem.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>

#include "part_stream.h"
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
    expect_sample_settings(other.get());
    LONG relocate = 1, optimize = 0;
    other->get_IsAutoRelocate(&relocate);
    other->get_IsOptimizeCritical(&optimize);
    EXPECT_EQ(relocate, 0);
    EXPECT_EQ(optimize, 1);
    EXPECT_EQ(impl(other.get())->sheet().row_count(), 2);
}

// A project larger than the reader's buffer many times over reads back byte for byte, from a
// stream as from a compound file's "Contents" stream.
TEST_F(ProjectStreamTest, AProjectOfManyBuffersReadsBackByteForByte)
{
    auto doc = sample_document();
    auto layer = current(doc.get()).query<IProjLayer>();
    ASSERT_TRUE(layer);
    ComPtr<IUnknown> from;
    ASSERT_EQ(layer->AddNode(0, 0, 1, from.put()), S_OK);
    for (LONG i = 1; i <= 1500; ++i) {
        ComPtr<IUnknown> to, act;
        ASSERT_EQ(layer->AddNode(40 * i, 30 * (i % 7), 1, to.put()), S_OK);
        ASSERT_EQ(layer->AddAct(from.get(), to.get(), act.put()), S_OK);
        act.query<IProjAct>()->put_Name(bstr("作業 " + std::to_string(i)).get());
        from = to;
    }
    const Bytes project = saved(doc.get());
    ASSERT_GT(project.size(), 100000u);

    auto read = new_document();
    ASSERT_EQ(load(read.get(), project), S_OK);
    EXPECT_TRUE(saved(read.get()) == project);

    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.put()), S_OK);
    ASSERT_EQ(part(doc.get(), IID_IPersistStorage).query<IPersistStorage>()->Save(storage.get(), FALSE), S_OK);
    auto from_file = new_document();
    ASSERT_EQ(part(from_file.get(), IID_IPersistStorage).query<IPersistStorage>()->Load(storage.get()), S_OK);
    EXPECT_TRUE(saved(from_file.get()) == project);
}

// The meta form's system strings and calendar rows are saved with the project's print form: a
// change to either makes the project modified, and a save that clears the state, or the project
// started clean, leaves it unmodified.
TEST_F(ProjectStreamTest, TheMetaFormsStringsAndCalendarRowsCountAsProjectChanges)
{
    auto doc = sample_document();
    auto strings = part(doc.get(), IID_IQSysquote).query<IQSysquote>();
    auto rows = part(doc.get(), IID_IQCalSet).query<IQCalSet>();
    ASSERT_TRUE(strings);
    ASSERT_TRUE(rows);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"system string", [&] { EXPECT_EQ(strings->put_SysText(2, bstr("改修工事").get()), S_OK); }},
        {"calendar rows", [&] { EXPECT_EQ(rows->put_DateLine1_Color(RGB(1, 2, 3)), S_OK); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saved(doc.get(), TRUE);
        ASSERT_EQ(persist(doc.get())->IsDirty(), S_FALSE);
        c.change();
        EXPECT_EQ(persist(doc.get())->IsDirty(), S_OK);
        saved(doc.get(), FALSE);
        EXPECT_EQ(persist(doc.get())->IsDirty(), S_OK) << "a copy that keeps the state";
        saved(doc.get(), TRUE);
        EXPECT_EQ(persist(doc.get())->IsDirty(), S_FALSE);
        c.change();
        ASSERT_EQ(persist(doc.get())->InitNew(), S_OK);
        EXPECT_EQ(persist(doc.get())->IsDirty(), S_FALSE);
    }
    // The string went into the stream.
    auto other = new_document();
    ASSERT_EQ(load(other.get(), saved(doc.get())), S_OK);
    platform::Bstr title;
    part(other.get(), IID_IQSysquote).query<IQSysquote>()->get_SysText(2, title.put());
    EXPECT_EQ(title.view(), u"改修工事");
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

TEST_F(ProjectStreamTest, ItemRowsAreWrittenInTheLayoutOfTheChosenEdition)
{
    // A row of height 2 with a plain line (style 0, width 1, light grey): the older editions read
    // its header as format 0 and its line as a first-generation record (pen code, colour); the
    // current form writes format 1 and the current line word (width << 4 | style).
    struct Case {
        SHORT format_id;
        LONG version;
        Bytes header, line;
    };
    const Case cases[] = {
        {205, 12, {0x02, 0x00}, {0x00, 0x00, 0xc0, 0xc0, 0xc0, 0x00}},
        {110, 11, {0x02, 0x00}, {0x00, 0x00, 0xc0, 0xc0, 0xc0, 0x00}},
        {60, 6, {0x02, 0x00}, {0x00, 0x00, 0xc0, 0xc0, 0xc0, 0x00}},
        {0, 13, {0x02, 0x10}, {0x10, 0x00, 0xc0, 0xc0, 0xc0, 0x00}},
    };
    auto doc = sample_document();
    auto& sheet = impl(doc.get())->sheet();
    ASSERT_EQ(sheet.row_count(), 2);
    for (LONG r = 0; r < 2; ++r) {
        sheet.row(r)->height = 2;
        sheet.row(r)->texts.clear();
        sheet.row(r)->font = nullptr;
        sheet.row(r)->line.query<IQLine2>()->SetProperty(0, 1, 0xC0C0C0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format_id);
        ASSERT_EQ(doc->SetFormatID(c.format_id), S_OK);
        const Bytes bytes = saved(doc.get());
        std::size_t at = 0;
        for (const StreamField& f : expected_fields(doc.get(), c.version)) {
            if (f.name == "sheet") break;
            at += f.bytes.size();
        }
        at += 11 * 2 + 2;  // the geometry and the row count
        ASSERT_LE(at + 2 * 12, bytes.size());
        for (int r = 0; r < 2; ++r, at += 12) {
            SCOPED_TRACE(r);
            EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 2), c.header);
            EXPECT_EQ(bytes[at + 4], 0);  // no texts
            EXPECT_EQ(bytes[at + 5], 0);  // no font, shown
            EXPECT_EQ(Bytes(bytes.begin() + at + 6, bytes.begin() + at + 12), c.line);
        }
        // What was written reads back as current-form rows.
        auto other = new_document();
        ASSERT_EQ(load(other.get(), bytes), S_OK);
        ASSERT_EQ(impl(other.get())->sheet().row_count(), 2);
        EXPECT_EQ(impl(other.get())->sheet().row(0)->format, 1);
        SHORT style = -1, width = -1;
        OLE_COLOR colour = 0;
        auto line = impl(other.get())->sheet().row(0)->line.query<IQLine2>();
        line->GetProperty(&style, &width, &colour);
        // The first-generation pen code carries no width of its own: only style and colour are
        // compared.
        EXPECT_EQ(style, 0);
        EXPECT_EQ(colour, 0xC0C0C0u);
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

namespace schedra_test {
namespace {

class ProjectStreamRepair : public ProjectStreamTest {
protected:
    static constexpr const char16_t* kDefaultsKey = u"Software\\QUELLARCorp\\Velta-X\\Default";
    void SetUp() override
    {
        ProjectStreamTest::SetUp();
        // A user who has defaults, as each program prepares them at start: the calendar display's
        // values are present, so the meta form's default form reads them without a message.
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        // The system object a document makes for itself reads the shipped defaults file.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kDefaultsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string path =
            platform::utf8_to_utf16(platform::testing::source_path("/data/defaults/defaults.xml"));
        RegSetValueEx(key, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                      static_cast<DWORD>((path.size() + 1) * 2));
        RegCloseKey(key);
    }
    void TearDown() override
    {
        for (auto& d : own_)
            d->Init(1);
        own_.clear();
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kDefaultsKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, u"XmlFile");
            RegCloseKey(key);
        }
        ProjectStreamTest::TearDown();
    }
    // A document set up with the system object of the defaults (view mode 0).
    ComPtr<IPlanwork> document_with_system()
    {
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        EXPECT_EQ(doc->Init(0), S_OK);
        own_.push_back(doc);
        return doc;
    }
    static void expect_repair_notice(const platform::ui::RecordingUiService::Box& box)
    {
        EXPECT_EQ(box.text, u"ファイルが破損しているため、修復を試みます。\n修復後は、一度ファイルを保存し、Veltaを再起動してください。");
        EXPECT_EQ(box.caption, u"Velta-X");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    }

private:
    std::vector<ComPtr<IPlanwork>> own_;
};

TEST_F(ProjectStreamRepair, ADamagedFormIsRebuiltFromTheMetaFormAndTheRestIsNotRead)
{
    auto source = sample_document();
    auto fields = expected_fields(source.get(), 13);
    // The meta form after the form's paper size and flags names a class other than the suite's.
    fields[offset_index(fields, "form")].bytes[12] ^= 0xFF;
    const Bytes bad = joined(fields);

    auto doc = document_with_system();
    ui_->boxes.clear();
    ASSERT_EQ(load(doc.get(), bad), S_OK);
    // The system object the document makes reports its own defaults; the load adds the notice.
    ASSERT_FALSE(ui_->boxes.empty());
    expect_repair_notice(ui_->boxes.back());
    for (const auto& box : ui_->boxes)
        EXPECT_EQ(box.text.find(u"ファイルの読み込み時"), std::u16string::npos);
    // The form is the meta form's default form, its elements and meta form with it.
    const auto form = part(doc.get(), schedra::kIidTablonDocument);
    ASSERT_TRUE(form);
    EXPECT_EQ(form_element_count(form.get()), form_element_count(default_print_form().get()));
    ComPtr<IUnknown> meta;
    EXPECT_EQ(form_face(form.get())->get_MetaClass(meta.put()), S_OK);
    EXPECT_TRUE(meta);
    // The blocks before the form were read; what follows it stays as a fresh document has it.
    EXPECT_EQ(layer_count(doc.get()), 2);
    EXPECT_EQ(current_index(doc.get()), 0);
    EXPECT_EQ(impl(doc.get())->sheet().row_count(), 0);
    platform::Bstr name;
    doc->get_Name(name.put());
    EXPECT_NE(name.view(), u"新築工事");
    SHORT radius = -1, header = 0;
    doc->get_NodeRadius(&radius);
    doc->get_PrintHeaderPosition(&header);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(header, -1);

    // Without a system object there are no form defaults to repair with.
    auto plain = new_document();
    ASSERT_EQ(load(plain.get(), saved(source.get())), S_OK);
    plain->put_Name(bstr("元").get());
    const Bytes before = saved(plain.get());
    ui_->boxes.clear();
    EXPECT_EQ(load(plain.get(), bad), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    expect_repair_notice(ui_->boxes[0]);
    EXPECT_EQ(ui_->boxes[1].text, load_message(7));
    EXPECT_EQ(saved(plain.get()), before);
}

// A user whose defaults file cannot be read: a document reading a project makes its own system
// object all the same (with the values it is made with), and the project reads back as saved.
TEST_F(ProjectStreamRepair, WithoutAReadableDefaultsFileADocumentMakesItsPartsAndReadsItsProjectBack)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kDefaultsKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const std::u16string missing = u"/nonexistent/velta-x/defaults.xml";
    RegSetValueEx(key, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                  static_cast<DWORD>((missing.size() + 1) * 2));
    RegCloseKey(key);

    // The project made as the program makes it, with a system object whose defaults did not load.
    ComPtr<IVeltaSystem> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void()),
              S_OK);
    EXPECT_TRUE(FAILED(system->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get())));
    auto doc = document_with_system();
    ASSERT_EQ(doc->InitOption(system.get()), S_OK);
    const Bytes bytes = saved(doc.get());
    auto again = document_with_system();
    EXPECT_EQ(load(again.get(), bytes), S_OK);
    EXPECT_EQ(saved(again.get()), bytes);
    EXPECT_TRUE(ui_->boxes.empty());
}

// A project made from the system defaults has its sheet at once: one row per blank item line and
// the term's columns; saved and read back, it needs no repair.
TEST_F(ProjectStreamRepair, ANewProjectFromTheDefaultsHasItsSheetAndReadsBackWithoutARepair)
{
    ComPtr<IVeltaSystem> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void()),
              S_OK);
    ASSERT_EQ(system->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get()), S_OK);
    SHORT blank = 0;
    system->get_BlankLines(&blank);
    ASSERT_GT(blank, 0);
    auto doc = document_with_system();
    ASSERT_EQ(doc->InitOption(system.get()), S_OK);
    auto sheet = part(doc.get(), IID_IQSheetDC).query<IQSheetDC>();
    ASSERT_TRUE(sheet);
    SHORT rows = 0;
    LONG columns = 0, days = 0;
    sheet->get_ItemCount(&rows);
    sheet->get_Columns(0, &columns);
    EXPECT_EQ(rows, blank);
    part(doc.get(), IID_IQTimeScale).query<IQTimeScale>()->GetTimeCount(1, &days);
    EXPECT_GT(days, 0);
    EXPECT_EQ(columns, days);

    const Bytes bytes = saved(doc.get());
    auto again = document_with_system();
    ui_->boxes.clear();
    ASSERT_EQ(load(again.get(), bytes), S_OK);
    for (const auto& box : ui_->boxes)
        EXPECT_EQ(box.text.find(u"修復を試みます"), std::u16string::npos) << "the new project was repaired on reading";
    SHORT read = 0;
    part(again.get(), IID_IQSheetDC).query<IQSheetDC>()->get_ItemCount(&read);
    EXPECT_EQ(read, blank);
    // The file keeps no item-area flag: a project read back shows its item columns, not the
    // five-unit strip of row numbers.
    LONG expanded = 0;
    again->get_IsItemExpand(&expanded);
    EXPECT_EQ(expanded, 1);
}

TEST_F(ProjectStreamRepair, ASheetStoredWithoutRowsGetsARowPerItem)
{
    auto source = sample_document();
    auto fields = expected_fields(source.get(), 13);
    fields[offset_index(fields, "sheet")].bytes = Bytes(11 * 2 + 2, 0);  // no rows, no row units
    auto doc = new_document();
    ui_->boxes.clear();
    ASSERT_EQ(load(doc.get(), joined(fields)), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    expect_repair_notice(ui_->boxes[0]);
    auto& rows = *impl(doc.get())->sheet().items;
    ASSERT_EQ(rows.size(), 2u);
    for (SHORT i = 0; i < 2; ++i) {
        SHORT position = -1, range = 0;
        rows[i]->item.query<IRostel>()->GetSelfPosition(&position, &range);
        EXPECT_EQ(position, i);
        EXPECT_EQ(rows[i]->height, 2);
        EXPECT_TRUE(rows[i]->line);
    }

    // An empty item tree gets an item of its own for its one row.
    auto empty = new_document();
    empty->put_Form(sample_form().get());
    auto items = part(empty.get(), IID_IRostelDocument).query<IRostelDocument>();
    items->Init(0);
    ComPtr<IUnknown> root;
    items->get_Root(root.put());
    SHORT children = -1;
    root.query<IRostel>()->get_Count(&children);
    ASSERT_EQ(children, 0);
    auto empty_fields = expected_fields(empty.get(), 13);
    empty_fields[offset_index(empty_fields, "sheet")].bytes = Bytes(11 * 2 + 2, 0);
    ui_->boxes.clear();
    ASSERT_EQ(load(doc.get(), joined(empty_fields)), S_OK);
    EXPECT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(impl(doc.get())->sheet().row_count(), 1);
}

// An activity's node index that names no node of its layer is damage, told apart from "no node"
// (0xFFFF, what the writers store for a missing node): the activity is kept without that node and
// the reader says the file was repaired. A sound stream and "no node" read without a word.
TEST_F(ProjectStreamRepair, AnActivityNodeIndexNamingNoNodeIsRepairedWithTheNotice)
{
    auto source = sample_document();
    auto layer = layer_at(source.get(), 0);
    ComPtr<IUnknown> a, b, act;
    layer->AddNode(0, 0, 1, a.put());
    layer->AddNode(0, 0, 1, b.put());
    ASSERT_EQ(layer->AddAct(a.get(), b.get(), act.put()), S_OK);
    const std::u16string name = u"損傷検査";
    act.query<IProjAct>()->put_Name(bstr("損傷検査").get());
    const Bytes sound = saved(source.get());
    // The record ends ..., i16 start, i16 end, f64 cost, u32 byte count, the name: the two
    // indexes sit 16 and 14 bytes before the name's text.
    Bytes text;
    for (char16_t c : name) {
        text.push_back(static_cast<std::uint8_t>(c));
        text.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    const auto found = std::search(sound.begin(), sound.end(), text.begin(), text.end());
    ASSERT_NE(found, sound.end());
    ASSERT_EQ(std::search(found + 1, sound.end(), text.begin(), text.end()), sound.end());
    const std::size_t start_at = static_cast<std::size_t>(found - sound.begin()) - 16, end_at = start_at + 2;
    ASSERT_EQ(sound[start_at] | sound[start_at + 1] << 8, 0);
    ASSERT_EQ(sound[end_at] | sound[end_at + 1] << 8, 1);

    const struct {
        const char* what;
        std::size_t at;
        std::uint16_t index;
        bool repaired;
    } cases[] = {
        {"sound", start_at, 0, false},
        {"no start node", start_at, 0xFFFF, false},
        {"no end node", end_at, 0xFFFF, false},
        {"start past the nodes", start_at, 2, true},
        {"end past the nodes", end_at, 7, true},
        {"an index no list can hold", start_at, 0x8000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sound;
        bytes[c.at] = static_cast<std::uint8_t>(c.index);
        bytes[c.at + 1] = static_cast<std::uint8_t>(c.index >> 8);
        auto doc = new_document();
        ui_->boxes.clear();
        ASSERT_EQ(load(doc.get(), bytes), S_OK);
        if (c.repaired) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            expect_repair_notice(ui_->boxes[0]);
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
        }
        // The activity is there, its name kept; the end the record spoiled has no node.
        ComPtr<IUnknown> acts_unknown;
        layer_at(doc.get(), 0)->get_Activities(acts_unknown.put());
        auto acts = acts_unknown.query<IProjActs>();
        SHORT count = 0;
        acts->get_Count(&count);
        ASSERT_EQ(count, 1);
        ComPtr<IDispatch> item;
        acts->Item(0, item.put());
        auto read = item.query<IProjAct>();
        platform::Bstr read_name;
        read->get_Name(read_name.put());
        EXPECT_EQ(read_name.view(), name);
        ComPtr<IUnknown> start, end;
        read->get_StartNode(start.put());
        read->get_EndNode(end.put());
        EXPECT_EQ(start == nullptr, c.at == start_at && c.index != 0);
        EXPECT_EQ(end == nullptr, c.at == end_at);
    }
}

// A document that reads a project over another one keeps nothing of the first: no member, no
// change mark, no layer number; it answers and writes what a new document reading the same
// project does.
TEST_F(ProjectStreamTest, AProjectReadOverAnotherIsTheProjectAsANewDocumentReadsIt)
{
    auto big = sample_document();
    add_layer(big.get());
    auto layer = current(big.get()).query<IProjLayer>();
    ASSERT_TRUE(layer);
    ComPtr<IUnknown> from;
    ASSERT_EQ(layer->AddNode(0, 0, 1, from.put()), S_OK);
    for (LONG i = 1; i <= 40; ++i) {
        ComPtr<IUnknown> to, act;
        ASSERT_EQ(layer->AddNode(40 * i, 30 * (i % 5), 1, to.put()), S_OK);
        ASSERT_EQ(layer->AddAct(from.get(), to.get(), act.put()), S_OK);
        from = to;
    }
    auto small = new_document();
    ASSERT_EQ(load(small.get(), saved(sample_document().get())), S_OK);
    const Bytes project = saved(small.get());

    auto doc = new_document();
    ASSERT_EQ(load(doc.get(), saved(big.get())), S_OK);
    doc->put_Name(bstr("改").get());
    layer_at(doc.get(), 0)->put_Offset(3);
    ASSERT_EQ(persist(doc.get())->IsDirty(), S_OK);
    ASSERT_EQ(load(doc.get(), project), S_OK);
    auto fresh = new_document();
    ASSERT_EQ(load(fresh.get(), project), S_OK);

    EXPECT_EQ(persist(doc.get())->IsDirty(), S_FALSE);
    ASSERT_EQ(layer_count(doc.get()), layer_count(fresh.get()));
    for (SHORT i = 0; i < layer_count(doc.get()); ++i) {
        SCOPED_TRACE(i);
        for (IPlanwork* d : {doc.get(), fresh.get()})
            EXPECT_EQ(part(layer_at(d, i).get(), IID_IPersistStreamInit).query<IPersistStreamInit>()->IsDirty(),
                      S_FALSE);
    }
    EXPECT_TRUE(saved(doc.get()) == project);
    // The next layer is numbered as in the new document: no number of the first project is held.
    SHORT next_id = -1, fresh_id = -2;
    add_layer(doc.get())->get_LayerID(&next_id);
    add_layer(fresh.get())->get_LayerID(&fresh_id);
    EXPECT_EQ(next_id, fresh_id);
}

TEST_F(ProjectStreamTest, IsDirtyAsksTheDocumentItsPartsAndItsRowLines)
{
    auto doc = new_document();
    ASSERT_EQ(load(doc.get(), saved(sample_document().get())), S_OK);
    auto face = persist(doc.get());
    EXPECT_EQ(face->IsDirty(), S_FALSE);

    doc->put_Name(bstr("改").get());  // the document's own bit
    EXPECT_EQ(face->IsDirty(), S_OK);
    EXPECT_EQ(face->InitNew(), S_OK);
    EXPECT_EQ(face->IsDirty(), S_FALSE);

    layer_at(doc.get(), 0)->put_Offset(3);  // a part
    EXPECT_FALSE(dirty(doc.get()));
    EXPECT_EQ(face->IsDirty(), S_OK);
    auto out = MemStream::make();
    ASSERT_EQ(face->Save(out.get(), TRUE), S_OK);  // a clearing save clears the parts too
    EXPECT_EQ(face->IsDirty(), S_FALSE);

    impl(doc.get())->sheet().row(1)->line.query<IQLine2>()->SetProperty(1, 2, 0xFF);  // a row's line
    EXPECT_EQ(face->IsDirty(), S_OK);
    face->InitNew();
    EXPECT_EQ(face->IsDirty(), S_FALSE);

    // A row without a line cannot be written back as it was read: it counts as changed, and
    // the save refuses.
    impl(doc.get())->sheet().row(0)->line = nullptr;
    EXPECT_EQ(face->IsDirty(), S_OK);
    EXPECT_TRUE(FAILED(face->Save(MemStream::make().get(), TRUE)));
}

// The scroll position is stored with the sheet, but scrolling is no edit: a loaded document
// scrolled either way stays unmodified, and a later save writes where it was scrolled to.
TEST_F(ProjectStreamTest, ScrollingLeavesTheDocumentUnmodifiedAndTheNextSaveKeepsThePosition)
{
    auto doc = new_document();
    ASSERT_EQ(load(doc.get(), saved(sample_document().get())), S_OK);
    auto face = persist(doc.get());
    auto sheet = doc.query<IQSheetDC>();
    ASSERT_TRUE(sheet);
    // A sheet 30 columns wide and 4 rows high, scrolled to its far corner.
    const POINT end{30, 4};
    impl(doc.get())->sheet().screen.pt1 = end;
    ASSERT_EQ(sheet->put_LeftColumn(0, end.x), S_OK);
    ASSERT_EQ(sheet->put_TopRow(0, end.y), S_OK);
    EXPECT_EQ(face->IsDirty(), S_FALSE);

    auto other = new_document();
    ASSERT_EQ(load(other.get(), saved(doc.get())), S_OK);
    LONG left = -1, top = -1;
    other.query<IQSheetDC>()->get_LeftColumn(0, &left);
    other.query<IQSheetDC>()->get_TopRow(0, &top);
    EXPECT_EQ(left, end.x);
    EXPECT_EQ(top, end.y);
}

TEST_F(ProjectStreamTest, SaveRefusesARowItCannotRepresent)
{
    auto doc = sample_document();
    impl(doc.get())->set_modified(true);  // a refused save leaves it modified
    auto face = persist(doc.get());
    const struct {
        const char* what;
        std::size_t texts;
        SHORT height;
    } cases[] = {{"256 texts", 256, 2}, {"a height above 4095", 1, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* row = impl(doc.get())->sheet().row(0);
        const auto texts = row->texts;
        row->texts.assign(c.texts, u"x");
        row->height = c.height;
        EXPECT_EQ(face->Save(MemStream::make().get(), TRUE), E_INVALIDARG);
        EXPECT_EQ(face->IsDirty(), S_OK);
        row->texts = texts;
        row->height = 2;
    }
    EXPECT_EQ(face->Save(MemStream::make().get(), TRUE), S_OK);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The blocks only older editions wrote, after the colours: an embedded object (passed over),
// system strings (made only of the suite's own class) and the extension JSON text.
TEST_F(ProjectStreamTest, OlderEditionsBlocksAreCheckedAndOnlyOwnClassesMade)
{
    auto doc = sample_document();
    const auto fields = expected_fields(doc.get(), 13);
    ComPtr<IUnknown> strings;
    ASSERT_EQ(CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, strings.put_void()), S_OK);
    Bytes image;
    ASSERT_EQ(common::write_contents_image([&](IStream* s) { return schedra::SavePart(strings.get(), s, FALSE); }, image),
              S_OK);
    const auto strings_block = [&](const CLSID& clsid) {
        auto out = MemStream::make();
        WriteClassStm(out.get(), clsid);
        Bytes b = out->data();
        append(b, u32_bytes(static_cast<std::uint32_t>(image.size())));
        append(b, image);
        return b;
    };
    Bytes embedded = u32_bytes(5);
    append(embedded, Bytes{1, 2, 3, 4, 5});
    const CLSID other_class = make_guid("7E5A0C03-0000-4000-8000-0000000000C3");

    struct Case {
        const char* what;
        std::uint16_t bits;
        Bytes blocks;
        HRESULT result;
        std::u16string json;
    };
    ComPtr<IQJson> json_face = strings.query<IQJson>();
    platform::Bstr strings_json;
    ASSERT_TRUE(json_face && SUCCEEDED(json_face->GetJson(strings_json.put())));
    Bytes with_json = strings_block(CLSID_QSysquote);
    append(with_json, text_bytes(u"{\"x\":1}"));
    Bytes cut_object = u32_bytes(500);
    append(cut_object, Bytes{1, 2, 3});
    const Case cases[] = {
        {"an embedded object is passed over", 0x04, embedded, S_OK, u""},
        {"an embedded object longer than the stream", 0x04, cut_object, E_FAIL, u""},
        {"the suite's system strings give their JSON text", 0x08, strings_block(CLSID_QSysquote), S_OK,
         std::u16string(strings_json.view())},
        {"another class's block is passed over", 0x08, strings_block(other_class), S_OK, u""},
        {"an extension text of its own wins", 0x88, with_json, S_OK, u"{\"x\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = fields;
        f[offset_index(f, "content flags")].bytes[0] |= static_cast<std::uint8_t>(c.bits);
        f.insert(f.begin() + static_cast<long>(offset_index(f, "node radius")), StreamField{"older blocks", c.blocks});
        auto other = new_document();
        ui_->boxes.clear();
        EXPECT_EQ(load(other.get(), joined(f)), c.result);
        EXPECT_TRUE(ui_->boxes.empty());  // these blocks fail without a message
        if (FAILED(c.result)) continue;
        EXPECT_EQ(impl(other.get())->ext_json().value_or(std::u16string()), c.json);
        // The strings an older stream brought are saved with the project no more: they only make
        // it modified when they change.
        EXPECT_EQ(persist(other.get())->IsDirty(), S_FALSE);
    }
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// A font names its class: only the standard font is made; the null class and any other class
// read as no font, and the document keeps the font it had.
TEST_F(ProjectStreamTest, OnlyTheStandardFontIsMadeFromAStream)
{
    auto doc = sample_document();
    auto fields = expected_fields(doc.get(), 13);
    const CLSID foreign = make_guid("7E5A0C04-0000-4000-8000-0000000000C4");
    for (const CLSID* clsid : {&CLSID_NULL, &foreign}) {
        auto f = fields;
        auto out = MemStream::make();
        WriteClassStm(out.get(), *clsid);
        Bytes variant = u16_bytes(VT_DISPATCH);
        append(variant, out->data());
        f[offset_index(f, "activity font")].bytes = variant;
        auto other = new_document();
        ui_->boxes.clear();
        ASSERT_EQ(load(other.get(), joined(f)), S_OK);
        EXPECT_TRUE(ui_->boxes.empty());
        ComPtr<IFontDisp> font;
        other->get_ActivityFont(font.put());
        EXPECT_FALSE(font);
        // The other two fonts were read in their places.
        ComPtr<IFontDisp> cal;
        other->get_CalFont(cal.put());
        ASSERT_TRUE(cal);
        platform::Bstr face;
        ComPtr<IUnknown>(cal).query<IFont>()->get_Name(face.put());
        EXPECT_EQ(face.view(), u"Arial");
    }
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// A project embedded in a caller's stream, with the caller's own bytes after it, is read and the
// stream left just after the project's bytes, where the caller's begin. A stream that cannot tell
// its position is read to its end, and the project read from what it gave.
TEST_F(ProjectStreamTest, AProjectIsReadUpToItsOwnEndAndTheBytesAfterItAreLeft)
{
    auto doc = sample_document();
    const Bytes project = saved(doc.get());
    Bytes embedded = project;
    const Bytes after{0x5A, 0xA5, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    append(embedded, after);

    auto from_memory = new_document();
    auto memory = MemStream::make(embedded);
    ASSERT_EQ(persist(from_memory.get())->Load(memory.get()), S_OK);
    EXPECT_EQ(memory->position(), project.size());
    EXPECT_TRUE(saved(from_memory.get()) == project);

    auto forward_doc = new_document();
    auto forward = MemStream::make(project);
    forward->seekable = false;
    ASSERT_EQ(persist(forward_doc.get())->Load(forward.get()), S_OK);
    EXPECT_EQ(forward->position(), project.size());
    EXPECT_TRUE(saved(forward_doc.get()) == project);
    EXPECT_TRUE(ui_->boxes.empty());

    // The two month flags older writers left at the very end are still taken where they end
    // the stream.
    Bytes older = project;
    append(older, u32_bytes(2));
    append(older, u32_bytes(1));
    auto with_flags = new_document();
    auto flagged = MemStream::make(older);
    ASSERT_EQ(persist(with_flags.get())->Load(flagged.get()), S_OK);
    EXPECT_EQ(flagged->position(), older.size());
    LONG prev = -1, next = -1;
    with_flags->get_IsPrevMonth(&prev);
    with_flags->get_IsNextMonth(&next);
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(next, 1);
}

// A project without a print form (no program makes one, but the document allows it) writes the
// block of a blank form where the form's block goes, as every stream the reader reads has one:
// it reads back with a blank form, and a refused load over it puts it back without a form.
TEST_F(ProjectStreamTest, AProjectWithoutAFormWritesABlankFormsBlockAndReadsBack)
{
    auto doc = sample_document();
    auto fields = expected_fields(doc.get(), 13);
    ASSERT_EQ(doc->put_Form(nullptr), S_OK);
    const auto form_of = [](IPlanwork* d) {
        ComPtr<IUnknown> form;
        d->get_Form(form.put());
        return form;
    };
    ASSERT_FALSE(form_of(doc.get()));
    const Bytes stream = saved(doc.get());

    ComPtr<IUnknown> blank;
    ASSERT_EQ(CoCreateInstance(schedra::kClsidTablonDocument, nullptr, CLSCTX_INPROC_SERVER,
                               schedra::kIidTablonDocument, blank.put_void()),
              S_OK);
    ASSERT_EQ(blank.query<IPersistStreamInit>()->InitNew(), S_OK);
    for (auto& f : fields)
        if (f.name == "form") f.bytes = saved_form(blank.get());
    expect_stream(stream, fields);

    ui_->boxes.clear();
    auto read = new_document();
    ASSERT_EQ(load(read.get(), stream), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_TRUE(form_of(read.get()));
    EXPECT_EQ(current_index(read.get()), 1);
    EXPECT_EQ(impl(read.get())->sheet().row_count(), 2);

    // The document put back reads the blank form's block of its own stream and keeps no form.
    const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    EXPECT_TRUE(FAILED(load(doc.get(), cut)));
    EXPECT_FALSE(form_of(doc.get()));
    EXPECT_EQ(current_index(doc.get()), 1);
    auto again = new_document();
    ui_->boxes.clear();
    EXPECT_EQ(load(again.get(), saved(doc.get())), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
}

}  // namespace
}  // namespace schedra_test
