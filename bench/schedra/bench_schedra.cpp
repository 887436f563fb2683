// A layer of 10,000 nodes and 10,000 activities (a chain of nodes, each activity from one node to
// the next): the save of both lists, their load into a new layer (every activity finding its
// nodes by index and entering their lists), and Clone of 1,000 activities, beside the plain copy
// of the saved bytes, the floor a load cannot beat.
#include <penline/ids.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/iplanwork.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "net_geometry.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "planwork_stub.h"
#include "rostel_stub.h"
#include "thunder_line.h"
#include "time_scale.h"

namespace {

using platform::ComPtr;

// make_layer joins neighbours, so this many nodes give 9,999 activities; the JSON benchmarks pass
// kNodes + 1 to get a full 10,000. Node indexes travel as SHORT, so the count must stay within
// 32,768.
constexpr int kNodes = 10000;

// The initialiser is run for its effects: it starts COM and registers the line and box classes
// before BENCHMARK_MAIN runs a benchmark. Code that creates CLSID_QLine2 or CLSID_QRect2 through
// COM then gets the objects built into this program. The factories are static, so they outlive the
// lambda.
const bool g_com_up = [] {
    CoInitialize(nullptr);
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto boxes = platform::ClassFactory::make(&platform::create_class_instance<penline::CQRect2>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QRect2, boxes.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    return true;
}();

// The layer members the activities and nodes call: its lists and the nodes by index.
class BenchLayer final : public platform::ComObject<BenchLayer, schedra_test::RostelStub<schedra::ProjLayerNotImpl<IProjLayer>>> {
public:
    HRESULT final_construct() override
    {
        nodes = schedra::CProjNodes::make();
        acts = schedra::CProjActs::make();
        nodes->put_Layer(self());
        acts->put_Layer(self());
        return S_OK;
    }
    // Takes the layer apart in a fixed order: activities go while their nodes are still listed,
    // then both lists lose their layer, then the nodes go. Each benchmark that fills a layer calls
    // this before dropping it, directly or through the destructor of its network.
    void clear()
    {
        acts->RemoveAll(1);
        acts->put_Layer(nullptr);
        nodes->put_Layer(nullptr);
        nodes->RemoveAll(1);
    }
    HRESULT get_Document(IUnknown** v) override { return document.copy_to(v); }
    HRESULT IsSamePosition(IUnknown*, IUnknown*) override { return S_FALSE; }
    HRESULT GetNewActID(IUnknown*, LONG* id) override { return *id = ++last_id, S_OK; }
    // Looks the node up in the layer's own list, which is how a loaded activity turns a saved
    // index into a node. The node list must therefore be filled before activities are loaded. On
    // success the caller receives a reference it must release.
    HRESULT GetNodePointer(SHORT index, IUnknown** node) override
    {
        *node = nullptr;
        ComPtr<IDispatch> item;
        const HRESULT hr = nodes->Item(index, item.put());
        // A success code other than S_OK still means no usable item, so it is turned into a
        // failure: S_FALSE becomes E_FAIL, while a real error such as E_INVALIDARG passes through
        // unchanged.
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(node));
    }
    HRESULT get_BarHeight1(SHORT* v) override { return *v = 50, S_OK; }
    HRESULT get_BarHeight2(SHORT* v) override { return *v = 50, S_OK; }
    HRESULT get_BarLeft(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_BarRight(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_DrawAttribute(SHORT, IUnknown** v) override { return *v = nullptr, S_OK; }
    HRESULT get_IsSlant(LONG* v) override { return *v = 0, S_OK; }
    HRESULT get_IsLock(LONG* v) override { return *v = 0, S_OK; }
    HRESULT get_StartNode(IUnknown** v) override { return *v = nullptr, S_OK; }
    HRESULT put_StartNode(IUnknown*) override { return S_OK; }
    HRESULT put_IsActualLine(LONG) override { return S_OK; }
    // Queries for the two list interfaces are answered by the list objects themselves, so code
    // holding just the layer can reach its nodes and activities. Other ids get null and
    // E_NOINTERFACE.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IProjNodes) return nodes->QueryInterface(riid, ppv);
        if (riid == IID_IProjActs) return acts->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    IUnknown* self() { return static_cast<IProjLayer*>(this); }

    ComPtr<schedra::CProjNodes> nodes;
    ComPtr<schedra::CProjActs> acts;
    ComPtr<IUnknown> document;  // none, but for the walks
    LONG last_id = 0;
};

// Only punkVal is filled; the type tag stays VT_EMPTY from VariantInit, so VariantClear on the
// result would release nothing. Callers take a reference with AddRef first, and nothing here gives
// it back.
VARIANT pointer(IUnknown* p)
{
    VARIANT v;
    VariantInit(&v);
    v.punkVal = p;
    return v;
}

ComPtr<BenchLayer> make_layer(int nodes)
{
    auto layer = BenchLayer::make();
    std::vector<schedra::CProjNode*> made;
    for (int i = 0; i < nodes; ++i) {
        auto node = schedra::CProjNode::make();
        node->InitFromID(layer->self(), i, static_cast<SHORT>(i % 50), 1 + i % 3);
        node->put_Name(platform::Bstr(u"結合点").get());
        IUnknown* unk = node->controlling_unknown();
        // This extra reference goes with the pointer into the list. The local ComPtr drops its own
        // at the end of the pass, and the raw pointers in made are used again in the second loop,
        // so the node has to outlive this scope.
        unk->AddRef();
        layer->nodes->Add(pointer(unk));
        made.push_back(node.get());
    }
    for (int i = 0; i + 1 < nodes; ++i) {
        auto act = schedra::CProjAct::make();
        act->InitFromNode(layer->self(), made[i]->controlling_unknown(), made[i + 1]->controlling_unknown());
        act->put_Name(platform::Bstr(u"作業名").get());
        IUnknown* unk = act->controlling_unknown();
        unk->AddRef();
        layer->acts->Add(pointer(unk));
    }
    return layer;
}

ComPtr<IStream> new_stream()
{
    ComPtr<IStream> s;
    // TRUE makes the stream own its memory, so releasing the last reference frees both; no caller
    // has a handle to free.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, s.put()))) std::abort();
    return s;
}

void rewind(IStream* s)
{
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
}

// Saves nodes before activities, the order in which BM_LoadLayer reads them; the two must change
// together. The stream's size from Stat then fixes the length of the buffer the bytes are read
// into.
std::vector<std::uint8_t> saved_layer(BenchLayer& layer)
{
    auto s = new_stream();
    if (FAILED(layer.nodes->Save(s.get(), FALSE)) || FAILED(layer.acts->Save(s.get(), FALSE))) std::abort();
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    rewind(s.get());
    ULONG read = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

void BM_SaveLayer(benchmark::State& state)
{
    auto layer = make_layer(kNodes);
    for (auto _ : state) {
        auto s = new_stream();
        layer->nodes->Save(s.get(), FALSE);
        layer->acts->Save(s.get(), FALSE);
        benchmark::DoNotOptimize(s);
    }
    layer->clear();
}
BENCHMARK(BM_SaveLayer)->Unit(benchmark::kMillisecond);

void BM_LoadLayer(benchmark::State& state)
{
    auto source = make_layer(kNodes);
    const auto bytes = saved_layer(*source);
    source->clear();
    auto s = new_stream();
    ULONG written = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    for (auto _ : state) {
        auto layer = BenchLayer::make();
        rewind(s.get());
        // Nodes must come first: the activities look theirs up by index in this layer's list, and
        // the stream holds the two lists in that order.
        if (FAILED(layer->nodes->Load(s.get())) || FAILED(layer->acts->Load(s.get()))) std::abort();
        // Emptying the 10,000 nodes and their activities is kept off the clock. The layer pointer
        // itself is let go at the end of the pass, after ResumeTiming, so that release is counted.
        state.PauseTiming();
        layer->clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadLayer)->Unit(benchmark::kMillisecond);

// The floor: the saved bytes copied once.
void BM_CopyBytes(benchmark::State& state)
{
    auto source = make_layer(kNodes);
    const auto bytes = saved_layer(*source);
    source->clear();
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);

void BM_CloneActivities(benchmark::State& state)
{
    auto layer = make_layer(1001);
    for (auto _ : state) {
        // The vector lives inside the timed loop, so each run also pays for releasing its 1,000
        // copies, and none pile up between runs.
        std::vector<ComPtr<IUnknown>> copies;
        copies.reserve(1000);
        for (IUnknown* member : layer->acts->members()) {
            ComPtr<IUnknown> copy;
            if (FAILED(ComPtr<IUnknown>(member).query<IProjAct>()->Clone(copy.put()))) std::abort();
            copies.push_back(copy);
        }
        benchmark::DoNotOptimize(copies.data());
    }
    layer->clear();
}
BENCHMARK(BM_CloneActivities)->Unit(benchmark::kMillisecond);

// The JSON form of the layer's 10,000 activities: the list's text, then each activity reading
// its own text back (every read relinks both nodes through the layer).
void BM_ActsGetJson(benchmark::State& state)
{
    auto layer = make_layer(kNodes + 1);
    ComPtr<IQJson> list = layer->acts.query<IQJson>();
    for (auto _ : state) {
        platform::Bstr text;
        if (FAILED(list->GetJson(text.put()))) std::abort();
        benchmark::DoNotOptimize(text.get());
    }
    layer->clear();
}
BENCHMARK(BM_ActsGetJson)->Unit(benchmark::kMillisecond);

void BM_ActsSetJson(benchmark::State& state)
{
    auto layer = make_layer(kNodes + 1);
    std::vector<ComPtr<IQJson>> acts;
    std::vector<platform::Bstr> texts;
    // Text i belongs to activity i: both vectors grow together here, outside the timing, and the
    // timed loop gives each activity back its own text, so repeated runs set the same values.
    for (IUnknown* member : layer->acts->members()) {
        acts.push_back(ComPtr<IUnknown>(member).query<IQJson>());
        texts.emplace_back();
        if (FAILED(acts.back()->GetJson(texts.back().put()))) std::abort();
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < acts.size(); ++i)
            if (FAILED(acts[i]->SetJson(texts[i].get()))) std::abort();
    }
    acts.clear();
    layer->clear();
}
BENCHMARK(BM_ActsSetJson)->Unit(benchmark::kMillisecond);

// ---- the network walks on 10,000 activities, as one long chain and as a braided network
// (rows of nodes where each node leads to the next node of its own row and of the row below) ----

constexpr int kActs = 10000;
constexpr DATE kDay0 = 45383.0;

class WalkDocument final : public platform::ComObject<WalkDocument, schedra_test::PlanworkStub<WalkDocument>> {
public:
    HRESULT get_IsShowHoliday(LONG* v) override { return *v = 1, S_OK; }
    HRESULT get_DefLineShape(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_DefLineStyle(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_ActivityFont(IFontDisp** v) override { return *v = nullptr, S_OK; }
    // Clears the marks on the nodes and activities registered in the two vectors below; an object
    // added to the layer but not to these vectors would keep its mark.
    HRESULT InitMark() override
    {
        for (auto* n : nodes) n->put_IsMark(0);
        for (auto* a : acts) a->put_IsMark(0);
        return S_OK;
    }
    HRESULT RemoveCommonNode(IUnknown*) override { return S_OK; }
    HRESULT RequestNotify(IUnknown*, LONG) override { return S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQTimeScale) return scale->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ComPtr<chronoruler::CQTimeScale> scale;
    // Plain pointers without references of their own: the layer's lists keep the objects alive, so
    // these are to be used only until Network empties the layer.
    std::vector<schedra::CProjNode*> nodes;
    std::vector<schedra::CProjAct*> acts;
};

struct Network {
    ComPtr<WalkDocument> doc = WalkDocument::make();
    ComPtr<BenchLayer> layer = BenchLayer::make();

    // Nodes in `rows` rows; each node leads to the next one of its row and, braided, to the next
    // one of the row below, until the activities number kActs.
    explicit Network(int rows)
    {
        CoInitialize(nullptr);
        doc->scale = chronoruler::CQTimeScale::make();
        doc->scale->CreateFromDays(kDay0, 30000, nullptr, nullptr, 0, 1);
        layer->document = ComPtr<IUnknown>(static_cast<IPlanwork*>(doc.get()));
        // With one row the row below is the row itself, (0 + 1) % 1 = 0, so a second link would
        // repeat the first; a single row therefore gets one link per node.
        const int links = rows == 1 ? 1 : 2;
        // One row gives 10000 / 1 + 1 = 10,001 columns; twenty give 10000 / 40 + 1 = 251, or 250
        // steps of 40 activities. The division rounds down, so 3 rows would stop at 1,666 * 6 =
        // 9,996 activities. The number of rows must be at least 1.
        const int columns = kActs / (rows * links) + 1;
        std::vector<std::vector<schedra::CProjNode*>> grid(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                auto node = schedra::CProjNode::make();
                node->InitFromID(layer->self(), c * 2, static_cast<SHORT>(r), 1);
                node->put_Date(kDay0 + c * 2);
                IUnknown* unk = node->controlling_unknown();
                unk->AddRef();
                layer->nodes->Add(pointer(unk));
                grid[static_cast<std::size_t>(r)].push_back(node.get());
                doc->nodes.push_back(node.get());
            }
        int made = 0;
        for (int c = 0; c + 1 < columns && made < kActs; ++c)
            for (int r = 0; r < rows && made < kActs; ++r)
                for (int k = 0; k < links && made < kActs; ++k) {
                    auto* from = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    // The remainder wraps the braid: from row 19 of 20 the lower link leads to row
                    // 0, so the last row has two links per node like the others.
                    auto* to = grid[static_cast<std::size_t>((r + k) % rows)][static_cast<std::size_t>(c + 1)];
                    auto act = schedra::CProjAct::make();
                    act->put_Layer(layer->self());
                    act->put_StartNode(from->controlling_unknown());
                    act->put_EndNode(to->controlling_unknown());
                    // Both ends are in place before the days are recounted, and Work gets its 3
                    // afterwards, so that the recount cannot replace it.
                    act->RecalcDays();
                    act->put_Work(3);  // longer than the two columns: the optimisation pushes
                    act->put_IsFix(1);
                    IUnknown* unk = act->controlling_unknown();
                    unk->AddRef();
                    layer->acts->Add(pointer(unk));
                    doc->acts.push_back(act.get());
                    ++made;
                }
    }
    // Empties the layer while the document still exists, then drops the layer's reference to it.
    // The plain pointers in doc must not be used after this.
    ~Network()
    {
        layer->clear();
        layer->document = nullptr;
    }
    schedra::CProjNode* first() { return doc->nodes.front(); }
};

void BM_CriticalTerm(benchmark::State& state)
{
    Network net(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Marks left by the previous walk are cleared inside the timing: 10,001 nodes and 10,000
        // activities for the chain, 5,020 and 10,000 for the braid.
        net.doc->InitMark();
        LONG need = 0, work = 0, error = 0;
        ComPtr<IUnknown> list;
        net.first()->GetCriticalTerm(nullptr, &need, &work, list.put(), &error);
        benchmark::DoNotOptimize(need);
    }
}

void BM_OptimizeTerm(benchmark::State& state)
{
    Network net(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        net.doc->InitMark();
        net.first()->OptimizeTerm(0);
    }
}

void BM_LinkedMove(benchmark::State& state)
{
    Network net(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        net.first()->MoveLinkNode(1);
        net.first()->MoveLinkNode(-1);
    }
}

}  // namespace

// Argument: rows of the network (1: one long chain; 20: braided). The linked move goes right and
// back, so that every run starts from the same sheet.
BENCHMARK(BM_CriticalTerm)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeTerm)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedMove)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// ---- the progress line's activity order: 10,000 activities inserted one by one in random
// vertical order, beside the floor of finding each activity's anchor once ----

// The sheet the anchors are found on: column c, row r, sub-line v at x = 25 c, y = 100 r + 10 v.
class SheetDocument final
    : public platform::ComObject<SheetDocument, schedra_test::PlanworkStub<SheetDocument>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    HRESULT get_IsShowHoliday(LONG* v) override { return *v = 1, S_OK; }
    HRESULT get_DefLineShape(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_DefLineStyle(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_ActivityFont(IFontDisp** v) override { return *v = nullptr, S_OK; }
    HRESULT InitMark() override { return S_OK; }
    HRESULT RemoveCommonNode(IUnknown*) override { return S_OK; }
    using PlanworkStub::get_ItemFont;
    using PlanworkStub::get_ItemFontColor;
    using PlanworkStub::put_ItemFont;
    using PlanworkStub::put_ItemFontColor;

    HRESULT get_ColumnUnitWidth(LONG, LONG* v) override { return *v = 25, S_OK; }
    HRESULT get_ItemCount(SHORT* v) override { return *v = kRows, S_OK; }
    HRESULT get_ItemVisibility(SHORT, LONG* v) override { return *v = 1, S_OK; }
    HRESULT _SHtoLP(SHORT dir, LONG seg, LONG off, LONG* pos, LONG) override
    {
        return *pos = dir == 0 ? seg * 25 + off : seg * 100 + off * 10, S_OK;
    }
    HRESULT SHtoLP(LONG x, LONG h, LONG y, LONG v, LONG* px, LONG* py, LONG print) override
    {
        _SHtoLP(0, x, h, px, print);
        return _SHtoLP(1, y, v, py, print);
    }
    HRESULT get_Columns(LONG, LONG* v) override { return *v = 30000, S_OK; }
    SHORT FindItemIndex(IUnknown*) override { return -1; }
    HRESULT get_ItemObject(SHORT, IUnknown** v) override { return *v = nullptr, E_NOTIMPL; }
    HRESULT get_ItemLine(SHORT, IUnknown** v) override { return *v = nullptr, E_NOTIMPL; }
    HRESULT get_ItemFont(SHORT, IFontDisp** v) override { return *v = nullptr, E_NOTIMPL; }
    HRESULT put_ItemFont(SHORT, IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_ItemFontColor(SHORT, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ItemFontColor(SHORT, OLE_COLOR) override { return E_NOTIMPL; }

    static constexpr SHORT kRows = 2000;
};

// A layer of kActs activities, each between two nodes of its own at a random row and sub-line.
struct PassedLayer {
    ComPtr<SheetDocument> doc = SheetDocument::make();
    ComPtr<BenchLayer> layer = BenchLayer::make();
    std::vector<IUnknown*> acts;

    PassedLayer()
    {
        CoInitialize(nullptr);
        layer->document = ComPtr<IUnknown>(static_cast<IPlanwork*>(doc.get()));
        std::mt19937 random(20240401);
        // Sub-lines stop at 9, which is 90 units down, so an activity stays inside its row of 100
        // and vertical order follows the row first, then the sub-line.
        std::uniform_int_distribution<int> row(0, SheetDocument::kRows - 1), sub_line(1, 9);
        for (int i = 0; i < kActs; ++i) {
            const auto r = static_cast<SHORT>(row(random));
            const LONG v = sub_line(random);
            schedra::CProjNode* ends[2];
            for (int k = 0; k < 2; ++k) {
                auto node = schedra::CProjNode::make();
                // Both ends share a row and sub-line and lie five columns apart: activity 250 runs
                // from column 50 to column 55.
                node->InitFromID(layer->self(), i % 100 + k * 5, r, v);
                IUnknown* unk = node->controlling_unknown();
                unk->AddRef();
                layer->nodes->Add(pointer(unk));
                ends[k] = node.get();
            }
            auto act = schedra::CProjAct::make();
            act->InitFromNode(layer->self(), ends[0]->controlling_unknown(), ends[1]->controlling_unknown());
            IUnknown* unk = act->controlling_unknown();
            unk->AddRef();
            layer->acts->Add(pointer(unk));
            acts.push_back(unk);
        }
    }
    ~PassedLayer()
    {
        layer->clear();
        layer->document = nullptr;
    }
};

void BM_ThunderInsertAct(benchmark::State& state)
{
    PassedLayer network;
    auto line = schedra::CQThunderLine::make();
    for (auto _ : state) {
        line->ClearAct();
        for (IUnknown* act : network.acts)
            line->InsertAct(act);
    }
    // Checks the last run: the line must hold as many activities as were inserted, so a refused or
    // merged one stops the program instead of giving a flattering time.
    if (line->acts().size() != network.acts.size()) std::abort();
    line->ClearAct();
    state.SetItemsProcessed(state.iterations() * kActs);
}
BENCHMARK(BM_ThunderInsertAct)->Unit(benchmark::kMillisecond);

// Finds each anchor once and keeps no order. It counts kActs items per run, as BM_ThunderInsertAct
// does, so the two rates can be compared directly.
void BM_AnchorsOnce(benchmark::State& state)
{
    PassedLayer network;
    for (auto _ : state) {
        for (IUnknown* act : network.acts) {
            LONG x = 0, y = 0;
            schedra::CalcMovableNodePoint(ComPtr<IUnknown>(act).query<IProjAct>().get(), x, y);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * kActs);
}
BENCHMARK(BM_AnchorsOnce)->Unit(benchmark::kMillisecond);


// ---- the fourteen cell texts of 10,000 activities (a day-unit time scale, so the end-day rule
// and the scaled terms run), beside the floor of handing out fourteen texts as BSTRs ----

void BM_ActCellTexts(benchmark::State& state)
{
    Network net(1);
    std::vector<ComPtr<IRostelColumn>> columns;
    // The interfaces are queried before the timing starts. The vector is declared after net, so
    // its references go before net empties the layer.
    for (auto* act : net.doc->acts)
        columns.push_back(ComPtr<IUnknown>(act->controlling_unknown()).query<IRostelColumn>());
    for (auto _ : state) {
        for (const auto& face : columns)
            for (SHORT id = 0; id < 14; ++id) {
                // The loop owns the BSTR that get_ColName hands over and frees it on each pass;
                // 10,000 activities times 14 ids make 140,000 texts per run.
                BSTR text = nullptr;
                if (face->get_ColName(id, &text) != S_OK) std::abort();
                benchmark::DoNotOptimize(text);
                SysFreeString(text);
            }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(columns.size()) * 14);
}
BENCHMARK(BM_ActCellTexts)->Unit(benchmark::kMillisecond);

// Allocates and frees as many strings as BM_ActCellTexts without working out their contents. The
// array must keep its 14 entries to match the count given to SetItemsProcessed.
void BM_CellTextsFloor(benchmark::State& state)
{
    static const char16_t* const texts[] = {u"00001A2B", u"Layer", u"row", u"作業名", u"2024/04/01", u"2024/04/02",
                                            u"0%", u"2", u"2", u"3", u"-1", u"0", u"", u"なし"};
    for (auto _ : state) {
        for (int i = 0; i < kActs; ++i)
            for (const char16_t* t : texts) {
                BSTR text = SysAllocString(t);
                benchmark::DoNotOptimize(text);
                SysFreeString(text);
            }
    }
    state.SetItemsProcessed(state.iterations() * kActs * 14);
}
BENCHMARK(BM_CellTextsFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

