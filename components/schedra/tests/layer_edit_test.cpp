// The editing of a layer's network: each edit one undo step (one snapshot of the real undo
// engine), refusals without a step, merging nodes with their groups and looks, zero-length
// activities and the messages of the term optimisation.
#include <schedra/icommonnode.h>
#include <schedra/iprojleader.h>

#include "by_name.h"
#include "edit_fixture.h"

namespace schedra_test {
namespace {

using schedra::CProjLayer;

// SysStringLen takes the length from the BSTR itself. The loop and missing start node tests build
// their expected messages from this, so they hold whatever name the layer gives itself.
std::u16string layer_name(CProjLayer* l)
{
    platform::Bstr name;
    l->get_Name(name.put());
    return std::u16string(name.get(), SysStringLen(name.get()));
}

TEST_F(EditTest, AddNodeMakesOneStepAndKeepsTheNodeOnTheSheet)
{
    doc->columns = 20, doc->items = 3, doc->item_height = 6;
    struct Case {
        LONG x, y;
        LONG column, row, sub;
    };
    const Case cases[] = {
        {52, 120, 5, 1, 2},     // inside: column 5, row 1, sub-line 2
        {200, 0, 20, 0, 0},     // the right edge itself is a place for a node
        {450, 10, 20, 0, 1},    // beyond it: held at the edge
        {30, 900, 3, 2, 5},     // below the last row: the last row, on its last sub-line
    };
    // Counted from here and raised by one per case, so an edit that records two steps or none
    // fails at its own case.
    int steps = doc->snapshots;
    for (const Case& c : cases) {
        ComPtr<IUnknown> unk;
        ASSERT_EQ(face(layer.get())->AddNode(c.x, c.y, 0, unk.put()), S_OK);
        auto node = unk.query<IProjNode>();
        LONG column = -1, sub = -1;
        SHORT row = -1;
        node->get_HorzID(&column), node->get_HeadingPosition(&row), node->get_VertID(&sub);
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(sub, c.sub) << c.x << "," << c.y;
        EXPECT_EQ(doc->snapshots, ++steps) << "one undo step per node";
        ComPtr<IUnknown> current;
        layer->get_CurrentNode(current.put());
        // The new node becomes the layer's current node, the same object that AddNode handed out.
        EXPECT_EQ(current.get(), unk.get());
    }
    EXPECT_EQ(nodes_of(layer.get()), 4);
    EXPECT_EQ(layer->IsDirty(), S_OK);
}

TEST_F(EditTest, AddNodeWithoutASheetFailsAndChangesNothing)
{
    // Made with make() instead of new_layer() and never given a document, so there is no sheet to
    // place a node on. The test itself must pair Init(0) with the Init(1) at its end.
    auto lonely = CProjLayer::make();
    lonely->Init(0);
    ComPtr<IUnknown> unk;
    EXPECT_EQ(face(lonely.get())->AddNode(10, 10, 0, unk.put()), E_FAIL);
    // A failed call leaves the out pointer null, so a caller has nothing to release.
    EXPECT_FALSE(unk);
    EXPECT_EQ(nodes_of(lonely.get()), 0);
    lonely->Init(1);
}

TEST_F(EditTest, AddActOfOneNodeTwiceIsRefusedWithoutAStep)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 4, 0);
    // Read after the nodes are made, because node_at records an undo step of its own for each
    // node.
    const int steps = doc->snapshots;
    ComPtr<IUnknown> act;
    // S_FALSE is a success code in COM: a caller that tests only with FAILED would take this
    // refusal for a new activity, so the out pointer has to stay null as well.
    EXPECT_EQ(face(layer.get())->AddAct(a, a, act.put()), S_FALSE);
    EXPECT_FALSE(act);
    EXPECT_EQ(acts_of(layer.get()), 0);
    EXPECT_EQ(doc->snapshots, steps);

    // A new activity takes its work days flag from the layer, so the flag has to be set before
    // AddAct.
    layer->put_IsWorkDays(1);
    ASSERT_EQ(face(layer.get())->AddAct(a, b, act.put()), S_OK);
    EXPECT_EQ(doc->snapshots, steps + 1);
    LONG workdays = 0;
    act.query<IProjAct>()->get_IsWorkDays(&workdays);
    EXPECT_EQ(workdays, 1);
    // AddAct also links the activity into its nodes: a now lists exactly one activity leaving it,
    // and the refused call left none behind.
    ComPtr<IUnknown> next;
    a->get_NextActs(next.put());
    EXPECT_EQ(count_of(next.get()), 1);
}

