// The project document's JSON face: its whole form read back, the readings that fail and leave the
// project as it was, the requests with their status texts under the request lock, and the backup
// snapshots the undo engine keeps.
#include <common/json_forms.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <common/testing/json_same.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <future>
#include <memory>
#include <presetta/ids.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <stdexcept>

#include "common_node.h"
#include "module_state.h"
#include "planwork.h"
#include "planwork_json.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_layer.h"
#include "proj_outlines.h"
#include "real_form.h"
#include "sheet_rows.h"
#include "test_util.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using common::Json;

constexpr std::u16string_view kReadCaption = u"Json読込エラー";
constexpr std::u16string_view kNoDefaultForm = u"ファイルの読み込み時にエラーが発生しました(#007)";

// Two texts of a project are the same; where they differ the failure shows the JSON patch.
void expect_same_project(const std::string& got, const std::string& want)
{
    if (got == want) return;
    ADD_FAILURE() << "the project differs: " << Json::diff(Json::parse(want), Json::parse(got)).dump();
}

class PlanworkJsonTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        register_class(CLSID_Planwork, &platform::create_class_instance<schedra::CPlanwork>);
        register_class(CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>);
        register_class(CLSID_PrintRanges, &platform::create_class_instance<schedra::CPrintRanges>);
        register_class(CLSID_PrintRange, &platform::create_class_instance<schedra::CPrintRange>);
        register_class(CLSID_CommonNode, &platform::create_class_instance<schedra::CCommonNode>);
        register_class(CLSID_ProjOutlines, &platform::create_class_instance<schedra::CProjOutlines>);
        doc = project(3);
    }
    void TearDown() override
    {
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        doc = nullptr;
        SchedraTest::TearDown();
    }

    // A project without a system object: a print form, items "row 0" ... with a row each, the
    // first row with two texts of its own, and two layers, the first current. Its print form is
    // a real one with the tests' hooks.
    ComPtr<IPlanwork> project(int rows)
    {
        ComPtr<IPlanwork> d;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, d.put_void()), S_OK);
        docs_.push_back(d);
        d->put_ViewMode(1);
        EXPECT_EQ(d->Init(0), S_OK);
        auto* pw = impl(d.get());
        EXPECT_EQ(d.query<IQTimeScale>()->CreateFromDays(46000.0, 60, nullptr, nullptr, 0, 1), S_OK);
        pw->set_form(HookedForm::create().get(), nullptr);
        pw->BindFormClassObjects();
        auto items = d.query<IRostelDocument>();
        EXPECT_TRUE(items);
        items->Init(0);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        for (int i = 0; i < rows; ++i) {
            ComPtr<IRostel> item;
            EXPECT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            item->put_Name(bstr("row " + std::to_string(i)).get());
            root.query<IRostel>()->Add(item.get());
        }
        EXPECT_EQ(pw->InitNewSheet(), 1);
        if (rows > 0) pw->sheet().row(0)->texts = {u"工種", u"second"};
        ComPtr<IUnknown> second;
        d->AddLayer(0, 2, 7, 1, second.put());
        // Read once from its own text, as a project opened from a file: the settings that follow
        // from others (the template's term, the sheet's totals) are settled.
        EXPECT_EQ(set_json(d.get(), text_of(d.get())), S_OK);
        hook_form(d.get());
        pw->set_modified(false);
        return d;
    }
    static schedra::CPlanwork* impl(IPlanwork* d) { return static_cast<schedra::CPlanwork*>(d); }
    // The document's print form as a hooked real form: a reading makes a plain real form, which
    // gives way to a hooked one carrying the same JSON.
    static HookedForm* hook_form(IPlanwork* d)
    {
        ComPtr<IUnknown> form;
        d->get_Form(form.put());
        if (auto* hooked = HookedForm::of(form.get())) return hooked;
        auto hooked = HookedForm::create();
        platform::Bstr text;
        if (auto j = form ? form.query<IQJson>() : ComPtr<IQJson>()) {
            EXPECT_EQ(j->GetJson(text.put()), S_OK);
            EXPECT_EQ(hooked.query<IQJson>()->SetJson(text.get()), S_OK);
        }
        impl(d)->set_form(hooked.get(), nullptr);
        impl(d)->BindFormClassObjects();
        return HookedForm::of(hooked.get());
    }
    static ComPtr<IUnknown> form_of(IPlanwork* d)
    {
        ComPtr<IUnknown> form;
        d->get_Form(form.put());
        return form;
    }
    static ComPtr<IQJson> face(IPlanwork* d) { return ComPtr<IPlanwork>(d).query<IQJson>(); }
    static std::string text_of(IPlanwork* d) { return common::testing::json_of(face(d).get()); }
    static Json json_of(IPlanwork* d) { return Json::parse(text_of(d)); }
    static HRESULT set_json(IPlanwork* d, const std::string& text) { return face(d)->SetJson(bstr(text).get()); }
    static std::pair<HRESULT, std::u16string> post(IPlanwork* d, const char* key, const std::string& text)
    {
        platform::Bstr status;
        const HRESULT hr = face(d)->Post(bstr(key).get(), bstr(text).get(), status.put());
        return {hr, std::u16string(status.view())};
    }
    static std::pair<HRESULT, std::string> get(IPlanwork* d, const char* key)
    {
        platform::Bstr text, status;
        const HRESULT hr = face(d)->Get(bstr(key).get(), text.put(), status.put());
        return {hr, text.get() ? common::BstrToUtf8(text.get()) : std::string("<none>")};
    }
    static ComPtr<IUnknown> part(IUnknown* d, REFIID iid)
    {
        ComPtr<IUnknown> p;
        d->QueryInterface(iid, p.put_void());
        return p;
    }
    static SHORT layer_count(IPlanwork* d)
    {
        SHORT n = 0;
        part(d, IID_IProjLayers).query<IProjLayers>()->get_Count(&n);
        return n;
    }
    static SHORT row_count(IPlanwork* d) { return impl(d)->sheet().row_count(); }
    static std::vector<std::u16string> row_texts(IPlanwork* d, LONG row) { return impl(d)->sheet().row(row)->texts; }
    // The project's text with the element `insert` put first in the first layer's list named by
    // `at` ("acts\":[").
    static std::string in_list(const Json& j, const std::string& at, const std::string& insert)
    {
        std::string text = j.dump();
        const auto layers = text.find("\"layers\":[");
        const auto list = text.find(at, layers);
        EXPECT_NE(list, std::string::npos);
        const auto first = list + at.size();
        return text.insert(first, text[first] == ']' ? insert : insert + ",");
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& box : ui_->boxes)
            out.push_back(box.text);
        return out;
    }

    ComPtr<IPlanwork> doc;

