// Node moves on a real project: the circular-path refusal, the date that follows a node's column,
// and inserting or splitting a node with a drag, each in one undo step. The node drag itself is
// stood in for by a move that writes the node's column, as the tracker does.
#include <chronoruler/iqtimescale.h>

#include "net_edits.h"
#include "view_geometry.h"
#include "net_fixture.h"

namespace arrowpane_test {
namespace {

// Checks what happens around a node drag: the refusal before it, and the date, selection, notices
// and undo step after it. The view's tracking hook is replaced by one that records each call in
// drags and, when move_to is set, writes that column to the node and reports a move. A test
// therefore sets move_to before it clicks or calls the drag function, and then reads the node, the
// layer and the recorded calls.
class NetNodesTest : public NetEditsFixture {
protected:
    void SetUp() override
    {
        NetEditsFixture::SetUp();
        // Set after the base SetUp, which is what creates the view that v_ points to.
        v_->net_edits.track_node = [this](IUnknown* node, POINT start, bool time_only) {
            drags.push_back({node, start, time_only});
            // The call is recorded first, so a drag that moves nothing still counts as started.
            if (!move_to) return false;
            auto n = ComPtr<IUnknown>(node).query<IProjNode>();
            n->put_HorzID(*move_to);
            return true;
        };
    }
    DATE column_date(LONG column)
    {
        DATE d = 0;
        arrowpane::NetTimeScale(*v_)->GetTime(column, 1, &d);
        return d;
    }
    // Clears the current activity and commits, so that the activity belongs to the set-up and not
    // to the step under test.
    ComPtr<IProjAct> act_between(IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddAct(a, b, made.put()), S_OK);
        layer_->put_CurrentActivity(nullptr);
        engine_->Commit();
        return made.query<IProjAct>();
    }

    struct Drag {
        // A plain pointer without a reference, compared with id_of results; it is to be used only
        // while the node is known to live, so before an undo rebuilds the objects.
        IUnknown* node;
        POINT start;
        bool time_only;
    };
    std::vector<Drag> drags;
    std::optional<LONG> move_to;
};

TEST_F(NetNodesTest, ANodeOnACircularPathIsNotMovedAndTheProjectStaysAsItWas)
{
    auto a = node_at(cell(5, 2));
    auto b = node_at(cell(10, 2));
    act_between(a.get(), b.get());
    // The second activity runs back from b to a and closes the circle.
    act_between(b.get(), a.get());
    // A move is on offer, so the empty drags list below shows that the refusal comes before the
    // tracking starts.
    move_to = 8;
    const std::string before = project_json();
    EXPECT_FALSE(arrowpane::DragNode(*v_, a.get()));
    EXPECT_TRUE(drags.empty());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"循環工程が存在します");
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(same_project(before));
}

TEST_F(NetNodesTest, AMovedNodeKeepsADateInsideItsColumnAndOtherwiseTakesTheColumnsStart)
{
    struct Case {
        const char* what;
        LONG to;
        double hours;  // into the day of column 5
        LONG expected_column;
    };
    for (const Case c : {Case{"same column", 5, 6, 5}, Case{"another column", 12, 6, 12}}) {
        auto node = node_at(cell(5, 2));
        // A DATE counts days, so 6 hours are 0.25 past the start of column 5.
        const DATE inside = column_date(5) + c.hours / 24.0;
        node->put_Date(inside);
        // Column and display point are written after the date, so that each case starts its drag
        // from column 5 whatever setting the date changed.
        node->put_HorzID(5);
        node->put__dispPoint(0, cell(5, 2));
        move_to = c.to;
        arrowpane::DragNode(*v_, node.get());
        DATE date = 0;
        node->get_Date(&date);
        // Staying in column 5 keeps the 6 hours; going to column 12 drops them and gives that
        // column's start.
        EXPECT_EQ(date, c.to == 5 ? inside : column_date(c.expected_column)) << c.what;
        // Removed so that the next case does not put its node on top of this one.
        layer_->DeleteNode(node.get(), 0);
    }
}

