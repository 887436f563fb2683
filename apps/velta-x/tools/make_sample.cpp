// Writes the sample project the editor opens on a first look (data/samples/sample.veltax): the
// schedule of a three-storey building over four months, as a planner would draw it. Each trade
// group is a layer of its own and keeps to its own item rows, so no layer draws over another;
// every activity's work equals its duration; the frame's layer shows a progress line in late
// May, with the activities before it done and those across it partly done; a few comments note what the site
// must watch. Every third activity of each layer carries its resources in its JSON extension (workers for the
// whole activity, spread over its days, and on every other one a machine for each day), so that
// the resource graph has something to sum. The project carries the default project print form (the meta form's
// sixteen elements). The project is saved through the editor document's own native save.
//
//   veltax_make_sample <output path> [--outlines]
//
// With --outlines the project also gets three outlines, one per main phase (the outline pane's
// test project, apps/velta-x/tests/data/pane_outlines.veltax).
#include <platform/com/com_ptr.h>
#include <platform/text/convert.h>

#include <calrest/imasterlib.h>
#include <calrest/iymaster.h>
#include <chronoruler/iqtimescale.h>
#include <common/first_start.h>
#include <common/json_face.h>
#include <nlohmann/json.hpp>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojoutlines.h>
#include <schedra/iqsheetdc.h>
#include <sysquote/iqsysclass.h>
#include <templex/ids.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "by_name.h"
#include "planwork.h"
#include "project_gen.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_comment.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "velta_doc.h"
#include "velta_strings.h"