private:
    std::vector<ComPtr<IPlanwork>> docs_;
};

TEST_F(PlanworkJsonTest, TheWrittenProjectReadsBackToTheSameText)
{
    doc->put_IsCritical(1);
    doc->put_Name(bstr("工程表 A").get());
    doc->put_PrintHeaderPosition(1);
    impl(doc.get())->sheet().row(1)->hidden = 1;
    // The first reading hands the new name on to the project template as well.
    ASSERT_EQ(set_json(doc.get(), text_of(doc.get())), S_OK);
    const std::string first = text_of(doc.get());

    // Compact, members sorted by key, text outside ASCII as its UTF-8 bytes.
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_EQ(first.find(' '), first.find("工程表 A") + std::string("工程表").size());
    EXPECT_LT(first.find("\"actColor\""), first.find("\"version\""));
    const Json j = Json::parse(first);
    EXPECT_FALSE(j.contains("sysquote"));
    for (const char* flag : {"is_object", "is_sysquote", "is_extjson"})
        EXPECT_TRUE(same_json(j.at(flag), false)) << flag;
    EXPECT_TRUE(same_json(j.at("version"), "1.0"));
    EXPECT_EQ(j.at("layers").size(), 2u);
    EXPECT_TRUE(same_json(j.at("curLayer"), 0u));
    EXPECT_EQ(j.at("sheetDC").at("recItems").size(), 3u);

    const auto old_form = part(doc.get(), schedra::kIidTablonDocument);
    ASSERT_EQ(set_json(doc.get(), first), S_OK);
    expect_same_project(text_of(doc.get()), first);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(layer_count(doc.get()), 2);
    EXPECT_EQ(row_texts(doc.get(), 0), (std::vector<std::u16string>{u"工種", u"second"}));
    LONG critical = 0;
    doc->get_IsCritical(&critical);
    EXPECT_EQ(critical, 1);
    // The new print form is bound to the document; the old one was let go.
    EXPECT_EQ(form_host(old_form.get()), nullptr);
    const auto new_form = part(doc.get(), schedra::kIidTablonDocument);
    ASSERT_TRUE(new_form);
    EXPECT_NE(new_form.get(), old_form.get());
    EXPECT_EQ(form_host(new_form.get()), part(doc.get(), IID_IUnknown).get());
}

// A reading that fails leaves the project as it was, whatever the reading had replaced.
TEST_F(PlanworkJsonTest, AFailedReadingLeavesTheProjectAsItWasAndSaysWhichMember)
{
    struct Case {
        const char* name;
        std::function<std::string(Json)> text;
        std::vector<std::u16string> boxes;
    };
    const auto with = [](const char* key, Json value) {
        return [key, value](Json j) { return (j[key] = value, j.dump()); };
    };
    const Case cases[] = {
        {"no JSON", [](Json) { return std::string("{\"version\":"); }, {}},
        {"empty object", [](Json) { return std::string("{}"); }, {}},
        {"no item document", [](Json j) { return (j.erase("wbs"), j.dump()); }, {}},
        {"null sheet", with("sheetDC", nullptr), {}},
        {"layer refused", with("layers", Json::array({5})), {u"layers"}},
        {"sheet without rows", [](Json j) { return (j["sheetDC"].erase("recItems"), j.dump()); }, {u"sheetDC"}},
        {"print form refused", with("form", Json::array({1})), {std::u16string(kNoDefaultForm)}},
        // A layer's lists are read element by element, yet a text that does not parse is still
        // refused before anything changes.
        {"a node list that does not parse", [](Json j) { return in_list(j, "\"nodes\":[", "{\"x\":}"); }, {}},
        {"an activity of no finite number", [](Json j) { return in_list(j, "\"acts\":[", "1e400"); }, {}},
        {"an activity refused", [](Json j) { return in_list(j, "\"acts\":[", "{\"id\":1}"); }, {u"layers"}},
    };
    const Json base = json_of(doc.get());
    // The project is put back from its snapshot stream, or from its JSON form when the snapshot
    // cannot be written. A long text is read on a worker thread while the project is kept: the
    // white space in front makes one of these texts long.
    const std::string long_space(70000, ' ');
    for (const bool long_text : {false, true})
    for (const bool snapshot : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (snapshot ? "" : ", no snapshot") +
                     (long_text ? ", long text" : ""));
        hook_form(doc.get())->refuse_snapshot = !snapshot;
        ui_->boxes.clear();
        const std::string before = text_of(doc.get());
        const auto layers = part(doc.get(), IID_IProjLayers);
        const auto form = part(doc.get(), schedra::kIidTablonDocument);
        const auto engine = part(doc.get(), IID_IQCmdProc);
        EXPECT_EQ(set_json(doc.get(), (long_text ? long_space : std::string()) + c.text(base)), E_FAIL);
        EXPECT_EQ(box_texts(), c.boxes);
        for (const auto& box : ui_->boxes)
            if (box.text != kNoDefaultForm) { EXPECT_EQ(box.caption, kReadCaption); }
        expect_same_project(text_of(doc.get()), before);
        EXPECT_EQ(part(doc.get(), schedra::kIidTablonDocument).get(), form.get());
        EXPECT_EQ(part(doc.get(), IID_IQCmdProc).get(), engine.get());
        if (c.boxes.empty()) { EXPECT_EQ(part(doc.get(), IID_IProjLayers).get(), layers.get()); }
        EXPECT_FALSE(impl(doc.get())->modified());
    }
    EXPECT_EQ(form_host(form_of(doc.get()).get()), part(doc.get(), IID_IUnknown).get());
    // The same long text that reads is the project.
    hook_form(doc.get())->refuse_snapshot = false;
    const std::string before = text_of(doc.get());
    EXPECT_EQ(set_json(doc.get(), long_space + before), S_OK);
    expect_same_project(text_of(doc.get()), before);
}

