// The document's network checks on a real document: loops (across layers through shared-node
// groups), merging nodes dropped onto others, how two nodes are linked, the optimisation refused
// with shared nodes, and whether a moved network stays on the sheet.
#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/icommonnode.h>

#include <schedra/schedra.h>

#include "planwork.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "term_network.h"
#include "test_util.h"

#include <algorithm>
#include <functional>

namespace schedra_test {
namespace {

using schedra::CPlanwork;
using schedra::CProjLayer;

// Works on the real CPlanwork and CProjLayer rather than fakes. The helpers return borrowed
// pointers: the document's layer list holds the layers, and the layers hold their nodes and
// activities, so a pointer is good until its object is deleted or TearDown runs.
class ChecksTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        // Both classes must be registered before the first CoCreateInstance, which finds the
        // document's class by its id.
        register_class(CLSID_Planwork, &platform::create_class_instance<CPlanwork>);
        register_class(CLSID_ProjLayer, &platform::create_class_instance<CProjLayer>);
        ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        doc->put_ViewMode(1);
        ASSERT_EQ(doc->Init(0), S_OK);
        // A sheet of 100 days and 5 item rows.
        auto scale = ComPtr<IUnknown>(doc.get()).query<IQTimeScale>();
        ASSERT_EQ(scale->CreateFromDays(45383.0, 100, nullptr, nullptr, 0, 1), S_OK);
        auto items = ComPtr<IUnknown>(doc.get()).query<IRostelDocument>();
        ASSERT_TRUE(items);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        // Init is called only when the items have no root yet, so a root that already exists is
        // not set up a second time.
        if (!root) {
            items->Init(0);
            items->get_Root(root.put());
        }
        ASSERT_TRUE(root.query<IRostel>());
        for (int i = 0; i < 5; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            root.query<IRostel>()->Add(item.get());
        }
    }
    void TearDown() override
    {
        // The document is emptied while it still stands, then released, and only then does the
        // base take down what the classes were running on.
        doc->Init(1);
        doc = nullptr;
        SchedraTest::TearDown();
    }
    // The downcast holds because CLSID_Planwork was registered in SetUp to create a CPlanwork.
    CPlanwork* impl() { return static_cast<CPlanwork*>(doc.get()); }
    // A new layer in the document's layer list; borrowed.
    IProjLayer* add_layer()
    {
        auto layer = CProjLayer::make();
        // The layer gets its document before Init and before it goes into the list.
        layer->put_Document(ComPtr<IUnknown>(doc.get()).query<IUnknown>().get());
        layer->Init(0);
        ComPtr<IUnknown> list;
        doc->get_Layers(list.put());
        IUnknown* unk = static_cast<IProjLayer*>(layer.get());
        // This extra reference is handed over to the list through the variant. It keeps the layer
        // alive once the local pointer is gone, which is what makes the returned pointer usable.
        unk->AddRef();
        EXPECT_EQ(list.query<IProjLayers>()->Add(pointer_variant(unk)), S_OK);
        return layer.get();
    }
    // A node of the layer at the position; borrowed from the layer.
    static IProjNode* node(IProjLayer* layer, LONG column, SHORT row = 0, LONG sub = 1)
    {
        // Layer and position are set before the node joins the layer's list, so it is complete
        // when the list first sees it.
        auto n = schedra::CProjNode::make();
        n->put_Layer(layer);
        n->put_HorzID(column);
        n->put_HeadingPosition(row);
        n->put_VertID(sub);
        IUnknown* unk = n->controlling_unknown();
        // As with layers, the list takes this reference over, and the returned pointer lives on
        // it.
        unk->AddRef();
        ComPtr<IUnknown> nodes;
        layer->get_Nodes(nodes.put());
        EXPECT_EQ(nodes.query<IProjNodes>()->Add(pointer_variant(unk)), S_OK);
        return n.get();
    }
    static IProjAct* act(IProjLayer* layer, IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> unk;
        EXPECT_EQ(layer->AddAct(a, b, unk.put()), S_OK);
        // The local references end here; the layer's own activity list keeps the activity alive
        // for the caller.
        return unk.query<IProjAct>().get();
    }
    // Declares two nodes to be one shared node. The group is added through the implementation
    // class, and nodes of different layers can be joined in this way.
    void group(IProjNode* a, IProjNode* b)
    {
        ComPtr<ICommonNode> g;
        ASSERT_EQ(CoCreateInstance(CLSID_CommonNode, nullptr, CLSCTX_INPROC_SERVER, IID_ICommonNode, g.put_void()), S_OK);
        g->put_Document(ComPtr<IUnknown>(doc.get()).query<IUnknown>().get());
        g->AttachNode(a);
        g->AttachNode(b);
        impl()->add_common_node(g.get());
    }
    static SHORT count(IProjLayer* layer, bool nodes)
    {
        ComPtr<IUnknown> list;
        // Stays -1 when the getter writes nothing, so a failed count does not look like an empty
        // list.
        SHORT n = -1;
        if (nodes) {
            layer->get_Nodes(list.put());
            list.query<IProjNodes>()->get_Count(&n);
        } else {
            layer->get_Activities(list.put());
            list.query<IProjActs>()->get_Count(&n);
        }
        return n;
    }

