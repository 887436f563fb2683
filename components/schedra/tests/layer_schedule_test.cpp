// The schedule computations of a layer: which activities the progress line passes, the progress
// line rebuilt with its notice, the pivot node, the nodes dragged along, a shrunk sheet, the
// row heights and the splitting of an activity.
#include <chronoruler/ids.h>
#include <penline/ids.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayerindex.h>
#include <schedra/iqthunderline.h>

#include "edit_fixture.h"

namespace schedra_test {
namespace {

using schedra::CProjLayer;

class ScheduleTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        add_time_scale();
    }
    ComPtr<IQThunderLine> line_of(CProjLayer* l)
    {
        return ComPtr<IUnknown>(static_cast<IProjLayer*>(l)).query<IQThunderLine>();
    }
    // The activities the line passes, in its order (it lends them without a type tag or a
    // reference).
    static std::vector<IUnknown*> passed_by(IQThunderLine* line)
    {
        std::vector<IUnknown*> out;
        auto e = ComPtr<IUnknown>(line).query<IEnumVARIANT>();
        if (!e) return out;
        e->Reset();
        VARIANT v{};
        ULONG fetched = 0;
        while (e->Next(1, &v, &fetched) == S_OK && fetched == 1)
            out.push_back(v.punkVal);
        return out;
    }
    // The line emptied and told of the layer's activities by the layer's walk for painters.
    static std::vector<IUnknown*> walk_of(IQThunderLine* line, IProjLayerIndex* index)
    {
        EXPECT_EQ(line->ClearAct(), S_OK);
        EXPECT_EQ(index->CheckActualLines(), S_OK);
        return passed_by(line);
    }
    IProjAct* act_from(CProjLayer* l, LONG s, LONG e, SHORT ratio, SHORT style = 0, LONG row = 0)
    {
        IProjAct* act = act_between(l, node_at(l, s, row), node_at(l, e, row));
        act->put_Ratio(ratio);
        set_style(act, style);
        return act;
    }
    // The activity gets a box of its own, which holds its line style; a fixed dummy with work of
    // its own would count as real, so it is loosened.
    static void set_style(IProjAct* act, SHORT style)
    {
        ComPtr<IUnknown> box;
        ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, box.put_void()), S_OK);
        act->put_DrawAttribute(0, box.get());
        ASSERT_EQ(act->put_LineStyle(style), S_OK);
        act->put_IsFix(0);
    }
};

// Whether the progress line at column 10 passes an activity from s to e, with a predecessor
// entering its start node and a successor leaving its end node when their ratio is given.
struct LineCase {
    const char* what;
    bool dummy;
    LONG s, e;
    SHORT ratio;
    int before, after;  // ratio of a real neighbour, -1 none, -2 a dummy at 0 percent
    bool passed;
};

const LineCase kLineCases[] = {
    {"half done, line before it", false, 12, 15, 50, -1, -1, true},
    {"half done, line after it", false, 2, 5, 50, -1, -1, true},
    {"not started at the line, predecessor done", false, 10, 15, 0, 100, -1, true},
    {"not started at the line, predecessor at 99", false, 10, 15, 0, 99, -1, false},
    {"not started at the line, only a dummy before", false, 10, 15, 0, -2, -1, true},
    {"not started after the line", false, 11, 15, 0, -1, -1, false},
    {"done, ends at the line, nothing after", false, 5, 10, 100, -1, -1, true},
    {"done, ends at the line, a real successor", false, 5, 10, 100, -1, 0, false},
    {"done, ends at the line, a dummy successor", false, 5, 10, 100, -1, -2, true},
    {"done, ends after the line, successor not started", false, 5, 12, 100, -1, 0, true},
    {"done, ends after the line, successor started", false, 5, 12, 100, -1, 50, false},
    {"done, ended before the line", false, 5, 9, 100, -1, -1, false},
    {"dummy ending at the line", true, 5, 10, 50, 50, -1, false},
    {"dummy starting after the line", true, 11, 15, 50, 50, -1, false},
    {"dummy without predecessors", true, 8, 12, 50, -1, -1, false},
    {"dummy behind unfinished work", true, 8, 12, 50, 50, -1, true},
    {"dummy behind done work, nothing after", true, 8, 12, 50, 100, -1, false},
    {"dummy behind done work, successor started", true, 8, 12, 50, 100, 50, false},
    {"dummy behind done work, successor waiting", true, 8, 12, 50, 100, 0, true},
};

