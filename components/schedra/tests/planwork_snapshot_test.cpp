// The project document's snapshots: the snapshot stream's layout (every field whatever the
// format version, the print form's own snapshot, the extension JSON text), restoring it into
// fresh parts, and the numbered messages of writing and reading with the document kept as it was.
#include <common/testing/json_same.h>

#include <atomic>
#include <ctime>

#include "snapshot_project_fixture.h"

using common::testing::same_json;

namespace {

// The second the code under test reads as now while a test of this file runs (0: the real
// clock). A form's date objects take the current second when they are made, and it is in their
// JSON form: two forms made a second apart would differ in it.
std::atomic<std::time_t> g_pinned_now{0};

}  // namespace

// The process's clock as the libraries read it (the program's "now" for dates), answering the
// pinned second while there is one. The test program exports it, so that the component libraries
// loaded by class identifier read it too.
extern "C" std::time_t time(std::time_t* out) noexcept
{
    std::time_t now = g_pinned_now.load();
    if (now == 0) {
        timespec real{};
        clock_gettime(CLOCK_REALTIME, &real);
        now = real.tv_sec;
    }
    if (out) *out = now;
    return now;
}

namespace schedra_test {
namespace {

class PlanworkSnapshot : public SnapshotProjectTest {
protected:
    void SetUp() override
    {
        g_pinned_now = 1775034000;  // 2026-04-01 09:00:00 UTC
        SnapshotProjectTest::SetUp();
    }
    void TearDown() override
    {
        SnapshotProjectTest::TearDown();
        g_pinned_now = 0;
    }
};

TEST_F(PlanworkSnapshot, ASnapshotRestoresTheProjectWithItsExtensionJsonUnmodified)
{
    auto doc = sample_document();
    impl(doc.get())->set_ext_json(u"{\"plugin\":1}");
    ui_->boxes.clear();
    const Bytes bytes = snapshot(doc.get());
    const auto fields = expected_fields(doc.get(), 13, true);
    expect_stream(bytes, fields);
    EXPECT_EQ(fields[offset_index(fields, "content flags")].bytes[0] & 0x80, 0x80);

    // Restored into another project: the same fields come back (the template learns the
    // project's name and term) and nothing is marked modified.
    auto other = document_with_form();
    ASSERT_EQ(restore(other.get(), bytes), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(persist(other.get())->IsDirty(), S_FALSE);
    EXPECT_EQ(impl(other.get())->ext_json(), u"{\"plugin\":1}");
    EXPECT_TRUE(same_json(project_json(other.get()), project_json(doc.get())));
    auto reread = expected_fields(other.get(), 13, true);
    ASSERT_EQ(reread.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name != "template") expect_stream(reread[i].bytes, {fields[i]});
    expect_stream(snapshot(other.get()), reread);
    EXPECT_EQ(current_index(other.get()), 1);
    ComPtr<IUnknown> form;
    other->get_Form(form.put());
    EXPECT_TRUE(form);

    // Saving with the clear flag leaves the project unmodified; without it the state stays.
    impl(other.get())->set_modified(true);
    snapshot(other.get(), 0);
    EXPECT_EQ(persist(other.get())->IsDirty(), S_OK);
    snapshot(other.get(), 1);
    EXPECT_EQ(persist(other.get())->IsDirty(), S_FALSE);
}

TEST_F(PlanworkSnapshot, AnOlderFormatStillCarriesEveryFieldAndKeepsItsVersion)
{
    auto doc = sample_document();
    impl(doc.get())->set_ext_json(u"{}");
    ASSERT_EQ(doc->SetFormatID(60), S_OK);  // format 6: its project stream lacks the newer fields
    const Bytes bytes = snapshot(doc.get());
    const auto fields = expected_fields(doc.get(), 6, true);
    expect_stream(bytes, fields);
    for (const char* field : {"draw attributes", "page set mode", "unit per page", "header", "footer", "outlines"})
        EXPECT_LT(offset_index(fields, field), fields.size()) << field;
    // The project stream never carries the extension text.
    expect_stream(saved(doc.get()), expected_fields(doc.get(), 6));

    auto other = document_with_form();
    ui_->boxes.clear();
    ASSERT_EQ(restore(other.get(), bytes), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(impl(other.get())->format_version(), 6);
    EXPECT_EQ(impl(other.get())->ext_json(), u"{}");
    expect_sample_settings(other.get());
}

TEST_F(PlanworkSnapshot, ASnapshotWithoutCurrentLayerRestoresWithoutOne)
{
    auto doc = sample_document();
    auto loose = schedra::CProjLayer::make();
    ASSERT_EQ(doc->put_CurrentLayer(static_cast<IProjLayer*>(loose.get())), S_OK);
    const Bytes bytes = snapshot(doc.get());
    auto fields = expected_fields(doc.get(), 13, true);
    EXPECT_EQ(fields[offset_index(fields, "current layer")].bytes, (Bytes{0xFF, 0xFF}));

    auto other = document_with_form();
    add_layer(other.get());
    ASSERT_EQ(restore(other.get(), bytes), S_OK);
    EXPECT_FALSE(current(other.get()));
    EXPECT_EQ(layer_count(other.get()), 2);
    EXPECT_TRUE(ui_->beeps.empty());
    EXPECT_TRUE(ui_->boxes.empty());
}

std::u16string snapshot_message(const char* kind, int code)
{
    return schedra::FormatNumbers(std::string_view(kind) == "write" ? u"書き込みに失敗しました(#%01d)"
                                                                    : u"読み込みに失敗しました(#%01d)",
                                  {code});
}

TEST_F(PlanworkSnapshot, APartThatCannotBeWrittenShowsItsNumber)
{
    // The meta form's default form, whose snapshot is its meta form's stream.
    auto doc = sample_document();
    ASSERT_EQ(doc->put_Form(ComPtr<IUnknown>(default_print_form().get()).get()), S_OK);
    const auto fields = expected_fields(doc.get(), 13, true);
    struct Case {
        const char* field;
        int code;  // 0: no message
    };
    const Case cases[] = {{"draw attributes", 1}, {"template", 2}, {"time scale", 3}, {"items", 4},
                          {"layers", 5},          {"form", 0},     {"ranges", 7},     {"sub-items", 8},
                          {"sheet", 9},           {"name", 0},     {"outlines", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ui_->boxes.clear();
        auto out = MemStream::make();
        out->room = offset_of(fields, c.field);
        EXPECT_TRUE(FAILED(backup(doc.get())->bkoSave(out.get(), 0)));
        if (c.code)
            ASSERT_EQ(ui_->boxes.size(), 1u) << "one message";
        else
            EXPECT_TRUE(ui_->boxes.empty());
        if (c.code) { EXPECT_EQ(ui_->boxes[0].text, snapshot_message("write", c.code)); }
    }
}

TEST_F(PlanworkSnapshot, ASnapshotThatCannotBeReadShowsItsNumberAndLeavesTheDocumentAsItWas)
{
    auto source = sample_document();
    const auto fields = expected_fields(source.get(), 13, true);
    const Bytes bytes = joined(fields);

    auto doc = sample_document();
    add_layer(doc.get());
    doc->put_Name(bstr("元の工事").get());
    // Once restored, a project's snapshot is stable (the project template has learnt its name).
    ASSERT_EQ(restore(doc.get(), snapshot(doc.get())), S_OK);
    impl(doc.get())->set_modified(true);
    const Bytes before = snapshot(doc.get());

    struct Case {
        const char* field;  // the stream ends where this field starts
        int code;           // 0: no message
    };
    const Case cases[] = {{"draw attributes", 1},
                          {"template", 2},
                          {"time scale", 3},
                          {"items", 4},
                          {"layers", 5},
                          {"form", 7},
                          {"ranges", 7},
                          {"sub-items", 8},
                          {"sheet", 9},
                          {"page set mode", 10},
                          {"unit per page", 11},
                          {"current layer", 0},
                          {"name", 0},
                          {"colours", 0},
                          {"outlines", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ui_->boxes.clear();
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(offset_of(fields, c.field)));
        EXPECT_TRUE(FAILED(restore(doc.get(), cut)));
        if (c.code) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, snapshot_message("read", c.code));
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
        }
        EXPECT_EQ(snapshot(doc.get()), before);
        EXPECT_EQ(persist(doc.get())->IsDirty(), S_OK);
    }

    // A newer format is refused before anything is read.
    ui_->boxes.clear();
    Bytes newer = bytes;
    newer[0] = 14;
    EXPECT_EQ(restore(doc.get(), newer), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"新しいファイル形式です。\n最新版のプログラムを導入してください。");
    EXPECT_EQ(snapshot(doc.get()), before);
}

}  // namespace
}  // namespace schedra_test
