// Merging copies of a piece of network into a layer and moving one inside it: copies at their
// own places, the pivot placed on a drop point with the push on its row, sub-lines kept inside a
// row and rows inside the item rows, comments alone without a pivot, activities copied only
// with both their nodes, shared partners moving along, and leaders refreshed or not.
#include <schedra/icommonnode.h>
#include <schedra/iprojleader.h>

#include <tuple>

#include "common_node.h"
#include "item_rows_fixture.h"
#include "proj_acts.h"
#include "proj_comments.h"
#include "proj_act.h"
#include "proj_comment.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "proj_nodes.h"

namespace schedra_test {
namespace {

// The three sets an operation takes, borrowing their members (emptied without releasing).
struct MergeSets {
    ComPtr<schedra::CProjNodes> nodes = schedra::CProjNodes::make();
    ComPtr<schedra::CProjActs> acts = schedra::CProjActs::make();
    ComPtr<schedra::CProjComments> comments = schedra::CProjComments::make();
    // Has to be spelled out, because declaring the copy constructor below takes away the implicit
    // default one.
    MergeSets() = default;
    // A copy would share the same three sets, and whichever of the two died first would empty them
    // for the other.
    MergeSets(const MergeSets&) = delete;
    // The sets never took references of their own, so they must be emptied with 0; a releasing
    // removal would take references that belong to the source layer. As a local of the test body,
    // the object is gone before TearDown ends that layer.
    ~MergeSets()
    {
        nodes->RemoveAll(0), acts->RemoveAll(0), comments->RemoveAll(0);
    }
    IUnknown* n() { return nodes->controlling_unknown(); }
    IUnknown* a() { return acts->controlling_unknown(); }
    IUnknown* c() { return comments->controlling_unknown(); }
    void lend(IUnknown* object)
    {
        // The kind is found by asking for interfaces, and what is neither a node nor an activity
        // goes to the comments unchecked. The local reference ends with this call while the set
        // keeps the bare pointer, so the object must stay alive in its layer for as long as it is
        // lent.
        const auto id = schedra::Identity(object);
        const VARIANT v = schedra::PointerArg(id.get());
        if (schedra::Query<IProjNode>(id.get()))
            nodes->Add(v);
        else if (schedra::Query<IProjAct>(id.get()))
            acts->Add(v);
        else
            comments->Add(v);
    }
};

using Place = std::tuple<LONG, SHORT, LONG>;  // column, row, sub-line

// Two layers share one document: the target is added to it, while the source only knows it and
// serves as the place the originals live in. Tests build originals with the src_ helpers, lend
// them to a MergeSets, run the operation on the target and read the result back as plain values.
class LayerMergeTest : public ItemRowsFixture {
protected:
    // The copies are made by class identifier: this program's own classes make them, so that
    // they share its screen unit size.
    void register_overrides() override
    {
        register_class(CLSID_ProjNode, &platform::create_class_instance<schedra::CProjNode>);
        register_class(CLSID_ProjAct, &platform::create_class_instance<schedra::CProjAct>);
        register_class(CLSID_ProjComment, &platform::create_class_instance<schedra::CProjComment>);
        // Leaders are needed too, since copying a node that has one also makes a leader for the
        // copy.
        register_class(CLSID_ProjLeader, &platform::create_class_instance<schedra::CProjLeader>);
    }
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        // Rows of 50 units: sub-lines 0 to 49 fit into each.
        for (SHORT r = 0; r < kRows; ++r)
            sheet().row(r)->height = 50;
        // Comes after the new heights so that the sheet's layout reflects them; point_of and the
        // expected sub-line limits count on rows of 50 units.
        plan()->RecalcSheetLayout();
        target = add_layer(doc.get());
        // The source gets the document but is not added to its layers, so the fixture has to start
        // it here with Init(0) and end it in TearDown with Init(1).
        source = schedra::CProjLayer::make();
        source->put_Document(doc.get());
        source->Init(0);
        // Building the fixture may leave entries of its own. Clearing them lets a test take the
        // first and last entry as those of its own operation.
        steps.clear();
    }
    void TearDown() override
    {
        // Done before the base takes the document down, since the source still refers to it.
        source->Init(1);
        source = nullptr;
        ItemRowsFixture::TearDown();
    }
    static Place place_of(IProjNode* node)
    {
        LONG column = 0, sub = 0;
        SHORT row = 0;
        node->get_HorzID(&column), node->get_HeadingPosition(&row), node->get_VertID(&sub);
        return {column, row, sub};
    }
    // A logical point on the screen that the sheet reads as the position.
    POINT point_of(LONG column, SHORT row, LONG sub)
    {
        // The forward conversion only gives a starting point, which the sheet may read back as a
        // neighbouring place. The loops therefore try the 121 by 61 points around it and take the
        // first one that reads back as exactly the wanted column, row and sub-line.
        POINT p{};
        sheet_face()->SHtoLP(column, 0, row, sub, &p.x, &p.y, 0);
        const auto reads_as = [&](LONG x, LONG y) {
            LONG c = 0, h = 0, r = 0, v = 0;
            sheet_face()->LPtoSH(x, y, &c, &h, &r, &v, 0);
            return Place(c, SHORT(r), v);
        };
        for (LONG dx = -60; dx <= 60; ++dx)
            for (LONG dy = -30; dy <= 30; ++dy)
                if (reads_as(p.x + dx, p.y + dy) == Place(column, row, sub)) return POINT{p.x + dx, p.y + dy};
        // The test is marked as failed but goes on with the unadjusted point, so later mismatches
        // in the same test can be a result of this one.
        ADD_FAILURE() << "no point reads as " << column << "/" << row << "/" << sub;
        return p;
    }
    IProjNode* src_node(LONG column, SHORT row, LONG sub, const char* name)
    {
        // The pointer is borrowed: the source layer keeps the node, and no caller may release it.
        return add_node(source.get(), column, row, sub, bstr(name).get());
    }
    IProjAct* src_act(IProjNode* from, IProjNode* to, SHORT shape = 0, SHORT row = 0, LONG sub = 0)
    {
        ComPtr<IUnknown> unk;
        EXPECT_EQ(source->AddAct(from, to, unk.put()), S_OK);
        auto act = unk.query<IProjAct>();
        // With shape 0 the activity stays as AddAct made it, and the row and sub-line arguments
        // are not used at all.
        if (shape) act->put_Shape(shape), act->put_HeadingPosition(row), act->put_HeadingPositionY(sub);
        // The local references end here; the returned pointer stays valid because the source layer
        // holds the activity.
        return act.get();
    }
    IProjComment* src_comment(LONG start, LONG end, SHORT row, const char* text)
    {
        ComPtr<IUnknown> unk;
        EXPECT_EQ(source->AddComment(start, end, row, unk.put()), S_OK);
        unk.query<IProjComment>()->put_Text(bstr(text).get());
        return unk.query<IProjComment>().get();
    }
    // The target's nodes by name: their places.
    std::map<std::string, Place> target_nodes()
    {
        std::map<std::string, Place> out;
        ComPtr<IUnknown> nodes;
        target->get_Nodes(nodes.put());
        schedra::ForEachItem<IProjNode>(nodes.query<IProjNodes>().get(), [&](IProjNode* n) {
            platform::Bstr name;
            n->get_Name(name.put());
            // Keyed by name, so the order of the nodes plays no part in a comparison. Two nodes of
            // the same name would show as one, the later replacing the earlier, which is why the
            // tests give each node its own name.
            out[text(name.get())] = place_of(n);
        });
        return out;
    }
    IProjNode* target_node(const std::string& wanted)
    {
        IProjNode* found = nullptr;
        ComPtr<IUnknown> nodes;
        target->get_Nodes(nodes.put());
        schedra::ForEachItem<IProjNode>(nodes.query<IProjNodes>().get(), [&](IProjNode* n) {
            platform::Bstr name;
            n->get_Name(name.put());
            // The last match wins, and the result is null when the name is absent. The tests use
            // the pointer without checking it, so they ask only for nodes that must have been
            // copied.
            if (text(name.get()) == wanted) found = n;
        });
        return found;
    }
    // The target's activities as "start-end" names, with row and sub-line for routed ones.
    std::vector<std::string> target_acts()
    {
        std::vector<std::string> out;
        ComPtr<IUnknown> acts;
        target->get_Activities(acts.put());
        schedra::ForEachItem<IProjAct>(acts.query<IProjActs>().get(), [&](IProjAct* a) {
            ComPtr<IUnknown> s, e;
            a->get_StartNode(s.put()), a->get_EndNode(e.put());
            platform::Bstr sn, en;
            s.query<IProjNode>()->get_Name(sn.put()), e.query<IProjNode>()->get_Name(en.put());
            std::string d = text(sn.get()) + "-" + text(en.get());
            SHORT shape = 0;
            a->get_Shape(&shape);
            // Only these two shapes run along a row of their own, so only for them are the row and
            // sub-line part of the expected text.
            if (shape == 3 || shape == 4) {
                SHORT row = 0;
                LONG sub = 0;
                a->get_HeadingPosition(&row), a->get_HeadingPositionY(&sub);
                d += "@" + std::to_string(row) + "/" + std::to_string(sub);
            }
            LONG id = 0;
            a->get_ActID(&id);
            SHORT layer_id = 0;
            target->get_LayerID(&layer_id);
            // An activity's id carries its layer's id in the high word and a nonzero number in the
            // low word. In layer 2 with number 5 it is 2 * 65536 + 5 = 131077, and shifting right
            // by 16 gives 2 again. A copy that kept the source's id is marked in the text, so the
            // plain comparison in the tests fails.
            if ((id >> 16) != layer_id || (id & 0xFFFF) == 0) d += " bad id";
            out.push_back(d);
        });
        return out;
    }
    // The target's comments as "text start-end row".
    std::vector<std::string> target_comments()
    {
        std::vector<std::string> out;
        ComPtr<IUnknown> comments;
        target->get_Comments(comments.put());
        schedra::ForEachItem<IProjComment>(comments.query<IProjComments>().get(), [&](IProjComment* c) {
            platform::Bstr t;
            LONG s = 0, e = 0;
            SHORT row = 0;
            c->get_Text(t.put()), c->get_StartID(&s), c->get_EndID(&e), c->get_HeadingPosition(&row);
            // A comment over columns 3 to 6 on row 1 reads "note 3-6 1".
            out.push_back(text(t.get()) + " " + std::to_string(s) + "-" + std::to_string(e) + " " + std::to_string(row));
        });
        return out;
    }
    // Gives the date a moved node should carry, taken from the document's own time scale so that
    // no test has to repeat its calendar.
    DATE date_of_column(LONG column)
    {
        ComPtr<IUnknown> unk;
        doc->get_TimeScale(unk.put());
        DATE d = 0;
        unk.query<IQTimeScale>()->GetTime(column, 1, &d);
        return d;
    }