    // A layer of four nodes in a row and four activities, one of them across two nodes.
    struct SmallNet {
        // Nodes and activities stand in the order they were created, and the tests address them by
        // that index. A test that deletes an object must erase its pointer here too.
        IProjLayer* layer = nullptr;
        std::vector<IProjNode*> nodes;
        std::vector<IProjAct*> acts;
    };
    SmallNet small_net()
    {
        SmallNet n{add_layer(), {}, {}};
        // The row is the number of nodes made so far, so the nodes go down one row each: (1, 0),
        // (3, 1), (5, 2), (7, 3).
        for (LONG c : {1, 3, 5, 7})
            n.nodes.push_back(node(n.layer, c, static_cast<SHORT>(n.nodes.size())));
        const std::pair<int, int> ends[] = {{0, 1}, {1, 2}, {2, 3}, {0, 2}};
        // Node 2 is reached by 2 + 3 = 5 through node 1 and by 9 directly. The direct activity
        // therefore decides, and the critical path is activities 3 and 2 with 9 + 4 = 13 in all.
        const LONG work[] = {2, 3, 4, 9};
        for (std::size_t i = 0; i < 4; ++i) {
            n.acts.push_back(act(n.layer, n.nodes[static_cast<std::size_t>(ends[i].first)],
                                 n.nodes[static_cast<std::size_t>(ends[i].second)]));
            n.acts.back()->put_Work(work[i]);
        }
        // The layer's term optimisation sets out from the start node, so the network is not ready
        // for it without one.
        n.layer->put_StartNode(n.nodes[0]);
        return n;
    }

    ComPtr<IPlanwork> doc;
};

TEST_F(ChecksTest, ALoopIsAClosedPathAlongActivities)
{
    IProjLayer* l = add_layer();
    IProjNode* a = node(l, 1);
    IProjNode* b = node(l, 3);
    IProjNode* c = node(l, 5);
    act(l, a, b);
    act(l, b, c);
    // S_FALSE means that no loop was found; S_OK means that there is one.
    EXPECT_EQ(doc->LoopCheck(a), S_FALSE);
    act(l, c, a);
    EXPECT_EQ(doc->LoopCheck(a), S_OK);
}

TEST_F(ChecksTest, SharedNodeGroupsCloseALoopAcrossLayers)
{
    IProjLayer* one = add_layer();
    IProjLayer* two = add_layer();
    IProjNode* x = node(one, 1);
    IProjNode* p = node(one, 4);
    IProjNode* q = node(two, 4);
    IProjNode* y = node(two, 8);
    // The chains are x to p in the first layer and q to y in the second. Joining p with q makes
    // one open path from x to y, and only joining x with y leads back to the start.
    act(one, x, p);
    act(two, q, y);
    EXPECT_EQ(doc->LoopCheck(x), S_FALSE);
    group(p, q);
    EXPECT_EQ(doc->LoopCheck(x), S_FALSE) << "one group only joins the chains";
    group(x, y);
    EXPECT_EQ(doc->LoopCheck(x), S_OK);
}

TEST_F(ChecksTest, ADiamondIsNoLoopAndItsJoinIsExploredOnce)
{
    IProjLayer* l = add_layer();
    IProjNode* a = node(l, 1);
    IProjNode* b = node(l, 3, 0);
    IProjNode* c = node(l, 3, 1);
    IProjNode* d = node(l, 5);
    IProjNode* e = node(l, 7);
    act(l, a, b);
    act(l, a, c);
    act(l, b, d);
    act(l, c, d);
    IProjAct* tail = act(l, d, e);
    // Node d is reached twice, through b and through c. Meeting a node again on another branch is
    // no loop; only coming back to a node on the current path is.
    EXPECT_EQ(doc->LoopCheck(a), S_FALSE);
    LONG explored = 0;
    tail->get_IsMark(&explored);
    EXPECT_EQ(explored, 1) << "the join's activity is marked after its first walk";
}

TEST_F(ChecksTest, CheckNodeMergesWhatAMoveDroppedOntoOtherNodes)
{
    struct Case {
        // With 0 only the node on the moved node's own place is merged; with 1 the node on its
        // fixed successor's place is merged as well.
        LONG dev;
        SHORT nodes_left;
    };
    for (const Case& k : {Case{0, 3}, Case{1, 2}}) {
        // Each case gets layers of its own, because the check removes nodes from the network it is
        // run on.
        IProjLayer* l = add_layer();
        IProjLayer* other = add_layer();
        // The moved node m sits on s; its fixed successor f sits on t.
        IProjNode* m = node(l, 2);
        IProjNode* s = node(l, 2);
        IProjNode* f = node(l, 6);
        IProjNode* t = node(l, 6);
        IProjNode* elsewhere = node(other, 2);  // same place in another layer: left alone
        // The fixing makes f a successor that the check follows from m, so that t comes into play
        // when dev is 1.
        act(l, m, f)->put_IsFix(1);
        // This predecessor gives s an activity that has to survive the merge by being moved over
        // to m.
        act(l, node(l, 0), s);
        ASSERT_EQ(doc->CheckNode(m, k.dev), S_OK);
        // Five nodes are made. With dev 0 only s goes and 3 + 1 = 4 remain; with dev 1 both s and
        // t go and 2 + 1 = 3 remain.
        EXPECT_EQ(count(l, true), k.nodes_left + 1) << k.dev;  // with the predecessor of s
        EXPECT_EQ(count(l, false), 2) << "no activity lost";
        EXPECT_EQ(count(other, true), 1);
        ComPtr<IUnknown> prev;
        m->get_PrevActs(prev.put());
        SHORT n = 0;
        prev.query<IProjActs>()->get_Count(&n);
        EXPECT_EQ(n, 1) << "s's activity now ends at m";
        (void)t, (void)elsewhere;  // they stand where the moved nodes land
    }
}

