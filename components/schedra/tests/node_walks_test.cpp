// The network walks of nodes: path search, critical term, term optimisation, day recomputation,
// linked moves and half-node codes, on small networks over the real time scale (column c is the
// day 2024-04-01 + c), cyclic ones included, and on a long chain.
#include "node_walks.h"

#include "fake_network.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::CProjAct;
using schedra::CProjNode;


// Builds small networks with node() and act(), runs one walk from a chosen node, and checks the
// columns, dates, lists and return codes it leaves. The walks keep marks and memos in the nodes,
// so clear_marks() comes before a walk that must start afresh; leaving it out makes a node answer
// from its memo. The scale is set so that a node's column and its date always start out in step,
// which lets the tests reason in plain column numbers.
class WalksTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        doc->add_time_scale(100);
        // Rebuilds the scale to begin at kDay0, which makes column c the day kDay0 + c. A failure
        // here keeps the test body from running.
        ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
    }
    CProjNode* node(LONG column, SHORT row = 0, LONG sub = 1) { return layer->add_node(column, row, sub, kDay0 + column); }
    // The length in days comes from the dates of the two ends, so RecalcDays needs both nodes in
    // place: columns 0 and 4 give 4 days. Work is the days the activity needs, which may be more
    // than its length.
    CProjAct* act(CProjNode* from, CProjNode* to, LONG work = 0, LONG fix = 0)
    {
        auto* a = layer->add_act(from, to);
        a->RecalcDays();
        a->put_Work(work);
        a->put_IsFix(fix);
        return a;
    }
    static LONG column(CProjNode* n)
    {
        LONG c = 0;
        n->get_HorzID(&c);
        return c;
    }
    void clear_marks() { doc->InitMark(); }
    // FindIndex fails for an activity that is not in the list, so the result code is the answer
    // and the index is not used.
    static bool lists(IUnknown* list, IUnknown* act)
    {
        SHORT at = -1;
        return SUCCEEDED(ComPtr<IUnknown>(list).query<IProjActs>()->FindIndex(act, &at));
    }
    static SHORT count(IUnknown* list)
    {
        SHORT n = 0;
        ComPtr<IUnknown>(list).query<IProjActs>()->get_Count(&n);
        return n;
    }
};

TEST_F(WalksTest, NodeInPathEndsOnACycle)
{
    auto *a = node(0), *b = node(1), *c = node(2), *d = node(3);
    // The three activities close a loop while d stands apart. A search for d has to go round the
    // loop and still end, which the marks make possible.
    act(a, b), act(b, c), act(c, a);
    struct Case {
        CProjNode *from, *to;
        LONG forward;
        HRESULT hr;
    };
    // With forward 0 the arriving activities are followed: from a back to c and from c back to b,
    // so b is found. A node also counts as lying on its own path.
    const Case cases[] = {{a, c, 1, S_OK}, {a, d, 1, S_FALSE}, {c, b, 1, S_OK},
                          {a, b, 0, S_OK}, {d, a, 0, S_FALSE}, {a, a, 1, S_OK}};
    for (const auto& k : cases) {
        clear_marks();
        EXPECT_EQ(k.from->NodeInPath(k.to->controlling_unknown(), k.forward), k.hr);
    }
    clear_marks();
    // With no target given, the search succeeds.
    EXPECT_EQ(a->NodeInForwardPath(nullptr), S_OK);
    EXPECT_EQ(d->NodeInBackwardPath(a->controlling_unknown()), S_FALSE);
}