namespace {

using platform::ComPtr;

constexpr DATE kFirstDay = 46113.0;  // 2026-04-01
constexpr int kDays = 122;           // April to July
constexpr LONG kProgressColumn = 50;  // 2026-05-21
constexpr LONG kNodeSub = 2;          // the middle of the four row units: names above, dates below

// The item rows, top to bottom.
enum Row : SHORT {
    kTemporary,
    kEarthwork,
    kFoundation,
    kFrame1F,
    kFrame2F,
    kFrame3F,
    kRoof,
    kElectric,
    kPlumbing,
    kAirCon,
    kExterior,
    kInterior1F,
    kInterior2F,
    kInterior3F,
    kSiteWork,
    kInspection,
    kRowCount
};
constexpr const char16_t* kRowNames[kRowCount] = {
    u"仮設工事", u"土工事",   u"基礎工事", u"躯体工事 1F", u"躯体工事 2F", u"躯体工事 3F", u"屋根工事", u"電気設備",
    u"給排水設備", u"空調設備", u"外装工事", u"内装工事 1F", u"内装工事 2F", u"内装工事 3F", u"外構工事", u"検査",
};

// One activity of a chain: its name and its duration in days (0 draws a dotted dummy).
struct Step {
    const char16_t* name;
    LONG days;
};

template <typename I> ComPtr<I> face(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// Hands the object's reference to the list, which adopts it.
template <typename List> bool adopt(List* list, IUnknown* object)
{
    object->AddRef();
    if (list->Add(schedra::ObjectArg(object)) == S_OK) return true;
    object->Release();
    return false;
}

// Draws one layer's network: nodes at (column, row), chains of activities between them and
// dummies that tie the rows together.
class LayerDrawer {
public:
    explicit LayerDrawer(IProjLayer* layer) : layer_(layer)
    {
        ComPtr<IUnknown> list;
        layer->get_Nodes(list.put());
        nodes_ = face<IProjNodes>(list.get());
        list = nullptr;
        layer->get_Activities(list.put());
        acts_ = face<IProjActs>(list.get());
        list = nullptr;
        layer->get_Comments(list.put());
        comments_ = face<IProjComments>(list.get());
        ok_ = nodes_ && acts_ && comments_;
    }

    bool ok() const { return ok_; }
    int activities() const { return activities_; }
    int comments() const { return comments_made_; }

    // The node at the place, made when there is none yet.
    schedra::CProjNode* node(LONG column, SHORT row)
    {
        for (const Placed& p : placed_)
            if (p.column == column && p.row == row) return p.node.get();
        auto made = schedra::CProjNode::make();
        if (!made || FAILED(made->InitFromID(layer_, column, row, kNodeSub)) ||
            !adopt(nodes_.get(), made->controlling_unknown())) {
            ok_ = false;
            return nullptr;
        }
        placed_.push_back({column, row, made});
        return made.get();
    }

    // The chain of steps from the column along the row; answers the column it ends at.
    LONG chain(SHORT row, LONG column, std::initializer_list<Step> steps)
    {
        for (const Step& step : steps) {
            const LONG to = column + std::max<LONG>(step.days, 1);
            act(column, row, to, row, step);
            column = to;
        }
        return column;
    }

    // A dotted dummy from one node to another (the rows' order of work).
    void tie(LONG from_column, SHORT from_row, LONG to_column, SHORT to_row)
    {
        act(from_column, from_row, to_column, to_row, Step{nullptr, 0});
    }

    void comment(SHORT row, LONG from, LONG to, const char16_t* text)
    {
        auto made = schedra::CProjComment::make();
        if (!made || FAILED(made->InitFromID(layer_, from, to, row))) {
            ok_ = false;
            return;
        }
        made->put_Text(platform::Bstr(text).get());
        if (!adopt(comments_.get(), made->controlling_unknown())) {
            ok_ = false;
            return;
        }
        ++comments_made_;
    }

private:
    struct Placed {
        LONG column;
        SHORT row;
        ComPtr<schedra::CProjNode> node;
    };

    void act(LONG from_column, SHORT from_row, LONG to_column, SHORT to_row, const Step& step)
    {
        schedra::CProjNode* from = node(from_column, from_row);
        schedra::CProjNode* to = node(to_column, to_row);
        auto made = schedra::CProjAct::make();
        if (!from || !to || !made ||
            FAILED(made->InitFromNode(layer_, from->controlling_unknown(), to->controlling_unknown()))) {
            ok_ = false;
            return;
        }
        if (!step.name) {
            // A dummy carries no work, so the progress line passes it by.
            made->put_LineStyle(1);
            made->put_Work(0);
        } else {
            made->put_Name(platform::Bstr(step.name).get());
            const LONG days = to_column - from_column;
            made->put_Work(days);
            // Done before the progress line, partly done across it, not begun after it.
            SHORT ratio = 0;
            if (to_column <= kProgressColumn)
                ratio = 100;
            else if (from_column < kProgressColumn)
                ratio = static_cast<SHORT>(std::clamp<LONG>(100 * (kProgressColumn - from_column) / days, 1, 99));
            made->put_Ratio(ratio);
            ++activities_;
        }
        if (!adopt(acts_.get(), made->controlling_unknown())) ok_ = false;
        if (step.name && activities_ % 3 == 1) give_resources(made->controlling_unknown(), to_column - from_column);
    }

    void give_resources(IUnknown* act, LONG days)
    {
        auto json = face<IQJson>(act);
        platform::Bstr text;
        if (!json || FAILED(json->GetJson(text.put())) || !text.get()) {
            ok_ = false;
            return;
        }
        nlohmann::json form = nlohmann::json::parse(platform::utf16_to_utf8(text.view()), nullptr, false);
        if (!form.is_object()) {
            ok_ = false;
            return;
        }
        nlohmann::json resources = nlohmann::json::array();
        resources.push_back({{"name", "作業員"}, {"price", 18000}, {"volume", 3 * days}, {"is_daily", true}});
        if (++resourced_ % 2 == 0) resources.push_back({{"name", "重機"}, {"price", 45000}, {"volume", 1}});
        form["is_extjson"] = true;
        form["extjson"] = {{"resources", resources}};
        if (FAILED(json->SetJson(platform::Bstr(platform::utf8_to_utf16(form.dump())).get()))) ok_ = false;
    }

    IProjLayer* layer_;
    ComPtr<IProjNodes> nodes_;
    ComPtr<IProjActs> acts_;
    ComPtr<IProjComments> comments_;
    std::vector<Placed> placed_;
    int activities_ = 0;
    int resourced_ = 0;
    int comments_made_ = 0;
    bool ok_ = false;
};

// Site set-up, earthwork and foundations.
void draw_groundwork(LayerDrawer& d)
{
    const LONG ready = d.chain(kTemporary, 0, {{u"準備工事", 4}, {u"仮囲い", 4}, {u"仮設電気", 3}});
    // The scaffold goes up with the frame: the row waits for it.
    d.tie(ready, kTemporary, 36, kTemporary);
    d.chain(kTemporary, 36, {{u"外部足場組立", 8}});
    d.tie(8, kTemporary, 8, kEarthwork);
    const LONG dug = d.chain(kEarthwork, 8, {{u"根切り", 7}, {u"捨てコン", 3}});
    d.tie(dug, kEarthwork, dug, kFoundation);
    d.chain(kFoundation, dug, {{u"基礎配筋", 6}, {u"型枠", 4}, {u"打設", 2}, {u"養生", 4}, {u"埋戻し", 3}});
    d.comment(kEarthwork, 24, 40, u"地耐力試験 4/27");
}

// The frame floor by floor, then the roof.
void draw_frame(LayerDrawer& d)
{
    LONG at = 37;
    for (const SHORT floor : {kFrame1F, kFrame2F, kFrame3F}) {
        if (floor != kFrame1F) d.tie(at, static_cast<SHORT>(floor - 1), at, floor);
        at = d.chain(floor, at, {{u"柱・壁配筋", 5}, {u"型枠", 5}, {u"床・打設", 4}});
    }
    d.tie(at, kFrame3F, at, kRoof);
    d.chain(kRoof, at, {{u"屋根下地", 3}, {u"屋上防水", 6}, {u"笠木・ドレン", 3}});
    d.comment(kRoof, 40, 70, u"各階打設後 4週強度を確認");
}

// Services, floor by floor behind the frame.
void draw_services(LayerDrawer& d)
{
    const LONG e = d.chain(kElectric, 52, {{u"1F配管", 6}, {u"2F配管", 6}, {u"3F配管", 6}});
    d.chain(kElectric, e + 12, {{u"幹線・盤", 6}, {u"器具付け", 5}, {u"受電", 2}});
    d.tie(52, kElectric, 52, kPlumbing);
    const LONG p = d.chain(kPlumbing, 52, {{u"1F配管", 5}, {u"2F配管", 5}, {u"3F配管", 5}});
    d.chain(kPlumbing, p + 26, {{u"衛生器具", 6}});
    d.tie(70, kElectric, 70, kAirCon);
    d.chain(kAirCon, 70, {{u"ダクト・配管", 12}, {u"機器据付", 6}, {u"試運転調整", 5}});
    d.comment(kAirCon, 40, 66, u"施工図承認 5月末");
}

// The exterior, the fit-out floor by floor (each floor starts once the boards of the floor below
// are up), the site and the inspections.
void draw_finishes(LayerDrawer& d)
{
    const LONG skin =
        d.chain(kExterior, 70, {{u"サッシ取付", 5}, {u"外壁下地", 5}, {u"外壁仕上", 7}, {u"シーリング", 3}});
    d.tie(skin, kExterior, skin, kSiteWork);
    const LONG site = d.chain(kSiteWork, skin, {{u"足場解体", 4}, {u"舗装・植栽", 8}});
    d.tie(70, kExterior, 70, kInterior1F);
    LONG start = 70, end = start;
    for (const SHORT floor : {kInterior1F, kInterior2F, kInterior3F}) {
        if (floor != kInterior1F) d.tie(start, static_cast<SHORT>(floor - 1), start, floor);
        end = d.chain(floor, start, {{u"軽鉄下地", 5}, {u"ボード張り", 5}, {u"仕上げ", 6}, {u"建具取付", 3}});
        start += 10;
    }
    d.tie(end, kInterior3F, end, kInspection);
    if (site < end) d.tie(site, kSiteWork, end, kInspection);
    d.chain(kInspection, end, {{u"社内検査", 2}, {u"是正", 3}, {u"官庁検査", 2}, {u"引渡し", 1}});
    d.comment(kSiteWork, 52, 80, u"梅雨期は外部作業に注意");
}

struct Group {
    const char16_t* name;
    void (*draw)(LayerDrawer&);
};
constexpr Group kGroups[] = {
    {u"仮設・基礎", draw_groundwork},
    {u"躯体", draw_frame},
    {u"設備", draw_services},
    {u"外装・内装・外構", draw_finishes},
};

// Three outlines, one per main phase, each from the first to the last node of its layer. Adding
// an outline turns the outline mode on: the project keeps the view mode it had.
bool add_outlines(const schedra_bench::GeneratedProject& project)
{
    auto outlines = face<IProjOutlines>(project.document());
    if (!outlines) return false;
    SHORT mode = 0;
    project.document()->get_ViewMode(&mode);
    struct Phase {
        std::size_t layer;
        const char16_t* name;
    };
    for (const Phase& phase : {Phase{0, u"仮設・基礎工事"}, Phase{1, u"躯体工事"}, Phase{3, u"仕上工事"}}) {
        ComPtr<IUnknown> list;
        project.layers().at(phase.layer)->get_Nodes(list.put());
        auto nodes = face<IProjNodes>(list.get());
        SHORT count = 0;
        if (!nodes || FAILED(nodes->get_Count(&count)) || count < 2) return false;
        ComPtr<IProjNode> first, last;
        LONG lo = 0, hi = 0;
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            nodes->Item(i, item.put());
            auto node = face<IProjNode>(item.get());
            LONG column = 0;
            if (!node || FAILED(node->get_HorzID(&column))) return false;
            if (!first || column < lo) first = node, lo = column;
            if (!last || column > hi) last = node, hi = column;
        }
        if (FAILED(outlines->Add(first.get(), last.get(), platform::Bstr(phase.name).get()))) return false;
    }
    project.document()->put_ViewMode(mode);
    return true;
}

// Names the project's item rows in order.
bool name_rows(IPlanwork* project)
{
    auto sheet = face<IQSheetDC>(project);
    SHORT count = 0;
    if (!sheet || FAILED(sheet->get_ItemCount(&count)) || count != kRowCount) return false;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> item;
        if (FAILED(sheet->get_ItemObject(i, item.put())) || !item) return false;
        auto row = face<IRostel>(item.get());
        if (!row) return false;
        row->put_Name(platform::Bstr(kRowNames[i]).get());
    }
    return true;
}