TEST_F(ChecksTest, LinkCheckTellsTheDirection)
{
    IProjLayer* l = add_layer();
    IProjNode* a = node(l, 1);
    IProjNode* b = node(l, 3);
    IProjNode* c = node(l, 5);
    IProjNode* apart = node(l, 9, 2);
    act(l, a, b);
    act(l, b, c);
    SHORT link = -1;
    EXPECT_EQ(doc->LinkCheck(a, apart, &link), S_FALSE);
    EXPECT_EQ(link, 0);
    // Nodes a and c share no activity and are linked only through b, so the check follows whole
    // paths. The answer is 1 when the first node leads to the second, 2 for the other way round,
    // and 0 with S_FALSE when neither does.
    EXPECT_EQ(doc->LinkCheck(a, c, &link), S_OK);
    EXPECT_EQ(link, 1);
    EXPECT_EQ(doc->LinkCheck(c, a, &link), S_OK);
    EXPECT_EQ(link, 2);
}

TEST_F(ChecksTest, OptimizingEveryLayerIsRefusedWithSharedNodes)
{
    IProjLayer* one = add_layer();
    IProjLayer* two = add_layer();
    // The argument chooses between the current layer (0) and every layer (1); other values are
    // refused before anything else is looked at.
    EXPECT_EQ(doc->OnEditOptimize(2), E_INVALIDARG);
    EXPECT_EQ(doc->OnEditOptimize(0), E_FAIL) << "no current layer";
    LONG can = -1;
    EXPECT_EQ(doc->get_CanOptimize(1, &can), S_OK);
    // No layer has a start node yet, so there is nothing to optimise. One start node is enough to
    // change the answer: the second layer never gets one.
    EXPECT_EQ(can, 0);
    EXPECT_EQ(doc->get_CanOptimize(2, &can), E_INVALIDARG);
    one->put_StartNode(node(one, 1));
    EXPECT_EQ(doc->get_CanOptimize(1, &can), S_OK);
    EXPECT_EQ(can, 1);

    group(node(one, 4), node(two, 4));
    // Cleared so that the single box checked below can only come from the call that follows.
    ui_->boxes.clear();
    EXPECT_EQ(doc->OnEditOptimize(1), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"レイヤ間結合が存在するため実行できません");
    EXPECT_TRUE(ui_->boxes[0].type & MB_ICONSTOP);
}

TEST_F(ChecksTest, AMovedNetworkMustStayLeftOfTheLastColumn)
{
    // The sheet answers the point (0, 0) as column 0, row 0: the start node goes to column 0.
    ComPtr<IQTimeScale> scale = ComPtr<IUnknown>(doc.get()).query<IQTimeScale>();
    ASSERT_TRUE(scale);
    LONG columns = 0;
    scale->GetTimeCount(1, &columns);
    // There must be room for a last column that differs from the start node's column 0.
    ASSERT_GT(columns, 2);
    for (LONG offset : {LONG(0), LONG(-1)}) {
        IProjLayer* l = add_layer();
        IProjNode* start = node(l, 0);
        l->put_StartNode(start);
        // The start node already stands on the column it is moved to, so the network is shifted by
        // nothing and the place of this last node alone decides the answer.
        IProjNode* last = node(l, 0);
        last->put_HorzID(columns + offset);  // column C, or C - 1
        // With C columns on the sheet, a last node on column C is off the sheet and gives S_FALSE,
        // while C - 1 still fits and gives S_OK.
        const HRESULT fits = doc->CanOffset(l, 0, 0, 0);
        EXPECT_EQ(fits, offset == 0 ? S_FALSE : S_OK) << offset;
    }
    // The first argument must be a layer; the document itself is not one.
    EXPECT_EQ(doc->CanOffset(doc.get(), 0, 0, 0), E_NOINTERFACE);
}