TEST_F(WalksTest, CriticalTermOfAChainBothWays)
{
    auto *a = node(0), *b = node(4), *c = node(8);
    auto* ab = act(a, b, 3);
    auto* bc = act(b, c, 3);
    // The odd presets show whether an output was written at all, and error starts at 1 to prove
    // that a good walk clears it.
    LONG need = -7, work = -7, error = 1;
    ComPtr<IUnknown> list;
    clear_marks();
    EXPECT_EQ(a->GetCriticalTerm(c->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    // Need adds up the work, 3 + 3 = 6, while work adds up the lengths in days, 4 + 4 = 8.
    EXPECT_EQ(need, 6);
    EXPECT_EQ(work, 8);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(count(list.get()), 2);
    EXPECT_TRUE(lists(list.get(), ab->controlling_unknown()) && lists(list.get(), bc->controlling_unknown()));

    need = work = -7;
    clear_marks();
    list = nullptr;
    // No activity leaves c, so the walk has nothing to add up. The caller still gets a list, an
    // empty one.
    EXPECT_EQ(c->GetCriticalTerm(a->controlling_unknown(), &need, &work, list.put(), &error), S_FALSE);
    EXPECT_EQ(count(list.get()), 0);
    EXPECT_EQ(need, -7);  // nothing examined: left as preset
    EXPECT_EQ(work, -7);

    // Towards any last node, with one overdrawn activity.
    bc->put_Work(5);
    clear_marks();
    list = nullptr;
    EXPECT_EQ(a->GetCriticalTerm(nullptr, &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(need, 8);
    EXPECT_EQ(error, 1);
}

TEST_F(WalksTest, EqualParallelPathsAreBothCritical)
{
    auto *a = node(0), *b = node(2), *c = node(2, 1), *d = node(4);
    // Both branches need 2 + 2 = 4, so neither may displace the other and all four activities
    // belong in the list.
    CProjAct* acts[] = {act(a, b, 2), act(b, d, 2), act(a, c, 2), act(c, d, 2)};
    LONG need = 0, work = 0, error = 0;
    ComPtr<IUnknown> list;
    clear_marks();
    EXPECT_EQ(a->GetCriticalTerm(d->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(need, 4);
    EXPECT_EQ(count(list.get()), 4);
    for (auto* x : acts) EXPECT_TRUE(lists(list.get(), x->controlling_unknown()));
}

// The memo lists keep their order: a successor's list, then the activity to it, each activity at
// its first place, ties merged in the order of the leaving activities. A node asked again
// without clearing the marks answers its own memo, spelled out in full.
TEST_F(WalksTest, CriticalListsKeepTheirOrderAcrossSharedSuccessors)
{
    auto *a = node(0), *b = node(2), *c = node(2, 1), *d = node(4), *e = node(5);
    auto* ab = act(a, b, 2);
    auto* ac = act(a, c, 2);
    auto* bd = act(b, d, 2);
    auto* cd = act(c, d, 2);
    auto* de = act(d, e, 1);
    auto* be = act(b, e, 3);
    const auto order = [](IUnknown* list) {
        std::vector<IUnknown*> out;
        auto acts = ComPtr<IUnknown>(list).query<IProjActs>();
        SHORT n = 0;
        acts->get_Count(&n);
        for (SHORT i = 0; i < n; ++i) {
            ComPtr<IDispatch> item;
            acts->Item(i, item.put());
            // Item hands out IDispatch, so each entry is queried for IUnknown to make the pointers
            // comparable with those from ids.
            out.push_back(ComPtr<IUnknown>(item.get()).query<IUnknown>().get());
        }
        return out;
    };
    const auto ids = [](std::initializer_list<CProjAct*> acts) {
        std::vector<IUnknown*> out;
        for (auto* x : acts) out.push_back(x->controlling_unknown());
        return out;
    };
    LONG need = 0, work = 0, error = 0;
    ComPtr<IUnknown> list;
    clear_marks();
    ASSERT_EQ(a->GetCriticalTerm(e->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(need, 5);
    // At b, the way over d gives de, bd and needs 2 + 1 = 3; be also needs 3 and is added. So a
    // takes de, bd, be and then ab. The way over c ties at 5 and brings de, cd, ac, of which de is
    // already there.
    EXPECT_EQ(order(list.get()), ids({de, bd, be, ab, cd, ac}));
    list = nullptr;
    ASSERT_EQ(c->GetCriticalTerm(e->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(need, 3);
    EXPECT_EQ(order(list.get()), ids({de, cd}));
    list = nullptr;
    ASSERT_EQ(b->GetCriticalTerm(e->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(order(list.get()), ids({de, bd, be}));
}

TEST_F(WalksTest, CriticalTermStopsOnACycleWithTheErrorFlag)
{
    auto *a = node(0), *b = node(2), *c = node(4);
    act(a, b, 2), act(b, c, 2), act(c, a, 2);
    LONG need = 0, work = 0, error = 0;
    ComPtr<IUnknown> list;
    clear_marks();
    // The return code is left open here. What counts is that the call comes back at all and
    // reports the loop through error.
    a->GetCriticalTerm(nullptr, &need, &work, list.put(), &error);
    EXPECT_EQ(error, 1);
}

TEST_F(WalksTest, OptimizeTermPushesOnceAndThenNotAgain)
{
    auto *a = node(0), *b = node(4), *c = node(8);
    act(a, b, 5), act(b, c, 5);
    clear_marks();
    // Both activities need 5 days but have only 4. So b is pushed to 0 + 5 = 5, and c to 5 + 5 =
    // 10 counted from b's new column.
    EXPECT_EQ(a->OptimizeTerm(0), S_OK);
    EXPECT_EQ(column(b), 5);
    EXPECT_EQ(column(c), 10);
    DATE d = 0;
    c->get_Date(&d);
    EXPECT_DOUBLE_EQ(d, kDay0 + 10);
    // Now each activity has exactly the room it needs, so a second run must not move anything
    // further.
    clear_marks();
    EXPECT_EQ(a->OptimizeTerm(0), S_OK);
    EXPECT_EQ(column(b), 5);
    EXPECT_EQ(column(c), 10);

    // A locked layer: only the node itself moves.
    layer->is_lock = 1;
    clear_marks();
    EXPECT_EQ(a->OptimizeTerm(3), S_OK);
    EXPECT_EQ(column(a), 3);
    EXPECT_EQ(column(b), 5);

    // Without a layer nothing happens.
    auto loose = CProjNode::make();
    EXPECT_EQ(loose->OptimizeTerm(1), S_FALSE);
}

TEST_F(WalksTest, OptimizeTermRefusesACycle)
{
    auto *a = node(0), *b = node(2), *c = node(4);
    act(a, b, 5), act(b, c, 5), act(c, a, 5);
    clear_marks();
    // Round a loop each push would call for another without end. The refusal comes before anything
    // has moved, so a and b keep their columns.
    EXPECT_EQ(a->OptimizeTerm(1), S_FALSE);
    EXPECT_EQ(column(a), 0);
    EXPECT_EQ(column(b), 2);
}

TEST_F(WalksTest, RecalcDaysWalksTheNetwork)
{
    auto *a = node(0), *b = node(3), *c = node(7);
    auto *ab = act(a, b), *bc = act(b, c);
    b->put_Date(kDay0 + 5);  // the days are stale until the walk
    clear_marks();
    EXPECT_EQ(a->RecalcDays(), S_OK);
    // The lengths were 3 and 4 when the activities were made. With b on day 5 they become 5 - 0 =
    // 5 and 7 - 5 = 2.
    EXPECT_EQ(ab->values().days, 5);
    EXPECT_EQ(bc->values().days, 2);
}

TEST_F(WalksTest, LinkedMovesFollowFixedActivitiesToTheEdge)
{
    LONG largest = 0;
    doc->time_scale->GetTimeCount(1, &largest);
    auto *a = node(10), *b = node(20), *c = node(largest - 5);
    act(a, b, 0, 1), act(b, c, 0, 1);
    // One column too far for the last follower: refused with the message, nothing moves.
    EXPECT_EQ(a->MoveLinkNode(6), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"工期を外れる作業線があります");
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_EQ(column(a), 10);
    EXPECT_EQ(column(c), largest - 5);
    // Exactly onto the last column is allowed.
    EXPECT_EQ(a->MoveLinkNode(5), S_OK);
    EXPECT_EQ(column(a), 15);
    EXPECT_EQ(column(b), 25);
    EXPECT_EQ(column(c), largest);
    DATE d = 0;
    b->get_Date(&d);
    EXPECT_DOUBLE_EQ(d, kDay0 + 25);
}

TEST_F(WalksTest, ApplyLinkedMoveShortensTheMoveAtColumnZero)
{
    auto *a = node(10), *b = node(2);
    act(a, b, 0, 1);
    // The delta is passed by reference and comes back shortened. From column 2, a move of -5 would
    // end at -3, so b stops at 0 and only -2 is left, which takes a from 10 to 8.
    LONG delta = -5;
    clear_marks();
    EXPECT_EQ(schedra::ApplyLinkedMove(a, delta, 99), 1);
    EXPECT_EQ(column(b), 0);
    EXPECT_EQ(delta, -2);
    EXPECT_EQ(column(a), 8);
}

TEST_F(WalksTest, FixedNodesAndActivitiesWithLengthStopTheMove)
{
    auto *a = node(10), *b = node(20), *c = node(30), *d = node(12);
    act(a, b, 0, 1), act(b, c, 0, 1), act(a, d);  // a→d is not fixed and still has length
    // A fixed node ends the walk as well as staying put: c keeps its column although the activity
    // from b to c is fixed too.
    b->put_IsFix(1);
    EXPECT_EQ(a->MoveLinkNode(4), S_OK);
    EXPECT_EQ(column(a), 14);
    EXPECT_EQ(column(b), 20);
    EXPECT_EQ(column(c), 30);
    EXPECT_EQ(column(d), 12);
    LONG fix = 0;
    a->get_IsFix(&fix);
    EXPECT_EQ(fix, 0);
}

TEST_F(WalksTest, HalfNodeCodes)
{
    struct Case {
        std::vector<std::pair<SHORT, LONG>> ends;  // row and sub-line of each leaving activity's end
        SHORT code;
    };
    const Case cases[] = {{{}, 3}, {{{2, 1}}, 3}, {{{3, 1}}, 1}, {{{1, 1}}, 2}, {{{2, 2}}, 1}, {{{1, 1}, {3, 1}}, 0}};
    for (const auto& k : cases) {
        // A fresh node for each case keeps the activities of earlier cases out of the result.
        auto* n = node(0, 2, 1);
        n->put_Style(10);
        for (auto [row, sub] : k.ends) act(n, node(5, row, sub));
        SHORT code = -1;
        EXPECT_EQ(n->GetHalfNodeCode(&code), S_OK);
        EXPECT_EQ(code, k.code);
    }
    // The same kind of end, below the node, gives 0 here because the style is not 10.
    auto* plain = node(0, 2, 1);
    act(plain, node(5, 4, 1));
    SHORT code = -1;
    plain->GetHalfNodeCode(&code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(plain->GetHalfNodeCode(nullptr), E_INVALIDARG);
}

// Each node's critical memo holds every critical activity after it, so a chain's memos grow with
// the square of its length: the critical term walks a shorter chain, the other walks the long one.
TEST_F(WalksTest, EveryWalkCoversALongChain)
{
    // A walk that called itself once per node would go 20000 calls deep. The memos for 4000
    // activities already hold about 8 million entries in all; for 20000 it would be about 200
    // million.
    constexpr int kActs = 20000, kCriticalActs = 4000;
    std::vector<CProjNode*> nodes{node(0)};
    for (int i = 0; i < kActs; ++i) {
        // All nodes share column 0, so the activities have no length and need no work, and
        // OptimizeTerm(0) has nothing to push. Being fixed, they carry the final move of 3 through
        // to the last node.
        nodes.push_back(node(0));
        act(nodes[nodes.size() - 2], nodes.back(), 0, 1);
    }
    CProjNode* first = nodes.front();
    CProjNode* last = nodes.back();
    clear_marks();
    EXPECT_EQ(first->NodeInPath(last->controlling_unknown(), 1), S_OK);
    clear_marks();
    LONG need = 0, work = 0, error = 0;
    ComPtr<IUnknown> list;
    // Node number 4000 has exactly 4000 activities before it, and with no work anywhere the whole
    // stretch is critical.
    CProjNode* target = nodes[kCriticalActs];
    EXPECT_EQ(first->GetCriticalTerm(target->controlling_unknown(), &need, &work, list.put(), &error), S_OK);
    EXPECT_EQ(count(list.get()), kCriticalActs);
    list = nullptr;
    clear_marks();
    EXPECT_EQ(first->RecalcDays(), S_OK);
    clear_marks();
    EXPECT_EQ(first->OptimizeTerm(0), S_OK);
    EXPECT_EQ(first->MoveLinkNode(3), S_OK);
    EXPECT_EQ(column(last), 3);
}

}  // namespace
}  // namespace schedra_test