TEST_F(NetNodesTest, AClickedNodeMovesInOneUndoStepAndBecomesTheSelection)
{
    auto a = node_at(cell(5, 2));
    const std::string before = project_json();
    move_to = 9;
    // Only the button press is sent: the replaced tracker moves the node within it, so no mouse
    // move or release is needed.
    click(cell(5, 2));
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].node, id_of(a.get()));
    EXPECT_FALSE(drags[0].time_only);
    LONG column = 0;
    a->get_HorzID(&column);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(a.get())});
    // Searched for anywhere in the list, as other notices may have been recorded too.
    EXPECT_NE(std::find(others_->codes.begin(), others_->codes.end(), 1), others_->codes.end());
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetNodesTest, ANodeMergedByItsMoveLeavesTheSelection)
{
    auto a = node_at(cell(5, 2));
    auto b = node_at(cell(9, 2));
    auto c = node_at(cell(14, 2));
    v_->SelectOne(0, b.get());
    // With Shift the node joins the selection, so b and c are both selected before a is moved.
    v_->SelectOne(MK_SHIFT, c.get());
    EXPECT_TRUE(v_->IsSelected(b.get()));
    EXPECT_FALSE(v_->IsSelected(a.get()));
    EXPECT_FALSE(v_->IsSelected(nullptr));
    const int before = nodes();
    move_to = 9;  // onto b: the two nodes become one
    click(cell(5, 2));
    ASSERT_EQ(nodes(), before - 1);
    // Whatever stays selected is a node of the layer; the one merged away is not held.
    std::vector<IUnknown*> members;
    ComPtr<IUnknown> list;
    layer_->get_Nodes(list.put());
    // The comma expression stores the member's identity and then yields true, so that the walk
    // goes on to the next one.
    arrowpane::ForEachMember<IProjNodes>(list.get(), [&](IUnknown* m) { return members.push_back(id_of(m)), true; });
    for (IUnknown* selected : v_->selection())
        EXPECT_NE(std::find(members.begin(), members.end(), selected), members.end());
    // Starting from -1 shows up a count that was never written: cast to size_t it matches no real
    // size. The node count equalling the whole selection means nothing but nodes is selected.
    SHORT acts = -1, selected_nodes = -1, comments = -1;
    v_->_getSelectionCountEx(&acts, &selected_nodes, &comments);
    EXPECT_EQ(static_cast<std::size_t>(selected_nodes), v_->selection().size());

    // A selected node deleted from the layer leaves the selection when it is pruned.
    v_->SelectOne(MK_SHIFT, c.get());
    layer_->DeleteNode(c.get(), 0);
    v_->PruneSelection();
    EXPECT_FALSE(v_->IsSelected(c.get()));
}

TEST_F(NetNodesTest, InsertAndSplitMakeANodeAndDragTheNewOneInOneUndoStep)
{
    struct Case {
        const char* what;
        UINT keys;
        int acts_added;
    };
    struct Row {
        Case c;
        LONG row;
    };
    // Each case has a row of its own, since the nodes of the first remain after its undo.
    // Inserting takes the first case from 2 nodes and 1 activity to 3 and 2; splitting takes the
    // second from 4 and 2 to 5 and still 2.
    for (const auto& [c, row] : {Row{{"insert (Ctrl)", MK_CONTROL, 1}, 2}, Row{{"split (Shift)", MK_SHIFT, 0}, 6}}) {
        auto a = node_at(cell(5, row));
        auto b = node_at(cell(15, row));
        act_between(a.get(), b.get());
        const int nodes_before = nodes(), acts_before = acts();
        const std::string before = project_json();
        // Emptied for each case, so that the single drag expected below is this one's.
        drags.clear();
        move_to = 9;
        click(cell(5, row), c.keys);
        ASSERT_EQ(drags.size(), 1u) << c.what;
        EXPECT_NE(drags[0].node, id_of(a.get())) << c.what << ": the new node is dragged";
        EXPECT_EQ(nodes(), nodes_before + 1) << c.what;
        EXPECT_EQ(acts(), acts_before + c.acts_added) << c.what;
        LONG column = 0;
        // Read before the undo, which rebuilds the project's objects and would leave the recorded
        // pointer stale.
        ComPtr<IUnknown>(drags[0].node).query<IProjNode>()->get_HorzID(&column);
        EXPECT_EQ(column, 9) << c.what;
        EXPECT_TRUE(undone_to(before)) << c.what;
    }
}

TEST_F(NetNodesTest, AnInsertThatMakesNoNodeLeavesNoStep)
{
    const std::string before = project_json();
    // Counted as well as comparing the JSON, because a step that changed nothing would leave the
    // JSON equal and show only in the number of steps.
    const int steps = undo_steps();
    // No current node: there is nothing to insert at.
    SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(32823, 0), 0);
    ASSERT_EQ(nodes(), 0);
    EXPECT_TRUE(drags.empty());
    EXPECT_TRUE(same_project(before));
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(NetNodesTest, AnEventNodeIsDraggedOnlyInTime)
{
    auto node = node_at(cell(5, 2));
    // An event node as the periodic-event click makes it.
    node->put_IsEvent(1);
    node->put_IsVert(1);
    node->put_Style(4);
    node->put_TextAlign(6);
    engine_->Commit();
    move_to = 7;
    arrowpane::DragNodeTime(*v_, node.get());
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_TRUE(drags[0].time_only);
    DATE date = 0;
    node->get_Date(&date);
    EXPECT_EQ(date, column_date(7));
}

}  // namespace
}  // namespace arrowpane_test