// With the critical path shown, a change notice recomputes the current layer's dates and critical
// path; a notice after which nothing they depend on has changed does not compute them again.
TEST_F(ChecksTest, ANoticeRecomputesTheCriticalPathOnlyAfterAChangeItDependsOn)
{
    IProjLayer* layer = add_layer();
    IProjNode* a = node(layer, 1);
    IProjNode* b = node(layer, 3);
    IProjNode* c = node(layer, 5);
    IProjAct* ab = act(layer, a, b);
    IProjAct* bc = act(layer, b, c);
    ab->put_Work(4);
    bc->put_Work(2);
    layer->put_StartNode(a);
    // The notice works on the current layer, so the layer has to be made current before the first
    // one.
    doc->put_CurrentLayer(layer);
    // Both switches are on before the first notice: one shows the critical path and the other lets
    // the notice move nodes and dates to fit it.
    doc->put_IsOptimizeCritical(1);
    doc->put_IsCritical(1);
    const auto column = [](IProjNode* n) {
        LONG col = 0;
        n->get_HorzID(&col);
        return col;
    };
    // A computation leaves its walk's marks on the nodes it reached; they tell whether it ran.
    const auto computed = [&] {
        LONG mark = 0;
        a->get_IsMark(&mark);
        return mark != 0;
    };
    const auto critical = [](IProjAct* act) {
        LONG flag = 0;
        act->get_IsCritical(&flag);
        return flag;
    };

    // The first notice has no earlier computation to compare with, so it always computes and gives
    // the state the cases start from.
    ASSERT_EQ(doc->NotifyChanged(), S_OK);
    EXPECT_TRUE(computed());
    const LONG b_column = column(b), c_column = column(c);
    EXPECT_GT(c_column, b_column);
    EXPECT_NE(critical(ab), 0);
    EXPECT_NE(critical(bc), 0);

    struct Case {
        const char* change;
        std::function<void()> make;
        bool recomputes;
    };
    // The cases run in order on one network, each from the state the one before it left. The last
    // one depends on this: it shows that the switch turned off just before it was taken in by its
    // own notice and does not cause a second computation.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"an activity renamed", [&] { ab->put_Name(bstr("基礎").get()); }, false},
        {"a critical flag taken away", [&] { bc->put_IsCritical(0); }, true},
        {"the work of an activity", [&] { bc->put_Work(6); }, true},
        {"a node moved", [&] { c->put_HorzID(column(c) + 3); }, true},
        {"a new activity", [&] { act(layer, a, c); }, true},
        {"the optimisation switched off", [&] { doc->put_IsOptimizeCritical(0); }, true},
        {"the same again", [] {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        // The marks are cleared before the change, so a mark found after the notice was set by
        // this computation and not by an earlier one.
        doc->InitMark();
        k.make();
        ASSERT_EQ(doc->NotifyChanged(), S_OK);
        EXPECT_EQ(computed(), k.recomputes);
        // This holds in the cases without a computation too, and after the flag was taken away by
        // hand it shows that the computation set it again.
        EXPECT_NE(critical(bc), 0) << "the critical path stands either way";
    }
    EXPECT_GT(column(c), c_column) << "the longer work pushed the last node";
}

// The layer's term optimisation and critical term give exactly what the node walks give when
// their steps are taken one by one (the loop check, the optimisation from the start node, the
// days, the layer's dates from the columns, the critical term), on networks of every kind of
// activity and node the walks treat apart. Each network is built twice, in two layers, and each
// way runs on its own layer; the result is every node's column, date and mark, every activity's
// work, terms, mark and critical flag, and the start node's critical answer asked again. A case
// with an edit computes both ways first, makes the edit on both and compares the second
// computation: the layer keeps its arrays from one computation to the next, and must take in
// exactly the links that changed (or build them afresh where it cannot).
TEST_F(ChecksTest, TheLayersTermOptimisationMatchesTheNodeWalksStepByStep)
{
    struct Net {
        // Both builds add their objects in the same order, so equal indexes mean corresponding
        // objects and results can be compared across the two layers.
        std::vector<IProjNode*> nodes;
        std::vector<IProjAct*> acts;
    };
    // How the kept arrays come to the edited network: as they were (with the columns, work and
    // fixings read again), taking in the objects whose links changed, or built afresh.
    enum class Arrays { kKept, kUpdated, kBuilt };
    struct Case {
        const char* what;
        std::function<void(IProjLayer*, Net&)> build;
        // Passed on to OptimizeTerm. With 0 the columns and dates are left alone and only the
        // critical term is computed, and the walk skips the same steps.
        LONG calc = 1;
        LONG show_holiday = 1;
        LONG lock = 0;
        // When it is empty, the case makes a single computation on a new network, and `arrays` is
        // not looked at.
        std::function<void(IProjLayer*, Net&)> edit = {};
        Arrays arrays = Arrays::kKept;
    };
    // The pointer is borrowed from the layer, so it is erased together with the activity. Later
    // indexes move down by one, which is why edits that remove two activities take the higher
    // index first.
    const auto remove_act = [](IProjLayer* l, Net& n, std::size_t at) {
        EXPECT_EQ(l->DeleteAct(n.acts[at], 0), S_OK);
        n.acts.erase(n.acts.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Adds the activity at the end of `acts`, so its index is its place in the order of the link
    // calls; the edits below rely on these indexes.
    const auto link = [](IProjLayer* l, Net& n, int from, int to, LONG work) {
        IProjAct* a = act(l, n.nodes[static_cast<std::size_t>(from)], n.nodes[static_cast<std::size_t>(to)]);
        a->put_Work(work);
        n.acts.push_back(a);
        return a;
    };
    const auto nodes_at = [](IProjLayer* l, Net& n, std::initializer_list<LONG> columns) {
        SHORT row = 0;
        // The rows run round the sheet's five item rows, so the sixth node is back in row 0.
        for (LONG c : columns)
            n.nodes.push_back(node(l, c, static_cast<SHORT>(row++ % 5)));
    };
    // By work alone, node 1 is reached at 4, node 2 at max(2, 4 + 1) = 5 and node 3 at max(4 + 3,
    // 5 + 6) = 11. From there 3 to 5 and 3 to 4 to 5 both end at 12, so the longest way runs
    // through every node and ties at its end.
    const auto braided = [&](IProjLayer* l, Net& n) {
        nodes_at(l, n, {1, 2, 2, 3, 4, 5});
        link(l, n, 0, 1, 4), link(l, n, 0, 2, 2), link(l, n, 1, 3, 3), link(l, n, 2, 3, 6);
        link(l, n, 3, 4, 1), link(l, n, 3, 5, 1), link(l, n, 4, 5, 0), link(l, n, 1, 2, 1);
    };
    const Case cases[] = {
        {"a braided network", braided},
        {"two equal paths and a shorter one",
         [&](IProjLayer* l, Net& n) {
             // The ways through nodes 1 and 2 both take 3 + 2 = 5 and the one through node 3 takes
             // 1 + 2 = 3, so the choice between equal paths has to come out the same in both
             // computations.
             nodes_at(l, n, {0, 1, 1, 1, 2});
             link(l, n, 0, 1, 3), link(l, n, 0, 2, 3), link(l, n, 0, 3, 1);
             link(l, n, 1, 4, 2), link(l, n, 2, 4, 2), link(l, n, 3, 4, 2);
         }},
        {"the critical term alone", braided, 0},
        {"a locked layer", braided, 1, 1, 1},
        {"negative work to a node already placed pushes its start node on",
         [&](IProjLayer* l, Net& n) {
             nodes_at(l, n, {0, 1, 1, 9});
             link(l, n, 0, 2, 10), link(l, n, 0, 1, 2), link(l, n, 1, 2, -3), link(l, n, 2, 3, 1);
         }},
        {"a chain through a fixed node, pushed to the sheet's end",
         [&](IProjLayer* l, Net& n) {
             // The work adds up to 30 + 30 + 50 + 40 = 150 on a sheet of 100 days, so the chain
             // cannot be laid out in full, and the fixed node stands in the middle of it.
             nodes_at(l, n, {0, 1, 2, 3, 4});
             n.nodes[2]->put_IsFix(1);
             link(l, n, 0, 1, 30), link(l, n, 1, 2, 30), link(l, n, 2, 3, 50), link(l, n, 3, 4, 40);
         }},
        {"negative work pulls a node back and overdrawn work is an error",
         [&](IProjLayer* l, Net& n) {
             nodes_at(l, n, {2, 20, 30, 31, 40});
             link(l, n, 0, 1, 3), link(l, n, 1, 2, -4), link(l, n, 0, 3, 5), link(l, n, 3, 4, 2);
             link(l, n, 2, 4, 0);
         }},
        {"across holidays with holidays hidden, a fixed dotted activity and a dashed one",
         [&](IProjLayer* l, Net& n) {
             auto scale = ComPtr<IUnknown>(doc.get()).query<IQTimeScale>();
             // The idle days belong to the document's time scale and not to the layer. Nothing
             // clears them after the case, so the networks of all later cases are laid out over
             // them too.
             for (LONG c : {5, 6, 12, 13, 19, 20})
                 scale->put_IsIdleTime(c, 1);
             nodes_at(l, n, {0, 3, 4, 8, 9, 15});
             link(l, n, 0, 1, 4)->put_IsAccrossHoliday(1);
             IProjAct* dotted = link(l, n, 1, 2, 2);
             dotted->put_IsAccrossHoliday(1);
             dotted->put_LineStyle(1);
             dotted->put_IsFix(1);
             IProjAct* dashed = link(l, n, 1, 3, 1);
             dashed->put_IsAccrossHoliday(1);
             dashed->put_LineStyle(2);
             link(l, n, 2, 4, 3), link(l, n, 3, 4, 2)->put_IsAccrossHoliday(1), link(l, n, 4, 5, 6);
         },
         1, 0},
        {"across holidays under the layer's own box, computed again: each activity shows its own copy's style",
         [&](IProjLayer* l, Net& n) {
             ComPtr<IQRect2> box;
             ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()),
                       S_OK);
             // Style 3 differs from the styles 1 and 2 set on single activities below, so an
             // activity that showed the layer's box instead of its own copy would stand out.
             box->put_LineStyle(3);
             l->put_DrawAttribute(0, box.get());
             auto scale = ComPtr<IUnknown>(doc.get()).query<IQTimeScale>();
             for (LONG c : {5, 6, 12, 13})
                 scale->put_IsIdleTime(c, 1);
             nodes_at(l, n, {0, 3, 4, 8, 9});
             link(l, n, 0, 1, 4)->put_IsAccrossHoliday(1);
             IProjAct* dotted = link(l, n, 1, 2, 2);
             dotted->put_IsAccrossHoliday(1);
             EXPECT_EQ(dotted->put_LineStyle(1), S_OK);
             IProjAct* dashed = link(l, n, 1, 3, 1);
             dashed->put_IsAccrossHoliday(1);
             EXPECT_EQ(dashed->put_LineStyle(2), S_OK);
             dashed->put_IsFix(1);
             link(l, n, 2, 4, 3), link(l, n, 3, 4, 2)->put_IsAccrossHoliday(1);
         },
         1, 0, 0, [](IProjLayer*, Net&) {}},
        {"an activity's end moved after a computation", braided, 1, 1, 0,
         [](IProjLayer*, Net& n) { n.acts[4]->put_EndNode(n.nodes[5]); }, Arrays::kUpdated},
        {"a new activity after a computation", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) { link(l, n, 0, 5, 9); }, Arrays::kUpdated},
        {"a new activity that becomes the critical path", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) { link(l, n, 0, 4, 30); }, Arrays::kUpdated},
        {"the critical path's longest activity taken away", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) { remove_act(l, n, 3); }, Arrays::kUpdated},
        {"an activity taken away, another's start moved and a third added", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) {
             // Activity 7 is the last one, so removing it leaves the other indexes as they are for
             // the next line.
             remove_act(l, n, 7);
             // This moves the activity from 1 to 3 over to node 2, which then has two activities
             // to node 3, with work 3 and 6.
             n.acts[2]->put_StartNode(n.nodes[2]);
             link(l, n, 1, 4, 12);
         },
         Arrays::kUpdated},
        {"a new node between two, then a link to it moved away and back", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) {
             n.nodes.push_back(node(l, 3, 2));
             // The new node has index 6. It puts a way of 5 + 4 = 9 between nodes 3 and 5, where
             // the longest was 1 before.
             link(l, n, 3, 6, 5), link(l, n, 6, 5, 4);
             // The activity ends up where it began, but its links changed twice on the way; all of
             // these edits together must still come to a single update.
             n.acts.back()->put_StartNode(n.nodes[4]);
             n.acts.back()->put_StartNode(n.nodes[6]);
         },
         Arrays::kUpdated},
        {"a last node taken away with its activities", braided, 1, 1, 0,
         [&](IProjLayer* l, Net& n) {
             // Both activities that touch node 4 go before the node does: index 6 is 4 to 5 and
             // index 4 is 3 to 4. The higher index goes first, so the lower one stays right.
             remove_act(l, n, 6);
             remove_act(l, n, 4);
             EXPECT_EQ(l->DeleteNode(n.nodes[4], 0), S_OK);
             n.nodes.erase(n.nodes.begin() + 4);
         },
         Arrays::kUpdated},
        {"another start node after a computation", braided, 1, 1, 0,
         [](IProjLayer* l, Net& n) { l->put_StartNode(n.nodes[1]); }, Arrays::kBuilt},
        {"a node's leaving activities in another order than the layer's list, built afresh", braided, 1, 1, 0,
         [](IProjLayer* l, Net& n) {
             // Node 2 gets activity 2 after it already has activity 3, so its own list has them in
             // the opposite order to the layer's. The new start node then forces a build, which
             // has to keep to the node's order.
             n.acts[2]->put_StartNode(n.nodes[2]);
             l->put_StartNode(n.nodes[1]);
         },
         Arrays::kBuilt},
        {"more work and a fixed node after a computation", braided, 1, 1, 0,
         [](IProjLayer*, Net& n) {
             // Work and fixing are not links. They are read again at each computation, so the
             // arrays are kept as they are, which is the default this case leaves in place.
             n.acts[2]->put_Work(9);
             n.nodes[3]->put_IsFix(1);
         }},
        {"nothing changed after a computation", braided, 1, 1, 0, [](IProjLayer*, Net&) {}},
    };

    struct Result {
        std::vector<LONG> values;
        std::vector<double> dates;
        HRESULT hr = S_OK;
        // The number of message boxes shown so far, not per computation. Equal counts before and
        // after the arrays' run mean that it showed none.
        std::size_t boxes = 0;
    };
    const auto read = [](const Net& n, IProjNode* start, HRESULT hr, std::size_t boxes) {
        Result r;
        r.hr = hr;
        r.boxes = boxes;
        for (IProjNode* node : n.nodes) {
            LONG column = 0, mark = 0;
            DATE date = 0;
            node->get_HorzID(&column), node->get_IsMark(&mark), node->get_Date(&date);
            r.values.insert(r.values.end(), {column, mark});
            r.dates.push_back(date);
        }
        for (IProjAct* a : n.acts) {
            LONG work = 0, term = 0, without = 0, mark = 0, critical = 0;
            a->get_Work(&work), a->get_Term(&term), a->get_TermWithoutHoliday(&without);
            a->get_IsMark(&mark), a->get_IsCritical(&critical);
            r.values.insert(r.values.end(), {work, term, without, mark, critical});
        }
        // The start node's memo, asked again without clearing: its answer and its list, as
        // positions among the activities.
        LONG need = 0, work = 0, error = 0;
        ComPtr<IUnknown> list;
        start->GetCriticalTerm(nullptr, &need, &work, list.put(), &error);
        // The -100 separates the activities' values from the start node's answer, so that the two
        // groups stay apart in the comparison.
        r.values.insert(r.values.end(), {-100, need, work, error});
        const auto acts = list.query<IProjActs>();
        SHORT count = 0;
        if (acts) acts->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            acts->Item(i, item.put());
            const auto id = ComPtr<IUnknown>(item.get()).query<IUnknown>();
            // The two layers have different objects, so the list is turned into positions that can
            // be compared. The match is made on IUnknown, the one interface whose pointer
            // identifies a COM object. An activity that is not found gives the size of the list as
            // its position.
            const auto at = std::find_if(n.acts.begin(), n.acts.end(),
                                         [&](IProjAct* b) { return ComPtr<IUnknown>(b).query<IUnknown>() == id; });
            r.values.push_back(static_cast<LONG>(at - n.acts.begin()));
        }
        return r;
    };

    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // All cases share one document, so its switches are set anew for each and do not carry
        // over from the case before.
        doc->put_IsShowHoliday(k.show_holiday);
        doc->put_IsCritical(1);
        Net walked, arrays;
        IProjLayer* by_walks = add_layer();
        IProjLayer* by_arrays = add_layer();
        k.build(by_walks, walked);
        k.build(by_arrays, arrays);
        for (auto [layer, net] : {std::pair{by_walks, &walked}, std::pair{by_arrays, &arrays}}) {
            layer->put_StartNode(net->nodes[0]);
            layer->put_IsLock(k.lock);
        }

        // The steps one by one, through the objects' own walks.
        const auto walk = [&] {
            ComPtr<IUnknown> from;
            // The start node is asked from the layer and not taken from nodes[0], because an edit
            // may have made another node the start.
            by_walks->get_StartNode(from.put());
            const auto start = from.query<IProjNode>();
            EXPECT_EQ(doc->LoopCheck(start.get()), S_FALSE);
            if (k.calc) {
                // The loop check leaves its marks on what it explored, and the optimisation leaves
                // its own. Marks are cleared before each of the two walks, which would otherwise
                // take marked objects for ones already done.
                doc->InitMark();
                start->OptimizeTerm(0);
                doc->InitMark();
                start->RecalcDays();
                by_walks->OnUpdateTimeFromPosition();
            }
            EXPECT_EQ(by_walks->GetCriticalTerm(start.get(), nullptr, nullptr, nullptr), S_OK);
            return start;
        };
        platform::Bstr message;
        // The first computation gives the layer the arrays that the edit then has to be taken
        // into. Both layers go through it, so that they also start the second one from equal
        // columns and dates.
        if (k.edit) {
            walk();
            ASSERT_EQ(by_arrays->OptimizeTerm(k.calc, message.put()), S_OK);
            k.edit(by_walks, walked);
            k.edit(by_arrays, arrays);
        }
        const auto start = walk();
        // Read at once, before the other layer is computed: a layer's computation clears the marks
        // and critical flags of the other layers.
        const Result expected = read(walked, start.get(), S_OK, ui_->boxes.size());

        // The counters are shared by all networks and keep running, so they are noted after the
        // first round and the edit. The differences below then belong to this one computation.
        const std::uint64_t before = schedra::TermNetwork::computed();
        const std::uint64_t builds = schedra::TermNetwork::builds();
        const std::uint64_t updates = schedra::TermNetwork::updates();
        const HRESULT hr = by_arrays->OptimizeTerm(k.calc, message.put());
        // Without this check a layer that fell back to the node walks would match the expected
        // result trivially, and the comparison would prove nothing.
        EXPECT_EQ(schedra::TermNetwork::computed(), before + 1) << "the network was held in arrays";
        if (k.edit) {
            EXPECT_EQ(schedra::TermNetwork::builds(), builds + (k.arrays == Arrays::kBuilt ? 1 : 0));
            EXPECT_EQ(schedra::TermNetwork::updates(), updates + (k.arrays == Arrays::kUpdated ? 1 : 0));
        }
        ComPtr<IUnknown> from;
        by_arrays->get_StartNode(from.put());
        const Result got = read(arrays, from.query<IProjNode>().get(), hr, ui_->boxes.size());
        EXPECT_EQ(got.hr, S_OK);
        EXPECT_EQ(got.boxes, expected.boxes) << "no message either way";
        EXPECT_EQ(got.values, expected.values);
        EXPECT_EQ(got.dates, expected.dates);
    }
}