TEST_F(EditTest, DeletingTheStartNodeSwitchesTheCriticalDisplayOffAndOptimizeAsksForOne)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    // Both preconditions matter: the node is the layer's start node and the critical display is
    // on, so the zero checked below can only come from the deletion.
    layer->put_StartNode(a);
    doc->critical = 1;
    const int steps = doc->snapshots;
    // The second argument asks for the document to be notified: 1 here gives one notification,
    // while DeleteAct with 0 in a later test gives none.
    EXPECT_EQ(face(layer.get())->DeleteNode(a, 1), S_OK);
    EXPECT_EQ(doc->snapshots, steps + 1);
    EXPECT_EQ(doc->notified, 1);
    EXPECT_EQ(doc->critical, 0);
    // The layer must drop its start node along with the node itself, or the optimisation below
    // would start from a node no longer in the network.
    ComPtr<IUnknown> start;
    layer->get_StartNode(start.put());
    EXPECT_FALSE(start);
    EXPECT_EQ(nodes_of(layer.get()), 0);

    EXPECT_EQ(face(layer.get())->OptimizeTerm(1, nullptr), S_FALSE);
    // An ASSERT, because the next lines read boxes[0], which does not exist if no message was
    // shown.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"開始結合点を選択して下さい :レイヤ<" + layer_name(layer.get()) + u">");
    EXPECT_TRUE(ui_->boxes[0].type & MB_ICONSTOP);
}

TEST_F(EditTest, DeletingWhatIsNotInTheLayerLeavesNoStepAndTheCallersReference)
{
    // A second layer of the same fixture: its node, activity and comment are valid objects of the
    // right kinds, so only their absence from the first layer can cause the refusal.
    auto other = new_layer();
    IProjNode* stranger_node = node_at(other.get(), 1, 0);
    IProjNode* b = node_at(other.get(), 2, 0);
    IProjAct* stranger_act = act_between(other.get(), stranger_node, b);
    ComPtr<IUnknown> stranger_comment;
    ASSERT_EQ(face(other.get())->AddComment(1, 3, 0, stranger_comment.put()), S_OK);
    const int steps = doc->snapshots;
    // Each deletion is wrapped in a function because the three methods take different interface
    // pointers, while the checks on the result, the references and the steps are the same.
    struct Case {
        const char* what;
        std::function<HRESULT()> erase;
        IUnknown* object;
    };
    const Case cases[] = {
        {"node", [&] { return face(layer.get())->DeleteNode(stranger_node, 1); }, stranger_node},
        {"act", [&] { return face(layer.get())->DeleteAct(stranger_act, 1); }, stranger_act},
        {"comment", [&] { return face(layer.get())->DeleteComment(stranger_comment.get(), 1); },
         stranger_comment.get()},
    };
    for (const Case& c : cases) {
        // Deleting releases the reference the list holds. For an object the list does not hold,
        // that release would take away someone else's reference, so the count must be the same
        // before and after.
        const ULONG before = refs(c.object);
        EXPECT_EQ(c.erase(), S_FALSE) << c.what;
        EXPECT_EQ(refs(c.object), before) << c.what;
        EXPECT_EQ(doc->snapshots, steps) << c.what;
    }
    EXPECT_EQ(doc->notified, 0);
    // The step was dropped, not left open: the next edit records again.
    node_at(layer.get(), 3, 0);
    EXPECT_EQ(doc->snapshots, steps + 1);
    EXPECT_EQ(face(layer.get())->DeleteNode(nullptr, 0), S_FALSE);
}

TEST_F(EditTest, DeleteActUnlinksItFromBothNodes)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 3, 0);
    IProjAct* act = act_between(layer.get(), a, b);
    const int steps = doc->snapshots;
    // A reference of the test's own keeps the activity alive while the layer lets go of it.
    ComPtr<IProjAct> held(act);
    EXPECT_EQ(face(layer.get())->DeleteAct(act, 0), S_OK);
    EXPECT_EQ(doc->snapshots, steps + 1);
    EXPECT_EQ(doc->notified, 0);
    // An activity is reachable in four places: the start node's next list, the end node's previous
    // list, the layer's current activity and the layer's list. Deletion has to clear all of them,
    // or one would still lead to a deleted activity.
    ComPtr<IUnknown> next, prev, current;
    a->get_NextActs(next.put());
    b->get_PrevActs(prev.put());
    layer->get_CurrentActivity(current.put());
    EXPECT_EQ(count_of(next.get()), 0);
    EXPECT_EQ(count_of(prev.get()), 0);
    EXPECT_FALSE(current);
    EXPECT_EQ(acts_of(layer.get()), 0);
}