    ComPtr<IProjLayer> target;
    ComPtr<schedra::CProjLayer> source;
};

TEST_F(LayerMergeTest, MergeCopiesAtTheirOwnPlaces)
{
    IProjNode* a = src_node(10, 2, 3, "a");
    IProjNode* b = src_node(14, 2, 3, "b");
    IProjNode* c = src_node(18, 5, 1, "c");
    IProjNode* d = src_node(20, 6, 1, "d");  // not in the set
    MergeSets sets;
    for (IUnknown* o : {static_cast<IUnknown*>(a), static_cast<IUnknown*>(b), static_cast<IUnknown*>(c)})
        sets.lend(o);
    sets.lend(src_act(a, b, 3, 2, 4));
    sets.lend(src_act(b, c));
    sets.lend(src_act(b, d));  // its end node is not copied: neither is it
    sets.lend(src_comment(3, 6, 1, "note"));
    // Taken only after the last original has been added, so that any difference found later comes
    // from the merge.
    const std::string source_before = [&] {
        platform::Bstr j;
        source->GetJson(j.put());
        return text(j.get());
    }();

    ASSERT_EQ(target->MergeProject(sets.n(), sets.a(), sets.c(), a, 1), S_OK);
    // The record opens with "+" and ends with "commit", so the whole merge is one recorded step.
    EXPECT_EQ(steps.front(), "+");
    EXPECT_EQ(steps.back(), "commit");
    EXPECT_EQ(target_nodes(), (std::map<std::string, Place>{{"a", {10, 2, 3}}, {"b", {14, 2, 3}}, {"c", {18, 5, 1}}}));
    EXPECT_EQ(target_acts(), (std::vector<std::string>{"a-b@2/4", "b-c"}));
    EXPECT_EQ(target_comments(), std::vector<std::string>{"note 3-6 1"});
    ComPtr<IUnknown> start;
    target->get_StartNode(start.put());
    // The start node has to be the copy inside the target. Pointing to the source's node of the
    // same name would fail here.
    EXPECT_TRUE(same(start.get(), target_node("a")));
    platform::Bstr after;
    source->GetJson(after.put());
    EXPECT_EQ(text(after.get()), source_before);  // the sources are untouched
}

TEST_F(LayerMergeTest, OffsetPushesThePivotRowBelowItsTop)
{
    IProjNode* p = src_node(10, 2, 5, "p");  // the pivot
    IProjNode* q = src_node(12, 2, 3, "q");  // two sub-lines above it on its row
    IProjNode* r = src_node(14, 4, 0, "r");  // another row, sub-line 0: limited to 1, row 8 to 7
    IProjNode* s = src_node(16, 3, 30, "s");
    MergeSets sets;
    for (IProjNode* n : {p, q, r, s})
        sets.lend(n);
    // Routed along the pivot's row, so it follows the vertical shift as well: 6 - 4 + 2 = 4 on row
    // 2 + 4 = 6.
    sets.lend(src_act(p, q, 3, 2, 6));
    sets.lend(src_act(q, r, 4, 4, 7));
    sets.lend(src_comment(8, 9, 2, "note"));
    const POINT drop = point_of(30, 6, 1);
    ASSERT_EQ(target->OffsetMergeProject(sets.n(), sets.a(), sets.c(), p, 1, drop.x, drop.y, 0), S_OK);
    // dx 20, dR 4, dV -4; the push of 2 puts q on sub-line 1 and the pivot on 3.
    EXPECT_EQ(target_nodes(), (std::map<std::string, Place>{
                                  {"p", {30, 6, 3}}, {"q", {32, 6, 1}}, {"r", {34, 7, 1}}, {"s", {36, 7, 30}}}));
    LONG date_check = 0;
    DATE d = 0;
    target_node("q")->get_Date(&d);
    // The date must follow the column; a copy that only changed its column would still carry the
    // date of column 12.
    EXPECT_DOUBLE_EQ(d, date_of_column(32));
    (void)date_check;
    // The routed copies: rows + 4, the one on the pivot's row pushed like its nodes.
    EXPECT_EQ(target_acts(), (std::vector<std::string>{"p-q@6/4", "q-r@7/7"}));
    EXPECT_EQ(target_comments(), std::vector<std::string>{"note 28-29 6"});
    ComPtr<IUnknown> start;
    target->get_StartNode(start.put());
    EXPECT_TRUE(same(start.get(), target_node("p")));
}

// The lower and right-hand limits, without any push: the sub-lines grow here, and what would leave
// the row stops at 49, the last one in a row of 50 units.
TEST_F(LayerMergeTest, SubLinesStayInsideRowsAndRowsInsideTheItems)
{
    IProjNode* p = src_node(10, 2, 5, "p");
    IProjNode* q = src_node(12, 2, 10, "q");
    MergeSets sets;
    sets.lend(p), sets.lend(q);
    // The activity's sub-line would be 12 + 43 = 55 and is held at 49, just as q's 10 + 43 = 53
    // is. Both end on the same sub-line, so distances are not kept at this limit.
    sets.lend(src_act(p, q, 3, 2, 12));
    sets.lend(src_comment(8, 9, 0, "top"));
    sets.lend(src_comment(8, 9, 7, "bottom"));
    const POINT drop = point_of(10, 5, 48);  // dR 3, dV 43
    ASSERT_EQ(target->OffsetMergeProjectEx(sets.n(), sets.a(), sets.c(), p, 0, drop.x, drop.y, 0, nullptr), S_OK);
    EXPECT_EQ(target_nodes(), (std::map<std::string, Place>{{"p", {10, 5, 48}}, {"q", {12, 5, 49}}}));
    EXPECT_EQ(target_acts(), std::vector<std::string>{"p-q@5/49"});
    EXPECT_EQ(target_comments(), (std::vector<std::string>{"top 8-9 3", "bottom 8-9 7"}));  // row 10 -> last row
    ComPtr<IUnknown> start;
    target->get_StartNode(start.put());
    EXPECT_FALSE(start);  // not asked to copy the start node
}

TEST_F(LayerMergeTest, WithoutAPivotOnlyCommentsAreCopied)
{
    IProjNode* p = src_node(10, 2, 5, "p");
    MergeSets sets;
    // The node is offered all the same, to show that without a pivot it is left behind.
    sets.lend(p);
    sets.lend(src_comment(6, 9, 3, "first"));
    sets.lend(src_comment(12, 14, 4, "second"));
    // The drop point lies 14 columns right of the comments' anchor and on row 0.
    LONG ax = 0, ay = 0, column = 0, offset = 0, row = 0, sub = 0;
    // The anchor is asked for and converted back to a column, so the test need not know where in
    // the comments it lies. Only its row has to be 3, the upper comment's, for the expected rows
    // to hold.
    ASSERT_EQ(source->GetPivotCommentPos(sets.c(), &ax, &ay, 0), S_OK);
    sheet_face()->LPtoSH(ax, ay, &column, &offset, &row, &sub, 0);
    ASSERT_EQ(row, 3);
    const POINT drop = point_of(column + 14, 0, 1);
    ASSERT_EQ(target->OffsetMergeProject(sets.n(), sets.a(), sets.c(), nullptr, 1, drop.x, drop.y, 0), S_OK);
    EXPECT_TRUE(target_nodes().empty());
    // Columns move by 14, so 6-9 becomes 20-23 and 12-14 becomes 26-28. Rows move by 0 - 3, so 3
    // becomes 0 and 4 becomes 1.
    EXPECT_EQ(target_comments(), (std::vector<std::string>{"first 20-23 0", "second 26-28 1"}));
}

TEST_F(LayerMergeTest, OffsetMergeRefreshesLeadersAndTheExFormDoesNot)
{
    IProjNode* p = src_node(10, 2, 5, "p");
    p->InitLeader();
    ComPtr<IUnknown> leader_unk;
    p->get_Leader(leader_unk.put());
    ASSERT_TRUE(leader_unk);
    // Two 16-bit halves in one number: 40 in the low word and 60 in the high word, 60 * 65536 + 40
    // = 3932200.
    leader_unk.query<IProjLeader>()->put_Offset(MAKELONG(40, 60));
    LONG source_offset = 0;
    leader_unk.query<IProjLeader>()->get_Offset(&source_offset);
    MergeSets sets;
    sets.lend(p);
    // Dropped on its own place, so the move itself gives no reason for the leader's offset to
    // change.
    const POINT drop = point_of(10, 2, 5);
    // Changed only after the source's offset has been read. A refresh then works with another unit
    // size than the original did, which makes a refreshed offset differ from one that was merely
    // copied.
    schedra::CurrentScreenUnitWidth = schedra::CurrentScreenUnitHeight = 20;
    const auto copied_offset = [&](bool refresh) {
        // Removes the copy of the previous run, so that the lookup by name cannot find the old
        // node.
        target->Empty();
        if (refresh)
            target->OffsetMergeProject(sets.n(), sets.a(), sets.c(), p, 0, drop.x, drop.y, 0);
        else
            target->OffsetMergeProjectEx(sets.n(), sets.a(), sets.c(), p, 0, drop.x, drop.y, 0, nullptr);
        ComPtr<IUnknown> leader;
        target_node("p")->get_Leader(leader.put());
        LONG offset = 0;
        leader.query<IProjLeader>()->get_Offset(&offset);
        return offset;
    };
    EXPECT_EQ(copied_offset(false), source_offset);
    EXPECT_NE(copied_offset(true), source_offset);
}

TEST_F(LayerMergeTest, OffsetNodeMovesSharedPartnersAlong)
{
    auto mine = layer_at(doc.get(), 0), other = layer_at(doc.get(), 1);
    IProjNode* n0 = add_node(mine.get(), 60, 2, 5);
    IProjNode* n1 = add_node(other.get(), 60, 2, 5);
    auto group = schedra::CCommonNode::make();
    group->put_Document(doc.get());
    plan()->add_common_node(group->controlling_unknown());
    // The nodes lie in different layers at the same place and are tied by the group. Only n0 is
    // lent below, so n1 can move through the group alone.
    group->AttachNode(n0), group->AttachNode(n1);
    MergeSets sets;
    sets.lend(n0);
    const POINT drop = point_of(70, 4, 9);
    // Adding the nodes and the group came first; what is recorded from here on belongs to the
    // move.
    steps.clear();
    ASSERT_EQ(mine->OffsetNode(n0, sets.n(), sets.a(), sets.c(), drop.x, drop.y, 0), S_OK);
    EXPECT_EQ(steps.back(), "commit");
    EXPECT_EQ(place_of(n0), Place(70, 4, 9));
    EXPECT_EQ(place_of(n1), Place(70, 4, 9));
    DATE d0 = 0, d1 = 0;
    n0->get_Date(&d0), n1->get_Date(&d1);
    EXPECT_DOUBLE_EQ(d0, date_of_column(70));
    // The partner's date has to follow too, and not only its place on the sheet.
    EXPECT_DOUBLE_EQ(d1, d0);

    // A set that is not a node set, and a pivot missing from a non-empty set: nothing moves.
    EXPECT_EQ(mine->OffsetNode(n0, sets.a(), sets.a(), sets.c(), 0, 0, 0), E_NOINTERFACE);
    IProjNode* stranger = add_node(mine.get(), 5, 1, 1);
    // The stranger is a node of this very layer, but it is not in the set. S_FALSE counts as
    // success for SUCCEEDED, so a caller must look for S_OK to know that something moved.
    EXPECT_EQ(mine->OffsetNode(stranger, sets.n(), sets.a(), sets.c(), 0, 0, 0), S_FALSE);
    EXPECT_EQ(place_of(n0), Place(70, 4, 9));
}

}  // namespace
}  // namespace schedra_test