// A backup that fails part of the way leaves the project as it was: the layers the backup had alike
// with it, kept, and those it read anew.
TEST_F(PlanworkJsonTest, AFailedBackupLeavesTheProjectAsItWas)
{
    const Json backup = Json::parse(get(doc.get(), "jsonbackup").second);
    struct Case {
        const char* name;
        std::string text;
    };
    Json no_rows = backup;
    no_rows["sheetDC"].erase("recItems");
    Json recoloured = no_rows;
    recoloured["layers"][0]["color"] = backup["layers"][1]["color"] == 1 ? 2 : 1;
    const Case cases[] = {
        {"the sheet without rows, every layer alike", no_rows.dump()},
        {"the sheet without rows, the first layer read anew", recoloured.dump()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->put_IsCritical(1);
        impl(doc.get())->set_modified(false);
        const std::string before = text_of(doc.get());
        EXPECT_EQ(post(doc.get(), "jsonbackup", c.text).first, E_FAIL);
        expect_same_project(text_of(doc.get()), before);
        EXPECT_FALSE(impl(doc.get())->modified());
        LONG critical = 0;
        doc->get_IsCritical(&critical);
        EXPECT_EQ(critical, 1);
        // The project reads its own backup again.
        EXPECT_EQ(post(doc.get(), "jsonbackup", backup.dump()).first, S_OK);
    }
}

// The critical-path switch is not in the project's snapshot, yet a failed reading puts it back
// too (the reading starts by renewing the project, which turns it off).
TEST_F(PlanworkJsonTest, AFailedReadingKeepsTheCriticalPathSwitch)
{
    Json j = json_of(doc.get());
    j["layers"] = Json::array({5});
    for (const bool snapshot : {true, false}) {
        hook_form(doc.get())->refuse_snapshot = !snapshot;
        doc->put_IsCritical(1);
        ui_->boxes.clear();
        EXPECT_EQ(set_json(doc.get(), j.dump()), E_FAIL);
        LONG critical = 0;
        doc->get_IsCritical(&critical);
        EXPECT_EQ(critical, 1) << (snapshot ? "snapshot" : "no snapshot");
    }
}

TEST_F(PlanworkJsonTest, ReadingTakesTheDefaultsAndDropsRowsItCannotPlace)
{
    Json j = json_of(doc.get());
    // A page set forced onto units unless said otherwise; the node radius goes to the drawing
    // attributes only when it is 1 or more.
    j["property"].erase("is_forceunit");
    j["property"]["page_set"] = 1;
    j["property"]["noderad"] = 0;
    j["draw_attr"]["rad"] = 4;
    auto& rows = j["sheetDC"]["recItems"];
    rows[0]["strdata"] = Json::array({Json{{"str", "A"}}, Json{{"id", 1}, {"str", "B"}}, Json{{"id", -1}, {"str", "C"}}});
    rows[1]["pos"] = -1;
    rows[2].erase("value");
    ASSERT_EQ(set_json(doc.get(), j.dump()), S_OK);
    SHORT mode = 0;
    doc->get_PageSetMode(&mode);
    EXPECT_EQ(mode, 3);
    SHORT attr_radius = 0, radius = -1;
    part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>()->get_NodeRadius(&attr_radius);
    doc->get_NodeRadius(&radius);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(attr_radius, 4);
    ASSERT_EQ(row_count(doc.get()), 1);
    EXPECT_EQ(row_texts(doc.get(), 0), std::vector<std::u16string>{u"B"});

    j["property"]["noderad"] = 7;
    j["property"]["is_forceunit"] = true;
    j["property"]["is_forceunitleft"] = true;
    ASSERT_EQ(set_json(doc.get(), j.dump()), S_OK);
    part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>()->get_NodeRadius(&attr_radius);
    doc->get_PageSetMode(&mode);
    EXPECT_EQ(attr_radius, 7);
    EXPECT_EQ(mode, 4);
}

TEST_F(PlanworkJsonTest, ABackupRestoresIntoTheSamePartsAndItsPrintFormOnlyWhereTheFormChanged)
{
    const auto [got, backup] = get(doc.get(), "jsonbackup");
    ASSERT_EQ(got, S_OK);
    const Json b = Json::parse(backup);
    for (const char* member : {"item_fields", "calset", "sysquote", "layers"})
        EXPECT_TRUE(b.contains(member)) << member;
    const std::string whole = text_of(doc.get());
    const auto layers = part(doc.get(), IID_IProjLayers);
    doc->put_IsCritical(1);
    ComPtr<IDispatch> second;
    layers.query<IProjLayers>()->Item(1, second.put());
    ASSERT_EQ(doc->DeleteLayer(second.get(), 0), S_OK);
    ASSERT_EQ(layer_count(doc.get()), 1);
    ASSERT_EQ(form_face(form_of(doc.get()).get())->put_PaperWidth(3640), S_OK);

    EXPECT_EQ(post(doc.get(), "jsonbackup", backup),
              std::make_pair(S_OK, std::u16string(u"POST-[jsonbackup]処理が正常に実行されました(Velta-X64)")));
    LONG critical = 1;
    doc->get_IsCritical(&critical);
    EXPECT_EQ(critical, 0);
    EXPECT_EQ(part(doc.get(), IID_IProjLayers).get(), layers.get());
    EXPECT_EQ(layer_count(doc.get()), 2);
    // The form had changed since the backup (an undo back over a print-form edit): it comes back.
    EXPECT_EQ(form_paper_width(form_of(doc.get()).get()), 2970);
    expect_same_project(text_of(doc.get()), whole);
    // A backup with the form as it is keeps the form object itself.
    const auto form = form_of(doc.get());
    ComPtr<IDispatch> restored;
    layers.query<IProjLayers>()->Item(1, restored.put());
    ASSERT_EQ(doc->DeleteLayer(restored.get(), 0), S_OK);
    EXPECT_EQ(post(doc.get(), "jsonbackup", backup).first, S_OK);
    EXPECT_EQ(form_of(doc.get()).get(), form.get());
    EXPECT_EQ(layer_count(doc.get()), 2);
    // The layer numbers are those of the restored layers again.
    SHORT first_id = 0;
    ComPtr<IDispatch> first;
    layers.query<IProjLayers>()->Item(0, first.put());
    first.query<IProjLayer>()->get_LayerID(&first_id);
    EXPECT_TRUE(impl(doc.get())->layer_ids().Lookup(static_cast<std::uint16_t>(first_id)));
    // A long backup text (here long by its white space) is read on a worker thread while the
    // project is kept: cut short it fails and changes nothing, whole it restores.
    const std::string long_space(70000, ' ');
    const std::string kept = text_of(doc.get());
    EXPECT_EQ(post(doc.get(), "jsonbackup", long_space + backup.substr(0, backup.size() - 1)).first, E_FAIL);
    expect_same_project(text_of(doc.get()), kept);
    EXPECT_EQ(post(doc.get(), "jsonbackup", long_space + backup).first, S_OK);
    expect_same_project(text_of(doc.get()), kept);
}

TEST_F(PlanworkJsonTest, ABackupBringsTheRowsToItsOwnNumber)
{
    Json b = Json::parse(get(doc.get(), "jsonbackup").second);
    auto& rows = b["sheetDC"]["recItems"];
    rows[0]["strdata"] = Json::array({Json{{"id", 1}, {"str", "only"}}});
    rows.erase(2);
    ASSERT_EQ(post(doc.get(), "jsonbackup", b.dump()).first, S_OK);
    ASSERT_EQ(row_count(doc.get()), 2);
    // The texts read replace the row's own rather than following them.
    EXPECT_EQ(row_texts(doc.get(), 0), std::vector<std::u16string>{u"only"});

    rows.push_back(rows[1]);
    rows.push_back(rows[1]);
    ASSERT_EQ(post(doc.get(), "jsonbackup", b.dump()).first, S_OK);
    EXPECT_EQ(row_count(doc.get()), 4);
}

TEST_F(PlanworkJsonTest, ExtensionDataIsReadOnlyUnderTheTopLevelFlag)
{
    ASSERT_EQ(doc->put_Sysquote(member(3)->controlling_unknown()), S_OK);
    const auto ext_value = [&] {
        ComPtr<IUnknown> ext;
        doc->get_Sysquote(ext.put());
        SHORT v = -1;
        ext.query<ITestMember>()->get_Value(&v);
        return v;
    };
    Json b = Json::parse(get(doc.get(), "jsonbackup").second);
    b["sysquote"] = Json{{"v", 7}};
    b["property"]["is_sysquote"] = true;
    ASSERT_EQ(post(doc.get(), "jsonbackup", b.dump()).first, S_OK);
    EXPECT_EQ(ext_value(), 3);
    b["is_sysquote"] = true;
    ASSERT_EQ(post(doc.get(), "jsonbackup", b.dump()).first, S_OK);
    EXPECT_EQ(ext_value(), 7);
    b["sysquote"] = Json{{"v", -1}};
    ui_->boxes.clear();
    EXPECT_EQ(post(doc.get(), "jsonbackup", b.dump()).first, E_FAIL);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"sysquote"});
    EXPECT_EQ(ext_value(), 7);
}