// The print form a new project gets from the program: the meta form's default form.
bool give_default_form(IPlanwork* doc)
{
    // The meta form takes its item columns and calendar rows from the user's defaults: those of a
    // first start, the shipped defaults.
    if (FAILED(common::PrepareUserDefaults())) return false;
    ComPtr<IQSysClass> meta;
    if (FAILED(CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IQSysClass, meta.put_void())) ||
        !meta)
        return false;
    IUnknown* made = nullptr;
    if (FAILED(meta->CreateDefaultForm(&made)) || !made) return false;
    ComPtr<IUnknown> form(made);
    made->Release();
    return SUCCEEDED(doc->put_Form(form.get()));
}

// The system defaults of the user, as the program loads them at start-up.
ComPtr<IVeltaSystem> user_system()
{
    ComPtr<IVeltaSystem> system;
    if (FAILED(
            CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void())) ||
        !system || FAILED(system->LoadDefault(platform::Bstr(veltax::strings::kProgramKey).get())))
        return nullptr;
    return system;
}

// The activity font a new project takes from the system defaults. Without it the names were
// drawn in whatever font the screen had selected and no activity could be given a font of its
// own (bold, a face, a size): there was no font to start its copy from.
bool give_activity_font(IPlanwork* doc, IVeltaSystem* system)
{
    ComPtr<IFontDisp> font;
    return SUCCEEDED(system->get_ActivityFont(font.put())) && font && SUCCEEDED(doc->put_ActivityFont(font.get()));
}