TEST_F(ScheduleTest, TheProgressLinePassesTheActivitiesItShould)
{
    const auto& cases = kLineCases;
    for (const LineCase& c : cases) {
        auto l = new_layer();
        auto line = line_of(l.get());
        ASSERT_TRUE(line);
        ASSERT_EQ(line->put_ID(10), S_OK);
        IProjAct* act = act_from(l.get(), c.s, c.e, c.ratio, c.dummy ? 1 : 0);
        ComPtr<IUnknown> start, end;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        if (c.before != -1) {
            IProjAct* p = act_between(l.get(), node_at(l.get(), 0, 1), start.query<IProjNode>().get());
            p->put_Ratio(c.before < 0 ? 0 : static_cast<SHORT>(c.before));
            set_style(p, c.before == -2 ? 2 : 0);
        }
        if (c.after != -1) {
            IProjAct* n = act_between(l.get(), end.query<IProjNode>().get(), node_at(l.get(), 30, 1));
            n->put_Ratio(c.after < 0 ? 0 : static_cast<SHORT>(c.after));
            set_style(n, c.after == -2 ? 2 : 0);
        }
        EXPECT_EQ(face(l.get())->CheckActualLine(act), c.passed ? S_OK : S_FALSE) << c.what;
    }
    EXPECT_EQ(face(layer.get())->CheckActualLine(layer->controlling_unknown()), E_NOINTERFACE);
}

// The layer's own walk for painters tells the line of the same activities, in the same order, as
// asking for each activity of the list in turn: every case of the table in a row of its own.
TEST_F(ScheduleTest, TheWholeLayerWalkPassesWhatEachActivityAskedInTurnPasses)
{
    auto l = new_layer();
    auto line = line_of(l.get());
    ASSERT_TRUE(line);
    ASSERT_EQ(line->put_ID(10), S_OK);
    LONG row = 0;
    for (const LineCase& c : kLineCases) {
        IProjAct* act = act_from(l.get(), c.s, c.e, c.ratio, c.dummy ? 1 : 0, row);
        ComPtr<IUnknown> start, end;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        if (c.before != -1) {
            IProjAct* p = act_between(l.get(), node_at(l.get(), 0, row + 1), start.query<IProjNode>().get());
            p->put_Ratio(c.before < 0 ? 0 : static_cast<SHORT>(c.before));
            set_style(p, c.before == -2 ? 2 : 0);
        }
        if (c.after != -1) {
            IProjAct* n = act_between(l.get(), end.query<IProjNode>().get(), node_at(l.get(), 30, row + 1));
            n->put_Ratio(c.after < 0 ? 0 : static_cast<SHORT>(c.after));
            set_style(n, c.after == -2 ? 2 : 0);
        }
        row += 2;
    }
    auto passed = [&] { return passed_by(line.get()); };
    ASSERT_EQ(line->ClearAct(), S_OK);
    ComPtr<IUnknown> acts;
    ASSERT_EQ(face(l.get())->get_Activities(acts.put()), S_OK);
    SHORT count = 0;
    auto list = acts.query<IProjActs>();
    ASSERT_TRUE(list);
    list->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> member;
        ASSERT_EQ(list->Item(i, member.put()), S_OK);
        face(l.get())->CheckActualLine(member.get());
    }
    const std::vector<IUnknown*> asked = passed();
    ASSERT_EQ(line->ClearAct(), S_OK);
    auto index = ComPtr<IUnknown>(static_cast<IProjLayer*>(l.get())).query<IProjLayerIndex>();
    ASSERT_TRUE(index);
    ASSERT_EQ(index->CheckActualLines(), S_OK);
    EXPECT_EQ(passed(), asked);
    int expected = 0;
    for (const LineCase& c : kLineCases)
        expected += c.passed ? 1 : 0;
    EXPECT_GE(asked.size(), static_cast<std::size_t>(expected));
}