TEST_F(EditTest, InsertNodeWithAnActivityIsOneStep)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 5, 0);
    IProjNode* c = node_at(layer.get(), 5, 1);
    // Two activities leave a, to b and to c. After the insertion the chain is a to copy by the
    // joining activity, then copy to b and copy to c, which gives the counts 1, 1 and 2 below.
    act_between(layer.get(), a, b);
    act_between(layer.get(), a, c);
    const int steps = doc->snapshots;
    IUnknown* copy_unk = nullptr;
    ASSERT_EQ(face(layer.get())->InsertNode(a, 1, &copy_unk), S_OK);
    EXPECT_EQ(doc->snapshots, steps + 1) << "the copy, the moved activities and the joining one: one step";
    auto copy = ComPtr<IUnknown>(copy_unk).query<IProjNode>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(nodes_of(layer.get()), 4);
    EXPECT_EQ(layer->IsSamePosition(a, copy.get()), S_OK);
    ComPtr<IUnknown> a_next, copy_next, copy_prev;
    a->get_NextActs(a_next.put());
    copy->get_NextActs(copy_next.put());
    copy->get_PrevActs(copy_prev.put());
    EXPECT_EQ(count_of(a_next.get()), 1) << "only the joining activity leaves the given node";
    EXPECT_EQ(count_of(copy_next.get()), 2);
    EXPECT_EQ(count_of(copy_prev.get()), 1);
    // Moving an activity changes two sides: the list of its node and its own start node. The
    // counts above check the first side, this loop the second.
    schedra::ForEachItem<IProjAct>(copy_next.query<IProjActs>().get(), [&](IProjAct* act) {
        ComPtr<IUnknown> start;
        act->get_StartNode(start.put());
        EXPECT_EQ(start.get(), ComPtr<IUnknown>(copy_unk).get());
    });
    // The layer is a live COM object but not a node, so it is turned down by its missing interface
    // before any edit.
    EXPECT_EQ(face(layer.get())->InsertNode(layer->controlling_unknown(), 0, &copy_unk), E_NOINTERFACE);
}

TEST_F(EditTest, MergeNodeMovesActivitiesAndTheStartNode)
{
    IProjNode* keep = node_at(layer.get(), 3, 0);
    IProjNode* gone = node_at(layer.get(), 3, 1);
    IProjNode* before = node_at(layer.get(), 1, 0);
    IProjNode* after = node_at(layer.get(), 6, 0);
    // One activity ends at gone and one starts there, so the merge has to move both directions:
    // before to keep, then keep to after.
    act_between(layer.get(), before, gone);
    act_between(layer.get(), gone, after);
    layer->put_StartNode(gone);
    // Only gone is fixed, so the 1 read from keep at the end must have come over with the merge.
    gone->put_IsFix(1);
    ASSERT_EQ(face(layer.get())->MergeNode(keep, gone), S_OK);
    ComPtr<IUnknown> start, keep_next, keep_prev, gone_next, gone_prev;
    layer->get_StartNode(start.put());
    // Both sides are compared as IUnknown, since COM promises one pointer per object only for that
    // interface; an IProjNode pointer to the same node may have another address.
    EXPECT_EQ(start.get(), ComPtr<IUnknown>(keep).query<IUnknown>().get());
    keep->get_NextActs(keep_next.put()), keep->get_PrevActs(keep_prev.put());
    gone->get_NextActs(gone_next.put()), gone->get_PrevActs(gone_prev.put());
    EXPECT_EQ(count_of(keep_next.get()), 1);
    EXPECT_EQ(count_of(keep_prev.get()), 1);
    EXPECT_EQ(count_of(gone_next.get()), 0);
    EXPECT_EQ(count_of(gone_prev.get()), 0);
    LONG fixed = 0;
    keep->get_IsFix(&fixed);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(nodes_of(layer.get()), 4) << "the caller deletes node 2";
}