// The national holidays, chosen as a planner chooses them in the property pane: the yearly master
// "国民の休日" of the shipped library (the fixed holidays) and ハッピーマンデー 適用 (the moved
// ones and the substitute days). The network keeps its places; its dates follow the new calendar.
bool give_national_holidays(IPlanwork* doc, IVeltaSystem* system)
{
    ComPtr<IUnknown> lib_unknown;
    system->get_YearMasterLib(lib_unknown.put());
    auto years = face<IYMasterLib>(lib_unknown.get());
    auto scale = face<IQTimeScale>(doc);
    if (!years || !scale) return false;
    const platform::Bstr title(u"国民の休日");
    SHORT count = 0;
    years->get_Count(&count);
    bool found = false;
    for (SHORT i = 0; i < count && !found; ++i) {
        platform::Bstr name;
        found = SUCCEEDED(years->get_Title(i, name.put())) && name.view() == title.view();
    }
    ComPtr<IUnknown> master;
    if (!found || FAILED(years->put_Default(title.get())) || FAILED(years->GetDefaultMaster(master.put())) || !master)
        return false;
    // A project made without the system's template has no yearly master of its own yet (the
    // program's projects always have one, if only an empty one read from the file): it takes
    // the library's copy, where the pane copies into the one it has.
    auto own = face<IYMaster>(scale.get());
    const HRESULT given = own ? own->Copy(master.get()) : scale->put_YearMaster(master.get());
    if (FAILED(given) || FAILED(scale->_updateHoliday()) || FAILED(doc->_updateTimeFromPosition())) return false;
    return SUCCEEDED(doc->ApplyHappyMonday());
}

}  // namespace