// The layer keeps what its walk gave the line between paints: an edit of an activity's progress,
// of a node's date alone (its column unchanged), of a line style or of the line's column shows in
// the next walk, and an unchanged network gives the same activities again.
TEST_F(ScheduleTest, TheKeptWalkFollowsEveryEditOfWhatTheLineReads)
{
    auto l = new_layer();
    auto line = line_of(l.get());
    ASSERT_TRUE(line);
    ASSERT_EQ(line->put_ID(10), S_OK);
    IProjAct* ahead = act_from(l.get(), 12, 15, 50, 0, 0);  // half done, after the line: passed
    IProjAct* done = act_from(l.get(), 2, 5, 100, 0, 2);    // finished before the line: not passed
    auto index = ComPtr<IUnknown>(static_cast<IProjLayer*>(l.get())).query<IProjLayerIndex>();
    ASSERT_TRUE(index);
    const auto walk = [&] { return walk_of(line.get(), index.get()); };
    IUnknown* const ahead_id = static_cast<IUnknown*>(ahead);
    IUnknown* const done_id = static_cast<IUnknown*>(done);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{ahead_id});
    EXPECT_EQ(walk(), std::vector<IUnknown*>{ahead_id});

    // Progress: not begun and wholly after the line.
    ASSERT_EQ(ahead->put_Ratio(0), S_OK);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{});

    // A date: the finished activity's end moves past the line by its date only.
    ComPtr<IUnknown> end;
    done->get_EndNode(end.put());
    DATE later = 0;
    ASSERT_EQ(doc->time_scale->GetTime(12, 1, &later), S_OK);
    ASSERT_EQ(end.query<IProjNode>()->put_Date(later), S_OK);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{done_id});

    // A line style: the finished activity becomes a dummy whose start has no predecessor.
    set_style(done, 1);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{});
    set_style(done, 0);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{done_id});

    // The line's own column: past the moved end the finished activity lies wholly before it, and
    // the one not begun now starts before the line.
    ASSERT_EQ(line->put_ID(13), S_OK);
    EXPECT_EQ(walk(), std::vector<IUnknown*>{ahead_id});
}

// The line sorts the activities it passes by their heights on the screen: the kept walk gives
// the same list again while the rows stand still, and follows the rows when they move (here all
// of them onto one height, where the line keeps the layer's order).
TEST_F(ScheduleTest, TheKeptWalkFollowsTheRowsOnTheScreen)
{
    auto l = new_layer();
    auto line = line_of(l.get());
    ASSERT_TRUE(line);
    ASSERT_EQ(line->put_ID(10), S_OK);
    doc->items = 8;
    IProjAct* lower = act_from(l.get(), 8, 14, 50, 0, 4);  // first in the layer's list
    IProjAct* upper = act_from(l.get(), 6, 12, 50, 0, 2);
    auto index = ComPtr<IUnknown>(static_cast<IProjLayer*>(l.get())).query<IProjLayerIndex>();
    ASSERT_TRUE(index);
    const auto walk = [&] { return walk_of(line.get(), index.get()); };
    const std::vector<IUnknown*> by_rows{static_cast<IUnknown*>(upper), static_cast<IUnknown*>(lower)};
    const std::vector<IUnknown*> by_list{static_cast<IUnknown*>(lower), static_cast<IUnknown*>(upper)};
    EXPECT_EQ(walk(), by_rows);
    EXPECT_EQ(walk(), by_rows);
    EXPECT_EQ(walk(), by_rows);
    doc->row_pitch = 0;
    EXPECT_EQ(walk(), by_list);
    EXPECT_EQ(walk(), by_list);
    doc->row_pitch = 100;
    EXPECT_EQ(walk(), by_rows);
    // A line that already holds an activity takes the others one by one after it.
    ASSERT_EQ(line->ClearAct(), S_OK);
    ASSERT_EQ(line->InsertAct(static_cast<IUnknown*>(lower)), S_OK);
    ASSERT_EQ(index->CheckActualLines(), S_OK);
    EXPECT_EQ(passed_by(line.get()), (std::vector<IUnknown*>{static_cast<IUnknown*>(upper), static_cast<IUnknown*>(lower),
                                            static_cast<IUnknown*>(lower)}));
}