TEST_F(EditTest, MergeNodeTakesTheLookOfNode2OnlyIntoAPlainNode1)
{
    struct Case {
        const char* what;
        SHORT keep_style;
        const char16_t* gone_name;
        SHORT style, align;
        std::u16string name;
        bool leader;
    };
    // The look moves only if node 1 has style 0. Style and leader then come over in any case, but
    // name and alignment only if node 2 has a name: unnamed, node 1 keeps alignment 5; named B, it
    // gets 3.
    const Case cases[] = {
        {"plain node 1, unnamed node 2: style and leader", 0, u"", 2, 5, u"", true},
        {"plain node 1, named node 2: the text too", 0, u"B", 2, 3, u"B", true},
        {"styled node 1 keeps its own", 1, u"B", 1, 5, u"", false},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, so no style or leader from an earlier merge can decide a
        // later one.
        IProjNode* keep = node_at(layer.get(), 3, 0);
        IProjNode* gone = node_at(layer.get(), 3, 1);
        keep->put_Style(c.keep_style);
        keep->put_TextAlign(5);
        gone->put_Style(2);
        gone->put_TextAlign(3);
        gone->put_Name(platform::Bstr(c.gone_name).get());
        gone->InitLeader();
        ComPtr<IUnknown> gone_leader;
        gone->get_Leader(gone_leader.put());
        ASSERT_TRUE(gone_leader) << c.what;
        ASSERT_EQ(face(layer.get())->MergeNode(keep, gone), S_OK);
        SHORT style = -1, align = -1;
        platform::Bstr name;
        ComPtr<IUnknown> leader;
        keep->get_Style(&style), keep->get_TextAlign(&align), keep->get_Name(name.put()), keep->get_Leader(leader.put());
        EXPECT_EQ(style, c.style) << c.what;
        EXPECT_EQ(align, c.align) << c.what;
        EXPECT_EQ(std::u16string(name.get(), SysStringLen(name.get())), c.name) << c.what;
        // Node 1 must get a leader of its own: sharing the object of node 2 counts as a failure
        // where a leader is expected.
        EXPECT_EQ(leader && leader.get() != gone_leader.get(), c.leader) << c.what;
    }
}

TEST_F(EditTest, MergeNodeGivesNode1AGroupWithNode2sPartners)
{
    auto other = new_layer();
    IProjNode* keep = node_at(layer.get(), 3, 0);
    IProjNode* gone = node_at(layer.get(), 3, 1);
    // The partner lies on another layer, so the group ties nodes together across layers, and the
    // merge must keep that tie for keep.
    IProjNode* partner = node_at(other.get(), 3, 1);
    ComPtr<ICommonNode> group;
    ASSERT_EQ(CoCreateInstance(CLSID_CommonNode, nullptr, CLSCTX_INPROC_SERVER, IID_ICommonNode, group.put_void()),
              S_OK);
    group->put_Document(doc->unknown());
    group->AttachNode(gone);
    group->AttachNode(partner);

    ASSERT_EQ(face(layer.get())->MergeNode(keep, gone), S_OK);
    ComPtr<IUnknown> keep_group_unk, gone_group_unk;
    keep->get_CommonNode(keep_group_unk.put());
    gone->get_CommonNode(gone_group_unk.put());
    auto keep_group = keep_group_unk.query<ICommonNode>();
    ASSERT_TRUE(keep_group);
    EXPECT_NE(keep_group.get(), group.get()) << "a new group was made for node 1";
    EXPECT_EQ(keep_group->IsExist(partner), S_OK);
    EXPECT_EQ(keep_group->IsExist(keep), S_OK);
    EXPECT_NE(keep_group->IsExist(gone), S_OK);
    EXPECT_FALSE(gone_group_unk);
    // The group that gone leaves is handed to the document as dropped exactly once; the identity
    // check makes sure it is the old group and not the new one.
    ASSERT_EQ(doc->dropped_groups.size(), 1u);
    EXPECT_EQ(doc->dropped_groups[0], group.query<IUnknown>().get());
    // A group and its members hold one another: the test's document does not take its groups
    // apart when it goes, as the real one does, so the new group is dissolved here.
    keep_group->DetachNode(keep);
}