std::u16string doc_ok_text(const char* kind, const char* key)
{
    return common::Utf8ToU16(std::string(kind) + "-[" + key + "]処理が正常に実行されました(Velta-X64)");
}
std::u16string doc_failed_text(const char* kind, const char* key)
{
    return common::Utf8ToU16(std::string(kind) + "-[" + key + "]処理を実行中にエラーが発生しました(Velta-X64)");
}
const std::u16string kDocPostUndefined = u"POST処理で定義されていないクラスが指定されました(Velta-X64)";
const std::u16string kDocGetUndefined = u"GET処理で定義されていないクラスが指定されました(Velta-X64)";

// Get of the whole project written onto a caller's writer, after what the writer already holds:
// Get's text and status exactly. Every other class is left to Get.
TEST_F(PlanworkJsonTest, TheWholeProjectIsWrittenOntoTheCallersWriterAsGetAnswersIt)
{
    doc->put_Name(bstr("工程表 \"A\"").get());
    const auto q = face(doc.get());
    ComPtr<IQJsonRequestText> writes;
    ASSERT_EQ(doc->QueryInterface(IID_IQJsonRequestText, writes.put_void()), S_OK);
    platform::Bstr text, status;
    ASSERT_EQ(q->Get(bstr("all").get(), text.put(), status.put()), S_OK);
    std::u16string out = u"{\"data\":";
    common::JsonText16Writer writer(out);
    platform::Bstr written_status;
    ASSERT_EQ(writes->GetOnto(bstr("all").get(), &writer, written_status.put()), S_OK);
    EXPECT_EQ(out, u"{\"data\":" + std::u16string(text.view()));
    EXPECT_EQ(written_status.view(), status.view());
    for (const char* key : {"layers", "jsonbackup", "ALL", ""}) {
        SCOPED_TRACE(key);
        std::u16string none;
        common::JsonText16Writer none_writer(none);
        platform::Bstr none_status;
        EXPECT_EQ(writes->GetOnto(bstr(key).get(), &none_writer, none_status.put()), E_NOTIMPL);
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(PlanworkJsonTest, EveryRequestKeyAnswersItsStatusText)
{
    const auto q = face(doc.get());
    // Keys the document serves for Get, the parts' own and its inline ones; the current layer
    // has no current activity, node or comment and no current print range is set.
    std::vector<RequestCase> gets;
    for (const char* key : {"all", "draw_attr", "proj_temp", "timescale", "wbs", "layers", "cur_layer", "form",
                            "print_ranges", "subwbs", "sheetDC", "actFont", "itmFont", "calFont", "actColor",
                            "itmColor", "calColor", "property", "extjson", "outlines", "tline", "jsonbackup"})
        gets.push_back({key, false, S_OK, doc_ok_text("GET", key)});
    for (const char* key : {"layer", "act", "node", "cmt", "print_range", "cur_act", "cur_node", "cur_cmt", "cmts",
                            "cur_range"})
        gets.push_back({key, false, E_FAIL, doc_failed_text("GET", key)});
    for (const char* key : {"ALL", "Layers", "", "selected", "jsonbackup "})
        gets.push_back({key, false, E_FAIL, kDocGetUndefined});
    for (const RequestCase& c : gets)
        expect_requests(q.get(), "", {c});

    // Post keys with a text each of them takes.
    const std::string colour = R"({"r":10,"g":0,"b":0})";
    expect_requests(q.get(), colour,
                    {{"actColor", true, S_OK, doc_ok_text("POST", "actColor")},
                     {"itmColor", true, S_OK, doc_ok_text("POST", "itmColor")},
                     {"calColor", true, S_OK, doc_ok_text("POST", "calColor")},
                     {"actFont", true, S_OK, doc_ok_text("POST", "actFont")},
                     {"property", true, S_OK, doc_ok_text("POST", "property")},
                     {"form", true, E_FAIL, doc_failed_text("POST", "form")},
                     {"extjson", true, S_OK, doc_ok_text("POST", "extjson")},
                     {"all", true, E_FAIL, doc_failed_text("POST", "all")},
                     {"sheetDC", true, E_FAIL, doc_failed_text("POST", "sheetDC")},
                     {"jsonbackup", true, E_FAIL, doc_failed_text("POST", "jsonbackup")},
                     {"cur_range", true, E_FAIL, doc_failed_text("POST", "cur_range")},
                     {"cur_act", true, E_FAIL, doc_failed_text("POST", "cur_act")}});
    for (const char* key : {"layer", "act", "node", "cmt", "print_range"})
        expect_requests(q.get(), colour, {{key, true, E_FAIL, doc_failed_text("POST", key)}});
    // The print form takes a form's text (the colour above is none).
    expect_requests(q.get(), get(doc.get(), "form").second, {{"form", true, S_OK, doc_ok_text("POST", "form")}});
    for (const char* key : {"draw_attr", "proj_temp", "timescale", "wbs", "layers", "cur_layer", "ALL", "Form"})
        expect_requests(q.get(), colour, {{key, true, E_FAIL, kDocPostUndefined}});
    // A text that does not parse: the inline keys say so, the property key with its name.
    expect_requests(q.get(), "{",
                    {{"actColor", true, E_FAIL, u"POST処理中にJson変換ができませんでした(Velta-X64)"},
                     {"sheetDC", true, E_FAIL, u"POST処理中にJson変換ができませんでした(Velta-X64)"},
                     {"property", true, E_FAIL, u"POST-[property]処理中にJson変換ができませんでした(Velta-X64)"},
                     {"jsonbackup", true, E_FAIL, doc_failed_text("POST", "jsonbackup")},
                     {"all", true, E_FAIL, doc_failed_text("POST", "all")}});
}

TEST_F(PlanworkJsonTest, InlineRequestsChangeOnlyTheirMember)
{
    EXPECT_EQ(get(doc.get(), "extjson"), std::make_pair(S_OK, std::string("<none>")));
    const std::string sheet = get(doc.get(), "sheetDC").second;
    const Json before = json_of(doc.get());

    ASSERT_EQ(post(doc.get(), "actColor", R"({"r":10,"g":0,"b":0})").first, S_OK);
    OLE_COLOR colour = 0;
    doc->get_ActivityFontColor(&colour);
    EXPECT_EQ(colour, 10u);
    ASSERT_EQ(post(doc.get(), "actColor", R"({"r":10})").first, S_OK);  // a colour without all three is black
    doc->get_ActivityFontColor(&colour);
    EXPECT_EQ(colour, 0u);
    ASSERT_EQ(post(doc.get(), "itmFont", R"({"face":"ＭＳ ゴシック","height":10.6})").first, S_OK);
    EXPECT_TRUE(same_json(Json::parse(get(doc.get(), "itmFont").second)["height"], 10u));
    ASSERT_EQ(post(doc.get(), "extjson", "not JSON {").first, S_OK);
    EXPECT_EQ(get(doc.get(), "extjson").second, "not JSON {");

    // A sheet without rows is refused whole.
    Json s = Json::parse(sheet);
    s.erase("recItems");
    s["pt0_x"] = 99;
    EXPECT_EQ(post(doc.get(), "sheetDC", s.dump()).first, E_FAIL);
    EXPECT_EQ(get(doc.get(), "sheetDC").second, sheet);

    Json after = json_of(doc.get());
    EXPECT_NE(after["itmFont"], before["itmFont"]);
    after["itmFont"] = before["itmFont"];
    EXPECT_TRUE(same_json(after, before));
    EXPECT_FALSE(impl(doc.get())->modified());
}

TEST_F(PlanworkJsonTest, APartCallingBackIntoTheDocumentHoldsTheOneLock)
{
    // The print form calls back into the document while the request holds the lock; another
    // thread cannot take the lock meanwhile.
    struct CallBack {
        bool other_thread_got_it = true;
        std::pair<HRESULT, std::string> inner;
    } seen;
    HookedForm* form = hook_form(doc.get());
    ASSERT_TRUE(form);
    form->on_post = [&] {
        seen.inner = get(doc.get(), "property");
        seen.other_thread_got_it = std::async(std::launch::async, [] {
                                       const bool got = schedra::ModuleRequestLock().try_lock();
                                       if (got) schedra::ModuleRequestLock().unlock();
                                       return got;
                                   }).get();
    };
    Json text = Json::parse(get(doc.get(), "form").second);
    text["sz_p_x"] = 3640;
    EXPECT_EQ(post(doc.get(), "form", text.dump()).first, S_OK);
    EXPECT_EQ(seen.inner.first, S_OK);
    EXPECT_FALSE(seen.other_thread_got_it);
    EXPECT_EQ(form_paper_width(form_of(doc.get()).get()), 3640);
    form->on_post = nullptr;
}

class PlanworkJsonUndoTest : public PlanworkJsonTest {
protected:
    ComPtr<IQCmdProc> engine() { return part(doc.get(), IID_IQCmdProc).query<IQCmdProc>(); }
    IUnknown* row_item(LONG row) { return impl(doc.get())->sheet().row(row)->item.get(); }
};

TEST_F(PlanworkJsonUndoTest, UndoAndRedoOverEditsGiveBackTheSameProject)
{
    auto e = engine();
    ASSERT_TRUE(e);
    e->ClearCommands();
    ASSERT_EQ(e->Commit(), S_OK);
    std::vector<std::string> states{text_of(doc.get())};
    // Each edit is one step; the row insert commits its own. The state kept for each is the one
    // the views see after the edit's notice has refreshed the layout.
    const std::function<void()> edits[] = {
        [&] {
            doc->put_IsCritical(1);
            e->Commit();
        },
        [&] {
            ComPtr<IUnknown> made;
            ASSERT_EQ(doc->InsertItemRec(row_item(1), made.put()), S_OK);
        },
        [&] {
            doc->put_PrintFooterPosition(1);
            e->Commit();
        },
        [&] {
            EXPECT_EQ(doc->DeleteItemRec(row_item(0)), S_OK);
            e->Commit();
        },
    };
    for (const auto& edit : edits) {
        edit();
        impl(doc.get())->RecalcSheetLayout();
        states.push_back(text_of(doc.get()));
    }
    ASSERT_EQ(json_of(doc.get())["sheetDC"]["recItems"].size(), 3u);
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_EQ(e->Undo(), S_OK) << i;
        expect_same_project(text_of(doc.get()), states[i]);
        // The rows and the item tree stay in step.
        EXPECT_EQ(json_of(doc.get())["wbs"]["children"].size(), static_cast<std::size_t>(row_count(doc.get())));
    }
    EXPECT_EQ(e->Undo(), S_FALSE);
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_EQ(e->Redo(), S_OK) << i;
        expect_same_project(text_of(doc.get()), states[i]);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

// A step taken back or forward makes anew only the layers it changed: the others stay the very
// objects they were (a layer of thousands of objects is most of what a step would read), and the
// project is the one of the history either way. The layers that stay are found from both ends of
// the list, so a layer added or deleted in front of them keeps them too.
TEST_F(PlanworkJsonUndoTest, AStepMakesAnewOnlyTheLayersItChanged)
{
    const auto layers = [&] {
        std::vector<ComPtr<IUnknown>> out;
        auto list = part(doc.get(), IID_IProjLayers).query<IProjLayers>();
        SHORT n = 0;
        list->get_Count(&n);
        for (SHORT i = 0; i < n; ++i) {
            ComPtr<IDispatch> item;
            list->Item(i, item.put());
            out.push_back(item.query<IUnknown>());
        }
        return out;
    };
    // Each edit is one step: a recolouring is committed here, adding and deleting commit their own.
    const auto recolour = [&](std::size_t at) {
        layers()[at].query<IProjLayer>()->put_Color(0x123456);
        engine()->Commit();
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        // For each layer after the undo: the place of the layer it still is before the undo, or -1.
        std::vector<int> undone;
    };
    const Case cases[] = {
        {"the second layer recoloured", [&] { recolour(1); }, {0, -1}},
        {"the first layer recoloured", [&] { recolour(0); }, {-1, 1}},
        {"a layer added", [&] { doc->AddLayer(0, 2, 7, 1, nullptr); }, {0, 1}},
        {"the second layer deleted", [&] { doc->DeleteLayer(layers()[1].get(), 1); }, {0, -1}},
    };
    for (const Case& c : cases) {
        auto e = engine();
        ASSERT_TRUE(e);
        e->ClearCommands();
        ASSERT_EQ(e->Commit(), S_OK);
        const std::string before = text_of(doc.get());
        c.edit();
        const std::string after = text_of(doc.get());
        ASSERT_NE(after, before) << c.what;

        const auto edited = layers();
        ASSERT_EQ(e->Undo(), S_OK) << c.what;
        expect_same_project(text_of(doc.get()), before);
        const auto undone = layers();
        ASSERT_EQ(undone.size(), c.undone.size()) << c.what;
        for (std::size_t i = 0; i < undone.size(); ++i) {
            if (c.undone[i] >= 0)
                EXPECT_EQ(undone[i].get(), edited[static_cast<std::size_t>(c.undone[i])].get()) << c.what << " " << i;
            else
                for (const auto& layer : edited)
                    EXPECT_NE(undone[i].get(), layer.get()) << c.what << " " << i;
        }
        // Forward again, the layers the undo kept stay once more.
        ASSERT_EQ(e->Redo(), S_OK) << c.what;
        expect_same_project(text_of(doc.get()), after);
        const auto redone = layers();
        for (std::size_t i = 0; i < undone.size(); ++i)
            if (c.undone[i] >= 0) {
                const auto& layer = undone[i];
                EXPECT_NE(std::find_if(redone.begin(), redone.end(), [&](const auto& l) { return l.get() == layer.get(); }),
                          redone.end())
                    << c.what << " " << i;
            }
        // Back to the start for the next case.
        ASSERT_EQ(e->Undo(), S_OK) << c.what;
        expect_same_project(text_of(doc.get()), before);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

// Item columns given to a project take their width from every print page at once, and with the
// item area open from the screen too: the project holds the figures a full layout gives, and an
// undo over a later edit gives them back.
class NewItemColumnsTest : public PlanworkJsonUndoTest, public ::testing::WithParamInterface<LONG> {};

TEST_P(NewItemColumnsTest, LayTheScreenAndThePrintPagesOutAtOnceAndUndoKeepsThem)
{
    const LONG expand = GetParam();
    auto* pw = impl(doc.get());
    const auto form = print_form_with_area({100, 500, 1500, 1800});
    ASSERT_TRUE(form);
    pw->set_form(form.get(), nullptr);
    pw->BindFormClassObjects();  // a form without a meta form: the project has no item columns
    pw->set_page_state(2, 0, -1, -1);
    doc->put_IsItemExpand(expand);
    pw->RecalcSheetLayout();
    const auto page_unit = [&] { return json_of(doc.get())["property"]["page_unit"].get<int>(); };
    const auto origin = [&] { return json_of(doc.get())["sheetDC"]["ptOrg_x"].get<int>(); };
    const int without_columns = page_unit();
    const int origin_without = origin();
    ASSERT_GT(without_columns, 0);

    ComPtr<IRostelFieldSet> fields;
    ASSERT_EQ(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                               fields.put_void()),
              S_OK);
    fields->SetDefault();
    LONG title = 0;
    fields->get_TitleLen(&title);
    ASSERT_GT(title, 0);
    ASSERT_EQ(doc->put_ItemFieldSetting(fields.get()), S_OK);
    const int with_columns = page_unit();
    EXPECT_LT(with_columns, without_columns);
    // The screen's item area takes the columns only while it is open.
    if (expand)
        EXPECT_GT(origin(), origin_without);
    else
        EXPECT_EQ(origin(), origin_without);
    const std::string laid_out = text_of(doc.get());
    pw->RecalcSheetLayout();
    expect_same_project(text_of(doc.get()), laid_out);

    auto e = engine();
    ASSERT_TRUE(e);
    e->ClearCommands();
    ASSERT_EQ(e->Commit(), S_OK);
    doc->put_IsCritical(1);
    ASSERT_EQ(e->Commit(), S_OK);
    ASSERT_EQ(e->Undo(), S_OK);
    expect_same_project(text_of(doc.get()), laid_out);
    EXPECT_EQ(page_unit(), with_columns);
}

INSTANTIATE_TEST_SUITE_P(ItemArea, NewItemColumnsTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Open" : "Closed"; });

TEST_F(PlanworkJsonUndoTest, ANewProjectLeavesOneHistoryEntryOfItself)
{
    ComPtr<IVeltaSystem> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void()),
              S_OK);
    ComPtr<IPlanwork> fresh;
    ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, fresh.put_void()), S_OK);
    ASSERT_EQ(fresh->InitOption(system.get()), S_OK);
    auto e = part(fresh.get(), IID_IQCmdProc).query<IQCmdProc>();
    ASSERT_TRUE(e);
    LONG can = 1;
    e->CanUndo(&can);
    EXPECT_EQ(can, 0);
    e->CanRedo(&can);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(layer_count(fresh.get()), 1);
    const std::string made = text_of(fresh.get());
    // The one entry is the new project: an edit undone gives it back.
    fresh->put_IsCritical(1);
    ASSERT_EQ(e->Commit(), S_OK);
    e->CanUndo(&can);
    EXPECT_EQ(can, 1);
    EXPECT_TRUE(SUCCEEDED(e->Undo()));  // an entry of the whole project answers S_FALSE
    expect_same_project(text_of(fresh.get()), made);
    e->CanUndo(&can);
    EXPECT_EQ(can, 0);
    fresh->Init(1);
}