TEST_F(ScheduleTest, RescheduleTakesTheDateOnlyWhenForcedAndAsksForNotice12)
{
    auto line = line_of(layer.get());
    DATE before = 0;
    line->get_Today(&before);
    const DATE other = 45400.0;
    ASSERT_EQ(face(layer.get())->Reschedule(other, 0), S_OK);
    DATE today = 0;
    line->get_Today(&today);
    EXPECT_EQ(today, before);
    EXPECT_EQ(doc->requests, std::vector<LONG>{-12});
    ASSERT_EQ(face(layer.get())->Reschedule(other, 1), S_OK);
    line->get_Today(&today);
    EXPECT_EQ(today, other);
    EXPECT_EQ(layer->IsDirty(), S_OK);
}

TEST_F(ScheduleTest, ThePivotNodeIsTheLeftmostThenUppermostThenHighestSubLine)
{
    EXPECT_EQ(face(layer.get())->SetPivotNode(), S_FALSE);
    node_at(layer.get(), 5, 2, 0);
    node_at(layer.get(), 3, 4, 1);
    IProjNode* pivot = node_at(layer.get(), 3, 4, 0);
    node_at(layer.get(), 3, 4, 0);  // a full equal later in the list loses
    ASSERT_EQ(face(layer.get())->SetPivotNode(), S_OK);
    ComPtr<IUnknown> start;
    layer->get_StartNode(start.put());
    EXPECT_EQ(start.get(), ComPtr<IUnknown>(pivot).query<IUnknown>().get());
}

TEST_F(ScheduleTest, AShrunkSheetClampsTheNetworkAndDropsCollapsedComments)
{
    IProjNode* far = node_at(layer.get(), 40, 0);
    ComPtr<IUnknown> gone, kept;
    ASSERT_EQ(face(layer.get())->AddComment(12, 15, 1, gone.put()), S_OK);
    ASSERT_EQ(face(layer.get())->AddComment(8, 15, 2, kept.put()), S_OK);
    doc->columns = 10;
    ASSERT_EQ(face(layer.get())->OnUpdateTimeFromPosition(), S_OK);
    LONG column = 0, end = 0;
    far->get_HorzID(&column);
    kept.query<IProjComment>()->get_EndID(&end);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(end, 10);
    ComPtr<IUnknown> comments;
    layer->get_Comments(comments.put());
    SHORT n = 0;
    comments.query<IProjComments>()->get_Count(&n);
    EXPECT_EQ(n, 1);

    auto lonely = CProjLayer::make();
    lonely->Init(0);
    EXPECT_EQ(face(lonely.get())->OnUpdateTimeFromPosition(), E_FAIL);
    EXPECT_EQ(face(lonely.get())->UpdateSegmentHeight(), E_FAIL);
    lonely->Init(1);
}