// Another layer's computation clears a computed layer's marks and critical flags, on every member
// of its lists: those its kept arrays hold, and those added or taken away since.
TEST_F(ChecksTest, AnotherLayersComputationClearsEveryMarkOfAComputedLayer)
{
    using Net = SmallNet;
    const auto make = [&] { return small_net(); };
    struct Case {
        const char* what;
        std::function<void(Net&)> edit;
    };
    const Case cases[] = {
        {"nothing changed since", [](Net&) {}},
        {"a node and an activity added since, marked",
         [](Net& n) {
             // The new objects came after the computation, so the kept arrays do not know them.
             // Their marks and flag are set by hand to give the clearing something to do.
             n.nodes.push_back(node(n.layer, 9, 1));
             n.acts.push_back(act(n.layer, n.nodes[3], n.nodes[4]));
             n.nodes.back()->put_IsMark(1);
             n.acts.back()->put_IsMark(1);
             n.acts.back()->put_IsCritical(1);
         }},
        {"an activity taken away since",
         [](Net& n) {
             ASSERT_EQ(n.layer->DeleteAct(n.acts[1], 0), S_OK);
             // The deleted activity can no longer be read, so its pointer leaves the net before
             // the loops below go over it.
             n.acts.erase(n.acts.begin() + 1);
         }},
    };
    platform::Bstr message;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        doc->put_IsCritical(1);
        Net computed = make();
        // Both networks are built before the first one is computed, so the only thing between the
        // edit and the checks is the other layer's computation.
        Net other = make();
        ASSERT_EQ(computed.layer->OptimizeTerm(1, message.put()), S_OK);
        // Its critical flags and memos are set, one activity's mark too.
        LONG flag = 0;
        computed.acts[3]->get_IsCritical(&flag);
        // Activity 3 is critical because its work of 9 beats the 2 + 3 of the way through node 1.
        // If no flag were set here, finding it cleared below would say nothing.
        ASSERT_EQ(flag, 1);
        computed.acts[0]->put_IsMark(1);
        k.edit(computed);

        ASSERT_EQ(other.layer->OptimizeTerm(1, message.put()), S_OK);
        for (IProjNode* n : computed.nodes) {
            // Starts at 1, so a getter that writes nothing fails the check.
            LONG mark = 1;
            n->get_IsMark(&mark);
            EXPECT_EQ(mark, 0);
        }
        for (IProjAct* a : computed.acts) {
            LONG mark = 1, critical = 1;
            a->get_IsMark(&mark), a->get_IsCritical(&critical);
            EXPECT_EQ(mark, 0);
            EXPECT_EQ(critical, 0);
        }
    }
}