// The project's text and its backup's are written straight as text; their values, made from the
// same descriptions, dump to the same bytes: with a row's own font and colour, row texts that need
// escapes and a name outside ASCII.
TEST_F(PlanworkJsonTest, TheTextsAreTheirValuesWritten)
{
    auto* pw = impl(doc.get());
    pw->sheet().row(1)->texts = {u"tab\there", u"\"引用\" ①", std::u16string(1, u'\x1f')};
    pw->sheet().row(2)->font.attach(common::JsonToFont(Json{{"face", "ＭＳ ゴシック"}, {"height", 9}}));
    pw->sheet().row(2)->font_color = 0x123456;
    doc->put_Name(bstr("工程表 \"B\"\\").get());

    const std::string text = text_of(doc.get());
    EXPECT_EQ(text, schedra::PlanworkJson::write_document(*pw).dump());
    const auto [got, backup] = get(doc.get(), "jsonbackup");
    ASSERT_EQ(got, S_OK);
    EXPECT_EQ(backup, schedra::PlanworkJson::write_backup(*pw).dump());
    for (const std::string& t : {text, backup})
        EXPECT_EQ(Json::parse(t).dump(), t);
    EXPECT_TRUE(Json::parse(text)["sheetDC"]["recItems"][2]["font"].is_object());
}