TEST_F(ScheduleTest, FixedActivitiesDragTheirEndNodesAlong)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 3, 0);
    IProjNode* c = node_at(layer.get(), 5, 0);
    IProjNode* d = node_at(layer.get(), 7, 0);
    act_between(layer.get(), a, b)->put_IsFix(1);
    act_between(layer.get(), b, c)->put_IsFix(1);
    act_between(layer.get(), a, d)->put_IsFix(0);  // loose: stays
    struct Case {
        LONG dev;
        bool a_fixed;
        SHORT moved;
    };
    for (const Case& k : {Case{0, false, 1}, Case{1, false, 3}, Case{1, true, 1}}) {
        a->put_IsFix(k.a_fixed);
        layer->InitNodeMark();
        ComPtr<IProjNodes> moved;
        ASSERT_EQ(CoCreateInstance(CLSID_ProjNodes, nullptr, CLSCTX_INPROC_SERVER, IID_IProjNodes, moved.put_void()),
                  S_OK);
        ASSERT_EQ(face(layer.get())->GetMoveNode(a, k.dev, moved.get()), S_OK);
        SHORT n = 0;
        moved->get_Count(&n);
        EXPECT_EQ(n, k.moved) << k.dev << k.a_fixed;
        moved->RemoveAll(0);
    }
    EXPECT_EQ(face(layer.get())->GetMoveNode(layer->controlling_unknown(), 1, nullptr), E_NOINTERFACE);
}

TEST_F(ScheduleTest, SegmentHeightsComeFromNodesAndRoutedActivities)
{
    node_at(layer.get(), 1, 2, 3);
    IProjAct* routed = act_from(layer.get(), 4, 6, 0, 0, 0);
    routed->put_Shape(3);
    routed->put_HeadingPosition(1);
    routed->put_HeadingPositionY(5);
    doc->heights.clear();
    ASSERT_EQ(face(layer.get())->UpdateSegmentHeight(), S_OK);
    const std::vector<std::pair<SHORT, LONG>> expected{{2, 3}, {0, 0}, {0, 0}, {1, 5}};
    EXPECT_EQ(doc->heights, expected);
}

TEST_F(ScheduleTest, DevideActSplitsAtEitherEndInOneStep)
{
    struct Case {
        LONG insert, prev;
        SHORT acts;
        bool answer_is_old;
    };
    for (const Case& k : {Case{0, 0, 1, false}, Case{1, 0, 2, true}, Case{0, 1, 1, false}, Case{1, 1, 2, false}}) {
        auto l = new_layer();
        IProjNode* s = node_at(l.get(), 2, 0);
        IProjNode* e = node_at(l.get(), 8, 0);
        IProjAct* act = act_between(l.get(), s, e);
        e->put_IsEvent(1);
        s->put_IsEvent(1);
        const int steps = doc->snapshots;
        ComPtr<IUnknown> answer;
        ASSERT_EQ(face(l.get())->DevideAct(act, k.insert, k.prev, answer.put()), S_OK);
        EXPECT_EQ(doc->snapshots, steps + 1) << k.insert << k.prev;
        EXPECT_EQ(nodes_of(l.get()), 3);
        EXPECT_EQ(acts_of(l.get()), k.acts);
        IProjNode* old_end = k.prev ? s : e;
        EXPECT_EQ(answer.get() == ComPtr<IUnknown>(old_end).query<IUnknown>().get(), k.answer_is_old);
        ComPtr<IUnknown> moved_end;
        if (k.prev)
            act->get_StartNode(moved_end.put());
        else
            act->get_EndNode(moved_end.put());
        EXPECT_NE(moved_end.get(), ComPtr<IUnknown>(old_end).query<IUnknown>().get());
        LONG event = 1;
        moved_end.query<IProjNode>()->get_IsEvent(&event);
        EXPECT_EQ(event, 0);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(face(layer.get())->DevideAct(nullptr, 0, 0, none.put()), E_INVALIDARG);
}

}  // namespace
}  // namespace schedra_test