// A loop reached from the start node is refused as before, whichever way the network is held.
TEST_F(ChecksTest, TheLayersTermOptimisationRefusesALoop)
{
    IProjLayer* l = add_layer();
    IProjNode* a = node(l, 1);
    IProjNode* b = node(l, 3);
    IProjNode* c = node(l, 5);
    act(l, a, b);
    act(l, b, c);
    // The loop runs between b and c, and the start node is only the way into it: the check must
    // find loops that do not pass through the node it starts from.
    act(l, c, b);
    l->put_StartNode(a);
    doc->put_IsCritical(1);
    platform::Bstr message;
    const std::uint64_t before = schedra::TermNetwork::computed();
    EXPECT_EQ(l->OptimizeTerm(1, message.put()), S_FALSE);
    // The refusal comes before any computation on the arrays, so the counter stands still.
    EXPECT_EQ(schedra::TermNetwork::computed(), before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"循環工程"), std::u16string::npos);
    LONG critical = 1;
    doc->get_IsCritical(&critical);
    // The refusal also switches the display of the critical path off in the document; it has to be
    // switched on again before a later computation can show one.
    EXPECT_EQ(critical, 0);
}

// A loop an edit closes after a computation is refused though the layer keeps its arrays; once
// the closing activity is taken away again, the kept arrays take the two edits in and give what
// arrays built afresh on the same network give.
TEST_F(ChecksTest, ALoopClosedAfterAComputationIsRefusedAndItsRemovalTakenIn)
{
    doc->put_IsCritical(1);
    using Net = SmallNet;
    const auto make = [&] { return small_net(); };
    platform::Bstr message;
    Net kept = make();
    ASSERT_EQ(kept.layer->OptimizeTerm(1, message.put()), S_OK);
    // From node 3 back to node 1 closes the loop 1, 2, 3. The arrays built by the computation
    // above do not have this activity yet.
    IProjAct* back = act(kept.layer, kept.nodes[3], kept.nodes[1]);
    EXPECT_EQ(kept.layer->OptimizeTerm(1, message.put()), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"循環工程"), std::u16string::npos);
    ASSERT_EQ(kept.layer->DeleteAct(back, 0), S_OK);

    // The refused computation switched this off.
    doc->put_IsCritical(1);
    const std::uint64_t builds = schedra::TermNetwork::builds();
    const std::uint64_t updates = schedra::TermNetwork::updates();
    ASSERT_EQ(kept.layer->OptimizeTerm(1, message.put()), S_OK);
    EXPECT_EQ(schedra::TermNetwork::builds(), builds);
    // The activity was added and deleted between two successful computations, and both edits are
    // taken in by one update with no new build.
    EXPECT_EQ(schedra::TermNetwork::updates(), updates + 1);
    // Each layer's computation clears every layer's critical flags first: each is read at once.
    struct Result {
        std::vector<LONG> columns, critical;
        std::vector<double> dates;
    };
    const auto read = [](const Net& n) {
        Result r;
        for (IProjNode* node : n.nodes) {
            LONG column = 0;
            DATE date = 0;
            node->get_HorzID(&column), node->get_Date(&date);
            r.columns.push_back(column), r.dates.push_back(date);
        }
        for (IProjAct* a : n.acts) {
            LONG critical = 0;
            a->get_IsCritical(&critical);
            r.critical.push_back(critical);
        }
        return r;
    };
    const Result got = read(kept);
    Net fresh = make();
    ASSERT_EQ(fresh.layer->OptimizeTerm(1, message.put()), S_OK);
    // A layer computed for the first time has no arrays to keep, so it builds them; this makes it
    // the reference for the updated ones.
    EXPECT_EQ(schedra::TermNetwork::builds(), builds + 1);
    const Result expected = read(fresh);
    EXPECT_EQ(got.columns, expected.columns);
    EXPECT_EQ(got.dates, expected.dates);
    EXPECT_EQ(got.critical, expected.critical);
    // The expected flags are also given outright, so two equally wrong results would not pass: 9
    // beats 2 + 3 on the way to node 2, and activity 2 is the only way on from there.
    EXPECT_EQ(got.critical, (std::vector<LONG>{0, 0, 1, 1})) << "the longer way round the middle node";
}

}  // namespace
}  // namespace schedra_test
