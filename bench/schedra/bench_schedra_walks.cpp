// The network walks on a layer of 10,000 activities, as one long chain and as a braided network
// (rows of nodes where each node leads to the next node of its own row and of the row below):
// the critical term from the first node, a term optimisation from the first node, and a linked
// move of the first node (right and back, so that every run starts from the same sheet).
#include <platform/com/runtime.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "proj_act.h"
#include "proj_acts.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "rostel_stub.h"
#include "time_scale.h"

namespace {

using platform::ComPtr;

constexpr int kActs = 10000;
constexpr DATE kDay0 = 45383.0;

class WalkDocument final : public platform::ComObject<WalkDocument, platform::DispatchImpl<WalkDocument, IPlanwork>> {
public:
    // The table is empty, so the document offers no members by name; it is used through its
    // virtual methods.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    HRESULT get_IsShowHoliday(LONG* v) override { return *v = 1, S_OK; }
    HRESULT get_DefLineShape(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_DefLineStyle(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_ActivityFont(IFontDisp** v) override { return *v = nullptr, S_OK; }
    // Sets the mark of each registered node and activity back to 0. The benchmarks call it ahead
    // of a critical-term or optimisation walk, so that marks from the run before do not steer the
    // next one.
    HRESULT InitMark() override
    {
        for (auto* n : nodes) n->put_IsMark(0);
        for (auto* a : acts) a->put_IsMark(0);
        return S_OK;
    }
    HRESULT RemoveCommonNode(IUnknown*) override { return S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQTimeScale) return scale->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ComPtr<chronoruler::CQTimeScale> scale;
    // These pointers hold no references. The layer's lists keep the objects alive, so both vectors
    // are good only while the layer is filled.
    std::vector<schedra::CProjNode*> nodes;
    std::vector<schedra::CProjAct*> acts;
};

class WalkLayer final : public platform::ComObject<WalkLayer, schedra_test::RostelStub<IProjLayer>> {
public:
    HRESULT final_construct() override
    {
        nodes = schedra::CProjNodes::make();
        acts = schedra::CProjActs::make();
        nodes->put_Layer(self());
        acts->put_Layer(self());
        return S_OK;
    }
    HRESULT get_Document(IUnknown** v) override { return document.copy_to(v); }
    HRESULT IsSamePosition(IUnknown*, IUnknown*) override { return S_FALSE; }
    HRESULT GetNewActID(IUnknown*, LONG* id) override { return *id = ++last_id, S_OK; }
    // Fails for any index: Network joins activities to nodes by pointer, so building it needs no
    // lookup by number.
    HRESULT GetNodePointer(SHORT, IUnknown** node) override { return *node = nullptr, E_FAIL; }
    HRESULT get_BarHeight1(SHORT* v) override { return *v = 50, S_OK; }
    HRESULT get_BarHeight2(SHORT* v) override { return *v = 50, S_OK; }
    HRESULT get_BarLeft(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_BarRight(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT get_DrawAttribute(SHORT, IUnknown** v) override { return *v = nullptr, S_OK; }
    HRESULT get_IsSlant(LONG* v) override { return *v = 0, S_OK; }
    HRESULT get_IsLock(LONG* v) override { return *v = 0, S_OK; }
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
    ComPtr<IUnknown> document;
    LONG last_id = 0;
};

// The type tag is left at VT_EMPTY and only the pointer is set, so the VARIANT itself manages no
// reference; the AddRef before each call covers the pointer passed on.
VARIANT pointer(IUnknown* p)
{
    VARIANT v;
    VariantInit(&v);
    v.punkVal = p;
    return v;
}

// Members are destroyed in reverse order, so the layer is let go before the document it refers to.
struct Network {
    ComPtr<WalkDocument> doc = WalkDocument::make();
    ComPtr<WalkLayer> layer = WalkLayer::make();

    // Nodes in `rows` rows; each node leads to the next one of its row and, braided, to the next
    // one of the row below, until the activities number kActs.
    explicit Network(int rows)
    {
        CoInitialize(nullptr);
        doc->scale = chronoruler::CQTimeScale::make();
        doc->scale->CreateFromDays(kDay0, 30000, nullptr, nullptr, 0, 1);
        layer->document = ComPtr<IUnknown>(static_cast<IPlanwork*>(doc.get()));
        // A lone row has no other row below it: the second link would join the same two nodes
        // again, so it is left out.
        const int links = rows == 1 ? 1 : 2;
        // Each step between columns makes rows * links activities, and one more column is needed
        // to end the last step. For 20 rows that is 10000 / 40 + 1 = 251 columns and 5,020 nodes;
        // for one row, 10,001 columns and as many nodes.
        const int columns = kActs / (rows * links) + 1;
        std::vector<std::vector<schedra::CProjNode*>> grid(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                auto node = schedra::CProjNode::make();
                node->InitFromID(layer->self(), c * 2, static_cast<SHORT>(r), 1);
                node->put_Date(kDay0 + c * 2);
                IUnknown* unk = node->controlling_unknown();
                // Taken for the list. The local ComPtr ends with the pass, while grid and
                // doc->nodes go on using the plain pointer.
                unk->AddRef();
                layer->nodes->Add(pointer(unk));
                grid[static_cast<std::size_t>(r)].push_back(node.get());
                doc->nodes.push_back(node.get());
            }
        int made = 0;
        // Links are made column by column from the left, and the test on made in all three loops
        // keeps the total from passing kActs.
        for (int c = 0; c + 1 < columns && made < kActs; ++c)
            for (int r = 0; r < rows && made < kActs; ++r)
                for (int k = 0; k < links && made < kActs; ++k) {
                    auto* from = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    // For k = 0 this is the next node of the same row, for k = 1 that of the row
                    // below; the last row wraps round to row 0.
                    auto* to = grid[static_cast<std::size_t>((r + k) % rows)][static_cast<std::size_t>(c + 1)];
                    auto act = schedra::CProjAct::make();
                    act->put_Layer(layer->self());
                    act->put_StartNode(from->controlling_unknown());
                    act->put_EndNode(to->controlling_unknown());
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
    // Activities are removed before the nodes they join, and both lists are cut from the layer
    // before the nodes go. Dropping the document reference comes last, so the document is there
    // throughout the teardown.
    ~Network()
    {
        layer->acts->RemoveAll(1);
        layer->acts->put_Layer(nullptr);
        layer->nodes->put_Layer(nullptr);
        layer->nodes->RemoveAll(1);
        layer->document = nullptr;
    }
    schedra::CProjNode* first() { return doc->nodes.front(); }
};

// Each run gets its own list pointer, released at the end of the pass, and the time includes
// clearing the marks.
void BM_CriticalTerm(benchmark::State& state)
{
    Network net(static_cast<int>(state.range(0)));
    for (auto _ : state) {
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

// Each run makes two moves, one column right and one back, so the reported time covers both.
void BM_LinkedMove(benchmark::State& state)
{
    Network net(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        net.first()->MoveLinkNode(1);
        net.first()->MoveLinkNode(-1);
    }
}

}  // namespace

// Argument: rows of the network (1: one long chain; 20: braided).
BENCHMARK(BM_CriticalTerm)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeTerm)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedMove)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