int main(int argc, char** argv)
{
    const bool with_outlines = argc == 3 && std::string(argv[2]) == "--outlines";
    if (argc != 2 && !with_outlines) {
        std::fprintf(stderr, "usage: %s <output path> [--outlines]\n", argv[0]);
        return 2;
    }
    schedra_bench::ProjectShape shape;
    shape.layers = static_cast<int>(std::size(kGroups));
    shape.rows = kRowCount;
    shape.days = kDays;
    shape.first_day = kFirstDay;
    auto project = schedra_bench::NewBlankProject(shape);
    if (!project.document()) {
        std::fprintf(stderr, "the project could not be made (are the component libraries built?)\n");
        return 1;
    }
    if (!give_default_form(project.document())) {
        std::fprintf(stderr, "the default print form could not be made (is the meta-form library registered?)\n");
        return 1;
    }
    if (!name_rows(project.document())) {
        std::fprintf(stderr, "the project's item rows could not be named\n");
        return 1;
    }
    int activities = 0, comments = 0;
    for (std::size_t i = 0; i < std::size(kGroups); ++i) {
        IProjLayer* layer = project.layers().at(i).get();
        LayerDrawer drawer(layer);
        if (drawer.ok()) kGroups[i].draw(drawer);
        if (!drawer.ok()) {
            std::fprintf(stderr, "the network of layer %zu could not be drawn\n", i + 1);
            return 1;
        }
        auto* impl = static_cast<schedra::CProjLayer*>(layer);
        impl->put_Name(platform::Bstr(kGroups[i].name).get());
        ComPtr<IUnknown> start;
        auto nodes = [&] {
            ComPtr<IUnknown> list;
            layer->get_Nodes(list.put());
            return face<IProjNodes>(list.get());
        }();
        SHORT count = 0;
        if (nodes && SUCCEEDED(nodes->get_Count(&count)) && count > 0) {
            ComPtr<IDispatch> first;
            if (SUCCEEDED(nodes->Item(0, first.put())) && first) layer->put_StartNode(first.get());
        }
        // The frame is the work under way at the progress date: its layer shows the line.
        layer->put_ActualDate(kFirstDay + kProgressColumn);
        layer->put_IsActualLine(kGroups[i].draw == draw_frame ? 1 : 0);
        activities += drawer.activities();
        comments += drawer.comments();
    }
    const ComPtr<IVeltaSystem> system = user_system();
    if (!system || !give_activity_font(project.document(), system.get())) {
        std::fprintf(stderr, "the system's activity font could not be given (is the system library registered?)\n");
        return 1;
    }
    if (!give_national_holidays(project.document(), system.get())) {
        std::fprintf(stderr, "the national holidays could not be set (is the holiday library shipped?)\n");
        return 1;
    }
    if (with_outlines && !add_outlines(project)) {
        std::fprintf(stderr, "the outlines could not be added\n");
        return 1;
    }
    auto* doc_impl = static_cast<schedra::CPlanwork*>(project.document());
    doc_impl->RecalcSheetLayout();
    if (auto engine = face<IQCmdProc>(project.document())) engine->ClearCommands();
    const std::u16string path = std::filesystem::absolute(argv[1]).u16string();
    {
        veltax::CVeltaXDoc doc;
        doc.TakePlanwork(ComPtr<IPlanwork>(project.document()));
        doc.SetModifiedFlag(FALSE);
        if (!doc.OnSaveDocument(path.c_str())) {
            std::fprintf(stderr, "the sample could not be saved\n");
            return 1;
        }
        doc.TakePlanwork(nullptr);
    }
    std::printf("%zu layers, %d activities, %d comments, %d rows\n", std::size(kGroups), activities, comments,
                static_cast<int>(kRowCount));
    return 0;
}