TEST_F(EditTest, CheckActivityDeletesZeroLengthActivitiesNotifyingWhenAskedNot)
{
    for (LONG update : {0, 1}) {
        auto l = new_layer();
        // Columns 2, 2, 5 and 5 give a to a2 and b to b2 no length, while a to b spans three
        // columns. Two of the three activities go and one stays.
        IProjNode* a = node_at(l.get(), 2, 0);
        IProjNode* a2 = node_at(l.get(), 2, 0);
        IProjNode* b = node_at(l.get(), 5, 0);
        IProjNode* b2 = node_at(l.get(), 5, 0);
        act_between(l.get(), a, a2);
        act_between(l.get(), a, b);
        act_between(l.get(), b, b2);
        // Both passes share one document, whose counters run on, so the checks below use
        // differences.
        const int notified = doc->notified, steps = doc->snapshots;
        EXPECT_EQ(face(l.get())->CheckActivity(update), S_OK);
        EXPECT_EQ(acts_of(l.get()), 1) << update;
        EXPECT_EQ(doc->notified - notified, update ? 0 : 2) << "the flag is handed on inverted";
        EXPECT_EQ(doc->snapshots - steps, 2) << "one step per deletion";
    }
}

TEST_F(EditTest, OptimizeTermRefusesALoopAndReportsAFailedCriticalPath)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 4, 0);
    act_between(layer.get(), a, b);
    layer->put_StartNode(a);
    const std::u16string name = layer_name(layer.get());

    // The document is told to report a loop. The optimisation must then stop with a message and
    // also clear the critical display, which was switched on just before.
    doc->loop = true;
    doc->critical = 1;
    EXPECT_EQ(face(layer.get())->OptimizeTerm(1, nullptr), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"レイヤ<" + name + u">で循環工程が存在します");
    EXPECT_EQ(doc->critical, 0);
    EXPECT_EQ(doc->critical_cleared, 1);

    doc->loop = false;
    // With the loop gone, a link answer of 0 stands for no path. The box count stays at the 1 left
    // by the loop, so no second message was shown.
    doc->link = [](IUnknown*, IUnknown*) -> SHORT { return 0; };
    EXPECT_EQ(face(layer.get())->OptimizeTerm(1, nullptr), S_OK);
    EXPECT_EQ(ui_->boxes.size(), 1u) << "no path to a target is no failure";
    // This counter is not reset between the calls, so 2 is the total after both optimisations, the
    // refused one included.
    EXPECT_EQ(doc->marks_cleared, 2);

    doc->link = nullptr;
    auto no_doc = CProjLayer::make();
    no_doc->Init(0);
    EXPECT_EQ(face(no_doc.get())->GetCriticalTerm(nullptr, nullptr, nullptr, nullptr), E_FAIL);
    no_doc->Init(1);
}

TEST_F(EditTest, EmptinessAndCommentOverlap)
{
    EXPECT_EQ(face(layer.get())->IsEmpty(), S_OK);
    ComPtr<IUnknown> c1, c2, c3;
    // The first two comments span 2 to 6 and 4 to 8 in the same row and share 4 to 6; the third,
    // 10 to 12, touches neither. The first two results follow from that.
    ASSERT_EQ(face(layer.get())->AddComment(2, 6, 1, c1.put()), S_OK);
    EXPECT_EQ(face(layer.get())->IsEmpty(), S_FALSE);
    ASSERT_EQ(face(layer.get())->AddComment(4, 8, 1, c2.put()), S_OK);
    ASSERT_EQ(face(layer.get())->AddComment(10, 12, 1, c3.put()), S_OK);
    EXPECT_EQ(face(layer.get())->IsCommentOverlap(c1.get()), S_OK);
    EXPECT_EQ(face(layer.get())->IsCommentOverlap(c3.get()), S_FALSE) << "a comment does not overlap itself";
    EXPECT_EQ(face(layer.get())->DeleteComment(c1.get(), 0), S_OK);
    // With c1 gone, c2 has only c3 left in its row, and 8 lies before 10.
    EXPECT_EQ(face(layer.get())->IsCommentOverlap(c2.get()), S_FALSE);
    EXPECT_EQ(face(layer.get())->InsertComment(layer->controlling_unknown()), E_NOINTERFACE);
    // c1 still holds the comment after its deletion, so the same object can go back in. The added
    // reference becomes the list's, while c1 keeps its own to release at the end of the test.
    IUnknown* back = c1.get();
    back->AddRef();  // the list adopts this one
    EXPECT_EQ(face(layer.get())->InsertComment(back), S_OK);
    EXPECT_EQ(face(layer.get())->IsCommentOverlap(c2.get()), S_OK);
}

}  // namespace
}  // namespace schedra_test