// A long text is read on a worker while the project is kept; whichever side ends up reading it
// (the worker, or this thread when the worker has not begun or is not done), the value is the text's, and a
// keeping that fails returns only once nothing reads the caller's text any more.
TEST(PlanworkJsonText, ALongTextIsReadBesideTheKeepingByWhicheverSideTakesIt)
{
    std::u16string long_text = u"{\"name\":\"";
    long_text.append(std::size_t{1} << 17, u'x');
    long_text += u"\",\"value\":[1,2.5,\"三\"]}";
    const Json expected = Json::parse(common::ToUtf8(long_text));
    for (int i = 0; i < 20; ++i) {
        platform::Bstr text(long_text);
        bool kept = false;
        const Json j = schedra::PlanworkJson::parse_text_while(text.get(), [&] { kept = true; });
        EXPECT_TRUE(kept);
        EXPECT_TRUE(same_json(j, expected));
    }
    // A project's text of many layers' lists: a worker still reading when the keeping is done
    // leaves the reading to this thread, which reads the same value.
    std::u16string layers = u"{\"layers\":[";
    for (int layer = 0; layer < 200; ++layer) {
        layers += layer ? u",{\"acts\":[" : u"{\"acts\":[";
        for (int act = 0; act < 200; ++act)
            layers += act ? u",{\"id\":7,\"name\":\"掘削\"}" : u"{\"id\":7,\"name\":\"掘削\"}";
        layers += u"],\"nodes\":[]}";
    }
    layers += u"],\"name\":\"工程\"}";
    for (int i = 0; i < 20; ++i) {
        platform::Bstr text(layers);
        const Json j = schedra::PlanworkJson::parse_text_while(text.get(), [] {});
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j.value("name", ""), "工程");
        ASSERT_EQ(j["layers"].size(), 200u);
        for (const Json& layer : j["layers"])
            EXPECT_EQ(common::JsonElementCount(layer["acts"]), 200u);
    }
    for (int i = 0; i < 20; ++i) {
        auto text = std::make_unique<platform::Bstr>(long_text);
        EXPECT_THROW(schedra::PlanworkJson::parse_text_while(text->get(), [] { throw std::runtime_error("kept"); }),
                     std::runtime_error);
        text.reset();
    }
}

}  // namespace
}  // namespace schedra_test
